// The display parameter block: the "Test 7" block byte for byte, which controllers get one, the GPRS group of port
// aliases (dual-SIM naming, settings and port numbers) checked by a decoder of the byte layout written from its
// description, long names with and without "$", and the padding to whole rows.
#include "AnalogsFixture.h"

#include "lines/intfQOR.h"
#include "signals/DisplayBlock.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <cstdint>
#include <tuple>

using namespace pellimor;
using analogtest::AnalogsTest;

namespace {

// Takes two hex digits per byte, so "1301" gives 13 01. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes stoi throw.
std::vector<std::uint8_t> bytesOf(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// One record as the display reads it: the name from its field or, through the offset, from the long names.
struct Record {
    int kind = 0;
    std::string name;
    // Depth in the menu tree: the records are stored flat, and a record belongs to the nearest one
    // before it with a lower level.
    int level = 0;
    std::vector<std::uint8_t> value;
};

// Reads a block the way its layout describes it, independently of the builder; fails the test on a bad layout.
std::vector<Record> decode(const std::vector<std::uint8_t>& block)
{
    std::vector<Record> records;
    const std::vector<std::uint8_t> header = {0x09, 0x17, 0x06, 0x08, 0x0D, 0x03, 0x2C, 0x06, 0x04, 0x18, 0x00};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), block.begin()));
    // The count is stored low byte first, so 02 00 means two records. The decoder stops after that
    // many, which is how it gets past neither the long names nor the padding.
    const int count = block[11] | block[12] << 8;
    std::size_t at = 13;
    for (int i = 0; i < count; ++i) {
        Record r;
        r.kind = block[at];
        std::string field(block.begin() + at + 1, block.begin() + at + 17);
        // A name of exactly 16 characters fills the field and has no zero in it; find then returns
        // npos and the whole field is kept.
        field = field.substr(0, field.find('\0'));
        r.level = block[at + 18];
        // The offset is counted from the start of the block. Zero can mark "no long name" because
        // the header stands there.
        const std::size_t offset = block[at + 21] | block[at + 22] << 8;
        if (offset != 0) {
            EXPECT_TRUE(field.empty());
            // A long name is a length byte followed by that many bytes of text.
            const std::size_t length = block.at(offset);
            r.name = platform::text::fromCp1251(
                std::string(block.begin() + offset + 1, block.begin() + offset + 1 + length));
        } else {
            r.name = platform::text::fromCp1251(field);
        }
        // The value's width depends on the kind and is not stored in the block. A wrong width here
        // would shift the start of the records that follow.
        const std::size_t width = r.kind == 1 ? 6 : r.kind == 3 ? 13 : r.kind == 8 ? 24 : 0;
        r.value.assign(block.begin() + at + 23, block.begin() + at + 23 + width);
        at += 23 + width;
        records.push_back(std::move(r));
    }
    return records;
}

class DisplayBlocks : public AnalogsTest {
protected:
    std::string blockText(const qorController& owner, const TaskTable& table, int number) const
    {
        std::string text;
        for (const std::string& row : dump(owner, table, {special::Display_Data->name}, number)) {
            // 200 hex characters are 100 bytes; the block is cut into rows of exactly this size,
            // the last one filled up with padding.
            EXPECT_EQ(row.size(), 200u);
            text += row;
        }
        return text;
    }
    // A line on the alias's port whose board is the given interface type.
    void addLine(const std::string& port, const char* board)
    {
        _mapColumnPCell& row = rows.emplace_back(20, "Interface");
        row.setValue("#controller_port", port);
        row.setValue("#interface_type", std::string(board));
        row.setValue("src_#interface_type", std::string(board));
        // The line is filed under the port name, the same text that begins the alias pair, such as
        // "b" in {"b", "V01"}.
        controller->m_lines.emplace(port, new intfQOR(controller, row));
    }
};

