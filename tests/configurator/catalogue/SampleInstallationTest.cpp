// The bundled sample installation: it loads without a single message, and it describes every table the program
// names, every field the start-up binding binds, and every preset of its device types, so that a workbook that
// uses every sheet meets no system error caused by the installation.
#include "CatalogueTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Text.h"

#include <fstream>
#include <sstream>

using namespace pellimor;
using cattest::CatalogueTest;

namespace {

// One line of field_bindings.tsv, with the members in the order of its columns.
struct Binding {
    std::string component, table, field, tag;
    bool useDictionary;
    std::string fixedValue;
};

// Reads the tab-separated fixture. A file that cannot be opened gives an empty list and no error,
// so a test that loops over the result needs its own check of the size.
std::vector<Binding> fieldBindings()
{
    std::ifstream in(testsupport::fixturePath("catalogue/field_bindings.tsv"));
    std::vector<Binding> bindings;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # are not bindings.
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        // getline yields no cell after a final tab, so a line with an empty last column comes out
        // short. Padding to six keeps the indexes below in range.
        cells.resize(6);
        bindings.push_back({cells[0], cells[1], cells[2], cells[3], cells[4] == "1", cells[5]});
    }
    return bindings;
}

// Loads the sample anew before each test through the same steps as a run: the catalogue first,
// then the description files.
class SampleInstallation : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        useSample();
        // The answer is false even though this call does the loading, so it cannot be left out as
        // a mere question.
        ASSERT_TRUE(Globals::catalogueChanged() == false) << "the first change test loads the catalogue";
        ASSERT_TRUE(cfgEncoder::descriptionFilesChanged());
        ASSERT_TRUE(cfgEncoder::loadDescriptionFiles());
    }
};

} // namespace

TEST_F(SampleInstallation, LoadsWithoutAnyMessageAndReportsWhatItHolds)
{
    EXPECT_EQ(logged(), std::vector<std::string>{});
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(errorStatus(), 0);

    // These totals describe the sample itself and have to be changed together with its files.
    const Globals::Counts counts = Globals::counts();
    EXPECT_EQ(counts.components, 40u);
    EXPECT_EQ(counts.componentFiles, 3u);
    EXPECT_EQ(counts.tables, 136u + 20u); // the named tables and the line tables of LLC
    EXPECT_EQ(counts.dictionaries, 7u);
    EXPECT_EQ(counts.deviceClasses, 15u);
    EXPECT_EQ(Globals::ownFileTasks(), (std::set<std::string, std::less<>>{"BRP_NORIK", "MailNotify", "NORIK",
                                                                           "NORIK_KPLock", "TessalyTCP_IP"}));
    EXPECT_EQ(cfgEncoder::systemDefines().size(), 14u);
    EXPECT_EQ(cfgEncoder::taskDescriptions().size(), 40u);
    EXPECT_EQ(cfgEncoder::xmlDevices().size(), 7u);
    EXPECT_EQ(cfgEncoder::xmlTransformTables().size(), 1u);
    EXPECT_TRUE(platform::text::endsWith(Globals::binFolder(), "samples/QOR/BIN/")) << Globals::binFolder();

    // Nothing changed on disk: the next run loads nothing again.
    EXPECT_FALSE(Globals::catalogueChanged());
    EXPECT_FALSE(cfgEncoder::descriptionFilesChanged());
}

