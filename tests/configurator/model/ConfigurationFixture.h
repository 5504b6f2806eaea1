// A small installed catalogue for writing controllers into the configuration document, and an outline of a saved
// document (one line per element: depth, name and attributes in document order) to compare documents as parsed XML.
#pragma once

#include "../catalogue/CatalogueTestSupport.h"
#include "ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace modeltest {

// System with its main and parameter tables; Pump with an optional table numbered from 5 and a required one;
// DiscretProc with the input table the signal dictionary lists; Server runs on no controller hardware. The link
// layer (LLC), the base-slave component and the network level carry every controller's virtual link line "V16", its
// own device and the links and routes to other nodes; its device class and the dictionaries of ports, protocols,
// frames and media let the link line's devices attach.
inline const char* kCatalogue = R"(<taskmodule><tasklist>
  <task ID="1" Name="System" Caption="Система"><taskversion Num="2" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="Main" Use="Required" Num="1" NumEnd="1">
        <field Name="CountDiscret" DataType="DWORD"/><field Name="CountAnalog" DataType="DWORD"/>
        <field Name="Count" DataType="DWORD"/>
      </table>
      <table Name="Add Parm" Use="Optional" Num="1" NumEnd="32">
        <field Name="Parm" DataType="DWORD"/><field Name="Value" DataType="STRING"/>
      </table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="2" Name="Pump" Caption="Насос"><taskversion Num="3" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="T" Use="Optional" Num="5" NumEnd="9"><field Name="V" DataType="STRING"/></table>
      <table Name="R" Use="Required" Num="3" NumEnd="3"><field Name="V" DataType="STRING"/></table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="3" Name="DiscretProc" Caption="Дискреты"><taskversion Num="1" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="InDiscrConfig" Use="Optional" Num="1" NumEnd="1"><field Name="V" DataType="STRING"/></table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="4" Name="Server" Caption="Сервер"><taskversion Num="1" Current="true" HdwTRV7="false" HdwKVR="false">
    <taskconfig><tablelist><table Name="S" Use="Optional" Num="1"><field Name="V" DataType="STRING"/></table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="5" Name="LLC" Caption="Канальный уровень"><taskversion Num="1" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="Interfaces" Use="Optional" Num="1" NumEnd="32">
        <field Name="Port" DataType="STRING"/><field Name="Protocol" DataType="STRING"/>
        <field Name="Role" DataType="STRING"/><field Name="Media" DataType="STRING"/>
        <field Name="Speed" DataType="DWORD"/><field Name="ByteSize" DataType="DWORD"/>
      </table>
      <table Name="Interfaces_V" Use="Optional" Num="1" NumEnd="32"><field Name="Interface_R" DataType="STRING"/></table>
      <table Name="Interface_Crypto" Use="Optional" Num="1" NumEnd="32"></table>
      <table Name="P_SDLC_B" Use="Optional" Num="1" NumEnd="32"><field Name="Address" DataType="DWORD"/></table>
      <table Name="F_Staffing" Use="Optional" Num="1" NumEnd="32">
        <field Name="Address" DataType="DWORD"/><field Name="FrameTime" DataType="DWORD"/>
      </table>
      <table Name="M_UDP_IP" Use="Optional" Num="1" NumEnd="32"><field Name="Address" DataType="DWORD"/></table>
      <table Name="__UDP" Use="Optional" Num="1" NumEnd="32">
        <field Name="IP" DataType="STRING"/><field Name="Mask" DataType="STRING"/>
      </table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="6" Name="Base-Slave" Caption="База данных: сервер"><taskversion Num="1" Current="true" HdwTRV7="true"
    HdwKVR="true"><taskconfig><tablelist><table Name="NoUse" Use="Optional" Num="1" NumEnd="32"></table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="7" Name="NetLevel" Caption="Сетевой уровень"><taskversion Num="1" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="HLinkConfig" Use="Optional" Num="1" NumEnd="32"><field Name="Address" DataType="DWORD"/></table>
      <table Name="RouteTable" Use="Optional" Num="1" NumEnd="1">
        <field Name="LADest" DataType="DWORD"/><field Name="LANext" DataType="DWORD"/>
      </table>
    </tablelist></taskconfig></taskversion></task>
