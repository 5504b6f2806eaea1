/*
 * Checks a printf-like formatter whose arguments carry their own types. A text comes back when
 * directives and arguments agree in number and kind, and an empty optional otherwise. The last
 * test covers the layer above it, which turns such a refusal into a fixed text holding the
 * message's identifier, so the caller can still tell which message failed.
 */
#include "platform/text/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace platform::text;

TEST(Format, Directives)
{
    EXPECT_EQ(format("Строка %i: %s", {12, "ошибка"}), "Строка 12: ошибка");
    EXPECT_EQ(format("%d%%", {50}), "50%");
    // The argument is read as its 32-bit pattern, so -1 becomes 2^32 - 1 and not the 64-bit
    // maximum.
    EXPECT_EQ(format("%u", {-1}), "4294967295");
    EXPECT_EQ(format("%lu", {7u}), "7");
    // The cast turns a value above INT32_MAX into a negative number, which must print as its own
    // eight digits without sign extension to sixteen.
    EXPECT_EQ(format("(OLE = %08X)", {static_cast<std::int32_t>(0x800A03EC)}), "(OLE = 800A03EC)");
    EXPECT_EQ(format("%x", {255}), "ff");
    EXPECT_EQ(format("%c%c", {65, "Ж"}), "AЖ");
    EXPECT_EQ(format("[%5s|%-5s]", {"ab", "cd"}), "[   ab|cd   ]");
    EXPECT_EQ(format("[%4s]", {"жж"}), "[  жж]"); // widths count characters, not bytes
    EXPECT_EQ(format("%.2s", {"абв"}), "аб");
    // The sign counts towards the width and stands before the zeros: -42 in five places is
    // "-0042".
    EXPECT_EQ(format("%05d|%-4d|%+d", {-42, 7, 3}), "-0042|7   |+3");
    EXPECT_EQ(format("%.3d", {5}), "005");
    EXPECT_EQ(format("%.2f", {3.14159}), "3.14");
    EXPECT_EQ(format("no directives", {}), "no directives");
    EXPECT_EQ(format("%lld", {INT64_MIN}), "-9223372036854775808");
}

TEST(Format, MismatchedArgumentsAreRefused)
{
    EXPECT_EQ(format("%s and %s", {"one"}), std::nullopt); // missing argument
    EXPECT_EQ(format("%s", {"one", "two"}), std::nullopt); // extra argument
    EXPECT_EQ(format("%d", {"text"}), std::nullopt);       // text for a number
    EXPECT_EQ(format("%s", {5}), std::nullopt);            // number for a text
    EXPECT_EQ(format("%f", {5}), std::nullopt);            // integer for a floating value
    EXPECT_EQ(format("%q", {5}), std::nullopt);            // unknown directive
    EXPECT_EQ(format("trailing %", {}), std::nullopt);     // unfinished directive
    EXPECT_EQ(format("%99999d", {1}), std::nullopt);       // absurd width
    EXPECT_EQ(format("%c", {"ab"}), std::nullopt);
}

TEST(Format, MessageFallbackNamesTheIdentifier)
{
    const Message m{"SYSWARNING_DEFINE_NOT_FOUND_P1", "Внимание!!!  system.xml:  Не найден Define = %s."};
    const auto ok = formatMessage(m, {"Signals"});
    EXPECT_TRUE(ok.formatted);
    EXPECT_EQ(ok.text, "Внимание!!!  system.xml:  Не найден Define = Signals.");

    const auto bad = formatMessage(m, {});
    EXPECT_FALSE(bad.formatted);
    EXPECT_EQ(bad.text, "СИСТЕМНАЯ ОШИБКА!   Некорректное содержание сообщения =  SYSWARNING_DEFINE_NOT_FOUND_P1");
}
