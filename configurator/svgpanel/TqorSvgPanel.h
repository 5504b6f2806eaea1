// The SVG panel: a windowed control that hosts one view of the SVG view library, loads a document from a file
// (relative to a base folder, or absolute) or from memory, reloads it when the file's date changes (at once or
// after asking), keeps the document's node tree, and routes the view's selection, click and mouse-move callbacks
// to its subscriber lists and events. Its view settings and element operations are in TqorSvgPanelView.cpp.
#pragma once

#include "svgpanel/TWinControl.h"
#include "svgpanel/TqorCheckModifiedFile.h"
#include "svgpanel/TqorListNotify.h"
#include "svgpanel/TqorSvgAlignment.h"
#include "svgpanel/TqorSvgStructure.h"
#include "svgpanel/qorSvgConvert.h"
#include "svgpanel/qorSvgTypes.h"

#include "platform/text/Variant.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellimor::svgpanel {

// An event handler with the identity of its code: setting the handler that is already set changes nothing.
template <typename Signature> struct TEvent {
    // Identifies the handler's code, because two std::function values cannot be compared with each
    // other. It has to be filled together with Call for the comparison to mean anything.
    const void* Code = nullptr;
    std::function<Signature> Call;
    // Tests Call alone: an event that has a Code but no function counts as not set.
    explicit operator bool() const { return static_cast<bool>(Call); }
};

// The aliases below need the panel only as a pointer, so this declaration is enough until the
// class itself follows.
class TqorSvgPanel;
using TqorSvgOnEventSvgObjs =
    TEvent<void(TqorSvgPanel* aPanel, const std::vector<std::string>& aIdObjs, TqorTypeEvent aTypeEvent)>;
using TqorSvgPanelChange_ = std::function<void(TqorSvgPanel* aPanel)>;
using TqorSvgNodeEnumerator = std::function<void(TqorSvgNode* aSvgNode)>;

// The file-open dialog of ChangeFileNameDialog: the chosen file, or none on cancel. A test sets its own; an empty
// one brings Qt's dialog back.
using TOpenDialog = std::function<std::optional<std::string>(const std::string& initialFolder,
                                                             const std::string& filter, const std::string& title)>;
void SetOpenDialog(TOpenDialog dialog);

// Windows leaves the numbers from WM_USER up to each window class for its own use, so this number
// has a meaning only when sent to a panel's window; another class may use the same one
// differently.
inline constexpr unsigned WM_CHANGE_FILE_NAME = WM_USER + 1;

// The view holds most settings: their getters ask it through fHandleSvgWidget each time instead of
// reading a copy. The panel keeps its own value of the rendering type, the update interval and the
// lock count, and a second copy of the cursor and the hint. A new setting should follow one of
// these two ways, because a copy that drifts from the view misleads the setters that compare
// before they call.
class TqorSvgPanel : public TWinControl {
public:
    // The descriptor by which class tests find panels; TqorSvg::SetSvgDesign compares its name
    // along the parent chain before it casts.
    static const TClass ClassInfo;

    // Create: a panel with its view, lists and structure, registered in gListSvgPanels.
    explicit TqorSvgPanel(TWinControl* aOwner);
    // CreateAsParent: the same; a pattern panel (aIsParent) never reports a missing file.
    TqorSvgPanel(TWinControl* aOwner, bool aIsParent);
    // CreateAsTmp: only the control, without owner, view, lists or structure: the registry's search key.
    static TqorSvgPanel* CreateAsTmp();
    ~TqorSvgPanel() override;

    // A class derived from the panel has to override this again, or it reports itself as a plain
    // TqorSvgPanel.
    const TClass* ClassType() const override { return &ClassInfo; }
    void WndProc(TMessage& message) override;

    // ---- loading
    void LoadFromFile(const std::string& aFileName, bool aIsAsync, bool aIsShowErrorMsg);
    void LoadFromMemory(const char16_t* Ptr);
    void SaveMemoryToFile(const char16_t* Ptr, const std::string& FileName);
    bool CheckReload(bool aIsShowErrorMsg);
    bool Reload(bool aIsShowErrorMsg);
    void SetFilePath(const std::string& aFilePath);
    const std::string& FilePath() const { return fFilePath; }
    std::string getFullFileName() const;
    bool ChangeFileNameDialog();

