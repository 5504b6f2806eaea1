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
    const auto empty = cfg::checkExportedConfigurationText(
        R"(<?xml version="1.0"?><qor_project version="1" ProjectPath="" TemplatePath="t"><ContrList/></qor_project>)");
    EXPECT_TRUE(empty.ok) << empty.problem;
}

TEST(ExportedConfigurationCheck, RefusesWhatIsNotAnExportedConfiguration)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* problemPart;
    };
    const std::string v = kValid;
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
    const auto missing = cfg::checkExportedConfiguration((dir / "none.xml").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.problem.find("cannot open"), std::string::npos);
}

TEST(ConfiguratorStandInSettings, OutcomesAndImportParameter)
{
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
    const Case cases[] = {
        {{"Configurator.exe", "-importout.xml"}, "out.xml"},
        {{"Configurator.exe", "-import", "/tmp/a b/out.xml"}, "/tmp/a b/out.xml"},
        {{"Configurator.exe", "-import"}, std::nullopt},
        {{"Configurator.exe"}, std::nullopt},
        {{"Configurator.exe", "out.xml"}, std::nullopt},
    };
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

    env.set("QOR_CONFIGURATOR_DELAY_MS", "soon");
    EXPECT_FALSE(cfg::settingsFromEnvironment(error));
    EXPECT_NE(error.find("soon"), std::string::npos);
    env.set("QOR_CONFIGURATOR_DELAY_MS", "0");
    env.set("QOR_CONFIGURATOR_OUTCOME", "crash");
    EXPECT_FALSE(cfg::settingsFromEnvironment(error));
}
