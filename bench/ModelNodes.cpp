// What building the substation model costs per node: a configuration made and fed N Unit-sheet rows (a node each,
// with a parameter part), then deleted, against a baseline measured in the same run (deep copies of the same rows
// into a map by node id, the least any model must do). Run with 100, 1 000 and 10 000 nodes: the time per node
// should stay flat (a ten times larger sheet costing at most twelve times as much).
#include "controller/ControllerTagSets.h"
#include "kernel/LogSink.h"
#include "model/qorConfiguration.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Swallows the log: the model logs nothing for correct rows, and a benchmark must never wait on a message box.
class NullLogSink : public pellimor::LogSink {
public:
    void appendLine(const std::string&) override {}
    void clear() override {}
};

std::vector<pellimor::_mapColumnPCell> unitRows(int count)
{
    std::vector<pellimor::_mapColumnPCell> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        pellimor::_mapColumnPCell row(3 + i, "Unit");
        const std::string id = "КП" + std::to_string(i);
        row.setValue("#node_id", id);
        row.setValue("#descr", "Контроллер " + id);
        row.setValue("#controller_type", std::string(i % 10 == 0 ? "KVR" : "RV7"));
        row.setValue("src_#controller_type", std::string(i % 10 == 0 ? "KVR" : "RV7"));
        row.setValue("#net_address", i);
        row.setValue("#param_node_id", id);
        row.setValue("#node_param", 5);
        row.setValue("#node_arg1", std::string("1"));
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_ModelNodes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<pellimor::_mapColumnPCell> rows = unitRows(count);
    for (auto _ : state) {
        pellimor::qorConfiguration model(false, false);
        // Generated nodes (origin 1) know no address limit, so every row makes its node without a message.
        for (const pellimor::_mapColumnPCell& row : rows)
            benchmark::DoNotOptimize(model.addController(row, 1));
    }
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    pellimor::g_lstCellValues->clear();
}

void BM_BaselineRowCopies(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<pellimor::_mapColumnPCell> rows = unitRows(count);
    for (auto _ : state) {
        std::map<std::string, pellimor::_mapColumnPCell, std::less<>> byId;
        for (const pellimor::_mapColumnPCell& row : rows)
            byId.emplace(row.getText("#node_id"), row.deepCopy());
        benchmark::DoNotOptimize(byId);
    }
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    pellimor::g_lstCellValues->clear();
}

BENCHMARK(BM_BaselineRowCopies)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelNodes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    NullLogSink sink;
    pellimor::ScopedLogSink scoped(sink);
    pellimor::initControllerTagSets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
