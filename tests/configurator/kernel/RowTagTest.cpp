#include "kernel/RowTag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace pellimor;

TEST(RowTag, OneTextOneHandleComparedAndOrderedAsText)
{
    const std::string built = std::string("#signal_") + "disp_name_long_enough_to_allocate";
    const RowTag a(built);
    const RowTag b("#signal_disp_name_long_enough_to_allocate");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.c_str(), b.c_str()) << "one stored copy per text";
    EXPECT_NE(a.c_str(), built.c_str());
    EXPECT_EQ(a, built);
    EXPECT_EQ(a, "#signal_disp_name_long_enough_to_allocate");
    EXPECT_EQ(a.size(), built.size());

    EXPECT_EQ(RowTag(), RowTag(""));
    EXPECT_TRUE(RowTag().empty());
    EXPECT_EQ(RowTag().str(), "");

    // Case-sensitive, in code-unit order, whichever side is a handle. "$x" and "@y" stand for any texts that begin
    // so; they are not a special tag.
    const std::vector<std::string> texts = {"", "#B", "#a", "#a1", "#b", "$x", "@y", "Ы"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            SCOPED_TRACE(texts[i] + " / " + texts[j]);
            const RowTag left(texts[i]);
            EXPECT_EQ(left < RowTag(texts[j]), i < j);
            EXPECT_EQ(left == RowTag(texts[j]), i == j);
            EXPECT_EQ(left < texts[j], i < j);
            EXPECT_EQ(texts[j] < left, j < i);
            EXPECT_EQ(left == std::string_view(texts[j]), i == j);
        }
    }
}

TEST(RowTag, ReadsLikeItsText)
{
    const RowTag tag("#limit_hi");
    const std::string& asString = tag;
    const std::string_view asView = tag;
    EXPECT_EQ(asString, "#limit_hi");
    EXPECT_EQ(asView, "#limit_hi");
    EXPECT_EQ(tag.substr(1), "limit_hi");
    EXPECT_EQ(tag.find('_'), 6u);
    EXPECT_TRUE(tag.starts_with("#limit"));
    EXPECT_EQ(tag + "_2", "#limit_hi_2");
    EXPECT_EQ("x" + tag, "x#limit_hi");
}

// Rows are made on the worker thread as well as the main one: handles of one text must agree whichever thread
// interned it first.
TEST(RowTag, ThreadsInterningTheSameTextsGetTheSameHandles)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back("#concurrent_tag_with_a_long_name_" + std::to_string(i));
    constexpr int kThreads = 6;
    std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(texts.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                // Each thread walks the texts from a different place, so first uses race.
                const std::size_t i = (k * 7 + static_cast<std::size_t>(t) * 53) % texts.size();
                seen[t][i] = RowTag(texts[i]).c_str();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(std::string_view(seen[0][i]), texts[i]);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], seen[0][i]) << texts[i];
    }
}

// Tags are made again and again from texts kept in one place; a place whose text has changed since (a buffer
// rewritten, a text freed and its memory taken by another) names its new text, whatever it named before.
TEST(RowTag, ATextRewrittenInPlaceGetsTheHandleOfItsNewText)
{
    std::string buffer = "#signal_globalnum";
    const RowTag first(buffer);
    EXPECT_EQ(RowTag(buffer), first);
    for (const char* other : {"#signal_globalnam", "#signal_globalnum", "#Signal_globalnum", "#limit_hi_alarm_x"}) {
        std::copy(other, other + buffer.size(), buffer.begin());
        const RowTag again(buffer);
        EXPECT_EQ(again, std::string_view(other));
        EXPECT_EQ(again, RowTag(std::string(other)));
        EXPECT_EQ(again == first, std::string_view(other) == "#signal_globalnum");
    }
    // A shorter text at the same place.
    buffer.resize(7);
    EXPECT_EQ(RowTag(buffer), "#limit_");
    EXPECT_EQ(RowTag(std::string_view(buffer.data(), 3)), "#li");
}
