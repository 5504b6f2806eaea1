// Reading a Signals sheet of 50 000 rows (31 columns, one retranslation direction) through the workbook reader,
// with a handler that only counts the rows it gets, against the workbook layer's own read of the same rows in the
// same run (each row copied as text, as the reader fetches it). Prints ratio = reader / layer.
//
// The workbook is written once by tests/fixtures/reader_workbooks.py (openpyxl) into the temporary folder; the
// reader uses the sample installation's description files.
#include "catalogue/Globals.h"
#include "kernel/LogSink.h"
#include "model/qorConfiguration.h"
#include "reader/IExcel.h"
#include "reader/RowHandlers.h"
#include "reader/XlsDecoder.h"

#include "platform/excel/Excel.h"
#include "platform/win/Notifier.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace {

constexpr int kRows = 50'000;
const std::filesystem::path kSource = PELLIMOR_SOURCE_DIR;

std::filesystem::path makeWorkbook()
{
    const auto path = std::filesystem::temp_directory_path() / "pellimor-bench-read-signals.xlsx";
    if (std::filesystem::exists(path))
        return path;
    const auto partial = path.string() + ".part.xlsx";
    const std::string command = "/usr/bin/python3 '" + (kSource / "tests/fixtures/reader_workbooks.py").string() +
                                "' big '" + partial + "' " + std::to_string(kRows);
    if (std::system(command.c_str()) != 0) {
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

// Counts the rows handed on, and nothing else.
class CountingHandlers final : public pellimor::RowHandlers {
public:
    long rows = 0;
    void checkSubnets(const pellimor::_mapColumnPCell&) override {}
    void addSetting(const pellimor::_mapColumnPCell&, bool) override {}
    void addController(const pellimor::_mapColumnPCell&) override {}
    void checkArchiveNodes() override {}
    void addNodeInterfaces() override {}
    void resetWorkbookDevices() override {}
    void addWorkbookDeviceRow(const pellimor::_mapColumnPCell&) override {}
    void parseWorkbookDevices() override {}
    pellimor::qorController* getControllerById(std::string_view) override { return nullptr; }
    void addInterface(pellimor::qorController&, const pellimor::_mapColumnPCell&) override {}
    pellimor::qorInterface* findInterface(pellimor::qorController&, std::string_view) override { return nullptr; }
    void processDeviceRow(pellimor::qorInterface&, const pellimor::_mapColumnPCell&) override {}
    void appendTableRecordPlain(pellimor::qorController&, const pellimor::TaskTable&, const pellimor::_mapColumnPCell&,
                                int) override
    {
    }
    void clearSensorTables() override {}
    void addSensorTableRow(const pellimor::_mapColumnPCell&) override {}
    void addConfigRoute(const pellimor::_mapColumnPCell&) override {}
    void addConnection(const pellimor::_mapColumnPCell&) override {}
    void addAlarm(const pellimor::_mapColumnPCell&) override {}
    void addOscillogramSignal(const pellimor::_mapColumnPCell&) override {}
    void addDictionary(const pellimor::_mapColumnPCell&) override {}
    void addEmailSettings(const pellimor::_mapColumnPCell&) override {}
    void readSubstationDescription(bool) override {}
    void addControlBlock(const pellimor::_mapColumnPCell&) override {}
    void addSignal(const pellimor::_mapColumnPCell&) override { ++rows; }
};

// The layer's own read: every row of the used range copied as text.
double readThroughLayer(const std::filesystem::path& path)
{
    using namespace platform::excel;
    Application& app = application();
    const auto start = std::chrono::steady_clock::now();
    Workbook book = app.Workbooks().Open(path.string());
    Worksheet sheet = book.Sheets().Item("Signals");
    const int rows = sheet.UsedRange().Rows().Count();
    std::size_t bytes = 0;
    for (int r = 1; r <= rows; ++r) {
        sheet.Rows(r).Copy();
        bytes += app.Clipboard().text().size();
        app.Clipboard().setText({});
    }
    const double elapsed = seconds(start);
    benchmark::DoNotOptimize(bytes);
    app.reset();
    return elapsed;
}

// The reader: the Signals sheet opened, its header and retranslation columns matched, every row read into a row
// record and handed on.
double readThroughDecoder(const std::filesystem::path& path, long& rows)
{
    pellimor::BreakFlag breakByte{0};
    CountingHandlers handlers;
    pellimor::XlsDecoder decoder(&breakByte);
    if (!decoder.m_bInitialized) {
        std::fprintf(stderr, "the sample installation did not load\n");
        std::exit(1);
    }
    decoder.setRowHandlers(&handlers);
    decoder.setConfiguration(new pellimor::qorConfiguration(false, false));
    const auto start = std::chrono::steady_clock::now();
    pellimor::IExcel::openWorkbook(path.string(), false);
    decoder.readSignals();
    const double elapsed = seconds(start);
    rows = handlers.rows;
    decoder.reset();
    platform::excel::application().reset();
    return elapsed;
}

void ReadSignalsSheet(benchmark::State& state)
{
    ::setenv("QOR_REGISTRY", (kSource / "samples/registry.reg").c_str(), 1);
    pellimor::Globals::setProgramFolder(kSource / "samples/Pellimor");
    // Log lines and balloons (sheet opened, progress) go nowhere: they are not what is measured.
    struct Quiet final : pellimor::LogSink {
        void appendLine(const std::string&) override {}
        void clear() override {}
    } quiet;
    pellimor::ScopedLogSink scope(quiet);
    struct QuietBalloons final : platform::win::Notifier {
        platform::win::BoxAnswer messageBox(const std::string& text, const std::string&, platform::win::BoxIcon,
                                            platform::win::BoxButtons) override
        {
            std::fprintf(stderr, "%s\n", text.c_str());
            return platform::win::BoxAnswer::Ok;
        }
        void balloon(const std::string&, const std::string& text, platform::win::BalloonKind, int) override
        {
            m_text = text;
        }
        std::string balloonText() const override { return m_text; }
        std::string m_text;
    } balloons;
    platform::win::ScopedNotifier balloonScope(balloons);

    const auto path = makeWorkbook();
    double layer = 0, reader = 0;
    long rows = 0;
    for (auto _ : state) {
        layer += readThroughLayer(path);
        const double t = readThroughDecoder(path, rows);
        reader += t;
        state.SetIterationTime(t);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["layer_s"] = layer / static_cast<double>(state.iterations());
    state.counters["reader_s"] = reader / static_cast<double>(state.iterations());
    state.counters["ratio"] = reader / layer;
}

} // namespace

BENCHMARK(ReadSignalsSheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_MAIN();