    // ---- subscriptions (each gives 0 and does nothing on the temporary panel)
    int AddSelectObjNotify(TqorSvgSelectObjsNotify aSelectObjsNotify);
    int AddSelectObjNotify(TqorSvgSelectObjsNotify aSelectObjsNotify, int aIdNotify);
    void RemoveSelectObjNotify(int aIdNotify);
    int AddChangeObjNotify(TqorSvgChangeObjsNotify aChangeObjsNotify);
    int AddChangeObjNotify(TqorSvgChangeObjsNotify aChangeObjsNotify, int aIdNotify);
    void RemoveChangeObjNotify(int aIdNotify);
    int AddClickObjNotify(TqorSvgEventObjNotify aEventObjNotify);
    void RemoveClickObjNotify(int aIdNotify);
    int AddMoveObjNotify(TqorSvgEventObjNotify aEventObjNotify);
    void RemoveMoveObjNotify(int aIdNotify);

    void EnumerationSvgNodes(const TqorSvgNodeEnumerator& aFuncEnum) const;
    // Stores the pointer and nothing more: no view is released or created, and fSvgStructure goes
    // on using the handle it was constructed with.
    void setHandleSvgWidget(void* aHandleSvgWidget) { fHandleSvgWidget = aHandleSvgWidget; }

    // ---- properties of the control
    const std::string& FileName() const { return fFileName; }
    void SetFileName(const std::string& value);
    bool NotifyIfFileNotFound() const { return m_notifyIfFileNotFound; }
    // Only records the wish; setting it loads nothing and reports nothing by itself.
    void SetNotifyIfFileNotFound(bool value) { m_notifyIfFileNotFound = value; }
    bool AutoReloadIfModified() const { return fAutoReloadIfModified; }
    void SetAutoReloadIfModified(bool value);
    bool QueryReloadIfModified() const { return fQueryReloadIfModified; }
    void SetQueryReloadIfModified(bool value);
    // Gives a reference to the panel's own field, so a caller that keeps it sees the next handler
    // set, not the old one.
    const TqorSvgOnEventSvgObjs& OnClickSvgObjs() const { return fOnClickSvgObjs; }
    void SetOnClickSvgObjs(TqorSvgOnEventSvgObjs value);
    const TqorSvgOnEventSvgObjs& OnMouseMoveSvgObjs() const { return fOnMouseMoveSvgObjs; }
    void SetOnMouseMoveSvgObjs(TqorSvgOnEventSvgObjs value);
    // Replaces the handler without comparing, as a plain std::function carries no identity of its
    // code. An empty function removes it.
    void SetOnChangeFileName(TqorSvgPanelChange_ value) { m_changeFileName = std::move(value); }
    const std::string& LastSelListIdObj() const { return fLastSelListIdObj; }
    void* HandleSvgWidget() const { return fHandleSvgWidget; }
    // The panel keeps ownership. Node pointers obtained through the structure end with its next
    // Reload, so callers should look nodes up again after a load instead of storing them.
    TqorSvgStructure* SvgStructure() const { return fSvgStructure.get(); }
    bool IsPattern() const { return fIsPattern; }
    TqorSvgLoadMode LoadMode() const { return m_loadMode; }
    // Borrowed from the panel, like the alignment and the two lists below: callers must not delete
    // it or keep it beyond the panel's life.
    TqorCheckModifiedFile* CheckModifiedFile() const { return fCheckModifiedFile.get(); }
    TqorSvgAlignment* AlignmentImage() const { return m_alignmentImage.get(); }
    const TqorSvgListEventsObjNotify* ListClickObjsNotify() const { return fListClickObjsNotify.get(); }
    const TqorSvgListEventsObjNotify* ListMoveObjsNotify() const { return fListMoveObjsNotify.get(); }

