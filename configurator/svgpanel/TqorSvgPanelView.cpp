// The panel's view settings, view operations and element operations: what each passes to its view, with the
// conversions of colours, cursors, alignment and mouse buttons, and the repaint control (paint lock, interval).
#include "svgpanel/TqorSvgPanel.h"

#include "svgpanel/qorSvg.h"

#include "platform/svgview/qorsvgproxy.h"
#include "platform/text/Text.h"
#include "platform/win/TaskMemory.h"

#include <algorithm>

namespace pellimor::svgpanel {

namespace {

// Callers pass c_str() of the returned temporary, which lives until the end of the full call
// expression. The pointer is therefore valid during the library call and must not be kept in a
// variable.
std::u16string wide(const std::string& text)
{
    return platform::text::toUtf16(text);
}

// A text the view hands over: copied, then freed.
std::string takeText(char16_t* text)
{
    // The copy has to come before the release. A null text becomes an empty string, so callers
    // cannot tell the two apart here.
    std::string copy = text ? platform::text::fromUtf16(text) : std::string();
    platform::win::CoTaskMemFree(text);
    return copy;
}

} // namespace

// ---- settings

bool TqorSvgPanel::IsBackgroundColorFromSource() const
{
    return getBackgroundColorFromSource(fHandleSvgWidget);
}

// Passes the value straight on, without the BeginCallQt that several other setters make first.
void TqorSvgPanel::SetIsBackgroundColorFromSource(bool value)
{
    setBackgroundColorFromSource(fHandleSvgWidget, value);
}

double TqorSvgPanel::Scale() const
{
    return getScale(fHandleSvgWidget);
}

void TqorSvgPanel::SetScale(double value)
{
    // Masks the floating-point exceptions of this thread before the view calculates, so that a
    // division by zero or an invalid operation there sets a flag instead of raising a trap. The
    // other BeginCallQt calls in these methods serve the same end and likewise have to precede the
    // view call.
    TqorSvg::BeginCallQt();
    setScale(fHandleSvgWidget, value);
}

bool TqorSvgPanel::Proportional() const
{
    return getProportional(fHandleSvgWidget);
}

void TqorSvgPanel::SetProportional(bool value)
{
    TqorSvg::BeginCallQt();
    setProportional(fHandleSvgWidget, value);
}

bool TqorSvgPanel::Stretch() const
{
    return getStretch(fHandleSvgWidget);
}

void TqorSvgPanel::SetStretch(bool value)
{
    TqorSvg::BeginCallQt();
    setStretch(fHandleSvgWidget, value);
}

bool TqorSvgPanel::Design() const
{
    return getDesign(fHandleSvgWidget);
}

void TqorSvgPanel::SetDesign(bool value)
{
    TqorSvg::BeginCallQt();
    setDesign(fHandleSvgWidget, value);
}

TColor TqorSvgPanel::BackgroundColor() const
{
    // The view and the control encode colours differently. Each crossing needs its conversion:
    // this one outward, ColorToQColor in SetBackgroundColor and SetSvgProperty.
    return QColorToColor(getBackgroundColor(fHandleSvgWidget));
}

void TqorSvgPanel::SetBackgroundColor(TColor value)
{
    setBackgroundColor(fHandleSvgWidget, ColorToQColor(value));
}

TCursor TqorSvgPanel::Cursor() const
{
    return QtCursorToCursor(getCursor(fHandleSvgWidget));
}

void TqorSvgPanel::SetCursor(TCursor value)
{
    // Kept before the conversion, so ControlCursor returns exactly what was set, while Cursor()
    // returns what the view's cursor converts to.
    m_controlCursor = value;
    TqorSvg::BeginCallQt();
    setCursor(fHandleSvgWidget, CursorToQtCursor(value));
}

std::string TqorSvgPanel::Hint() const
{
    // The view keeps its hint text: it is copied, never freed.
    const char16_t* hint = getHint(fHandleSvgWidget);
    return hint ? platform::text::fromUtf16(hint) : std::string();
}

void TqorSvgPanel::SetHint(const std::string& value)
{
    // The panel's copy stays UTF-8; the view gets its own UTF-16 text below.
    m_controlHint = value;
    TqorSvg::BeginCallQt();
    setHint(fHandleSvgWidget, wide(value).c_str());
}

void TqorSvgPanel::SetTypeRendering(TqorSvgTypeRendering value)
{
    // An unchanged value costs no call to the view. The copy is the only thing compared, so a
    // change made directly on the view would go unnoticed here.
    if (value == fTypeRendering)
        return;
    fTypeRendering = value;
    setTypeRendering(fHandleSvgWidget, value);
}

bool TqorSvgPanel::Antialiasing() const
{
    return getAntialiasing(fHandleSvgWidget);
}

void TqorSvgPanel::SetAntialiasing(bool value)
{
    setAntialiasing(fHandleSvgWidget, value);
}

bool TqorSvgPanel::SupportUserTransformed() const
{
    return getSupportUserTransformed(fHandleSvgWidget);
}

void TqorSvgPanel::SetSupportUserTransformed(bool value)
{
    setSupportUserTransformed(fHandleSvgWidget, value);
}

bool TqorSvgPanel::IsMinimumScaleStretch() const
{
    return getMinimumScaleStretch(fHandleSvgWidget);
}

void TqorSvgPanel::SetIsMinimumScaleStretch(bool value)
{
    setMinimumScaleStretch(fHandleSvgWidget, value);
}

double TqorSvgPanel::MinimumScale() const
{
    return getMinimumScale(fHandleSvgWidget);
}

void TqorSvgPanel::SetMinimumScale(double value)
{
    setMinimumScale(fHandleSvgWidget, value);
}

double TqorSvgPanel::MaximumScale() const
{
    return getMaximumScale(fHandleSvgWidget);
}

void TqorSvgPanel::SetMaximumScale(double value)
{
    setMaximumScale(fHandleSvgWidget, value);
}

bool TqorSvgPanel::ShowOnlySceneRect() const
{
    return getShowOnlySceneRect(fHandleSvgWidget);
}

void TqorSvgPanel::SetShowOnlySceneRect(bool value)
{
    setShowOnlySceneRect(fHandleSvgWidget, value);
    // The document is loaded again after each call, even when the value is the same as before, and
    // the true asks for error messages. Code that sets several properties should expect the cost
    // of a load here.
    Reload(true);
}

bool TqorSvgPanel::PosterActionsEnabled() const
{
    return getOptionBool(fHandleSvgWidget, kOptionPosterActions);
}

void TqorSvgPanel::SetPosterActionsEnabled(bool value)
{
    setOptionBool(fHandleSvgWidget, kOptionPosterActions, value);
}

// ---- repaint control: the lock and the interval both switch updates and do not know of each other

void TqorSvgPanel::SetIntervalUpdate(int value)
{
    // The same interval again leaves the running timer alone, so its current period is not
    // restarted.
    if (value == m_intervalUpdate)
        return;
    m_intervalUpdate = value;
    // Zero returns to normal painting: updates are let through first, then the timer is destroyed,
    // and with it the handler that would shut them again.
    if (value == 0) {
        setUpdatesEnabled(fHandleSvgWidget, true);
        m_timer.reset();
        return;
    }
    // From here on the view repaints only when the timer opens the gate, so updates are shut
    // before the first tick.
    setUpdatesEnabled(fHandleSvgWidget, false);
    // A change from one interval to another, say 500 to 200, keeps the timer and its handler and
    // only sets the new period below.
    if (!m_timer) {
        m_timer = std::make_unique<TTimer>();
        // One repaint per tick: updates are let through and shut again.
        m_timer->OnTimer = [this] {
            setUpdatesEnabled(fHandleSvgWidget, true);
            setUpdatesEnabled(fHandleSvgWidget, false);
        };
    }
    m_timer->SetInterval(value);
}

void TqorSvgPanel::LockPaint()
{
    // Only the outermost lock has to stop updates; inner ones merely count.
    if (m_lockCount == 0)
        setUpdatesEnabled(fHandleSvgWidget, false);
    ++m_lockCount;
}

void TqorSvgPanel::UnlockPaint()
{
    // Two locks followed by two unlocks count 1, 2, 1, 0, and updates return at the last step. A
    // third unlock gives -1, which is put back to 0 without a call to the view, so that the next
    // LockPaint again starts from zero and takes effect.
    --m_lockCount;
    if (m_lockCount < 0) {
        m_lockCount = 0;
        return;
    }
    if (m_lockCount == 0)
        setUpdatesEnabled(fHandleSvgWidget, true);
}

// ---- view operations

void TqorSvgPanel::CenterOn(const std::string& aElementId, double aScale)
{
    centerOn(fHandleSvgWidget, wide(aElementId).c_str(), aScale);
}

void TqorSvgPanel::FitInView(const std::string& aElementId, double aScale)
{
    fitInView(fHandleSvgWidget, wide(aElementId).c_str(), aScale);
}

// The member has the same name as the library function and hides it, hence the leading :: in the
// call. The same holds for the other calls below written that way.
void TqorSvgPanel::setZValue(const std::string& aElementId, double aScale, double aZ)
{
    ::setZValue(fHandleSvgWidget, wide(aElementId).c_str(), aScale, aZ);
}

void TqorSvgPanel::Zoom(double factor)
{
    zoom(fHandleSvgWidget, factor);
}

void TqorSvgPanel::ResetZoom()
{
    resetZoom(fHandleSvgWidget);
}

void TqorSvgPanel::SelectSvgObjects(const std::string& aId)
{
    TqorSvg::BeginCallQt();
    selectSvgObjects(fHandleSvgWidget, wide(aId).c_str());
}

void TqorSvgPanel::PrintView(bool aPrintAllVisibleSpace, const std::string& aOutFile)
{
    printView2(fHandleSvgWidget, aPrintAllVisibleSpace, wide(aOutFile).c_str());
}

std::string TqorSvgPanel::GetParentNames(const std::string& aId)
{
    // The view hands this text over, so takeText frees it. That differs from Hint(), whose text
    // still belongs to the view.
    return takeText(getParentNames(fHandleSvgWidget, wide(aId).c_str()));
}

// Brings the view to the control's current width and height; the view does not follow the control
// by itself through this class.
void TqorSvgPanel::Resize()
{
    TqorSvg::BeginCallQt();
    setSize(fHandleSvgWidget, Width(), Height());
}

void TqorSvgPanel::SetFocus()
{
    ::setFocus(fHandleSvgWidget);
}

// ---- element operations

bool TqorSvgPanel::SetSvgProperty(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId,
                                  const platform::text::Variant& aValue, bool applyForSubElemets)
{
    // During destruction the view is left alone and the caller gets the same false as for a
    // refused change.
    if (ComponentState.csDestroying)
        return false;
    std::string text;
    if (IsQtColorTypeProperty(aTypeProperty)) {
        // An empty value is black; otherwise the value is a TColor number.
        const std::optional<std::string> given = aValue.toText();
        // Absent, empty and non-numeric values all end as 0. The text "255" becomes the TColor
        // 255, which is then converted to the view's colour number and sent as decimal text.
        const TColor color = given && !given->empty() ? static_cast<TColor>(aValue.toNumber().value_or(0)) : 0;
        text = std::to_string(ColorToQColor(color));
    } else if (aTypeProperty == tpCursor) {
        const std::string given = aValue.toText().value_or("");
        // An empty or unknown cursor name falls back to crDefault instead of failing, so a true
        // result does not prove that the name was recognised.
        const TCursor cursor = given.empty() ? crDefault : CursorFromText(given).value_or(crDefault);
        // The view expects a number in text form here too, so the Qt cursor is cast to its number
        // before it is printed.
        text = std::to_string(static_cast<std::uint8_t>(CursorToQtCursor(cursor)));
    } else {
        // Other properties go through as text, unchecked; an absent value is sent as an empty
        // text.
        text = aValue.toText().value_or("");
    }
    // Starts as false, so the method reports failure if the view leaves it untouched.
    bool ok = false;
    setSvgProperty(fHandleSvgWidget, aTypeProperty, wide(aElementId).c_str(), wide(text).c_str(), applyForSubElemets,
                   &ok);
    return ok;
}

std::string TqorSvgPanel::GetSvgProperty(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId, bool& aOk)
{
    // Cleared before the call, so a value left over from the caller's previous query cannot pass
    // for success.
    aOk = false;
    return takeText(getSvgProperty(fHandleSvgWidget, aTypeProperty, wide(aElementId).c_str(), &aOk));
}

std::string TqorSvgPanel::GetListValues(TqorSvgTypeProperty aTypeProperty, const std::string& aElementId)
{
    return takeText(listValues(fHandleSvgWidget, aTypeProperty, wide(aElementId).c_str()));
}

void TqorSvgPanel::setEmitPressButtons(const std::string& aElementId, const TqorSvgMouseButtons& aButtons)
{
    // The set is merged into one number, one flag per button: {mb1, mb10} gives mb1 | mb2 | mb8,
    // and an empty set gives 0.
    std::int32_t flags = 0;
    for (TqorSvgMouseButton button : aButtons)
        flags |= button == mb10 ? (mb2 | mb8) : button;
    ::setEmitPressButtons(fHandleSvgWidget, wide(aElementId).c_str(), flags);
}

TqorSvgMouseButtons TqorSvgPanel::getEmitPressButtons(const std::string& aElementId)
{
    const std::int32_t flags = ::getEmitPressButtons(fHandleSvgWidget, wide(aElementId).c_str());
    TqorSvgMouseButtons buttons;
    // The single flags are tested one by one; bits outside these four are dropped from the result.
    for (TqorSvgMouseButton button : {mb1, mb2, mb4, mb8})
        if (flags & button)
            buttons.insert(button);
    if (flags & (mb2 | mb8))
        buttons.insert(mb10);
    return buttons;
}

bool TqorSvgPanel::startLinearMotionAnimation(const std::string& aElementId, TqorSvgAnimationSpeed aSpeed,
                                              TqorSvgAnimationDirection aDirection)
{
    return ::startLinearMotionAnimation(fHandleSvgWidget, wide(aElementId).c_str(), aSpeed, aDirection);
}

bool TqorSvgPanel::stopLinearMotionAnimation(const std::string& aElementId)
{
    return ::stopLinearMotionAnimation(fHandleSvgWidget, wide(aElementId).c_str());
}

void TqorSvgPanel::ActivatePostersMode(bool aActivate)
{
    activatePostersMode(fHandleSvgWidget, aActivate);
}

void TqorSvgPanel::EnablePostersSync(bool aEnable)
{
    enablePostersSync(fHandleSvgWidget, aEnable);
}

void TqorSvgPanel::CheckPosters()
{
    checkPosters(fHandleSvgWidget);
}

void TqorSvgPanel::setEnabledOpcTagsForPosters(const std::vector<std::string>& tags)
{
    // The lines as one text, each ended by a line break, then trimmed of blanks and control characters.
    std::string text;
    // The tags " A " and "B" give " A ", a break, "B" and a break. Trimming then removes the first
    // blank and the last break, while the blank after A stays, since only the ends of the whole
    // text are trimmed.
    for (const std::string& tag : tags)
        text += tag + "\r\n";
    // The cast matters for UTF-8: with a signed char the bytes above 127 are negative and would be
    // trimmed as if they were control characters.
    const auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto first = std::find_if(text.begin(), text.end(), keep);
    const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
    // With nothing but blanks, or no tags at all, the forward search stops at the end and the
    // backward one at the beginning, so the comparison fails and the text is empty.
    text = first < last ? std::string(first, last) : std::string();
    setEnabledOpcTags(fHandleSvgWidget, wide(text).c_str());
}

void TqorSvgPanel::SetOption(TqorSvgWOption option, bool value)
{
    // With this panel's handle the option applies to its view alone.
    setOptionBool(fHandleSvgWidget, option, value);
}

bool TqorSvgPanel::GetOption(TqorSvgWOption option) const
{
    return getOptionBool(fHandleSvgWidget, option);
}

} // namespace pellimor::svgpanel
