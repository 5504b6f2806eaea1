/*
 * Stores cell values by number and hands out the handles that reach them, either through a slot or
 * directly. Each new value goes through store(), which keeps small, common values once by way of a
 * hash table and gives other values an item of their own. The exclusive flag it returns travels
 * into the slot or direct handle, and write() later reads that flag to choose between overwriting
 * in place and storing anew. copyOnWrite() and slotSharing() clear it when a second handle comes
 * to reach a value. clear() ends a fill, after which its handles must not be used; the verify
 * functions recheck these rules in debug builds.
 */
#include "kernel/CellValueStore.h"

#include "kernel/Invariant.h"

#include <bit>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace pellimor {

namespace {

// Handles keep 30 bits of a number (two are marks).
constexpr std::size_t kNumbers = std::size_t(1) << 30;
static_assert(std::size_t(0xffffffffU) >> 2 == kNumbers - 1, "a handle keeps 30 bits of a number");

// How many values alike the store keeps at hand, one for each place its hash may take. Cells get the same values
// over and over (flags, kinds, list numbers) or within a few rows (a signal's number and name in the rows made of
// it); a value met again after many others is stored anew.
constexpr std::size_t kAlikeSlots = std::size_t(1) << 16;

// The length counts bytes, so a text of 48 bytes qualifies and one of 49 does not. Whatever fails
// here gets an item of its own and may be overwritten in place.
bool storedAlike(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
    case Variant::Type::Integer:
    case Variant::Type::Floating:
    case Variant::Type::Boolean:
        return true;
    case Variant::Type::Text:
        return value.asText().size() <= CellValueStore::kAlikeTextBytes;
    default:
        return false;
    }
}

// Spreads every input bit over the word, because store() takes the low 16 bits as the place and
// the upper 32 as a check. Without it the type, which hashOf() puts in the top byte, would never
// influence the place, and an integer 1 and a true flag would keep displacing each other.
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t hashOf(const Variant& value)
{
    const auto type = static_cast<std::uint64_t>(value.type());
    switch (value.type()) {
    case Variant::Type::Integer:
        return mix(static_cast<std::uint64_t>(value.asInteger()) ^ type << 56);
    case Variant::Type::Floating:
        return mix(std::bit_cast<std::uint64_t>(value.asFloating()) ^ type << 56);
    case Variant::Type::Boolean:
        return mix((value.asBoolean() ? 1u : 0u) ^ type << 56);
    case Variant::Type::Text:
        return mix(std::hash<std::string_view>{}(value.asText()) ^ type << 56);
    // Empty and Null differ by type alone. Other types must be accepted too, since verify() hashes
    // a value before asking whether it is stored alike.
    default:
        return mix(type << 56);
    }
}

// The same value to the bit: an integer and a floating value never stand for each other, nor 0.0 and -0.0.
bool sameValue(const Variant& a, const Variant& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Variant::Type::Integer:
        return a.asInteger() == b.asInteger();
    case Variant::Type::Floating:
        // Comparing bits also lets a NaN match an identical NaN, which == would never do.
        return std::bit_cast<std::uint64_t>(a.asFloating()) == std::bit_cast<std::uint64_t>(b.asFloating());
    case Variant::Type::Boolean:
        return a.asBoolean() == b.asBoolean();
    case Variant::Type::Text:
        return a.asText() == b.asText();
    default:
        return true;
    }
}

// A table entry holds the hash's upper half in bits 32 to 63 and the value's number plus one
// below. Hash bits 16 to 31 are neither compared nor used for the place, one reason a match still
// needs sameValue().
constexpr std::uint64_t kUpperHalf = 0xffffffff00000000ULL;

} // namespace

template <class T> std::uint32_t CellValueStore::Chunks<T>::append()
{
    const std::size_t number = first() + m_size;
    // The last number allowed is 2^30 - 2: CellRef::toSlot() keeps the number plus one, here 2^30
    // - 1, which just fills 30 bits. One more would be shifted out and give the bits of a handle
    // on nothing.
    if (number >= kNumbers - 1)
        throw std::length_error("the cell-value store is full");
    // True at sizes 0, 4096, 8192 and so on, when the chunks are full. Growing the vector moves
    // only the pointers, so references to items stay valid.
    if (m_size % kChunkItems == 0)
        m_chunks.push_back(std::make_unique<T[]>(kChunkItems));
    ++m_size;
    return static_cast<std::uint32_t>(number);
}

