// Boundary and hostile values of every protocol in a copy of the sample workbook, built by Pellimor's console face:
// each hostile value gets its row error on the row that gives it (and a boundary value none), what it belongs to is
// left out, and every address, port and name that the run writes into out.xml and into the IEC 61850 server model
// lies inside its protocol's range, as this test reads the written files itself.
#include "../iec61850/IecRules.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::SampleInstallation;

namespace protocolranges {

std::string script()
{
    return (testsupport::sourceDir() / "tests/fixtures/protocol_ranges.py").string();
}

// The fields of every table item of out.xml, with the controller, component instance, table and its number.
struct TableItem {
    std::string controller;
    std::string component;
    int instance = 0;
    std::string table;
    int number = 0;
    std::map<std::string, std::string> fields;

    std::optional<std::int64_t> numberOf(const std::string& field) const
    {
        const auto found = fields.find(field);
        if (found == fields.end())
            return std::nullopt;
        try {
            std::size_t used = 0;
            const std::int64_t value = std::stoll(found->second, &used);
            if (used == found->second.size())
                return value;
        } catch (const std::exception&) {
        }
        return INT64_MIN; // a text where a number belongs is out of every range
    }
    std::string where() const
    {
        return controller + " " + component + "/" + std::to_string(instance) + " " + table + "#" +
               std::to_string(number);
    }
};

struct OutXml {
    std::vector<TableItem> items;
    std::vector<std::string> dictionaryNames;
};

OutXml readOutXml(const fs::path& path)
{
    OutXml out;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return out;
    using iectest::attr;
    using iectest::children;
    for (const xmlNode* list : children(xmlDocGetRootElement(doc.get()), "ContrList")) {
        for (const xmlNode* contr : children(list, "Contr")) {
            for (const xmlNode* dictionaries : children(contr, "DictionaryList"))
                for (const xmlNode* dictionary : children(dictionaries, "Dictionary"))
                    for (const xmlNode* item : children(dictionary, "DictionaryItem"))
                        out.dictionaryNames.push_back(attr(item, "Name"));
            for (const xmlNode* tasks : children(contr, "TaskList"))
                for (const xmlNode* task : children(tasks, "Task"))
                    for (const xmlNode* tableList : children(task, "TableList"))
                        for (const xmlNode* table : children(tableList, "Table"))
                            for (const xmlNode* item : children(table, "TableItem")) {
                                TableItem record{attr(contr, "Name"),
                                                 attr(task, "CompClassName"),
                                                 std::atoi(attr(task, "InstNo").c_str()),
                                                 attr(table, "Name"),
                                                 std::atoi(attr(table, "Num").c_str()),
                                                 {}};
                                for (const xmlNode* field : children(item, "Field"))
                                    record.fields[attr(field, "Name")] = attr(field, "Value");
                                out.items.push_back(std::move(record));
                            }
        }
    }
    return out;
}

// One case of the fixture: the row that gives its value, and the name a device row's link-status signal would have.
struct FixtureCase {
    std::string sheet;
    int row = 0;
    std::string linkName;
};

// The run over the hostile workbook, made once for all the protocols' tests.
struct HostileRun {
    SampleInstallation sample;
    std::map<std::string, FixtureCase> cases;
    std::map<std::pair<std::string, int>, std::string> errors; // (sheet, row) -> the row's errors, " | "-joined
    testsupport::CommandResult build;
    OutXml out;
    std::string serverModel;

