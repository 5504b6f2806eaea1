// An operator console of the maker's own bus (CONSOLE, KESTRA, VOLTRA). It writes no module initialisation.
#pragma once

#include "devices/qorDevice.h"

namespace pellimor {

class devDisplay : public qorDevice {
public:
    devDisplay(qorController* controller, qorInterface* line, _mapColumnPCell& row);

    // With the flag set (the discrete handler's), analog rows are accepted as well.
    void processSignal(_mapColumnPCell& row, bool flag) override;
    std::uint32_t getKindCode() const override;
    void writeConfig() override {}
};

// Records "Модуль %s -  'Тип сигнала' может быть только 'Дискрет'." against a row that is not a discrete.
void checkDiscreteOnly(const qorDevice& device, _mapColumnPCell& row);

} // namespace pellimor
