#include "app/Application.h"
#include "app/CommandPath.h"
#include "app/RunTray.h"
#include "app/ShellMessages.h"
#include "app/TAboutForm.h"
#include "app/TMainForm.h"
#include "kernel/Cfgbuginspector.h"
#include "kernel/Version.h"

#include "QtTestApp.h"
#include "ScriptedDecoder.h"
#include "TestSupport.h"

#include "platform/text/Text.h"
#include "platform/win/Notifier.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "platform/win/Folders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

using pellimor::TMainForm;
using platform::win::BalloonKind;

namespace {

// A main window over a scripted decoder, with "Dirs.txt" in a scratch folder and the shell opener recorded.
struct WindowBench {
    testsupport::TempDir dir;
    testsupport::EnvOverrides env;
    shelltest::DecoderMaker maker;
    std::vector<std::string> opened;
    std::optional<std::string> folderChoice;
    std::optional<std::string> fileChoice;
    std::string archive;
    // The program's own file and folder dialogs instead of the scripted choices.
    bool realDialogs = false;

    WindowBench()
    {
        // Windows, the instance mutex and "Dirs.txt" of this test stay in a private runtime folder of its own.
        env.set("XDG_RUNTIME_DIR", dir.path().string());
        testsupport::qtApp();
        // The application as the entry sets it up, so that the windows are seen as the program shows them.
        pellimor::setUpApplication();
    }

    std::string dirsFile() const { return (dir.path() / "Dirs.txt").string(); }

    std::unique_ptr<TMainForm> make(const std::string& commandLine = "")
    {
        pellimor::s_commandPath.assign(commandLine);
        pellimor::MainFormSetup setup;
        setup.dirsFile = dirsFile();
        setup.run.makeDecoder = maker.factory();
        setup.run.timing.closeAttempts = 1;
        setup.run.timing.closeStep = std::chrono::milliseconds(10);
        setup.openInShell = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        if (!realDialogs) {
            setup.chooseFolder = [this](const std::string&) { return folderChoice; };
            setup.chooseFile = [this](const std::string&) { return fileChoice; };
        }
        setup.archiveFolder = [this](const std::string&) { return archive; };
        return std::make_unique<TMainForm>(std::move(setup));
    }
};

template <typename T> T* control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The title the windowing system is given for a window: the platforms that show titles (X11, Wayland) hand the
// window's title to Qt's composer, which appends the application's display name when one is set. The offscreen
// platform keeps no title of its own, so the composer is called here as those platforms call it.
std::string platformTitle(QWidget& widget)
{
    using Compose = QString (*)(const QString& title, const QString& separator);
    static const auto compose =
        reinterpret_cast<Compose>(::dlsym(RTLD_DEFAULT, "_ZN15QPlatformWindow17formatWindowTitleERK7QStringS2_"));
    if (compose == nullptr || widget.windowHandle() == nullptr)
        return "<no title composer or no platform window>";
    return compose(widget.windowHandle()->title(), QString::fromUtf8(" \u2014 ")).toStdString();
}

// Runs `open`, which opens modal windows one after another, closes each as it appears and gives the title of each:
// as the windowing system gets it, and as the window itself holds it.
struct ModalTitle {
    std::string shown;
    std::string own;
};
std::vector<ModalTitle> modalTitles(const std::function<void()>& open)
{
    std::vector<ModalTitle> titles;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&titles] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        titles.push_back({platformTitle(*dialog), dialog->windowTitle().toStdString()});
        dialog->reject();
    });
    poll.start(5);
    open();
    return titles;
}

QString lineText(QWidget& window, const char* name)
{
    return control<QLineEdit>(window, name)->text();
}

std::vector<std::string> memoTexts(QWidget& window)
{
    std::vector<std::string> texts;
    const QStringList lines = control<QPlainTextEdit>(window, "LogMemo")->toPlainText().split('\n');
    for (const QString& line : lines) {
        const std::string text = line.toStdString();
        const auto gap = text.find("  ");
        texts.push_back(gap == std::string::npos ? text : text.substr(gap + 2));
    }
    return texts;
}

bool memoHas(QWidget& window, const std::string& text)
{
    for (const std::string& t : memoTexts(window)) {
        if (t == text)
            return true;
    }
    return false;
}

