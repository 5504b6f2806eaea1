// A full run at the speed of the file, on the sample workbook grown to many Signals rows (written once into the
// temporary folder by bench/make_big_substation.py), each figure next to its floor measured in the same run:
//   Check/100000, Check/400000: `pellimor-cli <workbook> -errors_only` with the sample installation, against the
//     floor of inflating the workbook's worksheet parts with zlib (libzip); goals: 2.5x the floor at 100 000 rows,
//     linear growth (400 000 rows within 4.5x the 100 000-row time), peak memory of the 100 000-row check 300 MB;
//   Build/100000, Build/400000: the same workbook built (`pellimor-cli <workbook>`: the model, out.xml, dicts.xml
//     and the configurator stand-in's import), against the same floor, with its peak memory and growth;
//   WriteBack/5000, WriteBack/50000: that many row errors of the Signals sheet written back (errors column
//     inserted, cells filled and framed) and the workbook saved, against deflating every part of the same package
//     at level 6 (what `zip -6` does); goal 1.5x.
// Wall time moves with the load of a shared machine: CPU seconds (user + system) are printed beside it, and the
// ratio of each. PELLIMOR_CLI and PELLIMOR_CONFIGURATOR name other programs to measure (an older build);
// PELLIMOR_BENCH_SKIP_400K=1 leaves the 400 000-row check out.
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"
#include "kernel/mapColumnPCell.h"
#include "reader/ErrorWriteBack.h"
#include "reader/IExcel.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/Excel.h"
#include "platform/win/Notifier.h"

#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace pellimor;

const fs::path kSource = PELLIMOR_SOURCE_DIR;
constexpr int kFirstSignalRow = 7; // the sample's Signals sheet: codes, five caption rows, then data

struct Times {
    double wall = 0, cpu = 0;
};

