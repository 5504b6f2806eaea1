// IEC 61850 client lines and their IEDs: the master-only role, the device rows filed as they are, the empty line,
// the configuration file of each device type taken from the workbook's embedded files, the checks of the names that
// end up in file names, the oscillogram preset and the connection name.
#include "LineFixture.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerFiles.h"
#include "devices/devIEC_61850.h"
#include "kernel/ModelState.h"
#include "lines/intfMEK_61850.h"
#include "vocabulary/SpecialTags.h"

#include <map>

using namespace pellimor;
using linetest::LineTest;

namespace {

// The files the test workbook embeds, by exact name.
std::map<std::string, std::string>& embedded()
{
    // The embedded-file source is set as a plain function pointer, which cannot carry a fixture
    // with it, so the files live in a function-local static that SetUp refills and embeddedFile
    // reads. It is built on first use and outlives the single test.
    static std::map<std::string, std::string> files;
    return files;
}

// An exact-name lookup: the names are not trimmed or case-folded, so a lookup with a stray blank
// or a wrong suffix finds nothing. A missing name gives nullopt, which stays distinct from a file
// that exists but is empty.
std::optional<std::string> embeddedFile(const std::string& name)
{
    const auto it = embedded().find(name);
    return it == embedded().end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Swaps the workbook's embedded files for the map above and clears the filed files around each
// test. The helpers build one client line and its device and signal rows; the tests then drive
// processDeviceRow, processSignal and finishLine themselves, because several of them check what is
// written before the line is finished.
class Iec61850Test : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        // Cleared before as well as after the test: the name cases demand exactly one filed file
        // or none, so a leftover from another test would fail them.
        generatedFiles.clear();
        // The three entries are the hits the cases need: the ordinary type, a type with a hash,
        // and the type "." whose file name becomes "..dpc".
        embedded() = {{"IED-61850.dpc", "<dpc>IED</dpc>"}, {"A#B.dpc", "hash"}, {"..dpc", "dots"}};
        // The returned source is kept for TearDown; without putting it back, later tests in the
        // same program would go on reading this map.
        m_previous = setEmbeddedFileSource(&embeddedFile);
    }
    void TearDown() override
    {
        setEmbeddedFileSource(m_previous);
        generatedFiles.clear();
        LineTest::TearDown();
    }

    // The defaults give an accepted line. The role test passes another role and still gets a line
    // back, so a non-null result does not mean the row had no errors.
    qorInterface* clientLine(int number, const char* port = "V3", const char* role = "Мастер")
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#protocol", "61850"}, {"#role", role}});
        return controller->addInterface(r, std::string());
    }
    _mapColumnPCell& ied(int number, const char* type, Variant address,
                         std::initializer_list<std::pair<std::string_view, Variant>> more = {})
    {
        _mapColumnPCell& r = device(number, "V3", type, address);
        r.setValue("#ip_transport", std::string("192.168.1.") + std::to_string(number));
        for (const auto& [tag, value] : more)
            r.setValue(tag, value);
        return r;
    }
    _mapColumnPCell& signal(int number, const char* connection)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string("BI"));
        r.setValue("#module_type", std::string("IED-61850"));
        r.setValue("src_#module_type", std::string("IED-61850"));
        r.setValue("#module_channel", 1);
        // An empty text leaves the cell out altogether, so the row stands for a signal with no
        // connection name described.
        if (*connection)
            r.setValue("#signal_disp_name", std::string(connection));
        return r;
    }
    const std::string* file(const std::string& name) const { return findControllerFile(name, *controller); }

    // The source that was in force before SetUp, held for the length of one test.
    EmbeddedFileSource m_previous = nullptr;
};

