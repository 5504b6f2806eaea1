#include "signals/qorDefines.h"

#include "signals/ArchiveMessages.h"

#include "platform/text/Format.h"
#include "platform/win/Notifier.h"

namespace pellimor {

namespace {

// Where the box says the bad group was met: the unit and line the runtime's people look the groups up by.
constexpr const char* kDefinesUnit = "qorDefines";
constexpr int kDefinesLine = 1145;

} // namespace

int g_groupBufferStep(int groupID)
{
    switch (groupID) {
    case 1:
        return 60;
    case 2:
    case 3:
        return 1;
    case 4:
        return 10;
    default:
        break;
    }
    const std::string text =
        platform::text::format(msg::kInvalidGroupText, {groupID, kDefinesUnit, kDefinesLine}).value_or(std::string());
    platform::win::notifier().messageBox(text, std::string(msg::kInvalidGroupTitle), platform::win::BoxIcon::Error,
                                         platform::win::BoxButtons::Ok);
    return 0;
}

} // namespace pellimor
