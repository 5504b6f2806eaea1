// Pellimor's main window: the four paths of a run (workbook, project folder, OPC-model folder, operator-workstation
// project folder) kept in "Dirs.txt", the mode buttons and the break, the log pane, and the tray icon with its menu
// and balloons; closing the window only hides it. It is the log sink and the notifier of the process while it
// exists, and it hands every update that the worker thread issues (log lines, balloons, the tray's animation, the
// buttons, message boxes) to its own thread in the order they were issued.
#pragma once

#include "app/RunTray.h"
#include "app/SingleInstance.h"
#include "app/TrayIcon.h"
#include "app/WorkerThread.h"
#include "kernel/LogSink.h"

#include "platform/win/Notifier.h"

#include <QLabel>
#include <QWidget>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class QAction;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pellimor {

class TAboutForm;

// An underlined label that reports a press with the state of the Ctrl key.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    void pressed(bool ctrl);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// What the window needs of the rest of the program.
struct MainFormSetup {
    // "Dirs.txt" in the private temporary folder; empty: the paths are neither loaded nor saved.
    std::string dirsFile;
    // The folder of the program's executable, made current at creation.
    std::string programFolder;
    // How a run is made.
    RunServices run;
    // Opens a folder or a workbook file with the desktop's opener; false when that could not be started.
    std::function<bool(const std::string& path)> openInShell;
    // The archive folder that the runtime model registered for an OPC-model folder uses; empty when none.
    std::function<std::string(const std::string& modelFolder)> archiveFolder;
    // The main window's message endpoint (hand-offs from a second start, the configurator's import result).
    bool messageWindow = true;
    // The dialogs; tests put scripted choices in their place. nullopt: the user cancelled.
    std::function<std::optional<std::string>(const std::string& startFolder)> chooseFile;
    std::function<std::optional<std::string>(const std::string& startFolder)> chooseFolder;
};

class TMainForm : public QWidget,
                  public LogSink,
                  public platform::win::Notifier,
                  public RunControls,
                  public RunTrayIcon {
    Q_OBJECT
public:
    // The first instance's window: the paths from "Dirs.txt", the log and the notices of the process, and the run
    // that the command line asks for.
    explicit TMainForm(MainFormSetup setup, QWidget* parent = nullptr);
    ~TMainForm() override;

    void setAboutForm(TAboutForm* about) { m_about = about; }

    // ---- operations other parts call (any thread where said) ----
    void setRunControls(bool enable) override; // any thread
    void showBalloon(const std::string& title, const std::string& text, platform::win::BalloonKind flags);
    void setProgramFolderCurrent();
    void chooseFolder(QLineEdit* edit);
    std::string getArchiveFolder(const std::string& modelFolder);
    // Reads the command buffer (s_commandPath) and shows the window or starts a run.
    void processCommandPath();
    // Starts a run in the current mode, or refuses it while a run is going on.
    void BuildConfiguration();
    int mode() const { return m_nMode; }
    // The paths of the window as "Dirs.txt" keeps them.
    std::array<std::string, 4> paths() const;
    const stThreadData& runRecord() const { return m_threadData; }
    WorkerThread& worker() { return m_thread; }
    TrayIcon* trayIcon() const { return TrayIcon1; }
    MainWindowMessages* messages() const { return m_messages.get(); }

    // Applies every update the worker has handed over so far (tests call it to see a consistent window).
    void flushPending();

    // ---- LogSink (any thread) ----
    void appendLine(const std::string& line) override;
    void clear() override;
    // ---- Notifier (any thread) ----
    platform::win::BoxAnswer messageBox(const std::string& text, const std::string& title, platform::win::BoxIcon icon,
                                        platform::win::BoxButtons buttons) override;
    void balloon(const std::string& title, const std::string& text, platform::win::BalloonKind kind,
                 int timeoutMs) override;
    std::string balloonText() const override;
    // ---- RunTrayIcon (any thread) ----
    void startAnimation() override;
    void stopAnimation() override;

public slots:
    void ShowAboutDlg();
    void ShowHideLog();
    void ChooseFileToParse();
    void ChooseProjectDirectory();
    void ChooseTemplateDirectory();
    void ChooseArmProjDirectory();
    void ShowMainWindow();
    void CloseApplication();
    void Label1MouseDown(bool ctrl);
    void Label2Click();
    void Label3MouseDown(bool ctrl);
    void Label4MouseDown(bool ctrl);
    void BuildMode();
    void btnGenerate61850Click();
    void CheckForErrorsMode();
    void btnBreakClick();

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    // The window's controls, built in these steps; createPathRows returns the first grid row after the paths.
    void createControls();
    int createPathRows(QGridLayout& grid);
    void createLogo(QGridLayout& grid);
    void createModeButtons(QGridLayout& grid, int row);
    void createLogPane(QVBoxLayout& layout);
    void createTrayMenu();
    void connectControls();
    void readDirsFile();
    void openFolder(const std::string& folder);
    void openFile(const std::string& file);
    // Runs `update` on the window's thread after everything handed over before it.
    void post(std::function<void()> update);
    bool onOwnThread() const;

    MainFormSetup m_setup;

    // ---- the form ----
    QWidget* Panel1 = nullptr;
    LinkLabel* Label1 = nullptr;
    QLineEdit* editFilePath = nullptr;
    QToolButton* btnOpenFile = nullptr;
    LinkLabel* Label2 = nullptr;
    QLineEdit* editProjectDir = nullptr;
    QToolButton* btnOpenProjectDir = nullptr;
    LinkLabel* Label3 = nullptr;
    QLineEdit* editTemplateDir = nullptr;
    QToolButton* btnOpenTemplateDir = nullptr;
    LinkLabel* Label4 = nullptr;
    QLineEdit* editArmProject = nullptr;
    QToolButton* btnArmProject = nullptr;
    QPushButton* btnConvert = nullptr;
    QPushButton* btnCheckForErrors = nullptr;
    QPushButton* btnBreak = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnGenerate61850 = nullptr;
    LinkLabel* JvQorLogo = nullptr;
    QPushButton* btnShowHideLog = nullptr;
    QGroupBox* gboxLog = nullptr;
    QPlainTextEdit* LogMemo = nullptr;
    TrayIcon* TrayIcon1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // ---- members ----
    int m_nLogHeight = 0;
    int m_nLogHeightKept = 0; // the part of m_nLogHeight the window's minimum height kept when the log was hidden
    int m_nMode = 0;
    WorkerThread m_thread;
    stThreadData m_threadData;
    TAboutForm* m_about = nullptr;
    std::unique_ptr<MainWindowMessages> m_messages;

    // Updates handed over by other threads, applied in order on the window's thread.
    std::mutex m_pendingMutex;
    struct Pending {
        bool isLine = false;
        std::string line;             // a log line (consecutive lines are appended to the pane at once)
        std::function<void()> update; // anything else
    };
    std::deque<Pending> m_pending;
    bool m_flushScheduled = false;
    mutable std::mutex m_balloonMutex;
    std::string m_balloonText;

    LogSink* m_previousSink = nullptr;
    platform::win::Notifier* m_previousNotifier = nullptr;
};

} // namespace pellimor
