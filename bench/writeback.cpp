// The back half of a run's contact with the workbook, each against a floor measured in the same run:
//   ErrorWriteBack: 5 000 row errors on four sheets written back (an errors column inserted on each, every cell
//     filled and framed) and the workbook saved, against writing the same texts as plain values and saving;
//     the goal is at most 5 s.
//   FilesStore: a 10 MB file stored into the FILES sheet and taken back out, against zlib level 9 compressing
//     and inflating the same bytes alone; the goal is at most 1.5 s.
//   Base64: 32 MB converted to Base64 text and back through the chunked streams, against one pass of a bare
//     table loop each way; the goal is at least 100 MB/s each way.
// Each prints its seconds (or MB/s) and ratio = measured / floor.
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"
#include "kernel/mapColumnPCell.h"
#include "reader/Base64Convertor.h"
#include "reader/ErrorWriteBack.h"
#include "reader/IExcel.h"
#include "reader/IFilesRange.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/Excel.h"
#include "platform/win/Notifier.h"

#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pellimor;

// The loops below rely on this being the number of data sheets: in makeWorkbook an index below it
// picks a name from kSheetNames, and the one sheet past it is FILES.
constexpr int kSheets = 4;
// Row 1 holds the headers, so the data rows run from 2 to 1251, and loops over them end at
// kRowsPerSheet + 1.
constexpr int kRowsPerSheet = 1250; // 5 000 errors in all
// The filled columns are A to H, which leaves column 9 (I) as the first free one, where the floor
// of ErrorWriteBack puts its texts.
constexpr int kColumns = 8;
// The same strings go into workbook.xml and later select the sheets and key the errors. They are
// pasted into the XML unescaped, so a new name must not contain &, < or a double quote.
const char* const kSheetNames[kSheets] = {"Описание", "Узлы", "Сигналы", "Устройства"};

