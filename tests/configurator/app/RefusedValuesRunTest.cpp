// Values the program refuses, in copies of the sample workbook (tests/fixtures/refused_values.py) built and checked
// by Pellimor's console face: a channel its device refuses leaves out every table row that would carry it, and a
// number no field of the written documents can hold gets its row error and is written nowhere, neither cut nor
// wrapped; either way the run goes to its end. The written documents are read as parsed XML, the errors written back
// into the workbook with openpyxl.
#include "OutXmlTables.h"
#include "SampleInstallation.h"
#include "SmallWorkbookRun.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using sampletest::SampleInstallation;

namespace refusedvalues {

// One case of the fixture: the row that gives its value, and the name of its signal (its node for a Unit row).
struct FixtureCase {
    std::string sheet;
    int row = 0;
    std::string name;
};

std::vector<std::vector<std::string>> tabbedRows(const std::string& output)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream split(line);
        for (std::string part; std::getline(split, part, '\t');)
            parts.push_back(part);
        rows.push_back(std::move(parts));
    }
    return rows;
}

// One run of a case workbook of the fixture, a build or a check, with a model folder so that a build writes the
// dictionaries and the workstation's model as well as out.xml.
struct CaseRun {
    bool check;
    SampleInstallation sample;
    std::map<std::string, FixtureCase> cases;
    std::map<std::pair<std::string, int>, std::string> errors; // (sheet, row) -> the row's errors, " | "-joined
    testsupport::CommandResult result;
    std::map<std::string, outxml::Tables> controllers;
    outxml::XmlDoc outXml{nullptr, xmlFreeDoc};
    std::vector<outxml::XmlDoc> modelDocuments; // dicts.xml, model.xml and the per-controller models

    CaseRun(const std::string& workbook, bool checkOnly) : CaseRun(std::vector<std::string>{workbook}, checkOnly) {}
    // `mode`: the fixture's mode and its arguments before the workbook.
    CaseRun(std::vector<std::string> mode, bool checkOnly) : check(checkOnly)
    {
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        mode.push_back(sample.workbook().string());
        const auto written = testsupport::runFixtureScript("refused_values.py", mode);
        for (const auto& parts : tabbedRows(written.output)) {
            if (parts.size() >= 3)
                cases[parts[0]] = {parts[1], std::stoi(parts[2]), parts.size() > 3 ? parts[3] : std::string()};
        }
        const fs::path model = sample.dir.path() / "Модель";
        pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                                {sample.workbook().string(), sample.project().string(), model.string(), ""});
        std::vector<std::string> command{PELLIMOR_CLI_PROGRAM, sample.workbook().string()};
        if (check)
            command.push_back("-errors_only");
        result = testsupport::runCommand(command);
        const auto read = testsupport::runFixtureScript("refused_values.py", {"errors", sample.workbook().string()});
        for (const auto& parts : tabbedRows(read.output)) {
            if (parts.size() == 3)
                errors[{parts[0], std::stoi(parts[1])}] = parts[2];
        }
        const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
        if (fs::exists(out))
            controllers = outxml::readControllers(out);
        outXml = outxml::readXml(out);
        if (fs::exists(model)) {
            for (const auto& entry : fs::directory_iterator(model)) {
                if (entry.path().extension() == ".xml")
                    modelDocuments.push_back(outxml::readXml(entry.path()));
            }
        }
    }

    std::vector<std::string> rows(const std::string& controller, const std::string& table) const
    {
        const auto it = controllers.find(controller);
        return it == controllers.end() ? std::vector<std::string>{} : outxml::rowsOf(it->second, table);
    }
    std::string errorsOf(const std::string& label) const
    {
        const FixtureCase& c = cases.at(label);
        const auto found = errors.find({c.sheet, c.row});
        return found == errors.end() ? std::string() : found->second;
    }
    // The items of a table, in every controller, whose name is the case's signal name followed by `suffix` (after
    // the path the name may have in front of it).
    std::vector<std::string> itemsOf(const std::string& table, const std::string& label,
                                     const std::string& suffix) const
    {
        const std::string wanted = cases.at(label).name + suffix;
        std::vector<std::string> found;
        for (const auto& [name, tables] : controllers) {
            for (const std::string& item : outxml::rowsOf(tables, table)) {
                const std::string itemName = sampletest::fieldOf(item, "Name");
                if (itemName == wanted || itemName.ends_with("\\" + wanted))
                    found.push_back(name + ": " + item);
            }
        }
        return found;
    }
};

// A case: the whole text of its row's errors (empty: none), and a table its signal goes to with the name it has
// there, which holds one item of it for a taken value and none for a refused one.
struct Expected {
    std::string label;
    std::string errors;
    std::string table;
    std::string suffix;
};

