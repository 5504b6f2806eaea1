// The signal registry and the controller's signal-row dispatch: which rows the model refuses and why, the runtime
// numbers of a registered row, the name and channel registers, and which handler each kind of row reaches.
#include "ModelTestSupport.h"
#include "vocabulary/SpecialTags.h"

#include <memory>
#include <tuple>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// A controller that records which signal handler each row reaches and the row's type at that moment.
class RecordingController : public qorController {
public:
    using qorController::qorController;

    void addDiscret(_mapColumnPCell& row, bool derived) override
    {
        calls.push_back(std::string(derived ? "addDiscret(derived) " : "addDiscret ") + row.getText("#signal_type"));
    }
    void addAnalog(_mapColumnPCell& row) override { calls.push_back("addAnalog " + row.getText("#signal_type")); }
    void addManualDiscret(_mapColumnPCell& row) override
    {
        calls.push_back("addManualDiscret " + row.getText("#signal_type"));
    }
    void addManualAnalog(_mapColumnPCell& row) override
    {
        calls.push_back("addManualAnalog " + row.getText("#signal_type"));
    }

    std::vector<std::string> calls;
};

class SignalRegistry : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        nodeRow = node(5, "КП1", "RV7", 1);
        recorder = new RecordingController(model.get(), &nodeRow, kOriginWorkbook);
        model->m_controllersById["КП1"] = recorder; // the model owns and deletes it
        model->m_controllersByAddress[1] = recorder;
    }

    // A Signals-sheet row as the reader gives it: the columns read with their source text keep that too.
    static std::unique_ptr<_mapColumnPCell> signal(int number,
                                                   std::initializer_list<std::pair<const char*, Variant>> cells)
    {
        auto r = std::make_unique<_mapColumnPCell>(number, "Signals");
        for (const auto& [tag, value] : cells) {
            r->setValue(tag, value);
            const std::string name = tag;
            if (name == "#signal_globalnum" || name == "#module_channel" || name == "#signal_type" ||
                name == "#signal_name")
                r->setValue("src_" + name, value);
        }
        return r;
    }
    // Hands the row to the model and keeps it alive, as the reader keeps its rows until the run ends.
    _mapColumnPCell& add(std::unique_ptr<_mapColumnPCell> r)
    {
        rows.push_back(std::move(r));
        model->addSignal(*rows.back());
        return *rows.back();
    }

    std::unique_ptr<qorConfiguration> model;
    _mapColumnPCell nodeRow;
    RecordingController* recorder = nullptr;
    std::vector<std::unique_ptr<_mapColumnPCell>> rows;
};

TEST_F(SignalRegistry, ASheetNumberGivesTheMainStateOfItsRuntimeBlock)
{
    for (const auto& [x, runtime, base] :
         {std::tuple{1, "100041", "41"}, std::tuple{2, "100091", "91"}, std::tuple{3, "100141", "141"}}) {
        SCOPED_TRACE(x);
        const _mapColumnPCell& r = add(signal(
            10 + x, {{"#node_id", "КП1"}, {"#signal_globalnum", x}, {"#signal_type", "BI"}, {"#signal_name", "S"}}));
        EXPECT_EQ(r.getText("#signal_globalnum"), runtime);
        EXPECT_EQ(r.getText("#signalglobalnum_base"), runtime);
        EXPECT_EQ(r.getText("#signalglobalnum_base_a"), base);
        // The registry keeps the sheet's number and the very row the reader handed over.
        EXPECT_EQ(model->getSignalData(x).row, &r);
        EXPECT_EQ(model->getSignalData(x).controller, recorder);
    }
    EXPECT_EQ(model->getSignalData(4).row, nullptr);
    EXPECT_EQ(model->getSignalData(4).controller, nullptr);

    // A row the controller built itself keeps its numbers.
    auto derived = signal(20, {{"#signal_globalnum", 100091}, {"#signal_type", "BI"}});
    EXPECT_TRUE(recorder->addSignalRow(*derived, true));
    EXPECT_EQ(derived->getText("#signal_globalnum"), "100091");
    EXPECT_EQ(derived->count("#signalglobalnum_base"), 0u);
}

