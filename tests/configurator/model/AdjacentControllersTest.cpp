// Links between nodes: the row that describes another node's device on the virtual link line "V16".
#include "ConfigurationFixture.h"

#include "catalogue/cfgEncoder.h"

#include <memory>
#include <tuple>

using namespace pellimor;

namespace {

// The test catalogue with the link layer (its staffing format table) and the network level's route table.
std::string withTasks(std::string description, std::string_view closing, std::string_view tasks)
{
    // Both arguments are taken by value or view, so the shared base text stays untouched and a
    // changed copy is returned. The new tasks go in front of the first `closing` tag, which keeps
    // them inside the enclosing element. A text without that tag makes find() give npos, and
    // insert() then throws std::out_of_range.
    description.insert(description.find(closing), tasks);
    return description;
}

const std::string kLinkCatalogue = withTasks(modeltest::kCatalogue, "</tasklist>", R"(
  <task ID="5" Name="LLC" Caption="Канальный уровень"><taskversion Num="1" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="F_Staffing" Use="Optional" Num="1" NumEnd="16"><field Name="FrameTime" DataType="DWORD"/></table>
    </tablelist></taskconfig></taskversion></task>
  <task ID="6" Name="NetLevel" Caption="Сетевой уровень"><taskversion Num="1" Current="true" HdwTRV7="true" HdwKVR="true">
    <taskconfig><tablelist>
      <table Name="RouteTable" Use="Optional" Num="1" NumEnd="1">
        <field Name="LADest" DataType="DWORD"/><field Name="LANext" DataType="DWORD"/>
      </table>
    </tablelist></taskconfig></taskversion></task>
)");

const std::string kLinkSystemXml = withTasks(modeltest::kSystemXml, "</QOR_Configurator_Data>", R"(
  <Task Name="LLC"><Version num="1"><Table Name="F_Staffing" Sheet=""/></Version></Task>
  <Task Name="NetLevel"><Version num="1"><Table Name="RouteTable" Sheet=""/></Version></Task>
)");

class AdjacentRow : public modeltest::ConfigurationTest {
protected:
    AdjacentRow()
    {
        // The fixture is constructed before SetUp() is called, so both pointers are in place when
        // ConfigurationTest::SetUp() runs. They point into namespace-scope constants that outlive
        // every test; a local string here would leave them dangling.
        catalogueXml = kLinkCatalogue.c_str();
        systemXml = kLinkSystemXml.c_str();
    }
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        // Node 7 is given an address but deliberately no mask: the case that goes through node 7
        // needs the mask to come from the template instead.
        _mapColumnPCell seven = modeltest::ModelTest::node(3, "КП7", "RV7", 7);
        seven.setValue("#general_ip", std::string("10.0.0.7"));
        ASSERT_NE(model->addController(seven, kOriginWorkbook), nullptr);
        _mapColumnPCell twelve = modeltest::ModelTest::node(4, "КП12", "RV7", 12);
        twelve.setValue("#general_ip", std::string("10.0.0.12"));
        twelve.setValue("#general_mask", std::string("255.255.255.0"));
        owner = model->addController(twelve, kOriginWorkbook);
        ASSERT_NE(owner, nullptr);
    }

    // The row's cells as "tag=text", in tag order.
    static std::vector<std::string> dump(const _mapColumnPCell& row)
    {
        // A tag whose value pointer is null prints as "(null)", so it can't be mistaken for an
        // empty text or a missing tag.
        std::vector<std::string> lines;
        for (const auto& [tag, value] : row)
            lines.push_back(tag + "=" + (value ? value->text() : std::string("(null)")));
        return lines;
    }

    std::unique_ptr<qorConfiguration> model;
    qorController* owner = nullptr;
};

TEST_F(AdjacentRow, DescribesTheLineAndTheNodeItStandsFor)
{
    // The tag is built from the table and the field name rather than written out. An empty one
    // would turn the expected line into "=1000", hence the fatal check before it is used.
    const std::string frameTime = cfgEncoder::getAppendedFieldTag(tables::LLC_F_Staffing, "FrameTime");
    ASSERT_FALSE(frameTime.empty());
    const std::vector<std::string> line = {
        "#controller_port=V16",       "#line_bytesize=1000", "#module_type=TolVANE", "#protocol=QOR",
        "#protocol_transport=UDP_IP", "#role=Балансный",     frameTime + "=1000",    "@force_format=СТАФФИНГ",
    };
    // The line's cells, then the device's: module address, module number, IP address and mask.
    const auto expected = [&](std::vector<std::string> device) {
        std::vector<std::string> all = line;
        all.insert(all.end(), device.begin(), device.end());
        // Sorting whole lines agrees with tag order even where one tag begins another:
        // "#protocol=" sorts before "#protocol_transport=" because '=' precedes '_'.
        std::sort(all.begin(), all.end());
        return all;
    };
    _mapColumnPCell templateOf12 = owner->nodeRow();
    _mapColumnPCell withoutAddress = modeltest::ModelTest::row(9, {{"#node_id", "X"}});
    // With a non-empty template the module number is 90 plus the module address: 12 gives 102, 7
    // gives 97, 40 gives 130 and a missing address gives 90. An empty template gives 0 for both.
    // Address 0 means the template's own address; another address takes the IP of the node found
    // there, and whatever that node lacks, or everything if there is no such node, comes from the
    // template.
    const struct {
        const char* name;
        _mapColumnPCell templateRow;
        int address;
        std::vector<std::string> device;
    } cases[] = {
        {"the line itself", _mapColumnPCell(), 0, {"#module_addr=0", "#module_num=0"}},
        {"an empty template ignores the address", _mapColumnPCell(), 7, {"#module_addr=0", "#module_num=0"}},
        {"node 12 itself",
         templateOf12,
         0,
         {"#ip_transport=10.0.0.12", "#mask_transport=255.255.255.0", "#module_addr=12", "#module_num=102"}},
        {"node 12 through node 7, which has no mask",
         templateOf12,
         7,
         {"#ip_transport=10.0.0.7", "#mask_transport=255.255.255.0", "#module_addr=7", "#module_num=97"}},
        {"an address of no node",
         templateOf12,
         40,
         {"#ip_transport=10.0.0.12", "#mask_transport=255.255.255.0", "#module_addr=40", "#module_num=130"}},
        {"a template without an address", withoutAddress, 0, {"#module_addr=0", "#module_num=90"}},
    };
    // Counting starts from the present size, so rows the controller already generated during setup
    // don't disturb the check of one new row per call.
    std::size_t generated = owner->m_generatedRows.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _mapColumnPCell* made = makeAdjacentControllerRow(owner, c.templateRow, c.address);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dump(*made), expected(c.device));
        // Row number -1 and an empty sheet name mark a row that has no place in the workbook.
        EXPECT_EQ(made->m_nRow, -1);
        EXPECT_TRUE(made->m_strSheet.empty());
        // Every call appends a row of the controller's own.
        EXPECT_EQ(owner->m_generatedRows.size(), ++generated);
        EXPECT_EQ(&owner->m_generatedRows.back(), made);
    }
    // The template's cells are copies: the node's row keeps its own values.
    makeAdjacentControllerRow(owner, owner->nodeRow(), 0)->setValue("#ip_transport", std::string("1.1.1.1"));
    EXPECT_EQ(owner->nodeRow().getText("#general_ip"), "10.0.0.12");
    EXPECT_EQ(errorStatus(), 0);
}

} // namespace
