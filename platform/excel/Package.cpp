#include "platform/excel/Package.h"

#include "platform/excel/AutomationError.h"
#include "platform/excel/PartEncoding.h"
#include "platform/excel/ZipErrors.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <thread>

namespace platform::excel {

namespace {

constexpr char kSupported[] = "поддерживаются книги Excel .xlsx и .xlsm";

[[noreturn]] void refuse(const std::string& message)
{
    throw AutomationError(hresult::ExcelError, message);
}

class ZipEntrySource : public ByteSource {
public:
    ZipEntrySource(zip_file_t* file, std::uint64_t declared, std::string name, std::string displayName)
        : m_file(file), m_declared(declared), m_name(std::move(name)), m_displayName(std::move(displayName))
    {
    }
    ~ZipEntrySource() override { zip_fclose(m_file); }

    std::size_t read(char* buffer, std::size_t size) override
    {
        const zip_int64_t n = zip_fread(m_file, buffer, size);
        if (n < 0)
            refuse("Файл <" + m_displayName + "> повреждён: не удалось распаковать часть " + m_name + " (" +
                   zipErrorReason(zip_file_get_error(m_file)) + ").");
        m_read += static_cast<std::uint64_t>(n);
        // Decompression never runs past the size the package declares, which the limits were checked against.
        if (m_read > m_declared)
            refuse("Файл <" + m_displayName + "> повреждён: часть " + m_name +
                   " распаковывается больше заявленного размера.");
        return static_cast<std::size_t>(n);
    }

private:
    zip_file_t* m_file;
    std::uint64_t m_declared;
    std::uint64_t m_read = 0;
    std::string m_name;
    std::string m_displayName;
};

// A deflated part inflated with ISA-L's inflater, which takes a fraction of zlib's time on the large parts of a
// workbook, its CRC taken on the way; libzip only hands over the compressed bytes. The inflated size and the CRC
// must be what the package declares, as libzip checks them.
class InflatingSource : public ByteSource {
public:
    InflatingSource(zip_file_t* compressed, std::uint64_t declared, std::uint32_t crc, std::string name,
                    std::string displayName)
        : m_file(compressed), m_declared(declared), m_crc(crc), m_name(std::move(name)),
          m_displayName(std::move(displayName)), m_state(std::make_unique<inflate_state>()),
          m_input(std::make_unique<unsigned char[]>(kInput))
    {
        isal_inflate_init(m_state.get());
        m_state->crc_flag = ISAL_GZIP_NO_HDR; // the CRC of the output, as zip keeps it
    }
    ~InflatingSource() override { zip_fclose(m_file); }

    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_finished || size == 0)
            return 0;
        // Room for one byte past the declared size at most: enough to tell that the part inflates to more.
        const std::uint64_t room = std::min<std::uint64_t>({size, m_declared - m_read + 1, 1u << 30});
        inflate_state& s = *m_state;
        s.next_out = reinterpret_cast<std::uint8_t*>(buffer);
        s.avail_out = static_cast<std::uint32_t>(room);
        for (;;) {
            if (s.avail_in == 0 && !m_inputDone) {
                const zip_int64_t n = zip_fread(m_file, m_input.get(), kInput);
                if (n < 0)
                    damaged(zipErrorReason(zip_file_get_error(m_file)));
                m_inputDone = n == 0;
                s.next_in = m_input.get();
                s.avail_in = static_cast<std::uint32_t>(n);
            }
            const std::uint32_t inputBefore = s.avail_in;
            if (isal_inflate(&s) != ISAL_DECOMP_OK)
                damaged(zipErrorReason(ZIP_ER_COMPRESSED_DATA));
            const std::size_t produced = static_cast<std::size_t>(s.next_out - reinterpret_cast<std::uint8_t*>(buffer));
            m_finished = s.block_state == ISAL_BLOCK_FINISH;
            if (produced == 0 && !m_finished) {
                // The compressed data ends before the part does.
                if (m_inputDone && s.avail_in == 0 && inputBefore == 0)
                    damaged(zipErrorReason(ZIP_ER_COMPRESSED_DATA));
                continue;
            }
            m_read += produced;
            // Decompression never runs past the size the package declares, which the limits were checked against.
            if (m_read > m_declared)
                refuse("Файл <" + m_displayName + "> повреждён: часть " + m_name +
                       " распаковывается больше заявленного размера.");
            if (m_finished && (m_read != m_declared || s.crc != m_crc))
                damaged(zipErrorReason(ZIP_ER_CRC));
            return produced;
        }
    }

private:
    static constexpr std::size_t kInput = 256 * 1024;

