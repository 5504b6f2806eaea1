/*
 * Builds the main window, starts runs on a worker thread and brings the worker's output back to
 * the widgets. A button or a command path sets m_nMode; BuildConfiguration then copies the four
 * edits and the mode into m_threadData and starts m_thread. Log lines, balloons and control
 * changes, and message boxes asked for by other threads, pass through the queue m_pending, which
 * flushPending empties in order on the window's thread. Closing the window only hides it;
 * CloseApplication asks a run to stop and then ends the program.
 */
#include "app/TMainForm.h"

#include "app/CommandPath.h"
#include "app/DirsFile.h"
#include "app/Pictures.h"
#include "app/ShellMessages.h"
#include "app/TAboutForm.h"
#include "kernel/Cfgbuginspector.h"

#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Paths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <future>

namespace pellimor {

namespace {

using platform::win::BalloonKind;

// These short conversions treat std::string as UTF-8 in both directions, so Cyrillic paths and
// messages survive the trip through the edits.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}
QString q(std::string_view text)
{
    // The size is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string s(const QString& text)
{
    return text.toStdString();
}

// Full height of the path panel, with every button shown; the constructor subtracts the height of
// the button it hides.
constexpr int kPanelHeight = 321;

QFont tahoma()
{
    QFont font("Tahoma");
    font.setPointSize(8);
    return font;
}

QPushButton* imageButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                         QStyle::StandardPixmap image)
{
    auto* button = new QPushButton(parent->style()->standardIcon(image), caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(40);
    return button;
}

// The path is lowered first, so "PLAN.XLSX" passes. Each extension needs its own entry, because a
// name ending in ".xlsx" does not end in ".xls".
bool isWorkbookFile(const std::string& path)
{
    for (const char* extension : {".xls", ".xlsx", ".xlsm"}) {
        if (platform::text::endsWith(platform::text::toLower(path), extension))
            return true;
    }
    return false;
}

} // namespace

// ---- LinkLabel ------------------------------------------------------------------------------------------------------

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

// Emits pressed on the button going down, with the state of Ctrl at that moment. Labels that
// behave differently with Ctrl connect to this signal rather than to clicked, which carries no
// modifier.
void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(event->modifiers().testFlag(Qt::ControlModifier));
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is relative to the label, so releasing outside it cancels the click, as with an
    // ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

// ---- creation and destruction ---------------------------------------------------------------------------------------

TMainForm::TMainForm(MainFormSetup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    // The controls must exist before anything below: the message handlers, the stored paths and
    // the log sink all write to them.
    createControls();

    if (m_setup.messageWindow) {
        m_messages = std::make_unique<MainWindowMessages>(MainWindowMessages::Handlers{[this] { processCommandPath(); },
                                                                                       [this] {
                                                                                           if (isVisible()) {
                                                                                               activateWindow();
                                                                                               raise();
                                                                                           }
                                                                                       }},
                                                          true);
        // Ties the message endpoint to Qt's event loop: when its descriptor becomes readable, the
        // waiting messages are handled on the window's thread, so the handlers may touch widgets
        // directly.
        auto* notifier = new QSocketNotifier(m_messages->pollFd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { m_messages->processPending(); });
    }

    // The generate mode is not offered: its button is hidden and the panel made shorter by its height.
    btnGenerate61850->hide();
    Panel1->setFixedHeight(kPanelHeight - btnGenerate61850->sizeHint().height());

    // The stored paths are loaded before the command line is looked at, so a workbook named there
    // replaces the stored one while the other three paths stay.
    readDirsFile();
    setProgramFolderCurrent();

    // The previous sink and notifier are kept so that the destructor can put them back.
    m_previousSink = setLogSink(this);
    m_previousNotifier = platform::win::setNotifier(this);

    // The record gets its links to the window before processCommandPath below, which may already
    // start a run with it.
    m_threadData.owner = this;
    m_threadData.trayIcon = this;
    TrayIcon1->setVisible(true);
    if (m_messages)
        m_messages->registerImportFinished();

    connect(btnConvert, &QPushButton::clicked, this, &TMainForm::BuildMode);
    btnConvert->setEnabled(true);
    btnGenerate61850->setEnabled(true);

    // Last, because it can show the window or start a run at once, and both need everything set up
    // above.
    processCommandPath();
}

TMainForm::~TMainForm()
{
    // A run still going on uses the record and the window: let it end first.
    m_thread.join();
    // Shows what the run handed over at its end. A flush still waiting in the event loop would be
    // dropped with this object, so the queue is emptied here, after the join, when the run can add
    // nothing more.
    flushPending();
    if (!m_setup.dirsFile.empty())
        writeDirsFile(m_setup.dirsFile, paths());
    // Restored only while this window is still the one installed; a sink or notifier set later by
    // someone else is left alone.
    if (logSink() == this)
        setLogSink(m_previousSink);
    if (&platform::win::notifier() == this)
        platform::win::setNotifier(m_previousNotifier);
}

// Builds the window from top to bottom: path panel, log button and log pane. Signals are connected
// at the end, once every control they name exists.
void TMainForm::createControls()
{
    setObjectName("MainForm");
    setWindowTitle("Пеллимор");
    setWindowIcon(pictures::programIcon());
    setFont(tahoma());
    resize(647, 533);
    setMinimumSize(600, 336);
    // The size has to be set before this line, since rect() supplies the half-width and
    // half-height used for centring. Without a primary screen the position is left to the window
    // system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(kPanelHeight);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setVerticalSpacing(6);
    // The path rows report the first free grid row, and the mode buttons continue from there.
    const int pathsEnd = createPathRows(*grid);
    createLogo(*grid);
    createModeButtons(*grid, pathsEnd);
    layout->addWidget(Panel1);

    createLogPane(*layout);
    createTrayMenu();
    connectControls();
}

// Creates the four label, edit and button groups from a table and returns the next free row. Each
// group takes two grid rows, so labels land in rows 0, 2, 4 and 6, edits in 1, 3, 5 and 7, and the
// result is 8.
int TMainForm::createPathRows(QGridLayout& grid)
{
    // One row per path: the label that opens it, its edit and the button that chooses it.
    struct PathRow {
        // A reference to the member pointer, not a copy of it: the loop below assigns through it
        // and so fills the window's own fields.
        LinkLabel*& label;
        const char* labelName;
        const char* caption;
        const char* labelHint;
        QLineEdit*& edit;
        const char* editName;
        QToolButton*& button;
        const char* buttonName;
        const char* buttonHint;
    };
    const PathRow rows[] = {
        {Label1, "Label1",
         "Файл для считывания:", "Нажатие - открытие данной папки. Нажатие + Ctrl  = открытие указанного xls-файла.",
         editFilePath, "editFilePath", btnOpenFile, "btnOpenFile", "Выбор XLS-файла для компиляции."},
        {Label2, "Label2", "Папка проекта:", "Нажатие - открытие данной папки.", editProjectDir, "editProjectDir",
         btnOpenProjectDir, "btnOpenProjectDir", "Выбор папки, в которой будет создан Проект."},
        {Label3, "Label3",
         "Настройка для ОРС-модели:", "Нажатие - открытие данной папки. Нажатие + Ctrl  = открытие папки Архива.",
         editTemplateDir, "editTemplateDir", btnOpenTemplateDir, "btnOpenTemplateDir",
         "Выбор папки, в которой находится Шаблон проекта."},
        {Label4, "Label4", "Проект АРМ'а:", "Нажатие - открытие данной папки.", editArmProject, "editArmProject",
         btnArmProject, "btnArmProject", "Выбор папки, в которой находится Шаблон проекта."},
    };
    int row = 0;
    for (const PathRow& r : rows) {
        r.label = new LinkLabel(r.caption, Panel1);
        r.label->setObjectName(r.labelName);
        r.label->setToolTip(r.labelHint);
        r.edit = new QLineEdit(Panel1);
        r.edit->setObjectName(r.editName);
        r.button = new QToolButton(Panel1);
        r.button->setObjectName(r.buttonName);
        r.button->setText("...");
        r.button->setToolTip(r.buttonHint);
        r.button->setCursor(Qt::PointingHandCursor);
        grid.addWidget(r.label, row++, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
        grid.addWidget(r.edit, row, 0);
        grid.addWidget(r.button, row++, 1);
    }
    return row;
}

// Places the animated logo in the column right of the paths, across the first label and edit rows.
// It is a LinkLabel so that a click can open the About window.
void TMainForm::createLogo(QGridLayout& grid)
{
    JvQorLogo = new LinkLabel(QString(), Panel1);
    JvQorLogo->setObjectName("JvQorLogo");
    JvQorLogo->setToolTip("О программе");
    // The window's own font replaces the underlined one that the LinkLabel constructor has set.
    JvQorLogo->setFont(font());
    const QVector<QPixmap> logo = pictures::logoFrames(48);
    JvQorLogo->setPixmap(logo.front());
    auto* logoTimer = new QTimer(JvQorLogo);
    logoTimer->setInterval(100);
    // The frames and the index live in the lambda, and the label is its context object, so the
    // connection ends with the label. The modulo needs a list that is not empty.
    connect(logoTimer, &QTimer::timeout, JvQorLogo, [label = JvQorLogo, logo, frame = 0]() mutable {
        frame = (frame + 1) % logo.size();
        label->setPixmap(logo[frame]);
    });
    logoTimer->start();
    grid.addWidget(JvQorLogo, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
}

// The mode buttons stand at the foot of the panel, under the paths that end at `row`.
void TMainForm::createModeButtons(QGridLayout& grid, int row)
{
    btnConvert = imageButton(Panel1, "btnConvert", "Построить", "Компиляция XLS-файла", QStyle::SP_MediaPlay);
    // Stays disabled until the constructor has finished its set-up and connected the button.
    btnConvert->setEnabled(false);
    btnCheckForErrors = imageButton(Panel1, "btnCheckForErrors", "Проверить описание", "Проверить файл описания",
                                    QStyle::SP_DialogApplyButton);
    btnBreak = imageButton(Panel1, "btnBreak", "Прервать", "Прервать обработку файла", QStyle::SP_MediaStop);
    // There is nothing to interrupt yet; setRunControls(false) enables it for the time of a run.
    btnBreak->setEnabled(false);
    btnExit = imageButton(Panel1, "btnExit", "Выход", "Выход из программы", QStyle::SP_DialogCloseButton);
    btnGenerate61850 = imageButton(Panel1, "btnGenerate61850", "Генерировать  *.CID / 61850.dpc", "Генерировать  *.CID",
                                   QStyle::SP_FileDialogDetailedView);
    btnGenerate61850->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConvert);
    buttons->addWidget(btnCheckForErrors);
    buttons->addWidget(btnBreak);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    // An empty row takes the spare height and pushes the buttons down. With the paths ending at 8,
    // the stretch is row 8, the buttons are row 9 and the generate button is row 10.
    grid.setRowStretch(row++, 1);
    grid.addLayout(buttons, row++, 0, 1, 3);
    grid.addWidget(btnGenerate61850, row++, 0, 1, 2, Qt::AlignLeft);
    grid.setColumnStretch(0, 1);
}

// The button that shows and hides the log, and the log pane under it.
void TMainForm::createLogPane(QVBoxLayout& layout)
{
    btnShowHideLog = new QPushButton(this);
    btnShowHideLog->setObjectName("btnShowHideLog");
    btnShowHideLog->setFlat(true);
    btnShowHideLog->setFixedHeight(16);
    // Image 1 goes with a visible pane and image 0 with a hidden one; ShowHideLog keeps the image
    // and the hint in step with that.
    btnShowHideLog->setIcon(pictures::showHideImage(1));
    btnShowHideLog->setIconSize(QSize(150, 8));
    btnShowHideLog->setToolTip("Скрыть");
    btnShowHideLog->setCursor(Qt::PointingHandCursor);
    layout.addWidget(btnShowHideLog);

    gboxLog = new QGroupBox("Лог", this);
    gboxLog->setObjectName("gboxLog");
    auto* logLayout = new QVBoxLayout(gboxLog);
    LogMemo = new QPlainTextEdit(gboxLog);
    LogMemo->setObjectName("LogMemo");
    LogMemo->setReadOnly(true);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    logLayout->addWidget(LogMemo);
    // The log has the only stretch in this layout, so it takes the height gained when the window
    // grows, while the panel above stays fixed.
    layout.addWidget(gboxLog, 1);
}

// The tray icon and its menu.
void TMainForm::createTrayMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* show = PopupMenu1->addAction("Показать", this, &TMainForm::ShowMainWindow);
    show->setToolTip("Показать Главное окно");
    PopupMenu1->addSeparator();
    // The tray offers the same stop as the window's button, so a run can be interrupted while the
    // window is hidden.
    QAction* stop = PopupMenu1->addAction("Прервать", this, &TMainForm::btnBreakClick);
    stop->setToolTip("Прервать обработку файла");
    PopupMenu1->addSeparator();
    QAction* quit = PopupMenu1->addAction("Закрыть", this, &TMainForm::CloseApplication);
    quit->setToolTip("Закрыть программу");
    PopupMenu1->setToolTipsVisible(true);

    // Only created here; the constructor makes it visible after the rest of the set-up.
    TrayIcon1 = new TrayIcon(this);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->setPopupMenu(PopupMenu1);
    connect(TrayIcon1, &TrayIcon::balloonClicked, this, &TMainForm::ShowMainWindow);
    connect(TrayIcon1, &TrayIcon::doubleClicked, this, &TMainForm::ShowMainWindow);
}

// Connects the controls except btnConvert, which the constructor connects when it enables it.
// Labels with a Ctrl variant use pressed; Label2 and the logo use clicked.
void TMainForm::connectControls()
{
    connect(Label1, &LinkLabel::pressed, this, &TMainForm::Label1MouseDown);
    connect(Label2, &LinkLabel::clicked, this, &TMainForm::Label2Click);
    connect(Label3, &LinkLabel::pressed, this, &TMainForm::Label3MouseDown);
    connect(Label4, &LinkLabel::pressed, this, &TMainForm::Label4MouseDown);
    connect(JvQorLogo, &LinkLabel::clicked, this, &TMainForm::ShowAboutDlg);
    connect(btnOpenFile, &QToolButton::clicked, this, &TMainForm::ChooseFileToParse);
    connect(btnOpenProjectDir, &QToolButton::clicked, this, &TMainForm::ChooseProjectDirectory);
    connect(btnOpenTemplateDir, &QToolButton::clicked, this, &TMainForm::ChooseTemplateDirectory);
    connect(btnArmProject, &QToolButton::clicked, this, &TMainForm::ChooseArmProjDirectory);
    connect(btnCheckForErrors, &QPushButton::clicked, this, &TMainForm::CheckForErrorsMode);
    connect(btnBreak, &QPushButton::clicked, this, &TMainForm::btnBreakClick);
    // Goes to CloseApplication and not to close(), because closeEvent would only hide the window
    // in the tray.
    connect(btnExit, &QPushButton::clicked, this, &TMainForm::CloseApplication);
    connect(btnGenerate61850, &QPushButton::clicked, this, &TMainForm::btnGenerate61850Click);
    connect(btnShowHideLog, &QPushButton::clicked, this, &TMainForm::ShowHideLog);
}

// Fills the edits from the stored paths, or from the built-in ones when no file is configured. The
// order workbook, project, model, workstation must match paths(), whose result is written back to
// the same file.
void TMainForm::readDirsFile()
{
    const std::array<std::string, 4> start = m_setup.dirsFile.empty() ? designPaths() : startPaths(m_setup.dirsFile);
    QLineEdit* edits[] = {editFilePath, editProjectDir, editTemplateDir, editArmProject};
    for (std::size_t k = 0; k < 4; ++k)
        edits[k]->setText(q(start[k]));
}

std::array<std::string, 4> TMainForm::paths() const
{
    return {s(editFilePath->text()), s(editProjectDir->text()), s(editTemplateDir->text()), s(editArmProject->text())};
}

void TMainForm::setProgramFolderCurrent()
{
    if (m_setup.programFolder.empty())
        return;
    // A result other than zero is the error number; it is logged and start-up goes on.
    if (const int error = platform::win::setCurrentFolder(m_setup.programFolder))
        logMessage(std::to_string(static_cast<unsigned>(error)));
}

// ---- the command line
// -------------------------------------------------------------------------------------------------

void TMainForm::processCommandPath()
{
    // The path text is shared: the constructor reads it for this program's own start, and the
    // message handler calls here again after a second start has handed its path over.
    const CommandAction action = interpretCommandPath(s_commandPath.text());
    if (action.kind == CommandAction::ShowWindow) {
        ShowMainWindow();
        return;
    }
    // Mode and path are set before BuildConfiguration, which reads both. A plain ShowWindow
    // request has returned above and leaves them unchanged.
    m_nMode = action.mode;
    editFilePath->setText(q(action.path));
    // A path that only has to be opened brings the window up; one that asks for a run starts it
    // without showing the window, so it can proceed from the tray.
    if (action.kind == CommandAction::OpenOnly)
        ShowMainWindow();
    else
        BuildConfiguration();
}

// ---- runs
// ---------------------------------------------------------------------------------------------------------------

void TMainForm::BuildConfiguration()
{
    // One run at a time: the record is shared with the worker and must not be rewritten under it.
    // A thread that exists but has ended does not block a new run.
    if (m_thread.exists() && m_thread.stillActive()) {
        // The refused path is read before the edit is put back to the workbook being processed;
        // otherwise the warning would name the running one.
        const std::string requested = s(editFilePath->text());
        editFilePath->setText(q(m_threadData.workbook));
        logMessage(msg::WARNING_APP_BUSY_P1, {requested});
        showBalloon(std::string(msg::WARNING_APP_BUSY_TITLE.text), std::string(msg::WARNING_APP_BUSY_TEXT.text),
                    BalloonKind::Warning);
        return;
    }
    // The worker gets a copy of the edits, so typing during a run does not affect it, and the busy
    // branch above can still tell which workbook is running.
    m_threadData.workbook = s(editFilePath->text());
    m_threadData.projectFolder = s(editProjectDir->text());
    m_threadData.modelFolder = s(editTemplateDir->text());
    m_threadData.workstationFolder = s(editArmProject->text());
    // The mode becomes two flags; a normal build is the case where both are false.
    m_threadData.checkOnly = m_nMode == ModeCheck;
    m_threadData.generate = m_nMode == ModeGenerate61850;
    m_thread.start(m_threadData, m_setup.run);
}

void TMainForm::BuildMode()
{
    // The mode is set first because BuildConfiguration reads it. Unlike the check and generate
    // modes, a build from the button starts with an emptied log.
    m_nMode = ModeBuild;
    clear();
    appendLine(std::string());
    BuildConfiguration();
}

void TMainForm::btnGenerate61850Click()
{
    m_nMode = ModeGenerate61850;
    BuildConfiguration();
}

void TMainForm::CheckForErrorsMode()
{
    m_nMode = ModeCheck;
    BuildConfiguration();
}

// Asks the run to stop by setting its break byte, then waits for a limited time. The run may
// outlast the wait, which is why CloseApplication tests stillActive afterwards.
void TMainForm::btnBreakClick()
{
    m_threadData.breakByte.store(1);
    if (!m_thread.exists())
        return;
    // The callback keeps the window's thread working during the wait. A worker blocked in
    // messageBox needs this thread to show the box and answer it, so without the flush it could
    // not reach its end.
    m_thread.waitForEnd(100, std::chrono::milliseconds(50), [this] {
        flushPending();
        QCoreApplication::processEvents();
    });
}

// Switches the controls between idle and running: false disables the choosers, the modes and exit,
// and enables Break; true does the reverse. It goes through post, so the worker may call it.
void TMainForm::setRunControls(bool enable)
{
    post([this, enable] {
        for (QWidget* control :
             std::initializer_list<QWidget*>{btnOpenFile, btnOpenProjectDir, btnOpenTemplateDir, btnConvert,
                                             btnGenerate61850, btnCheckForErrors, btnExit})
            control->setEnabled(enable);
        btnBreak->setEnabled(!enable);
    });
}

// ---- the tray
// -----------------------------------------------------------------------------------------------------------

void TMainForm::showBalloon(const std::string& title, const std::string& text, BalloonKind flags)
{
    post([this, title, text, flags] {
        TrayIcon1->setBalloonTitle(q(title));
        TrayIcon1->setBalloonHint(q(text));
        TrayIcon1->setBalloonFlags(flags);
        TrayIcon1->showBalloonHint();
    });
}

void TMainForm::startAnimation()
{
    post([this] { TrayIcon1->setAnimate(true); });
}

void TMainForm::stopAnimation()
{
    post([this] {
        // Besides stopping, this puts the timeout back to 30000 ms after any value set by
        // balloon() or closeEvent, and returns the icon to its first image.
        TrayIcon1->setAnimate(false);
        TrayIcon1->setBalloonTimeout(30000);
        TrayIcon1->setIconIndex(0);
    });
}

void TMainForm::balloon(const std::string& title, const std::string& text, BalloonKind kind, int timeoutMs)
{
    {
        // The text is stored at once, under its own lock, so balloonText() returns the new one
        // from any thread even before the tray update has run.
        std::lock_guard lock(m_balloonMutex);
        m_balloonText = text;
    }
    post([this, title, text, kind, timeoutMs] {
        TrayIcon1->setBalloonTitle(q(title));
        TrayIcon1->setBalloonHint(q(text));
        TrayIcon1->setBalloonFlags(kind);
        TrayIcon1->setBalloonTimeout(timeoutMs);
        TrayIcon1->setAnimate(true);
        TrayIcon1->showBalloonHint();
    });
}

std::string TMainForm::balloonText() const
{
    std::lock_guard lock(m_balloonMutex);
    return m_balloonText;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window and any run alive; the balloon tells the user that the
    // program is still in the tray.
    event->ignore();
    hide();
    TrayIcon1->setBalloonTitle(q(msg::INFO_HIDDEN_TITLE.text));
    TrayIcon1->setBalloonHint(q(msg::INFO_HIDDEN_TEXT.text));
    TrayIcon1->setBalloonFlags(BalloonKind::Info);
    TrayIcon1->setBalloonTimeout(10000);
    TrayIcon1->showBalloonHint();
}

void TMainForm::ShowMainWindow()
{
    // A hidden window is shown and a minimized one restored; one that is already visible is only
    // activated and raised.
    if (isHidden())
        show();
    else if (isMinimized())
        showNormal();
    activateWindow();
    raise();
}

// The real end of the program. With a thread present it first requests a stop and waits; if the
// run ends in time, the event loop is left normally and the destructor can do the saving and
// joining.
void TMainForm::CloseApplication()
{
    if (m_thread.exists()) {
        btnBreakClick();
        if (m_thread.stillActive()) {
            // The run is stuck in a long call and still uses the window and its record: keep the paths and leave
            // without tearing anything down under it. The workbook is only ever replaced whole, so it is safe.
            if (!m_setup.dirsFile.empty())
                writeDirsFile(m_setup.dirsFile, paths());
            // _exit runs no destructors and flushes no C streams, so the paths are written above
            // and the streams flushed here by hand.
            std::fflush(nullptr);
            ::_exit(0);
        }
    }
    QCoreApplication::exit(0);
}

// ---- the log pane and message boxes --------------------------------------------------------------------------------

void TMainForm::appendLine(const std::string& line)
{
    {
        // The lock is released before post, which takes the same mutex itself.
        std::lock_guard lock(m_pendingMutex);
        m_pending.push_back({true, line, {}});
    }
    // The empty function adds no update; the call only gets the queue flushed, now on the window's
    // thread or by a scheduled call from another.
    post({});
}

void TMainForm::clear()
{
    // Clearing travels in the queue like the lines do, so lines added before it disappear and
    // lines added after it remain.
    post([this] { LogMemo->clear(); });
}

platform::win::BoxAnswer TMainForm::messageBox(const std::string& text, const std::string& title,
                                               platform::win::BoxIcon icon, platform::win::BoxButtons buttons)
{
    // The box is described by copies, because the lambda may run later on another thread than the
    // caller's.
    auto show = [this, text, title, icon, buttons] {
        QMessageBox box(this);
        box.setWindowTitle(title.empty() ? q(msg::kApplicationTitle) : q(title));
        box.setText(q(text));
        switch (icon) {
        case platform::win::BoxIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case platform::win::BoxIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case platform::win::BoxIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case platform::win::BoxIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case platform::win::BoxIcon::None:
            break;
        }
        if (buttons == platform::win::BoxButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Anything but Yes counts as No, including a box dismissed without choosing a button.
            return box.exec() == QMessageBox::Yes ? platform::win::BoxAnswer::Yes : platform::win::BoxAnswer::No;
        }
        box.exec();
        return platform::win::BoxAnswer::Ok;
    };
    // Waiting on the future here would block the very thread that has to show the box, so the
    // window's thread shows it directly, after bringing the log up to date.
    if (onOwnThread()) {
        flushPending();
        return show();
    }
    // The worker waits for the answer; everything it handed over before is shown first.
    auto answer = std::make_shared<std::promise<platform::win::BoxAnswer>>();
    std::future<platform::win::BoxAnswer> future = answer->get_future();
    // The promise is shared because std::function needs a copyable lambda and a promise cannot be
    // copied. The calling thread then sleeps in get() until the user has answered.
    post([answer, show] { answer->set_value(show()); });
    return future.get();
}

// ---- handing updates to the window's thread -----------------------------------------------------------------------

bool TMainForm::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

// Queues an update and sees that it runs. On the window's thread it runs before post returns,
// after everything queued earlier; from another thread it returns at once and the update runs
// later, so the lambda must not refer to the caller's locals.
void TMainForm::post(std::function<void()> update)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_pendingMutex);
        if (update)
            m_pending.push_back({false, {}, std::move(update)});
        // One scheduled flush serves everything queued until it runs: 500 lines logged in a burst
        // cost one event, not 500.
        if (!m_flushScheduled && !onOwnThread()) {
            m_flushScheduled = true;
            schedule = true;
        }
    }
    if (onOwnThread())
        flushPending();
    else if (schedule)
        QMetaObject::invokeMethod(
            this, [this] { flushPending(); }, Qt::QueuedConnection);
}

