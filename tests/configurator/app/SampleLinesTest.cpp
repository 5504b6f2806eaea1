// The lines of the sample workbook as a build through Pellimor's console face writes them into out.xml: every
// controller's virtual link line with its own end, the maker's own bus of node КП1 with its modules, console and
// mini operator panel. out.xml is read back as parsed XML.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

std::string attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::vector<const xmlNode*> children(const xmlNode* node, const char* name)
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            found.push_back(child);
    }
    return found;
}

// One controller's component tables: "component/table" → one text per table item, its fields as "name=value"
// joined by blanks in document order.
using Tables = std::map<std::string, std::vector<std::string>>;

// The tables of every controller of the document, by controller name.
std::map<std::string, Tables> readControllers(const fs::path& path)
{
    std::map<std::string, Tables> controllers;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return controllers;
    for (const xmlNode* list : children(xmlDocGetRootElement(doc.get()), "ContrList")) {
        for (const xmlNode* contr : children(list, "Contr")) {
            Tables& tables = controllers[attribute(contr, "Name")];
            for (const xmlNode* taskList : children(contr, "TaskList")) {
                for (const xmlNode* task : children(taskList, "Task")) {
                    for (const xmlNode* tableList : children(task, "TableList")) {
                        for (const xmlNode* table : children(tableList, "Table")) {
                            std::vector<std::string>& items =
                                tables[attribute(task, "CompClassName") + "/" + attribute(table, "Name")];
                            for (const xmlNode* item : children(table, "TableItem")) {
                                std::string text;
                                for (const xmlNode* field : children(item, "Field"))
                                    text += (text.empty() ? "" : " ") + attribute(field, "Name") + "=" +
                                            attribute(field, "Value");
                                items.push_back(text);
                            }
                        }
                    }
                }
            }
        }
    }
    return controllers;
}

std::vector<std::string> rowsOf(const Tables& tables, const std::string& table)
{
    const auto it = tables.find(table);
    return it == tables.end() ? std::vector<std::string>{} : it->second;
}

class SampleLines : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SampleInstallation sample;
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
        output = new std::string(result.output);
        exitCode = result.exitCode;
        controllers =
            new std::map<std::string, Tables>(readControllers(sample.runtime() / "qor" / "Pellimor" / "out.xml"));
    }
    static void TearDownTestSuite()
    {
        delete output;
        delete controllers;
        output = nullptr;
        controllers = nullptr;
    }
    static const Tables& controller(const std::string& name)
    {
        static const Tables none;
        const auto it = controllers->find(name);
        return it == controllers->end() ? none : it->second;
    }

    static std::string* output;
    static int exitCode;
    static std::map<std::string, Tables>* controllers;
};

std::string* SampleLines::output = nullptr;
int SampleLines::exitCode = -1;
std::map<std::string, Tables>* SampleLines::controllers = nullptr;

TEST_F(SampleLines, TheBuildEndsWithoutErrors)
{
    EXPECT_EQ(exitCode, 0) << *output;
    EXPECT_FALSE(hasLine(*output, "ОШИБКА")) << *output;
    EXPECT_EQ(controllers->size(), 8u);
}

// Every controller, the default one included, has its link line "V16" and the record of its own end on it.
TEST_F(SampleLines, EveryControllerHasItsVirtualLinkLine)
{
    const std::string v16 = "ByteSize=1000 Media=UDP_IP Port=V16 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200";
    for (const auto& [name, tables] : *controllers) {
        SCOPED_TRACE(name);
        const std::vector<std::string> lines = rowsOf(tables, "LLC/Interfaces");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), v16);
        EXPECT_EQ(rowsOf(tables, "LLC/F_Staffing"), std::vector<std::string>{"Address=0 FrameTime=1000 LinkIndex=1"});
        EXPECT_EQ(rowsOf(tables, "LLC/P_SDLC_B"), std::vector<std::string>{"Address=0 LinkIndex=1 Options=1"});
        EXPECT_EQ(rowsOf(tables, "LLC/M_UDP_IP"), std::vector<std::string>{"Address=0 LinkIndex=1"});
        EXPECT_EQ(rowsOf(tables, "Base-Slave/NoUse").size(), 1u);
    }
}

// КП1's own bus on port C: the line, the bus modules with their link-state discretes, the console and the panel.
TEST_F(SampleLines, TheOwnBusOfNodeOneHoldsItsModulesConsoleAndPanel)
{
    const Tables& kp1 = controller("КП1");
    EXPECT_EQ(rowsOf(kp1, "LLC/Interfaces"),
              (std::vector<std::string>{
                  "ByteSize=1000 Media=UDP_IP Port=V16 Protocol=СТАФФИНГ Role=QOR Балансный Speed=307200",
                  "Media=RS485 Port=C Protocol=QOR Role=QOR Мастер Speed=115200"}));
    EXPECT_EQ(rowsOf(kp1, "BUS-driver/LusoConfig"),
              (std::vector<std::string>{
                  "Address=1 LinkIndex=1 ProcDin=true StateDin=51 Type=AI16",
                  "Address=2 LinkIndex=2 ProcDin=true StateDin=61 Type=BQS-33",
                  "Address=3 LinkIndex=3 Modify=1 ProcDin=true StateDin=71 Type=VEK16-24",
                  "Address=4 LinkIndex=4 ProcDin=true StateDin=81 Type=SAB16-T05",
                  "Address=5 LinkIndex=5 ProcDin=false StateDin=91 Type=RV7-AIN6-I20",
                  "Address=6 LinkIndex=6 ProcDin=true StateDin=101 Type=K-PX4N8",
              }));
    EXPECT_EQ(rowsOf(kp1, "Display/DeviceList"),
              std::vector<std::string>{"Address=7 Funcs=1 Ixxx=Интерфейс C LinkIndex=7"});
    EXPECT_EQ(rowsOf(kp1, "Dorvik/Devices"), std::vector<std::string>{"Address=8 LinkIndex=8 Num=8 StateDin=121"});
    // Every device of the bus, the console and the panel included, is polled through the master line's tables.
    std::vector<std::string> polled;
    for (int address = 1; address <= 8; ++address)
        polled.push_back("Address=" + std::to_string(address) + " LinkIndex=" + std::to_string(address) + " Options=0");
    EXPECT_EQ(rowsOf(kp1, "LLC/P_SDLC_M"), polled);
    // The other nodes have no bus of their own in the sample.
    EXPECT_EQ(rowsOf(controller("КП2"), "BUS-driver/LusoConfig"), std::vector<std::string>{});
}

} // namespace
