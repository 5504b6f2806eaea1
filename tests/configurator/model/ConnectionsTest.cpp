// Connections (feeders) of the Equipments sheet: which rows are refused and why, where a refused row still stays
// registered, names within a substation part, the generated discrete of a described operator station, and the
// connection a signal row names.
#include "ModelTestSupport.h"
#include "RegisterTestSupport.h"

#include "kernel/ModelState.h"
#include "model/RowTags.h"

#include <algorithm>

#include <memory>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// A node whose discrete handler files nothing: these tests look at the model's checks only.
class QuietController : public qorController {
public:
    using qorController::qorController;
    // Leaves the row as it came, so the cells a test reads after addSignal were not altered by the
    // node's handler.
    void addDiscret(_mapColumnPCell&, bool) override {}
};

// Feeds rows to a fresh model and compares three things: the errors noted for a sheet row, the
// list of accepted rows, and the registers by id and by name. A row may be missing from the list
// and still be found in a register, so the tests look at each separately.
class Connections : public ModelTest {
protected:
    // Replaces any earlier model, so calling it again within a test gives empty registers.
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
    }
    // Clears the settings, so that a test which switches the MES setting on does not hand it to
    // the next one. The model stays until the next SetUp or the end of the fixture.
    void TearDown() override
    {
        settingsWord = 0;
        ModelTest::TearDown();
    }

    // An Equipments row; a null text leaves its cell out, id 0 leaves the id out.
    static _mapColumnPCell equipment(int number, int id, const char* name, const char* subst = nullptr)
    {
        // The number is the sheet row under which errors are noted, so rows within one model need
        // different numbers for errors() to tell them apart.
        _mapColumnPCell r(number, "Equipments");
        if (id)
            r.setValue("#equipment_id", id);
        // The pointer is tested, not the text: an empty string would still set the cell, with
        // nothing in it.
        if (name)
            r.setValue("#equipment_disp_name", std::string(name));
        if (subst)
            r.setValue("#equipment_subst", std::string(subst));
        return r;
    }
    static std::vector<std::string> errors(int number) { return rowErrors(number, "Equipments"); }
    // The sheet rows of the accepted connections, in order.
    std::vector<int> accepted() const
    {
        std::vector<int> numbers;
        for (const _mapColumnPCell& r : model->m_connectionRows)
            numbers.push_back(r.m_nRow);
        return numbers;
    }

    std::unique_ptr<qorConfiguration> model;
};

// Later rows depend on earlier ones: row 6 repeats the missing id of row 5, and row 8 repeats the
// name of row 3. Id 999 is the highest accepted, 1000 is refused.
TEST_F(Connections, EachRowIsCheckedAndRegisteredUnderIdAndName)
{
    struct Case {
        _mapColumnPCell row;
        std::vector<std::string> errors;
    };
    // A missing id counts as 0, so the first such row is only reported, while the second also
    // clashes with it. Forbidden characters or a missing name are reported without refusing the
    // row. The expected lists also fix the order of the messages.
    const Case cases[] = {
        {equipment(3, 999, "Ф-1"), {}},
        {equipment(4, 1000, " Ф-2 "), {"\"ID присоединения\" не может быть больше <999>."}},
        {equipment(5, 0, "Ф-3"), {"Не задано  \"ID присоединения\"."}},
        {equipment(6, 0, "Ф-4"), {"Не задано  \"ID присоединения\".", "\"ID присоединения\"  <0>  уже используется."}},
        {equipment(7, 12, "A#:B"),
         {"\"Дисп. наимен. присоединения\" не должно содержать символ  <#>",
          "\"Дисп. наимен. присоединения\" не должно содержать символ  <:>"}},
        {equipment(8, 13, "Ф-1"),
         {"Данное \"Дисп. наимен. присоед.\"  <Ф-1>  уже используется для  'ID присоед.'  <999>."}},
        {equipment(9, 14, nullptr), {"Не задано  \"Дисп. наимен. присоед.\"."}},
    };
    for (const Case& c : cases) {
        model->addConnection(c.row);
        EXPECT_EQ(errors(c.row.m_nRow), c.errors) << c.row.m_nRow;
    }
    // The limit and the repeated keys withhold a row from the accepted list, not from the other register.
    EXPECT_EQ(accepted(), (std::vector<int>{3, 5, 7, 9}));
    // Id 1000 and id 13 are registered although their rows were refused.
    for (const char* id : {"999", "1000", "0", "12", "13", "14"})
        EXPECT_TRUE(hasRowKey(model->m_connections, id)) << id;
    // Of the two rows without an id the first keeps the key, so row 6 has not replaced row 5.
    EXPECT_EQ(model->m_connections.at("0").m_nRow, 5);
    // The blanks around " Ф-2 " are gone in the key, and a row without a name is filed under the
    // empty text.
    for (const char* name : {"Ф-1", "Ф-2", "Ф-3", "Ф-4", "A#:B", ""})
        EXPECT_TRUE(hasRowKey(model->m_connectionsByName, name)) << name;
    EXPECT_EQ(model->m_connectionsByName.at("Ф-1").m_nRow, 3);
}

