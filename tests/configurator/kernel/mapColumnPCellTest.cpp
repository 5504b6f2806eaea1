#include "kernel/mapColumnPCell.h"
#include "kernel/RowTag.h"
#include "kernel/stTagData.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace pellimor;

namespace {

_mapColumnPCell sampleRow()
{
    _mapColumnPCell row(12, "Сигналы");
    row.setValue("#node_id", Variant("Н1"));
    row.setValue("#signal_name", Variant("Выключатель"));
    return row;
}

} // namespace

TEST(RowRecord, CopiesShareValuesDeepCopiesDoNot)
{
    struct Case {
        const char* name;
        std::function<_mapColumnPCell(const _mapColumnPCell&)> copy;
        bool sharesValues;
    };
    const std::vector<Case> cases = {
        {"copy construction", [](const _mapColumnPCell& r) { return _mapColumnPCell(r); }, true},
        {"assignment",
         [](const _mapColumnPCell& r) {
             _mapColumnPCell other(99, "other");
             other = r;
             return other;
         },
         true},
        {"deepCopy", [](const _mapColumnPCell& r) { return r.deepCopy(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _mapColumnPCell source = sampleRow();
        _mapColumnPCell copy = c.copy(source);
        EXPECT_EQ(copy.m_nRow, 12);
        EXPECT_EQ(copy.m_strSheet, "Сигналы");
        EXPECT_EQ(copy.getText("#node_id"), "Н1");

        copy.setValue("#node_id", Variant("Н2"));
        EXPECT_EQ(source.getText("#node_id"), c.sharesValues ? "Н2" : "Н1");
        source.setValue("#signal_name", Variant("Разъединитель"));
        EXPECT_EQ(copy.getText("#signal_name"), c.sharesValues ? "Разъединитель" : "Выключатель");

        // Cells themselves are never shared: adding or removing a tag touches one row only.
        copy.setValue("#descr", Variant("новое"));
        EXPECT_EQ(source.count("#descr"), 0u);
        copy.erase("#signal_name");
        EXPECT_EQ(source.count("#signal_name"), 1u);
    }
}

// A deep copy starts with its row's stored values (no value and no slot of its own); whichever row writes a shared
// value first gets a value of its own, and the rows sharing that row's cells (its plain copies, made before or after,
// and one that has since gone its own way by adding a cell) see the write. The values written are long texts, which
// each cell holds alone, so that every write that needs a value of its own shows in the count.
TEST(RowRecord, DeepCopiesCopyAValueOnlyWhenOneOfThemWritesIt)
{
    const auto alone = [](std::string_view text) {
        return std::string(text) + ": значение, что хранится само по себе";
    };
    _mapColumnPCell source = sampleRow();
    const _mapColumnPCell sourceAlias = source;
    const std::size_t valuesBefore = g_lstCellValues->valueCount();
    const std::size_t slotsBefore = g_lstCellValues->slotCount();
    _mapColumnPCell deep = source.deepCopy();
    _mapColumnPCell deeper = deep.deepCopy();
    EXPECT_EQ(g_lstCellValues->valueCount(), valuesBefore) << "copies share stored values until written";
    EXPECT_EQ(g_lstCellValues->slotCount(), slotsBefore) << "and reach them without slots";
    const _mapColumnPCell deepAlias = deep;
    _mapColumnPCell deepDiverged = deep;
    deepDiverged.setValue("#descr", Variant(alone("своя ячейка")));

    deep.setValue("#node_id", Variant(alone("Н2")));
    EXPECT_EQ(g_lstCellValues->valueCount(), valuesBefore + 2); // the new cell's value and the written one
    source.setValue("#signal_name", Variant(alone("Разъединитель")));
    deeper.setValue("#node_id", Variant(alone("Н3")));
    deep.setValue("#node_id", Variant(alone("Н4"))); // its own value now: written in place
    EXPECT_EQ(g_lstCellValues->valueCount(), valuesBefore + 4);
    deepDiverged.setValue("#signal_name", Variant(alone("Отделитель")));

    struct Case {
        const char* name;
        const _mapColumnPCell& row;
        std::string node;
        std::string signal;
    };
    const std::vector<Case> cases = {
        {"source", source, "Н1", alone("Разъединитель")},
        {"source's copy", sourceAlias, "Н1", alone("Разъединитель")},
        {"deep copy", deep, alone("Н4"), alone("Отделитель")},
        {"deep copy's copy", deepAlias, alone("Н4"), alone("Отделитель")},
        {"deep copy's copy with a cell of its own", deepDiverged, alone("Н4"), alone("Отделитель")},
        {"copy of the deep copy", deeper, alone("Н3"), "Выключатель"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row.getText("#node_id"), c.node) << c.name;
        EXPECT_EQ(c.row.getText("#signal_name"), c.signal) << c.name;
    }
    EXPECT_EQ(deep.count("#descr"), 0u);
    EXPECT_EQ(deepAlias.count("#descr"), 0u);
}

// Values that many cells hold alike (numbers, flags, short texts) are stored once, however many rows and cells hold
// them; a write through one cell still changes that cell alone, and values alike only as texts or numbers stay
// apart. A long text is stored for each cell that holds it.
TEST(RowRecord, ValuesManyCellsHoldAlikeAreStoredOnce)
{
    _mapColumnPCell first(1, "Signals");
    _mapColumnPCell second(2, "Signals");
    first.setValue("#count", Variant(4711));
    first.setValue("#kind", Variant("ТС-особый"));
    const std::size_t before = g_lstCellValues->valueCount();
    second.setValue("#count", Variant(4711));
    second.setValue("#other", Variant(4711));
    second.setValue("#kind", Variant("ТС-особый"));
    EXPECT_EQ(g_lstCellValues->valueCount(), before);

    second.setValue("#count", Variant(4712));
    EXPECT_EQ(first.getText("#count"), "4711");
    EXPECT_EQ(second.getText("#other"), "4711");
    EXPECT_EQ(second.getText("#count"), "4712");

    // Alike as text, apart as values: each keeps its own kind.
    first.setValue("#integer", Variant(1));
    first.setValue("#floating", Variant(1.0));
    first.setValue("#text", Variant("1"));
    first.setValue("#zero", Variant(0.0));
    first.setValue("#minus_zero", Variant(-0.0));
    first.setValue("#flag", Variant(true));
    EXPECT_EQ(first.find("#integer")->second->type(), Variant::Type::Integer);
    EXPECT_EQ(first.find("#floating")->second->type(), Variant::Type::Floating);
    EXPECT_EQ(first.find("#text")->second->type(), Variant::Type::Text);
    EXPECT_FALSE(std::signbit(first.find("#zero")->second->asFloating()));
    EXPECT_TRUE(std::signbit(first.find("#minus_zero")->second->asFloating()));
    EXPECT_EQ(first.find("#flag")->second->type(), Variant::Type::Boolean);

    const std::string longText(80, 'x');
    const std::size_t beforeLong = g_lstCellValues->valueCount();
    first.setValue("#long", Variant(longText));
    second.setValue("#long", Variant(longText));
    EXPECT_EQ(g_lstCellValues->valueCount(), beforeLong + 2);
}

// A cell handed from one row to another through shareCell stays one value for both, whether the giving row is a
// deep copy or not, and whichever row writes it.
TEST(RowRecord, ASharedCellIsOneValueForBothRows)
{
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "from a deep copy" : "from a row");
        _mapColumnPCell giver = deep ? sampleRow().deepCopy() : sampleRow();
        _mapColumnPCell taker(30, "Devices");
        taker.insert_or_assign("#link", giver.shareCell("#node_id"));
        EXPECT_EQ(taker.getText("#link"), "Н1");
        giver.setValue("#node_id", Variant("Н7"));
        EXPECT_EQ(taker.getText("#link"), "Н7");
        taker.setValue("#link", Variant("Н8"));
        EXPECT_EQ(giver.getText("#node_id"), "Н8");
        EXPECT_FALSE(giver.shareCell("#missing"));
    }
}

TEST(RowRecord, SetValueOverwritesInPlaceAndIgnoresEmptyTags)
{
    _mapColumnPCell row(5, "Unit");
    const std::size_t before = g_lstCellValues->slotCount();
    row.setValue("#descr", Variant("первое"));
    row.setValue("#descr", Variant(42));
    EXPECT_EQ(row.size(), 1u);
    EXPECT_EQ(g_lstCellValues->slotCount(), before + 1);
    EXPECT_EQ(row.getText("#descr"), "42");

    row.setValue("", Variant("потеряно"));
    EXPECT_EQ(row.size(), 1u);
    EXPECT_EQ(g_lstCellValues->slotCount(), before + 1);
}

TEST(RowRecord, EmptyCopyKeepsRowAndSheetOnly)
{
    const _mapColumnPCell row = sampleRow();
    const _mapColumnPCell empty = row.emptyCopy();
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.m_nRow, 12);
    EXPECT_EQ(empty.m_strSheet, "Сигналы");
}

