// Alarms and alarm classes: the Alarms sheet's rows (numbering, the five-alarm limit, what keeps an alarm out of
// its station's tables but not out of the classes), the class a signal row may carry, and the signals every class
// becomes after the last sheet, with and without a described operator station.
#include "../signals/SignalFixture.h"
#include "RegisterTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "vocabulary/SpecialTags.h"

#include <algorithm>
#include <memory>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// A null `node` or `id`, or a `moduleNum` of 0, leaves the cell out altogether, which is how the
// tests describe an unfilled column. The other cells are fixed: line C, channel 1 and, by default,
// module 4, matching the output module of the fixture's station.
_mapColumnPCell alarmRow(int number, const char* node, const char* id, int moduleNum = 4)
{
    _mapColumnPCell r(number, "Alarms");
    if (node)
        r.setValue("#alarm_node_id", std::string(node));
    if (id)
        r.setValue("#class_alarm_id", std::string(id));
    r.setValue("#alarm_magistral", std::string("C"));
    if (moduleNum)
        r.setValue("#alarm_module_num", moduleNum);
    r.setValue("#alarm_channel", 1);
    r.setValue("#alarm_module_type", std::string("SAB16-T05"));
    return r;
}

// The station is node КП12 of the signal fixture, with an output module at address 4 on line C.
class AlarmsSheet : public signaltest::SignalTest {
protected:
    // Alarms are accepted without complaint only on a node of kind "КЛН_ВС", so a test that
    // expects clean rows calls this before addAlarm().
    void useStationKind(const char* kind) { controller->nodeRow().setValue("src_#controller_type", std::string(kind)); }
    static std::vector<std::string> errors(int number) { return ModelTest::rowErrors(number, "Alarms"); }
    std::vector<std::string> numberedIds() const
    {
        std::vector<std::string> ids;
        for (const auto& [number, row] : model->m_alarms.m_alarmsByNumber)
            ids.push_back(std::to_string(number) + "=" + row.getText("#class_alarm_id"));
        return ids;
    }
};

// One model takes all the rows, so their order matters. Row 3 gets number 1; rows 4 to 6 are
// refused and use up no number; row 7 gets number 2 in spite of its error; row 8 repeats a known
// id and is refused. Rows 9 to 11 get 3 to 5, which fills the limit, and row 12 is turned away.
TEST_F(AlarmsSheet, AlarmsAreNumberedInSheetOrderUpToFive)
{
    useStationKind("КЛН_ВС");
    struct Case {
        _mapColumnPCell row;
        std::vector<std::string> errors; // only the first error is compared when `firstOnly`
        bool firstOnly = false;
    };
    const Case cases[] = {
        {alarmRow(3, "КП12", "Пожар"), {}},
        {alarmRow(4, "КП99", "X"), {"Не найден контроллер с 'Идентификатором узла'  <КП99>."}},
        {alarmRow(5, nullptr, "X"), {"Не задан 'Идентификатор узла'."}},
        {alarmRow(6, "КП12", nullptr), {"Не заполнен  \"Класс тревоги\"."}},
        {alarmRow(7, "КП12", "Дым", 0), {"Не задан 'Адрес Модуля'."}, true},
        {alarmRow(8, "КП12", "Пожар"), {"Тревога с ID  <Пожар>  уже писана."}},
        {alarmRow(9, "КП12", "Утечка"), {}},
        {alarmRow(10, "КП12", "Удар"), {}},
        {alarmRow(11, "КП12", "Вода"), {}},
        {alarmRow(12, "КП12", "Шестая"), {"Нельзя описывать больше  5  типов Тревог."}},
    };
    for (const Case& c : cases) {
        model->addAlarm(c.row);
        std::vector<std::string> got = errors(c.row.m_nRow);
        // Only a non-empty list is cut down. Resizing an empty one would add a blank error and
        // hide the fact that nothing was reported.
        if (c.firstOnly && !got.empty())
            got.resize(1);
        EXPECT_EQ(got, c.errors) << c.row.m_nRow;
    }
    // The alarm without a module address keeps number 2 but is neither registered nor put into the outputs.
    EXPECT_EQ(numberedIds(), (std::vector<std::string>{"1=Пожар", "2=Дым", "3=Утечка", "4=Удар", "5=Вода"}));
    // The global number is 99800 plus the alarm's number, so alarm 2 leaves a gap at 99802 instead
    // of the later alarms moving up.
    EXPECT_EQ(registeredDiscrets(), (std::vector<std::string>{"99801 | Тревога = Пожар", "99803 | Тревога = Утечка",
                                                              "99804 | Тревога = Удар", "99805 | Тревога = Вода"}));
    EXPECT_EQ(dump(tables::DiscretProc_OutDiscrConfig,
                   {"#signal_globalnum", special::signal_command_channel->name, "#module_num"}),
              (std::vector<std::string>{"99801 | 1 | 4", "99803 | 1 | 4", "99804 | 1 | 4", "99805 | 1 | 4"}));
    // The alarm is read from the register because the rows in `cases` are const and can't receive
    // the number. The same number 2 stands in three cells: the alarm's own number and the class
    // for discrete and for analog signals.
    const _mapColumnPCell& second = model->m_alarms.m_alarmsById.at("Дым");
    EXPECT_EQ(second.getText(special::signal_alarmnumber->name), "2");
    EXPECT_EQ(second.getText("#alarmclass"), "2");
    EXPECT_EQ(second.getText("#analog_alarmclass"), "2");
}