    // ---- view settings (TqorSvgPanelView.cpp)
    bool IsBackgroundColorFromSource() const;
    void SetIsBackgroundColorFromSource(bool value);
    double Scale() const;
    void SetScale(double value);
    bool Proportional() const;
    void SetProportional(bool value);
    bool Stretch() const;
    void SetStretch(bool value);
    TColor BackgroundColor() const;
    void SetBackgroundColor(TColor value);
    TCursor Cursor() const;
    void SetCursor(TCursor value);
    std::string Hint() const;
    void SetHint(const std::string& value);
    // Answers from the panel's copy, without a call to the view.
    TqorSvgTypeRendering TypeRendering() const { return fTypeRendering; }
    void SetTypeRendering(TqorSvgTypeRendering value);
    bool Antialiasing() const;
    void SetAntialiasing(bool value);
    bool SupportUserTransformed() const;
    void SetSupportUserTransformed(bool value);
    bool IsMinimumScaleStretch() const;
    void SetIsMinimumScaleStretch(bool value);
    double MinimumScale() const;
    void SetMinimumScale(double value);
    double MaximumScale() const;
    void SetMaximumScale(double value);
    bool ShowOnlySceneRect() const;
    void SetShowOnlySceneRect(bool value);
    // Zero means that no timer drives the repainting.
    int IntervalUpdate() const { return m_intervalUpdate; }
    void SetIntervalUpdate(int value);
    // These four property accessors add no state: they pass through the Get and Set methods
    // further down to GetOption and SetOption, so a value set under either name is seen under
    // both.
    bool BlurEnabled() const { return GetBlurEnabled(); }
    void SetBlurEnabledProperty(bool value) { SetBlurEnabled(value); }
    bool FontAntialiasing() const { return GetFontAntialias(); }
    void SetFontAntialiasing(bool value) { SetFontAntialias(value); }
    bool PosterActionsEnabled() const;
    void SetPosterActionsEnabled(bool value);
    bool Design() const;
    void SetDesign(bool value);
    // The control's own cursor and hint (kept beside the view's).
    TCursor ControlCursor() const { return m_controlCursor; }
    // The text last given to SetHint, as it was passed in. Hint() asks the view instead.
    const std::string& ControlHint() const { return m_controlHint; }
    // Null while the update interval is zero, so test it before use.
    TTimer* UpdateTimer() const { return m_timer.get(); }

    // ---- view and element operations (TqorSvgPanelView.cpp)
    void CenterOn(const std::string& aElementId, double aScale);
    void FitInView(const std::string& aElementId, double aScale);
    void setZValue(const std::string& aElementId, double aScale, double aZ);
    void Zoom(double factor);
    void ResetZoom();
    void SelectSvgObjects(const std::string& aId);
    void PrintView(bool aPrintAllVisibleSpace, const std::string& aOutFile);
    std::string GetParentNames(const std::string& aId);
    // True only if the view confirms the change; false at once while the control is being
    // destroyed.
    bool SetSvgProperty(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId,
                        const platform::text::Variant& aValue, bool applyForSubElemets);
    // aOk tells an empty value from a failed query, which the returned text alone cannot do.
    std::string GetSvgProperty(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId, bool& aOk);
    std::string GetListValues(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId);
    // mb10 stands for the mb2 and mb8 flags together and is split into them before the view gets
    // the set.
    void setEmitPressButtons(const std::string& aElementId, const TqorSvgMouseButtons& aButtons);
    TqorSvgMouseButtons getEmitPressButtons(const std::string& aElementId);
    bool startLinearMotionAnimation(const std::string& aElementId, TqorSvgAnimationSpeed aSpeed,
                                    TqorSvgAnimationDirection aDirection);
    bool stopLinearMotionAnimation(const std::string& aElementId);
    void ActivatePostersMode(bool aActivate);
    void EnablePostersSync(bool aEnable);
    void CheckPosters();
    void setEnabledOpcTagsForPosters(const std::vector<std::string>& tags);
    // Reaches this panel's view only. SetOptionGlobal sets the library-wide value and then calls
    // this for each registered panel.
    void SetOption(TqorSvgWOption option, bool value);
    bool GetOption(TqorSvgWOption option) const;
    void SetBlurEnabled(bool value) { SetOption(kOptionBlur, value); }
    bool GetBlurEnabled() const { return GetOption(kOptionBlur); }
    void SetFontAntialias(bool value) { SetOption(kOptionFontAntialiasing, value); }
    bool GetFontAntialias() const { return GetOption(kOptionFontAntialiasing); }
    // Calls nest: updates stop at the first LockPaint and come back at the UnlockPaint that
    // matches it, so each lock needs its own unlock on every path, early returns included.
    void LockPaint();
    void UnlockPaint();
    // The number of locks still open; surplus unlocks do not take it below zero.
    int LockCount() const { return m_lockCount; }
    void Resize() override;
    void SetFocus() override;

protected:
    void CreateHandle() override;
    void DestroyWindowHandle() override;
    void Loaded() override;
    void Dispatch(TMessage& message) override;

private:
    // An empty tag whose one use is to pick the private constructor below; being private itself,
    // it leaves CreateAsTmp as the way in for outside code.
    struct AsTmp {};
    explicit TqorSvgPanel(AsTmp);
    void Init();
    void WmChangeFileName();
    void UpdateCheckModifiedFile();
    void DoChangeSvgFile(TqorCheckModifiedFile* sender);
    void ReloadStructure();
    void ForwardEvent(const TqorSvgOnEventSvgObjs& event, const std::string& aIdObjs, TqorTypeEvent aTypeEvent);
    void SetForwardingEvent(TqorSvgOnEventSvgObjs& event, int& id, TqorSvgListEventsObjNotify& list,
                            TqorSvgOnEventSvgObjs value);

