// Report and GOOSE control blocks and their data sets: where a block goes, what its attributes hold, the GOOSE
// address forms, and the members of a data set by kind and aggregation.
#include "ServerModelFixture.h"

#include <algorithm>

using namespace pellimor;
using iectest::Cells;
using iectest::ServerModelTest;

namespace {

// Control blocks and signals have to be entered before built() is called, since the lines and the
// row errors compared here result from that build.
class ControlBlocks : public ServerModelTest {
protected:
    // The lines of the model that start with one of the prefixes (after the indentation).
    std::vector<std::string> linesOf(const std::vector<std::string>& lines, std::initializer_list<const char*> kinds)
    {
        std::vector<std::string> picked;
        for (const std::string& line : lines) {
            // A line must hold something other than blanks: for a blank one the search gives npos
            // and substr throws.
            const std::string bare = line.substr(line.find_first_not_of(' '));
            for (const char* kind : kinds) {
                // The name must be followed by a blank or end the line, so that a longer name with
                // the same beginning is not picked; the second form catches elements without
                // attributes, such as "OptFields". The line is kept with its indentation, which
                // lets the tests check nesting too, and in the order of the model, not of the
                // prefixes.
                if (bare.starts_with(std::string(kind) + " ") || bare == kind)
                    picked.push_back(line);
            }
        }
        return picked;
    }
    // A discrete GGIO signal of an equipment that names the block.
    void member(int number, int equipment, const char* block, const char* type = "BI")
    {
        // The number is both the signal number and the object instance, so signal 10 appears as
        // Ind10, or signal 11 of type "AI" as AnIn11. Equipment 0 puts the signal under ROOT.
        signal(number, type,
               {{"#equipment_id", equipment},
                {"#61850_lnode_type", "GGIO"},
                {"#61850_obj_inst", number},
                {"#61850_ctrl_block", block}});
    }
};

TEST_F(ControlBlocks, ReportBlockPlacementAndAttributes)
{
    // The cells are written to the block, and each entry of equipments adds one member signal that
    // names it. A case without an error text expects none.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, platform::text::Variant>> cells;
        std::vector<int> equipments;
        std::vector<std::string> lines; // LDevice, ReportControl, DS lines
        std::string error = {};
    };
    const std::pair<const char*, platform::text::Variant> id{"#rpt_id", "01"};
    // The buffered flag chooses between "BR$brcb" and "RP$urcb" in the report ID, and the buffer
    // time is written only for a buffered block: 70 on an unbuffered one does not appear. The data
    // set takes the name of the block unless the row gives one, which is trimmed. Members from
    // equipments 3 and 7 move the block to ROOT, while one equipment keeps it in its own device. A
    // rejected number leaves the default in place, as with bufTime=500 after -5.
    const Case cases[] = {
        {"buffered without a time",
         {id, {"#rpt_isbuf", "x"}},
         {3},
         {"  LDevice name=C3_220Kv",
          "    ReportControl bufTime=500 buffered=true dataSet=CB desc= name=CB rptID=N1_C3_220Kv/LLN0$BR$brcb01",
          "      DS name=CB"}},
        {"unbuffered",
         {id, {"#rpt_buftime", 70}, {"#rpt_desc", "Отчёт"}, {"#dataset_name", " DS1 "}},
         {3},
         {"  LDevice name=C3_220Kv",
          "    ReportControl buffered=false dataSet=DS1 desc=Otchet name=CB rptID=N1_C3_220Kv/LLN0$RP$urcb01",
          "      DS name=DS1"}},
        {"shared, not unique",
         {id},
         {3, 7},
         {"  LDevice name=ROOT",
          "    ReportControl buffered=false dataSet=CB desc= name=CB rptID=N1_ROOT/LLN0$RP$urcb01", "      DS name=CB",
          "  LDevice name=C3_220Kv", "  LDevice name=C7_220Kv"}},
        {"GOOSE only, no report",
         {{"#gse_appid", 1}, {"#gse_id", "G"}},
         {3},
         {"  LDevice name=C3_220Kv", "      DS name=CB_GS"}},
        {"negative buffer time and instances",
         {id, {"#rpt_isbuf", "1"}, {"#rpt_buftime", -5}},
         {3},
         {"  LDevice name=C3_220Kv",
          "    ReportControl bufTime=500 buffered=true dataSet=CB desc= name=CB rptID=N1_C3_220Kv/LLN0$BR$brcb01",
          "      DS name=CB"},
         // The unsigned field holds no number below 0: its number error, and no end of the field quoted.
         "Некорректное число = <-5>."},
        {"text as a number",
         {id, {"#rpt_inst_max", "много"}},
         {3},
         {"  LDevice name=C3_220Kv",
          "    ReportControl buffered=false dataSet=CB desc= name=CB rptID=N1_C3_220Kv/LLN0$RP$urcb01",
          "      DS name=CB"},
         "Некорректное число = <много>."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the fixture up once per test and not once per case. Without this pair
        // the signals and errors of one case would carry over into the next.
        TearDown();
        SetUp();
        controlBlock(5, "CB", {});
        for (const auto& [tag, value] : c.cells)
            model->m_controlBlocks.at("CB").setValue(tag, value);
        // Signal numbers count up from 10, one for each equipment: {3, 7} gives signal 10 in
        // equipment 3 and signal 11 in equipment 7.
        int number = 10;
        for (const int equipment : c.equipments)
            member(number++, equipment, "CB");
        const std::vector<std::string> lines = built();
        EXPECT_EQ(linesOf(lines, {"LDevice", "ReportControl", "DS"}), c.lines);
        // The child elements are compared for one case only; RptEnabled shows the default max=3,
        // as that row gives no number of instances.
        if (std::string(c.what) == "buffered without a time") {
            EXPECT_EQ(linesOf(lines, {"TrgOps", "OptFields", "RptEnabled"}),
                      (std::vector<std::string>{"      TrgOps dchg=true qchg=true", "      OptFields",
                                                "      RptEnabled max=3"}));
        }
        // Compares the whole list, so a second or repeated message for the row fails as well.
        EXPECT_EQ(errors(5, "Server61850"),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

// The GOOSE address: APPID and MAC forms with the network address letters, VLAN and priority with their defaults,
// and the values IEC 61850 does not allow, which keep the default after a row error.
TEST_F(ControlBlocks, GooseAddressForms)
{
    // The address goes into the node row and the cells into the control block. phys is the text
    // after "Phys " in the model line.
    struct Case {
        const char* what;
        int netAddress;
        std::vector<std::pair<const char*, platform::text::Variant>> cells;
        std::string phys;
        std::string error;
    };
    // Ends with an open "<" on purpose; each case that expects this message adds its own cell text
    // and the closing bracket.
    const char* format = "GOOSE, MAC-адрес: формат должен быть такой: \"HH-HH\", где HH числа в HEX-формате.  <";
    // The last MAC byte is the network address in hexadecimal, and the letters "la" stand for it:
    // with address 5, "la-0F" gives 05-0F, whereas "1a" with the digit one is simply the byte 1A.
    // In the APPID the letters are replaced before the number is read as decimal: "1LA" with
    // address 3 becomes 103, but with address 10 it becomes "10A", which is no number and leaves
    // 0. Address 300 keeps its low byte, 300 - 256 = 44 = 2C. The range cases sit right at the
    // limits, such as 4095 and 4096.
    const Case cases[] = {
        {"default MAC", 5, {}, "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4", ""},
        {"one byte", 5, {{"#gse_mac", "1a"}}, "appid=7 mac=01-0C-CD-01-1A-05 vlan=100 vlan_prior=4", ""},
        {"two bytes with the address",
         5,
         {{"#gse_mac", "la-0F"}},
         "appid=7 mac=01-0C-CD-01-05-0F vlan=100 vlan_prior=4",
         ""},
        {"five characters without a dash",
         5,
         {{"#gse_mac", "12345"}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         std::string(format) + "12345>"},
        {"four characters",
         5,
         {{"#gse_mac", "1234"}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         "Некорректное значение для замены MAC-адреса:  <1234>"},
        {"not hexadecimal",
         5,
         {{"#gse_mac", "ZZ"}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         std::string(format) + "ZZ>"},
        {"not hexadecimal, two bytes",
         5,
         {{"#gse_mac", "G1-02"}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         std::string(format) + "G1-02>"},
        {"APPID with the address",
         3,
         {{"#gse_appid", "1LA"}},
         "appid=103 mac=01-0C-CD-01-DE-03 vlan=100 vlan_prior=4",
         ""},
        {"APPID with a hexadecimal address",
         10,
         {{"#gse_appid", "1la"}},
         "appid=0 mac=01-0C-CD-01-DE-0A vlan=100 vlan_prior=4",
         "Некорректное число = <10A>."},
        {"APPID above 0x3FFF",
         5,
         {{"#gse_appid", 16384}},
         "appid=0 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         "\"61850\":  Значение  <16384>  для  'appid'  вне диапазона  0...16383."},
        {"address above a byte",
         300,
         {},
         "appid=7 mac=01-0C-CD-01-DE-2C vlan=100 vlan_prior=4",
         "GOOSE, MAC-адрес: 'Сетевой Адрес' <300> больше 255, в адрес взят его младший байт."},
        {"VLAN and priority given",
         5,
         {{"#gse_vlan", 4095}, {"#gse_vlanpr", 0}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=4095 vlan_prior=0",
         ""},
        {"VLAN above 4095",
         5,
         {{"#gse_vlan", 4096}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         "\"61850\":  Значение  <4096>  для  'vlan'  вне диапазона  0...4095."},
        {"priority above 7",
         5,
         {{"#gse_vlanpr", 8}},
         "appid=7 mac=01-0C-CD-01-DE-05 vlan=100 vlan_prior=4",
         "\"61850\":  Значение  <8>  для  'vlan_prior'  вне диапазона  0...7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        nodeRow.setValue("#net_address", c.netAddress);
        // These cells are the common ground of all cases. The loop below writes over them, so a
        // case that gives its own APPID replaces the 7 before the model is built.
        controlBlock(5, "CB", {{"#gse_appid", 7}, {"#gse_id", "GO"}, {"#dataset_name", "DS1"}});
        for (const auto& [tag, value] : c.cells)
            model->m_controlBlocks.at("CB").setValue(tag, value);
        member(10, 0, "CB");
        const std::vector<std::string> lines = built();
        // The GoCB line is the same in all cases: errors in the address do not remove the block.
        // The data set name gets the ending "_GS", which keeps it apart from the report data set
        // of the same block.
        EXPECT_EQ(linesOf(lines, {"GoCB", "Phys"}),
                  (std::vector<std::string>{"    GoCB dataSet=DS1_GS desc= maxTime=2000 minTime=10 name=GO",
                                            "      Phys " + c.phys}));
        EXPECT_EQ(errors(5, "Server61850"),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

TEST_F(ControlBlocks, SharedGooseBlockIsOneBlockInRootEvenWhenReportsAreUnique)
{
    // The same row describes a report and a GOOSE block, and "#rpt_unique" affects only the
    // report.
    controlBlock(5, "CB",
                 {{"#gse_appid", 7},
                  {"#gse_id", "GO"},
                  {"#rpt_unique", "1"},
                  {"#rpt_id", "R"},
                  {"#gse_aggr_type", "объект целиком"}});
    // Two equipments share the block. That moves the GOOSE block to ROOT with both signals in its
    // data set, while each equipment gets a report of its own with just its own signal.
    member(10, 3, "CB");
    member(11, 7, "CB");
    const std::vector<std::string> lines = built();
    EXPECT_EQ(linesOf(lines, {"LDevice", "GoCB", "ReportControl", "DataSetList", "DS", "Item"}),
              (std::vector<std::string>{
                  "  LDevice name=ROOT",
                  "    GoCB dataSet=CB_GS desc= maxTime=2000 minTime=10 name=GO",
                  "    DataSetList",
                  "      DS name=CB_GS",
                  "        Item path=N1_C3_220Kv/GGIO1$ST$Ind10",
                  "        Item path=N1_C7_220Kv/GGIO1$ST$Ind11",
                  "  LDevice name=C3_220Kv",
                  "    ReportControl buffered=false dataSet=CB desc= name=CB rptID=N1_C3_220Kv/LLN0$RP$urcbR",
                  "    DataSetList",
                  "      DS name=CB",
                  "        Item path=N1_C3_220Kv/GGIO1$ST$Ind10",
                  "  LDevice name=C7_220Kv",
                  "    ReportControl buffered=false dataSet=CB desc= name=CB rptID=N1_C7_220Kv/LLN0$RP$urcbR",
                  "    DataSetList",
                  "      DS name=CB",
                  "        Item path=N1_C7_220Kv/GGIO1$ST$Ind11",
              }));
}

// The members of a GOOSE data set by the aggregation text; a report data set always takes the whole object.
TEST_F(ControlBlocks, GooseMembersFollowTheAggregationText)
{
    // The GOOSE items follow in the order of the model: by signal, and within a signal by
    // attribute.
    struct Case {
        const char* aggregation;
        std::vector<std::string> items;
    };
    // The text is matched to the letter, blanks included: with two blanks before the quote it
    // gives stVal and q, with one blank it gives no member at all. Of the texts tried, only the
    // one for the whole object also takes in the analog signal 11.
    const Case cases[] = {
        {"объект целиком", {"        Item path=N1_ROOT/GGIO1$ST$Ind10", "        Item path=N1_ROOT/GGIO1$MX$AnIn11"}},
        {"только \" stVal. q. t\"",
         {"        Item path=N1_ROOT/GGIO1$ST$Ind10$stVal", "        Item path=N1_ROOT/GGIO1$ST$Ind10$q",
          "        Item path=N1_ROOT/GGIO1$ST$Ind10$t"}},
        {"только  \"stVal. q\"",
         {"        Item path=N1_ROOT/GGIO1$ST$Ind10$stVal", "        Item path=N1_ROOT/GGIO1$ST$Ind10$q"}},
        {"только \"stVal. q\"", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aggregation);
        TearDown();
        SetUp();
        // The report ID is set as well, so that both data sets are built from the same members and
        // can be compared side by side.
        controlBlock(5, "CB", {{"#gse_appid", 7}, {"#gse_id", "GO"}, {"#rpt_id", "R"}});
        // The empty text leaves the cell unset, so the last case shows a row without any
        // aggregation.
        if (*c.aggregation)
            model->m_controlBlocks.at("CB").setValue("#gse_aggr_type", std::string(c.aggregation));
        member(10, 0, "CB");
        member(11, 0, "CB", "AI");
        // The report data set comes first and holds both signals in every case; only what follows
        // "CB_GS" depends on the text.
        std::vector<std::string> expected{"      DS name=CB", "        Item path=N1_ROOT/GGIO1$ST$Ind10",
                                          "        Item path=N1_ROOT/GGIO1$MX$AnIn11", "      DS name=CB_GS"};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(linesOf(built(), {"DS", "Item"}), expected);
    }
}

// Members whose row has no complete reference (the later signals of a switching device, the LLN0 signal) are left
// out of the data set, and their rows say so.
TEST_F(ControlBlocks, MembersWithoutACompleteReferenceAreLeftOut)
{
    // Signals 10 and 11 have the same prefix and node type and so belong to one device. The first
    // gives the item Q0CSWI1$ST$Pos; the second gets no item of its own.
    controlBlock(5, "CB", {{"#rpt_id", "R"}});
    signal(10, "BI", {{"#61850_lnode_pref", "Q0"}, {"#61850_lnode_type", "XCBR"}, {"#61850_ctrl_block", "CB"}});
    signal(11, "BI", {{"#61850_lnode_pref", "Q0"}, {"#61850_lnode_type", "XCBR"}, {"#61850_ctrl_block", "CB"}});
    signal(12, "BO", {{"#command_type", 1}, {"#61850_ctrl_block", "CB"}});
    EXPECT_EQ(linesOf(built(), {"DS", "Item"}),
              (std::vector<std::string>{"      DS name=CB", "        Item path=N1_ROOT/Q0CSWI1$ST$Pos"}));
    // The message names the data set that lacks the signal. It stands in the row of the signal and
    // not in that of the control block, and signal 10, which was included, must have none.
    const std::vector<std::string> left{
        "\"61850\":  Сигнал не описан в модели сервера и не включен в набор данных  <CB>."};
    EXPECT_EQ(errors(10), std::vector<std::string>{});
    EXPECT_EQ(errors(11), left);
    EXPECT_EQ(errors(12), left);
}

} // namespace
