/*
 * Routes message boxes and balloons through one process-wide notifier pointer, falling back to a
 * console object while none is installed. The console form turns each call into a line on standard
 * error and never waits for an answer; the recording form stores the calls and takes its answers
 * from a queue. Each object guards its own state with a mutex, while the shared pointer is atomic.
 */
#include "platform/win/Notifier.h"

#include <atomic>
#include <cstdio>

namespace platform::win {

namespace {

ConsoleNotifier& consoleNotifier()
{
    // Made on first use, so it is ready even for a call during static initialization.
    static ConsoleNotifier instance;
    return instance;
}

std::atomic<Notifier*> g_notifier{nullptr};

const char* iconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return "info";
    case BoxIcon::Warning:
        return "warning";
    case BoxIcon::Error:
        return "error";
    case BoxIcon::Question:
        return "question";
    case BoxIcon::None:
        break;
    }
    return "message";
}

} // namespace

Notifier& notifier()
{
    // Read once, so that the test and the use see the same pointer even if another thread swaps
    // it. The installed object is not owned and must outlive its last use.
    Notifier* n = g_notifier.load();
    return n ? *n : consoleNotifier();
}

Notifier* setNotifier(Notifier* n)
{
    return g_notifier.exchange(n);
}

// ---- ConsoleNotifier ----------------------------------------------------------------------------------------------

BoxAnswer ConsoleNotifier::messageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                      BoxButtons buttons)
{
    std::string line = std::string("[") + iconName(icon) + "] ";
    if (!title.empty())
        line += title + ": ";
    line += text;
    // Nobody is asked, so the line shows the answer that is returned, "No".
    if (buttons == BoxButtons::YesNo)
        line += " [Нет]";
    writeLine(line);
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

void ConsoleNotifier::balloon(const std::string& title, const std::string& text, BalloonKind, int)
{
    {
        // The lock ends before writeLine, which is virtual: an override may call balloonText()
        // without deadlocking on this mutex.
        std::lock_guard lock(m_mutex);
        m_balloonText = text;
    }
    writeLine(title.empty() ? text : title + ": " + text);
}

std::string ConsoleNotifier::balloonText() const
{
    std::lock_guard lock(m_mutex);
    return m_balloonText;
}

void ConsoleNotifier::writeLine(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// ---- RecordingNotifier --------------------------------------------------------------------------------------------

BoxAnswer RecordingNotifier::messageBox(const std::string& text, const std::string& title, BoxIcon icon,
                                        BoxButtons buttons)
{
    std::lock_guard lock(m_mutex);
    m_boxes.push_back({text, title, icon, buttons});
    // A box with only OK takes nothing from the queue. With one Yes queued, an OK box returns Ok,
    // the next Yes/No box Yes, and the one after it No.
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    if (m_answers.empty())
        return BoxAnswer::No;
    const BoxAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingNotifier::balloon(const std::string& title, const std::string& text, BalloonKind kind, int timeoutMs)
{
    std::lock_guard lock(m_mutex);
    m_balloons.push_back({title, text, kind, timeoutMs});
}

std::string RecordingNotifier::balloonText() const
{
    std::lock_guard lock(m_mutex);
    return m_balloons.empty() ? std::string() : m_balloons.back().text;
}

void RecordingNotifier::queueAnswer(BoxAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<RecordingNotifier::Box> RecordingNotifier::boxes() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so a test can go through it while other threads still
    // record.
    return m_boxes;
}

std::vector<RecordingNotifier::Balloon> RecordingNotifier::balloons() const
{
    std::lock_guard lock(m_mutex);
    return m_balloons;
}

void RecordingNotifier::clear()
{
    std::lock_guard lock(m_mutex);
    m_boxes.clear();
    m_balloons.clear();
    // Unused answers go too, so they cannot reach a later question.
    m_answers.clear();
}

} // namespace platform::win