// What a user does with each captioned control, through the control itself (a click on the button, a mouse press on
// the label), and what the window then does; the caption and hint are the texts the user reads before acting.
struct ControlUse {
    const char* name;
    const char* caption;
    const char* hint;
    std::function<void(WindowBench&, TMainForm&, QWidget&)> use;
};

void press(QWidget& label, bool ctrl)
{
    const QPointF at(1, 1);
    QMouseEvent down(QEvent::MouseButtonPress, at, label.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, label.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(&label, &up);
}

void click(QWidget& button)
{
    static_cast<QAbstractButton&>(button).click();
}

// Starts a run with the button and waits for it to end.
void runWith(TMainForm& window, QWidget& button)
{
    control<QLineEdit>(window, "editFilePath")->setText("/data/a.xlsx");
    click(button);
    window.worker().join();
    window.flushPending();
}

const ControlUse kControlUses[] = {
    {"Label1",
     "Файл для считывания:", "Нажатие - открытие данной папки. Нажатие + Ctrl  = открытие указанного xls-файла.",
     [](WindowBench& bench, TMainForm& window, QWidget& label) {
         const auto workbook = bench.dir / "ПС.xlsx";
         testsupport::writeFile(workbook, "x");
         control<QLineEdit>(window, "editFilePath")->setText(QString::fromStdString(workbook.string()));
         press(label, false);
         press(label, true);
         EXPECT_EQ(bench.opened, (std::vector<std::string>{bench.dir.path().string(), workbook.string()}));
     }},
    {"Label2", "Папка проекта:", "Нажатие - открытие данной папки.",
     [](WindowBench& bench, TMainForm& window, QWidget& label) {
         control<QLineEdit>(window, "editProjectDir")->setText(QString::fromStdString(bench.dir.path().string()));
         press(label, false);
         EXPECT_EQ(bench.opened, std::vector<std::string>{bench.dir.path().string()});
     }},
    {"Label3", "Настройка для ОРС-модели:", "Нажатие - открытие данной папки. Нажатие + Ctrl  = открытие папки Архива.",
     [](WindowBench& bench, TMainForm& window, QWidget& label) {
         const auto archive = bench.dir / "Архив";
         std::filesystem::create_directories(archive);
         bench.archive = archive.string();
         control<QLineEdit>(window, "editTemplateDir")->setText(QString::fromStdString(bench.dir.path().string()));
         press(label, false);
         press(label, true);
         EXPECT_EQ(bench.opened, (std::vector<std::string>{bench.dir.path().string(), archive.string()}));
     }},
    {"Label4", "Проект АРМ'а:", "Нажатие - открытие данной папки.",
     [](WindowBench& bench, TMainForm& window, QWidget& label) {
         control<QLineEdit>(window, "editArmProject")->setText(QString::fromStdString(bench.dir.path().string()));
         press(label, false);
         EXPECT_EQ(bench.opened, std::vector<std::string>{bench.dir.path().string()});
     }},
    {"btnConvert", "Построить", "Компиляция XLS-файла",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         runWith(window, button);
         EXPECT_EQ(window.mode(), pellimor::ModeBuild);
         EXPECT_TRUE(bench.maker.journal.has("openWorkbook"));
         EXPECT_FALSE(bench.maker.journal.has("createModel(1,0)"));
     }},
    {"btnCheckForErrors", "Проверить описание", "Проверить файл описания",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         runWith(window, button);
         EXPECT_EQ(window.mode(), pellimor::ModeCheck);
         EXPECT_TRUE(bench.maker.journal.has("createModel(1,0)"));
         EXPECT_EQ(memoTexts(window).back(), "Проверка файла завершена.");
     }},
    {"btnBreak", "Прервать", "Прервать обработку файла",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         EXPECT_FALSE(button.isEnabled()); // nothing to break while idle
         bench.maker.script.readSheets = shelltest::readUntilBreak;
         control<QLineEdit>(window, "editFilePath")->setText("/data/a.xlsx");
         click(*control<QPushButton>(window, "btnCheckForErrors"));
         ASSERT_TRUE(testsupport::waitUntil([&] { return bench.maker.journal.has("readSheets"); }));
         ASSERT_TRUE(testsupport::waitUntil([&] { return button.isEnabled(); }));
         click(button);
         EXPECT_FALSE(window.worker().stillActive());
         window.flushPending();
         EXPECT_TRUE(memoHas(window, "Обработка файла оставновлена."));
     }},
    {"btnExit", "Выход", "Выход из программы",
     [](WindowBench&, TMainForm&, QWidget& button) {
         // A click ends the application's event loop; here only that it is offered while idle.
         EXPECT_TRUE(button.isEnabled());
     }},
    {"btnGenerate61850", "Генерировать  *.CID / 61850.dpc", "Генерировать  *.CID",
     [](WindowBench&, TMainForm&, QWidget& button) {
         EXPECT_TRUE(button.isHidden()); // the generate mode is not offered
     }},
    {"btnOpenFile", "...", "Выбор XLS-файла для компиляции.",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         bench.fileChoice = "/data/Выбранная ПС.xlsx";
         click(button);
         EXPECT_EQ(lineText(window, "editFilePath").toStdString(), "/data/Выбранная ПС.xlsx");
     }},
    {"btnOpenProjectDir", "...", "Выбор папки, в которой будет создан Проект.",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         bench.folderChoice = "/data/Проект 2";
         click(button);
         EXPECT_EQ(lineText(window, "editProjectDir").toStdString(), "/data/Проект 2");
     }},
    {"btnOpenTemplateDir", "...", "Выбор папки, в которой находится Шаблон проекта.",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         bench.folderChoice = "/data/Шаблон";
         click(button);
         EXPECT_EQ(lineText(window, "editTemplateDir").toStdString(), "/data/Шаблон");
     }},
    {"btnArmProject", "...", "Выбор папки, в которой находится Шаблон проекта.",
     [](WindowBench& bench, TMainForm& window, QWidget& button) {
         std::filesystem::create_directories(bench.dir / "АРМ" / "SVG");
         bench.folderChoice = (bench.dir / "АРМ").string();
         click(button);
         EXPECT_EQ(lineText(window, "editArmProject").toStdString(), (bench.dir / "АРМ").string());
     }},
};

