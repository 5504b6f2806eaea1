// Scenario files: what kelmar-host does with a module, step by step, and what it checks.
//
// FORMAT (files end in .ksc by convention)
// One statement per line. '#' starts a comment (outside quotes). Numbers are decimal or 0x hexadecimal; texts are
// in double quotes with the escapes \n \r \t \\ \" \xHH. Paths are relative to the file that names them.
//
// Setup, before the first step:
//   module NAME | PATH          the module: NAME.so from kelmar-host's --module-dir folders, or a path with a '/'
//   interface 0x00020026        what CoreVersion() answers (0x00020025 selects the older message layouts)
//   library-id 0x8522           the identifier given to LibWrap (default: the module file's header stamp)
//   signals D A C               sizes of the signal space: discretes, analogs, counters (default 1000 each)
//   setting ID VALUE            a runtime setting for smGetValue (16-bit)
//   calendar YYYY-MM-DD HH:MM:SS[.mmm]   TimeGet() at the start, UTC (default 2020-01-01 00:00:00)
//   axis MS                     TimeAxis() at the start (default 0; 0xFFFFF000 crosses the wrap early)
//   clock virtual | real        virtual (default): time moves only while every task waits and only as the steps say
//   component ID                the task's component identifier, which keys its BAGs (default 1)
//   system-dir PATH             what GetSystemDir(0) gives (with a trailing '/')
//   file-dir PATH               the folder of ExFileOpen/ExFileCreate files
//   registration refuse         registrations fail (to see a module handle it)
//   trace-calls on              every runtime call also goes to the journal ("call ...")
//   writes all | changes | none which signal writes the journal keeps (default all; "changes" keeps a long run of
//                               tacts small: a write that leaves the signal as it was is not recorded)
//   env NAME VALUE              an environment variable for the module, set before it is loaded
//   env-path NAME PATH          the same with a path relative to this file
//   bag N "LAYOUT"              a configuration BAG of the task; rows follow, one per line, values separated by
//     VALUE, VALUE, ...         commas, up to "end". LAYOUT lists the record's fields: "u16 key, char[32] text";
//   end                         types are u8..u64, i8..i64, f32, f64, char[N], cp1251[N], bytes[N], pad[N]
//                               (RecordLayout.h). A BAG with no rows exists but is empty.
//   bag-file N SIZE PATH        a BAG whose records (SIZE bytes each) are the bytes of a file
//   archive-dir PATH            the folder of the modules' parameter files ($QOR_ARCHIVE_DIR, and the file-dir),
//                               created if missing
//   include PATH                the statements of another file (shared BAGs), as if written here
//
// Steps, in order:
//   load                        loads the module and calls LibWrap (done before the first other step anyway)
//   start                       runs the registered task's main until it first waits, ends or is stopped
//   at MS                       lets time run to MS milliseconds after the scenario began, waking the task at
//                               each of its time-outs on the way
//   advance MS                  lets time run MS milliseconds further
//   pause MS                    waits MS milliseconds of real time (sockets, threads of the module)
//   write D N WORD [time S[.FRACTION]] [quality Q]   a discrete write by the scenario, notified to subscribers
//   write A N VALUE [flags F]   an analog write (flags default 0x4000)
//   write C N VALUE [status S]  a counter write (status default 0x4000)
//   set ...                     the same forms as write, without notifying anyone
//   debug N CODE                the debug console: writes 0x4000 + CODE to discrete N, notified
//   calendar-back MS            the calendar (TimeGet) steps back MS milliseconds; the time axis runs on
//   burst                       writes up to "end" reach each subscriber as one list message per kind
//     write ...
//   end
//   post TYPE [FIELD VALUE]...  a message to the task's exchange; FIELDs: u8 u16 u32 i32 f32 VALUE, bytes "hex"
//   check D N WORD              the discrete's current word
//   check A N VALUE [flags F]   the analog's current value (and flags)
//   check C N VALUE [status S]
//   check task STATE            registered | waiting | running | ended
//   check file PATH [absent] [size N] [u32 OFFSET VALUE]...   a file (relative to the archive folder when one is
//                               set): absent, or its size and little-endian 32-bit words
//   expect prints-file PATH     the TracePrintf texts after the previous match, joined, equal the file byte for
//                               byte; the end of the journal becomes the new starting point
//   expect RECORD [at MS]       the journal holds RECORD after the previous match; the match becomes the new
//                               starting point, so consecutive expects check an order
//   expect no RECORD [at MS]    no such record from the starting point to the end
//   expect count N RECORD [at MS]   exactly N such records from the starting point to the end
//
// RECORDs (what the journal holds; TEXT is "exact" or contains "part"):
//   trace [LEVEL] TEXT [VALUE]  Trace(level, text, value); LEVEL a letter (S, W, F, E, ...)
//   print TEXT                  a TracePrintf line
//   write D N [WORD] | write A N [VALUE [flags F]] | write C N [VALUE [status S]]   a write by the module
//   fatal CODE [ARGUMENT]       ObjFatalError
//   watch CODE [VALUE]          WatchPointLog
//   libwrap RESULT              what LibWrap returned
//   register "NAME" | register unnamed | register-failed ["NAME"]
//   started                     ObjStartComplete
//   ended                       the task ended (returned, or was stopped by ObjFatalError)
//   message TYPE [result R]     a posted message was released (deleted or answered) with that result word
//   refused [D|A|C N]           a call with a number outside the signal space
//   bag-deleted N               BagRAMDeleteEx of BAG N
//   exec TEXT [STATUS]          SystemCommandExec: the command line
//   error TEXT                  the module misused the runtime (unknown handle, call outside its task, ...)
//   call TEXT                   a runtime call (with trace-calls on)
//
// kelmar-host prints the journal as it grows, one record per line after its time in milliseconds, in the words
// above, and exits 0 when every check held, 1 when a check failed, 2 when the scenario could not run.
#pragma once

