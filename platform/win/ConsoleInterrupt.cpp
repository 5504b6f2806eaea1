/*
 * Swaps in the given SIGINT handler on construction and, on destruction, installs either SIG_IGN
 * or the handler it replaced.
 */
#include "platform/win/ConsoleInterrupt.h"

#include <csignal>

namespace platform::win {

ConsoleInterrupt::ConsoleInterrupt(Handler handler, Afterwards afterwards)
    : m_previous(std::signal(SIGINT, handler)), m_afterwards(afterwards)
{
}

ConsoleInterrupt::~ConsoleInterrupt()
{
    std::signal(SIGINT, m_afterwards == Afterwards::Ignore ? SIG_IGN : m_previous);
}

} // namespace platform::win