// Every case of the workbook is in the table, with exactly the errors it expects on its row; in a build each case's
// signal has an item in its table exactly when the label says ".ok" (a case without a table is a row of another
// sheet).
void expectCases(const CaseRun& run, const std::vector<Expected>& table)
{
    std::vector<std::string> labels, tabled;
    for (const auto& [label, where] : run.cases)
        labels.push_back(label);
    for (const Expected& e : table)
        tabled.push_back(e.label);
    std::sort(tabled.begin(), tabled.end());
    ASSERT_EQ(labels, tabled) << "the fixture's cases";
    for (const Expected& e : table) {
        EXPECT_EQ(run.errorsOf(e.label), e.errors) << e.label;
        if (e.table.empty() || run.check)
            continue;
        const bool taken = e.label.ends_with(".ok");
        EXPECT_EQ(run.itemsOf(e.table, e.label, e.suffix).size(), taken ? 1u : 0u)
            << e.label << " in " << e.table << ": "
            << ::testing::PrintToString(run.itemsOf(e.table, e.label, e.suffix));
    }
}

// The run went to its end: no sanitizer stopped it, it ended with its last line, and it found the errors (1).
void expectRunEnded(const CaseRun& run, bool check)
{
    EXPECT_EQ(run.result.exitCode, 1) << run.result.output;
    for (const char* stop : {"runtime error", "AddressSanitizer", "СИСТЕМНАЯ ОШИБКА"})
        EXPECT_FALSE(sampletest::hasLine(run.result.output, stop)) << stop << "\n" << run.result.output;
    EXPECT_TRUE(sampletest::hasLine(run.result.output, check ? "Проверка завершена: Обнаружены ошибки в XLS-файле."
                                                             : "Проект построен: Обнаружены ошибки в XLS-файле."))
        << run.result.output;
}

// The values of every table field of out.xml and of every attribute of the model folder's documents that are whole
// numbers (texts of digits, short enough to be numbers rather than codes) outside the 32-bit range, or the largest
// 32-bit numbers that stand for "none" in the program: a written value that a lookup did not find, or one cut or
// wrapped.
std::vector<std::string> unwritableNumbers(const CaseRun& run)
{
    std::vector<std::string> found;
    const auto check = [&found](const std::string& where, const std::string& value) {
        const bool digits = !value.empty() && value.size() <= 12 &&
                            std::all_of(value.begin() + (value[0] == '-' ? 1 : 0), value.end(),
                                        [](char c) { return c >= '0' && c <= '9'; }) &&
                            value != "-";
        if (!digits)
            return;
        const std::int64_t number = std::stoll(value);
        if (number < INT32_MIN || number >= INT32_MAX)
            found.push_back(where + "=" + value);
    };
    for (const auto& [name, tables] : run.controllers) {
        for (const auto& [table, items] : tables) {
            if (table.find('[') != std::string::npos || table.find('#') != std::string::npos ||
                table.find(':') != std::string::npos)
                continue; // the same items again, under their instance and number
            for (const std::string& item : items) {
                std::istringstream fields(item);
                for (std::string field; fields >> field;) {
                    if (const auto equals = field.find('='); equals != std::string::npos)
                        check(name + " " + table + " " + field.substr(0, equals), field.substr(equals + 1));
                }
            }
        }
    }
    for (const outxml::XmlDoc& doc : run.modelDocuments) {
        if (!doc)
            continue;
        std::vector<const xmlNode*> nodes{xmlDocGetRootElement(doc.get())};
        while (!nodes.empty()) {
            const xmlNode* node = nodes.back();
            nodes.pop_back();
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                check(reinterpret_cast<const char*>(node->name) + std::string(" ") +
                          reinterpret_cast<const char*>(attribute->name),
                      outxml::attribute(node, reinterpret_cast<const char*>(attribute->name)));
            for (const xmlNode* child = node->children; child; child = child->next) {
                if (child->type == XML_ELEMENT_NODE)
                    nodes.push_back(child);
            }
        }
    }
    return found;
}

// The Fields of out.xml a peer cannot read (the fixture's "unwritable" mode): a whole-number field whose value is
// not plain digits in its data type's range, an IP address with a comma or a leading zero in an octet, an interface
// name with a comma. None in a check, which writes no out.xml.
std::vector<std::string> unreadableFields(const CaseRun& run)
{
    const fs::path out = run.sample.runtime() / "qor" / "Pellimor" / "out.xml";
    if (!fs::exists(out))
        return {};
    const auto found = testsupport::runFixtureScript(
        "refused_values.py", {"unwritable", out.string(), (run.sample.root() / "QOR" / "TASKS").string()});
    EXPECT_EQ(found.exitCode, 0) << found.output;
    std::vector<std::string> lines;
    for (const auto& parts : tabbedRows(found.output)) {
        if (!parts.empty())
            lines.push_back(parts[0]);
    }
    return lines;
}

