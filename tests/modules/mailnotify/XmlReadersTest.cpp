// The module's streaming XML reader and what it reads: dicts.xml, errorCodes.xml in both of its forms, and the
// users dictionary with coded values made by an independent encoder.
#include "modules/mailnotify/CCoder.h"
#include "modules/mailnotify/ErrorCodes.h"
#include "modules/mailnotify/ExternDict.h"
#include "modules/mailnotify/UsersDic.h"
#include "modules/mailnotify/XmlParser.h"

#include "TestSupport.h"
#include "norik/TestRuntime.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using mailnotify::XmlParser;
using mailnotify::XmlTag;
using platform::text::fromCp1251;
using platform::text::toCp1251;

// A log line of the module that contains `part`.
bool logged(const std::string& part)
{
    // A match anywhere in any kept line is enough, so a check with this proves neither the order
    // nor the number of the log lines.
    for (const std::string& line : rt::traces())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Gives each test its own root folder through ORSALIND_ROOT, so files written under the module's
// fixed relative paths are the ones it reads. The runtime is reset on both sides, which keeps the
// traces of one test from satisfying logged() in the next.
class XmlFiles : public testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        rt::start();
        m_env.set("ORSALIND_ROOT", m_root.path().string());
    }
    void TearDown() override { rt::reset(); }
    // The name is a path relative to the root and may contain folders, which are created first.
    // The full path is returned for readers that take one.
    fs::path write(const std::string& name, const std::string& text)
    {
        fs::path path = m_root / name;
        fs::create_directories(path.parent_path());
        testsupport::writeFile(path, text);
        return path;
    }

    testsupport::TempDir m_root;
    testsupport::EnvOverrides m_env;
};

TEST_F(XmlFiles, TagWalkAndAttributesByFirstTextualMatch)
{
    const fs::path path =
        write("a.xml",
              "<?xml version=\"1.0\"?>\n<!-- note -->\n<root>\n<e dictId=\"d1\" Id=\"i1\" name=\"a&amp;b &lt;c&gt;\"/>"
              "<f text=\"x&c; &amp;\" n=\"-12\" flag=\"true\" other=\"True\"/><empty/></root>");
    XmlParser parser;
    ASSERT_TRUE(parser.open(path.string()));
    XmlTag tag;
    ASSERT_TRUE(parser.nextTag(tag));
    EXPECT_EQ(tag.name, "xml"); // the declaration is a tag like any other; the comment is passed over
    ASSERT_TRUE(parser.nextTag(tag));
    EXPECT_EQ(tag.name, "root");
    ASSERT_TRUE(parser.nextTag(tag));
    EXPECT_EQ(tag.name, "e");
    // The search goes by text, not by whole attribute names. An attribute whose name is the tail
    // of another is read correctly only when it comes first in the tag.
    EXPECT_EQ(parser.attributeText(tag, "Id", true), "d1") << "Id is found inside dictId first";
    EXPECT_EQ(parser.attributeText(tag, "name", true), "a&b <c>");
    EXPECT_EQ(parser.attributeText(tag, "missing", true), "");
    ASSERT_TRUE(parser.nextTag(tag));
    // The unknown "&c;" ends the decoding, so even the valid "&amp;" after it stays as written.
    EXPECT_EQ(parser.attributeText(tag, "text", true), "x&c; &amp;") << "decoding stops at an unknown entity";
    EXPECT_EQ(parser.attributeInt(tag, "n"), -12);
    // A missing number reads as 0, so the caller can't tell it from a written 0.
    EXPECT_EQ(parser.attributeInt(tag, "absent"), 0);
    EXPECT_TRUE(parser.attributeBool(tag, "flag"));
    // Only the lower-case "true" counts.
    EXPECT_FALSE(parser.attributeBool(tag, "other"));
    ASSERT_TRUE(parser.nextTag(tag));
    // The name runs up to the first space, so a self-closing tag without attributes keeps its
    // slash, while the tag "e" above, which has some, does not.
    EXPECT_EQ(tag.name, "empty/");
    ASSERT_TRUE(parser.nextTag(tag));
    EXPECT_TRUE(tag.closing);
    EXPECT_FALSE(parser.nextTag(tag));
}

