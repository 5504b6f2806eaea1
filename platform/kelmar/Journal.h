// The runtime's record of what a module did: every trace, signal write, fatal error, watch point, registration and
// released message, stamped with the virtual time. Scenario checks search it; kelmar-host prints it line by line.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kelmar {

enum class SignalKind { Discret, Analog, Counter };

// 'D', 'A', 'C'
char signalLetter(SignalKind kind);

struct Record {
    enum class Kind {
        Load,           // text: file; a: LibID, b: version, c: kind, d: interface version of the record (0: none)
        Trace,          // Trace(level, text, a)
        Print,          // TracePrintf: text
        Write,          // a signal write by a task (or by the scenario: writer "scenario")
        Fatal,          // ObjFatalError(a, b)
        Watch,          // WatchPointLog(a, b)
        LibWrap,        // LibWrap returned a
        Register,       // a task registered under text (named false: the unnamed form)
        RegisterFailed, // registration refused; text: name, detail: why
        Started,        // ObjStartComplete of task text
        Ended,          // task text ended; detail: how
        Message,        // a message posted by the scenario was released: type a, result b; detail "deleted"/"answered"
        Refused,        // a call refused: text the call; signal/number when a number was outside the signal space
        Exec,           // SystemCommandExec: text the command line, a the status
        BagDeleted,     // BagRAMDeleteEx of BAG a of component b
        Call,           // a runtime call, when call logging is on: text
        Error,          // the module misused the runtime (unknown handle, ...): text
    };

    uint64_t time = 0; // virtual milliseconds since the scenario began
    Kind kind = Kind::Trace;
    char level = 0;
    bool named = true;
    std::string text;
    std::string detail;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    // Writes and refusals of signal calls.
    SignalKind signal = SignalKind::Discret;
    uint32_t number = 0;
    uint32_t word = 0; // discrete word, analog flags, counter status
    double value = 0;  // analog value or counter value
    bool hasNumber = false;
    std::string writer; // task name, or "scenario"
};

// One record as a line of text, without the time.
std::string describe(const Record& record);
// The line kelmar-host prints: the time right-aligned, then the description.
std::string formatLine(const Record& record);
// A text as a double-quoted literal with C escapes, as the scenario format writes it.
std::string quoted(const std::string& text);

class Journal {
public:
    void append(Record record);
    size_t size() const;
    // A copy of the records from `from` on.
    std::vector<Record> records(size_t from = 0) const;
    // Called for every record as it is appended (kelmar-host prints them); called under the journal's lock.
    void setSink(std::function<void(const Record&)> sink);

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
    std::function<void(const Record&)> m_sink;
};

} // namespace kelmar
