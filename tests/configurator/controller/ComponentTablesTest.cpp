// The controller's component tables: the checks of an append, the attributes that change one append, the module
// number of signal-processing rows, the sharing of cell values with the caller's row, lookup and removal, and the
// extra-parameter rows of a signal.
#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

class ComponentTables : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        nodeRow.setValue("#controller_type", std::string("KVR")); // a KVR node files no rows of its own
        nodeRow.setValue("#net_address", 1);
        controller = std::make_unique<qorController>(nullptr, &nodeRow, kOriginWorkbook);
    }

    static _mapColumnPCell tagged(const char* name, int number = 9)
    {
        return row(number, {{"#signal_name", name}}, "Signals");
    }
    std::vector<std::string> names(const TaskTable& table, int number = 1, int instance = 0)
    {
        std::vector<std::string> out;
        if (const _mapTableNumbers* numbers = controller->findTable(table, instance)) {
            if (const auto it = numbers->find(number); it != numbers->end()) {
                for (const _mapColumnPCell& r : it->second)
                    out.push_back(r.getText("#signal_name"));
            }
        }
        return out;
    }

    _mapColumnPCell nodeRow{4, "Unit"};
    std::unique_ptr<qorController> controller;
};

const TaskTable kTable{"Comp", "Tab"};

TEST_F(ComponentTables, ABadTableNumberOrNameStoresNothingAndSaysWhy)
{
    struct Case {
        TaskTable table;
        int number;
        std::string error;
    };
    const Case cases[] = {
        {kTable, 0,
         "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Номер необязательной Таблицы <Comp::Tab> "
         "не может быть меньше 1 <0>."},
        {{"", "Tab"},
         -1,
         "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Номер необязательной Таблицы "
         "<::Tab> не может быть меньше 1 <-1>."},
        {{"", "Tab"},
         1,
         "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Пустое имя Компонента. Таблица "
         "<Tab>, строка (9)."},
        {{"Comp", ""},
         1,
         "СИСТЕМНАЯ ОШИБКА!  qorController::appendTableRecord =  Пустое имя Таблицы в Компоненте "
         "<Comp>, строка (9)."},
    };
    for (const Case& c : cases) {
        resetErrors(false);
        _mapColumnPCell r = tagged("a");
        EXPECT_EQ(controller->appendTableRecord(c.table, r, c.number, 0), &r);
        EXPECT_EQ(rowErrors(9, "Signals"), std::vector<std::string>{c.error});
        EXPECT_EQ(controller->count(c.table.component), 0u) << c.error; // not even the component is made
    }
}

TEST_F(ComponentTables, AttributesChangeOneAppendOnly)
{
    _mapColumnPCell a = tagged("a"), b = tagged("b"), c = tagged("c");
    for (_mapColumnPCell* r : {&a, &b, &c})
        controller->appendTableRecordLimited(kTable, *r, 1, 0);
    EXPECT_EQ(names(kTable), (std::vector<std::string>{"c", "b", "a"}));

    _mapColumnPCell d = tagged("d");
    EXPECT_NE(controller->appendTableRecord(kTable, d, 1, 0), &d);
    EXPECT_EQ(names(kTable), (std::vector<std::string>{"c", "b", "a", "d"})); // the attribute did not stay

    // The first row only, per numbered table.
    const TaskTable setting{"Comp", "Setting"};
    controller->appendTableRecordPlain(setting, tagged("first"), 1);
    controller->appendTableRecordPlain(setting, tagged("second"), 1);
    controller->appendTableRecordPlain(setting, tagged("other"), 2);
    EXPECT_EQ(names(setting, 1), std::vector<std::string>{"first"});
    EXPECT_EQ(names(setting, 2), std::vector<std::string>{"other"});

    // Declared instances and tables stay empty.
    _mapColumnPCell e = tagged("e");
    controller->declareComponent({"Declared", "T"}, e);
    ASSERT_EQ(controller->count("Declared"), 1u);
    EXPECT_TRUE(controller->at("Declared").at(0).empty());
    controller->declareTable({"Declared", "T"}, e, 199);
    EXPECT_TRUE(controller->at("Declared").at(0).at("T").at(199).empty());
    EXPECT_EQ(controller->m_attributes, 0u);
}

