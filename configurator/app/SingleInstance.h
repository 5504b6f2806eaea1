// One Pellimor per user: the named mutex that tells a second start from the first, the main window's message
// endpoint with its four registered messages, and the hand-off by which a second start gives its command line to
// the first one and ends. The import result of the configurator reaches the run through the same endpoint.
#pragma once

#include "app/CommandPath.h"
#include "app/ImportStatus.h"

#include "platform/win/WindowMessages.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pellimor {

inline constexpr const char* kInstanceMutexName = "Vostrel_16092011";
inline constexpr const char* kMainWindowTitle = "Пеллимор";

// The main window's endpoint and procedure.
class MainWindowMessages {
public:
    struct Handlers {
        // A path arrived from a second start (posted to the window itself, so the sender's send returns first).
        std::function<void()> processCommandPath;
        // The sender of a hand-off wants this window in front.
        std::function<void()> bringToFront;
    };

    // `firstInstance`: the window answers hand-offs (the console face's window takes only import results).
    MainWindowMessages(Handlers handlers, bool firstInstance, ImportStatus& importStatus = s_importStatus);

    bool valid() const { return m_window->valid(); }
    platform::win::WindowHandle handle() const { return m_window->handle(); }
    // Readable while messages wait; the owner's event loop watches it and calls processPending().
    int pollFd() const { return m_window->pollFd(); }
    int processPending() { return m_window->processPending(); }
    int waitAndProcess(std::chrono::milliseconds timeout) { return m_window->waitAndProcess(timeout); }
    // The message numbers, registered by name.
    platform::win::MessageId giveMeHandle() const { return m_msgGiveMeHandle; }
    platform::win::MessageId takeMyHandle() const { return m_msgTakeMyHandle; }
    platform::win::MessageId delayForProcess() const { return m_msgDelayForProcess; }
    platform::win::MessageId importFinished() const { return m_msgImportFinished; }
    // Registers "WM_QOR_CFG_IMPORT_FINISHED" (the last step of the window's set-up).
    void registerImportFinished();

private:
    std::int64_t procedure(platform::win::Window& window, const platform::win::Message& message);

    Handlers m_handlers;
    bool m_firstInstance;
    ImportStatus& m_importStatus;
    platform::win::MessageId m_msgGiveMeHandle;
    platform::win::MessageId m_msgTakeMyHandle;
    platform::win::MessageId m_msgDelayForProcess;
    platform::win::MessageId m_msgImportFinished = 0;
    std::unique_ptr<platform::win::Window> m_window;
};

// A second start: asks every window of the user for its handle; the first instance answers and receives the path
// buffer with WM_COPYDATA. True when a first instance took the path.
bool handOffToFirstInstance(const CommandPathBuffer& path);

} // namespace pellimor
