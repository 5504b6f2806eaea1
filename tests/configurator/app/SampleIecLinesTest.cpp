// The sample workbook's IEC 60870-5-101/104 lines built by Pellimor's console face: the tables of the slave and
// master components in out.xml, read back with libxml2.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

std::string attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The rows of one numbered table of a component of a controller: per row, its fields as "name=value", space-joined.
std::vector<std::string> tableRows(xmlDoc* doc, const std::string& controller, const std::string& component,
                                   const std::string& table, int number)
{
    const std::string path = "/qor_project/ContrList/Contr[@Name='" + controller + "']/TaskList/Task[@CompClassName='" +
                             component + "']/TableList/Table[@Name='" + table + "' and @Num='" +
                             std::to_string(number) + "']/TableItem";
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext*)> context(xmlXPathNewContext(doc), xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
    std::vector<std::string> rows;
    if (!found || !found->nodesetval)
        return rows;
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
        std::string row;
        for (const xmlNode* field = found->nodesetval->nodeTab[i]->children; field; field = field->next) {
            if (field->type != XML_ELEMENT_NODE)
                continue;
            row += (row.empty() ? "" : " ") + attribute(field, "Name") + "=" + attribute(field, "Value");
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(SampleIecLines, TheSlaveAndMasterLinesOfTheSampleWriteTheirComponentTables)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const auto build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    EXPECT_FALSE(hasLine(build.output, "ОШИБКА")) << build.output;
    EXPECT_FALSE(hasLine(build.output, "Магистрали по протоколу <МЭК>")) << build.output;
    const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
    ASSERT_TRUE(fs::exists(out)) << build.output;
    const Document doc(xmlReadFile(out.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    ASSERT_NE(doc, nullptr);

    // КП1 answers the control centre as a 104 slave: its own address is the node's, the peer's IP is the device's.
    // Its link signal is the first of the block of its module number 9 on node 1: 1050 + 90 - 1010 + 1.
    EXPECT_EQ(tableRows(doc.get(), "КП1", "IEC101_104_Salve", "DeviceCONFIG", 1),
              std::vector<std::string>{"ConfigASDU=1 ConfigLLC=1 DiscretClients=131 IP=192.168.10.100 LinkIndex=1 "
                                       "PAddress=1 Port=2404 TypeLLC=МЭК104"});
    EXPECT_EQ(tableRows(doc.get(), "КП1", "IEC101_104_Salve", "IEC104_CONFIG", 1),
              std::vector<std::string>{"ConfigNumber=1"});
    EXPECT_EQ(tableRows(doc.get(), "КП1", "IEC101_104_Salve", "ConfigASDU", 1),
              std::vector<std::string>{"TableIndex=1"});
    // The line retranslates, so the slave gets no default discrete of its own (address 1): its discretes are the
    // direction's, the breakers Q1 and Q2 and the notification discrete of the command to Q1; its measurement is the
    // direction's too.
    std::vector<std::string> discreteAddresses;
    for (const std::string& row : tableRows(doc.get(), "КП1", "IEC101_104_Salve", "Discret", 1))
        discreteAddresses.push_back(row.substr(0, row.find(' ')));
    EXPECT_EQ(discreteAddresses, (std::vector<std::string>{"IecAddr=1001", "IecAddr=1002", "IecAddr=3101"}));
    EXPECT_EQ(tableRows(doc.get(), "КП1", "IEC101_104_Salve", "Analog", 1),
              std::vector<std::string>{"Aperture=1,0 IecAddr=2001 RequestType=(13) FLOAT SporadicType=(36) FLOAT + "
                                       "время 7 байт"});

    // КП2 polls one relay as a 101 master on its serial port: one-octet common address and cause, two-octet object
    // address; the relay is its own connection. Its blocking discrete is five above its link signal, the first of
    // the block of its module number 2 on node 2: 2100 + 20 - 1010 + 1.
    EXPECT_EQ(tableRows(doc.get(), "КП2", "IEC101_104_Master", "DeviceCONFIG", 1),
              std::vector<std::string>{"BlockDin=1116 ConfigASDU=1 ConfigKP=1 ConfigLLC=1 Len_ASDU=1 Len_CAUSE=1 "
                                       "Len_IEC=2 LinkIndex=1 PAddress=3 TypeLLC=МЭК101"});
    EXPECT_EQ(tableRows(doc.get(), "КП2", "IEC101_104_Master", "IEC101_CONFIG", 1),
              std::vector<std::string>{"ConfigNumber=1"});
    // Its polling table has its row; the relay's type gives it no period.
    EXPECT_EQ(tableRows(doc.get(), "КП2", "IEC101_104_Master", "PollingCylcleTC_TI", 1), std::vector<std::string>{""});

    // The diagnostics node of the control centre's direction mirrors the slave as a master: it reads the slave's
    // objects and sends the retranslated command to the object address the control centre commands (3001), under a
    // command number of its own, not to the number its input took.
    EXPECT_EQ(tableRows(doc.get(), "KVR  ЦУС = КП1", "IEC101_104_Master", "ParamCONFIG_WRITE", 1),
              std::vector<std::string>{"IecAddr=3001 SignalNumber=30001 TypeBase=Обработка ДИСКРЕТОВ TypeWrite=45"});
    std::vector<std::string> mirrorReads;
    for (const std::string& row : tableRows(doc.get(), "KVR  ЦУС = КП1", "IEC101_104_Master", "ParamCONFIG_READ", 1))
        mirrorReads.push_back(row.substr(0, row.find(" TypeBase")));
    EXPECT_EQ(mirrorReads, (std::vector<std::string>{"IecAddr=1001 SignalNumber=1", "IecAddr=1002 SignalNumber=2",
                                                     "IecAddr=2001 SignalNumber=1", "IecAddr=3001 SignalNumber=3",
                                                     "IecAddr=3101 SignalNumber=4"}));
}