void PrintTo(const ControlUse& use, std::ostream* out)
{
    *out << use.name;
}

class MainFormControl : public ::testing::TestWithParam<ControlUse> {};

TEST_P(MainFormControl, DoesWhatItsCaptionAndHintSay)
{
    const ControlUse& c = GetParam();
    WindowBench bench;
    auto window = bench.make();
    QWidget* widget = control<QWidget>(*window, c.name);
    ASSERT_NE(widget, nullptr);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_TRUE(label->font().underline()); // a label that acts looks like a link
    } else {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.caption);
        if (qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
        }
    }
    EXPECT_EQ(widget->toolTip(), c.hint);
    c.use(bench, *window, *widget);
}

INSTANTIATE_TEST_SUITE_P(EveryCaptionedControl, MainFormControl, ::testing::ValuesIn(kControlUses),
                         [](const ::testing::TestParamInfo<ControlUse>& info) { return std::string(info.param.name); });

} // namespace

TEST(MainForm, AtStartTheWindowIsIdleWithItsDesignTexts)
{
    WindowBench bench;
    auto window = bench.make();
    EXPECT_EQ(window->windowTitle(), "Пеллимор");
    EXPECT_EQ(window->minimumSize(), QSize(600, 336));

    // Without "Dirs.txt" the edits keep their design texts.
    EXPECT_EQ(lineText(*window, "editFilePath"), "C:\\Program Files\\QOR\\Pellimor\\Новая ПС.xls");
    // The project folder lies in the user's data folder, never a drive path relative to the program's folder.
    EXPECT_EQ(lineText(*window, "editProjectDir"),
              QString::fromStdString((platform::win::userDataFolder() / "Pellimor" / "Проект").string()));
    EXPECT_EQ(lineText(*window, "editTemplateDir"), "");

    // Idle: every run control on but the break; the generate mode is not offered.
    EXPECT_TRUE(control<QPushButton>(*window, "btnConvert")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*window, "btnBreak")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*window, "btnGenerate61850")->isHidden());
    EXPECT_EQ(control<QGroupBox>(*window, "gboxLog")->title(), "Лог");
    EXPECT_EQ(control<QLabel>(*window, "JvQorLogo")->toolTip(), "О программе");
    EXPECT_TRUE(window->trayIcon()->isVisible());
}