// A steady clock is used so that an adjustment of the system time during a run cannot distort a
// figure.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string columnName(int column)
{
    // Column numbers start at 1 and there is no zero digit, hence the column - 1 in both the
    // remainder and the division. 26 gives Z and stops, as 25 / 26 is 0; 28 gives B, then 27 / 26
    // = 1 gives A in front, so AB. Zero or less yields an empty string.
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

std::string inlineText(const std::string& ref, const std::string& text)
{
    // The text sits in the cell itself, so the package needs no shared strings part. Nothing is
    // escaped here: callers must pass text without & or <.
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A workbook of the four sheets (a header row and kRowsPerSheet rows of texts and numbers each) and a FILES sheet
// with its five tags in column A.
std::filesystem::path makeWorkbook(const std::filesystem::path& folder)
{
    std::vector<std::string> sheets;
    for (int s = 0; s < kSheets; ++s) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        for (int r = 1; r <= kRowsPerSheet + 1; ++r) {
            const std::string row = std::to_string(r);
            xml += "<row r=\"" + row + "\">";
            for (int c = 1; c <= kColumns; ++c) {
                const std::string ref = columnName(c) + row;
                // Odd columns get text and even ones a number, the row times the column: D3 holds
                // 12. Row 1 gets the codes #code1 to #code8 instead.
                if (r == 1)
                    xml += inlineText(ref, "#code" + std::to_string(c));
                else if (c % 2)
                    xml += inlineText(ref, "Сигнал " + row + " положение Q" + std::to_string(c));
                else
                    xml += "<c r=\"" + ref + "\"><v>" + std::to_string(r * c) + "</v></c>";
            }
            xml += "</row>";
        }
        sheets.push_back(xml + "</sheetData></worksheet>");
    }
    std::string files = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const char* const tags[] = {"#name", "#type", "#time", "#size", "#data"};
    for (int r = 1; r <= 5; ++r)
        files += "<row r=\"" + std::to_string(r) + "\">" + inlineText("A" + std::to_string(r), tags[r - 1]) + "</row>";
    // FILES is pushed last, so it has index 4 and becomes sheet5.xml; the naming loop below
    // depends on that order.
    sheets.push_back(files + "</sheetData></worksheet>");

    std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    // One number ties the parts together: index 0 gives sheetId 1, relationship rId1 and
    // sheet1.xml. The part names added to the archive further down are built from the same index +
    // 1, so both places must change together.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string name = i < kSheets ? kSheetNames[i] : "FILES";
        workbook += "<sheet name=\"" + name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    workbook += "</sheets></workbook>";
    // The letter in rIdS keeps this id apart from the numbered ids of the sheets, however many
    // there are.
    rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "styles\" Target=\"styles.xml\"/></Relationships>";
    types += "</Types>";
    // The smallest style table a workbook can do with: one font, one border, one cell format. Two
    // fills are listed because spreadsheet programs reserve the first two entries for none and
    // gray125.
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "</styleSheet>";
    const std::string rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

    const auto path = folder / "station.xlsx";
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Only pointers to the part texts are kept, and zip_source_buffer is told not to take
    // ownership (last argument 0). libzip reads the buffers as late as zip_close, so every string
    // here, and the sheets vector, must stay alive and unmoved until then.
    std::vector<std::pair<std::string, const std::string*>> parts = {{"[Content_Types].xml", &types},
                                                                     {"_rels/.rels", &rootRels},
                                                                     {"xl/workbook.xml", &workbook},
                                                                     {"xl/_rels/workbook.xml.rels", &rels},
                                                                     {"xl/styles.xml", &styles}};
    for (std::size_t i = 0; i < sheets.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", &sheets[i]);
    for (const auto& [name, content] : parts)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, content->data(), content->size(), 0), ZIP_FL_OVERWRITE);
    // The archive is really written in zip_close, so a full disk or an unwritable folder shows up
    // here. Without a workbook there is nothing to measure, and the whole program ends.
    if (!z || zip_close(z) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

// A private folder for one measurement, removed afterwards.
struct Scratch {
    Scratch()
    {
        // The process id keeps parallel runs apart, but two Scratch objects alive in one process
        // would share a folder and the first to go would delete the other's files. That is why
        // each measurement opens its own block.
        path = std::filesystem::temp_directory_path() / ("pellimor-bench-writeback-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Sinks that keep the measurement quiet.
struct QuietLog : LogSink {
    void appendLine(const std::string&) override {}
    void clear() override {}
};

std::string errorText(int sheet, int row)
{
    // Sheet and row make every text different: sheet 0, row 2 ends in <N0_2>. Floor and write-back
    // both call this, so they handle identical texts.
    return "Не найден контроллер с 'Идентификатором узла'  <N" + std::to_string(sheet) + "_" + std::to_string(row) +
           ">.";
}

void ErrorWriteBack(benchmark::State& state)
{
    // The log and the notifier are declared before the scopes that refer to them; destruction runs
    // in reverse, so each scope ends while its object still exists.
    QuietLog log;
    ScopedLogSink logScope(log);
    platform::win::RecordingNotifier notifier;
    platform::win::ScopedNotifier notifierScope(notifier);
    // Both are sums over all iterations, turned into means after the loop.
    double floor = 0, measured = 0;
    for (auto _ : state) {
        // Floor: the same texts put into the same cells as plain values, and the workbook saved.
        {
            Scratch scratch;
            platform::excel::application().reset();
            const auto path = makeWorkbook(scratch.path);
            // The clock starts after the workbook file is made, so building it is not counted;
            // opening and saving are, here and in the write-back.
            const auto start = std::chrono::steady_clock::now();
            IExcel::openWorkbook(path.string(), false);
            for (int s = 0; s < kSheets; ++s) {
                IExcel::selectSheet(kSheetNames[s], false);
                for (int r = 2; r <= kRowsPerSheet + 1; ++r)
                    IExcel::s_sheet.Cells(r, kColumns + 1).setValue(platform::text::Variant(errorText(s, r)));
            }
            IExcel::s_workbook.Save();
            // Taken inside the block, before Scratch deletes its folder, so the cleanup stays out
            // of the time.
            floor += seconds(start);
        }
        // The write-back: errors collected, written back, saved.
        {
            Scratch scratch;
            platform::excel::application().reset();
            const auto path = makeWorkbook(scratch.path);
            // Errors are collected outside this function, so those of the previous iteration have
            // to go first; otherwise the second iteration would not start from the same 5 000.
            resetErrors(false);
            const auto start = std::chrono::steady_clock::now();
            IExcel::openWorkbook(path.string(), false);
            _mapSheetCodes codes;
            for (int s = 0; s < kSheets; ++s) {
                // Each sheet is given one code, the error tag, keyed by the tag's own name. The
                // sheet key must equal the name passed to addRowError below.
                codes[kSheetNames[s]].emplace(special::error->name,
                                              stTagData::withKind(special::error->name, tagkind::ownHandler));
                // Collecting the errors is timed as well, so the figure covers the path from the
                // first error to the saved workbook.
                for (int r = 2; r <= kRowsPerSheet + 1; ++r)
                    addRowError(errorText(s, r), _mapColumnPCell(r, kSheetNames[s]));
            }
            const std::atomic<std::uint8_t> breakByte{0};
            writeErrorsToWorkbook(codes, &breakByte);
            IExcel::s_workbook.Save();
            const double t = seconds(start);
            measured += t;
            // The benchmark is registered with manual time, so only this value is reported as its
            // duration, although the floor runs in the same iteration.
            state.SetIterationTime(t);
        }
    }
    platform::excel::application().reset();
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["writeback_s"] = measured / static_cast<double>(state.iterations());
    // Dividing the sums equals dividing the means, since both have the same number of iterations:
    // 2 s and 5 s over two iterations are means of 1 and 2.5, and a ratio of 2.5 either way.
    state.counters["ratio"] = measured / floor;
}

// Text-like bytes that compress about fourfold, as panel projects and device files do.
std::string sampleFile(std::size_t size)
{
    // The fixed seed gives the same bytes on every run, which keeps the figures comparable.
    std::mt19937 rng(3);
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += "<signal id=\"" + std::to_string(rng() % 100000) + "\" value=\"" + std::to_string(rng() % 997) +
                 "\" name=\"Q" + std::to_string(rng() % 64) + "\"/>\n";
    // The loop stops at the first line that reaches or passes the size, so the last line is
    // usually cut in the middle to hit the size exactly. The content is treated as plain bytes, so
    // a broken last element does no harm.
    bytes.resize(size);
    return bytes;
}

void FilesStore(benchmark::State& state)
{
    QuietLog log;
    ScopedLogSink logScope(log);
    platform::win::RecordingNotifier notifier;
    platform::win::ScopedNotifier notifierScope(notifier);
    const std::string bytes = sampleFile(10u << 20);
    double floor = 0, measured = 0;
    for (auto _ : state) {
        {
            const auto start = std::chrono::steady_clock::now();
            // compressBound gives the worst-case length, so compress2 cannot run out of room. The
            // variable is the capacity on the way in and the real packed length on the way out,
            // and uncompress needs the latter.
            uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
            std::string packed(packedSize, '\0');
            compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
            uLongf size = static_cast<uLongf>(bytes.size());
            std::string back(size, '\0');
            uncompress(reinterpret_cast<Bytef*>(back.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       packedSize);
            benchmark::DoNotOptimize(back);
            floor += seconds(start);
        }
        {
            Scratch scratch;
            platform::excel::application().reset();
            const auto path = makeWorkbook(scratch.path);
            // The stream is a temporary, destroyed at the end of this statement, so the file is
            // flushed and closed before importFile opens it.
            std::ofstream(scratch.path / "Model.xml", std::ios::binary) << bytes;
            IExcel::openWorkbook(path.string(), false);
            // Unlike in ErrorWriteBack, the workbook is already open when the clock starts, and it
            // is not saved: only storing and extracting count.
            const auto start = std::chrono::steady_clock::now();
            IFilesRange* store = getFilesRange();
            std::stringstream in, out;
            // The file goes in by its full path and is asked for again by its bare name. If there
            // is no store, both results are false and the check below reports it.
            const bool stored = store && store->importFile((scratch.path / "Model.xml").string(), &in);
            const bool extracted = store && store->extractFile("Model.xml", &out);
            // Read before the comparison, so that checking 10 MB is not charged to the store.
            const double t = seconds(start);
            if (!stored || !extracted || out.str() != bytes)
                state.SkipWithError("the file did not come back");
            measured += t;
            state.SetIterationTime(t);
        }
    }
    platform::excel::application().reset();
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["files_s"] = measured / static_cast<double>(state.iterations());
    state.counters["ratio"] = measured / floor;
}

// The floor of a Base64 round trip: one table loop each way, into buffers made (and touched) beforehand.
std::size_t bareRoundTrip(const std::string& bytes, std::string& text, std::string& back)
{
    // Expects text to hold size / 3 * 4 characters and back at least as many bytes as the input.
    // Only whole groups of three are converted: of the 33 554 432 bytes used here the last two are
    // left out, which is negligible for a floor and avoids padding.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3, out += 4) {
        // Three bytes become one 24-bit number, cut into four 6-bit indexes from the top. "Man" is
        // 0x4D616E, which splits into 19, 22, 5 and 46, so TWFu.
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        out[0] = alphabet[v >> 18 & 63];
        out[1] = alphabet[v >> 12 & 63];
        out[2] = alphabet[v >> 6 & 63];
        out[3] = alphabet[v & 63];
    }
    // -1 marks characters outside the alphabet, which the loop below skips. The type is explicitly
    // signed because plain char may be unsigned, and then the test for a negative value would
    // fail.
    signed char decode[256];
    std::fill(std::begin(decode), std::end(decode), static_cast<signed char>(-1));
    for (int k = 0; k < 64; ++k)
        decode[static_cast<unsigned char>(alphabet[k])] = static_cast<signed char>(k);
    char* next = back.data();
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : text) {
        if (decode[c] < 0)
            continue;
        // Bits gather until a byte is full, and the remainder waits for the next character. T (19)
        // leaves 6 bits; W (22) makes 19 * 64 + 22 = 1238 in 12 bits, whose top 8 are 77, the
        // letter M, and the low 4 (value 6) stay.
        bits = bits << 6 | static_cast<unsigned>(decode[c]);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *next++ = static_cast<char>(bits >> count);
            // Dropping the bits already written keeps the accumulator within 12 bits, so it cannot
            // overflow however long the text is.
            bits &= (1u << count) - 1;
        }
    }
    return static_cast<std::size_t>(next - back.data());
}

void Base64(benchmark::State& state)
{
    std::mt19937 rng(5);
    std::string bytes(32u << 20, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xFF);
    double floor = 0, measured = 0;
    for (auto _ : state) {
        // Made before the clock starts, so allocating and zeroing the floor's buffers is not
        // timed.
        std::string bareText(bytes.size() / 3 * 4, '\0'), bareBack(bytes.size(), '\0');
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareRoundTrip(bytes, bareText, bareBack));
        floor += seconds(start);

        // Outputs sized beforehand, as the floor reserves its strings: the stream's own growth is not the
        // conversion's cost.
        std::stringstream in(bytes), text(std::string((bytes.size() + 2) / 3 * 4, '\0')),
            back(std::string(bytes.size(), '\0'));
        // The text stream was sized with rounding up, for 44 739 244 characters against the
        // floor's 44 739 240, since the convertor also has to encode the two left-over bytes with
        // padding.
        start = std::chrono::steady_clock::now();
        Base64Convertor convertor;
        convertor.convertTo64(&in, &text);
        // A string stream keeps separate read and write positions, so the text can be read from
        // its start without a rewind after being written.
        convertor.convertFrom64(&text, &back);
        const double t = seconds(start);
        // The comparison covers the whole buffer, including the preset zeros, so output that is
        // too long fails too. SkipWithError marks the run as failed but does not leave the loop
        // body; the lines below still run.
        if (back.str() != bytes)
            state.SkipWithError("the bytes did not come back");
        measured += t;
        state.SetIterationTime(t);
    }
    // Each way: the bytes are converted twice per iteration, to text and back.
    const double megabytes =
        2.0 * static_cast<double>(bytes.size()) / (1 << 20) * static_cast<double>(state.iterations());
    // Both directions share one time, so this is an average over the two, not a figure for each.
    // Three iterations make 2 * 32 * 3 = 192 MB; in 1.5 s that would be 128 MB/s.
    state.counters["floor_MBps"] = megabytes / floor;
    state.counters["convertor_MBps"] = megabytes / measured;
    // A ratio of times, so higher is worse, the opposite of the two MB/s figures; it equals
    // floor_MBps / convertor_MBps.
    state.counters["ratio"] = measured / floor;
}

} // namespace

// The iteration counts are fixed because every iteration also runs the floor and its setup, which
// manual time does not show; left to choose, the library would judge by the reported time alone.
BENCHMARK(ErrorWriteBack)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(FilesStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(Base64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_MAIN();
