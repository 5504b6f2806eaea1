// What the dictionaries document says of numbered objects and analog units, and the kept-back objects.
#include "ConfigurationFixture.h"

#include "TestSupport.h"

#include <utility>

using namespace pellimor;
using modeltest::ModelTest;

namespace {

class DictionaryObjects : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
    }

    // The outline lines of one list of the document ("Config" or "AnalogsConfig"), without the list's own line.
    std::vector<std::string> list(const std::string& name) const
    {
        const std::vector<std::string> lines = modeltest::outline(modeltest::dictionariesDocument(*model));
        std::vector<std::string> items;
        bool inside = false;
        for (const std::string& line : lines) {
            if (line.rfind("  ", 0) == 0 && line[2] != ' ')
                inside = line == "  " + name;
            else if (inside)
                items.push_back(line.substr(4));
        }
        return items;
    }

    std::unique_ptr<qorConfiguration> model;
};

// Attributes follow in the order they are set: the alarm class before the prefix pair.
TEST_F(DictionaryObjects, ObjectsNameTheirDictionaryAndSubstitutionObjectsTheirPrefix)
{
    model->addDictionaryObject(100051, "CmdResult", 0, false, "");
    model->addDictionaryObject(100001, "Command", 0, false, "A1");
    model->addDictionaryObject(100050, "BlockReason", 0, false, "");
    model->addDictionaryObject(51, "GeneralStateD", 0, false, "");
    model->addDictionaryObject(100000, "WorkMode", 0, false, "");
    EXPECT_EQ(list("Config"), (std::vector<std::string>{
                                  "CfgParam No=100051 dictId=CmdResult prefix=Замещение:  prefix_mask=0x20",
                                  "CfgParam No=100001 dictId=Command alarmClass=A1 prefix=Замещение:  prefix_mask=0x20",
                                  "CfgParam No=100050 dictId=BlockReason",
                                  "CfgParam No=51 dictId=GeneralStateD",
                                  "CfgParam No=100000 dictId=WorkMode",
                              }));
}

TEST_F(DictionaryObjects, KeptBackObjectsAreWrittenOnlyForRegisteredSources)
{
    _mapColumnPCell source(12, "Signals");
    source.setValue("#signal_type", std::string("BI"));
    model->m_signals[300] = {nullptr, &source};
    model->addDictionaryObject(101, "CmdResult", 300, true, "K");
    model->addDictionaryObject(102, "Command", 301, true, "");
    model->addDictionaryObject(151, "BlockReason", 300, true, "");
    EXPECT_TRUE(list("Config").empty());
    EXPECT_EQ(model->m_deferredObjects.size(), 3u);
    model->exportDeferredObjects();
    // The kept-back form tells substitution objects by the number's remainder alone.
    EXPECT_EQ(list("Config"), (std::vector<std::string>{
                                  "CfgParam No=101 dictId=CmdResult alarmClass=K prefix=Замещение:  prefix_mask=0x20",
                                  "CfgParam No=151 dictId=BlockReason prefix=Замещение:  prefix_mask=0x20",
                              }));
}

TEST_F(DictionaryObjects, OnlyAnalogInputsWithAUnitGetAUnitEntry)
{
    const auto analog = [](const char* type, const char* unit) {
        return row(20, {{"#signal_type", type}, {"#signalglobalnum_base_a", 1041}, {"#signal_unit", unit}}, "Signals");
    };
    model->addAnalogUnitEntry(analog("AI", "кВ"));
    model->addAnalogUnitEntry(analog("AO", "А"));
    model->addAnalogUnitEntry(analog("AI", ""));
    model->addAnalogUnitEntry(analog("BI", "В"));
    EXPECT_EQ(list("AnalogsConfig"), std::vector<std::string>{"AParam No=1001 units=кВ"});
}

// Objects and units are kept as records until the document is written; each list still takes its place with its
// first item, between the retranslation clients wherever they came, and the written file is the document a build
// would save whole.
TEST_F(DictionaryObjects, EachListIsWrittenWhereItsFirstItemCame)
{
    const struct {
        const char* steps; // o: an object, u: an analog unit, c: a retranslation client
        std::vector<std::string> lists;
    } cases[] = {
        {"ouc", {"Config 1", "AnalogsConfig 1", "ClientsList 1"}},
        {"uouo", {"AnalogsConfig 2", "Config 2"}},
        {"cuoo", {"ClientsList 1", "AnalogsConfig 1", "Config 2"}},
        {"ocuc", {"Config 1", "ClientsList 2", "AnalogsConfig 1"}},
        {"", {}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const auto play = [&] {
            model = std::make_unique<qorConfiguration>(false, false);
            int n = 0;
            for (const char step : std::string(c.steps)) {
                ++n;
                if (step == 'o')
                    model->addDictionaryObject(100000 + n, "Command", 0, false, "");
                else if (step == 'u')
                    model->addAnalogUnitEntry(
                        row(20, {{"#signal_type", "AI"}, {"#signalglobalnum_base_a", 1000 + n}, {"#signal_unit", "кВ"}},
                            "Signals"));
                else
                    model->m_dictionaries->get_ClientsList()->add()->set_id(n);
            }
        };
        play();
        model->saveDictionariesXml((dir / "dicts.xml").string());
        const std::string written = testsupport::readFile(dir / "dicts.xml");

        play();
        model->exportNorikObjects(TXMLItemOutlet::keep());
        EXPECT_EQ(written, modeltest::dictionariesDocument(*model));

        // Each list of the document element with the number of its items.
        std::vector<std::pair<std::string, int>> counted;
        for (const std::string& line : modeltest::outline(written)) {
            if (line.rfind("  ", 0) == 0 && line[2] != ' ')
                counted.emplace_back(line.substr(2, line.find(' ', 2) - 2), 0);
            else if (line.rfind("    ", 0) == 0 && line[4] != ' ')
                ++counted.back().second;
        }
        std::vector<std::string> lists;
        for (const auto& [name, items] : counted)
            lists.push_back(name + " " + std::to_string(items));
        ASSERT_GE(lists.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lists.begin(), lists.begin() + 3),
                  (std::vector<std::string>{"DictsList 20", "Connections 0", "NORIK_Objects 2"}));
        EXPECT_EQ(std::vector<std::string>(lists.begin() + 3, lists.end()), c.lists);
    }
}

TEST_F(DictionaryObjects, AGeneralizedSignalRecordsEachSourceOnce)
{
    model->addGeneralizedSignalUse(12, 40);
    model->addGeneralizedSignalUse(12, 40);
    model->addGeneralizedSignalUse(12, 41);
    model->addGeneralizedSignalUse(15, 40);
    EXPECT_EQ(model->m_generalizedUses, (std::map<std::int32_t, std::set<std::int32_t>>{{12, {40, 41}}, {15, {40}}}));
}

} // namespace