    [[noreturn]] void damaged(const std::string& why) const
    {
        refuse("Файл <" + m_displayName + "> повреждён: не удалось распаковать часть " + m_name + " (" + why + ").");
    }

    zip_file_t* m_file;
    std::uint64_t m_declared;
    std::uint32_t m_crc;
    std::uint64_t m_read = 0;
    std::string m_name;
    std::string m_displayName;
    std::unique_ptr<inflate_state> m_state;
    std::unique_ptr<unsigned char[]> m_input;
    bool m_inputDone = false;
    bool m_finished = false;
};

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::shared_ptr<Package> Package::load(const std::filesystem::path& path, const PackageLimits& limits)
{
    return load(path, limits, path.string());
}

std::shared_ptr<Package> Package::load(const std::filesystem::path& path, const PackageLimits& limits,
                                       const std::string& displayName)
{
    const std::string& name = displayName;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        refuse("Файл <" + name + "> не найден.");
    if (!std::filesystem::is_regular_file(status))
        refuse("<" + name + "> не является файлом книги Excel; " + kSupported + ".");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        refuse("Не удалось прочитать файл <" + name + ">: " + ec.message() + ".");
    if (size > limits.fileSize)
        refuse("Файл <" + name + "> отклонён: его размер " + std::to_string(size) + " байт больше допустимого (" +
               std::to_string(limits.fileSize) + " байт).");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        refuse("Не удалось открыть файл <" + name + ">: " + std::strerror(errno) + ".");
    ByteBlock bytes(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uint64_t>(in.gcount()) != size)
        refuse("Не удалось прочитать файл <" + name + "> целиком.");
    std::shared_ptr<Package> package(new Package(std::move(bytes), name, limits));
    package->check();
    return package;
}

std::shared_ptr<Package> Package::fromBytes(std::string bytes, const std::string& displayName,
                                            const PackageLimits& limits)
{
    ByteBlock copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    std::shared_ptr<Package> package(new Package(std::move(copy), displayName, limits));
    package->check();
    return package;
}

Package::Package(ByteBlock bytes, std::string displayName, const PackageLimits& limits)
    : m_bytes(std::move(bytes)), m_displayName(std::move(displayName)), m_limits(limits)
{
}

Package::~Package()
{
    if (m_zip)
        zip_discard(m_zip);
}

void Package::fail(const std::string& what) const
{
    refuse("Файл <" + m_displayName + "> " + what);
}

