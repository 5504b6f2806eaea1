// The users file's value coder: RC6 against its published vectors, round trips across chunk sizes, values made by an
// independent Python encoder, and the checks that reject a damaged value.
#include "modules/mailnotify/CCoder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using mailnotify::CCoder;
using mailnotify::CCoderAlg1;
using mailnotify::CoderKey;

// Values pass through the coder in both directions and are compared with known results, with the
// original text, or with what a Python script made from the same key and marker. Hex helpers turn
// the written keys, blocks and script lines into bytes. A coded value is an 8-byte head followed
// by chunks, each a 4-byte header and sealed bytes; several tests walk or damage this layout by
// index, so they depend on its exact offsets.
std::vector<uint8_t> bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(mailnotify::hexToBytes(hex, out));
    return out;
}

// Expects no more bytes than a CoderKey holds, since the copy is bounded by the text. A shorter
// text leaves the rest of the key zero.
CoderKey key(const std::string& hex)
{
    CoderKey k{};
    auto b = bytes(hex);
    std::copy(b.begin(), b.end(), k.begin());
    return k;
}

std::string hex(const CoderKey& k)
{
    std::string out;
    // Room for two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    for (uint8_t b : k) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

const CoderKey kTestKey = key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

TEST(CCoder, BlockFunctionMatchesThePublishedVectorsFor256BitKeys)
{
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    for (const Vector& v : {Vector{"0000000000000000000000000000000000000000000000000000000000000000",
                                   "00000000000000000000000000000000", "8f5fbd0510d15fa893fa3fda6e857ec2"},
                            Vector{"0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
                                   "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"}}) {
        const CCoderAlg1 alg(key(v.key));
        auto block = bytes(v.plain);
        // Both calls work in place on the same 16 bytes, so decryption starts from the block that
        // encryption left.
        alg.encryptBlock(block.data());
        EXPECT_EQ(block, bytes(v.cipher)) << v.key;
        alg.decryptBlock(block.data());
        EXPECT_EQ(block, bytes(v.plain)) << v.key;
    }
}

TEST(CCoder, RoundTripsAcrossChunkBoundaries)
{
    CCoder coder(kTestKey);
    // The sizes lie around the chunk limit of 358 plain bytes: 357 fits in one chunk, 358 fills
    // one and brings a second, and 1000 needs three.
    for (std::size_t size : {0u, 1u, 8u, 9u, 357u, 358u, 359u, 1000u}) {
        std::string plain;
        // 131 is odd, so the pattern runs through 256 different bytes before it repeats, zero
        // included: 7, 138, 13 and so on.
        for (std::size_t i = 0; i < size; ++i)
            plain += static_cast<char>((i * 131 + 7) & 0xFF);
        const auto coded = coder.encode(plain, 1);
        std::size_t chunks = 0;
        // Starts behind the head and steps over each chunk by its 4-byte header plus the sealed
        // length, which is little-endian in the header's first two bytes. A full chunk has 0x80
        // 0x01, that is 384.
        for (std::size_t at = 8; at < coded.size(); ++chunks)
            at += 4 + (coded[at] | coded[at + 1] << 8);
        EXPECT_EQ(chunks, size / 358 + 1) << size;
        std::string back;
        int format = 0;
        EXPECT_TRUE(coder.decode(coded, back, format)) << size;
        EXPECT_EQ(back, plain) << size;
        EXPECT_EQ(format, 1);
    }
    // A text of exactly one chunk ends with an empty chunk of 32 sealed bytes.
    const auto coded = coder.encode(std::string(358, 'x'), 1);
    // Head 8, full chunk 4 + 384, empty chunk 4 + 32: 432 bytes in all.
    EXPECT_EQ(coded.size(), 8u + 4 + 384 + 4 + 32);
}

TEST(CCoder, DecodesValuesOfTheIndependentEncoder)
{
    const std::vector<std::string> texts{"7", "Иванов И.И.", std::string(400, 'n'), ""};
    std::vector<std::string> args{"encode", hex(kTestKey), std::to_string(mailnotify::kCoderMarker)};
    args.insert(args.end(), texts.begin(), texts.end());
    // The script prints one hex line for each text, in the order of the arguments, so the loop
    // below can pair lines with texts.
    auto result = testsupport::runFixtureScript("mailnotify/users_coder.py", args);
    std::istringstream lines(result.output);
    const CCoder coder(kTestKey);
    for (const auto& text : texts) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << result.output;
        std::string plain;
        int format = 0;
        EXPECT_TRUE(coder.decode(bytes(line), plain, format)) << text;
        // The decoded text is in code page 1251 while this source is UTF-8, so the Cyrillic name
        // is compared with its bytes. The other texts are ASCII and are the same in both.
        EXPECT_EQ(plain, text == "Иванов И.И." ? std::string("\xC8\xE2\xE0\xED\xEE\xE2 \xC8.\xC8.") : text);
    }
}

TEST(CCoder, DamagedValuesFail)
{
    CCoder coder(kTestKey);
    std::string plain;
    int format = 0;
    // The head alone, format 1, CRC-32 of the empty text: the empty text.
    EXPECT_TRUE(coder.decode({0, 0, 0, 0, 1, 0, 0, 0}, plain, format));
    EXPECT_EQ(plain, "");

    auto coded = coder.encode("Петров", 1);
    // Each kind of damage is done to its own copy, so that it alone can be the cause of the
    // failure.
    auto wrongFormat = coded;
    wrongFormat[4] = 2;
    EXPECT_FALSE(coder.decode(wrongFormat, plain, format));
    // One changed byte of block 1 (bytes 16-31 of the sealed chunk): the chunk opens to nothing, the CRC-32 fails.
    auto changed = coded;
    // Head 8, chunk header 4, block 0 of 16 bytes, then byte 3 of block 1. Index 31 exists for a
    // text of any length, as even an empty chunk has 32 sealed bytes.
    changed[8 + 4 + 16 + 3] ^= 0x01;
    EXPECT_FALSE(coder.decode(changed, plain, format));
    auto tooLong = coded;
    tooLong[8] = 0xFF;
    tooLong[9] = 0x02; // 767 > 716
    EXPECT_FALSE(coder.decode(tooLong, plain, format));
    auto beyond = coded;
    // The chunk's length now claims one byte more than the value has.
    beyond.pop_back();
    EXPECT_FALSE(coder.decode(beyond, plain, format));
    // Another key opens no chunk.
    EXPECT_FALSE(CCoder(mailnotify::usersFileKey()).decode(coded, plain, format));
}

} // namespace
