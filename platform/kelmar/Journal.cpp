/*
 * Stores records in order of arrival behind one mutex and renders single records as text.
 * formatLine puts the time before what describe returns; describe picks the wording by kind and
 * leaves signal values, hex words and quoting to the small helpers. The formatting functions touch
 * no journal state, so they need no lock and can be called from a sink.
 */
#include "platform/kelmar/Journal.h"

#include <cstdio>

namespace kelmar {

char signalLetter(SignalKind kind)
{
    switch (kind) {
    case SignalKind::Discret:
        return 'D';
    case SignalKind::Analog:
        return 'A';
    case SignalKind::Counter:
        return 'C';
    }
    return '?';
}

namespace {

// `digits` is a minimum width: 0x12345 with 4 digits is printed whole, not cut.
std::string hex(uint32_t value, int digits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

std::string number(double value)
{
    char buffer[32];
    // Nine significant digits are enough to get a 32-bit float back exactly; 0.1f shows as
    // 0.100000001.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// An analog 12 with value 3.5 and word 0x4000 becomes "A 12 3.5 flags 0x4000".
std::string signalText(const Record& r)
{
    std::string text = std::string(1, signalLetter(r.signal)) + " " + std::to_string(r.number);
    switch (r.signal) {
    case SignalKind::Discret:
        return text + " " + hex(r.word, 4);
    case SignalKind::Analog:
        return text + " " + number(r.value) + " flags " + hex(r.word, 4);
    case SignalKind::Counter:
        return text + " " + number(r.value) + " status " + hex(r.word, 4);
    }
    return text;
}

} // namespace

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because a signed char would make the bytes of non-ASCII text negative and the test
    // for control characters below would escape them.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The fields a to d, text and detail mean something different for each kind, so a new kind needs
// its own case here, or it prints as "?".
std::string describe(const Record& r)
{
    using K = Record::Kind;
    switch (r.kind) {
    case K::Load:
        return "load " + r.text + " LibID=" + hex(r.a, 4) + " version=" + hex(r.b, 4) + " kind=" + std::to_string(r.c) +
               (r.d ? " interface=" + hex(r.d, 8) : std::string(" (no module record section)"));
    case K::Trace:
        // A zero level is shown as '?', which keeps a NUL byte out of the line.
        return std::string("trace ") + (r.level ? r.level : '?') + " " + quoted(r.text) + " " + hex(r.a, 8);
    case K::Print:
        return "print " + quoted(r.text);
    case K::Write:
        return "write " + signalText(r) + " by " + r.writer;
    case K::Fatal:
        return "fatal " + std::to_string(r.a) + " " + std::to_string(r.b);
    case K::Watch:
        return "watch " + std::to_string(r.a) + " " + std::to_string(r.b);
    case K::LibWrap:
        // Stored unsigned but printed signed: 0xFFFFFFFF reads as -1.
        return "libwrap " + std::to_string(static_cast<int32_t>(r.a));
    case K::Register:
        return r.named ? "register " + quoted(r.text) : std::string("register unnamed");
    case K::RegisterFailed:
        return "register-failed " + (r.named ? quoted(r.text) : std::string("unnamed")) + ": " + r.detail;
    case K::Started:
        return "started " + r.text;
    case K::Ended:
        return "ended " + r.text + ": " + r.detail;
    case K::Message:
        return "message " + std::to_string(r.a) + " result " + hex(r.b, 4) + " " + r.detail;
    case K::Refused:
        // The signal and the reason are each optional: "DiscretRead" refused for discrete 5000
        // without a detail gives "refused DiscretRead D 5000".
        return "refused " + r.text +
               (r.hasNumber ? std::string(" ") + signalLetter(r.signal) + " " + std::to_string(r.number)
                            : std::string()) +
               (r.detail.empty() ? "" : ": " + r.detail);
    case K::Exec:
        return "exec " + r.text + " -> " + std::to_string(static_cast<int32_t>(r.a));
    case K::BagDeleted:
        return "bag-deleted " + std::to_string(r.a) + " component " + std::to_string(r.b);
    case K::Call:
        return "call " + r.text;
    case K::Error:
        return "error " + r.text;
    }
    return "?";
}

std::string formatLine(const Record& record)
{
    char time[32];
    // Times up to 8 digits line up; longer ones widen the line and are not cut.
    std::snprintf(time, sizeof time, "%8llu ", static_cast<unsigned long long>(record.time));
    return time + describe(record);
}

// The sink runs with the mutex held, so sink output keeps the order of the records. It must not
// call back into the journal, as the mutex is not recursive, and must not keep the reference,
// which a later append can invalidate when the vector grows.
void Journal::append(Record record)
{
    std::lock_guard lock(m_mutex);
    m_records.push_back(std::move(record));
    if (m_sink)
        m_sink(m_records.back());
}

size_t Journal::size() const
{
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

std::vector<Record> Journal::records(size_t from) const
{
    std::lock_guard lock(m_mutex);
    // Stops a start beyond the end from forming an invalid iterator; `from` equal to the size
    // gives an empty list.
    if (from >= m_records.size())
        return {};
    return {m_records.begin() + static_cast<std::ptrdiff_t>(from), m_records.end()};
}

void Journal::setSink(std::function<void(const Record&)> sink)
{
    // Waits for a sink call in progress, so the old sink is not called after this returns. Records
    // already stored are not replayed to the new one, and an empty function turns the output off.
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

} // namespace kelmar
