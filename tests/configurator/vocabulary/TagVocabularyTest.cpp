/*
 * Pins down the tag vocabulary: a fixed list of special tags with their column numbers, and one
 * tag set per sheet table whose entries receive a column when a header is matched. Both are
 * reached through global pointers that tagVocabularyInit fills and tagVocabularyExit sets to null.
 * The tests share that state, so one that writes a column puts it back, and the last test rebuilds
 * what it destroyed. The totals are written out as literals, so adding, removing or re-marking a
 * tag fails here until the numbers are updated.
 */
#include "vocabulary/TagVocabulary.h"
#include "kernel/mapColumnPCell.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace pellimor;

TEST(SpecialTags, CountsNamesAndNumbers)
{
    const auto tags = specialTags();
    ASSERT_EQ(tags.size(), 194u);
    EXPECT_EQ(tags.front(), special::error);
    EXPECT_EQ(tags.back(), special::Report_LDev);

    // Names are grouped by their first character, and 1 + 22 + 171 makes up the 194 tags.
    std::map<char, int> families;
    std::map<int, int> byNumber;
    for (const stTagData* tag : tags) {
        ++families[tag->name.front()];
        ++byNumber[tag->column];
        // Names have to be stored in lower case, because texts are lower-cased before they are
        // looked up. A capital in a stored name could never match.
        EXPECT_EQ(tag->name, platform::text::toLower(tag->name));
        EXPECT_EQ(tag->kind, 0);
        EXPECT_FALSE(tag->valueList);
    }
    EXPECT_EQ(families, (std::map<char, int>{{'#', 1}, {'@', 22}, {'$', 171}}));
    // Column numbers are not unique: 28 tags share -263. A number therefore cannot identify a tag,
    // and the name has to.
    EXPECT_EQ(byNumber[-263], 28);
    EXPECT_EQ(byNumber[-262], 6);
    EXPECT_EQ(byNumber[-184], 5);
    EXPECT_EQ(byNumber[-264], 5);
    EXPECT_EQ(byNumber[-192], 4);
    EXPECT_EQ(byNumber[5336], 2);

    struct Case {
        const stTagData* tag;
        const char* name;
        int number;
    };
    const std::vector<Case> cases = {
        {special::error, "#error", -999},
        {special::EmptyTag, "@emptytag", 5536},
        {special::ClassPtr, "@classptr", 11},
        {special::LinkController, "$linkcontroller", -1013},
        {special::Baza_Klient_Spisok_nomerov, "$база_клиент---список_номеров", -60},
        {special::Retr_Direction_TU, "$retr_direction_tu", -25813},
        {special::system_discrets_count, "@system_discrets_count", -1007},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tag->name, c.name);
        EXPECT_EQ(c.tag->column, c.number) << c.name;
    }
}

TEST(SpecialTags, NamesThatDifferOnlyInCaseNameOneCell)
{
    struct Pair {
        const stTagData* first;
        const stTagData* second;
        int firstNumber, secondNumber;
    };
    // Each pair is two separate tags with different numbers but, once lower-cased, the same name.
    const std::vector<Pair> pairs = {
        {special::base_master_listtype, special::base_master_listtype2, -1006, -1014},
        {special::ArcOneSecondCustomRec, special::ArcOneSecondCustomRec2, -361, -362},
        {special::signals_count, special::Signals_Count, -50, -192},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.first->name);
        EXPECT_NE(p.first, p.second);
        EXPECT_EQ(p.first->column, p.firstNumber);
        EXPECT_EQ(p.second->column, p.secondNumber);

        _mapColumnPCell row(10, "Signals");
        // The cell is keyed by name alone. A value written through the first tag is read through
        // the second, and the 7 written through the second replaces it, so the row still has one
        // cell.
        row.setValue(p.first->name, Variant("значение"));
        EXPECT_EQ(row.getTagText(*p.second), "значение");
        row.setValue(p.second->name, Variant(7));
        EXPECT_EQ(row.size(), 1u);
        EXPECT_EQ(row.getTagText(*p.first), "7");
    }

    // A name written with capitals is looked up lower-cased.
    _mapColumnPCell row;
    row.setValue(platform::text::toLower("$LinkController"), Variant("КП-1"));
    EXPECT_EQ(row.getTagText(*special::LinkController), "КП-1");

    // One number, two names, two cells.
    EXPECT_EQ(special::error->column, special::Retr_Aperture->column);
    // Both tags carry -999, yet the values stay apart, which again shows that the number plays no
    // part in finding a cell.
    row.setValue(special::error->name, Variant("a"));
    row.setValue(special::Retr_Aperture->name, Variant("b"));
    EXPECT_EQ(row.getTagText(*special::error), "a");
    EXPECT_EQ(row.getTagText(*special::Retr_Aperture), "b");
}