TEST_F(SignalRegistry, RefusedRowsSayWhyAndHoldNoNumber)
{
    add(signal(10, {{"#node_id", "КП1"}, {"#signal_globalnum", 7}, {"#signal_type", "BI"}, {"#signal_name", "A"}}));
    add(signal(11, {{"#node_id", "КП1"}, {"#signal_globalnum", 50000}, {"#signal_type", "AI"}, {"#signal_name", "B"}}));
    ASSERT_TRUE(rowErrors(10, "Signals").empty());
    ASSERT_TRUE(rowErrors(11, "Signals").empty());

    struct Case {
        std::unique_ptr<_mapColumnPCell> row;
        std::vector<std::string> errors;
        int number; // the number that must not be registered by this row (0: none to check)
    };
    Case cases[] = {
        {signal(20, {{"#node_id", "КП9"}, {"#signal_globalnum", 8}}),
         {"Не найден контроллер с 'Идентификатором узла'  <КП9>."},
         8},
        {signal(21, {{"#signal_globalnum", 8}}), {"Не задан 'Идентификатор узла'."}, 8},
        {signal(22, {{"#node_id", "КП1"}, {"#signal_type", "BI"}}), {"Не задан 'Глобальный Номер Сигнала'."}, 0},
        {signal(23, {{"#node_id", "КП1"}, {"#signal_globalnum", 0}, {"#signal_type", "BI"}}),
         {" 'Глобальный Номер' сигнала <0> не может быть меньше <1>."},
         0},
        {signal(24, {{"#node_id", "КП1"}, {"#signal_globalnum", -3}, {"#signal_type", "BI"}}),
         {" 'Глобальный Номер' сигнала <-3> не может быть меньше <1>."},
         -3},
        {signal(25, {{"#node_id", "КП1"}, {"#signal_globalnum", "ТС"}, {"#signal_type", "BI"}}),
         {"Некорректное число = <ТС>.", " 'Глобальный Номер' сигнала <0> не может быть меньше <1>."},
         0},
        {signal(26, {{"#node_id", "КП1"}, {"#signal_globalnum", 50001}, {"#signal_type", "BI"}}),
         {" 'Глобальный Номер' сигнала <50001> не может быть больше <50000>."},
         50001},
        {signal(27, {{"#node_id", "КП1"}, {"#signal_globalnum", 7}, {"#signal_type", "BI"}, {"#signal_name", "C"}}),
         {"Сигнал с 'Глобальным Номером' <7> уже существует."},
         0},
        // A manual row without a type, and one with a type that is neither discrete nor analog.
        {signal(28, {{"#node_id", "КП1"}, {"#signal_globalnum", 9}, {"#signal_name", "D"}}),
         {"Сигнал \"Ручного ведения\" может быть сформирован только как Дискрет или Аналог."},
         9},
        {signal(29, {{"#node_id", "КП1"}, {"#signal_globalnum", 10}, {"#signal_type", "XI"}, {"#signal_name", "E"}}),
         {"Сигнал \"Ручного ведения\" может быть сформирован только как Дискрет или Аналог."},
         10},
        // A row on a module without a type.
        {signal(30, {{"#node_id", "КП1"},
                     {"#signal_globalnum", 11},
                     {"#magistral", "A"},
                     {"#module_type", "VEK16"},
                     {"#module_num", 3},
                     {"#signal_name", "F"}}),
         {"На Контроллере <КП1> не найдена Магистраль <A>.", "Не задан 'Тип Сигнала'."},
         11},
        {signal(31, {{"#node_id", "КП1"},
                     {"#signal_globalnum", 12},
                     {"#magistral", "A"},
                     {"#module_num", 3},
                     {"#signal_name", "H"}}),
         {"Не задан 'Тип Модуля'."},
         12},
    };
    for (Case& c : cases) {
        const int number = c.row->m_nRow;
        SCOPED_TRACE(number);
        const std::size_t before = recorder->calls.size();
        add(std::move(c.row));
        EXPECT_EQ(rowErrors(number, "Signals"), c.errors);
        EXPECT_EQ(recorder->calls.size(), before); // no handler saw the row
        if (c.number != 0) {
            EXPECT_EQ(model->getSignalData(c.number).row, nullptr);
        }
    }
    // The first holder keeps its number; a number the node refused is free again for a later row.
    EXPECT_EQ(model->getSignalData(7).row->m_nRow, 10);
    EXPECT_EQ(model->getSignalData(50000).row->m_nRow, 11);
    add(signal(40, {{"#node_id", "КП1"}, {"#signal_globalnum", 9}, {"#signal_type", "BI"}, {"#signal_name", "G"}}));
    EXPECT_TRUE(rowErrors(40, "Signals").empty());
    EXPECT_EQ(model->getSignalData(9).row->m_nRow, 40);
}

