// The whole sample substation built by Pellimor's console face: the configuration and the dictionaries written,
// the configurator stand-in's import, and the same documents from every build of the same workbook.
#include "SampleInstallation.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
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

// The decimal separator of the user's regional settings, shared through the registry: the floating fields of
// out.xml are written with it, whether the workbook gave a number or a number typed as text, and the configurator
// stand-in reads them with it and imports the document.
class SampleSeparator : public ::testing::TestWithParam<char> {};

TEST_P(SampleSeparator, FloatingFieldsAreWrittenAndImportedWithTheUsersSeparator)
{
    const char separator = GetParam();
    SampleInstallation sample;
    {
        std::ofstream registry(sample.root() / "registry.reg", std::ios::app);
        registry << "\n[HKEY_CURRENT_USER\\Control Panel\\International]\n\"sDecimal\"=\"" << separator << "\"\n";
    }
    const Built built = build(sample); // the stand-in checks the document (its default outcome)
    EXPECT_EQ(built.exitCode, 0) << built.output;
    EXPECT_TRUE(hasLine(built.output, "Проект в папке <" + sample.project().string() + "> построен.")) << built.output;
    ASSERT_FALSE(built.outXml.empty());
    // The analog's aperture was typed as the text "0,5", its scale points are numbers.
    std::set<std::string> values;
    const std::regex field(R"rx(<Field Name="(?:Aperture|X0|X1|Y1)" Value="([^"]*)")rx");
    for (auto it = std::sregex_iterator(built.outXml.begin(), built.outXml.end(), field); it != std::sregex_iterator();
         ++it)
        values.insert((*it)[1]);
    const std::string half = std::string("0") + separator + "5";
    EXPECT_TRUE(values.contains(half)) << ::testing::PrintToString(values);
    for (const std::string& value : values)
        EXPECT_EQ(value.find(separator == ',' ? '.' : ','), std::string::npos) << value;
}

INSTANTIATE_TEST_SUITE_P(SampleBuild, SampleSeparator, ::testing::Values(',', '.'),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return std::string(info.param == ',' ? "comma" : "point");
                         });