    HostileRun()
    {
        sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
        const auto written = testsupport::runFixtureScript(script(), {"hostile", sample.workbook().string()});
        std::istringstream lines(written.output);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> parts;
            std::istringstream split(line);
            for (std::string part; std::getline(split, part, '\t');)
                parts.push_back(part);
            if (parts.size() >= 3)
                cases[parts[0]] = {parts[1], std::stoi(parts[2]), parts.size() > 3 ? parts[3] : std::string()};
        }
        build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
        const auto read = testsupport::runFixtureScript(script(), {"errors", sample.workbook().string()});
        std::istringstream errorLines(read.output);
        for (std::string line; std::getline(errorLines, line);) {
            const auto first = line.find('\t');
            const auto second = line.find('\t', first + 1);
            if (first == std::string::npos || second == std::string::npos)
                continue;
            errors[{line.substr(0, first), std::stoi(line.substr(first + 1, second - first - 1))}] =
                line.substr(second + 1);
        }
        out = readOutXml(sample.runtime() / "qor" / "Pellimor" / "out.xml");
        const fs::path model = sample.project() / "КП1" / "CfgFiles" / "61850.scfg";
        if (fs::exists(model))
            serverModel = testsupport::readFile(model);
    }
};

// A field's range in the tables of one component: `table` empty stands for every table, `highest` may depend on the
// item (the field lengths of its line); a missing field is a violation only when the field is required.
struct FieldRange {
    std::string component;
    std::string table;
    std::string field;
    std::int64_t lowest;
    std::function<std::int64_t(const TableItem&)> highest;
    bool required = false;
};

std::function<std::int64_t(const TableItem&)> upTo(std::int64_t highest)
{
    return [highest](const TableItem&) { return highest; };
}

std::int64_t octetsMax(const std::optional<std::int64_t>& octets, std::int64_t fallback)
{
    return octets && *octets >= 1 && *octets <= 3 ? (std::int64_t{1} << (8 * *octets)) - 1 : fallback;
}

class ProtocolRangesRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = std::make_unique<HostileRun>(); }
    static void TearDownTestSuite() { run.reset(); }

    // Every case of the protocol with its row's error: each case of the fixture whose label starts with the
    // protocol is in the table, a hostile one gets its message on its own row, a boundary one ("" here) none.
    static void expectRowErrors(const std::string& protocol, const std::map<std::string, std::string>& table)
    {
        std::vector<std::string> labels;
        for (const auto& [label, where] : run->cases) {
            if (label.rfind(protocol, 0) == 0)
                labels.push_back(label);
        }
        std::vector<std::string> tabled;
        for (const auto& [label, error] : table)
            tabled.push_back(label);
        ASSERT_EQ(labels, tabled) << "the fixture's cases of " << protocol;
        for (const auto& [label, expected] : table) {
            const FixtureCase& c = run->cases.at(label);
            const auto found = run->errors.find({c.sheet, c.row});
            const std::string errors = found == run->errors.end() ? std::string() : found->second;
            if (expected.empty())
                EXPECT_EQ(errors, "") << label << " (" << c.sheet << " " << c.row << ")";
            else
                EXPECT_NE(errors.find(expected), std::string::npos)
                    << label << " (" << c.sheet << " " << c.row << "): " << errors;
        }
    }

    // A refused device leaves no link-status signal; one the protocol carries has its own.
    static void expectLinkSignals(const std::map<std::string, bool>& devices)
    {
        for (const auto& [label, written] : devices) {
            const std::string& name = run->cases.at(label).linkName;
            ASSERT_FALSE(name.empty()) << label;
            const auto& names = run->out.dictionaryNames;
            EXPECT_EQ(std::find(names.begin(), names.end(), name) != names.end(), written) << label << ": " << name;
        }
    }

    // Every value of the fields in every controller's tables lies in its range; returns the violations.
    static std::vector<std::string> outOfRange(const std::vector<FieldRange>& ranges)
    {
        std::vector<std::string> violations;
        for (const TableItem& item : run->out.items) {
            for (const FieldRange& range : ranges) {
                if (item.component != range.component || (!range.table.empty() && item.table != range.table))
                    continue;
                const auto value = item.numberOf(range.field);
                if (!value && range.required)
                    violations.push_back(item.where() + " without " + range.field);
                else if (value && (*value < range.lowest || *value > range.highest(item)))
                    violations.push_back(item.where() + " " + range.field + "=" + item.fields.at(range.field));
            }
        }
        return violations;
    }
    // How many items of the table the run wrote in all controllers.
    static std::size_t countOf(const std::string& component, const std::string& table)
    {
        return static_cast<std::size_t>(
            std::count_if(run->out.items.begin(), run->out.items.end(),
                          [&](const TableItem& item) { return item.component == component && item.table == table; }));
    }

    // The IEC 60870-5-101/104 tables of a component: a station's common address and its objects' addresses by the
    // field lengths of its line (104: two and three octets; 101: as its device row says), ports of TCP.
    static std::vector<FieldRange> iecRanges(const std::string& component)
    {
        const auto commonAddress = [](const TableItem& item) -> std::int64_t {
            return item.fields.count("TypeLLC") && item.fields.at("TypeLLC") == "МЭК104"
                       ? 65535
                       : octetsMax(item.numberOf("Len_ASDU"), 255);
        };
        // The object addresses of a numbered table by the device whose tables they are: in a master, the device of
        // that number; in a slave, the instance's device.
        const auto objectAddress = [component](const TableItem& item) -> std::int64_t {
            for (const TableItem& device : run->out.items) {
                if (device.controller != item.controller || device.component != component ||
                    device.instance != item.instance || device.table != "DeviceCONFIG")
                    continue;
                if (component == "IEC101_104_Master" && device.numberOf("ConfigLLC") != item.number)
                    continue;
                if (device.fields.count("TypeLLC") && device.fields.at("TypeLLC") == "МЭК104")
                    return 16777215;
                return octetsMax(device.numberOf("Len_IEC"), 65535);
            }
            return -1; // no device: no object address belongs there
        };
        std::vector<FieldRange> ranges{{component, "DeviceCONFIG", "PAddress", 0, commonAddress},
                                       {component, "DeviceCONFIG", "Port", 1, upTo(65535)}};
        for (const char* table : {"ParamCONFIG_READ", "ParamCONFIG_WRITE", "Discret", "Analog", "DiscretTU"})
            ranges.push_back({component, table, "IecAddr", 1, objectAddress, true});
        return ranges;
    }

    static std::unique_ptr<HostileRun> run;
};

