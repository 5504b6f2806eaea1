// The sample workbook's polled lines built by Pellimor's console face: the Modbus, IEC 60870-5-103 and GPS receiver
// lines of node КП2 and their devices, as the configuration document carries them (read with an XML reader).
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

struct XmlDocument {
    explicit XmlDocument(const fs::path& path)
        : doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS), xmlFreeDoc)
    {
    }
    // One text per element the path selects: the "Name=Value" pairs of its child elements, joined by blanks.
    std::vector<std::string> items(const std::string& path) const
    {
        std::vector<std::string> texts;
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc.get()),
                                                                                 xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
        if (!result || !result->nodesetval)
            return texts;
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            std::string text;
            for (xmlNode* field = result->nodesetval->nodeTab[i]->children; field; field = field->next) {
                if (field->type == XML_ELEMENT_NODE)
                    text += (text.empty() ? "" : " ") + attribute(field, "Name") + "=" + attribute(field, "Value");
            }
            texts.push_back(text);
        }
        return texts;
    }
    static std::string attribute(xmlNode* node, const char* name)
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    }

    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc;
};

} // namespace

TEST(PolledLinesRun, TheSampleBuildsItsModbus103AndGpsLinesWithoutRowErrors)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const auto build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    EXPECT_EQ(build.exitCode, 0) << build.output;
    EXPECT_FALSE(hasLine(build.output, "ОШИБКА")) << build.output;
    for (const char* kind : {"MODBUS", "МЭК-103", "GPS NMEA PPS"})
        EXPECT_FALSE(hasLine(build.output, std::string("Магистрали по протоколу <") + kind + ">")) << kind;

    const XmlDocument out(sample.runtime() / "qor" / "Pellimor" / "out.xml");
    ASSERT_TRUE(out.doc);
    const auto itemsOf = [&](const std::string& node, const std::string& task, const std::string& table,
                             const std::string& filter) {
        return out.items("//Contr[@Name='" + node + "']//Task[@CompClassName='" + task + "']//Table[@Name='" + table +
                         "']/TableItem" + filter);
    };
    const auto items = [&](const std::string& task, const std::string& table, const std::string& filter = "") {
        return itemsOf("КП2", task, table, filter);
    };
    // The built-in task's devices, numbered in row order: the workbook's own meter and the installation's, whose
    // type presets its timeout. Link signals go by the order of the node's device rows (the IEC relay on B comes
    // between the two meters); each device's blocking discrete is five above its link signal.
    EXPECT_EQ(items("MODBUS_M", "DeviceCONFIG"),
              (std::vector<std::string>{"BlockDin=1106 DiscretState=1101 LinkIndex=1 PAddress=5",
                                        "BlockDin=1126 DiscretState=1121 LinkIndex=2 PAddress=6 Timeout=300"}));
    // The relay: its device row with the COMTRADE flag of its type and the numbers of its name tables (the
    // Oscillograms sheet names one discrete and one analog of it, a row in each table; the sample's description
    // binds no field of those tables), and its sector row.
    EXPECT_EQ(
        items("IEC103_Master", "DeviceCONFIG"),
        std::vector<std::string>{"DinBlock=1136 DinState=1131 FlgComtrade=1 LinkIndex=1 NameCTF1=Без присоединения "
                                 "PAddress=3 TablNameA=1 TablNameD=1"});
    EXPECT_EQ(items("IEC103_Master", "NameDiscCONFIG").size(), 1u);
    EXPECT_EQ(items("IEC103_Master", "NameAnalogCONFIG").size(), 1u);
    EXPECT_EQ(items("IEC103_Master", "SectorCONFIG"),
              std::vector<std::string>{"ConfigNumberTI=0 ConfigNumberTS=0 ConfigNumberTU=0"});
    // The lines in the link layer's interface table: the relay line speaks through the Modbus master's protocol,
    // the GPS line (on КП9) through the empty one.
    EXPECT_EQ(
        items("LLC", "Interfaces", "[Field[@Name='Port' and @Value='C']]"),
        (std::vector<std::string>{"ByteSize=300 Media=RS485 Port=C Protocol=ОБЩИЙ Role=MODBUS Мастер Speed=19200"}));
    EXPECT_EQ(itemsOf("КП9", "LLC", "Interfaces", "[Field[@Name='Port' and @Value='B']]"),
              (std::vector<std::string>{"Media=GPS_GLONASS Port=B Protocol=ОБЩИЙ Role=Пустой Speed=307200"}));
}
