// What a workbook row record costs: building a 100-cell row, copying it, deep-copying it and reading its cells as
// numbers, each against a plain baseline measured in the same run (a map of texts; parsing the same texts).
// Allocations are counted by replacing the global allocator of this program; the figure printed is allocations
// per cell of one row built from scratch.
#include "kernel/mapColumnPCell.h"
#include "vocabulary/TagSets.h"

#include "platform/text/Numbers.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};

// Kept out of line so that the compiler does not pair the allocator's new with free() itself.
[[gnu::noinline]] void* allocate(std::size_t size)
{
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void release(void* p)
{
    std::free(p);
}
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}

using namespace pellimor;

namespace {

constexpr int kCells = 100;

// A Signals-like row: the set's codes as tags, short numeric texts as values, as the row reading stores them.
struct Cell {
    std::string tag;
    std::string text;
};

const std::vector<Cell>& cells()
{
    static const std::vector<Cell> result = [] {
        std::vector<Cell> out;
        for (const auto& [code, entry] : *codes::signals::tagSet) {
            if (static_cast<int>(out.size()) == kCells)
                break;
            out.push_back({code, std::to_string(out.size()) + ",5"});
        }
        // The Signals set has 122 codes; the row takes the first hundred.
        return out;
    }();
    return result;
}

_mapColumnPCell buildRow()
{
    _mapColumnPCell row(1000, "Сигналы");
    for (const Cell& cell : cells())
        row.setValue(cell.tag, Variant(cell.text));
    return row;
}

void BM_BuildRow(benchmark::State& state)
{
    for (auto _ : state) {
        _mapColumnPCell row = buildRow();
        benchmark::DoNotOptimize(row);
        g_lstCellValues->clear();
    }
    const long before = g_allocations.load();
    {
        _mapColumnPCell row = buildRow();
    }
    state.counters["allocs_per_cell"] = double(g_allocations.load() - before) / kCells;
    g_lstCellValues->clear();
}
BENCHMARK(BM_BuildRow);

void BM_BaselineTextMap(benchmark::State& state)
{
    for (auto _ : state) {
        std::map<std::string, std::string> row;
        for (const Cell& cell : cells())
            row.emplace(cell.tag, cell.text);
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_BaselineTextMap);

void BM_CopyRow(benchmark::State& state)
{
    const _mapColumnPCell row = buildRow();
    for (auto _ : state) {
        _mapColumnPCell copy(row);
        benchmark::DoNotOptimize(copy);
    }
    g_lstCellValues->clear();
}
BENCHMARK(BM_CopyRow);

void BM_DeepCopyRow(benchmark::State& state)
{
    // Deep copies append to the store; it is emptied (and the source rebuilt) every thousand rounds, untimed.
    _mapColumnPCell source = buildRow();
    long rounds = 0;
    for (auto _ : state) {
        _mapColumnPCell copy = source.deepCopy();
        benchmark::DoNotOptimize(copy);
        if (++rounds % 1000 == 0) {
            state.PauseTiming();
            g_lstCellValues->clear();
            source = buildRow();
            state.ResumeTiming();
        }
    }
    g_lstCellValues->clear();
}
BENCHMARK(BM_DeepCopyRow);

void BM_GetNumber(benchmark::State& state)
{
    const _mapColumnPCell row = buildRow();
    for (auto _ : state) {
        double sum = 0;
        for (const Cell& cell : cells())
            sum += row.getNumber(cell.tag);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
    g_lstCellValues->clear();
}
BENCHMARK(BM_GetNumber);

void BM_BaselineParse(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        for (const Cell& cell : cells())
            sum += *platform::text::parseDouble(cell.text);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_BaselineParse);

// Prints, after the usual table, each measurement as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (const auto it = run.counters.find("allocs_per_cell"); it != run.counters.end())
                m_allocsPerCell = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("building a 100-cell row / a map of texts", "BM_BuildRow", "BM_BaselineTextMap");
        ratio("copying a row / building it", "BM_CopyRow", "BM_BuildRow");
        ratio("deep-copying a row / building it", "BM_DeepCopyRow", "BM_BuildRow");
        ratio("reading 100 cells as numbers / parsing their texts", "BM_GetNumber", "BM_BaselineParse");
        std::printf("allocations per cell of a row built from scratch: %.2f\n", m_allocsPerCell);
    }

private:
    void ratio(const char* what, const std::string& measured, const std::string& baseline)
    {
        const auto m = m_times.find(measured);
        const auto b = m_times.find(baseline);
        if (m != m_times.end() && b != m_times.end() && b->second > 0)
            std::printf("%s: %.2f\n", what, m->second / b->second);
    }

    std::map<std::string, double> m_times;
    double m_allocsPerCell = 0;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
