// Sheets: a workbook's sheets by position and by name.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"
#include "platform/text/Text.h"

namespace platform::excel {

// Reads the list of sheets afresh, so an empty book gives 0.
int Sheets::Count() const
{
    application().call("Count");
    return static_cast<int>(attached(m_book).sheets.size());
}

Worksheet Sheets::Item(int index) const
{
    application().call("Item");
    WorkbookData& book = attached(m_book);
    // Positions count from 1: with three sheets 1 to 3 pass, while 0, negative numbers and 4
    // raise.
    if (index < 1 || index > static_cast<int>(book.sheets.size()))
        raise(hresult::BadIndex, "Листа с номером " + std::to_string(index) + " в книге " + book.name + " нет.");
    // The Worksheet takes the 0-based place, so Item(1) stands for sheets[0].
    return Worksheet(m_book, index - 1);
}

Worksheet Sheets::Item(const std::string& name) const
{
    application().call("Item");
    WorkbookData& book = attached(m_book);
    // Case is ignored, and the first match in sheet order wins.
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        if (platform::text::equalsIgnoreCase(book.sheets[i]->info.name, name))
            return Worksheet(m_book, static_cast<int>(i));
    // Reached only when no name matched; raise must not return, as no value follows it.
    raise(hresult::BadIndex, "Листа с именем " + name + " в книге " + book.name + " нет.");
}

} // namespace platform::excel
