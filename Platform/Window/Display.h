#pragma once
// Inside the window facility: the seam between the one window model and the display back
// end. Not a public header.
//
// The model tells the display what happens to top-level windows (shown, hidden, placed,
// destroyed) and which part of a backing store changed after painting; the display shows
// them. Input comes back the other way through InjectInput (Input.h). The headless display
// is the default and shows nothing; the GTK back end (Window/Gtk, when built) is chosen once,
// before the first window, when a display is there.

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

// What a window manager is told of a top-level window, from its styles and its answer to
// WM_GETMINMAXINFO (ManagerHintsOf).
struct ManagerHints {
    // A title bar and a border of the manager's: WS_CAPTION, or an overlapped window (neither
    // WS_POPUP nor WS_CHILD), which Windows always gives a title bar.
    bool decorated = false;
    bool resizable = false;  // WS_THICKFRAME: the user sizes it by its edges
    bool minimizeBox = false, maximizeBox = false, closeBox = false;
    // Its kind: a dialog (a "#32770" window, a modal frame, an owned window with a title bar),
    // a tool window (WS_EX_TOOLWINDOW), else a normal window.
    bool dialog = false, utility = false;
    HWND owner = nullptr;  // the top-level window of this process that owns it
    bool modal = false;    // its owner is disabled (a modal window runs over it)
    // The client sizes between which the user may size it (from the tracking sizes; both the
    // current client size when it is not resizable).
    SIZE minClient{1, 1}, maxClient{1, 1};
};

// The hints of a top-level window (its tracking sizes as MinMaxInfoOf gives them).
ManagerHints ManagerHintsOf(HWND top);
// The tracking and maximised sizes of a top-level window: the defaults of its styles and the
// screen, then, called on the window's thread, its own answer to WM_GETMINMAXINFO.
MINMAXINFO MinMaxInfoOf(HWND top);
// The window manager minimised, maximised or restored the window (its geometry follows by
// PlacedByDisplay): the styles and the restored rectangle follow without moving the window,
// and the window hears of it (WM_SIZE comes with the geometry).
void StateByDisplay(HWND top, bool minimized, bool maximized);

// Writes the "painted" line of TraceFirstFrame for the top-level window (the display's part).
void TraceFirstFrameShown(HWND top);

class Display {
public:
    virtual ~Display() = default;
    virtual const char* Name() const = 0;
    // Called without the window lock held, on the thread of the window.
    virtual void Shown(HWND top, bool activate) = 0;
    virtual void Hidden(HWND top) = 0;
    virtual void Placed(HWND top, const RECT& screen) = 0;
    virtual void Destroyed(HWND top) = 0;
    // The part of the top-level window's backing store (store coordinates) that changed.
    virtual void Present(HWND top, const RECT& changed) = 0;
    // The window and every shown window inside it have painted once since it was shown (its
    // first frame, asked for by TraceFirstFrame): the "painted" trace line is written once
    // the display shows that frame. Headless at once; any thread.
    virtual void FirstFramePainted(HWND top) { TraceFirstFrameShown(top); }
    virtual void CursorChanged(HCURSOR cursor) = 0;
    // The top-level window was minimized, maximized or restored, or its place in the z order
    // or its topmost style changed (the window's styles and z order tell which).
    virtual void StateChanged(HWND top) { (void)top; }
    // The window's styles changed in a way the window manager shows (SWP_FRAMECHANGED), or its
    // owner did.
    virtual void FrameChanged(HWND top) { (void)top; }
    // The top-level window was enabled or disabled: the windows it owns are modal over it
    // while it is disabled.
    virtual void EnabledChanged(HWND top) { (void)top; }
    // The program asked that its shown top-level window be the foreground window
    // (SetForegroundWindow): a window manager is asked to raise it and give it the focus.
    virtual void Foreground(HWND top) { (void)top; }
    // Moving (HTCAPTION) or sizing (a border code) the top-level window by the mouse, from a
    // press at the screen point: true when the display's window manager does it (the model
    // then runs no move loop of its own).
    virtual bool BeginMoveSize(HWND top, int hit, POINT screen) {
        (void)top;
        (void)hit;
        (void)screen;
        return false;
    }
    // The text (title) of a top-level window changed.
    virtual void TitleChanged(HWND top) { (void)top; }
    // The layered look of a top-level window changed (LayeredLookOf tells it).
    virtual void LayeredChanged(HWND top) { (void)top; }
    virtual void Embed(HWND child, void* handle) = 0;
    // The input method's composition of window h is at the point (screen coordinates; the
    // caret's height below it): its candidate window goes there.
    virtual void CompositionAt(HWND h, POINT screen, int height) {
        (void)h;
        (void)screen;
        (void)height;
    }

