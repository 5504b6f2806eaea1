// The rows of an event report: the events the archive clients gathered, limited, sorted by time and turned into
// rows (split per changed bit for bit dictionaries, duplicates dropped).
#pragma once

#include "modules/mailnotify/ArcClient.h"
#include "modules/mailnotify/ExternDict.h"
#include "modules/mailnotify/ReportTexts.h"

#include "platform/kelmar/Kelmar.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace mailnotify {

struct tArcSortPair {
    int32_t number = 0;
    std::string objectText;
    std::string secondText;
    const std::string* paramText = nullptr; // the entry the parameter text belongs to
    TBinTime time{};
    DArcEventRecord record{};
};

struct ReportData {
    std::vector<tArcSortPair> pairs;
    std::vector<tViewRecord> rows;
    uint32_t total = 0; // events taken into the report
};

// The decimal number two characters after the first "e" of a code; 0 without one.
int32_t parameterNumberOf(const std::string& code);
// The calendar fields of an event time (Unix seconds and microseconds), UTC.
TBinTime eventTime(uint32_t unixSeconds, uint32_t microseconds);

class ReportBuilder {
public:
    explicit ReportBuilder(const ExternDict& dict) : m_dict(dict) {}

    // Builds the pairs and rows of one report from the peers' events; puts the reduction note in front of the first
    // peer's status when there are more events than `maxRecords`.
    void build(const std::vector<ArcPeer*>& peers, uint32_t maxRecords, int reportMode, ReportData& out);

private:
    struct ParamTexts {
        std::string objectText;
        std::string eventText;
    };
    using TimeAndId = std::tuple<uint32_t, uint32_t, const std::string*, uint16_t>; // ArcUtils::timeAndId

    const ParamTexts& objectTextsOf(int32_t number, const std::string& paramText);
    void viewRecordsOf(const tArcSortPair& pair, uint32_t maxRecords, std::vector<tViewRecord>& rows);
    void add(const tArcSortPair& pair, uint16_t newValue, uint16_t oldValue, std::vector<tViewRecord>& rows);

    const ExternDict& m_dict;
    std::map<int32_t, ParamTexts> m_paramTexts; // stParamTextsCachce, kept for the life of the task
    ParamTexts m_passThrough;
    std::set<TimeAndId> m_seenEvents;
};

} // namespace mailnotify