TEST(RowRecord, GetTextOfAbsentEmptyAndDifferentlyCasedTags)
{
    _mapColumnPCell row = sampleRow();
    row.setValue("#precision", Variant(2.5));
    row.setValue("#inversion", Variant(true));
    row.setValue("#empty", Variant());
    struct Case {
        std::string tag;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"#node_id", "Н1"},    {"#NODE_ID", ""},       {"", ""},       {"#missing", ""},
        {"#precision", "2,5"}, {"#inversion", "True"}, {"#empty", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row.getText(c.tag), c.text) << c.tag;

    // The entry's name is the key; the column number it carries plays no part.
    stTagData tag = stTagData::withKind("#Node_ID", 0);
    tag.column = 77;
    EXPECT_EQ(row.getTagText(tag), "Н1");
}

TEST(RowRecord, ValuesWithoutTextRaiseOnlyWhenRead)
{
    _mapColumnPCell row(3, "Dicts");
    row.setValue("#dic_id", Variant::null());
    row.setValue("#dic_name", Variant(Variant::Error{"#N/A"}));
    EXPECT_THROW(row.getText("#dic_id"), platform::text::VariantConversionError);
    EXPECT_THROW(row.getText("#dic_name"), platform::text::VariantConversionError);

    struct Case {
        Variant value;
        bool text;
    };
    const std::vector<Case> cases = {
        {Variant(), true},
        {Variant::null(), false},
        {Variant("NULL"), true},
        {Variant(1), true},
        {Variant(Variant::Error{"#DIV/0!"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTextVariant(c.value), c.text);
}

TEST(RowRecord, ACellHoldsAValueUnlessItIsEmptyNullOrReadsNULL)
{
    struct Case {
        Variant value;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {Variant(), std::nullopt},
        {Variant::null(), std::nullopt},
        {Variant(Variant::Error{"#N/A"}), std::nullopt},
        {Variant(""), std::nullopt},
        {Variant("NULL"), std::nullopt},
        {Variant("null"), "null"},
        {Variant(" "), " "},
        {Variant(0), "0"},
        {Variant(1.5), "1,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heldText(c.value), c.text) << c.value.toText().value_or("(no text)");
}

TEST(RowRecord, TagsAreWalkedInCodeUnitOrder)
{
    _mapColumnPCell row;
    // "$x" and "@y" stand for any texts that begin so; they are not a special tag.
    for (const char* tag : {"#b", "#a", "#B", "$x", "@y"})
        row.setValue(tag, Variant(tag));
    std::vector<std::string> order;
    for (const auto& cell : row)
        order.push_back(cell.first);
    EXPECT_EQ(order, (std::vector<std::string>{"#B", "#a", "#b", "$x", "@y"})); // not a special tag
}

// Tags that differ only past their first eight, sixteen or twenty-four bytes, tags that begin another (also by a
// zero byte), and tags of bytes past 0x7F: the row walks them in the order std::string gives them, and finds each, by
// its text and by its handle, at its own value; texts the row lacks (a tag cut short, a tag with more after it, one
// between two neighbours) are not found.
TEST(RowRecord, TagsOfLongCommonBeginningsAreOrderedAndFoundAsTexts)
{
    const std::string& catalogue = special::Baza_Klient_Spisok_nomerov->name;    // Cyrillic
    const std::string& serverNumber = special::BaseMaster_ServerSignalNum->name; // 27 bytes
    const std::string catalogueStart = catalogue.substr(0, catalogue.find("---"));
    const std::string serverNumberNeighbour = serverNumber.substr(0, serverNumber.size() - 1) + "n";
    const std::string bytes24 = "#signal_globalnum_base_x"; // 24 bytes
    const std::vector<std::string> tags = {bytes24,
                                           bytes24 + "y",
                                           bytes24 + "ya",
                                           "#signal_globalnum_base_w" + std::string("z"),
                                           std::string("#a\0", 3),
                                           std::string("#a\0b", 4),
                                           "#signal_globalnum",
                                           "#signal_globalnum_base",
                                           "#signal_",
                                           "#signal",
                                           "#signal_type",
                                           "#signal_name",
                                           "#signalglobalnum_base",
                                           "#signalglobalnum_base_a",
                                           catalogue,
                                           catalogueStart,
                                           serverNumber,
                                           serverNumberNeighbour,
                                           "#a",
                                           "#",
                                           "#ž",
                                           "#z",
                                           special::base_master_listtype->name};
    _mapColumnPCell row;
    for (const std::string& tag : tags)
        row.setValue(tag, Variant(tag + "="));

    std::vector<std::string> expected = tags;
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> order;
    for (const auto& cell : row)
        order.push_back(cell.first);
    EXPECT_EQ(order, expected);

    for (const std::string& tag : tags) {
        const auto byText = row.find(std::string_view(tag));
        ASSERT_NE(byText, row.end()) << tag;
        EXPECT_EQ(byText->second->toText().value_or(""), tag + "=");
        EXPECT_EQ(row.find(RowTag(tag)), byText) << tag;
        EXPECT_EQ(row.lower_bound(std::string_view(tag)), byText) << tag;
        EXPECT_EQ(row.lower_bound(RowTag(tag)), byText) << tag;
    }
    const std::vector<std::string> absentTexts = {bytes24.substr(0, 23) + "y",
                                                  bytes24 + "x",
                                                  bytes24 + "yb",
                                                  std::string("#a\0\0", 4),
                                                  "#signal_globalnu",
                                                  "#signal_globalnum_",
                                                  "#signal_globalnum_basf",
                                                  "#signal_na",
                                                  catalogue.substr(0, catalogue.size() - 2), // one letter less
                                                  catalogueStart + "x",
                                                  "#b",
                                                  "#ž_",
                                                  serverNumber.substr(0, serverNumber.size() - 1),
                                                  "",
                                                  "~"};
    for (const std::string& absent : absentTexts) {
        EXPECT_EQ(row.find(std::string_view(absent)), row.end()) << absent;
        EXPECT_EQ(row.find(RowTag(absent)), row.end()) << absent;
        // The first cell whose tag is not before the text.
        const auto next = std::lower_bound(expected.begin(), expected.end(), absent);
        EXPECT_EQ(row.lower_bound(std::string_view(absent)), std::next(row.begin(), next - expected.begin())) << absent;
    }
}

TEST(RowRecord, RowsOfTheNextRunPointOnlyAtNewValues)
{
    {
        _mapColumnPCell old = sampleRow();
        ASSERT_GT(g_lstCellValues->slotCount(), 0u);
    }
    g_lstCellValues->clear(); // the end of a run
    EXPECT_EQ(g_lstCellValues->slotCount(), 0u);

    _mapColumnPCell next = sampleRow();
    EXPECT_EQ(g_lstCellValues->slotCount(), 2u);
    EXPECT_EQ(next.getText("#node_id"), "Н1");
}

TEST(RowRecord, NotUsedAndEmptyRowsAreDistinctRowsWithoutCells)
{
    ASSERT_NE(g_rowEmpty, nullptr);
    EXPECT_NE(g_rowEmpty, &g_rowNotUsed);
    for (const _mapColumnPCell* row : {g_rowEmpty, &g_rowNotUsed}) {
        EXPECT_TRUE(row->empty());
        EXPECT_EQ(row->m_nRow, -1);
        EXPECT_EQ(row->m_strSheet, "");
    }
}

// Rows and their copies against a map per row: every row must look like its own map of tags to value pointers after
// any mix of changes, whichever of its copies made them (copies share one block of cells until one of them changes).
// Every invariant of the rows, their blocks and the store holds after every step (debug builds check them).
TEST(RowRecord, CopiesChangeTheirOwnCellsOnlyAsSeparateMapsWould)
{
    using Oracle = std::map<std::string, CellRef>;
    std::vector<_mapColumnPCell> rows(1);
    std::vector<Oracle> oracles(1);
    std::vector<CellRef> values;
    for (int i = 0; i < 8; ++i)
        values.push_back(g_lstCellValues->append(Variant(i)));
    // "$x" and "@y" stand for any texts that begin so; they are not a special tag.
    const std::vector<std::string> tags = {"#a", "#b", "#c", "#signal_disp_name_long", "$x", "@y", "#B", "#a1"};
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 4000; ++step) {
        const std::size_t r = next(static_cast<unsigned>(rows.size()));
        const std::string& tag = tags[next(static_cast<unsigned>(tags.size()))];
        const CellRef value = values[next(static_cast<unsigned>(values.size()))];
        switch (next(6)) {
        case 0: // a copy of a row
            if (rows.size() < 40) {
                rows.push_back(rows[r]);
                oracles.push_back(oracles[r]);
            }
            break;
        case 1: // by text and by handle in turn: both must land in the same place
            if (step % 2)
                rows[r].emplace(RowTag(tag), value);
            else
                rows[r].emplace(tag, value);
            oracles[r].emplace(tag, value);
            break;
        case 2:
            if (step % 2)
                rows[r].insert_or_assign(RowTag(tag), value);
            else
                rows[r].insert_or_assign(tag, value);
            oracles[r].insert_or_assign(tag, value);
            break;
        case 3:
            EXPECT_EQ(rows[r].erase(tag), oracles[r].erase(tag));
            break;
        case 4: // drop every other cell through iterators
            for (auto it = rows[r].begin(); it != rows[r].end();) {
                it = rows[r].erase(it);
                if (it != rows[r].end())
                    ++it;
            }
            for (auto it = oracles[r].begin(); it != oracles[r].end();) {
                it = oracles[r].erase(it);
                if (it != oracles[r].end())
                    ++it;
            }
            break;
        case 5:
            rows[r].clear();
            oracles[r].clear();
            break;
        }
        ASSERT_EQ(g_lstCellValues->verify(), "") << "after step " << step;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].verify(), "") << "row " << i << " after step " << step;
            Oracle seen;
            for (const auto& [t, v] : rows[i])
                seen.emplace(t, v);
            ASSERT_EQ(seen, oracles[i]) << "row " << i << " after step " << step;
            ASSERT_EQ(rows[i].size(), oracles[i].size());
            ASSERT_TRUE(std::is_sorted(rows[i].begin(), rows[i].end(),
                                       [](const RowCell& a, const RowCell& b) { return a.first < b.first; }));
            for (const std::string& t : tags) {
                const auto found = rows[i].find(t);
                const auto expected = oracles[i].find(t);
                ASSERT_EQ(found == rows[i].end(), expected == oracles[i].end()) << t;
                ASSERT_EQ(rows[i].find(RowTag(t)), found) << t;
                if (found != rows[i].end()) {
                    EXPECT_EQ(found->second, expected->second);
                }
            }
        }
    }
}

// A row stored (copied) and then given a cell of its own, again and again, as rows are filed into tables while they
// are built: however many times it went its own way, a value written through any of them into a cell they all had
// is seen by all, and each keeps only the cells it had when copied.
TEST(RowRecord, ARowChangedAfterEveryCopyKeepsSharingItsCellsWithTheCopies)
{
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "a deep copy" : "a row");
        _mapColumnPCell row = deep ? sampleRow().deepCopy() : sampleRow();
        std::vector<_mapColumnPCell> stored;
        for (int i = 0; i < 20; ++i) {
            stored.push_back(row);
            row.setValue("#own" + std::to_string(i), Variant(i));
        }
        row.setValue("#node_id", Variant("Н9"));
        stored[3].setValue("#signal_name", Variant("Отделитель"));
        stored[17].setValue("#own2", Variant("общая"));
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].getText("#node_id"), "Н9") << i;
            EXPECT_EQ(stored[i].getText("#signal_name"), "Отделитель") << i;
            EXPECT_EQ(stored[i].size(), 2 + i) << i;
            EXPECT_EQ(stored[i].getText("#own2"), i > 2 ? "общая" : "") << i;
        }
        EXPECT_EQ(row.getText("#signal_name"), "Отделитель");
        EXPECT_EQ(row.getText("#own2"), "общая");
        EXPECT_EQ(row.size(), 22u);
    }
}

