/*
 * Exposes SvgView objects to a host as plain C functions that take an opaque view handle. A
 * typical call writes its name and arguments to the call log, looks the handle up among the live
 * views, and forwards to the view or its document; a handle that is not a live view does nothing
 * or gives a neutral result such as false, 0 or empty text. Text arrives as UTF-16, is handled as
 * UTF-8 inside, and goes back mostly as task memory. Callbacks, global options and the log's view
 * numbers are shared by the whole process, while settings, selection and motions belong to one
 * view. Pattern windows have handles of their own, checked separately.
 */
#include "platform/svgview/qorsvgproxy.h"

#include "platform/svgview/SvgCallLog.h"
#include "platform/svgview/SvgDocument.h"
#include "platform/svgview/SvgPatternWindow.h"
#include "platform/svgview/SvgView.h"
#include "platform/svgview/SvgViewTesting.h"

#include "platform/win/Folders.h"
#include "platform/win/Notifier.h"
#include "platform/win/Paths.h"
#include "platform/win/TaskMemory.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

using platform::svgview::SvgView;
using platform::svgview::toUtf8Text;

namespace {

// Numbers for the call log, keyed by the view's address. createQorSvgPanel adds an entry and
// destroyQorSvgPanel removes it, so a later view that gets the same address does not inherit the
// old number.
std::map<const void*, int>& viewNumbers()
{
    static std::map<const void*, int> numbers;
    return numbers;
}

// The cast happens only after isView has accepted the handle. Callers must test the result for
// null before using it, since a null, foreign or already destroyed handle ends up here too.
SvgView* viewOf(void* handle)
{
    return SvgView::isView(handle) ? static_cast<SvgView*>(handle) : nullptr;
}

// One argument as the call log writes it.
std::string arg(const char16_t* text)
{
    // The quotes keep a null pointer, written as null, apart from a text that reads "null".
    return text ? "\"" + toUtf8Text(text) + "\"" : "null";
}
// A pointer type without its own overload would convert to bool and be logged as 1 or 0, so pass
// views through argView and windows as ready text.
std::string arg(bool value)
{
    return value ? "1" : "0";
}
// Up to 12 significant digits without padding zeros, so 2.5 gives "2.5" where std::to_string would
// give "2.500000". timeoutAnimation also uses this overload to form the offset it stores in the
// document, so a change of format here changes more than the log.
std::string arg(double value)
{
    return QString::number(value, 'g', 12).toStdString();
}
// Takes the integer types of all widths. A bool still goes to the overload above, because a
// non-template function wins over a template when both match exactly.
template <typename Int, typename = std::enable_if_t<std::is_integral_v<Int>>> std::string arg(Int value)
{
    return std::to_string(value);
}
// A null view is written as 0 and a numbered one as v1, v2 and so on. A non-null pointer that has
// no number comes out as v0.
std::string argView(const void* view)
{
    return view ? "v" + std::to_string(platform::svgview::testing::viewNumber(view)) : "0";
}

// Joins arguments that are already text: "setSize" with "v1", "640" and "480" becomes setSize(v1,
// 640, 480), and a call without arguments ends in (). The comma fold runs from left to right,
// which keeps the arguments in order and lets the first one go without a separator.
template <typename... Args> void logged(const char* name, Args&&... args)
{
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += (first ? "" : ", ") + std::string(args), first = false), ...);
    platform::svgview::logCall(line + ")");
}

// The callback hooks of the floating-point guard around the calls that run Qt.
struct GuardedQt {
    // The begin hook runs on construction and the end hook on destruction, so the end hook also
    // runs when the guarded call throws. Either hook may be null, and each is looked up at the
    // moment it is needed.
    GuardedQt()
    {
        if (platform::svgview::callbacks().beginCallQt)
            platform::svgview::callbacks().beginCallQt();
    }
    ~GuardedQt()
    {
        if (platform::svgview::callbacks().endCallQt)
            platform::svgview::callbacks().endCallQt();
    }
};

// Every call allocates a new task-memory block, so a result is never shared between two callers.
char16_t* taskText(const std::string& utf8)
{
    return platform::win::CoTaskMemUtf16(utf8);
}

