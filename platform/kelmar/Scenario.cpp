/*
 * Turns scenario text into a Scenario of options, BAG contents and steps, and decides whether a
 * journal record meets an expectation. Text is split into lines, each line into tokens, and the
 * first word picks the handler; setup statements must come before the first step. Blocks such as
 * bag and burst read on through the shared line index, and includes parse into the same Scenario.
 * Errors travel as ParseError, get their file and line in parseText, and come out of the two parse
 * functions as a text with an empty result.
 */
#include "platform/kelmar/Scenario.h"

#include "platform/kelmar/RecordLayout.h"

#include "platform/text/Numbers.h"
#include "platform/text/Text.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kelmar {

namespace {

// 16 MiB for each file, the included ones too.
constexpr size_t kMaxScenarioSize = size_t{16} << 20;
// The top file has depth 0, so includes may nest eight deep.
constexpr int kMaxIncludeDepth = 8;
// Seconds from 1970 to 1980: 3652 days, two of them leap days, times 86400.
constexpr uint64_t kUnixFrom1980 = 315532800;

// One piece of a line. The quoted flag keeps a text such as "end" from being read as a keyword or
// a number, and a quoted comma from being read as a separator.
struct Token {
    std::string text;
    bool quoted = false;
    bool comma = false;
};

struct ParseError {
    std::string message;
    int line = 0;        // a line inside a block, when not the statement's own
    bool placed = false; // the message names its file and line already
};

// Leaves the line at 0, which makes parseText use the line of the statement. Code inside a block
// throws ParseError itself to name a later line.
[[noreturn]] void fail(const std::string& message)
{
    throw ParseError{message};
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits a line into words, quoted texts and commas. A comma or a quote also ends a word, and #
// starts a comment except inside quotes: 5,"a#b" # note gives the word 5, a comma and the text
// a#b.
std::vector<Token> tokenize(const std::string& line)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank, so files with Windows line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == ',') {
            tokens.push_back(Token{",", false, true});
            ++i;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q != '\\') {
                    t.text += q;
                    continue;
                }
                // A backslash as the last character leaves the text open, which is reported below.
                if (i >= line.size())
                    break;
                char e = line[i++];
                switch (e) {
                case 'n':
                    t.text += '\n';
                    break;
                case 'r':
                    t.text += '\r';
                    break;
                case 't':
                    t.text += '\t';
                    break;
                case '\\':
                case '"':
                    t.text += e;
                    break;
                case 'x': {
                    // Both positions are checked against the end of the line first. Exactly two
                    // digits are taken, so \x41B gives 4 * 16 + 1 = 65, the letter A, followed by
                    // a plain B.
                    int high = i < line.size() ? hexDigit(line[i]) : -1;
                    int low = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
                    if (high < 0 || low < 0)
                        fail("\\x needs two hex digits");
                    t.text += static_cast<char>(high * 16 + low);
                    i += 2;
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + e);
                }
            }
            if (!closed)
                fail("a text is not closed with \"");
            tokens.push_back(std::move(t));
        } else {
            Token t;
            // The word stops at the characters that the branches above handle. The first character
            // is none of them, so each pass takes at least one and the outer loop moves on.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ',' &&
                   line[i] != '"' && line[i] != '#')
                t.text += line[i++];
            tokens.push_back(std::move(t));
        }
    }
    return tokens;
}

// Reads a whole number from 0 to max. A quoted number is refused, and what names the value in the
// error.
uint64_t unsignedOf(const Token& t, uint64_t max, const char* what)
{
    auto n = t.quoted ? std::nullopt : parseInteger(t.text);
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one.
    if (!n || *n < 0 || static_cast<uint64_t>(*n) > max)
        fail(std::string(what) + " must be a number up to " + std::to_string(max) + ", not \"" + t.text + "\"");
    return static_cast<uint64_t>(*n);
}

uint32_t u32Of(const Token& t, const char* what)
{
    return static_cast<uint32_t>(unsignedOf(t, UINT32_MAX, what));
}

double doubleOf(const Token& t, const char* what)
{
    if (!t.quoted) {
        // Whole numbers are tried first, so the notations that parseInteger knows work here too.
        if (auto n = parseInteger(t.text))
            return static_cast<double>(*n);
        if (auto d = platform::text::parseDouble(t.text))
            return *d;
    }
    fail(std::string(what) + " must be a number, not \"" + t.text + "\"");
}

SignalKind kindOf(const Token& t)
{
    if (t.text == "D")
        return SignalKind::Discret;
    if (t.text == "A")
        return SignalKind::Analog;
    if (t.text == "C")
        return SignalKind::Counter;
    fail("a signal is D, A or C, not \"" + t.text + "\"");
}

