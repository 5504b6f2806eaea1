#include "platform/excel/PartDeflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace platform::excel {

namespace {

// Measured on the worksheet part of a 100 000-row Signals sheet (103 MB): ISA-L level 1 takes 0.17 s and gives
// 10.8 MB; zlib level 1 0.71 s and 9.9 MB, level 3 0.80 s and 8.4 MB, level 6 1.13 s and 7.3 MB. The part is a
// quarter larger than at zlib's level 3 and is written in a fifth of the time: deflate no longer dominates the save
// of a large sheet.
constexpr std::uint32_t kDeflateLevel = 1;

} // namespace

PartDeflater::PartDeflater() : m_levelBuffer(ISAL_DEF_LVL1_DEFAULT), m_stream(std::make_unique<isal_zstream>())
{
    isal_deflate_init(m_stream.get());
    m_stream->level = kDeflateLevel;
    m_stream->level_buf = m_levelBuffer.data();
    m_stream->level_buf_size = static_cast<std::uint32_t>(m_levelBuffer.size());
    m_stream->flush = NO_FLUSH;
}

PartDeflater::~PartDeflater() = default;

bool PartDeflater::deflate(const char* piece, std::size_t length, bool last, std::string& compressed)
{
    const auto* input = reinterpret_cast<const std::uint8_t*>(piece);
    m_crc = crc32_gzip_refl(m_crc, input, length);
    m_size += length;
    isal_zstream& stream = *m_stream;
    stream.next_in = const_cast<std::uint8_t*>(input);
    stream.avail_in = static_cast<std::uint32_t>(length);
    stream.end_of_stream = last ? 1 : 0;
    do {
        const std::size_t used = compressed.size();
        compressed.resize(used + std::max<std::size_t>(length / 2, 64 * 1024));
        stream.next_out = reinterpret_cast<std::uint8_t*>(compressed.data()) + used;
        stream.avail_out = static_cast<std::uint32_t>(compressed.size() - used);
        if (isal_deflate(&stream) != COMP_OK)
            return false;
        compressed.resize(compressed.size() - stream.avail_out);
    } while (stream.avail_in > 0 || (last && stream.internal_state.state != ZSTATE_END));
    return true;
}

} // namespace platform::excel
