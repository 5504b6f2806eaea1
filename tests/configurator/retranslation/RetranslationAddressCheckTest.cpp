// The address check of a row just added to a direction's list: range errors filed per line kind, the distinct
// common-address limit reported at once, and the duplicate marks of IEC and AIST lines.
#include "../model/ModelTestSupport.h"

#include "kernel/stRetranslation.h"
#include "retranslation/RetranslationAddressCheck.h"
#include "vocabulary/SpecialTags.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

namespace {

using pellimor::_mapColumnPCell;
using pellimor::stRetranslation;
namespace special = pellimor::special;

// These are the keys under which the check files its errors. One row may fail for several kinds at
// once and then has an entry under each of them.
constexpr int kAist = 0x80;
constexpr int kIec = 0x800000;
constexpr int kIecTwoByte = 0x800020;

// A list row with the direction's cells: CA (0: no cell), IOA, and an alarm mark.
_mapColumnPCell listRow(int sheetRow, int ca, int ioa, bool alarm = false)
{
    _mapColumnPCell row(sheetRow, "Signals");
    if (ca != 0)
        row.setValue(special::retr_CA->name, ca);
    row.setValue(special::retr_IEC->name, ioa);
    // The alarm mark changes the AIST limit, not the IEC ones: a marked row may go up to 48, where
    // a plain discrete ends at 32 and a plain analog at 16.
    if (alarm)
        row.setValue("#apts", std::string("1"));
    return row;
}

// The texts filed under each line kind.
std::map<int, std::vector<std::string>> deferred(const stRetranslation& d)
{
    // A kind gets a key here only when it has at least one error, so a kind whose error list
    // exists but is empty does not disturb a comparison with an expected map.
    std::map<int, std::vector<std::string>> texts;
    for (const auto& [code, errors] : d.m_mapErrors) {
        for (const pellimor::errStruct& e : errors)
            texts[code].push_back(e.text);
    }
    return texts;
}

// All rows of a test go into the same direction d, whose index and address set grow from one add()
// to the next. Duplicates are therefore found even between rows that stand in different lists.
class RetranslationAddressCheckTest : public modeltest::ModelTest {
protected:
    stRetranslation d{"Dir", "dir"};
    std::list<_mapColumnPCell> ts, ti, tu, notes;

    void add(std::list<_mapColumnPCell>& list, const char* kind, _mapColumnPCell row, bool nonUnique = false)
    {
        // The row has to be in its list before the check runs, because the check works on the row
        // added last and may mark it there or take it out again.
        list.push_back(std::move(row));
        pellimor::checkRetranslationAddresses(d, list, kind, nonUnique);
    }
};

struct RangeCase {
    const char* name;
    const char* kind;
    int ca;
    int ioa;
    bool alarm;
    // An empty map means that the row passes for all three line kinds.
    std::map<int, std::vector<std::string>> expected;
};

class RetranslationRangeTest : public RetranslationAddressCheckTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RetranslationRangeTest, FilesEachFailureUnderItsLineKind)
{
    const RangeCase& c = GetParam();
    // The list and the direction are both new, so no earlier row can add a duplicate error to the
    // range errors being compared.
    std::list<_mapColumnPCell> list;
    add(list, c.kind, listRow(5, c.ca, c.ioa, c.alarm));
    EXPECT_EQ(deferred(d), c.expected);
    EXPECT_EQ(list.size(), 1u) << "range failures never take the row out";
    EXPECT_TRUE(rowErrors(5, "Signals").empty()) << "range failures are deferred";
}

