// The project's output files after an import that succeeded: addons.xml byte for byte, every controller file under
// its node's "CfgFiles" folder, the notification host's error codes and dictionaries, and never a file outside the
// project folder, whatever node ids and file names the workbook gives.
#include "../catalogue/CatalogueTestSupport.h"
#include "../model/ModelTestSupport.h"

#include "catalogue/cfgEncoder.h"
#include "controller/ControllerFiles.h"
#include "kernel/ModelState.h"
#include "output/AddonsXml.h"
#include "output/CfgFiles.h"

#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

using namespace pellimor;
namespace fs = std::filesystem;

namespace {

// Every regular file under `root`, as its path relative to `root`, sorted (what `find -type f | sort` lists).
std::vector<std::string> filesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    // A missing root counts as an empty tree, because recursive_directory_iterator would throw on
    // it.
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The link test comes first because is_regular_file follows links. The iterator does not
        // enter linked folders by default either, so files behind a link are not counted as the
        // project's own.
        if (!entry.is_symlink() && entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    }
    // Directory iteration has no fixed order, so the list is sorted before it is compared with an
    // expected one.
    std::sort(files.begin(), files.end());
    return files;
}

// Gives each test a fresh model and a project path in its own temporary folder. Output goes
// through shared state: addControllerFile fills generatedFiles, saveControllerFiles moves its
// entries into outputFiles as staged files, and commit puts those in place. The project folder
// itself is not made here, so a test can see who creates it.
class ProjectOutput : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        model = std::make_unique<qorConfiguration>(false, false);
        projectPath = (dir / "Проект").string();
    }
    void TearDown() override
    {
        // The model goes before the base fixture is torn down, the reverse of SetUp. The store
        // outlives a fixture, so it is emptied to keep one test's filings out of the next.
        model.reset();
        generatedFiles.clear();
        ModelTest::TearDown();
    }
    // Adds a controller through the model from a made-up sheet row. The number is the row on which
    // errors about this node are later looked up with rowErrors.
    qorController& node(int number, const std::string& id, int address)
    {
        _mapColumnPCell r =
            row(number, {{"#node_id", id.c_str()}, {"#controller_type", "RV7"}, {"#net_address", address}});
        qorController* made = model->addController(r, 0);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_NE(made, nullptr) << id;
        return *made;
    }
    fs::path project() const { return dir / "Проект"; }

    testsupport::TempDir dir;
    std::unique_ptr<qorConfiguration> model;
};

TEST_F(ProjectOutput, AddonsXmlIsTheSameNineLinesInWindows1251)
{
    // The log size is taken first so that a missing KVR folder is shown to be passed over without
    // a message.
    const std::size_t logged = log.texts().size();
    writeAddonsXml();
    EXPECT_FALSE(fs::exists(project() / "KVR")) << "no KVR folder: nothing is written, no folder made";
    EXPECT_EQ(log.texts().size(), logged);

    // The folder's presence is what switches the writing on. The older file in it then shows the
    // moment at which the new content arrives.
    fs::create_directories(project() / "KVR");
    testsupport::writeFile(project() / "KVR" / "addons.xml", "older");
    writeAddonsXml();
    EXPECT_EQ(testsupport::readFile(project() / "KVR" / "addons.xml"), "older") << "staged until put in place";
    // Fatal on failure, since the checks below read the file that the commit puts in place.
    ASSERT_TRUE(outputFiles.commit());
    const fs::path file = project() / "KVR" / "addons.xml";
    EXPECT_EQ(fs::file_size(file), 402u);
    // The sum pins every byte, which the size alone would not. sha256sum prints 64 hex digits
    // before the file name, hence the substring.
    const auto sum = testsupport::runCommand({"/usr/bin/sha256sum", file.string()});
    EXPECT_EQ(sum.output.substr(0, 64), "2994f7582d3988f08af0d0844dff18f7791e2977c27be6e837c2dabea217d3c3");
    // The declared encoding is the bytes' own: an independent parser reads the caption back.
    const auto caption = testsupport::runCommand(
        {"/usr/bin/xmllint", "--xpath", "string(/Addons/Autofill/VariableList/Variable/@Caption)", file.string()});
    EXPECT_EQ(caption.exitCode, 0) << caption.output;
    // The closing line break is added by xmllint's output and is not part of the caption.
    EXPECT_EQ(caption.output, "Введите уникальный 'Сетевой адрес' (от 30 001  до  32 000)\n");
}