// "1262304000.25" -> 1262304000 s, 250000 us
TTimeUs timeOf(const Token& t)
{
    size_t dot = t.text.find('.');
    TTimeUs result{};
    // Without a dot, substr takes the whole text, so plain seconds need no case of their own.
    result.s = u32Of(Token{t.text.substr(0, dot)}, "a time's seconds");
    if (dot != std::string::npos) {
        std::string fraction = t.text.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 6 || fraction.find_first_not_of("0123456789") != std::string::npos)
            fail("a time's fraction has up to 6 digits, not \"" + fraction + "\"");
        // The digits are a fraction, so they are filled up on the right: 25 becomes 250000 us and
        // not 25.
        fraction.resize(6, '0');
        result.us = static_cast<uint32_t>(std::stoul(fraction));
    }
    return result;
}

// Gives microseconds since the start of 1980. For 1980-01-02 00:00:01.250 that is 86401 seconds
// and 250 ms, so 86,401,250,000.
uint64_t calendarOf(const Token& date, const Token& time)
{
    int year, month, day, hour, minute, second;
    unsigned ms = 0;
    char extra;
    // The last %c catches text after the day: a count of exactly 3 means the date ended there.
    if (std::sscanf(date.text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &extra) != 3)
        fail("a date is written YYYY-MM-DD, not \"" + date.text + "\"");
    // Three fields are a time without milliseconds, four a time with them; a fifth means that text
    // follows the milliseconds.
    int fields = std::sscanf(time.text.c_str(), "%2d:%2d:%2d.%3u%c", &hour, &minute, &second, &ms, &extra);
    if (fields != 3 && fields != 4)
        fail("a time of day is written HH:MM:SS[.mmm], not \"" + time.text + "\"");
    struct tm t {};
    // The C library counts years from 1900 and months from 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
#ifdef _WIN32
    time_t unixSeconds = ::_mkgmtime(&t);
#else
    // Reads the fields as UTC, so the result does not depend on the time zone of the machine.
    time_t unixSeconds = ::timegm(&t);
#endif
    if (year < 1980 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        ms > 999 || static_cast<uint64_t>(unixSeconds) < kUnixFrom1980)
        fail("the calendar starts in 1980 at the earliest and must be a valid date");
    return (static_cast<uint64_t>(unixSeconds) - kUnixFrom1980) * 1000000 + uint64_t{ms} * 1000;
}

// Fills one Scenario over the top file and its includes. The line index goes by reference to the
// handlers, so a block can use up its own lines and parsing goes on after its end.
class Parser {
public:
    explicit Parser(Scenario& scenario) : m_scenario(scenario) {}

    void parseText(const std::string& text, const std::string& file, const std::string& folder, int depth)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        // The lines are read in advance because a block statement has to look past its own line.
        std::vector<std::string> lines;
        while (std::getline(in, line))
            lines.push_back(line);
        for (size_t i = 0; i < lines.size(); ++i) {
            number = static_cast<int>(i) + 1;
            Location where{file, number, platform::text::trim(lines[i])};
            try {
                auto tokens = tokenize(lines[i]);
                if (tokens.empty())
                    continue;
                // The index may come back larger: after a block it stands on the end line, and the
                // loop then steps over that.
                statement(tokens, where, folder, depth, lines, i);
            } catch (const ParseError& e) {
                // An error from an included file already names its place and goes up unchanged, so
                // the outer include line does not replace it.
                if (e.placed)
                    throw;
                // A line set inside a block wins over the line on which the block began.
                throw ParseError{file + ":" + std::to_string(e.line ? e.line : number) + ": " + e.message, 0, true};
            }
        }
    }

