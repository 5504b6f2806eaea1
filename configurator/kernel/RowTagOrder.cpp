/*
 * Recomputes a key's order words and mark from its text, then compares its handle's interned text,
 * and returns the first mismatch under its invariant's number.
 */
#include "kernel/RowTagOrder.h"

#include "kernel/Invariant.h"

namespace pellimor {

std::string TagKey::verify() const
{
#ifdef NDEBUG
    return {};
#else
    const auto broken = [](int number, const std::string& seen) { return invariantBroken("tag key", number, seen); };
    const rowtag::Order words = rowtag::orderOf(text);
    for (int i = 0; i < 3; ++i)
        if (order.words[i] != words.words[i])
            return broken(1, "the order words are not those of " + std::string(text));
    if (mark != rowtag::markOf(text))
        return broken(1, "the mark is not that of " + std::string(text));
    // kNoHandle has to be ruled out first: shifted right by 12 bits it gives chunk 1048575, far
    // past the 4096 in g_chunks.
    if (id != kNoHandle && std::string_view(rowtag::text(id)) != text)
        return broken(2, "handle " + std::to_string(id) + " holds another text than " + std::string(text));
    return {};
#endif
}

} // namespace pellimor