</tasklist>
  <dictionarylist>
    <dictionary ID="121" Name="Порты контроллера"><dictionaryitem KeyField="216" ValueField="V16"/></dictionary>
    <dictionary ID="124" Name="Протоколы"><dictionaryitem KeyField="3" ValueField="QOR Балансный"/></dictionary>
    <dictionary ID="125" Name="Форматы кадра"><dictionaryitem KeyField="2" ValueField="СТАФФИНГ"/></dictionary>
    <dictionary ID="126" Name="Интерфейсные платы и среды">
      <dictionaryitem KeyField="10" ValueField="UDP_IP"/>
    </dictionary>
  </dictionarylist>
  <devclasslist>
    <devclass Name="Контроллеры на линиях связи" TaskID="7">
      <devclassIPFM InterfaceFirst="255" InterfaceLast="255" Protocol="3" Frame="2" Media="10" HdwRV7="true"
        HdwRV9="true" HdwKVR="true" Hdw11="false"/>
    </devclass>
  </devclasslist>
</taskmodule>)";

// Works together with the catalogue above: tasks, versions and tables are matched by name and
// number, so System stands here as version 2 and Pump as version 3, just as there. A Tag names the
// sheet column that fills the field. A table or field added to one text usually needs its
// counterpart here, unless it is left without a column on purpose, as Interface_R is. The two
// System tables carry no fields, because install() binds theirs in code.
inline const char* kSystemXml = R"(<SYS_ROOT><QOR_Configurator_Data>
  <Task Name="System"><Version num="2"><Table Name="Main" Sheet=""/><Table Name="Add Parm" Sheet=""/></Version></Task>
  <Task Name="Pump"><Version num="3">
    <Table Name="T" Sheet=""><Field Name="V" Tag="#v"/></Table>
    <Table Name="R" Sheet=""><Field Name="V" Tag="#v"/></Table>
  </Version></Task>
  <Task Name="DiscretProc"><Version num="1"><Table Name="InDiscrConfig" Sheet=""><Field Name="V" Tag="#v"/></Table>
  </Version></Task>
  <Task Name="Server"><Version num="1"><Table Name="S" Sheet=""><Field Name="V" Tag="#v"/></Table></Version></Task>
  <Task Name="LLC"><Version num="1">
    <Table Name="Interfaces" Sheet="Interface">
      <Field Name="Port" Tag="#controller_port"/><Field Name="Protocol" Tag="#protocol"/><Field Name="Role" Tag="#role"/>
      <Field Name="Media" Tag="#interface_type"/><Field Name="Speed" Tag="#line_speed"/>
      <Field Name="ByteSize" Tag="#line_bytesize"/>
    </Table>
    <Table Name="Interfaces_V" Sheet=""/><Table Name="Interface_Crypto" Sheet=""/>
    <Table Name="P_SDLC_B" Sheet="Interface"><Field Name="Address" Tag="#module_addr"/></Table>
    <Table Name="F_Staffing" Sheet="Interface"><Field Name="Address" Tag="#module_addr"/></Table>
    <Table Name="M_UDP_IP" Sheet="Interface"><Field Name="Address" Tag="#module_addr"/></Table>
    <Table Name="__UDP" Sheet="Interface">
      <Field Name="IP" Tag="#ip_transport"/><Field Name="Mask" Tag="#mask_transport"/>
    </Table>
  </Version></Task>
  <Task Name="Base-Slave"><Version num="1"><Table Name="NoUse" Sheet=""/></Version></Task>
  <Task Name="NetLevel"><Version num="1">
    <Table Name="HLinkConfig" Sheet="Interface"><Field Name="Address" Tag="#module_addr"/></Table>
    <Table Name="RouteTable" Sheet=""/>
  </Version></Task>
