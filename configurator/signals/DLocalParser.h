// The expression parser bound to one workbook row and one message prefix: every error the parser finds becomes a
// row error made of the prefix and the parser's message. A local object of its caller; it serves one expression.
#pragma once

#include "expr/DExprParser.h"
#include "kernel/mapColumnPCell.h"

#include <string>

namespace pellimor {

class DLocalParser : public DExprParser {
public:
    // The row must outlive the parser.
    DLocalParser(_mapColumnPCell& row, std::string prefix);

    void reportError(const std::string& message, int position) override;

private:
    std::string m_sMessagePrefix;
    _mapColumnPCell* m_pRow;
};

} // namespace pellimor