std::unique_ptr<HostileRun> ProtocolRangesRun::run;

const std::string kIoa = "Недопустимый 'Адрес объекта информации' (IOA) ";
std::string address(const std::string& value, int highest)
{
    return "Недопустимый 'Адрес' <" + value + ">. Адрес может быть от 1 до " + std::to_string(highest) + ".";
}

TEST_F(ProtocolRangesRun, TheRunEndsWithItsRowErrorsAndWritesItsFiles)
{
    EXPECT_EQ(run->build.exitCode, 1) << run->build.output;
    EXPECT_FALSE(run->out.items.empty()) << run->build.output;
    EXPECT_FALSE(run->serverModel.empty()) << run->build.output;
    // No message without a row stands for a value of these cases, nor an error of a row the workbook has not (a row
    // the program made itself, such as a diagnostics node's).
    EXPECT_FALSE(sampletest::hasLine(run->build.output, "СИСТЕМНАЯ ОШИБКА")) << run->build.output;
    std::istringstream lines(run->build.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.ends_with("  (-1)")) << line;
}

TEST_F(ProtocolRangesRun, Iec104)
{
    expectRowErrors("iec104.", {
                                   {"iec104.address65535.ok", ""},
                                   {"iec104.address65536", address("65536", 65535)},
                                   {"iec104.addressNegative", address("-3", 65535)},
                                   {"iec104.port0", "Некорректный TCP_IP 'Порт' <0>."},
                                   {"iec104.port65536", "Некорректный TCP_IP 'Порт' <65536>."},
                                   {"iec104.reserveAddress70000", address("70000", 65535)},
                                   {"iec104.slavePort65536", "Некорректный TCP_IP 'Порт' <65536>."},
                                   {"iec104.slavePortDeviceGoesWithItsLine", ""},
                                   {"iec104.slavePort65535.ok", ""},
                                   {"iec104.ioa16777215.ok", ""},
                                   {"iec104.ioa16777216", kIoa + "<16777216>. Адрес может быть от 1 до 16777215."},
                                   {"iec104.ioaNegative", kIoa + "<-5>. Адрес может быть от 1 до 16777215."},
                                   {"iec104.ioa0", kIoa + "<0>. Адрес может быть от 1 до 16777215."},
                               });
    expectLinkSignals({{"iec104.address65535.ok", true},
                       {"iec104.address65536", false},
                       {"iec104.addressNegative", false},
                       {"iec104.port0", false},
                       {"iec104.port65536", false}});
    std::vector<FieldRange> ranges = iecRanges("IEC101_104_Master");
    for (FieldRange& range : iecRanges("IEC101_104_Salve"))
        ranges.push_back(std::move(range));
    ranges.push_back({"LLC", "__TCP_IP_SERVER", "Port", 1, upTo(65535)});
    EXPECT_EQ(outOfRange(ranges), std::vector<std::string>{});
    // The reserve channel that could not be carried has no range of its own; the main device keeps its link.
    EXPECT_EQ(countOf("RangeReserve", "DStatus"), 0u);
}

