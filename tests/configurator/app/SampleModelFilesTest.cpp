// A build of the sample substation with an OPC-model folder: the three documents it leaves are well-formed for an
// independent parser, the installation's model library is copied beside them, the model document describes the
// substation and lists the units, and the e-mail component sits on the operator station; the signal objects list their
// items in order.
#include "OutXmlTables.h"
#include "SampleInstallation.h"
#include "WorkbookRun.h"

#include "TestSupport.h"

#include "app/DirsFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using sampletest::hasLine;
using sampletest::SampleInstallation;

namespace {

// The sample's next build succeeds and has an OPC-model folder, which it returns.
fs::path buildsWithModelFolder(SampleInstallation& sample)
{
    sample.env.set("QOR_CONFIGURATOR_OUTCOME", "success");
    const fs::path model = sample.dir.path() / "Модель";
    pellimor::writeDirsFile((sample.runtime() / "qor" / pellimor::kDirsFileName).string(),
                            {sample.workbook().string(), sample.project().string(), model.string(), ""});
    return model;
}

} // namespace

TEST(SampleModelFiles, TheBuildLeavesWellFormedDocumentsAndTheMailComponent)
{
    SampleInstallation sample;
    const fs::path model = buildsWithModelFolder(sample);
    const auto result = testsupport::runCommand({PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(hasLine(result.output, "ОШИБКА")) << result.output;
    EXPECT_TRUE(hasLine(result.output, "Модель:  Конфигурация записана в xml.")) << result.output;
    // The installation's model library is copied beside the documents, unchanged.
    EXPECT_FALSE(hasLine(result.output, "Не удалось скопировать")) << result.output;
    ASSERT_TRUE(fs::exists(model / "Model.dll"));
    EXPECT_EQ(testsupport::readFile(model / "Model.dll"),
              testsupport::readFile(testsupport::samplePath("Pellimor/Настройки/Model.dll")));

    const fs::path out = sample.runtime() / "qor" / "Pellimor" / "out.xml";
    for (const fs::path& file : {out, model / "dicts.xml", model / "model.xml"}) {
        ASSERT_TRUE(fs::exists(file)) << file;
        const auto lint = testsupport::runCommand({"/usr/bin/xmllint", "--noout", file.string()});
        EXPECT_EQ(lint.exitCode, 0) << file << "\n" << lint.output;
    }
    // out.xml carries the mail account: only its owner may read it.
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
    // The account reaches only out.xml, never the log.
    EXPECT_EQ(result.output.find("Sev-17-mail"), std::string::npos);

    const std::string modelXml = testsupport::readFile(model / "model.xml");
    EXPECT_NE(modelXml.find("Ident=\"КП1\""), std::string::npos);
    EXPECT_NE(modelXml.find("Core=\"RV9\""), std::string::npos);
    EXPECT_NE(modelXml.find("Type=\"CISCO\""), std::string::npos);

    // The keyed rows of the Description sheet describe the substation; its number also makes the dictionaries'
    // global prefix, since the e-mail settings give none.
    const runtest::XmlFile document(model / "model.xml");
    for (const auto& [attribute, value] : {std::pair{"Name", "ПС 110/10 кВ Северная"},
                                           {"DispNo", "17"},
                                           {"Address", "г. Северск, ул. Заводская, 1"},
                                           {"Telephone", "+7 (3823) 55-01-17"},
                                           {"Owner", "Северные электрические сети"},
                                           {"HighestULevel", "110"}})
        EXPECT_EQ(document.values(std::string("/SSNorik/@") + attribute), std::vector<std::string>{value}) << attribute;
    EXPECT_EQ(runtest::XmlFile(model / "dicts.xml").values("/GDB_Dictionaries/@GlobalPrefix"),
              std::vector<std::string>{"ПС17"});
    // The items of a signal object, in the order of their offsets in it.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> dicts(
        xmlReadFile((model / "dicts.xml").c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    ASSERT_TRUE(dicts);
    std::vector<std::string> items;
    for (const xmlNode* objects : outxml::children(xmlDocGetRootElement(dicts.get()), "NORIK_Objects")) {
        for (const xmlNode* list : outxml::children(objects, "ObjectItems")) {
            for (const xmlNode* item : outxml::children(list, "Item"))
                items.push_back(outxml::attribute(item, "Num") + " " + outxml::attribute(item, "dictId") + " " +
                                outxml::attribute(item, "suffix"));
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"1  ", "2 BlockReason Тип причины блокировки", "5 WorkMode Режим работы",
                                               "10 CmdResult Результат команды", "12 Command Команда",
                                               "15 Command Команда (местн)"}));

    // The workbook has an operator station: the component and both mail servers are there.
    const auto controllers = outxml::readControllers(out);
    ASSERT_EQ(controllers.count("АРМ"), 1u);
    const outxml::Tables& station = controllers.at("АРМ");
    EXPECT_EQ(outxml::rowsOf(station, "MailNotify/Params").size(), 1u);
    const std::vector<std::string> servers = outxml::rowsOf(station, "MailNotify/SMTP_Config");
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_NE(servers[0].find("LinkDiscret=99905"), std::string::npos) << servers[0];
    EXPECT_NE(servers[1].find("LinkDiscret=99910"), std::string::npos) << servers[1];
    EXPECT_EQ(outxml::rowsOf(station, "MailNotify/ExtraParams").size(), 3u);
}

// A fifo where the installation's model library lies is refused at once, named with its kind, and the build goes on
// without the copy: nothing waits for a writer that never comes.
TEST(SampleModelFiles, AFifoForTheModelLibraryIsRefusedWithoutWaiting)
{
    SampleInstallation sample;
    const fs::path model = buildsWithModelFolder(sample);
    const fs::path library = sample.root() / "Pellimor" / "Настройки" / "Model.dll";
    fs::remove(library);
    ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0);

    const fs::path output = sample.dir.path() / "output.txt";
    sample.env.set("OUTPUT_FILE", output.string());
    auto cli = platform::win::Process::start({"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$OUTPUT_FILE\" 2>&1",
                                              PELLIMOR_CLI_PROGRAM, sample.workbook().string()});
    ASSERT_TRUE(cli.has_value());
    // Only a guard: a program that waits on the fifo is ended, so that the test fails instead of hanging.
    const std::optional<int> code = cli->wait(std::chrono::minutes(2));
    if (!code) {
        ::kill(cli->pid(), SIGKILL);
        cli->waitForever();
    }
    const std::string text = testsupport::readFile(output);
    ASSERT_TRUE(code.has_value()) << "pellimor-cli still waits on the fifo\n" << text;
    EXPECT_EQ(*code, 0) << text;
    const auto at = text.find("Не удалось скопировать 'model.dll'");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at, text.find('\n', at) - at),
              "Не удалось скопировать 'model.dll' в папку = " + model.string() + "  ==  " + library.string() +
                  " is not a regular file (fifo)");
    EXPECT_TRUE(fs::exists(model / "model.xml")) << text;
    EXPECT_FALSE(fs::exists(model / "Model.dll"));
}
