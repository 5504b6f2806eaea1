// The binding mechanics shared by every document: getter shapes and conversions, children created on access and
// attributes left alone by reads, collections, loader and creator, saving.
#include "xml/SystemXml.h"
#include "xml/XMLStreamedFile.h"
#include "xml/XMLValue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A tiny schema of our own that exercises every getter shape and a collection with attributes.
class TXMLtest_list_entry : public TXMLNode {
public:
    // The element name that the templates work with: child, bindRoot and the collections are given
    // only the type and take the name from here.
    static constexpr const char* Tag = "entry";
    using TXMLNode::TXMLNode;
    std::string get_name() { return readText("name"); }
    std::uint8_t get_u8() { return readUInt8("u8"); }
    std::uint16_t get_u16() { return readUInt16("u16"); }
    std::uint32_t get_u32() { return readUInt32("u32"); }
    std::int16_t get_i16() { return readInt16("i16"); }
    std::int32_t get_i32() { return readInt32("i32"); }
    // Unlike get_i32, which gives 0 for an absent or empty attribute, this read throws
    // EConvertError for both.
    std::int32_t get_req() { return readInt32NoDefault("req"); }
    // Accepts only 0 to 255 and throws otherwise, while get_u8 keeps the low 8 bits: 256 fails
    // here but would wrap to 0 there.
    std::uint8_t get_strict() { return readUInt8Checked("strict"); }
    bool get_flag() { return readBoolean("flag"); }
    void set_name(const std::string& v) { writeText("name", v); }
    void set_u16(std::uint16_t v) { writeNumber("u16", v); }
    void set_i32(std::int32_t v) { writeNumber("i32", v); }
    void set_flag(bool v) { writeBoolean("flag", v); }
};

// A collection is an element like any other, so it can have attributes of its own next to its
// items.
class TXMLtest_list : public TXMLCollectionOf<TXMLtest_list_entry> {
public:
    static constexpr const char* Tag = "list";
    using TXMLCollectionOf::TXMLCollectionOf;
    std::string get_title() { return readText("title"); }
};

class TXMLtest : public TXMLNode {
public:
    static constexpr const char* Tag = "test";
    using TXMLNode::TXMLNode;
    // Creates the list element when it is missing, so calling this getter can change what the
    // document saves as.
    std::shared_ptr<TXMLtest_list> get_list() { return child<TXMLtest_list>(); }
};

// The result is null when the root element is not "test", so the texts given here need that root
// before anything is called on the result. The document needs no owner of its own, since the
// binding keeps it alive.
std::shared_ptr<TXMLtest> parse(const std::string& xml)
{
    return TXMLDocument::loadFromString(xml)->bindRoot<TXMLtest>();
}

// Pastes the attributes into the tag as they are, so callers pass finished pairs of name and
// quoted value, with special characters already escaped.
std::shared_ptr<TXMLtest_list_entry> entryWith(const std::string& attributes)
{
    return parse("<test><list><entry " + attributes + "/></list></test>")->get_list()->item(0);
}

} // namespace

TEST(XMLValue, IntegerAndBooleanTexts)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> integer;
        std::optional<bool> boolean;
    };
    // An empty optional stands for a text that does not convert. A half goes to the even
    // neighbour, so 1.5 and 2,5 both give 2, and a comma works as the decimal point. Any number
    // other than 0 is true as a boolean; words are matched without regard to case or surrounding
    // blanks, and only true and false count.
    const std::vector<Case> cases = {
        {"7", 7, true},     {" 7 ", 7, true},     {"+7", 7, true},      {"-3", -3, true},
        {"0", 0, false},    {"1.5", 2, true},     {"2,5", 2, true},     {"1e3", 1000, true},
        {"0x10", {}, {}},   {"abc", {}, {}},      {"", {}, {}},         {"12abc", {}, {}},
        {"TRUE", {}, true}, {"False", {}, false}, {" true ", {}, true}, {"yes", {}, {}},
    };
    for (const auto& c : cases) {
        // Comparing whole optionals checks the failures too: two empty ones are equal, an empty
        // one and a 0 are not.
        EXPECT_EQ(xmlvalue::toInteger(c.text), c.integer) << "'" << c.text << "'";
        EXPECT_EQ(xmlvalue::toBoolean(c.text), c.boolean) << "'" << c.text << "'";
    }
}

