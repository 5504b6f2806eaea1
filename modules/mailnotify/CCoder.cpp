/*
 * Encrypts and decrypts the values of the users file. CCoder::encode writes a CRC-32 of the plain
 * text and the format word, then the text in pieces that CCoderAlg1 seals one by one behind a
 * length word; decode walks the same layout back and accepts the text when the CRC agrees. In a
 * sealed chunk the first block is the encrypted chaining vector, the second begins with a marker
 * and a length, and the plain bytes follow. The round keys are set up in the constructor and not
 * changed later, so they serve both directions.
 */
#include "modules/mailnotify/CCoder.h"

#include <zlib.h>

#include <cstring>
#include <random>

#ifndef ORSALIND_USERS_KEY
#define ORSALIND_USERS_KEY "5d1e7a0c93b2468f0a7c3e91b4d2f8605c1b9e37a2d4f0681e3c5a7b9d0f2e4a"
#endif

namespace mailnotify {

namespace {

constexpr int kRounds = 20;

// The count can be a whole data word, so it is cut to its low 5 bits; a count of 0 is handled
// apart because a shift by 32 is undefined.
uint32_t rotl(uint32_t x, uint32_t n)
{
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

uint32_t rotr(uint32_t x, uint32_t n)
{
    n &= 31;
    return n ? (x >> n) | (x << (32 - n)) : x;
}

uint32_t load32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void store32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t half(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The XOR of the 16-bit halves of the vector (16 bytes), the marker word and the length word.
uint16_t halvesXor(const uint8_t* vector, const uint8_t* markerAndLength)
{
    uint16_t x = 0;
    for (int i = 0; i < 16; i += 2)
        x ^= half(vector + i);
    for (int i = 0; i < 8; i += 2)
        x ^= half(markerAndLength + i);
    return x;
}

// Vector (16) plus marker and length (8) plus n, rounded up to whole blocks of 16. So n = 8 gives
// 32, n = 9 gives 48 and a full piece of 358 gives 384.
std::size_t sealedSize(std::size_t n)
{
    return (n + 39) & ~std::size_t{15};
}

void xorBlock(uint8_t* block, const uint8_t* with)
{
    for (int i = 0; i < 16; ++i)
        block[i] ^= with[i];
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool hexToBytes(const std::string& hex, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = hexDigit(hex[i]);
        int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

const CoderKey& usersFileKey()
{
    static const CoderKey key = [] {
        CoderKey k{};
        std::vector<uint8_t> bytes;
        if (hexToBytes(ORSALIND_USERS_KEY, bytes) && bytes.size() == k.size())
            std::memcpy(k.data(), bytes.data(), k.size());
        return k;
    }();
    return key;
}

CCoderAlg1::CCoderAlg1(const CoderKey& key)
{
    constexpr uint32_t kP32 = 0xB7E15163u;
    constexpr uint32_t kQ32 = 0x9E3779B9u;
    uint32_t l[8];
    for (int i = 0; i < 8; ++i)
        l[i] = load32(key.data() + 4 * i);
    m_s[0] = kP32;
    for (int i = 1; i < 44; ++i)
        m_s[i] = m_s[i - 1] + kQ32;
    uint32_t a = 0;
    uint32_t b = 0;
    // The 132 steps pass three times over the 44 round keys and 16.5 times over the 8 key words. a
    // and b carry over from step to step, which makes the order of the two lines binding.
    for (int k = 0, i = 0, j = 0; k < 3 * 44; ++k, i = (i + 1) % 44, j = (j + 1) % 8) {
        a = m_s[i] = rotl(m_s[i] + a + b, 3);
        b = l[j] = rotl(l[j] + a + b, a + b);
    }
}

void CCoderAlg1::encryptBlock(uint8_t* block) const
{
    uint32_t a = load32(block), b = load32(block + 4), c = load32(block + 8), d = load32(block + 12);
    b += m_s[0];
    d += m_s[1];
    // Round i uses keys 2i and 2i + 1, from 2 and 3 up to 40 and 41; keys 0, 1 and 42, 43 are
    // added before and after the rounds. The four words move one place at the end of a round, so
    // the next one changes the other pair.
    for (int i = 1; i <= kRounds; ++i) {
        uint32_t t = rotl(b * (2 * b + 1), 5);
        uint32_t u = rotl(d * (2 * d + 1), 5);
        a = rotl(a ^ t, u) + m_s[2 * i];
        c = rotl(c ^ u, t) + m_s[2 * i + 1];
        uint32_t first = a;
        a = b;
        b = c;
        c = d;
        d = first;
    }
    a += m_s[42];
    c += m_s[43];
    store32(block, a);
    store32(block + 4, b);
    store32(block + 8, c);
    store32(block + 12, d);
}

void CCoderAlg1::decryptBlock(uint8_t* block) const
{
    uint32_t a = load32(block), b = load32(block + 4), c = load32(block + 8), d = load32(block + 12);
    // Undoes encryptBlock from the back: last keys first, and in a round the words move back
    // before u and t are computed, since those came from d and b as they stood before the move.
    c -= m_s[43];
    a -= m_s[42];
    for (int i = kRounds; i >= 1; --i) {
        uint32_t last = d;
        d = c;
        c = b;
        b = a;
        a = last;
        uint32_t u = rotl(d * (2 * d + 1), 5);
        uint32_t t = rotl(b * (2 * b + 1), 5);
        c = rotr(c - m_s[2 * i + 1], t) ^ u;
        a = rotr(a - m_s[2 * i], u) ^ t;
    }
    d -= m_s[1];
    b -= m_s[0];
    store32(block, a);
    store32(block + 4, b);
    store32(block + 8, c);
    store32(block + 12, d);
}

std::vector<uint8_t> CCoderAlg1::encodeChunk(const uint8_t* plain, std::size_t n)
{
    static thread_local std::mt19937 random{std::random_device{}()};
    std::vector<uint8_t> sealed(sealedSize(n), 0);
    uint8_t vector[16];
    for (int i = 0; i < 4; ++i)
        store32(vector + 4 * i, random() % 256);
    std::memcpy(sealed.data(), vector, 16);
    encryptBlock(sealed.data());

    // Block 1: marker, length word with its check, the first plain bytes; then the rest, all chained from the vector.
    uint8_t* block1 = sealed.data() + 16;
    store32(block1, kCoderMarker | (static_cast<uint32_t>(random() % 256) << 24));
    store32(block1 + 4, static_cast<uint32_t>(n));
    // Taken while the upper half of the length word is still 0. Once the check is stored there,
    // the XOR over all halves comes to 0, which is what decodeChunk tests.
    uint16_t check = halvesXor(vector, block1);
    store32(block1 + 4, static_cast<uint32_t>(n) | (uint32_t{check} << 16));
    std::memcpy(block1 + 8, plain, std::min<std::size_t>(n, 8));
    if (n > 8)
        std::memcpy(sealed.data() + 32, plain + 8, n - 8);
    const uint8_t* previous = vector;
    for (std::size_t at = 16; at < sealed.size(); at += 16) {
        xorBlock(sealed.data() + at, previous);
        encryptBlock(sealed.data() + at);
        previous = sealed.data() + at;
    }
    return sealed;
}

std::vector<uint8_t> CCoderAlg1::decodeChunk(const uint8_t* sealed, std::size_t size) const
{
    if (size < 32) // a chunk of 24 bytes or less holds no vector and check
        return {};
    uint8_t vector[16];
    std::memcpy(vector, sealed, 16);
    decryptBlock(vector);
    std::vector<uint8_t> plain(sealed + 16, sealed + size - size % 16);
    const uint8_t* previous = vector;
    for (std::size_t at = 0; at < plain.size(); at += 16) {
        decryptBlock(plain.data() + at);
        xorBlock(plain.data() + at, previous);
        // CBC chains on the sealed block, so this points into the untouched input and not into
        // plain, which has just been overwritten.
        previous = sealed + 16 + at;
        // The first block is judged before the rest is decrypted. Because sealedSize(n) may not
        // exceed size, the 8 header bytes and the n plain bytes lie inside plain when they are
        // copied below.
        if (at == 0) {
            if (halvesXor(vector, plain.data()) != 0 || (load32(plain.data()) & 0xFFFFFFu) != kCoderMarker)
                return {};
            if (sealedSize(load32(plain.data() + 4) & 0xFFFFu) > size)
                return {};
        }
    }
    const std::size_t n = load32(plain.data() + 4) & 0xFFFFu;
    return std::vector<uint8_t>(plain.begin() + 8, plain.begin() + 8 + static_cast<std::ptrdiff_t>(n));
}

std::vector<uint8_t> CCoder::encode(const std::string& plain, int format)
{
    std::vector<uint8_t> out(8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(plain.data());
    store32(out.data(), static_cast<uint32_t>(::crc32(0L, bytes, static_cast<uInt>(plain.size()))));
    store32(out.data() + 4, static_cast<uint32_t>(format));
    // A text whose length is a multiple of the chunk size still ends with an (empty) chunk.
    for (std::size_t at = 0;; at += CCoderAlg1::kChunkPlain) {
        // A text of 358 bytes gives a full chunk and an empty one, in all 8 + 4 + 384 + 4 + 32 =
        // 432 bytes. A piece shorter than 358 ends the loop.
        const std::size_t n = std::min(CCoderAlg1::kChunkPlain, plain.size() - at);
        std::vector<uint8_t> sealed = m_alg.encodeChunk(bytes + at, n);
        uint8_t length[4];
        store32(length, static_cast<uint32_t>(sealed.size()));
        out.insert(out.end(), length, length + 4);
        out.insert(out.end(), sealed.begin(), sealed.end());
        if (n < CCoderAlg1::kChunkPlain)
            break;
    }
    return out;
}

bool CCoder::decode(const std::vector<uint8_t>& coded, std::string& plain, int& format) const
{
    plain.clear();
    if (coded.size() < 8 || load32(coded.data() + 4) != 1)
        return false;
    std::size_t at = 8;
    while (at < coded.size()) {
        if (coded.size() - at < 4)
            return false;
        const uint32_t length = load32(coded.data() + at);
        at += 4;
        if (length < 1 || length > CCoderAlg1::kChunkMax || length > coded.size() - at)
            return false;
        // A chunk that does not check adds no bytes and is not reported here; the verdict is left
        // to the CRC-32 over the whole text.
        std::vector<uint8_t> bytes = m_alg.decodeChunk(coded.data() + at, length);
        plain.append(bytes.begin(), bytes.end());
        at += length;
    }
    const auto* text = reinterpret_cast<const uint8_t*>(plain.data());
    if (static_cast<uint32_t>(::crc32(0L, text, static_cast<uInt>(plain.size()))) != load32(coded.data())) {
        plain.clear();
        return false;
    }
    format = 1;
    return true;
}

} // namespace mailnotify
