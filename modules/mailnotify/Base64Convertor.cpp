/*
 * Turns a file into Base64 text on an open stream without loading the file whole.
 * convertFileToStream reads chunks of 4095 bytes and hands them to convertChunk, which encodes
 * into m_buffer and writes the result in one call. The column m_linePos lives in the object, so
 * lines run on from one chunk to the next; it is reset when a file begins. A caller that uses
 * convertChunk directly has to set the stream first and pass multiples of 3 until the last chunk,
 * or padding lands in the middle of the text.
 */
#include "modules/mailnotify/Base64Convertor.h"

#include "modules/mailnotify/MailUtils.h"

#include "platform/kelmar/Kelmar.h"

#include <memory>

namespace mailnotify {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kChunk = 4095; // a multiple of 3: only the last chunk leaves a remainder

} // namespace

int Base64Convertor::convertFileToStream(const char* fileName, std::FILE* out)
{
    if (!fileName || !out) {
        TracePrintf("%s, %s: Null params 'fileName'(%p), 'outStream'(%p).\n", kComponent, "convertFileToStream",
                    static_cast<const void*>(fileName), static_cast<void*>(out));
        return -1;
    }
    std::FILE* in = std::fopen(fileName, "rb");
    if (!in) {
        TracePrintf("%s, %s: Can't open file = %s.", kComponent, "convertFileToStream", fileName);
        return -2;
    }
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[kChunk + 1]);
    if (!chunk) {
        TracePrintf("%s, %s:  Can't 'alloc' %d memory for 'data_chunk'.", kComponent, "convertFileToStream",
                    static_cast<int>(kChunk + 1));
        std::fclose(in);
        return -3;
    }
    m_out = out;
    m_linePos = 0;
    bool written = true;
    std::size_t n;
    // A failed write is remembered, not acted on at once: the loop reads on to the end of the file
    // and the result turns to -4 afterwards.
    while ((n = std::fread(chunk.get(), 1, kChunk, in)) > 0)
        written = convertChunk(chunk.get(), n) && written;
    // A read error or an output that could not be written makes the attachment fail: a mail with a cut attachment
    // must not be queued as complete.
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    return readFailed || !written ? -4 : 0;
}

bool Base64Convertor::convertChunk(const unsigned char* data, std::size_t count)
{
    if (count == 0)
        return true;
    // Room for the groups and the line breaks. For 4095 bytes: 5460 characters, then 5464 / 72 =
    // 75 plus 5, so 5540; at most 76 breaks fall into such a chunk, so 5536 are used.
    std::size_t size = count * 4 / 3;
    size += (size + 4) / 72 + 5;
    if (m_buffer.size() != size)
        m_buffer.assign(size, 0);
    char* out = m_buffer.data();
    std::size_t produced = 0;
    auto putGroup = [&](const char(&group)[4]) {
        for (char c : group)
            out[produced++] = c;
        m_linePos += 4;
        // Groups have four characters and 72 is a multiple of 4, so a break falls after 18 groups
        // and never inside one.
        if (m_linePos > 71) {
            out[produced++] = '\n';
            m_linePos = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        const char group[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
                               kAlphabet[v & 63]};
        putGroup(group);
    }
    if (count - i == 1) {
        uint32_t v = uint32_t{data[i]} << 16;
        const char group[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
        putGroup(group);
    } else if (count - i == 2) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        const char group[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
        putGroup(group);
    }
    if (!m_out || std::fwrite(out, 1, produced, m_out) != produced) {
        TracePrintf("%s, %s:  Can'r write chunk(%d) to outFile.\n", kComponent, "convertChunk",
                    static_cast<int>(count));
        return false;
    }
    return true;
}

} // namespace mailnotify
