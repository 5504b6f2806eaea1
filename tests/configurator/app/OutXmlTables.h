// The component tables of every controller of a configuration document (out.xml) as parsed XML: per controller,
// "component/table" -> one text per table item, its fields as "name=value" joined by blanks in document order. The
// same items are also listed per component instance and per table number, and the signal dictionaries per name.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace outxml {

inline std::string attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

inline std::vector<const xmlNode*> children(const xmlNode* node, const char* name)
{
    std::vector<const xmlNode*> found;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            found.push_back(child);
    }
    return found;
}

// One controller's component tables: "component/table" → one text per table item, its fields as "name=value"
// joined by blanks in document order. The items of one instance are also under "component[instance]/table", those
// of one numbered table under "component/table#number" (the document's "Num", empty where it gives none), those of one
// numbered table of one instance under "component:instance/table:number" (":number" left out where the document gives
// none), and the items of the signal dictionaries under "Dictionary/name" ("NN=number Name=name").
using Tables = std::map<std::string, std::vector<std::string>>;

inline std::string itemText(const xmlNode* item, const char* child, const char* name, const char* value)
{
    std::string text;
    for (const xmlNode* field : children(item, child))
        text += (text.empty() ? "" : " ") + attribute(field, name) + "=" + attribute(field, value);
    return text;
}

inline void readDictionaries(const xmlNode* contr, Tables& tables)
{
    for (const xmlNode* list : children(contr, "DictionaryList")) {
        for (const xmlNode* dictionary : children(list, "Dictionary")) {
            std::vector<std::string>& items = tables["Dictionary/" + attribute(dictionary, "Name")];
            for (const xmlNode* item : children(dictionary, "DictionaryItem"))
                items.push_back("NN=" + attribute(item, "NN") + " Name=" + attribute(item, "Name"));
        }
    }
}

// The tables of every controller of the document, by controller name.
inline std::map<std::string, Tables> readControllers(const std::filesystem::path& path)
{
    std::map<std::string, Tables> controllers;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return controllers;
    for (const xmlNode* list : children(xmlDocGetRootElement(doc.get()), "ContrList")) {
        for (const xmlNode* contr : children(list, "Contr")) {
            Tables& tables = controllers[attribute(contr, "Name")];
            readDictionaries(contr, tables);
            for (const xmlNode* taskList : children(contr, "TaskList")) {
                for (const xmlNode* task : children(taskList, "Task")) {
                    const std::string component = attribute(task, "CompClassName");
                    for (const xmlNode* tableList : children(task, "TableList")) {
                        for (const xmlNode* table : children(tableList, "Table")) {
                            const std::string name = attribute(table, "Name");
                            const std::string number = attribute(table, "Num");
                            for (const xmlNode* item : children(table, "TableItem")) {
                                const std::string text = itemText(item, "Field", "Name", "Value");
                                tables[component + "/" + name].push_back(text);
                                tables[component + "[" + attribute(task, "InstNo") + "]/" + name].push_back(text);
                                tables[component + "/" + name + "#" + number].push_back(text);
                                tables[component + ":" + attribute(task, "InstNo") + "/" + name +
                                       (number.empty() ? "" : ":" + number)]
                                    .push_back(text);
                            }
                        }
                    }
                }
            }
        }
    }
    return controllers;
}

using XmlDoc = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

// A document read from its file, or null when the file is missing or not well-formed.
inline XmlDoc readXml(const std::filesystem::path& path)
{
    return XmlDoc(std::filesystem::exists(path) ? xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET) : nullptr,
                  xmlFreeDoc);
}

// For every element the XPath selects: the values of the named attributes, joined by blanks.
inline std::vector<std::string> selected(const XmlDoc& doc, const std::string& path,
                                         std::initializer_list<const char*> names)
{
    std::vector<std::string> found;
    if (!doc)
        return found;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext*)> context(xmlXPathNewContext(doc.get()),
                                                                         xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), context.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval)
        return found;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        std::string text;
        for (const char* name : names)
            text += (text.empty() ? "" : " ") + attribute(result->nodesetval->nodeTab[i], name);
        found.push_back(text);
    }
    return found;
}

inline std::vector<std::string> rowsOf(const Tables& tables, const std::string& table)
{
    const auto it = tables.find(table);
    return it == tables.end() ? std::vector<std::string>{} : it->second;
}

} // namespace outxml
