#include "app/RunTray.h"

#include <string>

namespace pellimor {

std::atomic<RunTrayIcon*> s_runTrayIcon{nullptr};

void showTrayBalloon(std::string_view title, std::string_view text, platform::win::BalloonKind kind)
{
    RunTrayIcon* icon = s_runTrayIcon.load();
    if (icon == nullptr)
        return;
    icon->startAnimation();
    platform::win::notifier().balloon(std::string(title), std::string(text), kind, 30000);
}

} // namespace pellimor
