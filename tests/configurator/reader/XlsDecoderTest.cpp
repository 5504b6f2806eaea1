/*
 * Tests how XlsDecoder reads a workbook and passes its rows on. A decoder gets recording handlers
 * and a new configuration, IExcel opens the workbook, and readSheets calls the handlers, so a test
 * can compare the rows, cells and order of the calls with what it expects. Log messages and boxes
 * are recorded too. The cases of kReaderCases share one reading of the "reader" workbook, while
 * the other tests do their own. Tag columns, translations and the open workbook are process-wide,
 * so the fixtures clear them before and after.
 */
#include "reader/XlsDecoder.h"

#include "../catalogue/CatalogueTestSupport.h"
#include "ReaderWorkbooks.h"
#include "RecordingHandlers.h"

#include "RecordingLogSink.h"
#include "catalogue/Cfgdefs.h"
#include "controller/ControllerTagSets.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/ExitRelease.h"
#include "model/qorConfiguration.h"
#include "reader/Cfgtranslator.h"
#include "reader/IExcel.h"
#include "vocabulary/SpecialTags.h"
#include "vocabulary/TagSets.h"
#include "vocabulary/TagVocabulary.h"

#include "platform/win/Notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pellimor {
namespace {

using readertest::Call;

// A call made without a sheet row counts as row 0 here.
std::vector<int> rowsOf(const std::vector<Call>& calls)
{
    std::vector<int> rows;
    for (const Call& c : calls)
        rows.push_back(c.row);
    return rows;
}

// Compares whole lines; countContaining is the one that looks for a part of a line.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts lines, not occurrences, and heeds letter case. An expected count of 0 shows that a kind
// of message did not come.
int countContaining(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The lines of a text joined by line feeds.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For two lines "a" and "b" the loop takes "a" and moves start to 2, and the rest, "b", is
    // added after it. An empty text gives one empty line, not none.
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Gives a test a process that looks freshly started, pointed at the sample installation. The
// decoder a test makes is a local variable, so it is gone before the members it points to, the
// break flag and the handlers.
class XlsDecoderTest : public readertest::WorkbookTest {
protected:
    // The workbooks are closed first, then the process state is cleared. The sample installation
    // is set last, so that the first decoder of the test loads its descriptions from there.
    void SetUp() override
    {
        WorkbookTest::SetUp();
        forgetAll();
        useInstallation(testsupport::samplePath("registry.reg"), testsupport::samplePath("Pellimor"));
    }
    void TearDown() override
    {
        forgetAll();
        WorkbookTest::TearDown();
    }

public:
    // The process as at program start: the tag sets without the codes system.xml added to them, the catalogue, the
    // translations and the decoder's own state.
    static void forgetAll()
    {
        // Exit comes before init, so that the tag sets are built anew and nothing a former run
        // added stays in them. The function is static and public because XlsDecoderReaderCase,
        // which has another base class, calls it too.
        tagVocabularyExit();
        tagVocabularyInit();
        cattest::resetUnits();
        userTranslationsExit();
        forgetDecoderProcessState();
    }

protected:
    void useInstallation(const std::filesystem::path& registry, const std::filesystem::path& programFolder)
    {
        // SetUp has already set an override when useSettingsCopy calls this again within a test;
        // the old one is ended before the new one is made.
        m_registry.reset();
        m_registry.emplace("QOR_REGISTRY", registry.string());
        Globals::setProgramFolder(programFolder);
    }

    // A copy of the sample's settings folder that a test may change, as the program folder.
    std::filesystem::path useSettingsCopy()
    {
        // The registry stays the sample's, and just the program folder is moved. The returned
        // folder holds user.xml, which the tests overwrite between runs or in the middle of one.
        const auto program = m_dir / "program";
        std::filesystem::create_directories(program);
        std::filesystem::copy(testsupport::samplePath("Pellimor"), program, std::filesystem::copy_options::recursive);
        useInstallation(testsupport::samplePath("registry.reg"), program);
        return program / "Настройки";
    }

    std::unique_ptr<XlsDecoder> makeDecoder()
    {
        // The constructor already prepares the run, loading descriptions and filling tag sets, and
        // leaves the outcome in m_bInitialized. It is not checked here, because one test expects
        // it to be false.
        auto decoder = std::make_unique<XlsDecoder>(&m_break);
        decoder->setRowHandlers(&m_handlers);
        decoder->setConfiguration(new qorConfiguration(false, false));
        return decoder;
    }

    // One run's reading of a workbook, as the pipeline does it; the decoder is not reset.
    std::unique_ptr<XlsDecoder> read(const std::filesystem::path& workbook)
    {
        // EXPECT is used because ASSERT needs a function that returns void; a failed step is
        // reported and the reading goes on. Hidden columns are shown while the sheets are read, so
        // they are hidden again at the end.
        auto decoder = makeDecoder();
        EXPECT_TRUE(decoder->m_bInitialized);
        EXPECT_TRUE(IExcel::openWorkbook(workbook.string(), false));
        decoder->readSheets();
        decoder->m_range.restoreHiddenColumns();
        return decoder;
    }

    // Returns a copy of the messages so far, which later steps of the test do not change.
    std::vector<std::string> logged() const { return m_log.texts(); }

    testsupport::TempDir m_dir;
    BreakFlag m_break{0};
    readertest::RecordingHandlers m_handlers;
    // The sink and the notifier stand before their scopes: members are destroyed in reverse order,
    // so the redirection ends while its target still exists.
    RecordingLogSink m_log;
    ScopedLogSink m_logScope{m_log};
    platform::win::RecordingNotifier m_notifier;
    platform::win::ScopedNotifier m_notifierScope{m_notifier};
    std::optional<testsupport::ScopedEnv> m_registry;
};

// One reading of the "reader" workbook, as one run of the pipeline reads it, shared by the cases below: read once
// when their suite starts; the workbook stays open until the suite ends.
struct ReaderRun {
    // The order of the members matters: the decoder comes after the break flag and the handlers it
    // points to, and so is destroyed before them.
    testsupport::TempDir dir;
    BreakFlag breakFlag{0};
    readertest::RecordingHandlers handlers;
    RecordingLogSink log;
    platform::win::RecordingNotifier notifier;
    std::optional<testsupport::ScopedEnv> registry;
    std::unique_ptr<XlsDecoder> decoder;
    // These lists are taken once after the reading. Picking out the signal calls anew for a case
    // would copy more than 32000 calls.
    std::vector<std::string> logged;
    _mapSheetErrors errors;
    std::vector<Call> connections;
    std::vector<Call> signalCalls;

    // A problem tied to no row is kept under the sheet "" and row -1. Several problems of one row
    // share one text, joined by line feeds.
    std::string rowError(const std::string& sheet, int row) const
    {
        const auto s = errors.find(sheet);
        if (s == errors.end())
            return std::string("(none)");
        const auto r = s->second.find(row);
        return r == s->second.end() ? std::string("(none)") : r->second;
    }
    // A row that was not handed on gives an empty Call, whose cell() answers "(none)", so a lost
    // row shows up as a failed comparison and not as an exception.
    Call signal(int row) const
    {
        for (const Call& c : signalCalls)
            if (c.row == row)
                return c;
        return Call{};
    }
};

// The name becomes part of the test's name, so it has to be unique and without spaces. The
// sentence in "what" is what a failure shows.
struct ReaderCase {
    const char* name;
    const char* what;
    std::function<void(const ReaderRun&)> check;
};

// GoogleTest finds this through the namespace of its argument; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.what;
}

class XlsDecoderReaderCase : public ::testing::TestWithParam<ReaderCase> {
protected:
    // GoogleTest runs this once before the first case. The class does not derive from
    // WorkbookTest, so it has to close the workbooks and clear the process state itself. One
    // reading is shared because the signals alone are 32764 rows.
    static void SetUpTestSuite()
    {
        platform::excel::application().reset();
        XlsDecoderTest::forgetAll();
        s_run = std::make_unique<ReaderRun>();
        ReaderRun& r = *s_run;
        r.registry.emplace("QOR_REGISTRY", testsupport::samplePath("registry.reg").string());
        Globals::setProgramFolder(testsupport::samplePath("Pellimor"));
        const auto workbook = readertest::makeWorkbook("reader", r.dir, "reader.xlsx");
        {
            // Both scopes end with this block, so messages that come later, from the cases or the
            // teardown, do not mix with those of the reading.
            ScopedLogSink logScope(r.log);
            platform::win::ScopedNotifier notifierScope(r.notifier);
            r.decoder = std::make_unique<XlsDecoder>(&r.breakFlag);
            r.decoder->setRowHandlers(&r.handlers);
            r.decoder->setConfiguration(new qorConfiguration(false, false));
            EXPECT_TRUE(r.decoder->m_bInitialized);
            EXPECT_TRUE(IExcel::openWorkbook(workbook.string(), false));
            r.decoder->readSheets();
            // Hides the columns again before the cases look: one of them expects column 3 of
            // Equipments to be hidden.
            r.decoder->m_range.restoreHiddenColumns();
        }
        r.logged = r.log.texts();
        r.errors = sheetErrors();
        r.connections = r.handlers.of("addConnection");
        r.signalCalls = r.handlers.of("addSignal");
    }
    static void TearDownTestSuite()
    {
        // The decoder goes first, while the vocabulary and the workbook it worked with still
        // exist. Then the state it left in the process is cleared and the workbook is closed.
        s_run.reset();
        XlsDecoderTest::forgetAll();
        platform::excel::application().setCallHook(nullptr);
        platform::excel::application().reset();
    }