TEST_F(SignalRegistry, NamesClashWithinTheirFeederOrAmongTheUnnamedOnes)
{
    // The feeders Q1 (id 1) and Q2 (id 2): a row with a dispatcher name names its feeder by id.
    for (const auto& [id, name] : {std::pair{1, "Q1"}, std::pair{2, "Q2"}}) {
        _mapColumnPCell feeder(id + 2, "Equipments");
        feeder.setValue("#equipment_id", id);
        feeder.setValue("#equipment_disp_name", std::string(name));
        model->addConnection(feeder);
    }
    const auto named = [&](int number, int x, const char* module, const char* name, const char* disp) {
        auto r = signal(number, {{"#node_id", "КП1"}, {"#signal_globalnum", x}, {"#signal_type", "BI"}});
        if (*module)
            r->setValue("#module_short_name", std::string(module));
        if (*name)
            r->setValue("#signal_name", std::string(name));
        if (*disp) {
            r->setValue("#signal_disp_name", std::string(disp));
            r->setValue("#equipment_id", std::string(disp).substr(1));
        }
        add(std::move(r));
        return rowErrors(number, "Signals");
    };
    EXPECT_TRUE(named(10, 1, "M", "A", "").empty());
    EXPECT_EQ(named(11, 2, "M", "A", ""),
              std::vector<std::string>{" 'Наим. сигнала'  <M\\A>  (c пустым 'ID присоед.') уже используется в  <1>  "
                                       "сигнале."});
    EXPECT_TRUE(named(12, 3, "", "A", "").empty()); // "A" is not "M\A"
    EXPECT_TRUE(named(13, 4, "M", "A", "Q1").empty());
    EXPECT_TRUE(named(14, 5, "M", "A", "Q2").empty());
    EXPECT_EQ(named(15, 6, "M", "A", "Q1"),
              std::vector<std::string>{" 'Наим. сигнала'  <M\\A>  для  \"ID присоед.\"  <Q1>  уже использовано в  "
                                       "<4>  сигнале."});
    EXPECT_EQ(named(16, 7, "", "", ""), std::vector<std::string>{"Не задано 'Наименование сигнала'."});
    // Clashing names are reported, not refused: both rows are registered.
    EXPECT_NE(model->getSignalData(2).row, nullptr);
    EXPECT_NE(model->getSignalData(6).row, nullptr);
}

