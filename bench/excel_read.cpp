// Reading a Signals-like sheet of 100 000 rows x 40 filled cells (about 145 MB of sheet XML) through the workbook
// automation layer, against the floor of only inflating that sheet part, measured in the same run:
//   (a) floor: inflate the worksheet part and nothing else, as libzip (zlib) does it;
//   (a') the same with ISA-L's inflater, which the layer itself uses: the layer's own work beyond inflating shows
//        in ratio_isal = (b) / (a');
//   (b) layer: open the workbook, then Rows(r).Copy() and read the clipboard for every row of the used range
//       (the displayed text of every cell), as the workbook reader does.
// Prints ratio = (b) / (a) of wall time; the goal is 1.5. Also prints how much of (b) opening took, the layer's
// page faults and the process's peak memory. Wall time on a shared machine moves with its load: bench/excel_read.sh
// counts the instructions of both under callgrind instead.
#include "platform/excel/Excel.h"

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 40;

// 100 000 rows; PELLIMOR_BENCH_ROWS makes a smaller sheet for runs under callgrind (bench/excel_read.sh).
int sheetRows()
{
    static const int rows = [] {
        const char* env = std::getenv("PELLIMOR_BENCH_ROWS");
        const int n = env ? std::atoi(env) : 0;
        return n > 0 ? n : 100'000;
    }();
    return rows;
}