    // Static, because GoogleTest makes a new fixture object for each case. The checks get the run
    // as const, so one case does not disturb another.
    static std::unique_ptr<ReaderRun> s_run;
};
std::unique_ptr<ReaderRun> XlsDecoderReaderCase::s_run;

// The checks read the recorded run and do not build on one another, so a case can also be run
// alone. An ASSERT leaves just the lambda it stands in, and that ends the case.
const ReaderCase kReaderCases[] = {
    {"EmptyRowsAndNotUsedRows",
     "Equipments: five empty rows go on, the sixth ends the sheet; a not-used row is not handed on and starts the "
     "count of empty rows again",
     [](const ReaderRun& r) {
         // Between rows 3 and 9 lie five rows, 4 to 8, the longest gap that does not end the
         // sheet. Between 11 and 21 lie nine, which can be passed because a not-used row among
         // them starts the count again.
         EXPECT_EQ(rowsOf(r.connections), (std::vector<int>{3, 9, 11, 21}));
     }},
    {"NullIsNoValueNullLowerCaseIsOne", "\"NULL\" is no value, \"null\" is one",
     [](const ReaderRun& r) {
         // Index 1 is row 9 and index 2 is row 11, by the list in the case above. The recorder
         // answers "(none)" for a cell that was not handed on.
         EXPECT_EQ(r.connections.at(1).cell("#level_u"), "(none)");
         EXPECT_EQ(r.connections.at(2).cell("#equipment_disp_name"), "null");
     }},
    {"HiddenRowsAndColumnsAreRead", "a hidden row and a hidden column are read",
     [](const ReaderRun& r) {
         EXPECT_EQ(r.connections.at(2).cell("#equipment_subst"), "ПС1");
         // These two look at the open workbook and not at the recording: the reading has to leave
         // the column and the row hidden. This is why the workbook stays open until the suite
         // ends.
         EXPECT_TRUE(IExcel::findSheet("Equipments", false).Columns(3).Hidden());
         EXPECT_TRUE(IExcel::findSheet("Equipments", false).Rows(11).Hidden());
     }},
    {"CapitalHeaderBindsItsCode", "a header in capitals binds its code",
     [](const ReaderRun& r) { EXPECT_EQ(r.connections.at(0).cell("#equipment_disp_name"), "Ввод 1"); }},
    {"RepeatedHeaderCodeIsReported",
     "a repeated header code is reported with its column letters; the first column is read",
     [](const ReaderRun& r) {
         EXPECT_TRUE(contains(r.logged, "СИСТЕМНАЯ ОШИБКА!   Столбец с кодом <#equipment_id> уже существует (код есть "
                                        "в: B,  повтор в: AA столбце)."));
         // If the repeat took over the code, this value would come from column AA instead of B.
         EXPECT_EQ(r.connections.at(0).cell("#equipment_id"), "E1");
         EXPECT_EQ(r.connections.at(0).cells.size(), 4u); // "NULL", empty and "null" headers give no cells
     }},
    {"MissingCodeIsAWarning", "a code the header lacks is a warning, in code order",
     [](const ReaderRun& r) {
         EXPECT_TRUE(contains(r.logged, "Внимание!!!   Не найден Столбец с кодом = <#ldevice_suf>."));
     }},
    {"KindTwoColumnsKeepTheirRawText",
     "a kind-2 column keeps its raw text under \"src_\"; a user translation gives the target text",
     [](const ReaderRun& r) {
         // The handler gets both texts: the translated one under the code, and the one typed in
         // the sheet under the same code with "src_" before it. In row 9 the two are the same.
         EXPECT_EQ(r.signal(7).cell("#signal_type"), "BI");
         EXPECT_EQ(r.signal(7).cell("src_#signal_type"), "тс");
         EXPECT_EQ(r.signal(9).cell("#signal_type"), "XX");
         EXPECT_EQ(r.signal(9).cell("src_#signal_type"), "XX");
         EXPECT_EQ(r.signal(7).cell("#signal_name"), "Выключатель");
     }},
    {"RetranslationColumns", "retranslation columns: prefix in capitals, after other text, twice in one header",
     [](const ReaderRun& r) {
         const _mapRetranslations& retr = r.decoder->configuration()->m_retranslations;
         ASSERT_EQ(retr.size(), 4u);
         // The key is the direction's name in small letters, while m_strName keeps the spelling of
         // the header.
         const stRetranslation& north = retr.at("north");
         EXPECT_EQ(north.m_strName, "North");
         EXPECT_EQ(north.m_tagSignCA.column, 6);
         EXPECT_EQ(north.m_tagAperture.column, 11);
         EXPECT_EQ(retr.at("south").m_tagType.column, 12);
         EXPECT_EQ(retr.at("#retr_aperture_b").m_tagType.column, 13);
         // Column 13 serves two directions, as the type column of "#retr_aperture_b" and as the
         // aperture column of "b": a prefix is also recognised inside the text that follows
         // another prefix.
         EXPECT_EQ(retr.at("b").m_tagAperture.column, 13);
         EXPECT_EQ(r.signal(7).cell("#retr_sign_ioa_north"), "100");
         EXPECT_EQ(r.signal(9).cell("#retr_type_south"), "SP");
         EXPECT_TRUE(contains(r.logged, "ОШИБКА!!!   КРИТИЧЕСКАЯ ОШИБКА!!!  Ретрансляция (South):   Не найден Столбец "
                                        "с кодом = <#retr_sign_ca_south>.  (-1)"));
         // Four directions of six columns each make 24. Fifteen missing ones leave nine that were
         // found: six for North, in columns 6 to 11, and one for each of the other three.
         EXPECT_EQ(countContaining(linesOf(r.rowError("", -1)), "Ретрансляция ("), 15);
     }},
    {"RowsPast32767", "rows past 32767 are read with their own numbers",
     [](const ReaderRun& r) {
         // Calling back() on an empty list is undefined, so an empty one has to stop the case
         // here. The first signal row is 7, and rows 7 to 32770 are 32764 rows, so none is lost or
         // doubled around 32768, where a signed 16-bit row number would turn negative.
         ASSERT_FALSE(r.signalCalls.empty());
         EXPECT_EQ(r.signalCalls.size(), 32764u);
         EXPECT_EQ(r.signalCalls.back().row, 32770);
         EXPECT_EQ(r.signalCalls.back().cell("#signal_name"), "С32770");
     }},
    {"MissingSheets", "a missing sheet is reported, a missing Client61850 sheet is not",
     [](const ReaderRun& r) {
         EXPECT_TRUE(contains(r.logged, "Внимание!!!  Лист <Alarms> не найден."));
         EXPECT_EQ(countContaining(r.logged, "Client61850"), 0);
         const auto balloons = r.notifier.balloons();
         EXPECT_TRUE(std::any_of(balloons.begin(), balloons.end(),
                                 [](const auto& b) { return b.title == "Лист не найден" && b.text == "Alarms"; }));
         // The devices are parsed once although the Client61850 sheet is missing, since the
         // Devices sheet can have given rows as well.
         EXPECT_EQ(r.handlers.of("parseWorkbookDevices").size(), 1u);
     }},
    {"UnitSheet", "Unit: the archive node first, a not-used row like any other, sixteen empty rows end the sheet",
     [](const ReaderRun& r) {
         // Row 5 is the archive node and is handed on before row 4; the others follow in sheet
         // order.
         EXPECT_EQ(rowsOf(r.handlers.of("addController")), (std::vector<int>{5, 4, 6, 7}));
         EXPECT_EQ(r.decoder->configuration()->m_prpNodeIds, std::vector<std::string>{"КП1"});
         ASSERT_EQ(r.decoder->configuration()->m_prpPorts.size(), 1u);
         EXPECT_EQ(r.decoder->configuration()->m_prpPorts[0].secondPortOrVlan, "eth1");
     }},
    {"InterfaceSheet",
     "Interface: lines first, then device rows on their lines; rows without controller or line are errors; more "
     "than ten empty rows end it",
     [](const ReaderRun& r) {
         // The calls of the three handlers go into one list, because the order between them
         // matters: lines and devices share the sheet, and a device row needs its line to exist.
         // So the line in row 6 comes before the device in row 5.
         std::vector<std::string> interfaceCalls;
         for (const std::string& t : r.handlers.trace())
             if (t.starts_with("addInterface") || t.starts_with("processDeviceRow") ||
                 t.starts_with("appendTableRecordPlain"))
                 interfaceCalls.push_back(t);
         // Ten empty rows go on, the eleventh ends the sheet (row 35 is not read).
         EXPECT_EQ(interfaceCalls,
                   (std::vector<std::string>{"addInterface:6", "processDeviceRow:5", "processDeviceRow:7",
                                             "appendTableRecordPlain", "processDeviceRow:23"}));
         // This call stands in the trace without a number, because its row carries no sheet row of
         // its own. It follows device row 7, and the recorder adds the table and the controller as
         // the cells in round brackets.
         const Call bqs = r.handlers.of("appendTableRecordPlain").at(0);
         EXPECT_EQ(bqs.cell("(table)"), "RZATrend/Params/1");
         EXPECT_EQ(bqs.cell(special::BufferValue1->name), "0");
         // Rows 8 to 11 fail in different ways: an unknown controller, a port without a line, no
         // port, no node id. The error is kept for the row and the reading goes on, as row 23 is
         // still handed on.
         EXPECT_EQ(r.rowError("Interface", 8), "Не найден контроллер с 'Идентификатором узла'  <КП7>.");
         EXPECT_EQ(r.rowError("Interface", 9), "Не описан 'Порт контроллера' <X5>.");
         EXPECT_EQ(r.rowError("Interface", 10), "Нe задан 'Порт Контроллера'.");
         EXPECT_EQ(r.rowError("Interface", 11), "Не задан 'Идентификатор узла'.");
         EXPECT_EQ(r.rowError("Interface", 12), "(none)");
     }},
    {"DescriptionSheet",
     "Description: an empty network row is two errors; the description is read from row 2 to its 20th empty row",
     [](const ReaderRun& r) {
         // Row 4 lacks both addresses, and the second problem is added after a line feed instead
         // of replacing the first. The row is not in the addSetting list below, which goes from 3
         // to 5.
         EXPECT_EQ(r.rowError("Description", 4),
                   "Не задан 'IP-адрес' Основной подсети.\nНе задан 'IP-адрес' РЕЗЕРВНОЙ подсети.");
         EXPECT_EQ(rowsOf(r.handlers.of("addSetting")), (std::vector<int>{2, 3, 5}));
         EXPECT_EQ(r.handlers.of("addSetting").at(1).cell("#tags_column"), "#subst_name");
     }},
    {"EmailNotifyAndServer61850",
     "EmailNotify ends at its 20th empty row and completes the description; Server61850 at its 5th",
     [](const ReaderRun& r) {
         // The rows between these, such as 11 to 19, do not reach the handler and do not end the
         // sheet either: nine in a row is under the limit of twenty.
         EXPECT_EQ(rowsOf(r.handlers.of("addEmailSettings")), (std::vector<int>{4, 10, 20}));
         EXPECT_EQ(r.handlers.of("readSubstationDescription").size(), 1u);
         EXPECT_EQ(rowsOf(r.handlers.of("addControlBlock")), (std::vector<int>{5, 7}));
     }},
    {"EverySheetIsAnnounced", "every sheet read is announced",
     [](const ReaderRun& r) {
         // Alarms is not in this list, as the workbook lacks that sheet.
         for (const char* sheet :
              {"Description", "Unit", "Devices", "Interface", "Equipments", "EmailNotify", "Server61850", "Signals"})
             EXPECT_TRUE(contains(r.logged, std::string("Страница <") + sheet + "> открыта. Чтение...")) << sheet;
     }},
};

TEST_P(XlsDecoderReaderCase, ReadsTheReaderWorkbook)
{
    // Puts the sentence that describes the case beside a failure, since the assertions inside the
    // lambdas do not name their case.
    SCOPED_TRACE(GetParam().what);
    GetParam().check(*s_run);
}

// Names the cases after ReaderCase::name instead of a number, for example
// ReaderCases/XlsDecoderReaderCase.ReadsTheReaderWorkbook/UnitSheet, so that one can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(ReaderCases, XlsDecoderReaderCase, ::testing::ValuesIn(kReaderCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// The end of the run forgets it all: tag-set columns, sheet codes, the retranslation codes of the run.
TEST_F(XlsDecoderTest, TheEndOfARunForgetsItsColumnsCodesAndRetranslations)
{
    const auto workbook = readertest::makeWorkbook("reader", m_dir, "reader.xlsx");
    auto decoder = read(workbook);
    // This check and the next show that the run did leave something behind; without them the
    // checks after reset would also pass for a run that read nothing.
    ASSERT_FALSE(decoder->configuration()->m_retranslations.empty());
    EXPECT_NE(codes::signals::signal_type->column, -1);
    decoder->reset();
    EXPECT_TRUE(g_mapSheetCodes.empty());
    EXPECT_EQ(codes::equipments::equipment_id->column, -1);
    EXPECT_EQ(codes::signals::signal_type->column, -1);
    // The header of this workbook added its retranslation codes to the tag set of the signals. If
    // they stayed, they would be expected in the next workbook too.
    for (const auto& [code, tag] : *codes::signals::tagSet)
        EXPECT_EQ(code.find("#retr_"), std::string::npos) << code;
    EXPECT_EQ(g_lstCellValues->slotCount(), 0u);
    EXPECT_EQ(decoder->configuration(), nullptr);
}

// Whether the model is destroyed or kept until the process ends (the console face), no one reaches it afterwards.
TEST_F(XlsDecoderTest, AModelLetGoAtTheEndOfARunIsNoLongerTheRunsModel)
{
    const auto workbook = readertest::makeWorkbook("reader", m_dir, "reader.xlsx");
    for (const bool processEnds : {false, true}) {
        // The flag is process-wide and chooses between the two ways a run can end, so it is set
        // before the run and put back after the loop for the tests that follow.
        setProcessEndsWithRun(processEnds);
        auto decoder = read(workbook);
        ASSERT_NE(decoder->configuration(), nullptr);
        // The global pointer is a second way to the model, so reset has to clear it together with
        // the decoder's own.
        EXPECT_EQ(currentConfiguration, decoder->configuration());
        decoder->reset();
        EXPECT_EQ(decoder->configuration(), nullptr) << processEnds;
        EXPECT_EQ(currentConfiguration, nullptr) << processEnds;
        // The recorder lives through both rounds and would otherwise keep the calls and
        // controllers of the run just ended.
        m_handlers.endOfRun();
    }
    setProcessEndsWithRun(false);
}

TEST_F(XlsDecoderTest, TheSampleWorkbookGoesToItsHandlersSheetBySheet)
{
    auto decoder = read(testsupport::samplePath("workbooks/substation.xlsx"));
    const std::vector<std::string> log = logged();
    for (const char* sheet :
         {"Description", "Unit", "Devices", "Client61850", "Interface", "ConfigRoutes", "Equipments", "Alarms",
          "Oscillograms", "Dicts", "Sensors", "EmailNotify", "Server61850", "Signals"})
        EXPECT_TRUE(contains(log, std::string("Страница <") + sheet + "> открыта. Чтение...")) << sheet;
    // The sample has its sheets and columns complete, so a message about something missing, or an
    // error, means that the reading itself went wrong.
    EXPECT_EQ(countContaining(log, "Не найден"), 0);
    EXPECT_EQ(countContaining(log, "ОШИБКА"), 0);
    EXPECT_EQ(errorStatus(), 0);

    // Sheet by sheet, the handlers and the rows they got, in the order they got them. Row 4 of the Description
    // sheet holds only the network settings: the substation description has no cell in it and passes it by.
    const std::vector<std::string> expected = {"checkSubnets:4",
                                               "addSetting:2",
                                               "addSetting:3",
                                               "addSetting:5",
                                               "addSetting:6",
                                               "addSetting:7",
                                               "addSetting:8",
                                               "addSetting:9",
                                               "addSetting:10",
                                               "addSetting:11",
                                               "addController:5",
                                               "addController:4",
                                               "addController:6",
                                               "addController:7",
                                               "addController:8",
                                               "addController:9",
                                               "addController:10",
                                               "addController:11",
                                               "checkArchiveNodes",
                                               "addNodeInterfaces",
                                               "resetWorkbookDevices",
                                               "addWorkbookDeviceRow:6",
                                               "addWorkbookDeviceRow:7",
                                               "addWorkbookDeviceRow:8",
                                               "addWorkbookDeviceRow:6",
                                               "addWorkbookDeviceRow:7",
                                               "parseWorkbookDevices",
                                               "addInterface:6",
                                               "addInterface:14",
                                               "addInterface:16",
                                               "addInterface:18",
                                               "addInterface:19",
                                               "addInterface:22",
                                               "addInterface:24",
                                               "addInterface:25",
                                               "addInterface:27",
                                               "addInterface:29",
                                               "addInterface:31",
                                               "addInterface:33",
                                               "processDeviceRow:5",
                                               "processDeviceRow:7",
                                               "appendTableRecordPlain",
                                               "processDeviceRow:8",
                                               "processDeviceRow:9",
                                               "processDeviceRow:10",
                                               "processDeviceRow:11",
                                               "processDeviceRow:12",
                                               "processDeviceRow:13",
                                               "processDeviceRow:15",
                                               "processDeviceRow:17",
                                               "processDeviceRow:20",
                                               "processDeviceRow:21",
                                               "processDeviceRow:23",
                                               "processDeviceRow:26",
                                               "processDeviceRow:28",
                                               "processDeviceRow:30",
                                               "processDeviceRow:32",
                                               "processDeviceRow:34",
                                               "processDeviceRow:35",
                                               "addConfigRoute:3",
                                               "addConfigRoute:4",
                                               "addConnection:3",
                                               "addConnection:4",
                                               "addConnection:5",
                                               "addAlarm:3",
                                               "addAlarm:4",
                                               "addOscillogramSignal:5",
                                               "addOscillogramSignal:6",
                                               "addDictionary:3",
                                               "clearSensorTables",
                                               "addSensorTableRow:3",
                                               "addSensorTableRow:4",
                                               "addSensorTableRow:5",
                                               "addEmailSettings:4",
                                               "addEmailSettings:5",
                                               "addEmailSettings:6",
                                               "addEmailSettings:7",
                                               "addEmailSettings:8",
                                               "addEmailSettings:9",
                                               "addEmailSettings:10",
                                               "addEmailSettings:11",
                                               "addEmailSettings:12",
                                               "addEmailSettings:13",
                                               "addEmailSettings:14",
                                               "addEmailSettings:15",
                                               "addEmailSettings:16",
                                               "addEmailSettings:17",
                                               "addEmailSettings:18",
                                               "addEmailSettings:19",
                                               "addEmailSettings:20",
                                               "addEmailSettings:21",
                                               "addEmailSettings:22",
                                               "readSubstationDescription",
                                               "addControlBlock:5",
                                               "addSignal:7",
                                               "addSignal:8",
                                               "addSignal:9",
                                               "addSignal:11",
                                               "addSignal:12",
                                               "addSignal:13",
                                               "addSignal:14",
                                               "addSignal:15",
                                               "addSignal:16",
                                               "addSignal:17",
                                               "addSignal:18",
                                               "addSignal:19",
                                               "addSignal:20",
                                               "addSignal:21",
                                               "addSignal:22",
                                               "addSignal:23",
                                               "addSignal:24",
                                               "addSignal:25",
                                               "addSignal:26",
                                               "addSignal:27",
                                               "addSignal:28",
                                               "addSignal:29",
                                               "addSignal:30",
                                               "addSignal:31",
                                               "addSignal:32"};
    // The full trace is compared, so a lost, extra or moved call fails the test. Unit hands on row
    // 5 before row 4, as the archive node goes first. Rows 6 and 7 of addWorkbookDeviceRow come
    // twice, from Devices and then from Client61850, which makes index 3 below the first
    // Client61850 row. Interface is read in two passes, the lines in rows 6 to 33 and then the
    // devices from row 5 on.
    EXPECT_EQ(m_handlers.trace(), expected);

    // The Client61850 rows carry the protocol of a workbook device; the signal types are translated; the one
    // retranslation direction has its six columns.
    EXPECT_EQ(m_handlers.of("addWorkbookDeviceRow").at(3).cell("#device_protocol"), "61850");
    EXPECT_EQ(m_handlers.of("addSignal").at(1).cell("#signal_type"), "AI");
    // Small letters are used for the key in Cyrillic too, while the name keeps its capitals.
    const stRetranslation& direction = decoder->configuration()->m_retranslations.at("цус");
    EXPECT_EQ(direction.m_strName, "ЦУС");
    // A tag that found no column has -1, so a number above 0 means that it was bound.
    for (std::size_t family = 0; family < retrfamily::prefixes.size(); ++family)
        EXPECT_GT(direction.familyTag(family).column, 0) << family;
}

TEST_F(XlsDecoderTest, FirstRunLoadsDescriptionsReadsTheInstallFolderFillsTheTagSetsAndBindsFields)
{
    // Empties the controller tag sets, so that finding them filled below is the work of this
    // constructor.
    controllerTagSetsExit();
    auto decoder = makeDecoder();
    EXPECT_TRUE(decoder->m_bInitialized);
    EXPECT_TRUE(controllerTagSetsFilled());
    EXPECT_TRUE(decoderProcessState().firstRunDone);
    EXPECT_EQ(decoderProcessState().installFolder, (testsupport::samplePath("Pellimor")).string());
    ASSERT_FALSE(decoder->m_strWorkFolder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(decoder->m_strWorkFolder));
    // The field binding found every component and table it binds: nothing logged, no problem in the status.
    EXPECT_EQ(logged(), std::vector<std::string>{});
    EXPECT_EQ(errorStatus(), 0);
    EXPECT_TRUE(m_notifier.boxes().empty());
    // No sheet has been read yet, so there are no codes of a current sheet.
    EXPECT_EQ(currentSheetCodes().size(), 0u);
    EXPECT_TRUE(translateTables().contains("signaltypes"));
}

TEST_F(XlsDecoderTest, FieldBindingTakesTheAlternativeOfTheRecordedVersionAndFixedValues)
{
    ASSERT_TRUE(makeDecoder()->m_bInitialized);
    const _mapContrTasks& tasks = cfgEncoder::taskDescriptions();
    // Looks a field up by component, table and name and gives null when one of the three is
    // missing, so that a test can also state that nothing was bound. The pointer leads into the
    // process-wide descriptions, and the field is looked up again after another run.
    const auto field = [&](const TaskTable& table, const std::string& name) -> const stTableField* {
        const auto task = tasks.find(table.component);
        if (task == tasks.end())
            return nullptr;
        const auto t = task->second.tables.find(table.table);
        if (t == task->second.tables.end())
            return nullptr;
        const auto f = t->second.fields.find(name);
        return f == t->second.fields.end() ? nullptr : &f->second;
    };
    // system.xml records version 2 for TolvaneReserve: ConfigIPv4 gets its interface name, ConfigIP nothing.
    ASSERT_EQ(cfgEncoder::getTaskVersion("TolvaneReserve"), 2);
    const stTableField* name = field(tables::TolvaneReserve_ConfigIPv4, "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->tag.name, special::EthName->name);
    EXPECT_EQ(field(tables::TolvaneReserve_ConfigIP, "isVLAN"), nullptr);

    // A field with a fixed value has the empty tag, as no cell supplies it, and the value stands
    // in fixedValue. Its type counts: ProcDin holds the text "true", while TypeArc below holds the
    // number 1.
    const stTableField* procDin = field(tables::BUS_driver_LusoConfig, "ProcDin");
    ASSERT_NE(procDin, nullptr);
    EXPECT_EQ(procDin->tag.name, special::EmptyTag->name);
    EXPECT_TRUE(procDin->hasFixedValue);
    EXPECT_EQ(procDin->fixedValue, platform::text::Variant("true"));
    const stTableField* typeArc = field(tables::TessalyTCP_IP_cfgPeriod, "TypeArc");
    ASSERT_NE(typeArc, nullptr);
    EXPECT_EQ(typeArc->tag.name, special::EmptyTag->name);
    EXPECT_EQ(typeArc->fixedValue, platform::text::Variant(1));
    // Bound without a dictionary where the table says so.
    const stTableField* state = field(tables::MODBUS_M_DeviceCONFIG, "DiscretState");
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->useDictionary);
    EXPECT_EQ(state->tag.name, special::link_discret->name);

    // A second run binds the same fields again: nothing doubles, nothing is logged.
    ASSERT_TRUE(makeDecoder()->m_bInitialized);
    EXPECT_EQ(field(tables::TolvaneReserve_ConfigIPv4, "Name")->tag.name, special::EthName->name);
    EXPECT_EQ(logged(), std::vector<std::string>{});
}

TEST_F(XlsDecoderTest, AChangedUserFileIsLoadedAgainByTheNextRun)
{
    const auto settings = useSettingsCopy();
    // This run loads the copied user.xml and gives the state to compare with. The decoder is a
    // temporary, gone at the end of the statement, but the loaded tables stay because they belong
    // to the process.
    ASSERT_TRUE(makeDecoder()->m_bInitialized);
    EXPECT_FALSE(translateTables().contains("new"));
    testsupport::writeFile(settings / "user.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT><SheetCodes/>"
                                                  "<TranslateTables><Table id=\"New\"><Translate value=\"a\" to=\"b\"/>"
                                                  "</Table></TranslateTables><ComponentsList/></ROOT>\n");
    ASSERT_TRUE(makeDecoder()->m_bInitialized);
    // The new file has a single table, which replaces the old ones instead of joining them, so
    // "signaltypes" is gone. The id "New" is found under "new".
    EXPECT_TRUE(translateTables().contains("new"));
    EXPECT_FALSE(translateTables().contains("signaltypes"));
}

// A sheet's columns and their translation tables are worked out once for its rows; tables loaded again while the
// rows are read translate the rows read after that.
TEST_F(XlsDecoderTest, TranslationsLoadedAgainWhileASheetIsReadTranslateTheRowsReadAfterwards)
{
    const auto settings = useSettingsCopy();
    int signalRows = 0;
    // The recorder calls this after it has stored the call, so the first signal row keeps the old
    // translation. The counter goes up for addSignal alone, because || stops at its first true
    // part, and the file is written on the first such call.
    m_handlers.onCall = [&](const std::string& handler) {
        if (handler != "addSignal" || ++signalRows != 1)
            return;
        testsupport::writeFile(settings / "user.xml",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT><SheetCodes><Sheet name=\"Signals\">"
                               "<Translate code=\"#signal_type\" by_table=\"SignalTypes\"/></Sheet></SheetCodes>"
                               "<TranslateTables><Table id=\"SignalTypes\"><Translate value=\"ТС\" to=\"DI\"/>"
                               "</Table></TranslateTables><ComponentsList/></ROOT>\n");
        // Loads the tables in the middle of the sheet, while the decoder still works with what it
        // prepared from the old ones.
        ASSERT_TRUE(loadUserTranslations());
    };
    auto decoder = read(testsupport::samplePath("workbooks/substation.xlsx"));
    const std::vector<Call> signals = m_handlers.of("addSignal");
    ASSERT_GT(signals.size(), 1u);
    std::map<std::string, int> typesAfter;
    // Starts at 1, past the row that was translated before the new tables came.
    for (std::size_t i = 1; i < signals.size(); ++i)
        ++typesAfter[signals[i].cell("#signal_type")];
    EXPECT_GT(typesAfter["DI"], 0);
    EXPECT_EQ(typesAfter.count("BI"), 0u); // "ТС" no longer becomes "BI"
    EXPECT_GT(typesAfter["ТИ"], 0);        // and "ТИ" is no longer translated at all
    decoder->reset();
}

TEST_F(XlsDecoderTest, ADescriptionFileThatFailedToLoadIsTriedAgainByEveryRunUntilItLoads)
{
    const auto settings = useSettingsCopy();
    const std::string good = testsupport::readFile(settings / "user.xml");
    // The XML breaks off after two start tags, so it cannot be parsed.
    testsupport::writeFile(settings / "user.xml", "<ROOT><SheetCodes>");
    EXPECT_FALSE(makeDecoder()->m_bInitialized);
    ASSERT_EQ(m_notifier.boxes().size(), 1u);
    EXPECT_TRUE(m_notifier.boxes()[0].text.starts_with("Некорректный файл:  \"")) << m_notifier.boxes()[0].text;
    EXPECT_EQ(m_notifier.boxes()[0].title, "Ошибка загрузки");

    // Nothing changed on disk: the next run still tries, and says again why it cannot go on.
    EXPECT_FALSE(makeDecoder()->m_bInitialized);
    // A second box, although the file is the same: a failed load must not count as done just
    // because the file has not changed since.
    EXPECT_EQ(m_notifier.boxes().size(), 2u);

    testsupport::writeFile(settings / "user.xml", good);
    // The restored file loads within the same process, and no further box appears.
    EXPECT_TRUE(makeDecoder()->m_bInitialized);
    EXPECT_EQ(m_notifier.boxes().size(), 2u);
}

TEST_F(XlsDecoderTest, AFirstRunStepThatDidNotCompleteIsDoneByTheNextRun)
{
    // After this run the descriptions are loaded and unchanged on disk, so the next run has to go
    // by the missing step and not by a changed file.
    ASSERT_TRUE(makeDecoder()->m_bInitialized);
    // As a fill of the controller tag sets that failed leaves it: descriptions loaded, first-run step not done.
    decoderProcessState().firstRunDone = false;
    controllerTagSetsExit();
    EXPECT_TRUE(makeDecoder()->m_bInitialized);
    EXPECT_TRUE(controllerTagSetsFilled());
    // The exact count would also catch a refill that stopped halfway.
    EXPECT_EQ(g_nodeDetailTags.size(), 20u);
}

TEST_F(XlsDecoderTest, TheNextRunExpectsNoneOfTheRetranslationColumnsOfTheLastOne)
{
    const auto workbook = readertest::makeWorkbook("reader", m_dir, "reader.xlsx");
    // The header of this workbook adds codes for its directions, north and south among them. If
    // reset did not take them out, the second workbook, which has neither, would give messages
    // about missing columns.
    read(workbook)->reset();
    m_handlers.endOfRun();
    auto second = read(testsupport::samplePath("workbooks/substation.xlsx"));
    EXPECT_EQ(countContaining(logged(), "north"), 0);
    EXPECT_EQ(countContaining(logged(), "south"), 0);
    EXPECT_EQ(countContaining(logged(), "Не найден Столбец"), 0);
    second->reset();
}

TEST_F(XlsDecoderTest, HiddenColumnsAreHiddenAgainWhenAHandlerFails)
{
    const auto workbook = readertest::makeWorkbook("reader", m_dir, "reader.xlsx");
    auto decoder = makeDecoder();
    // This test does not use read(), which hides the columns again itself. The local recorder
    // takes the place of m_handlers and throws before it records the call, so the exception leaves
    // readSheets with the sheet half read.
    readertest::RecordingHandlers handlers;
    handlers.failOn = "addConnection";
    decoder->setRowHandlers(&handlers);
    ASSERT_TRUE(IExcel::openWorkbook(workbook.string(), false));
    EXPECT_THROW(decoder->readSheets(), std::runtime_error);
    EXPECT_FALSE(IExcel::findSheet("Equipments", false).Columns(3).Hidden()); // shown for reading
    // Here reset has to finish what the exception cut short, so that a failed run also leaves the
    // workbook's columns as they were.
    decoder->reset();
    EXPECT_TRUE(IExcel::findSheet("Equipments", false).Columns(3).Hidden());
}

TEST_F(XlsDecoderTest, ABreakEndsTheReadingAfterTheRowInHand)
{
    const auto workbook = readertest::makeWorkbook("reader", m_dir, "reader.xlsx");
    // The flag is set from inside the handler, while row 3 of Equipments is being handed on; the
    // decoder sees it through the pointer it was given.
    m_handlers.onCall = [&](const std::string& handler) {
        if (handler == "addConnection")
            m_break = 1;
    };
    auto decoder = read(workbook);
    // Row 3 is completed, and row 9, the next one handed on in a full reading, is not reached.
    // EmailNotify and Signals come later and give no rows, and the description is not completed
    // either.
    EXPECT_EQ(rowsOf(m_handlers.of("addConnection")), std::vector<int>{3});
    EXPECT_TRUE(m_handlers.of("addEmailSettings").empty());
    EXPECT_TRUE(m_handlers.of("addSignal").empty());
    EXPECT_TRUE(m_handlers.of("readSubstationDescription").empty());
    decoder->reset();
}

TEST(ColumnLetters, AreBijectiveBase26OverAToZ)
{
    // There is no digit for zero, so Z is followed by AA: 27 is 1*26 + 1. 702 is 26*26 + 26, which
    // is ZZ, and 703 needs a third letter. 16384 is 24*676 + 6*26 + 4, which gives X, F and D, the
    // last column of an Excel sheet.
    const std::vector<std::pair<unsigned, std::string>> cases = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"},
    };
    for (const auto& [column, letters] : cases)
        EXPECT_EQ(columnLetters(column), letters) << column;
}

} // namespace
} // namespace pellimor
