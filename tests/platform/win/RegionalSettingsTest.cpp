// The decimal separator of the user's regional settings, read from the registry file both programs share.
#include "platform/win/RegionalSettings.h"

#include "platform/text/Numbers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace win = platform::win;

TEST(RegionalSettings, TheRegistryNamesTheDecimalSeparatorAndACommaIsTheDefault)
{
    // Only a lone "." or "," is accepted. The ".." row shows that a valid first character is not
    // enough.
    const struct {
        const char* stored; // nullptr: no value
        char separator;
    } cases[] = {{".", '.'}, {",", ','}, {nullptr, ','}, {"", ','}, {";", ','}, {"..", ','}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        testsupport::TempDir dir;
        win::Registry registry(dir.path() / "registry.reg");
        // Without a stored separator, another value is written under the same key, so the key
        // exists and only the name is missing.
        if (c.stored)
            ASSERT_TRUE(
                registry.writeString(win::Hive::CurrentUser, win::kInternationalKey, win::kDecimalValue, c.stored)
                    .ok());
        else
            ASSERT_TRUE(registry.writeString(win::Hive::CurrentUser, win::kInternationalKey, "sList", ";").ok());
        EXPECT_EQ(win::readDecimalSeparator(registry), c.separator);
        // This changes the separator used by number formatting, so 2.5 prints as "2.5" or "2,5".
        win::applyRegionalSettings(registry);
        EXPECT_EQ(platform::text::decimalSeparator(), c.separator);
        EXPECT_EQ(platform::text::formatDouble(2.5), std::string("2") + c.separator + "5");
    }
    // The separator outlives the registry object, so the comma is put back for tests that run
    // later in the same process.
    platform::text::setDecimalSeparator(',');
}
