// A controller made from its node row: the cells it writes into the row, the first rows of its component tables,
// its kind and locality, and the RS485 reserve port.
#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

class ControllerObject : public ModelTest {};

// Adds up the rows under all numbers of a component table. A table the controller never made
// counts as 0, so an expected 0 does not tell a missing table from an empty one.
std::size_t rowsOf(const qorController& controller, const TaskTable& table)
{
    const _mapTableNumbers* numbers = controller.findTable(table);
    std::size_t count = 0;
    if (numbers) {
        for (const auto& [number, rows] : *numbers)
            count += rows.size();
    }
    return count;
}

// Constructing the controller does all the work here: it rewrites cells of the node row and files
// the first component rows. The checks therefore read the row again after the constructor has run.
TEST_F(ControllerObject, TheNodeRowGetsItsCellsAndTheKindItsFirstRows)
{
    struct Case {
        const char* sourceType; // as typed
        const char* type;       // as translated
        const char* sourceAfter;
        const char* extraHardware; // nullptr: none
        int kind;
        int kindWithHardware;
        std::size_t addParmRows;
        std::size_t norikRows;
    };
    // "RV9" and the names ending in "_10" are reduced to their base type, and the hardware cell
    // then holds "RV9"; that cell turns kind 1 into 4 when hardware is asked for. The two
    // "KVR_СЕРВЕР" rows show which text decides what. Translated to KVR, the node is of kind 2 and
    // has no NORIK row, yet it gets the two parameter rows that a node typed as plain KVR does
    // not.
    const Case cases[] = {
        {"RV9", "RV9", "RV7", "RV9", 1, 4, 2, 1},
        {"ЗНЕВ_10", "ЗНЕВ_10", "ЗНЕВ", "RV9", 1, 4, 2, 1},
        {"клн_вс_10", "КЛН_ВС_10", "КЛН_ВС", "RV9", 1, 4, 2, 1},
        {"КЛН_ВС", "КЛН_ВС", "КЛН_ВС", nullptr, 1, 1, 2, 1},
        {"KVR", "KVR", "KVR", nullptr, 2, 2, 0, 0},
        {"KVR_СЕРВЕР", "KVR", "KVR_СЕРВЕР", nullptr, 2, 2, 2, 0}, // a server translated to KVR
        {"KVR_СЕРВЕР", "KVR_СЕРВЕР", "KVR_СЕРВЕР", nullptr, 1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        // A new row for each case, because the constructor writes into it. It is declared before
        // the controller and so outlives it.
        _mapColumnPCell row(4, "Unit");
        row.setValue("#node_id", std::string("N"));
        row.setValue("#controller_type", std::string(c.type));
        row.setValue("src_#controller_type", std::string(c.sourceType));
        row.setValue("#net_address", 5);
        const qorController controller(nullptr, &row, kOriginWorkbook);
        EXPECT_EQ(row.getText("src_#controller_type"), c.sourceAfter) << c.sourceType;
        // A dash stands for a missing cell, which keeps it apart from a cell with empty text.
        EXPECT_EQ(row.count(special::ExtraHdw->name) ? row.getText(special::ExtraHdw->name) : std::string("-"),
                  c.extraHardware ? c.extraHardware : "-")
            << c.sourceType;
        EXPECT_EQ(getControllerKind(controller, false), c.kind) << c.sourceType;
        EXPECT_EQ(getControllerKind(controller, true), c.kindWithHardware) << c.sourceType;
        EXPECT_EQ(rowsOf(controller, tables::System_AddParm), c.addParmRows) << c.sourceType;
        EXPECT_EQ(rowsOf(controller, tables::NORIK_Config), c.norikRows) << c.sourceType;
        // The link works both ways: the row leads back to the very object made from it.
        EXPECT_EQ(controllerOfRow(row), &controller) << c.sourceType;
        EXPECT_EQ(row.getText(special::EthName->name), "eth0");
    }
}

TEST_F(ControllerObject, FirstRowsCarryTheParametersAndTheVersion)
{
    _mapColumnPCell row(7, "Unit");
    row.setValue("#controller_type", std::string("RV7"));
    row.setValue("#net_address", 5);
    const qorController controller(nullptr, &row, kOriginWorkbook);
    // The first rows are filed under number 1; at() throws if that entry is missing.
    const TableRows& addParm = controller.findTable(tables::System_AddParm)->at(1);
    ASSERT_EQ(addParm.size(), 2u);
    EXPECT_EQ(addParm.front().getText(special::BufferValue1->name), "21");
    EXPECT_EQ(addParm.back().getText(special::BufferValue1->name), "19");
    EXPECT_EQ(addParm.back().getText(special::BufferValue2->name), "1");
    // Parameter rows carry the sheet row of the node, here 7, whereas the version row below has -1
    // and so points to no row of the sheet.
    EXPECT_EQ(addParm.back().m_nRow, 7);
    // Just the two value cells: nothing else of the node row is copied along.
    EXPECT_EQ(addParm.back().size(), 2u);
    const _mapColumnPCell& version = controller.findTable(tables::NORIK_Config)->at(1).front();
    EXPECT_EQ(version.getText(special::BufferValue1->name), "3");
    EXPECT_EQ(version.getText(special::BufferValue2->name), "5.5.226");
    EXPECT_EQ(version.m_nRow, -1);
}

TEST_F(ControllerObject, LocalityGoesByOriginAndAddress)
{
    struct Case {
        int origin;
        int address;
        const char* type;
        bool local, localController, localKvr;
    };
    // Address 90 is local and 91 is not. A generated node is not local even with a low address.
    // The last row shows that a KVR node can be local without being a local controller.
    const Case cases[] = {
        {kOriginWorkbook, 90, "RV7", true, true, false},
        {kOriginWorkbook, 91, "RV7", false, false, false},
        {kOriginGenerated, 5, "RV7", false, false, false},
        {kOriginWorkbook, 1, "KVR", true, false, true},
    };
    for (const Case& c : cases) {
        _mapColumnPCell row(4, "Unit");
        row.setValue("#controller_type", std::string(c.type));
        row.setValue("#net_address", c.address);
        const qorController controller(nullptr, &row, c.origin);
        EXPECT_EQ(controller.isLocalNode(), c.local) << c.address;
        EXPECT_EQ(controller.isLocalControllerNode(), c.localController) << c.address;
        EXPECT_EQ(controller.isLocalKvrNode(), c.localKvr) << c.address;
    }
}

TEST_F(ControllerObject, TheRs485ReservePortIsOneOfThreeLetters)
{
    struct Case {
        const char* port;
        bool reserv;
        const char* kept;
        std::vector<std::string> errors;
    };
    const std::string bad = "Недопустимый 'Порт' <%s> для 'Резервирования по интерфейсу RS485'.";
    // Puts the port as typed into the message, so the expected text for "b" keeps the small
    // letter.
    const auto badPort = [&bad](const char* port) {
        std::string text = bad;
        text.replace(text.find("%s"), 2, port);
        return std::vector<std::string>{text};
    };
    // The letter is taken exactly as typed: "b" is refused and not raised to "B". A refused port
    // leaves the field empty. Without the reserve mark the port is dropped too, and the one
    // message is about the missing mark.
    const Case cases[] = {
        {"C", true, "C", {}},
        {"b", true, "", badPort("b")},
        {"BC", true, "", badPort("BC")},
        {"D",
         false,
         "",
         {" 'Резервирование по интерфейсу RS485' доступно только, если включен \"Признак "
          "резервирования\"."}},
    };
    // Each case gets its own row number, 11 to 14, so that rowErrors returns the messages of that
    // case alone.
    int number = 10;
    for (const Case& c : cases) {
        _mapColumnPCell row(++number, "Unit");
        row.setValue("#controller_type", std::string("RV7"));
        row.setValue("#net_address", 3);
        row.setValue("#node_reserve_rs485", std::string(c.port));
        if (c.reserv)
            row.setValue("#node_reserv", std::string("да"));
        const qorController controller(nullptr, &row, kOriginWorkbook);
        EXPECT_EQ(controller.m_rs485ReservePort, c.kept) << c.port;
        EXPECT_EQ(rowErrors(number), c.errors) << c.port;
    }
    // A node that is not a local controller never reads the columns.
    _mapColumnPCell kvr(30, "Unit");
    kvr.setValue("#controller_type", std::string("KVR"));
    kvr.setValue("#net_address", 3);
    // On a local controller this value would bring an error, if only because the reserve mark is
    // not set, so an empty error list shows that the column was not looked at.
    kvr.setValue("#node_reserve_rs485", std::string("x"));
    const qorController server(nullptr, &kvr, kOriginWorkbook);
    EXPECT_TRUE(rowErrors(30).empty());
}

} // namespace
