// The small helpers of the mail module: prefix comparison, cut formatting, file-name components made from
// configuration, and the SMTP URL of a server row.
#include "modules/mailnotify/MailSender.h"
#include "modules/mailnotify/MailUtils.h"

#include <gtest/gtest.h>

namespace {

// Checks the mail module's small text helpers against fixed expected results, with no runtime or
// files involved. Two value tables drive the prefix comparison and the SMTP URL, one test per row;
// the formatting and name-component helpers are checked with direct calls.
struct PrefixCase {
    const char* a;
    const char* b;
    bool equal;
};

class PrefixEquals : public testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixEquals, Compares)
{
    EXPECT_EQ(mailnotify::prefixEquals(GetParam().a, GetParam().b), GetParam().equal);
    // Swapping the arguments must not change the result: "Na" is a prefix of "Name", so both
    // orders give true.
    EXPECT_EQ(mailnotify::prefixEquals(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Table, PrefixEquals,
                         testing::Values(PrefixCase{"Name", "Na", true}, PrefixCase{"", "", true},
                                         PrefixCase{"", "x", false}, PrefixCase{"abc", "abd", false},
                                         PrefixCase{"same", "same", true}));

TEST(MailUtils, FormatTextCutsAtItsCapacity)
{
    EXPECT_EQ(mailnotify::formatText(18, "EN-MailThread%d", 7), "EN-MailThread7");
    // The capacity counts characters of the result: 6 keeps "123456" whole, with no place lost to
    // a terminator.
    EXPECT_EQ(mailnotify::formatText(6, "%s", "1234567890"), "123456");
}

TEST(MailUtils, ConfigurationTextBecomesOneNameComponent)
{
    EXPECT_EQ(mailnotify::safeNameComponent("PS_110"), "PS_110");
    // Each slash becomes "_", and so does a leading dot, while the second dot stays: "../etc/x"
    // gives "_._etc_x".
    EXPECT_EQ(mailnotify::safeNameComponent("../etc/x"), "_._etc_x");
    EXPECT_EQ(mailnotify::safeNameComponent("-rf\\a\nb"), "_rf_a_b");
}

struct UrlCase {
    uint16_t port;
    bool ssl;
    const char* url;
};

class SmtpUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(SmtpUrl, Built)
{
    EXPECT_EQ(mailnotify::smtpUrl("mail.test", GetParam().port, GetParam().ssl), GetParam().url);
}

// Port 0 leaves the port out. The scheme follows the ssl flag alone.
INSTANTIATE_TEST_SUITE_P(Table, SmtpUrl,
                         testing::Values(UrlCase{0, true, "smtps://mail.test"}, UrlCase{0, false, "smtp://mail.test"},
                                         UrlCase{2525, false, "smtp://mail.test:2525"},
                                         UrlCase{465, true, "smtps://mail.test:465"}));

} // namespace
