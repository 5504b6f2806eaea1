// The sample substation built by Pellimor's console face with the configurator stand-in reporting success: the
// project folder then holds exactly the files of the golden list. A node id that could lead outside the project
// folder is a row error of its node, and the run writes nothing outside the project folder.
#include "OutXmlTables.h"
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using sampletest::SampleInstallation;

namespace {

std::vector<std::string> filesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> goldenList()
{
    std::ifstream in(testsupport::fixturePath("output/sample_project_files.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() != '#')
            lines.push_back(line);
    }
    return lines;
}

// A build of the sample's copy with an OPC-model folder (so that the run writes dicts.xml) into a project folder
// that the configurator keeps for its projects, with its platform folder "KVR".
testsupport::CommandResult build(SampleInstallation& sample)
{
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    pellimor::writeDirsFile(
        (sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
        {sample.workbook().string(), sample.project().string(), (sample.dir.path() / "Модель").string(), ""});
    fs::create_directories(sample.project() / "KVR");
    return testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
}

std::string script()
{
    return (testsupport::sourceDir() / "tests/fixtures/project_output.py").string();
}

TEST(ProjectOutputRun, ASuccessfulImportWritesTheGoldenListOfFiles)
{
    SampleInstallation sample;
    const auto run = build(sample);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(filesUnder(sample.project()), goldenList()) << run.output;

    const auto sum = testsupport::runCommand({"/usr/bin/sha256sum", (sample.project() / "KVR/addons.xml").string()});
    EXPECT_EQ(sum.output.substr(0, 64), "2994f7582d3988f08af0d0844dff18f7791e2977c27be6e837c2dabea217d3c3");
    // The IED's file is the one the workbook carries, byte for byte; the server model is well-formed XML.
    EXPECT_EQ(testsupport::readFile(sample.project() / "КП1/CfgFiles/Терминал РЗА Т1.dpc"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dpc ied=\"T1\">\n"
              "  <point ref=\"LD0/PTOC1.Str.general\" type=\"BI\"/>\n</dpc>\n");
    // The dictionaries the notification host gets: the client of the direction КП2 serves over its own bus, the
    // link signal of КП1's first bus module as a piece of equipment with its state and operator-command objects, and
    // the count of the clients of КП1's IEC 104 slave.
    const outxml::XmlDoc dicts = outxml::readXml(sample.project() / "АРМ/CfgFiles/dicts.xml");
    const std::vector<std::string> clients = outxml::selected(dicts, "//ClientsList/Client", {"name"});
    EXPECT_EQ(std::count(clients.begin(), clients.end(), "ОДУ"), 1);
    const std::vector<std::string> objects = outxml::selected(dicts, "//Config/CfgParam", {"No", "dictId"});
    for (const char* object : {"51 Equipments", "54 DeviceState", "55 OperCommand", "131 -"})
        EXPECT_EQ(std::count(objects.begin(), objects.end(), object), 1) << object;
    for (const std::string& file : filesUnder(sample.project())) {
        if (file.ends_with(".scfg") || file.ends_with(".xml")) {
            const auto lint =
                testsupport::runCommand({"/usr/bin/xmllint", "--noout", (sample.project() / file).string()});
            EXPECT_EQ(lint.exitCode, 0) << file << "\n" << lint.output;
        }
    }

    // A check afterwards writes nothing into the project.
    fs::remove_all(sample.project());
    fs::create_directories(sample.project() / "KVR");
    const auto check = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string(), "-errors_only"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(filesUnder(sample.project()).empty());
}

TEST(ProjectOutputRun, AnIedFileNextToTheWorkbookWinsAndReplacesTheStoredCopy)
{
    SampleInstallation sample;
    const std::string current = "<dpc ied=\"T1\" version=\"2\"/>\n";
    testsupport::writeFile(sample.workbook().parent_path() / "Терминал РЗА Т1.dpc", current);
    const auto run = build(sample);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(testsupport::readFile(sample.project() / "КП1/CfgFiles/Терминал РЗА Т1.dpc"), current);
    const auto stored = testsupport::runCommand({testsupport::kPython, script(), "files", sample.workbook().string()});
    EXPECT_EQ(stored.output, "Терминал РЗА Т1.dpc\t<dpc ied=\"T1\" version=\"2\"/> | \n");
}

class HostileNodeId : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileNodeId, IsARowErrorAndNothingLeavesTheProject)
{
    SampleInstallation sample;
    const auto renamed = testsupport::runCommand(
        {testsupport::kPython, script(), "rename", sample.workbook().string(), "КП1", GetParam()});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output;
    const auto run = build(sample);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(sampletest::hasLine(run.output, "Проект в папке <" + sample.project().string() + "> построен."))
        << run.output;

    const auto errors =
        testsupport::runCommand({testsupport::kPython, script(), "errors", sample.workbook().string(), "Unit"});
    EXPECT_TRUE(sampletest::hasLine(errors.output, "'Идентификатор узла'  <" + GetParam() +
                                                       ">  не может быть именем папки проекта: файлы узла не будут "
                                                       "записаны."))
        << errors.output;

    // Every "CfgFiles" folder of the run lies directly in a node folder of the project; the node's files are not
    // written at all, the other nodes' are.
    std::vector<std::string> cfgFolders;
    for (const auto& entry : fs::recursive_directory_iterator(sample.dir.path())) {
        if (entry.is_directory() && entry.path().filename() == "CfgFiles")
            cfgFolders.push_back(fs::relative(entry.path(), sample.dir.path()).string());
    }
    for (const std::string& folder : cfgFolders)
        EXPECT_EQ(fs::path(folder).parent_path().parent_path(), fs::path("Проект")) << folder;
    std::vector<std::string> expected;
    for (const std::string& file : goldenList()) {
        if (!file.starts_with("КП1/"))
            expected.push_back(file);
    }
    EXPECT_EQ(filesUnder(sample.project()), expected);
    EXPECT_FALSE(fs::exists(sample.dir.path() / "КП1"));
}

// The last id is one byte over the longest file name.
INSTANTIATE_TEST_SUITE_P(Ids, HostileNodeId,
                         ::testing::Values("..\\КП1", "../КП1", "C:\\КП1", "CON", std::string(251, 'x') + "КП1"));

} // namespace
