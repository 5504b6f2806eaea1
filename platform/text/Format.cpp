/*
 * Expands printf-style patterns from typed arguments and refuses a pattern that does not fit them.
 * format walks the pattern once, copies plain text, and for each directive fills a fresh Spec and
 * passes it with the next argument to formatOne. That function chooses the text by the conversion
 * and the type held in the argument, and pad applies the width. A mismatch at any stage ends in
 * nullopt, which formatMessage turns into the fallback text.
 */
#include "platform/text/Format.h"

#include "platform/text/Text.h"

#include <algorithm>
#include <cstdio>

namespace platform::text {

namespace {

// One parsed directive. -1 marks an absent width or precision, which differs from precision 0:
// "%.f" rounds to whole numbers, while "%f" takes the default six decimals.
struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

// Pads `body` (already with its sign) to the width of the directive, counting characters, not bytes.
void pad(std::string& out, const Spec& spec, std::string_view body, bool numeric)
{
    const std::size_t len = spec.width < 0 ? 0 : length(body); // without a width nothing needs counting
    if (spec.width < 0 || len >= static_cast<std::size_t>(spec.width)) {
        out += body;
        return;
    }
    const std::size_t fill = static_cast<std::size_t>(spec.width) - len;
    // '-' wins over '0': left-aligned text is filled with spaces on the right, since zeros there
    // would change the number.
    if (spec.left) {
        out += body;
        out.append(fill, ' ');
    } else if (spec.zero && numeric) {
        // Zeros go between sign and digits, so -42 in "%06d" becomes "-00042" rather than
        // "000-42".
        std::size_t signLen = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        out += body.substr(0, signLen);
        out.append(fill, '0');
        out += body.substr(signLen);
    } else {
        out.append(fill, ' ');
        out += body;
    }
}

// Precision on an integer is a minimum digit count. It must run before the sign is added, so that
// "%.5d" of -42 gives "-00042" with the sign not counted.
std::string withPrecisionDigits(std::string digits, int precision)
{
    if (precision >= 0 && digits.size() < static_cast<std::size_t>(precision))
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    return digits;
}

// Appends one converted argument to out. It returns false when the argument's type or value does
// not suit the conversion, and then out is unchanged, because pad runs only just before a
// successful return.
bool formatOne(std::string& out, const Spec& spec, const FormatArg& arg)
{
    const auto& v = arg.value();
    switch (spec.conversion) {
    case 's': {
        const auto* text = std::get_if<std::string>(&v);
        if (!text)
            return false;
        std::string_view body = *text;
        // Declared outside the block because body may view it until pad has copied the text.
        std::string cut;
        if (spec.precision >= 0) {
            // Precision counts code points, so a cut cannot split a multi-byte UTF-8 character.
            const std::u32string cps = toUtf32(body);
            if (cps.size() > static_cast<std::size_t>(spec.precision)) {
                cut = fromUtf32(std::u32string_view(cps).substr(0, static_cast<std::size_t>(spec.precision)));
                body = cut;
            }
        }
        pad(out, spec, body, false);
        return true;
    }
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X': {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (const auto* s = std::get_if<std::int64_t>(&v)) {
            if (spec.conversion == 'd' || spec.conversion == 'i') {
                negative = *s < 0;
                // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
                // negation would overflow as a signed number.
                magnitude = negative ? 0 - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
            } else {
                // Unsigned and hexadecimal forms of a negative number show its 32-bit two's complement, as a
                // 32-bit Windows build shows them; values that need more bits are shown whole.
                magnitude =
                    (*s < 0 && *s >= INT32_MIN) ? static_cast<std::uint32_t>(*s) : static_cast<std::uint64_t>(*s);
            }
        } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
            // The argument's own signedness decides, so an unsigned 3000000000 stays positive even
            // under %d.
            magnitude = *u;
        } else {
            return false;
        }
        // Holds the longest result, the 20 decimal digits of a 64-bit value, with its terminator.
        char buf[32];
        if (spec.conversion == 'x')
            std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(magnitude));
        else if (spec.conversion == 'X')
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(magnitude));
        else
            std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(magnitude));
        std::string body = withPrecisionDigits(buf, spec.precision);
        if (negative)
            body.insert(0, "-");
        else if (spec.plus && (spec.conversion == 'd' || spec.conversion == 'i'))
            body.insert(0, "+");
        else if (spec.space && (spec.conversion == 'd' || spec.conversion == 'i'))
            body.insert(0, " ");
        // As in printf, a precision switches off zero padding: "%08.3d" of 5 gives five spaces and
        // "005".
        pad(out, spec, body, spec.precision < 0);
        return true;
    }
    case 'c': {
        std::string body;
        if (const auto* s = std::get_if<std::int64_t>(&v)) {
            if (*s < 0 || *s > 0x10FFFF)
                return false;
            appendUtf8(body, static_cast<char32_t>(*s));
        } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
            if (*u > 0x10FFFF)
                return false;
            appendUtf8(body, static_cast<char32_t>(*u));
        } else if (const auto* t = std::get_if<std::string>(&v)) {
            // A char argument is stored as a one-character string and arrives here; the length is
            // counted in characters, not bytes.
            if (length(*t) != 1)
                return false;
            body = *t;
        } else {
            return false;
        }
        pad(out, spec, body, false);
        return true;
    }
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        const auto* d = std::get_if<double>(&v);
        if (!d)
            return false;
        // The directive is rebuilt without width, '-' and '0', which pad handles. An integer
        // argument was already refused above, as it is not converted to double.
        std::string fmt = "%";
        if (spec.plus)
            fmt += '+';
        if (spec.space)
            fmt += ' ';
        if (spec.precision >= 0)
            fmt += "." + std::to_string(spec.precision);
        fmt += spec.conversion;
        char buf[512];
        const int n = std::snprintf(buf, sizeof buf, fmt.c_str(), *d);
        // snprintf returns the length it needed, so a result that would be cut off, such as
        // "%.600f", fails instead of being shown shortened.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof buf)
            return false;
        pad(out, spec, buf, true);
        return true;
    }
    // Also catches '*', since a width taken from an argument is not supported, and the '%' of a
    // form like "%5%".
    default:
        return false;
    }
}

} // namespace