TEST_F(ProjectOutput, EveryFiledFileLandsUnderItsNodesCfgFilesFolder)
{
    qorController& a1 = node(4, "A1", 1);
    qorController& b2 = node(5, "КП 2", 2);
    // A backslash in a filed name separates folders: this one ends up as
    // A1/CfgFiles/Dorvik2/signals.xml.
    EXPECT_TRUE(addControllerFile("Dorvik2\\signals.xml", a1, "panel"));
    EXPECT_TRUE(addControllerFile("Терминал РЗА Т1.dpc", a1, "ied"));
    EXPECT_TRUE(addControllerFile("61850.scfg", b2, "first"));
    EXPECT_TRUE(addControllerFile("61850.scfg", b2, "second")); // the later filing replaces the earlier one
    EXPECT_TRUE(addControllerFile("a.txt", b2, "lower"));
    EXPECT_TRUE(addControllerFile("A.txt", b2, "upper")); // names differ in letter case: two files
    fs::create_directories(project() / "A1" / "CfgFiles");
    // An earlier file under the same name must be replaced by the commit, as the "ied" check below
    // shows.
    testsupport::writeFile(project() / "A1" / "CfgFiles" / "Терминал РЗА Т1.dpc", "stale");

    saveControllerFiles();
    ASSERT_TRUE(outputFiles.commit());
    // The expected order is that of the bytes: "A1" before "КП 2", since Cyrillic letters start
    // with higher bytes in UTF-8, and "61850.scfg" before "A.txt" before "a.txt".
    EXPECT_EQ(filesUnder(project()), (std::vector<std::string>{
                                         "A1/CfgFiles/Dorvik2/signals.xml",
                                         "A1/CfgFiles/Терминал РЗА Т1.dpc",
                                         "КП 2/CfgFiles/61850.scfg",
                                         "КП 2/CfgFiles/A.txt",
                                         "КП 2/CfgFiles/a.txt",
                                     }));
    EXPECT_EQ(testsupport::readFile(project() / "КП 2/CfgFiles/61850.scfg"), "second");
    EXPECT_EQ(testsupport::readFile(project() / "A1/CfgFiles/Терминал РЗА Т1.dpc"), "ied");
    EXPECT_TRUE(generatedFiles.empty()) << "every written file is freed";
    EXPECT_FALSE(sheetErrors().contains("Unit"));

    // With the folder gone, the next save has to make it again. No commit follows, so the folder
    // comes from the save itself.
    fs::remove_all(project());
    saveControllerFiles(); // an empty store makes the project folder and nothing else
    EXPECT_TRUE(fs::is_directory(project()));
    EXPECT_TRUE(filesUnder(project()).empty());
}

TEST_F(ProjectOutput, NamesThatCouldLeaveTheProjectAreRefusedWithARowError)
{
    // Climbing with either separator, a drive prefix, device names in either case and with an
    // extension, a colon, a trailing dot, and a name one character longer than the usual limit of
    // 255.
    const std::vector<std::string> hostileIds = {
        "..", "..\\..\\escape", "../escape", "C:\\escape", "CON", "lpt1.txt", "a:b", "tail.", std::string(256, 'n')};
    int number = 10;
    for (const std::string& id : hostileIds) {
        // The number serves as row and as address, so the nine ids occupy rows 10 to 18 and each
        // finds only its own error there.
        qorController& c = node(number, id, number);
        EXPECT_FALSE(addControllerFile("61850.scfg", c, "x")) << id;
        EXPECT_FALSE(addControllerFile("Dorvik1\\signals.xml", c, "x")) << id;
        EXPECT_EQ(rowErrors(number),
                  std::vector<std::string>{"'Идентификатор узла'  <" + id +
                                           ">  не может быть именем папки проекта: файлы узла не будут записаны."})
            << id << ": reported once, on the node's row";
        ++number;
    }
    // Row 50 lies clear of the rows above, so the errors counted on it come from the file names
    // alone.
    qorController& good = node(50, "A1", 50);
    // The node is fine here and only the name is bad: climbing, starting at a root, a device name
    // with an extension, an empty part between two separators, or nothing at all.
    const std::vector<std::string> hostileNames = {"..\\..\\escape.txt",
                                                   "\\escape.txt",
                                                   "Dorvik1\\..\\..\\escape",
                                                   "../escape.txt",
                                                   "aux.dpc",
                                                   "sub\\\\x.xml",
                                                   ""};
    for (const std::string& name : hostileNames)
        EXPECT_FALSE(addControllerFile(name, good, "x")) << name;
    // A bad node id is reported once however many files are filed for it, but each bad file name
    // gets its own error: seven names, seven errors.
    EXPECT_EQ(rowErrors(50).size(), hostileNames.size());
    EXPECT_EQ(rowErrors(50).front(),
              "Имя файла  <..\\..\\escape.txt>  не может быть именем файла проекта: файл не будет записан.");
    // A usable id is itself the folder name. A refused id and a null controller both give an empty
    // string, which writeCfgFiles in turn refuses.
    EXPECT_EQ(cfgFilesHostFolder(&good), "A1");
    EXPECT_EQ(cfgFilesHostFolder(model->getControllerById("CON")), "");
    EXPECT_EQ(cfgFilesHostFolder(nullptr), "");

    // A refused file never enters the store, so the save has nothing to write. The listing covers
    // the whole temporary folder, so a file beside the project would show too.
    EXPECT_TRUE(generatedFiles.empty());
    saveControllerFiles();
    EXPECT_TRUE(filesUnder(dir.path()).empty());
}