</QOR_Configurator_Data></SYS_ROOT>)";

// The catalogue above installed in a temporary folder and loaded, with the System fields bound as the decoder
// binds them; the registry file may carry further text (settings of the program).
class ConfigurationTest : public cattest::CatalogueTest {
protected:
    // The base class prepares first. Errors and the controllers' tag sets are reset before
    // install() loads the descriptions, so the load already starts from a known state. Each test
    // begins with a registry that has no further text. A test that needs settings calls install()
    // again with them, as the password test does for each of its cases.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        pellimor::resetErrors(true);
        pellimor::initControllerTagSets();
        install(std::string());
    }

    // Writes the registry, the catalogue and the description files, makes the program load them,
    // then binds the System fields. It may be called repeatedly in one test, since it writes the
    // same paths again each time. It returns void because the ASSERT macros need that. A failed
    // ASSERT leaves only this function: the bindings are then missing while the caller runs on,
    // already marked as failed.
    void install(const std::string& registryExtra)
    {
        namespace fs = std::filesystem;
        // create_directories makes the missing parents and accepts a folder that is already there,
        // which a second install() in the same test relies on.
        fs::create_directories(dir / "tasks");
        fs::create_directories(dir / "bin/Настройки");
        // The registry names the catalogue folder by the relative name "tasks", the same folder
        // the catalogue files go to below.
        cattest::writeRegistry(dir / "registry.reg", "tasks");
        if (!registryExtra.empty())
            testsupport::writeFile(dir / "registry.reg", testsupport::readFile(dir / "registry.reg") + registryExtra);
        // The registry file has its final text, further settings included, before the program is
        // pointed at it, so it makes no difference whether it is read now or later.
        useRegistry(dir / "registry.reg");
        useProgramFolder(dir / "bin");
        // The texts come through the two pointer members, not straight from the constants.
        // GoogleTest calls SetUp after the constructors have run, so a derived fixture's choice is
        // already in place here.
        testsupport::writeFile(dir / "tasks/taskmoduleQOR.xml", catalogueXml);
        testsupport::writeFile(dir / "tasks/tasks.xml", cattest::tasksXml({}));
        testsupport::writeFile(dir / "bin/Настройки/system.xml", systemXml);
        testsupport::writeFile(dir / "bin/Настройки/devices.xml", "<DevParams/>");
        // Order matters from here on: all files are on disk before the change is announced, the
        // files must then count as changed, and only then are they loaded. The bindings further
        // down come last because they add to the descriptions that this load has just read.
        pellimor::Globals::catalogueChanged();
        ASSERT_TRUE(pellimor::cfgEncoder::descriptionFilesChanged());
        ASSERT_TRUE(pellimor::cfgEncoder::loadDescriptionFiles());
        using pellimor::special::BufferValue1;
        using pellimor::special::BufferValue2;
        // The fields of the System tables that kSystemXml leaves without tags. The three counters
        // of Main take the counts of discretes, analogs and counters. Parm and Value of "Add Parm"
        // take the two buffer tags, so one pair of tags can carry any parameter row, such as the
        // line "ParmName=CfgName ParmValue=..." seen in the saved document.
        const struct {
            const pellimor::TaskTable& table;
            const char* field;
            const pellimor::stTagData* tag;
        } bindings[] = {
            {pellimor::tables::System_Main, "CountDiscret", pellimor::special::system_discrets_count},
            {pellimor::tables::System_Main, "CountAnalog", pellimor::special::system_analogs_count},
            {pellimor::tables::System_Main, "Count", pellimor::special::system_counters_count},
            {pellimor::tables::System_AddParm, "Parm", BufferValue1},
            {pellimor::tables::System_AddParm, "Value", BufferValue2},
        };
        for (const auto& b : bindings)
            pellimor::cfgEncoder::appendCustomField(b.table, b.field, *b.tag, true, {});
    }

    // GoogleTest creates a new fixture object for each test, so every test works in a folder of
    // its own and finds no out.xml left by another.
    testsupport::TempDir dir;
    // The installed descriptions; a fixture that needs other components sets both in its constructor.
    const char* catalogueXml = kCatalogue;
    // Only the pointer is kept, so a replacement text must live at least until the last install()
    // call. A string literal or a constant like the ones above does.
    const char* systemXml = kSystemXml;
};

