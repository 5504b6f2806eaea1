// The typed pointer list of the SVG unit: optionally sorted by a comparison, optionally owning its items, and
// reporting every insertion and removal to a virtual notification. Every list of the unit (panels, subscriptions,
// nodes) is this one template over its item type.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A node of the SVG view's document tree (platform/svgview/SvgViewTypes.h).
struct TqorSvgNode;

namespace pellimor::svgpanel {

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
// With this list holding 1, 2 and the source 2, 3: laCopy gives 2, 3; laAnd gives 2; laOr gives 1,
// 2, 3; laXor gives 1, 3; laSrcUnique gives 1, what only this list has; laDestUnique gives 3, what
// only the source has.
enum TListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };

class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr std::string_view SListCountError = "List count out of bounds (%d)";
inline constexpr std::string_view SListIndexError = "List index out of bounds (%d)";
inline constexpr std::string_view SSortedListError = "Operation not allowed on sorted list";
inline constexpr std::string_view SFindNoCompare = "Find failed, e.c. CompareItems = NULL";

inline constexpr int kMaxListSize = 134217727;

// Raises the list error with Msg, its "%d" replaced by Data.
[[noreturn]] void ListError(std::string_view msg, int data);

// How a list releases an item it owns: the panel and subscription lists free them, the node list leaves the tree
// to its owner.
template <typename T> struct DeleteItem {
    void operator()(T* item) const { delete item; }
};
template <typename T> struct KeepItem {
    void operator()(T*) const {}
};

