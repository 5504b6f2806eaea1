#include "reader/ErrorWriteBack.h"

#include "../catalogue/CatalogueTestSupport.h"
#include "ReaderWorkbooks.h"
#include "RecordingLogSink.h"
#include "WriteBackPeers.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/mapColumnPCell.h"
#include "reader/ICellsRange.h"
#include "reader/IExcel.h"
#include "vocabulary/SpecialTags.h"

#include "platform/excel/AutomationError.h"
#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pellimor {
namespace {

using writebacktest::quoted;
using Seen = std::map<std::string, std::string>;

// The names this test's system.xml gives the sheets.
const char* const kDefines[][2] = {
    {"Description", "Описание"},    {"Unit", "Узлы"},
    {"Interface", "Интерфейсы"},    {"Signals", "Сигналы"},
    {"Alarms", "Аварии"},           {"Equipments", "Присоединения"},
    {"Devices", "Устройства"},      {"Oscillograms", "Осц"},
    {"ConfigRoutes", "Маршруты"},   {"Dicts", "Словари"},
    {"Sensors", "Датчики"},         {"EmailNotify", "Почта"},
    {"Client61850", "Клиент61850"}, {"Server61850", "Сервер61850"},
};

Seen inspect(const std::filesystem::path& workbook)
{
    return writebacktest::inspect("excel_workbooks.py", workbook);
}

// Where a cell, a cell's format or a column of a sheet moves when a column is inserted at B: "Узлы!C5.fill" ->
// "Узлы!D5.fill", "Узлы!B.width" -> "Узлы!C.width"; keys of the whole sheet stay.
std::string shiftedKey(const std::string& key)
{
    const auto bang = key.find('!');
    const std::size_t letter = bang + 1;
    if (letter >= key.size() || key[letter] < 'A' || key[letter] > 'Z')
        return key;
    const std::size_t end = letter + 1;
    if (end < key.size() && key[end] >= 'A' && key[end] <= 'Z')
        return key; // a word: "dimensions" is lower case, so only column letters get here
    if (end < key.size() && !(key[end] >= '0' && key[end] <= '9') && key[end] != '.')
        return key;
    if (key[letter] == 'A')
        return key;
    std::string moved = key;
    moved[letter] = static_cast<char>(key[letter] + 1);
    return moved;
}

// The differences between what was expected and what was found, one line each.
std::string differences(const Seen& expected, const Seen& found)
{
    std::string out;
    for (const auto& [key, value] : expected) {
        const auto it = found.find(key);
        if (it == found.end())
            out += "missing " + key + " = " + value + "\n";
        else if (it->second != value)
            out += "changed " + key + ": expected " + value + ", found " + it->second + "\n";
    }
    for (const auto& [key, value] : found)
        if (!expected.count(key))
            out += "extra " + key + " = " + value + "\n";
    return out;
}

class WriteBackTest : public readertest::WorkbookTest {
protected:
    void SetUp() override
    {
        WorkbookTest::SetUp();
        cattest::resetUnits();
        std::filesystem::create_directories(m_dir / "Настройки");
        std::string defines;
        for (const auto& d : kDefines)
            defines += std::string("<Define value=\"") + d[0] + "\" to=\"" + d[1] + "\"/>";
        testsupport::writeFile(m_dir / "Настройки" / "system.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SYS_ROOT><DefinesList>" + defines +
                                   "</DefinesList><QOR_Configurator_Data><Task Name=\"A\"><Version num=\"1\"><Table "
                                   "Name=\"T\" Sheet=\"Signals\"><Field Name=\"F\" Tag=\"#code\"/></Table></Version>"
                                   "</Task></QOR_Configurator_Data></SYS_ROOT>\n");
        testsupport::writeFile(
            m_dir / "Настройки" / "devices.xml",
            "<DevParams><DevicesList><Device id=\"D\" protocol=\"modbus\"/></DevicesList></DevParams>");
        Globals::setProgramFolder(m_dir.path());
        ASSERT_TRUE(cfgEncoder::descriptionFilesChanged() && cfgEncoder::loadDescriptionFiles());

        m_path = m_dir / "станция.xlsx";
        testsupport::runFixtureScript("writeback_errors.py", {m_path.string()});
        m_before = inspect(m_path);
        ASSERT_TRUE(IExcel::openWorkbook(m_path.string(), false));
        m_log.clear();
    }

