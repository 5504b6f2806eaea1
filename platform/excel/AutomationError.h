// The error every automation call raises when Excel would fail it: a message and the HRESULT that the caller
// shows as "(OLE = XXXXXXXX)".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::excel {

namespace hresult {
// Excel's own failure code for almost everything: an impossible address, a file it cannot open, a refused write.
inline constexpr std::uint32_t ExcelError = 0x800A03EC;
// An index outside a collection (Workbooks(5) of four workbooks).
inline constexpr std::uint32_t BadIndex = 0x8002000B;
// An object whose workbook was closed or loaded again from its file.
inline constexpr std::uint32_t Disconnected = 0x80010108;
// A member the layer knows but does not offer for this kind of object or range.
inline constexpr std::uint32_t NotImplemented = 0x80004001;
// Injected by tests through the call hook, and the default for failures without a better code.
inline constexpr std::uint32_t Fail = 0x80004005;
} // namespace hresult

class AutomationError : public std::runtime_error {
public:
    AutomationError(std::uint32_t hresult, const std::string& message) : std::runtime_error(message), m_hresult(hresult)
    {
    }

    std::uint32_t hresult() const { return m_hresult; }
    // Eight upper-case hexadecimal digits.
    std::string hresultText() const;

private:
    std::uint32_t m_hresult;
};

} // namespace platform::excel