// FList is kept exactly FCapacity long, and the slots from FCount on are null. Null is also a
// legal item: it takes up a position but is not announced when added or deleted. Release runs only
// through Notify, so the way an item leaves the list decides whether it is freed.
template <typename T, typename Release = DeleteItem<T>> class TqorListGeneric {
public:
    using Item = T*;
    using TqorListSortCompare = std::function<int(Item aItem1, Item aItem2)>;

    // Starts before the first item, so MoveNext must return true before Current is read. It refers
    // to the list without copying it, so the list must outlive it.
    class Enumerator {
    public:
        explicit Enumerator(const TqorListGeneric& list) : m_list(list) {}
        bool MoveNext()
        {
            if (m_index >= m_list.Count() - 1)
                return false;
            ++m_index;
            return true;
        }
        Item Current() const { return m_list.Get(m_index); }

    private:
        const TqorListGeneric& m_list;
        int m_index = -1;
    };

    explicit TqorListGeneric(bool aDestroyItems = false, TqorListSortCompare aSortCompare = {}, bool aSorted = false)
        : fSortCompare(std::move(aSortCompare)), fDestroyItems(aDestroyItems), fSorted(aSorted)
    {
    }
    virtual ~TqorListGeneric()
    {
        // Runs the base notification only (the derived part is gone), which still frees owned items.
        Clear(false, false);
    }
    TqorListGeneric(const TqorListGeneric&) = delete;
    TqorListGeneric& operator=(const TqorListGeneric&) = delete;

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    // The pointer is valid only until the capacity next changes, since that may reallocate the
    // storage.
    Item const* List() const { return FList.data(); }
    bool Sorted() const { return fSorted; }
    bool DestroyItems() const { return fDestroyItems; }
    void SetDestroyItems(bool value) { fDestroyItems = value; }
    const TqorListSortCompare& SortCompare() const { return fSortCompare; }
    // Does not reorder the items. A sorted list must be sorted again before the next Find or Add,
    // for instance by SetSorted(true).
    void SetSortCompare(TqorListSortCompare value) { fSortCompare = std::move(value); }

    void SetSorted(bool value)
    {
        // Sorting comes before the flag is set, so if no comparison is available the error leaves
        // the flag as it was. That error comes even for an empty list.
        if (value)
            Sort();
        fSorted = value;
    }

    void SetCapacity(int value)
    {
        // A capacity below the count is refused rather than dropping items, which would leave
        // without a notification.
        if (value < FCount || value > kMaxListSize)
            Error(SListCapacityError, value);
        if (value != FCapacity) {
            FList.resize(static_cast<std::size_t>(value), nullptr);
            FCapacity = value;
        }
    }

    void SetCount(int value)
    {
        if (value < 0 || value > kMaxListSize)
            Error(SListCountError, value);
        if (value > FCapacity)
            SetCapacity(value);
        if (value > FCount) {
            // Growing adds null items and notifies nobody; shrinking goes through Delete, from the
            // end so that nothing has to be shifted, and releases owned items.
            for (int i = FCount; i < value; ++i)
                FList[i] = nullptr;
            FCount = value;
        } else {
            for (int i = FCount - 1; i >= value; --i)
                Delete(i);
        }
    }

    int Add(Item item)
    {
        if (fSorted) {
            int index = 0;
            // The result is ignored because duplicates are allowed: index is either the free place
            // or the position of an equal item, and the new one goes in front of that. Insert is
            // told to skip its sorted check, as the position already keeps the order.
            Find(item, index);
            Insert(index, item, false);
            return index;
        }
        const int index = FCount;
        if (FCount == FCapacity)
            Grow();
        FList[index] = item;
        ++FCount;
        if (item)
            Notify(item, lnAdded);
        return index;
    }

    void Insert(int index, Item item, bool aCheckIsSorted = true)
    {
        if (aCheckIsSorted && fSorted)
            Error(SSortedListError, 0);
        if (index < 0 || index > FCount)
            Error(SListIndexError, index);
        if (FCount == FCapacity)
            Grow();
        // Runs from the end down, so each item is copied before its slot is overwritten.
        for (int i = FCount; i > index; --i)
            FList[i] = FList[i - 1];
        FList[index] = item;
        ++FCount;
        if (item)
            Notify(item, lnAdded);
    }

    void Delete(int index)
    {
        CheckIndex(index);
        Item item = FList[index];
        // The item is out of the array and the count lowered before Notify runs, so a notification
        // override sees the list without it. With ownership on, the pointer is dead after this
        // call.
        --FCount;
        for (int i = index; i < FCount; ++i)
            FList[i] = FList[i + 1];
        FList[FCount] = nullptr;
        if (item)
            Notify(item, lnDeleted);
    }

    void DeleteItem(Item item)
    {
        int index = -1;
        // A sorted list is searched by comparison, so the item deleted is one that compares equal,
        // not necessarily the same pointer. Remove always goes by pointer.
        if (fSorted) {
            if (!Find(item, index))
                index = -1;
        } else {
            index = IndexOf(item);
        }
        if (index >= 0)
            Delete(index);
    }

    int Remove(Item item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }

    Item Extract(Item item)
    {
        const int index = IndexOf(item);
        if (index < 0)
            return nullptr;
        Item found = FList[index];
        // With the slot emptied first, Delete sends no lnDeleted and so frees nothing; the caller
        // gets the item alive, and lnExtracted is sent instead.
        FList[index] = nullptr;
        Delete(index);
        Notify(found, lnExtracted);
        return found;
    }

    void Clear(bool aCheckNextParam = false, bool aDestroyItems = false)
    {
        // aDestroyItems counts only when aCheckNextParam is true; otherwise the list's own setting
        // applies. Clear(true, false) thus empties an owning list without freeing its items, and
        // the setting is restored even if a notification throws.
        if (!aCheckNextParam) {
            ClearAll();
            return;
        }
        const bool saved = fDestroyItems;
        fDestroyItems = aDestroyItems;
        try {
            ClearAll();
        } catch (...) {
            fDestroyItems = saved;
            throw;
        }
        fDestroyItems = saved;
    }

    void Pack()
    {
        // Closes the gaps in place and keeps the order: a, null, b, null becomes a, b with a count
        // of 2. Only nulls disappear, so there is nothing to notify; the capacity stays.
        int kept = 0;
        for (int i = 0; i < FCount; ++i)
            if (FList[i])
                FList[kept++] = FList[i];
        for (int i = kept; i < FCount; ++i)
            FList[i] = nullptr;
        FCount = kept;
    }

    void Exchange(int index1, int index2)
    {
        CheckIndex(index1);
        CheckIndex(index2);
        std::swap(FList[index1], FList[index2]);
    }

    void Move(int curIndex, int newIndex)
    {
        if (curIndex == newIndex)
            return;
        if (fSorted)
            Error(SSortedListError, 0);
        CheckIndex(newIndex);
        Item item = Get(curIndex);
        // Closes the gap, then opens one at newIndex, which is the item's final position: Move(0,
        // 2) on a, b, c, d gives b, c, a, d. The item never leaves the list, so no notification is
        // sent.
        for (int i = curIndex; i < FCount - 1; ++i)
            FList[i] = FList[i + 1];
        for (int i = FCount - 1; i > newIndex; --i)
            FList[i] = FList[i - 1];
        FList[newIndex] = item;
    }

    int IndexOf(Item item) const
    {
        for (int i = 0; i < FCount; ++i)
            if (FList[i] == item)
                return i;
        return -1;
    }

    // Binary search; Index is the position of the equal item met or, when none, where Item would go.
    bool Find(Item item, int& index, const TqorListSortCompare& aSortCompare = {}) const
    {
        const TqorListSortCompare& compare = ChooseCompare(aSortCompare);
        int lo = 0;
        int hi = FCount - 1;
        bool found = false;
        // The items must already be in the order of the comparison used. Looking for 4 in 1, 3, 5:
        // 3 is smaller, so lo becomes 2; 5 is greater, so hi becomes 1; the loop ends with index
        // 2, the place between 3 and 5.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = compare(FList[mid], item);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    // Makes index name the hit itself; among several equal items it need not be
                    // the first.
                    lo = mid;
                    found = true;
                    break;
                }
            }
        }
        index = lo;
        return found;
    }

    void Sort(const TqorListSortCompare& aSortCompare = {})
    {
        const TqorListSortCompare& compare = ChooseCompare(aSortCompare);
        if (FCount > 1)
            QuickSort(0, FCount - 1, compare);
    }

    void Assign(TqorListGeneric& listA, TListAssignOp op = laCopy, TqorListGeneric* listB = nullptr)
    {
        TqorListGeneric* source = &listA;
        // With two lists, this one first becomes a copy of listA and the operation is then applied
        // between that copy and listB. Pointers are copied, not the objects behind them.
        if (listB) {
            Assign(listA, laCopy);
            source = listB;
        }
        switch (op) {
        case laCopy:
            Clear();
            // Reserves the room at once, so the Add calls need not grow the list. Going through
            // Add also places the items in this list's own order if it is sorted.
            SetCapacity(source->Capacity());
            for (int i = 0; i < source->Count(); ++i)
                Add(source->FList[i]);
            break;
        case laAnd:
            // Walks backwards because Delete shifts the later items down.
            for (int i = FCount - 1; i >= 0; --i)
                if (source->IndexOf(FList[i]) < 0)
                    Delete(i);
            break;
        case laOr:
            for (int i = 0; i < source->Count(); ++i)
                if (IndexOf(source->FList[i]) < 0)
                    Add(source->FList[i]);
            break;
        case laXor: {
            // Gathered before the common items are deleted; afterwards those would look missing
            // too and be added back. With a, b here and b, c in the source, lacked is c, b is
            // deleted, and the result is a, c.
            std::vector<Item> lacked;
            for (int i = 0; i < source->Count(); ++i)
                if (IndexOf(source->FList[i]) < 0)
                    lacked.push_back(source->FList[i]);
            for (int i = FCount - 1; i >= 0; --i)
                if (source->IndexOf(FList[i]) >= 0)
                    Delete(i);
            for (Item item : lacked)
                Add(item);
            break;
        }
        case laSrcUnique:
            for (int i = FCount - 1; i >= 0; --i)
                if (source->IndexOf(FList[i]) >= 0)
                    Delete(i);
            break;
        case laDestUnique: {
            std::vector<Item> lacked;
            // Compared with the old contents, so this must precede Clear. The backward walk
            // reverses the order in an unsorted list: a here and a, b, c in the source give c, b.
            for (int i = source->Count() - 1; i >= 0; --i)
                if (IndexOf(source->FList[i]) < 0)
                    lacked.push_back(source->FList[i]);
            Clear();
            for (Item item : lacked)
                Add(item);
            break;
        }
        }
    }

    // On an empty list First and Last raise the index error, with 0 and -1.
    Item First() const { return Get(0); }
    Item Last() const { return Get(FCount - 1); }
    TqorListGeneric& Expand()
    {
        if (FCount == FCapacity)
            Grow();
        return *this;
    }

    Item Get(int index) const
    {
        CheckIndex(index);
        return FList[index];
    }
    void Put(int index, Item item)
    {
        CheckIndex(index);
        Item old = FList[index];
        // Putting the same pointer back must do nothing, or an owning list would free the item it
        // has just stored.
        if (item == old)
            return;
        FList[index] = item;
        if (old)
            Notify(old, lnDeleted);
        if (item)
            Notify(item, lnAdded);
    }
    Item operator[](int index) const { return Get(index); }

    Enumerator GetEnumerator() const { return Enumerator(*this); }