    void TearDown() override
    {
        cattest::resetUnits();
        WorkbookTest::TearDown();
    }

    // The sheets a run opens, with their tag sets as the header matching leaves them: "#error" at the column
    // whose row 1 holds it, -1 when none does.
    _mapSheetCodes sheetCodes(const std::vector<std::string>& names)
    {
        _mapSheetCodes codes;
        for (const std::string& name : names) {
            stTagData error = stTagData::withKind(special::error->name, tagkind::ownHandler);
            if (IExcel::selectSheet(name, false)) {
                ICellsRange used = IExcel::usedRange();
                for (std::int32_t column = 1; column <= used.columnCount(); ++column)
                    if (used.readCell(1, column).toText() == special::error->name)
                        error.column = static_cast<std::int16_t>(column);
            }
            codes[name].emplace(special::error->name, error);
        }
        return codes;
    }

    void rowError(const std::string& sheet, std::int32_t row, const std::string& text)
    {
        addRowError(text, _mapColumnPCell(row, sheet));
    }

    // Run 1's errors: on two sheets of the run, on a row no sheet has, under no sheet, and on a sheet the run did
    // not open.
    void collectErrors()
    {
        rowError("Узлы", 7, "первая");
        rowError("Узлы", 5, "Не задан 'IP-адрес'.");
        rowError("Узлы", 7, "вторая");
        rowError("Узлы", 0, "строки нет");
        rowError("Сигналы", 8, "ошибка сигнала");
        rowError("Сигналы", 40000, "строка за 32767");
        rowError("", -1, "ретрансляция");
        rowError("Аварии", 3, "лист не читался");
        m_log.clear();
    }

    std::vector<std::string> balloonTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : m_notifier.balloons())
            texts.push_back(b.text);
        return texts;
    }

    testsupport::TempDir m_dir;
    std::filesystem::path m_path;
    Seen m_before;
    RecordingLogSink m_log;
    ScopedLogSink m_logScope{m_log};
    platform::win::RecordingNotifier m_notifier;
    platform::win::ScopedNotifier m_notifierScope{m_notifier};
    std::atomic<std::uint8_t> m_break{0};
};