double now(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and CPU time of this process between construction and stop().
struct Stopwatch {
    double wall = now(CLOCK_MONOTONIC), cpu = now(CLOCK_PROCESS_CPUTIME_ID);
    Times stop() const { return {now(CLOCK_MONOTONIC) - wall, now(CLOCK_PROCESS_CPUTIME_ID) - cpu}; }
};

fs::path workbookOf(int rows)
{
    // The kept workbook is named after the generators' text too: one written by an older generator is not reused.
    const fs::path generator = kSource / "bench/make_big_substation.py";
    std::string scripts;
    for (const fs::path& script : {generator, kSource / "samples/workbooks/make_substation.py"}) {
        std::ifstream in(script, std::ios::binary);
        scripts.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    char version[17];
    std::snprintf(version, sizeof version, "%016zx", std::hash<std::string>{}(scripts));
    const auto path =
        fs::temp_directory_path() / ("pellimor-bench-substation-" + std::to_string(rows) + "-" + version + ".xlsx");
    if (fs::exists(path))
        return path;
    const std::string command =
        "/usr/bin/python3 '" + generator.string() + "' " + std::to_string(rows) + " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

// A folder of one measurement, removed afterwards.
struct Scratch {
    Scratch()
    {
        path = fs::temp_directory_path() / ("pellimor-bench-fullcheck-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// The floor: every worksheet part inflated by zlib through libzip, and nothing else done with it.
Times inflateSheets(const fs::path& path)
{
    const Stopwatch watch;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
        const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (name.rfind("xl/worksheets/", 0) != 0 || name.find(".xml") == std::string::npos ||
            name.find("_rels") != std::string::npos)
            continue;
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        for (zip_int64_t n; (n = zip_fread(f, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::uint64_t>(n);
        zip_fclose(f);
    }
    if (z)
        zip_close(z);
    benchmark::DoNotOptimize(total);
    return watch.stop();
}

// `zip -6` of a package: every part inflated beforehand, then deflated at level 6 (only the deflate is timed).
Times deflatePackage(const fs::path& path)
{
    std::vector<std::string> parts;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string& content = parts.emplace_back(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, content.data(), content.size());
        zip_fclose(f);
    }
    if (z)
        zip_close(z);
    const Stopwatch watch;
    std::vector<Bytef> out;
    for (const auto& content : parts) {
        uLongf size = compressBound(static_cast<uLong>(content.size()));
        out.resize(size);
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(content.data()), static_cast<uLong>(content.size()),
                  6);
        benchmark::DoNotOptimize(out.data());
    }
    return watch.stop();
}

std::string programPath(const char* variable, const char* builtIn)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : builtIn;
}

// The sample installation, as scripts/run lays it out, with `workbook` as the runtime's workbook.
void makeInstallation(const fs::path& folder, const fs::path& workbook)
{
    const auto installation = folder / "installation";
    fs::create_directories(installation / "QOR");
    fs::copy(kSource / "samples/QOR", installation / "QOR", fs::copy_options::recursive);
    fs::copy(kSource / "samples/Pellimor", installation / "Pellimor", fs::copy_options::recursive);
    fs::copy_file(kSource / "samples/registry.reg", installation / "registry.reg");
    fs::create_directories(installation / "QOR/BIN");
    fs::copy_file(programPath("PELLIMOR_CONFIGURATOR", PELLIMOR_CONFIGURATOR_PROGRAM),
                  installation / "QOR/BIN/Configurator.exe");
    fs::create_directories(folder / "runtime/qor");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    fs::permissions(folder / "runtime/qor", fs::perms::owner_all);
    std::ofstream(folder / "runtime/qor/Dirs.txt") << workbook.string() << "\r\n"
                                                   << (folder / "project").string() << "\r\n\r\n\r\n";
    fs::permissions(folder / "runtime/qor/Dirs.txt", fs::perms::owner_read | fs::perms::owner_write);
}

struct RunResult {
    Times times;
    double peakMb = 0;
    int status = -1;
};

RunResult runCli(const fs::path& folder, const fs::path& workbook, bool checkOnly)
{
    const std::string program = programPath("PELLIMOR_CLI", PELLIMOR_CLI_PROGRAM);
    std::vector<std::string> environment = {"QOR_REGISTRY=" + (folder / "installation/registry.reg").string(),
                                            "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                            "QOR_CONFIGURATOR_OUTCOME=success"};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("QOR_REGISTRY=", 0) != 0 && std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) &&
            std::string_view(*e).rfind("QOR_CONFIGURATOR_OUTCOME=", 0))
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string workbookArg = workbook.string(), mode = "-errors_only";
    char* argv[] = {const_cast<char*>(program.c_str()), workbookArg.data(), checkOnly ? mode.data() : nullptr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder / "run.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Wall seconds of the 100 000-row check and build, for the growth of the 400 000-row ones.
double g_100k[2] = {0, 0};

void measureRun(benchmark::State& state, bool checkOnly)
{
    const int rows = static_cast<int>(state.range(0));
    if (rows > 100'000 && std::getenv("PELLIMOR_BENCH_SKIP_400K")) {
        state.SkipWithError("left out (PELLIMOR_BENCH_SKIP_400K)");
        for (auto _ : state) {
        }
        return;
    }
    const auto source = workbookOf(rows);
    Times floor, check;
    double peak = 0;
    int status = 0;
    for (auto _ : state) {
        Scratch scratch;
        const auto workbook = scratch.path / "substation.xlsx";
        fs::copy_file(source, workbook);
        makeInstallation(scratch.path, workbook);
        const Times f = inflateSheets(workbook);
        const RunResult r = runCli(scratch.path, workbook, checkOnly);
        floor.wall += f.wall;
        floor.cpu += f.cpu;
        check.wall += r.times.wall;
        check.cpu += r.times.cpu;
        peak = std::max(peak, r.peakMb);
        status = r.status;
        state.SetIterationTime(r.times.wall);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floor_s"] = floor.wall / n;
    state.counters["run_s"] = check.wall / n;
    state.counters["ratio"] = check.wall / floor.wall;
    state.counters["floor_cpu_s"] = floor.cpu / n;
    state.counters["run_cpu_s"] = check.cpu / n;
    state.counters["cpu_ratio"] = check.cpu / floor.cpu;
    state.counters["peak_MB"] = peak;
    state.counters["exit"] = status;
    double& reference = g_100k[checkOnly ? 0 : 1];
    if (rows == 100'000)
        reference = check.wall / n;
    else if (reference > 0)
        state.counters["x_100k"] = check.wall / n / reference;
}

void Check(benchmark::State& state)
{
    measureRun(state, true);
}

void Build(benchmark::State& state)
{
    measureRun(state, false);
}

struct QuietLog : LogSink {
    void appendLine(const std::string&) override {}
    void clear() override {}
};

void WriteBack(benchmark::State& state)
{
    const int errors = static_cast<int>(state.range(0));
    const auto source = workbookOf(100'000);
    QuietLog log;
    ScopedLogSink logScope(log);
    platform::win::RecordingNotifier notifier;
    platform::win::ScopedNotifier notifierScope(notifier);
    Times floor, writeBack;
    for (auto _ : state) {
        Scratch scratch;
        const auto workbook = scratch.path / "substation.xlsx";
        fs::copy_file(source, workbook);
        platform::excel::application().reset();
        resetErrors(false);
        IExcel::openWorkbook(workbook.string(), false);
        const Stopwatch watch;
        _mapSheetCodes codes;
        codes["Signals"].emplace(special::error->name, stTagData::withKind(special::error->name, tagkind::ownHandler));
        for (int r = 0; r < errors; ++r)
            addRowError("Не найден контроллер с 'Идентификатором узла'  <N" + std::to_string(r) + ">.",
                        _mapColumnPCell(kFirstSignalRow + r, "Signals"));
        const std::atomic<std::uint8_t> breakByte{0};
        writeErrorsToWorkbook(codes, &breakByte);
        IExcel::s_workbook.Save();
        const Times t = watch.stop();
        const Times f = deflatePackage(workbook);
        writeBack.wall += t.wall;
        writeBack.cpu += t.cpu;
        floor.wall += f.wall;
        floor.cpu += f.cpu;
        state.SetIterationTime(t.wall);
    }
    platform::excel::application().reset();
    const auto n = static_cast<double>(state.iterations());
    state.counters["zip6_s"] = floor.wall / n;
    state.counters["writeback_s"] = writeBack.wall / n;
    state.counters["ratio"] = writeBack.wall / floor.wall;
    state.counters["cpu_ratio"] = writeBack.cpu / floor.cpu;
}

} // namespace

BENCHMARK(Check)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(Build)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(WriteBack)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK_MAIN();
