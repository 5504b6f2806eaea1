// Ctrl+C in a console: while a ConsoleInterrupt lives, the interrupt calls its handler instead of ending the
// process, and the handling that was in place before comes back when it goes. The handler runs in signal context,
// so it may do no more than store to a lock-free atomic.
#pragma once

namespace platform::win {

class ConsoleInterrupt {
public:
    using Handler = void (*)(int);

    explicit ConsoleInterrupt(Handler handler);
    ~ConsoleInterrupt();
    ConsoleInterrupt(const ConsoleInterrupt&) = delete;
    ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

private:
    Handler m_previous;
};

} // namespace platform::win