// The tray icon's menu: "Показать" brings the hidden window back, "Прервать" ends a run; "Закрыть" ends the
// application's event loop and is not triggered here.
TEST(MainForm, TheTrayMenuShowsTheWindowAndBreaksTheRun)
{
    WindowBench bench;
    bench.maker.script.readSheets = shelltest::readUntilBreak;
    auto window = bench.make();
    QMenu* menu = control<QMenu>(*window, "PopupMenu1");
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text());
    ASSERT_EQ(texts, (QStringList{"Показать", "-", "Прервать", "-", "Закрыть"}));

    window->hide();
    menu->actions()[0]->trigger();
    EXPECT_FALSE(window->isHidden());

    control<QLineEdit>(*window, "editFilePath")->setText("/data/a.xlsx");
    window->CheckForErrorsMode();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bench.maker.journal.has("readSheets"); }));
    menu->actions()[2]->trigger();
    EXPECT_FALSE(window->worker().stillActive());
    window->flushPending();
    EXPECT_TRUE(memoHas(*window, "Обработка файла оставновлена."));
}

TEST(MainForm, DirsFileFillsTheEditsAndIsWrittenWhenTheWindowGoes)
{
    WindowBench bench;
    // Two lines in the ANSI code page: the last two edits become empty.
    testsupport::writeFile(bench.dirsFile(), platform::text::toCp1251("/home/eng/ПС 110.xlsx\r\n/home/eng/Проект\r\n"));
    {
        auto window = bench.make();
        EXPECT_EQ(lineText(*window, "editFilePath"), "/home/eng/ПС 110.xlsx");
        EXPECT_EQ(lineText(*window, "editProjectDir"), "/home/eng/Проект");
        EXPECT_EQ(lineText(*window, "editTemplateDir"), "");
        EXPECT_EQ(lineText(*window, "editArmProject"), "");
        control<QLineEdit>(*window, "editTemplateDir")->setText("/home/eng/ОРС");
        control<QLineEdit>(*window, "editArmProject")->setText("/home/eng/АРМ");
    }
    EXPECT_EQ(
        testsupport::readFile(bench.dirsFile()),
        platform::text::toCp1251("/home/eng/ПС 110.xlsx\r\n/home/eng/Проект\r\n/home/eng/ОРС\r\n/home/eng/АРМ\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(bench.dirsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MainForm, TheCommandLineDecidesEditModeAndRun)
{
    struct Case {
        std::string line;
        std::string edit; // "" keeps the design text
        int mode;
        bool runs;
    };
    const Case cases[] = {
        {"", "", pellimor::ModeBuild, false},
        {"/data/ПС.xlsx -errors_only", "/data/ПС.xlsx", pellimor::ModeCheck, true},
        {"\"/data/a b.xlsx\" -errors_only", "/data/a b.xlsx", pellimor::ModeCheck, true},
        {"/data/a.xlsx -open_cfg", "/data/a.xlsx", pellimor::ModeBuild, false},
        {"-sync-svg", "", pellimor::ModeBuild, false},
        {"/data/a.xlsx", "/data/a.xlsx", pellimor::ModeBuild, true},
    };
    for (const Case& c : cases) {
        WindowBench bench;
        auto window = bench.make(c.line);
        window->worker().join();
        window->flushPending();
        const std::string expected = c.edit.empty() ? "C:\\Program Files\\QOR\\Pellimor\\Новая ПС.xls" : c.edit;
        EXPECT_EQ(lineText(*window, "editFilePath").toStdString(), expected) << c.line;
        EXPECT_EQ(window->mode(), c.mode) << c.line;
        EXPECT_EQ(bench.maker.journal.has("openWorkbook"), c.runs) << c.line;
        if (c.runs) {
            EXPECT_EQ(bench.maker.journal.has("createModel(1,0)"), c.mode == pellimor::ModeCheck) << c.line;
        }
    }
}

TEST(MainForm, ALongCommandLineIsTakenWhole)
{
    // Longer than a Windows path: cut anywhere it would name another file or lose its "-errors_only".
    WindowBench bench;
    const std::string path = "/data/" + std::string(250, 'x') + "/Zürich-łódź.xlsx";
    auto window = bench.make(path + " -errors_only");
    window->worker().join();
    window->flushPending();
    EXPECT_EQ(lineText(*window, "editFilePath").toStdString(), path);
    EXPECT_EQ(window->mode(), pellimor::ModeCheck);
    EXPECT_TRUE(bench.maker.journal.has("openWorkbook(" + path + ")"));
}

TEST(MainForm, ASecondRequestDuringARunIsRefusedAndTheBreakEndsTheRun)
{
    WindowBench bench;
    bench.maker.script.readSheets = shelltest::readUntilBreak;
    auto window = bench.make("/data/first.xlsx -errors_only");
    ASSERT_TRUE(testsupport::waitUntil([&] { return bench.maker.journal.has("readSheets"); }));
    testsupport::waitUntil([&] { return !control<QPushButton>(*window, "btnConvert")->isEnabled(); });
    EXPECT_TRUE(control<QPushButton>(*window, "btnBreak")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*window, "btnExit")->isEnabled());

    // A hand-off or a command line during the run.
    pellimor::s_commandPath.assign("/data/second.xlsx");
    window->processCommandPath();
    EXPECT_EQ(lineText(*window, "editFilePath"), "/data/first.xlsx");
    EXPECT_TRUE(memoHas(*window, "Внимание!!!  Поступил запрос на обработку файла = </data/second.xlsx>. Приложение "
                                 "занято, ждите. Запрос отклонен."));
    EXPECT_EQ(window->trayIcon()->balloonTitle(), "Приложение занято");
    EXPECT_EQ(window->trayIcon()->balloonHint(), "Обработка уже идет. Ждите...");
    EXPECT_EQ(window->trayIcon()->balloonFlags(), BalloonKind::Warning);

    const auto started = std::chrono::steady_clock::now();
    window->btnBreakClick();
    EXPECT_FALSE(window->worker().stillActive());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    window->flushPending();
    EXPECT_TRUE(memoHas(*window, "Обработка файла оставновлена."));
    EXPECT_EQ(window->trayIcon()->balloonTitle(), "Обработка файла оставновлена");
    EXPECT_EQ(window->trayIcon()->balloonHint(), "Процесс прерван");
    EXPECT_TRUE(control<QPushButton>(*window, "btnConvert")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*window, "btnBreak")->isEnabled());
    // The break's balloon came through the run's balloons, so the icon animates until the next run ends.
    EXPECT_TRUE(window->trayIcon()->animate());
}

TEST(MainForm, UpdatesFromTheWorkerReachTheWindowInTheOrderTheRunIssuesThem)
{
    WindowBench bench;
    constexpr int kLines = 2000;
    bench.maker.script.readSheets = [](const pellimor::BreakFlag&, int&) {
        for (int i = 0; i < kLines; ++i)
            pellimor::logMessage("строка " + std::to_string(i));
        pellimor::showTrayBalloon("после строк", "все строки выше", BalloonKind::Info);
        pellimor::logMessage("после шара");
    };
    auto window = bench.make();
    // For every balloon, the last log line the user could see when it appeared.
    std::vector<std::pair<std::string, std::string>> seen;
    QObject::connect(window->trayIcon(), &pellimor::TrayIcon::balloonShown, [&] {
        const auto texts = memoTexts(*window);
        seen.emplace_back(window->trayIcon()->balloonTitle().toStdString(), texts.empty() ? "" : texts.back());
    });
    control<QLineEdit>(*window, "editFilePath")->setText("/data/a.xlsx");
    window->CheckForErrorsMode();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->worker().stillActive(); }));
    window->flushPending();

    auto at = [&](const std::string& title) {
        for (const auto& [t, line] : seen) {
            if (t == title)
                return line;
        }
        return std::string("<no balloon>");
    };
    EXPECT_EQ(at("Открываем XLS-файл"), ""); // before "Идет открытие файла, ждите..." is logged
    EXPECT_EQ(at("после строк"), "строка " + std::to_string(kLines - 1));
    EXPECT_EQ(at("Проверка завершена"), "Завершающая обработка считанных данных...");
    const auto texts = memoTexts(*window);
    EXPECT_EQ(texts.back(), "Проверка файла завершена.");
}

