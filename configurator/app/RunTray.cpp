#include "app/RunTray.h"

#include <string>

namespace pellimor {

std::atomic<RunTrayIcon*> s_runTrayIcon{nullptr};

void showTrayBalloon(std::string_view title, std::string_view text, platform::win::BalloonKind kind)
{
    if (s_runTrayIcon.load() == nullptr)
        return;
    // The notifier of the window starts the icon's animation with every balloon.
    platform::win::notifier().balloon(std::string(title), std::string(text), kind, 30000);
}

} // namespace pellimor
