/*
 * Wraps the library-wide calls of the SVG view library, as opposed to those for one panel, and
 * holds the unit's global state: the property list, the start flag and the guard counter.
 * SvgUnitStartUp has to run before property look-ups can succeed; it registers the guard
 * callbacks, fetches the property list and creates the panel registry, and SvgUnitShutDown
 * releases the list and the registry again. Texts are converted to UTF-16 on the way in, and those
 * the library hands over are copied and freed here.
 */
#include "svgpanel/qorSvg.h"

#include "svgpanel/TqorSvgListPanels.h"
#include "svgpanel/TqorSvgPanel.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/win/Folders.h"
#include "platform/win/TaskMemory.h"

#include <atomic>
#include <cfenv>

namespace pellimor::svgpanel {

namespace {

struct NodeKindName {
    std::uint8_t kind;
    const char* name;
};
// Built from the shared definition list, of which only the number and the name are used, so a kind
// added there appears here without further work.
constexpr NodeKindName kNodeKindNames[] = {
#define SVG_NODE_KIND(member, number, name, element) {number, name},
#include "platform/svgview/SvgNodeKinds.def"
};

TqorSvgPropertyBase* gListSvgProps = nullptr;
int gCountSvgProps = 0;
bool gStarted = false;
// Atomic, so that calls from several threads are all counted.
std::atomic<long> gGuardCalls{0};

std::u16string wide(const std::string& text)
{
    return platform::text::toUtf16(text);
}

bool isSyncSvgSwitch(const std::string& argument)
{
    return argument == "-sync-svg" || argument == "/sync-svg";
}

} // namespace

std::string TqorSvg::GetNameTypeSvgNode(std::uint8_t aTypeSvgNode)
{
    // A kind that is not in the table gives an empty string, not "svg:" alone, so callers can test
    // for it.
    for (const NodeKindName& k : kNodeKindNames)
        if (k.kind == aTypeSvgNode)
            return std::string("svg:") + k.name;
    return std::string();
}

void TqorSvg::GetSvgListProperties(TqorSvgPropertyBase*& list, int& count)
{
    // The library writes a 32-bit count, which is received in a variable of that exact type and
    // then copied to the caller's int.
    std::int32_t n = 0;
    getListProperties(&list, &n);
    count = n;
}

// The count must be the one delivered with the list, since it decides how many names are freed. It
// is not reset here; SvgUnitShutDown does that itself.
void TqorSvg::FreeAndNilSvgListProperties(TqorSvgPropertyBase*& list, int count)
{
    if (!list)
        return;
    for (int i = 0; i < count; ++i)
        platform::win::CoTaskMemFree(list[i].name);
    platform::win::CoTaskMemFree(list);
    list = nullptr;
}

TqorSvgPropertyBase* TqorSvg::ListSvgProps()
{
    return gListSvgProps;
}

int TqorSvg::CountSvgProps()
{
    return gCountSvgProps;
}

TqorSvgPropertyBase* TqorSvg::GetSvgPropertyBaseOverFullName(const std::string& aPropFullName)
{
    // Converted once before the loop; the comparison is exact, including case. The entry returned
    // lies inside the global list and is valid until SvgUnitShutDown.
    const std::u16string name = wide(aPropFullName);
    for (int i = 0; i < gCountSvgProps; ++i)
        if (gListSvgProps[i].name && name == gListSvgProps[i].name)
            return &gListSvgProps[i];
    // An unknown name throws and does not return null. If formatting fails, the same message is
    // put together by hand, so the error is reported either way.
    throw ESvgError(platform::text::format("SVG свойство с именем \"%s\" не найдено", {aPropFullName})
                        .value_or("SVG свойство с именем \"" + aPropFullName + "\" не найдено"));
}

void TqorSvg::FreeAndNilPChar(char16_t*& aStr)
{
    platform::win::CoTaskMemFree(aStr);
    aStr = nullptr;
}

void TqorSvg::BeginCallQt()
{
    // Non-stop mode: every floating-point exception masked, flags cleared. (The precision and rounding parts of
    // the old control word are the defaults of this platform already.)
    std::fenv_t saved;
    // The saved state is dropped on purpose of the call's lasting effect: the masking stays on in
    // this thread after the function returns.
    std::feholdexcept(&saved);
    ++gGuardCalls;
}

// Nothing is undone: the masking from BeginCallQt remains. The function still exists because the
// library is given a begin and an end callback at start-up.
void TqorSvg::EndCallQt() {}

long TqorSvg::GuardCalls()
{
    return gGuardCalls.load();
}

void* TqorSvg::CreateSelectPatterns(const std::string& aPath, TqorSvgSelectPattersNotifyG aFuncSelectPatterns,
                                    QWidget* parent, bool aDeleteOnClose)
{
    BeginCallQt();
    return createSelectPatterns(wide(aPath).c_str(), aFuncSelectPatterns, parent, aDeleteOnClose);
}

void TqorSvg::ShowSelectPatterns(void* aHandle)
{
    BeginCallQt();
    showSelectPatterns(aHandle);
}

void TqorSvg::ChangeSizeSelectPatterns(void* aHandle)
{
    BeginCallQt();
    changeSizeSelectPatterns(aHandle);
}

void TqorSvg::CloseSelectPatterns(void* aHandle)
{
    BeginCallQt();
    closeSelectPatterns(aHandle);
}

std::string TqorSvg::GetSvgTextOverXmlSvgStructure(TqorSvgXmlNode* aNode)
{
    BeginCallQt();
    char16_t* text = getSvgTextOverXmlSvgStructure(aNode);
    std::string copy = text ? platform::text::fromUtf16(text) : std::string();
    // Frees the library's text only after it was copied above.
    FreeAndNilPChar(text);
    return copy;
}

void TqorSvg::SynchronizationWithPatterns(const std::string& aDestFile)
{
    BeginCallQt();
    synchronizationWithPatterns(wide(aDestFile).c_str());
}

void TqorSvg::TimeoutAnimation()
{
    timeoutAnimation();
}

void TqorSvg::SetFuncObtainFullOpcName(TqorFuncObtainFullOpcNameG proc)
{
    setFuncObtainFullOpcName(proc);
}

void TqorSvg::SetFuncGetAssignedSvgNodes(TqorFuncGetAssignedSvgNodesG proc)
{
    setFuncGetAssignedSvgNodes(proc);
}

void TqorSvg::SetFuncReadFromTagInt(TqorFuncReadFromTagIntG proc)
{
    setFuncReadFromTagInt(proc);
}

void TqorSvg::SetFuncReadFromTagStr(TqorFuncReadFromTagStrG proc)
{
    setFuncReadFromTagStr(proc);
}

void TqorSvg::SetFuncWriteToTagInt(TqorFuncWriteToTagIntG proc)
{
    setFuncWriteToTagInt(proc);
}

void TqorSvg::SetFuncWriteToTagStr(TqorFuncWriteToTagStrG proc)
{
    setFuncWriteToTagStr(proc);
}

void TqorSvg::SetFuncWriteToTagIntWClientID(TqorFuncWriteToTagIntWClientIDG proc)
{
    setFuncWriteToTagIntWClientID(proc);
}

void TqorSvg::SetUserNameFunc(TqorFuncGetUserName proc)
{
    setUserNameFunc(proc);
}

void TqorSvg::SetUserLoginFunc(TqorFuncUserLoginG proc)
{
    setUserLoginFunc(nullptr, proc);
}

void TqorSvg::SetSvgDesign(TWinControl* wc, bool isDesign)
{
    // A copy of the child list, walked from the last child to the first. Only children are
    // treated: a panel passed in as wc does not have its own design mode changed.
    const std::vector<TControl*> children = wc->Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TControl* child = *it;
        if (!InheritsFromClassName(child->ClassType(), &TWinControl::ClassInfo))
            continue;
        // A panel is switched and its own children are not searched. The class is tested by name
        // first, and the cast then makes sure that the object really is a panel of this program
        // before SetDesign is called.
        if (InheritsFromClassName(child->ClassType(), &TqorSvgPanel::ClassInfo)) {
            if (auto* panel = dynamic_cast<TqorSvgPanel*>(child))
                panel->SetDesign(isDesign);
            continue;
        }
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            SetSvgDesign(windowed, isDesign);
    }
}

