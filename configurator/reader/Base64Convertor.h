// Base64 conversion of whole streams (RFC 4648 alphabet, "=" padding, no line breaks), a chunk at a time, so that a
// file of any size becomes text without two full copies in memory. The embedded-files sheet keeps its compressed
// files as this text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace pellimor {

class Base64Convertor {
public:
    // Results of convertTo64 and convertFrom64.
    static constexpr int kConverted = 0;
    static constexpr int kNoStream = -1;     // a stream is missing
    static constexpr int kEmptyInput = -2;   // the input stream holds no bytes
    static constexpr int kNoReadBuffer = -3; // the read buffer could not be allocated
    // A chunk could not be converted (no buffer for it), the input could not be read or the output refused bytes:
    // the output is incomplete and must not be used.
    static constexpr int kIncomplete = -4;

    // Bytes read from the input per chunk: a multiple of 3, so that only the last chunk's text carries "=".
    static constexpr std::size_t kChunkBytes = 4095;

    Base64Convertor() = default;
    Base64Convertor(const Base64Convertor&) = delete;
    Base64Convertor& operator=(const Base64Convertor&) = delete;

    // Writes the Base64 text of the input's bytes, from its current position to its end, to the output at its
    // current position. On kConverted both streams are positioned at 0 afterwards.
    int convertTo64(std::istream* input, std::ostream* output);
    // Writes the bytes of the input's Base64 text to the output. Characters outside the alphabet ("=", line breaks,
    // blanks, anything else) are skipped; bits left over at the end (fewer than 8) are dropped.
    int convertFrom64(std::istream* input, std::ostream* output);
    // Whether the decoder takes the character (it is in the alphabet); convertFrom64 skips every other one.
    static bool decodes(char c);

    // One chunk each way, written to the output of the conversion under way; false when the chunk was lost.
    bool convertChunk(const std::uint8_t* data, std::size_t length);
    bool unconvertChunk(const std::uint8_t* data, std::size_t length);

private:
    using ChunkFunction = bool (Base64Convertor::*)(const std::uint8_t*, std::size_t);
    int convertStream(std::istream* input, std::ostream* output, ChunkFunction convert);
    // Makes the chunk buffer hold at least `size` bytes; false when it cannot.
    bool reserveChunk(std::size_t size);
    bool writeChunk(std::size_t length);

    std::unique_ptr<std::uint8_t[]> m_chunk; // the converted chunk; kept and reused across chunks and conversions
    std::size_t m_capacity = 0;
    std::ostream* m_output = nullptr;
    std::uint32_t m_bits = 0; // decoded bits not yet emitted as a byte
    int m_bitCount = 0;       // how many of them (0..7 between characters)
};

} // namespace pellimor