// These hold the last procedure handed to the matching setter near the end of the file. They are
// null until then, apply to the process and not to one view, and go back to null when the host
// passes null.
TqorFuncObtainFullOpcNameG g_obtainFullOpcName = nullptr;
TqorFuncGetAssignedSvgNodesG g_getAssignedSvgNodes = nullptr;
TqorFuncReadFromTagIntG g_readFromTagInt = nullptr;
TqorFuncReadFromTagStrG g_readFromTagStr = nullptr;
TqorFuncWriteToTagIntG g_writeToTagInt = nullptr;
TqorFuncWriteToTagStrG g_writeToTagStr = nullptr;
TqorFuncWriteToTagIntWClientIDG g_writeToTagIntWClientID = nullptr;
TqorFuncGetUserName g_getUserName = nullptr;
TqorFuncUserLoginG g_userLogin = nullptr;

// The field order must match the braces in the SVG_PROPERTY macro below, which puts kind first
// although the definition list gives it last. A property number above 255 would not compile,
// because braces refuse a constant that does not fit.
struct CatalogueEntry {
    std::uint32_t kind;
    std::uint8_t property;
    const char* name;
};
// Built at compile time from the shared definition list, so a property added there shows up in
// getListProperties without a change here.
constexpr CatalogueEntry kCatalogue[] = {
#define SVG_PROPERTY(member, number, name, kind) {kind, number, name},
#include "platform/svgview/SvgProperties.def"
};

} // namespace

namespace platform::svgview::testing {

// The flag starts as true, so the result is true when no callback is registered or when the
// receiver leaves it alone. The id text is allocated only if there is a receiver, because the
// receiver is the one that frees it.
bool fireSelect(void* view, const std::string& ids)
{
    bool goNextNode = true;
    if (callbacks().select)
        callbacks().select(view, platform::win::CoTaskMemUtf16(ids), &goNextNode);
    return goNextNode;
}

void fireClick(void* view, const std::string& ids, std::int32_t typeEvent)
{
    if (callbacks().click)
        callbacks().click(view, platform::win::CoTaskMemUtf16(ids), typeEvent);
}

void fireMove(void* view, const std::string& ids, std::int32_t typeEvent)
{
    if (callbacks().move)
        callbacks().move(view, platform::win::CoTaskMemUtf16(ids), typeEvent);
}

int viewNumber(const void* view)
{
    // Uses find and not the index operator, which would add an entry with number 0 for every
    // unknown pointer that is logged.
    const auto found = viewNumbers().find(view);
    return found == viewNumbers().end() ? 0 : found->second;
}

} // namespace platform::svgview::testing