void TMainForm::flushPending()
{
    std::deque<Pending> pending;
    {
        // The queue is taken over whole and the lock released, so updates can call post or open a
        // message box without a deadlock. The flag is cleared under the same lock, so an item
        // added after the swap schedules a new flush.
        std::lock_guard lock(m_pendingMutex);
        pending.swap(m_pending);
        m_flushScheduled = false;
    }
    QString lines;
    // Neighbouring lines are joined into one append, which is much cheaper than one per line. The
    // last newline is cut because appendPlainText starts a new paragraph itself; a single blank
    // line arrives as "\n", is not empty, and still gives a blank paragraph.
    auto appendLines = [&] {
        if (lines.isEmpty())
            return;
        lines.chop(1);
        LogMemo->appendPlainText(lines);
        lines.clear();
    };
    for (Pending& item : pending) {
        if (item.isLine) {
            lines += q(item.line);
            lines += '\n';
            continue;
        }
        // Lines gathered so far go out before the update, which keeps the order. The queue "a",
        // "b", clear, "c" appends "a" and "b" together, clears the pane, then appends "c".
        appendLines();
        item.update();
    }
    appendLines();
}

// ---- folders and files ----------------------------------------------------------------------------------------------

void TMainForm::ShowAboutDlg()
{
    if (m_about) {
        m_about->show();
        m_about->raise();
        m_about->activateWindow();
    }
}