private:
    // Relative paths count from the folder of the file that names them: cfg and a.txt give
    // cfg/a.txt. An absolute or empty path stays as it is.
    static std::string joinPath(const std::string& folder, const std::string& path)
    {
        if (path.empty() || path[0] == '/' || folder.empty())
            return path;
        return folder + "/" + path;
    }

    static std::string folderOf(const std::string& path)
    {
        size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }

    // Guards the statements that describe the whole run. As includes share the Scenario, a step in
    // one file also closes the setup for the files around it.
    void setup(const Location& where)
    {
        if (!m_scenario.steps.empty())
            fail("\"" + where.text + "\" belongs before the first step");
    }

    // The count n includes the statement's own word, so arity(t, 3) asks for two values.
    static void arity(const std::vector<Token>& t, size_t n)
    {
        if (t.size() != n)
            fail("\"" + t[0].text + "\" takes " + std::to_string(n - 1) + " value" + (n == 2 ? "" : "s"));
    }

    // Handles setup statements and includes here and leaves any other word to step. The order of
    // the checks in a branch decides which error a bad line shows.
    void statement(const std::vector<Token>& t, const Location& where, const std::string& folder, int depth,
                   const std::vector<std::string>& lines, size_t& index)
    {
        const std::string& word = t[0].text;
        Options& o = m_scenario.options;
        if (t[0].quoted || t[0].comma)
            fail("a statement begins with a word");
        if (word == "module") {
            setup(where);
            arity(t, 2);
            m_scenario.module = t[1].text;
            // The module's name is kept as written, next to the folder of the file that gave it.
            m_scenario.moduleBase = folder;
        } else if (word == "interface") {
            setup(where);
            arity(t, 2);
            o.interfaceVersion = u32Of(t[1], "the interface version");
        } else if (word == "library-id") {
            setup(where);
            arity(t, 2);
            m_scenario.libraryId = static_cast<uint16_t>(unsignedOf(t[1], 0xFFFF, "the library identifier"));
        } else if (word == "signals") {
            setup(where);
            arity(t, 4);
            o.discretCount = u32Of(t[1], "the discrete count");
            o.analogCount = u32Of(t[2], "the analog count");
            o.counterCount = u32Of(t[3], "the counter count");
            // The sum is taken in 64 bits, since three 32-bit counts could wrap round and pass.
            if (uint64_t{o.discretCount} + o.analogCount + o.counterCount > 50'000'000)
                fail("the signal space is limited to 50 million signals");
        } else if (word == "setting") {
            setup(where);
            arity(t, 3);
            // A setting given twice keeps the later value.
            o.settings[u32Of(t[1], "the setting")] = static_cast<uint16_t>(unsignedOf(t[2], 0xFFFF, "its value"));
        } else if (word == "calendar") {
            setup(where);
            arity(t, 3);
            o.calendarStartUs = calendarOf(t[1], t[2]);
        } else if (word == "axis") {
            setup(where);
            arity(t, 2);
            o.axisStart = u32Of(t[1], "the time axis");
        } else if (word == "clock") {
            setup(where);
            arity(t, 2);
            if (t[1].text != "virtual" && t[1].text != "real")
                fail("the clock is virtual or real");
            o.realClock = t[1].text == "real";
        } else if (word == "component") {
            setup(where);
            arity(t, 2);
            o.component = u32Of(t[1], "the component identifier");
        } else if (word == "system-dir") {
            setup(where);
            arity(t, 2);
            o.systemDir = joinPath(folder, t[1].text);
        } else if (word == "file-dir") {
            setup(where);
            arity(t, 2);
            o.fileDir = joinPath(folder, t[1].text);
        } else if (word == "registration") {
            setup(where);
            arity(t, 2);
            if (t[1].text != "refuse")
                fail("registration takes \"refuse\"");
            o.refuseRegistration = true;
        } else if (word == "writes") {
            setup(where);
            arity(t, 2);
            if (t[1].text == "all")
                o.writes = Options::Writes::All;
            else if (t[1].text == "changes")
                o.writes = Options::Writes::Changes;
            else if (t[1].text == "none")
                o.writes = Options::Writes::None;
            else
                fail("writes takes all, changes or none");
        } else if (word == "env" || word == "env-path") {
            setup(where);
            arity(t, 3);
            if (t[1].quoted || t[1].text.empty() || t[1].text.find('=') != std::string::npos)
                fail("an environment variable's name is a word without '='");
            // env keeps the value as written; env-path reads it as a path from this file's folder.
            o.environment[t[1].text] = word == "env" ? t[2].text : joinPath(folder, t[2].text);
        } else if (word == "trace-calls") {
            setup(where);
            arity(t, 2);
            o.logCalls = t[1].text == "on";
        } else if (word == "bag") {
            setup(where);
            bag(t, where, lines, index);
        } else if (word == "bag-file") {
            setup(where);
            bagFile(t, where, folder);
        } else if (word == "archive-dir") {
            setup(where);
            arity(t, 2);
            // One statement sets the environment variable, the base folder for check file and the
            // runtime's file folder. A file-dir further down replaces only the last of these.
            o.environment["QOR_ARCHIVE_DIR"] = joinPath(folder, t[1].text);
            m_scenario.archiveDir = o.environment["QOR_ARCHIVE_DIR"];
            // Where the runtime keeps the modules' numbered files (on Windows, the parameter files): the same folder.
            o.fileDir = m_scenario.archiveDir;
        } else if (word == "include") {
            arity(t, 2);
            // The limit also ends a file that includes itself. An include has no setup check, so
            // it may stand among the steps.
            if (depth >= kMaxIncludeDepth)
                fail("includes nest too deep");
            std::string path = joinPath(folder, t[1].text);
            std::string text;
            if (!readText(path, text))
                fail("cannot read " + path);
            parseText(text, path, folderOf(path), depth + 1);
        } else {
            // Steps that name files resolve them against this folder. It is set before each step,
            // so it is right again after an include has changed it.
            m_folder = folder;
            step(t, where, lines, index);
        }
    }

    // Records as raw bytes, the way a previous run or another writer left them in a file.
    void bagFile(const std::vector<Token>& t, const Location& where, const std::string& folder)
    {
        arity(t, 4);
        BagFixture fixture;
        fixture.where = where;
        fixture.bag = u32Of(t[1], "the BAG number");
        fixture.recordSize = u32Of(t[2], "the record size");
        // Checked here because the size divides the length of the file below.
        if (fixture.recordSize == 0)
            fail("a record has at least one byte");
        // Layout and file BAGs share one list, so a number may be used only once across both
        // forms.
        for (const auto& other : m_scenario.bags)
            if (other.bag == fixture.bag)
                fail("BAG " + std::to_string(fixture.bag) + " is given twice (first at " + other.where.file + ":" +
                     std::to_string(other.where.line) + ")");
        const std::string path = joinPath(folder, t[3].text);
        std::string bytes;
        if (!readText(path, bytes))
            fail("cannot read " + path);
        // With records of 32 bytes, a file of 96 holds three; one of 100 leaves 4 over and fails.
        // An empty file is accepted and gives no records.
        if (bytes.size() % fixture.recordSize != 0)
            fail(path + " does not hold whole records of " + std::to_string(fixture.recordSize) + " bytes");
        fixture.bytes.assign(bytes.begin(), bytes.end());
        m_scenario.bags.push_back(std::move(fixture));
    }

    // Reads a BAG as a layout and rows of values up to a line that says end. Each row is packed by
    // the layout into one record.
    void bag(const std::vector<Token>& t, const Location& where, const std::vector<std::string>& lines, size_t& index)
    {
        if (t.size() != 3 || !t[2].quoted)
            fail("bag takes a number and a quoted layout: bag 10 \"u16 key, char[32] text\"");
        BagFixture fixture;
        fixture.where = where;
        fixture.bag = u32Of(t[1], "the BAG number");
        std::string error;
        auto layout = RecordLayout::parse(t[2].text, error);
        if (!layout)
            fail(error);
        fixture.recordSize = layout->size();
        for (const auto& other : m_scenario.bags)
            if (other.bag == fixture.bag)
                fail("BAG " + std::to_string(fixture.bag) + " is given twice (first at " + other.where.file + ":" +
                     std::to_string(other.where.line) + ")");
        // The index starts on the bag line itself, so it is moved on first.
        for (++index; index < lines.size(); ++index) {
            auto row = tokenize(lines[index]);
            if (row.empty())
                continue;
            // Only a lone unquoted word closes the block; a row with the text "end" in quotes is
            // data.
            if (row.size() == 1 && !row[0].quoted && row[0].text == "end") {
                m_scenario.bags.push_back(std::move(fixture));
                return;
            }
            std::vector<FieldValue> values;
            // Values and commas must alternate. In the row 5, "on" the flag goes false after 5,
            // true at the comma and false again after the text.
            bool expectValue = true;
            for (const auto& token : row) {
                if (token.comma) {
                    // Index counts from 0, so the row's line number is one more. Without it the
                    // error would point at the bag line.
                    if (expectValue)
                        throw ParseError{"a value is missing before ','", static_cast<int>(index) + 1};
                    expectValue = true;
                    continue;
                }
                if (!expectValue)
                    throw ParseError{"values are separated by commas", static_cast<int>(index) + 1};
                values.push_back(FieldValue{token.text, token.quoted});
                expectValue = false;
            }
            std::vector<uint8_t> record;
            if (!layout->pack(values, record, error))
                throw ParseError{error, static_cast<int>(index) + 1};
            // Records lie end to end without a separator; recordSize alone tells where each
            // begins.
            fixture.bytes.insert(fixture.bytes.end(), record.begin(), record.end());
        }
        fail("the BAG has no \"end\"");
    }

    // Reads a signal, its number, its value and options from token i on. Write, set, the rows of a
    // burst and check signal all use it, so a new option appears in all of them.
    static SignalWrite signalWrite(const std::vector<Token>& t, size_t i)
    {
        if (t.size() < i + 3)
            fail("write takes a signal, a number and a value: write D 5 0x4001");
        SignalWrite w;
        w.kind = kindOf(t[i]);
        w.number = u32Of(t[i + 1], "the signal number");
        if (w.kind == SignalKind::Discret)
            w.word = static_cast<uint32_t>(unsignedOf(t[i + 2], 0xFFFF, "a discrete word"));
        else {
            w.value = doubleOf(t[i + 2], "the value");
            // An analog or counter has its number in value and its flags in word, which is 0x4000
            // unless flags or status says otherwise.
            w.word = 0x4000;
        }
        // Options come in pairs of name and value. Which names are allowed depends on the kind:
        // time and quality for a discrete, flags for an analog, status for a counter.
        for (size_t k = i + 3; k < t.size(); k += 2) {
            if (k + 1 >= t.size())
                fail("\"" + t[k].text + "\" needs a value");
            const std::string& option = t[k].text;
            if (w.kind == SignalKind::Discret && option == "time") {
                w.time = timeOf(t[k + 1]);
                w.hasTime = true;
            } else if (w.kind == SignalKind::Discret && option == "quality") {
                w.quality = u32Of(t[k + 1], "the quality");
            } else if ((w.kind == SignalKind::Analog && option == "flags") ||
                       (w.kind == SignalKind::Counter && option == "status")) {
                w.word = static_cast<uint32_t>(unsignedOf(t[k + 1], 0xFFFF, option.c_str()));
            } else {
                fail("unknown option \"" + option + "\" for a " + std::string(1, signalLetter(w.kind)) + " write");
            }
        }
        return w;
    }

    // TEXT: "exact" | contains "part"; advances i.
    static void textSpec(const std::vector<Token>& t, size_t& i, Matcher& m, bool required)
    {
        // The word counts only when unquoted, so a text that reads "contains" can still be matched
        // exactly.
        if (i < t.size() && !t[i].quoted && t[i].text == "contains") {
            if (i + 1 >= t.size() || !t[i + 1].quoted)
                fail("contains takes a quoted text");
            m.hasText = m.contains = true;
            m.text = t[i + 1].text;
            i += 2;
        } else if (i < t.size() && t[i].quoted) {
            m.hasText = true;
            m.text = t[i].text;
            ++i;
        } else if (required) {
            fail("a quoted text (or contains \"part\") is needed");
        }
    }

    // Builds the matcher for one expected record. The tokens are taken by value because a trailing
    // time is cut off them. A field left out stays unset and later matches anything.
    static Matcher matcher(std::vector<Token> t, size_t i)
    {
        Matcher m;
        // The time is taken from the end first, so optional fields do not run into it: in trace
        // "ready" at 1500 the time is 1500 and the text is all that remains.
        if (t.size() >= i + 2 && !t[t.size() - 2].quoted && t[t.size() - 2].text == "at") {
            m.time = unsignedOf(t.back(), UINT64_MAX / 1000, "the time");
            t.resize(t.size() - 2);
        }
        if (i >= t.size())
            fail("expect needs a record: trace, print, write, fatal, watch, ...");
        const std::string what = t[i++].text;
        using K = Record::Kind;
        auto optionalU32 = [&](std::optional<uint32_t>& field, const char* name) {
            if (i < t.size())
                field = u32Of(t[i++], name);
        };
        if (what == "trace") {
            m.kind = K::Trace;
            // A single unquoted character is the trace level. A text of one character has to be
            // quoted.
            if (i < t.size() && !t[i].quoted && t[i].text.size() == 1) {
                m.level = t[i].text[0];
                ++i;
            }
            textSpec(t, i, m, true);
            optionalU32(m.a, "the traced value");
        } else if (what == "print") {
            m.kind = K::Print;
            textSpec(t, i, m, true);
        } else if (what == "write") {
            m.kind = K::Write;
            if (i + 2 > t.size())
                fail("expect write takes a signal and a number: write D 5 [0x4001]");
            m.hasSignal = true;
            m.signal = kindOf(t[i++]);
            m.number = u32Of(t[i++], "the signal number");
            // The value is optional, but flags or status can follow only after a value, since the
            // next token is read as one.
            if (i < t.size()) {
                if (m.signal == SignalKind::Discret)
                    m.word = static_cast<uint32_t>(unsignedOf(t[i++], 0xFFFF, "a discrete word"));
                else
                    m.value = doubleOf(t[i++], "the value");
            }
            if (i + 1 < t.size() && ((m.signal == SignalKind::Analog && t[i].text == "flags") ||
                                     (m.signal == SignalKind::Counter && t[i].text == "status"))) {
                m.word = static_cast<uint32_t>(unsignedOf(t[i + 1], 0xFFFF, "the flags"));
                i += 2;
            }
        } else if (what == "fatal" || what == "watch") {
            m.kind = what == "fatal" ? K::Fatal : K::Watch;
            if (i >= t.size())
                fail(what + " takes a code");
            m.a = u32Of(t[i++], "the code");
            optionalU32(m.b, "the argument");
        } else if (what == "libwrap") {
            m.kind = K::LibWrap;
            if (i >= t.size())
                fail("libwrap takes the result");
            m.a = u32Of(t[i++], "the result");
        } else if (what == "register" || what == "register-failed") {
            m.kind = what == "register" ? K::Register : K::RegisterFailed;
            if (i < t.size() && !t[i].quoted && t[i].text == "unnamed") {
                m.named = false;
                ++i;
            } else {
                // A successful registration must be expected by name, or as unnamed; for a failed
                // one the name may be left out.
                textSpec(t, i, m, what == "register");
            }
        } else if (what == "started") {
            m.kind = K::Started;
        } else if (what == "ended") {
            m.kind = K::Ended;
        } else if (what == "message") {
            m.kind = K::Message;
            if (i >= t.size())
                fail("message takes a type");
            m.a = u32Of(t[i++], "the message type");
            if (i + 1 < t.size() && t[i].text == "result") {
                m.b = u32Of(t[i + 1], "the result");
                i += 2;
            }
        } else if (what == "refused") {
            m.kind = K::Refused;
            // Signal and number go together or not at all. A single token left here is reported as
            // unexpected below.
            if (i + 1 < t.size()) {
                m.hasSignal = true;
                m.signal = kindOf(t[i++]);
                m.number = u32Of(t[i++], "the signal number");
            }
        } else if (what == "bag-deleted") {
            m.kind = K::BagDeleted;
            if (i >= t.size())
                fail("bag-deleted takes a BAG number");
            m.a = u32Of(t[i++], "the BAG number");
        } else if (what == "exec") {
            m.kind = K::Exec;
            textSpec(t, i, m, true);
            optionalU32(m.a, "the status");
        } else if (what == "error" || what == "call") {
            m.kind = what == "error" ? K::Error : K::Call;
            textSpec(t, i, m, true);
        } else {
            fail("unknown record \"" + what + "\"");
        }
        // Leftover tokens are an error, so a misspelt option cannot quietly make the expectation
        // wider.
        if (i != t.size())
            fail("unexpected \"" + t[i].text + "\"");
        return m;
    }

    // check file PATH [size N] [u32 OFFSET VALUE]... (PATH relative to the archive folder when one is set)
    void checkFile(const std::vector<Token>& t, Step& s)
    {
        if (t.size() < 3)
            fail("check file takes a path");
        s.kind = Step::Kind::CheckFile;
        const std::string base = m_scenario.archiveDir.empty() ? m_folder : m_scenario.archiveDir;
        s.path = joinPath(base, t[2].text);
        // Each option moves i by its own length. One whose values are missing falls through to the
        // error at the end.
        for (size_t i = 3; i < t.size();) {
            if (t[i].text == "size" && i + 1 < t.size()) {
                s.fileSize = unsignedOf(t[i + 1], UINT64_MAX, "the size");
                i += 2;
            } else if (t[i].text == "absent") {
                s.fileAbsent = true;
                ++i;
            } else if (t[i].text == "u32" && i + 2 < t.size()) {
                // Several u32 checks may be given, and they are kept in the order written.
                s.fileWords.emplace_back(u32Of(t[i + 1], "the offset"), u32Of(t[i + 2], "the value"));
                i += 3;
            } else {
                fail("unexpected \"" + t[i].text + "\"");
            }
        }
    }

    // Builds one step and adds it at the bottom. Burst and prints-file add theirs themselves and
    // return early, so anything done to every step must be done there too.
    void step(const std::vector<Token>& t, const Location& where, const std::vector<std::string>& lines, size_t& index)
    {
        Step s;
        s.where = where;
        const std::string& word = t[0].text;
        if (word == "load" || word == "start") {
            arity(t, 1);
            s.kind = word == "load" ? Step::Kind::Load : Step::Kind::Start;
        } else if (word == "at" || word == "advance" || word == "pause") {
            arity(t, 2);
            s.kind = word == "at" ? Step::Kind::At : word == "advance" ? Step::Kind::Advance : Step::Kind::Pause;
            // The limit leaves room to turn the milliseconds into microseconds in 64 bits.
            s.ms = unsignedOf(t[1], UINT64_MAX / 1000, "the milliseconds");
        } else if (word == "write" || word == "set") {
            s.kind = word == "write" ? Step::Kind::Write : Step::Kind::Set;
            s.writes.push_back(signalWrite(t, 1));
        } else if (word == "debug") {
            // The engineer's console: a command code written, defined, to a signal's debug input.
            arity(t, 3);
            s.kind = Step::Kind::Write;
            SignalWrite w;
            w.number = u32Of(t[1], "the debug input");
            // The code may use the low 14 bits only, so it cannot touch the bit added here: code 5
            // gives the word 0x4005.
            w.word = 0x4000u | static_cast<uint32_t>(unsignedOf(t[2], 0x3FFF, "the command code"));
            s.writes.push_back(w);
        } else if (word == "calendar-back") {
            arity(t, 2);
            s.kind = Step::Kind::CalendarBack;
            s.ms = unsignedOf(t[1], UINT64_MAX / 1000, "the milliseconds");
        } else if (word == "burst") {
            arity(t, 1);
            s.kind = Step::Kind::Burst;
            // As with a bag, the index runs on to the end line. The step is added only there, so
            // an unclosed burst leaves none behind.
            for (++index; index < lines.size(); ++index) {
                auto inner = tokenize(lines[index]);
                if (inner.empty())
                    continue;
                if (inner.size() == 1 && inner[0].text == "end") {
                    m_scenario.steps.push_back(std::move(s));
                    return;
                }
                if (inner[0].text != "write")
                    throw ParseError{"a burst holds only writes", static_cast<int>(index) + 1};
                try {
                    s.writes.push_back(signalWrite(inner, 1));
                } catch (const ParseError& e) {
                    // The line of the row is put in here, as the error from signalWrite has none
                    // and would be shown at the burst line.
                    throw ParseError{e.message, static_cast<int>(index) + 1};
                }
            }
            fail("the burst has no \"end\"");
        } else if (word == "post") {
            s.kind = Step::Kind::Post;
            if (t.size() < 2)
                fail("post takes a message type");
            s.type = u32Of(t[1], "the message type");
            std::string layoutText;
            std::vector<FieldValue> values;
            // Fields come as pairs of type and value. The types are joined into a layout text and
            // the values collected beside it: u16 3 u32 9 gives the layout "u16, u32" and two
            // values.
            for (size_t k = 2; k < t.size(); k += 2) {
                if (k + 1 >= t.size())
                    fail("a field of the body needs a value");
                std::string type = t[k].text;
                // The length comes from the value, two characters for each byte and rounded up:
                // six characters give (6 + 1) / 2 = 3, so bytes[3].
                if (type == "bytes")
                    type = "bytes[" + std::to_string((t[k + 1].text.size() + 1) / 2) + "]";
                layoutText += (layoutText.empty() ? "" : ", ") + type;
                values.push_back(FieldValue{t[k + 1].text, t[k + 1].quoted});
            }
            // A post without fields skips the layout and has an empty body.
            if (!layoutText.empty()) {
                std::string error;
                auto layout = RecordLayout::parse(layoutText, error);
                if (!layout || !layout->pack(values, s.body, error))
                    fail(error);
            }
        } else if (word == "check") {
            if (t.size() >= 2 && t[1].text == "file") {
                checkFile(t, s);
            } else if (t.size() >= 2 && t[1].text == "task") {
                arity(t, 3);
                s.kind = Step::Kind::CheckTask;
                s.state = t[2].text;
                if (s.state != "registered" && s.state != "waiting" && s.state != "running" && s.state != "ended")
                    fail("a task is registered, waiting, running or ended");
            } else {
                s.kind = Step::Kind::CheckSignal;
                s.signal = signalWrite(t, 1);
                // The word, signal, number and value make four tokens. More than that means an
                // option was given: check A 3 1.5 compares no flags, and with flags 0x4000 behind
                // it there are six tokens and it does.
                s.checkFlags = t.size() > 4;
            }
        } else if (word == "expect") {
            s.kind = Step::Kind::Expect;
            size_t i = 1;
            // Handled before the matcher, which knows no record of that name.
            if (t.size() == 3 && t[1].text == "prints-file") {
                s.kind = Step::Kind::ExpectPrints;
                s.path = joinPath(m_folder, t[2].text);
                m_scenario.steps.push_back(std::move(s));
                return;
            }
            // The words no and count N stand before the record and only set how matches are
            // judged; i moves past them so that matcher begins at the record's name.
            if (i < t.size() && t[i].text == "no") {
                s.mode = Step::Mode::None;
                ++i;
            } else if (i + 1 < t.size() && t[i].text == "count") {
                s.mode = Step::Mode::Count;
                s.count = u32Of(t[i + 1], "the count");
                i += 2;
            }
            s.matcher = matcher(t, i);
        } else if (word == "end") {
            // Bag and burst take their own end line, so one that arrives here has no block.
            fail("\"end\" without a bag or burst");
        } else {
            fail("unknown statement \"" + word + "\"");
        }
        m_scenario.steps.push_back(std::move(s));
    }

