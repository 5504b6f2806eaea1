// The numeric reads of a row's cells. Every handler reads its numeric columns through these, so their rules are the
// program's rules for numbers in cells: an absent cell reads as 0, "1,5" and "1.5" both read as 1.5, and a value
// that is not a number is reported against the row, never thrown.
#include "kernel/Cfgbuginspector.h"
#include "kernel/Messages.h"
#include "kernel/mapColumnPCell.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace pellimor {

namespace {

// Empty reads as 0; numbers as themselves; true as -1 and false as 0; texts as decimal numbers with ',' or '.' as
// the separator; Null, error values and other texts do not convert.
std::optional<double> toNumber(const Variant& value)
{
    if (value.isEmpty())
        return 0.0;
    return value.toNumber();
}

} // namespace

Variant _mapColumnPCell::cellValue(CellRef cell)
{
    return cell ? *cell : Variant();
}

void _mapColumnPCell::reportBadNumber(const Variant& value) const
{
    const auto text = value.toText();
    if (!text) {
        logFormatFailure(msg::ERROR_BAD_NUMBER_P1);
        return;
    }
    // Every reader of the cell would say the same: the row is told once.
    const auto formatted = platform::text::formatMessage(msg::ERROR_BAD_NUMBER_P1, {*text});
    if (formatted.formatted)
        addRowErrorOnce(formatted.text, *this);
    else
        logError(kStatusProblem, formatted.text);
}

double _mapColumnPCell::getNumber(std::string_view tag, bool* ok) const
{
    if (ok)
        *ok = true;
    static const Variant kAbsent;
    const auto it = find(tag);
    const Variant& value = it == end() ? kAbsent : *it->second;
    if (const auto number = toNumber(value))
        return *number;
    if (ok)
        *ok = false;
    reportBadNumber(value);
    return 0;
}

int _mapColumnPCell::getInteger(std::string_view tag, bool* ok) const
{
    return getInt32(tag, ok);
}

std::optional<int> _mapColumnPCell::lookupInteger(std::string_view tag, bool report) const
{
    const auto whole = platform::text::wholeInRange(getNumber(tag), INT32_MIN, INT32_MAX);
    if (!whole && report) {
        const auto it = find(tag);
        reportBadNumber(it == end() ? Variant() : *it->second);
    }
    return whole ? std::optional<int>(static_cast<int>(*whole)) : std::nullopt;
}

std::optional<std::int64_t> _mapColumnPCell::getWholeNumber(std::string_view tag, std::int64_t lowest,
                                                            std::int64_t highest, bool* ok) const
{
    bool numeric = true;
    const double value = getNumber(tag, &numeric);
    std::optional<std::int64_t> whole = numeric ? platform::text::wholeInRange(value, lowest, highest) : std::nullopt;
    if (numeric && !whole) {
        const auto it = find(tag);
        reportBadNumber(it == end() ? Variant() : *it->second);
    }
    if (ok)
        *ok = whole.has_value();
    return whole;
}

std::int32_t _mapColumnPCell::getInt32(std::string_view tag, bool* ok) const
{
    return static_cast<std::int32_t>(getWholeNumber(tag, INT32_MIN, INT32_MAX, ok).value_or(0));
}

std::uint32_t _mapColumnPCell::getUInt32(std::string_view tag, bool* ok) const
{
    return static_cast<std::uint32_t>(getWholeNumber(tag, 0, UINT32_MAX, ok).value_or(0));
}

std::int32_t _mapColumnPCell::getTruncatedInt32(std::string_view tag, bool* ok) const
{
    bool numeric = true;
    const double value = getNumber(tag, &numeric);
    const std::optional<std::int64_t> whole =
        numeric && std::isfinite(value) ? platform::text::wholeInRange(std::trunc(value), INT32_MIN, INT32_MAX)
                                        : std::nullopt;
    if (numeric && !whole) {
        const auto it = find(tag);
        reportBadNumber(it == end() ? Variant() : *it->second);
    }
    if (ok)
        *ok = whole.has_value();
    return static_cast<std::int32_t>(whole.value_or(0));
}

double _mapColumnPCell::getNumberOr(std::string_view tag, double fallback) const
{
    if (find(tag) == end())
        return fallback;
    bool ok = true;
    const double number = getNumber(tag, &ok);
    return ok ? number : fallback;
}

bool _mapColumnPCell::isNumber(std::string_view tag, bool report) const
{
    return isNumber(find(tag), report);
}

bool _mapColumnPCell::isNumber(const_iterator it, bool report) const
{
    if (it == end())
        return false;
    const Variant& value = *it->second;
    if (const auto text = value.toText(); text && text->empty())
        return false;
    if (toNumber(value))
        return true;
    if (report)
        reportBadNumber(value);
    return false;
}

std::optional<double> _mapColumnPCell::heldNumber(const_iterator it) const
{
    if (!isNumber(it, true))
        return std::nullopt;
    const double number = *toNumber(*it->second);
    if (std::isfinite(number))
        return number;
    reportBadNumber(*it->second);
    return std::nullopt;
}

std::optional<std::int64_t> _mapColumnPCell::heldWholeNumber(const_iterator it, std::int64_t lowest,
                                                             std::int64_t highest) const
{
    const auto number = heldNumber(it);
    if (!number)
        return std::nullopt;
    const auto whole = platform::text::wholeInRange(*number, lowest, highest);
    if (!whole)
        reportBadNumber(*it->second);
    return whole;
}

} // namespace pellimor