TEST(XMLValue, SafeTextKeepsWhatXmlAllows)
{
    EXPECT_EQ(xmlvalue::safeText("Ф1/QF\ttab\nline"), "Ф1/QF\ttab\nline");
    // The literal is split because a hex escape takes every hex digit that follows, so the letter
    // b would otherwise become part of the first escape. The length 4 covers a, 01, b and 0B; both
    // control characters are outside what XML allows and become question marks.
    EXPECT_EQ(xmlvalue::safeText(std::string("a\x01"
                                             "b\x0b",
                                             4)),
              "a?b?");
    // These three bytes are well-formed UTF-8 for U+FFFF, a character XML excludes, so it becomes
    // a question mark. Bytes that are not UTF-8 at all become U+FFFD instead, as the next check
    // shows.
    EXPECT_EQ(xmlvalue::safeText("\xEF\xBF\xBF"), "?");
    EXPECT_EQ(xmlvalue::safeText("\xC4"), "\xEF\xBF\xBD"); // a lone Windows-1251 byte
}

TEST(XMLBinding, GetterShapesOnPresentValues)
{
    // Unsigned reads keep the low bits of their width; signed 16-bit too.
    auto e = entryWith(R"(name="Ф1" u8="300" u16="70000" u32="4294967295" i16="40000" i32="-5" req=" 12 " )"
                       R"(strict="255" flag="TRUE")");
    EXPECT_EQ(e->get_name(), "Ф1");
    EXPECT_EQ(e->get_u8(), 44);
    EXPECT_EQ(e->get_u16(), 4464);
    EXPECT_EQ(e->get_u32(), 4294967295u);
    // 40000 does not fit a signed 16-bit number and reads as 40000 - 65536 = -25536.
    EXPECT_EQ(e->get_i16(), static_cast<std::int16_t>(40000));
    EXPECT_EQ(e->get_i32(), -5);
    EXPECT_EQ(e->get_req(), 12);
    EXPECT_EQ(e->get_strict(), 255);
    EXPECT_TRUE(e->get_flag());
    EXPECT_FALSE(entryWith(R"(flag="0")")->get_flag());
    EXPECT_TRUE(entryWith(R"(flag="1")")->get_flag());
}

TEST(XMLBinding, AbsentOrEmptyGiveDefaultsExceptWithoutDefault)
{
    // The same expectations run twice, for an entry without the attributes and for one that has
    // them with no text, because the getters must not tell the two apart.
    for (const std::string attributes : {"", R"(name="" u8="" u32="" i32="" flag="" req="" strict="")"}) {
        auto e = entryWith(attributes);
        EXPECT_EQ(e->get_name(), "");
        EXPECT_EQ(e->get_u8(), 0);
        EXPECT_EQ(e->get_u32(), 0u);
        EXPECT_EQ(e->get_i32(), 0);
        EXPECT_FALSE(e->get_flag());
        EXPECT_THROW(e->get_req(), EConvertError) << attributes;
        EXPECT_THROW(e->get_strict(), EConvertError) << attributes;
    }
}