TEST_F(ComponentTables, SkippingEqualRowsComparesTheStoredRowsCells)
{
    const DLifeTimeFlag skip(controller->m_attributes, caSkipEqualRow);
    _mapColumnPCell stored = row(9, {{"#signal_name", "a"}, {"#x", 1}}, "Signals");
    controller->appendTableRecord(kTable, stored, 1, 0);
    struct Case {
        _mapColumnPCell row;
        bool storedAgain;
    };
    const Case cases[] = {
        {row(9, {{"#signal_name", "a"}, {"#x", "1"}}, "Signals"), false},          // the same texts
        {row(9, {{"#signal_name", "a"}, {"#x", 1}, {"#y", 2}}, "Signals"), false}, // an extra cell
        {row(9, {{"#signal_name", "a"}}, "Signals"), true},                        // lacks a stored cell
        {row(10, {{"#signal_name", "a"}, {"#x", 1}}, "Signals"), true},            // another row number
        {row(9, {{"#signal_name", "a"}, {"#x", 1}}, "Sheet"), true},               // another sheet
    };
    std::size_t expected = 1;
    for (const Case& c : cases) {
        _mapColumnPCell r = c.row;
        controller->appendTableRecord(kTable, r, 1, 0);
        expected += c.storedAgain ? 1 : 0;
        EXPECT_EQ(controller->findTable(kTable)->at(1).size(), expected) << c.row.size();
    }
}

