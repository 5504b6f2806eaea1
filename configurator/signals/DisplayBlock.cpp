/*
 * Builds a binary parameter block as hex text and appends it to controller tables in rows of 200
 * characters. Items form trees of stDisplayParam; addParam flattens each tree into records,
 * parents before children, and counts them. Names too long for their field wait in a map keyed by
 * record position until writeTable places them after the last record and patches their offsets
 * back. Because writeTable works on a copy, appendDisplayParamBlocks can fill one builder and then
 * write it to several tables. Items must be complete when added, since their records are text from
 * then on.
 */
#include "signals/DisplayBlock.h"

#include "catalogue/Cfgdefs.h"
#include "controller/ControllerHelpers.h"
#include "controller/qorController.h"
#include "devices/DeviceHelpers.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace pellimor {

namespace {

// The fixed header of every block, then the place of the record count.
constexpr const char* kBlockHeader = "091706080D032C06041800";
// Positions passed to patchWord count characters from 1. The header takes 22, so the count
// occupies characters 23 to 26 and the first record starts at 27.
constexpr std::size_t kCountPosition = 23;
// A record's offset word follows its kind, name, flags, level and reserved word: 42 hex characters.
constexpr std::size_t kOffsetFieldPosition = 42;
constexpr std::size_t kNameFieldBytes = 16;
constexpr std::size_t kLongNameLimit = 100;
constexpr std::size_t kRowCharacters = 200;
constexpr const char* kPadding = "55";

// The titles and GPRS settings every block shows.
constexpr std::uint16_t kTitleWord = 514;
// Four bytes, which with the two-byte title word make up the title's six-byte value.
constexpr const char* kTitleTail = "00000000";
constexpr std::uint16_t kSettingHead = 18;
constexpr std::uint16_t kSettingKind = 275;
// Five bytes; after four two-byte words they complete the 13 bytes of a setting's value.
constexpr const char* kSettingTail = "0000000000";

struct GprsSetting {
    const char* name;
    std::uint16_t number;
};
// The names here and in the next list stay within the 16-byte field (the longest,
// "Пользователь_2", has 14 bytes), so settings are stored inline.
constexpr std::array<GprsSetting, 3> kGprsSettings = {{{"Сервер", 2}, {"Пользователь", 3}, {"Пароль", 4}}};
constexpr std::array<GprsSetting, 3> kSecondSimSettings = {{{"Сервер_2", 6}, {"Пользователь_2", 7}, {"Пароль_2", 8}}};

// A record is 23 fixed bytes plus this width: 29 for a title, 36 for a setting, 47 for a group, 23
// for an empty item. Whoever replaces a value must keep its width, as records carry no length of
// their own.
std::size_t valueWidth(std::uint8_t kind)
{
    switch (kind) {
    case stDisplayParam::kTitle:
        return 6;
    case stDisplayParam::kSetting:
        return 13;
    case stDisplayParam::kGroup:
        return 24;
    default:
        return 0;
    }
}

// Characters of a name as the display counts them: one byte each in the ANSI code page.
std::size_t characterCount(const std::string& name)
{
    // Counting the source string's bytes would be wrong for Cyrillic, which takes two bytes a
    // letter in UTF-8: "Пользователь" is 12 bytes here, not 24.
    return platform::text::toCp1251(name).size();
}

// Recursion gives depth-first order, and the shared count includes the children. A group with one
// interface of three settings adds five records.
void appendRecord(const stDisplayParam& item, std::string& text, std::map<std::size_t, std::string>& longNames,
                  std::uint32_t& count)
{
    ++count;
    const bool longName = characterCount(item.name) > kNameFieldBytes;
    // The key must be taken before anything is appended, while the text's size still marks where
    // this record begins.
    if (longName)
        longNames[text.size() + 1] = item.name;
    text += hexByte(item.kind);
    // A long name leaves its field as 16 zero bytes; a short one is padded to the same size, so
    // the fields after it keep their positions.
    text += longName ? std::string(2 * kNameFieldBytes, '0') : hexText(item.name, kNameFieldBytes, kLongNameLimit);
    text += hexByte(item.flags);
    text += hexByte(item.level);
    text += hexWord(item.reserved);
    // Placeholder for the name offset. It stays zero for a name stored inline.
    text += hexWord(0);
    text += item.value;
    for (const auto& child : item.children)
        appendRecord(*child, text, longNames, count);
}

std::string settingValue(std::uint16_t number, std::uint16_t port)
{
    return hexWord(kSettingHead) + hexWord(kSettingKind) + hexWord(number) + hexWord(port) + kSettingTail;
}

} // namespace

// ---- hex text ----

std::string hexByte(std::uint8_t value)
{
    return byteToHex(value);
}

std::string hexByte(std::int8_t value)
{
    return hexByte(static_cast<std::uint8_t>(value));
}

std::string hexWord(std::uint16_t value)
{
    return wordToHex(value, "", false);
}

// Cutting comes before padding, so the result can exceed the width when the limit does: width 16
// and limit 100 give 20 bytes for a 20-byte text.
std::string hexText(const std::string& text, std::size_t width, std::size_t limit)
{
    const std::string bytes = platform::text::toCp1251(text);
    std::string hex;
    for (std::size_t i = 0; i < std::min(limit, bytes.size()); ++i)
        hex += hexByte(static_cast<std::uint8_t>(bytes[i]));
    while (hex.size() < 2 * width)
        hex += "00";
    return hex;
}

// ---- items ----

stDisplayParam::stDisplayParam(std::uint8_t itemKind, std::string itemName, std::uint8_t itemFlags)
    : kind(itemKind), name(std::move(itemName)), flags(itemFlags)
{
    for (std::size_t i = 0; i < valueWidth(kind); ++i)
        value += "00";
}

