#include "platform/configurator/StandIn.h"
#include "platform/configurator/ExportedConfiguration.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cfg = platform::configurator;

namespace {

// A small configuration as a build writes it: one controller with settings, dictionaries and one task table.
const char* kValid = R"(<?xml version="1.0"?>
<qor_project version="1" ProjectPath="/home/eng/Проект" TemplatePath="/run/user/1000/pellimor/cfgProjectTemplate">
<ContrList>
  <Contr Name="KP1" LA="3" Hdw="ЗНЕВ">
    <ContrSettings><ContrSetting ParmName="ContextSize" ParmValue="512"/><ContrSetting ParmName="CfgName" ParmValue=""/></ContrSettings>
    <DictionaryList>
      <Dictionary Name="Discret"><DictionaryItem NN="1" Name="Выключатель"/></Dictionary>
      <Dictionary Name="Analog"/><Dictionary Name="Counter"/>
    </DictionaryList>
    <TaskList>
      <Task CompClassName="DiscretProc" InstNo="0" VerID="3">
        <TableList><Table Name="InDiscrConfig" Num="12"><TableItem><Field Name="NN" Value="1"/></TableItem></Table></TableList>
      </Task>
      <Task CompClassName="Empty" InstNo="0" VerID="1"/>
    </TaskList>
  </Contr>
</ContrList>
</qor_project>)";

// Changes the first occurrence only. If `from` is absent, the expectation records it and replace()
// then throws std::out_of_range, so a case that no longer fits the sample document cannot pass
// unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

} // namespace

TEST(ExportedConfigurationCheck, AcceptsAWrittenConfigurationAndAnEmptyOne)
{
    EXPECT_TRUE(cfg::checkExportedConfigurationText(kValid).ok) << cfg::checkExportedConfigurationText(kValid).problem;
    // The smallest accepted document: an empty ContrList and an empty ProjectPath are both fine,
    // while the list element itself must be there, as the refusals below show.
    const auto empty = cfg::checkExportedConfigurationText(
        R"(<?xml version="1.0"?><qor_project version="1" ProjectPath="" TemplatePath="t"><ContrList/></qor_project>)");
    EXPECT_TRUE(empty.ok) << empty.problem;
}

TEST(ExportedConfigurationCheck, RefusesWhatIsNotAnExportedConfiguration)
{
    // `problemPart` is a fragment of the expected message, enough to prove that the refusal came
    // from the intended rule and not from some other one.
    struct Case {
        const char* what;
        std::string xml;
        const char* problemPart;
    };
    const std::string v = kValid;
    // Most rows make one edit to the valid text. The search strings carry enough context to hit
    // the right place: the version row includes the P of ProjectPath to tie it to the root
    // element, and VerID="3" picks the DiscretProc task, not the Empty one. The document type row
    // drops the XML declaration and puts its DOCTYPE straight before the root.
    const Case cases[] = {
        {"cut short", v.substr(0, v.size() / 2), "line"},
        {"other root", R"(<project version="1"><ContrList/></project>)", "root element"},
        {"no ContrList", R"(<qor_project version="1" ProjectPath="" TemplatePath=""/>)", "no <ContrList>"},
        {"two ContrLists", replaced(v, "</ContrList>", "</ContrList><ContrList/>"), "more than one <ContrList>"},
        {"version 2", replaced(v, "version=\"1\" P", "version=\"2\" P"), "version"},
        {"address not a number", replaced(v, "LA=\"3\"", "LA=\"3,5\""), "LA"},
        {"controller without a name", replaced(v, "Name=\"KP1\" ", ""), "no attribute Name"},
        {"unknown element", replaced(v, "<TaskList>", "<TaskList><Macro/>"), "<Macro>"},
        {"unknown attribute", replaced(v, "InstNo=\"0\" VerID=\"3\"", "InstNo=\"0\" VerID=\"3\" Run=\"x\""),
         "unexpected attribute Run"},
        {"text in an element", replaced(v, "<TableItem>", "<TableItem>junk"), "text inside <TableItem>"},
        {"field without value", replaced(v, "<Field Name=\"NN\" Value=\"1\"/>", "<Field Name=\"NN\"/>"),
         "no attribute Value"},
        {"document type", "<!DOCTYPE qor_project [<!ENTITY e \"x\">]>" + v.substr(v.find("<qor_project")),
         "document type"},
        {"namespace", replaced(v, "<qor_project ", "<qor_project xmlns=\"urn:x\" "), "namespace"},
    };
    for (const Case& c : cases) {
        const auto check = cfg::checkExportedConfigurationText(c.xml);
        EXPECT_FALSE(check.ok) << c.what;
        EXPECT_NE(check.problem.find(c.problemPart), std::string::npos) << c.what << ": " << check.problem;
    }
}

