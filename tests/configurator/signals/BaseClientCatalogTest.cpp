// The base-client catalogue: list numbering, capacity and overflow, the link discrete a first list to a linked node
// brings, and the entry of signals in both registration modes.
#include "SignalsFixture.h"

#include "kernel/Cfgbuginspector.h"

#include <algorithm>
#include <map>

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

const std::string& listNumberTag()
{
    return special::Baza_Klient_Spisok_nomerov->name;
}

class BaseClientCatalog : public CatalogTest {};

TEST_F(BaseClientCatalog, ListsAreNumberedInOrderOfTheirKeysAndNeverTake199)
{
    // 200 keys: list types 1 .. 200 of one publisher.
    std::vector<int> numbers;
    for (int type = 1; type <= 200; ++type) {
        _mapColumnPCell src = source(*publisher, std::to_string(type).c_str());
        numbers.push_back(client->appendBaseClientCatalogRecord(src, false));
        EXPECT_EQ(src.getText(listNumberTag()), std::to_string(numbers.back()));
    }
    std::vector<int> expected;
    for (int n = 1; n <= 198; ++n)
        expected.push_back(n);
    expected.push_back(200);
    expected.push_back(201);
    EXPECT_EQ(numbers, expected);

    // Each new key has its own list row, with its number and list type.
    const auto lists = rows(*client, tables::Base_Master_ListCatalog);
    ASSERT_EQ(lists.size(), 200u);
    EXPECT_EQ(lists[197].getText(listNumberTag()), "198");
    EXPECT_EQ(lists[198].getText(listNumberTag()), "200");
    EXPECT_EQ(lists[198].getText(special::base_master_listtype->name), "199");

    // A fresh copy for a key seen before finds its number again and adds no list row.
    _mapColumnPCell again = source(*publisher, "7");
    EXPECT_EQ(client->appendBaseClientCatalogRecord(again, false), 7);
    EXPECT_EQ(rows(*client, tables::Base_Master_ListCatalog).size(), 200u);
}

TEST_F(BaseClientCatalog, TheKeyTellsPublisherTypeSuffixApart)
{
    qorController* other = addNode(5, "КП13", "RV7", 13);
    _mapColumnPCell plain = source(*publisher, "517");
    _mapColumnPCell suffixed = source(*publisher, "517");
    suffixed.setValue(special::basemaster_typeextrasuffix->name, std::string("_diagnostics"));
    _mapColumnPCell otherType = source(*publisher, "773");
    _mapColumnPCell otherNode = source(*other, "517");
    EXPECT_EQ(client->appendBaseClientCatalogRecord(plain, false), 1);
    EXPECT_EQ(client->appendBaseClientCatalogRecord(suffixed, false), 2);
    EXPECT_EQ(client->appendBaseClientCatalogRecord(otherType, false), 3);
    EXPECT_EQ(client->appendBaseClientCatalogRecord(otherNode, false), 4);
    EXPECT_EQ(client->m_baseClientListNumbers.count("12_517__0"), 1u);
    EXPECT_EQ(client->m_baseClientListNumbers.count("12_517__diagnostics_0"), 1u);
    EXPECT_EQ(client->m_baseClientListNumbers.count("13_517__0"), 1u);
}

TEST_F(BaseClientCatalog, A418thSignalOpensAnOverflowListWithItsOwnListRow)
{
    // One source row reused for every signal, as the signal handlers do.
    _mapColumnPCell src = source(*publisher, "517");
    std::vector<int> lists;
    for (int i = 0; i < 418; ++i) {
        _mapColumnPCell s = signal(10 + i, "BI", 12000 + i);
        EXPECT_EQ(client->addToBaseClientCatalog(src, s, 0), 0) << i;
        lists.push_back(std::stoi(src.getText(listNumberTag())));
    }
    EXPECT_EQ(std::count(lists.begin(), lists.end(), 1), 417);
    EXPECT_EQ(lists.back(), 2);
    EXPECT_EQ(client->m_baseClientCatalog.at(1).size(), 417u);
    EXPECT_EQ(client->m_baseClientCatalog.at(2).size(), 1u);
    EXPECT_EQ(client->m_baseClientCatalog.at(2).begin()->first, 12417);
    EXPECT_EQ(client->m_baseClientListNumbers.at("12_517__1"), 2);

    const auto listRows = rows(*client, tables::Base_Master_ListCatalog);
    EXPECT_EQ(column(listRows, listNumberTag()), (std::vector<std::string>{"1", "2"}));

    // A fresh source row of the same key goes straight past the full list too.
    _mapColumnPCell fresh = source(*publisher, "517");
    EXPECT_EQ(client->appendBaseClientCatalogRecord(fresh, false), 2);
}