public:
    // Reads a whole file, or returns false when it cannot be opened or read or is over the limit.
    // It is opened at its end so that the position gives the size, which is checked before memory
    // is taken. Binary mode keeps that size equal to the bytes read.
    static bool readText(const std::string& path, std::string& text)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in)
            return false;
        auto size = static_cast<size_t>(in.tellg());
        if (size > kMaxScenarioSize)
            return false;
        text.resize(size);
        in.seekg(0);
        return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(size)));
    }

private:
    Scenario& m_scenario;
    std::string m_folder; // the folder of the file whose step is being read
};

} // namespace

// True when each condition that was set agrees with the record. Unset fields are passed over, so a
// matcher with only a kind accepts any record of that kind, apart from the rules for registrations
// and writes.
bool Matcher::matches(const Record& r) const
{
    if (r.kind != kind)
        return false;
    if (time && r.time != *time)
        return false;
    // A level of zero means that none was asked for.
    if (level && r.level != level)
        return false;
    if (hasText && (contains ? r.text.find(text) == std::string::npos : r.text != text))
        return false;
    // Named and unnamed registrations never match each other, even when no text was given.
    if ((kind == Record::Kind::Register || kind == Record::Kind::RegisterFailed) && r.named != named)
        return false;
    if (hasSignal && (!r.hasNumber || r.signal != signal || r.number != number))
        return false;
    if (kind == Record::Kind::Write) {
        // Both labels of the scenario's own writes begin with this word. They are left out, so an
        // expectation cannot be met by the write the scenario made itself.
        if (r.writer.rfind("scenario", 0) == 0)
            return false;
        if (word && r.word != *word)
            return false;
        // The tolerance grows with the expected value but never falls below a millionth: 2000
        // allows 0.002, and 0.1 allows 0.000001.
        if (value && std::fabs(r.value - *value) > 1e-6 * std::max(1.0, std::fabs(*value)))
            return false;
        // A write is settled here, so a and b play no part in it.
        return true;
    }
    if (a && r.a != *a)
        return false;
    if (b && r.b != *b)
        return false;
    return true;
}