TEST(MainForm, ClosingHidesTheWindowAndSaysSoInTheTray)
{
    WindowBench bench;
    auto window = bench.make();
    window->show();
    window->close();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->trayIcon()->balloonTitle(), "'Пеллимор' работает");
    EXPECT_EQ(window->trayIcon()->balloonHint(), "Программа переведена в фоновый режим работы");
    EXPECT_EQ(window->trayIcon()->balloonFlags(), BalloonKind::Info);
    EXPECT_EQ(window->trayIcon()->balloonTimeout(), 10000);
    window->ShowMainWindow();
    EXPECT_FALSE(window->isHidden());
}

// The window hidden without its log is held by its minimum height above the height of the panel and the button;
// every time the log comes back, the window and the pane are as tall as they were.
TEST(MainForm, TheLogPaneHidesAndComesBack)
{
    WindowBench bench;
    auto window = bench.make();
    window->show();
    QCoreApplication::processEvents();
    auto* log = control<QGroupBox>(*window, "gboxLog");
    auto* toggle = control<QPushButton>(*window, "btnShowHideLog");
    const int height = window->height();
    const int logHeight = log->height();
    for (int round = 1; round <= 10; ++round) {
        toggle->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(log->isVisible()) << round;
        EXPECT_EQ(toggle->toolTip(), "Показать Лог") << round;
        EXPECT_LT(window->height(), height) << round;
        // The minimum height keeps the window from losing the whole pane: the case this test is about.
        EXPECT_EQ(window->height(), window->minimumHeight()) << round;
        toggle->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(log->isVisible()) << round;
        EXPECT_EQ(toggle->toolTip(), "Скрыть Лог") << round;
        EXPECT_EQ(window->height(), height) << round;
        EXPECT_EQ(log->height(), logHeight) << round;
    }
}