template <class T> void CellValueStore::Chunks<T>::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    // In debug builds the next fill numbers on from this one; past half of the numbers it starts again from 0, which
    // leaves one fill unchecked rather than running out.
    if (kVerifyInvariants)
        m_first = m_first + m_size < kNumbers / 2 ? static_cast<std::uint32_t>(m_first + m_size) : 0;
    // Reset last, because the next first number is computed from the old size.
    m_size = 0;
}

std::uint32_t CellValueStore::store(Variant&& value, bool& exclusive)
{
    if (!storedAlike(value)) {
        exclusive = true;
        const std::uint32_t stored = m_values.append();
        m_values[stored] = std::move(value);
        return stored;
    }
    // Even the first cell given such a value gets it as shared, since the table may offer it to
    // another cell at any time.
    exclusive = false;
    if (m_alike.empty())
        m_alike.assign(kAlikeSlots, 0);
    const std::uint64_t hash = hashOf(value);
    const std::uint64_t upper = hash & kUpperHalf;
    std::uint64_t& entry = m_alike[hash & (kAlikeSlots - 1)];
    // The cast drops the hash half: an entry whose low half is 8 names value 7.
    if (entry && (entry & kUpperHalf) == upper && sameValue(m_values[static_cast<std::uint32_t>(entry) - 1], value))
        return static_cast<std::uint32_t>(entry) - 1;
    // A value not met lately: stored anew, and the one it displaces is not offered again.
    const std::uint32_t stored = m_values.append();
    m_values[stored] = std::move(value);
    // Cells already holding the displaced value keep it, still marked shared.
    entry = upper | (static_cast<std::uint64_t>(stored) + 1);
    return stored;
}

CellRef CellValueStore::append(Variant value)
{
    bool exclusive = true;
    const std::uint32_t stored = store(std::move(value), exclusive);
    const std::uint32_t slot = m_slots.append();
    m_slots[slot].point(stored, exclusive);
    return CellRef::toSlot(slot);
}

CellRef CellValueStore::appendDirect(Variant value)
{
    bool exclusive = true;
    const std::uint32_t stored = store(std::move(value), exclusive);
    return CellRef::directTo(stored, exclusive);
}

CellRef CellValueStore::copyOnWrite(CellRef& cell)
{
    if (!cell)
        return nullptr;
    if (cell.isSlot()) {
        CellSlot& slot = m_slots[cell.slotIndex()];
        // The mark goes on the slot, so it binds all cells sharing that slot, while `cell` itself
        // stays as it was.
        slot.point(slot.value(), false);
        return CellRef::directTo(slot.value(), false);
    }
    cell = CellRef::directTo(cell.directValue(), false);
    return cell;
}

void CellValueStore::giveSlot(CellRef& cell)
{
    if (!cell.isDirect())
        return;
    const std::uint32_t slot = m_slots.append();
    // The handle is replaced, not doubled, so its exclusive mark can move to the slot unchanged.
    m_slots[slot].point(cell.directValue(), cell.directExclusive());
    cell = CellRef::toSlot(slot);
}

void CellValueStore::write(CellRef& cell, Variant value)
{
    bool exclusive = true;
    if (cell.isSlot()) {
        CellSlot& slot = m_slots[cell.slotIndex()];
        if (slot.exclusive()) {
            // The item keeps its number and stays out of the table even if the new value is a
            // small one, such as an integer over a long text, so it remains exclusive.
            m_values[slot.value()] = std::move(value);
            return;
        }
        const std::uint32_t stored = store(std::move(value), exclusive);
        // All cells sharing the slot see the new value; direct handles on the old one still reach
        // it.
        slot.point(stored, exclusive);
        return;
    }
    if (cell.directExclusive()) {
        m_values[cell.directValue()] = std::move(value);
        return;
    }
    const std::uint32_t stored = store(std::move(value), exclusive);
    cell = CellRef::directTo(stored, exclusive);
}

CellRef CellValueStore::slotSharing(CellRef direct)
{
    const std::uint32_t slot = m_slots.append();
    // `direct` is a copy, so the caller's own handle is not marked here; it must already be shared
    // for the value to stay unwritten.
    m_slots[slot].point(direct.directValue(), false);
    return CellRef::toSlot(slot);
}

