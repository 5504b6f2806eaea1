// The server-model document as its builder uses it: what an empty document saves as, where new elements go among
// the children of their parent, single children made once, and the texts of typed values.
#include "xml/ServerConfigXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace {

// The names of the element's child elements in document order.
std::vector<std::string> childNames(const TXMLNode& node)
{
    std::vector<std::string> names;
    for (const xmlNode* child = node.domNode()->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            names.emplace_back(reinterpret_cast<const char*>(child->name));
    }
    return names;
}

TEST(ServerConfigXml, EmptyDocumentSavesAsDeclarationAndEmptyRoot)
{
    const auto root = newServerConfigDocument();
    EXPECT_EQ(root->nodeName(), "ServerConfig");
    EXPECT_EQ(root->count(), 0);
    EXPECT_EQ(root->ownerDocument()->saveToString(), "<?xml version=\"1.0\"?>\n<ServerConfig/>\n");
}

TEST(ServerConfigXml, NewElementsStandWhereTheyWereAddedOrInserted)
{
    const auto root = newServerConfigDocument();
    const auto device = root->add();
    device->set_name("ROOT");
    device->get_LNode()->add()->set_name("GGIO1");
    device->get_DataSetList()->add()->set_name("DS1");
    device->get_GoCB()->add()->set_name("GO1");
    // Insert counts every child of the device, not only those of the view's tag.
    device->get_LNode()->insert(0)->set_name("LLN0");
    device->get_ReportControl()->insert(2)->set_name("RP1");
    EXPECT_EQ(childNames(*device),
              (std::vector<std::string>{"LNode", "LNode", "ReportControl", "DataSetList", "GoCB"}));
    EXPECT_EQ(device->get_LNode()->count(), 2);
    EXPECT_EQ(device->get_LNode()->item(0)->get_name(), "LLN0");
    EXPECT_EQ(device->get_LNode()->item(1)->get_name(), "GGIO1");
    EXPECT_THROW(device->get_LNode()->item(2), EListError);
    EXPECT_THROW(device->get_GoCB()->item(-1), EListError);

    // Insert(0) on the document's own collections is item position 0.
    root->insert(0)->set_name("FIRST");
    EXPECT_EQ(root->item(0)->get_name(), "FIRST");
    EXPECT_EQ(root->item(1)->get_name(), "ROOT");
}

TEST(ServerConfigXml, SingleChildrenAreAppendedOnceOnFirstAccess)
{
    const auto root = newServerConfigDocument();
    const auto report = root->add()->get_ReportControl()->add();
    report->get_TrgOps()->set_dchg(true);
    report->get_TrgOps()->set_qchg(true);
    EXPECT_EQ(report->get_OptFields(), "");
    report->get_RptEnabled()->set_max(3);
    report->get_TrgOps()->set_dupd(false);
    EXPECT_EQ(childNames(*report), (std::vector<std::string>{"TrgOps", "OptFields", "RptEnabled"}));
    const auto trgOps = report->get_TrgOps();
    EXPECT_EQ(trgOps->attribute("dchg"), "true");
    EXPECT_EQ(trgOps->attribute("qchg"), "true");
    EXPECT_EQ(trgOps->attribute("dupd"), "false");

    const auto goose = root->item(0)->get_GoCB()->add();
    goose->get_Phys()->set_appid(0x3FFF);
    goose->get_Phys()->set_mac("01-0C-CD-01-DE-05");
    EXPECT_EQ(childNames(*goose), std::vector<std::string>{"Phys"});
}

TEST(ServerConfigXml, ValuesAreWrittenAsTheirTexts)
{
    const auto root = newServerConfigDocument();
    root->set_name("");
    root->set_version(4294967295u);
    const auto report = root->add()->get_ReportControl()->add();
    report->set_buffered(true);
    report->set_desc("");
    const auto bo = root->item(0)->get_LNode()->add()->get_BO()->add();
    bo->set_timeout(0);
    bo->set_cdc("SPC");
    bo->set_cdc("DPC");

    // An empty text is still an attribute; a second write replaces the first.
    EXPECT_TRUE(root->hasAttribute("name"));
    EXPECT_EQ(root->attribute("version"), "4294967295");
    EXPECT_EQ(root->get_version(), 4294967295u);
    EXPECT_EQ(report->attribute("buffered"), "true");
    report->set_buffered(false);
    EXPECT_EQ(report->attribute("buffered"), "false");
    EXPECT_FALSE(report->get_buffered());
    EXPECT_EQ(bo->attribute("timeout"), "0");
    EXPECT_EQ(bo->get_cdc(), "DPC");
    const std::string saved = root->ownerDocument()->saveToString();
    EXPECT_NE(saved.find("<ServerConfig name=\"\" version=\"4294967295\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("desc=\"\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("cdc=\"DPC\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SPC"), std::string::npos) << saved;
}

} // namespace