// Every window and dialog carries its own title and nothing else; a message box that names no title carries the
// application title.
TEST(MainForm, EachWindowIsTitledWithItsOwnTitleAlone)
{
    WindowBench bench;
    bench.realDialogs = true;
    auto window = bench.make();
    pellimor::TAboutForm about(std::nullopt);
    window->setAboutForm(&about);

    window->show();
    EXPECT_EQ(platformTitle(*window), "Пеллимор");
    press(*control<QLabel>(*window, "JvQorLogo"), false);
    ASSERT_TRUE(about.isVisible());
    EXPECT_EQ(platformTitle(about), "О программе");

    const std::string ownCaption; // a dialog whose title is its own caption, which must not be empty
    struct Case {
        const char* what;
        std::function<void()> open;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        // The folder dialog is cancelled; the empty edit has no "SVG" folder and is reported.
        {"workstation folder", [&] { window->ChooseArmProjDirectory(); }, {ownCaption, "Некорректная папка"}},
        {"project folder", [&] { window->ChooseProjectDirectory(); }, {ownCaption}},
        {"workbook file", [&] { window->ChooseFileToParse(); }, {ownCaption}},
        {"folder that does not exist",
         [&] {
             control<QLineEdit>(*window, "editProjectDir")->setText("/nonexistent/Проект");
             window->Label2Click();
         },
         {"Ошибка при открытии папки"}},
        {"box without a title",
         [&] { window->messageBox("текст", "", platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok); },
         {std::string(pellimor::msg::kApplicationTitle)}},
    };
    for (const Case& c : cases) {
        const std::vector<ModalTitle> shown = modalTitles(c.open);
        ASSERT_EQ(shown.size(), c.titles.size()) << c.what;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            if (c.titles[k].empty()) {
                EXPECT_FALSE(shown[k].own.empty()) << c.what;
                EXPECT_EQ(shown[k].shown, shown[k].own) << c.what;
            } else {
                EXPECT_EQ(shown[k].shown, c.titles[k]) << c.what;
            }
        }
    }
}

