// The read-only description files: system.xml, tasks.xml, user.xml and devices.xml.
#include "xml/DevicesXml.h"
#include "xml/SystemXml.h"
#include "xml/TaskModuleXml.h"
#include "xml/TasksXml.h"
#include "xml/UserXml.h"

#include "XmlTestUtil.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <functional>

using xmltest::fixture;

// The checks go down one nesting level at a time, from the root to task, version, table and field,
// each level read with count() and item(). The root pointer and the counts use ASSERT, because
// going on could follow a null pointer or index past the end; the values use EXPECT so that one
// mismatch does not hide the next.
TEST(SystemXml, ReadsDefinesTasksVersionsTablesAndFieldsFromWindows1251)
{
    auto root = loadSystemDocument(fixture("system.xml"));
    ASSERT_NE(root, nullptr);

    auto defines = root->get_DefinesList();
    ASSERT_EQ(defines->count(), 5);
    EXPECT_EQ(defines->item(0)->get_value(), "Description");
    EXPECT_EQ(defines->item(0)->get_to(), "Описание");
    EXPECT_EQ(defines->item(3)->get_to(), "Второй"); // the binding gives every Define; the reader keeps the first
    EXPECT_EQ(defines->item(4)->get_to(), "");

    auto tasks = root->get_QOR_Configurator_Data();
    ASSERT_EQ(tasks->count(), 2);
    auto discret = tasks->item(0);
    EXPECT_EQ(discret->get_Name(), "DiscretProc");
    ASSERT_EQ(discret->count(), 2);
    EXPECT_EQ(discret->item(0)->get_num(), 2);
    EXPECT_EQ(discret->item(0)->get_use_version(), 1);
    EXPECT_EQ(discret->item(1)->get_use_version(), -1); // absent

    auto table = discret->item(0)->item(0);
    EXPECT_EQ(table->get_Name(), "InDiscrConfig");
    EXPECT_EQ(table->get_Sheet(), "Signals");
    EXPECT_EQ(table->get_Component(), "");
    ASSERT_EQ(table->count(), 3);
    EXPECT_FALSE(table->item(0)->get_use_dictionary());
    EXPECT_TRUE(table->item(1)->get_use_dictionary()); // absent reads true
    EXPECT_EQ(table->item(1)->get_Tag(), "#signal_type");
    EXPECT_EQ(table->item(2)->get_fixed_value(), "1");
    EXPECT_FALSE(discret->item(1)->item(0)->item(0)->get_use_dictionary()); // "FALSE"
    EXPECT_EQ(discret->item(1)->item(1)->get_Component(), "Other");

    auto modbus = tasks->item(1);
    EXPECT_EQ(modbus->item(0)->get_use_version(), 0);
    // A default stands in for a missing attribute, not for a bad one. use_version read -1 above
    // when it was absent, yet the text "abc" throws, and use_dictionary throws on "no" instead of
    // falling back to true. num has no default, so its absence throws as well.
    EXPECT_THROW(modbus->item(0)->item(0)->item(1)->get_use_dictionary(), EConvertError); // "no"
    EXPECT_THROW(modbus->item(1)->get_num(), EConvertError);                              // absent num
    EXPECT_THROW(modbus->item(1)->get_use_version(), EConvertError);                      // "abc"

    // The saved copy has to keep both the declared encoding and the Cyrillic text. Checking only
    // one would miss a file whose declaration and bytes disagree.
    auto reloaded = xmltest::roundTrip(*root);
    EXPECT_EQ(reloaded->encoding(), "windows-1251");
    EXPECT_EQ(reloaded->bindRoot<TXMLSYS_ROOT>()->get_DefinesList()->item(0)->get_to(), "Описание");
}

TEST(SystemXml, MissingListsReadAsEmpty)
{
    // The document pointer is a temporary that ends with this statement, so the root has to stay
    // usable without it. Both getters are then called on a root with no children and must give an
    // object with a count of 0, which lets callers loop without a null check.
    auto root = TXMLDocument::loadFromString("<SYS_ROOT/>")->bindRoot<TXMLSYS_ROOT>();
    EXPECT_EQ(root->get_DefinesList()->count(), 0);
    EXPECT_EQ(root->get_QOR_Configurator_Data()->count(), 0);
}

