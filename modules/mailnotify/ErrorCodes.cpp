/*
 * Loads the result code texts from an XML list into a map and looks them up for the reports.
 * parseErrorCodes fills the map without a lock, so it has to finish before other threads call
 * errorText. When the file or its list is missing the map stays as it is, and errorText falls back
 * to a text with the bare number.
 */
#include "modules/mailnotify/ErrorCodes.h"

#include "modules/mailnotify/MailUtils.h"
#include "modules/mailnotify/XmlParser.h"

#include "platform/text/Text.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace mailnotify {

namespace {

std::map<uint16_t, std::string> g_errorTexts;

} // namespace

void parseErrorCodes()
{
    const char* op = "parseErrorCodes";
    const std::string path = controllerPath(kErrorCodesPath);
    XmlParser parser;
    if (!parser.open(path)) {
        logPrintf("%s, %s:  can't open file(%d, %s) = %s.\n", kComponent, op, errno, std::strerror(errno),
                  path.c_str());
        return;
    }
    XmlTag tag;
    if (!parser.findTag("ResultsDic", tag)) {
        logPrintf("%s, %s:  tag not founded  <%s>.\n", kComponent, op, "ResultsDic");
        return;
    }
    logPrintf("%s, %s:  tag opened:  <%s>.", kComponent, op, "ResultsDic");
    const std::string suffix = platform::text::toCp1251(" [Код %u]");
    // The list ends at the first tag that is not an opening item; item/ is the self-closed form.
    while (parser.nextTag(tag) && (tag.name == "item" || tag.name == "item/") && !tag.closing) {
        // The configurator writes the code as Code; the older form carries it as Arg.
        const std::string code = parser.attributeText(tag, "Code", false);
        const auto key = static_cast<uint16_t>(code.empty() ? parser.attributeInt(tag, "Arg")
                                                            : std::strtol(code.c_str(), nullptr, 10));
        // The key has 16 bits, and a repeated code replaces the earlier text.
        g_errorTexts[key] =
            parser.attributeText(tag, "Comment", true) + formatText(32, suffix.c_str(), static_cast<unsigned>(key));
    }
    logListEnd(op, "ResultsDic", tag, "unexpected tad");
    parser.close();
}

std::string errorText(uint16_t code)
{
    // find instead of [], so that looking up an unknown code adds no entry.
    auto it = g_errorTexts.find(code);
    if (it != g_errorTexts.end())
        return it->second;
    static const std::string format = platform::text::toCp1251("Код ошибки %u");
    return formatText(64, format.c_str(), static_cast<unsigned>(code));
}

} // namespace mailnotify