TEST(ExportedConfigurationCheck, ReadsTheDocumentFromItsFile)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "out.xml", kValid);
    EXPECT_TRUE(cfg::checkExportedConfiguration((dir / "out.xml").string()).ok);
    // The file was never written, so the refusal has to come from opening it and not from its
    // contents.
    const auto missing = cfg::checkExportedConfiguration((dir / "none.xml").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.problem.find("cannot open"), std::string::npos);
}

TEST(ConfiguratorStandInSettings, OutcomesAndImportParameter)
{
    // An empty text stands for the checking outcome, while an unknown name gives no value.
    // Matching is case-sensitive: "success" is known, "Success" is not.
    EXPECT_EQ(cfg::parseOutcome(""), cfg::Outcome::Check);
    EXPECT_EQ(cfg::parseOutcome("success"), cfg::Outcome::Success);
    EXPECT_EQ(cfg::parseOutcome("errors"), cfg::Outcome::Errors);
    EXPECT_EQ(cfg::parseOutcome("no-answer"), cfg::Outcome::NoAnswer);
    EXPECT_EQ(cfg::parseOutcome("silent"), cfg::Outcome::Silent);
    EXPECT_EQ(cfg::parseOutcome("stay-open"), cfg::Outcome::StayOpen);
    EXPECT_EQ(cfg::parseOutcome("Success"), std::nullopt);

    struct Case {
        std::vector<const char*> argv;
        std::optional<std::string> document;
    };
    // The path may be joined to the switch or follow as the next argument, where its space is
    // kept. A switch with nothing after it, no switch at all, or a bare file name gives no
    // document.
    const Case cases[] = {
        {{"Configurator.exe", "-importout.xml"}, "out.xml"},
        {{"Configurator.exe", "-import", "/tmp/a b/out.xml"}, "/tmp/a b/out.xml"},
        {{"Configurator.exe", "-import"}, std::nullopt},
        {{"Configurator.exe"}, std::nullopt},
        {{"Configurator.exe", "out.xml"}, std::nullopt},
    };
    // Compares optionals, so the expected nullopt rows also fail if a document is returned.
    for (const Case& c : cases)
        EXPECT_EQ(cfg::importDocument(static_cast<int>(c.argv.size()), c.argv.data()), c.document);
}

TEST(ConfiguratorStandInSettings, EnvironmentIsValidated)
{
    std::string error;
    testsupport::EnvOverrides env;
    env.set("QOR_CONFIGURATOR_OUTCOME", "errors");
    env.set("QOR_CONFIGURATOR_DELAY_MS", "250");
    auto settings = cfg::settingsFromEnvironment(error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->outcome, cfg::Outcome::Errors);
    EXPECT_EQ(settings->delayMs, 250);

    // The outcome is still a valid one here, so the refusal can only be due to the delay, and the
    // message must quote the rejected text.
    env.set("QOR_CONFIGURATOR_DELAY_MS", "soon");
    EXPECT_FALSE(cfg::settingsFromEnvironment(error));
    EXPECT_NE(error.find("soon"), std::string::npos);
    // Puts the delay back to a valid number first; otherwise the leftover "soon" would cause the
    // refusal and the unknown outcome would go untested.
    env.set("QOR_CONFIGURATOR_DELAY_MS", "0");
    env.set("QOR_CONFIGURATOR_OUTCOME", "crash");
    EXPECT_FALSE(cfg::settingsFromEnvironment(error));
}

namespace {

// A component description as the base software installs it: two versions of one component, a floating, a number
// and a text field.
const char* kDescription = R"(<?xml version="1.0" encoding="windows-1251"?>
<taskmodule version="1"><tasklist>
  <task ID="5" Name="AnalogProc"><taskversion Num="3" Current="true"><taskconfig><tablelist>
    <table Name="InAnalogConfig">
      <field Name="Aperture" DataType="FLOAT"/><field Name="NN" DataType="DWORD"/><field Name="Name" DataType="STRING"/>
    </table>
  </tablelist></taskconfig></taskversion>
  <taskversion Num="2"><taskconfig><tablelist>
    <table Name="InAnalogConfig"><field Name="Aperture" DataType="STRING"/></table>
  </tablelist></taskconfig></taskversion></task>
</tasklist></taskmodule>)";