std::optional<std::string> format(std::string_view pattern, std::span<const FormatArg> args)
{
    std::string out;
    out.reserve(pattern.size() + 32 * args.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            // The text up to the next directive, at once.
            const std::size_t percent = std::min(pattern.find('%', i), pattern.size());
            out.append(pattern.substr(i, percent - i));
            i = percent;
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Spec spec;
        // Flags may come in any order and repeat. Leading zeros are all taken here, so in "%08X"
        // the width read next is 8.
        for (; i < pattern.size(); ++i) {
            const char f = pattern[i];
            if (f == '-')
                spec.left = true;
            else if (f == '0')
                spec.zero = true;
            else if (f == '+')
                spec.plus = true;
            else if (f == ' ')
                spec.space = true;
            else
                break;
        }
        // Leaves the target alone when there are no digits. The limit is tested after each digit,
        // so value cannot overflow: 1000 passes and 1001 is refused.
        auto readNumber = [&](int& target) {
            int value = 0;
            bool any = false;
            while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
                value = value * 10 + (pattern[i] - '0');
                if (value > 1000)
                    return false; // a width beyond any message is a broken pattern
                any = true;
                ++i;
            }
            if (any)
                target = value;
            return true;
        };
        if (!readNumber(spec.width))
            return std::nullopt;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            spec.precision = 0;
            if (!readNumber(spec.precision))
                return std::nullopt;
        }
        // Length modifiers can be skipped because the argument itself records its type.
        while (i < pattern.size() && (pattern[i] == 'l' || pattern[i] == 'h'))
            ++i;
        // The pattern ended inside a directive, as in "100%"; a literal percent sign must be
        // doubled.
        if (i >= pattern.size())
            return std::nullopt;
        spec.conversion = pattern[i++];
        if (next >= args.size())
            return std::nullopt;
        if (!formatOne(out, spec, args[next++]))
            return std::nullopt;
    }
    // Leftover arguments fail the whole text, just as missing ones do.
    if (next != args.size())
        return std::nullopt;
    return out;
}

// Always yields a text to show; the formatted flag tells the caller whether it is the message or
// the fallback with the identifier.
FormattedMessage formatMessage(const Message& message, std::span<const FormatArg> args)
{
    if (auto text = format(message.text, args))
        return {std::move(*text), true};
    std::string fallback(kFormatFailurePrefix);
    fallback += message.id;
    return {std::move(fallback), false};
}

} // namespace platform::text