void TMainForm::ShowHideLog()
{
    // The pane's height is read while it is visible, and the window shrinks by it before the pane
    // is hidden, so the panel above keeps its size.
    if (gboxLog->isVisible()) {
        m_nLogHeight = gboxLog->height();
        const int shown = height();
        resize(width(), shown - m_nLogHeight);
        // The window's minimum height can keep it from losing the whole pane; showing the pane again gives back only
        // what was lost, so that the window comes back to the height it had.
        m_nLogHeightKept = height() - (shown - m_nLogHeight);
        gboxLog->hide();
        btnShowHideLog->setIcon(pictures::showHideImage(0));
        btnShowHideLog->setToolTip("Показать Лог");
    } else {
        // Example: a window of 533 with a pane of 200 should shrink to 333 but stops at the
        // minimum of 336, so 3 were kept; showing gives 336 + 200 - 3 = 533 again.
        resize(width(), height() + m_nLogHeight - m_nLogHeightKept);
        gboxLog->show();
        btnShowHideLog->setIcon(pictures::showHideImage(1));
        btnShowHideLog->setToolTip("Скрыть Лог");
    }
    // Focus moves off the show/hide button, but not during a run, when the file button is
    // disabled.
    if (btnOpenFile->isEnabled())
        btnOpenFile->setFocus();
}

