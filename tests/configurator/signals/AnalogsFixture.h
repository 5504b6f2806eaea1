// What the tests of analog signals and archive lists share: a configuration with its default node "Основной", a
// local RV7 controller "КП1" (address 1) and, when asked, an archive node "ЗН1"; builders of Signals rows as the
// reader and the dispatch leave them; and a dump of a numbered component table, one text per stored row.
#pragma once

#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/EncoderHelpers.h"
#include "controller/qorController.h"
#include "model/qorConfiguration.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace analogtest {

using pellimor::_mapColumnPCell;
using platform::text::Variant;

class AnalogsTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<pellimor::qorConfiguration>(false, false);
        controller = model->addController(node(3, "КП1", "RV7", 1), pellimor::kOriginWorkbook);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(model->m_defaultController, nullptr);
    }
    void TearDown() override
    {
        model.reset();
        ModelTest::TearDown();
    }

    void addArchiveNode()
    {
        ASSERT_NE(model->addController(node(4, "ЗН1", "ЗНЕВ", 2), pellimor::kOriginWorkbook), nullptr);
        ASSERT_NE(model->m_archiveNode, nullptr);
    }

    // A Signals row kept alive for the test; the columns the reader keeps a source text of get their "src_" cell.
    _mapColumnPCell& signal(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        for (const auto& [tag, value] : cells) {
            r.setValue(tag, value);
            const std::string name(tag);
            if (name == "#signal_globalnum" || name == "#signal_name" || name == "#module_channel" ||
                name == "#signal_type" || name == "#node_id" || name == "#command_type")
                r.setValue(pellimor::makeSourceName(name), value);
        }
        return r;
    }
    // An analog row as the dispatch hands it on: workbook number x, base b = 50(x - 1) + 41.
    _mapColumnPCell& analog(int number, int x, std::initializer_list<std::pair<std::string_view, Variant>> cells = {})
    {
        _mapColumnPCell& r = signal(number, cells);
        const int base = 50 * (x - 1) + 41;
        r.setValue("#signal_type", std::string("AI"));
        r.setValue(pellimor::makeSourceName("#signal_globalnum"), x);
        r.setValue("#signal_globalnum", 100000 + base);
        r.setValue("#signalglobalnum_base", 100000 + base);
        r.setValue("#signalglobalnum_base_a", base);
        return r;
    }

    // The rows of one numbered table of a controller, each as the texts of the tags joined by " | ".
    static std::vector<std::string> dump(const pellimor::qorController& owner, const pellimor::TaskTable& table,
                                         const std::vector<std::string>& tags, int number = 1)
    {
        std::vector<std::string> lines;
        const pellimor::_mapTableNumbers* tables = owner.findTable(table);
        if (!tables)
            return lines;
        const auto numbered = tables->find(number);
        if (numbered == tables->end())
            return lines;
        for (const _mapColumnPCell& r : numbered->second) {
            std::string line;
            for (const std::string& tag : tags)
                line += (line.empty() ? "" : " | ") + r.getText(tag);
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> dump(const pellimor::TaskTable& table, const std::vector<std::string>& tags,
                                  int number = 1) const
    {
        return dump(*controller, table, tags, number);
    }
    // The table numbers a controller holds of a table.
    static std::vector<int> tableNumbers(const pellimor::qorController& owner, const pellimor::TaskTable& table)
    {
        std::vector<int> numbers;
        if (const pellimor::_mapTableNumbers* tables = owner.findTable(table)) {
            for (const auto& [number, stored] : *tables)
                numbers.push_back(number);
        }
        return numbers;
    }

    std::unique_ptr<pellimor::qorConfiguration> model;
    pellimor::qorController* controller = nullptr;
    std::list<_mapColumnPCell> rows;
};

} // namespace analogtest
