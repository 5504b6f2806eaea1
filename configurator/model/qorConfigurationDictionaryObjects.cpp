// What the dictionaries document says besides the dictionaries: which dictionary each numbered object uses, which
// unit each analog input shows, and which generalized signals use which source signals.
#include "model/qorConfiguration.h"

#include "devices/DeviceHelpers.h"

#include "xml/DictsXml.h"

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

void appendConfigObject(IXMLGDB_Dictionaries& document, std::uint32_t number, const std::string& dictionaryName,
                        const std::string& alarmClass, bool substitution)
{
    const auto item = document.get_Config()->add();
    item->set_No(std::to_string(number));
    item->set_dictId(dictionaryName);
    if (!alarmClass.empty())
        item->set_alarmClass(alarmClass);
    if (substitution) {
        item->set_prefix(kSubstitutionPrefix);
        item->set_prefix_mask(kSubstitutionPrefixMask);
    }
}

} // namespace

void qorConfiguration::addDictionaryObject(std::uint32_t number, const std::string& dictionaryName,
                                           std::int32_t sourceNumber, bool defer, const std::string& alarmClass)
{
    if (defer) {
        m_deferredObjects.emplace_back(sourceNumber, static_cast<std::int32_t>(number), dictionaryName, alarmClass);
        return;
    }
    appendConfigObject(*m_dictionaries, number, dictionaryName, alarmClass,
                       number > kSubstitutionBase && number % 50 == 1);
}

void qorConfiguration::addAnalogUnitEntry(const _mapColumnPCell& row)
{
    if (getSignalTypeCode(row, false) != kAnalogInputCode)
        return;
    const std::string unit = row.getText("#signal_unit");
    if (unit.empty())
        return;
    const auto item = m_dictionaries->get_AnalogsConfig()->add();
    item->set_No(
        std::to_string(static_cast<std::int64_t>(row.getNumber("#signalglobalnum_base_a")) - kAnalogUnitOffset));
    item->set_units(unit);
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
        appendConfigObject(*m_dictionaries, number, object.dictionaryName, object.alarmClass, number % 50 == 1);
    }
}

} // namespace pellimor