// A deep copy of a row that went its own way from a deep copy (dropped a cell, pointed one at another value, added one)
// sees the row's cells as the row sees them, not those of the deep copy below it, and stays apart from both.
TEST(RowRecord, ADeepCopyOfARowOverADeepCopySeesTheRowsOwnChanges)
{
    _mapColumnPCell first = sampleRow().deepCopy();
    first.setValue("#signal_name", Variant("Разъединитель"));
    first.setValue("#signal_type", Variant("BI"));
    _mapColumnPCell row = first;
    row.erase("#signal_type");
    row.insert_or_assign("#signal_name", g_lstCellValues->append(Variant("Заземлитель")));
    row.setValue("#signal_globalnum", Variant(7));

    _mapColumnPCell copy = row.deepCopy();
    const auto cells = [](const _mapColumnPCell& r) {
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& [tag, value] : r)
            seen.emplace_back(std::string(tag), value->text());
        return seen;
    };
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"#node_id", "Н1"}, {"#signal_globalnum", "7"}, {"#signal_name", "Заземлитель"}};
    EXPECT_EQ(cells(copy), expected);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_FALSE(copy.contains("#signal_type"));

    copy.setValue("#signal_name", Variant("Копия"));
    row.setValue("#node_id", Variant("Н2"));
    EXPECT_EQ(row.getText("#signal_name"), "Заземлитель");
    EXPECT_EQ(copy.getText("#node_id"), "Н1");
    EXPECT_EQ(first.getText("#signal_name"), "Разъединитель");
    EXPECT_EQ(first.getText("#signal_type"), "BI");
}

