#include "platform/win/ConsoleInterrupt.h"

#include <csignal>

namespace platform::win {

ConsoleInterrupt::ConsoleInterrupt(Handler handler) : m_previous(std::signal(SIGINT, handler)) {}

ConsoleInterrupt::~ConsoleInterrupt()
{
    std::signal(SIGINT, m_previous);
}

} // namespace platform::win
