// Pellimor's parser of generalised-signal and control-prohibition expressions, both variants, with and without
// the token list; the first byte picks the variant and the options.
#include "FuzzInput.h"

#include "expr/DExprParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto variant = (data[0] & 1) ? pellimor::expr::Variant::Analog : pellimor::expr::Variant::Discret;
    const bool moduleSignals = data[0] & 2;
    std::vector<pellimor::stTokenInfo> tokens;
    pellimor::DExprParser parser;
    std::unique_ptr<pellimor::stVar> root;
    if (variant == pellimor::expr::Variant::Analog)
        root = std::make_unique<pellimor::stAnalog>();
    else
        root = std::make_unique<pellimor::stDiscret>();
    parser.parseExpression(variant, fuzz::bytesOf(data + 1, size - 1), *root, moduleSignals,
                           (data[0] & 4) ? &tokens : nullptr, data[0] >> 3);
    parser.freeNodes();
    return 0;
}