extern "C" {

// The counter only goes up: after views 1 and 2 are made and view 1 is destroyed, the next one is
// number 3. The number is stored before the parent is set, so anything logged from then on can
// already name the view. A parent must point to a QWidget, as the cast cannot check it.
void* createQorSvgPanel(void* parent, std::int32_t renderingType)
{
    static int made = 0;
    auto* view = new SvgView(renderingType);
    viewNumbers()[view] = ++made;
    if (parent)
        view->setParentWindow(static_cast<QWidget*>(parent));
    logged("createQorSvgPanel", argView(parent), arg(renderingType));
    return view;
}

void destroyQorSvgPanel(void* view)
{
    // Logged first, while the number is still in the map; after the erase below the line would
    // read v0.
    logged("destroyQorSvgPanel", argView(view));
    // For a handle that is not a live view this deletes a null pointer, which does nothing, so a
    // repeated destroy has no effect on other views.
    delete viewOf(view);
    viewNumbers().erase(view);
}

// The window must have been a QWidget pointer when it became void*, since static_cast cannot
// verify or adjust it. A null window is passed on to the view, and the log records only whether
// there was one.
void setParentWnd(void* view, void* window)
{
    logged("setParentWnd", argView(view), window ? "window" : "0");
    if (SvgView* v = viewOf(view))
        v->setParentWindow(static_cast<QWidget*>(window));
}

void setSize(void* view, std::int32_t width, std::int32_t height)
{
    logged("setSize", argView(view), arg(width), arg(height));
    if (SvgView* v = viewOf(view))
        v->setSize(width, height);
}

void setFocus(void* view)
{
    logged("setFocus", argView(view));
    if (SvgView* v = viewOf(view))
        v->setFocus();
}

void setUpdatesEnabled(void* view, bool enabled)
{
    logged("setUpdatesEnabled", argView(view), arg(enabled));
    if (SvgView* v = viewOf(view))
        v->setUpdatesEnabled(enabled);
}

void setSvgFileName(void* view, const char16_t* path)
{
    logged("setSvgFileName", argView(view), arg(path));
    if (SvgView* v = viewOf(view))
        v->loadFile(platform::win::toPath(toUtf8Text(path)));
}

void setSvgMemoryPtr(void* view, const char16_t* svgText)
{
    // The SVG text itself is left out of the log line; setSvgFileName, in contrast, logs its path.
    logged("setSvgMemoryPtr", argView(view));
    if (SvgView* v = viewOf(view))
        v->loadText(toUtf8Text(svgText));
}

// The text is parsed before anything is written, so text that is not a readable document leaves an
// existing file untouched. What gets saved is the caller's text and not a rewritten form of the
// parsed document. Both failures give false, but only the parse failure shows a message box from
// here.
bool saveSvgMemoryToFile(const char16_t* svgText, const char16_t* path)
{
    logged("saveSvgMemoryToFile", arg(path));
    std::string error;
    const std::string text = toUtf8Text(svgText);
    if (!platform::svgview::SvgDocument::parse(text, toUtf8Text(path), error)) {
        platform::win::notifier().messageBox(error, "SVG", platform::win::BoxIcon::Error,
                                             platform::win::BoxButtons::Ok);
        return false;
    }
    return platform::win::writeFileAtomically(platform::win::toPath(toUtf8Text(path)), text).ok();
}

void getSvgStructure(void* view, TqorSvgNode** root)
{
    logged("getSvgStructure", argView(view));
    // Without a place for the result there is nothing to do. With one, it is always written, and
    // it becomes null when the view is unknown or has no document, so the caller never reads a
    // stale pointer.
    if (!root)
        return;
    SvgView* v = viewOf(view);
    *root = v && v->document() ? v->document()->nodeTree() : nullptr;
}

void synchronizationWithPatterns(const char16_t* path)
{
    logged("synchronizationWithPatterns", arg(path));
    // This library keeps no patterns of its own: synchronising checks that the file is a readable SVG document and
    // leaves it as it is. A file that cannot be read is reported by name.
    std::string error;
    if (!platform::svgview::SvgDocument::loadFile(platform::win::toPath(toUtf8Text(path)), error))
        platform::win::notifier().messageBox(error, "SVG", platform::win::BoxIcon::Error,
                                             platform::win::BoxButtons::Ok);
}

// Defines the getter and setter of one bool field of ViewSettings. The name is both pasted into
// the function names and turned into text for the log, so the two cannot drift apart. The getter
// gives false for an unknown view even where the field's default is true, and the setter stores
// the value before applySettings so that the view picks up the new one.
#define SVG_FLAG_SETTING(Name, field)                                                                                  \
    bool get##Name(void* view)                                                                                         \
    {                                                                                                                  \
        logged("get" #Name, argView(view));                                                                            \
        SvgView* v = viewOf(view);                                                                                     \
        return v ? v->settings.field : false;                                                                          \
    }                                                                                                                  \
    void set##Name(void* view, bool value)                                                                             \
    {                                                                                                                  \
        logged("set" #Name, argView(view), arg(value));                                                                \
        if (SvgView* v = viewOf(view)) {                                                                               \
            v->settings.field = value;                                                                                 \
            v->applySettings();                                                                                        \
        }                                                                                                              \
    }
// The same pair for a double field. An unknown view reads as 0.0, a value that none of the scale
// fields has by default.
#define SVG_NUMBER_SETTING(Name, field)                                                                                \
    double get##Name(void* view)                                                                                       \
    {                                                                                                                  \
        logged("get" #Name, argView(view));                                                                            \
        SvgView* v = viewOf(view);                                                                                     \
        return v ? v->settings.field : 0.0;                                                                            \
    }                                                                                                                  \
    void set##Name(void* view, double value)                                                                           \
    {                                                                                                                  \
        logged("set" #Name, argView(view), arg(value));                                                                \
        if (SvgView* v = viewOf(view)) {                                                                               \
            v->settings.field = value;                                                                                 \
            v->applySettings();                                                                                        \
        }                                                                                                              \
    }

// Each line expands to two exported functions; the first gives getProportional and
// setProportional. The first argument must therefore match the names the header declares, and the
// second a field of ViewSettings.
SVG_FLAG_SETTING(Proportional, proportional)
SVG_FLAG_SETTING(Stretch, stretch)
SVG_FLAG_SETTING(Antialiasing, antialiasing)
SVG_FLAG_SETTING(Design, design)
SVG_FLAG_SETTING(BackgroundColorFromSource, backgroundColorFromSource)
SVG_FLAG_SETTING(MinimumScaleStretch, minimumScaleStretch)
SVG_FLAG_SETTING(ShowOnlySceneRect, showOnlySceneRect)
SVG_FLAG_SETTING(SupportUserTransformed, supportUserTransformed)
SVG_NUMBER_SETTING(Scale, scale)
SVG_NUMBER_SETTING(MinimumScale, minimumScale)
SVG_NUMBER_SETTING(MaximumScale, maximumScale)
#undef SVG_FLAG_SETTING
#undef SVG_NUMBER_SETTING

std::uint32_t getBackgroundColor(void* view)
{
    logged("getBackgroundColor", argView(view));
    SvgView* v = viewOf(view);
    // An unknown view gives 0, which is also a valid colour (fully transparent black), so the
    // result alone does not show that the handle was wrong.
    return v ? v->settings.backgroundColor : 0;
}

void setBackgroundColor(void* view, std::uint32_t argb)
{
    logged("setBackgroundColor", argView(view), arg(argb));
    if (SvgView* v = viewOf(view)) {
        v->settings.backgroundColor = argb;
        v->applySettings();
    }
}

std::int32_t getCursor(void* view)
{
    logged("getCursor", argView(view));
    SvgView* v = viewOf(view);
    return v ? v->settings.cursor : 0;
}

void setCursor(void* view, std::int32_t shape)
{
    logged("setCursor", argView(view), arg(shape));
    SvgView* v = viewOf(view);
    // Shape 101 is accepted but changes nothing: the cursor set before stays, and getCursor goes
    // on returning it.
    if (!v || shape == 101)
        return;
    v->settings.cursor = shape;
    v->applySettings();
}

// The result points into the view's own string and is not task memory, so the caller must not free
// it. It stays valid until the hint is set again or the view is destroyed; copy it to keep it
// longer.
const char16_t* getHint(void* view)
{
    logged("getHint", argView(view));
    SvgView* v = viewOf(view);
    return v ? v->hint.c_str() : u"";
}

void setHint(void* view, const char16_t* hint)
{
    logged("setHint", argView(view), arg(hint));
    if (SvgView* v = viewOf(view)) {
        v->hint = platform::svgview::toUtf16Text(hint);
        v->applySettings();
    }
}

void setTypeRendering(void* view, std::int32_t type)
{
    logged("setTypeRendering", argView(view), arg(type));
    if (SvgView* v = viewOf(view))
        v->settings.typeRendering = type;
}

void setAlignment(void* view, std::int32_t flags)
{
    logged("setAlignment", argView(view), arg(flags));
    if (SvgView* v = viewOf(view)) {
        v->settings.alignment = flags;
        v->applySettings();
    }
}

void setOptionBool(void* view, std::uint16_t option, bool value)
{
    logged("setOptionBool", argView(view), arg(option), arg(value));
    // Only a null handle reaches the options shared by all views. A non-null handle that is not a
    // live view is ignored, so a stale handle cannot change the settings of every view.
    if (!view)
        platform::svgview::globalOptions()[option] = value;
    else if (SvgView* v = viewOf(view))
        v->options[option] = value;
}

// The view's own value comes first, then the global one, then false. If option 3 is true globally
// but was set to false on this view, the result is false. Both lookups use find, because the index
// operator would store a false in the view that hides the global value from then on.
bool getOptionBool(void* view, std::uint16_t option)
{
    logged("getOptionBool", argView(view), arg(option));
    if (SvgView* v = viewOf(view)) {
        if (const auto own = v->options.find(option); own != v->options.end())
            return own->second;
    }
    const auto global = platform::svgview::globalOptions().find(option);
    return global != platform::svgview::globalOptions().end() && global->second;
}

void zoom(void* view, double factor)
{
    logged("zoom", argView(view), arg(factor));
    if (SvgView* v = viewOf(view))
        v->zoomBy(factor);
}

void resetZoom(void* view)
{
    logged("resetZoom", argView(view));
    if (SvgView* v = viewOf(view))
        v->resetZoom();
}

void centerOn(void* view, const char16_t* id, double scale)
{
    logged("centerOn", argView(view), arg(id), arg(scale));
    if (SvgView* v = viewOf(view))
        v->centerOn(toUtf8Text(id), scale);
}

void fitInView(void* view, const char16_t* id, double scale)
{
    logged("fitInView", argView(view), arg(id), arg(scale));
    if (SvgView* v = viewOf(view))
        v->fitInView(toUtf8Text(id), scale);
}

void setZValue(void* view, const char16_t* id, double scale, double z)
{
    logged("setZValue", argView(view), arg(id), arg(scale), arg(z));
    if (SvgView* v = viewOf(view))
        v->zValues[toUtf8Text(id)] = z;
}

// Replaces the whole selection with the non-empty lines of the text, so an empty text clears it.
// The ids are not compared with the document here, and repeated ids are kept.
void selectSvgObjects(void* view, const char16_t* ids)
{
    logged("selectSvgObjects", argView(view), arg(ids));
    SvgView* v = viewOf(view);
    if (!v)
        return;
    v->selection.clear();
    std::istringstream lines(toUtf8Text(ids));
    for (std::string id; std::getline(lines, id);) {
        // getline splits at \n only, so a line ending in \r\n leaves a \r that would stop the id
        // from matching. The text "a\r\n\r\nb" gives the ids a and b, the blank line being dropped
        // once its \r is gone.
        if (!id.empty() && id.back() == '\r')
            id.pop_back();
        if (!id.empty())
            v->selection.push_back(id);
    }
    v->refresh();
}

void printView2(void* view, bool wholeScene, const char16_t* file)
{
    logged("printView2", argView(view), arg(wholeScene), arg(file));
    if (SvgView* v = viewOf(view))
        v->print(wholeScene, platform::win::toPath(toUtf8Text(file)));
}

char16_t* getParentNames(void* view, const char16_t* id)
{
    logged("getParentNames", argView(view), arg(id));
    SvgView* v = viewOf(view);
    std::vector<std::string> names;
    if (v && v->document())
        names = v->document()->parentIds(toUtf8Text(id));
    // An unknown view or a missing document takes the same path with an empty list, so the result
    // is made by idListText in every case.
    return platform::svgview::idListText(names);
}

// The view is refreshed only after a change that succeeded. The ok pointer may be null; when
// given, it is written on every path and is false for an unknown view or a view without a
// document.
void setSvgProperty(void* view, std::uint8_t property, const char16_t* id, const char16_t* value,
                    bool applyForSubElements, bool* ok)
{
    logged("setSvgProperty", argView(view), arg(property), arg(id), arg(value), arg(applyForSubElements));
    SvgView* v = viewOf(view);
    bool done = false;
    if (v && v->document()) {
        done = v->document()->setProperty(property, toUtf8Text(id), toUtf8Text(value), applyForSubElements);
        if (done)
            v->refresh();
    }
    if (ok)
        *ok = done;
}

char16_t* getSvgProperty(void* view, std::uint8_t property, const char16_t* id, bool* ok)
{
    logged("getSvgProperty", argView(view), arg(property), arg(id));
    SvgView* v = viewOf(view);
    std::optional<std::string> value;
    if (v && v->document())
        value = v->document()->property(property, toUtf8Text(id));
    if (ok)
        *ok = value.has_value();
    // A missing property and one whose value is empty both return an empty text; only ok tells
    // them apart.
    return taskText(value.value_or(""));
}

char16_t* listValues(void* view, std::uint8_t property, const char16_t* id)
{
    logged("listValues", argView(view), arg(property), arg(id));
    // The values a property can take where they are few: the flags and the cursor shapes.
    std::string values;
    // The answer depends on the property alone. Values are separated by \n with none at the end:
    // the flags give 0 and 1, the cursor gives 0 to 21, which is 22 lines. A property not named
    // here gives an empty text.
    switch (property) {
    case platform::svgview::tpVisible:
    case platform::svgview::tpHightLight:
    case platform::svgview::tpAnimatePressLeft:
    case platform::svgview::tpAnimatePressRight:
        values = "0\n1";
        break;
    case platform::svgview::tpCursor:
        for (int shape = 0; shape <= 21; ++shape)
            values += (shape ? "\n" : "") + std::to_string(shape);
        break;
    default:
        break;
    }
    return taskText(values);
}

void getListProperties(TqorSvgPropertyBase** list, std::int32_t* count)
{
    logged("getListProperties");
    constexpr std::size_t n = sizeof kCatalogue / sizeof kCatalogue[0];
    // The array and each name in it are separate task-memory blocks, so whoever releases the list
    // has to free the names before the array that holds their pointers.
    auto* entries = static_cast<TqorSvgPropertyBase*>(platform::win::CoTaskMemAlloc(n * sizeof(TqorSvgPropertyBase)));
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].typeKind = kCatalogue[i].kind;
        entries[i].typeProperty = kCatalogue[i].property;
        entries[i].name = taskText(kCatalogue[i].name);
    }
    if (list)
        *list = entries;
    if (count)
        *count = static_cast<std::int32_t>(n);
}

void setEmitPressButtons(void* view, const char16_t* id, std::int32_t buttons)
{
    logged("setEmitPressButtons", argView(view), arg(id), arg(buttons));
    if (SvgView* v = viewOf(view))
        v->emitButtons[toUtf8Text(id)] = buttons;
}

std::int32_t getEmitPressButtons(void* view, const char16_t* id)
{
    logged("getEmitPressButtons", argView(view), arg(id));
    SvgView* v = viewOf(view);
    if (!v)
        return 0;
    // An element that was never set reads as 0, the same as one set to 0, and asking does not add
    // it to the map.
    const auto found = v->emitButtons.find(toUtf8Text(id));
    return found == v->emitButtons.end() ? 0 : found->second;
}

bool startLinearMotionAnimation(void* view, const char16_t* id, std::int32_t speed, std::int32_t direction)
{
    logged("startLinearMotionAnimation", argView(view), arg(id), arg(speed), arg(direction));
    SvgView* v = viewOf(view);
    const std::string element = toUtf8Text(id);
    // Speed and direction both run from 0 to 3, and the element must exist in the current
    // document; otherwise nothing is started and a motion already running for that id carries on.
    if (!v || !v->document() || !v->document()->hasElement(element) || speed < 0 || speed > 3 || direction < 0 ||
        direction > 3)
        return false;
    // Starting again replaces the running motion and sets its distance back to zero, so the next
    // step places the element at one step from zero offset and not further along its old path.
    v->motions[element] = {speed, direction, 0.0};
    return true;
}

bool stopLinearMotionAnimation(void* view, const char16_t* id)
{
    logged("stopLinearMotionAnimation", argView(view), arg(id));
    SvgView* v = viewOf(view);
    // True only if the element was moving. The offset written by the last step stays in the
    // document, so the element stops where it is and does not jump back.
    return v && v->motions.erase(toUtf8Text(id)) != 0;
}

void timeoutAnimation()
{
    logged("timeoutAnimation");
    // One step of every moving element: speed pixels along its direction (right, left, down, up).
    for (SvgView* v : SvgView::all()) {
        if (!v->document() || v->motions.empty())
            continue;
        for (auto& [id, motion] : v->motions) {
            // The distance adds up from the start and is written as the full offset, not as an
            // increment. With speed 2 and direction 1 the third step has travelled 6 and sets the
            // left offset to -6. Directions 0 and 1 use the left offset, 2 and 3 the top one, and
            // the other axis keeps its value.
            motion.travelled += motion.speed;
            const bool horizontal = motion.direction <= 1;
            const double sign = (motion.direction == 1 || motion.direction == 3) ? -1.0 : 1.0;
            v->document()->setProperty(horizontal ? platform::svgview::tpOffsetLeft : platform::svgview::tpOffsetTop,
                                       id, arg(sign * motion.travelled), false);
        }
        // One refresh after all elements have moved, so the view is not rebuilt for each of them.
        v->refresh();
    }
}

void activatePostersMode(void* view, bool activate)
{
    logged("activatePostersMode", argView(view), arg(activate));
    if (SvgView* v = viewOf(view))
        v->postersMode = activate;
}

void enablePostersSync(void* view, bool enable)
{
    logged("enablePostersSync", argView(view), arg(enable));
    if (SvgView* v = viewOf(view))
        v->postersSync = enable;
}

void checkPosters(void* view)
{
    logged("checkPosters", argView(view));
}

void setEnabledOpcTags(void* view, const char16_t* tags)
{
    logged("setEnabledOpcTags", argView(view), arg(tags));
    if (SvgView* v = viewOf(view))
        v->enabledTags = toUtf8Text(tags);
}

// Lists the SVG files of a folder named as digits, an underscore and a name. The results are two
// parallel arrays in task memory, with each name a block of its own; when no file matches, both
// pointers are null and the count is 0. Any of the three result pointers may be null.
void getPostersList2(const char16_t* folder, char16_t*** names, std::int32_t** indexes, std::int32_t* count)
{
    logged("getPostersList2", arg(folder));
    std::vector<std::pair<std::string, int>> posters;
    for (const std::string& file : platform::win::folderEntries(platform::win::toPath(toUtf8Text(folder)), ".svg")) {
        // The first underscore divides index from name, so "3_a_b.svg" has index 3 and name "a_b".
        // A file without an underscore, or starting with one, is passed over.
        const std::size_t bar = file.find('_');
        if (bar == std::string::npos || bar == 0)
            continue;
        bool numeric = std::all_of(file.begin(), file.begin() + static_cast<long>(bar),
                                   [](char c) { return c >= '0' && c <= '9'; });
        // Any index of up to three digits is listed: the caller judges it (1 to 50 are valid).
        if (!numeric || bar > 3)
            continue;
        // The final 4 is the length of ".svg", the ending asked of folderEntries. For
        // "07_Main.svg", 11 characters with the underscore at 2, the name has 11 - 2 - 1 - 4 = 4
        // characters, "Main", and the index is 7. The limit of three digits keeps the number at
        // 999 or less, so stoi cannot overflow.
        posters.emplace_back(file.substr(bar + 1, file.size() - bar - 1 - 4), std::stoi(file.substr(0, bar)));
    }
    // Stable, so files with the same index, such as "1_a.svg" and "01_b.svg", keep the order in
    // which folderEntries gave them.
    std::stable_sort(posters.begin(), posters.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::size_t n = posters.size();
    char16_t** nameArray = nullptr;
    std::int32_t* indexArray = nullptr;
    if (n) {
        nameArray = static_cast<char16_t**>(platform::win::CoTaskMemAlloc(n * sizeof(char16_t*)));
        indexArray = static_cast<std::int32_t*>(platform::win::CoTaskMemAlloc(n * sizeof(std::int32_t)));
        for (std::size_t i = 0; i < n; ++i) {
            nameArray[i] = taskText(posters[i].first);
            indexArray[i] = posters[i].second;
        }
    }
    if (names)
        *names = nameArray;
    if (indexes)
        *indexes = indexArray;
    if (count)
        *count = static_cast<std::int32_t>(n);
}

void* createSelectPatterns(const char16_t* path, TqorSvgSelectPattersNotifyG callback, void* parentWindow,
                           bool deleteOnClose)
{
    logged("createSelectPatterns", arg(path), parentWindow ? "window" : "0", arg(deleteOnClose));
    // The guard needs a name to live until the function ends; an unnamed temporary would run the
    // end hook before the window is made. The window is created in the return expression, so it
    // exists before the end hook runs.
    const GuardedQt guard;
    return platform::svgview::createPatternWindow(platform::win::toPath(toUtf8Text(path)), callback,
                                                  static_cast<QWidget*>(parentWindow), deleteOnClose);
}

void showSelectPatterns(void* handle)
{
    logged("showSelectPatterns");
    // A pattern window is not an SvgView, so its handle is checked by isPatternWindow and not by
    // viewOf. The check also has to come before the cast to QWidget.
    if (platform::svgview::isPatternWindow(handle))
        static_cast<QWidget*>(handle)->show();
}

void changeSizeSelectPatterns(void* handle)
{
    logged("changeSizeSelectPatterns");
    if (platform::svgview::isPatternWindow(handle)) {
        auto* window = static_cast<QWidget*>(handle);
        // The parent's rect starts at 0,0 and has the parent's current size, so the host calls
        // this after resizing the parent. A window without a parent keeps its geometry.
        if (window->parentWidget())
            window->setGeometry(window->parentWidget()->rect());
    }
}

void closeSelectPatterns(void* handle)
{
    logged("closeSelectPatterns");
    if (platform::svgview::isPatternWindow(handle))
        platform::svgview::closePatternWindow(static_cast<QWidget*>(handle));
}

char16_t* getSvgTextOverXmlSvgStructure(TqorSvgXmlNode* node)
{
    logged("getSvgTextOverXmlSvgStructure");
    return taskText(platform::svgview::xmlTreeText(node));
}

// The callbacks: the views call the first five; the data callbacks serve a host that supplies tag values and users,
// and this library only keeps them.
#define SVG_DATA_CALLBACK(setter, Type, store)                                                                         \
    void setter(Type proc)                                                                                             \
    {                                                                                                                  \
        logged(#setter);                                                                                               \
        store = proc;                                                                                                  \
    }
// The last argument is any place that can be assigned, which lets one macro fill both the
// variables above and the fields of callbacks(). A setter replaces the earlier procedure for all
// views, and null removes it; the code here that calls select, click, move and the two Qt hooks
// tests for null first.
SVG_DATA_CALLBACK(setFuncObtainFullOpcName, TqorFuncObtainFullOpcNameG, g_obtainFullOpcName)
SVG_DATA_CALLBACK(setFuncGetAssignedSvgNodes, TqorFuncGetAssignedSvgNodesG, g_getAssignedSvgNodes)
SVG_DATA_CALLBACK(setFuncReadFromTagInt, TqorFuncReadFromTagIntG, g_readFromTagInt)
SVG_DATA_CALLBACK(setFuncReadFromTagStr, TqorFuncReadFromTagStrG, g_readFromTagStr)
SVG_DATA_CALLBACK(setFuncWriteToTagInt, TqorFuncWriteToTagIntG, g_writeToTagInt)
SVG_DATA_CALLBACK(setFuncWriteToTagStr, TqorFuncWriteToTagStrG, g_writeToTagStr)
SVG_DATA_CALLBACK(setFuncWriteToTagIntWClientID, TqorFuncWriteToTagIntWClientIDG, g_writeToTagIntWClientID)
SVG_DATA_CALLBACK(setUserNameFunc, TqorFuncGetUserName, g_getUserName)
SVG_DATA_CALLBACK(setFuncSelectListNodes, TqorSvgSelectNodesNotifyG, platform::svgview::callbacks().select)
SVG_DATA_CALLBACK(setFuncClickListNodes, TqorSvgEventNodesNotifyG, platform::svgview::callbacks().click)
SVG_DATA_CALLBACK(setFuncMoveListNodes, TqorSvgEventNodesNotifyG, platform::svgview::callbacks().move)
SVG_DATA_CALLBACK(setFuncBeginCallQt, TqorSvgBeginCallQtG, platform::svgview::callbacks().beginCallQt)
SVG_DATA_CALLBACK(setFuncEndCallQt, TqorSvgEndCallQtG, platform::svgview::callbacks().endCallQt)
#undef SVG_DATA_CALLBACK

void setUserLoginFunc(void* reserved, TqorFuncUserLoginG proc)
{
    // Written out by hand because of the extra first parameter, which the macro's setters do not
    // have. That parameter goes into the log only.
    logged("setUserLoginFunc", argView(reserved));
    g_userLogin = proc;
}

} // extern "C"