TEST_F(DisplayBlocks, TheTest7BlockByteForByte)
{
    model->m_substationName = "Test 7";
    appendDisplayParamBlocks(*controller);

    // Two records: a kind 1 title whose 6 bytes of "Test 7" are followed by 10 zero bytes to fill
    // the field, with a 6-byte value, and a kind 9 record with no name and no value. Together they
    // take 130 characters, so 35 bytes of 55 complete the row.
    const std::string expected = std::string("091706080D032C06041800") + "0200" + "01" + "546573742037" +
                                 std::string(20, '0') + "00" + "00" + "0000" + "0000" + "020200000000" + "09" +
                                 std::string(32, '0') + "00" + "00" + "0000" + "0000";
    std::string padded = expected;
    while (padded.size() < 200)
        padded += "55";
    EXPECT_EQ(dump(tables::Display_DisplayParamList, {special::Display_Data->name}),
              (std::vector<std::string>{padded}));
    EXPECT_EQ(controller->findTable(tables::Display_ViewParamList), nullptr);
}

TEST_F(DisplayBlocks, KvrNodesAndSecondGenerationControllersGetNone)
{
    for (const auto& [id, type, address] : {std::tuple{"КВР1", "KVR", 3}, std::tuple{"КП9", "RV9", 4}}) {
        qorController* other = model->addController(node(5, id, type, address), kOriginWorkbook);
        ASSERT_NE(other, nullptr);
        // Displays are counted on purpose, so that the missing view table comes from the
        // controller's type and not from a lack of displays.
        other->m_displayCount = 2;
        appendDisplayParamBlocks(*other);
        EXPECT_EQ(other->findTable(tables::Display_DisplayParamList), nullptr) << type;
        EXPECT_EQ(other->findTable(tables::Display_ViewParamList), nullptr) << type;
    }
}

TEST_F(DisplayBlocks, PortAliasesMakeAGprsGroupWithTheirSettingsAndLongNamesPerTable)
{
    model->m_substationName = "Подстанция";
    model->m_substationNumber = 12;
    controller->m_portAliases = {{"b", "V01"}, {"cgsm1", "V02"}};
    // The board type decides the settings: the DS one gets a second set of three, marked _2, and
    // the plain one a single set.
    addLine("b", "RV7-GSM-DS");
    addLine("cgsm1", "RV7-GSM");
    controller->m_displayCount = 3;
    appendDisplayParamBlocks(*controller);

    const std::string main = blockText(*controller, tables::Display_DisplayParamList, 1);
    const std::vector<Record> records = decode(bytesOf(main));
    std::vector<std::string> names;
    for (const Record& r : records)
        names.push_back(std::to_string(r.kind) + "/" + std::to_string(r.level) + " " + r.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "1/0 Подстанция 12", "9/0 ", "8/0 Настройка GPRS-DS", "8/1 Интерфейс = b", "3/2 Сервер",
                         "3/2 Пользователь", "3/2 Пароль", "3/2 Сервер_2", "3/2 Пользователь_2", "3/2 Пароль_2",
                         "8/1 Интерфейс = cgsm1", "3/2 Сервер", "3/2 Пользователь", "3/2 Пароль"}));
    // "Пароль" of alias b: 12 00 13 01, number 4, port 2 (the upper-cased letter B), five zero bytes.
    EXPECT_EQ(records[6].value, (std::vector<std::uint8_t>{0x12, 0, 0x13, 1, 4, 0, 2, 0, 0, 0, 0, 0, 0}));
    // Record 11 is the first setting of the second alias, and byte 6 is its port: "cgsm1" starts
    // with the third letter, as "b" is the second.
    EXPECT_EQ(records[11].value[6], 3); // C
    EXPECT_EQ(records[0].value, (std::vector<std::uint8_t>{2, 2, 0, 0, 0, 0}));

    // Every display gets the same records, with "$" around each long name.
    for (int display = 1; display <= 3; ++display) {
        const std::string view = blockText(*controller, tables::Display_ViewParamList, display);
        const std::vector<Record> viewRecords = decode(bytesOf(view));
        ASSERT_EQ(viewRecords.size(), records.size());
        // 17 characters, one more than the field holds, so this is a long name and gets the signs.
        // "Сервер" below fits its field and stays bare.
        EXPECT_EQ(viewRecords[2].name, "$Настройка GPRS-DS$");
        EXPECT_EQ(viewRecords[10].name, "$Интерфейс = cgsm1$");
        EXPECT_EQ(viewRecords[4].name, "Сервер");
    }
    EXPECT_EQ(tableNumbers(*controller, tables::Display_ViewParamList), (std::vector<int>{1, 2, 3}));
}

