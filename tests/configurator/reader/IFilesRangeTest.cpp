/*
 * Tests the store that keeps whole files inside a workbook, one file to a column of the sheet
 * "FILES". A Python script writes the workbook, IExcel opens it, and getFilesRange gives the
 * store. importFile copies a disk file to the caller's stream and into a column, and extractFile
 * brings it back. The result is also checked from outside: after Save the script reads the .xlsx
 * with openpyxl and unpacks it with Python's zlib. The store belongs to the open workbook, so it
 * has to be fetched again after another openWorkbook.
 */
#include "reader/IFilesRange.h"

#include "ReaderWorkbooks.h"
#include "RecordingLogSink.h"
#include "WriteBackPeers.h"
#include "reader/IExcel.h"

#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace pellimor {
namespace {

using writebacktest::quoted;
using writebacktest::randomBytes;
using writebacktest::unquoted;

// The script's first argument chooses its job: "workbook" writes a test workbook, "inspect" lists
// cells, "stored" gives the text expected for some bytes, and "unpack" prints stored files as hex.
const char* const kScript = "writeback_files.py";

// Reads the workbook from disk, so changes made through IExcel show up here only after Save.
// Values are JSON texts, with the quotes around a string; an empty cell has no key.
std::map<std::string, std::string> inspect(const std::filesystem::path& path)
{
    return writebacktest::inspect(kScript, path);
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes are taken as unsigned: 0xD0 in a signed char would be negative, and c >> 4 would
    // index before the digits. As unsigned it gives 'd' and '0'.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The scopes are declared after the sink and the notifier they refer to, so they are destroyed
// first. The base class closes the workbooks in TearDown, which runs before m_dir goes.
class FilesTest : public readertest::WorkbookTest {
protected:
    std::filesystem::path makeWorkbook(const std::string& kind)
    {
        const auto path = m_dir / ("files_" + kind + ".xlsx");
        testsupport::runFixtureScript(kScript, {"workbook", kind, path.string()});
        return path;
    }

    // Opens the workbook as a run does and returns its store.
    IFilesRange* open(const std::filesystem::path& path)
    {
        if (!IExcel::openWorkbook(path.string(), false))
            return nullptr;
        return getFilesRange();
    }

    // importFile stores the content under the last part of the path, so the name given here is
    // also the name to extract by. The same name again overwrites the disk file.
    std::string diskFile(const std::string& name, const std::string& bytes)
    {
        const auto path = m_dir / "disk" / name;
        std::filesystem::create_directories(path.parent_path());
        testsupport::writeFile(path, bytes);
        return path.string();
    }

    // Returns what reached the stream even when the extraction fails. An empty stored file and a
    // failure both give "", and ok tells them apart.
    std::string extracted(IFilesRange& store, const std::string& name, bool* ok = nullptr)
    {
        std::stringstream stream;
        const bool result = store.extractFile(name, &stream);
        if (ok)
            *ok = result;
        return stream.str();
    }

    // The expected cell text comes from Python and not from the code under test, so a mistake
    // shared by importFile and extractFile cannot hide.
    std::string pythonStoredText(const std::string& bytes)
    {
        testsupport::writeFile(m_dir / "peer.bin", bytes);
        testsupport::runFixtureScript(kScript,
                                      {"stored", (m_dir / "peer.bin").string(), (m_dir / "peer.txt").string()});
        return testsupport::readFile(m_dir / "peer.txt");
    }

    testsupport::TempDir m_dir;
    RecordingLogSink m_log;
    ScopedLogSink m_logScope{m_log};
    platform::win::RecordingNotifier m_notifier;
    platform::win::ScopedNotifier m_notifierScope{m_notifier};
};

TEST_F(FilesTest, FilesRoundTripThroughTheSheetAndAnIndependentReader)
{
    const auto path = makeWorkbook("tags");
    IFilesRange* store = open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_nextColumn, 2); // the used range has the tag column only

    // The sizes sit at the edges of the cell format. Random bytes do not compress, so 757 of them
    // become a stored zlib block: 2 header bytes, 5 for the block and 4 for the checksum make 768,
    // which is 1024 Base64 characters.
    const struct {
        std::string name;
        std::string bytes;
    } files[] = {
        {"empty.txt", ""},                      // 12 characters: the empty zlib stream
        {"exact.bin", randomBytes(757, 1)},     // 768 packed bytes: exactly one full cell, and the next one empty
        {"Model.xml", randomBytes(3000, 2)},    // several cells
        {"model.xml", std::string(50000, 'x')}, // differs from the one above only in letter case
        {"большой.dat", randomBytes(20000, 3)}, // many cells
    };
    int column = 2;
    for (const auto& f : files) {
        std::stringstream stream;
        stream << "head";
        ASSERT_TRUE(store->importFile(diskFile(f.name, f.bytes), &stream)) << f.name;
        EXPECT_EQ(stream.str(), "head" + f.bytes) << "the caller's stream gets the file after its position";
        EXPECT_EQ(store->m_files.at(f.name).column, column++) << f.name;
    }
    EXPECT_EQ(store->m_files.at("Model.xml").type, ".xml");
    EXPECT_EQ(store->m_nextColumn, 7);
    for (const auto& f : files)
        EXPECT_EQ(extracted(*store, f.name), f.bytes) << f.name;
    IExcel::s_workbook.Save();

    // What openpyxl finds in the saved file: the sheet's format, with the Base64 text of Python's own zlib
    // level-9 stream cut into cells of 1024 characters.
    const auto cells = inspect(path);
    const std::regex timeText("\"\\d\\d\\.\\d\\d\\.\\d{4}  \\d\\d:\\d\\d:\\d\\d\"");
    column = 2;
    for (const auto& f : files) {
        const std::string letter(1, static_cast<char>('A' + column - 1));
        EXPECT_EQ(cells.at("FILES!" + letter + "1"), quoted(f.name));
        EXPECT_EQ(cells.at("FILES!" + letter + "2"), quoted(f.name.substr(f.name.rfind('.'))));
        EXPECT_TRUE(std::regex_match(cells.at("FILES!" + letter + "3"), timeText)) << cells.at("FILES!" + letter + "3");
        EXPECT_EQ(cells.at("FILES!" + letter + "4"), quoted(std::to_string(f.bytes.size())));
        EXPECT_EQ(cells.at("FILES!" + letter + "4.type"), quoted("s")) << "the size stays text";
        const std::string expected = pythonStoredText(f.bytes);
        // Rounds up: 12 characters need one cell, 1024 also one, and 1025 would need two. The data
        // starts in row 5, so exact.bin fills C5 and C6 has to be absent.
        const std::size_t chunks = (expected.size() + 1023) / 1024;
        std::string text;
        for (std::size_t i = 0; i < chunks; ++i)
            text += unquoted(cells.at("FILES!" + letter + std::to_string(5 + i)));
        EXPECT_EQ(text, expected) << f.name;
        EXPECT_EQ(cells.count("FILES!" + letter + std::to_string(5 + chunks)), 0u) << f.name << ": a cell too many";
        ++column;
    }
    std::string unpacked;
    for (const auto& f : files)
        unpacked += hexOf(f.bytes) + "\n";
    EXPECT_EQ(testsupport::runFixtureScript(kScript, {"unpack", path.string(), "2", "3", "4", "5", "6"}).output,
              unpacked);
    EXPECT_EQ(cells.at("FILES!A1"), quoted("#name")) << "the tag column stays as it was";
    EXPECT_EQ(cells.at("Description!A4"), quoted("=1+1"));
    EXPECT_EQ(unquoted(cells.at("FILES!B5")).size(), 12u);
    EXPECT_EQ(unquoted(cells.at("FILES!C5")).size(), 1024u);

    // A later run finds every file by its name again.
    IFilesRange* again = open(path);
    // The store is built anew from the sheet here; the pointer from before the reopening is not
    // used again.
    ASSERT_NE(again, nullptr);
    for (const auto& f : files)
        EXPECT_EQ(extracted(*again, f.name), f.bytes) << f.name;
    EXPECT_TRUE(m_notifier.boxes().empty());
    EXPECT_TRUE(m_log.texts().empty());
}

TEST_F(FilesTest, ARewriteKeepsItsColumnAndLeavesNoStaleChunks)
{
    const auto path = makeWorkbook("tags");
    IFilesRange* store = open(path);
    ASSERT_NE(store, nullptr);
    // 10000 bytes fill cells well below row 8, 1500 bytes take rows 5 and 6, and "abc" takes row
    // 5. A value in B8 after the second import, or in B6 after the third, would be a rest of
    // longer content and spoil the joined Base64 text.
    const std::string longer = randomBytes(10000, 4), shorter = randomBytes(1500, 5), shortest = "abc";
    std::stringstream ignored;
    ASSERT_TRUE(store->importFile(diskFile("panel.svg", longer), &ignored));
    // In the same run, below the used range the header was read from, and in the next run.
    ASSERT_TRUE(store->importFile(diskFile("panel.svg", shorter), &ignored));
    EXPECT_EQ(extracted(*store, "panel.svg"), shorter);
    IExcel::s_workbook.Save();
    EXPECT_EQ(inspect(path).count("FILES!B8"), 0u);

    store = open(path);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->importFile(diskFile("panel.svg", shortest), &ignored));
    EXPECT_EQ(store->m_files.at("panel.svg").column, 2);
    EXPECT_EQ(store->m_nextColumn, 3);
    IExcel::s_workbook.Save();
    const auto cells = inspect(path);
    EXPECT_EQ(cells.count("FILES!B6"), 0u);
    EXPECT_EQ(cells.count("FILES!C1"), 0u);
    const auto unpacked = testsupport::runFixtureScript(kScript, {"unpack", path.string(), "2"});
    EXPECT_EQ(unpacked.output, hexOf(shortest) + "\n");
}