TEST_F(Iec61850Test, EachDeviceRowIsFiledItselfWithItsTypesConfigurationFile)
{
    qorInterface* line = clientLine(10);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTypeCode(), 0x80000u);
    EXPECT_EQ(line->m_formatKey, "61850");
    _mapColumnPCell& first = ied(11, "IED-61850", 1);
    // A blank after the type as written is no part of the file's name; devices of one type share its file.
    _mapColumnPCell& second = ied(12, "IED-61850 ", 2);
    ASSERT_NE(line->processDeviceRow(first), nullptr);
    ASSERT_NE(line->processDeviceRow(second), nullptr);
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an element, so it never touches an empty vector.
    EXPECT_TRUE(errorsOf(11).empty()) << errorsOf(11).front();
    // Only the type's description is looked up as written.
    EXPECT_EQ(errorsOf(12), std::vector<std::string>{"Устройство типа  <IED-61850 >  не описано в \"devices.xml\"."});
    // Asserted first because the next line dereferences the pointer.
    ASSERT_NE(file("IED-61850.dpc"), nullptr);
    EXPECT_EQ(*file("IED-61850.dpc"), "<dpc>IED</dpc>");

    // Read before finishLine, so the default connection name and the short name are already in
    // place once the device row is processed. The second row's short name comes from "IED-61850 "
    // and is filed without its trailing blank.
    EXPECT_EQ(
        dump(tables::IEC61850_Client_DeviceCONFIG, {"#module_addr", "#ip_transport", special::CustomMBUS_Task->name,
                                                    special::DeviceConnectionName->name, "#module_short_name"}),
        (std::vector<std::string>{"1 | 192.168.1.11 | IEC61850_Client | Без присоединения | IED-61850",
                                  "2 | 192.168.1.12 | IEC61850_Client | Без присоединения | IED-61850"}));
    // No link-layer rows for client devices.
    EXPECT_TRUE(dump(tables::LLC_Interfaces_V, {"#module_addr"}).size() <= 1u);
    // With two devices filed, finishing the line must add nothing to the line's own row; the
    // empty-line message belongs to a line without devices.
    line->finishLine();
    EXPECT_TRUE(errorsOf(10).empty());
}

TEST_F(Iec61850Test, TheRoleAndAnEmptyLineAreReportedAgainstTheLineRow)
{
    // An unsupported role is reported but does not stop the line from being built, so it can still
    // be finished. The role message comes from adding the line and the empty-line message from
    // finishing it, hence their order below.
    qorInterface* slave = clientLine(10, "V3", "Слейв");
    ASSERT_NE(slave, nullptr);
    slave->finishLine();
    EXPECT_EQ(errorsOf(10), (std::vector<std::string>{"Для 'Протокола'  <61850>  'Роль'  <Слейв>  не поддерживается.",
                                                      "На Магистрале не описано ни одного Устройства."}));
}

TEST_F(Iec61850Test, AnAddressTakenOnThePortIsReportedAndTheRowFiledAllTheSame)
{
    qorInterface* line = clientLine(10);
    _mapColumnPCell& earlier = ied(5, "IED-61850", 4);
    earlier.setValue("#controller_port", std::string("V3"));
    // The earlier row takes address 4 on V3 through the check alone and is never processed by the
    // line. That is why the table below holds a single "4": it is the row of the second device,
    // filed in spite of the report.
    controller->checkDeviceAddress(earlier, false);
    ASSERT_NE(line->processDeviceRow(ied(11, "IED-61850", 4)), nullptr);
    EXPECT_EQ(errorsOf(11), std::vector<std::string>{"Устройство с 'Адресом' <4> уже существует на Магистрале  <V3>."});
    EXPECT_EQ(dump(tables::IEC61850_Client_DeviceCONFIG, {"#module_addr"}), std::vector<std::string>{"4"});
}

// One device row and what must come of it: the messages, the short name left in the row and the
// file filed for the type.
struct NameCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters,
    // digits and underscores.
    const char* name;
    const char* type;
    const char* shortName; // null: no short-name cell
    // In the order they are reported, without the unknown-type message, which the test removes
    // before comparing.
    std::vector<std::string> errors;
    // A missing or refused short name is replaced by the type, so "Т/1" ends as "IED-61850", while
    // "  Т1 " is kept without its blanks.
    const char* shortAfter;
    const char* filed; // the file filed for the type, or empty
};

