/*
 * Shows an SVG picture, from a file or from memory, in a view hosted by a window control, and
 * passes the view's select, click and move callbacks on to subscribers. A file name travels from
 * LoadFromFile, directly or through a posted message, to CheckReload, which compares full names,
 * and then to Reload, which hands the name to the view, rebuilds the structure and notifies. The
 * callbacks are static and find their panel in gListSvgPanels by view handle, so the handle must
 * not change while a panel is registered. fFileName, fFullFileName and m_loadMode together record
 * what is shown and must be changed together.
 */
#include "svgpanel/TqorSvgPanel.h"

#include "svgpanel/TqorSvgListPanels.h"
#include "svgpanel/qorSvg.h"

#include "platform/svgview/qorsvgproxy.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"
#include "platform/win/TaskMemory.h"

#include <QFileDialog>

#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>

namespace pellimor::svgpanel {

const TClass TqorSvgPanel::ClassInfo{"TqorSvgPanel", &TWinControl::ClassInfo};

namespace {

std::optional<std::string> qtOpenDialog(const std::string& initialFolder, const std::string& filter,
                                        const std::string& title)
{
    // "Name|pattern|Name|pattern" becomes Qt's "Name (pattern);;Name (pattern)".
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Takes the parts in pairs and drops an odd last one: "A|*.svg|B|*.*" becomes "A (*.svg);;B
    // (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + parts[i + 1] + ")";
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title),
                                                        QString::fromStdString(initialFolder), filters.join(";;"));
    // Qt returns an empty string when the user cancels; callers get no value instead.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

TOpenDialog& openDialogOverride()
{
    // Being local to the function, the object is built on first use, so SetOpenDialog does not
    // depend on the order in which globals are initialised.
    static TOpenDialog dialog;
    return dialog;
}

// A name with a drive ("C:...") or a server and share ("\\server\share"), or rooted, stands for itself.
bool hasDrivePart(const std::string& name)
{
    // The cast matters for non-ASCII names: a negative char passed to isalpha is undefined
    // behaviour.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true;
    if (name.size() >= 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/'))
        return true;
    return !name.empty() && name[0] == '/';
}

// Splits at line feeds. "a\r\nb\r\n" gives "a" and "b", a blank line in the middle stays as an
// empty entry, and empty text gives an empty list.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The view's id list is freed whatever happens to its receivers.
struct TaskText {
    explicit TaskText(char16_t* text) : m_text(text) {}
    ~TaskText() { platform::win::CoTaskMemFree(m_text); }
    // Copying is forbidden because two owners would free the same block twice.
    TaskText(const TaskText&) = delete;
    TaskText& operator=(const TaskText&) = delete;
    std::string utf8() const { return m_text ? platform::text::fromUtf16(m_text) : std::string(); }

private:
    char16_t* m_text;
};

} // namespace

// An empty function brings back the Qt dialog, since ChangeFileNameDialog falls back to it when no
// override is set.
void SetOpenDialog(TOpenDialog dialog)
{
    openDialogOverride() = std::move(dialog);
}

TqorSvgPanel::TqorSvgPanel(TWinControl* aOwner) : TWinControl(aOwner)
{
    Init();
}

// The flag is stored before Init runs; Reload reads it to keep quiet about a missing file.
TqorSvgPanel::TqorSvgPanel(TWinControl* aOwner, bool aIsParent) : TWinControl(aOwner), fIsPattern(aIsParent)
{
    Init();
}

// Skips Init on purpose: this panel has no view, no subscription lists and no place in the
// registry. It serves as a search key whose handle is set before the search, and fAsTmp makes the
// window hooks and the destructor leave the view alone.
TqorSvgPanel::TqorSvgPanel(AsTmp) : TWinControl(nullptr), fAsTmp(true) {}

TqorSvgPanel* TqorSvgPanel::CreateAsTmp()
{
    return new TqorSvgPanel(AsTmp{});
}

void TqorSvgPanel::Init()
{
    fTypeRendering = trNative;
    fListSelectObjsNotify = std::make_unique<TqorSvgListSelectObjsNotify>();
    fListChangeObjsNotify = std::make_unique<TqorSvgListChangeObjsNotify>();
    fListClickObjsNotify = std::make_unique<TqorSvgListEventsObjNotify>();
    fListMoveObjsNotify = std::make_unique<TqorSvgListEventsObjNotify>();
    // The view must exist before the two steps that follow: the structure is built on its handle,
    // and the registry sorts by that handle on Add.
    fHandleSvgWidget = createQorSvgPanel(nullptr, trNative);
    fSvgStructure = std::make_unique<TqorSvgStructure>(fHandleSvgWidget);
    if (gListSvgPanels)
        gListSvgPanels->Add(this);
    // The callbacks are global to the library: every new panel registers them again.
    setFuncSelectListNodes(&SelectListNodes);
    setFuncClickListNodes(&ClickListNodes);
    setFuncMoveListNodes(&MoveListNodes);
    SetBounds(185, 41);
    m_isSetFilePath = false;
    m_notifyIfFileNotFound = true;
    // In design mode the folder is not set here, so m_isSetFilePath stays false and Reload reports
    // no missing file until someone calls SetFilePath. Appending "" to the path gives the folder a
    // trailing separator.
    if (!ComponentState.csDesigning)
        SetFilePath((platform::win::programFolder() / "").string());
    m_alignmentImage = std::make_unique<TqorSvgAlignment>(this);
}

TqorSvgPanel::~TqorSvgPanel()
{
    ComponentState.csDestroying = true;
    if (fAsTmp)
        return;
    // The window goes first, so that the view is let go of it (setParentWnd 0) while the view still exists.
    DestroyHandle();
    // The forwarding subscriptions capture this panel, so they are withdrawn while their lists
    // still exist.
    RemoveClickObjNotify(fIdNotifyClickForEvent);
    RemoveMoveObjNotify(fIdNotifyMoveForEvent);
    m_timer.reset();
    // The file watch calls back into Reload, which uses the view, so it has to end before the view
    // is destroyed.
    fCheckModifiedFile.reset();
    fSvgStructure.reset();
    // The registry search below compares only the value of the handle, so the view itself may
    // already be gone by then.
    destroyQorSvgPanel(fHandleSvgWidget);
    // The registry is searched by view handle: the panel leaves it while its handle is still set.
    if (gListSvgPanels)
        gListSvgPanels->Remove(this);
    fHandleSvgWidget = nullptr;
    fListSelectObjsNotify.reset();
    fListChangeObjsNotify.reset();
    fListClickObjsNotify.reset();
    fListMoveObjsNotify.reset();
    m_alignmentImage.reset();
}

// The view is made once, in Init, without a parent. It is attached here to the window just created
// and detached in DestroyWindowHandle, so its life is not tied to that of the window.
void TqorSvgPanel::CreateHandle()
{
    if (!fAsTmp)
        setParentWnd(fHandleSvgWidget, Handle());
}

void TqorSvgPanel::DestroyWindowHandle()
{
    if (!fAsTmp)
        setParentWnd(fHandleSvgWidget, nullptr);
}

void TqorSvgPanel::WndProc(TMessage& message)
{
    TqorSvg::BeginCallQt();
    TWinControl::WndProc(message);
}

// Finishes a load that LoadFromFile posted. The name is read from fFileName on arrival, so after
// two quick posts the first message loads the latest name and the second finds the full name
// unchanged in CheckReload; m_changeFileName still runs for both.
void TqorSvgPanel::Dispatch(TMessage& message)
{
    if (message.Msg == WM_CHANGE_FILE_NAME)
        WmChangeFileName();
}

void TqorSvgPanel::Loaded()
{
    if (ComponentState.csDesigning)
        Resize();
}

// ---- loading

std::string TqorSvgPanel::getFullFileName() const
{
    // Without this test an empty name would resolve to the folder itself.
    if (fFileName.empty())
        return std::string();
    if (hasDrivePart(fFileName))
        return fFileName;
    std::filesystem::path joined = platform::win::joinPath(fFilePath, fFileName);
    std::error_code ec;
    // The error_code form does not throw; on failure the joined path is used as it is.
    std::filesystem::path absolute = std::filesystem::absolute(joined, ec);
    // Normalising works on the text alone, so the file need not exist: folder "C:\app" with
    // "..\a.svg" gives "C:\a.svg". It also lets different spellings of a relative name compare
    // equal in CheckReload.
    return (ec ? joined : absolute).lexically_normal().string();
}

void TqorSvgPanel::SetFileName(const std::string& value)
{
    // While the owner is still being loaded the file is read at once rather than through a posted
    // message.
    LoadFromFile(value, !ComponentState.csLoading, true);
}

void TqorSvgPanel::LoadFromFile(const std::string& aFileName, bool aIsAsync, bool aIsShowErrorMsg)
{
    // Compares names only, not file contents, so rereading a file changed on disk takes a call to
    // Reload. After LoadFromMemory the mode differs and the name is accepted again.
    if (fFileName == aFileName && m_loadMode == lmFromFile)
        return;
    fFileName = aFileName;
    // Kept in a field because the posted message does not carry it.
    m_newIsShowErrorMsg = aIsShowErrorMsg;
    // Without a parent, or when posting fails, the load runs right away, so the request is not
    // lost.
    if (aIsAsync && Parent() && PostMessage(WM_CHANGE_FILE_NAME))
        return;
    WmChangeFileName();
}

void TqorSvgPanel::WmChangeFileName()
{
    CheckReload(m_newIsShowErrorMsg);
    // Runs even when CheckReload found nothing to load.
    if (m_changeFileName && !ComponentState.csDesigning)
        m_changeFileName(this);
    UpdateCheckModifiedFile();
}

// False means either that nothing needed loading or that the file is missing. Full names are
// compared, so going from "a.svg" to the absolute name of the same file does not load it again.
bool TqorSvgPanel::CheckReload(bool aIsShowErrorMsg)
{
    const std::string fullName = getFullFileName();
    if (fullName == fFullFileName && m_loadMode == lmFromFile)
        return false;
    // Must be set before the call, because Reload refuses to work in memory mode.
    m_loadMode = lmFromFile;
    fFullFileName = fullName;
    return Reload(aIsShowErrorMsg);
}

bool TqorSvgPanel::Reload(bool aIsShowErrorMsg)
{
    if (m_loadMode == lmFromMem)
        return false;
    const bool exists = platform::win::fileExists(fFullFileName);
    TqorSvg::BeginCallQt();
    const std::u16string name = platform::text::toUtf16(fFullFileName);
    // The name goes to the view even if the file is missing; the return value and the message tell
    // the difference.
    setSvgFileName(fHandleSvgWidget, name.c_str());
    // The remembered ids belong to the previous picture.
    fLastSelListIdObj.clear();
    // Comes before the notification, so that subscribers meet the structure of the new picture.
    ReloadStructure();
    if (fListChangeObjsNotify)
        fListChangeObjsNotify->RunNotify(this);
    if (m_isSetFilePath && !fFileName.empty() && !exists && !fIsPattern && aIsShowErrorMsg && m_notifyIfFileNotFound) {
        const std::string text = platform::text::format("Файл %s не найден", {fFullFileName})
                                     .value_or("Файл " + fFullFileName + " не найден");
        // An empty title is the application's title.
        platform::win::notifier().messageBox(text, "", platform::win::BoxIcon::Error, platform::win::BoxButtons::Ok);
    }
    return exists;
}

void TqorSvgPanel::ReloadStructure()
{
    if (fSvgStructure)
        fSvgStructure->Reload();
}

void TqorSvgPanel::LoadFromMemory(const char16_t* Ptr)
{
    // In this mode Reload returns at once, so a file watch that is still running cannot replace
    // the picture. The names are cleared because they no longer describe what is shown.
    m_loadMode = lmFromMem;
    fFileName.clear();
    fFullFileName.clear();
    LockPaint();
    setSvgMemoryPtr(fHandleSvgWidget, Ptr);
    UnlockPaint();
    fLastSelListIdObj.clear();
    ReloadStructure();
    if (fListChangeObjsNotify)
        fListChangeObjsNotify->RunNotify(this);
}

void TqorSvgPanel::SaveMemoryToFile(const char16_t* Ptr, const std::string& FileName)
{
    const std::u16string name = platform::text::toUtf16(FileName);
    saveSvgMemoryToFile(Ptr, name.c_str());
}

void TqorSvgPanel::SetFilePath(const std::string& aFilePath)
{
    // Set before the comparison, so that assigning the current folder also enables the
    // missing-file message.
    m_isSetFilePath = true;
    if (aFilePath == fFilePath)
        return;
    fFilePath = aFilePath;
    // In file mode this loads again only if the full name changed; an absolute fFileName does not
    // depend on the folder.
    CheckReload(true);
    UpdateCheckModifiedFile();
}

bool TqorSvgPanel::ChangeFileNameDialog()
{
    const std::string folder = std::filesystem::path(getFullFileName()).parent_path().string();
    const TOpenDialog dialog = openDialogOverride() ? openDialogOverride() : TOpenDialog(qtOpenDialog);
    const std::optional<std::string> chosen =
        dialog(folder, "SVG файлы|*.svg|Все файлы|*.*", "Выберите файл SVG графики");
    if (!chosen)
        return false;
    // Must be compared before LoadFromFile overwrites fFileName. The texts are compared as given,
    // so picking "C:/x/a.svg" when fFileName is "a.svg" counts as a change even for the same file.
    const bool changed = *chosen != fFileName;
    LoadFromFile(*chosen, false, true);
    return changed;
}

// ---- file watching

void TqorSvgPanel::UpdateCheckModifiedFile()
{
    // The watch exists only while one of the two options is on; turning both off destroys it.
    if (!fAutoReloadIfModified && !fQueryReloadIfModified) {
        fCheckModifiedFile.reset();
        return;
    }
    if (!fCheckModifiedFile)
        fCheckModifiedFile = std::make_unique<TqorCheckModifiedFile>(
            "", [this](TqorCheckModifiedFile* sender) { DoChangeSvgFile(sender); });
    const std::string fullName = getFullFileName();
    if (!fullName.empty())
        fCheckModifiedFile->SetFileName(fullName);
}

void TqorSvgPanel::SetAutoReloadIfModified(bool value)
{
    fAutoReloadIfModified = value;
    // The two options exclude each other: switching one on clears the other, while switching one
    // off leaves the other as it was.
    if (value)
        fQueryReloadIfModified = false;
    // While properties are still being read, the name and folder may not be final, so no load
    // starts here.
    if (!ComponentState.csLoading && !ComponentState.csReading)
        CheckReload(true);
    UpdateCheckModifiedFile();
}

void TqorSvgPanel::SetQueryReloadIfModified(bool value)
{
    fQueryReloadIfModified = value;
    if (value)
        fAutoReloadIfModified = false;
    UpdateCheckModifiedFile();
}

void TqorSvgPanel::DoChangeSvgFile(TqorCheckModifiedFile*)
{
    if (fAutoReloadIfModified) {
        // Calls Reload rather than CheckReload, since the content has changed but the full name
        // has not, and CheckReload would skip it.
        Reload(true);
        return;
    }
    if (!fQueryReloadIfModified)
        return;
    const std::string fullName = getFullFileName();
    const std::string text =
        platform::text::format("Дата файла \"%s\" изменилась. Обновить SVG-изображение?", {fullName})
            .value_or(fullName);
    if (platform::win::notifier().messageBox(text, "Вопрос", platform::win::BoxIcon::Question,
                                             platform::win::BoxButtons::YesNo) == platform::win::BoxAnswer::Yes)
        Reload(true);
}

// ---- subscriptions

int TqorSvgPanel::AddSelectObjNotify(TqorSvgSelectObjsNotify aSelectObjsNotify)
{
    // A temporary panel has no lists and gets 0. Otherwise the result is the id to pass to
    // RemoveSelectObjNotify.
    return fListSelectObjsNotify ? fListSelectObjsNotify->Add(std::move(aSelectObjsNotify)) : 0;
}

// Here the caller chooses the id, and gets it back unless there is no list.
int TqorSvgPanel::AddSelectObjNotify(TqorSvgSelectObjsNotify aSelectObjsNotify, int aIdNotify)
{
    if (!fListSelectObjsNotify)
        return 0;
    fListSelectObjsNotify->Add(std::move(aSelectObjsNotify), aIdNotify);
    return aIdNotify;
}

void TqorSvgPanel::RemoveSelectObjNotify(int aIdNotify)
{
    if (fListSelectObjsNotify)
        fListSelectObjsNotify->Remove(aIdNotify);
}

int TqorSvgPanel::AddChangeObjNotify(TqorSvgChangeObjsNotify aChangeObjsNotify)
{
    return fListChangeObjsNotify ? fListChangeObjsNotify->Add(std::move(aChangeObjsNotify)) : 0;
}

int TqorSvgPanel::AddChangeObjNotify(TqorSvgChangeObjsNotify aChangeObjsNotify, int aIdNotify)
{
    if (!fListChangeObjsNotify)
        return 0;
    fListChangeObjsNotify->Add(std::move(aChangeObjsNotify), aIdNotify);
    return aIdNotify;
}

void TqorSvgPanel::RemoveChangeObjNotify(int aIdNotify)
{
    if (fListChangeObjsNotify)
        fListChangeObjsNotify->Remove(aIdNotify);
}

int TqorSvgPanel::AddClickObjNotify(TqorSvgEventObjNotify aEventObjNotify)
{
    return fListClickObjsNotify ? fListClickObjsNotify->Add(std::move(aEventObjNotify)) : 0;
}

void TqorSvgPanel::RemoveClickObjNotify(int aIdNotify)
{
    if (fListClickObjsNotify)
        fListClickObjsNotify->Remove(aIdNotify);
}

// The panel's own mouse-move event uses this same list, through SetForwardingEvent.
int TqorSvgPanel::AddMoveObjNotify(TqorSvgEventObjNotify aEventObjNotify)
{
    return fListMoveObjsNotify ? fListMoveObjsNotify->Add(std::move(aEventObjNotify)) : 0;
}

void TqorSvgPanel::RemoveMoveObjNotify(int aIdNotify)
{
    if (fListMoveObjsNotify)
        fListMoveObjsNotify->Remove(aIdNotify);
}

// ---- events

void TqorSvgPanel::ForwardEvent(const TqorSvgOnEventSvgObjs& event, const std::string& aIdObjs,
                                TqorTypeEvent aTypeEvent)
{
    // The ids arrive as one text with an id on each line, and the handler receives them as a list.
    if (event)
        event.Call(this, splitLines(aIdObjs), aTypeEvent);
}

// Keeps one subscription per event by removing the old id before adding the new one, so a replaced
// handler is not called twice.
void TqorSvgPanel::SetForwardingEvent(TqorSvgOnEventSvgObjs& event, int& id, TqorSvgListEventsObjNotify& list,
                                      TqorSvgOnEventSvgObjs value)
{
    // Handlers count as the same when their Code matches and both are set or both are empty; the
    // existing subscription then stays.
    if (value.Code == event.Code && static_cast<bool>(value) == static_cast<bool>(event))
        return;
    list.Remove(id);
    event = std::move(value);
    // Points at the panel's own field, not at the argument, so the subscription reads the current
    // handler at call time. An empty handler is subscribed too, and ForwardEvent then does
    // nothing.
    TqorSvgOnEventSvgObjs* stored = &event;
    id = list.Add([this, stored](TqorSvgPanel*, const std::string& aIdObjs, TqorTypeEvent aTypeEvent) {
        ForwardEvent(*stored, aIdObjs, aTypeEvent);
    });
}

void TqorSvgPanel::SetOnClickSvgObjs(TqorSvgOnEventSvgObjs value)
{
    if (fListClickObjsNotify)
        SetForwardingEvent(fOnClickSvgObjs, fIdNotifyClickForEvent, *fListClickObjsNotify, std::move(value));
}

void TqorSvgPanel::SetOnMouseMoveSvgObjs(TqorSvgOnEventSvgObjs value)
{
    if (fListMoveObjsNotify)
        SetForwardingEvent(fOnMouseMoveSvgObjs, fIdNotifyMoveForEvent, *fListMoveObjsNotify, std::move(value));
}

void TqorSvgPanel::SelectListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, bool* goNextNode)
{
    // Takes over the text before the lookup, so it is freed even when no panel matches the handle.
    const TaskText ids(aListIdNodes);
    TqorSvgPanel* panel = gListSvgPanels ? gListSvgPanels->GetPanelOverHandle(aHandleSvgWidget) : nullptr;
    if (!panel)
        return;
    bool ignored = true;
    const std::string list = ids.utf8();
    // If the view passes no goNextNode, receivers write their answer into a local variable that is
    // then dropped.
    panel->fListSelectObjsNotify->RunNotify(panel, list, goNextNode ? *goNextNode : ignored);
    // Stored after the receivers have run, so during the notification the field still holds the
    // previous selection.
    panel->fLastSelListIdObj = list;
}