TEST_F(ProjectOutput, SavingNeverWritesThroughALinkOutOfTheProject)
{
    // Entries that did not pass the filing (as an older store could hold) and links planted in the project.
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    fs::create_directories(project() / "A1" / "CfgFiles");
    // One link takes the place of a node's folder and the other lies deeper, below CfgFiles, so
    // checking only the first folder of a path would not be enough.
    fs::create_directory_symlink(outside, project() / "L");
    fs::create_directory_symlink(outside, project() / "A1" / "CfgFiles" / "sub");
    generatedFiles["L"]["x.txt"] = "x";
    generatedFiles["A1"]["sub\\x.txt"] = "x";
    // From A1/CfgFiles two steps up lead to the project folder itself, so a write here would show
    // in the project listing below.
    generatedFiles["A1"]["..\\..\\x.txt"] = "x";
    // Named after the temporary folder, so that no other file beside it can be mistaken for a write.
    const std::string besideName = dir.path().filename().string() + ".txt";
    generatedFiles[".."][besideName] = "x";
    // A proper entry among the bad ones shows that a refused entry does not stop the rest.
    generatedFiles["A1"]["ok.txt"] = "ok";

    saveControllerFiles();
    // Entries refused for their place are logged and skipped. They do not count as a failure, so
    // the commit still succeeds.
    ASSERT_TRUE(outputFiles.commit());
    EXPECT_TRUE(filesUnder(outside).empty());
    for (const fs::path& beside : {dir / besideName, dir.path().parent_path() / besideName, dir / "x.txt"})
        EXPECT_FALSE(fs::exists(beside)) << beside;
    EXPECT_EQ(filesUnder(project()), std::vector<std::string>{"A1/CfgFiles/ok.txt"});
    const std::vector<std::string> texts = log.texts();
    // One message for each refused entry: the linked node folder, the linked subfolder, the
    // climbing name and the ".." node. The entry for ok.txt adds none.
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(),
                      [](const std::string& t) { return t.find("выходит за папку проекта") != std::string::npos; }),
        4);
}

