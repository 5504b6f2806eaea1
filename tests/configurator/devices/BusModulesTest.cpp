// The modules of the maker's own bus: the initialisation bytes each writes into the bus driver when its line is
// finished (compared as a dump of the "BUS-driver"/"ModuleInit" table), their channel checks, and the mini operator
// panel's parameters and its Windows-1251 parameter file.
#include "../lines/LineFixture.h"

#include "controller/ControllerFiles.h"
#include "devices/devDorvik.h"
#include "devices/devRV7_AIN6.h"
#include "devices/devSAB16.h"
#include "devices/devVEK16.h"
#include "kernel/ModelState.h"
#include "vocabulary/SpecialTags.h"

#include "platform/text/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace pellimor;
using linetest::LineTest;

namespace {

// Drives the bus modules through the order a workbook run needs: a line first, then device rows,
// then signal or command rows, and finally finishLine, which writes the initialisation rows the
// tests compare. Each test's rows are kept in the inherited container, while the modules read them
// and record results in the shared model tables. Refusals are not thrown or returned; they land as
// errors under the row's sheet and number, and the tests read them back from there.
class BusModules : public LineTest {
protected:
    void SetUp() override
    {
        LineTest::SetUp();
        line = busLine(10, "C", "Мастер");
        // A fatal failure in SetUp makes the framework skip the test body, so tests may use the
        // line without checking it again.
        ASSERT_NE(line, nullptr);
    }

    // A module on the line at an address, numbered as its address.
    qorDevice* module(const char* type, int address)
    {
        _mapColumnPCell& r = device(100 + address, "C", type, address);
        // The number is set before the row is processed, and it later leads each line of
        // moduleInit(). Using the address for both makes "5 | ..." the module at address 5.
        r.setValue("#module_num", address);
        return line->processDeviceRow(r);
    }
    // A Signals row on a module channel of a type, kept for the test.
    _mapColumnPCell& signal(int number, const char* type, const char* moduleType, Variant channel)
    {
        // Callers keep the returned reference while more rows are appended, so the container must
        // not move its elements. One test reads its "bounce" row again after adding "tooLong".
        _mapColumnPCell& r = rows.emplace_back(number, "Signals");
        r.setValue("#signal_type", std::string(type));
        r.setValue("#module_type", std::string(moduleType));
        // The source text is filled in beside the translated one, so code reading either cell sees
        // the same module type.
        r.setValue("src_#module_type", std::string(moduleType));
        r.setValue("#module_channel", channel);
        return r;
    }
    std::vector<std::string> moduleInit() const
    {
        return dump(tables::BUS_driver_ModuleInit, {"#module_num", special::BD_ModuleInit->name});
    }
    static std::vector<std::string> signalErrors(int number)
    {
        // Errors are looked up by row number, so each signal row in a test needs its own number; a
        // shared one would mix the messages of two rows.
        return modeltest::ModelTest::rowErrors(number, "Signals");
    }

