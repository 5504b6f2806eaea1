// The layer's own clipboard that row copies put their text on.
#include "platform/excel/Excel.h"

namespace platform::excel {

std::string Clipboard::text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void Clipboard::setText(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
}

} // namespace platform::excel
