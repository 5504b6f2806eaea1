// The small windowed-control layer the panel stands on: a control with an owner (which frees what it owns), a
// parent (whose window holds the control's window), component states, a class name chain, and a window made only
// when it is needed. Window messages (posted ones too) reach WndProc on the user-interface thread's event loop.
#pragma once

#include "svgpanel/qorCommon.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace pellimor::svgpanel {

// Component states that change what the panel does.
struct TComponentState {
    bool csDesigning = false;
    bool csLoading = false;
    bool csReading = false;
    bool csDestroying = false;
};

struct TMessage {
    unsigned Msg = 0;
};

inline constexpr unsigned WM_USER = 0x0400;

class TWinControl;

// A control without a window of its own.
class TControl {
public:
    static const TClass ClassInfo;

    explicit TControl(TWinControl* aOwner);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    virtual const TClass* ClassType() const { return &ClassInfo; }

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* aParent);
    TWinControl* Owner() const { return m_owner; }

    TComponentState ComponentState;

private:
    friend class TWinControl;
    TWinControl* m_owner = nullptr;
    TWinControl* m_parent = nullptr;
};

class TWinControl : public TControl {
public:
    static const TClass ClassInfo;

    explicit TWinControl(TWinControl* aOwner = nullptr);
    ~TWinControl() override;

    const TClass* ClassType() const override { return &ClassInfo; }

    void SetParent(TWinControl* aParent) override;
    const std::vector<TControl*>& Controls() const { return m_controls; }

    // The window, made (with the parents' windows) when missing; nullptr when no window can be had (no Qt
    // application in the process).
    QWidget* Handle();
    bool HandleAllocated() const { return m_window != nullptr; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetBounds(int width, int height);

    // Queues the message for the control's window; false when it has no window.
    bool PostMessage(unsigned msg);
    // What every message of the window goes through.
    virtual void WndProc(TMessage& message);

    // Ends the loading of a form: clears csLoading and calls Loaded.
    void EndLoading();

    virtual void Resize() {}
    virtual void SetFocus();

protected:
    virtual void CreateHandle() {}
    virtual void DestroyWindowHandle() {}
    virtual void Loaded() {}
    virtual void Dispatch(TMessage&) {}
    // Destroys the window (after DestroyWindowHandle); children's windows go with it.
    void DestroyHandle();

private:
    friend class TControl;
    class Window;
    void Adopt(TControl* owned);
    void Release(TControl* owned);

    std::unique_ptr<Window> m_window;
    std::vector<TControl*> m_controls; // children, in insertion order
    std::vector<TControl*> m_owned;    // components this one frees
    int m_width = 0;
    int m_height = 0;
};

} // namespace pellimor::svgpanel