TEST(XMLBinding, PresentTextsThatDoNotConvertFail)
{
    struct Case {
        std::string attributes;
        std::function<void(TXMLtest_list_entry&)> read;
    };
    // Narrow reads convert to 32 bits first and cut down afterwards. So 70000 wraps in a 16-bit
    // read, but 4294967296, one more than 32 bits hold, throws even there. A negative text fails
    // for an unsigned read, and 2147483648 is one above the signed limit.
    const std::vector<Case> cases = {
        {R"(i32="abc")", [](auto& e) { e.get_i32(); }},        {R"(u32="-1")", [](auto& e) { e.get_u32(); }},
        {R"(u16="4294967296")", [](auto& e) { e.get_u16(); }}, {R"(i32="2147483648")", [](auto& e) { e.get_i32(); }},
        {R"(flag="yes")", [](auto& e) { e.get_flag(); }},      {R"(req="x")", [](auto& e) { e.get_req(); }},
        {R"(strict="256")", [](auto& e) { e.get_strict(); }},  {R"(strict="-1")", [](auto& e) { e.get_strict(); }},
    };
    for (const auto& c : cases) {
        auto e = entryWith(c.attributes);
        EXPECT_THROW(c.read(*e), EConvertError) << c.attributes;
    }
    // The first row above already settles that this read throws. Here the message is checked: it
    // has to name both the attribute and the element, so that the faulty place in a file can be
    // found.
    try {
        entryWith(R"(i32="abc")")->get_i32();
    } catch (const EConvertError& error) {
        EXPECT_NE(std::string(error.what()).find("\"i32\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("<entry>"), std::string::npos) << error.what();
    }
}

// The edge cases every binding shares, one row each.
TEST(XMLBinding, EdgeCasesOfTheMechanics)
{
    struct Case {
        const char* what;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"reading absent attributes of every shape adds none of them to the saved document",
         [] {
             auto root = parse(R"(<test><list><entry name="a"/></list></test>)");
             auto entry = root->get_list()->item(0);
             EXPECT_EQ(root->get_list()->get_title(), "");
             EXPECT_EQ(entry->attribute("other"), "");
             EXPECT_EQ(entry->get_u8(), 0);
             EXPECT_EQ(entry->get_u16(), 0);
             EXPECT_EQ(entry->get_u32(), 0u);
             EXPECT_EQ(entry->get_i16(), 0);
             EXPECT_EQ(entry->get_i32(), 0);
             EXPECT_FALSE(entry->get_flag());
             EXPECT_THROW(entry->get_req(), EConvertError);
             EXPECT_THROW(entry->get_strict(), EConvertError);
             EXPECT_FALSE(entry->hasAttribute("u16"));
             // Comparing the whole saved text catches anything a read might have added, including
             // the two reads that ended in an exception.
             EXPECT_EQ(root->ownerDocument()->saveToString(),
                       "<?xml version=\"1.0\"?>\n<test><list><entry name=\"a\"/></list></test>\n");
         }},
        {"an integer with default fails on abc",
         [] { EXPECT_THROW(entryWith(R"(i32="abc")")->get_i32(), EConvertError); }},
        {"a missing list counts 0 and is then in the document",
         [] {
             auto root = parse("<test/>");
             EXPECT_EQ(root->get_list()->count(), 0);
             // Unlike an attribute read, access to a child leaves a trace: the list element now
             // stands in the document although nothing was put into it.
             EXPECT_EQ(root->ownerDocument()->saveToString(), "<?xml version=\"1.0\"?>\n<test><list/></test>\n");
         }},
        {"add on an empty list, insert at 0, item 2 of two",
         [] {
             auto empty = parse("<test/>")->get_list();
             empty->add()->set_name("only");
             EXPECT_EQ(empty->count(), 1);
             auto list = parse(R"(<test><list><entry name="a"/><entry name="b"/></list></test>)")->get_list();
             // Two items have the positions 0 and 1, so 2 is the first one out of range.
             EXPECT_THROW(list->item(2), EListError);
             list->insert(0)->set_name("new");
             EXPECT_EQ(list->item(0)->get_name(), "new");
             EXPECT_EQ(list->count(), 3);
         }},
        {"a child of another name is not an item",
         [] {
             auto list = parse(R"(<test><list><other/><entry/><entry/></list></test>)")->get_list();
             EXPECT_EQ(list->count(), 2);
         }},
        {"a foreign root gives an empty binding and no error",
         [] { EXPECT_EQ(TXMLDocument::loadFromString("<tset/>")->bindRoot<TXMLtest>(), nullptr); }},
        {"booleans are written true/false; TRUE and 1 read true, 0 false, yes fails",
         [] {
             // Starts from a created document, so the list is made by the getter and the entry by
             // add before any flag is written.
             auto e = newXMLBinding<TXMLtest>()->get_list()->add();
             e->set_flag(true);
             EXPECT_EQ(e->attribute("flag"), "true");
             EXPECT_TRUE(e->get_flag());
             e->set_flag(false);
             EXPECT_EQ(e->attribute("flag"), "false");
             EXPECT_FALSE(e->get_flag());
             EXPECT_TRUE(entryWith(R"(flag="TRUE")")->get_flag());
             EXPECT_TRUE(entryWith(R"(flag="1")")->get_flag());
             EXPECT_FALSE(entryWith(R"(flag="0")")->get_flag());
             EXPECT_THROW(entryWith(R"(flag="yes")")->get_flag(), EConvertError);
         }},
        {"a created document saved at once holds the declaration and the empty root",
         [] {
             EXPECT_EQ(newXMLBinding<TXMLtest>()->ownerDocument()->saveToString(),
                       "<?xml version=\"1.0\"?>\n<test/>\n");
         }},
    };
    for (const auto& c : cases) {
        // Adds the description of the row to every failure reported inside its check, which would
        // otherwise show only a line in a lambda.
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(XMLBinding, InsertCountsEveryChildNodeAndRemoveDetaches)
{
    auto list = parse(R"(<test><list title="t"><other/><entry name="a"/><entry name="b"/></list></test>)")->get_list();
    EXPECT_EQ(list->get_title(), "t");
    EXPECT_THROW(list->item(-1), EListError);
    list->insert(0)->set_name("first"); // before <other>
    // Position -1 means after the last child, whatever that child is.
    list->insert(-1)->set_name("last");
    // The items are first, a, b and last. The foreign element between them takes up a position for
    // insert but is not counted here.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->get_name(), "first");
    EXPECT_EQ(list->item(3)->get_name(), "last");
    // The list has five child nodes at this point, so 9 lies beyond the end and throws instead of
    // appending.
    EXPECT_THROW(list->insert(9), EListError);
    list->remove(0);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->get_name(), "a");
}

TEST(XMLBinding, DiscardDropsTheItemAndKeepsTheRest)
{
    auto list = parse(R"(<test><list><other/><entry name="a"/><entry name="b"/></list></test>)")->get_list();
    list->add()->set_name("c");
    // The items are a, b and c, so count - 1 is position 2, the entry just added.
    list->discard(list->count() - 1); // the newest, as a writer that keeps nothing does
    // Positions here count items only: 0 is entry a, although the foreign element stands before it
    // and has to survive.
    list->discard(0);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->get_name(), "b");
    // Adding after a discard shows that the list's idea of its items still matches the tree: d
    // must come out at position 1, right behind b.
    list->add()->set_name("d");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->get_name(), "d");
    EXPECT_TRUE(list->hasChildElement("other"));
    EXPECT_THROW(list->discard(2), EListError);
}

