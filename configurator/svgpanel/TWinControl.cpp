/*
 * Keeps three relations apart: the owner deletes a control, the parent's window holds its window,
 * and the window itself is made on demand by Handle. Qt events enter Window::event, become a
 * TMessage and go to WndProc, which answers a size message with Resize and hands the rest to
 * Dispatch. A change of parent drops the window first, and the next Handle call makes a new one at
 * the stored size.
 */
#include "svgpanel/TWinControl.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace pellimor::svgpanel {

namespace {

// Each entry points to its ancestor, so a walk up from TWinControl passes TControl, TComponent,
// TPersistent and TObject and ends at null.
const TClass kTObject{"TObject", nullptr};
const TClass kTPersistent{"TPersistent", &kTObject};
const TClass kTComponent{"TComponent", &kTPersistent};

constexpr unsigned WM_SIZE = 0x0005;

} // namespace

const TClass TControl::ClassInfo{"TControl", &kTComponent};
const TClass TWinControl::ClassInfo{"TWinControl", &TControl::ClassInfo};

// The control's window: every event is a message of the control; posted messages travel as user events.
class TWinControl::Window : public QWidget {
public:
    Window(TWinControl* control, QWidget* parent) : QWidget(parent), m_control(control) {}

protected:
    bool event(QEvent* e) override
    {
        TMessage message;
        // The inverse of PostMessage: message 0x0401 was posted as QEvent::User + 0x0401 and comes
        // back as 0x0401. Events that are neither posted messages nor resizes arrive with Msg 0.
        if (e->type() >= QEvent::User && e->type() <= QEvent::MaxUser)
            message.Msg = static_cast<unsigned>(e->type() - QEvent::User);
        else if (e->type() == QEvent::Resize)
            message.Msg = WM_SIZE;
        const bool handled = QWidget::event(e);
        m_control->WndProc(message);
        return handled || message.Msg != 0;
    }

private:
    TWinControl* m_control;
};

TControl::TControl(TWinControl* aOwner) : m_owner(aOwner)
{
    if (m_owner)
        m_owner->Adopt(this);
}

TControl::~TControl()
{
    if (m_parent)
        m_parent->m_controls.erase(std::remove(m_parent->m_controls.begin(), m_parent->m_controls.end(), this),
                                   m_parent->m_controls.end());
    if (m_owner)
        m_owner->Release(this);
}

void TControl::SetParent(TWinControl* aParent)
{
    if (aParent == m_parent)
        return;
    if (m_parent)
        m_parent->m_controls.erase(std::remove(m_parent->m_controls.begin(), m_parent->m_controls.end(), this),
                                   m_parent->m_controls.end());
    m_parent = aParent;
    if (m_parent)
        m_parent->m_controls.push_back(this);
}

TWinControl::TWinControl(TWinControl* aOwner) : TControl(aOwner) {}

TWinControl::~TWinControl()
{
    ComponentState.csDestroying = true;
    // Owned components go first (the last owned first), then this control's window.
    while (!m_owned.empty()) {
        // The owner link is cut before the delete, so the component's destructor does not call
        // Release on the list being emptied.
        TControl* owned = m_owned.back();
        m_owned.pop_back();
        owned->m_owner = nullptr;
        delete owned;
    }
    DestroyHandle();
    for (TControl* child : m_controls)
        child->m_parent = nullptr;
    m_controls.clear();
}

void TWinControl::Adopt(TControl* owned)
{
    m_owned.push_back(owned);
}

void TWinControl::Release(TControl* owned)
{
    m_owned.erase(std::remove(m_owned.begin(), m_owned.end(), owned), m_owned.end());
}

void TWinControl::SetParent(TWinControl* aParent)
{
    if (aParent == Parent())
        return;
    // The old window is a Qt child of the former parent's window, so it goes before the link
    // changes.
    DestroyHandle();
    TControl::SetParent(aParent);
}

QWidget* TWinControl::Handle()
{
    if (m_window)
        return m_window.get();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* parentWindow = nullptr;
    if (Parent()) {
        parentWindow = Parent()->Handle();
        if (!parentWindow)
            return nullptr;
    }
    m_window = std::make_unique<Window>(this, parentWindow);
    m_window->resize(m_width, m_height);
    // m_window is already set here, so a CreateHandle override can call Handle without starting a
    // second creation.
    CreateHandle();
    return m_window.get();
}

void TWinControl::DestroyHandle()
{
    if (!m_window)
        return;
    // Child windows go first: Qt would otherwise delete them along with this widget while the
    // children's m_window still pointed at them, and their DestroyWindowHandle would not run.
    for (TControl* child : m_controls)
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            windowed->DestroyHandle();
    DestroyWindowHandle();
    m_window.reset();
}

void TWinControl::SetBounds(int width, int height)
{
    const bool changed = width != m_width || height != m_height;
    m_width = width;
    m_height = height;
    if (m_window && m_window->size() != QSize(width, height)) {
        m_window->resize(width, height); // the window's resize message calls Resize
        return;
    }
    if (changed)
        Resize();
}

bool TWinControl::PostMessage(unsigned msg)
{
    QWidget* window = Handle();
    if (!window)
        return false;
    // Qt's event queue takes ownership of the event and discards it if the window is destroyed
    // before delivery.
    QCoreApplication::postEvent(window, new QEvent(static_cast<QEvent::Type>(QEvent::User + msg)));
    return true;
}

void TWinControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_SIZE && m_window) {
        const QSize size = m_window->size();
        if (size.width() != m_width || size.height() != m_height) {
            m_width = size.width();
            m_height = size.height();
        }
        // Outside the size check because SetBounds stores the new size before resizing the window,
        // so the sizes normally match by now.
        Resize();
        return;
    }
    Dispatch(message);
}

void TWinControl::EndLoading()
{
    // Cleared before the hook, so Loaded already sees the control as no longer loading.
    ComponentState.csLoading = false;
    Loaded();
}

void TWinControl::SetFocus()
{
    if (m_window)
        m_window->setFocus();
}

} // namespace pellimor::svgpanel