// Builds a document with one AnalogProc task holding a single field. The arguments are pasted into
// attribute values without escaping, so they must not contain quotes, ampersands or angle
// brackets. The raw string pieces end with the opening quote of an attribute, and the next piece
// begins with its closing one.
std::string analogDocument(const char* version, const char* field, const char* value)
{
    return std::string(R"(<?xml version="1.0"?><qor_project version="1" ProjectPath="" TemplatePath="t"><ContrList>
<Contr Name="KP1" LA="1" Hdw="RV7"><TaskList><Task CompClassName="AnalogProc" InstNo="0" VerID=")") +
           version + R"("><TableList><Table Name="InAnalogConfig"><TableItem><Field Name=")" + field + R"(" Value=")" +
           value + R"("/></TableItem></Table></TableList></Task></TaskList></Contr>
</ContrList></qor_project>)";
}

} // namespace

TEST(ExportedConfigurationCheck, ReadsFloatingFieldsWithTheUsersDecimalSeparator)
{
    cfg::ComponentFields fields;
    fields.addDescription(kDescription);
    // Stops the test if the description was not read: unknown fields are not judged, so the
    // accepting rows would then pass without proving anything.
    ASSERT_EQ(fields.type("AnalogProc", 3, "InAnalogConfig", "Aperture"), std::optional<std::string>("FLOAT"));
    // In version 3 Aperture is FLOAT, so "0,5" passes with a comma separator and fails with a
    // point, and "0.5" the other way round. "-12" has no fraction and needs no separator, an
    // exponent is allowed, and an empty value is refused.
    const struct {
        const char* version;
        const char* field;
        const char* value;
        char separator;
        bool ok;
    } cases[] = {
        {"3", "Aperture", "0,5", ',', true},  {"3", "Aperture", "0.5", '.', true},
        {"3", "Aperture", "0.5", ',', false}, {"3", "Aperture", "0,5", '.', false},
        {"3", "Aperture", "-12", ',', true},  {"3", "Aperture", "1,5E-3", ',', true},
        {"3", "Aperture", "", ',', false},    {"3", "Aperture", "abc", '.', false},
        {"3", "Name", "0.5", ',', true},     // a text field holds any text
        {"2", "Aperture", "0.5", ',', true}, // in this version the field is a text
        {"3", "Unknown", "0.5", ',', true},  // a field the descriptions do not name is not judged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.field + " " + c.value + " " + c.separator);
        const auto check =
            cfg::checkExportedConfigurationText(analogDocument(c.version, c.field, c.value), {&fields, c.separator});
        EXPECT_EQ(check.ok, c.ok) << check.problem;
        // The refused rows all concern Aperture, so one fixed location text serves for them.
        if (!c.ok) {
            EXPECT_NE(check.problem.find("field Aperture of AnalogProc/InAnalogConfig"), std::string::npos)
                << check.problem;
        }
        // Without the field types the values are not read.
        EXPECT_TRUE(cfg::checkExportedConfigurationText(analogDocument(c.version, c.field, c.value)).ok);
    }
}

// Lays out a task folder with a main description and a tasks.xml that lists further modules. Extra
// is given with a backslash in its path and must still be found; the folder Nowhere does not
// exist, and the name with "../" points out of its own folder. Neither of these two entries may
// keep the other types from loading.
TEST(ExportedConfigurationCheck, TheFieldTypesComeFromTheTaskFolderAndTheModulesItLists)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "taskmoduleQOR.xml", kDescription);
    std::filesystem::create_directories(dir.path() / "Components" / "Extra");
    testsupport::writeFile(dir.path() / "tasks.xml", R"(<tasks><taskmoduleList>
  <taskmodule ModulName="Extra" ModulSrcDir="Components\Extra"/><taskmodule ModulName="Missing" ModulSrcDir="Nowhere"/>
  <taskmodule ModulName="../taskmoduleQOR" ModulSrcDir="Components"/>
</taskmoduleList></tasks>)");
    testsupport::writeFile(dir.path() / "Components" / "Extra" / "Extra.xml",
                           R"(<taskmodule><tasklist><task Name="Extra"><taskversion Num="1"><taskconfig><tablelist>
  <table Name="T"><field Name="K" DataType="FLOAT"/></table></tablelist></taskconfig></taskversion></task>
</tasklist></taskmodule>)");
    const cfg::ComponentFields fields = cfg::ComponentFields::load(dir.path());
    EXPECT_EQ(fields.type("AnalogProc", 3, "InAnalogConfig", "NN"), std::optional<std::string>("DWORD"));
    EXPECT_EQ(fields.type("Extra", 1, "T", "K"), std::optional<std::string>("FLOAT"));
    // The version is part of the key: Extra describes version 1 only, so version 2 has no type and
    // does not fall back to it.
    EXPECT_EQ(fields.type("Extra", 2, "T", "K"), std::nullopt);
    // A folder that does not exist yields an empty set of types, not an exception.
    EXPECT_TRUE(cfg::ComponentFields::load(dir.path() / "absent").empty());
}
