/*
 * Passes the path given to a second start of the program to the instance that already runs, using
 * window messages. The second start broadcasts its window handle, the first instance answers with
 * its own, and the second then sends the path there as WM_COPYDATA. The first instance stores the
 * path in s_commandPath and posts itself a message, and the handler for that message starts the
 * processing. The same window procedure also hands the configurator's import result to the shared
 * ImportStatus.
 */
#include "app/SingleInstance.h"

#include "app/ShellMessages.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/win/Process.h"

namespace pellimor {

namespace win = platform::win;

MainWindowMessages::MainWindowMessages(Handlers handlers, bool firstInstance, ImportStatus& importStatus)
    : m_handlers(std::move(handlers)), m_firstInstance(firstInstance), m_importStatus(importStatus),
      m_msgGiveMeHandle(win::registerMessage("WM_GIVE_ME_HANDLE")),
      m_msgTakeMyHandle(win::registerMessage("WM_TAKE_MY_HANDLE")),
      m_msgDelayForProcess(win::registerMessage("WM_DELAY_FOR_PROCESS_XLS_FILE"))
{
    // The window is created last because its procedure reads the message numbers and handlers set
    // above.
    m_window =
        std::make_unique<win::Window>(kMainWindowTitle, [this](win::Window& window, const win::Message& message) {
            return procedure(window, message);
        });
}

void MainWindowMessages::registerImportFinished()
{
    m_msgImportFinished = win::registerMessage("WM_QOR_CFG_IMPORT_FINISHED");
}

std::int64_t MainWindowMessages::procedure(win::Window& window, const win::Message& message)
{
    // A number of 0 means the registration gave none; without this test a message numbered 0 would
    // match.
    if (m_firstInstance && message.id == m_msgGiveMeHandle && message.id != 0) {
        win::Message answer;
        answer.id = m_msgTakeMyHandle;
        answer.wParam = window.handle();
        win::sendMessage(message.wParam, answer);
        return 0;
    }
    if (m_firstInstance && message.id == win::WM_COPYDATA) {
        if (!message.copyData)
            return 0;
        try {
            // The path must be stored before the message is posted, since the handler reads it
            // from there. Posting also lets the sender's call return before the processing starts.
            // If storing fails, nothing is posted.
            s_commandPath.assignReceived(message.copyData->bytes.data(), message.copyData->bytes.size());
            win::Message delay;
            delay.id = m_msgDelayForProcess;
            win::postMessage(window.handle(), delay);
            if (m_handlers.bringToFront)
                m_handlers.bringToFront();
        } catch (...) {
            logMessage(msg::ERROR_COPYDATA_RECEIVE);
        }
        return 0;
    }
    if (m_firstInstance && message.id == m_msgDelayForProcess && message.id != 0) {
        // Only the window itself posts this; a request from elsewhere comes through WM_COPYDATA.
        if (message.senderPid == win::currentProcessId() && m_handlers.processCommandPath)
            m_handlers.processCommandPath();
        return 0;
    }
    // Import results are ignored until registerImportFinished has run, and they do not depend on
    // m_firstInstance.
    if (m_msgImportFinished != 0 && message.id == m_msgImportFinished) {
        m_importStatus.offer(message.senderPid, message.lParam);
        return 0;
    }
    return 0;
}

bool handOffToFirstInstance(const CommandPathBuffer& path)
{
    const win::MessageId giveMeHandle = win::registerMessage("WM_GIVE_ME_HANDLE");
    const win::MessageId takeMyHandle = win::registerMessage("WM_TAKE_MY_HANDLE");
    win::registerMessage("WM_DELAY_FOR_PROCESS_XLS_FILE");
    bool delivered = false;
    win::Window window(kMainWindowTitle, [&](win::Window&, const win::Message& message) -> std::int64_t {
        if (message.id != takeMyHandle || takeMyHandle == 0)
            return 0;
        win::Message copy;
        copy.id = win::WM_COPYDATA;
        copy.copyData = win::CopyData{0, path.payload()};
        // Several windows may answer the broadcast; one successful delivery is enough, and a later
        // failure does not undo it.
        delivered = win::sendMessage(message.wParam, copy).has_value() || delivered;
        return 0;
    });
    if (!window.valid() || giveMeHandle == 0)
        return false;
    win::Message ask;
    ask.id = giveMeHandle;
    ask.wParam = window.handle();
    // The answers have to arrive during this call, as delivered is read right after it.
    win::broadcastMessage(ask);
    return delivered;
}

} // namespace pellimor
