/*
 * Builds a lookup from component, version, table and field name to a data type out of the XML
 * descriptions in a task folder, and tests whether a text is a floating value. load feeds the
 * shared description and then those listed in tasks.xml to addDescription, which walks each
 * document and stores its fields through add. add and type build their key with the same function,
 * so both sides must pass the names and version in the same form. A file that cannot be read or
 * parsed is passed over, and the fields gathered so far are kept.
 */
#include "platform/configurator/ComponentFields.h"
#include "platform/configurator/XmlAttribute.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace platform::configurator {

namespace {

// A description is a few hundred kilobytes; anything far beyond is not one.
constexpr std::streamoff kMaxDescriptionBytes = 64LL * 1024 * 1024;

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Newlines keep the parts apart: without them component "A1" with version 2 and component "A" with
// version 12 would give the same key.
std::string key(std::string_view component, int version, std::string_view table, std::string_view field)
{
    std::string made(component);
    made += '\n';
    made += std::to_string(version);
    made += '\n';
    made += table;
    made += '\n';
    made += field;
    return made;
}

bool named(const xmlNode* node, std::string_view name)
{
    return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

// Looks at direct children only. A null node gives an empty list, so the root of a document needs
// no check by the caller. The pointers belong to the document and last no longer than it does.
std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name)
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node ? node->children : nullptr; child != nullptr; child = child->next) {
        if (named(child, name))
            found.push_back(child);
    }
    return found;
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1 and is refused here, before the size is used to allocate the text.
    if (size < 0 || size > kMaxDescriptionBytes)
        return std::nullopt;
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    // A read that ends short sets the stream's fail state, so a partly read file is never
    // returned.
    return in ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

std::unique_ptr<xmlDoc, DocFree> parse(const std::string& xml)
{
    // The declared encoding (windows-1251 or UTF-8) is honoured; no network, no DTD, no entities.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    return std::unique_ptr<xmlDoc, DocFree>(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "description.xml", nullptr, options));
}

// A folder of tasks.xml written the Windows way ("Components\NORIK"), below the task folder.
std::filesystem::path relativeFolder(const std::filesystem::path& base, std::string text)
{
    // Outside Windows a backslash is an ordinary character, and "Components\NORIK" would be taken
    // as one folder name.
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    const std::filesystem::path folder(text);
    return folder.is_absolute() ? folder : base / folder;
}

} // namespace

ComponentFields ComponentFields::load(const std::filesystem::path& taskFolder)
{
    ComponentFields fields;
    if (const auto shared = readFile(taskFolder / "taskmoduleQOR.xml"))
        fields.addDescription(*shared);
    const auto list = readFile(taskFolder / "tasks.xml");
    // Without tasks.xml the fields of the shared description still count.
    if (!list)
        return fields;
    const auto doc = parse(*list);
    if (!doc)
        return fields;
    for (const xmlNode* modules : children(xmlDocGetRootElement(doc.get()), "taskmoduleList")) {
        for (const xmlNode* module : children(modules, "taskmodule")) {
            const std::string name = xmlAttribute(module, "ModulName");
            // The name becomes a file name, so one holding a path separator is skipped: it would
            // point to a different folder than ModulSrcDir.
            if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "..")
                continue;
            // An empty source folder leads to the task folder itself, and an absolute one is used
            // as it stands.
            const auto path = relativeFolder(taskFolder, xmlAttribute(module, "ModulSrcDir")) / (name + ".xml");
            if (const auto text = readFile(path))
                fields.addDescription(*text);
        }
    }
    return fields;
}

// The nesting is tasklist, task, taskversion, taskconfig, tablelist, table, field, below a root
// whose own name is not checked. A level that is absent gives an empty list, so its branch adds
// nothing.
void ComponentFields::addDescription(const std::string& xml)
{
    const auto doc = parse(xml);
    if (!doc)
        return;
    for (const xmlNode* list : children(xmlDocGetRootElement(doc.get()), "tasklist")) {
        for (const xmlNode* task : children(list, "task")) {
            const std::string component = xmlAttribute(task, "Name");
            for (const xmlNode* version : children(task, "taskversion")) {
                // atoi turns text without a leading number into 0, and such a version is stored
                // under 0.
                const int number = std::atoi(xmlAttribute(version, "Num").c_str());
                for (const xmlNode* config : children(version, "taskconfig")) {
                    for (const xmlNode* tables : children(config, "tablelist")) {
                        for (const xmlNode* table : children(tables, "table")) {
                            const std::string tableName = xmlAttribute(table, "Name");
                            for (const xmlNode* field : children(table, "field"))
                                add(component, number, tableName, xmlAttribute(field, "Name"),
                                    xmlAttribute(field, "DataType"));
                        }
                    }
                }
            }
        }
    }
}

void ComponentFields::add(std::string_view component, int version, std::string_view table, std::string_view field,
                          std::string type)
{
    // The last description to name a field wins, so one listed in tasks.xml overrides the shared
    // description, which load adds first.
    m_types.insert_or_assign(key(component, version, table, field), std::move(type));
}

// The match is exact, including upper and lower case, and there is no fallback to another version.
std::optional<std::string> ComponentFields::type(std::string_view component, int version, std::string_view table,
                                                 std::string_view field) const
{
    const auto found = m_types.find(key(component, version, table, field));
    if (found == m_types.end())
        return std::nullopt;
    return found->second;
}

// Moves one index through the text part by part. With ',' as separator, "-12,5E+3" passes: minus,
// 12, the comma, 5, E, plus, 3. "12" passes too, but "12,", ",5" and "+5" fail for want of digits
// where they are required.
bool isFloatText(std::string_view text, char separator)
{
    std::size_t i = 0;
    // Steps over a run of digits and tells whether there was at least one; it moves the shared
    // index even when the caller ignores the rest.
    const auto digits = [&] {
        const std::size_t start = i;
        // isdigit is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < text.size() && text[i] == separator) {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    // Anything left over fails the text: "1.5" with ',' as separator stops at the point, at index
    // 1 of 3.
    return i == text.size();
}

} // namespace platform::configurator