void SetOptionGlobal(TqorSvgWOption option, bool value)
{
    // The null handle addresses the library-wide value. It is set even when no registry exists,
    // and the panels registered at that moment are then brought in line one by one.
    setOptionBool(nullptr, option, value);
    if (!gListSvgPanels)
        return;
    for (int i = gListSvgPanels->Count() - 1; i >= 0; --i)
        gListSvgPanels->Get(i)->SetOption(option, value);
}

bool GetOptionGlobal(TqorSvgWOption option)
{
    return getOptionBool(nullptr, option);
}

void SvgUnitStartUp(const std::vector<std::string>& arguments, const std::filesystem::path& programFolder)
{
    if (gStarted)
        return;
    // Set before the work begins, so a repeated call returns at once and neither the property list
    // nor the registry is created twice.
    gStarted = true;
    // Each occurrence of the switch runs the pass once more; the calls run without the floating-point guard.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        // Given "-sync-svg" and "/sync-svg" together, the loop goes through all .svg files of the
        // program folder twice; without either switch no file is touched.
        if (!isSyncSvgSwitch(*it))
            continue;
        for (const std::string& entry : platform::win::folderEntries(programFolder, ".svg"))
            synchronizationWithPatterns(wide((programFolder / entry).string()).c_str());
    }
    setFuncBeginCallQt(&TqorSvg::BeginCallQt);
    setFuncEndCallQt(&TqorSvg::EndCallQt);
    TqorSvg::GetSvgListProperties(gListSvgProps, gCountSvgProps);
    // Created before the temporary panel, which serves as the search key for this registry.
    gListSvgPanels = new TqorSvgListPanels();
    gTmpSvgPanel = TqorSvgPanel::CreateAsTmp();
}

void SvgUnitShutDown()
{
    if (!gStarted)
        return;
    gStarted = false;
    // The reverse of the start: the temporary panel goes while the registry still exists, and the
    // registry goes last. Each pointer is cleared, so SetOptionGlobal finds no registry afterwards
    // and the unit can be started again.
    delete gTmpSvgPanel;
    gTmpSvgPanel = nullptr;
    TqorSvg::FreeAndNilSvgListProperties(gListSvgProps, gCountSvgProps);
    gCountSvgProps = 0;
    delete gListSvgPanels;
    gListSvgPanels = nullptr;
}

} // namespace pellimor::svgpanel
