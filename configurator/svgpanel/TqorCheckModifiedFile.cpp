/*
 * Compares a file's last-write date with the remembered one on each timer tick and raises the
 * change event when they differ. Switching to another existing file records its date quietly, so
 * only later writes count. A tick that finds no file sets the date to -1, so the file's return
 * raises the event.
 */
#include "svgpanel/TqorCheckModifiedFile.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <utility>

namespace pellimor::svgpanel {

TqorCheckModifiedFile::TqorCheckModifiedFile(std::string fileName, TNotifyEvent onChange)
    : m_OnChange(std::move(onChange)), m_fileName(std::move(fileName))
{
    OnTimer = [this] { Tick(); };
    SetInterval(1000);
}

std::optional<double> TqorCheckModifiedFile::FileDate(const std::string& fileName)
{
    const QFileInfo info(QString::fromStdString(fileName));
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const QDateTime local = info.lastModified().toLocalTime();
    static const QDate kDayZero(1899, 12, 30);
    // Whole days since 1899-12-30 plus the time as a fraction of a day: 1900-01-01 12:00 gives
    // 2.5.
    return static_cast<double>(kDayZero.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

void TqorCheckModifiedFile::SetFileName(const std::string& value)
{
    if (value == m_fileName)
        return;
    m_fileName = value;
    if (m_fileName.empty())
        return;
    if (const std::optional<double> date = FileDate(m_fileName))
        m_fileDate = *date;
}

void TqorCheckModifiedFile::Tick()
{
    const std::optional<double> date = FileDate(m_fileName);
    if (!date) {
        m_fileDate = -1.0;
        return;
    }
    if (*date != m_fileDate) {
        // Stored before the call, so a tick that arrives while the handler runs does not report
        // the same change again.
        m_fileDate = *date;
        if (m_OnChange)
            m_OnChange(this);
    }
}

} // namespace pellimor::svgpanel
