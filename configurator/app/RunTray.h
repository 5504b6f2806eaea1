// The tray icon of the current run: the run's balloons appear on it (`showTrayBalloon`) and it animates while the
// run works. The worker sets it when the run's decoder exists and clears it when the decoder is gone, so that
// nothing outside a run shows a run balloon.
#pragma once

#include "platform/win/Notifier.h"

#include <atomic>
#include <string_view>

namespace pellimor {

class RunTrayIcon {
public:
    virtual ~RunTrayIcon() = default;
    // Starts the icon's animation (every run balloon does).
    virtual void startAnimation() = 0;
    // The end of a run: animation off, balloon timeout back to 30000 ms, the still frame.
    virtual void stopAnimation() = 0;
};

// The icon of the current run, or nullptr outside a run.
extern std::atomic<RunTrayIcon*> s_runTrayIcon;

// A balloon of the run (kind: 1 information, 2 warning, 3 error): shown for 30 s through the process's notifier, whose
// window implementation starts the icon's animation with it. Nothing happens outside a run. Code outside the shell
// that shows a run's balloon calls the notifier the same way: notifier().balloon(title, text, kind, 30000).
void showTrayBalloon(std::string_view title, std::string_view text, platform::win::BalloonKind kind);

// Sets the run's tray icon for its lifetime and clears it afterwards.
class RunTrayScope {
public:
    explicit RunTrayScope(RunTrayIcon* icon) { s_runTrayIcon.store(icon); }
    ~RunTrayScope() { s_runTrayIcon.store(nullptr); }
    RunTrayScope(const RunTrayScope&) = delete;
    RunTrayScope& operator=(const RunTrayScope&) = delete;
};

} // namespace pellimor
