/*
 * Checks that the count of live blocks rises with each allocation and returns to its starting
 * value once all are freed.
 */
#include "platform/win/TaskMemory.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::win;

TEST(TaskMemory, BlocksAreCountedUntilFreed)
{
    const long before = CoTaskMemLiveBlocks();
    // A request for zero bytes still yields a real block that counts and must be freed.
    void* empty = CoTaskMemAlloc(0);
    char16_t* text = CoTaskMemUtf16("Схема");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Схема");
    EXPECT_EQ(CoTaskMemLiveBlocks(), before + 2);
    CoTaskMemFree(text);
    CoTaskMemFree(empty);
    // Freeing null must leave the count alone.
    CoTaskMemFree(nullptr);
    EXPECT_EQ(CoTaskMemLiveBlocks(), before);
}
