// NORIK's expression parser (ban expressions, generalised signals, analog formulas), both kinds and both number
// modes, against a small signal registry; the first byte picks the kind and the mode. Its traces go to a runtime
// that lives for one input.
#include "FuzzInput.h"

#include "DExprParser.h"

#include "platform/kelmar/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    kelmar::Runtime runtime(kelmar::Options{});
    norik::DExprParser& parser = norik::DExprParser::instance();
    parser.setDiscretSignals({1, 2, 3, 100201, 0xFFFFFFFFu});
    parser.setAnalogSignals({1, 5, 201});
    parser.setSignalSpace((data[0] & 4) ? 0 : 102000, (data[0] & 4) ? 0 : 2000);
    const std::string text(fuzz::bytesOf(data + 1, size - 1));
    const bool references = data[0] & 2;
    if (data[0] & 1) {
        norik::stAnalog root;
        parser.parseAnalog(text, root, references);
    } else {
        norik::stDiscret root;
        parser.parseDiscret(text, root, references);
    }
    return 0;
}
