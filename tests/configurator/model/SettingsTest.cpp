// The Description sheet's keyed rows and general settings: the substation's identity in the model and its
// module-configuration document, the settings word's bits and the row errors of unknown setting texts.
#include "ModelTestSupport.h"

#include "kernel/ModelState.h"

#include "platform/text/Text.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// Builds Description rows in two shapes, a key with a value and a free setting text, and hands
// them to addSetting of a new model. The results are read from the model's fields, the settings
// word, the log, the row errors and the saved module-configuration document. The settings word
// lives outside the model but restarts at zero with each new one, so the order in which models are
// built matters.
class Settings : public ModelTest {
protected:
    static _mapColumnPCell keyed(int number, const char* key, const char* value)
    {
        _mapColumnPCell r = row(number, {{"#tags_column", key}}, "Description");
        // Null leaves the value cell out, as for the marker row, which needs only its key.
        if (value)
            r.setValue("#descr_column", std::string(value));
        return r;
    }
    static _mapColumnPCell setting(int number, const std::string& text)
    {
        return row(number, {{"#descr_text", text}}, "Description");
    }
};

TEST_F(Settings, EachSettingTextSetsItsBitOnlyWhenItMatchesExactly)
{
    struct Case {
        std::string text;
        std::uint32_t bit; // 0: an unknown setting
    };
    const Case cases[] = {
        {"Тип проекта:  МЭС", 0x02},
        {" \tТип проекта:  МЭС \t", 0x02}, // blanks and tabs around are trimmed
        {"Тип проекта: МЭС", 0},           // one blank after the colon
        {"тип проекта:  мэс", 0},          // letter case counts
        {"Тип резервирования Ethernet:  PRP", 0x04},
        {"Тип резервирования Ethernet:  Простой Switch", 0x08},
        {"Тип связи между узлами:  RS485", 0x01},
        {"Контроллер-Присоединение:  тестовый режим", 0x10},
        {"Основная и Резервн сеть:  IP-фильтр = нет", 0x20},
        {"Не уникальные МЭК адреса", 0x40},
        {"Тип проекта:  МЭС2", 0},
    };
    // Raised before use, so the cases take rows 11 and up, clear of the marker in row 4. Each case
    // needs its own number because the errors are not reset between passes.
    int number = 10;
    for (const Case& c : cases) {
        // A new model for each case brings the word back to 0; otherwise the bits of earlier cases
        // would stay set and the exact comparison below would fail.
        qorConfiguration model(false, false);
        // Without the marker the setting row would be passed over, giving neither a bit nor an
        // error.
        model.addSetting(keyed(4, "#settings_header", nullptr), false);
        // Cleared after the marker row, so the log holds only what the setting row writes.
        log.clear();
        model.addSetting(setting(++number, c.text), false);
        EXPECT_EQ(settingsWord, c.bit) << c.text;
        // Only the ends are trimmed: the messages keep the two blanks after the colon.
        const std::string trimmed = platform::text::trim(c.text);
        if (c.bit) {
            EXPECT_TRUE(rowErrors(number, "Description").empty()) << c.text;
            EXPECT_EQ(log.texts(), std::vector<std::string>{"НАСТРОЙКА:  " + trimmed}) << c.text;
        } else {
            EXPECT_EQ(rowErrors(number, "Description"),
                      std::vector<std::string>{"Неизвестная настройка:  <" + trimmed + ">"})
                << c.text;
        }
    }
}

