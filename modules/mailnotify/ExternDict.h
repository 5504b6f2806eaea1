// What the reports need of dicts.xml: state dictionaries (texts and colours of values and bits), the parameters that
// use them, the objects with their connections and items, and the names of clients. Read once at start; read-only
// afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mailnotify {

inline constexpr const char* kDictsPath = "/mnt/mtd/KELMAR/DirRAM/DirCfgFiles/dicts.xml";

struct stDictEntry {
    std::string textOn;
    std::string textOff;
    std::string colorOn;
    std::string colorOff;
};

struct stDictData {
    bool hideUndefined = false;
    bool isBit = false;
    std::map<uint32_t, stDictEntry> entries;
};

struct stObjectItem {
    uint32_t number = 0;
    std::string dictId;
    std::string suffix;
};

struct stGlbData {
    uint32_t number = 0;
    std::string connectionName;
    std::string subGroup;
    std::string name;
    std::string alarmClass;
};

struct stParamData {
    std::string prefix;
    uint16_t prefixMask = 0;
    std::string alarmClass;
    const stGlbData* object = nullptr;
    const stObjectItem* item = nullptr;
    const stDictData* dictionary = nullptr;
};

struct ExternDict {
    std::map<std::string, stDictData> dictionaries; // m_mapExternDictionaries
    std::map<uint32_t, std::string> connections;
    std::map<uint32_t, stObjectItem> objectItems;
    std::map<uint32_t, stGlbData> objects;
    std::map<uint32_t, stParamData> params;  // m_mapExternDictParamsData
    std::map<uint32_t, std::string> clients; // m_mapExternDictClientIDs
    std::string globalPrefix;
    uint32_t startNum = 100000;
    uint32_t objectSize = 50;

    // The parameter of that number, or null; the flags of its dictionary (false without one).
    const stParamData* param(uint32_t number) const;
    bool isBitDictionary(uint32_t number) const;
    bool hidesUndefined(uint32_t number) const;
};

// The module's dictionaries.
const ExternDict& externDict();
// Fills the module's dictionaries from dicts.xml.
void parseExternDict();
// Fills `dict` from the file at `path` (the reading itself, for tests).
void parseExternDictFile(const std::string& path, ExternDict& dict);

} // namespace mailnotify