TEST(XMLBinding, TwoBindingsOfOneElementSeeTheSameData)
{
    auto root = parse("<test><list/></test>");
    auto first = root->get_list();
    auto second = root->get_list();
    // This first count is needed: it makes the first binding look at the empty list before the
    // second one changes it. Without it there would be no earlier state to notice as outdated.
    EXPECT_EQ(first->count(), 0);
    second->add()->set_name("x");
    EXPECT_EQ(first->count(), 1); // the first binding's index notices the change
    EXPECT_EQ(first->item(0)->get_name(), "x");
}

TEST(XMLBinding, SettersKeepAttributeOrderAndWriteTypedTexts)
{
    auto root = newXMLBinding<TXMLtest>();
    auto e = root->get_list()->add();
    e->set_flag(true);
    e->set_name("Привет & <мир> \"\"");
    e->set_u16(65535);
    // An attribute keeps the place of its first write, so flag stays in front of name in the saved
    // text even though it was written again after u16.
    e->set_flag(false); // replaced in place
    e->set_i32(-7);
    EXPECT_FALSE(e->get_flag());
    EXPECT_EQ(root->ownerDocument()->saveToString(),
              "<?xml version=\"1.0\"?>\n<test><list><entry flag=\"false\" name=\"Привет &amp; &lt;мир&gt; "
              "&quot;&quot;\" u16=\"65535\" i32=\"-7\"/></list></test>\n");
}

TEST(XMLBinding, LoaderGivesEmptyRootForForeignRootAndParseErrorsForBadFiles)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "foreign.xml", "<SYS_ROOT2><DefinesList/></SYS_ROOT2>");
    EXPECT_EQ(loadSystemDocument(dir / "foreign.xml"), nullptr);

    struct Case {
        std::string content;
        // The lowest line the error may report. The parser can notice a fault later than where it
        // begins, so the check below is for at least this line.
        int line;
    };
    const std::vector<Case> bad = {
        {"<SYS_ROOT><DefinesList></SYS_ROOT>", 1},
        {"<?xml version=\"1.0\"?>\n<SYS_ROOT>\n  <DefinesList>\n    <Define value=\"a", 4},
        {"", 1},
        {"not xml at all", 1},
    };
    for (const auto& c : bad) {
        testsupport::writeFile(dir / "bad.xml", c.content);
        try {
            loadSystemDocument(dir / "bad.xml");
            // Reached only when the loader returned normally, so a bad text that loads without an
            // error fails the test.
            ADD_FAILURE() << "no error for: " << c.content;
        } catch (const EXMLParseError& error) {
            EXPECT_FALSE(error.reason().empty());
            EXPECT_GE(error.line(), c.line) << error.what();
        }
    }
    EXPECT_THROW(loadSystemDocument(dir / "missing.xml"), EXMLParseError);
    EXPECT_THROW(loadSystemDocument(dir.path()), EXMLParseError); // a folder
}