TEST_F(DisplayBlocks, NameFieldHoldsSixteenCharactersAndLongNamesAreCutTo100)
{
    DDisplayParamBuilder builder;
    builder.addParam(stDisplayParam(stDisplayParam::kEmpty, "0123456789abcdef", 0));
    builder.addParam(stDisplayParam(stDisplayParam::kEmpty, "0123456789abcdefg", 0));
    builder.addParam(stDisplayParam(stDisplayParam::kEmpty, std::string(300, 'x'), 0));
    builder.writeTable(*controller, tables::Display_DisplayParamList, 1);
    const std::vector<Record> records = decode(bytesOf(blockText(*controller, tables::Display_DisplayParamList, 1)));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "0123456789abcdef");
    EXPECT_EQ(records[1].name, "0123456789abcdefg");
    EXPECT_EQ(records[2].name, std::string(100, 'x'));
    // The names of 17 and 300 characters went to the long names; the one of exactly 16 stayed in
    // its field.
    EXPECT_EQ(builder.longNames().size(), 2u);
}

TEST_F(DisplayBlocks, ABlockOfWholeRowsGetsAFurtherRowOfPadding)
{
    // Header and count take 26 hex characters, an empty record 46, a setting 72: five and two make exactly 400.
    DDisplayParamBuilder builder;
    for (int i = 0; i < 5; ++i)
        builder.addParam(stDisplayParam(stDisplayParam::kEmpty, std::string(), 0));
    for (int i = 0; i < 2; ++i)
        builder.addParam(stDisplayParam(stDisplayParam::kSetting, std::string(), 0));
    // Guards the premise: if a record's size changes, the text no longer ends on a row boundary
    // and the check below would prove nothing.
    ASSERT_EQ(builder.text().size(), 400u);
    builder.writeTable(*controller, tables::Display_DisplayParamList, 1);
    const std::vector<std::string> written = dump(tables::Display_DisplayParamList, {special::Display_Data->name});
    // 400 characters fill two rows, and the third holds padding alone.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2], std::string(200, '5'));
}

TEST(DisplayHex, WordsAreLowByteFirstAndTextsPaddedButNotCut)
{
    // 275 is 0113 in hex, written as 13 01.
    EXPECT_EQ(hexWord(275), "1301");
    EXPECT_EQ(hexWord(514), "0202");
    EXPECT_EQ(hexByte(std::int8_t{-1}), "FF");
    EXPECT_EQ(hexText("Ая", 4, 100), "C0FF0000");
    // The second argument is a minimum width, so 1 does not shorten three letters; the third is
    // the limit that does, as the next line shows.
    EXPECT_EQ(hexText("abc", 1, 100), "616263");
    EXPECT_EQ(hexText("abc", 0, 2), "6162");
    stDisplayParam setting(stDisplayParam::kSetting, "x", 0);
    // A setting is a leaf: the child is refused with null and nothing is stored.
    EXPECT_EQ(setting.addChild(stDisplayParam::kSetting, "y", 0), nullptr);
    EXPECT_TRUE(setting.children.empty());
    setting.setTitleValue(1, "00");
    // The title value is ignored on a setting, whose 13 bytes stay zero.
    EXPECT_EQ(setting.value, std::string(26, '0'));
}

} // namespace
