// The expression parser bound to one workbook row and one message prefix: every fault the parser finds becomes an
// error of that row, the prefix followed by the parser's own message. It serves one expression and lives on the
// caller's stack.
#pragma once

#include "expr/DExprParser.h"

#include <string>

namespace pellimor {

class _mapColumnPCell;

class DLocalParser : public DExprParser {
public:
    // The row must outlive the parser.
    DLocalParser(const _mapColumnPCell& row, std::string prefix);

    void reportError(const std::string& message, int position) override;

private:
    std::string m_sMessagePrefix;
    const _mapColumnPCell* m_pRow; // not owned
};

// An expression cell as the parser gets it: characters outside the Windows-1251 code page become "?", as they
// would in a single-byte cell text.
std::string singleByteExpressionText(std::string_view cellText);

// The most characters an expression cell may hold.
inline constexpr int kMaxExpressionLength = 65535;

} // namespace pellimor
