/*
 * Carries out one parsed scenario against a fresh runtime and turns the outcome into an exit code.
 * Runner::run() settles the module path, environment and archive folder, then builds the runtime
 * and goes through the steps in order. Steps that start, write, post or pause wait for the module
 * to settle; checks read the journal from a shared cursor or look at files, signals and tasks. A
 * failed check is counted and the run goes on, while an error throws Stop back to run(), which
 * still shuts the runtime down.
 */
#include "platform/kelmar/ScenarioRunner.h"

#include "platform/kelmar/ModuleLoader.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace kelmar {

std::string resolveModule(const std::string& module, const std::string& base, const std::vector<std::string>& dirs)
{
    if (module.find('/') != std::string::npos) {
        std::string path = module[0] == '/' ? module : base + "/" + module;
        return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
    }
#ifdef _WIN32
    const std::string suffix = ".dll";
#else
    const std::string suffix = ".so";
#endif
    // The name must be longer than the suffix: with .so, "pump.so" is kept as it is, "pump"
    // becomes "pump.so", and a bare ".so" becomes ".so.so".
    bool hasSuffix =
        module.size() > suffix.size() && module.compare(module.size() - suffix.size(), suffix.size(), suffix) == 0;
    for (const auto& dir : dirs) {
        std::string path = dir + "/" + (hasSuffix ? module : module + suffix);
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}

namespace {

struct Stop {
    int code;
};

// Holds the state of a single run. The scenario and settings are kept by reference and must
// outlive it; m_runtime points at a local of run(), so the helpers work only while run() is
// active.
class Runner {
public:
    Runner(const Scenario& scenario, const RunSettings& settings)
        : m_scenario(scenario), m_settings(settings), m_out(settings.report ? *settings.report : std::cerr)
    {
    }

    int run()
    {
        std::string modulePath = m_settings.modulePath;
        if (modulePath.empty()) {
            if (m_scenario.module.empty()) {
                m_out << m_scenario.file << ": the scenario names no module\n";
                return 2;
            }
            modulePath = resolveModule(m_scenario.module, m_scenario.moduleBase, m_settings.moduleDirs);
            if (modulePath.empty()) {
                m_out << m_scenario.file << ": module \"" << m_scenario.module << "\" not found\n";
                return 2;
            }
        }
        m_modulePath = modulePath;

        // Set for the whole process, over values already there, before the runtime is built and
        // the module loaded, so that code of either that reads the environment finds them.
        for (const auto& [name, value] : m_scenario.options.environment)
#ifdef _WIN32
            ::_putenv_s(name.c_str(), value.c_str());
#else
            ::setenv(name.c_str(), value.c_str(), 1);
#endif
        if (!m_scenario.archiveDir.empty()) {
            std::error_code error;
            std::filesystem::create_directories(m_scenario.archiveDir, error);
            if (error) {
                m_out << m_scenario.file << ": cannot create " << m_scenario.archiveDir << ": " << error.message()
                      << "\n";
                return 2;
            }
        }
        Runtime runtime(m_scenario.options);
        m_runtime = &runtime;
        if (m_settings.sink)
            runtime.journal().setSink(m_settings.sink);
        for (const auto& bag : m_scenario.bags)
            runtime.addBag(m_scenario.options.component, bag.bag, bag.recordSize, bag.bytes);

        int code = 0;
        try {
            for (const auto& step : m_scenario.steps) {
                // A scenario need not begin with a Load step: a first step of another kind loads
                // the module before it is carried out, and a failure is then reported at that
                // step's place.
                if (!m_loaded && step.kind != Step::Kind::Load)
                    load(step.where);
                execute(step);
            }
            if (!m_loaded && m_scenario.steps.empty())
                load(Location{m_scenario.file, 0, "load"});
        } catch (const Stop& stop) {
            code = stop.code;
        }
        if (!runtime.shutdown(std::chrono::milliseconds(3000))) {
            // Threads that wait on something the runtime cannot interrupt end with the process, as on the
            // controller; the scenario's result stands.
            m_out << m_scenario.file << ": note: threads of the module still run; ending the process\n";
            // _Exit runs no destructors and flushes no streams, so what is buffered has to be
            // written out here.
            std::cout.flush();
            m_out.flush();
            std::_Exit(code ? code : m_failures ? 1 : 0);
        }
        runtime.journal().setSink(nullptr);
        if (code)
            return code;
        return m_failures ? 1 : 0;
    }

private:
    [[noreturn]] void abort(const Location& where, const std::string& why)
    {
        m_out << where.file << ":" << where.line << ": " << where.text << ": " << why << "\n";
        throw Stop{2};
    }

    void failCheck(const Location& where, const std::string& why, size_t from)
    {
        ++m_failures;
        m_out << where.file << ":" << where.line << ": " << where.text << ": " << why << "\n";
        auto records = m_runtime->journal().records(from);
        if (records.empty()) {
            m_out << "  (the journal has nothing after the last match)\n";
            return;
        }
        m_out << "  journal after the last match:\n";
        size_t shown = 0;
        for (const auto& r : records) {
            // With 30 records, 25 are printed; the 26th pass prints "... 5 more" and stops.
            if (++shown > 25) {
                m_out << "  ... " << records.size() - 25 << " more\n";
                break;
            }
            m_out << "  " << formatLine(r) << "\n";
        }
    }

    // Called after steps that set the module going, so that the next step finds it at rest. The
    // limit is real time, and running over it ends the scenario.
    void settle(const Location& where)
    {
        if (!m_runtime->settle(m_settings.settleTimeout))
            abort(where, "the task did not come to a wait within " + std::to_string(m_settings.settleTimeout.count()) +
                             " ms of real time");
    }

    void load(const Location& where)
    {
        m_loaded = true;
        std::string error;
        auto module = loadModule(*m_runtime, m_modulePath, m_scenario.libraryId, error);
        if (!module)
            abort(where, error);
    }

    void execute(const Step& step)
    {
        Runtime& rt = *m_runtime;
        switch (step.kind) {
        case Step::Kind::Load:
            // run() loads the module before any other kind of step, so Load can only come first
            // and only once.
            if (m_loaded)
                abort(step.where, "the module is loaded already");
            load(step.where);
            break;
        case Step::Kind::Start: {
            std::string error;
            // m_started is the index to start next: the first Start step passes 0, the second 1.
            if (!rt.start(m_started, error))
                abort(step.where, error);
            ++m_started;
            settle(step.where);
            break;
        }
        case Step::Kind::At:
        case Step::Kind::Advance: {
            // At gives an absolute elapsed time, Advance a distance from now: at 500 ms, Advance
            // 200 aims at 700, while At 400 is refused because the time cannot go back.
            uint64_t target = step.kind == Step::Kind::At ? step.ms : rt.elapsedMs() + step.ms;
            if (target < rt.elapsedMs())
                abort(step.where, "the time is " + std::to_string(rt.elapsedMs()) + " ms already");
            if (!rt.advanceTo(target, m_settings.settleTimeout))
                abort(step.where, "the task did not come to a wait within " +
                                      std::to_string(m_settings.settleTimeout.count()) + " ms of real time");
            break;
        }
        case Step::Kind::CalendarBack:
            rt.stepCalendarBack(step.ms * 1000);
            break;
        case Step::Kind::ExpectPrints:
            expectPrints(step);
            break;
        case Step::Kind::CheckFile:
            checkFile(step);
            break;
        case Step::Kind::Pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            settle(step.where);
            break;
        case Step::Kind::Write:
        case Step::Kind::Set:
        case Step::Kind::Burst:
            // Burst brackets its writes with beginBurst and endBurst; Set passes false as the last
            // argument of write. The module is waited for once, after the whole list, not after
            // each write.
            if (step.kind == Step::Kind::Burst)
                rt.beginBurst();
            for (const auto& w : step.writes)
                rt.write(w.kind, w.number, w.word, w.value, w.hasTime ? &w.time : nullptr, w.quality,
                         step.kind != Step::Kind::Set);
            if (step.kind == Step::Kind::Burst)
                rt.endBurst();
            settle(step.where);
            break;
        case Step::Kind::Post: {
            std::string error;
            if (!rt.post(0, step.type, step.body, error))
                abort(step.where, error);
            settle(step.where);
            break;
        }
        case Step::Kind::Expect:
            expect(step);
            break;
        case Step::Kind::CheckSignal:
            checkSignal(step);
            break;
        case Step::Kind::CheckTask: {
            auto tasks = rt.tasks();
            std::string state = tasks.empty() ? "no task" : tasks.front().state;
            if (state != step.state)
                failCheck(step.where, "the task is " + state, m_cursor);
            break;
        }
        }
    }

    // Next takes everything up to and including the first match, or leaves the cursor alone when
    // there is none. The other modes count matches in all records from the cursor on and do not
    // move it, so several such checks can look at the same stretch.
    void expect(const Step& step)
    {
        auto records = m_runtime->journal().records(m_cursor);
        const Matcher& m = step.matcher;
        if (step.mode == Step::Mode::Next) {
            for (size_t i = 0; i < records.size(); ++i) {
                if (m.matches(records[i])) {
                    // With the cursor at 10 and the match at i = 3, the cursor becomes 14; the
                    // records skipped are out of reach for later checks.
                    m_cursor += i + 1;
                    return;
                }
            }
            failCheck(step.where, "not found", m_cursor);
            return;
        }
        size_t found = 0;
        for (const auto& r : records)
            found += m.matches(r);
        size_t wanted = step.mode == Step::Mode::None ? 0 : step.count;
        if (found != wanted)
            failCheck(step.where, "found " + std::to_string(found) + " time" + (found == 1 ? "" : "s"), m_cursor);
    }

    // Joins the text of the Print records from the cursor on and compares it byte for byte with
    // the file, so how the output was split into records does not matter.
    void expectPrints(const Step& step)
    {
        std::string golden;
        if (!readFile(step.path, golden)) {
            failCheck(step.where, "cannot read " + step.path, m_cursor);
            return;
        }
        auto records = m_runtime->journal().records(m_cursor);
        std::string printed;
        for (const auto& r : records) {
            if (r.kind == Record::Kind::Print)
                printed += r.text;
        }
        if (printed != golden) {
            size_t at = 0;
            // Finds the first difference: "abc" against "abd" gives 2. When one text is the start
            // of the other, this is the shorter length, so substr stays in range.
            while (at < printed.size() && at < golden.size() && printed[at] == golden[at])
                ++at;
            failCheck(step.where,
                      "the prints differ from byte " + std::to_string(at) + ": \"" + printed.substr(at, 60) + "\"",
                      m_cursor);
        }
        // Moves past the records read above even when the texts differ, so the next step does not
        // report the same mismatch; records made since then stay ahead of the cursor.
        m_cursor += records.size();
    }

    void checkFile(const Step& step)
    {
        std::string bytes;
        if (step.fileAbsent) {
            std::error_code error;
            if (std::filesystem::exists(step.path, error))
                failCheck(step.where, "the file exists", m_cursor);
            return;
        }
        if (!readFile(step.path, bytes)) {
            failCheck(step.where, "cannot read " + step.path, m_cursor);
            return;
        }
        if (step.fileSize && bytes.size() != *step.fileSize)
            failCheck(step.where, "the file has " + std::to_string(bytes.size()) + " bytes", m_cursor);
        for (const auto& [offset, value] : step.fileWords) {
            // Widened to 64 bits so that an offset near the 32-bit limit cannot wrap in the
            // comparison. In a 10-byte file, offset 6 passes (10 > 10 is false) and offset 7
            // fails.
            if (uint64_t{offset} + 4 > bytes.size()) {
                failCheck(step.where, "the file ends before byte " + std::to_string(offset + 4), m_cursor);
                continue;
            }
            uint32_t word = 0;
            // Lowest byte first: 01 02 00 00 gives 513. The cast to uint8_t keeps a byte of 0x80
            // or more from sign-extending over the rest.
            for (int i = 3; i >= 0; --i)
                word = (word << 8) | static_cast<uint8_t>(bytes[offset + static_cast<uint32_t>(i)]);
            if (word != value)
                failCheck(step.where, "the word at " + std::to_string(offset) + " is " + std::to_string(word),
                          m_cursor);
        }
    }

    // The content of a regular file; false for anything else (a folder or a pipe is read as no file).
    static bool readFile(const std::string& path, std::string& bytes)
    {
        std::error_code error;
        // Tested before opening, because opening a pipe for reading can block until something
        // opens it for writing.
        if (!std::filesystem::is_regular_file(path, error))
            return false;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    void checkSignal(const Step& step)
    {
        const SignalWrite& want = step.signal;
        char buffer[96];
        switch (want.kind) {
        case SignalKind::Discret: {
            auto state = m_runtime->discret(want.number);
            if (state.word != want.word) {
                std::snprintf(buffer, sizeof buffer, "the word is 0x%04X", state.word);
                failCheck(step.where, buffer, m_cursor);
            }
            break;
        }
        case SignalKind::Analog: {
            ANALOG a = m_runtime->analog(want.number);
            // The tolerance is 1e-6 for wanted values up to 1 in size and relative above that:
            // 0.002 for 2000. A NaN on either side fails.
            bool valueOk = std::fabs(a.value - want.value) <= 1e-6 * std::max(1.0, std::fabs(want.value));
            if (!valueOk || (step.checkFlags && a.flags != want.word)) {
                std::snprintf(buffer, sizeof buffer, "the analog is %.9g flags 0x%04X", static_cast<double>(a.value),
                              a.flags);
                failCheck(step.where, buffer, m_cursor);
            }
            break;
        }
        case SignalKind::Counter: {
            COUNTER c = m_runtime->counter(want.number);
            if (c.value != static_cast<uint32_t>(want.value) || (step.checkFlags && c.status != want.word)) {
                std::snprintf(buffer, sizeof buffer, "the counter is %u status 0x%04X", c.value, c.status);
                failCheck(step.where, buffer, m_cursor);
            }
            break;
        }
        }
    }

    const Scenario& m_scenario;
    const RunSettings& m_settings;
    std::ostream& m_out;
    Runtime* m_runtime = nullptr;
    std::string m_modulePath;
    bool m_loaded = false;
    size_t m_started = 0;
    // Index of the first journal record that later checks read; only a matched Next and
    // expectPrints move it.
    size_t m_cursor = 0;
    int m_failures = 0;
};

} // namespace

int runScenario(const Scenario& scenario, const RunSettings& settings)
{
    // A new Runner for each call, so the cursor, start index and failure count begin at zero;
    // environment variables set by an earlier scenario remain.
    return Runner(scenario, settings).run();
}

} // namespace kelmar