class Iec61850Names : public Iec61850Test, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Iec61850Names, TypeAndShortNameAreCheckedAndOnlyAPlainFileNameIsLookedUp)
{
    const NameCase& c = GetParam();
    qorInterface* line = clientLine(10);
    _mapColumnPCell& r = ied(11, c.type, 1);
    // A null leaves the cell absent, which is the case where the type must fill it.
    if (c.shortName)
        r.setValue("#module_short_name", std::string(c.shortName));
    // Whatever is wrong with the names, the device is still made; a bad name costs a message and
    // perhaps the file, not the row.
    ASSERT_NE(line->processDeviceRow(r), nullptr);
    std::vector<std::string> errors = errorsOf(11);
    // The device types of this table are unknown to the installation but the first.
    std::erase_if(errors, [](const std::string& e) { return e.find("не описано") != std::string::npos; });
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(r.getText("#module_short_name"), c.shortAfter);
    // Where nothing was filed for this node the subscript gives an empty collection, which is what
    // the cases with an empty expected name check.
    const auto& files = generatedFiles["КП12"];
    if (*c.filed) {
        // The count is asserted first because begin() of an empty collection may not be
        // dereferenced.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files.begin()->first, c.filed);
    } else {
        EXPECT_TRUE(files.empty());
    }
}