#include "platform/kelmar/Journal.h"
#include "platform/kelmar/Runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmar {

struct Location {
    std::string file;
    int line = 0;
    std::string text; // the statement as written
};

// A signal write (or preset) by the scenario.
struct SignalWrite {
    SignalKind kind = SignalKind::Discret;
    uint32_t number = 0;
    uint32_t word = 0; // discrete word, analog flags, counter status
    double value = 0;
    bool hasTime = false;
    TTimeUs time{};
    uint32_t quality = 0;
};

// What an expect looks for in the journal.
struct Matcher {
    Record::Kind kind = Record::Kind::Trace;
    char level = 0; // 0: any
    bool hasText = false;
    bool contains = false;
    std::string text;
    bool named = true; // register: named or unnamed
    std::optional<uint32_t> a, b;
    bool hasSignal = false;
    SignalKind signal = SignalKind::Discret;
    uint32_t number = 0;
    std::optional<uint32_t> word;
    std::optional<double> value;
    std::optional<uint64_t> time;

    bool matches(const Record& record) const;
    std::string describe() const;
};

struct Step {
    enum class Kind {
        Load,
        Start,
        At,
        Advance,
        Pause,
        CalendarBack,
        Write,
        Set,
        Burst,
        Post,
        Expect,
        ExpectPrints,
        CheckSignal,
        CheckTask,
        CheckFile,
    };
    Kind kind = Kind::Load;
    Location where;
    uint64_t ms = 0;                 // At, Advance, Pause
    std::vector<SignalWrite> writes; // Write, Set (one), Burst (several)
    uint32_t type = 0;               // Post
    std::vector<uint8_t> body;       // Post
    Matcher matcher;                 // Expect
    enum class Mode { Next, None, Count } mode = Mode::Next;
    uint32_t count = 0;      // Expect count
    SignalWrite signal;      // CheckSignal: the expected state
    bool checkFlags = false; // CheckSignal of an analog: the flags too
    std::string state;       // CheckTask
    std::string path;        // ExpectPrints, CheckFile
    std::optional<uint64_t> fileSize;
    bool fileAbsent = false;
    std::vector<std::pair<uint32_t, uint32_t>> fileWords; // (offset, little-endian 32-bit value)
};

struct BagFixture {
    Location where;
    uint32_t bag = 0;
    uint32_t recordSize = 0;
    std::vector<uint8_t> bytes;
};

struct Scenario {
    std::string file;
    Options options;
    std::string module;     // as written
    std::string moduleBase; // the folder a module path is relative to
    std::optional<uint16_t> libraryId;
    std::vector<BagFixture> bags;
    std::string archiveDir; // the folder of the parameter files, created before the module loads
    std::vector<Step> steps;
};

// Parses a scenario file; nullopt with `error` ("file:line: why") when it is not a valid scenario.
std::optional<Scenario> parseScenarioFile(const std::string& path, std::string& error);
// The same for a text; `file` names it in messages and `folder` is where its paths start.
std::optional<Scenario> parseScenarioText(const std::string& text, const std::string& file, const std::string& folder,
                                          std::string& error);

} // namespace kelmar
