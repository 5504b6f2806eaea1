/*
 * Runs the file and folder helpers against real temporary folders and looks at contents, rights
 * and leftovers afterwards, not only at return values. Failures carry a text and a system error
 * code. A replaced file is first written aside and takes its place at the commit; a staging widens
 * this to several files and new folders, which appear together or, after the first failure, not at
 * all. The private folder is found through environment variables, which the tests set for their
 * own scope.
 */
#include "platform/win/Folders.h"

#include "TestSupport.h"
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::win;
namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// A link reports its own mode here and not that of its target, because lstat does not follow it.
// The mask drops the file type but keeps the set-id and sticky bits, so a comparison with 0700
// also fails on a stray special bit.
mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(Folders, PrivateFolderIsUnderTheRuntimeFolderElseTheTemporaryFolder)
{
    TempDir runtime;
    TempDir tmp;
    {
        testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().string());
        const auto folder = privateTempFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, runtime / "qor");
        EXPECT_EQ(modeOf(*folder), 0700u);
    }
    testsupport::ScopedEnv noXdg("XDG_RUNTIME_DIR", std::nullopt);
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    // The temporary folder can be shared by several users, so the name there carries the effective
    // user id. Under the runtime folder the plain name is enough.
    const fs::path expected = tmp / ("qor-" + std::to_string(::geteuid()));
    // A folder left with wider rights is narrowed.
    ASSERT_EQ(::mkdir(expected.c_str(), 0755), 0);
    ::chmod(expected.c_str(), 0755);
    const auto folder = privateTempFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, expected);
    EXPECT_EQ(modeOf(expected), 0700u);
}

// The name of the private folder can be guessed by other users, so whatever already stands there
// is examined before it is used.
TEST(Folders, PrivateFolderRefusesALinkOrAnotherUsersFolder)
{
    TempDir tmp;
    testsupport::ScopedEnv noXdg("XDG_RUNTIME_DIR", std::nullopt);
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    // This must be the very name the function works out for itself, or it would make a fresh
    // folder beside the link and succeed.
    const fs::path name = tmp / ("qor-" + std::to_string(::geteuid()));

    // Someone planted a link to a folder of their choice: it must not become our private folder.
    fs::create_directory(tmp / "planted");
    ::chmod((tmp / "planted").c_str(), 0755);
    // The target belongs to the current user, so a check of the owner that followed the link would
    // accept it. The link itself has to be noticed.
    fs::create_directory_symlink(tmp / "planted", name);
    Status status;
    EXPECT_EQ(privateTempFolder(&status), std::nullopt);
    EXPECT_FALSE(status.ok());
    // Since chmod follows links, narrowing the rights before checking for a link would have turned
    // this 0755 into 0700.
    EXPECT_EQ(modeOf(tmp / "planted"), 0755u);
    // This removes the link and not the folder behind it, freeing the name for the real folder
    // made below.
    fs::remove(name);

    // Giving a folder away needs root. The checks above have already run by then, so only the part
    // about ownership is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user can only be made by root";
    fs::create_directory(name);
    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    EXPECT_EQ(privateTempFolder(&status), std::nullopt);
    // The reason is checked as well, since a refusal for some other cause would also return
    // nothing.
    EXPECT_NE(status.text.find("another user"), std::string::npos) << status.text;
}

TEST(Folders, FolderChainsAndExistence)
{
    TempDir dir;
    const fs::path deep = dir / "a" / "b" / "c";
    EXPECT_TRUE(createFolderChain(deep));
    EXPECT_TRUE(createFolderChain(deep)); // already there
    EXPECT_TRUE(folderExists(deep));
    EXPECT_FALSE(fileExists(deep));

    writeFile(dir / "file", "x");
    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_FALSE(folderExists(dir / "file"));
    EXPECT_FALSE(createFolderChain(dir / "file"));         // a file is in the way
    EXPECT_FALSE(createFolderChain(dir / "file" / "sub")); // and below it
    // An empty path is an error and does not stand for the current folder.
    EXPECT_FALSE(createFolderChain(""));
    EXPECT_FALSE(fileExists(dir / "missing"));
}