    // Input of the script player (screen coordinates), on the thread of its windows. The
    // headless display injects it into the model (InputInjection.h); a display with a server
    // sends it through the server, so that it comes back as the display's own input.
    virtual void PlayMouseMove(POINT screen) { InjectMouseMove(screen); }
    virtual void PlayMouseButton(POINT screen, MouseButton button, bool down) { InjectMouseButton(screen, button, down); }
    virtual void PlayWheel(POINT screen, int delta) { InjectMouseWheel(screen, delta); }
    virtual void PlayKey(UINT vk, bool down) { InjectKey(vk, down); }
    virtual void PlayImeChar(uint32_t ch) { InjectImeChar(ch); }
    // Before a snapshot: what was presented has reached the screen.
    virtual void Flush() {}
    // The shown windows are on the screen, drawn and focused as asked (the script player
    // waits for it before each command).
    virtual bool Settled() { return true; }

    // The display's own event sources (GLib's main context under GTK), served by the waits of
    // the thread that runs the display (GetMessageW, PeekMessageW, WaitMessage,
    // MsgWaitForMultipleObjects) so that it stays live inside every message loop.
    virtual bool ServesThisThread() const { return false; }
    // Both return with everything the dispatched events' handlers sent on its way to the
    // server: the thread may go on to messages that end the process (a drop's answer to the
    // dragging program must not stay behind in the connection's buffer).
    // Dispatches what is ready without blocking; true when something was dispatched.
    virtual bool DispatchReady() { return false; }
    // Blocks until the display has an event, Wake is called or timeoutMs passed (-1: none),
    // and dispatches it.
    virtual void WaitEvents(int timeoutMs) { (void)timeoutMs; }
    // Wakes the thread blocked in WaitEvents; from any thread.
    virtual void Wake() {}

    // The display's widget of a shown top-level window (null when it has none); on the
    // display's thread.
    virtual void* WidgetOf(HWND top) {
        (void)top;
        return nullptr;
    }
    // Hands the widget of every top-level window it has to DisplayWindowMade (after a hook was
    // set); from any thread.
    virtual void ReplayWindows() {}

    // The monitors of the display (screen rectangle, work area), primary first; false when
    // the display has none of its own (VEMO_SCREEN describes them).
    virtual bool Monitors(std::vector<std::pair<RECT, RECT>>* monitors) {
        (void)monitors;
        return false;
    }
};

// The display of this process, chosen on first use (the first top-level window): GTK when
// it is built, VEMO_HEADLESS is not 1 and DISPLAY is set (and can be opened), else headless.
Display& TheDisplay();
// A display made the widget of a top-level window (on its thread): the hook of
// WatchDisplayWindows hears of it.
void DisplayWindowMade(HWND top, void* widget);
// The display when it has been chosen, else null (for the queues' hot paths).
Display* ChosenDisplay();
// The GTK back end (Window/Gtk) is made by the entry "vemo_gtk_display" of its library
// (Display* (), null when the display cannot be opened), loaded by TheDisplay.

// h (a child window) moved, was sized, shown or hidden: the widgets embedded in it and its
// descendants follow (Display::Embed again).
void ForeignPlacementChanged(HWND h);
// A window with an embedded widget is going: the display lets the widget go.
void ForeignWindowGone(Window& w);

}  // namespace vemo::platform::window::detail
