// A NORIK task built from configuration tables in the test runtime: rows are written with the builders below,
// `init()` runs the initialisation, `tact()` one tact, `notify()` one change of a subscribed discrete.
#pragma once

#include "DExprParser.h"
#include "NORIK_Init.h"
#include "TAnalogSignal.h"
#include "TDevice.h"
#include "TDiscretSignal.h"
#include "TestRuntime.h"
#include "mainClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace norik {

inline TBaseInitD discretRow(uint16_t number, const char* state = "-")
{
    TBaseInitD row;
    std::memset(&row, 0, sizeof row);
    row.D_GlobalNumber = number;
    std::strncpy(row.D_01_State, state, sizeof row.D_01_State);
    return row;
}

inline TBaseInitA analogRow(uint16_t number)
{
    TBaseInitA row;
    std::memset(&row, 0, sizeof row);
    row.A_GlobalNumber = number;
    return row;
}

inline TExprInit expressionRow(uint16_t signal, uint8_t kind, const std::string& text)
{
    TExprInit row;
    std::memset(&row, 0, sizeof row);
    row.signal = signal;
    row.kind = kind;
    std::memcpy(row.text, text.data(), std::min(text.size(), sizeof row.text));
    return row;
}

inline TSignalExtraParam extraRow(uint16_t signal, uint16_t code, const char* value)
{
    TSignalExtraParam row;
    std::memset(&row, 0, sizeof row);
    row.globalNumber = signal;
    row.code = code;
    std::strncpy(row.value, value, sizeof row.value);
    return row;
}

inline TDeviceInit deviceRow(uint16_t number, uint16_t kind, uint32_t base, uint16_t subtype = 0, const char* text = "")
{
    TDeviceInit row;
    std::memset(&row, 0, sizeof row);
    row.number = number;
    row.kind = kind;
    row.baseDiscret = base;
    row.subtype = subtype;
    std::strncpy(row.text, text, sizeof row.text);
    return row;
}

inline TSettingsInit2 settingRow(uint16_t key, const char* text)
{
    TSettingsInit2 row;
    std::memset(&row, 0, sizeof row);
    row.key = key;
    std::strncpy(row.text, text, sizeof row.text);
    return row;
}

inline bool subscribed(const std::vector<uint32_t>& numbers, uint32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

class NorikFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::reset();
        stDiscret::testMask = 0x8000;
        stAnalog::testMask = 0x8000;
        DExprParser::instance().clearAnalogSignals();
        DExprParser::instance().clearDiscretSignals();
        DExprParser::instance().setSignalSpace(0, 0);
    }

    void TearDown() override
    {
        component.reset();
        rt::reset();
    }

    // Starts the runtime from the setup and runs the initialisation; false (with the fatal error in `fatal`) when
    // it stopped the task.
    bool init()
    {
        component.reset();
        rt::start();
        component = std::make_unique<AppComp>();
        try {
            NORIK_Init(*component);
            return true;
        } catch (const kelmar::TaskStop&) {
            fatal = rt::fatal().value_or(rt::Fatal{0, 0});
            return false;
        }
    }

    mainClass& main() { return *component->m_main; }
    TDiscretSignal& discret(std::size_t index) { return *main().discrets.at(index); }
    TDiscretSignal* discretByNumber(uint16_t number)
    {
        for (TDiscretSignal* signal : main().discrets) {
            if (signal->Cur_GlobalNumber == number)
                return signal;
        }
        return nullptr;
    }

    // One tact, a little under a second after the previous one.
    void tact(uint32_t elapsed = 995)
    {
        rt::advance(elapsed);
        component->tact();
    }

    // A change of a discrete, as the runtime delivers it.
    void notify(uint32_t number, uint16_t word)
    {
        rt::setDiscret(number, word);
        const TTime now = rt::now();
        component->dispatchDiscret(number, word, now.s, now.ms);
    }

    // The source of signal n (offset 41).
    void source(uint16_t n, uint16_t word, uint32_t offset = OFS_SOURCE) { notify(discretBlock(n) + offset, word); }
    static uint16_t word(uint16_t n, uint32_t offset) { return rt::discret(discretBlock(n) + offset); }

    std::unique_ptr<AppComp> component;
    rt::Fatal fatal{0, 0};
};

} // namespace norik
