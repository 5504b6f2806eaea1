// Application: the process-wide instance, its open workbooks and saving them at a run's end.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/PackageWriter.h"
#include "platform/excel/WorkbookData.h"

namespace platform::excel {

// ---- Application
// ------------------------------------------------------------------------------------------------------

Workbooks Application::Workbooks()
{
    call("Workbooks");
    // Compares the open books with their files before the collection is handed out. The index
    // moves on only when the slot keeps a book; after an erase the next book has slid into the
    // same slot.
    for (std::size_t i = 0; i < m_books.size();) {
        auto& book = m_books[i];
        if (book->onDiskAsRead()) {
            ++i;
            continue;
        }
        std::shared_ptr<WorkbookData> fresh;
        // Without an identity for the path there is nothing to load, so fresh stays empty and the
        // book is closed below.
        if (identityOf(book->fullName)) {
            try {
                fresh = WorkbookData::load(book->fullName);
            } catch (const AutomationError&) {
                // The file no longer reads as a workbook: close ours; Open will report why.
            }
        }
        // Objects handed out earlier still share the old data; the flag is how they learn that it
        // no longer counts.
        book->detached = true;
        // Compared now, because book refers to the slot in m_books that is overwritten or erased
        // next.
        const bool wasActive = m_active == book;
        if (fresh) {
            book = fresh;
            if (wasActive)
                m_active = fresh;
            ++i;
        } else {
            if (wasActive)
                m_active.reset();
            m_books.erase(m_books.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return excel::Workbooks();
}

Workbook Application::ActiveWorkbook() const
{
    call("ActiveWorkbook");
    // No active book gives an empty object here and in ActiveSheet, while Sheets raises an error.
    if (!m_active || m_active->detached)
        return Workbook();
    return Workbook(m_active);
}

Worksheet Application::ActiveSheet() const
{
    call("ActiveSheet");
    if (!m_active || m_active->detached)
        return Worksheet();
    return Worksheet(m_active, m_active->activeTab);
}

Sheets Application::Sheets() const
{
    call("Sheets");
    if (!m_active || m_active->detached)
        raise(hresult::ExcelError, "Нет активной книги.");
    return excel::Sheets(m_active);
}

void Application::setVisible(bool visible)
{
    call("Visible");
    m_visible = visible;
}

void Application::setEnableEvents(bool enable)
{
    call("EnableEvents");
    m_enableEvents = enable;
}

void Application::setCallHook(std::function<void(std::string_view member)> hook)
{
    m_hook = std::move(hook);
}

void Application::reset()
{
    // Clearing the list alone would not reach objects that still hold a book, so each book is
    // marked first.
    for (auto& book : m_books)
        book->detached = true;
    m_books.clear();
    m_active.reset();
    m_visible = false;
    m_enableEvents = true;
    m_clipboard.setText({});
    m_hook = nullptr;
}

Application& application()
{
    static Application instance;
    return instance;
}

std::vector<Application::SaveReport> Application::saveChangedWorkbooks()
{
    std::vector<SaveReport> reports;
    for (const auto& book : m_books) {
        if (book->detached || !book->hasChanges())
            continue;
        SaveReport report;
        report.fullName = book->fullName;
        // An automation error in one book goes into its report and the loop carries on with the
        // next.
        try {
            book->save();
            report.saved = true;
        } catch (const AutomationError& e) {
            report.message = e.what();
            const std::string named = notSavedPrefix(book->fullName);
            // The reason is the message without its leading notSavedPrefix text, or the whole
            // message when it does not start that way.
            report.reason = report.message.starts_with(named) ? report.message.substr(named.size()) : report.message;
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<std::string> Application::closeChangedWorkbooks()
{
    std::vector<std::string> closed;
    // Drops the books with changes without saving them and returns their full names; unchanged
    // books stay open.
    std::erase_if(m_books, [&](const std::shared_ptr<WorkbookData>& book) {
        if (book->detached || !book->hasChanges())
            return false;
        closed.push_back(book->fullName);
        book->detached = true;
        if (m_active == book)
            m_active.reset();
        return true;
    });
    return closed;
}

} // namespace platform::excel