TEST_F(BaseClientCatalog, EachSignalGoesToThePublishersFirstListWithRoom)
{
    // Four lists of one publisher filled in turn; fresh source rows and one with a stored number of a full list
    // come in between and after, and every one lands on the first list with room.
    _mapColumnPCell src = source(*publisher, "517");
    std::map<int, int> perList;
    for (int i = 0; i < 3 * 417 + 5; ++i) {
        _mapColumnPCell s = signal(10 + i, "BI", 12000 + i);
        ASSERT_EQ(client->addToBaseClientCatalog(src, s, 0), 0) << i;
        ++perList[std::stoi(src.getText(listNumberTag()))];
        if (i == 417 + 3) {
            _mapColumnPCell fresh = source(*publisher, "517");
            EXPECT_EQ(client->appendBaseClientCatalogRecord(fresh, false), 2);
        }
    }
    EXPECT_EQ(perList, (std::map<int, int>{{1, 417}, {2, 417}, {3, 417}, {4, 5}}));
    for (const int stored : {0, 1, 3}) {
        _mapColumnPCell again = source(*publisher, "517");
        if (stored != 0)
            again.setValue(listNumberTag(), stored);
        EXPECT_EQ(client->appendBaseClientCatalogRecord(again, false), 4) << stored;
        EXPECT_EQ(again.getText(listNumberTag()), "4");
    }
    // Another suffix of the same publisher and type starts with a list of its own.
    _mapColumnPCell suffixed = source(*publisher, "517");
    suffixed.setValue(special::basemaster_typeextrasuffix->name, std::string("_diagnostics"));
    EXPECT_EQ(client->appendBaseClientCatalogRecord(suffixed, false), 5);
    EXPECT_EQ(column(rows(*client, tables::Base_Master_ListCatalog), listNumberTag()),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(BaseClientCatalog, AStoredListNumberIsKeptUnlessItsListIsFull)
{
    _mapColumnPCell src = source(*publisher, "517");
    src.setValue(listNumberTag(), 57);
    EXPECT_EQ(client->appendBaseClientCatalogRecord(src, false), 57);
    EXPECT_TRUE(client->m_baseClientListNumbers.empty());
    EXPECT_TRUE(rows(*client, tables::Base_Master_ListCatalog).empty());
}

TEST_F(BaseClientCatalog, AListNumberOutOfRangeIsReportedAndStillReceivesItsSignal)
{
    for (const int number : {4000, 0}) {
        SCOPED_TRACE(number);
        resetErrors(true);
        _mapColumnPCell src = source(*publisher, "517");
        src.setValue(listNumberTag(), number);
        _mapColumnPCell s = signal(20, "BI", 300);
        EXPECT_EQ(client->addToBaseClientCatalog(src, s, 0), 0);
        EXPECT_EQ(client->m_baseClientCatalog.at(number).count(300), 1u);
        EXPECT_TRUE(rows(*client, tables::Base_Master_ListCatalog).empty());
        EXPECT_TRUE(errorStatus() & kStatusProblem);
        EXPECT_TRUE(
            logged("Превышено макс. значение (4000) индекса Списока номеров. <" + std::to_string(number) + ">"));
    }
}

TEST_F(BaseClientCatalog, SignalsAreRegisteredByMode)
{
    _mapColumnPCell first = source(*publisher, "517");
    _mapColumnPCell second = source(*publisher, "774");
    const int a = client->appendBaseClientCatalogRecord(first, false);
    const int b = client->appendBaseClientCatalogRecord(second, false);
    const std::size_t before = client->m_registeredDiscrets.size();
    const auto registered = [&] { return client->m_registeredDiscrets.size() - before; };

    _mapColumnPCell s = signal(30, "BI", 5000);
    // Mode 0: every list that takes the signal registers it; a repeat is refused without registering.
    EXPECT_EQ(client->appendBaseClientSignal(s, a, 0), 0);
    EXPECT_EQ(client->appendBaseClientSignal(s, a, 0), 1);
    EXPECT_EQ(registered(), 1u);
    EXPECT_EQ(client->appendBaseClientSignal(s, b, 0), 0);
    EXPECT_EQ(registered(), 2u);

    // Mode 1: registered once, however many lists carry it; a repeat in a list is refused in this mode too.
    _mapColumnPCell t = signal(31, "BI", 6000);
    EXPECT_EQ(client->appendBaseClientSignal(t, a, 1), 0);
    EXPECT_EQ(client->appendBaseClientSignal(t, b, 1), 0);
    EXPECT_EQ(client->appendBaseClientSignal(t, b, 1), 1);
    EXPECT_EQ(registered(), 3u);
    EXPECT_EQ(client->m_baseClientCatalog.at(a).count(6000), 1u);
    EXPECT_EQ(client->m_baseClientCatalog.at(b).count(6000), 1u);
}

TEST_F(BaseClientCatalog, EnteredSignalsRaiseTheCountLimits)
{
    _mapColumnPCell src = source(*publisher, "517");
    const int n = client->appendBaseClientCatalogRecord(src, false);
    _mapColumnPCell d = signal(40, "BI", 90000);
    _mapColumnPCell an = signal(41, "AI", 80000);
    client->appendBaseClientSignal(d, n, 1);
    client->appendBaseClientSignal(an, n, 1);
    EXPECT_EQ(client->m_discretCountLimit, 90050);
    EXPECT_EQ(client->m_analogCountLimit, 80050);
}

// A first list to a linked node brings its link discrete, once per node.
struct LinkCase {
    const char* name;
    const char* clientType;
    bool linkController; // the client is the link controller of the arrangement
    int linkNumber;
    bool device; // a NORIK/Devices row polls the node's link state
};

// Test names show the case, not its bytes.
void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class FirstListLink : public BaseClientCatalog, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FirstListLink, MakesTheLinkDiscretItsBlockRowAndDevice)
{
    const LinkCase& c = GetParam();
    qorController* base = addNode(6, "Б", c.clientType, 20);
    if (c.linkController)
        base->nodeRow().setValue(special::LinkController->name, 1);
    base->m_linkedNodes.insert(12);

    _mapColumnPCell src = source(*publisher, "517");
    ASSERT_EQ(base->appendBaseClientCatalogRecord(src, false), 1);
    EXPECT_EQ(base->m_linkedNodes.count(12), 0u);

    const auto blocks = rows(*base, tables::Base_Master_Block);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].getText(special::bm_LinkDiscret->name), std::to_string(c.linkNumber));
    EXPECT_EQ(blocks[0].getText("#net_address"), "12");
    // The block row is a fresh copy: the source row does not carry the link discrete.
    EXPECT_EQ(src.count(special::bm_LinkDiscret->name), 0u);

    const _mapColumnPCell& link = base->m_registeredDiscrets.back();
    EXPECT_EQ(link.getText("#signal_globalnum"), std::to_string(c.linkNumber));
    EXPECT_EQ(link.getText("#signal_name"), "Связь с контроллером  КП12  [12]");
    EXPECT_EQ(link.getText("#node_id"), "КП12");

    const auto devices = rows(*base, tables::NORIK_Devices);
    if (c.device) {
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].getText(special::NORIK_DeviceIndex->name), "12");
        EXPECT_EQ(devices[0].getText(special::link_discret->name), std::to_string(c.linkNumber));
        EXPECT_EQ(devices[0].getText("#controller_port"), "L");
        EXPECT_EQ(devices[0].m_nRow, 4);
    } else {
        EXPECT_TRUE(devices.empty());
    }
    EXPECT_EQ(publisher->nodeRow().count(special::ArcOneSecondCustomRec->name), c.linkController ? 1u : 0u);

    // A second list to the same node (another type) brings no second link discrete.
    const std::size_t registered = base->m_registeredDiscrets.size();
    _mapColumnPCell other = source(*publisher, "774");
    EXPECT_EQ(base->appendBaseClientCatalogRecord(other, false), 2);
    EXPECT_EQ(rows(*base, tables::Base_Master_Block).size(), 1u);
    EXPECT_EQ(base->m_registeredDiscrets.size(), registered);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstListLink,
                         ::testing::Values(LinkCase{"controller", "RV7", false, 11551, true},
                                           LinkCase{"kvr", "KVR", false, 11551, false},
                                           LinkCase{"linkController", "RV7", true, 95962, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseClientCatalog, AnArchiveNodeAsClientPollsNoLinkDevice)
{
    qorController* archive = addNode(6, "А", "ЗНЕВ", 30);
    archive->m_linkedNodes.insert(12);
    _mapColumnPCell src = source(*publisher, "517");
    archive->appendBaseClientCatalogRecord(src, false);
    EXPECT_EQ(rows(*archive, tables::Base_Master_Block).size(), 1u);
    EXPECT_TRUE(rows(*archive, tables::NORIK_Devices).empty());
}

} // namespace
