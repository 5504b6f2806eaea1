// A controller of the sample installation with a line of the maker's bus on port "C" and three modules (a discrete
// input module at address 3, a discrete output module at 4, an analog input module at 5), and builders of Signals
// rows as the workbook reader makes them: the kind-2 columns also keep their text under "src_".
#pragma once

#include "../lines/LineFixture.h"

#include "controller/ControllerTagSets.h"
#include "devices/qorDevice.h"
#include "kernel/ModelState.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace signaltest {

using pellimor::_mapColumnPCell;
using platform::text::Variant;

class SignalTest : public linetest::LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        savedSettings = pellimor::settingsWord;
        line = busLine(10, "C", "Мастер");
        ASSERT_NE(line, nullptr);
        for (const auto& [type, address] :
             {std::pair{"VEK16-24", 3}, std::pair{"SAB16-T05", 4}, std::pair{"RV7-AIN6-I20", 5}}) {
            _mapColumnPCell& r = device(100 + address, "C", type, address);
            r.setValue("#module_num", address);
            ASSERT_NE(line->processDeviceRow(r), nullptr) << type;
        }
        // The modules' link signals are registered with them; the tests count only what the signals add.
        controller->m_registeredDiscrets.clear();
        controller->m_discretCountLimit = 0;
        clearLog();
    }
    void TearDown() override
    {
        pellimor::settingsWord = savedSettings;
        LineTest::TearDown();
    }

    // A Signals row of sheet row `number` on node КП12; the kind-2 columns get their "src_" text too.
    _mapColumnPCell& signalRow(int number, std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#node_id", std::string("КП12"));
        for (const auto& [tag, value] : cells) {
            r.setValue(tag, value);
            const std::string name(tag);
            if (name == "#signal_name" || name == "#signal_globalnum" || name == "#module_type" ||
                name == "#module_channel" || name == "#signal_type" || name == "#command_type" ||
                name == "#dp_module_channel" || name == "#prohibition_on" || name == "#prohibition_off")
                r.setValue("src_" + name, value);
        }
        return r;
    }
    // A row as the dispatch hands it on: numbered in the block of base `base` (its own number is the base), with
    // workbook number 1.
    _mapColumnPCell& numberedRow(int number, int base,
                                 std::initializer_list<std::pair<std::string_view, Variant>> cells)
    {
        _mapColumnPCell& r = signalRow(number, cells);
        r.setValue("#signalglobalnum_base", base);
        r.setValue("#signal_globalnum", base);
        r.setValue("#signalglobalnum_base_a", base - 100000);
        if (!r.count("src_#signal_globalnum"))
            r.setValue("src_#signal_globalnum", 1);
        return r;
    }
    // A discrete input on the input module's channel.
    _mapColumnPCell& discreteInput(int number, int x, const char* name, int channel)
    {
        return signalRow(number, {{"#signal_type", "BI"},
                                  {"#signal_name", name},
                                  {"#signal_globalnum", x},
                                  {"#magistral", "C"},
                                  {"#module_type", "VEK16-24"},
                                  {"#module_num", 3},
                                  {"#module_channel", channel}});
    }

    // "number | name" of every discrete the controller registered, in order.
    std::vector<std::string> registeredDiscrets() const
    {
        std::vector<std::string> lines;
        for (const _mapColumnPCell& r : controller->m_registeredDiscrets)
            lines.push_back(r.getText("#signal_globalnum") + " | " + r.getText("#signal_name"));
        return lines;
    }
    bool registered(const std::string& line) const
    {
        const auto all = registeredDiscrets();
        return std::count(all.begin(), all.end(), line) == 1;
    }
    static std::vector<std::string> signalErrors(int number)
    {
        return modeltest::ModelTest::rowErrors(number, "Signals");
    }

    pellimor::qorInterface* line = nullptr;
    std::uint32_t savedSettings = 0;
};

} // namespace signaltest