TEST_F(SignalRegistry, AnAnalogWithLimitsNeedsAnAlarmClass)
{
    using Cells = std::vector<const char*>;
    const struct {
        Cells limits;
        bool alarmClass;
        std::vector<std::string> errors;
    } cases[] = {
        {{}, false, {}},
        {{"#lower_aver", "#upper_aver"},
         false,
         {"Аналог:  Не заполненны Аварийные и/или Предупредительные \"Границы\".",
          "Аналог:  Не задан \"Класс тревоги\"."}},
        {{"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"}, false, {"Аналог:  Не задан \"Класс тревоги\"."}},
        // With a class the limits are checked by the class: all four are needed.
        {{"#lower_aver", "#upper_aver"},
         true,
         {"Аналог:  Не заполненны Аварийные и/или Предупредительные \"Границы\"."}},
        {{"#lower_aver", "#lower_warn", "#upper_warn", "#upper_aver"}, true, {}},
    };
    int number = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(number);
        auto r =
            signal(number,
                   {{"#node_id", "КП1"}, {"#signal_globalnum", number}, {"#signal_type", "AI"}, {"#signal_name", "U"}});
        r->setValue("#signal_name", "U" + std::to_string(number));
        for (const char* tag : c.limits)
            r->setValue(tag, 5);
        if (c.alarmClass)
            r->setValue("#analog_alarmclass", 2);
        const _mapColumnPCell& added = add(std::move(r));
        EXPECT_EQ(rowErrors(number, "Signals"), c.errors);
        EXPECT_EQ(added.getText("#apts"), c.alarmClass ? "true" : "");
        ++number;
    }
}

TEST_F(SignalRegistry, AChannelReadTwiceIsReportedUnlessMarkedAsADuplicate)
{
    const auto use = [&](int number, const char* channel, bool derived, const char* duplicate = nullptr) {
        auto r = signal(number, {{"#node_id", "КП1"},
                                 {"#magistral", "A"},
                                 {"#module_num", 3},
                                 {"#signal_type", "BI"},
                                 {"#module_channel", channel},
                                 {"#signal_globalnum", number}});
        if (duplicate)
            r->setValue("#is_channel_duplicate", std::string(duplicate));
        model->checkChannelUse(*r, derived);
        return rowErrors(number, "Signals");
    };
    EXPECT_TRUE(use(10, "4", true).empty()); // the second channel of a double-point signal
    EXPECT_EQ(
        use(11, "4", false),
        std::vector<std::string>{" Канал модуля <4> уже используется в сигнале № <10> в качестве канала для \"DP\"."});
    EXPECT_TRUE(use(12, "5", false).empty());
    EXPECT_EQ(use(13, "5", true), std::vector<std::string>{"Уточняющий тип \"DP\":  Канал модуля <5> уже используется "
                                                           "в сигнале № <12> ."});
    EXPECT_TRUE(use(14, "5", false, "true").empty());
    EXPECT_EQ(use(15, "5", false, "TRUE").size(), 1u);
    EXPECT_TRUE(use(16, "2147483647", false).empty()); // no channel of its own
    EXPECT_TRUE(use(17, "2147483647", false).empty());
    EXPECT_EQ(model->m_channelUse.at("КП1_A_3_BI_4"), 10 | kDoublePointChannelFlag);
    EXPECT_EQ(model->m_channelUse.at("КП1_A_3_BI_5"), 12);
}

