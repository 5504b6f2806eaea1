// The end of a controller's catalogue: ranges of each list, the buffer parameter, the link lists of linked nodes
// without a list, and the diagnostic signals of a device.
#include "SignalsFixture.h"
#include "vocabulary/SpecialTags.h"

#include <iterator>

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// Fills a client node with lists or linked nodes, runs the closing step of its catalogue, and
// reads the resulting tables back as text. Signals have to be entered before that step, because
// the ranges and the buffer parameter are derived from the finished lists. The derived fixtures
// reuse the setup for the numbering of link discretes and for device diagnostics, where the main
// node's catalogue is checked as well.
class ControllerLinks : public CatalogTest {
protected:
    // "list/first/count" of every "Bound" row.
    std::vector<std::string> bounds() const
    {
        // The rows keep their table order, so the tests also fix the order of the ranges within
        // and across lists.
        std::vector<std::string> texts;
        for (const _mapColumnPCell& r : rows(*client, tables::Base_Master_Bound))
            texts.push_back(r.getText(special::Baza_Klient_Spisok_nomerov->name) + "/" +
                            r.getText(special::BaseMaster_ServerSignalNum->name) + "/" +
                            r.getText(special::signals_count->name));
        return texts;
    }

    // Enters the signals into a new list of the given type and returns its number.
    int list(const char* type, std::initializer_list<_mapColumnPCell> signals)
    {
        _mapColumnPCell src = source(*publisher, type);
        // The returned number ties the signals to their list; every signal below is entered under
        // it, in the order given, which is the order the ranges are built from.
        const int n = client->appendBaseClientCatalogRecord(src, false);
        for (const _mapColumnPCell& s : signals)
            client->appendBaseClientSignal(s, n, 1);
        return n;
    }
};

TEST_F(ControllerLinks, ListsAreWrittenAsRangesOfConsecutiveNumbers)
{
    _mapColumnPCell served = signal(21, "BI", 201);
    // The signal keeps its global number 201 but is served as 7, which takes it out of the run
    // 200, 201, 202.
    served.setValue(special::BaseMaster_ServerSignalNum->name, 7);
    // The numbers 100 to 102 form one range of three, "1/100/3"; the gap before 150 starts
    // another, "1/150/1".
    list("517", {signal(10, "BI", 100), signal(11, "BI", 101), signal(12, "BI", 102), signal(13, "BI", 150)});
    list("518", {signal(20, "BI", 200), served, signal(22, "BI", 202)});
    // Served under its own number, 201 is a range of its own, and 202 does not continue 200.
    client->processControllerLinks();
    EXPECT_EQ(bounds(), (std::vector<std::string>{"1/100/3", "1/150/1", "2/200/1", "2/7/1", "2/202/1"}));
    // The largest discrete list holds four signals: 60 buffer words each.
    const auto parms = rows(*client, tables::Base_Master_Parms);
    ASSERT_EQ(parms.size(), 1u);
    EXPECT_EQ(parms[0].getText(special::BufferValue1->name), "5");
    EXPECT_EQ(parms[0].getText(special::BufferValue2->name), "240");
}

TEST_F(ControllerLinks, ListsEndingInAnalogsWriteNoBufferParameter)
{
    // The discrete and the analog share a list but not a range, and no parameter row is written
    // although the list does hold a discrete.
    list("774", {signal(10, "BI", 100), signal(11, "AI", 300)});
    client->processControllerLinks();
    EXPECT_EQ(bounds(), (std::vector<std::string>{"1/100/1", "1/300/1"}));
    EXPECT_TRUE(rows(*client, tables::Base_Master_Parms).empty());
}

TEST_F(ControllerLinks, NoLinkedNodesLeftWriteNoLinkRows)
{
    client->processControllerLinks();
    EXPECT_TRUE(rows(*client, tables::Base_Master_ListCatalog).empty());
    EXPECT_TRUE(rows(*client, tables::Base_Master_Block).empty());
    // The table must not exist at all, which is stricter than the emptiness asked of the two
    // tables above.
    EXPECT_EQ(client->findTable(tables::Base_Master_SignalList), nullptr);
}