// One line per element in document order: two blanks per depth, the name, then " name=value" per attribute in
// document order, or with `sortAttributes` in name order (for documents whose attribute order means nothing).
inline std::vector<std::string> outline(const std::string& xml, bool sortAttributes = false)
{
    // Lines are collected in document order, so a test may address them by index once it has
    // checked that there are enough of them.
    std::vector<std::string> lines;
    // The deleter frees the parsed document on both return paths. XML_PARSE_NONET keeps the parser
    // from fetching anything over the network, and "out.xml" serves only as the document's name in
    // parser messages.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "out.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    // Text that does not parse, an empty string included, gives one marker line. A comparison then
    // fails with a readable difference instead of running on with a null document.
    if (!doc)
        return {"(not well-formed)"};
    // A local struct with a static function, because the walk has to call itself and a plain
    // lambda has no name to do so.
    struct Walk {
        // Writes a node before its children, so a parent's line always stands above those of its
        // descendants, and siblings keep their order.
        static void element(const xmlNode* node, int depth, std::vector<std::string>& out, bool sorted)
        {
            // The blanks encode the depth: Contr lies under qor_project and ContrList, so it has
            // depth 2 and its line starts with four blanks. Tests find controllers by exactly that
            // prefix, "    Contr ".
            std::string line(static_cast<std::size_t>(depth) * 2, ' ');
            line += reinterpret_cast<const char*>(node->name);
            std::vector<std::string> attributes;
            for (const xmlAttr* a = node->properties; a; a = a->next) {
                // libxml2 lets an attribute be passed as a node here, since both structures begin
                // with the same fields. The returned text is a new allocation with entities
                // resolved. It belongs to this code and is released with xmlFree once copied.
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
                // Values are neither quoted nor escaped, so one that contains blanks runs on
                // without a visible end. A missing value gives "name=" with nothing behind it.
                attributes.push_back(std::string(" ") + reinterpret_cast<const char*>(a->name) + "=" +
                                     (value ? reinterpret_cast<const char*>(value) : ""));
                xmlFree(value);
            }
            // Sorts the finished " name=value" strings. Names are unique within an element, so the
            // values never decide the order.
            if (sorted)
                std::sort(attributes.begin(), attributes.end());
            for (const std::string& attribute : attributes)
                line += attribute;
            out.push_back(line);
            // Only child elements are followed. Text, comments and the indentation between
            // elements leave no trace, so two documents that differ only in these have the same
            // outline.
            for (const xmlNode* child = node->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE)
                    element(child, depth + 1, out, sorted);
            }
        }
    };
    // The root element has depth 0 and therefore no leading blanks.
    Walk::element(xmlDocGetRootElement(doc.get()), 0, lines, sortAttributes);
    return lines;
}

// The outline of one controller's element written on its own.
inline std::vector<std::string> contrOutline(pellimor::qorController& controller)
{
    // A controller can only write itself into a Contr element, so a bare project with a single
    // list entry is built around it.
    const auto document = Newqor_project();
    const auto contr = document->get_ContrList()->add();
    controller.writeXmlConfigData(*contr, nullptr);
    // The document is saved to text and parsed again, so the outline shows what a reader of the
    // file would get, not the state of the objects in memory.
    std::vector<std::string> lines = outline(document->ownerDocument()->saveToString());
    // The two enclosing elements come first because parents precede their children. What remains
    // starts with the Contr line.
    lines.erase(lines.begin(), lines.begin() + 2); // qor_project, ContrList
    // Contr stood at depth 2, so each remaining line has at least four blanks. Taking them off
    // puts Contr at the left edge and its children at two blanks.
    for (std::string& line : lines)
        line.erase(0, 4);
    return lines;
}

} // namespace modeltest
