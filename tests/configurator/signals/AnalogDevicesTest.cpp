// Analog inputs bound to a module of the maker's own bus: a Signals row as the reader gives it (its module type is
// the typed text, without a separate source cell) binds to the module's channel and names the module in its input
// configuration row; a row naming another module type is told so.
#include "../lines/LineFixture.h"

#include "vocabulary/SpecialTags.h"

using namespace pellimor;
using linetest::LineTest;

namespace {

class AnalogDevices : public LineTest {
protected:
    _mapColumnPCell& analogRow(int number, const char* moduleType, int channel)
    {
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string("AI"));
        r.setValue("#signal_name", std::string("Ток"));
        r.setValue("src_#signal_name", std::string("Ток"));
        r.setValue("#magistral", std::string("C"));
        r.setValue("#module_type", std::string(moduleType));
        r.setValue("#module_num", 4);
        r.setValue("#module_channel", channel);
        r.setValue("src_#module_channel", channel);
        r.setValue("#tr_primary", 100);
        r.setValue("src_#signal_globalnum", 1);
        r.setValue("#signal_globalnum", 100041);
        r.setValue("#signalglobalnum_base_a", 41);
        return r;
    }
};

TEST_F(AnalogDevices, ARowBindsToItsModuleByTheTypedModuleType)
{
    qorInterface* line = busLine(10, "C", "Мастер");
    ASSERT_NE(line, nullptr);
    _mapColumnPCell& module = device(11, "C", "RV7-AIN6-I20", 4);
    module.setValue("#module_num", 4);
    ASSERT_NE(line->processDeviceRow(module), nullptr);

    controller->addAnalog(analogRow(20, "RV7-AIN6-I20", 1));
    EXPECT_TRUE(errorsOf(20).empty());
    EXPECT_TRUE(modeltest::ModelTest::rowErrors(20, "Signals").empty());
    EXPECT_EQ(dump(tables::AnalogProc_InAnalogConfig, {"#signal_globalnum", special::Device_ModuleNum->name}),
              (std::vector<std::string>{"41 | 4"}));

    controller->addAnalog(analogRow(21, "AI16", 2));
    EXPECT_EQ(modeltest::ModelTest::rowErrors(21, "Signals"),
              (std::vector<std::string>{" Тип модуля с 'Адресом' <4> (RV7-AIN6-I20) не совпадает с заданным <AI16>."}));
}

} // namespace