void TqorSvgPanel::ClickListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, std::int32_t aTypeEvent)
{
    const TaskText ids(aListIdNodes);
    // Only the low byte carries the event type: 0x0102 is passed on as 2.
    if (TqorSvgPanel* panel = gListSvgPanels ? gListSvgPanels->GetPanelOverHandle(aHandleSvgWidget) : nullptr)
        panel->fListClickObjsNotify->RunNotify(panel, ids.utf8(), static_cast<TqorTypeEvent>(aTypeEvent & 0xFF));
}

void TqorSvgPanel::MoveListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, std::int32_t aTypeEvent)
{
    const TaskText ids(aListIdNodes);
    if (TqorSvgPanel* panel = gListSvgPanels ? gListSvgPanels->GetPanelOverHandle(aHandleSvgWidget) : nullptr)
        panel->fListMoveObjsNotify->RunNotify(panel, ids.utf8(), static_cast<TqorTypeEvent>(aTypeEvent & 0xFF));
}

void TqorSvgPanel::EnumerationSvgNodes(const TqorSvgNodeEnumerator& aFuncEnum) const
{
    if (!aFuncEnum || !fSvgStructure)
        return;
    // Walks the structure as last rebuilt by ReloadStructure, starting from its first node.
    WalkSvgNodes(fSvgStructure->FirstNode(), aFuncEnum);
}

} // namespace pellimor::svgpanel