// Fills a Record from the matcher and has the journal's own function describe it, so expectation
// and record read alike. An unset level or text shows as a star; unset numbers show as 0.
std::string Matcher::describe() const
{
    Record r;
    r.kind = kind;
    r.level = level ? level : '*';
    r.text = hasText ? (contains ? "..." + text + "..." : text) : "*";
    r.named = named;
    r.a = a.value_or(0);
    r.b = b.value_or(0);
    r.signal = signal;
    r.number = number;
    r.hasNumber = hasSignal;
    r.word = word.value_or(0);
    r.value = value.value_or(0);
    r.writer = "the module";
    std::string text = kelmar::describe(r);
    if (time)
        text += " at " + std::to_string(*time);
    return text;
}

// Parses text already in memory. The file name serves for error messages and locations, and
// relative paths start from folder. On an error the half-built scenario is dropped and error holds
// the text with its place.
std::optional<Scenario> parseScenarioText(const std::string& text, const std::string& file, const std::string& folder,
                                          std::string& error)
{
    Scenario scenario;
    scenario.file = file;
    try {
        Parser(scenario).parseText(text, file, folder, 0);
    } catch (const ParseError& e) {
        error = e.message;
        return std::nullopt;
    }
    return scenario;
}

std::optional<Scenario> parseScenarioFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!Parser::readText(path, text)) {
        error = "cannot read the scenario " + path;
        return std::nullopt;
    }
    // Relative paths in the file start from its own folder, or from the current one when the path
    // has no slash.
    size_t slash = path.find_last_of('/');
    return parseScenarioText(text, path, slash == std::string::npos ? std::string(".") : path.substr(0, slash), error);
}

} // namespace kelmar
