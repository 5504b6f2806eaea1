// Ctrl+C in a console: while a ConsoleInterrupt lives, the interrupt calls its handler instead of ending the
// process; when it goes, the handling that was in place before comes back, or, for one that guarded the process's
// last work, the interrupt is ignored from then on (the process ends on its own with what that work decided). The
// handler runs in signal context, so it may do no more than store to a lock-free atomic.
#pragma once

namespace platform::win {

class ConsoleInterrupt {
public:
    using Handler = void (*)(int);
    // What becomes of Ctrl+C once the ConsoleInterrupt goes.
    enum class Afterwards { Restore, Ignore };

    explicit ConsoleInterrupt(Handler handler, Afterwards afterwards = Afterwards::Restore);
    ~ConsoleInterrupt();
    ConsoleInterrupt(const ConsoleInterrupt&) = delete;
    ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

private:
    Handler m_previous;
    Afterwards m_afterwards;
};

} // namespace platform::win