TEST_F(Settings, SettingRowsCountOnlyBelowTheMarkerAndKeyedRowsAlways)
{
    qorConfiguration model(false, false);
    // Above the marker even a valid text sets nothing, and the loop at the end expects no error
    // for it.
    model.addSetting(setting(3, "Тип проекта:  МЭС"), false);
    EXPECT_EQ(settingsWord, 0u);
    model.addSetting(keyed(4, "#settings_header", nullptr), false);
    // Unlike the setting texts, this value matches despite its blanks and capital letter. It sets
    // 0x01, the same bit as the RS485 setting text.
    model.addSetting(keyed(5, "#wire_net", "  Да "), false);
    EXPECT_EQ(settingsWord, 0x01u);
    model.addSetting(keyed(6, "#subst_name", "ПС Северная"), false);
    model.addSetting(keyed(7, "#subst_number", "12"), false);
    model.addSetting(keyed(8, "#Subst_name", "Другая"), false); // keys are exact lower case
    model.addSetting(keyed(9, " #owner", "Сети"), false);
    model.addSetting(keyed(10, "#owner", "Северные сети"), false);
    model.addSetting(setting(11, "Тип резервирования Ethernet:  PRP"), false);
    model.addSetting(setting(12, "Тип резервирования Ethernet:  Простой Switch"), false);
    // Bits add up: the second Ethernet setting does not replace the first, so the word ends as
    // 0x0D.
    EXPECT_EQ(settingsWord, 0x01u | 0x04u | 0x08u);
    EXPECT_EQ(model.m_substationName, "ПС Северная");
    EXPECT_EQ(model.m_substationNumber, 12);
    const std::string xml = model.m_norikSettings->ownerDocument()->saveToString();
    EXPECT_NE(xml.find("Name=\"ПС Северная\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("DispNo=\"12\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Owner=\"Северные сети\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Другая"), std::string::npos) << xml;
    // The rows that had no effect are included: a setting above the marker or an unknown key is
    // passed over silently.
    for (int r = 3; r <= 12; ++r)
        EXPECT_TRUE(rowErrors(r, "Description").empty()) << r;
}

// The dispatcher number names the substation (its dictionaries' prefix, its mails): a fraction or a number no int
// holds is reported and names nothing; the number stays unknown and DispNo is not written.
TEST_F(Settings, ADispatcherNumberThatIsNoWholeNumberNamesNothing)
{
    for (const char* refused : {"12,7", "1E20"}) {
        // Both passes use row 7, so without the reset the second would also find the message of
        // the first.
        resetErrors(false);
        qorConfiguration model(false, false);
        model.addSetting(keyed(7, "#subst_number", refused), false);
        // -1 stands for an unknown number.
        EXPECT_EQ(model.m_substationNumber, -1) << refused;
        EXPECT_EQ(rowErrors(7, "Description"),
                  std::vector<std::string>{"Некорректное число = <" + std::string(refused) + ">."});
        const std::string xml = model.m_norikSettings->ownerDocument()->saveToString();
        EXPECT_EQ(xml.find("DispNo="), std::string::npos) << xml;
    }
}

TEST_F(Settings, ACheckKeepsTheIdentityButWritesNoAttributeAndTheNextModelStartsClean)
{
    {
        // A check is requested twice, in the constructor and in every addSetting call.
        qorConfiguration model(true, false);
        model.addSetting(keyed(4, "#subst_name", "ПС"), true);
        model.addSetting(keyed(5, "#subst_number", nullptr), true);
        model.addSetting(keyed(6, "#wire_net", "да"), true);
        EXPECT_EQ(model.m_substationName, "ПС");
        EXPECT_EQ(model.m_substationNumber, -1);
        // The settings word is filled in a check too; only the document stays without the values.
        EXPECT_EQ(settingsWord, 0x01u);
        const std::string xml = model.m_norikSettings->ownerDocument()->saveToString();
        EXPECT_EQ(xml.find("Name="), std::string::npos) << xml;
        EXPECT_EQ(xml.find("Units"), std::string::npos) << xml; // a check creates no children either
    }
    // The inner scope has already destroyed the first model, which left 0x01 in the word. The new
    // one must start from 0 and become the current configuration.
    qorConfiguration next(false, false);
    EXPECT_EQ(settingsWord, 0u);
    EXPECT_EQ(currentConfiguration, &next);
}

} // namespace