void TMainForm::ChooseFileToParse()
{
    const std::string start = platform::win::folderOf(s(editFilePath->text()));
    std::optional<std::string> chosen;
    // A chooser supplied in the set-up replaces Qt's dialog. Either way a cancelled choice leaves
    // the optional empty and the edit unchanged.
    if (m_setup.chooseFile) {
        chosen = m_setup.chooseFile(start);
    } else {
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), q(start), "Файлы Excel (*.xls *.xlsx *.xlsm)");
        if (!file.isEmpty())
            chosen = s(file);
    }
    if (chosen)
        editFilePath->setText(q(*chosen));
}

// Shared by the three folder buttons; it starts from the folder in the given edit and writes back
// only a folder that was really chosen.
void TMainForm::chooseFolder(QLineEdit* edit)
{
    const std::string start = s(edit->text());
    std::optional<std::string> chosen;
    if (m_setup.chooseFolder) {
        chosen = m_setup.chooseFolder(start);
    } else {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), q(start));
        if (!folder.isEmpty())
            chosen = s(folder);
    }
    if (chosen)
        edit->setText(q(*chosen));
}

void TMainForm::ChooseProjectDirectory()
{
    chooseFolder(editProjectDir);
}

void TMainForm::ChooseTemplateDirectory()
{
    chooseFolder(editTemplateDir);
}

