// The step after the last sheet: operator signals, group members, the watchers' link diagnostics, e-mail triggers,
// archive clients, COMTRADE transfer, the free-space report and the retranslation errors that the lines decide.
#include "../signals/DiagnosticsFixture.h"

#include <ostream>

using namespace pellimor;
using namespace signalstest;

namespace {

// The tests fill the maps of the model by hand, in the state the sheets would leave them, call
// buildSystemSignals once and then inspect the rows, catalogues, log lines and row errors it
// produced. The parameterised fixtures below derive from this class to vary which nodes exist.
class SystemSignals : public DiagnosticsTest {};

TEST_F(SystemSignals, NewControllersAreThoseTheSnapshotLacks)
{
    qorController* a = addNode(2, "А", "RV7", 1);
    qorController* b = addNode(3, "Б", "RV7", 2);
    // Both maps are keyed by node address. The snapshot holds А alone, so Б is the one new entry,
    // and comparing the snapshot with itself gives nothing.
    const std::map<int, qorController*> snapshot = {{1, a}};
    EXPECT_EQ(qorConfiguration::getNewControllers(snapshot, {{1, a}, {2, b}}), (std::map<int, qorController*>{{2, b}}));
    EXPECT_TRUE(qorConfiguration::getNewControllers(snapshot, snapshot).empty());
}

TEST_F(SystemSignals, ADescribedStationGetsTheOperatorSignals)
{
    qorController* station = addNode(2, "ВС", "КЛН_ВС", 60);
    model->buildSystemSignals();
    // Each operator signal must show up in three places: registered with the station, as an object
    // of its dictionary, and in the catalogue of the main node.
    for (const auto& [number, dictionary] : {std::pair{99900, "UserRegistration"}, std::pair{99991, "KvitSound"}}) {
        const _mapColumnPCell* row = registered(*station, number);
        ASSERT_NE(row, nullptr) << number;
        EXPECT_EQ(row->m_nRow, 2); // it stands for the station's row
        EXPECT_TRUE(hasObject(number, dictionary));
        EXPECT_TRUE(catalogued(*model->m_defaultController, number));
    }
    EXPECT_EQ(registered(*station, 99900)->getText("#signal_name"), "Действие пользователя");
}

// Without a described station the model still has an m_operatorStation to point at, and that one
// must stay without the operator signals.
TEST_F(SystemSignals, TheStubStationGetsNoOperatorSignals)
{
    addNode(2, "КП", "RV7", 1);
    model->buildSystemSignals();
    EXPECT_EQ(registered(*model->m_operatorStation, 99900), nullptr);
    EXPECT_FALSE(hasObject(99900, "UserRegistration"));
    EXPECT_FALSE(catalogued(*model->m_defaultController, 99991));
}

// A member of a group goes to its owner as a group row naming the group; a member that is no signal is reported on
// every group that lists it.
TEST_F(SystemSignals, GroupMembersGoToTheirOwners)
{
    qorController* owner = addNode(2, "КП", "RV7", 1);
    // m_signals stores the addresses of these local rows, so they have to live until
    // buildSystemSignals has returned.
    _mapColumnPCell member = signal(20, "BI", 101);
    _mapColumnPCell group1 = signal(21, "BI", 201);
    _mapColumnPCell group2 = signal(22, "BI", 202);
    model->m_signals[101] = {owner, &member};
    model->m_signals[201] = {owner, &group1};
    model->m_signals[202] = {owner, &group2};
    // The map runs from a member to the groups that list it. Signal 101 is known, while 999 has no
    // entry in m_signals and so counts as no signal.
    model->m_generalizedUses[101] = {201, 202};
    model->m_generalizedUses[999] = {201, 202};

    model->buildSystemSignals();

    EXPECT_EQ(rowErrors(21, "Signals"),
              (std::vector<std::string>{
                  " 'Групповой Обобщенный Сигнал' под номером <999> отсутствует в списке \"Глобальных Сигналов\"."}));
    // Group 202 lists 999 as well and gets its own message, although the missing number is the
    // same.
    EXPECT_EQ(rowErrors(22, "Signals").size(), 1u);
    // count() is used because operator[] would create the very entry whose absence is being
    // checked.
    EXPECT_EQ(owner->m_generalizedLists.count(999), 0u);
    // A missing entry would be created empty here and then fail the size check, so front() is not
    // reached on an empty container.
    const auto& members = owner->m_generalizedLists[101];
    ASSERT_EQ(members.size(), 2u);
    // The stored rows carry the numbers of the groups, 201 and 202, and not the number of the
    // member they are filed under.
    EXPECT_EQ(numbers({members.begin(), members.end()}), (std::vector<int>{201, 202}));
    EXPECT_EQ(members.front().getText(special::IsGenGroupSignal->name), "true");
    EXPECT_EQ(members.front().getText(special::unitedsignalsstatus->name), "true");
}

// Local controllers that archive nowhere are watched by the first archive node; the link-adjacent controller then
// watches nobody, and without archive node and described station nothing is watched.
struct WatchCase {
    const char* name;
    bool archive;
    bool station;
    const char* watcher; // "" for none
};

void PrintTo(const WatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class Watchers : public SystemSignals, public ::testing::WithParamInterface<WatchCase> {};

// КП at address 3 is the controller to be watched. The test asks each controller whether it holds
// the link signal of КП, and the answer must be yes for the expected watcher alone.
TEST_P(Watchers, WatchTheLocalControllersThatArchiveNowhere)
{
    const WatchCase& c = GetParam();
    if (c.archive)
        addNode(2, "АРХ", "ЗНЕВ", 70);
    if (c.station)
        addNode(3, "ВС", "КЛН_ВС", 60);
    addNode(4, "КП", "RV7", 3);
    addNode(5, "KVR1", "KVR", 4); // a KVR node is no controller to watch
    model->buildSystemSignals();

    const std::string expected = c.watcher;
    for (const auto& [address, controller] : model->m_controllersByAddress) {
        // The main node receives every published signal through its catalogue.
        if (controller == model->m_defaultController)
            continue;
        // The link signal of КП, at address 3, is 95953. For the KVR node at address 4 it would be
        // 95954, which nobody may hold.
        const bool watches = registered(*controller, 95953) != nullptr;
        // Comparing both sides for each controller also catches a second watcher. In the case
        // without a watcher, the expected id is empty and no controller may hold the signal.
        EXPECT_EQ(watches, getNodeIdText(*controller) == expected) << getNodeIdText(*controller);
        EXPECT_EQ(registered(*controller, 95954), nullptr);
    }
}

// With both candidates present the archive node wins. The station watches when there is no archive
// node, and with neither of them КП stays unwatched.
INSTANTIATE_TEST_SUITE_P(Cases, Watchers,
                         ::testing::Values(WatchCase{"archiveFirst", true, true, "АРХ"},
                                           WatchCase{"stationWithoutArchive", false, true, "ВС"},
                                           WatchCase{"nobody", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSignals, ArchiveClientsAreServedAndLinked)
{
    qorController* archive = addNode(2, "АРХ", "ЗНЕВ", 70);
    qorController* client = addNode(3, "КП", "RV7", 3);
    // The archive node is listed among its own clients, so the storage table must cope with a node
    // that archives on itself.
    model->m_archiveClients[archive] = {client, archive};
    model->m_archivingControllers = {client};

    model->buildSystemSignals();

    const auto records = rows(*archive, tables::ArchiveClientTCP_IP_CFG_ARC_STORAGE2);
    EXPECT_EQ(column(records, "#node_id"), (std::vector<std::string>{"КП", "АРХ"}));
    // The remote client is tied to its link signal 95953, while the archive node's record for
    // itself has no link and shows "-".
    EXPECT_EQ(column(records, special::LinkDiscretToArcServer->name), (std::vector<std::string>{"95953", "-"}));
    EXPECT_NE(registered(*archive, 95953), nullptr);
    // Both ends get a signal: the archive node holds 95953 for the client, and the client holds
    // 2124.
    EXPECT_NE(registered(*client, 2124), nullptr);
}

TEST_F(SystemSignals, EmailReportSignalsBecomeTriggersOnTheMailNode)
{
    qorController* mailer = addNode(2, "ВС", "КЛН_ВС", 60);
    qorController* source = addNode(3, "КП", "RV7", 3);
    _mapColumnPCell alarm = signal(20, "BI", 100041, "Пожар");
    alarm.setValue("src_#signal_name", std::string("Пожар"));
    alarm.setValue("#signalglobalnum_base", 100041);
    // m_compNode is the node that receives the triggers, while the signals themselves are grouped
    // by the controller they come from.
    model->m_compNode = mailer;
    // The address of the local row is stored, so alarm must outlive the build.
    model->m_emailReportSignals[source] = {&alarm};

    model->buildSystemSignals();

    const auto triggers = rows(*mailer, tables::MailNotify_EventsTriggers);
    ASSERT_EQ(triggers.size(), 1u);
    // The trigger has a number of its own, 100004, instead of the source signal's 100041.
    EXPECT_EQ(numbers(triggers), (std::vector<int>{100004}));
    // The trigger's name is the signal name with \Авария added, while BufferValue1 keeps the plain
    // name.
    EXPECT_EQ(triggers[0].getText("#signal_name"), "Пожар\\Авария");
    EXPECT_EQ(triggers[0].getText(special::BufferValue1->name), "Пожар");
    EXPECT_TRUE(catalogued(*mailer, 100004));
}

struct ComtradeCase {
    const char* name;
    const char* arcComtrade; // "" for none
    bool secondArchive;
    const char* error;  // "" for none
    const char* target; // node that gets the transfer, "" for none
};

void PrintTo(const ComtradeCase& c, std::ostream* out)
{
    *out << c.name;
}

class Comtrade : public SystemSignals, public ::testing::WithParamInterface<ComtradeCase> {};

// КП is the source of the COMTRADE files. Its row may name an archive node, and the test checks
// which controller gets the transfer rows and what is reported on the row of КП.
TEST_P(Comtrade, GoesToTheNamedOrFirstArchiveNode)
{
    const ComtradeCase& c = GetParam();
    addNode(2, "АРХ", "ЗНЕВ", 70);
    if (c.secondArchive)
        addNode(3, "АРХ2", "ЗНЕВ", 71);
    addNode(4, "ДРУГОЙ", "RV7", 5);
    _mapColumnPCell sourceRow = node(5, "КП", "RV7", 3);
    // An empty text leaves the cell out, so these cases test a missing setting. The cell has to be
    // in the row before addController reads it.
    if (*c.arcComtrade)
        sourceRow.setValue("#arc_comtrade", std::string(c.arcComtrade));
    qorController* source = model->addController(sourceRow, kOriginWorkbook);
    // The source is registered twice, yet the target must end up with a single connection row.
    model->addDeviceController(source);
    model->addDeviceController(source);

    model->buildSystemSignals();

    if (*c.error)
        EXPECT_EQ(rowErrors(5), (std::vector<std::string>{c.error}));
    else
        EXPECT_TRUE(rowErrors(5).empty());
    // Going through all controllers also shows that no other node received a connection or a
    // period row. An empty target means that nobody did.
    for (const auto& [address, controller] : model->m_controllersByAddress) {
        const bool target = getNodeIdText(*controller) == c.target;
        EXPECT_EQ(rows(*controller, tables::COMTRADE_Transfer_CFG_CONNECTION).size(), target ? 1u : 0u)
            << getNodeIdText(*controller);
        EXPECT_EQ(rows(*controller, tables::COMTRADE_Transfer_CFG_PERIOD).size(), target ? 1u : 0u);
    }
}

// An error does not always stop the transfer. Two archive nodes without a choice are reported, and
// the first one is used. A named node that is no archive node is reported and still gets the
// transfer. Only an id that does not exist leaves the transfer out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Comtrade,
    ::testing::Values(ComtradeCase{"firstArchive", "", false, "", "АРХ"},
                      ComtradeCase{"named", "АРХ2", true, "", "АРХ2"},
                      ComtradeCase{"ambiguous", "", true, "Не задан \"Узел архивации COMTRADE\".", "АРХ"},
                      ComtradeCase{"missing", "НЕТ", false, "Архивный контроллер с ID  <НЕТ>  не существует.", ""},
                      ComtradeCase{"notAnArchive", "ДРУГОЙ", false,
                                   "Контроллер  <ДРУГОЙ>  не является узлом Архивации.", "ДРУГОЙ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSignals, FreeSpaceIsReportedForArchiveNodesOthersArchiveOn)
{
    qorController* shared = addNode(2, "АРХ", "ЗНЕВ", 70);
    qorController* alone = addNode(3, "АРХ2", "ЗНЕВ", 71);
    qorController* unused = addNode(4, "АРХ3", "ЗНЕВ", 72);
    qorController* client = addNode(5, "КП", "RV7", 3);
    shared->m_archiveFreeSpace = std::make_shared<double>(16000.5);
    alone->m_archiveFreeSpace = std::make_shared<double>(16384.0);
    // The three archive nodes differ in their clients: АРХ serves itself and КП, АРХ2 just itself,
    // and АРХ3 nobody.
    model->m_archiveClients[shared] = {shared, client};
    model->m_archiveClients[alone] = {alone};
    model->m_archiveClients[unused] = {};

    model->buildSystemSignals();

    // The occupied part is what is missing from 16384: 16384 - 16000.50 = 383.50.
    EXPECT_TRUE(logged("АРХ:  16000.50  Мб  свободно  (383.50  Мб занято)."));
    // АРХ2 has a free-space value too, but its sole client is itself, so no line is logged for it.
    EXPECT_FALSE(logged("АРХ2:"));
    EXPECT_FALSE(logged("АРХ3:"));
}

TEST_F(SystemSignals, DeferredRetranslationErrorsCountOnlyForCarryingLineKinds)
{
    _mapColumnPCell iecRow = signal(20, "BI", 1);
    _mapColumnPCell aistRow = signal(21, "BI", 2);
    stRetranslation& direction = model->m_retranslations.try_emplace("up", "UP", "up").first->second;
    // Errors wait under the kind of line that would carry the signal, and they become row errors
    // only if the direction turns out to have a line of that kind.
    direction.m_mapErrors[0x800000].push_back({iecRow, "IEC"});
    direction.m_mapErrors[0x80].push_back({aistRow, "AIST"});
    direction.m_mapErrors[0x80].push_back({aistRow, "AIST2"});
    // 0x80 is present, so both of its messages reach row 21 in the order they were added. 0x800000
    // is absent, so row 20 stays without errors. 0x8000 has no waiting errors and adds nothing.
    direction.m_setLineKinds = {0x80, 0x8000};

    model->buildSystemSignals();

    EXPECT_TRUE(rowErrors(20, "Signals").empty());
    EXPECT_EQ(rowErrors(21, "Signals"), (std::vector<std::string>{"AIST", "AIST2"}));
}

} // namespace