TEST(TasksXml, DecodesWindows1251AndReadsEntries)
{
    // The raw bytes are checked before any parsing. If the fixture were resaved as UTF-8 with a
    // matching declaration, the text checks below would still pass and no code page decoding would
    // be tested.
    const std::string bytes = testsupport::readFile(fixture("tasks.xml"));
    ASSERT_NE(bytes.find(platform::text::toCp1251("Компоненты")), std::string::npos); // really Windows-1251

    auto root = loadTasksDocument(fixture("tasks.xml"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_version(), 1);
    auto list = root->get_taskmoduleList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->get_ModulName(), "AnalogProc");
    EXPECT_EQ(list->item(0)->get_ModulSrcDir(), "Компоненты\\AnalogProc");
    EXPECT_EQ(list->item(2)->get_ModulName(), "Без папки");
    EXPECT_EQ(list->item(2)->get_ModulSrcDir(), "");

    testsupport::TempDir dir;
    // The result is searched as bytes. A Cyrillic letter takes one byte in Windows-1251 and two in
    // UTF-8, so text left in UTF-8 under this declaration would not contain the converted name.
    const std::string saved = xmltest::saveAndLint(*root, dir, "tasks.xml");
    EXPECT_TRUE(platform::text::startsWith(saved, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"));
    EXPECT_NE(saved.find(platform::text::toCp1251("Без папки")), std::string::npos);
}

// The path is folder, backslash, name and .xml: the first entry of the list, for example, would
// give Компоненты\AnalogProc\AnalogProc.xml. The loader has to accept the backslashes as
// separators even on a platform that uses slashes. Nothing is put between fixture("") and the
// folder, so that string has to end in a separator itself.
TEST(TasksXml, ComponentPathWithBackslashesFindsTheDescriptionFile)
{
    auto list = loadTasksDocument(fixture("tasks.xml"))->get_taskmoduleList();
    auto entry = list->item(1);
    // The catalogue joins the folder and the name with a backslash, as the installer's folders are written.
    const std::string path = fixture("").string() + entry->get_ModulSrcDir() + "\\" + entry->get_ModulName() + ".xml";
    auto component = loadTaskModuleDocument(path);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->get_tasklist()->item(0)->get_Name(), "MODBUS_M");
}

TEST(TasksXml, NoListNoVersion)
{
    auto root = TXMLDocument::loadFromString("<tasks/>")->bindRoot<TXMLtasks>();
    EXPECT_EQ(root->get_taskmoduleList()->count(), 0);
    EXPECT_THROW(root->get_version(), EConvertError); // never read by the program; the document loads all the same
}

TEST(UserXml, ReadsSheetCodesTablesAndComponents)
{
    auto root = loadUserDocument(fixture("user.xml"));
    ASSERT_NE(root, nullptr);

    auto sheets = root->get_SheetCodes();
    ASSERT_EQ(sheets->count(), 2);
    EXPECT_EQ(sheets->item(0)->get_name(), "Signals");
    ASSERT_EQ(sheets->item(0)->count(), 2);
    EXPECT_EQ(sheets->item(0)->item(1)->get_code(), "#Sound");
    EXPECT_EQ(sheets->item(0)->item(1)->get_by_table(), "Звук");
    EXPECT_EQ(sheets->item(1)->count(), 0);

    auto tables = root->get_TranslateTables();
    ASSERT_EQ(tables->count(), 2);
    EXPECT_EQ(tables->item(1)->get_id(), "sigtypes");
    EXPECT_EQ(tables->item(0)->item(0)->get_value(), "ТС");
    EXPECT_EQ(tables->item(0)->item(0)->get_to(), "BI");

    auto components = root->get_ComponentsList();
    ASSERT_EQ(components->count(), 3);
    EXPECT_EQ(components->item(0)->get_Name(), "DiscretProc");
    EXPECT_EQ(components->item(0)->get_version(), 1);
    EXPECT_EQ(components->item(1)->get_version(), 0);
    EXPECT_THROW(components->item(2)->get_version(), EConvertError);

    xmltest::roundTrip(*root);
    // system.xml parses, but its root element is not the one this loader looks for, so the result
    // is null and not an exception. Callers have to handle the two outcomes separately.
    EXPECT_EQ(loadUserDocument(fixture("system.xml")), nullptr);
}

TEST(DevicesXml, ReadsDevicesSettingsSignalsAndTables)
{
    auto root = loadDevParamsDocument(fixture("devices.xml"));
    ASSERT_NE(root, nullptr);
    auto devices = root->get_DevicesList();
    ASSERT_EQ(devices->count(), 4);

    auto meter = devices->item(0);
    EXPECT_EQ(meter->get_id(), "MB-METER-1");
    EXPECT_EQ(meter->get_component(), "MODBUS_M");
    EXPECT_EQ(meter->get_protocol(), "Modbus");
    EXPECT_EQ(meter->get_configurator_name(), "MBMeter");
    EXPECT_EQ(meter->get_extra_type(), "RTU");
    ASSERT_EQ(meter->get_Settings()->count(), 2);
    EXPECT_EQ(meter->get_Settings()->item(0)->get_Field(), "MODBUS_M::DeviceCONFIG::Timeout");
    EXPECT_EQ(meter->get_Settings()->item(0)->get_value(), "300");
    // The surrounding spaces are part of the id. Reading does not trim them, so a lookup by this
    // id has to use the same spaces; the table id further down behaves the same way.
    EXPECT_EQ(meter->get_ExtraParams()->item(0)->get_id(), " Discret 0/1 values ");

    auto signals = meter->get_Signal();
    EXPECT_EQ(signals, meter->get_Signal()); // the device keeps one collection
    ASSERT_EQ(signals->count(), 4);          // Settings and ExtraParams are not signals
    // Signal attributes come back as text, even those holding numbers. An absent one, such as
    // cfgNo below, therefore reads as an empty string and does not throw, unlike the numeric EV at
    // the end of this test.
    EXPECT_EQ(signals->item(1)->get_No_bit(), "3");
    EXPECT_EQ(signals->item(2)->get_kvit_value(), "1");
    EXPECT_EQ(signals->item(3)->get_cfgNo(), "7");
    EXPECT_EQ(signals->item(3)->get_count(), "4");
    EXPECT_EQ(signals->item(3)->get_No_from_count(), "2");
    EXPECT_EQ(signals->item(0)->get_cfgNo(), ""); // absent

    auto spa = devices->item(1)->get_Signal()->item(0);
    // Each pair holds the value read and the value expected. firstParam_a to firstParam_d carry 5,
    // 6, 7 and 8, so a getter that took a neighbour's attribute would show up.
    const std::vector<std::pair<std::string, std::string>> spaValues = {
        {spa->get_type(), "BI"},
        {spa->get_id(), "QF"},
        {spa->get_No(), "12"},
        {spa->get_spa_channel(), "3"},
        {spa->get_dataType(), "E"},
        {spa->get_firstParam(), "20"},
        {spa->get_firstParam_a(), "5"},
        {spa->get_value_a(), "1"},
        {spa->get_firstParam_b(), "6"},
        {spa->get_value_b(), "0"},
        {spa->get_firstParam_c(), "7"},
        {spa->get_value_c(), "0"},
        {spa->get_firstParam_d(), "8"},
        {spa->get_value_d(), "1"},
        {spa->get_firstParam_FR(), "20"},
        {spa->get_dataType_FR(), "I"},
        {spa->get_spa_channel_FR(), "3"},
        {spa->get_No_bit_FR(), "2"},
    };
    for (const auto& [read, expected] : spaValues)
        EXPECT_EQ(read, expected);
    EXPECT_EQ(devices->item(1)->get_Signal()->item(1)->get_klema(), "X1:5");

    auto iec = devices->item(2);
    EXPECT_EQ(iec->get_protocol(), "МЭК-103");
    auto ia = iec->get_Signal()->item(0);
    EXPECT_EQ(ia->get_function(), "160");
    EXPECT_EQ(ia->get_information(), "148");
    EXPECT_EQ(ia->get_pos(), "1");
    EXPECT_EQ(ia->get_koef(), "1.0");
    EXPECT_EQ(ia->get_nominal(), "5");
    EXPECT_EQ(iec->get_Signal()->item(1)->get_values_of_01(), "1/2");

    EXPECT_EQ(devices->item(3)->get_Signal()->count(), 0); // signals inside a wrapper do not count

    auto tables = root->get_ATableTransformsList();
    ASSERT_EQ(tables->count(), 2);
    EXPECT_EQ(tables->item(0)->get_id(), " pt-a ");
    EXPECT_EQ(tables->item(0)->item(1)->get_EV(), 100);
    EXPECT_EQ(tables->item(0)->item(1)->get_PV(), 138);
    // The value is rejected, not cut down: keeping the low 8 bits of 300 would give 44, which
    // looks like a valid point, and nothing would show that it is wrong.
    EXPECT_THROW(tables->item(1)->item(0)->get_EV(), EConvertError); // 300 does not fit 8 bits
    EXPECT_THROW(tables->item(1)->item(1)->get_EV(), EConvertError); // absent

    xmltest::roundTrip(*root);
}

TEST(DevicesXml, MissingListsAndForeignRoot)
{
    auto root = TXMLDocument::loadFromString("<DevParams/>")->bindRoot<TXMLDevParams>();
    EXPECT_EQ(root->get_DevicesList()->count(), 0);
    EXPECT_EQ(root->get_ATableTransformsList()->count(), 0);
    EXPECT_EQ(loadDevParamsDocument(fixture("user.xml")), nullptr);
}

TEST(DescriptionFiles, EveryLoaderReportsTruncatedFilesAndGivesNothingForAForeignRoot)
{
    // The loaders return different root types, so each is wrapped in a function giving a bool and
    // one loop can cover them. An exception passes through the wrapper, which keeps the three
    // outcomes apart: root, null or parse error.
    struct Loader {
        const char* fixture;
        std::function<bool(const std::filesystem::path&)> loads; // true when a root came back
    };
    const std::vector<Loader> loaders = {
        {"system.xml", [](const auto& p) { return loadSystemDocument(p) != nullptr; }},
        {"tasks.xml", [](const auto& p) { return loadTasksDocument(p) != nullptr; }},
        {"user.xml", [](const auto& p) { return loadUserDocument(p) != nullptr; }},
        {"taskmoduleQOR.xml", [](const auto& p) { return loadTaskModuleDocument(p) != nullptr; }},
        {"devices.xml", [](const auto& p) { return loadDevParamsDocument(p) != nullptr; }},
    };
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "foreign.xml", "<?xml version=\"1.0\"?>\n<something><else/></something>\n");
    for (const auto& loader : loaders) {
        SCOPED_TRACE(loader.fixture);
        EXPECT_TRUE(loader.loads(fixture(loader.fixture)));
        EXPECT_FALSE(loader.loads(dir / "foreign.xml"));
        const std::string content = testsupport::readFile(fixture(loader.fixture));
        // Half of the content, for example 500 of 1000 bytes, ends before the root's closing tag,
        // so parsing has to fail. The file is written anew for each loader.
        testsupport::writeFile(dir / "truncated.xml", content.substr(0, content.size() / 2));
        EXPECT_THROW(loader.loads(dir / "truncated.xml"), EXMLParseError);
    }
}

TEST(DescriptionFiles, Utf16DocumentsDecode)
{
    const std::u16string text =
        u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><ROOT><ComponentsList><Component Name=\"Дискреты\" "
        u"version=\"2\"/></ComponentsList></ROOT>";
    std::string bytes;
    // Each unit is written low byte first, whatever the byte order of the machine. The leading
    // U+FEFF becomes FF FE, which marks the file as little-endian, and the first letter of the
    // name, U+0414, becomes 14 04. The zero bytes in between survive because the string carries
    // its length.
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "user.xml", bytes);
    auto component = loadUserDocument(dir / "user.xml")->get_ComponentsList()->item(0);
    EXPECT_EQ(component->get_Name(), "Дискреты");
    EXPECT_EQ(component->get_version(), 2);
}
