// The Description sheet's rows: the substation's keyed description and, below the marker row, the general
// settings of the project.
#include "model/qorConfiguration.h"

#include "kernel/Cfgbuginspector.h"
#include "model/Messages.h"

#include "platform/text/Text.h"

#include <array>

namespace pellimor {

namespace {

// The attribute setters of the module-configuration document's root, by key.
using RootSetter = void (TXMLSSNorik::*)(std::string_view);
struct KeyedAttribute {
    std::string_view key;
    RootSetter setter;
};
constexpr std::array<KeyedAttribute, 9> kKeyedAttributes = {{
    {"#address_ps", &TXMLSSNorik::set_Address},
    {"#telephone", &TXMLSSNorik::set_Telephone},
    {"#coordinates", &TXMLSSNorik::set_Coordinates},
    {"#owner", &TXMLSSNorik::set_Owner},
    {"#highestulevel", &TXMLSSNorik::set_HighestULevel},
    {"#oves_name", &TXMLSSNorik::set_OVESName},
    {"#ps_group", &TXMLSSNorik::set_Group},
    {"#ovb_number", &TXMLSSNorik::set_OVBNo},
    {"#ovb_telephone", &TXMLSSNorik::set_OVBTelephone},
}};

// The setting texts, in the order they are compared, and their bits. Each has two blanks after its colon.
struct SettingText {
    std::string_view text;
    std::uint32_t bit;
};
constexpr std::array<SettingText, 7> kSettingTexts = {{
    {"Тип проекта:  МЭС", kSettingMesProject},
    {"Тип резервирования Ethernet:  PRP", kSettingPrp},
    {"Тип резервирования Ethernet:  Простой Switch", kSettingSimpleSwitch},
    {"Тип связи между узлами:  RS485", kSettingRs485Link},
    {"Контроллер-Присоединение:  тестовый режим", kSettingTestMode},
    {"Основная и Резервн сеть:  IP-фильтр = нет", kSettingNoIpFilter},
    {"Не уникальные МЭК адреса", kSettingIecNotUnique},
}};

} // namespace

void qorConfiguration::addSetting(const _mapColumnPCell& row, bool checkOnly)
{
    const std::string key = row.getText("#tags_column");
    if (!key.empty()) {
        const std::string value = row.getText("#descr_column");
        if (key == "#subst_name") {
            m_substationName = value;
            if (!checkOnly)
                m_norikSettings->set_Name(value);
        } else if (key == "#subst_number") {
            // The dispatcher number names the substation's dictionaries and mails: a cell that holds no whole
            // number is reported and names nothing, neither cut to its whole part nor read as 0.
            bool whole = true;
            if (row.count("#descr_column")) {
                const int number = row.getInt32("#descr_column", &whole);
                if (whole)
                    m_substationNumber = number;
            }
            if (!checkOnly && whole)
                m_norikSettings->set_DispNo(value);
        }
        if (!checkOnly) {
            for (const KeyedAttribute& attribute : kKeyedAttributes) {
                if (key == attribute.key) {
                    (m_norikSettings.get()->*attribute.setter)(value);
                    break;
                }
            }
        }
        if (key == "#wire_net" && platform::text::toLower(platform::text::trim(value)) == "да")
            settingsWord |= kSettingRs485Link;
        if (key == "#settings_header")
            m_settingsBlockStarted = true;
        return;
    }
    if (!m_settingsBlockStarted)
        return;

    const std::string text = platform::text::trim(row.getText("#descr_text"));
    if (text.empty())
        return;
    for (const SettingText& setting : kSettingTexts) {
        if (text == setting.text) {
            settingsWord |= setting.bit;
            logMessage(std::string(msg::kSettingLogPrefix) + text);
            return;
        }
    }
    addRowError(msg::ERROR_UNKNOWN_SETTING_P1, {text}, row);
}

std::string qorConfiguration::getSubstationTitle() const
{
    if (m_substationNumber == -1)
        return m_substationName;
    return m_substationName + " " + std::to_string(m_substationNumber);
}

} // namespace pellimor