TEST_F(FilesTest, FilesStoredByAnotherWriterComeBackAndBadOnesAreNamed)
{
    IFilesRange* store = open(makeWorkbook("stored"));
    ASSERT_NE(store, nullptr);
    std::string model = "<model>" + std::string(5000, 'x') + "</model>";
    std::string table;
    // Forty rounds of the 256 byte values make 10240 bytes, so zero bytes and line feeds have to
    // come through unchanged.
    for (int i = 0; i < 40; ++i)
        for (int b = 0; b < 256; ++b)
            table += static_cast<char>(b);
    EXPECT_EQ(extracted(*store, "Model.xml"), model);
    EXPECT_EQ(extracted(*store, "61850.scfg"), table);
    bool ok = false;
    EXPECT_EQ(extracted(*store, "empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m_notifier.boxes().empty());

    // Names that are not stored, differ in case, or carry a folder part: false, without a message.
    for (const char* name : {"absent.xml", "model.xml", "dir/Model.xml", "..\\Model.xml", ""}) {
        EXPECT_EQ(extracted(*store, name, &ok), "");
        EXPECT_FALSE(ok) << name;
    }
    EXPECT_TRUE(m_notifier.boxes().empty());

    // A file larger than its "#size" row declares, and a chunk that is no zlib stream: errors naming the file.
    std::stringstream stream;
    // Both names are in the header, so unlike the names above they fail while unpacking, and that
    // raises a box. The caller's stream has to stay untouched.
    EXPECT_FALSE(store->extractFile("liar.bin", &stream));
    EXPECT_FALSE(store->extractFile("broken.bin", &stream));
    const auto boxes = m_notifier.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Ошибка распаковки");
    EXPECT_EQ(boxes[0].text, "Ошибка распаковки данных liar.bin методом 'ZDecompressStream'.");
    EXPECT_EQ(boxes[0].icon, platform::win::BoxIcon::Error);
    EXPECT_EQ(boxes[1].text, "Ошибка распаковки данных broken.bin методом 'ZDecompressStream'.");
    EXPECT_EQ(stream.str(), "") << "nothing of a bad file reaches the caller";
}

TEST_F(FilesTest, ASheetThatCannotTakeAFileIsLeftAsItIs)
{
    // In the last case the sheet itself is in order: A1 holds "#name", so a file of that name
    // would land on the tag column.
    const struct {
        std::string kind, name, why;
    } cases[] = {
        {"data_above", "a.txt", "строка тега \"#data\" должна быть ниже строк остальных тегов"},
        {"no_data", "a.txt", "не найден тег \"#data\""},
        {"deep_tags", "a.txt", "не найден тег \"#name\""},
        {"tags", "#name", "его имя занято столбцом тегов"},
    };
    for (const auto& c : cases) {
        // The sink lasts for the whole loop; it is emptied so that exactly one warning can be
        // expected for this workbook.
        m_log.clear();
        const auto path = makeWorkbook(c.kind);
        IFilesRange* store = open(path);
        ASSERT_NE(store, nullptr) << c.kind;
        const auto before = store->m_files;
        std::stringstream stream;
        // The file was read for the caller, but the sheet is not touched.
        EXPECT_TRUE(store->importFile(diskFile(c.name, "content"), &stream)) << c.kind;
        EXPECT_EQ(stream.str(), "content");
        EXPECT_TRUE(IExcel::s_workbook.Saved()) << c.kind << ": the workbook was changed";
        EXPECT_EQ(store->m_files.size(), before.size()) << c.kind;
        ASSERT_EQ(m_log.texts().size(), 1u) << c.kind;
        EXPECT_EQ(m_log.texts()[0],
                  "Внимание!!!  Файл <" + c.name + "> не сохранён на листе \"FILES\": " + c.why + ".");
    }
    // Without a "#data" row nothing can be extracted either; the stored cell is no file.
    IFilesRange* store = open(makeWorkbook("no_data"));
    ASSERT_NE(store, nullptr);
    // The name is found in the header, so this ends in a conversion error with a box, while an
    // unknown name gives a plain false. It is the first box of the test, as the refused imports
    // above write to the log.
    EXPECT_EQ(extracted(*store, "kept.txt"), "");
    ASSERT_EQ(m_notifier.boxes().size(), 1u);
    EXPECT_EQ(m_notifier.boxes()[0].title, "Ошибка конвертации");
    EXPECT_EQ(m_notifier.boxes()[0].text, "Ошибка конвертации данных kept.txt из кодировки Base64.");
}

TEST_F(FilesTest, TheStoreBelongsToTheOpenWorkbook)
{
    // An unreadable file changes nothing and says nothing.
    const auto path = makeWorkbook("tags");
    IFilesRange* store = open(path);
    ASSERT_NE(store, nullptr);
    std::stringstream stream;
    EXPECT_FALSE(store->importFile((m_dir / "missing.txt").string(), &stream));
    EXPECT_FALSE(store->importFile(m_dir.path().string(), &stream)) << "a folder is no file";
    EXPECT_EQ(stream.str(), "");
    EXPECT_TRUE(IExcel::s_workbook.Saved());
    EXPECT_EQ(getFilesRange(), store) << "built once per opened workbook";

    // Another workbook: the first one's store is gone; a workbook without the sheet has none.
    testsupport::TempDir other;
    const auto plain = readertest::makeWorkbook("cells", other, "plain.xlsx");
    ASSERT_TRUE(IExcel::openWorkbook(plain.string(), false));
    // The files range is a static member, so opening another workbook has to clear it; otherwise
    // getFilesRange would go on serving the cells of the workbook opened before.
    EXPECT_FALSE(IExcel::s_filesRange.hasRange());
    EXPECT_EQ(getFilesRange(), nullptr);
    EXPECT_TRUE(m_log.texts().empty());
    EXPECT_TRUE(m_notifier.boxes().empty());
}

} // namespace
} // namespace pellimor
