/*
 * Wraps malloc and free with a process-wide atomic count of live blocks, raised only when an
 * allocation succeeds and lowered only for a non-null block, so that both sides stay paired.
 */
#include "platform/win/TaskMemory.h"

#include "platform/text/Text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform::win {

namespace {
std::atomic<long> g_liveBlocks{0};
} // namespace

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which callers would take for exhausted memory.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block)
        ++g_liveBlocks;
    return block;
}

void CoTaskMemFree(void* block)
{
    if (!block)
        return;
    --g_liveBlocks;
    std::free(block);
}

char16_t* CoTaskMemUtf16(std::string_view utf8)
{
    const std::u16string text = platform::text::toUtf16(utf8);
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    copy[text.size()] = u'\0';
    return copy;
}

long CoTaskMemLiveBlocks()
{
    return g_liveBlocks.load();
}

} // namespace platform::win