// The stored row's cells are matched with the new row's by tag, whatever cells the new row has before, between and
// after them, and a cell alike because both rows share its value counts as alike as one alike by its text.
TEST_F(ComponentTables, SkippingEqualRowsMatchesEveryStoredCellByTag)
{
    const _mapColumnPCell stored = row(9, {{"#m", "a"}, {"#p", 1}, {"#t", ""}, {"#x", 2.5}}, "Signals");
    _mapColumnPCell sharing = stored; // shares every value with the stored row
    _mapColumnPCell deep = stored.deepCopy();
    deep.setValue("#x", std::string("2,5"));
    _mapColumnPCell changed = stored.deepCopy();
    changed.setValue("#x", 3);
    struct Case {
        const char* name;
        _mapColumnPCell row;
        bool storedAgain;
    };
    const Case cases[] = {
        {"the very values", sharing, false},
        {"a copy with a value alike by its text", deep, false},
        {"a copy with a value of its own", changed, true},
        {"cells before, between and after the stored ones",
         row(9, {{"#a", 0}, {"#m", "a"}, {"#n", 5}, {"#p", "1"}, {"#q", 7}, {"#x", "2,5"}, {"#z", 9}}, "Signals"),
         false},
        {"an empty stored text and no cell", row(9, {{"#m", "a"}, {"#p", 1}, {"#x", 2.5}}, "Signals"), false},
        {"the last stored cell missing", row(9, {{"#m", "a"}, {"#p", 1}, {"#t", ""}}, "Signals"), true},
        {"the first stored cell different", row(9, {{"#m", "b"}, {"#p", 1}, {"#x", 2.5}}, "Signals"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskTable table{"Comp", c.name};
        const DLifeTimeFlag skip(controller->m_attributes, caSkipEqualRow);
        _mapColumnPCell first = stored;
        controller->appendTableRecord(table, first, 1, 0);
        _mapColumnPCell again = c.row;
        controller->appendTableRecord(table, again, 1, 0);
        EXPECT_EQ(controller->findTable(table)->at(1).size(), c.storedAgain ? 2u : 1u);
    }
}

// Many rows stored from one row, told apart by one cell, and one among them that lacks that cell: a row equal to any
// of them is found whatever cell told the others apart.
TEST_F(ComponentTables, SkippingEqualRowsFindsTheEqualOneAmongRowsOfOneRow)
{
    const DLifeTimeFlag skip(controller->m_attributes, caSkipEqualRow);
    const auto list = [](int number, const char* node) {
        _mapColumnPCell r = row(4, {{"#node_id", node}, {"#descr", "узел"}}, "Unit");
        if (number > 0)
            r.setValue("#list", number);
        return r;
    };
    for (int number = 1; number <= 5; ++number) {
        _mapColumnPCell r = list(number, "N1");
        controller->appendTableRecord(kTable, r, 1, 0);
    }
    struct Case {
        const char* name;
        _mapColumnPCell row;
        bool stored;
    };
    const Case cases[] = {
        {"equal to a middle one", list(3, "N1"), false},
        {"a new list", list(6, "N1"), true},
        {"another node", list(2, "N2"), true},
        {"a row without the list, stored", list(0, "N3"), true},
        // Equal to the one stored just before, which lacks the cell that tells the others apart.
        {"a list of that node", list(9, "N3"), false},
    };
    std::size_t expected = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _mapColumnPCell r = c.row;
        controller->appendTableRecord(kTable, r, 1, 0);
        expected += c.stored ? 1 : 0;
        EXPECT_EQ(controller->findTable(kTable)->at(1).size(), expected);
    }
}

TEST_F(ComponentTables, StoredRowsShareTheirValuesAndOutliveLaterAppends)
{
    _mapColumnPCell r = row(9, {{"#signal_name", "a"}}, "Signals");
    _mapColumnPCell* stored = controller->appendTableRecord(kTable, r, 1, 0);
    for (int i = 0; i < 100; ++i) {
        _mapColumnPCell more = tagged("more");
        controller->appendTableRecord(kTable, more, 1, 0);
    }
    stored->setValue("#signal_name", std::string("changed"));
    EXPECT_EQ(r.getText("#signal_name"), "changed");
    r.setValue("#signal_name", std::string("again"));
    EXPECT_EQ(controller->findTable(kTable)->at(1).front().getText("#signal_name"), "again");
    stored->setValue("#new", 1); // a new cell belongs to one record only
    EXPECT_EQ(r.count("#new"), 0u);

    EXPECT_TRUE(controller->removeTable(kTable));
    EXPECT_EQ(controller->findTable(kTable), nullptr);
    EXPECT_FALSE(controller->removeTable(kTable));
}

TEST_F(ComponentTables, SignalProcessingRowsGetTheirModuleNumber)
{
    struct Case {
        TaskTable table;
        const char* channel;      // nullptr: no cell
        const char* moduleNumber; // "-": no cell afterwards
    };
    const Case cases[] = {
        {tables::DiscretProc_InDiscrConfig, "2", "0"},
        {tables::AnalogProc_InAnalogConfig, "1", "0"},
        {tables::CounterProc_CounterCfg, "3", "-"},
        {tables::DiscretProc_InDiscrConfig, nullptr, "-"},
        {tables::AnalogProc_DType, "2", "7"}, // never touched
        {kTable, "2", "7"},
    };
    for (const Case& c : cases) {
        _mapColumnPCell r = row(9, {{special::Device_ModuleNum->name, "7"}}, "Signals");
        if (c.channel)
            r.setValue("#module_channel", std::string(c.channel));
        controller->appendTableRecord(c.table, r, 1, 0);
        EXPECT_EQ(r.count(special::Device_ModuleNum->name) ? r.getText(special::Device_ModuleNum->name)
                                                           : std::string("-"),
                  c.moduleNumber)
            << c.table.component << "/" << c.table.table << " " << (c.channel ? c.channel : "none");
    }
}

TEST_F(ComponentTables, ExtraParametersOfASignalBecomeNorikRowsInTableOrder)
{
    _mapColumnPCell signal = row(12,
                                 {{"#cmd_duration", "500"},
                                  {"#dp_00_time", 2.5},
                                  {special::SignalFlag_TU_Priority->name, 1},
                                  {"src_#signal_globalnum", "17"}},
                                 "Signals");
    qorController::prepareSignalRecord(controller.get(), signal);
    const TableRows& rows = controller->findTable(tables::NORIK_SignalsExtraParams)->at(1);
    std::vector<std::string> codes, values;
    for (const _mapColumnPCell& r : rows) {
        codes.push_back(r.getText(special::BufferValue1->name));
        values.push_back(r.getText(special::BufferValue2->name));
        EXPECT_EQ(r.getText("#signal_globalnum"), "17");
        EXPECT_EQ(r.m_nRow, 12);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"5", "60", "21"}));
    EXPECT_EQ(values, (std::vector<std::string>{"500", "1", signal.getText("#dp_00_time")}));

    // Without the global number as typed the rows have none; without a controller nothing is written.
    _mapColumnPCell plain = row(13, {{special::SignalFlag_KvitVal->name, "1"}}, "Signals");
    qorController::prepareSignalRecord(controller.get(), plain);
    EXPECT_EQ(rows.back().count("#signal_globalnum"), 0u);
    qorController::prepareSignalRecord(nullptr, plain);
    EXPECT_EQ(rows.size(), 4u);
}

} // namespace