TEST_F(ProtocolRangesRun, Iec101)
{
    expectRowErrors("iec101.", {
                                   {"iec101.address255.ok", ""},
                                   {"iec101.address256", address("256", 255)},
                                   {"iec101.addressNegative", address("-1", 255)},
                                   {"iec101.ioa65535.ok", ""},
                                   {"iec101.ioa65536", kIoa + "<65536>. Адрес может быть от 1 до 65535."},
                               });
    expectLinkSignals(
        {{"iec101.address255.ok", true}, {"iec101.address256", false}, {"iec101.addressNegative", false}});
    EXPECT_EQ(outOfRange(iecRanges("IEC101_104_Master")), std::vector<std::string>{});
}

TEST_F(ProtocolRangesRun, Modbus)
{
    const std::string unknown = " Неизвестный идентиф. 'Канала Модуля'  <";
    expectRowErrors(
        "modbus.",
        {
            {"modbus.register65535.ok", ""},
            {"modbus.register70000", "Значение поля 'MODBUS::Номер параметра' (70000)  может быть от 0 до 65535."},
            {"modbus.registerNegative", "Значение поля 'MODBUS::Номер параметра' (-5)  может быть от 0 до 65535."},
            {"modbus.request99", "Значение поля 'MODBUS::Номер функции (FUN)' (99)  может быть от 0 до 10."},
            {"modbus.request0.ok", ""},
            {"modbus.requestNegative", "Значение поля 'MODBUS::Номер функции (FUN)' (-1)  может быть от 0 до 10."},
            {"modbus.request10.ok", ""},
            {"modbus.address255.ok", ""},
            {"modbus.address256", address("256", 255)},
            {"modbus.addressNegative", address("-1", 255)},
            // A register the type may not describe is no channel of the device.
            {"modbus.signalU1.ok", ""},
            {"modbus.signalU2", unknown + "U2>  устройства Счётчик ГР."},
            {"modbus.signalU3", unknown + "U3>  устройства Счётчик ГР."},
            {"modbus.signalU4", unknown + "U4>  устройства Счётчик ГР."},
            {"modbus.signalU5.ok", ""},
            {"modbus.signalU6", unknown + "U6>  устройства Счётчик ГР."},
        });
    expectLinkSignals(
        {{"modbus.address255.ok", true}, {"modbus.address256", false}, {"modbus.addressNegative", false}});
    EXPECT_EQ(outOfRange({{"MODBUS_M", "DeviceCONFIG", "PAddress", 0, upTo(255)},
                          {"MODBUS_M", "ParamCONFIG", "VarBase", 0, upTo(65535)},
                          {"MODBUS_M", "ParamCONFIG", "TypeRequest", 0, upTo(10)}}),
              std::vector<std::string>{});
}

