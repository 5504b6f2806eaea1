// What every automation object does first: checks of handles and addresses.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/WorkbookData.h"

namespace platform::excel {

[[noreturn]] void raise(std::uint32_t code, const std::string& message)
{
    throw AutomationError(code, message);
}

WorkbookData& attached(const std::shared_ptr<WorkbookData>& book)
{
    if (!book)
        raise(hresult::Fail, "Объект Excel не задан.");
    if (book->detached)
        raise(hresult::Disconnected,
              "Книга " + book->name + " закрыта или загружена заново: объект больше не действителен.");
    return *book;
}

void checkAddress(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        raise(hresult::ExcelError, "Ячейка (" + std::to_string(row) + ", " + std::to_string(column) +
                                       ") лежит вне листа: строки 1.." + std::to_string(kMaxRows) + ", столбцы 1.." +
                                       std::to_string(kMaxColumns) + ".");
}

} // namespace platform::excel