TEST(Folders, LastWriteTimeHasFullResolution)
{
    TempDir dir;
    const fs::path file = dir / "system.xml";
    writeFile(file, "<x/>");
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time under test.
    const timespec first[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), first, 0), 0);
    // The result is in nanoseconds since the epoch, seconds times 10^9 plus the rest. The product
    // is about 1.7e18, which needs 64 bits and still fits a signed one.
    EXPECT_EQ(lastWriteTime(file), 1700000000LL * 1000000000 + 123456789);
    // One nanosecond later is a change.
    const timespec second[2] = {{0, UTIME_OMIT}, {1700000000, 123456790}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), second, 0), 0);
    EXPECT_EQ(lastWriteTime(file), 1700000000LL * 1000000000 + 123456790);
    EXPECT_EQ(lastWriteTime(dir / "missing"), std::nullopt);
}

TEST(Folders, AtomicWriteReplacesALinkInsteadOfFollowingIt)
{
    TempDir dir;
    const fs::path victim = dir / "victim";
    writeFile(victim, "keep me");
    const fs::path target = dir / "Dirs.txt";
    fs::create_symlink(victim, target);

    // Opening the target for writing would go through the link and overwrite the victim. Putting a
    // finished file in its place replaces the directory entry, which is the link itself.
    ASSERT_TRUE(writeFileAtomically(target, "new", FileAccess::Private));
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(modeOf(target), 0600u);

    // Keep: a replaced file keeps its rights.
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomically(target, "newer", FileAccess::Keep));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(readFile(target), "newer");
    // Nothing but the target is left in the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    // The two entries are the victim and the target; a forgotten temporary file would make a
    // third.
    EXPECT_EQ(entries, 2u);

    // The write does not create the parent folder, and the missing one is reported with the
    // system's own code.
    const Status missingFolder = writeFileAtomically(dir / "no" / "file", "x");
    EXPECT_FALSE(missingFolder.ok());
    EXPECT_EQ(missingFolder.code, ENOENT);
}

