// A relay-protection device polled over IEC 60870-5-103: its row carries the numbers of its parameter and name
// tables and its connection name; every signal row naming one of its signals takes the signal's protocol data and
// goes to the device's indication, measurand or command table once; its oscillogram signals go to its name tables.
#pragma once

#include "catalogue/TaskTable.h"
#include "devices/qorDevice.h"
#include "kernel/stTagData.h"

#include <list>
#include <set>
#include <string>

namespace pellimor {

namespace devkind {
inline constexpr std::uint32_t kIec103 = 8;
} // namespace devkind

class devIEC_103 : public qorDevice {
public:
    devIEC_103(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    void applyTypeSettings() override;
    void addOscillogramSignal(_mapColumnPCell& row) override;
    void processSignal(_mapColumnPCell& row, bool flag) override;
    void addCommand(_mapColumnPCell& row, const stCommandData& command) override;
    bool deliversOscillograms() const override { return m_bReadsComtrade; }
    std::uint32_t getKindCode() const override { return devkind::kIec103; }
    void writeConfig() override;

    std::set<std::string, std::less<>> m_signalKeys; // signal type "_" channel of the rows written already
    bool m_bReadsComtrade = false;
    std::string m_connectionName;
    std::list<_mapColumnPCell> m_oscillogramRows;

private:
    // Appends a row to one of the device's tables: table number = the device's connection number.
    void appendDeviceTable(const TaskTable& table, _mapColumnPCell& row);
    // Copies the device row's connection number into one of its table-number cells.
    void markTable(const stTagData* tableNumberTag);
};

} // namespace pellimor
