// The whole sample substation built by Pellimor's console face: the configuration and the dictionaries written,
// the configurator stand-in's import, and the same documents from every build of the same workbook.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

struct Built {
    std::string output;
    int exitCode = -1;
    std::string outXml;
    std::string dictsXml;
};

// One build of the sample workbook with an OPC-model folder, so that the dictionaries are written too.
Built build(SampleInstallation& sample)
{
    const fs::path model = sample.dir.path() / "Модель";
    pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                            {sample.workbook().string(), sample.project().string(), model.string(), ""});
    const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
    fs::remove(out);
    fs::remove(model / "dicts.xml");
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    Built built{result.output, result.exitCode, {}, {}};
    if (fs::exists(out))
        built.outXml = testsupport::readFile(out);
    if (fs::exists(model / "dicts.xml"))
        built.dictsXml = testsupport::readFile(model / "dicts.xml");
    return built;
}

} // namespace

TEST(SampleBuild, TheSampleBuildsIntoTheSameImportedDocumentsEveryTime)
{
    SampleInstallation sample;
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const Built first = build(sample);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_FALSE(hasLine(first.output, "ОШИБКА")) << first.output;
    EXPECT_TRUE(hasLine(first.output, "Справочники записаны в xml.")) << first.output;
    EXPECT_TRUE(hasLine(first.output, "Проект в папке <" + sample.project().string() + "> построен.")) << first.output;
    ASSERT_FALSE(first.outXml.empty());
    ASSERT_FALSE(first.dictsXml.empty());
    // Every signal of the sample is an object of the dictionaries.
    EXPECT_TRUE(hasLine(first.dictsXml, "<GLB No=\"5\""))
        << first.dictsXml.substr(first.dictsXml.find("<NORIK_Objects"));

    const Built second = build(sample);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(first.outXml == second.outXml) << "out.xml differs between two builds";
    EXPECT_TRUE(first.dictsXml == second.dictsXml) << "dicts.xml differs between two builds";
}
