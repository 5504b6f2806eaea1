// The main window's notification-area icon: its balloon (title, text, kind, timeout) set first and shown on request,
// and its animation, whose frames cycle every 330 ms while it is on and which shows frame `iconIndex` otherwise.
// Every property can be read back, so that what the user was shown can be checked without a tray.
#pragma once

#include "platform/win/Notifier.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVector>

class QMenu;

namespace pellimor {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setPopupMenu(QMenu* menu);

    void setBalloonTitle(const QString& title) { m_balloonTitle = title; }
    void setBalloonHint(const QString& hint) { m_balloonHint = hint; }
    void setBalloonFlags(platform::win::BalloonKind kind) { m_balloonFlags = kind; }
    void setBalloonTimeout(int ms) { m_balloonTimeout = ms; }
    QString balloonTitle() const { return m_balloonTitle; }
    QString balloonHint() const { return m_balloonHint; }
    platform::win::BalloonKind balloonFlags() const { return m_balloonFlags; }
    int balloonTimeout() const { return m_balloonTimeout; }
    // Shows the balloon as the properties above describe it.
    void showBalloonHint();
    // How many balloons were shown.
    int balloonsShown() const { return m_balloonsShown; }

    void setAnimate(bool on);
    bool animate() const { return m_animate; }
    void setIconIndex(int index);
    int iconIndex() const { return m_iconIndex; }

signals:
    void balloonClicked();
    void doubleClicked();
    void balloonShown();

private:
    void showFrame(int index);

    QSystemTrayIcon* m_icon;
    QVector<QIcon> m_frames;
    QTimer m_timer;
    bool m_visible = false;
    QString m_balloonTitle;
    QString m_balloonHint;
    platform::win::BalloonKind m_balloonFlags = platform::win::BalloonKind::Error;
    int m_balloonTimeout = 15000;
    int m_balloonsShown = 0;
    bool m_animate = false;
    int m_iconIndex = 0;
    int m_frame = 0;
};

} // namespace pellimor
