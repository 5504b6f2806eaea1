// What the tests of the generated diagnostics share: the dictionary objects the model wrote, the numbers of rows.
#pragma once

#include "../model/ConfigurationFixture.h"
#include "SignalsFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace signalstest {

class DiagnosticsTest : public SignalsTest {
protected:
    // "number dictionary" of every "CfgParam" object of the dictionaries document, in document order.
    std::vector<std::string> dictionaryObjects() const
    {
        std::vector<std::string> objects;
        for (const std::string& line : modeltest::outline(modeltest::dictionariesDocument(*model))) {
            const auto at = line.find("CfgParam No=");
            if (at == std::string::npos)
                continue;
            const std::string rest = line.substr(at + 12);
            const auto blank = rest.find(' ');
            const auto dict = rest.find("dictId=");
            const auto dictEnd = rest.find(' ', dict);
            objects.push_back(rest.substr(0, blank) + " " + rest.substr(dict + 7, dictEnd - dict - 7));
        }
        return objects;
    }

    bool hasObject(int number, const std::string& dictionary) const
    {
        const std::vector<std::string> objects = dictionaryObjects();
        return std::find(objects.begin(), objects.end(), std::to_string(number) + " " + dictionary) != objects.end();
    }

    // The whole global numbers of a cell over rows, in row order.
    static std::vector<int> numbers(const std::vector<_mapColumnPCell>& rows,
                                    std::string_view tag = "#signal_globalnum")
    {
        std::vector<int> values;
        for (const _mapColumnPCell& r : rows)
            values.push_back(static_cast<int>(r.getNumber(tag)));
        return values;
    }

    // The registered discrete of that number on the controller, or null.
    static const _mapColumnPCell* registered(const qorController& controller, int number)
    {
        for (const _mapColumnPCell& r : controller.m_registeredDiscrets) {
            if (static_cast<int>(r.getNumber("#signal_globalnum")) == number)
                return &r;
        }
        return nullptr;
    }

    // True when a list of the controller's base-client catalogue holds the number.
    static bool catalogued(const qorController& controller, int number)
    {
        for (const auto& [list, signals] : controller.m_baseClientCatalog) {
            if (signals.count(number))
                return true;
        }
        return false;
    }
};

} // namespace signalstest
