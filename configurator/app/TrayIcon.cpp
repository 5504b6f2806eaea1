/*
 * Draws a notification-area icon through Qt and keeps its own record of what it was told to show.
 * Callers set the balloon's properties first and then ask for the balloon, which reads them at
 * that moment. A timer turns the frames while animation is on, and the chosen still frame returns
 * when it stops.
 */
#include "app/TrayIcon.h"

#include "app/Pictures.h"

#include <QMenu>

namespace pellimor {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_frames(pictures::trayFrames())
{
    // The design texts of the balloon; every run replaces them before a balloon is shown.
    m_balloonTitle = "Конфигурация c ошибками";
    m_balloonHint = "Обнаружены ошибки в XLS-файле.";
    m_icon->setIcon(m_frames.front());
    m_icon->setToolTip("Пеллимор");
    m_timer.setInterval(330);
    // Wraps around after the last frame: with 4 frames, frame 3 is followed by (3 + 1) % 4 = 0.
    connect(&m_timer, &QTimer::timeout, this, [this] { showFrame((m_frame + 1) % m_frames.size()); });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::balloonClicked);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    m_icon->setVisible(visible);
}

void TrayIcon::setPopupMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

void TrayIcon::showBalloonHint()
{
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    switch (m_balloonFlags) {
    case platform::win::BalloonKind::Info:
        icon = QSystemTrayIcon::Information;
        break;
    case platform::win::BalloonKind::Warning:
        icon = QSystemTrayIcon::Warning;
        break;
    case platform::win::BalloonKind::Error:
        icon = QSystemTrayIcon::Critical;
        break;
    case platform::win::BalloonKind::None:
        break;
    }
    // Counted, and signalled below, even when the icon is hidden or the desktop has no balloon
    // support, so the count is of requests.
    ++m_balloonsShown;
    if (m_visible && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(m_balloonTitle, m_balloonHint, icon, m_balloonTimeout);
    emit balloonShown();
}

void TrayIcon::setAnimate(bool on)
{
    m_animate = on;
    if (on) {
        m_timer.start();
    } else {
        m_timer.stop();
        showFrame(m_iconIndex);
    }
}

void TrayIcon::setIconIndex(int index)
{
    // During an animation the index is only stored; setAnimate(false) shows it later.
    m_iconIndex = index;
    if (!m_animate)
        showFrame(index);
}

void TrayIcon::showFrame(int index)
{
    if (index < 0 || index >= m_frames.size())
        return;
    m_frame = index;
    m_icon->setIcon(m_frames[index]);
}

} // namespace pellimor
