// The "-sync-svg" switch end to end: pellimor-cli started from a folder of its own, the SVG view library's call
// log read from the file the program appends it to.
#include "SvgUnitFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef PELLIMOR_CLI_PROGRAM

namespace {

namespace fs = std::filesystem;

struct SyncRun {
    int exitCode;
    std::vector<std::string> synchronised; // the files, in the order of the calls
    std::string output;
};

class SyncSvg : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(program);
        fs::copy_file(PELLIMOR_CLI_PROGRAM, program / "pellimor-cli");
        fs::permissions(program / "pellimor-cli", fs::perms::owner_all);
        env.set("XDG_RUNTIME_DIR", dir.path().string());
        env.set("QOR_REGISTRY", (dir / "none.reg").string());
        env.set("QOR_SVGVIEW_CALL_LOG", log.string());
    }

    SyncRun run(std::vector<std::string> arguments)
    {
        fs::remove(log);
        arguments.insert(arguments.begin(), (program / "pellimor-cli").string());
        const auto result = testsupport::runCommand(arguments);
        SyncRun outcome{result.exitCode, {}, result.output};
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("synchronizationWithPatterns(", 0) == 0)
                outcome.synchronised.push_back(line.substr(29, line.size() - 31));
        return outcome;
    }

    testsupport::TempDir dir;
    fs::path program = dir / "bin";
    fs::path log = dir / "svgview.log";
    testsupport::EnvOverrides env;
};

TEST_F(SyncSvg, EachSwitchSynchronisesEverySvgFileOfTheProgramFolder)
{
    svgtest::writeSvgFixtures(program, {"nested.svg", "order.svg"});
    testsupport::writeFile(program / "readme.txt", "not a scheme");
    const std::string nested = (program / "nested.svg").string();
    const std::string order = (program / "order.svg").string();

    SyncRun twice = run({"a.xlsx", "-sync-svg", "-sync-svg"});
    EXPECT_EQ(twice.synchronised, (std::vector<std::string>{nested, order, nested, order})) << twice.output;
    // The switch is taken off the command line: the run goes on with the workbook alone.
    EXPECT_EQ(twice.exitCode, 2) << twice.output;
    EXPECT_EQ(twice.output.find("sync-svg"), std::string::npos) << twice.output;

    EXPECT_EQ(run({"-sync-svg"}).synchronised.size(), 2u);
    EXPECT_EQ(run({"/sync-svg", "a.xlsx", "-errors_only"}).synchronised.size(), 2u);
    EXPECT_TRUE(run({"a.xlsx", "-SYNC-SVG"}).synchronised.empty());
    EXPECT_TRUE(run({"a.xlsx", "--sync-svg"}).synchronised.empty());
    // The synchronisation leaves the files as they were.
    EXPECT_EQ(testsupport::readFile(program / "readme.txt"), "not a scheme");
}

TEST_F(SyncSvg, AFolderWithoutSvgFilesMakesNoCall)
{
    const SyncRun none = run({"-sync-svg"});
    EXPECT_TRUE(none.synchronised.empty());
    EXPECT_EQ(none.exitCode, 0) << none.output;
    // The unit started all the same: the guard and the catalogue reached the library.
    const std::string logged = testsupport::readFile(log);
    EXPECT_NE(logged.find("setFuncBeginCallQt()"), std::string::npos) << logged;
    EXPECT_NE(logged.find("getListProperties()"), std::string::npos) << logged;
}

TEST_F(SyncSvg, AnUnreadableFileIsNamedAndTheStartGoesOn)
{
    svgtest::writeSvgFixtures(program, {"malformed.svg", "nested.svg"});
    const SyncRun result = run({"-sync-svg"});
    EXPECT_EQ(result.synchronised.size(), 2u);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find((program / "malformed.svg").string()), std::string::npos) << result.output;
}

} // namespace

#endif