protected:
    virtual void Grow()
    {
        // From empty the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: small steps first, then a
        // quarter of the current size, rounded down.
        int delta = 4;
        if (FCapacity > 64)
            delta = FCapacity / 4;
        else if (FCapacity > 8)
            delta = 16;
        SetCapacity(FCapacity + delta);
    }

    virtual void Notify(Item item, TListNotification action)
    {
        // The only place where the list releases an item. An override that does not call this
        // version stops owned items from being freed; the flag is read at each deletion, so it may
        // change during the list's life.
        if (fDestroyItems && action == lnDeleted)
            Release()(item);
    }

    [[noreturn]] virtual void Error(std::string_view msg, int data) const { ListError(msg, data); }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= FCount)
            Error(SListIndexError, index);
    }

    void ClearAll()
    {
        // The count goes first, because SetCapacity refuses a value below it.
        SetCount(0);
        SetCapacity(0);
    }

    const TqorListSortCompare& ChooseCompare(const TqorListSortCompare& given) const
    {
        // A comparison passed to the call wins over the list's own; having neither is an error,
        // not an unsorted search.
        if (given)
            return given;
        if (fSortCompare)
            return fSortCompare;
        ListError(SFindNoCompare, 0);
    }

    // Partitions around the middle element's value, recurses into the left part and loops on the right one.
    void QuickSort(int l, int r, const TqorListSortCompare& compare)
    {
        int i = 0;
        do {
            i = l;
            int j = r;
            // Held as a pointer rather than an index, since the swaps may move the pivot to
            // another slot.
            Item pivot = FList[(l + r) / 2];
            do {
                while (compare(FList[i], pivot) < 0)
                    ++i;
                while (compare(FList[j], pivot) > 0)
                    --j;
                // Items equal to the pivot are swapped as well, so the sort does not keep their
                // relative order. For 3, 1, 2 the pivot is 1: the first swap gives 1, 3, 2, and
                // the next round on the right part gives 1, 2, 3.
                if (i <= j) {
                    if (i != j)
                        std::swap(FList[i], FList[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                QuickSort(l, j, compare);
            l = i;
        } while (i < r);
    }

    std::vector<Item> FList;
    int FCount = 0;
    int FCapacity = 0;
    TqorListSortCompare fSortCompare;
    bool fDestroyItems = false;
    bool fSorted = false;
};

class TqorSvgPanel;

// The members of the family that are plain lists; the notification lists are in TqorListNotify.h.
using TqorListTemplate = TqorListGeneric<TqorSvgPanel>;
using TqorListTemplate4 = TqorListGeneric<TqorSvgNode, KeepItem<TqorSvgNode>>;

} // namespace pellimor::svgpanel