// Pieces of every size, small ones by the thousand and some larger than what is collected before a write, arrive
// whole and in order, and only with the commit.
TEST(Folders, AReplacementWrittenInPiecesHoldsThemAllInOrder)
{
    TempDir dir;
    const fs::path target = dir / "out.xml";
    writeFile(target, "the old file");
    std::string expected;
    {
        FileReplacement file(target, FileAccess::Private);
        for (int i = 0; i < 20000; ++i) {
            const std::string piece = "<Item NN=\"" + std::to_string(i) + "\"/>";
            // Only rounds 0, 5000, 10000 and 15000 add a large piece, of 300000 to 315000 bytes in
            // the letters a, i, q and y, so a lost or swapped one shows in the comparison. In the
            // other rounds this part is empty, and writing an empty piece must succeed too.
            const std::string large = i % 5000 == 0 ? std::string(300000 + i, static_cast<char>('a' + i % 26)) : "";
            for (const std::string& part : {piece, large}) {
                ASSERT_TRUE(file.write(part));
                expected += part;
            }
        }
        // Far more has been written by now than one small buffer holds, yet a reader of the path
        // still sees the old content.
        EXPECT_EQ(readFile(target), "the old file");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(readFile(target), expected);
    EXPECT_EQ(modeOf(target), 0600u);
}

TEST(Folders, CopyOverwritesAndReportsTheSystemError)
{
    TempDir dir;
    writeFile(dir / "Model.dll", std::string(200000, 'm'));
    writeFile(dir / "old.dll", "old");
    ASSERT_TRUE(copyFile(dir / "Model.dll", dir / "old.dll"));
    EXPECT_EQ(readFile(dir / "old.dll"), std::string(200000, 'm'));

    // The source has to be opened before the destination is touched, or a missing source would
    // cost the existing file its content, which is checked again below.
    const Status missing = copyFile(dir / "absent.dll", dir / "old.dll");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_NE(missing.text.find("absent.dll"), std::string::npos);
    EXPECT_EQ(readFile(dir / "old.dll"), std::string(200000, 'm'));

    EXPECT_TRUE(deleteFile(dir / "old.dll"));
    EXPECT_TRUE(deleteFile(dir / "old.dll")); // a missing file is no error
    EXPECT_FALSE(fileExists(dir / "old.dll"));
}

TEST(Folders, ReadFileIsBounded)
{
    TempDir dir;
    writeFile(dir / "f", "0123456789");
    // The qualified name picks the bounded reader over the test helper of the same name. The limit
    // is inclusive: ten bytes pass with a limit of 10, and with 9 the file is refused whole and
    // not cut short.
    EXPECT_EQ(platform::win::readFile(dir / "f", 10), "0123456789");
    Status status;
    EXPECT_EQ(platform::win::readFile(dir / "f", 9, &status), std::nullopt);
    EXPECT_FALSE(status.ok());
}

// What is no regular file is refused, read or copied, with its kind; the copy leaves no file behind.
TEST(Folders, OnlyARegularFileIsReadOrCopied)
{
    TempDir dir;
    fs::create_directories(dir / "folder");
    // The device can be opened and read without an error and would yield an empty text, so it
    // takes a check of the file's kind to refuse it. Reading and copying must give the same
    // wording.
    const struct {
        fs::path path;
        std::string refusal;
    } cases[] = {
        {dir / "folder", (dir / "folder").string() + " is not a regular file (folder)"},
        {"/dev/null", "/dev/null is not a regular file (character device)"},
    };
    for (const auto& c : cases) {
        Status status;
        EXPECT_EQ(platform::win::readFile(c.path, 100, &status), std::nullopt) << c.path;
        EXPECT_EQ(status.text, c.refusal);
        EXPECT_EQ(copyFile(c.path, dir / "copy").text, c.refusal);
        EXPECT_FALSE(fs::exists(dir / "copy")) << c.path;
    }
}

TEST(Folders, EntriesMatchTheirEndingAsAWindowsPatternWould)
{
    TempDir dir;
    for (const char* name : {"b.svg", "A.SVG", "c.svg.bak", "d.txt", "svg"})
        writeFile(dir / name, "x");
    fs::create_directory(dir / "folder.svg");
    // The ending is compared without regard to case, and folders count as entries. "c.svg.bak"
    // does not end in it, and "svg" lacks the point. Comparing vectors also fixes the order of the
    // names.
    EXPECT_EQ(folderEntries(dir.path(), ".svg"), (std::vector<std::string>{"A.SVG", "b.svg", "folder.svg"}));
    EXPECT_TRUE(folderEntries(dir / "missing", ".svg").empty());
}

namespace {

// Every entry below `folder` with its content ("<folder>" for a folder), to see that nothing else changed.
std::map<std::string, std::string> treeOf(const fs::path& folder)
{
    // The map is sorted by relative path, so two snapshots compare equal whatever order the file
    // system lists its entries in.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        tree[fs::relative(entry.path(), folder).string()] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    return tree;
}

} // namespace

// Staged files are in place only after the commit, all of them: written whole, copied, streamed in pieces, in folders
// the staging made; with the permissions a replacement gives them.
TEST(Folders, AStagingPutsItsFilesInPlaceTogether)
{
    TempDir dir;
    writeFile(dir / "old.txt", "old");
    writeFile(dir / "source.dll", "library");
    // Each call below only prepares its file. The order matters for the new folders, which are
    // created first because files are then staged into them.
    FileStaging staging;
    ASSERT_TRUE(staging.createFolders(dir / "new" / "deep"));
    ASSERT_TRUE(staging.stage(dir / "old.txt", "new"));
    ASSERT_TRUE(staging.stage(dir / "new" / "deep" / "a.txt", "a", FileAccess::Private));
    ASSERT_TRUE(staging.stageCopy(dir / "source.dll", dir / "new" / "copy.dll"));
    {
        // A replacement tied to a staging hands its finished file over at its own commit and does
        // not put it in place, so streamed.xml is still absent below until the staging commits.
        FileReplacement streamed(staging, dir / "streamed.xml");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(streamed.write(std::string(200000, static_cast<char>('a' + i))));
        ASSERT_TRUE(streamed.commit());
    }
    EXPECT_EQ(readFile(dir / "old.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "new" / "deep" / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "streamed.xml"));
    ASSERT_TRUE(staging.commit());
    EXPECT_TRUE(staging.empty());
    EXPECT_EQ(readFile(dir / "old.txt"), "new");
    EXPECT_EQ(readFile(dir / "new" / "deep" / "a.txt"), "a");
    EXPECT_EQ(modeOf(dir / "new" / "deep" / "a.txt"), 0600u);
    EXPECT_EQ(readFile(dir / "new" / "copy.dll"), "library");
    EXPECT_EQ(readFile(dir / "streamed.xml"),
              std::string(200000, 'a') + std::string(200000, 'b') + std::string(200000, 'c'));
    // The seven are old.txt, source.dll, streamed.xml, the folders new and new/deep, and the files
    // a.txt and copy.dll inside them.
    EXPECT_EQ(treeOf(dir.path()).size(), 7u) << "no temporary file is left";
}

// The first file that cannot be written ends the staging with its place and reason: nothing is put in place, nothing
// more is staged, the folders the staging made go again, and the folder is as it was. A folder marked read-only is
// not written into, nor is a file that became read-only after it was staged replaced.
TEST(Folders, AStagingThatFailedLeavesEveryPlaceAsItWas)
{
    TempDir dir;
    writeFile(dir / "a.txt", "old a");
    writeFile(dir / "locked.txt", "locked");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    fs::create_directories(dir / "shut");
    // The snapshot holds names and contents but no rights, so the chmod calls of this test do not
    // count as changes. It is taken once and every case is compared with it.
    const auto before = treeOf(dir.path());
    ::chmod((dir / "shut").c_str(), 0555);
    const struct {
        const char* what;
        std::function<bool(FileStaging&)> failing;
        // The place is what stood in the way, which need not be the path asked for: staging shut/f
        // reports the folder shut, and a failed copy reports its missing source.
        fs::path place;
        // Tells whether the place is a folder that could not be written into. It is false for
        // "made", where a folder blocks a file of the same name.
        bool folder;
        int code;
    } cases[] = {
        {"a read-only file", [&](FileStaging& s) { return s.stage(dir / "locked.txt", "x"); }, dir / "locked.txt",
         false, EACCES},
        {"a file into a read-only folder", [&](FileStaging& s) { return s.stage(dir / "shut" / "f", "x"); },
         dir / "shut", true, EACCES},
        {"a folder in a read-only folder", [&](FileStaging& s) { return s.createFolders(dir / "shut" / "sub"); },
         dir / "shut", true, EACCES},
        {"a folder where the file goes", [&](FileStaging& s) { return s.stage(dir / "made", "x"); }, dir / "made",
         false, EISDIR},
        {"a copy of a missing file", [&](FileStaging& s) { return s.stageCopy(dir / "none", dir / "b.txt"); },
         dir / "none", false, ENOENT},
        {"a file made read-only once staged",
         [&](FileStaging& s) {
             ::chmod((dir / "a.txt").c_str(), 0444);
             // Renaming over a file needs rights on its folder and not on the file, so the commit
             // has to look at the file's own rights again to notice this change.
             return s.commit();
         },
         dir / "a.txt", false, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileStaging staging;
        // Every case starts with good work already staged: new folders, a file in them and a
        // replacement for a.txt. The failure thus has something of each kind to undo, and "made"
        // exists as a folder for the case that needs it.
        ASSERT_TRUE(staging.createFolders(dir / "made" / "deep"));
        ASSERT_TRUE(staging.stage(dir / "made" / "deep" / "x.txt", "x"));
        ASSERT_TRUE(staging.stage(dir / "a.txt", "new a"));
        EXPECT_FALSE(c.failing(staging));
        ASSERT_TRUE(staging.failure().has_value());
        EXPECT_EQ(staging.failure()->place, c.place);
        EXPECT_EQ(staging.failure()->folder, c.folder);
        EXPECT_EQ(staging.failure()->status.code, c.code) << staging.failure()->status.text;
        // After a failure even a file that could be written is refused; otherwise a caller that
        // ignored the first result could commit half of the set.
        EXPECT_FALSE(staging.stage(dir / "later.txt", "x"));
        EXPECT_FALSE(staging.commit());
        EXPECT_TRUE(staging.failure().has_value()) << "the failure stays for its report";
        ::chmod((dir / "a.txt").c_str(), 0644);
        // The staging is still alive here, so its undoing belongs to the failure and does not wait
        // for the destructor.
        EXPECT_EQ(treeOf(dir.path()), before);
        // Discarding clears the recorded failure, which the refused commit above had to leave in
        // place.
        staging.discard();
        EXPECT_FALSE(staging.failure().has_value());
    }
}