std::string columnName(int column)
{
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

// A workbook whose first sheet looks like a Signals sheet: codes and names as shared strings, module numbers,
// channels and set points as numbers, some cells with a number format.
std::filesystem::path makeWorkbook()
{
    const int rows = sheetRows();
    const auto path = std::filesystem::temp_directory_path() /
                      (rows == 100'000 ? std::string("pellimor-bench-signals.xlsx")
                                       : "pellimor-bench-signals-" + std::to_string(rows) + ".xlsx");
    if (std::filesystem::exists(path))
        return path;
    std::mt19937 rng(7);
    std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    constexpr int kStrings = 5000;
    for (int i = 0; i < kStrings; ++i)
        strings +=
            "<si><t>Сигнал " + std::to_string(i) + " положение выключателя Q" + std::to_string(i % 97) + "</t></si>";
    strings += "</sst>";

    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                        "<dimension ref=\"A1:AN" +
                        std::to_string(rows) + "\"/><sheetData>";
    sheet.reserve(static_cast<std::size_t>(rows) * 1500);
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r);
        sheet += "<row r=\"" + row + "\" spans=\"1:40\">";
        for (int c = 1; c <= kColumns; ++c) {
            sheet += "<c r=\"" + columnName(c) + row + "\"";
            if (c % 2 == 1) {
                sheet += " t=\"s\"><v>" + std::to_string(rng() % kStrings) + "</v></c>";
            } else if (c % 10 == 4) {
                sheet +=
                    " s=\"1\"><v>" + std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + "</v></c>";
            } else {
                sheet += " s=\"2\"><v>" + std::to_string(rng() % 5000) + "</v></c>";
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
        "</styleSheet>";
    const std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets><sheet name=\"Signals\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "</Relationships>";
    const std::string rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";

    const auto partial = path.string() + ".part";
    int error = 0;
    zip_t* z = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const std::pair<const char*, const std::string*> parts[] = {
        {"[Content_Types].xml", &types},       {"_rels/.rels", &rootRels}, {"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &rels}, {"xl/styles.xml", &styles}, {"xl/sharedStrings.xml", &strings},
        {"xl/worksheets/sheet1.xml", &sheet}};
    for (const auto& [name, content] : parts)
        zip_file_add(z, name, zip_source_buffer(z, content->data(), content->size(), 0), ZIP_FL_OVERWRITE);
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "cannot write %s\n", partial.c_str());
        std::exit(1);
    }
    std::filesystem::rename(partial, path);
    return path;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// (a): inflate the sheet part, nothing else. Not inlined, so that callgrind can count it (bench/excel_read.sh).
[[gnu::noinline]] double inflateSheet(const std::filesystem::path& path, std::uint64_t& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    std::vector<char> buffer(256 * 1024);
    bytes = 0;
    zip_int64_t n;
    while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0)
        bytes += static_cast<std::uint64_t>(n);
    zip_fclose(f);
    zip_close(z);
    return seconds(start);
}

// (a'): the same part inflated with ISA-L, from the compressed bytes libzip hands over.
[[gnu::noinline]] double inflateSheetIsal(const std::filesystem::path& path, std::uint64_t& bytes)
{
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", ZIP_FL_COMPRESSED);
    std::vector<unsigned char> input(256 * 1024), output(256 * 1024);
    inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP_NO_HDR;
    bytes = 0;
    bool inputDone = false;
    while (state.block_state != ISAL_BLOCK_FINISH) {
        if (state.avail_in == 0 && !inputDone) {
            const zip_int64_t n = zip_fread(f, input.data(), input.size());
            inputDone = n <= 0;
            state.next_in = input.data();
            state.avail_in = n > 0 ? static_cast<std::uint32_t>(n) : 0;
        }
        state.next_out = output.data();
        state.avail_out = static_cast<std::uint32_t>(output.size());
        if (isal_inflate(&state) != ISAL_DECOMP_OK)
            break;
        const auto produced = static_cast<std::uint64_t>(state.next_out - output.data());
        if (produced == 0 && inputDone && state.avail_in == 0)
            break;
        bytes += produced;
    }
    zip_fclose(f);
    zip_close(z);
    return seconds(start);
}

// (b): every row through the layer, as the workbook reader reads it.
[[gnu::noinline]] double readThroughLayer(const std::filesystem::path& path, std::uint64_t& textBytes, double& open,
                                          long& faults)
{
    using namespace platform::excel;
    struct rusage before;
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    Application& app = application();
    Workbook book = app.Workbooks().Open(path.string());
    open = seconds(start);
    Worksheet sheet = book.Sheets().Item("Signals");
    const int rows = sheet.UsedRange().Rows().Count();
    textBytes = 0;
    for (int r = 1; r <= rows; ++r) {
        sheet.Rows(r).Copy();
        textBytes += app.Clipboard().text().size();
        app.Clipboard().setText({});
    }
    const double elapsed = seconds(start);
    struct rusage after;
    getrusage(RUSAGE_SELF, &after);
    faults = after.ru_minflt - before.ru_minflt;
    app.reset();
    return elapsed;
}

void ReadSignalsSheet(benchmark::State& state)
{
    const auto path = makeWorkbook();
    double floor = 0, floorIsal = 0, layer = 0, open = 0;
    long faults = 0;
    std::uint64_t xmlBytes = 0, textBytes = 0;
    for (auto _ : state) {
        floor += inflateSheet(path, xmlBytes);
        std::uint64_t isalBytes = 0;
        floorIsal += inflateSheetIsal(path, isalBytes);
        if (isalBytes != xmlBytes) {
            state.SkipWithError("the two inflaters disagree on the sheet's size");
            return;
        }
        double opened = 0;
        const double t = readThroughLayer(path, textBytes, opened, faults);
        layer += t;
        open += opened;
        state.SetIterationTime(t);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sheet_MB"] = static_cast<double>(xmlBytes) / 1e6;
    state.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
    state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
    state.counters["layer_s"] = layer / static_cast<double>(state.iterations());
    state.counters["open_s"] = open / static_cast<double>(state.iterations()); // of layer_s; the rest is copying
    state.counters["floor_isal_s"] = floorIsal / static_cast<double>(state.iterations());
    state.counters["ratio"] = layer / floor;
    state.counters["ratio_isal"] = layer / floorIsal;
    state.counters["layer_page_faults"] = static_cast<double>(faults); // of the last iteration
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(ReadSignalsSheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_MAIN();
