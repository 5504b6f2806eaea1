// The COM task allocator: memory that one side allocates and the other frees (the SVG view library hands texts,
// arrays and node trees to the panel this way). It counts the blocks that are alive, so that a test can prove every
// block was freed exactly once.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::win {

// A block of `size` bytes (at least one byte is allocated); nullptr when memory is exhausted.
void* CoTaskMemAlloc(std::size_t size);
// Frees a block of CoTaskMemAlloc; nullptr is allowed and does nothing.
void CoTaskMemFree(void* block);

// A NUL-terminated UTF-16 copy of a UTF-8 text in task memory; nullptr when memory is exhausted.
char16_t* CoTaskMemUtf16(std::string_view utf8);

// Blocks allocated and not yet freed, in the whole process.
long CoTaskMemLiveBlocks();

} // namespace platform::win
