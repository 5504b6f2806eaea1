/*
 * Keeps the two alignment settings and sends their sum to the panel's view when a setter really
 * changes one, so assigning the current value costs no call.
 */
#include "svgpanel/TqorSvgAlignment.h"

#include "svgpanel/TqorSvgPanel.h"

#include "platform/svgview/qorsvgproxy.h"

namespace pellimor::svgpanel {

void TqorSvgAlignment::SetHorizontal(TqorSvgAlignmentHorizontal value)
{
    if (value == m_horizontal)
        return;
    m_horizontal = value;
    Send();
}

void TqorSvgAlignment::SetVertical(TqorSvgAlignmentVertical value)
{
    if (value == m_vertical)
        return;
    m_vertical = value;
    Send();
}

std::int32_t TqorSvgAlignment::Flags() const
{
    static constexpr std::int32_t kHorizontal[] = {0x01, 0x02, 0x04};
    static constexpr std::int32_t kVertical[] = {0x20, 0x40, 0x80};
    // The enum values index the tables, so both orders must match: alHCenter and alVCenter give
    // 0x04 + 0x80 = 0x84.
    return kHorizontal[m_horizontal] + kVertical[m_vertical];
}

void TqorSvgAlignment::Send() const
{
    setAlignment(m_svgPanel->HandleSvgWidget(), Flags());
}

} // namespace pellimor::svgpanel
