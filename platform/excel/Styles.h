// The workbook's cell formats (styles part): which number format each cell format shows its numbers with, and,
// for the formats the automation calls set, new cell formats derived from a cell's own (fill, borders, alignment).
#pragma once

#include "platform/excel/NumberFormat.h"
#include "platform/excel/XmlDocument.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::excel {

class Styles {
public:
    Styles();
    // From the styles part (empty text: the workbook has none, every cell shows General).
    void load(std::string_view xml, const std::string& partName);

    std::size_t count() const { return m_formats.size(); }
    // The number format of a cell format index (General for an index out of range).
    const NumberFormat& numberFormat(std::uint32_t xf) const
    {
        return xf < m_formats.size() ? *m_formats[xf] : NumberFormat::general();
    }
    bool isDate(std::uint32_t xf) const { return numberFormat(xf).isDate(); }

    // New cell formats derived from `xf`, the existing one when an equal format is already there. They raise
    // AutomationError for a workbook without a styles part.
    // Solid fill in a colour of Excel's default palette (ColorIndex 1..56), or no fill (xlColorIndexNone).
    std::uint32_t withFill(std::uint32_t xf, int colorIndex);
    // One edge ("left", "right", "top", "bottom", "diagonal") drawn in a line style ("thin", "hair", "medium",
    // "thick"), or without a line for an empty style.
    std::uint32_t withBorder(std::uint32_t xf, const std::string& edge, const std::string& style);
    // An alignment attribute of the cell's own format ("horizontal"/"vertical" and "center", "left", ...).
    std::uint32_t withAlignment(std::uint32_t xf, const std::string& attribute, const std::string& value);

    bool modified() const { return m_modified; }
    // The styles part was written as the document now stands.
    void markSaved() { m_modified = false; }
    const std::string& partName() const { return m_partName; }
    std::string serialize() const { return m_document.serialize(); }

private:
    void requireEditable() const;
    using Index = std::unordered_map<std::string, std::uint32_t>;
    std::uint32_t derive(std::uint32_t xf, const std::function<void(xmlNode*)>& edit);
    std::uint32_t addUnique(const char* listName, std::vector<xmlNode*>& nodes, Index& index, xmlNode* node);
    // A derivation asked for before (its kind, the format it starts from and its arguments) gives the same format:
    // formats are only ever added, never changed.
    std::uint32_t remembered(std::string key, const std::function<std::uint32_t()>& derivation);

    XmlDocument m_document;
    std::string m_partName;
    std::map<int, std::unique_ptr<NumberFormat>> m_numberFormats;
    std::vector<const NumberFormat*> m_formats; // per cell format
    std::vector<xmlNode*> m_xfs, m_fills, m_borders;
    Index m_xfIndex, m_fillIndex, m_borderIndex; // key of a node's attributes and children -> index
    Index m_derived;                             // derivation -> the format it gave
    // The last few derivations given, looked up before a derivation's key is made: the cells of a column are mostly
    // given the same formats one after the other.
    struct Recent {
        int kind = -1; // none yet
        std::uint32_t xf = 0;
        int number = 0;
        std::string edge, style;
        std::uint32_t id = 0;
    };
    const Recent* recent(int kind, std::uint32_t xf, int number, std::string_view edge, std::string_view style) const;
    void remember(Recent given);
    std::array<Recent, 4> m_recent;
    std::size_t m_nextRecent = 0;
    bool m_modified = false;
};

} // namespace platform::excel