stDisplayParam* stDisplayParam::addChild(std::uint8_t itemKind, std::string itemName, std::uint8_t itemFlags)
{
    if (kind != kGroup)
        return nullptr;
    auto child = std::make_unique<stDisplayParam>(itemKind, std::move(itemName), itemFlags);
    // The level is a byte in the record and is how the flat list still shows nesting: root 0,
    // interface 1, setting 2.
    child->level = static_cast<std::uint8_t>(level + 1);
    // Children are held by pointer, so the returned address stays valid when the vector grows.
    return children.emplace_back(std::move(child)).get();
}

void stDisplayParam::setTitleValue(std::uint16_t word, const std::string& hex)
{
    // The whole value is replaced, zero bytes included, so the hex text has to supply the
    // remaining four bytes.
    if (kind == kTitle)
        value = hexWord(word) + hex;
}

// ---- the block ----

DDisplayParamBuilder::DDisplayParamBuilder() : m_text(std::string(kBlockHeader) + "0000") {}

DDisplayParamBuilder& DDisplayParamBuilder::addParam(const stDisplayParam& item)
{
    appendRecord(item, m_text, m_longNames, m_count);
    return *this;
}

void DDisplayParamBuilder::patchWord(std::string& text, std::uint16_t value, std::size_t position)
{
    // Four characters replace four, so nothing behind them moves and recorded positions stay
    // valid.
    text.replace(position - 1, 4, hexWord(value));
}

void DDisplayParamBuilder::writeTable(qorController& controller, const TaskTable& table, int tableNumber) const
{
    if (m_count == 0)
        return;
    std::string t = m_text;
    patchWord(t, static_cast<std::uint16_t>(m_count), kCountPosition);

    // The dollar signs add two bytes to each long name, so later offsets differ between tables;
    // this is why names are laid out per table and not in the builder.
    const bool dollarNames = table == tables::Display_ViewParamList;
    for (const auto& [position, name] : m_longNames) {
        // Offsets count bytes from the start of the block and point at the length byte. This is
        // read before the name is appended.
        const std::size_t offset = t.size() / 2;
        const std::string stored = dollarNames ? "$" + name + "$" : name;
        // The length byte tells how many bytes follow it, so a name cut to the limit says so.
        const std::size_t length = std::min(characterCount(stored), kLongNameLimit);
        t += hexByte(static_cast<std::uint8_t>(length));
        t += hexText(stored, 0, kLongNameLimit);
        // The key is the record's first character: for a record at 27 the offset word is at 69.
        patchWord(t, static_cast<std::uint16_t>(offset), position + kOffsetFieldPosition);
    }

    // At least one padding byte is added, and a text that already fills its rows gets a whole
    // extra one: 534 characters become 600, but 400 also become 600.
    const std::size_t total = (t.size() / kRowCharacters) * kRowCharacters + kRowCharacters;
    while (t.size() < total)
        t += kPadding;

    for (std::size_t start = 0; start < total; start += kRowCharacters) {
        _mapColumnPCell row;
        row.setValue(special::Display_Data->name, t.substr(start, kRowCharacters));
        controller.appendTableRecord(table, row, tableNumber, 0);
    }
}

// ---- the display section of a controller ----

void appendDisplayParamBlocks(qorController& controller)
{
    if (getControllerKind(controller, true) != 1)
        return;
    DDisplayParamBuilder builder;

    stDisplayParam title(stDisplayParam::kTitle, controller.m_configuration->getSubstationTitle(), 0);
    title.setTitleValue(kTitleWord, kTitleTail);
    builder.addParam(title);
    builder.addParam(stDisplayParam(stDisplayParam::kEmpty, std::string(), 0));

    // The group's record is written after the loop, so its children and its name can still change
    // inside it.
    stDisplayParam gprs(stDisplayParam::kGroup, "Настройка GPRS", 0);
    for (const auto& [alias, port] : controller.m_portAliases) {
        stDisplayParam* item = gprs.addChild(stDisplayParam::kGroup, "Интерфейс = " + alias, 0);
        // The port is told by the alias's first letter: A is 1, B is 2 (16 bits, so a digit wraps below zero).
        const std::u32string letters = platform::text::toUtf32(alias);
        const char32_t first = letters.empty() ? U'\0' : platform::text::toUpper(letters.front());
        // An empty alias gives 0 - 64, which wraps to 65472. Letters outside Latin give their code
        // point less 64.
        const auto portNumber = static_cast<std::uint16_t>(static_cast<std::uint32_t>(first) - 64u);
        for (const GprsSetting& setting : kGprsSettings)
            item->addChild(stDisplayParam::kSetting, setting.name, 0)->value = settingValue(setting.number, portNumber);
        const auto line = controller.m_lines.find(alias);
        if (line != controller.m_lines.end() && line->second && line->second->isGsmDsBoard()) {
            // One such line renames the group for the whole controller. The new name has 17 bytes,
            // one more than the field holds, so it is stored as a long name.
            gprs.name = "Настройка GPRS-DS";
            for (const GprsSetting& setting : kSecondSimSettings)
                item->addChild(stDisplayParam::kSetting, setting.name, 0)->value =
                    settingValue(setting.number, portNumber);
        }
    }
    // Without aliases the group is left out, and the block still goes out with the title and the
    // empty item.
    if (!controller.m_portAliases.empty())
        builder.addParam(gprs);

    builder.writeTable(controller, tables::Display_DisplayParamList, 1);
    for (int display = 1; display <= controller.m_displayCount; ++display)
        builder.writeTable(controller, tables::Display_ViewParamList, display);
}

} // namespace pellimor