TEST_F(SampleInstallation, DescribesEveryNamedTableForControllersAndServers)
{
    for (const TaskTable* table : allTaskTables()) {
        // The empty table at the front of the list names no component.
        if (table->isEmpty())
            continue;
        SCOPED_TRACE(table->component + "/" + table->table);
        const auto& descriptions = cfgEncoder::taskDescriptions();
        // Stops the test here, because at() on the next line would throw for an unknown component.
        ASSERT_TRUE(descriptions.contains(table->component));
        EXPECT_TRUE(descriptions.at(table->component).tables.contains(table->table));
        const int version = cfgEncoder::getTaskVersion(table->component);
        // The version the task already has must be accepted for both kinds of hardware, and is
        // returned unchanged on success.
        for (int hardware : {QOR_Hardware::RV7, QOR_Hardware::KVR})
            EXPECT_EQ(Globals::activateTaskVersion(table->component, hardware, version), version);
        stTaskTable* fields = nullptr;
        // Asked after the activation, so the fields are looked up for a version that is in force.
        EXPECT_TRUE(Globals::obtainTableFields(*table, &fields));
    }
    // One check after the loop covers all tables; the lookups themselves report to the log.
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(SampleInstallation, OffersEveryFieldOfTheStartUpBinding)
{
    const auto bindings = fieldBindings();
    // Guards the loop: with an unreadable or shortened fixture it would pass having checked little
    // or nothing.
    ASSERT_EQ(bindings.size(), 300u);
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.component + "/" + b.table + "/" + b.field);
        const auto tag = stTagData::withNumber(b.tag, -1);
        // No fixed value is passed as an empty Variant and not as a Variant holding an empty text.
        const platform::text::Variant fixed =
            b.fixedValue.empty() ? platform::text::Variant() : platform::text::Variant(b.fixedValue);
        EXPECT_TRUE(
            cfgEncoder::appendCustomField(TaskTable(b.component, b.table), b.field, tag, b.useDictionary, fixed));
        // Reads the tag back by table and field, which shows that the binding was stored and not
        // merely accepted.
        EXPECT_EQ(cfgEncoder::getAppendedFieldTag(TaskTable(b.component, b.table), b.field), tag.name);
    }
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(SampleInstallation, EveryTableOfTheBindingIsANamedTable)
{
    for (const Binding& b : fieldBindings()) {
        bool named = false;
        // Component and table have to match in the same entry, since a table name such as
        // DeviceCONFIG occurs in several components.
        for (const TaskTable* table : allTaskTables())
            named = named || (table->component == b.component && table->table == b.table);
        EXPECT_TRUE(named) << b.component << "/" << b.table;
    }
}

TEST_F(SampleInstallation, TakesOnlyColumnsTheSheetsHave)
{
    // A code that system.xml takes from a sheet and the sheet's tag set lacks would be reported missing in every
    // workbook; the sample takes only codes the vocabulary knows.
    for (const auto& [sheet, codes] : cfgEncoder::sheetColumnCodes()) {
        // Codes filed under an empty sheet name belong to no sheet and have no tag set to compare
        // with.
        if (sheet.empty())
            continue;
        std::set<std::string, std::less<>> known;
        // More than one tag set may carry the same sheet key, so their codes are gathered before
        // comparing.
        for (const TagSetDescription& set : tagSetDescriptions())
            if (set.sheetKey == sheet)
                for (const auto& [code, tag] : **set.tagSet)
                    known.insert(code);
        // A sheet without any tag set is reported once here, not as a failure for each of its
        // codes.
        ASSERT_FALSE(known.empty()) << sheet;
        for (const std::string& code : codes)
            EXPECT_TRUE(known.contains(code)) << sheet << ": " << code;
    }
}

TEST_F(SampleInstallation, ResolvesEveryPresetOfItsDeviceTypes)
{
    for (const auto& [name, type] : cfgEncoder::xmlDevices()) {
        // May be the end of the map. It is checked inside the loop, so only a type that has
        // presets needs a component.
        const auto component = type.settings.find(special::CustomMBUS_Task->name);
        for (const auto& [key, value] : type.presets) {
            SCOPED_TRACE(name + ": " + key);
            ASSERT_NE(component, type.settings.end());
            // A two-piece key is completed with the type's component, just as when the preset is
            // applied to a device.
            const auto [table, field] = cfgEncoder::parseSettingKey(key, component->second);
            EXPECT_FALSE(cfgEncoder::getAppendedFieldTag(table, field).empty());
        }
    }
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(SampleInstallation, ErrorCodesEqualTheGoldenFile)
{
    testsupport::TempDir dir;
    const auto path = dir / "Проект/KVR/CfgFiles/errorCodes.xml";
    ASSERT_TRUE(Globals::saveResultsDic(path.string()));
    // Saving and committing are separate steps, and the file is read only after both have
    // succeeded.
    ASSERT_TRUE(outputFiles.commit());
    EXPECT_EQ(testsupport::readFile(path), testsupport::readFile(testsupport::fixturePath("catalogue/errorCodes.xml")));
    // --noout suppresses the printed document, so the output holds just the complaints, and exit
    // code 0 means well-formed.
    const auto lint = testsupport::runCommand({"/usr/bin/xmllint", "--noout", path.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

TEST(SampleFiles, EveryDescriptionFileIsWellFormedForXmllint)
{
    // Counted so that an empty or moved sample folder cannot pass unnoticed; the total changes
    // with each XML file added or removed.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::samplePath(""))) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        const auto lint = testsupport::runCommand({"/usr/bin/xmllint", "--noout", entry.path().string()});
        EXPECT_EQ(lint.exitCode, 0) << entry.path() << "\n" << lint.output;
    }
    EXPECT_EQ(files, 8);
}
