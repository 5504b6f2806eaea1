// One steady tact of NORIK with 5 000 discrete signals, 1 000 of them generalised by an expression of four
// operands, and 1 000 analog signals with alarm borders, run in-process on the runtime library as kelmar-host runs
// it. The figures: the time of a tact, the heap allocations it makes (counted by replacing the global allocation
// functions; a steady tact makes none), the runtime calls it makes per signal, and that time against a baseline
// measured in the same run: the same runtime calls made bare, without NORIK's logic between them.
//
// The runtime calls are counted by wrapping them at link time (norik_tact.cmake), so that counting costs nothing
// measurable and the module's code is the code the module runs.
#include "NORIK_Init.h"
#include "NorikCommon.h"
#include "mainClass.h"

#include "modules/norik/AppComp.h"
#include "platform/kelmar/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CallCounts {
    uint64_t reads = 0;  // DiscretRead, DiscretGet, AnalogRead, AnalogGet
    uint64_t writes = 0; // DiscretWrite, DiscretWriteWithTime, AnalogWrite
    uint64_t time = 0;   // TimeAxis, TimeGet, TimeGetUs
    uint64_t total() const { return reads + writes + time; }
};
CallCounts g_calls;

// Heap allocations while counting is on.
bool g_countAllocations = false;
uint64_t g_allocations = 0;

void* allocate(std::size_t size)
{
    if (g_countAllocations)
        ++g_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

extern "C" {
uint16_t __real_DiscretRead(uint32_t number);
void __real_DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality);
void __real_DiscretWrite(uint32_t number, uint16_t word);
void __real_DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality);
ANALOG __real_AnalogRead(uint32_t number);
void __real_AnalogGet(uint32_t number, ANALOG* record);
void __real_AnalogWrite(uint32_t number, const ANALOG* record);
uint32_t __real_TimeAxis(void);
void __real_TimeGet(TTime* time);
void __real_TimeGetUs(TTimeUs* time);

uint16_t __wrap_DiscretRead(uint32_t number)
{
    ++g_calls.reads;
    return __real_DiscretRead(number);
}
void __wrap_DiscretGet(uint32_t number, uint16_t* word, TTimeUs* time, uint32_t* quality)
{
    ++g_calls.reads;
    __real_DiscretGet(number, word, time, quality);
}
void __wrap_DiscretWrite(uint32_t number, uint16_t word)
{
    ++g_calls.writes;
    __real_DiscretWrite(number, word);
}
void __wrap_DiscretWriteWithTime(uint32_t number, uint16_t word, const TTimeUs* time, uint32_t quality)
{
    ++g_calls.writes;
    __real_DiscretWriteWithTime(number, word, time, quality);
}
ANALOG __wrap_AnalogRead(uint32_t number)
{
    ++g_calls.reads;
    return __real_AnalogRead(number);
}
void __wrap_AnalogGet(uint32_t number, ANALOG* record)
{
    ++g_calls.reads;
    __real_AnalogGet(number, record);
}
void __wrap_AnalogWrite(uint32_t number, const ANALOG* record)
{
    ++g_calls.writes;
    __real_AnalogWrite(number, record);
}
uint32_t __wrap_TimeAxis(void)
{
    ++g_calls.time;
    return __real_TimeAxis();
}
void __wrap_TimeGet(TTime* time)
{
    ++g_calls.time;
    __real_TimeGet(time);
}
void __wrap_TimeGetUs(TTimeUs* time)
{
    ++g_calls.time;
    __real_TimeGetUs(time);
}
}

namespace {

using namespace norik;

constexpr uint16_t kSignals = 5000;
constexpr uint16_t kGeneralised = 1000; // the last signals, over the first 4 000
constexpr uint16_t kAnalogs = 1000;     // global numbers after the discretes
constexpr uint16_t kDevices = 50;
constexpr TASKID kComponent = 1;

void noMain() {}
const tag_TaskForm kForm = {0x8522, 4194304, 0, 1, 0x67, 0x8522, 4, &noMain, {0, 0}};

template <typename Record> std::vector<uint8_t> bytesOf(const std::vector<Record>& records)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(records.data());
    return std::vector<uint8_t>(begin, begin + records.size() * sizeof(Record));
}

