// Where the picture stands in its panel: horizontal and vertical alignment, sent to the view as one sum of flags
// on every change (not at creation).
#pragma once

#include <cstdint>

namespace pellimor::svgpanel {

class TqorSvgPanel;

enum TqorSvgAlignmentHorizontal : std::uint8_t { alLeft, alRight, alHCenter };
enum TqorSvgAlignmentVertical : std::uint8_t { alTop, alBottom, alVCenter };

class TqorSvgAlignment {
public:
    explicit TqorSvgAlignment(TqorSvgPanel* aSvgPanel) : m_svgPanel(aSvgPanel) {}

    TqorSvgAlignmentHorizontal Horizontal() const { return m_horizontal; }
    void SetHorizontal(TqorSvgAlignmentHorizontal value);
    TqorSvgAlignmentVertical Vertical() const { return m_vertical; }
    void SetVertical(TqorSvgAlignmentVertical value);

    // The flags of the view: horizontal 0x01, 0x02, 0x04 plus vertical 0x20, 0x40, 0x80.
    std::int32_t Flags() const;

private:
    void Send() const;

    TqorSvgAlignmentHorizontal m_horizontal = alHCenter;
    TqorSvgAlignmentVertical m_vertical = alVCenter;
    TqorSvgPanel* m_svgPanel;
};

} // namespace pellimor::svgpanel