TEST(MainForm, FoldersAndWorkbooksOpenOnlyAsTheLabelsAllow)
{
    WindowBench bench;
    platform::win::RecordingNotifier boxes;
    auto window = bench.make();
    platform::win::ScopedNotifier scoped(boxes);
    const auto workbook = bench.dir / "ПС.xlsx";
    testsupport::writeFile(workbook, "x");
    const auto script = bench.dir / "run.sh";
    testsupport::writeFile(script, "#!/bin/sh\n");

    control<QLineEdit>(*window, "editFilePath")->setText(QString::fromStdString(workbook.string()));
    window->Label1MouseDown(false);
    window->Label1MouseDown(true);
    EXPECT_EQ(bench.opened, (std::vector<std::string>{bench.dir.path().string(), workbook.string()}));

    // Ctrl+click opens a workbook, never another kind of file the edit may name.
    control<QLineEdit>(*window, "editFilePath")->setText(QString::fromStdString(script.string()));
    window->Label1MouseDown(true);
    EXPECT_EQ(bench.opened.size(), 2u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Ошибка при открытии файла");
    EXPECT_EQ(boxes.boxes()[0].icon, platform::win::BoxIcon::Error);

    // A folder that does not exist is reported with the folder message; an empty OPC-model folder opens nothing.
    control<QLineEdit>(*window, "editProjectDir")->setText("/nonexistent/Проект");
    window->Label2Click();
    EXPECT_EQ(boxes.boxes().back().title, "Ошибка при открытии папки");
    window->Label3MouseDown(false);
    EXPECT_EQ(bench.opened.size(), 2u);
}

TEST(MainForm, TheWorkbookLabelDoesNothingDuringARun)
{
    WindowBench bench;
    bench.maker.script.readSheets = shelltest::readUntilBreak;
    auto window = bench.make("/data/a.xlsx -errors_only");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !control<QPushButton>(*window, "btnConvert")->isEnabled(); }));
    window->Label1MouseDown(false);
    EXPECT_TRUE(bench.opened.empty());
    window->btnBreakClick();
}

TEST(MainForm, TheWorkstationFolderMustHoldAnSvgFolder)
{
    WindowBench bench;
    platform::win::RecordingNotifier boxes;
    auto window = bench.make();
    platform::win::ScopedNotifier scoped(boxes);
    std::filesystem::create_directories(bench.dir / "good" / "SVG");
    std::filesystem::create_directories(bench.dir / "bad");

    bench.folderChoice = (bench.dir / "good").string();
    window->ChooseArmProjDirectory();
    EXPECT_EQ(lineText(*window, "editArmProject").toStdString(), (bench.dir / "good").string());
    EXPECT_TRUE(boxes.boxes().empty());

    bench.folderChoice = (bench.dir / "bad").string();
    window->ChooseArmProjDirectory();
    EXPECT_EQ(lineText(*window, "editArmProject").toStdString(), (bench.dir / "good").string());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Некорректная папка");
    EXPECT_EQ(boxes.boxes()[0].text,
              "Некорректная папка \"Проекта АРМ'а\"=  " + (bench.dir / "bad").string() + ".\n\nНет подпапки \"\\SVG\"");

    // A cancelled dialog over a folder without "SVG" is reported too.
    control<QLineEdit>(*window, "editArmProject")->setText("");
    bench.folderChoice.reset();
    window->ChooseArmProjDirectory();
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST(AboutForm, ShowsVersionAndBaseSoftware)
{
    testsupport::qtApp();
    EXPECT_EQ(pellimor::getVersionText(), "5.5.226");
    pellimor::TAboutForm installed(std::string("1.2.34.567"));
    EXPECT_EQ(installed.windowTitle(), "О программе");
    EXPECT_EQ(installed.size(), QSize(312, 447));
    EXPECT_EQ(installed.findChild<QLabel*>("Version")->text(), "Версия 5.5.226");
    EXPECT_EQ(installed.findChild<QLabel*>("lBPO")->text(), "Велирон:   версия 1.2.34.567");
    EXPECT_EQ(installed.findChild<QGroupBox*>("GroupBox1")->title(), "Установленные дистрибутивы: ");
    pellimor::TAboutForm missing(std::nullopt);
    EXPECT_EQ(missing.findChild<QLabel*>("lBPO")->text(), "Велирон не установлено на этом компьютере");
    missing.show();
    missing.findChild<QPushButton*>("Button2")->click();
    EXPECT_TRUE(missing.isHidden());
}
