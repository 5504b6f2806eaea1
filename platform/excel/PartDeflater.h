// The deflate of a part that a save stores again: raw deflate by ISA-L at its level 1, fed in pieces of kPiece bytes
// (the last one shorter, or empty), each piece's compressed bytes appended to the caller's text. The same pieces give
// the same bytes whoever feeds them, so a part deflated as it is written is stored exactly as one deflated from a
// file holding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct isal_zstream;

namespace platform::excel {

class PartDeflater {
public:
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    PartDeflater();
    ~PartDeflater();
    PartDeflater(const PartDeflater&) = delete;
    PartDeflater& operator=(const PartDeflater&) = delete;

    // Deflates the next piece, `last` ending the stream, onto `compressed`; false when the compressor fails.
    bool deflate(const char* piece, std::size_t length, bool last, std::string& compressed);
    // The bytes and the checksum (CRC-32) of the content so far.
    std::uint64_t size() const { return m_size; }
    std::uint32_t crc() const { return m_crc; }

private:
    std::vector<std::uint8_t> m_levelBuffer;
    std::unique_ptr<isal_zstream> m_stream;
    std::uint64_t m_size = 0;
    std::uint32_t m_crc = 0;
};

} // namespace platform::excel