void TMainForm::ChooseArmProjDirectory()
{
    const QString remembered = editArmProject->text();
    chooseFolder(editArmProject);
    const std::string folder = s(editArmProject->text());
    // The choice is already in the edit when it is checked: a workstation project must have an
    // "SVG" subfolder, otherwise the error is shown and the remembered text returns. The check
    // also runs after a cancelled dialog, on the folder that was there before.
    if (!platform::win::folderExists(platform::win::joinPath(folder, "SVG"))) {
        platform::win::notifier().messageBox(platform::text::formatMessage(msg::ERROR_ARM_FOLDER_P1, {folder}).text,
                                             std::string(msg::ERROR_ARM_FOLDER_TITLE.text),
                                             platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok);
        editArmProject->setText(remembered);
    }
}

std::string TMainForm::getArchiveFolder(const std::string& modelFolder)
{
    // Without a lookup function in the set-up the result is empty, which Label3MouseDown takes as
    // nothing to open.
    return m_setup.archiveFolder ? m_setup.archiveFolder(modelFolder) : std::string();
}

void TMainForm::openFolder(const std::string& folder)
{
    // The tests run left to right, so the shell is called only for an existing folder and only if
    // an opener was supplied. A failure at any of them ends in the same message.
    const bool opened = platform::win::folderExists(platform::win::toPath(folder)) && m_setup.openInShell &&
                        m_setup.openInShell(folder);
    if (!opened)
        platform::win::notifier().messageBox(std::string(msg::ERROR_OPEN_FOLDER.text),
                                             std::string(msg::ERROR_OPEN_FOLDER_TITLE.text),
                                             platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok);
}

