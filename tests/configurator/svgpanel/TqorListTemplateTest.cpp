/*
 * Checks the pointer list TqorListGeneric and the subscription lists built for panel
 * notifications. Most list scenarios are table rows: a function receives a Pool of items, works on
 * a LoggingList and returns one string that joins item names, the notification log, freed items or
 * error texts. Things write to a shared log when destroyed, which shows whether the list or the
 * pool released them. Capacity growth, subscription ids and the flag shared by selection
 * subscribers have tests of their own.
 */
#include "svgpanel/TqorListTemplate.h"
#include "svgpanel/TqorListNotify.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellimor::svgpanel {
namespace {

// An item that records its own release, so that owning and non-owning removals can be told apart.
struct Thing {
    // freed must point to a string that outlives the item, because the destructor writes through
    // it.
    Thing(std::string n, int k, std::string* freed) : name(std::move(n)), key(k), freedLog(freed) {}
    // Appends "~" and the name, so the log also gives the order of release: "~a~c" means a went
    // before c.
    ~Thing() { *freedLog += "~" + name; }
    std::string name;
    int key;
    std::string* freedLog;
};

// A list that writes each notification: "+a" added, "-a" deleted, "x a" extracted.
class LoggingList : public TqorListGeneric<Thing> {
public:
    using TqorListGeneric::TqorListGeneric;
    // Each entry ends with a blank, the last one too, which is why expected logs such as "+a +b "
    // end in a space.
    std::string log;
    std::string Names() const
    {
        std::string s;
        // Walks the raw slots and shows a null one as "-", so empty slots left by Put or SetCount
        // stay visible.
        for (int i = 0; i < Count(); ++i)
            s += (s.empty() ? "" : " ") + (List()[i] ? List()[i]->name : std::string("-"));
        return s;
    }

protected:
    void Notify(Thing* item, TListNotification action) override
    {
        // The entry is written before the base call, while item->name can still be read, since an
        // owning list frees deleted items. There is no null check, so these scenarios rely on
        // Notify not being called for empty slots.
        log += std::string(action == lnAdded ? "+" : action == lnDeleted ? "-" : "x") + item->name + " ";
        TqorListGeneric::Notify(item, action);
    }
};

int ByKey(Thing* a, Thing* b)
{
    // Negative puts a first, zero means equal: keys 1 and 3 give -2. Plain subtraction is enough
    // because the keys here are tiny and cannot overflow an int.
    return a->key - b->key;
}

// Items a..f (keys 1..6) that live for the whole scenario; owned by the scenario unless a list frees them.
struct Pool {
    // Declared before items, so it is destroyed after them and the destructors of the remaining
    // items still have a string to append to.
    std::string freed;
    std::vector<std::unique_ptr<Thing>> items;
    Thing* operator()(const std::string& name, int key = 0)
    {
        // The vector may reallocate as it grows, but each Thing has its own heap block, so
        // pointers handed out earlier stay valid.
        items.push_back(std::make_unique<Thing>(name, key, &freed));
        return items.back().get();
    }
    // Hands an item to an owning list: the pool no longer frees it.
    Thing* give(Thing* item)
    {
        // Looks the item up by address. The released entry stays in the vector as a null pointer,
        // and an item the pool does not hold is returned unchanged.
        for (auto& owned : items)
            if (owned.get() == item)
                owned.release();
        return item;
    }
};

std::string Catch(const std::function<void()>& action)
{
    // Only EListError is turned into text. Another exception type passes through and fails the
    // test, and "no error" shows that the action did not throw at all.
    try {
        action();
    } catch (const EListError& e) {
        return e.what();
    }
    return "no error";
}

struct ListCase {
    const char* name;
    // Builds its lists as locals and returns the outcome as text, so those lists are gone before
    // the caller's Pool is destroyed.
    std::function<std::string(Pool&)> run;
    std::string expected;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCases, GivesTheExpectedOutcome)
{
    // A fresh pool for each case, so names and release logs do not leak from one row into the
    // next.
    Pool pool;
    EXPECT_EQ(GetParam().run(pool), GetParam().expected);
}

// Fills a list with a b c d (keys 1..4) and assigns a source of c d e f through the operator.
std::string AssignCase(Pool& p, TListAssignOp op, bool throughListB)
{
    LoggingList list;
    LoggingList source;
    Thing* a = p("a");
    Thing* b = p("b");
    Thing* c = p("c");
    Thing* d = p("d");
    for (Thing* item : {a, b, c, d})
        list.Add(item);
    // c and d are the very pointers already in list, while e and f exist only in source. That
    // gives each operator a shared part, a part only in list and a part only in source.
    for (Thing* item : {c, d, p("e"), p("f")})
        source.Add(item);
    // The three-argument form starts from a target that holds z. Since z is absent from the
    // expected "a b e f", the target's old content is replaced by list before the operator is
    // applied with source.
    if (throughListB) {
        LoggingList target;
        target.Add(p("z"));
        target.Assign(list, op, &source);
        return target.Names();
    }
    list.Assign(source, op);
    return list.Names();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListCases,
    ::testing::Values(ListCase{"SortedAddPutsAnEqualItemBeforeThePresentOne",
                               [](Pool& p) {
                                   // The third argument makes the list sorted by ByKey. After a, c
                                   // and b the order is a b c; a2 has key 1 like a and lands
                                   // before it, and c2 lands before c, giving "a2 a b c2 c".
                                   LoggingList list(false, ByKey, true);
                                   list.Add(p("a", 1));
                                   list.Add(p("c", 3));
                                   list.Add(p("b", 2));
                                   list.Add(p("a2", 1));
                                   list.Add(p("c2", 3));
                                   return list.Names();
                               },
                               "a2 a b c2 c"},
                      ListCase{"InsertAtCountAppendsAndPastItFailsWithTheIndex",
                               [](Pool& p) {
                                   LoggingList list;
                                   list.Add(p("a"));
                                   list.Add(p("b"));
                                   // Index 2 equals the count and appends. The list then holds
                                   // three items, so index 4 is past the end and the error text
                                   // carries that index.
                                   list.Insert(2, p("c"));
                                   const std::string error = Catch([&] { list.Insert(4, p("d")); });
                                   return list.Names() + " | " + error;
                               },
                               "a b c | List index out of bounds (4)"},
                      ListCase{"InsertIntoASortedListIsRefused",
                               [](Pool& p) {
                                   LoggingList list(false, ByKey, true);
                                   return Catch([&] { list.Insert(0, p("a")); }) + " | " + list.Names();
                               },
                               "Operation not allowed on sorted list | "},
                      ListCase{"RemoveOfAnAbsentItemGivesMinusOneAndChangesNothing",
                               [](Pool& p) {
                                   LoggingList list;
                                   list.Add(p("a"));
                                   list.Add(p("b"));
                                   // z is made by the pool but never added, so the log must show
                                   // the two additions and no deletion.
                                   const int index = list.Remove(p("z"));
                                   return std::to_string(index) + " " + list.Names() + " | " + list.log;
                               },
                               "-1 a b | +a +b "},
                      ListCase{"OwningListFreesOnDeleteButNotOnExtract",
                               [](Pool& p) {
                                   std::string result;
                                   Thing* kept = nullptr;
                                   {
                                       // The inner scope decides when the list dies, so that the
                                       // items it frees at its end can be told from those freed
                                       // earlier.
                                       LoggingList list(true);
                                       Thing* a = p.give(p("a"));
                                       kept = p.give(p("b"));
                                       list.Add(a);
                                       list.Add(kept);
                                       list.Add(p.give(p("c")));
                                       // Remove on an owning list frees a at once, so "~a" is in
                                       // the release log before Extract runs. Extract hands b back
                                       // alive and logs "x" instead of "-".
                                       list.Remove(a);
                                       result = (list.Extract(kept) == kept ? "extracted " : "lost ") + p.freed + " | ";
                                       result += list.log + "| ";
                                   }
                                   // The list has been destroyed by now and has freed c, the one
                                   // item left in it, so the log reads "~a~c".
                                   result += p.freed;
                                   // After extraction neither the pool nor the list owns b, so it
                                   // is deleted by hand. The result already holds its copy of the
                                   // log, so "~b" does not appear in it.
                                   delete kept;
                                   return result;
                               },
                               "extracted ~a | +a +b +c -a xb | ~a~c"},
                      ListCase{"NonOwningListReleasesNothing",
                               [](Pool& p) {
                                   {
                                       LoggingList list(false);
                                       list.Add(p("a"));
                                       list.Add(p("b"));
                                       list.Delete(0);
                                       list.Clear();
                                   }
                                   // The text is built while the pool still owns a and b. Any "~"
                                   // in it could come only from the list.
                                   return "freed: " + p.freed;
                               },
                               "freed: "},
                      ListCase{"ClearWithItsOwnParameterKeepsTheSettingAfterwards",
                               [](Pool& p) {
                                   LoggingList list(true);
                                   list.Add(p("a"));
                                   // a still belongs to the pool, so the list must not free it or
                                   // it would be deleted twice. The false applies to this call
                                   // alone: b, handed over afterwards, is freed by the plain
                                   // Clear, which gives "~b owning=yes".
                                   list.Clear(true, false);
                                   list.Add(p.give(p("b")));
                                   list.Clear();
                                   return p.freed + " owning=" + (list.DestroyItems() ? "yes" : "no");
                               },
                               "~b owning=yes"},
                      ListCase{"SortWithoutAComparisonFails",
                               [](Pool& p) {
                                   LoggingList list;
                                   list.Add(p("a"));
                                   // No comparison was given to the constructor or to Sort, so the
                                   // call must throw even with a single item.
                                   return Catch([&] { list.Sort(); });
                               },
                               "Find failed, e.c. CompareItems = NULL"},
                      ListCase{"SortOrdersByTheGivenComparison",
                               [](Pool& p) {
                                   LoggingList list;
                                   // Key 3 occurs twice, so the sort has to keep duplicates. Both
                                   // items are also named "3", so their order among themselves is
                                   // not checked.
                                   for (int key : {5, 3, 9, 1, 7, 3})
                                       list.Add(p(std::to_string(key), key));
                                   list.Sort(ByKey);
                                   return list.Names();
                               },
                               "1 3 3 5 7 9"},
                      ListCase{"MoveOnASortedListFailsAndLeavesItUnchanged",
                               [](Pool& p) {
                                   LoggingList list(false, ByKey, true);
                                   list.Add(p("a", 1));
                                   list.Add(p("b", 2));
                                   return Catch([&] { list.Move(0, 1); }) + " | " + list.Names();
                               },
                               "Operation not allowed on sorted list | a b"},
                      ListCase{"MoveShiftsTheItemsBetween",
                               [](Pool& p) {
                                   LoggingList list;
                                   for (const char* n : {"a", "b", "c", "d"})
                                       list.Add(p(n));
                                   // Taking a from index 0 to 2 shifts b and c left, giving b c a
                                   // d. Moving index 3 to 0 then shifts the others right, giving d
                                   // b c a. With four items, target index 4 is the first invalid
                                   // one.
                                   list.Move(0, 2);
                                   const std::string first = list.Names();
                                   list.Move(3, 0);
                                   return first + " | " + list.Names() + " | " + Catch([&] { list.Move(1, 4); });
                               },
                               "b c a d | d b c a | List index out of bounds (4)"},
                      ListCase{"FirstAndLastOfAnEmptyListFail",
                               [](Pool&) {
                                   LoggingList list;
                                   // On an empty list First asks for index 0 and Last for count -
                                   // 1, which is -1, and the error texts show both.
                                   return Catch([&] { list.First(); }) + " | " + Catch([&] { list.Last(); });
                               },
                               "List index out of bounds (0) | List index out of bounds (-1)"},
                      ListCase{"PutNotifiesTheOldAndTheNewItemAndPackDropsEmptySlots",
                               [](Pool& p) {
                                   LoggingList list;
                                   list.Add(p("a"));
                                   list.Add(p("b"));
                                   // Replacing a with c logs "-a" and then "+c". Storing null in
                                   // slot 1 logs only "-b", since there is no new item to
                                   // announce.
                                   list.Put(0, p("c"));
                                   list.Put(1, nullptr);
                                   // Growing the count adds two empty slots, so the list shows "c
                                   // - - -". Pack removes all three empty slots without a
                                   // notification.
                                   list.SetCount(4);
                                   const std::string before = list.Names();
                                   list.Pack();
                                   return before + " | " + list.Names() + " | " + list.log;
                               },
                               "c - - - | c | +a +b -a +c -b "},
                      ListCase{"EnumeratorWalksEveryItemOnce",
                               [](Pool& p) {
                                   LoggingList list;
                                   for (const char* n : {"a", "b", "c"})
                                       list.Add(p(n));
                                   std::string seen;
                                   // The enumerator starts before the first item, so MoveNext has
                                   // to be called before Current is read.
                                   auto e = list.GetEnumerator();
                                   while (e.MoveNext())
                                       seen += e.Current()->name;
                                   return seen;
                               },
                               "abc"},
                      ListCase{"AssignCopy", [](Pool& p) { return AssignCase(p, laCopy, false); }, "c d e f"},
                      ListCase{"AssignAnd", [](Pool& p) { return AssignCase(p, laAnd, false); }, "c d"},
                      ListCase{"AssignOr", [](Pool& p) { return AssignCase(p, laOr, false); }, "a b c d e f"},
                      ListCase{"AssignXor", [](Pool& p) { return AssignCase(p, laXor, false); }, "a b e f"},
                      ListCase{"AssignSrcUnique", [](Pool& p) { return AssignCase(p, laSrcUnique, false); }, "a b"},
                      ListCase{"AssignDestUniqueCollectsFromTheLastSourceItem",
                               [](Pool& p) { return AssignCase(p, laDestUnique, false); }, "f e"},
                      ListCase{"AssignWithListBCopiesListAFirst", [](Pool& p) { return AssignCase(p, laXor, true); },
                               "a b e f"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(TqorListTemplate, GrowsByFourThenSixteenThenAQuarter)
{
    // The same address is added again and again, which is enough here because only the capacity is
    // of interest.
    TqorListGeneric<int> list;
    int value = 0;
    std::vector<int> capacities;
    for (int i = 0; i < 95; ++i) {
        list.Add(&value);
        // Records a capacity only when it changes, so the vector holds the growth steps and not
        // one entry for each Add.
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    // Steps of 4 lead to 12, steps of 16 to 76, and then a quarter of 76, which is 19, gives 95.
    // The loop adds exactly 95 items, so no further step follows.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    // Ten is below the 95 items held, so the list refuses to shrink its capacity under its count.
    EXPECT_EQ(Catch([&] { list.SetCapacity(10); }), "List capacity out of bounds (10)");
    EXPECT_EQ(Catch([&] { list.SetCount(kMaxListSize + 1); }), "List count out of bounds (134217728)");
}

// Subscriptions: ids from the counter or given, kept in ascending id order, freed on removal.
TEST(TqorListNotify, IdsCounterGivenIdsAndRemovalInIdOrder)
{
    std::string calls;
    // The tag is captured by value because the lambda outlives this call, while calls is shared by
    // reference, so every subscriber writes to one string.
    auto subscriber = [&calls](std::string tag) {
        return TqorSvgChangeObjsNotify([&calls, tag](TqorSvgPanel*) { calls += tag; });
    };
    auto watched = std::make_shared<int>(0);
    std::weak_ptr<int> second = watched;

    TqorSvgListChangeObjsNotify list;
    EXPECT_EQ(list.Add(subscriber("1")), 1);
    EXPECT_EQ(list.Add([&calls, watched](TqorSvgPanel*) { calls += "2"; }), 2);
    // Leaves the copy inside the second subscription as the last owner, so the weak pointer
    // expires exactly when the list frees that subscription.
    watched.reset();
    EXPECT_EQ(list.Add(subscriber("3")), 3);
    // Id 2 is taken, so the new subscriber is dropped: the count stays 3 and "dup" never shows up
    // in calls.
    list.Add(subscriber("dup"), 2);
    EXPECT_EQ(list.Count(), 3);
    // Zero is accepted as a given id and sorts before 1, so this subscriber runs first although it
    // was added last.
    list.Add(subscriber("0"), 0);
    list.RunNotify(nullptr);
    EXPECT_EQ(calls, "0123");

    list.Remove(2);
    EXPECT_TRUE(second.expired()) << "the removed subscription is freed";
    calls.clear();
    list.RunNotify(nullptr);
    EXPECT_EQ(calls, "013");

    // A given id leaves the counter where it was, so the next automatic id may repeat it.
    TqorSvgListChangeObjsNotify fresh;
    fresh.Add(subscriber("a"), 1);
    EXPECT_EQ(fresh.Add(subscriber("b")), 1);
    EXPECT_EQ(fresh.Count(), 2);
    // Two entries now carry id 1, and one Remove call takes away just one of them.
    fresh.Remove(1);
    EXPECT_EQ(fresh.Count(), 1);
}

TEST(TqorListNotify, SelectSubscribersShareTheGoOnFlag)
{
    TqorSvgListSelectObjsNotify list;
    std::string seen;
    list.Add([&seen](TqorSvgPanel*, const std::string& ids, bool& goNext) {
        seen += ids;
        goNext = false;
    });
    // An empty subscriber is added on purpose. RunNotify has to pass over it, and the false set by
    // the first subscriber must still reach the caller.
    list.Add(TqorSvgSelectObjsNotify{});
    bool goNext = true;
    list.RunNotify(nullptr, "id1\nid2", goNext);
    EXPECT_EQ(seen, "id1\nid2");
    EXPECT_FALSE(goNext);
}

} // namespace
} // namespace pellimor::svgpanel
