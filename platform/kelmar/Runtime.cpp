/*
 * Sets up and tears down the one runtime that may be alive at a time, published through an atomic
 * pointer from construction to the end of destruction. Teardown ends the threads before it frees
 * the messages they might still hold.
 */
#include "platform/kelmar/Runtime.h"

#include "platform/kelmar/RuntimeTypes.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kelmar {

thread_local KelmarTask* t_task = nullptr;
thread_local bool t_bound = false;

namespace {

std::atomic<Runtime*> s_current{nullptr};

} // namespace

Runtime::Runtime(Options options)
    : m_options(std::move(options)), m_realStart(std::chrono::steady_clock::now()),
      m_signals(m_options.discretCount, m_options.analogCount, m_options.counterCount)
{
    // The exchange succeeds only on an empty slot, so a second construction throws and leaves the
    // first runtime current.
    Runtime* expected = nullptr;
    if (!s_current.compare_exchange_strong(expected, this))
        throw std::logic_error("kelmar: only one runtime can be alive at a time");

    m_sysData.maxDiscret = m_sysDataOld.maxDiscret = m_options.discretCount;
    m_sysData.maxAnalog = m_sysDataOld.maxAnalog = m_options.analogCount;
    m_sysData.maxCounter = m_sysDataOld.maxCounter = m_options.counterCount;
    if (m_stopChannel.open(false))
        m_systemInfo.stopFd = m_stopChannel.readable();
    if (!m_options.systemDir.empty()) {
        m_systemDirText = m_options.systemDir;
        if (m_systemDirText.back() != '/')
            m_systemDirText += '/';
    }
}

Runtime::~Runtime()
{
    // Threads still running could touch this object, so after a failed shutdown the process exits
    // with status 3 instead of freeing memory under them.
    if (!shutdown(std::chrono::milliseconds(3000))) {
        std::fprintf(stderr, "kelmar: threads of the module did not end; leaving the process\n");
        std::fflush(nullptr);
        std::_Exit(3);
    }
    for (auto& [message, info] : m_messages) {
        if (info.list)
            std::free(info.list);
        ::operator delete(message);
    }
    m_stopChannel.close();
    s_current = nullptr;
}

Runtime* Runtime::current()
{
    return s_current.load();
}

} // namespace kelmar