TEST_F(ProtocolRangesRun, Iec103)
{
    const std::string unknown = " Неизвестный идентиф. 'Канала Модуля'  <";
    expectRowErrors(
        "iec103.",
        {
            {"iec103.octets255.ok", ""},
            {"iec103.function300", "Значение поля 'МЭК-103::Номер функции (FUN)' (300)  может быть от 0 до 255."},
            {"iec103.information999", "Значение поля 'МЭК-103::Номер информации (INF)' (999)  может быть от 0 до 255."},
            {"iec103.informationNegative",
             "Значение поля 'МЭК-103::Номер информации (INF)' (-1)  может быть от 0 до 255."},
            {"iec103.address255.ok", ""},
            {"iec103.address256", address("256", 255)},
            {"iec103.addressNegative", address("-1", 255)},
            {"iec103.signalT1.ok", ""},
            {"iec103.signalT2", unknown + "T2>  устройства РЗА ГР."},
            {"iec103.signalT3", unknown + "T3>  устройства РЗА ГР."},
            {"iec103.signalT4", unknown + "T4>  устройства РЗА ГР."},
        });
    expectLinkSignals(
        {{"iec103.address255.ok", true}, {"iec103.address256", false}, {"iec103.addressNegative", false}});
    std::vector<FieldRange> ranges{{"IEC103_Master", "DeviceCONFIG", "PAddress", 0, upTo(255)}};
    for (const char* table : {"ParamTsCONFIG", "ParamTiCONFIG", "ParamTuCONFIG"}) {
        ranges.push_back({"IEC103_Master", table, "FUN", 0, upTo(255)});
        ranges.push_back({"IEC103_Master", table, "INF", 0, upTo(255)});
    }
    EXPECT_EQ(outOfRange(ranges), std::vector<std::string>{});
    EXPECT_EQ(countOf("IEC103_Master", "ParamTsCONFIG"), 1u); // the described signal the relay carries
}

// A signal whose channel its device refused (an object address its line cannot carry, a register or relay signal
// its type may not describe) has no input row, which would carry the refused channel; the signals taken have theirs
// (a register that is read and written is read through the table of such registers).
TEST_F(ProtocolRangesRun, ARefusedChannelLeavesNoInputRow)
{
    const std::map<std::string, bool> inputs{
        {"МЭК ТС 201\\ТС Вкл", true},  {"МЭК ТС 202\\ТС Вкл", false}, {"МЭК ТС 203\\ТС Вкл", false},
        {"МЭК ТС 204\\ТС Вкл", false}, {"МЭК ТС 205\\ТС Вкл", true},  {"МЭК ТС 206\\ТС Вкл", false},
        {"Счётчик U1", true},          {"Счётчик U2", false},         {"Счётчик U3", false},
        {"Счётчик U4", false},         {"Счётчик U5", true},          {"Счётчик U6", false},
        {"Реле T1\\ТС Вкл", true},     {"Реле T2\\ТС Вкл", false},    {"Реле T3\\ТС Вкл", false},
        {"Реле T4\\ТС Вкл", false}};
    for (const auto& [signalName, written] : inputs) {
        const std::string& name = signalName;
        const auto count = std::count_if(run->out.items.begin(), run->out.items.end(), [&](const TableItem& item) {
            const bool input = item.table == "InDiscrConfig" || item.table == "InAnalogConfig" ||
                               item.table == "OutDiscrConfigRead" || item.table == "OutAnalogConfigRead";
            return input && item.fields.count("Name") && item.fields.at("Name") == name;
        });
        EXPECT_EQ(count, written ? 1 : 0) << name;
    }
}

TEST_F(ProtocolRangesRun, SpaBus)
{
    expectRowErrors("spabus.", {
                                   {"spabus.address999.ok", ""},
                                   {"spabus.address1000", address("1000", 999)},
                                   {"spabus.addressNegative", address("-1", 999)},
                               });
    expectLinkSignals(
        {{"spabus.address999.ok", true}, {"spabus.address1000", false}, {"spabus.addressNegative", false}});
    EXPECT_EQ(outOfRange({{"SPABus", "DeviceCONFIG", "PAddress", 0, upTo(999)}}), std::vector<std::string>{});
}