TEST(XmlParserEntities, DecodeAsTheReaderDoes)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The rows fix which unknown "&" ends the decoding: after "&ab " it goes on and the later
    // "&amp;" becomes "&", but after "&b " or the numeric "&#65;" the rest stays untouched. An
    // entity cut off by the end of the text is kept as it is.
    for (const Case& c : {Case{"&amp;&apos;&gt;&lt;&quot;", "&'><\""}, Case{"a&ab &amp;", "a&ab &"},
                          Case{"a&b &amp;", "a&b &amp;"}, Case{"&#65; &amp;", "&#65; &amp;"}, Case{"x&am", "x&am"}}) {
        std::string text = c.in;
        XmlParser::decodeEntities(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(XmlFiles, TagsAcrossChunksAreReadAndAnOverlongTagEndsTheFile)
{
    // A tag that straddles the end of the first chunk is put together; one of 51199 bytes stops the reading.
    std::string text = "<root>" + std::string(XmlParser::kBufferSize - 20, ' ') + "<item a=\"" + std::string(100, 'v') +
                       "\"/>" + "<next/>";
    XmlParser parser;
    ASSERT_TRUE(parser.open(write("b.xml", text).string()));
    XmlTag tag;
    // With 6 bytes of root tag and kBufferSize - 20 spaces, the item starts 14 bytes before the
    // end of the first chunk. Its opening part of 9 bytes and five of the "v" fit; the rest comes
    // with the next chunk.
    ASSERT_TRUE(parser.findTag("item", tag));
    EXPECT_EQ(parser.attributeText(tag, "a", false), std::string(100, 'v'));
    ASSERT_TRUE(parser.nextTag(tag));
    // After the joined tag, reading has to continue at the very next byte.
    EXPECT_EQ(tag.name, "next/");

    // The longest tag that can still be put together leaves 51198 bytes before its ">" at the refill; one byte
    // more stops the reading of the file as at its end.
    for (std::size_t length : {51199u, 51200u}) {
        // The 12 bytes taken off are the 9 before the value and the 3 after it.
        const std::string tag2 = "<item a=\"" + std::string(length - 12, 'v') + "\"/>";
        ASSERT_EQ(tag2.size(), length);
        // The spaces place the tag so that all of it but the final ">" lies in the first chunk:
        // for length 51200 that is 51199 bytes held when the chunk runs out.
        text = "<root>" + std::string(XmlParser::kBufferSize - 6 - (length - 1), ' ') + tag2 + "<after/>";
        ASSERT_TRUE(parser.open(write("c.xml", text).string()));
        EXPECT_TRUE(parser.nextTag(tag));
        EXPECT_EQ(parser.nextTag(tag), length == 51199u) << length;
    }
    // The number in the message is what was held at the refill, not the full length of 51200.
    EXPECT_TRUE(logged("Too long tag (51199)"));
}

TEST_F(XmlFiles, ErrorCodesInBothForms)
{
    // The file must be in place before parseErrorCodes, which takes no path and looks below the
    // root.
    write("mnt/mtd/KELMAR/DirRAM/DirCfgFiles/errorCodes.xml",
          "<?xml version=\"1.0\"?>\n<ResultsDic>\n  <item Code=\"4\" Comment=\"Нет связи\"/>\n"
          "  <item Arg=\"14\" Comment=\"Команда отклонена &quot;A&quot;\"/>\n  <item Code=\"4\" Comment=\"Нет связи "
          "2\"/>\n"
          "  <item Code=\"65535\" Comment=\"Последний\"/>\n</ResultsDic>\n");
    mailnotify::parseErrorCodes();
    // Code 4 appears twice in the file, and the later item replaces the earlier. The texts are
    // kept in windows-1251, hence the conversion before comparing.
    EXPECT_EQ(fromCp1251(mailnotify::errorText(4)), "Нет связи 2 [Код 4]");
    EXPECT_EQ(fromCp1251(mailnotify::errorText(14)), "Команда отклонена \"A\" [Код 14]");
    EXPECT_EQ(fromCp1251(mailnotify::errorText(65535)), "Последний [Код 65535]");
    // A code without an item still gets a text, made from its number.
    EXPECT_EQ(fromCp1251(mailnotify::errorText(5)), "Код ошибки 5");
    EXPECT_TRUE(logged("tag closed:  </ResultsDic>."));
}

TEST_F(XmlFiles, Dictionaries)
{
    mailnotify::ExternDict d;
    mailnotify::parseExternDictFile(testsupport::fixturePath("mailnotify/dicts.xml").string(), d);
    EXPECT_EQ(fromCp1251(d.globalPrefix), "ПС1");
    EXPECT_EQ(d.dictionaries.size(), 5u) << "the empty Dict is passed over";
    const auto& general = d.dictionaries.at("GeneralStateD");
    EXPECT_FALSE(general.isBit);
    EXPECT_EQ(general.entries.at(0).colorOn, "Green");
    EXPECT_EQ(general.entries.at(1).colorOn, "#FF0000");
    const auto& device = d.dictionaries.at("DeviceState");
    EXPECT_TRUE(device.isBit);
    EXPECT_EQ(fromCp1251(device.entries.at(16).textOn), "Опрос заблокирован");
    EXPECT_EQ(fromCp1251(device.entries.at(16).textOff), "Опрос разблокирован");
    EXPECT_EQ(device.entries.at(16).colorOn, "#B469A9");
    EXPECT_EQ(device.entries.at(16).colorOff, "Red");
    // The entry whose text speaks of bit 1 is under key 2, the mask 1 << 1, not under the bit's
    // number.
    EXPECT_EQ(fromCp1251(device.entries.at(2).textOn), "Бит 1 & \"вкл\"");
    EXPECT_TRUE(d.dictionaries.at("CmdResult").hideUndefined);
    const auto& derived = d.dictionaries.at("GeneralStateD_4");
    EXPECT_EQ(fromCp1251(derived.entries.at(0).textOn), "Откл");
    EXPECT_EQ(fromCp1251(derived.entries.at(1).textOn), "Включен");
    const auto& mixed = d.dictionaries.at("Mixed");
    EXPECT_FALSE(mixed.isBit);
    EXPECT_EQ(mixed.entries.size(), 1u);

    EXPECT_EQ(fromCp1251(d.connections.at(1)), "Ввод 1");
    EXPECT_EQ(d.startNum, 100000u);
    EXPECT_EQ(d.objectSize, 50u);
    EXPECT_EQ(fromCp1251(d.objects.at(1).connectionName), "Ввод 1");
    // The object itself exists, as at() would throw otherwise; only its connection has no name.
    EXPECT_EQ(d.objects.at(2).connectionName, "");
    EXPECT_EQ(d.params.size(), 4u) << "No 0 and an unknown dictionary are dropped, AnalogsConfig is not read";
    // Parameter numbers are split by startNum and objectSize: 100075 - 100000 = 75, and 75 / 50 =
    // 1 with remainder 25, so it belongs to the second object, number 2, and to item 25.
    const auto* p75 = d.param(100075);
    ASSERT_NE(p75, nullptr);
    ASSERT_NE(p75->object, nullptr);
    EXPECT_EQ(p75->object->number, 2u);
    ASSERT_NE(p75->item, nullptr);
    EXPECT_EQ(p75->item->number, 25u);
    // Here the offset is 51, which gives object 2 and item 1. A missing item leaves a null pointer
    // but doesn't drop the parameter, so item has to be checked before use.
    const auto* p51 = d.param(100051);
    ASSERT_NE(p51, nullptr);
    EXPECT_EQ(p51->prefixMask, 0x20);
    EXPECT_EQ(p51->object->number, 2u);
    EXPECT_EQ(p51->item, nullptr) << "item 1 does not exist";
    EXPECT_TRUE(d.isBitDictionary(100051));
    EXPECT_TRUE(d.hidesUndefined(90));
    // An unknown parameter number is answered with false, not with an error.
    EXPECT_FALSE(d.isBitDictionary(12345));
    EXPECT_EQ(fromCp1251(d.clients.at(7)), "АРМ диспетчера");
    EXPECT_EQ(d.clients.count(0), 0u);
    EXPECT_TRUE(logged("invalid ParamNo (0)."));
    EXPECT_TRUE(logged("can't find 'DictID' = Nowhere"));
    EXPECT_TRUE(logged("Bad 'Client id' = 0"));
}

TEST_F(XmlFiles, AMissingSectionKeepsWhatWasRead)
{
    std::string text = testsupport::readFile(testsupport::fixturePath("mailnotify/dicts.xml"));
    // Cuts out everything from the Config section up to the clients list, which itself stays in
    // the file.
    text.erase(text.find("<Config>"), text.find("<ClientsList>") - text.find("<Config>"));
    mailnotify::ExternDict d;
    mailnotify::parseExternDictFile(write("d.xml", text).string(), d);
    EXPECT_EQ(d.dictionaries.size(), 5u);
    EXPECT_TRUE(d.params.empty());
    // The clients are still in the file but aren't read: the sections are taken in order, and the
    // first one missing ends the reading with what was collected so far.
    EXPECT_TRUE(d.clients.empty());
    EXPECT_TRUE(logged("tag NOT found  <Config>."));
}

TEST_F(XmlFiles, UsersDictionaryFromTheIndependentEncoder)
{
    const fs::path path = m_root / "mnt/user/NORIK/UsersDic.xml";
    fs::create_directories(path.parent_path());
    // The encoder gets the module's own key as hexadecimal text, so the test doesn't depend on
    // which key the build sets.
    std::string key;
    for (uint8_t b : mailnotify::usersFileKey()) {
        // Two digits and the terminator that snprintf adds.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        key += digits;
    }
    // Besides two plain users the list holds a repeated id 7, the id 0 and a name of 400 bytes,
    // which shows that long coded values come through whole.
    testsupport::runFixtureScript("mailnotify/users_coder.py",
                                  {"usersdic", key, std::to_string(mailnotify::kCoderMarker), path.string(),
                                   "7=Иванов И.И.", "12=Петров П.П.", "7=Дубль", "0=Никто",
                                   "13=" + std::string(400, 'n')});
    // An undecodable value becomes empty text; the pair then has no id.
    std::string text = testsupport::readFile(path);
    // The pair has to go before the closing tag, where the reading ends.
    text.insert(text.find("</UsersDic>"), "  <UserPairs Id=\"00ff\" Name=\"zz\"/>\n");
    testsupport::writeFile(path, text);
    ASSERT_TRUE(mailnotify::parseUsersIDsFile());
    // The lookups read a dictionary shared with other code, so its mutex is held over all of them;
    // it is taken only after the parse has returned.
    std::lock_guard lock(mailnotify::dictionaryMutex());
    // The first name for id 7 wins and the later duplicate is ignored, unlike the error codes,
    // where the last item counts.
    EXPECT_EQ(fromCp1251(mailnotify::usersDicName(7)), "Иванов И.И.");
    EXPECT_EQ(fromCp1251(mailnotify::usersDicName(12)), "Петров П.П.");
    EXPECT_EQ(mailnotify::usersDicName(13), std::string(400, 'n'));
    // Id 0 is refused while reading, so looking it up gives an empty name, just as if it were not
    // in the file.
    EXPECT_EQ(mailnotify::usersDicName(0), "");
    EXPECT_TRUE(logged("bad 'User_ID': <0>."));
    EXPECT_TRUE(logged("tag closed:  </UsersDic>."));
}

} // namespace
