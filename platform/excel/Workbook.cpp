// Workbook: one open workbook file, its sheets, and saving it.
#include "platform/excel/Excel.h"

#include "platform/excel/ObjectAccess.h"
#include "platform/excel/Sheet.h"
#include "platform/excel/WorkbookData.h"

namespace platform::excel {

WorkbookData& Workbook::data() const
{
    return attached(m_book);
}

std::string Workbook::FullName() const
{
    application().call("FullName");
    return data().fullName;
}

std::string Workbook::Name() const
{
    application().call("Name");
    return data().name;
}

void Workbook::Activate() const
{
    // Activating a workbook changes only which one the application holds as active; nothing in the
    // file's data is touched.
    application().call("Activate");
    // The result is dropped: the call is there to put the handle through attached() before the
    // application is given it.
    data();
    application().setActive(m_book);
}

Worksheet Workbook::ActiveSheet() const
{
    application().call("ActiveSheet");
    // The tab is an index from zero, which load() has kept within the list of sheets.
    return Worksheet(m_book, data().activeTab);
}

excel::Sheets Workbook::Sheets() const
{
    application().call("Sheets");
    data();
    return excel::Sheets(m_book);
}

bool Workbook::Saved() const
{
    application().call("Saved");
    // A sheet marked as changed whose content does not differ still counts as saved.
    return !data().hasChanges();
}

void Workbook::Save() const
{
    application().call("Save");
    data().save();
}

} // namespace platform::excel
