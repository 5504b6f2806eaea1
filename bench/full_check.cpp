// A full run at the speed of the file, on the sample workbook grown to many Signals rows (written once into the
// temporary folder by bench/make_big_substation.py), each figure next to its floor measured in the same run:
//   Build/12500, Build/50000: `pellimor-cli <workbook>` with the sample installation (the model, out.xml, model.xml,
//     dicts.xml and the configurator stand-in's import), every signal row built. Floor F_build: the worksheet parts
//     inflated by zlib, plus out.xml, model.xml and dicts.xml of this very build read by libxml2's streaming reader
//     and copied through its text writer into a file. Goals: 2.5x the floor, peak memory 4x the bytes of those
//     three files, 50 000 signals within 4.5x the time of 12 500;
//   Check/12500, Check/50000: `pellimor-cli <workbook> -errors_only`. Floor F_check: the same inflate plus one
//     streaming read of the three files a build of the same workbook writes. Goals: 2.5x the floor, peak memory 3x
//     the bytes of those files, 4.5x growth;
//   CheckMistakes/12500, CheckMistakes/50000: the check of a workbook of as many rows, each with several row errors
//     (make_big_substation.py --mistakes), beside the clean one's check; goal: 1.5x its time and memory;
//   CheckWrong/100000: the check of a workbook written for another installation (make_big_substation.py --wrong):
//     100 000 rows on two controllers, every one with five or six row errors of different kinds (about 520 000 log
//     lines), its 50 000 signals beside the clean check of as many (Check/50000); goal: 1.5x its time and memory;
//   WriteBack/5000, WriteBack/50000: that many row errors of the Signals sheet written back (errors column
//     inserted, cells filled and framed) and the 100 000-row workbook saved, against deflating every part of the
//     same package at level 6 (what `zip -6` does); goal 1.5x.
// The machine may be shared: the figures compared are CPU seconds (user + system, of the program and of what it
// waited for), printed beside wall seconds. A build's wall time includes the import wait the run keeps for the
// configurator; its CPU time does not. Each run also prints its peak resident memory and page faults. For medians
// run with --benchmark_repetitions=3; ratios across benchmarks take the median of the repetitions so far.
// PELLIMOR_CLI and PELLIMOR_CONFIGURATOR name other programs to measure (an older build); PELLIMOR_BENCH_SKIP_50K=1
// leaves the 50 000-signal runs out.
#include "kernel/Cfgbuginspector.h"
#include "kernel/LogSink.h"
#include "kernel/mapColumnPCell.h"
#include "reader/ErrorWriteBack.h"
#include "reader/IExcel.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/Excel.h"
#include "platform/win/Notifier.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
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

enum class Rows { Clean, Mistakes, Wrong };

fs::path workbookOf(int rows, Rows kind = Rows::Clean)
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
    const char* flag = kind == Rows::Mistakes ? "--mistakes" : kind == Rows::Wrong ? "--wrong" : "";
    const auto path = fs::temp_directory_path() / ("pellimor-bench-substation-" + std::to_string(rows) + "-" +
                                                   (*flag ? std::string(flag + 2) + "-" : "") + version + ".xlsx");
    if (fs::exists(path))
        return path;
    const std::string command = "/usr/bin/python3 '" + generator.string() + "' " + flag + " " + std::to_string(rows) +
                                " '" + path.string() + "'";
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

// The files a build writes whose reading and writing bound what a run can cost.
struct Outputs {
    std::vector<fs::path> files; // out.xml, model.xml, dicts.xml
    double megabytes = 0;
};

// One streaming read of an XML file by libxml2, every node visited.
std::uint64_t readXml(const fs::path& path)
{
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    std::uint64_t nodes = 0;
    if (!reader)
        return 0;
    while (xmlTextReaderRead(reader) == 1)
        ++nodes;
    xmlFreeTextReader(reader);
    return nodes;
}