    // The view's callbacks, one for all views: each finds its panel by the view handle.
    static void SelectListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, bool* goNextNode);
    // The kind of event arrives as a 32-bit number, while TqorTypeEvent, which the subscribers
    // get, is one byte wide.
    static void ClickListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, std::int32_t aTypeEvent);
    static void MoveListNodes(void* aHandleSvgWidget, char16_t* aListIdNodes, std::int32_t aTypeEvent);

    bool m_notifyIfFileNotFound = true;
    std::string fFileName;
    std::string fFullFileName;
    std::string fFilePath;
    // Goes into every view call of the panel. For options null is not neutral: SetOptionGlobal
    // passes null to address the library-wide value, so a panel's own options need a handle here
    // first.
    void* fHandleSvgWidget = nullptr;
    std::unique_ptr<TqorSvgListSelectObjsNotify> fListSelectObjsNotify;
    std::unique_ptr<TqorSvgListChangeObjsNotify> fListChangeObjsNotify;
    std::unique_ptr<TqorSvgListEventsObjNotify> fListClickObjsNotify;
    std::unique_ptr<TqorSvgListEventsObjNotify> fListMoveObjsNotify;
    bool fQueryReloadIfModified = false;
    bool fAutoReloadIfModified = false;
    std::unique_ptr<TqorCheckModifiedFile> fCheckModifiedFile;
    std::string fLastSelListIdObj;
    TqorSvgOnEventSvgObjs fOnClickSvgObjs;
    TqorSvgOnEventSvgObjs fOnMouseMoveSvgObjs;
    // Starts at 0, the number the Add methods give when nothing was subscribed.
    int fIdNotifyClickForEvent = 0;
    int fIdNotifyMoveForEvent = 0;
    bool fAsTmp = false;
    // Owns the node tree fetched from the view and releases it when destroyed.
    std::unique_ptr<TqorSvgStructure> fSvgStructure;
    // Has to match what the view uses: SetTypeRendering makes no call when the new value equals
    // this one.
    TqorSvgTypeRendering fTypeRendering = trNative;
    bool fIsPattern = false;
    bool m_newIsShowErrorMsg = false;
    TqorSvgPanelChange_ m_changeFileName;
    // LockPaint and UnlockPaint switch the view's updates only when this leaves or reaches zero.
    int m_lockCount = 0;
    bool m_isSetFilePath = false;
    TqorSvgLoadMode m_loadMode = lmFromFile;
    std::unique_ptr<TqorSvgAlignment> m_alignmentImage;
    // Its handler captures the panel's address, so the timer must not outlive the panel; owning it
    // here ensures that. It exists only while m_intervalUpdate is not zero.
    std::unique_ptr<TTimer> m_timer;
    int m_intervalUpdate = 0;
    // Written by SetCursor beside the call to the view, so it keeps the TCursor itself and not a
    // value converted to Qt's cursors and back.
    TCursor m_controlCursor = crDefault;
    std::string m_controlHint;
};

} // namespace pellimor::svgpanel
