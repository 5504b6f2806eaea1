// The runtime's clock (virtual for tests, or monotonic with jumps) and the records it keeps in the journal.
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <algorithm>
#include <cstdio>

namespace kelmar {

// Derives each time from one count of microseconds, either the virtual counter or the steady clock
// plus an offset. The time axis, the calendar and the journal stamps build on that count. Errors,
// refusals, traces and logged calls each fill a Record and hand it to one method that stamps and
// appends it. That method does not take m_mutex itself, so callers may already hold it.
uint64_t Runtime::nowUs() const
{
    if (!m_options.realClock)
        return m_virtualUs.load();
    auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_realStart);
    return static_cast<uint64_t>(real.count() + m_realOffsetUs.load());
}

uint32_t Runtime::timeAxis() const
{
    // Wraps modulo 2^32 milliseconds, after about 49.7 days of axis time.
    return m_options.axisStart + static_cast<uint32_t>(nowUs() / 1000);
}

uint64_t Runtime::timeAxisUs() const
{
    return uint64_t{m_options.axisStart} * 1000 + nowUs();
}

TTimeUs Runtime::calendarNow() const
{
    // A negative shift still subtracts after the cast, since unsigned addition wraps modulo 2^64.
    uint64_t us = m_options.calendarStartUs + nowUs() + static_cast<uint64_t>(m_calendarShiftUs.load());
    return TTimeUs{static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000)};
}

void Runtime::record(Record r)
{
    r.time = nowUs() / 1000;
    m_journal.append(std::move(r));
}

void Runtime::refuse(const char* call, SignalKind kind, uint32_t number)
{
    Record r;
    r.kind = Record::Kind::Refused;
    r.text = call;
    r.signal = kind;
    r.number = number;
    r.hasNumber = true;
    r.detail = "outside the signal space";
    record(std::move(r));
}

void Runtime::error(const std::string& text)
{
    Record r;
    r.kind = Record::Kind::Error;
    r.text = text;
    record(std::move(r));
}

void Runtime::logCall(const char* format, ...)
{
    if (!m_options.logCalls)
        return;
    // Longer text is cut to 511 characters and the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Record r;
    r.kind = Record::Kind::Call;
    r.text = buffer;
    record(std::move(r));
}

void Runtime::trace(char level, const char* text, uint32_t value)
{
    Record r;
    r.kind = Record::Kind::Trace;
    r.level = level;
    r.text = text ? text : "";
    r.a = value;
    record(std::move(r));
}

void Runtime::tracePrintf(const char* format, va_list args)
{
    if (!format) {
        error("TracePrintf without a format");
        return;
    }
    // A va_list can be walked once, so the measuring pass uses a copy and leaves args for the real
    // one.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    Record r;
    r.kind = Record::Kind::Print;
    if (length > 0) {
        // Text is capped at 1 MiB. The extra byte holds the terminator and is dropped again: "ab"
        // needs 3 bytes, then shrinks to 2.
        size_t size = std::min<size_t>(static_cast<size_t>(length), 1u << 20);
        r.text.resize(size + 1);
        std::vsnprintf(r.text.data(), size + 1, format, args);
        r.text.resize(size);
    }
    record(std::move(r));
}

} // namespace kelmar