TEST(TagSets, CountsAndKindsOfEverySet)
{
    // insertions is the length of a set's code list, distinct the number of entries left in its
    // map. The kind columns count insertions, so they add up to the first figure: for Signals 104
    // + 11 + 7 + 1 = 123, while the map has 122 because one code is listed twice.
    struct Expected {
        const char* sheetKey;
        int insertions, distinct, kind0, kind2, kind3, kind4;
        bool endsWithError;
    };
    // Rows are compared by position, so they must stay in the order of tagSetDescriptions(). The
    // two "Description" rows share a sheet key and differ only by their place.
    const std::vector<Expected> expected = {
        {"Description", 11, 11, 11, 0, 0, 0, true},  {"Description", 18, 18, 3, 0, 15, 0, false},
        {"Unit", 39, 39, 34, 1, 4, 0, true},         {"Interface", 38, 38, 21, 8, 1, 8, true},
        {"Equipments", 7, 7, 7, 0, 0, 0, true},      {"Alarms", 8, 8, 8, 0, 0, 0, true},
        {"Dicts", 10, 10, 10, 0, 0, 0, true},        {"Signals", 123, 122, 104, 11, 7, 1, true},
        {"Oscillograms", 12, 12, 12, 0, 0, 0, true}, {"ConfigRoutes", 8, 8, 8, 0, 0, 0, true},
        {"Devices", 36, 36, 36, 0, 0, 0, true},      {"Sensors", 5, 5, 5, 0, 0, 0, true},
        {"Server61850", 21, 21, 21, 0, 0, 0, true},  {"Client61850", 13, 13, 13, 0, 0, 0, true},
        {"EmailNotify", 33, 33, 5, 0, 28, 0, true},
    };
    const auto sets = tagSetDescriptions();
    // Has to stop the test on a mismatch, since the loop indexes expected by the position in sets.
    ASSERT_EQ(sets.size(), 15u);

    int insertions = 0;
    std::map<int, int> kinds;
    std::set<std::string> distinctCodes;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const TagSetDescription& set = sets[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(set.sheetKey) + " / " + std::string(set.table));
        EXPECT_EQ(set.sheetKey, e.sheetKey);
        ASSERT_NE(*set.tagSet, nullptr);
        const _mapCodeTag& tags = **set.tagSet;
        EXPECT_EQ(static_cast<int>(set.codes.size()), e.insertions);
        EXPECT_EQ(static_cast<int>(tags.size()), e.distinct);

        std::map<int, int> setKinds;
        for (const TagSetCode& code : set.codes) {
            ++setKinds[code.kind];
            ++kinds[code.kind];
            distinctCodes.insert(platform::text::toLower(code.code));
            // Every named reference points at the entry inside its set.
            const std::string key = platform::text::toLower(code.code);
            // An assertion and not an expectation, because the next line dereferences the result
            // of find.
            ASSERT_EQ(tags.count(key), 1u) << key;
            // The named reference must hold the address of the entry in the map, not of a copy.
            // Otherwise a column set through the reference would not be seen in the set.
            EXPECT_EQ(*code.ref, &tags.find(key)->second) << key;
            EXPECT_EQ((*code.ref)->name, key);
        }
        insertions += static_cast<int>(set.codes.size());
        EXPECT_EQ(setKinds[0], e.kind0);
        EXPECT_EQ(setKinds[2], e.kind2);
        EXPECT_EQ(setKinds[3], e.kind3);
        EXPECT_EQ(setKinds[4], e.kind4);
        for (const auto& [key, entry] : tags) {
            // -1 is the column of an entry that no header has been matched to. This also holds
            // other tests to restoring what they change.
            EXPECT_EQ(entry.column, -1) << key;
            EXPECT_FALSE(entry.valueList) << key;
        }
        EXPECT_EQ(set.codes.back().code == special::error->name, e.endsWithError);
        EXPECT_EQ(tags.count(special::error->name), e.endsWithError ? 1u : 0u);
    }
    // Over all sets 382 codes are inserted, but only 337 different names occur, since some codes
    // belong to several sets. The kinds add up to the same total: 298 + 20 + 55 + 9 = 382.
    EXPECT_EQ(insertions, 382);
    EXPECT_EQ(distinctCodes.size(), 337u);
    EXPECT_EQ(kinds, (std::map<int, int>{{0, 298}, {2, 20}, {3, 55}, {4, 9}}));
}