TEST_F(ProtocolRangesRun, Aist)
{
    const std::string direction = "Ретр.:  ДП.  ";
    expectRowErrors("aist.", {
                                 {"aist.address8.ok", ""},
                                 {"aist.address9", address("9", 8)},
                                 {"aist.addressNegative", address("-1", 8)},
                                 {"aist.retr.ca8.ioa32.ok", ""},
                                 {"aist.retr.ca9", direction + "\"АИСТ\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 "
                                                               "до 8.  <9>"},
                                 {"aist.retr.caNegative", direction + "'CA' адрес  Сигнала [ТС]  не может быть меньше "
                                                                      "1.  <-1>"},
                                 {"aist.retr.ioa33", direction + "\"АИСТ\"  =  номер  Сигнала [ТС]  может быть от 1 до "
                                                                 "32 .  <33>"},
                                 {"aist.retr.ioa0", direction + "номер  Сигнала [ТС]  не может быть меньше 1.  <0>"},
                             });
    expectLinkSignals({{"aist.address8.ok", true}, {"aist.address9", false}, {"aist.addressNegative", false}});
    std::vector<FieldRange> ranges;
    for (const auto& [table, highest] :
         std::map<std::string, int>{{"CFG_TS", 32}, {"CFG_TU", 32}, {"CFG_TI", 16}, {"CFG_APTS", 48}}) {
        ranges.push_back({"AIST_Slave", table, "Address", 0, upTo(8)});
        ranges.push_back({"AIST_Slave", table, "SignalNumber", 1, upTo(highest)});
    }
    EXPECT_EQ(outOfRange(ranges), std::vector<std::string>{});
}

TEST_F(ProtocolRangesRun, RetranslationOver104)
{
    const std::string direction = "Ретр.:  ЦУС.  ";
    expectRowErrors(
        "retr104.",
        {
            {"retr104.ca65535.ioa16777215.ok", ""},
            {"retr104.caNegative", direction + "'CA' адрес  Сигнала [ТС]  не может быть меньше 1.  <-3>"},
            {"retr104.ioaNegative", direction + "номер  Сигнала [ТС]  не может быть меньше 1.  <-5>"},
            {"retr104.ioa0", direction + "номер  Сигнала [ТС]  не может быть меньше 1.  <0>"},
            {"retr104.ca70000", direction + "\"МЭК\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 до 65535.  <70000>"},
            {"retr104.ioa16777216", direction + "\"МЭК-104\"  =  номер  Сигнала [ТС]  может быть от 1 до 16777215  (3 "
                                                "байта).  <16777216>"},
            {"retr104.captureWithoutNumber", direction + "номер  ТУ  не может быть меньше 1.  <0>"},
        });
    // The slave's tables and the diagnostics node that mirrors it as a master.
    std::vector<FieldRange> ranges = iecRanges("IEC101_104_Salve");
    for (FieldRange& range : iecRanges("IEC101_104_Master"))
        ranges.push_back(std::move(range));
    EXPECT_EQ(outOfRange(ranges), std::vector<std::string>{});
    // The boundary row is a second common address of the direction: a table set of its own, and a device of the
    // mirror that reads its object.
    bool mirrored = false;
    for (const TableItem& item : run->out.items) {
        mirrored = mirrored || (item.controller == "KVR  ЦУС = КП1" && item.table == "ParamCONFIG_READ" &&
                                item.fields.at("IecAddr") == "16777215");
    }
    EXPECT_TRUE(mirrored);
}

