// The workbook's cell formats (styles part): which number format each cell format shows its numbers with, and,
// for the formats the automation calls set, new cell formats derived from a cell's own (fill, borders, alignment).
#pragma once

#include "platform/excel/NumberFormat.h"
#include "platform/excel/XmlDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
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

private:
    XmlDocument m_document;
    std::string m_partName;
    std::map<int, std::unique_ptr<NumberFormat>> m_numberFormats;
    std::vector<const NumberFormat*> m_formats; // per cell format
};

} // namespace platform::excel