// The two names are checked by different rules. Each forbidden character of "Т#:1" gets its own
// message, while the type "..\..\x<y/z" gets one, for its first backslash. A hash in a type is
// reported and the file is still looked up; a path character stops the lookup. For "." the suffix
// is simply appended, giving "..dpc".
INSTANTIATE_TEST_SUITE_P(
    Names, Iec61850Names,
    ::testing::Values(
        NameCase{"NoShortName", "IED-61850", nullptr, {}, "IED-61850", "IED-61850.dpc"},
        NameCase{"ShortNameTrimmed", "IED-61850", "  Т1 ", {}, "Т1", "IED-61850.dpc"},
        NameCase{"ShortNameWithSlash",
                 "IED-61850",
                 "Т/1",
                 {"\"Краткое наименование устройства\" не должно содержать символ  </>"},
                 "IED-61850",
                 "IED-61850.dpc"},
        NameCase{"ShortNameWithHashAndColon",
                 "IED-61850",
                 "Т#:1",
                 {"\"Краткое наименование устройства\" не должно содержать символ  <#>",
                  "\"Краткое наименование устройства\" не должно содержать символ  <:>"},
                 "IED-61850",
                 "IED-61850.dpc"},
        NameCase{"TypeWithHashIsStillLookedUp",
                 "A#B",
                 nullptr,
                 {"\"Тип устройства\" не должен содержать символ  <#>"},
                 "A#B",
                 "A#B.dpc"},
        // A type that would make a path names its first forbidden character and is never looked up.
        NameCase{"TypeWithPathIsNotLookedUp",
                 "..\\..\\x<y/z",
                 nullptr,
                 {"\"Тип устройства\" не должен содержать символ  <\\>"},
                 "..\\..\\x<y/z",
                 ""},
        NameCase{"MissingFileIsNamed", "IED-X", nullptr, {"Не найден файл-конфигурации =  <IED-X.dpc>"}, "IED-X", ""},
        NameCase{"DotTypeIsAPlainName", ".", nullptr, {}, ".", "..dpc"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct PresetCase {
    const char* name;
    const char* preset; // null: no preset cell
    bool reads;
    // What the device row holds afterwards: an accepted value is rewritten as "true", a refused
    // one stays as it was typed.
    const char* cellAfter;
    std::vector<std::string> errors;
};

class Iec61850Preset : public Iec61850Test, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Iec61850Preset, OnlyTrueInAnyCaseMeansTheDeviceDeliversOscillograms)
{
    const PresetCase& c = GetParam();
    qorInterface* line = clientLine(10);
    _mapColumnPCell& r = ied(11, "IED-61850", 1);
    // Absent and empty must behave alike: no oscillograms and no message, unlike "false" and "0",
    // which are refused with one.
    if (c.preset)
        r.setValue(special::MEK103_ReadComtrade->name, std::string(c.preset));
    // The cast gives null both when the line made no device and when it made one of another class,
    // so the assertion below covers the two.
    auto* device = dynamic_cast<devIEC_61850*>(line->processDeviceRow(r));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->deliversOscillograms(), c.reads);
    EXPECT_EQ(r.getText(special::MEK103_ReadComtrade->name), c.cellAfter);
    EXPECT_EQ(errorsOf(11), c.errors);
    // The table must show the same text as the row, since the device row itself is filed.
    EXPECT_EQ(dump(tables::IEC61850_Client_DeviceCONFIG, {special::MEK103_ReadComtrade->name}),
              std::vector<std::string>{c.cellAfter});
}

// " True " loses its blanks and capitals and becomes "true". "false" and "0" leave the device
// without oscillograms too, but count as invalid values and are reported with their text.
INSTANTIATE_TEST_SUITE_P(
    Presets, Iec61850Preset,
    ::testing::Values(
        PresetCase{"Capitals", "TRUE", true, "true", {}}, PresetCase{"Blanks", " True ", true, "true", {}},
        PresetCase{"False",
                   "false",
                   false,
                   "false",
                   {"Некорректное значение Преднастройки: 'DeviceCONFIG::FlgComtrade'=  false"}},
        PresetCase{"Zero", "0", false, "0", {"Некорректное значение Преднастройки: 'DeviceCONFIG::FlgComtrade'=  0"}},
        PresetCase{"Empty", "", false, "", {}}, PresetCase{"Absent", nullptr, false, "", {}}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

TEST_F(Iec61850Test, TheFirstConnectionNameWinsAndADifferentOneIsReportedOnlyForOscillogramDevices)
{
    qorInterface* line = clientLine(10);
    auto* plain = dynamic_cast<devIEC_61850*>(line->processDeviceRow(ied(11, "IED-61850", 1)));
    auto* recorder = dynamic_cast<devIEC_61850*>(
        line->processDeviceRow(ied(12, "IED-61850", 2, {{special::MEK103_ReadComtrade->name, "true"}})));
    // This device gets no signals, so it shows the name used when none was given.
    auto* silent = dynamic_cast<devIEC_61850*>(line->processDeviceRow(ied(13, "IED-61850", 3)));
    ASSERT_TRUE(plain && recorder && silent);

    // The blanks are cut off before the name is kept: the table ends with "Ввод 1". The next
    // signal names another connection, which this device ignores silently because it delivers no
    // oscillograms.
    plain->processSignal(signal(40, " Ввод 1 "), true);
    plain->processSignal(signal(41, "Ввод 2"), true);
    recorder->processSignal(signal(42, "Ввод 1"), false);
    // A signal without a name must not displace "Ввод 1", the name taken from row 42.
    recorder->processSignal(signal(43, ""), false);
    // One text breaks two rules, and both are reported: the forbidden character first, then the
    // difference from "Ввод 1".
    recorder->processSignal(signal(44, "Ввод|2"), false);
    EXPECT_TRUE(modeltest::ModelTest::rowErrors(41, "Signals").empty());
    EXPECT_EQ(
        modeltest::ModelTest::rowErrors(44, "Signals"),
        (std::vector<std::string>{"\"Дисп. наимен. присоединения\" не должно содержать символ  <|>",
                                  "Для устройств 'РЗА' нельзя задавать разные \"Дисп. наимен. присоединений\"."}));

    // The connection names are written when the line is finished, so the table may be read for
    // them only after this call.
    line->finishLine();
    // The table rows are the device rows: the names written at the end reach them.
    EXPECT_EQ(dump(tables::IEC61850_Client_DeviceCONFIG, {"#module_addr", special::DeviceConnectionName->name}),
              (std::vector<std::string>{"1 | Ввод 1", "2 | Ввод 1", "3 | Без присоединения"}));
}

} // namespace