TEST_F(WriteBackTest, ErrorsGoBesideTheirRowsAndNothingElseChanges)
{
    collectErrors();
    m_notifier.balloon("Обработка ошибок", "Запись ошибок в XLS-файл.", platform::win::BalloonKind::Warning, 30000);
    const int clears = m_log.clearCount();
    writeErrorsToWorkbook(sheetCodes({"Описание", "Сигналы", "Узлы", "Устройства"}), &m_break);
    IExcel::s_workbook.Save();
    const Seen after = inspect(m_path);

    // Everything as it was, but for the columns of Узлы from B on, which moved right, ...
    Seen expected;
    for (const auto& [key, value] : m_before)
        expected[key.rfind("Узлы!", 0) == 0 ? shiftedKey(key) : key] = value;
    const std::string coral = quoted("00FF8080"), thin = R"(["thin", "thin"])", centred = R"(["center", "center"])";
    const auto set = [&](const std::string& key, const std::string& value) { expected[key] = value; };
    const auto erase = [&](const std::string& key) { expected.erase(key); };
    // ... the formulas that refer to them, ...
    set("Узлы!E6", quoted("=D4&D5"));
    set("Узлы!E7", quoted("=SUM(C10:D10)"));
    set("Узлы!merged", R"(["D2:E2"])");
    set("Узлы!dimensions", quoted("A1:F10"));
    set("Прочее!A1", quoted("=Узлы!D5"));
    set("Прочее!B1", quoted("=SUM(Узлы!A4:D8)"));
    // ... the new errors column B of Узлы: its marker, its title over the coloured header rows (the data begin in
    // row 4), and a filled and framed cell per row with errors, two messages in one cell; ...
    set("Узлы!B1", quoted(special::error->name));
    set("Узлы!B2", quoted("Ошибки"));
    set("Узлы!B2.fill", coral);
    set("Узлы!B2.align", centred);
    set("Узлы!B3", "null");
    set("Узлы!B3.fill", coral);
    set("Узлы!B5", quoted("Не задан 'IP-адрес'."));
    set("Узлы!B7", quoted("первая\\nвторая"));
    for (const char* cell : {"Узлы!B5", "Узлы!B7"}) {
        set(std::string(cell) + ".fill", coral);
        set(std::string(cell) + ".border", thin);
    }
    set("Узлы!B.hidden", "false");
    // ... the errors column F that Сигналы had: old texts gone, header rewritten, this run's errors, row 40000
    // included; ...
    for (const char* key : {"Сигналы!F9", "Сигналы!F9.fill", "Сигналы!F9.border", "Сигналы!F11", "Сигналы!F11.fill",
                            "Сигналы!F11.border"})
        erase(key);
    set("Сигналы!F2.align", centred);
    set("Сигналы!F8", quoted("ошибка сигнала"));
    set("Сигналы!F40000", quoted("строка за 32767"));
    for (const char* cell : {"Сигналы!F8", "Сигналы!F40000"}) {
        set(std::string(cell) + ".fill", coral);
        set(std::string(cell) + ".border", thin);
    }
    set("Сигналы!dimensions", quoted("A1:F40000"));
    set("Сигналы!activeCell", quoted("F8"));
    // ... the errors column C that Устройства had, with no error this run: emptied, header rewritten, hidden; ...
    for (const char* key : {"Устройства!C6", "Устройства!C6.fill", "Устройства!C6.border", "Устройства!C8",
                            "Устройства!C8.fill", "Устройства!C8.border"})
        erase(key);
    set("Устройства!C2.align", centred);
    set("Устройства!C.width", "null"); // width 0: openpyxl reads no width

    set("Устройства!C.hidden", "true");
    // ... and the cursor: on Узлы (the first main sheet with errors), its first error row, in the errors column of
    // the first sheet in name order that had errors (F of Сигналы).
    set("active", quoted("Узлы"));
    set("Узлы!activeCell", quoted("F5"));
    set("Узлы!tabSelected", "true");
    // The fitted widths depend on the texts; they are taken as found, after checking they are fitted, not 100.
    for (const char* key : {"Узлы!B.width", "Сигналы!F.width"}) {
        ASSERT_TRUE(after.count(key)) << key;
        EXPECT_NE(after.at(key), "100.0") << key;
        EXPECT_NE(after.at(key), "0.0") << key;
        set(key, after.at(key));
    }
    EXPECT_EQ(differences(expected, after), "");

    // The errors of row 0, of no sheet and of a sheet the run did not open are not in the workbook; row 0 says so.
    EXPECT_EQ(m_log.texts(), std::vector<std::string>{
                                 "Внимание!!!  Лист <Узлы>: ошибки строки 0 не записаны в книгу (нет такой строки)."});
    // Progress over the 7 rows with errors, 4 of them written; the collector is emptied, the log kept.
    EXPECT_EQ(balloonTexts(),
              (std::vector<std::string>{"Запись ошибок в XLS-файл.", "Запись ошибок в XLS-файл. =  14%",
                                        "Запись ошибок в XLS-файл. =  28%", "Запись ошибок в XLS-файл. =  42%",
                                        "Запись ошибок в XLS-файл. =  57%"}));
    EXPECT_EQ(m_notifier.balloons().back().title, "Обработка ошибок");
    EXPECT_TRUE(sheetErrors().empty());
    EXPECT_EQ(errorStatus(), 0);
    EXPECT_EQ(m_log.clearCount(), clears);
}

