// The sample substation with the signals of tests/fixtures/signal_marks.py, built by Pellimor's console face with
// an OPC-model folder: what the signal handlers mark in a row (kept by hand, commanded, double point, a group,
// retranslated, the expression of an alarm class) reaches the IEC 61850 server model, the module-configuration
// document and the configuration document, read back with an XML reader. The module-configuration document's root
// carries only the attributes the run set.
#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include "app/DirsFile.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

using Attributes = std::map<std::string, std::string>;

// The attributes of the first element the path selects in the file; nothing when none matches.
std::optional<Attributes> elementAttributes(const fs::path& file, const std::string& path)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return std::nullopt;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc.get()),
                                                                             xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
    if (!found || !found->nodesetval || found->nodesetval->nodeNr == 0)
        return std::nullopt;
    Attributes attributes;
    for (const xmlAttr* attribute = found->nodesetval->nodeTab[0]->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(doc.get(), attribute->children, 1);
        attributes[reinterpret_cast<const char*>(attribute->name)] = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    return attributes;
}

// An attribute's text, or "(absent)".
std::string valueOf(const Attributes& attributes, const std::string& name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? "(absent)" : it->second;
}

// One attribute of an element of a written file: the element the path selects, the attribute's text or "(absent)".
struct AttributeCase {
    const char* what;
    std::string path;
    const char* attribute;
    const char* value;
};

void expectAttributes(const fs::path& file, const std::vector<AttributeCase>& cases)
{
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.path + " " + c.attribute);
        const auto element = elementAttributes(file, c.path);
        ASSERT_TRUE(element);
        EXPECT_EQ(valueOf(*element, c.attribute), c.value);
    }
}

class SignalMarksRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_sample = std::make_unique<SampleInstallation>();
        SampleInstallation& sample = *s_sample;
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {sample.workbook().string(), sample.project().string(), model().string(), ""});
        fs::create_directories(sample.project() / "KVR");
        s_added = testsupport::runCommand({testsupport::kPython,
                                           (testsupport::sourceDir() / "tests/fixtures/signal_marks.py").string(),
                                           sample.workbook().string()});
        s_run = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    }
    static void TearDownTestSuite() { s_sample.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(s_added.exitCode, 0) << s_added.output;
        ASSERT_EQ(s_run.exitCode, 0) << s_run.output;
        ASSERT_FALSE(hasLine(s_run.output, "ОШИБКА")) << s_run.output;
    }

    static fs::path model() { return s_sample->dir.path() / "Модель"; }

    static std::unique_ptr<SampleInstallation> s_sample;
    static testsupport::CommandResult s_added;
    static testsupport::CommandResult s_run;
};
std::unique_ptr<SampleInstallation> SignalMarksRun::s_sample;
testsupport::CommandResult SignalMarksRun::s_added;
testsupport::CommandResult SignalMarksRun::s_run;

TEST_F(SignalMarksRun, ManualAndCommandedSignalsAreControllableObjectsOfTheServerModel)
{
    const auto object = [](const char* glb) { return std::string("//BI[@glb='") + glb + "']"; };
    expectAttributes(s_sample->project() / "КП1" / "CfgFiles" / "61850.scfg",
                     {
                         {"a signal kept by hand", object("60"), "name", "SPCSO3"},
                         {"a signal kept by hand", object("60"), "cdc", "SPC"},
                         {"a signal kept by hand", object("60"), "ctlModel", "4"},
                         {"a plain input stays a status", object("61"), "name", "Ind4"},
                         {"a plain input stays a status", object("61"), "cdc", "(absent)"},
                         {"a plain input stays a status", object("61"), "ctlModel", "(absent)"},
                         {"a commanded single point", object("62"), "name", "SPCSO5"},
                         {"a commanded single point", object("62"), "cdc", "SPC"},
                         {"a commanded single point", object("62"), "ctlModel", "4"},
                         {"a commanded double point", object("63"), "name", "DPCSO6"},
                         {"a commanded double point", object("63"), "cdc", "DPC"},
                         {"a commanded double point", object("63"), "ctlModel", "4"},
                     });
}

TEST_F(SignalMarksRun, TheModelDocumentShowsCommandsGroupsAndRetranslation)
{
    const auto signal = [](const char* number) {
        return std::string("/SSNorik/Signals/Signal[@GlobalNo='") + number + "']";
    };
    expectAttributes(model() / "model.xml",
                     {
                         {"kept by hand: commanded by the operator", signal("60"), "TUExists", "true"},
                         {"a plain input has no command", signal("61"), "TUExists", "false"},
                         {"a commanded single point", signal("62"), "TUExists", "true"},
                         {"a commanded double point", signal("63"), "TUExists", "true"},
                         {"a commanded double point", signal("63"), "IsDP", "true"},
                         {"sent to the control centre", signal("61"), "IsRetr", "true"},
                         {"not retranslated", signal("62"), "IsRetr", "false"},
                         {"a group of signals", signal("64"), "ExprType", "30"},
                         {"a plain input has no expression", signal("61"), "ExprType", "(absent)"},
                     });
}

TEST_F(SignalMarksRun, AnAlarmClassRowOfTheOperatorStationCarriesItsExpression)
{
    // "Пожар", the second class of the Alarms sheet, on КП1 (address 1) and КП2 (address 2): class signals
    // 1050 * a - 1048 + 2, in the order of the node ids.
    const auto controllers = outxml::readControllers(s_sample->runtime() / "qor" / "Pellimor" / "out.xml");
    ASSERT_EQ(controllers.count("АРМ"), 1u);
    const std::vector<std::string> alarms = outxml::rowsOf(controllers.at("АРМ"), "NORIK/Alarms");
    ASSERT_FALSE(alarms.empty());
    std::vector<std::string> secondClass;
    for (const std::string& alarm : alarms) {
        EXPECT_NE(alarm.find("AlarmString="), std::string::npos) << alarm;
        if (alarm.ends_with("ClassID=2"))
            secondClass.push_back(alarm);
    }
    EXPECT_EQ(secondClass, std::vector<std::string>{"AlarmDiscret=99802 AlarmString=4 | 1054 ClassID=2"});
}

TEST_F(SignalMarksRun, TheModelDocumentRootHasOnlyTheAttributesThatWereSet)
{
    // The per-node document of КП1 copies the twelve texts of the substation's document, set or not; reading them
    // adds none to the substation's document. The sample's description sets none of these, and the project is no
    // МЭС project.
    const auto node = elementAttributes(model() / "model_КП1.xml", "/SSNorik");
    ASSERT_TRUE(node);
    EXPECT_EQ(valueOf(*node, "IsLocal"), "true");
    EXPECT_EQ(valueOf(*node, "Coordinates"), "");

    const auto root = elementAttributes(model() / "model.xml", "/SSNorik");
    ASSERT_TRUE(root);
    EXPECT_NE(valueOf(*root, "ServerPath"), "(absent)");
    for (const char* unset : {"Coordinates", "OVESName", "Group", "OVBNo", "OVBTelephone", "IsLocal", "Type"})
        EXPECT_EQ(valueOf(*root, unset), "(absent)") << unset;
}

} // namespace