std::uint32_t CellValueStore::valueNumber(CellRef cell)
{
    if (cell.isDirect())
        return cell.directValue();
    if (cell.isSlot())
        return m_slots[cell.slotIndex()].value();
    // In release builds 0 is also the number of the first value, so the result alone does not tell
    // a handle on nothing apart.
    return 0;
}

void CellValueStore::clear()
{
    m_values.clear();
    m_slots.clear();
    // The entries name values just dropped, so they must go too; the swap also frees the memory,
    // and store() makes the table again when needed.
    std::vector<std::uint64_t>().swap(m_alike);
}

// ---- invariants ----

bool CellValueStore::inAlikeTable(std::uint32_t value) const
{
    if (m_alike.empty())
        return false;
    const Variant& stored = m_values[value];
    if (!storedAlike(stored))
        return false;
    // Only the one place is looked at, so a value since displaced counts as not in the table.
    const std::uint64_t entry = m_alike[hashOf(stored) & (kAlikeSlots - 1)];
    return entry && static_cast<std::uint32_t>(entry) - 1 == value;
}

std::string CellValueStore::verify() const
{
#ifdef NDEBUG
    return {};
#else
    const auto broken = [](int number, const std::string& seen) {
        return invariantBroken("cell-value store", number, seen);
    };
    // Rounds up: 4096 items need one chunk, 4097 need two.
    const auto chunksNeeded = [](std::size_t items) { return (items + kChunkItems - 1) / kChunkItems; };
    if (m_values.chunks() != chunksNeeded(m_values.size()) || m_slots.chunks() != chunksNeeded(m_slots.size()))
        return broken(1, "chunks do not match the numbers given out");
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const std::uint32_t number = m_slots.first() + static_cast<std::uint32_t>(i);
        const CellSlot& slot = m_slots[number];
        // Checked before inAlikeTable(), which reads the value and would stop on a number not
        // given out.
        if (!m_values.given(slot.value()))
            return broken(2, "slot " + std::to_string(number) + " points at no value");
        if (slot.exclusive() && inAlikeTable(slot.value()))
            return broken(4, "slot " + std::to_string(number) + " may overwrite a value alike in place");
    }
    if (!m_alike.empty() && m_alike.size() != kAlikeSlots)
        return broken(3, "the table of values alike has " + std::to_string(m_alike.size()) + " entries");
    const std::uint64_t* const table = m_alike.data();
    const std::size_t entries = m_alike.size();
    for (std::size_t at = 0; at < entries; ++at) {
        const std::uint64_t entry = table[at];
        if (!entry)
            continue;
        const std::uint32_t number = static_cast<std::uint32_t>(entry) - 1;
        if (!m_values.given(number))
            return broken(3, "entry " + std::to_string(at) + " names no value");
        const Variant& value = m_values[number];
        const std::uint64_t hash = hashOf(value);
        // Recomputing the hash also catches a value overwritten in place while the table still
        // named it.
        if (!storedAlike(value) || (hash & (kAlikeSlots - 1)) != at || (hash & kUpperHalf) != (entry & kUpperHalf))
            return broken(3, "entry " + std::to_string(at) + " names a value that does not belong there");
    }
    if (m_values.first() + m_values.size() >= kNumbers || m_slots.first() + m_slots.size() >= kNumbers)
        return broken(5, "more numbers than a handle holds");
    return {};
#endif
}

std::string CellValueStore::verifyHandle(CellRef cell) const
{
#ifdef NDEBUG
    (void)cell;
    return {};
#else
    const auto broken = [](int number, const std::string& seen) {
        return invariantBroken("cell-value store", number, seen);
    };
    if (cell.isTombstone() || !cell)
        return {};
    std::uint32_t value;
    bool exclusive;
    if (cell.isDirect()) {
        value = cell.directValue();
        exclusive = cell.directExclusive();
    } else {
        if (!m_slots.given(cell.slotIndex()))
            return broken(6, "a cell holds slot " + std::to_string(cell.slotIndex()) + ", not one of this fill");
        value = m_slots[cell.slotIndex()].value();
        exclusive = false; // the slot itself is checked by verify()
    }
    if (!m_values.given(value))
        return broken(6, "a cell reaches value " + std::to_string(value) + ", not one of this fill");
    if (exclusive && inAlikeTable(value))
        return broken(4, "a direct handle may overwrite a value alike in place");
    return {};
#endif
}

} // namespace pellimor