void Package::check()
{
    static const char kCompoundFile[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (m_bytes.size() >= 8 && std::memcmp(m_bytes.data(), kCompoundFile, 8) == 0) {
        // A workbook protected by a password to open is a compound file too, holding the encrypted package as a
        // stream of this name (UTF-16 in the compound file's directory).
        static const char kEncrypted[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
        if (bytes().find(std::string_view(kEncrypted, sizeof kEncrypted - 1)) != std::string_view::npos)
            fail("зашифрован: книга защищена паролем на открытие, такие книги не поддерживаются. Снимите пароль "
                 "в Excel и сохраните книгу как .xlsx или .xlsm.");
        fail("сохранён в двоичном формате Excel 97-2003 (.xls): такие книги не "
             "поддерживаются; " +
             std::string(kSupported) + ". Сохраните книгу в Excel как .xlsx или .xlsm.");
    }
    if (m_bytes.size() < 4 || std::memcmp(m_bytes.data(), "PK", 2) != 0)
        fail(std::string("не является книгой Excel: ") + kSupported + ".");

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
    if (!source) {
        const std::string text = zipErrorReason(&error);
        zip_error_fini(&error);
        fail("не удалось прочитать: " + text + ".");
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip && zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
        // Two entries of one name: opened without the strict checks, the package is read far enough to name the
        // part below and refuse it.
        zip_error_fini(&error);
        zip_error_init(&error);
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    }
    if (!m_zip) {
        zip_source_free(source);
        const std::string text = zipErrorReason(&error);
        zip_error_fini(&error);
        fail("повреждён или обрезан (" + text + "); " + kSupported + ".");
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > m_limits.entries)
        fail("отклонён: в нём " + std::to_string(count) + " частей, допустимо не больше " +
             std::to_string(m_limits.entries) + ".");
    std::uint64_t total = 0;
    m_names.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            fail("повреждён: не читается оглавление архива.");
        std::string name = st.name;
        if (!name.empty() && name.front() == '/')
            name.erase(0, 1);
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (size > m_limits.partSize)
            fail("отклонён: часть " + name + " распаковывается в " + std::to_string(size) +
                 " байт, больше допустимого (" + std::to_string(m_limits.partSize) + " байт).");
        if (size > (1u << 20) && size / std::max<std::uint64_t>(packed, 1) > m_limits.ratio)
            fail("отклонён: часть " + name + " сжата в " + std::to_string(size / std::max<std::uint64_t>(packed, 1)) +
                 " раз, так сжимают только архивы-бомбы.");
        total += size;
        if (total > m_limits.totalSize)
            fail("отклонён: его части распаковываются больше чем в " + std::to_string(m_limits.totalSize) + " байт.");
        m_names.push_back(std::move(name));
    }
    // Two entries of one name (part names ignore case) make the package ambiguous, and it could not be written
    // again.
    std::vector<std::string> lowered;
    lowered.reserve(m_names.size());
    for (const auto& name : m_names)
        lowered.push_back(lowerAscii(name));
    std::sort(lowered.begin(), lowered.end());
    if (const auto twice = std::adjacent_find(lowered.begin(), lowered.end()); twice != lowered.end())
        fail("повреждён: часть " + m_names[static_cast<std::size_t>(find(*twice))] + " записана в архиве дважды.");
}

std::int64_t Package::find(std::string_view partName) const
{
    if (!partName.empty() && partName.front() == '/')
        partName.remove_prefix(1);
    const std::string wanted = lowerAscii(partName);
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].size() == wanted.size() && lowerAscii(m_names[i]) == wanted)
            return static_cast<std::int64_t>(i);
    return -1;
}

std::uint64_t Package::requirePart(std::string_view partName, std::uint64_t& size) const
{
    const auto index = find(partName);
    if (index < 0)
        fail("повреждён: нет части " + std::string(partName) + ".");
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st);
    size = st.size;
    return static_cast<std::uint64_t>(index);
}

std::string Package::read(std::string_view partName) const
{
    std::uint64_t size = 0;
    requirePart(partName, size);
    if (size > m_limits.smallPartSize)
        fail("отклонён: часть " + std::string(partName) + " больше допустимого (" +
             std::to_string(m_limits.smallPartSize) + " байт).");
    auto source = openStored(partName);
    std::string out(static_cast<std::size_t>(size), '\0');
    const std::size_t have = readFully(*source, out.data(), out.size());
    char extra;
    if (have != out.size() || source->read(&extra, 1) != 0)
        fail("повреждён: часть " + std::string(partName) + " не совпадает со своим размером.");
    auto decoded = decodedPart(std::make_unique<MemorySource>(out), std::string(partName));
    std::string text;
    char chunk[64 * 1024];
    while (const std::size_t n = decoded->read(chunk, sizeof chunk))
        text.append(chunk, n);
    return text;
}

std::unique_ptr<ByteSource> Package::open(std::string_view partName) const
{
    return decodedPart(openStored(partName), std::string(partName));
}

