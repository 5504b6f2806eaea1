// A controller with signal rows, control blocks and feeders described in the test, the build of its server model,
// and the checks every filed model must pass: the schema written from the file format (xmllint) and the IEC 61850
// naming and addressing rules (IecRules.h).
#pragma once

#include "../model/ConfigurationFixture.h"
#include "../model/ModelTestSupport.h"
#include "IecRules.h"

#include "controller/ControllerFiles.h"
#include "iec61850/build61850ServerConfig.h"
#include "kernel/ModelState.h"

#include "TestSupport.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace iectest {

using Cells = std::vector<std::pair<const char*, platform::text::Variant>>;

// A row of a sheet with the given cells.
inline pellimor::_mapColumnPCell sheetRow(int number, const Cells& cells, const char* sheet)
{
    pellimor::_mapColumnPCell r(number, sheet);
    for (const auto& [tag, value] : cells)
        r.setValue(tag, value);
    return r;
}

class ServerModelTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        pellimor::generatedFiles.clear();
        m_controller = nullptr;
        model = std::make_unique<pellimor::qorConfiguration>(false, false);
        nodeRow = node(4, "N1", "RV7", 5);
        nodeRow.setValue("#descr", std::string("Test"));
        nodeRow.setValue("#allocation", std::string("PS1"));
        nodeRow.setValue("#general_vlan", 100);
    }
    void TearDown() override
    {
        pellimor::generatedFiles.clear();
        ModelTest::TearDown();
    }

    // The controller of the node row as it stands when first asked for.
    pellimor::qorController& controller()
    {
        if (!m_controller)
            m_controller = model->addController(nodeRow, 0);
        return *m_controller;
    }

    // A Signals-sheet row of the controller, registered under its global number (which is also its row number);
    // the type is "BI", "AI" or another signal type text.
    pellimor::_mapColumnPCell& signal(int number, const char* type, const Cells& cells,
                                      pellimor::qorController* owner = nullptr)
    {
        pellimor::_mapColumnPCell& r = m_signalRows.emplace_back(sheetRow(number, cells, "Signals"));
        r.setValue("#signal_type", std::string(type));
        r.setValue("#signal_globalnum", number);
        r.setValue("src_#signal_globalnum", std::to_string(number));
        if (!r.contains("#signal_name"))
            r.setValue("#signal_name", "Sig" + std::to_string(number));
        model->m_signals[number] = {owner ? owner : &controller(), &r};
        return r;
    }
    // A Server61850 row.
    void controlBlock(int number, const char* name, const Cells& cells)
    {
        pellimor::_mapColumnPCell r = sheetRow(number, cells, "Server61850");
        r.setValue("#ctrl_block_name", std::string(name));
        model->addControlBlock(r);
    }
    // An Equipments row, registered in the feeder table under its id.
    void connection(int number, int id, const Cells& cells)
    {
        pellimor::_mapColumnPCell r = sheetRow(number, cells, "Equipments");
        r.setValue("#equipment_id", id);
        model->m_connections.emplace(std::to_string(id), r);
    }

    // Builds the model of the controller; the filed text, or null when nothing was filed. A filed model is
    // checked against the schema and, unless told otherwise, against the IEC 61850 rules.
    const std::string* build(bool checkRules = true)
    {
        pellimor::build61850ServerConfig(controller());
        const std::string* file = pellimor::findControllerFile("61850.scfg", controller());
        if (file) {
            validate(*file);
            if (checkRules) {
                EXPECT_EQ(checkIecRules(*file), std::vector<std::string>{}) << *file;
            }
        }
        return file;
    }
    // The outline of the filed model, attributes in name order; "(none)" when nothing was filed.
    std::vector<std::string> built(bool checkRules = true)
    {
        const std::string* file = build(checkRules);
        return file ? modeltest::outline(*file, true) : std::vector<std::string>{"(none)"};
    }

    static void validate(const std::string& text)
    {
        testsupport::TempDir dir;
        testsupport::writeFile(dir / "61850.scfg", text);
        const auto result = testsupport::runCommand({"/usr/bin/xmllint", "--noout", "--schema",
                                                     testsupport::fixturePath("iec61850/ServerConfig.xsd").string(),
                                                     (dir / "61850.scfg").string()});
        EXPECT_EQ(result.exitCode, 0) << result.output << text;
    }
    // The golden file's outline.
    static std::vector<std::string> golden(const std::string& name)
    {
        return modeltest::outline(testsupport::readFile(testsupport::fixturePath("iec61850/" + name)), true);
    }
    static std::vector<std::string> errors(int number, const char* sheet = "Signals")
    {
        return rowErrors(number, sheet);
    }

    std::unique_ptr<pellimor::qorConfiguration> model;
    pellimor::_mapColumnPCell nodeRow;

private:
    pellimor::qorController* m_controller = nullptr;
    std::deque<pellimor::_mapColumnPCell> m_signalRows;
};

} // namespace iectest