TEST_F(SignalRegistry, EachKindOfRowReachesItsHandler)
{
    const struct {
        std::vector<std::pair<const char*, Variant>> cells;
        bool accepted;
        std::vector<std::string> calls;
        std::vector<std::string> errors;
        bool manual;
    } cases[] = {
        // Kept by hand: no line, module type, address or channel.
        {{{"#signal_type", "BI"}}, true, {"addManualDiscret BI"}, {}, true},
        {{{"#signal_type", "AO"}}, true, {"addManualAnalog AO"}, {}, true},
        // The controller's own channel 2 needs no module and no device.
        {{{"#signal_type", "BI"}, {"#module_channel", 2}}, true, {"addDiscret BI"}, {}, false},
        // A channel that is not a number is no channel of the controller's own.
        {{{"#signal_type", "BI"}, {"#module_channel", "x1"}},
         false,
         {},
         {"Некорректное число = <x1>.", "Не задан 'Тип Модуля'."},
         false},
        // An output leaves the command part as an input; a row on a missing line still reaches its handler.
        {{{"#signal_type", "BO"}, {"#magistral", "B"}, {"#module_type", "VEK16"}, {"#module_num", 2}},
         true,
         {"addDiscret BI"},
         {"На Контроллере <КП1> не найдена Магистраль <B>."},
         false},
        {{{"#signal_type", "AO"}, {"#magistral", "B"}, {"#module_type", "VEK16"}, {"#module_num", 2}},
         true,
         {"addAnalog AI"},
         {"На Контроллере <КП1> не найдена Магистраль <B>."},
         false},
        {{{"#signal_type", "BI"}, {"#module_type", "VEK16"}, {"#module_num", 2}},
         false,
         {},
         {"Не задана  'Магистраль'  модуля."},
         false},
        {{{"#signal_type", "BI"}, {"#magistral", "B"}, {"#module_type", "VEK16"}},
         false,
         {},
         {"Не задан 'Адрес Модуля'."},
         false},
        // A generalized list is for manual rows; on a module row it is reported and the row goes on.
        {{{"#signal_type", "BI"}, {"#generalized_signal_list", "1|2"}}, true, {}, {}, false},
        {{{"#signal_type", "XX"}, {"#generalized_signal_list", "1|2"}},
         false,
         {},
         {"Неизвестный 'Тип Сигнала' <XX>."},
         false},
        {{{"#signal_type", "BI"}, {"#module_channel", 1}, {"#generalized_signal_list", "1|2"}},
         true,
         {"addDiscret BI"},
         {"Для списка \"Обобщенных сигналов\" нельзя заполнять чтение с Модуля."},
         false},
        // Panels: each name trimmed and upper-cased; an unknown one is reported and the next one tried.
        {{{"#signal_type", "BI"}, {"#dorvik", " p1 ,P2"}},
         true,
         {"addManualDiscret BI"},
         {"Дорвик <P1> не описанна для <КП1>.", "Дорвик <P2> не описанна для <КП1>."},
         true},
    };
    int number = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(number);
        auto r = signal(number, {{"#signal_globalnum", number}});
        for (const auto& [tag, value] : c.cells) {
            r->setValue(tag, value);
            if (std::string(tag) == "#module_channel")
                r->setValue("src_#module_channel", value);
        }
        recorder->calls.clear();
        EXPECT_EQ(recorder->addSignalRow(*r, false), c.accepted);
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_EQ(rowErrors(number, "Signals"), c.errors);
        EXPECT_EQ(r->getText(special::Signal_IsHandleSignal->name), c.manual ? "true" : "");
        ++number;
    }
}

TEST_F(SignalRegistry, RegisteredSignalsRaiseTheLimitsAndOnlyControllersPublish)
{
    for (const auto& [number, type] :
         {std::pair{100041, "BI"}, std::pair{100091, "BI"}, std::pair{100141, "BO"}, std::pair{100191, "AI"}}) {
        _mapColumnPCell r = row(1, {{"#signal_globalnum", number}, {"#signal_type", type}}, "Signals");
        recorder->registerPublishedSignal(r, true, true);
    }
    EXPECT_EQ(recorder->m_discretCountLimit, 100141);
    EXPECT_EQ(recorder->m_analogCountLimit, 100241);
    EXPECT_EQ(recorder->m_registeredDiscrets.size(), 2u);
    EXPECT_EQ(recorder->m_publishedSignals.size(), 4u);
    EXPECT_EQ(model->m_systemSignalRows.size(), 4u);

    // A plain KVR node registers the row but queues nothing.
    _mapColumnPCell kvrRow = node(6, "K", "KVR", 2);
    qorController kvr(model.get(), &kvrRow, kOriginWorkbook);
    _mapColumnPCell r = row(1, {{"#signal_globalnum", 100041}, {"#signal_type", "BI"}}, "Signals");
    kvr.registerPublishedSignal(r, true, true);
    EXPECT_EQ(kvr.m_registeredDiscrets.size(), 1u);
    EXPECT_TRUE(kvr.m_publishedSignals.empty());
    EXPECT_EQ(model->m_systemSignalRows.size(), 4u);
}

} // namespace
