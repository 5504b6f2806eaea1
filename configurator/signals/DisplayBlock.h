// The parameter block of a controller's display devices: a list of named items (the substation title, an empty
// item and the GPRS settings of the controller's port aliases) in a fixed byte layout, written as rows of 200 hex
// characters into Display/DisplayParamList and, once per display, Display/ViewParamList.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pellimor {

class qorController;
struct TaskTable;

// ---- hex text of the block: two upper-case digits per byte, 16-bit values low byte first ----
std::string hexByte(std::uint8_t value);
std::string hexByte(std::int8_t value);
std::string hexWord(std::uint16_t value);
// The text in the ANSI code page, its first `limit` bytes as hex, padded with "00" up to `width` bytes (a longer
// text is not cut to the width).
std::string hexText(const std::string& text, std::size_t width, std::size_t limit);

// One item of the block. A group's children belong to it: the whole tree goes with its root.
struct stDisplayParam {
    // Item kinds.
    static constexpr std::uint8_t kTitle = 1;
    static constexpr std::uint8_t kSetting = 3;
    static constexpr std::uint8_t kGroup = 8;
    static constexpr std::uint8_t kEmpty = 9;

    // The value starts as the kind's width of zero bytes: title 6, setting 13, group 24, other kinds none.
    stDisplayParam(std::uint8_t itemKind, std::string itemName, std::uint8_t itemFlags);

    // A child one level deeper, for a group only; null (nothing added) for any other kind.
    stDisplayParam* addChild(std::uint8_t itemKind, std::string itemName, std::uint8_t itemFlags);
    // A title's value: the word, then the hex text; nothing for any other kind.
    void setTitleValue(std::uint16_t word, const std::string& hex);

    std::uint8_t kind;
    std::string name;
    std::uint8_t flags;
    std::uint8_t level = 0;
    std::uint16_t reserved = 0;
    std::string value; // hex text
    std::vector<std::unique_ptr<stDisplayParam>> children;
};

// The block under construction, as hex text; names longer than a record's name field are kept aside and written
// after the records when the block goes to a table.
class DDisplayParamBuilder {
public:
    DDisplayParamBuilder();

    // Appends the item's record, then its children's records, depth first.
    DDisplayParamBuilder& addParam(const stDisplayParam& item);
    // Finishes a copy of the block (record count, long names, padding) and appends its rows to that table of the
    // controller; the builder is unchanged, so the block can go to several tables. Nothing without a record.
    void writeTable(qorController& controller, const TaskTable& table, int tableNumber) const;
    // Replaces the four characters at the 1-based position by the word's hex text.
    static void patchWord(std::string& text, std::uint16_t value, std::size_t position);

    // Hex text of the block so far, and the long names by the 1-based position of their record in it.
    const std::string& text() const { return m_text; }
    const std::map<std::size_t, std::string>& longNames() const { return m_longNames; }

private:
    std::map<std::size_t, std::string> m_longNames;
    std::uint32_t m_count = 0;
    std::string m_text;
};

// The display section of a controller's post-processing: builds the block of a controller that is neither a KVR
// node nor second-generation hardware and writes it to DisplayParamList and to each display's ViewParamList.
void appendDisplayParamBlocks(qorController& controller);

} // namespace pellimor