// A node of 5 000 discrete signals: single points (a tenth of them with an alarm), coded double points, double
// points on two contacts, and 1 000 generalised signals; 50 devices; every source defined before the start.
class Node {
public:
    Node()
    {
        // The parameter files go to a folder of their own, so that the tacts write them as on a controller.
        char folder[] = "/tmp/bench-norik-XXXXXX";
        if (::mkdtemp(folder))
            m_archive = folder;
        ::setenv("QOR_ARCHIVE_DIR", m_archive.c_str(), 1);
        kelmar::Options options;
        options.discretCount = kDiscretBlockStart + kBlockSize * (kSignals + kAnalogs) + 1000;
        options.analogCount = kBlockSize * (kSignals + kAnalogs) + 1000;
        options.counterCount = 10;
        options.component = kComponent;
        options.writes = kelmar::Options::Writes::Changes;
        m_runtime = std::make_unique<kelmar::Runtime>(options);

        std::vector<TDeviceInit> devices(kDevices);
        for (uint16_t i = 0; i < kDevices; ++i) {
            std::memset(&devices[i], 0, sizeof devices[i]);
            devices[i].number = static_cast<uint16_t>(i + 1);
            devices[i].kind = 2;
            devices[i].baseDiscret = 1000u + 10u * i;
        }
        std::vector<TBaseInitD> discrets(kSignals);
        std::vector<TExprInit> expressions;
        for (uint16_t n = 1; n <= kSignals; ++n) {
            TBaseInitD& row = discrets[n - 1];
            std::memset(&row, 0, sizeof row);
            row.D_GlobalNumber = n;
            std::strcpy(row.D_01_State, "-");
            row.D_Device = static_cast<uint16_t>(n % kDevices + 1);
            if (n > kSignals - kGeneralised) {
                TExprInit expression;
                std::memset(&expression, 0, sizeof expression);
                expression.signal = n;
                expression.kind = GENERALIZED_TYPE_SIGNAL;
                const int a = n % 4000 + 1;
                const std::string text = std::to_string(a) + " & " + std::to_string((a + 7) % 4000 + 1) + " | " +
                                         std::to_string((a + 13) % 4000 + 1) + " & " +
                                         std::to_string((a + 29) % 4000 + 1);
                std::memcpy(expression.text, text.data(), text.size());
                expressions.push_back(expression);
            } else if (n % 10 == 1) {
                row.D_AlarmClass = 1;
                row.D_Sound = 1;
            } else if (n % 10 == 2) {
                std::strcpy(row.D_01_State, "1/2");
            } else if (n % 10 == 3) {
                row.D_DP = 1;
            }
        }
        std::vector<TBaseInitA> analogs(kAnalogs);
        for (uint16_t i = 0; i < kAnalogs; ++i) {
            TBaseInitA& row = analogs[i];
            std::memset(&row, 0, sizeof row);
            row.A_GlobalNumber = static_cast<uint16_t>(kSignals + 1 + i);
            row.A_AlarmClass = 2;
            row.A_LAlarmBorder = 10;
            row.A_LWarningBorder = 20;
            row.A_HWarningBorder = 80;
            row.A_HAlarmBorder = 90;
        }
        m_runtime->addBag(kComponent, BAG_Devices, sizeof(TDeviceInit), bytesOf(devices));
        m_runtime->addBag(kComponent, BAG_Analogs, sizeof(TBaseInitA), bytesOf(analogs));
        m_runtime->addBag(kComponent, BAG_Discrets, sizeof(TBaseInitD), bytesOf(discrets));
        m_runtime->addBag(kComponent, BAG_Express, sizeof(TExprInit), bytesOf(expressions));

        for (uint16_t n = 1; n <= kSignals; ++n) {
            const uint16_t word = (n % 10 == 2) ? 0x4002 : static_cast<uint16_t>(0x4000 + n % 2);
            m_runtime->write(kelmar::SignalKind::Discret, discretBlock(n) + OFS_SOURCE, word, 0, nullptr, 0, false);
            m_runtime->write(kelmar::SignalKind::Discret, discretBlock(n) + OFS_SOURCE2, 0x4000 + (n + 1) % 2, 0,
                             nullptr, 0, false);
        }

        for (uint16_t i = 0; i < kAnalogs; ++i) {
            const uint32_t n = kSignals + 1u + i;
            m_runtime->write(kelmar::SignalKind::Analog, analogBlock(n) + AOFS_SOURCE, 0x4000, 5.0 + i % 90, nullptr, 0,
                             false);
        }

        m_binding.emplace(m_runtime->bindThread(m_runtime->addTask(&kForm, "NORIK")));
        m_component = std::make_unique<AppComp>();
        m_component->init();
        // The first pass and two tacts: after them every word the tacts write stands still.
        for (int i = 0; i < 3; ++i)
            tact();
    }

