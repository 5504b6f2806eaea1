// What the tests of the controller's signal steps share: a configuration with a few controllers built from node
// rows, small signal and source rows, and readers of the rows a controller filed.
#pragma once

#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "controller/qorController.h"
#include "model/qorConfiguration.h"
#include "vocabulary/SpecialTags.h"

#include <memory>
#include <string>
#include <vector>

namespace signalstest {

using pellimor::_mapColumnPCell;
using pellimor::qorConfiguration;
using pellimor::qorController;

class SignalsTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
    }

    // A controller of the workbook: node id, type, network address.
    qorController* addNode(int rowNumber, const char* id, const char* type, int address)
    {
        qorController* made = model->addController(node(rowNumber, id, type, address), pellimor::kOriginWorkbook);
        EXPECT_NE(made, nullptr) << id;
        return made;
    }

    // A signal row of the Signals sheet.
    static _mapColumnPCell signal(int rowNumber, const char* type, int number, const char* name = "С")
    {
        return row(rowNumber, {{"#signal_type", type}, {"#signal_globalnum", number}, {"#signal_name", name}},
                   "Signals");
    }

    // A catalogue source row for a publishing node: a fresh copy of its node row with a list type.
    static _mapColumnPCell source(const qorController& publisher, const char* listType)
    {
        _mapColumnPCell made = publisher.nodeRow().deepCopy();
        made.setValue(pellimor::special::base_master_listtype->name, std::string(listType));
        return made;
    }

    // The rows a controller filed in table number `number` of a table (instance 0); empty when there are none.
    static std::vector<_mapColumnPCell> rows(const qorController& controller, const pellimor::TaskTable& table,
                                             int number = 1)
    {
        std::vector<_mapColumnPCell> found;
        if (const auto* tables = controller.findTable(table)) {
            if (const auto it = tables->find(number); it != tables->end())
                found.assign(it->second.begin(), it->second.end());
        }
        return found;
    }

    // The texts of one cell over rows, in row order ("-" for a row without the cell).
    static std::vector<std::string> column(const std::vector<_mapColumnPCell>& rows, std::string_view tag)
    {
        std::vector<std::string> texts;
        for (const _mapColumnPCell& r : rows)
            texts.push_back(r.count(std::string(tag)) ? r.getText(tag) : std::string("-"));
        return texts;
    }

    // The global numbers of the discretes a controller registered, in order.
    static std::vector<int> registeredDiscrets(const qorController& controller)
    {
        std::vector<int> numbers;
        for (const _mapColumnPCell& r : controller.m_registeredDiscrets)
            numbers.push_back(static_cast<int>(r.getNumber("#signal_globalnum")));
        return numbers;
    }

    // True when a log line holds the text.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : log.texts()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<qorConfiguration> model;
};

// A receiving controller (node 1) and a publishing one (node 12).
class CatalogTest : public SignalsTest {
protected:
    void SetUp() override
    {
        SignalsTest::SetUp();
        client = addNode(3, "КП1", "RV7", 1);
        publisher = addNode(4, "КП12", "RV7", 12);
    }

    qorController* client = nullptr;
    qorController* publisher = nullptr;
};

} // namespace signalstest
