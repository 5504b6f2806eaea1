// Readers for the tests of the substation-wide registers and the operator station's signals: the objects of the
// dictionaries document, the entries of a node's base-client catalogue, the discretes a node registered.
#pragma once

#include "ConfigurationFixture.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include <map>
#include <string>
#include <vector>

namespace registertest {

// The "CfgParam" objects of the dictionaries document as "number dictionary" lines, in document order.
inline std::vector<std::string> configObjects(pellimor::qorConfiguration& model)
{
    std::vector<std::string> objects;
    for (const std::string& line : modeltest::outline(modeltest::dictionariesDocument(model), true)) {
        if (line.find("CfgParam ") == std::string::npos)
            continue;
        std::string number, dictionary;
        for (std::size_t at = line.find(' '); at != std::string::npos;) {
            const std::size_t next = line.find(' ', at + 1);
            const std::string attribute = line.substr(at + 1, next == std::string::npos ? next : next - at - 1);
            if (attribute.rfind("No=", 0) == 0)
                number = attribute.substr(3);
            else if (attribute.rfind("dictId=", 0) == 0)
                dictionary = attribute.substr(7);
            at = next;
        }
        objects.push_back(number + " " + dictionary);
    }
    return objects;
}

// The client's catalogue entries as "list type:signal number" lines, lists in number order, signals ascending.
inline std::vector<std::string> catalogueEntries(const pellimor::qorController& client)
{
    std::map<int, std::string> listTypes;
    if (const auto* tables = client.findTable(pellimor::tables::Base_Master_ListCatalog)) {
        for (const auto& [number, rows] : *tables) {
            for (const pellimor::_mapColumnPCell& row : rows)
                listTypes[static_cast<int>(row.getNumber(pellimor::special::Baza_Klient_Spisok_nomerov->name))] =
                    row.getText(pellimor::special::base_master_listtype->name);
        }
    }
    std::vector<std::string> entries;
    for (const auto& [list, signals] : client.m_baseClientCatalog) {
        for (const auto& [number, row] : signals)
            entries.push_back(listTypes[list] + ":" + std::to_string(number));
    }
    return entries;
}

// "number | name" of every discrete the node registered, in order.
inline std::vector<std::string> registeredDiscrets(const pellimor::qorController& node)
{
    std::vector<std::string> lines;
    for (const pellimor::_mapColumnPCell& row : node.m_registeredDiscrets)
        lines.push_back(row.getText("#signal_globalnum") + " | " + row.getText("#signal_name"));
    return lines;
}

// One text per stored row of a numbered table of a component instance: the given cells joined by " | ".
inline std::vector<std::string> tableDump(const pellimor::qorController& node, const pellimor::TaskTable& table,
                                          const std::vector<std::string>& tags, int instance = 0, int number = 1)
{
    std::vector<std::string> lines;
    const auto* tables = node.findTable(table, instance);
    if (!tables || !tables->count(number))
        return lines;
    for (const pellimor::_mapColumnPCell& row : tables->at(number)) {
        std::string line;
        for (const std::string& tag : tags)
            line += (line.empty() ? "" : " | ") + (row.count(tag) ? row.getText(tag) : std::string("-"));
        lines.push_back(line);
    }
    return lines;
}

} // namespace registertest