TEST_F(ProtocolRangesRun, RetranslationOver101)
{
    const std::string direction = "Ретр.:  ВУ.  ";
    expectRowErrors(
        "retr101.",
        {
            {"retr101.ca255.ioa65535.ok", ""},
            {"retr101.ca300", direction + "\"МЭК-101\"  =  'CA' адрес  Сигнала [ТС]  может быть от 1 до 255.  <300>"},
            {"retr101.ioa65536", direction + "\"МЭК-101\"  =  номер  Сигнала [ТС]  может быть от 1 до 65535  (2 "
                                             "байта).  <65536>"},
            {"retr101.defaultCa.ok", ""},
            {"retr101.caNegative", direction + "'CA' адрес  Сигнала [ТС]  не может быть меньше 1.  <-1>"},
        });
    std::vector<FieldRange> ranges = iecRanges("IEC101_104_Salve");
    for (FieldRange& range : iecRanges("IEC101_104_Master"))
        ranges.push_back(std::move(range));
    EXPECT_EQ(outOfRange(ranges), std::vector<std::string>{});
    // The serial slave sends the device's own common address and 255, nothing else: two table sets, and its mirror
    // reads each with a device of its own. The direction's 104 line on КП1 carries 300 and 65536 as well; the
    // serial slave's mirror asks for neither.
    std::vector<std::string> mirror;
    for (const TableItem& item : run->out.items) {
        if (item.controller == "KVR  ВУ = КП2" && item.component == "IEC101_104_Master" && item.table == "DeviceCONFIG")
            mirror.push_back(item.fields.at("PAddress") + " " + item.fields.at("TypeLLC"));
    }
    EXPECT_EQ(mirror, (std::vector<std::string>{"7 МЭК101", "255 МЭК101"}));
}

TEST_F(ProtocolRangesRun, Iec61850ReportsAndGoose)
{
    const std::string illegal = "\"61850\":  Недопустимое имя  <";
    const std::string tail = ">: допустимы латинские буквы, цифры и \"_\", первой должна быть буква.";
    const std::string range = "\"61850\":  Значение  <";
    expectRowErrors(
        "iec61850.",
        {
            {"iec61850.reportMax99.ok", ""},
            {"iec61850.reportMax0", range + "0>  для  'RptEnabled max'  вне диапазона  1...99."},
            {"iec61850.reportMax100", range + "100>  для  'RptEnabled max'  вне диапазона  1...99."},
            {"iec61850.reportName", illegal + "brcb Bad" + tail},
            {"iec61850.dataSetName", illegal + "ds-1" + tail},
            {"iec61850.reportIdLength", "длиннее 129 символов."},
            {"iec61850.gooseNoName", illegal + tail},
            {"iec61850.gooseAppid16384", range + "16384>  для  'appid'  вне диапазона  0...16383."},
            {"iec61850.gooseVlan4096", range + "4096>  для  'vlan'  вне диапазона  0...4095."},
            {"iec61850.gooseVlanPriority8", range + "8>  для  'vlan_prior'  вне диапазона  0...7."},
            {"iec61850.gooseMac", "GOOSE, MAC-адрес: формат должен быть такой: \"HH-HH\", где HH числа в HEX-формате.  "
                                  "<ZZ>"},
            {"iec61850.gooseAppid16383.ok", ""},
            {"iec61850.ldNameLength", "длиннее 64 символов."},
            {"iec61850.ldNameIllegal", illegal + "Liniya-21" + tail},
            {"iec61850.ld20.ok", ""},
            {"iec61850.ld21.ok", ""},
            {"iec61850.instanceAlone", "\"61850-Сервер\":  Не задан \"Тип Узла\"."},
            {"iec61850.mmxnInstanceAlone", "\"61850-Сервер\":  Узел 'MMXN'. Не задано \"Имя Объекта\"."},
            {"iec61850.mmxuNoName", "\"61850-Сервер\":  Узел 'MMXU'. Не задано \"Имя Объекта\"."},
            {"iec61850.objectName", illegal + "Ind-1" + tail},
            {"iec61850.nodePrefix", illegal + "Q-0GGIO1" + tail},
        });
    // Every name, number and address of the written model keeps IEC 61850's rules; the blocks, data sets and
    // logical devices that could not are left out, or written under the default.
    EXPECT_EQ(iectest::checkIecRules(run->serverModel), std::vector<std::string>{});
    for (const char* absent : {"name=\"brcb Bad\"", "name=\"brcbDs\"", "name=\"brcbLong\"", "\"gcbNoName_GS\"",
                               "\"ds-1\"", "name=\"Q-0GGIO1\"", "name=\"Ind-1\"", "Liniya", "Prisoedinenie"})
        EXPECT_EQ(run->serverModel.find(absent), std::string::npos) << absent;
    for (const char* present : {"<LDevice name=\"C20_220Kv\">", "<LDevice name=\"C21_220Kv\">",
                                "<ReportControl name=\"brcbMax0\"", "<GoCB name=\"G2\""})
        EXPECT_NE(run->serverModel.find(present), std::string::npos) << present;
}

