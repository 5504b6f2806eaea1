// Pellimor's console face building small workbooks whose Signals rows reach the controller's signal services: the
// characteristics of the built-in resistance thermometers, the count of connected clients of an IEC connection, and
// the commands a mini operator panel offers. What the build wrote into out.xml and the project is read back.
#include "../app/SmallWorkbookRun.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using sampletest::fieldOf;
using sampletest::rowsWith;
using sampletest::SampleInstallation;
using sampletest::SmallRun;

namespace {

// A number as out.xml writes it, with the decimal comma.
double number(std::string text)
{
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    return std::stod(text);
}

// The fixed characteristics of the fixture table: kind -> (temperature, resistance) points.
std::map<std::string, std::vector<std::pair<int, double>>> fixedCharacteristics()
{
    std::map<std::string, std::vector<std::pair<int, double>>> tables;
    std::ifstream in(testsupport::fixturePath("resistance_thermometers.tsv"));
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "t") {
            for (std::string kind; fields >> kind;)
                kinds.push_back(kind);
            continue;
        }
        for (const std::string& kind : kinds) {
            double ohms = 0;
            fields >> ohms;
            tables[kind].emplace_back(std::stoi(first), ohms);
        }
    }
    return tables;
}

// Every point of each built-in thermometer reaches the controller's characteristic table of its sensor: the copper
// and the 100 Ω platinum ones as the fixed tables give them, the 1000 Ω platinum one by its quadratic, to 0.01 Ω.
TEST(ControllerSignalsRun, EachBuiltInThermometerWritesEveryPointOfItsCharacteristic)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runSmallWorkbook(sample, "thermometers");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;

    auto expected = fixedCharacteristics();
    ASSERT_EQ(expected.size(), 3u);
    for (int t = -50; t <= 850; t += 10)
        expected["1000P"].emplace_back(t, std::round(1000.0 * (1 + 3.90802e-3 * t - 5.802e-7 * t * t) * 100) / 100);
    // The workbook's sensors in order: "50M", "100М" (Cyrillic), "100p", "1000П" (Cyrillic).
    const char* sensors[] = {"50M", "100M", "100P", "1000P"};
    for (int sensor = 1; sensor <= 4; ++sensor) {
        const std::string kind = sensors[sensor - 1];
        const std::vector<std::string> rows = run.rows("КП1", "AnalogProc/ConvertTable#" + std::to_string(sensor));
        const auto& points = expected.at(kind);
        ASSERT_EQ(rows.size(), points.size()) << kind;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(fieldOf(rows[i], "V"), std::to_string(points[i].first)) << kind << " " << rows[i];
            EXPECT_NEAR(number(fieldOf(rows[i], "E")), points[i].second, 1e-9) << kind << " " << rows[i];
        }
    }
}

// A discrete that stands for the number of clients connected to an IEC connection becomes an expression over the
// connection's clients-count signal: the block start of module 1 of КП1 (1050 · 1 + 10 · 1 − 1010) plus 1.
TEST(ControllerSignalsRun, TheClientCountOfAnIecConnectionIsItsClientsCountSignal)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runSmallWorkbook(sample, "client_count");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_EQ(rowsWith(run.rows("КП1", "Dictionary/Discret"), "Кол-во клиентов"),
              std::vector<std::string>{"NN=51 Name=КП1\\V1\\Кол-во клиентов  ЦУС [1]"});
    std::vector<std::string> expressions;
    for (const std::string& row : run.rows("КП1", "NORIK/Expressions"))
        expressions.push_back(fieldOf(row, "NN") + ": " + fieldOf(row, "ExprString"));
    EXPECT_EQ(expressions, std::vector<std::string>{"1: D51 > 0"});
}

// The parameters of a panel's description file: "id" and the texts of its commands, if any.
std::vector<std::string> panelParameters(const std::filesystem::path& file)
{
    std::vector<std::string> parameters;
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc)
        return {"(not read)"};
    for (const xmlNode* param : outxml::children(xmlDocGetRootElement(doc.get()), "param")) {
        std::string text = outxml::attribute(param, "id");
        for (const xmlNode* command : outxml::children(param, "enum"))
            text += " " + outxml::attribute(command, "text") + "=" + outxml::attribute(command, "i");
        parameters.push_back(text);
    }
    return parameters;
}

// A panel named in the list of a row with switching commands offers the commands as a parameter of its own, 15
// numbers into the row's block (100000 + 50 · (1 − 1)), beside the row's state (1 into the block); a row without
// commands gives only its state.
TEST(ControllerSignalsRun, APanelNamedByACommandRowOffersItsCommands)
{
    SampleInstallation sample;
    const SmallRun run = sampletest::runSmallWorkbook(sample, "dorvik_commands");
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_EQ(panelParameters(sample.project() / "КП1" / "CfgFiles" / "Dorvik3" / "signals.xml"),
              (std::vector<std::string>{"100001", "100015 Включить КА=1 Отключить КА=0", "100051"}));
    std::vector<std::string> parameters;
    for (const std::string& row : run.rows("КП1", "Dorvik[1]/ParmIN"))
        parameters.push_back(fieldOf(row, "parmId"));
    EXPECT_EQ(parameters, (std::vector<std::string>{"100001", "100015", "100051"}));
}

} // namespace
