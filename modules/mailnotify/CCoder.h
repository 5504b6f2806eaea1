// The coder of the users file's values: RC6-32/20 in CBC mode under a 32-byte key, each chunk of at most 358 plain
// bytes sealed with its own encrypted vector and a checked length word, the whole text guarded by a CRC-32. It hides
// user names from a casual reader; the key is shared by every installation, so it protects nothing secret.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mailnotify {

using CoderKey = std::array<uint8_t, 32>;

// The key the module decodes with: the build setting ORSALIND_USERS_KEY (64 hexadecimal digits), shared with the
// writer of UsersDic.xml.
const CoderKey& usersFileKey();
// The low 24 bits of every chunk's marker word.
inline constexpr uint32_t kCoderMarker = 0x4C5553u;

class ICoderAlg {
public:
    virtual ~ICoderAlg() = default;
    // Seals `size` plain bytes (at most kChunkPlain) into one chunk.
    virtual std::vector<uint8_t> encodeChunk(const uint8_t* plain, std::size_t size) = 0;
    // Opens one sealed chunk; no bytes when it does not check.
    virtual std::vector<uint8_t> decodeChunk(const uint8_t* sealed, std::size_t size) const = 0;
};

// RC6-32/20 with its expanded key, and the chunk sealing around it.
class CCoderAlg1 : public ICoderAlg {
public:
    static constexpr std::size_t kChunkPlain = 358;
    static constexpr std::size_t kChunkMax = 716;

    explicit CCoderAlg1(const CoderKey& key);
    std::vector<uint8_t> encodeChunk(const uint8_t* plain, std::size_t size) override;
    std::vector<uint8_t> decodeChunk(const uint8_t* sealed, std::size_t size) const override;

    // One 16-byte block in place (four little-endian words A, B, C, D).
    void encryptBlock(uint8_t* block) const;
    void decryptBlock(uint8_t* block) const;

private:
    uint32_t m_s[44];
};

class ICoder {
public:
    virtual ~ICoder() = default;
    virtual int format() const = 0;
    virtual std::vector<uint8_t> encode(const std::string& plain, int format) = 0;
    // False for a wrong format word, a bad chunk length or a CRC-32 mismatch.
    virtual bool decode(const std::vector<uint8_t>& coded, std::string& plain, int& format) const = 0;
};

class CCoder : public ICoder {
public:
    explicit CCoder(const CoderKey& key = usersFileKey()) : m_alg(key) {}
    int format() const override { return 1; }
    std::vector<uint8_t> encode(const std::string& plain, int format = 1) override;
    bool decode(const std::vector<uint8_t>& coded, std::string& plain, int& format) const override;

private:
    CCoderAlg1 m_alg;
};

// The bytes of a hexadecimal text (either case; an odd last digit is ignored); false on another character.
bool hexToBytes(const std::string& hex, std::vector<uint8_t>& bytes);

} // namespace mailnotify