// Rows, their copies and their deep copies against maps of tags to shared cell objects: a copy shares the row's cell
// objects, a deep copy gets objects of its own with the same values, a value written through a cell is seen by every
// row holding that object, and a cell handed over by shareCell is one object for both rows. Long runs of copies of
// copies, writes into the cells of shared deep copies and rows dropped on the way are what the blocks under rows
// must get right; every invariant of the rows, their blocks, their snapshots and the store holds after every step
// (debug builds check them).
TEST(RowRecord, CopiesAndDeepCopiesBehaveAsMapsOfSharedCells)
{
    struct Cell {
        std::string text;
    };
    using Oracle = std::map<std::string, std::shared_ptr<Cell>>;
    std::vector<_mapColumnPCell> rows(1);
    std::vector<Oracle> oracles(1);
    const std::vector<std::string> tags = {"#a", "#b", "#c", "#d", "#signal_name", "#signal_globalnum", "#e1", "#B"};
    unsigned seed = 987654u;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    // Short texts and numbers, which many cells hold alike, and long texts, which each cell holds alone.
    const auto valueFor = [](int step, unsigned kind) -> std::pair<Variant, std::string> {
        if (kind == 0)
            return {Variant(step % 5), std::to_string(step % 5)};
        if (kind == 1)
            return {Variant("к" + std::to_string(step % 7)), "к" + std::to_string(step % 7)};
        std::string text = "длинное значение ячейки, которое хранится само по себе, шаг " + std::to_string(step);
        return {Variant(text), text};
    };
    for (int step = 0; step < 6000; ++step) {
        const std::size_t r = next(static_cast<unsigned>(rows.size()));
        const std::string& tag = tags[next(static_cast<unsigned>(tags.size()))];
        switch (next(9)) {
        case 0: // a copy
        case 1: // a deep copy
            if (rows.size() < 48) {
                const bool deep = step % 3 != 0 ? next(2) == 1 : true;
                rows.push_back(deep ? rows[r].deepCopy() : rows[r]);
                Oracle copy = oracles[r];
                if (deep)
                    for (auto& [t, cell] : copy)
                        cell = std::make_shared<Cell>(*cell);
                oracles.push_back(std::move(copy));
            } else { // a row dropped: its place taken by a deep copy of another
                const std::size_t other = next(static_cast<unsigned>(rows.size()));
                rows[r] = rows[other].deepCopy();
                Oracle copy = oracles[other];
                for (auto& [t, cell] : copy)
                    cell = std::make_shared<Cell>(*cell);
                oracles[r] = std::move(copy);
            }
            break;
        case 2:
        case 3:
        case 4: {
            auto [value, text] = valueFor(step, next(3));
            rows[r].setValue(tag, value);
            auto& cell = oracles[r][tag];
            if (cell)
                cell->text = text;
            else
                cell = std::make_shared<Cell>(Cell{text});
            break;
        }
        case 5:
            EXPECT_EQ(rows[r].erase(tag), oracles[r].erase(tag));
            break;
        case 6: { // row r takes another row's cell
            const std::size_t giver = next(static_cast<unsigned>(rows.size()));
            const std::string& from = tags[next(static_cast<unsigned>(tags.size()))];
            const CellRef shared = rows[giver].shareCell(from);
            ASSERT_EQ(bool(shared), oracles[giver].count(from) == 1);
            if (shared) {
                rows[r].insert_or_assign(tag, shared);
                oracles[r][tag] = oracles[giver][from];
            }
            break;
        }
        case 7: { // a cell added only when the row lacks the tag
            auto [value, text] = valueFor(step, next(3));
            const bool added = rows[r].emplace(tag, g_lstCellValues->append(value)).second;
            EXPECT_EQ(added, oracles[r].count(tag) == 0);
            oracles[r].emplace(tag, std::make_shared<Cell>(Cell{text}));
            break;
        }
        case 8:
            if (next(8) == 0) {
                rows[r].clear();
                oracles[r].clear();
            }
            break;
        }
        ASSERT_EQ(g_lstCellValues->verify(), "") << "after step " << step;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].verify(), "") << "row " << i << " after step " << step;
            std::vector<std::string> seen;
            for (const auto& [t, v] : rows[i])
                seen.push_back(t);
            std::vector<std::string> expected;
            for (const auto& [t, cell] : oracles[i])
                expected.push_back(t);
            ASSERT_EQ(seen, expected) << "row " << i << " after step " << step;
            ASSERT_EQ(rows[i].size(), expected.size()) << "row " << i << " after step " << step;
            for (const auto& [t, cell] : oracles[i])
                ASSERT_EQ(rows[i].getText(t), cell->text) << "row " << i << ", " << t << " after step " << step;
            for (const std::string& t : tags)
                ASSERT_EQ(rows[i].count(t), oracles[i].count(t)) << "row " << i << ", " << t << " after step " << step;
        }
    }
}