TEST(XMLBinding, EntitiesAreNeitherLoadedNorAllowedToExplode)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "secret.txt", "SECRET");
    // Declares an entity that points to the text file above and uses it as an attribute value, so
    // the content of that file would show up in the value if the loader followed it.
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE SYS_ROOT [ <!ENTITY ext SYSTEM \"" +
                                 (dir / "secret.txt").string() +
                                 "\"> ]>\n<SYS_ROOT><DefinesList><Define value=\"&ext;\"/></DefinesList></SYS_ROOT>";
    testsupport::writeFile(dir / "external.xml", external);
    try {
        auto root = loadSystemDocument(dir / "external.xml");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->get_DefinesList()->item(0)->get_value().find("SECRET"), std::string::npos);
    } catch (const EXMLParseError&) {
        // refusing the document is as good
    }

    // Ten levels of entities, each from l1 on made of ten references to the one before. Expanding
    // l9 would give 10 to the power of 9 copies of a three-letter text, about 3 GB out of a file
    // of less than 1 KB, so the loader has to give up with a parse error.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE SYS_ROOT [\n <!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += " <!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<SYS_ROOT><DefinesList><Define value=\"&l9;\"/></DefinesList></SYS_ROOT>";
    testsupport::writeFile(dir / "laughs.xml", laughs);
    EXPECT_THROW(loadSystemDocument(dir / "laughs.xml"), EXMLParseError);
}

TEST(XMLBinding, AutoIndentWritesTwoBlanksALevel)
{
    auto root = newXMLBinding<TXMLtest>();
    // The tree holds no blank text nodes; line breaks and blanks are added while saving. The entry
    // is two levels below the root and so gets four blanks.
    root->ownerDocument()->setAutoIndent(true);
    root->get_list()->add()->set_name("Ф");
    EXPECT_EQ(root->ownerDocument()->saveToString(),
              "<?xml version=\"1.0\"?>\n<test>\n  <list>\n    <entry name=\"Ф\"/>\n  </list>\n</test>\n");
}

TEST(XMLBinding, BindingsKeepTheDocumentAlive)
{
    // Declared outside the block so that the root and list bindings are gone before the name is
    // read; the entry alone must then hold the document.
    std::shared_ptr<TXMLtest_list_entry> entry;
    {
        auto root = parse(R"(<test><list><entry name="kept"/></list></test>)");
        entry = root->get_list()->item(0);
    }
    EXPECT_EQ(entry->get_name(), "kept");
    auto list = parse(R"(<test><list><entry name="gone"/></list></test>)")->get_list();
    // Taken before the removal, because afterwards the list can no longer reach the element.
    auto removed = list->item(0);
    list->remove(0);
    EXPECT_EQ(removed->get_name(), "gone"); // detached, still valid
}