std::unique_ptr<ByteSource> Package::openStored(std::string_view partName) const
{
    std::uint64_t size = 0;
    const std::uint64_t index = requirePart(partName, size);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_METHOD) &&
        st.comp_method == ZIP_CM_DEFLATE && (st.valid & ZIP_STAT_CRC) &&
        (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)) {
        if (zip_file_t* compressed = zip_fopen_index(m_zip, index, ZIP_FL_COMPRESSED))
            return std::make_unique<InflatingSource>(compressed, size, st.crc, std::string(partName), m_displayName);
    }
    // Stored or otherwise packed parts (and whatever libzip refuses) the plain way.
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file)
        fail("повреждён: не открывается часть " + std::string(partName) + " (" + zipErrorReason(zip_get_error(m_zip)) +
             ").");
    return std::make_unique<ZipEntrySource>(file, size, std::string(partName), m_displayName);
}

namespace {

// Reads another source ahead on a thread of its own, a few chunks at a time; chunks go back and forth between
// the two threads instead of being allocated (and cleared by the system) for every megabyte.
class BackgroundSource : public ByteSource {
public:
    explicit BackgroundSource(std::unique_ptr<ByteSource> source) : m_source(std::move(source))
    {
        m_thread = std::thread([this] { produce(); });
    }
    ~BackgroundSource() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    std::size_t read(char* buffer, std::size_t size) override
    {
        while (m_offset == m_current.size) {
            std::unique_lock lock(m_mutex);
            if (m_current.data)
                m_free.push_back(std::move(m_current));
            m_current = Chunk();
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_ready.empty() || m_done; });
            if (m_ready.empty()) {
                if (m_error)
                    std::rethrow_exception(m_error);
                return 0;
            }
            m_current = std::move(m_ready.front());
            m_ready.pop_front();
            m_offset = 0;
        }
        const std::size_t n = std::min(size, m_current.size - m_offset);
        std::memcpy(buffer, m_current.data.data() + m_offset, n);
        m_offset += n;
        return n;
    }

private:
    static constexpr std::size_t kChunk = 2u << 20; // one huge page
    static constexpr std::size_t kAhead = 4;

    struct Chunk {
        ByteBlock data;
        std::size_t size = 0;
    };

    void produce()
    {
        try {
            for (;;) {
                Chunk chunk;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_ready.size() < kAhead || m_stop; });
                    if (m_stop)
                        return;
                    if (!m_free.empty()) {
                        chunk = std::move(m_free.back());
                        m_free.pop_back();
                    }
                }
                if (!chunk.data)
                    chunk.data = ByteBlock(kChunk);
                chunk.size = 0;
                while (chunk.size < kChunk) {
                    const std::size_t n = m_source->read(chunk.data.data() + chunk.size, kChunk - chunk.size);
                    if (n == 0)
                        break;
                    chunk.size += n;
                }
                if (chunk.size == 0)
                    break;
                {
                    std::lock_guard lock(m_mutex);
                    m_ready.push_back(std::move(chunk));
                }
                m_changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
    }

    std::unique_ptr<ByteSource> m_source;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_ready;
    std::vector<Chunk> m_free;
    bool m_stop = false;
    bool m_done = false;
    std::exception_ptr m_error;
    Chunk m_current;
    std::size_t m_offset = 0;
};

} // namespace

std::unique_ptr<ByteSource> Package::openInBackground(std::string_view partName) const
{
    return std::make_unique<BackgroundSource>(open(partName));
}

std::string resolvePartName(std::string_view sourcePart, std::string_view target)
{
    std::string base;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    } else {
        const auto slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            base = std::string(sourcePart.substr(0, slash));
    }
    std::vector<std::string> segments;
    auto push = [&](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            auto end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            const auto segment = path.substr(start, end - start);
            if (segment == "..") {
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != ".") {
                segments.emplace_back(segment);
            }
            start = end + 1;
        }
    };
    push(base);
    push(target);
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty())
            out.push_back('/');
        out += s;
    }
    return out;
}

std::string relationshipsPartOf(std::string_view partName)
{
    const auto slash = partName.rfind('/');
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(partName) + ".rels";
    return std::string(partName.substr(0, slash)) + "/_rels/" + std::string(partName.substr(slash + 1)) + ".rels";
}

} // namespace platform::excel