TEST(RowRecord, AtGivesTheValueOrThrowsForAMissingTag)
{
    const _mapColumnPCell row = sampleRow();
    EXPECT_EQ(row.at("#node_id")->text(), "Н1");
    EXPECT_THROW(row.at("#missing"), std::out_of_range);
}

// A deep copy A of a row R, and a plain copy B of A: B shares A's block. Writing more of R's tags through A than
// A's block has room for must leave that block as B sees it (the values A writes go beside it, where B sees them
// too): B keeps every cell it saw, at the place its iterators stand, and every row keeps its invariants. R is itself
// a deep copy with cells of its own, so that A starts with cells in its block, where B's iterators then stand.
TEST(RowRecord, APlainCopyOfADeepCopyKeepsItsCellsWhileTheDeepCopyWritesThem)
{
    const auto valueOf = [](const std::string& tag, int round) {
        return tag + ": значение, что хранится само по себе, " + std::to_string(round);
    };
    const std::vector<std::string> tags = {"#a", "#b", "#c", "#d", "#e", "#f", "#g", "#h", "#i", "#j"};
    _mapColumnPCell source(40, "Сигналы");
    for (const std::string& tag : tags)
        source.setValue(tag, Variant(valueOf(tag, 0)));
    _mapColumnPCell row = source.deepCopy();
    row.setValue("#b", Variant(valueOf("#b", 1)));
    row.setValue("#i", Variant(valueOf("#i", 1)));
    row.setValue("#own", Variant(valueOf("#own", 1)));

    _mapColumnPCell deep = row.deepCopy();
    const _mapColumnPCell plain = deep;
    std::map<std::string, std::string> expected; // what plain sees
    std::map<std::string, _mapColumnPCell::const_iterator> places;
    for (auto it = plain.begin(); it != plain.end(); ++it) {
        expected[it->first] = it->second->text();
        places.emplace(it->first, it);
    }
    const std::map<std::string, std::string> rowBefore = expected;
    ASSERT_EQ(expected.size(), tags.size() + 1);

    // Five of the row's cells that the deep copy holds only in the snapshot below it, one after the other.
    const std::vector<std::string> written = {"#a", "#c", "#d", "#f", "#h"};
    for (const std::string& tag : written) {
        SCOPED_TRACE(tag);
        deep.setValue(tag, Variant(valueOf(tag, 2)));
        expected[tag] = valueOf(tag, 2);
        places.erase(tag); // the plain copy's cell of the tag is now the one written
        ASSERT_EQ(deep.verify(), "");
        ASSERT_EQ(plain.verify(), "");
        ASSERT_EQ(row.verify(), "");
        ASSERT_EQ(g_lstCellValues->verify(), "");

        std::map<std::string, std::string> seen;
        for (const auto& [t, value] : plain)
            seen[t] = value->text();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(plain.size(), expected.size());
        for (const auto& [t, it] : places) {
            ASSERT_TRUE(it.seen()) << "the plain copy's iterator at " << t << " moved";
            EXPECT_EQ(it->first, t);
            EXPECT_EQ(it->second->text(), expected[t]) << t;
        }
        EXPECT_EQ(deep.getText(tag), valueOf(tag, 2));
    }
    std::map<std::string, std::string> rowSeen;
    for (const auto& [t, value] : row)
        rowSeen[t] = value->text();
    EXPECT_EQ(rowSeen, rowBefore) << "the deep copy's writes stay out of its row";
}
