// What the dictionaries document says besides the dictionaries: which dictionary each numbered object uses, which
// unit each analog input shows, and which generalized signals use which source signals. The objects and units are
// kept as small records while the run goes and become elements only when the document is written.
#include "model/qorConfiguration.h"

#include "devices/DeviceHelpers.h"

#include "xml/DictsXml.h"
#include "xml/XMLStreamedFile.h"

namespace pellimor {

namespace {

// Substitution objects (number above 100000, number mod 50 = 1) show their texts behind this prefix.
constexpr std::uint32_t kSubstitutionBase = 100000;
constexpr std::string_view kSubstitutionPrefix = "Замещение: ";
constexpr std::string_view kSubstitutionPrefixMask = "0x20";
// The signal type code of an analog input.
constexpr int kAnalogInputCode = 0x102;
// An analog's unit entry carries its base number less this.
constexpr int kAnalogUnitOffset = 40;

void writeConfigObject(IXMLGDB_Dictionaries_Config& list, const stDictionaryObject& object)
{
    const auto item = list.add();
    item->set_No(std::to_string(object.number));
    item->set_dictId(*object.dictionaryName);
    if (!object.alarmClass->empty())
        item->set_alarmClass(*object.alarmClass);
    if (object.substitution) {
        item->set_prefix(kSubstitutionPrefix);
        item->set_prefix_mask(kSubstitutionPrefixMask);
    }
}

} // namespace

void qorConfiguration::addDictionaryObject(std::uint32_t number, const std::string& dictionaryName,
                                           std::int32_t sourceNumber, bool defer, const std::string& alarmClass)
{
    if (m_bCheckOnly)
        return;
    if (defer) {
        m_deferredObjects.emplace_back(sourceNumber, static_cast<std::int32_t>(number), dictionaryName, alarmClass);
        return;
    }
    keepDictionaryObject({number, number > kSubstitutionBase && number % 50 == 1, dictionaryText(dictionaryName),
                          dictionaryText(alarmClass)});
}

void qorConfiguration::keepDictionaryObject(stDictionaryObject object)
{
    if (m_dictionaryObjects.empty())
        m_dictionaries->get_Config();
    m_dictionaryObjects.push_back(std::move(object));
}

const std::string* qorConfiguration::dictionaryText(std::string_view text)
{
    auto it = m_dictionaryTexts.find(text);
    if (it == m_dictionaryTexts.end())
        it = m_dictionaryTexts.emplace(text).first;
    return &*it;
}

void qorConfiguration::addAnalogUnitEntry(const _mapColumnPCell& row)
{
    if (m_bCheckOnly || getSignalTypeCode(row, false) != kAnalogInputCode)
        return;
    const std::string unit = row.getText("#signal_unit");
    if (unit.empty())
        return;
    if (m_analogUnits.empty() && !m_dictionaries->hasChildElement(TXMLGDB_Dictionaries_AnalogsConfig::Tag)) {
        m_analogUnitsFirst = !m_dictionaries->hasChildElement(TXMLGDB_Dictionaries_Config::Tag);
        m_dictionaries->get_AnalogsConfig();
    }
    m_analogUnits.push_back({static_cast<std::int64_t>(row.getNumber("#signalglobalnum_base_a")) - kAnalogUnitOffset,
                             dictionaryText(unit)});
}

void qorConfiguration::addGeneralizedSignalUse(std::int32_t sourceNumber, std::int32_t generalizedNumber)
{
    m_generalizedUses[sourceNumber].insert(generalizedNumber);
}

void qorConfiguration::exportDeferredObjects()
{
    for (const stHandleData& object : m_deferredObjects) {
        const stSignalData& source = getSignalData(object.sourceNumber);
        if (!source.controller && (!source.row || source.row->empty()))
            continue;
        // Kept-back objects are substitution objects by their number alone.
        const auto number = static_cast<std::uint32_t>(object.number);
        keepDictionaryObject(
            {number, number % 50 == 1, dictionaryText(object.dictionaryName), dictionaryText(object.alarmClass)});
    }
}

void qorConfiguration::writeDictionaryObjects(const TXMLItemOutlet& outlet)
{
    const auto writeObjects = [&] {
        if (m_dictionaryObjects.empty())
            return;
        const auto list = m_dictionaries->get_Config();
        for (const stDictionaryObject& object : m_dictionaryObjects) {
            writeConfigObject(*list, object);
            outlet.completed(*list);
        }
        std::vector<stDictionaryObject>().swap(m_dictionaryObjects);
    };
    const auto writeUnits = [&] {
        if (m_analogUnits.empty())
            return;
        const auto list = m_dictionaries->get_AnalogsConfig();
        for (const stAnalogUnit& unit : m_analogUnits) {
            {
                const auto item = list->add();
                item->set_No(std::to_string(unit.number));
                item->set_units(*unit.unit);
            }
            outlet.completed(*list);
        }
        std::vector<stAnalogUnit>().swap(m_analogUnits);
    };
    // In document order: a streamed file is written front to back.
    if (m_analogUnitsFirst) {
        writeUnits();
        writeObjects();
    } else {
        writeObjects();
        writeUnits();
    }
}

} // namespace pellimor
