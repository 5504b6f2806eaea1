#include "platform/excel/Styles.h"

#include "platform/text/Numbers.h"

namespace platform::excel {

Styles::Styles() { m_formats.push_back(&NumberFormat::general()); }

void Styles::load(std::string_view xml, const std::string& partName)
{
    m_partName = partName;
    m_numberFormats.clear();
    m_formats.clear();
    if (xml.empty()) {
        m_formats.push_back(&NumberFormat::general());
        return;
    }
    m_document = XmlDocument::parse(xml, partName);
    xmlNode* root = m_document.root();
    for (xmlNode* f : childElements(firstChild(root, "numFmts"), "numFmt")) {
        const auto id = platform::text::parseInt32(attribute(f, "numFmtId").value_or(""));
        const auto code = attribute(f, "formatCode");
        if (id && code)
            m_numberFormats[*id] = std::make_unique<NumberFormat>(*code);
    }
    auto formatOf = [&](int id) -> const NumberFormat* {
        auto it = m_numberFormats.find(id);
        if (it == m_numberFormats.end())
            it = m_numberFormats.emplace(id, std::make_unique<NumberFormat>(NumberFormat::builtinCode(id))).first;
        return it->second.get();
    };
    for (xmlNode* xf : childElements(firstChild(root, "cellXfs"), "xf"))
        m_formats.push_back(formatOf(platform::text::parseInt32(attribute(xf, "numFmtId").value_or("0")).value_or(0)));
    if (m_formats.empty())
        m_formats.push_back(&NumberFormat::general());
}

} // namespace platform::excel