// A streaming read of an XML file copied node by node through libxml2's text writer into `to`, in the file's own
// encoding.
std::uint64_t copyXml(const fs::path& from, const fs::path& to)
{
    xmlTextReaderPtr reader = xmlReaderForFile(from.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(to.c_str(), 0);
    std::uint64_t nodes = 0;
    if (!reader || !writer) {
        std::fprintf(stderr, "cannot copy %s\n", from.c_str());
        std::exit(1);
    }
    bool started = false;
    const auto text = [](const xmlChar* s) { return reinterpret_cast<const char*>(s); };
    while (xmlTextReaderRead(reader) == 1) {
        ++nodes;
        if (!started) {
            const xmlChar* encoding = xmlTextReaderConstEncoding(reader);
            xmlTextWriterStartDocument(writer, nullptr, encoding ? text(encoding) : nullptr, nullptr);
            started = true;
        }
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
            const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
            xmlTextWriterStartElement(writer, xmlTextReaderConstName(reader));
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
                xmlTextWriterWriteAttribute(writer, xmlTextReaderConstName(reader), xmlTextReaderConstValue(reader));
            if (empty)
                xmlTextWriterEndElement(writer);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            xmlTextWriterFullEndElement(writer);
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            xmlTextWriterWriteString(writer, xmlTextReaderConstValue(reader));
            break;
        case XML_READER_TYPE_CDATA:
            xmlTextWriterWriteCDATA(writer, xmlTextReaderConstValue(reader));
            break;
        case XML_READER_TYPE_COMMENT:
            xmlTextWriterWriteComment(writer, xmlTextReaderConstValue(reader));
            break;
        default:
            break;
        }
    }
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
    xmlFreeTextReader(reader);
    return nodes;
}

// F_check: the worksheets inflated and the build's outputs read once; F_build: the outputs also written back out.
Times floorOf(const fs::path& workbook, const Outputs& outputs, bool write, const fs::path& scratch)
{
    Times total = inflateSheets(workbook);
    const Stopwatch watch;
    std::uint64_t nodes = 0;
    for (const auto& file : outputs.files)
        nodes += write ? copyXml(file, scratch / ("copy-" + file.filename().string())) : readXml(file);
    benchmark::DoNotOptimize(nodes);
    const Times xml = watch.stop();
    total.wall += xml.wall;
    total.cpu += xml.cpu;
    return total;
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
    fs::create_directories(folder / "project/KVR");
    std::ofstream(folder / "runtime/qor/Dirs.txt") << workbook.string() << "\r\n"
                                                   << (folder / "project").string() << "\r\n"
                                                   << (folder / "model").string() << "\r\n\r\n";
    fs::permissions(folder / "runtime/qor/Dirs.txt", fs::perms::owner_read | fs::perms::owner_write);
}

struct RunResult {
    Times times;
    double peakMb = 0;
    long faults = 0;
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
    result.faults = usage.ru_minflt + usage.ru_majflt;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// What a build of the same workbook wrote, kept for the floors of later checks.
std::map<std::string, Outputs> g_outputs;

const fs::path& keptFolder()
{
    static const fs::path folder = [] {
        auto path = fs::temp_directory_path() / ("pellimor-bench-outputs-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("pellimor-bench-outputs-" + std::to_string(::getpid())));
        });
        return path;
    }();
    return folder;
}

// out.xml (in the run's private work folder), model.xml and dicts.xml (in the model folder) of a build in `folder`.
Outputs outputsIn(const fs::path& folder)
{
    Outputs outputs;
    for (const char* name : {"out.xml", "model.xml", "dicts.xml"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().filename() == name &&
                (std::string_view(name) == "out.xml" || entry.path().parent_path().filename() == "model")) {
                outputs.files.push_back(entry.path());
                outputs.megabytes += static_cast<double>(entry.file_size()) / (1024.0 * 1024.0);
                break;
            }
        }
    }
    if (outputs.files.size() != 3) {
        std::fprintf(stderr, "a build in %s did not write out.xml, model.xml and dicts.xml\n", folder.c_str());
        std::exit(1);
    }
    return outputs;
}

// The outputs of a build, moved out of `folder` to be kept.
const Outputs& keepOutputs(const std::string& key, const fs::path& folder)
{
    Outputs kept;
    for (const auto& file : outputsIn(folder).files) {
        const auto to = keptFolder() / (key + "-" + file.filename().string());
        fs::copy_file(file, to, fs::copy_options::overwrite_existing);
        kept.files.push_back(to);
        kept.megabytes += static_cast<double>(fs::file_size(to)) / (1024.0 * 1024.0);
    }
    return g_outputs[key] = std::move(kept);
}

// The median of the figures recorded under a name so far.
std::map<std::string, std::vector<double>> g_figures;