TEST(SerialIec101Retranslation, ACorrectWorkbookBuildsItsDiagnosticsNodeAsASerialMaster)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    testsupport::runFixtureScript(script(), {"serial101", sample.workbook().string()});
    const auto build = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    EXPECT_EQ(build.exitCode, 0) << build.output;
    EXPECT_FALSE(sampletest::hasLine(build.output, "ОШИБКА")) << build.output;

    const OutXml out = readOutXml(sample.runtime() / "qor" / "Pellimor" / "out.xml");
    std::map<std::string, std::vector<std::string>> mirror; // "component/instance/table" -> its items
    for (const TableItem& item : out.items) {
        if (item.controller != "KVR  ВУ = КП2")
            continue;
        std::string text;
        for (const auto& [name, value] : item.fields)
            text += (text.empty() ? "" : " ") + name + "=" + value;
        mirror[item.component + "/" + std::to_string(item.instance) + "/" + item.table].push_back(text);
    }
    // The mirror is a serial master on the slave's port, with its board, speed and field lengths (two octets of
    // common address, so that the breaker under 300 has its device too); it reads the breakers and the current at
    // their object addresses and sends the command to the address the upper level commands. Its capture line is a
    // network line whatever the slave's line is: a 104 master towards the controller's capture port.
    const auto& interfaces = mirror["LLC/0/Interfaces"];
    for (const char* line : {"ByteSize=300 Media=RS485 Port=A Protocol=ОБЩИЙ Role=Пустой Speed=9600",
                             "ByteSize=2000 Media=TCP_IP_CLIENT Port=V1 Protocol=ОБЩИЙ Role=Пустой Speed=307200"})
        EXPECT_NE(std::find(interfaces.begin(), interfaces.end(), line), interfaces.end())
            << line << "\n"
            << ::testing::PrintToString(interfaces);
    EXPECT_EQ(mirror["IEC101_104_Master/0/DeviceCONFIG"],
              (std::vector<std::string>{"ConfigASDU=1 ConfigKP=1 ConfigLLC=1 Len_ASDU=2 Len_CAUSE=1 Len_IEC=2 "
                                        "LinkIndex=1 PAddress=7 TypeLLC=МЭК101",
                                        "ConfigASDU=2 ConfigKP=2 ConfigLLC=2 Len_ASDU=2 Len_CAUSE=1 Len_IEC=2 "
                                        "LinkIndex=2 PAddress=300 TypeLLC=МЭК101"}));
    EXPECT_EQ(mirror["IEC101_104_Master/0/ParamCONFIG_WRITE"],
              std::vector<std::string>{"IecAddr=201 SignalNumber=30001 TypeBase=Обработка ДИСКРЕТОВ TypeWrite=45"});
    std::vector<std::string> read = mirror["IEC101_104_Master/0/ParamCONFIG_READ"];
    for (std::string& row : read)
        row = row.substr(0, row.find(' '));
    EXPECT_EQ(read, (std::vector<std::string>{"IecAddr=101", "IecAddr=102", "IecAddr=201", "IecAddr=103"}));
    EXPECT_EQ(mirror["IEC101_104_Master/1/DeviceCONFIG"],
              std::vector<std::string>{"ConfigASDU=1 ConfigKP=1 ConfigLLC=1 IP=192.168.10.2 LinkIndex=1 PAddress=7 "
                                       "Port=2405 TypeLLC=МЭК104"});
    EXPECT_EQ(mirror["IEC101_104_Master/1/ParamCONFIG_WRITE"],
              std::vector<std::string>{"IecAddr=301 SignalNumber=30001 TypeBase=Обработка ДИСКРЕТОВ TypeWrite=45"});
}

} // namespace protocolranges