// The address 70000 is too large for two bytes and for AIST but fits three bytes, so it is filed
// under two keys; 16777216 fails all three. A common address of 65536 is filed once for IEC, under
// the three-byte key. An alarm analog with 40 passes although plain analogs end at 16, because the
// alarm limit of 48 replaces the limit of the kind.
INSTANTIATE_TEST_SUITE_P(
    Limits, RetranslationRangeTest,
    ::testing::Values(
        RangeCase{"inside_every_limit", "Сигнал [ТС]", 1, 5, false, {}},
        RangeCase{"two_byte_ioa_exceeded",
                  "Сигнал [ТС]",
                  1,
                  70000,
                  false,
                  {{kIecTwoByte,
                    {"Ретр.:  Dir.  \"МЭК-101\"  =  номер  Сигнала [ТС]  может быть от 1 до 65535  (2 байта).  "
                     "<70000>"}},
                   {kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  Сигнала [ТС]  может быть от 1 до 32 .  <70000>"}}}},
        RangeCase{"three_byte_ioa_exceeded",
                  "Сигнал [ТИ]",
                  1,
                  16777216,
                  false,
                  {{kIecTwoByte,
                    {"Ретр.:  Dir.  \"МЭК-101\"  =  номер  Сигнала [ТИ]  может быть от 1 до 65535  (2 байта).  "
                     "<16777216>"}},
                   {kIec,
                    {"Ретр.:  Dir.  \"МЭК-104\"  =  номер  Сигнала [ТИ]  может быть от 1 до 16777215  (3 байта).  "
                     "<16777216>"}},
                   {kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  Сигнала [ТИ]  может быть от 1 до 16 .  <16777216>"}}}},
        RangeCase{"iec_common_address_exceeded",
                  "Сигнал [ТС]",
                  65536,
                  1,
                  false,
                  {{kIec, {"Ретр.:  Dir.  \"МЭК\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 до 65535.  <65536>"}},
                   {kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 до 8.  <65536>"}}}},
        RangeCase{"aist_analog_17",
                  "Сигнал [ТИ]",
                  1,
                  17,
                  false,
                  {{kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  Сигнала [ТИ]  может быть от 1 до 16 .  <17>"}}}},
        RangeCase{"aist_analog_16", "Сигнал [ТИ]", 1, 16, false, {}},
        RangeCase{"aist_discrete_33",
                  "Сигнал [ТС]",
                  1,
                  33,
                  false,
                  {{kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  Сигнала [ТС]  может быть от 1 до 32 .  <33>"}}}},
        RangeCase{"aist_alarm_40", "Сигнал [ТС]", 1, 40, true, {}},
        RangeCase{"aist_alarm_49",
                  "Сигнал [ТС]",
                  1,
                  49,
                  true,
                  {{kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  Сигнала [АПТС]  может быть от 1 до 48 .  <49>"}}}},
        RangeCase{"alarm_analog_is_not_analog", "Сигнал [ТИ]", 1, 40, true, {}},
        RangeCase{"aist_common_address_9",
                  "Сигнал [ТС]",
                  9,
                  1,
                  false,
                  {{kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 до 8.  <9>"}}}},
        RangeCase{"command_40",
                  "ТУ",
                  2,
                  40,
                  false,
                  {{kAist, {"Ретр.:  Dir.  \"АИСТ\"  =  номер  ТУ  может быть от 1 до 32 .  <40>"}}}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(RetranslationAddressCheckTest, FirstRowOfADirectionIsIndexedUnderItsKindAndUnderAnyKind)
{
    add(ts, "Сигнал [ТС]", listRow(5, 0, 7));
    EXPECT_TRUE(d.m_mapErrors.empty());
    // A row without a common address is entered as address 0, and this 0 is a member of the
    // address set like any other.
    EXPECT_EQ(d.m_setCA, (std::set<int>{0}));
    // Index 0 collects rows of any kind and index 1 the discretes. The pair is what allows a
    // number to be compared either across kinds or within one kind.
    EXPECT_EQ(d.m_mapRows[0][0].count(7), 1u);
    EXPECT_EQ(d.m_mapRows[0][1].count(7), 1u);
}

struct DuplicateCase {
    const char* name;
    // Passed on to the check for both rows. It loosens the IEC comparison from all kinds together
    // to one kind at a time.
    bool nonUnique;
    bool secondAnalog; // the second row goes to the analog list, else to the discrete list
    // The first row has address 3 in all cases, so 3 here means the same common address and 4 a
    // different one.
    int secondCa;
    bool mekMark;
    bool aistMark;
};

class RetranslationDuplicateTest : public RetranslationAddressCheckTest,
                                   public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(RetranslationDuplicateTest, MarksTheSecondRowOnly)
{
    const DuplicateCase& c = GetParam();
    add(ts, "Сигнал [ТС]", listRow(5, 3, 10), c.nonUnique);
    // The second row goes to the list of its kind, so in the analog case each list holds one row,
    // while otherwise both rows stand in ts.
    std::list<_mapColumnPCell>& second = c.secondAnalog ? ti : ts;
    add(second, c.secondAnalog ? "Сигнал [ТИ]" : "Сигнал [ТС]", listRow(6, c.secondCa, 10), c.nonUnique);

    const _mapColumnPCell& first = ts.front();
    EXPECT_FALSE(first.count(special::Retr_MEK_Ingore->name));
    EXPECT_FALSE(first.count(special::Retr_AIST_Ingore->name));
    const _mapColumnPCell& row = second.back();
    // The two marks are independent: a row may be refused for IEC lines and still be good for AIST
    // lines.
    EXPECT_EQ(row.count(special::Retr_MEK_Ingore->name) != 0, c.mekMark);
    EXPECT_EQ(row.count(special::Retr_AIST_Ingore->name) != 0, c.aistMark);
    std::map<int, std::vector<std::string>> expected;
    // Keys are made only for expected marks, in line with deferred(), which leaves out kinds
    // without errors.
    if (c.mekMark)
        expected[kIec].push_back("Ретр.:  Dir.  \"МЭК\"  =  Номер сигнала  <10>  уже используется.");
    if (c.aistMark)
        expected[kAist].push_back("Ретр.:  Dir.  \"АИСТ\"  =  Номер сигнала  <10>  уже используется.");
    EXPECT_EQ(deferred(d), expected);
    // The first error is looked at only where an IEC error is expected, since an empty list has no
    // front element.
    if (c.mekMark) {
        EXPECT_TRUE(d.m_mapErrors[kIec].front().anyIecLine) << "a duplicate holds for two-byte IEC lines too";
    }
}

// A discrete and an analog with number 10 clash for IEC but not for AIST, which numbers each kind
// separately. With non-unique addresses that IEC clash goes away, but two discretes with the same
// number still clash for both. A different common address removes the clash entirely.
INSTANTIATE_TEST_SUITE_P(Duplicates, RetranslationDuplicateTest,
                         ::testing::Values(DuplicateCase{"two_discretes", false, false, 3, true, true},
                                           DuplicateCase{"discrete_and_analog", false, true, 3, true, false},
                                           DuplicateCase{"other_common_address", false, false, 4, false, false},
                                           DuplicateCase{"non_unique_discrete_and_analog", true, true, 3, false, false},
                                           DuplicateCase{"non_unique_two_discretes", true, false, 3, true, true}),
                         [](const ::testing::TestParamInfo<DuplicateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RetranslationAddressCheckTest, NotificationSharesTheCommandKind)
{
    // The command and the notification stand in different lists under different kind texts. The
    // AIST mark compares within one kind only, so getting it proves that both count as the same
    // kind.
    add(tu, "ТУ", listRow(5, 2, 12));
    add(notes, "Опов.ТУ", listRow(6, 2, 12));
    EXPECT_TRUE(notes.back().count(special::Retr_AIST_Ingore->name));
    EXPECT_TRUE(notes.back().count(special::Retr_MEK_Ingore->name));
}

TEST_F(RetranslationAddressCheckTest, CommonAddressLimitRefusesTheHundredthAddressAtOnce)
{
    // Each row has a different common address and the same number 1, which is no duplicate because
    // numbers are compared within one address.
    for (int ca = 1; ca <= 99; ++ca)
        add(ts, "Сигнал [ТС]", listRow(ca, ca, 1));
    ASSERT_EQ(ts.size(), 99u);
    // The hundredth different address. Unlike a range failure, this one takes the row out of the
    // list and is reported on the row at once, without waiting for a line kind.
    add(ts, "Сигнал [ТС]", listRow(200, 100, 1));
    EXPECT_EQ(ts.size(), 99u) << "the refused row leaves its list";
    // The refused address must not remain in the set either, or the count of known addresses would
    // be wrong for the rows that follow.
    EXPECT_EQ(d.m_setCA.size(), 99u);
    // count() is used because the index operator would create the entry whose absence is being
    // tested.
    EXPECT_FALSE(d.m_mapRows.count(100)) << "the duplicate checks do not run for a refused row";
    EXPECT_EQ(rowErrors(200, "Signals"),
              std::vector<std::string>{"Ретр.:  Dir.  Сигнал [ТС]: Превышено макс. кол-во адресов 'CA'. Кол-во "
                                       "различных 'CA' на одной Магистрали не может быть более 99."});
    // Address 50 is already known, so the limit does not apply. The number is 2 because number 1
    // is taken under this address.
    add(ts, "Сигнал [ТС]", listRow(201, 50, 2));
    EXPECT_EQ(ts.size(), 100u) << "a row under one of the 99 addresses still passes";
    EXPECT_TRUE(rowErrors(201, "Signals").empty());
}

} // namespace
