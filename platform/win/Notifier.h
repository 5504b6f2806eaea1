// Where message boxes and tray balloons go. The window implements it with dialogs and the tray icon, the console
// face with lines on standard output, and tests with RecordingNotifier, which records every call and answers
// Yes/No questions from a script. One notifier serves the whole process; it must be safe to call from any thread.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform::win {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };
// The balloon flags of the tray icon: 1 information, 2 warning, 3 error.
enum class BalloonKind { None = 0, Info = 1, Warning = 2, Error = 3 };

class Notifier {
public:
    virtual ~Notifier() = default;

    // Shows a message box and waits for the answer.
    virtual BoxAnswer messageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                 BoxButtons buttons) = 0;
    // Shows a tray balloon; `timeoutMs` is how long it stays.
    virtual void balloon(const std::string& title, const std::string& text, BalloonKind kind, int timeoutMs) = 0;
    // The text of the balloon shown last (progress messages extend it).
    virtual std::string balloonText() const = 0;
};

// The process-wide notifier. Until one is installed, a console notifier writes to standard error and answers
// every question with its default (OK; "No" for Yes/No questions).
Notifier& notifier();
// Installs `n` (not owned; nullptr restores the console notifier). Returns the previous one.
Notifier* setNotifier(Notifier* n);

// Writes boxes and balloons as text lines to a stream-like sink; answers from a queue, default "No".
class ConsoleNotifier : public Notifier {
public:
    BoxAnswer messageBox(const std::string& text, const std::string& title, BoxIcon icon, BoxButtons buttons) override;
    void balloon(const std::string& title, const std::string& text, BalloonKind kind, int timeoutMs) override;
    std::string balloonText() const override;

protected:
    virtual void writeLine(const std::string& line);

private:
    mutable std::mutex m_mutex;
    std::string m_balloonText;
};

// For tests: records every call; Yes/No questions are answered from `answers` in order, then with `No`.
class RecordingNotifier : public Notifier {
public:
    struct Box {
        std::string text, title;
        BoxIcon icon;
        BoxButtons buttons;
    };
    struct Balloon {
        std::string title, text;
        BalloonKind kind;
        int timeoutMs;
    };

    BoxAnswer messageBox(const std::string& text, const std::string& title, BoxIcon icon, BoxButtons buttons) override;
    void balloon(const std::string& title, const std::string& text, BalloonKind kind, int timeoutMs) override;
    std::string balloonText() const override;

    void queueAnswer(BoxAnswer answer);
    std::vector<Box> boxes() const;
    std::vector<Balloon> balloons() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<BoxAnswer> m_answers;
    std::vector<Box> m_boxes;
    std::vector<Balloon> m_balloons;
};

// Installs a notifier for the lifetime of the guard and restores the previous one afterwards.
class ScopedNotifier {
public:
    explicit ScopedNotifier(Notifier& n) : m_previous(setNotifier(&n)) {}
    ~ScopedNotifier() { setNotifier(m_previous); }
    ScopedNotifier(const ScopedNotifier&) = delete;
    ScopedNotifier& operator=(const ScopedNotifier&) = delete;

private:
    Notifier* m_previous;
};

} // namespace platform::win