// Both rounds add the same two rows, so the setting alone decides. Without it the second "Ввод" is
// a repeated name and is refused; with it the part is put before the name and both are accepted.
TEST_F(Connections, SubstationPartsKeepNamesApartOnlyInMesProjects)
{
    for (const bool mes : {false, true}) {
        // The calls by hand come in addition to the framework's own. The second round expects no
        // error for row 4, where the first round left one, so it has to start clean.
        SetUp();
        // Must follow SetUp and precede the rows, because the name key is formed as each row is
        // added.
        settingsWord = mes ? kSettingMesProject : 0;
        model->addConnection(equipment(3, 1, "Ввод", "ПС-1"));
        model->addConnection(equipment(4, 2, "Ввод", "ПС-2"));
        EXPECT_EQ(errors(4).empty(), mes);
        EXPECT_EQ(hasRowKey(model->m_connectionsByName, "ПС-2\\Ввод"), mes);
        EXPECT_EQ(accepted().size(), mes ? 2u : 1u);
        TearDown();
    }
}

// Connection 11 comes before the station and gets no discrete, not even afterwards. Connection 12
// comes after it and gets number 98012, its id behind 98.
TEST_F(Connections, ADescribedOperatorStationGetsOneDiscretePerConnection)
{
    model->addConnection(equipment(3, 11, "До станции"));
    // Even before a station is described the pointer leads to a controller that can be asked for
    // its discretes.
    EXPECT_TRUE(registertest::registeredDiscrets(*model->m_operatorStation).empty());

    qorController* station = model->addController(node(4, "ARM", "КЛН_ВС", 80), kOriginWorkbook);
    ASSERT_EQ(model->m_operatorStation, station);
    // Set only now, so the discrete of connection 12 carries its substation part in the name.
    settingsWord = kSettingMesProject;
    model->addConnection(equipment(5, 12, "Ввод 1", "ПС-1"));

    EXPECT_EQ(registertest::registeredDiscrets(*station), std::vector<std::string>{"98012 | ПС-1\\Ввод 1"});
    EXPECT_EQ(registertest::configObjects(*model), std::vector<std::string>{"98012 ConnFeederRename"});
    const auto entries = registertest::catalogueEntries(*model->m_defaultController);
    // The default controller's catalogue may hold other entries too, so only these two are
    // counted: one for connection 12, none for 11.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "521:98012"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "521:98011"), 0);
}

// The signal rows name their connection by id and must repeat its dispatcher name.
TEST_F(Connections, ASignalRowTakesItsConnectionsDispatcherName)
{
    model->addConnection(equipment(3, 5, "Ввод"));
    _mapColumnPCell nodeRow = node(4, "КП1", "RV7", 1);
    // Entered in both registers by hand, because addController would create a node of its own
    // choosing instead of the quiet one. The keys must agree with the row: id "КП1" and address 1.
    qorController* kp = new QuietController(model.get(), &nodeRow, kOriginWorkbook);
    model->m_controllersById["КП1"] = kp;
    model->m_controllersByAddress[1] = kp;

    struct Case {
        const char* id;
        const char* dispName;
        std::string dispAfter;
        std::vector<std::string> errors;
    };
    // The name is compared with its letter case, so "ввод" is an error for "Ввод". A wrong or
    // missing name is reported and also replaced by the registered one. With an unknown id the
    // cell stays as it was, and without an id nothing is checked.
    const Case cases[] = {
        {"5", "Ввод", "Ввод", {}},
        {"5", nullptr, "Ввод", {"Для 'ID присоед.'  (5)  указано неверное \"Дисп. наимен. присоединения\"  =   <>."}},
        {"5",
         "ввод",
         "Ввод",
         {"Для 'ID присоед.'  (5)  указано неверное \"Дисп. наимен. присоединения\"  =   <ввод>."}},
        {"6", "Ввод", "Ввод", {"Присоединения с \"ID\"  <6>  не существует."}},
        {nullptr, nullptr, "", {}},
    };
    // Holding the rows by pointer keeps each at a fixed address while the vector grows, so
    // references given to addSignal stay valid through the test.
    std::vector<std::unique_ptr<_mapColumnPCell>> rows;
    int number = 10;
    for (const Case& c : cases) {
        auto& r = *rows.emplace_back(std::make_unique<_mapColumnPCell>(number, "Signals"));
        r.setValue("#node_id", std::string("КП1"));
        r.setValue("#signal_type", std::string("BI"));
        // One number serves as sheet row, global number and part of the name, so the signals, 10
        // to 14, do not clash with each other.
        r.setValue("#signal_globalnum", number);
        r.setValue("#signal_name", "С" + std::to_string(number));
        if (c.id)
            r.setValue("#equipment_id", std::string(c.id));
        if (c.dispName)
            r.setValue("#signal_disp_name", std::string(c.dispName));
        model->addSignal(r);
        // Only the connection checks are looked at here.
        std::vector<std::string> errors;
        for (const std::string& e : rowErrors(number, "Signals")) {
            // Two spellings are needed because find respects letter case: the message about an
            // unknown id begins with a capital letter.
            if (e.find("присоед") != std::string::npos || e.find("Присоедин") != std::string::npos)
                errors.push_back(e);
        }
        EXPECT_EQ(errors, c.errors) << number;
        EXPECT_EQ(r.getText("#signal_disp_name"), c.dispAfter) << number;
        ++number;
    }
}

} // namespace
