// Workbooks: the application's open workbooks, and opening a file.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/WorkbookData.h"
#include "platform/text/Text.h"

#include <filesystem>

namespace platform::excel {

int Workbooks::Count() const
{
    application().call("Count");
    return static_cast<int>(application().openBooks().size());
}

// The index counts from 1. Open appends new books at the end and a reload keeps its slot, so with
// two books open 1 and 2 are accepted, while 0 and 3 raise BadIndex.
Workbook Workbooks::Item(int index) const
{
    application().call("Item");
    auto& books = application().openBooks();
    if (index < 1 || index > static_cast<int>(books.size()))
        raise(hresult::BadIndex,
              "Книги с номером " + std::to_string(index) + " нет: открыто " + std::to_string(books.size()) + ".");
    return Workbook(books[static_cast<std::size_t>(index - 1)]);
}

Workbook Workbooks::Open(const std::string& fileName, int updateLinks)
{
    (void)updateLinks;
    Application& app = application();
    app.call("Open");
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    if (ec || fileName.empty())
        raise(hresult::ExcelError, "Файл <" + fileName + "> не найден.");
    // Resolves "." and ".." by text alone, so "/a/../b.xlsx" and "/b.xlsx" give the same key for
    // the comparison below; links are not followed.
    path = path.lexically_normal();
    const std::string full = path.string();
    auto& books = app.openBooks();
    for (auto& book : books) {
        if (book->fullName == full) {
            if (!book->onDiskAsRead()) {
                // Loading comes first: if it throws, the old book stays open and attached. `book`
                // refers to the list's own slot, so the fresh data takes the same position, while
                // objects still holding the old data find it detached.
                auto fresh = WorkbookData::load(path);
                book->detached = true;
                book = fresh;
            }
            app.setActive(book);
            return Workbook(book);
        }
        // Reached only for a different path, so an equal name here means another folder. Case is
        // ignored: "Plan.xlsx" clashes with "PLAN.xlsx".
        if (platform::text::equalsIgnoreCase(book->name, path.filename().string()))
            raise(hresult::ExcelError, "Невозможно открыть две книги с одинаковым именем <" + book->name +
                                           ">: книга с этим именем уже открыта из другой папки (" + book->fullName +
                                           ").");
    }
    auto book = WorkbookData::load(path);
    books.push_back(book);
    app.setActive(book);
    return Workbook(book);
}

} // namespace platform::excel
