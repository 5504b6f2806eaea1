/*
 * Holds one process-wide runtime for the running test and wraps it in short calls. The setup is
 * filled first; start() then builds a runtime from it, registers a task and binds the calling
 * thread to that task. From then on the signal, clock and journal helpers go through runtime(),
 * which dereferences the stored pointer and so needs start() to have run. The trace, deleted-bag
 * and fatal queries share one filter over the journal.
 */
#include "TestRuntime.h"

#include <chrono>
#include <memory>

namespace rt {

namespace {

void noMain() {}

const tag_TaskForm kForm = {0x8522, 4194304, 0, 1, 0x67, 0x8522, 4, &noMain, {0, 0}};

// Members are destroyed in reverse order, so at process exit the binding goes before the runtime
// that issued it.
struct State {
    Setup setup;
    std::unique_ptr<kelmar::Runtime> runtime;
    std::optional<kelmar::Runtime::ThreadBinding> binding;
};

State& state()
{
    static State instance;
    return instance;
}

// Keeps the journal's order, which lastTrace() and fatal() rely on to find the last and the first
// match.
std::vector<kelmar::Record> records(kelmar::Record::Kind kind)
{
    std::vector<kelmar::Record> result;
    for (kelmar::Record& record : runtime().journal().records()) {
        if (record.kind == kind)
            result.push_back(std::move(record));
    }
    return result;
}

} // namespace

void reset()
{
    State& s = state();
    s.binding.reset();
    s.runtime.reset();
    s.setup = Setup{};
}

Setup& setup()
{
    return state().setup;
}

void start()
{
    State& s = state();
    // A second start() without reset() also works: the old binding is dropped before its runtime,
    // and the setup is kept.
    s.binding.reset();
    s.runtime.reset();
    kelmar::Options options;
    options.discretCount = s.setup.discretes;
    options.analogCount = s.setup.analogs;
    options.counterCount = s.setup.counters;
    options.settings = s.setup.settings;
    options.component = kComponent;
    s.runtime = std::make_unique<kelmar::Runtime>(options);
    for (const auto& [bag, table] : s.setup.bags)
        s.runtime->addBag(kComponent, bag, table.first, table.second);
    const std::size_t task = s.runtime->addTask(&kForm, "NORIK");
    s.binding.emplace(s.runtime->bindThread(task));
}

kelmar::Runtime& runtime()
{
    return *state().runtime;
}

uint16_t discret(uint32_t number)
{
    return runtime().discret(number).word;
}

void setDiscret(uint32_t number, uint16_t word)
{
    setDiscret(number, word, now());
}

void setDiscret(uint32_t number, uint16_t word, TTime time)
{
    const TTimeUs exact = kelmarTimeToUs(time);
    runtime().write(kelmar::SignalKind::Discret, number, word, 0, &exact, 0, false);
}

ANALOG analog(uint32_t number)
{
    return runtime().analog(number);
}

void setAnalog(uint32_t number, uint16_t flags, float value)
{
    runtime().write(kelmar::SignalKind::Analog, number, flags, value, nullptr, 0, false);
}

void advance(uint32_t milliseconds)
{
    // advanceTo() takes an absolute position, so the step is added to the elapsed time: at 1500
    // ms, advance(250) asks for 1750.
    runtime().advanceTo(runtime().elapsedMs() + milliseconds, std::chrono::seconds(5));
}

TTime now()
{
    TTime time{0, 0};
    TimeGet(&time);
    return time;
}

std::vector<std::string> traces()
{
    std::vector<std::string> lines;
    for (const kelmar::Record& record : records(kelmar::Record::Kind::Print))
        lines.push_back(record.text);
    return lines;
}

bool traced(const std::string& text)
{
    for (const std::string& line : traces()) {
        if (line == text)
            return true;
    }
    return false;
}

std::string lastTrace(const std::string& prefix)
{
    const std::vector<std::string> lines = traces();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // rfind with position 0 can match at the start of the line only, so a prefix found further
        // in does not count.
        if (line->rfind(prefix, 0) == 0)
            return *line;
    }
    return "";
}

std::vector<uint32_t> deletedBags()
{
    std::vector<uint32_t> bags;
    for (const kelmar::Record& record : records(kelmar::Record::Kind::BagDeleted))
        bags.push_back(record.a);
    return bags;
}

std::optional<Fatal> fatal()
{
    const std::vector<kelmar::Record> fatals = records(kelmar::Record::Kind::Fatal);
    if (fatals.empty())
        return std::nullopt;
    return Fatal{fatals.front().a, fatals.front().b};
}

} // namespace rt