const std::string kUnknown = " Неизвестный идентиф. 'Канала Модуля'  <";

class RefusedChannels : public ::testing::TestWithParam<bool> {};

// Channels their devices refuse, and the ones beside them that they take, in a build and in a check.
TEST_P(RefusedChannels, LeaveNoTableRowThatWouldCarryThem)
{
    const bool check = GetParam();
    const CaseRun run("channels", check);
    expectRunEnded(run, check);
    const std::string input = "DiscretProc/InDiscrConfig";
    const std::string analog = "AnalogProc/InAnalogConfig";
    const std::string output = "DiscretProc/OutDiscrConfig";
    const std::string command = "Команда \"Включить\": ";
    expectCases(
        run,
        {
            {"modbus.unknownName", kUnknown + "X9>  устройства Счётчик ПСЧ.", input, "\\ТС Вкл"},
            {"modbus.unknownNameAnalog", kUnknown + "Uz>  устройства Счётчик ПСЧ.", analog, ""},
            // A register number that the type does not describe is no channel of a Modbus device.
            {"modbus.plainNumber", kUnknown.substr(1) + "77>  устройства Счётчик ПСЧ.", input, "\\ТС Вкл"},
            {"modbus.described.ok", "", analog, ""},
            {"modbus.installedType", kUnknown + "zz>  устройства MB-METER.", analog, ""},
            {"iec103.unknownName", kUnknown + "zz>  устройства IEC103-RELAY.", input, "\\ТС Вкл"},
            {"iec103.plainNumber", kUnknown.substr(1) + "99>  устройства IEC103-RELAY.", input, "\\ТС Вкл"},
            {"spabus.unknownName", kUnknown + "zz>  устройства SPA-RELAY.", input, "\\ТС Вкл"},
            {"spabus.plainNumber", kUnknown.substr(1) + "99>  устройства SPA-RELAY.", input, "\\ТС Вкл"},
            {"iec61850.unknownName", kUnknown + "zz>  устройства Терминал РЗА Т1.", input, "\\ТС Вкл"},
            // No second message quotes the number that stands for the refusal.
            {"bus.inputModule", kUnknown + "abc>  устройства VEK16-24.", input, "\\ТС Вкл"},
            {"bus.inputModule.ok", "", input, "\\ТС Вкл"},
            {"bus.analogModule",
             kUnknown + "zz>  устройства RV7-AIN6-I20. | Модуль RV7-AIN6-I20 -  'Тип сигнала' может быть "
                        "только 'Дискрет'.",
             analog, ""},
            {"bus.ioModule", kUnknown + "zz>  устройства SAB16-T05.", input, "\\ТС Вкл"},
            {"bus.filterModule", kUnknown + "zz>  устройства K-PX4N8.", input, "\\ТС Вкл"},
            {"bus.filterModule.ok", "", input, "\\ТС Вкл"},
            {"command.unknownOutput", command + kUnknown + "zz>  устройства SAB16-T05.", output, "\\ТУ Включить"},
            {"command.output.ok", "", output, "\\ТУ Включить"},
            {"command.unknownOutputPaired", command + kUnknown + "zz>  устройства SAB16-T05.", output, "\\ТУ Включить"},
            {"lamp.unknownOutput", "'Лампочки':" + kUnknown + "zz>  устройства SAB16-T05.", output, "\\Лампочка"},
            {"lamp.noChannel", "'Лампочки': Не задан 'Канал Модуля'.", output, "\\Лампочка"},
            {"keyLamp.unknownOutput", "Индикация 'ВКЛ':" + kUnknown + "zz>  устройства SAB16-T05.", output,
             "\\Лампочка"},
            {"command.analogOutput", command + kUnknown + "zz>  устройства SAB16-T05.", "AnalogProc/OutAnalogConfig",
             "\\AO - zz"},
        });
    EXPECT_FALSE(sampletest::hasLine(run.result.output, "2147483647")) << run.result.output;
    if (check)
        return;
    // The K-PX4N8 sets the contact-bounce filter of the channel it has (124 ms, 7C), and none for the other.
    std::vector<std::string> filters;
    for (const std::string& row : run.rows("КП1", "BUS-driver/ModuleInit")) {
        if (row.find("Data=01 EB 08 01 06 ") == 0)
            filters.push_back(row);
    }
    EXPECT_EQ(filters, std::vector<std::string>{"Data=01 EB 08 01 06 06 00 1E 7C 64 00 E8 03"});
    // The inputs of the signals whose command or lamp was refused are still read, and the other command of a pair
    // is made.
    for (const char* label : {"command.unknownOutput", "lamp.unknownOutput", "keyLamp.unknownOutput"})
        EXPECT_EQ(run.itemsOf(input, label, "\\ТС Вкл").size(), 1u) << label;
    EXPECT_EQ(run.itemsOf(output, "command.unknownOutputPaired", "\\ТУ Отключить").size(), 1u);
    EXPECT_EQ(unwritableNumbers(run), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BuildAndCheck, RefusedChannels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Check" : "Build"; });

class HostileNumbers : public ::testing::TestWithParam<bool> {};

// Numbers that no field of the written documents can hold, in a build and in a check.
TEST_P(HostileNumbers, GetTheirRowErrorAndAreWrittenNowhere)
{
    const bool check = GetParam();
    const CaseRun run("numbers", check);
    expectRunEnded(run, check);
    const std::string bad = "Некорректное число = <";
    const std::string above90 = "> не может быть больше 90.";
    const std::string input = "DiscretProc/InDiscrConfig";
    expectCases(run, {
                         {"unit.address1000000.kept", " 'Сетевой Адрес' Узла <1000000" + above90, "", ""},
                         {"unit.address1000001", " 'Сетевой Адрес' Узла <1000001" + above90, "", ""},
                         {"unit.address99999999", " 'Сетевой Адрес' Узла <99999999" + above90, "", ""},
                         {"unit.address1e20", bad + "1E+20>.", "", ""},
                         {"unit.address1e30", bad + "1E+30>.", "", ""},
                         {"equipment.id1e20", "\"ID присоединения\" не может быть больше <999>.", "", ""},
                         {"equipment.idNegative", bad + "-1>.", "", ""},
                         {"dictionary.id4294967296", "Некорректный 'ID' Справочника  <4294967296>.", "", ""},
                         {"signal.connection1e20", bad + "1E20>.", "", ""},
                         {"signal.connectionNegative", bad + "-1>.", "", ""},
                         {"signal.dictionary4294967296", bad + "4294967296>.", "", ""},
                         {"signal.channel1e20", bad + "1E+20>.", input, "\\ТС Вкл"},
                         {"signal.bounce1e20", bad + "1E+20>.", "", ""},
                         {"signal.sound1e20", bad + "1E+20>.", "", ""},
                         {"signal.controlType1e20", bad + "1E+20>.", "", ""},
                         {"signal.commandChannel1e20", bad + "1E+20>.", "DiscretProc/OutDiscrConfig", "\\ТУ Включить"},
                         {"signal.keyChannel1e20", bad + "1E+20>.", input, "\\Ключ 'ВКЛ'"},
                         {"signal.lampChannel1e20", bad + "1E+20>.", "DiscretProc/OutDiscrConfig", "\\Лампочка"},
                         {"description.substationNumber1e20", bad + "1E+20>.", "", ""},
                         {"description.maxIpCount1e20", bad + "1E+20>.", "", ""},
                     });
    if (check)
        return;
    // A node beyond the workbook's addresses is made while the model can number it; the others make none.
    EXPECT_EQ(outxml::selected(run.outXml, "//ContrList/Contr[@Name='КПМ']", {"LA"}),
              std::vector<std::string>{"1000000"});
    for (const char* node : {"КПН", "КПА", "КПБ", "КПВ"})
        EXPECT_EQ(run.controllers.count(node), 0u) << node;
    // The bounce time no field holds is not written; the signal is read all the same.
    const auto bounced = run.itemsOf(input, "signal.bounce1e20", "\\ТС Вкл");
    ASSERT_EQ(bounced.size(), 1u);
    EXPECT_EQ(bounced.front().find("Bounce="), std::string::npos) << bounced.front();
    EXPECT_EQ(unwritableNumbers(run), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BuildAndCheck, HostileNumbers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Check" : "Build"; });

class NumbersPastTheirFields : public ::testing::TestWithParam<bool> {};

// Numbers just past an int and past every field: each is its cell's one error line, the same in a build and a check
// (no second reader quotes it, no model file reads it again, no rule of the control group takes the refused command
// for one left out), never quoted or written as the end of a range, and written in full where its field holds it.
TEST_P(NumbersPastTheirFields, AreTheOneErrorOfTheirCellAndNeverHeldAtAnEnd)
{
    const bool check = GetParam();
    const CaseRun run("limits", check);
    expectRunEnded(run, check);
    const std::string bad = "Некорректное число = <";
    const std::string output = "DiscretProc/OutDiscrConfig";
    expectCases(
        run, {
                 {"server61850.bufTime1e20", bad + "1E+20>.", "", ""},
                 {"server61850.bufTime2147483648.ok", "", "", ""},
                 {"server61850.bufTime4294967296", bad + "4294967296>.", "", ""},
                 {"signal.switchClassNegative", bad + "-1>.", "", ""},
                 {"signal.switchClass1e20", bad + "1E+20>.", "", ""},
                 {"signal.globalNumber1e20", bad + "1E+20>.", "", ""},
                 {"signal.globalNumber2147483648", bad + "2147483648>.", "", ""},
                 {"signal.dictionaryNegative", bad + "-1>.", "", ""},
                 {"signal.soundNegative", bad + "-1>.", "", ""},
                 {"signal.analogClass1e308",
                  bad + "1E+308>. | Для Аналогов нельзя задавать \"АПТС:  Класс тревоги\" из группы 'Дискреты' (BI).",
                  "", ""},
                 {"signal.onChannel1e20", bad + "1E+20>.", output, "\\ТУ Включить"},
                 {"signal.offChannel1e20", bad + "1E+20>.", output, "\\ТУ Отключить"},
                 {"signal.onModule1e20", bad + "1E+20>.", output, "\\ТУ Включить"},
                 {"signal.keyModule1e20", bad + "1E+20>.", "DiscretProc/InDiscrConfig", "\\Ключ 'ВКЛ'"},
                 {"signal.lampModule2147483648", bad + "2147483648>.", output, "\\Лампочка"},
                 // The row's own module number, which no module has, is its one error: the key read on that
                 // module says no more.
                 {"signal.keyReaderModule1e20", bad + "1E+20>.", "DiscretProc/InDiscrConfig", "\\Ключ считан"},
                 {"signal.complexChannel1e20", bad + "1E+20>.", "", ""},
                 // Once for the direction, though the signal and its notification both carry the address.
                 {"signal.commonAddress1e20", bad + "1E+20>.", "", ""},
                 {"unit.mtu1e20", bad + "1E+20>.", "", ""},
                 {"interface.terminalAddress1e20", bad + "1E+20>.", "", ""},
                 {"description.vlan1e20", bad + "1E+20>.", "", ""},
                 {"signal.inputChannelNegative", "Для модуля VEK16X-xx нельзя задать больше 16 каналов.  Задано <-1>.",
                  "", ""},
                 {"signal.ioChannelNegative", "Недопустимый номер 'Канала' для модуля SAB16 <-1>.", "", ""},
                 {"signal.analogChannelNegative", "Недопустимый номер 'Канала' для модуля RV7-AIN6 <-1>.", "", ""},
             });
    // A value is quoted as the workbook holds it, never as an end of the int or the unsigned range.
    for (const char* end : {"2147483647", "4294967295"})
        EXPECT_FALSE(sampletest::hasLine(run.result.output, end)) << end << "\n" << run.result.output;
    if (check)
        return;
    // The other command of each pair is made.
    EXPECT_EQ(run.itemsOf(output, "signal.onChannel1e20", "\\ТУ Отключить").size(), 1u);
    EXPECT_EQ(run.itemsOf(output, "signal.offChannel1e20", "\\ТУ Включить").size(), 1u);
    EXPECT_EQ(run.itemsOf(output, "signal.onModule1e20", "\\ТУ Отключить").size(), 1u);
    // The buffer time no field holds leaves its block the default; the one past an int is written whole.
    const outxml::XmlDoc server = outxml::readXml(run.sample.project() / "КП1" / "CfgFiles" / "61850.scfg");
    ASSERT_TRUE(server);
    EXPECT_EQ(outxml::selected(server, "//ReportControl[@name='brcbHuge' or @name='brcbWide' or @name='brcbOver']",
                               {"name", "bufTime"}),
              (std::vector<std::string>{"brcbHuge 500", "brcbOver 500", "brcbWide 2147483648"}));
    // A switch class its field cannot hold is not written, neither wrapped nor held at an end.
    EXPECT_EQ(outxml::selected(server, "//LNode[@type='XSWI']", {"name", "SwTyp"}),
              (std::vector<std::string>{"Q8XSWI1 ", "Q9XSWI1 "}));
    // The refused VLAN makes no interface of its own (the main subnet's VLAN 10 of the sample made "vlan10_1"), and
    // no number is written as the end of a range.
    const std::string written = testsupport::readFile(run.sample.runtime() / "qor" / "Pellimor" / "out.xml");
    for (const char* refused : {"vlan1E+20", "vlan10_", "2147483647", "4294967295"})
        EXPECT_EQ(written.find(refused), std::string::npos) << refused;
    EXPECT_NE(written.find("vlan20_1"), std::string::npos) << "the reserve subnet's VLAN interface";
    EXPECT_EQ(unwritableNumbers(run), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BuildAndCheck, NumbersPastTheirFields, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Check" : "Build"; });

// A cell of each of the sample's rows below set to a number no whole-number field of its table holds, or a fraction:
// the value, the text the workbook shows for it, and whether it is below 0.
struct HostileValue {
    const char* value;
    const char* shown;
    bool negative;
};

void PrintTo(const HostileValue& v, std::ostream* out)
{
    *out << v.value;
}

class NumericFieldsOfTheSample : public ::testing::TestWithParam<std::tuple<HostileValue, bool>> {};

// Every numeric field of the sample's tables that a cell gives a whole number, the cell set to 1e20, 2.5, -1 and
// 4294967296 (one cell per row of the sample): each cell is its row's one error line (the number's, or the rule's
// own where a rule names the range), the same in a build and a check; no other row gets one; no field of out.xml
// holds what its type cannot; and the field is left out of its row, the rest of the row written.
TEST_P(NumericFieldsOfTheSample, AreTheOneErrorOfTheirRowAndWrittenOnlyAsWholeNumbersTheirTypeHolds)
{
    const auto& [hostile, check] = GetParam();
    const CaseRun run(std::vector<std::string>{"fields", hostile.value}, check);
    expectRunEnded(run, check);
    const std::string bad = "Некорректное число = <" + std::string(hostile.shown) + ">.";
    const std::string shown = hostile.shown;
    const bool fraction = std::string(hostile.value) == "2.5";
    const bool negative = hostile.negative;
    // A rule that names its range gives its own message for a number that is whole; a fraction is no number.
    const auto ruled = [&](const std::string& message) { return fraction ? bad : message; };
    const std::string address = "Недопустимый 'Адрес' <" + shown + ">. Адрес может быть от 1 до 255.";
    expectCases(
        run,
        {
            {"interface.lineSpeed", bad, "", ""},
            {"interface.lineBytesize", bad, "", ""},
            {"interface.slavePort", negative ? "Некорректный TCP_IP 'Порт' <-1>." : bad, "", ""},
            {"interface.deviceAddress", ruled(address), "", ""},
            {"interface.iecAddress",
             ruled("Недопустимый 'Адрес' <" + shown + ">. Адрес может быть от 1 до " + (negative ? "255." : "65535.")),
             "", ""},
            {"signal.bounce", negative ? "Значение 'Дребезга' должно быть больше '0 мсек'. Задано <-1>." : bad, "", ""},
            {"signal.precision", bad, "", ""},
            {"signal.channel", negative ? "Недопустимый номер 'Канала' для модуля RV7-AIN6 <-1>." : bad, "", ""},
            {"signal.moduleNumber", bad, "", ""},
            {"signal.globalNumber", negative ? " 'Глобальный Номер' сигнала <-1> не может быть меньше <1>." : bad, "",
             ""},
            {"signal.onChannel", bad, "", ""},
            {"signal.offModule", bad, "", ""},
            {"signal.onModule", bad, "", ""},
            {"signal.lampChannel", bad, "", ""},
            {"signal.keyReaderModule", bad, "", ""},
            {"signal.objectAddress",
             negative ? "Ретр.:  ЦУС.  номер  Сигнала [ТС]  не может быть меньше 1.  <-1>" : bad, "", ""},
            // Once, though the command and its notification both carry it.
            {"signal.commonAddress",
             negative ? "Ретр.:  ЦУС.  'CA' адрес  Опов.ТУ  не может быть меньше 1.  <-1>" : bad, "", ""},
            {"alarm.channel", bad, "", ""},
            {"alarm.moduleNumber", bad, "", ""},
            {"unit.netAddress", negative ? " 'Сетевой Адрес' Узла <-1> не может быть меньше 1." : bad, "", ""},
            // A size in whole bytes: a fraction is cut off, as its rule has it.
            {"unit.mtu",
             fraction ? ""
             : negative ? "Значение MTU интерфейса <eth0> для узла <КП2> должно быть больше 0."
                        : bad,
             "", ""},
            {"description.reserveVlan",
             negative ? "Некорректный номер VLAN  РЕЗЕРВНОЙ подсети  <-1>. Номер может быть от 0 до 4094." : bad, "",
             ""},
            {"route.vlan", negative ? "Некорректный номер VLAN    <-1>. Номер может быть от 0 до 4094." : bad, "", ""},
            {"equipment.id", fraction || negative ? bad : "\"ID присоединения\" не может быть больше <999>.", "", ""},
            {"email.port", bad, "", ""},
            {"server61850.reportInstances",
             ruled("\"61850\":  Значение  <" + shown + ">  для  'RptEnabled max'  вне диапазона  1...99."), "", ""},
            // A code past the known ones is no parameter the node takes, and is left without a word.
            {"unit.nodeParameter",
             fraction   ? bad
             : negative ? "Неизвестный параметр  <-1>."
                        : "",
             "", ""},
        });
    // No other row has an error: the sample has none, and no case reaches another row.
    std::set<std::pair<std::string, int>> caseRows;
    for (const auto& [label, where] : run.cases)
        caseRows.insert({where.sheet, where.row});
    for (const auto& [where, text] : run.errors)
        EXPECT_TRUE(caseRows.count(where)) << where.first << " " << where.second << ": " << text;
    for (const char* stop : {"СИСТЕМНАЯ", "(-1)"})
        EXPECT_FALSE(sampletest::hasLine(run.result.output, stop)) << stop << "\n" << run.result.output;
    EXPECT_EQ(unreadableFields(run), std::vector<std::string>{});
    if (check)
        return;
    // The refused field is left out of its item, the rest of the item written.
    std::vector<std::string> busLine;
    for (const std::string& item : run.rows("КП1", "LLC/Interfaces")) {
        if (sampletest::fieldOf(item, "Port") == "C")
            busLine.push_back(item);
    }
    EXPECT_EQ(busLine, std::vector<std::string>{"Media=RS485 Port=C Protocol=QOR Role=QOR Мастер SyncPeriod=60"});
    // The current of phase A, global number 2, without its precision.
    std::vector<std::string> current;
    for (const std::string& item : run.rows("КП1", "NORIK/Analogs")) {
        if (sampletest::fieldOf(item, "NN") == "2")
            current.push_back(item);
    }
    EXPECT_EQ(current, std::vector<std::string>{"DeviceIdx=5 NN=2"});
    // The node parameter whose code is refused makes no switch record: КП1 keeps the one of its Ethernet ports.
    EXPECT_EQ(run.rows("КП1", "Ethernet/ConfigSwitch"), std::vector<std::string>{"StrOptions=31 WorkModeSwitch=15"});
    // A device refused for its address leaves no row of itself: КП2's IEC master line had only it, and of the meter
    // line's two meters the other one is left.
    EXPECT_EQ(run.rows("КП2", "IEC101_104_Master/DeviceCONFIG"), std::vector<std::string>{});
    EXPECT_EQ(run.rows("КП2", "MODBUS_M/DeviceCONFIG").size(), 1u);
    const std::string written = testsupport::readFile(run.sample.runtime() / "qor" / "Pellimor" / "out.xml");
    // Nothing of the refused cells is written, in any form.
    for (const std::string& form : {shown, std::string("vlan") + shown, std::string("2147483647")})
        EXPECT_EQ(written.find("\"" + form + "\""), std::string::npos) << form;
}

INSTANTIATE_TEST_SUITE_P(Values, NumericFieldsOfTheSample,
                         ::testing::Combine(::testing::Values(HostileValue{"1e20", "1E+20", false},
                                                              HostileValue{"2.5", "2,5", false},
                                                              HostileValue{"-1", "-1", true},
                                                              HostileValue{"4294967296", "4294967296", false}),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<HostileValue, bool>>& info) {
                             std::string name = std::get<0>(info.param).value;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name + (std::get<1>(info.param) ? "Check" : "Build");
                         });

class FaultsOfNetworksNodesAndDevices : public ::testing::TestWithParam<bool> {};

// Nothing is built from what a row refused, and each fault is its row's one error line, the same in a build and a
// check: a node address with a fraction makes no node (no address, no switch diagnostics from it, no word from the
// side rows of its own row); a main subnet whose mask is no mask gives no node an address, a mask or a VLAN (its
// addresses had a leading zero in their last octet); a dispatcher number with a fraction names nothing; a route
// through a VLAN no field holds is not written; devices their class refuses, and those of a line without a medium,
// leave nothing of themselves in any table, and their line's error is theirs; signals on a refused device get the
// number message of their channel name once and the device's message; a logical device of an equipment number no int
// holds is named with the whole number.
TEST_P(FaultsOfNetworksNodesAndDevices, BuildNothingFromARefusedRowAndAreEachOneLine)
{
    const bool check = GetParam();
    const CaseRun run("faults", check);
    expectRunEnded(run, check);
    const std::string bad = "Некорректное число = <";
    const std::string meter = "Устройство с 'Адресом' <5> отсутствует на  Магистрале <D>,  Контроллера <КП2>.";
    const std::string board = "Устройство не может быть подсоединено по данной \"Интерфейсной плате\"  <GPS_GLONASS>.";
    expectCases(
        run,
        {
            {"unit.switchAddress3.7", bad + "3,7>.", "", ""},
            {"unit.nodeAddress3.7", bad + "3,7>.", "", ""},
            {"description.mask0x10", "Некорректная 'Маска подсети'  Основной подсети  <0x10>", "", ""},
            {"description.substationNumber17.5", bad + "17,5>.", "", ""},
            {"route.vlan2.5", bad + "2,5>.", "", ""},
            {"route.vlan2147483648", bad + "2147483648>.", "", ""},
            {"interface.meterLineBoard", "", "", ""},
            {"interface.meterRefused", board, "", ""},
            {"interface.installedMeterRefused", board, "", ""},
            {"signal.meterVoltage", bad + "Ua>. | " + meter, "", ""},
            {"signal.meterDoor", bad + "Door>. | " + meter, "", ""},
            {"interface.lineWithoutMedium", "Не задана 'Интерфейсная плата' для \"Физического уровня\".", "", ""},
            {"interface.moduleWithoutMedium1", "Невозможно добавить Устройство. См. ошибки Магистрали.", "", ""},
            {"interface.moduleWithoutMedium2", "Невозможно добавить Устройство. См. ошибки Магистрали.", "", ""},
            {"signal.onCommandMissingDevice",
             "Команда 'Включить':  На Контроллере <КП1>, на Магистрале <C>  не найдено устройство с Адресом <77>.",
             "DiscretProc/OutDiscrConfig", "\\ТУ Включить"},
            {"signal.filterBounceNegative", "Значение 'Дребезга' должно быть больше '0 мсек'. Задано <-1>.", "", ""},
            {"signal.unfilteredBounceNegative", "Дребезг можно задать только для модулей типа VEK16X-xx.", "", ""},
            {"signal.equipment3000000000", "Присоединения с \"ID\"  <3000000000>  не существует.", "", ""},
        });
    for (const char* stop : {"СИСТЕМНАЯ", "(-1)"})
        EXPECT_FALSE(sampletest::hasLine(run.result.output, stop)) << stop << "\n" << run.result.output;
    EXPECT_EQ(unreadableFields(run), std::vector<std::string>{});
    if (check)
        return;
    const std::string written = testsupport::readFile(run.sample.runtime() / "qor" / "Pellimor" / "out.xml");
    // No node, address or switch from the fractional addresses; no address from the main subnet, whose prefix the
    // nodes' own addresses would begin with (the sample gives КП1's own, 192.168.10.11, on its interface row).
    for (const char* refused : {"КПД", "3,7", "192.168.10.77", "192.168.10.0", "192.168.10.2\"", "192.168.10.9\""})
        EXPECT_EQ(written.find(refused), std::string::npos) << refused;
    EXPECT_NE(written.find("\"192.168.10.11\""), std::string::npos);
    // The reserve subnet, which was not refused, still numbers its nodes.
    EXPECT_NE(written.find("\"192.168.20.2\""), std::string::npos);
    // The routes through the VLANs no field holds are not written, nor their interfaces; the sample's are.
    const std::vector<std::string> routes = run.rows("КП1", "Ethernet/ConfigIPv4_Route");
    ASSERT_EQ(routes.size(), 2u);
    for (const char* refused : {"10.20.0.0", "10.21.0.0", "vlan2,5", "vlan2147483648"})
        EXPECT_EQ(written.find(refused), std::string::npos) << refused;
    // The refused devices leave no row in any table: no meter task on КП2, no module of the line without a medium.
    EXPECT_EQ(run.controllers.at("КП2").count("MODBUS_M/DeviceCONFIG"), 0u);
    for (const char* table : {"MODBUS_M/ParamCONFIG", "MODBUS_M/PeriodCONFIG", "BUS-driver/LusoConfig"})
        EXPECT_EQ(run.rows("КП2", table), std::vector<std::string>{}) << table;
    // The dispatcher number names nothing: the model writes no DispNo and the dictionaries no prefix of it.
    const outxml::XmlDoc model = outxml::readXml(run.sample.dir.path() / "Модель" / "model.xml");
    ASSERT_TRUE(model);
    EXPECT_EQ(outxml::selected(model, "//*[@DispNo]", {"DispNo"}), std::vector<std::string>{});
    // The K-PX4N8's filter is set for no time below 0 (the channel's byte is 0C): no wrapped time is written.
    for (const std::string& init : run.rows("КП1", "BUS-driver/ModuleInit"))
        EXPECT_NE(init.find("Data=01 EB 08 01 06 0C "), 0u) << init;
    // The logical device of the equipment number past an int is named with the whole number.
    const outxml::XmlDoc server = outxml::readXml(run.sample.project() / "КП1" / "CfgFiles" / "61850.scfg");
    ASSERT_TRUE(server);
    EXPECT_EQ(outxml::selected(server, "//LDevice[@name='C3000000000_220Kv']", {"name"}),
              std::vector<std::string>{"C3000000000_220Kv"});
}

INSTANTIATE_TEST_SUITE_P(BuildAndCheck, FaultsOfNetworksNodesAndDevices, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Check" : "Build"; });

} // namespace refusedvalues