    ~Node()
    {
        m_component.reset();
        m_binding.reset();
        m_runtime.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_archive, ignored);
    }

    void advance() { m_runtime->advanceTo(m_runtime->elapsedMs() + 995, std::chrono::seconds(5)); }
    void tact() { m_component->tact(); }
    std::size_t signals() const { return m_component->m_main->discrets.size() + m_component->m_main->analogs.size(); }

private:
    std::unique_ptr<kelmar::Runtime> m_runtime;
    std::optional<kelmar::Runtime::ThreadBinding> m_binding;
    std::unique_ptr<AppComp> m_component;
    std::string m_archive;
};

// The same number of reads, writes and clock calls as a tact makes, over the words a tact writes (offsets 1 to 6
// of the blocks, which nobody subscribes) and with words that do not change, as in a steady tact.
void bareCalls(const CallCounts& calls)
{
    uint32_t sum = 0;
    const auto number = [](uint64_t i) {
        return discretBlock(static_cast<uint32_t>(i / 6 % kSignals + 1)) + static_cast<uint32_t>(i % 6 + 1);
    };
    for (uint64_t i = 0; i < calls.reads; ++i)
        sum += DiscretRead(number(i * 7));
    for (uint64_t i = 0; i < calls.writes; ++i)
        DiscretWrite(number(i), 0x4000);
    TTime now{0, 0};
    for (uint64_t i = 0; i < calls.time; ++i) {
        if (i % 2)
            sum += TimeAxis();
        else
            TimeGet(&now);
    }
    benchmark::DoNotOptimize(sum);
}

double bareCallsSeconds(const CallCounts& calls)
{
    bareCalls(calls); // the first pass changes the words; the timed one repeats them
    const auto start = std::chrono::steady_clock::now();
    bareCalls(calls);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NorikSteadyTact(benchmark::State& state)
{
    Node node;

    // One tact counted, and the same calls made bare; past the tacts that delete the tables and refresh the
    // equipment, a steady tact.
    for (int i = 0; i < 70; ++i) {
        node.advance();
        node.tact();
    }
    node.advance();
    g_calls = CallCounts{};
    g_allocations = 0;
    g_countAllocations = true;
    node.tact();
    g_countAllocations = false;
    const CallCounts perTact = g_calls;
    const uint64_t allocations = g_allocations;

    double tactSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        node.advance();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        node.tact();
        tactSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double meanTact = tactSeconds / static_cast<double>(state.iterations());

    g_calls = CallCounts{};
    double bare = 0;
    for (int i = 0; i < 5; ++i)
        bare += bareCallsSeconds(perTact);
    bare /= 5;

    const double signals = static_cast<double>(node.signals());
    state.counters["signals"] = signals;
    state.counters["tact_ms"] = meanTact * 1000;
    state.counters["calls_per_signal"] = static_cast<double>(perTact.total()) / signals;
    state.counters["reads_per_signal"] = static_cast<double>(perTact.reads) / signals;
    state.counters["writes_per_signal"] = static_cast<double>(perTact.writes) / signals;
    state.counters["bare_calls_ms"] = bare * 1000;
    state.counters["x_bare_calls"] = meanTact / bare;
    state.counters["allocations_per_tact"] = static_cast<double>(allocations);
}

} // namespace

BENCHMARK(BM_NorikSteadyTact)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