double median(const std::string& name)
{
    auto values = g_figures[name];
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

enum class Kind { Check, Build, CheckMistakes, CheckWrong };

// The signals of a workbook of `rows` rows: the --wrong one numbers two rows for each.
int signalsOf(int rows, Kind kind)
{
    return kind == Kind::CheckWrong ? rows / 2 : rows;
}

void measureRun(benchmark::State& state, Kind kind)
{
    const int rows = static_cast<int>(state.range(0));
    if (rows > 12'500 && std::getenv("PELLIMOR_BENCH_SKIP_50K")) {
        state.SkipWithError("left out (PELLIMOR_BENCH_SKIP_50K)");
        for (auto _ : state) {
        }
        return;
    }
    const bool build = kind == Kind::Build;
    const auto source = workbookOf(rows, kind == Kind::CheckMistakes ? Rows::Mistakes
                                         : kind == Kind::CheckWrong  ? Rows::Wrong
                                                                     : Rows::Clean);
    // The clean workbook of as many signals, whose build gives the check's floor and whose check the checks of the
    // workbooks with errors are compared with.
    const int signals = signalsOf(rows, kind);
    const std::string key = std::to_string(signals);
    if (!build && !g_outputs.count(key)) {
        // The check's floor reads what a build of the same (clean) workbook writes.
        Scratch scratch;
        const auto workbook = scratch.path / "substation.xlsx";
        fs::copy_file(workbookOf(signals), workbook);
        makeInstallation(scratch.path, workbook);
        runCli(scratch.path, workbook, false);
        keepOutputs(key, scratch.path);
    }
    Times floor, run;
    double peak = 0, outputMb = 0;
    long faults = 0;
    int status = 0;
    for (auto _ : state) {
        Scratch scratch;
        const auto workbook = scratch.path / "substation.xlsx";
        fs::copy_file(source, workbook);
        makeInstallation(scratch.path, workbook);
        const RunResult r = runCli(scratch.path, workbook, !build);
        const Outputs& outputs = build ? keepOutputs(key, scratch.path) : g_outputs[key];
        const Times f = floorOf(source, outputs, build, scratch.path);
        outputMb = outputs.megabytes;
        floor.wall += f.wall;
        floor.cpu += f.cpu;
        run.wall += r.times.wall;
        run.cpu += r.times.cpu;
        peak = std::max(peak, r.peakMb);
        faults += r.faults;
        status = r.status;
        state.SetIterationTime(r.times.wall);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floor_cpu_s"] = floor.cpu / n;
    state.counters["run_cpu_s"] = run.cpu / n;
    state.counters["cpu_ratio"] = run.cpu / floor.cpu;
    state.counters["run_wall_s"] = run.wall / n;
    state.counters["peak_MB"] = peak;
    state.counters["output_MB"] = outputMb;
    state.counters["mem_ratio"] = peak / outputMb;
    state.counters["faults"] = static_cast<double>(faults) / n;
    state.counters["exit"] = status;
    const std::string name = kind == Kind::Build           ? "build"
                             : kind == Kind::Check         ? "check"
                             : kind == Kind::CheckMistakes ? "mistakes"
                                                           : "wrong";
    g_figures[name + "-cpu-" + key].push_back(run.cpu / n);
    g_figures[name + "-peak-" + key].push_back(peak);
    if (signals != 12'500)
        if (const double small = median(name + "-cpu-12500"); small > 0)
            state.counters["x_12500"] = median(name + "-cpu-" + key) / small;
    if (kind == Kind::CheckMistakes || kind == Kind::CheckWrong) {
        if (const double clean = median("check-cpu-" + key); clean > 0)
            state.counters["cpu_x_clean"] = median(name + "-cpu-" + key) / clean;
        if (const double clean = median("check-peak-" + key); clean > 0)
            state.counters["mem_x_clean"] = median(name + "-peak-" + key) / clean;
    }
}

void Check(benchmark::State& state)
{
    measureRun(state, Kind::Check);
}

void Build(benchmark::State& state)
{
    measureRun(state, Kind::Build);
}

void CheckMistakes(benchmark::State& state)
{
    measureRun(state, Kind::CheckMistakes);
}

void CheckWrong(benchmark::State& state)
{
    measureRun(state, Kind::CheckWrong);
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

BENCHMARK(Build)->Arg(12'500)->Arg(50'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(Check)->Arg(12'500)->Arg(50'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(CheckMistakes)->Arg(12'500)->Arg(50'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(CheckWrong)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(WriteBack)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK_MAIN();