TEST(TagSets, NamedReferencesSeeTheColumnsOfTheirOwnSet)
{
    // "#equipment_id" is inserted twice into the Signals set: both references name the one entry.
    ASSERT_EQ(codes::signals::equipment_id, codes::signals::equipment_id2);

    // A code of several sets has an entry, a column and a kind in each.
    EXPECT_EQ(codes::interface::module_short_name->kind, tagkind::withSource);
    // The same code may be of a different kind in another set, so a kind has to be read from the
    // set in use.
    EXPECT_EQ(codes::signals::module_short_name->kind, tagkind::ordinary);
    for (const stTagData* nodeId : {codes::unit::node_id, codes::interface::node_id, codes::routes::node_id})
        EXPECT_EQ(nodeId->kind, tagkind::ordinary);
    EXPECT_EQ(codes::signals::node_id->kind, tagkind::withSource);

    codes::unit::node_id->column = 3; // the Unit header matched
    // Written through the reference and read through the map, which shows that both are one entry.
    // The sets that have their own "#node_id" keep -1.
    EXPECT_EQ((*codes::unit::tagSet).at("#node_id").column, 3);
    for (const stTagData* other : {codes::interface::node_id, codes::signals::node_id, codes::routes::node_id})
        EXPECT_EQ(other->column, -1);
    // The sets live on after this test, and the check of all sets expects -1 everywhere.
    codes::unit::node_id->column = -1;

    // Kinds that decide what the header matching reports as missing.
    EXPECT_EQ(codes::emailnotify::smtp_dns->kind, tagkind::ownHandler);
    EXPECT_EQ(codes::interface::rsrv_ip_transport->kind, tagkind::optional);
    EXPECT_EQ(codes::interface::protocol->kind, tagkind::ordinary);

    // Header texts are lower-cased before they are looked up, so any spelling of a code matches.
    for (const char* header : {"#DEV_SIGNAL_NO", "#dev_signal_No", "#Dev_Signal_no"})
        EXPECT_EQ(&codes::devices::tagSet->at(platform::text::toLower(header)), codes::devices::dev_signal_no);
    EXPECT_EQ(codes::signals::icd_61850->name, "#icd_61850");
    // A C++ name cannot begin with a digit, hence the leading underscore. The tag's own text has
    // none.
    EXPECT_EQ(codes::unit::_61850_ip1->name, "#61850_ip1");
}

TEST(TagVocabulary, ExitDestroysAndInitRebuilds)
{
    const stTagData* before = special::LinkController;
    tagVocabularyInit(); // already built at start-up: nothing changes
    EXPECT_EQ(special::LinkController, before);

    // The tags are destroyed here, so the pointer kept in before must not be used from this point
    // on.
    tagVocabularyExit();
    EXPECT_EQ(g_rowEmpty, nullptr);
    EXPECT_EQ(g_lstCellValues, nullptr);
    EXPECT_EQ(special::error, nullptr);
    EXPECT_TRUE(specialTags().empty());
    // The table of sets and their codes survives the exit. Only the set pointers and named
    // references it leads to become null, which is why it can still be walked.
    for (const TagSetDescription& set : tagSetDescriptions()) {
        EXPECT_EQ(*set.tagSet, nullptr);
        for (const TagSetCode& code : set.codes)
            EXPECT_EQ(*code.ref, nullptr);
    }
    tagVocabularyExit(); // a second exit finds nothing to destroy

    // Builds new objects and fills the same global pointers again. Tests that run later in the
    // same process depend on it.
    tagVocabularyInit();
    ASSERT_NE(g_lstCellValues, nullptr);
    EXPECT_EQ(g_lstCellValues->slotCount(), 0u);
    ASSERT_NE(g_rowEmpty, nullptr);
    EXPECT_EQ(specialTags().size(), 194u);
    EXPECT_EQ(special::LinkController->name, "$linkcontroller");
    EXPECT_EQ(codes::signals::tagSet->size(), 122u);
    // The code listed twice must again lead both references to one entry after the rebuild.
    EXPECT_EQ(codes::signals::equipment_id, codes::signals::equipment_id2);
}
