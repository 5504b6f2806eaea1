/*
 * Converts a stream to or from Base64 by feeding fixed-size pieces through one shared loop, which
 * is handed the encoder or the decoder as a member pointer. Each piece is built in a reusable
 * buffer and written to the output that the loop has set for the duration of the conversion.
 * Encoding treats each piece on its own, while decoding carries unfinished bits from one piece to
 * the next. One object therefore serves one conversion at a time.
 */
#include "reader/Base64Convertor.h"

#include <array>
#include <istream>
#include <new>
#include <ostream>

namespace pellimor {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kReadBufferSize = 4096;

// Byte -> its 6-bit value, or -1 for a byte that is not in the alphabet (skipped when decoding).
constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table{};
    // Zero is the value of "A", so unused entries need a distinct mark.
    table.fill(-1);
    // The bound of 64 leaves out the string's terminating null.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr std::array<std::int8_t, 256> kDecodeTable = makeDecodeTable();

// The input's size in bytes, wherever it stands; its position is kept. -1 when it cannot be told.
std::streamoff streamSize(std::istream& input)
{
    const std::streampos position = input.tellg();
    if (position == std::streampos(-1))
        return -1;
    input.seekg(0, std::ios::end);
    const std::streampos end = input.tellg();
    input.seekg(position);
    return end == std::streampos(-1) ? -1 : std::streamoff(end);
}

} // namespace

int Base64Convertor::convertTo64(std::istream* input, std::ostream* output)
{
    return convertStream(input, output, &Base64Convertor::convertChunk);
}

int Base64Convertor::convertFrom64(std::istream* input, std::ostream* output)
{
    // Bits left by an earlier decoding would otherwise shift every byte of this one.
    m_bits = 0;
    m_bitCount = 0;
    return convertStream(input, output, &Base64Convertor::unconvertChunk);
}

bool Base64Convertor::decodes(char c)
{
    // The cast keeps a negative char from indexing before the table.
    return kDecodeTable[static_cast<unsigned char>(c)] >= 0;
}

int Base64Convertor::convertStream(std::istream* input, std::ostream* output, ChunkFunction convert)
{
    if (!input || !output || !*input || !*output)
        return kNoStream;
    const std::streamoff size = streamSize(*input);
    if (size < 0)
        return kNoStream;
    if (size == 0)
        return kEmptyInput;
    std::unique_ptr<std::uint8_t[]> readBuffer(new (std::nothrow) std::uint8_t[kReadBufferSize]);
    if (!readBuffer)
        return kNoReadBuffer;

    m_output = output;
    // A short read still delivers its bytes, and the read after it delivers none: 5000 bytes
    // arrive as 4095, 905 and 0.
    for (;;) {
        input->read(reinterpret_cast<char*>(readBuffer.get()), kChunkBytes);
        const auto count = static_cast<std::size_t>(input->gcount());
        if (count == 0)
            break;
        if (!(this->*convert)(readBuffer.get(), count)) {
            m_output = nullptr;
            return kIncomplete;
        }
    }
    m_output = nullptr;
    // A read that stopped short of the end of the input leaves the output incomplete.
    if (input->bad())
        return kIncomplete;
    // The final read set the fail state, and seekg would not move the stream until that is
    // cleared.
    input->clear();
    input->seekg(0);
    output->seekp(0);
    return kConverted;
}

// The old content is not carried over when the buffer grows. After a failed allocation the
// capacity is 0, so the next call tries again.
bool Base64Convertor::reserveChunk(std::size_t size)
{
    if (m_chunk && m_capacity >= size)
        return true;
    m_chunk.reset(new (std::nothrow) std::uint8_t[size]);
    m_capacity = m_chunk ? size : 0;
    return m_chunk != nullptr;
}

// A piece of nothing but skipped characters yields no bytes and still counts as a success.
bool Base64Convertor::writeChunk(std::size_t length)
{
    if (length == 0)
        return true;
    m_output->write(reinterpret_cast<const char*>(m_chunk.get()), static_cast<std::streamsize>(length));
    return static_cast<bool>(*m_output);
}

bool Base64Convertor::convertChunk(const std::uint8_t* data, std::size_t length)
{
    // An upper bound: 4095 bytes reserve 5540 characters and fill 5460.
    const std::size_t textSize = length * 4 / 3 + 4;
    if (!m_output || !reserveChunk(textSize + textSize / 72 + 1))
        return false;

    std::uint8_t* out = m_chunk.get();
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: 1, 2, 3 give 0, 16, 8, 3, which
        // is "AQID".
        const std::uint32_t group = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        *out++ = kAlphabet[group >> 18 & 63];
        *out++ = kAlphabet[group >> 12 & 63];
        *out++ = kAlphabet[group >> 6 & 63];
        *out++ = kAlphabet[group & 63];
    }
    // Missing low bits are zero and "=" fills the group: byte 1 alone gives "AQ==", bytes 1 and 2
    // give "AQI=".
    if (length - i == 1) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16;
        *out++ = kAlphabet[group >> 18 & 63];
        *out++ = kAlphabet[group >> 12 & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (length - i == 2) {
        const std::uint32_t group = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8;
        *out++ = kAlphabet[group >> 18 & 63];
        *out++ = kAlphabet[group >> 12 & 63];
        *out++ = kAlphabet[group >> 6 & 63];
        *out++ = '=';
    }
    return writeChunk(static_cast<std::size_t>(out - m_chunk.get()));
}

// Groups of four characters may straddle two pieces, as 4095 is no multiple of 4. With at most 6
// bits pending, a full piece yields up to 3072 bytes, exactly what is reserved.
bool Base64Convertor::unconvertChunk(const std::uint8_t* data, std::size_t length)
{
    // The bits pending from the previous chunk can complete one more byte.
    if (!m_output || !reserveChunk(length * 3 / 4 + 1))
        return false;

    std::uint8_t* out = m_chunk.get();
    for (std::size_t i = 0; i < length; ++i) {
        const int value = kDecodeTable[data[i]];
        if (value < 0)
            continue;
        m_bits = m_bits << 6 | static_cast<std::uint32_t>(value);
        m_bitCount += 6;
        // For "AQ", 12 bits are held after the second character: the top 8 give byte 1 and 4 stay
        // pending.
        if (m_bitCount >= 8) {
            m_bitCount -= 8;
            *out++ = static_cast<std::uint8_t>(m_bits >> m_bitCount);
            // Dropping the emitted bits keeps m_bits small, so the next shift cannot overflow.
            m_bits &= (1u << m_bitCount) - 1;
        }
    }
    return writeChunk(static_cast<std::size_t>(out - m_chunk.get()));
}

} // namespace pellimor