TEST_F(AlarmsSheet, AnAlarmOfAnotherNodeKindIsOnlyAClass)
{
    // The station's kind is left as the fixture made it, so the row is reported. It still takes
    // number 1 and stays usable as a class, while no discrete signal and no output row come from
    // it.
    model->addAlarm(alarmRow(3, "КП12", "Пожар"));
    EXPECT_EQ(errors(3), std::vector<std::string>{"Тревоги могут описываться только на контроллере типа \"КЛН_ВС\"."});
    EXPECT_EQ(numberedIds(), std::vector<std::string>{"1=Пожар"});
    EXPECT_TRUE(registeredDiscrets().empty());
    EXPECT_TRUE(dump(tables::DiscretProc_OutDiscrConfig, {"#signal_globalnum"}).empty());
}

// Nodes A (address 1) and B (address 3), optionally an operator station ARM (address 80) of the workbook.
class AlarmClasses : public ModelTest {
protected:
    // Each call replaces the model and with it the nodes, so pointers taken from an earlier model
    // must not be used afterwards. The addresses matter to the tests below, since the global
    // numbers of class signals are derived from them.
    void build(bool withStation)
    {
        model = std::make_unique<qorConfiguration>(false, false);
        a = model->addController(node(3, "A", "RV7", 1), kOriginWorkbook);
        b = model->addController(node(4, "B", "RV7", 3), kOriginWorkbook);
        if (withStation)
            station = model->addController(node(5, "ARM", "КЛН_ВС", 80), kOriginWorkbook);
        ASSERT_TRUE(a && b);
    }
    // A Signals row of node `nodeId`; a null class leaves the class cell out.
    _mapColumnPCell& signalWithClass(int number, const char* nodeId, const char* type, const char* classTag,
                                     Variant value, bool sound = true)
    {
        // Each row is allocated separately, so the returned reference stays valid when the vector
        // grows, and a test can look at the row again later through `rows`.
        _mapColumnPCell& r = *rows.emplace_back(std::make_unique<_mapColumnPCell>(number, "Signals"));
        r.setValue("#node_id", std::string(nodeId));
        r.setValue("#signal_type", std::string(type));
        r.setValue(classTag, value);
        if (sound)
            r.setValue("#sound", 1);
        return r;
    }
    // One line per class that has nodes, such as "2: A ARM B". The nodes appear in the order the
    // register keeps them, which is by id and not by arrival.
    std::vector<std::string> classNodes() const
    {
        std::vector<std::string> lines;
        for (const auto& [number, nodes] : model->m_alarms.m_classNodes) {
            std::string line = std::to_string(number) + ":";
            for (const std::string& id : nodes)
                line += " " + id;
            lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<qorConfiguration> model;
    qorController* a = nullptr;
    qorController* b = nullptr;
    qorController* station = nullptr;
    std::vector<std::unique_ptr<_mapColumnPCell>> rows;
};

TEST_F(AlarmClasses, ASignalsClassIsANumberOrADescribedAlarm)
{
    struct Case {
        bool withStation;
        const char* type;
        const char* classTag;
        const char* value;
        bool sound;
        int limits;             // analog limits given (of four)
        const char* classAfter; // the class cell afterwards; null: removed
        const char* classNodes; // the class register afterwards
        std::vector<std::string> errors;
    };
    // Without a station only a number from 1 to 5 passes, and even the described "Дым" is refused;
    // with one, "Дым" becomes its number 2 and an unknown name gets a message of its own. A
    // discrete signal without sound is reported but keeps its class and joins the register. An
    // analog one needs no sound but all four limits: with three it loses the class cell.
    const Case cases[] = {
        {false, "BI", "#alarmclass", "3", true, 0, "3", "3: A", {}},
        {false,
         "BI",
         "#alarmclass",
         "0",
         true,
         0,
         nullptr,
         "",
         {"Не описанный Класс тревоги может быть только числом от '1' до '5'.  <0>"}},
        {false,
         "BI",
         "#alarmclass",
         "6",
         true,
         0,
         nullptr,
         "",
         {"Не описанный Класс тревоги может быть только числом от '1' до '5'.  <6>"}},
        {false,
         "BI",
         "#alarmclass",
         "3",
         false,
         0,
         "3",
         "3: A",
         {"АПТС:  Для 'Класса тревоги' не заполнено поле \"Аварийная сигнализация\"."}},
        {true, "BI", "#alarmclass", "Дым", true, 0, "2", "2: A", {}},
        {false,
         "BI",
         "#alarmclass",
         "Дым",
         true,
         0,
         nullptr,
         "",
         {"Не описанный Класс тревоги может быть только числом от '1' до '5'.  <Дым>"}},
        {true, "BI", "#alarmclass", "Гроза", true, 0, nullptr, "", {"АПТС:  Неизвестный класс Тревоги  <Гроза>."}},
        {true,
         "AI",
         "#analog_alarmclass",
         "2",
         false,
         3,
         nullptr,
         "",
         {"Аналог:  Не заполненны Аварийные и/или Предупредительные \"Границы\"."}},
        {true, "AI", "#analog_alarmclass", "2", false, 4, "2", "2: A", {}},
    };
    // Every case has its own row number, so the errors looked up for one case can't include those
    // of another.
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        build(c.withStation);
        for (const char* id : {"Пожар", "Дым"}) {
            _mapColumnPCell alarm(2, "Alarms");
            alarm.setValue("#class_alarm_id", std::string(id));
            // The size is read before the alarm is added, so "Пожар" becomes 1 and "Дым" becomes
            // 2.
            alarm.setValue(special::signal_alarmnumber->name,
                           static_cast<int>(model->m_alarms.m_alarmsById.size() + 1));
            // The alarm goes straight into the register, not through the model's addAlarm(), so
            // these rows need neither a node nor an output module. Both alarms are present in
            // every case, which leaves the station as the only difference between the two "Дым"
            // cases.
            model->m_alarms.addAlarm(alarm);
        }
        _mapColumnPCell& r = signalWithClass(number, "A", c.type, c.classTag, std::string(c.value), c.sound);
        const char* limits[] = {"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"};
        // Limits are filled from the front, so a count of 3 leaves out "#upper_aver". The first
        // value is 0 and still counts as filled, as the case with four limits shows.
        for (int i = 0; i < c.limits; ++i)
            r.setValue(limits[i], 10 * i);
        model->m_alarms.checkSignalAlarmClass(r, *model);
        EXPECT_EQ(rowErrors(number, "Signals"), c.errors);
        // The presence of the cell is tested first, so a removed cell isn't confused with one that
        // holds an empty text.
        EXPECT_EQ(r.count(c.classTag) ? r.getText(c.classTag) : std::string("(removed)"),
                  c.classAfter ? c.classAfter : "(removed)");
        // An empty text in the case stands for no classes at all, not for one blank line.
        const std::vector<std::string> expected =
            *c.classNodes ? std::vector<std::string>{c.classNodes} : std::vector<std::string>{};
        EXPECT_EQ(classNodes(), expected);
        ++number;
    }
}

TEST_F(AlarmClasses, ANodeJoinsAClassOnce)
{
    // B joins class 1 twice and before A, yet the register lists each node once and A first.
    // rows[2] is the row of node A: a class given as a bare number also fills "#class_alarm_id"
    // with that number.
    build(false);
    for (int number : {10, 11})
        model->m_alarms.checkSignalAlarmClass(signalWithClass(number, "B", "BI", "#alarmclass", 1), *model);
    model->m_alarms.checkSignalAlarmClass(signalWithClass(12, "A", "BI", "#alarmclass", 1), *model);
    EXPECT_EQ(classNodes(), std::vector<std::string>{"1: A B"});
    EXPECT_EQ(rows[2]->getText("#class_alarm_id"), "1");
}

// The class signal's global number fits (address - 1) * 1050 + 2 + class. For class 2, node A at
// address 1 gets 0 + 4 = 4 and node B at address 3 gets 2100 + 4 = 2104.
TEST_F(AlarmClasses, WithoutAStationEachNodeOnlyGetsItsClassSignals)
{
    build(false);
    for (const auto& [number, id] : {std::pair{10, "A"}, std::pair{11, "B"}})
        model->m_alarms.checkSignalAlarmClass(signalWithClass(number, id, "BI", "#alarmclass", 2), *model);
    model->addAlarmSignals();
    EXPECT_EQ(registertest::registeredDiscrets(*a), std::vector<std::string>{"4 | A = Тревога - '2'"});
    EXPECT_EQ(registertest::registeredDiscrets(*b), std::vector<std::string>{"2104 | B = Тревога - '2'"});
    // The model has a station object even when none was described. It must stay empty here: no
    // signals, catalogue entries or alarm rows.
    qorController& stub = *model->m_operatorStation;
    EXPECT_TRUE(registertest::registeredDiscrets(stub).empty());
    EXPECT_TRUE(registertest::catalogueEntries(stub).empty());
    EXPECT_TRUE(registertest::tableDump(stub, tables::NORIK_Alarms, {"#alarmclass"}).empty());
}

// The station gets one row per class in use. Class 2 has no described alarm, yet it gets signal
// 99802 just as the described class 1 gets 99801. The last column is a single cell that joins the
// class signals of the member nodes with " | ", so class 2 reads "4 | 82954 | 2104"; ARM at
// address 80 gives 79 * 1050 + 4 = 82954.
TEST_F(AlarmClasses, AStationSoundsEveryClassOverAllItsNodes)
{
    build(true);
    model->addAlarm(alarmRow(3, "ARM", "Пожар")); // no output line on the station: a class, not a signal
    model->m_alarms.checkSignalAlarmClass(signalWithClass(10, "A", "BI", "#alarmclass", std::string("Пожар")), *model);
    model->m_alarms.checkSignalAlarmClass(signalWithClass(11, "B", "BI", "#alarmclass", 2), *model);
    model->m_alarms.checkSignalAlarmClass(signalWithClass(12, "A", "BI", "#alarmclass", 2), *model);
    model->m_alarms.checkSignalAlarmClass(signalWithClass(13, "ARM", "BI", "#alarmclass", 2), *model);
    // The class signals are made from the nodes gathered by checkSignalAlarmClass(), so this call
    // has to follow the last signal row.
    model->addAlarmSignals();

    // A described class is named by its id, 'Пожар', and one known only by number by that number,
    // '2'.
    EXPECT_EQ(registertest::registeredDiscrets(*a),
              (std::vector<std::string>{"3 | A = Тревога - 'Пожар'", "4 | A = Тревога - '2'"}));
    EXPECT_EQ(registertest::registeredDiscrets(*b), std::vector<std::string>{"2104 | B = Тревога - '2'"});
    // Class 2 in the order of node ids: A, ARM, B; the station's own class signal is no catalogue entry.
    EXPECT_EQ(
        registertest::tableDump(
            *station, tables::NORIK_Alarms,
            {"#alarmclass", "#signal_globalnum", "#signal_name", special::signal_alarmExpression->name}),
        (std::vector<std::string>{"1 | 99801 | Тревога = Пожар | 3", "2 | 99802 | Тревога = 2 | 4 | 82954 | 2104"}));
    // The counts are compared with exactly 1, so a signal of another node that was entered twice
    // would fail as surely as a missing one.
    const std::vector<std::string> entries = registertest::catalogueEntries(*station);
    for (const char* entry : {"517:3", "517:4", "517:2104"})
        EXPECT_EQ(std::count(entries.begin(), entries.end(), entry), 1) << entry;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "517:82954"), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "265:99990"), 2); // one list per publishing node
    const std::vector<std::string> stationSignals = registertest::registeredDiscrets(*station);
    // The acknowledge signal exists once on the station, although both A and B have a list that
    // mentions it.
    EXPECT_EQ(std::count(stationSignals.begin(), stationSignals.end(), "99990 | Квитировать тревоги"), 1);
    EXPECT_EQ(std::count(stationSignals.begin(), stationSignals.end(), "99802 | Тревога = 2"), 1);
    EXPECT_EQ(std::count(stationSignals.begin(), stationSignals.end(), "82954 | ARM = Тревога - '2'"), 1);
}

} // namespace