    qorInterface* line = nullptr;
};

// Signals are fed in before finishLine, because the bytes depend on all of them together. VEK16
// books 10 ms first and 40 ms second, giving filters 8 (0x08) and 32 (0x20). In A4, binary 10 10
// 01 00, the lowest pair puts channel 1 on filter 0 and the next puts channel 2 on filter 1.
// Module 2 has no signals, so it writes no filter row and only zero channel bytes.
TEST_F(BusModules, EachModuleWritesItsInitialisationBytesWhenTheLineIsFinished)
{
    qorDevice* vek = module("VEK16-24", 1);
    module("VEK16", 2);
    qorDevice* sab = module("SAB16-T05", 3);
    qorDevice* ain = module("RV7-AIN6-I20", 4);
    qorDevice* px = module("K-PX4N8", 5);
    module("K-PX4N8 (MRK3M)", 6);
    ASSERT_TRUE(vek && sab && ain && px);
    EXPECT_EQ(vek->getKindCode(), 0xA001u);
    EXPECT_EQ(px->getKindCode(), 0xA007u);
    // Creating a device appends its row too, so the last row here is the one of module 6, whose
    // type carries the bracketed variant.
    EXPECT_EQ(rows.back().getText(special::Module_Modify->name), "115");

    _mapColumnPCell& fast = signal(10, "BI", "VEK16-24", 1);
    fast.setValue("#bounce", 10);
    vek->processSignal(fast, true);
    vek->processSignal(signal(11, "BI", "VEK16-24", 2), true); // 40 ms when none is given

    // Each input sets one bit in two bytes: channel 1 gives 0x01010000 and channel 9 gives
    // 0x00000101. Together they are 0x01010101, the four bytes 01 01 01 01 expected for module 3.
    sab->processSignal(signal(20, "BI", "SAB16-T05", 1), true);
    sab->processSignal(signal(21, "BI", "SAB16-T05", 9), true);

    ain->processSignal(signal(30, "BI", "RV7-AIN6-I20", 1), true);
    stCommandData command("Включить");
    // The row leaves #on_module_num unset, which the optional kind allows.
    command.tags[2] = stTagData::withKind("#on_module_type", tagkind::withSource);
    command.tags[3] = stTagData::withKind("#on_module_num", tagkind::optional);
    command.tags[4] = stTagData::withKind("#on_channel", tagkind::optional);
    _mapColumnPCell& on = signal(31, "BI", "RV7-AIN6-I20", 5);
    on.setValue("#on_module_type", std::string("RV7-AIN6-I20"));
    on.setValue("src_#on_module_type", std::string("RV7-AIN6-I20"));
    // The command's tags point at the #on_ cells, so its channel is 2, separate from the row's own
    // channel 5.
    on.setValue("#on_channel", 2);
    ain->addCommand(on, command);

    _mapColumnPCell& bounce = signal(40, "BI", "K-PX4N8", 3);
    bounce.setValue("#bounce", 255);
    px->processSignal(bounce, true);
    _mapColumnPCell& tooLong = signal(41, "BI", "K-PX4N8", 4);
    // 255 is the last accepted bounce time for this module; 256 is already refused with an error
    // on its row.
    tooLong.setValue("#bounce", 256);
    px->processSignal(tooLong, true);
    EXPECT_EQ(signalErrors(41), std::vector<std::string>{"Нельзя задать 'Дребезг' больше 256 мсек. Задано <256>."});
    EXPECT_EQ(bounce.getText(special::bm_readFromArc->name), "true");

    line->finishLine();
    EXPECT_EQ(moduleInit(), (std::vector<std::string>{
                                "6 | 01 E0 C1 01 01 00 00 01",
                                "5 | 01 EB 08 01 06 0C 00 1E FF 64 00 E8 03",
                                "1 | 0B 13 00 07 FF 0F 20 7F 08",
                                "1 | 0B 13 01 07 FF 0F 20 7F 20",
                                "1 | 0B 14 A4 AA AA AA",
                                "2 | 0B 14 00 00 00 00",
                                "3 | 0A 04 01 01 01 01",
                                "4 | 0C 2D DC 00 00 28 00",
                            }));
    // The first module brought the bus driver's two line parameters; every module is in the driver's list.
    EXPECT_EQ(dump(tables::BUS_driver_Parms, {special::busdriver_param->name, special::BufferValue1->name}),
              (std::vector<std::string>{"1 | 0,4", "9 | 99997"}));
    // The count is six because modules 2 and 6 are listed as well, although no signal was given to
    // them.
    EXPECT_EQ(dump(tables::BUS_driver_LusoConfig, {"#module_addr"}).size(), 6u);
}

// Filters are numbered in the order their times arrive but written in ascending order of time.
// 255, 100, 50 and 60 ms become filters 0 to 3, so the rows come out as 02 (40 = 0x28), 03 (48 =
// 0x30), 01 (80 = 0x50) and 00 (204 = 0xCC). The refused rows must leave no trace in these bytes.
TEST_F(BusModules, Vek16KeepsFourBounceTimesAndOneTimePerChannel)
{
    qorDevice* vek = module("VEK16C-24", 1);
    ASSERT_NE(vek, nullptr);
    int row = 10;
    const auto feed = [&](int channel, Variant bounce) {
        _mapColumnPCell& r = signal(row, "BI", "VEK16C-24", channel);
        // An empty value leaves the cell unset, which differs from 0: a missing time counts as 40
        // ms, while 0 is refused.
        if (!bounce.isEmpty())
            r.setValue("#bounce", bounce);
        vek->processSignal(r, true);
        // The number advances only after the errors are read, so each call returns the messages of
        // its own row alone.
        return modeltest::ModelTest::rowErrors(row++, "Signals");
    };
    EXPECT_TRUE(feed(1, 255).empty());
    EXPECT_TRUE(feed(2, 100).empty());
    EXPECT_TRUE(feed(3, 50).empty());
    EXPECT_TRUE(feed(4, 60).empty());
    // 70 would be the fifth distinct time, and all four filters are taken by 255, 100, 50 and 60.
    EXPECT_EQ(feed(5, 70),
              std::vector<std::string>{"Нельзя задать больше 4 различных 'Дребезгов' для устройств типа VEK16X-xx."});
    EXPECT_TRUE(feed(1, 255).empty()); // the same time again on a channel is silent
    // 100 ms is already booked by channel 2, so the limit of four times cannot be the cause; the
    // channel's own earlier 255 ms is. Channel 1 stays on filter 0, as the low pair of E4 shows.
    EXPECT_EQ(feed(1, 100), std::vector<std::string>{"Для канала <1> уже задан 'Дребезг'. Нельзя задать больше "
                                                     "одного 'Дребезга' на канал."});
    EXPECT_EQ(feed(6, 0), std::vector<std::string>{"Значение 'Дребезга' должно быть больше '0 мсек'. Задано <0>."});
    EXPECT_EQ(feed(17, 20), std::vector<std::string>{"Для модуля VEK16X-xx нельзя задать больше 16 каналов.  "
                                                     "Задано <17>."});
    line->finishLine();
    // Extended variant: mode 0x17 and four trailing zero bytes; four times without 40 ms: channels without a time
    // take the first filter.
    EXPECT_EQ(moduleInit(), (std::vector<std::string>{
                                "1 | 0B 13 02 17 FF 0F 20 7F 28 00 00 00 00",
                                "1 | 0B 13 03 17 FF 0F 20 7F 30 00 00 00 00",
                                "1 | 0B 13 01 17 FF 0F 20 7F 50 00 00 00 00",
                                "1 | 0B 13 00 17 FF 0F 20 7F CC 00 00 00 00",
                                "1 | 0B 14 E4 00 00 00",
                            }));
}

// The two modules treat a conflict differently: SAB16 reports it and still marks the input,
// whereas RV7-AIN6 reports it and keeps its channel sets as they were.
TEST_F(BusModules, Sab16AndRv7Ain6RefuseAChannelUsedTheOtherWay)
{
    auto* sab = dynamic_cast<devSAB16*>(module("SAB16-T05", 1));
    auto* ain = dynamic_cast<devRV7_AIN6*>(module("RV7-AIN6-I20", 2));
    ASSERT_TRUE(sab && ain);
    stCommandData command("Включить");
    command.tags[2] = stTagData::withKind("#on_module_type", tagkind::withSource);
    command.tags[4] = stTagData::withKind("#on_channel", tagkind::optional);
    // The reference return type must be spelled out. A deduced one would return a copy, which
    // could not be passed on as the stored row.
    const auto commandOn = [&](int number, const char* type, int channel) -> _mapColumnPCell& {
        _mapColumnPCell& r = signal(number, "BI", type, channel);
        r.setValue("#on_module_type", std::string(type));
        r.setValue("src_#on_module_type", std::string(type));
        r.setValue("#on_channel", channel);
        return r;
    };
    sab->addCommand(commandOn(10, "SAB16-T05", 2), command);
    sab->processSignal(signal(11, "BI", "SAB16-T05", 2), true);
    EXPECT_EQ(signalErrors(11), std::vector<std::string>{" 'Канала модуля' SAB16 <2> уже использован как ВЫХодной."});
    // Channel 2 is the second bit of both upper bytes: 0x00020000 plus 0x02000000.
    EXPECT_EQ(sab->m_inputMask, 0x02020000u); // a conflicting input still sets its bits
    sab->processSignal(signal(12, "BI", "SAB16-T05", 17), true);
    EXPECT_EQ(signalErrors(12), std::vector<std::string>{"Недопустимый номер 'Канала' для модуля SAB16 <17>."});

    ain->processSignal(signal(20, "AI", "RV7-AIN6-I20", 3), true);
    ain->processSignal(signal(21, "BI", "RV7-AIN6-I20", 3), true);
    EXPECT_EQ(signalErrors(21),
              std::vector<std::string>{" 'Канала модуля' RV7-AIN6 <3> уже использован как ВХодной-Аналог."});
    ain->addCommand(commandOn(22, "RV7-AIN6-I20", 3), command);
    EXPECT_EQ(signalErrors(22),
              std::vector<std::string>{" 'Канала модуля' RV7-AIN6 <3> уже использован как ВХодной-Аналог."});
    ain->processSignal(signal(23, "BI", "RV7-AIN6-I20", 7), true);
    EXPECT_EQ(signalErrors(23), std::vector<std::string>{"Недопустимый номер 'Канала' для модуля RV7-AIN6 <7>."});
    EXPECT_EQ(ain->m_analogInputs, std::set<int>{3});
    // Neither discrete input was booked: row 21 met the analogue use of channel 3, and row 23
    // named a channel beyond the module's range.
    EXPECT_TRUE(ain->m_discreteInputs.empty());
}

// The parameter file as an outline: one line per element, its attributes in document order.
std::vector<std::string> outline(const std::string& path)
{
    std::vector<std::string> lines;
    // The deleter frees the document on each way out of the function, and the option forbids the
    // parser to fetch anything over the network.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return {"(not well-formed)"};
    // A named std::function captured by reference lets the lambda call itself for child elements,
    // while its loop goes through the siblings. Text nodes, including blanks between elements, are
    // skipped.
    std::function<void(const xmlNode*, int)> walk = [&](const xmlNode* node, int depth) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            std::string line(static_cast<std::size_t>(depth) * 2, ' ');
            line += reinterpret_cast<const char*>(node->name);
            for (const xmlAttr* a = node->properties; a; a = a->next) {
                // The content is a newly allocated string that must go back through xmlFree. An
                // empty attribute has no child node and yields null, which is printed as nothing,
                // hence "min=" in the expected outline.
                xmlChar* value = xmlNodeGetContent(a->children);
                line += std::string(" ") + reinterpret_cast<const char*>(a->name) + "=" +
                        (value ? reinterpret_cast<const char*>(value) : "");
                xmlFree(value);
            }
            lines.push_back(line);
            walk(node->children, depth + 1);
        }
    };
    walk(xmlDocGetRootElement(doc.get()), 0);
    return lines;
}