// Link lists of linked nodes that never got a list of their own.
TEST_F(ControllerLinks, LinkedNodesWithoutAListGetLinkList199)
{
    addNode(5, "КП13", "RV7", 13);
    // Set by hand to stand for nodes still waiting for a list; the node with address 13 was added
    // just above, so that its name can appear in the link text.
    client->m_linkedNodes = {12, 13};
    const std::size_t registered = client->m_registeredDiscrets.size();
    client->processControllerLinks();

    const auto lists = rows(*client, tables::Base_Master_ListCatalog);
    EXPECT_EQ(column(lists, special::Baza_Klient_Spisok_nomerov->name), (std::vector<std::string>{"199", "199"}));
    EXPECT_EQ(column(lists, special::base_master_listtype->name), (std::vector<std::string>{"773", "773"}));
    // The link discrete of node n is 1050 · (n − 1) + 1: node 12 gives 11551 and node 13 gives
    // 12601.
    EXPECT_EQ(column(lists, "#signal_globalnum"), (std::vector<std::string>{"11551", "12601"}));
    EXPECT_EQ(column(lists, "#signal_name"),
              (std::vector<std::string>{"Связь с контроллером  КП12  [12]", "Связь с контроллером  КП13  [13]"}));
    // The list row is a fresh copy: only the block row carries the link discrete.
    EXPECT_EQ(column(lists, special::bm_LinkDiscret->name), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(column(rows(*client, tables::Base_Master_Block), special::bm_LinkDiscret->name),
              (std::vector<std::string>{"11551", "12601"}));
    // Table 199 of the signal lists is declared once, without rows.
    const auto* signalLists = client->findTable(tables::Base_Master_SignalList);
    ASSERT_NE(signalLists, nullptr);
    ASSERT_EQ(signalLists->size(), 1u);
    EXPECT_TRUE(signalLists->at(199).empty());
    EXPECT_EQ(column(rows(*client, tables::NORIK_Devices), special::NORIK_DeviceIndex->name),
              (std::vector<std::string>{"12", "13"}));
    // Compared with the count taken before the call, since the fixture may have registered
    // discretes already; each linked node adds one.
    EXPECT_EQ(client->m_registeredDiscrets.size() - registered, 2u);
    // The nodes stay in the set after they have received their link rows.
    EXPECT_EQ(client->m_linkedNodes.size(), 2u);
}

struct LinkNumberCase {
    const char* name;
    int clientAddress; // above 90: not a local node
    const char* peerType;
    bool linkController;
    std::vector<std::string> numbers;
    // Whether the two link discretes are also entered in the node's own list of registered
    // discretes.
    bool registered;
};

// Test names show the case, not its bytes.
void PrintTo(const LinkNumberCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs once per LinkNumberCase, each time on a new base node with two peers of one type at
// addresses 40 and 41.
class LinkListNumbers : public ControllerLinks, public ::testing::WithParamInterface<LinkNumberCase> {};

TEST_P(LinkListNumbers, FollowTheNodeKinds)
{
    const LinkNumberCase& c = GetParam();
    qorController* base = addNode(6, "Б", "RV7", c.clientAddress);
    // Has to be set before the links are processed, as it changes both the numbers and whether
    // they are registered.
    if (c.linkController)
        base->nodeRow().setValue(special::LinkController->name, 1);
    addNode(7, "П1", c.peerType, 40);
    addNode(8, "П2", c.peerType, 41);
    base->m_linkedNodes = {40, 41};
    const std::size_t registered = base->m_registeredDiscrets.size();
    base->processControllerLinks();
    EXPECT_EQ(column(rows(*base, tables::Base_Master_Block), special::bm_LinkDiscret->name), c.numbers);
    EXPECT_EQ(base->m_registeredDiscrets.size() - registered, c.registered ? 2u : 0u);
}

// By default the numbers come from the peer's address: 1050 · 39 + 1 = 40951 and 1050 · 40 + 1 =
// 42001. A base node above 90 with KVR peers counts from 97201 instead, while RV7 peers keep the
// address rule. A link controller counts from 95990 and registers nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkListNumbers,
    ::testing::Values(LinkNumberCase{"localToKvr", 20, "KVR", false, {"40951", "42001"}, true},
                      LinkNumberCase{"remoteToKvr", 95, "KVR", false, {"97201", "97202"}, true},
                      LinkNumberCase{"remoteToController", 95, "RV7", false, {"40951", "42001"}, true},
                      LinkNumberCase{"linkController", 20, "RV7", true, {"95990", "95991"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DiagnosticCase {
    const char* name;
    int kind;
    int state;
    int command;
    // When present, the number is expected as the third registered discrete and in the device's
    // own row.
    int blocking; // 0: none
};

// Test names show the case, not its bytes.
void PrintTo(const DiagnosticCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs once per kind of device, each starting from link discrete 2000, so expected numbers read
// directly as offsets from it.
class DeviceDiagnostics : public ControllerLinks, public ::testing::WithParamInterface<DiagnosticCase> {};

TEST_P(DeviceDiagnostics, AreNumberedFromTheLinkDiscret)
{
    const DiagnosticCase& c = GetParam();
    _mapColumnPCell device = row(30, {{special::link_discret->name, 2000}}, "Interface");
    const std::size_t registered = client->m_registeredDiscrets.size();
    client->addDeviceDiagnostics(c.kind, "Устр", device);

    std::vector<int> expected = {c.state, c.command};
    if (c.blocking)
        expected.push_back(c.blocking);
    std::vector<int> numbers = registeredDiscrets(*client);
    // Drops what was registered before the call, leaving only the device's discretes in the order
    // they were added.
    numbers.erase(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(registered));
    EXPECT_EQ(numbers, expected);
    const auto& made = client->m_registeredDiscrets;
    // The first new entry is the state signal, its name made of the device's name and "Статус".
    EXPECT_EQ(std::next(made.begin(), static_cast<std::ptrdiff_t>(registered))->getText("#signal_name"),
              "Устр\\Статус");
    EXPECT_EQ(device.count(special::module_blockdiscret->name), c.blocking ? 1u : 0u);
    if (c.blocking) {
        EXPECT_EQ(device.getText(special::module_blockdiscret->name), std::to_string(c.blocking));
    }

    // State and command are published to the main node from this node, in lists 773 and 521.
    qorController* main = model->m_defaultController;
    // Stops the test here, because the pointer is dereferenced in the checks that follow.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_baseClientListNumbers.count("1_773__diagnostics_0"), 1u);
    EXPECT_EQ(main->m_baseClientListNumbers.count("1_521__diagnostics_0"), 1u);
    std::vector<int> published;
    // Collects the signal numbers of all lists of the main node. Only state and command may turn
    // up, so a blocking discrete such as 2005 stays with the device's node.
    for (const auto& [n, list] : main->m_baseClientCatalog) {
        for (const auto& [number, r] : list)
            published.push_back(number);
    }
    EXPECT_EQ(published, (std::vector<int>{c.state, c.command}));

    // Both are objects of their dictionaries.
    const std::string dicts = modeltest::dictionariesDocument(*model);
    // The search is on plain text, so the number and the dictionary name must stand next to each
    // other in this attribute order.
    EXPECT_NE(dicts.find("No=\"" + std::to_string(c.state) + "\" dictId=\"DeviceState\""), std::string::npos);
    EXPECT_NE(dicts.find("No=\"" + std::to_string(c.command) + "\" dictId=\"OperCommand\""), std::string::npos);
}

// The offsets depend on the kind: 1 and 2 for 3000 and 60000, 3 and 4 for 0xA006, 23 and 24 for
// 0xC000. Kind 77 takes 3 and 4 as well and is the one case with a blocking discrete, at offset 5.
INSTANTIATE_TEST_SUITE_P(Kinds, DeviceDiagnostics,
                         ::testing::Values(DiagnosticCase{"switch", 3000, 2001, 2002, 0},
                                           DiagnosticCase{"a006", 0xA006, 2003, 2004, 0},
                                           DiagnosticCase{"c000", 0xC000, 2023, 2024, 0},
                                           DiagnosticCase{"mail", 60000, 2001, 2002, 0},
                                           DiagnosticCase{"other", 77, 2003, 2004, 2005}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
