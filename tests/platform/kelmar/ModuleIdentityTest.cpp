// The identity of a Windows module file (PE): the stamp in the DOS header's reserved words with the module's name,
// and the record in its ".qor.lib" section, read and written as the runtime, the build and the installer expect.
#include "platform/kelmar/ModuleIdentity.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kPe = 0x80;
constexpr std::size_t kOptionalHeaderSize = 0xE0;
constexpr std::size_t kSections = kPe + 24 + kOptionalHeaderSize;
constexpr std::size_t kRecordAt = 0x200;

void put16(std::vector<uint8_t>& f, std::size_t at, uint16_t v)
{
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& f, std::size_t at, uint32_t v)
{
    put16(f, at, static_cast<uint16_t>(v));
    put16(f, at + 2, static_cast<uint16_t>(v >> 16));
}

// A 32-bit PE library with the sections ".text" and `recordSection`, whose data is the module record of NORIK.
std::vector<uint8_t> peImage(const char* recordSection = ".qor.lib", uint32_t recordSize = 12,
                             uint32_t recordOffset = kRecordAt)
{
    std::vector<uint8_t> f(0x400, 0);
    f[0] = 'M';
    f[1] = 'Z';
    put32(f, 0x3C, kPe);
    std::memcpy(&f[kPe], "PE\0\0", 4);
    put16(f, kPe + 4, 0x14C);
    put16(f, kPe + 6, 2);
    put16(f, kPe + 20, kOptionalHeaderSize);
    std::memcpy(&f[kSections], ".text", 5);
    std::memcpy(&f[kSections + 40], recordSection, std::strlen(recordSection));
    put32(f, kSections + 40 + 8, recordSize);
    put32(f, kSections + 40 + 16, 0x200);
    put32(f, kSections + 40 + 20, recordOffset);
    const uint8_t record[12] = {0x22, 0x85, 0, 0, 0x6F, 0, 2, 0, 0x26, 0, 2, 0};
    std::memcpy(&f[kRecordAt], record, sizeof record);
    return f;
}

std::string writeImage(const testsupport::TempDir& dir, const std::vector<uint8_t>& image)
{
    const std::string path = (dir.path() / "module.dll").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return path;
}

TEST(ModuleIdentity, WindowsLibraryStampAndRecordRoundTrip)
{
    testsupport::TempDir dir;
    const std::string path = writeImage(dir, peImage());
    std::string error;
    ASSERT_TRUE(kelmar::writeHeaderStamp(path, 0x8522, 0x6F, 2, "NORIK", error)) << error;

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kelmar::readModuleFile(path, bytes, error)) << error;
    // The name from byte 32, zero-padded up to byte 53, then the three numbers; the PE pointer after them stays.
    std::vector<uint8_t> want(22, 0);
    std::memcpy(want.data(), "NORIK", 5);
    for (uint8_t b : {0x22, 0x85, 0x6F, 0x00, 0x02, 0x00})
        want.push_back(b);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 60), want);
    EXPECT_EQ(bytes[0x3C], kPe);

    const auto identity = kelmar::moduleIdentityOf(bytes, path, error);
    ASSERT_TRUE(identity) << error;
    EXPECT_TRUE(identity->windows);
    EXPECT_EQ(identity->name, "NORIK");
    EXPECT_EQ(identity->libId, 0x8522);
    EXPECT_EQ(identity->version, 0x6F);
    EXPECT_EQ(identity->kind, 2);
    ASSERT_TRUE(identity->record);
    EXPECT_EQ(identity->record->libId, 0x8522);
    EXPECT_EQ(identity->record->interfaceVersion, 0x00020026u);
    EXPECT_STREQ(kelmar::recordSectionOf(*identity), ".qor.lib");

    // A name that leaves no room for its terminator is refused and writes nothing.
    EXPECT_FALSE(kelmar::writeHeaderStamp(path, 1, 1, 1, std::string(22, 'x'), error));
    EXPECT_NE(error.find("too long"), std::string::npos);
    ASSERT_TRUE(kelmar::readModuleFile(path, bytes, error));
    EXPECT_EQ(bytes[32], 'N');
}

struct BadImage {
    const char* what;
    std::vector<uint8_t> image;
    const char* error; // empty: read, with the record flagged or missing
    bool badRecordSize;
};

TEST(ModuleIdentity, WindowsLibrarySectionFaults)
{
    auto pointerOutside = peImage();
    put32(pointerOutside, 0x3C, 0x7FFFFFF0);
    std::vector<uint8_t> text(0x100, 'x');
    const BadImage cases[] = {
        {"record of 16 bytes", peImage(".qor.lib", 16), "", true},
        {"no record section", peImage(".data"), "", false},
        {"a shorter name is another section", peImage(".qor.li"), "", false},
        {"record data outside the file", peImage(".qor.lib", 12, 0x3FC), "lies outside the file", false},
        {"PE header outside the file", pointerOutside, "the PE header lies outside the file", false},
        {"neither ELF nor PE", text, "is neither an ELF nor a PE file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto identity = kelmar::moduleIdentityOf(c.image, "m.dll", error);
        if (*c.error) {
            EXPECT_FALSE(identity);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(identity) << error;
        EXPECT_EQ(identity->badRecordSize, c.badRecordSize);
        EXPECT_FALSE(identity->record);
    }
}

} // namespace
