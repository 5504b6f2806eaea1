// A controller of the bundled sample installation, ready for lines: the catalogue and description files loaded, the
// controller tag sets filled, a configuration with its subnets, node 12 ("КП12", an RV7) and node 7 ("КП7"), and
// builders of Interface rows that keep the rows alive for the test and give the translated columns their typed text.
#pragma once

#include "../catalogue/CatalogueTestSupport.h"
#include "../model/ModelTestSupport.h"

#include "catalogue/Cfgdefs.h"
#include "catalogue/cfgEncoder.h"
#include "controller/ControllerTagSets.h"
#include "controller/qorController.h"
#include "devices/qorDevice.h"
#include "kernel/Cfgbuginspector.h"
#include "lines/qorInterface.h"
#include "model/qorConfiguration.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace linetest {

using pellimor::_mapColumnPCell;
using platform::text::Variant;

class LineTest : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        pellimor::resetErrors(true);
        pellimor::initControllerTagSets();
        useSample();
        ASSERT_FALSE(pellimor::Globals::catalogueChanged());
        ASSERT_TRUE(pellimor::cfgEncoder::descriptionFilesChanged());
        ASSERT_TRUE(pellimor::cfgEncoder::loadDescriptionFiles());
        model = std::make_unique<pellimor::qorConfiguration>(checkOnly(), false);
        // The subnets of the Description sheet: a local node's IP address is its subnet's prefix and its network
        // address (192.168.10.12 for node 12).
        model->checkSubnets(modeltest::ModelTest::row(
            2, {{"#general_ip", "192.168.10.254"}, {"#reserve_ip", "192.168.20.254"}}, "Description"));
        for (const auto& [row, id, address] : {std::tuple{3, "КП12", 12}, std::tuple{4, "КП7", 7}}) {
            _mapColumnPCell node = modeltest::ModelTest::node(row, id, "RV7", address);
            node.setValue("#general_mask", std::string("255.255.255.0"));
            model->addController(node, 0);
        }
        controller = model->getControllerById("КП12");
        ASSERT_NE(controller, nullptr);
        clearLog();
    }
    void TearDown() override
    {
        model.reset();
        pellimor::resetErrors(false);
        CatalogueTest::TearDown();
    }
    // Whether the configuration is a check's rather than a build's.
    virtual bool checkOnly() const { return false; }

    // An Interface row kept for the whole test; port, module type and board also get their typed ("src_") text.
    _mapColumnPCell& iface(int number, std::initializer_list<std::pair<const char*, Variant>> cells)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Interface");
        r.setValue("#node_id", std::string("КП12"));
        for (const auto& [tag, value] : cells) {
            r.setValue(tag, value);
            const std::string name = tag;
            if (name == "#controller_port" || name == "#module_type" || name == "#interface_type")
                r.setValue("src_" + name, value);
        }
        return r;
    }
    // A line of the maker's own bus on a port, with a role and a board (empty: none).
    pellimor::qorInterface* busLine(int number, const char* port, const char* role, const char* board = "RS485")
    {
        _mapColumnPCell& r = iface(number, {{"#controller_port", port}, {"#protocol", "QOR"}, {"#role", role}});
        if (*board) {
            r.setValue("#interface_type", std::string(board));
            r.setValue("src_#interface_type", std::string(board));
        }
        return controller->addInterface(r, std::string());
    }
    // A device row on a port.
    _mapColumnPCell& device(int number, const char* port, const char* type, Variant address)
    {
        return iface(number, {{"#controller_port", port}, {"#module_type", type}, {"#module_addr", address}});
    }

    // The stored rows of one numbered table of one component instance of the controller.
    const pellimor::TableRows* tableRows(const pellimor::TaskTable& table, int instance = 0, int number = 1) const
    {
        const auto component = controller->find(table.component);
        if (component == controller->end())
            return nullptr;
        const auto inst = component->second.find(instance);
        if (inst == component->second.end())
            return nullptr;
        const auto t = inst->second.find(table.table);
        if (t == inst->second.end())
            return nullptr;
        const auto n = t->second.find(number);
        return n == t->second.end() ? nullptr : &n->second;
    }
    // How many rows one numbered table of one component instance holds.
    std::size_t count(const pellimor::TaskTable& t, int instance = 0, int number = 1) const
    {
        const pellimor::TableRows* stored = tableRows(t, instance, number);
        return stored ? stored->size() : 0;
    }
    // One text per stored row: the values of the given tags joined by " | ".
    std::vector<std::string> dump(const pellimor::TaskTable& table, const std::vector<std::string>& tags,
                                  int instance = 0) const
    {
        std::vector<std::string> lines;
        if (const pellimor::TableRows* stored = tableRows(table, instance)) {
            for (const _mapColumnPCell& r : *stored) {
                std::string line;
                for (const std::string& tag : tags)
                    line += (line.empty() ? "" : " | ") + r.getText(tag);
                lines.push_back(line);
            }
        }
        return lines;
    }
    static std::vector<std::string> errorsOf(int number)
    {
        return modeltest::ModelTest::rowErrors(number, "Interface");
    }

    std::unique_ptr<pellimor::qorConfiguration> model;
    pellimor::qorController* controller = nullptr;
    std::list<_mapColumnPCell> rows;
};

} // namespace linetest