TEST_F(WriteBackTest, ALaterCleanRunHidesTheColumnsAndMovesNothing)
{
    collectErrors();
    writeErrorsToWorkbook(sheetCodes({"Описание", "Сигналы", "Узлы", "Устройства"}), &m_break);
    IExcel::s_workbook.Save();

    // The next run reads the same workbook, finds the errors columns by their marker, and has no errors.
    ASSERT_TRUE(IExcel::openWorkbook(m_path.string(), false));
    const Seen first = inspect(m_path);
    m_notifier.clear();
    m_log.clear();
    writeErrorsToWorkbook(sheetCodes({"Описание", "Сигналы", "Узлы", "Устройства"}), &m_break);
    IExcel::s_workbook.Save();
    const Seen after = inspect(m_path);

    // The texts go, the headers stay, the columns are hidden; nothing else changes.
    Seen expected = first;
    const struct {
        std::string column;
        int firstRow;
    } columns[] = {{"Узлы!B", 4}, {"Сигналы!F", 7}};
    for (const auto& c : columns) {
        for (auto it = expected.begin(); it != expected.end();) {
            const std::string& key = it->first;
            const bool dataCell = key.rfind(c.column, 0) == 0 && key.size() > c.column.size() &&
                                  key[c.column.size()] != '.' && std::stoi(key.substr(c.column.size())) >= c.firstRow;
            it = dataCell ? expected.erase(it) : std::next(it);
        }
        expected[c.column + ".width"] = "null";
        expected[c.column + ".hidden"] = "true";
    }
    expected["Сигналы!dimensions"] = quoted("A1:F11");
    EXPECT_EQ(differences(expected, after), "");
    EXPECT_TRUE(m_notifier.balloons().empty());
    EXPECT_TRUE(m_log.texts().empty());
}

TEST_F(WriteBackTest, ABreakOrASheetThatCannotBeOpenedEndsTheWriteBackAndKeepsTheErrors)
{
    collectErrors();
    const _mapSheetErrors collected = sheetErrors();
    // The user breaks while the first texts are written.
    const _mapSheetCodes codes = sheetCodes({"Описание", "Сигналы", "Узлы", "Устройства"});
    platform::excel::application().setCallHook([&](std::string_view member) {
        if (member == "Value")
            m_break = 1;
    });
    writeErrorsToWorkbook(codes, &m_break);
    platform::excel::application().setCallHook(nullptr);
    EXPECT_EQ(IExcel::s_sheet.Cells(8, 6).Value().toText(), "ошибка сигнала");
    EXPECT_EQ(IExcel::s_sheet.Cells(40000, 6).Value().toText(), "");
    ASSERT_TRUE(IExcel::selectSheet("Узлы", false));
    EXPECT_EQ(IExcel::s_sheet.Cells(1, 2).Value().toText(), "#node_name") << "no column was inserted";
    EXPECT_EQ(rowsWithErrors(), 7);
    EXPECT_TRUE(hasSheetErrors("Узлы"));
    EXPECT_EQ(sheetErrors(), collected);

    // A sheet of the run that the workbook no longer has: logged, and the sheets after it are left alone.
    m_break = 0;
    writeErrorsToWorkbook(sheetCodes({"Описание", "Пропавший", "Сигналы", "Узлы"}), &m_break);
    EXPECT_EQ(m_log.texts(), std::vector<std::string>{"Невозможно открыть лист <Пропавший>."});
    ASSERT_TRUE(IExcel::selectSheet("Сигналы", false));
    EXPECT_EQ(IExcel::s_sheet.Cells(40000, 6).Value().toText(), "");
    EXPECT_EQ(rowsWithErrors(), 7);
    EXPECT_EQ(sheetErrors(), collected);

    // A call into the workbook that fails half-way raises, and the errors stay as well.
    platform::excel::application().setCallHook([](std::string_view member) {
        if (member == "Weight")
            throw platform::excel::AutomationError(platform::excel::hresult::Fail, "сбой");
    });
    EXPECT_THROW(writeErrorsToWorkbook(codes, &m_break), platform::excel::AutomationError);
    platform::excel::application().setCallHook(nullptr);
    EXPECT_EQ(sheetErrors(), collected);
    EXPECT_EQ(rowsWithErrors(), 7);
}

} // namespace
} // namespace pellimor
