#include "svgpanel/TqorListTemplate.h"

#include "platform/text/Format.h"

namespace pellimor::svgpanel {

void ListError(std::string_view msg, int data)
{
    // A text without a directive (the sorted-list one) formats to itself only when no argument is passed.
    std::optional<std::string> text =
        msg.find('%') == std::string_view::npos ? std::optional<std::string>(msg) : platform::text::format(msg, {data});
    throw EListError(text.value_or(std::string(msg)));
}

} // namespace pellimor::svgpanel