void TMainForm::openFile(const std::string& file)
{
    // Only a workbook is opened this way: the path comes from the edit, which another program may have filled.
    const bool opened = isWorkbookFile(file) && platform::win::fileExists(platform::win::toPath(file)) &&
                        m_setup.openInShell && m_setup.openInShell(file);
    if (!opened)
        platform::win::notifier().messageBox(std::string(msg::ERROR_OPEN_FILE.text),
                                             std::string(msg::ERROR_OPEN_FILE_TITLE.text),
                                             platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok);
}

void TMainForm::Label1MouseDown(bool ctrl)
{
    // The build button is disabled during a run, and its state serves here as the sign of one: the
    // workbook and its folder are then not opened.
    if (!btnConvert->isEnabled())
        return;
    const std::string workbook = s(editFilePath->text());
    if (ctrl)
        openFile(workbook);
    else
        openFolder(platform::win::folderOf(workbook));
}

void TMainForm::Label2Click()
{
    openFolder(s(editProjectDir->text()));
}

void TMainForm::Label3MouseDown(bool ctrl)
{
    const std::string folder = s(editTemplateDir->text());
    // An empty path is ignored silently, while a folder that cannot be opened gets the error box
    // from openFolder.
    if (folder.empty())
        return;
    if (!ctrl) {
        openFolder(folder);
        return;
    }
    const std::string archive = getArchiveFolder(folder);
    if (!archive.empty())
        openFolder(archive);
}

// Takes the Ctrl flag only to fit the pressed signal; the workstation folder opens the same way
// with or without it.
void TMainForm::Label4MouseDown(bool)
{
    const std::string folder = s(editArmProject->text());
    if (!folder.empty())
        openFolder(folder);
}

} // namespace pellimor