// A file that cannot be written ends the step there and is kept as the staged files' failure: none of the files is put
// in place, the folders made for them go again, and the files not yet written stay filed.
TEST_F(ProjectOutput, AFileThatCannotBeWrittenEndsTheStepAndNoneIsPutInPlace)
{
    qorController& a1 = node(4, "A1", 1);
    // Each file's content is its own name, so "old a" further down can only be the content from
    // before the save.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "new\\d.txt"})
        addControllerFile(name, a1, name);
    fs::create_directories(project() / "A1" / "CfgFiles");
    testsupport::writeFile(project() / "A1" / "CfgFiles" / "a.txt", "old a");
    // This file is made read-only next, while its folder stays writable: the file's own permission
    // must be enough to stop the step.
    testsupport::writeFile(project() / "A1" / "CfgFiles" / "b.txt", "old b");
    ::chmod((project() / "A1" / "CfgFiles" / "b.txt").c_str(), 0444);
    // The save reports nothing to its caller; the outcome is read from outputFiles.
    saveControllerFiles();
    ASSERT_TRUE(outputFiles.failure().has_value());
    EXPECT_EQ(outputFiles.failure()->place, project() / "A1" / "CfgFiles" / "b.txt");
    EXPECT_FALSE(outputFiles.failure()->folder);
    EXPECT_EQ(outputFiles.failure()->status.code, EACCES);
    // A recorded failure makes the commit refuse everything, including a.txt, which had already
    // been staged.
    EXPECT_FALSE(outputFiles.commit());
    EXPECT_EQ(filesUnder(project()), (std::vector<std::string>{"A1/CfgFiles/a.txt", "A1/CfgFiles/b.txt"}));
    EXPECT_EQ(testsupport::readFile(project() / "A1/CfgFiles/a.txt"), "old a");
    ASSERT_EQ(generatedFiles.count("A1"), 1u);
    // Four were filed and a.txt left the store when it was staged, so three remain although a.txt
    // was never put in place.
    EXPECT_EQ(generatedFiles["A1"].size(), 3u); // b.txt, c.txt and new\d.txt
    // Drops the staged files together with the recorded failure, so the second half starts afresh
    // and its failure names another place.
    outputFiles.discard();

    // The folders a staging made are taken away with it; those that were there stay.
    generatedFiles.clear();
    // This file is staged before z.txt fails, so the folder "new" has been made by then and there
    // is something to take away.
    addControllerFile("new\\d.txt", a1, "d");
    addControllerFile("z.txt", a1, "z");
    fs::create_directories(project() / "A1" / "CfgFiles" / "z.txt"); // a folder in the way of a file
    saveControllerFiles();
    ASSERT_TRUE(outputFiles.failure().has_value());
    EXPECT_EQ(outputFiles.failure()->place, project() / "A1" / "CfgFiles" / "z.txt");
    outputFiles.discard();
    EXPECT_FALSE(fs::exists(project() / "A1" / "CfgFiles" / "new"));
    EXPECT_TRUE(fs::is_directory(project() / "A1" / "CfgFiles" / "z.txt"));
}

// Prepares the loaded catalogue that the host's files need and a dictionaries file outside the
// project folder. The order matters: the sample is chosen first, then the catalogue is loaded,
// then the description files.
class HostCfgFiles : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        useSample();
        ASSERT_FALSE(Globals::catalogueChanged()); // the first question loads the catalogue
        ASSERT_TRUE(cfgEncoder::descriptionFilesChanged());
        ASSERT_TRUE(cfgEncoder::loadDescriptionFiles());
        projectPath = (dir / "Проект").string();
        testsupport::writeFile(dir / "dicts.xml", "<GDB_Dictionaries/>\n");
    }
    void TearDown() override
    {
        // The path is shared state and would otherwise go on pointing into a temporary folder that
        // is about to disappear.
        projectPath.clear();
        CatalogueTest::TearDown();
    }
    testsupport::TempDir dir;
};

TEST_F(HostCfgFiles, TheHostNodeGetsTheErrorCodesAndACopyOfTheDictionaries)
{
    // No host folder, no dictionaries file and an unusable folder name are each refused with
    // false. The listing afterwards shows that not even the error codes were written on their own.
    EXPECT_FALSE(writeCfgFiles("", (dir / "dicts.xml").string()));
    EXPECT_FALSE(writeCfgFiles("A1", (dir / "нет.xml").string()));
    EXPECT_FALSE(writeCfgFiles("..", (dir / "dicts.xml").string()));
    EXPECT_TRUE(filesUnder(dir.path()) == std::vector<std::string>{"dicts.xml"});

    ASSERT_TRUE(writeCfgFiles("A1", (dir / "dicts.xml").string()));
    // The refusals above leave nothing behind that would block this commit.
    ASSERT_TRUE(outputFiles.commit());
    EXPECT_EQ(filesUnder(dir / "Проект"),
              (std::vector<std::string>{"A1/CfgFiles/dicts.xml", "A1/CfgFiles/errorCodes.xml"}));
    // The dictionaries keep their own file name and are copied unchanged; the error codes have a
    // fixed name and match the catalogue's file byte for byte.
    EXPECT_EQ(testsupport::readFile(dir / "Проект/A1/CfgFiles/dicts.xml"), "<GDB_Dictionaries/>\n");
    EXPECT_EQ(testsupport::readFile(dir / "Проект/A1/CfgFiles/errorCodes.xml"),
              testsupport::readFile(testsupport::fixturePath("catalogue/errorCodes.xml")));
}

} // namespace