// Parameter numbers come from the base: a signal's is 40 less (191 gives 151, 1041 gives 1001), a
// command's 26 less (141 gives 115). The table keeps the order of arrival, but the file lists
// parameters by ascending id.
TEST_F(BusModules, TheMiniPanelNumbersItsParametersAndFilesAWindows1251ParameterList)
{
    // The blanks and small letters are deliberate input: the type is still recognised, and the
    // panel is registered under "C-7", made of the line's "C" and the address.
    auto* panel = dynamic_cast<devDorvik*>(module(" dorvik ", 7));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getKindCode(), 0xA085u);
    EXPECT_EQ(panel->m_panelIndex, 1);
    EXPECT_EQ(controller->m_dorvikPanels.count("C-7"), 1u);

    const auto row = [&](int number, const char* type, int base, int baseA) -> _mapColumnPCell& {
        _mapColumnPCell& r = signal(number, type, "DORVIK", 1);
        r.setValue("#signalglobalnum_base", base);
        r.setValue("#signalglobalnum_base_a", baseA);
        r.setValue("#dorvik", std::string("C-7"));
        return r;
    };
    panel->addSignal(row(10, "BI", 191, 0));          // parameter 151
    panel->addSignal(row(11, "AI", 141, 1041));       // 1001 and its discrete companion 101
    _mapColumnPCell& command = row(12, "BI", 141, 0); // a command: parameter 115
    command.setValue("#dorvik_param", 3);             // overwritten
    command.setValue(special::Signal_HaveCommand->name, std::string("1"));
    panel->addCommand(command);
    _mapColumnPCell& taken = row(13, "BI", 400, 0);
    // For a signal the number already in the cell wins, since base 400 would give 360. 151 belongs
    // to row 10, so this row is refused and adds nothing to the table.
    taken.setValue("#dorvik_param", 151);
    panel->addSignal(taken);
    EXPECT_EQ(signalErrors(13), std::vector<std::string>{"Параметр <151> уже используется на дорвике <C-7>."});
    EXPECT_EQ(dump(tables::Dorvik_ParmIN, {"#dorvik_param", "#signal_type", "#signal_globalnum"}, 1),
              (std::vector<std::string>{"151 | 0 | 151", "1001 | 1 | 1001", "101 | 0 | 101", "115 | 0 | 115"}));
    EXPECT_EQ(dump(tables::Dorvik_Settings, {special::BufferValue1->name, special::BufferValue2->name}, 1),
              std::vector<std::string>{"1 | 1"});

    line->finishLine();
    EXPECT_EQ(moduleInit(), std::vector<std::string>{"7 | 0A 04 00 00 00 00"});
    const std::string* file = findControllerFile("Dorvik7\\signals.xml", *controller);
    ASSERT_NE(file, nullptr);
    // The encoding has to be checked on the raw bytes, because libxml2 hands all text back as
    // UTF-8 and the outline below would look the same for either encoding.
    EXPECT_NE(file->find(platform::text::toCp1251("Включить КА")), std::string::npos);
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "signals.xml", *file);
    // This needs xmllint installed at that path; its output is shown if the file is not
    // well-formed.
    const testsupport::CommandResult lint =
        testsupport::runCommand({"/usr/bin/xmllint", "--noout", (dir / "signals.xml").string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    EXPECT_EQ(outline((dir / "signals.xml").string()), (std::vector<std::string>{
                                                           "params",
                                                           "  param id=101 type=5 min= max= npoints=0",
                                                           "  param id=115 type=5 min= max= npoints=0",
                                                           "    enum text=Включить КА i=1",
                                                           "    enum text=Отключить КА i=0",
                                                           "  param id=151 type=5 min= max= npoints=0",
                                                           "  param id=1001 type=10 min= max= npoints=2",
                                                       }));
}

// The row goes through the controller, which splits the list at commas, drops the blanks around
// each name and compares in capitals, so " c-7 " finds "C-7". The unknown name gives a row error
// but does not keep the row from the known panel.
TEST_F(BusModules, ASignalRowReachesEveryKnownPanelItsPanelListNames)
{
    auto* panel = dynamic_cast<devDorvik*>(module("DORVIK", 7));
    ASSERT_NE(panel, nullptr);
    // Sheet number 3 owns the runtime block 100101..100150; the panel shows its first number.
    _mapColumnPCell& r = rows.emplace_back(20, "Signals");
    r.setValue("#signal_type", std::string("BI"));
    r.setValue("#signal_globalnum", 3);
    r.setValue("src_#signal_globalnum", 3);
    r.setValue("#signal_name", std::string("Выключатель"));
    r.setValue("#dorvik", std::string(" c-7 , Нет "));
    controller->addSignalRow(r, false);

    EXPECT_EQ(signalErrors(20), std::vector<std::string>{"Дорвик <НЕТ> не описанна для <КП12>."});
    ASSERT_EQ(panel->m_parameters.size(), 1u);
    EXPECT_EQ(panel->m_parameters.begin()->first, 100101);
    EXPECT_EQ(dump(tables::Dorvik_ParmIN, {"#dorvik_param", "#signal_globalnum", "#signal_name"}, 1),
              std::vector<std::string>{"100101 | 100101 | Выключатель"});
}

} // namespace
