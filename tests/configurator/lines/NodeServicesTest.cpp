// The services a node carries besides its signals: the FTP server, the NORIK share, the NTP servers and the local
// KVR node of an ordinary controller.
#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using modeltest::ModelTest;

namespace {

// Each test builds a qorConfiguration by hand, adds nodes with addController, calls one of the
// methods that write a service of the node, and checks what the node and the model hold
// afterwards. Tables are read back through texts, which reduces a table to the values of one
// column. The model's settings are shared by its nodes, so the order of the calls shows in the
// results.
class NodeServices : public ModelTest {
protected:
    // Joins the rows of all numbered instances of the table into one list, in the order the
    // containers give them. A node without the table yields an empty list, so a check for
    // emptiness does not tell a missing table from one without rows.
    static std::vector<std::string> texts(const qorController& node, const TaskTable& table, std::string_view tag)
    {
        std::vector<std::string> values;
        if (const _mapTableNumbers* numbers = node.findTable(table)) {
            for (const auto& [number, rows] : *numbers) {
                for (const _mapColumnPCell& row : rows)
                    values.push_back(row.getText(tag));
            }
        }
        return values;
    }
};

TEST_F(NodeServices, TheLocalKvrNodeIsMadeOnceWithTheShiftedAddress)
{
    qorConfiguration model(false, false);
    qorController* kp = model.addController(node(4, "KP5", "RV7", 5), kOriginWorkbook);
    ASSERT_NE(kp, nullptr);
    const _mapColumnPCell signal = row(12, {{"#signal_name", "Ключ"}}, "Signals");
    kp->createLocalKvrNode(signal);
    ASSERT_NE(kp->m_localKvrNode, nullptr);
    qorController* local = kp->m_localKvrNode;
    EXPECT_EQ(getNodeIdText(*local), "KVR_KP5");
    // The address differs from the 5 given to KP5, so the local node can be registered in the same
    // model beside its parent.
    EXPECT_EQ(local->nodeRow().getInteger("#net_address"), 31879);
    EXPECT_EQ(local->nodeRow().getText("#descr"), "Местный");
    EXPECT_EQ(local->m_origin, kOriginGenerated);
    // Lookup by address and the list of local nodes must both lead to the very object that
    // m_localKvrNode points to, not to a copy.
    EXPECT_EQ(model.getControllerByAddress(31879), local);
    EXPECT_EQ(model.getLocalNodes(), (std::list<qorController*>{local}));
    // A second signal row asking for it finds it made: no second node and no error of the row.
    kp->createLocalKvrNode(signal);
    EXPECT_EQ(kp->m_localKvrNode, local);
    EXPECT_EQ(model.m_controllersById.count("KVR_KP5"), 1u);
    EXPECT_TRUE(rowErrors(12, "Signals").empty());
    // The repeated request must leave no error on the "Unit" sheet either, where a clash of two
    // nodes would otherwise go unnoticed by the check of row 12.
    EXPECT_EQ(sheetErrors().count("Unit"), 0u);
}

TEST_F(NodeServices, TheFtpServerIsWrittenOnceHoweverManyDevicesAskForIt)
{
    qorConfiguration model(false, false);
    qorController* kp = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
    ASSERT_NE(kp, nullptr);
    EXPECT_FALSE(kp->m_bFtpServerRecord);
    kp->enableFtpServer();
    kp->enableFtpServer();
    // The direct call comes after two requests through enableFtpServer, so three calls in all must
    // still leave a single row in the server table.
    kp->appendFtpServerRecord();
    EXPECT_TRUE(kp->m_bFtpServerEnabled);
    EXPECT_TRUE(kp->m_bFtpServerRecord);
    EXPECT_EQ(texts(*kp, tables::FTP_Server_CFG_SERVER, "#descr").size(), 1u);
}

TEST_F(NodeServices, TheShareIsMadeForOrdinaryWorkbookNodesWithAnAddress)
{
    qorConfiguration model(false, false);
    model.m_subnetRow.setValue("#general_ip", std::string("10.0.0."));
    qorController* kp = model.addController(node(4, "KP1", "RV7", 7), kOriginWorkbook);
    qorController* kvr = model.addController(node(5, "SRV", "KVR", 8), kOriginWorkbook);
    ASSERT_TRUE(kp && kvr);

    kp->appendSambaShareRecords();
    // norikPath is read apart from the model's settings, and the two must agree after the call.
    EXPECT_EQ(norikPath, "\\\\10.0.0.7\\NORIK");
    EXPECT_EQ(model.m_norikSettings->get_ServerPath(), "\\\\10.0.0.7\\NORIK");
    EXPECT_EQ(texts(*kp, tables::Samba_Server_CFG_FOLDERS, special::BufferValue2->name),
              (std::vector<std::string>{"/mnt/user/NORIK"}));
    // Without an account in the settings the share is read-only and has no login.
    EXPECT_EQ(texts(*kp, tables::Samba_Server_CFG_FOLDERS, special::SambaWriteAccessFlag->name),
              (std::vector<std::string>{"false"}));
    // The login table is read with the same helper, so this holds whether the table is absent or
    // merely has no rows.
    EXPECT_TRUE(texts(*kp, tables::Samba_Server_CFG_PASSW, special::BufferValue1->name).empty());

    // A KVR node writes no share, yet the model document's server path is cleared.
    kvr->appendSambaShareRecords();
    EXPECT_TRUE(texts(*kvr, tables::Samba_Server_CFG_FOLDERS, special::BufferValue1->name).empty());
    // The path set by KP1 is gone although KP1 still has its share row: the setting belongs to the
    // model and follows the latest call, while the rows belong to the node.
    EXPECT_EQ(model.m_norikSettings->get_ServerPath(), "");

    // An address that is not a dotted IPv4 address never becomes part of a share path.
    kp->nodeRow().setValue("#general_ip", std::string("..\\host"));
    kp->appendSambaShareRecords();
    // The one row left comes from the first call on this node; the call with the bad address adds
    // nothing and does not remove the earlier row.
    EXPECT_EQ(texts(*kp, tables::Samba_Server_CFG_FOLDERS, special::BufferValue1->name).size(), 1u);
}

TEST_F(NodeServices, NtpServersFollowTheTimeSourcesOfTheSubstation)
{
    // Without a source of its own the node lists the substation's source nodes; with one it serves
    // "gps" for a GPS line or for received time, and gets no row here for NTP. A node that accepts
    // time synchronisation gets no row even though source nodes are known.
    const struct {
        bool ownSource;
        bool gpsLine;
        bool acceptsSync;
        int mask;
        std::vector<std::string> servers;
    } cases[] = {
        {false, false, false, kTimeSourceGps, {"10.0.0.10", "10.0.0.5"}},
        {true, true, false, kTimeSourceGps, {"gps"}},
        {true, false, false, kTimeSourceNtp, {}},
        {true, false, false, kTimeSourceReceived, {"gps"}},
        {false, false, true, kTimeSourceGps, {}},
    };
    for (const auto& c : cases) {
        // A new model for each case keeps rows of an earlier case out of the list, since texts
        // returns everything the node's table has gathered.
        qorConfiguration model(false, false);
        qorController* kp = model.addController(node(4, "KP1", "RV7", 1), kOriginWorkbook);
        ASSERT_NE(kp, nullptr);
        model.m_timeSourceNodes = {"10.0.0.5", "10.0.0.10"};
        model.m_timeSourceMask = c.mask;
        kp->m_bTimeSource = c.ownSource;
        kp->m_bAcceptsTimeSync = c.acceptsSync;
        if (c.gpsLine)
            kp->m_gpsLine = reinterpret_cast<qorInterface*>(kp); // only its presence is read
        kp->appendNtpServerRecord();
        // A failing case is told by its three flags, printed as 0 or 1, followed directly by the
        // mask.
        EXPECT_EQ(texts(*kp, tables::NTP_ServerCONFIG, special::ntp_ip->name), c.servers)
            << c.ownSource << c.gpsLine << c.acceptsSync << c.mask;
    }
}

} // namespace
