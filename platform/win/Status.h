// The outcome of a platform operation that can fail: success, or what went wrong as a text for the log, with the
// system's error number when the failure came from the system (0 otherwise).
#pragma once

#include <string>

namespace platform::win {

struct Status {
    int code = 0;     // errno value of the failing system call, 0 when the failure is our own finding
    std::string text; // empty on success

    bool ok() const { return text.empty(); }
    explicit operator bool() const { return ok(); }

    static Status success() { return {}; }
    static Status failure(std::string text) { return {0, std::move(text)}; }
    // "<what>: <system error text>" for the errno value `code`.
    static Status systemFailure(int code, const std::string& what);
};

// The system's text for an error number (the C library's, independent of the process locale).
std::string systemErrorText(int code);

} // namespace platform::win
