/*
 * Checks a value type that can hold nothing, null, an error, a number, a boolean, a text or a
 * date, and the calendar functions for dates kept as serial numbers. Conversions that have no
 * result give an empty optional, while the direct text accessor throws. The date cases tie both
 * halves together, since a serial number counts days and its fraction is the time of day.
 */
#include "platform/text/Variant.h"
#include "platform/text/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::text;

TEST(Variant, TextConversion)
{
    struct Case {
        Variant value;
        std::optional<std::string> text;
    };
    // An empty value is an empty text, but null and an error have no text at all. A date at
    // midnight shows no time: 45292.0 gives the day alone, and 45292.5 adds half a day, 12:00:00.
    const std::vector<Case> cases = {
        {Variant(), ""},
        {Variant::null(), std::nullopt},
        {Variant(Variant::Error{"#N/A"}), std::nullopt},
        {Variant(42), "42"},
        {Variant(std::int64_t{-7}), "-7"},
        {Variant(2.5), "2,5"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("NULL"), "NULL"},
        {Variant(Variant::Date{45292.0}), "01.01.2024"},
        {Variant(Variant::Date{45292.5}), "01.01.2024 12:00:00"},
        {Variant(Variant::Date{45292.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0}), "01.01.2024 9:05:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toText(), c.text);
        EXPECT_EQ(c.value.convertsToText(), c.text.has_value());
    }
    EXPECT_THROW(Variant::null().text(), VariantConversionError);
}

TEST(Variant, NumericValue)
{
    EXPECT_EQ(Variant("1,5").toNumber(), 1.5);
    EXPECT_EQ(Variant("1.5").toNumber(), 1.5);
    EXPECT_EQ(Variant("x").toNumber(), std::nullopt);
    // True counts as -1, the value of a true VARIANT_BOOL in OLE Automation.
    EXPECT_EQ(Variant(true).toNumber(), -1.0);
    EXPECT_EQ(Variant().toNumber(), std::nullopt);
    EXPECT_EQ(Variant(3).toNumber(), 3.0);
}

TEST(Variant, Equality)
{
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    EXPECT_FALSE(Variant("1") == Variant(1));
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_FALSE(Variant() == Variant::null());
}

TEST(DateTime, SerialDatesAndPatterns)
{
    const DateTimeParts p{2011, 9, 16, 14, 3, 9, 45};
    // One millisecond is about 1.2e-8 of a day, so the 45 ms come back exactly only if the
    // fraction is rounded to milliseconds and not cut off.
    const double serial = toSerial(p);
    const auto back = fromSerial(serial);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->year, 2011);
    EXPECT_EQ(back->month, 9);
    EXPECT_EQ(back->day, 16);
    EXPECT_EQ(back->hour, 14);
    EXPECT_EQ(back->minute, 3);
    EXPECT_EQ(back->second, 9);
    EXPECT_EQ(back->millisecond, 45);
    // The same "mm" is the month after the day and the minute after the hour, so its meaning
    // depends on what precedes it.
    EXPECT_EQ(formatDateTime("dd.mm.yyyy  hh:mm:ss", p), "16.09.2011  14:03:09");
    EXPECT_EQ(formatDateTime("d.m.yy h:nn:ss.zzz", p), "16.9.11 14:03:09.045");
    EXPECT_EQ(fromSerial(1.0)->day, 31);
    EXPECT_EQ(fromSerial(60.0)->month, 2); // 28.02.1900 (serial 60 in the platform's count)
    EXPECT_FALSE(fromSerial(1e9));
}