TEST(XMLBinding, SaveToFileReplacesAndReportsFailures)
{
    testsupport::TempDir dir;
    auto root = newXMLBinding<TXMLtest>();
    // Longer than the new document on purpose: writing over the old bytes without replacing the
    // file would leave a tail behind.
    testsupport::writeFile(dir / "out.xml", "old content that is longer than the new one");
    root->ownerDocument()->saveToFile(dir / "out.xml");
    EXPECT_EQ(testsupport::readFile(dir / "out.xml"), "<?xml version=\"1.0\"?>\n<test/>\n");
    EXPECT_THROW(root->ownerDocument()->saveToFile(dir / "no-such-folder" / "out.xml"), EXMLSaveError);
    // Only out.xml may be in the folder, after both the successful save and the failed one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
    root->ownerDocument()->saveToFile(dir / "secret.xml", platform::win::FileAccess::Private);
    // Private has to mean read and write for the owner and nothing for group or others. The mask
    // limits the comparison to the ordinary permission bits.
    EXPECT_EQ(std::filesystem::status(dir / "secret.xml").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

namespace {

class TXMLtest_row : public TXMLNode {
public:
    static constexpr const char* Tag = "row";
    using TXMLNode::TXMLNode;
};

class TXMLtest_section : public TXMLCollectionOf<TXMLtest_row> {
public:
    static constexpr const char* Tag = "section";
    using TXMLCollectionOf::TXMLCollectionOf;
};

// A collection whose items are collections themselves: a group holds sections and a section holds
// rows, which gives items at two depths.
class TXMLtest_group : public TXMLCollectionOf<TXMLtest_section> {
public:
    static constexpr const char* Tag = "group";
    using TXMLCollectionOf::TXMLCollectionOf;
};

// A small document built the way the configuration documents are: items of collections at two depths, each handed
// to `outlet` once complete, with elements before, between and after them; texts that need escaping, non-ASCII
// characters, childless entries written with a closing tag, and one section whose rows share a line with a text.
std::shared_ptr<TXMLtest> newItemsDocument(const std::string& encoding, bool indented = false)
{
    auto root = newXMLBinding<TXMLtest>();
    // All settings are made before the first item exists, because a streamed document is written
    // piece by piece while it is being built.
    root->ownerDocument()->setEncoding(encoding);
    root->ownerDocument()->setAutoIndent(indented);
    root->ownerDocument()->writeWithClosingTag("entry");
    return root;
}

void buildItems(TXMLtest& root, int items, const TXMLItemOutlet& outlet)
{
    root.setAttribute("id", "корень");
    auto list = root.get_list();
    list->setAttribute("title", "Ключи & <кнопки>");
    for (int i = 0; i < items; ++i) {
        auto entry = list->add();
        // With 7 items, 0, 2, 4 and 6 get a name and 0, 3 and 6 a value child. That leaves 1 and 5
        // without either, so bare entries occur among filled ones.
        if (i % 2 == 0)
            entry->set_name("Вход " + std::to_string(i) + " \"a\" & <b>");
        if (i % 3 == 0)
            entry->childNode("value")->setText(std::to_string(i));
        // Lets go of the binding before the hand-over, since a streaming outlet drops the element
        // from the tree once it is written.
        entry.reset();
        outlet.completed(*list);
    }
    root.childNode("between")->setText("хвост \"&\" <конец>");
    // The root class has no getter for the group, so the collection is bound by hand to the node
    // that childNode supplies, sharing the document of the root.
    auto group = std::make_shared<TXMLtest_group>(root.ownerDocument(), root.childNode("group")->domNode());
    group->setAttribute("kind", "Группа");
    for (int s = 0; s < 3; ++s) {
        auto section = group->add();
        section->setAttribute("n", std::to_string(s));
        section->childNode("head")->setText("Раздел " + std::to_string(s));
        // The text goes in ahead of the rows, so section 1 has mixed content from its first row
        // on. The tree owns the new node after this call.
        if (s == 1)
            xmlAddChild(section->domNode(), xmlNewDocText(section->domNode()->doc, BAD_CAST "строки:"));
        for (int r = 0; r < items; ++r) {
            // Makes each value unique over all sections, as in 2 * 10 + 1 = 21 for row 2 of
            // section 1, so a row lost or written in the wrong place changes the file.
            section->add()->setAttribute("v", std::to_string(r * 10 + s));
            outlet.completed(*section);
        }
        section->childNode("foot");
        section.reset();
        // A section is handed over only after its rows and its last child are done, so the inner
        // items are always completed before the outer one.
        outlet.completed(*group);
    }
    root.childNode("end")->setText("конец");
}

} // namespace

TEST(XMLBinding, AStreamedDocumentIsWrittenAsTheWholeDocumentIs)
{
    testsupport::TempDir dir;
    for (const bool indented : {false, true}) {
        for (const std::string encoding : {"", "windows-1251"}) {
            // No items leaves the collections empty, so nothing of the list is written early; one
            // item is both first and last; seven give every mix of name and value.
            for (const int items : {0, 1, 7}) {
                SCOPED_TRACE(std::string(indented ? "indented, " : "") + encoding + " with " + std::to_string(items) +
                             " items");
                auto whole = newItemsDocument(encoding, indented);
                // The reference file: the keeping outlet leaves all items in the tree, and the
                // document is then saved in one go.
                buildItems(*whole, items, TXMLItemOutlet::keep());
                whole->ownerDocument()->saveToFile(dir / "whole.xml");

                testsupport::writeFile(dir / "streamed.xml", "the old file");
                auto streamed = newItemsDocument(encoding, indented);
                TXMLStreamedFile file(streamed->ownerDocument(), dir / "streamed.xml");
                buildItems(*streamed, items, TXMLItemOutlet::streamTo(file));
                EXPECT_EQ(testsupport::readFile(dir / "streamed.xml"), "the old file"); // until the commit
                // Without items the list never had an entry, so the check would say nothing about
                // streaming.
                if (items > 0) {
                    // written and let go
                    EXPECT_FALSE(streamed->get_list()->hasChildElement("entry"));
                }
                file.commit();
                // Compares the bytes of both files, so encoding, indentation, escaping and closing
                // tags all have to agree.
                EXPECT_EQ(testsupport::readFile(dir / "streamed.xml"), testsupport::readFile(dir / "whole.xml"));
            }
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2); // no temporary left
}

// One element alone, as the whole document writes it at its depth, in the encoding the document has at the moment.
TEST(XMLBinding, AnElementAloneIsWrittenAsInTheWholeDocument)
{
    auto root = newXMLBinding<TXMLtest>();
    const auto document = root->ownerDocument();
    auto list = root->get_list();
    list->add()->set_name("Ф");
    EXPECT_EQ(document->saveElementToString(list->domNode()), "<list><entry name=\"Ф\"/></list>");
    // At depth 1 with indentation, the entry gets four blanks and the closing tag two. The opening
    // tag gets none, because the caller has already placed it.
    EXPECT_EQ(document->saveElementToString(list->domNode(), 1, true), "<list>\n    <entry name=\"Ф\"/>\n  </list>");
    // The same letter is now the single byte D4, where UTF-8 has the two bytes D0 A4. The tree is
    // not touched by this; only the output changes.
    document->setEncoding("windows-1251");
    EXPECT_EQ(document->saveElementToString(list->domNode()), "<list><entry name=\"\xD4\"/></list>");
    document->setEncoding("");
    EXPECT_EQ(document->saveElementToString(list->domNode()), "<list><entry name=\"Ф\"/></list>");
}

TEST(XMLBinding, AStreamedFileNotCommittedLeavesTheOldFile)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "out.xml", "the old file");
    {
        auto root = newItemsDocument("");
        TXMLStreamedFile file(root->ownerDocument(), dir / "out.xml", platform::win::FileAccess::Private);
        // All items are streamed, but the block ends without a commit, so the destructor of the
        // file has to throw away what was written.
        buildItems(*root, 3, TXMLItemOutlet::streamTo(file));
    }
    EXPECT_EQ(testsupport::readFile(dir / "out.xml"), "the old file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    auto root = newItemsDocument("");
    // Creating the object for a missing folder does not throw. The error comes from inside
    // buildItems, once there is something to write.
    TXMLStreamedFile nowhere(root->ownerDocument(), dir / "no-such-folder" / "out.xml");
    EXPECT_THROW(buildItems(*root, 1, TXMLItemOutlet::streamTo(nowhere)), EXMLSaveError);

    // Text that comes into an element whose children were written on lines of their own would put them on one line.
    auto indented = newItemsDocument("", true);
    TXMLStreamedFile changed(indented->ownerDocument(), dir / "changed.xml");
    auto list = indented->get_list();
    list->add();
    // The first entry goes out while the list has only elements, so it is written on a line of its
    // own and that layout is fixed from here on.
    TXMLItemOutlet::streamTo(changed).completed(*list);
    list->add();
    xmlAddChild(list->domNode(), xmlNewDocText(list->domNode()->doc, BAD_CAST "late"));
    list->add();
    // Raised as a logic error and not as a save error: the fault lies in the order in which the
    // caller built the tree, not in the file.
    EXPECT_THROW(TXMLItemOutlet::streamTo(changed).completed(*list), std::logic_error);
}

TEST(XMLBinding, NodeTextAndChildText)
{
    auto root = parse("<test><name>a</name></test>");
    EXPECT_EQ(root->childText("name"), "a");
    // There is no such child yet, so it is created behind the existing one. The text is given
    // unescaped, and the less-than sign is escaped only on saving.
    root->setChildText("other", "b<c");
    EXPECT_TRUE(root->hasChildNodes());
    EXPECT_EQ(root->ownerDocument()->saveToString(),
              "<?xml version=\"1.0\"?>\n<test><name>a</name><other>b&lt;c</other></test>\n");
}
