// The GTK 3 display: each shown top-level window is one GtkWindow showing the window's
// client area as the display image of its backing store (DisplayedImage.h); GDK input becomes
// the model's input (InputInjection.h); GLib's main context is served by the UI thread's
// waits. The script player's input goes through the X server by XTest, so that it comes back
// through GDK like a user's.
//
// GTK is used from one thread: the one that chose the display (the thread of the first
// top-level window). Calls from other threads are handed to it through the main context.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "Platform/Gdi/Icons.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/Layered.h"
#include "Platform/Window/DisplayedImage.h"
#include "Platform/Window/Gtk/GtkKeys.h"
#include "Platform/Window/Gtk/GtkManager.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/UiScript.h"

// After our headers: X11's macros (None, Bool, Status...) would change them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vemo::platform::window::detail {

namespace {

class GtkDisplay;
GtkDisplay* g_display = nullptr;

class GtkDisplay final : public Display {
public:
    explicit GtkDisplay(GdkDisplay* display) : m_display(display), m_tid(CurrentThreadId()) {
        m_ctx = g_main_context_default();
        m_x = gdk_x11_display_get_xdisplay(display);
        int ev = 0, err = 0, major = 0, minor = 0;
        m_xtest = XTestQueryExtension(m_x, &ev, &err, &major, &minor);
        if (!UiScriptFile().empty()) {
            std::fprintf(stderr, m_xtest ? "VEMO_UI_SCRIPT: input through the X server (XTest)\n"
                                         : "VEMO_UI_SCRIPT: the X server has no XTest, input goes to the windows directly\n");
            std::fflush(stderr);
        }
        ReadMonitors();
    }

    const char* Name() const override { return "gtk"; }

    void Shown(HWND top, bool activate) override {
        const ManagerHints hints = ManagerHintsOf(top);
        OnThread([this, top, activate, hints] { Show(top, activate, hints); });
    }
    void Hidden(HWND top) override {
        OnThread([this, top] {
            if (Top* t = Find(top)) gtk_widget_hide(t->window);
        });
    }
    void Placed(HWND top, const RECT&) override {
        const ManagerHints hints = ManagerHintsOf(top);
        OnThread([this, top, hints] {
            if (Top* t = Find(top)) {
                t->hints = hints;
                Place(*t);
            }
        });
    }
    void FrameChanged(HWND top) override {
        const ManagerHints hints = ManagerHintsOf(top);
        OnThread([this, top, hints] {
            if (Top* t = Find(top)) {
                t->hints = hints;
                ApplyHints(*t);
            }
        });
    }
    void EnabledChanged(HWND top) override {
        OnThread([this, top] {
            const bool disabled = IsWindow(top) && !IsWindowEnabled(top);
            for (auto& [h, t] : m_tops) {
                if (t.hints.owner != top) continue;
                t.hints.modal = disabled;
                gtk_manager::SetModal(GTK_WINDOW(t.window), disabled);
            }
        });
    }
    void Foreground(HWND top) override {
        OnThread([this, top] {
            Top* t = Find(top);
            if (t && !t->popup && t->takesFocus) gtk_manager::Activate(GTK_WINDOW(t->window));
        });
    }
    bool BeginMoveSize(HWND top, int hit, POINT screen) override {
        // On the display's thread only (the press's time and the manager are known there).
        if (!ServesThisThread()) return false;
        Top* t = Find(top);
        return t && !t->popup && gtk_manager::BeginDrag(GTK_WINDOW(t->window), hit, screen, t->pressTime);
    }
    void Destroyed(HWND top) override {
        OnThread([this, top] {
            auto it = m_tops.find(top);
            if (it == m_tops.end()) return;
            Top t = it->second;
            m_tops.erase(it);
            for (auto f = m_foreign.begin(); f != m_foreign.end();) f = f->second.top == top ? m_foreign.erase(f) : std::next(f);
            g_object_unref(t.im);
            gtk_widget_destroy(t.window);
        });
    }
    void Present(HWND top, const RECT&) override {
        OnThread([this, top] {
            Top* t = Find(top);
            if (!t) return;
            t->drawPending = true;
            gtk_widget_queue_draw(t->window);  // drawn once per frame
        });
    }
    void FirstFramePainted(HWND top) override {
        OnThread([this, top] {
            Top* t = Find(top);
            if (!t) return;
            // A draw of the frame may have come before this: one more follows, which shows it.
            t->traceFrame = true;
            t->drawPending = true;
            gtk_widget_queue_draw(t->window);
        });
    }
    void LayeredChanged(HWND top) override {
        OnThread([this, top] {
            Top* t = Find(top);
            if (!t) return;
            Window::Layered look;
            const bool constant = LayeredLookOf(top, &look) && look.attributes && (look.flags & LWA_ALPHA);
            gtk_widget_set_opacity(t->window, constant ? look.alpha / 255.0 : 1.0);
            t->drawPending = true;
            gtk_widget_queue_draw(t->window);
        });
    }
    void StateChanged(HWND top) override {
        OnThread([this, top] {
            if (Top* t = Find(top)) ApplyState(*t);
        });
    }
    void TitleChanged(HWND top) override {
        OnThread([this, top] {
            Top* t = Find(top);
            RECT c{};
            DWORD style = 0, ex = 0;
            std::wstring title;
            if (t && Geometry(top, &c, &style, &ex, &title))
                gtk_window_set_title(GTK_WINDOW(t->window), vemo::text::WideToUtf8(title).c_str());
        });
    }
    void CursorChanged(HCURSOR cursor) override {
        OnThread([this, cursor] {
            GdkCursor* c = CursorOf(cursor);
            for (auto& [h, t] : m_tops) {
                if (GdkWindow* w = gtk_widget_get_window(t.window)) gdk_window_set_cursor(w, c);
            }
            if (c) g_object_unref(c);
        });
    }
    // A system cursor by its theme name; any other from its picture and hotspot.
    GdkCursor* CursorOf(HCURSOR cursor) {
        std::vector<uint8_t> bgra;
        SIZE size{};
        POINT hot{};
        if (!cursor || vemo::platform::gdi::SystemCursorId(cursor) ||
            !vemo::platform::gdi::IconPicture(reinterpret_cast<HICON>(cursor), bgra, size, hot))
            return gdk_cursor_new_from_name(m_display, CursorName(cursor));
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < size.cy; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < size.cx; ++x) {
                const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * size.cx + x) * 4;
                const uint32_t a = p[3];
                auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = (a << 24) | (mul(p[2]) << 16) | (mul(p[1]) << 8) | mul(p[0]);
            }
        }
        cairo_surface_mark_dirty(s);
        GdkCursor* c = gdk_cursor_new_from_surface(m_display, s, hot.x, hot.y);
        cairo_surface_destroy(s);
        return c;
    }
    void Embed(HWND child, void* handle) override {
        OnThread([this, child, handle] {
            auto it = m_foreign.find(child);
            if (!handle) {
                if (it == m_foreign.end()) return;
                GtkWidget* widget = it->second.widget;
                if (Top* t = Find(it->second.top); t && gtk_widget_get_parent(widget) == t->fixed)
                    gtk_container_remove(GTK_CONTAINER(t->fixed), widget);
                m_foreign.erase(it);
                return;
            }
            Foreign& f = m_foreign[child];
            f.widget = static_cast<GtkWidget*>(handle);
            f.top = child;
            while (f.top && (GetWindowLongPtrW(f.top, GWL_STYLE) & WS_CHILD)) f.top = GetParent(f.top);
            PlaceForeign(child, f);
        });
    }

    void CompositionAt(HWND h, POINT screen, int height) override {
        OnThread([this, h, screen, height] {
            HWND top = nullptr;
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                if (auto w = FindLocked(h)) top = TopLevelOfLocked(w)->hwnd;
            }
            Top* t = Find(top);
            RECT c{};
            DWORD style = 0, ex = 0;
            if (!t || !Geometry(t->hwnd, &c, &style, &ex, nullptr)) return;
            GdkRectangle r{static_cast<int>(screen.x - c.left), static_cast<int>(screen.y - c.top), 1, std::max(height, 1)};
            gtk_im_context_set_cursor_location(t->im, &r);
        });
    }

    // ---- The script player's input, through the X server ----------------------------

    void PlayMouseMove(POINT p) override {
        if (!m_xtest) return Display::PlayMouseMove(p);
        XTestFakeMotionEvent(m_x, -1, p.x, p.y, CurrentTime);
        Sent();
    }
    void PlayMouseButton(POINT p, MouseButton b, bool down) override {
        // The player has moved the pointer there (a move to where it is would still be one).
        if (!m_xtest) return Display::PlayMouseButton(p, b, down);
        XTestFakeButtonEvent(m_x, b == MouseButton::Left ? 1 : b == MouseButton::Middle ? 2 : 3, down, CurrentTime);
        Sent();
    }
    void PlayWheel(POINT p, int delta) override {
        if (!m_xtest) return Display::PlayWheel(p, delta);
        const unsigned button = delta > 0 ? 4 : 5;
        XTestFakeButtonEvent(m_x, button, True, CurrentTime);
        XTestFakeButtonEvent(m_x, button, False, CurrentTime);
        Sent();
    }
    void PlayKey(UINT vk, bool down) override {
        const KeySym sym = KeySymOfVk(vk);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_x, sym);
        if (!m_xtest || !code) return Display::PlayKey(vk, down);
        XTestFakeKeyEvent(m_x, code, down, CurrentTime);
        Sent();
    }
    void PlayImeChar(uint32_t ch) override {
        // An input-method commit of the focus window's top-level window.
        Top* t = Find(GetForegroundWindow());
        if (!t) return Display::PlayImeChar(ch);
        std::string text = vemo::text::WideToUtf8(std::wstring(1, static_cast<wchar_t>(ch)));
        if (!ServesThisThread() || !MarkWindow()) {
            g_signal_emit_by_name(t->im, "commit", text.c_str());
            return;
        }
        // After the input sent before it has been handled: it waits for the mark behind it.
        if (m_inputUnmarked) SendMark(g_get_monotonic_time());
        m_commits.push_back(Commit{m_marksSent, t->hwnd, std::move(text)});
        DeliverCommits();
    }

    bool Settled() override {
        const gint64 now = g_get_monotonic_time();
        if (!InputHandled(now)) return false;
        for (const auto& [h, t] : m_tops) {
            if (!gtk_widget_get_visible(t.window)) continue;
            const bool waiting = !gtk_widget_get_mapped(t.window) || t.drawPending ||
                                 (t.takesFocus && GetActiveWindow() == h && !t.focused);
            // A window manager that never maps or focuses a window does not stop the replay.
            if (waiting && now - t.shownAt < 3 * G_USEC_PER_SEC) {
                if (!m_settleTick) m_settleTick = g_timeout_add(20, [](gpointer) -> gboolean {
                    g_display->m_settleTick = 0;
                    return G_SOURCE_REMOVE;
                }, nullptr);
                return false;
            }
        }
        return true;
    }

    void Flush() override {
        // Until every window waiting for a frame has drawn it, and the server has it.
        bool fired = false;
        const guint guard = g_timeout_add(5000, [](gpointer f) -> gboolean {
            *static_cast<bool*>(f) = true;
            return G_SOURCE_REMOVE;
        }, &fired);
        while (!fired && AnyDrawPending()) g_main_context_iteration(m_ctx, TRUE);
        if (!fired) g_source_remove(guard);
        gdk_display_sync(m_display);
    }

    // ---- GLib's main context in the UI thread's waits ---------------------------------

    bool ServesThisThread() const override { return CurrentThreadId() == m_tid; }

    // GDK sends what handlers answer (XDND status and finish, selection replies, window
    // changes) into Xlib's buffer, which only the next turn of the main loop flushes; the
    // thread's queue may hold messages that run first and end the process (a drop's
    // WM_DROPFILES closing a window that takes one drop), so each dispatch ends with a flush.
    bool DispatchReady() override {
        bool any = false;
        for (int i = 0; i < 1000 && g_main_context_iteration(m_ctx, FALSE); ++i) any = true;
        if (any) XFlush(m_x);
        return any;
    }

    void WaitEvents(int timeoutMs) override {
        if (timeoutMs == 0) {
            if (g_main_context_iteration(m_ctx, FALSE)) XFlush(m_x);
            return;
        }
        guint source = 0;
        if (timeoutMs > 0) source = g_timeout_add(static_cast<guint>(timeoutMs), [](gpointer) -> gboolean {
            return G_SOURCE_REMOVE;
        }, nullptr);
        g_main_context_iteration(m_ctx, TRUE);
        XFlush(m_x);
        // The time-out source is gone when it fired; remove it when it did not.
        if (source && g_main_context_find_source_by_id(m_ctx, source)) g_source_remove(source);
    }

    void Wake() override { g_main_context_wakeup(m_ctx); }

    void* WidgetOf(HWND top) override {
        Top* t = Find(top);
        return t && gtk_widget_get_visible(t->window) ? t->window : nullptr;
    }

    void ReplayWindows() override {
        OnThread([this] {
            for (const auto& [h, t] : m_tops) DisplayWindowMade(h, t.window);
        });
    }

    bool Monitors(std::vector<std::pair<RECT, RECT>>* monitors) override {
        std::lock_guard<std::mutex> g(m_monitorLock);
        if (m_monitors.empty()) return false;
        *monitors = m_monitors;
        return true;
    }

private:
    struct Top {
        HWND hwnd = nullptr;
        GtkWidget* window = nullptr;
        GtkIMContext* im = nullptr;
        GtkWidget* fixed = nullptr;  // holds the embedded widgets at their child windows' places
        bool takesFocus = true;
        bool drawPending = false;
        bool traceFrame = false;  // the next draw shows the first frame TraceFirstFrame waits for
        bool focused = false;
        bool popup = false;      // not managed: a menu, a tip, a list that drops down
        bool iconified = false;  // as the window manager last said, or was last asked
        bool maximized = false;  // the same
        ManagerHints hints;      // what the window manager was last told
        guint32 pressTime = 0;   // of the last button press in the window
        // The window manager's own choices (state and place) not yet taken by the model: taken
        // together once the events it sent together have been handled (ApplyManagerChoices).
        bool choicePending = false;
        POINT chosenOrigin{};
        SIZE chosenSize{};
        bool chosenPlace = false;
        gint64 shownAt = 0;
        // The client rectangles (screen) asked of the server and not yet confirmed by a
        // configure event, oldest first.
        std::vector<RECT> asked;
    };

    struct Foreign {
        HWND top = nullptr;
        GtkWidget* widget = nullptr;
    };

    bool ForeignFocused(const Top& t) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(t.window));
        if (!focus) return false;
        for (const auto& [child, f] : m_foreign)
            if (f.top == t.hwnd && (focus == f.widget || gtk_widget_is_ancestor(focus, f.widget)))
                return GetFocus() == child;
        return false;
    }

    // Puts the widget over its child window's rectangle (inside the top-level's client area),
    // shown when the child is; waits for the top-level's GtkWindow when it has none yet.
    void PlaceForeign(HWND child, const Foreign& f) {
        Top* t = Find(f.top);
        if (!t || !IsWindow(child)) return;
        RECT r{}, client{};
        GetWindowRect(child, &r);
        GetClientRect(f.top, &client);
        POINT origin{0, 0};
        ClientToScreen(f.top, &origin);
        OffsetRect(&r, -origin.x, -origin.y);
        // Never larger than the client area: GTK would grow the window to fit it.
        RECT inside{};
        if (!IntersectRect(&inside, &r, &client)) inside = RECT{0, 0, 0, 0};
        if (gtk_widget_get_parent(f.widget) != t->fixed)
            gtk_fixed_put(GTK_FIXED(t->fixed), f.widget, inside.left, inside.top);
        else
            gtk_fixed_move(GTK_FIXED(t->fixed), f.widget, inside.left, inside.top);
        gtk_widget_set_size_request(f.widget, std::max<LONG>(inside.right - inside.left, 1),
                                    std::max<LONG>(inside.bottom - inside.top, 1));
        // The GtkWindow shows and hides the whole with the top-level window.
        if (ChainVisibleBelow(child, f.top) && inside.right > inside.left && inside.bottom > inside.top) gtk_widget_show(f.widget);
        else gtk_widget_hide(f.widget);
    }

    // Every window from child up to (not including) top has WS_VISIBLE.
    static bool ChainVisibleBelow(HWND child, HWND top) {
        for (HWND h = child; h && h != top; h = GetParent(h))
            if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE)) return false;
        return true;
    }

    Top* Find(HWND h) {
        auto it = m_tops.find(h);
        return it == m_tops.end() ? nullptr : &it->second;
    }

    bool AnyDrawPending() const {
        for (const auto& [h, t] : m_tops) {
            if (t.drawPending && gtk_widget_get_mapped(t.window)) return true;
        }
        return false;
    }

    // Runs f on the display's thread (now when called there).
    void OnThread(std::function<void()> f) {
        if (ServesThisThread()) {
            f();
            return;
        }
        auto* heap = new std::function<void()>(std::move(f));
        g_main_context_invoke_full(
            m_ctx, G_PRIORITY_DEFAULT,
            [](gpointer p) -> gboolean {
                (*static_cast<std::function<void()>*>(p))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    }

    // ---- Knowing that injected input has been handled ----------------------------------
    //
    // XSync only says the server has the input: its events may still wait in Xlib's queue or
    // in GDK's (which holds the last motion event back for the next frame and pauses events
    // while a frame is drawn). So after input a mark follows it: a property change on a window
    // of our own, whose PropertyNotify the server queues behind the input's events and GDK
    // hands out after them. When the mark is back, every event before it has been handled
    // (and what it posted is in the thread's queue, which the player lets go idle first).

    void Sent() {
        m_inputUnmarked = true;
        XFlush(m_x);
    }

    // True when no input sent is still on its way; sends the mark that confirms it.
    bool InputHandled(gint64 now) {
        if (m_inputUnmarked && ServesThisThread() && MarkWindow()) SendMark(now);
        if (m_marksSeen == m_marksSent) return true;
        // A mark that never comes back (it cannot get lost on one connection) stops nothing.
        if (now - m_markSentAt < 10 * G_USEC_PER_SEC) return false;
        std::fprintf(stderr, "VEMO_UI_SCRIPT: the display did not confirm the input in 10 s; the script goes on\n");
        std::fflush(stderr);
        m_marksSeen = m_marksSent;
        DeliverCommits();
        return true;
    }

    void SendMark(gint64 now) {
        m_inputUnmarked = false;
        ++m_marksSent;
        m_markSentAt = now;
        const unsigned char stamp = static_cast<unsigned char>(m_marksSent);
        XChangeProperty(m_x, gdk_x11_window_get_xid(gtk_widget_get_window(m_mark)), m_markAtom, XA_INTEGER, 8,
                        PropModeReplace, &stamp, 1);
        XFlush(m_x);
    }

    // The script's input-method commits whose marks are back, in order.
    void DeliverCommits() {
        while (!m_commits.empty() && m_commits.front().mark <= m_marksSeen) {
            const Commit c = std::move(m_commits.front());
            m_commits.pop_front();
            if (Top* t = Find(c.hwnd)) g_signal_emit_by_name(t->im, "commit", c.text.c_str());
        }
    }

    // The unshown window that carries the marks (made on first use).
    bool MarkWindow() {
        if (m_mark) return true;
        m_mark = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_widget_add_events(m_mark, GDK_PROPERTY_CHANGE_MASK);
        g_signal_connect(m_mark, "property-notify-event", G_CALLBACK(OnMark), nullptr);
        gtk_widget_realize(m_mark);
        m_markAtom = XInternAtom(m_x, "_VEMO_INPUT_MARK", False);
        return gtk_widget_get_window(m_mark) != nullptr;
    }

    static gboolean OnMark(GtkWidget*, GdkEventProperty* e, gpointer) {
        if (e->atom == gdk_x11_xatom_to_atom_for_display(g_display->m_display, g_display->m_markAtom) &&
            e->state == GDK_PROPERTY_NEW_VALUE && g_display->m_marksSeen < g_display->m_marksSent) {
            ++g_display->m_marksSeen;
            g_display->DeliverCommits();
        }
        return TRUE;
    }

    void ReadMonitors() {
        std::vector<std::pair<RECT, RECT>> out;
        const int n = gdk_display_get_n_monitors(m_display);
        GdkMonitor* primary = gdk_display_get_primary_monitor(m_display);
        for (int i = 0; i < n; ++i) {
            GdkMonitor* m = gdk_display_get_monitor(m_display, i);
            GdkRectangle g{}, w{};
            gdk_monitor_get_geometry(m, &g);
            gdk_monitor_get_workarea(m, &w);
            const std::pair<RECT, RECT> r{RECT{g.x, g.y, g.x + g.width, g.y + g.height},
                                          RECT{w.x, w.y, w.x + w.width, w.y + w.height}};
            if (m == primary) out.insert(out.begin(), r);
            else out.push_back(r);
        }
        std::lock_guard<std::mutex> g(m_monitorLock);
        m_monitors = std::move(out);
    }

    // The client area on the screen, and the window's styles.
    static bool Geometry(HWND h, RECT* client, DWORD* style, DWORD* exStyle, std::wstring* title) {
        std::shared_lock<std::shared_mutex> g(S().lock);
        auto w = FindLocked(h);
        if (!w) return false;
        const POINT o = ScreenOriginLocked(*w);
        *client = RECT{o.x + w->client.left, o.y + w->client.top, o.x + w->client.right, o.y + w->client.bottom};
        *style = w->style;
        *exStyle = w->exStyle;
        if (title) *title = w->text;
        return true;
    }

    // The size of the X window of a client area: at least 1x1 and no larger than the screen
    // (what lies beyond it is never seen, and the server would keep its pixels).
    SIZE ServerSize(const RECT& client) {
        LONG maxW = 1, maxH = 1;
        {
            std::lock_guard<std::mutex> g(m_monitorLock);
            for (const auto& [rect, work] : m_monitors) {
                maxW = std::max(maxW, rect.right);
                maxH = std::max(maxH, rect.bottom);
            }
        }
        return SIZE{std::clamp<LONG>(client.right - client.left, 1, maxW), std::clamp<LONG>(client.bottom - client.top, 1, maxH)};
    }

    // What the window manager is told of the window's kind and owner: from the hints the
    // model last gave and the owner's window, when it is shown here.
    void ApplyHints(Top& t) {
        if (t.popup) return;
        Top* owner = t.hints.owner ? Find(t.hints.owner) : nullptr;
        GtkWindow* ownerWindow = owner && !owner->popup ? GTK_WINDOW(owner->window) : nullptr;
        gtk_manager::Apply(GTK_WINDOW(t.window), t.hints, ownerWindow);
    }

    SIZE ScreenSize() {
        LONG maxW = 1, maxH = 1;
        std::lock_guard<std::mutex> g(m_monitorLock);
        for (const auto& [rect, work] : m_monitors) {
            maxW = std::max(maxW, rect.right);
            maxH = std::max(maxH, rect.bottom);
        }
        return SIZE{maxW, maxH};
    }

    void Place(Top& t) {
        RECT c{};
        DWORD style = 0, ex = 0;
        if (!Geometry(t.hwnd, &c, &style, &ex, nullptr)) return;
        const SIZE size = ServerSize(c);
        GtkWindow* gw = GTK_WINDOW(t.window);
        if (!t.popup && gtk_manager::ManagerRunning(gw)) {
            // A window manager places a maximised window itself, and puts it back where it was
            // before when it restores it: first that, then the place the model gives it.
            const bool zoomed = (style & WS_MAXIMIZE) != 0;
            if (zoomed != t.maximized) {
                t.maximized = zoomed;
                if (zoomed) gtk_window_maximize(gw);
                else gtk_window_unmaximize(gw);
            }
            if (zoomed) return;
        }
        // A window that cannot be sized by the user takes its new size only with hints that allow it.
        if (!t.popup) gtk_manager::SetSizes(gw, t.hints, size, ScreenSize());
        const RECT asked{c.left, c.top, c.left + size.cx, c.top + size.cy};
        if (t.asked.size() >= 64) t.asked.erase(t.asked.begin());
        t.asked.push_back(asked);
        gtk_window_move(GTK_WINDOW(t.window), asked.left, asked.top);
        gtk_window_resize(GTK_WINDOW(t.window), asked.right - asked.left, asked.bottom - asked.top);
    }

    // Topmost, minimized and the place in the z order as the model has them.
    void ApplyState(Top& t) {
        DWORD style = 0, ex = 0;
        uint64_t z = 1;
        {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(t.hwnd);
            if (!w) return;
            style = w->style;
            ex = w->exStyle;
            z = w->zStamp;
        }
        GtkWindow* gw = GTK_WINDOW(t.window);
        gtk_window_set_keep_above(gw, (ex & WS_EX_TOPMOST) != 0);
        const bool minimized = (style & WS_MINIMIZE) != 0;
        if (minimized != t.iconified) {
            t.iconified = minimized;
            if (minimized) gtk_window_iconify(gw);
            else gtk_window_deiconify(gw);
        }
        // Maximised as the window manager maximises (the frame's own commands, a maximised
        // start); minimised, it stays maximised underneath.
        const bool maximized = (style & WS_MAXIMIZE) != 0;
        if (!minimized && maximized != t.maximized && !t.popup) {
            t.maximized = maximized;
            if (maximized) gtk_window_maximize(gw);
            else gtk_window_unmaximize(gw);
        }
        if (GdkWindow* w = gtk_widget_get_window(t.window)) {
            if (z == 0) gdk_window_lower(w);
            else gdk_window_raise(w);
        }
    }

    void Show(HWND h, bool activate, const ManagerHints& hints) {
        RECT c{};
        DWORD style = 0, ex = 0;
        std::wstring title;
        if (!Geometry(h, &c, &style, &ex, &title)) return;
        Top* t = Find(h);
        if (!t) {
            Top n;
            n.hwnd = h;
            n.popup = (ex & WS_EX_NOACTIVATE) && (style & WS_POPUP);
            n.window = gtk_window_new(n.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
            n.takesFocus = !(ex & WS_EX_NOACTIVATE);
            n.hints = hints;
            GtkWindow* gw = GTK_WINDOW(n.window);
            if (n.popup) gtk_window_set_decorated(gw, FALSE);
            else gtk_manager::Prepare(gw, hints);
            gtk_window_set_keep_above(gw, (ex & WS_EX_TOPMOST) != 0);
            gtk_window_set_skip_taskbar_hint(gw, (ex & WS_EX_TOOLWINDOW) != 0);
            gtk_window_set_accept_focus(gw, n.takesFocus);
            gtk_window_set_focus_on_map(gw, n.takesFocus && activate);
            gtk_widget_set_app_paintable(n.window, TRUE);
            if (ex & WS_EX_LAYERED) {
                // Alpha reaches the screen only through a compositing manager.
                GdkScreen* screen = gtk_widget_get_screen(n.window);
                GdkVisual* rgba = gdk_screen_is_composited(screen) ? gdk_screen_get_rgba_visual(screen) : nullptr;
                if (rgba) gtk_widget_set_visual(n.window, rgba);
            }
            gtk_widget_add_events(n.window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                                GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                                GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
                                                GDK_STRUCTURE_MASK);
            gpointer key = reinterpret_cast<gpointer>(h);
            g_signal_connect(n.window, "draw", G_CALLBACK(OnDraw), key);
            g_signal_connect(n.window, "motion-notify-event", G_CALLBACK(OnMotion), key);
            g_signal_connect(n.window, "enter-notify-event", G_CALLBACK(OnCrossing), key);
            g_signal_connect(n.window, "button-press-event", G_CALLBACK(OnButton), key);
            g_signal_connect(n.window, "button-release-event", G_CALLBACK(OnButton), key);
            g_signal_connect(n.window, "scroll-event", G_CALLBACK(OnScroll), key);
            g_signal_connect(n.window, "key-press-event", G_CALLBACK(OnKey), key);
            g_signal_connect(n.window, "key-release-event", G_CALLBACK(OnKey), key);
            g_signal_connect(n.window, "focus-in-event", G_CALLBACK(OnFocusIn), key);
            g_signal_connect(n.window, "focus-out-event", G_CALLBACK(OnFocusOut), key);
            g_signal_connect(n.window, "map-event", G_CALLBACK(OnMap), key);
            g_signal_connect(n.window, "configure-event", G_CALLBACK(OnConfigure), key);
            g_signal_connect(n.window, "window-state-event", G_CALLBACK(OnWindowState), key);
            g_signal_connect(n.window, "delete-event", G_CALLBACK(OnDelete), key);
            n.fixed = gtk_fixed_new();
            gtk_container_add(GTK_CONTAINER(n.window), n.fixed);
            gtk_widget_show(n.fixed);
            n.im = gtk_im_multicontext_new();
            g_signal_connect(n.im, "commit", G_CALLBACK(OnCommit), key);
            m_tops[h] = n;
            t = Find(h);
            gtk_widget_realize(t->window);
            ApplyHints(*t);
            gtk_im_context_set_client_window(t->im, gtk_widget_get_window(t->window));
            DisplayWindowMade(h, t->window);
        }
        t->hints = hints;
        gtk_window_set_title(GTK_WINDOW(t->window), vemo::text::WideToUtf8(title).c_str());
        Place(*t);
        for (auto& [child, f] : m_foreign)
            if (f.top == h) PlaceForeign(child, f);
        t->drawPending = true;
        t->shownAt = g_get_monotonic_time();
        gtk_widget_show(t->window);
    }

    // ---- GDK's events -----------------------------------------------------------------

    static POINT Root(double x, double y) {
        return POINT{static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y))};
    }

    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer key) {
        HWND h = static_cast<HWND>(key);
        Top* t = g_display->Find(h);
        if (t) t->drawPending = false;
        RECT part{};
        {
            std::shared_lock<std::shared_mutex> g(S().lock);
            auto w = FindLocked(h);
            if (!w) return TRUE;
            part = w->client;
        }
        GdkRectangle clip{};
        if (gdk_cairo_get_clip_rectangle(cr, &clip)) {
            part = RECT{std::max<LONG>(part.left, part.left + clip.x), std::max<LONG>(part.top, part.top + clip.y),
                        std::min<LONG>(part.right, part.left + clip.x + clip.width),
                        std::min<LONG>(part.bottom, part.top + clip.y + clip.height)};
        }
        std::vector<uint32_t> px;
        RECT client{};
        GetClientRect(h, &client);
        const LONG ox = part.left, oy = part.top;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (part.right > part.left && part.bottom > part.top && ReadDisplayedPixels(h, part, &px) &&
            px.size() == static_cast<size_t>((part.right - part.left) * (part.bottom - part.top))) {
            Window::Layered look;
            if (LayeredLookOf(h, &look)) ComposeLayered(look, px);
            RECT wc{};
            {
                std::shared_lock<std::shared_mutex> g(S().lock);
                if (auto w = FindLocked(h)) wc = w->client;
            }
            cairo_surface_t* s = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_ARGB32, part.right - part.left,
                part.bottom - part.top, static_cast<int>((part.right - part.left) * 4));
            cairo_set_source_surface(cr, s, ox - wc.left, oy - wc.top);
            cairo_paint(cr);
            cairo_surface_destroy(s);
        } else {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        }
        if (t && t->traceFrame) {
            t->traceFrame = false;
            TraceFirstFrameShown(h);
        }
        return FALSE;  // GtkWindow draws the embedded widgets over it
    }

    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer) {
        InjectMouseMove(Root(e->x_root, e->y_root));
        return TRUE;
    }

    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer) {
        // Grabs (a button's implicit one too) cross without the pointer moving.
        if (e->mode == GDK_CROSSING_NORMAL) InjectMouseMove(Root(e->x_root, e->y_root));
        return TRUE;
    }

    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer key) {
        // Double clicks are ours (GDK's 2BUTTON/3BUTTON events are not taken).
        if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
        // A move or size by the window manager that this press starts needs its time.
        if (e->type == GDK_BUTTON_PRESS)
            if (Top* t = g_display->Find(static_cast<HWND>(key))) t->pressTime = e->time;
        MouseButton b;
        switch (e->button) {
            case 1: b = MouseButton::Left; break;
            case 2: b = MouseButton::Middle; break;
            case 3: b = MouseButton::Right; break;
            default: return TRUE;
        }
        InjectMouseButton(Root(e->x_root, e->y_root), b, e->type == GDK_BUTTON_PRESS);
        return TRUE;
    }

    static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer) {
        if (e->direction == GDK_SCROLL_UP) InjectMouseWheel(Root(e->x_root, e->y_root), WHEEL_DELTA);
        else if (e->direction == GDK_SCROLL_DOWN) InjectMouseWheel(Root(e->x_root, e->y_root), -WHEEL_DELTA);
        return TRUE;
    }

    // The virtual key of a key event: from its key's unshifted symbol.
    static UINT VkOf(GdkEventKey* e) {
        guint base = 0;
        if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(g_display->m_display),
                                                 e->hardware_keycode, static_cast<GdkModifierType>(0), 0, &base,
                                                 nullptr, nullptr, nullptr))
            base = e->keyval;
        UINT vk = VkOfKeySym(base);
        if (!vk) vk = VkOfKeySym(e->keyval);
        return vk;
    }

    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer key) {
        Top* t = g_display->Find(static_cast<HWND>(key));
        // An embedded widget that has the focus, in a window that has it too, takes its keys
        // itself (GTK hands them on to it).
        if (t && g_display->ForeignFocused(*t)) return FALSE;
        const bool down = e->type == GDK_KEY_PRESS;
        const UINT vk = VkOf(e);
        if (t && down) {
            // The input method sees the key first. A commit of the key's own character is the
            // key (TranslateMessage makes its WM_CHAR); any other commit is the input method's.
            g_display->m_inKey = true;
            g_display->m_committed.clear();
            const bool taken = gtk_im_context_filter_keypress(t->im, e);
            g_display->m_inKey = false;
            const std::string committed = g_display->m_committed;
            if (taken) {
                const gunichar own = gdk_keyval_to_unicode(e->keyval);
                gchar buf[8] = {0};
                if (own) g_unichar_to_utf8(own, buf);
                if (committed.empty() || committed != buf) {
                    CommitText(committed);
                    return TRUE;
                }
            }
        }
        if (vk) InjectKey(vk, down);
        return TRUE;
    }

    static void CommitText(const std::string& utf8) {
        for (wchar_t c : vemo::text::Utf8ToWide(utf8)) InjectImeChar(static_cast<uint32_t>(c));
    }

    static void OnCommit(GtkIMContext*, gchar* text, gpointer) {
        if (g_display->m_inKey) {
            g_display->m_committed += text;
            return;
        }
        CommitText(text);
    }

    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer key) {
        HWND h = static_cast<HWND>(key);
        Top* t = g_display->Find(h);
        if (t) {
            t->focused = true;
            gtk_im_context_focus_in(t->im);
        }
        if (IsWindow(h) && GetActiveWindow() != h && t && t->takesFocus) ReactivateProgram(h);
        return FALSE;
    }

    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer key) {
        Top* t = g_display->Find(static_cast<HWND>(key));
        if (t) {
            t->focused = false;
            gtk_im_context_focus_out(t->im);
        }
        // Once the focus has settled: the program is deactivated when another program's
        // window has it (not when it went to one of ours, or to nobody as a window hid).
        if (!g_display->m_focusCheck)
            g_display->m_focusCheck = g_idle_add([](gpointer) -> gboolean {
                g_display->m_focusCheck = 0;
                if (g_display->FocusIsElsewhere()) DeactivateProgram();
                return G_SOURCE_REMOVE;
            }, nullptr);
        return FALSE;
    }

    bool FocusIsElsewhere() {
        for (const auto& [h, t] : m_tops)
            if (t.focused) return false;
        ::Window focus = 0;
        int revert = 0;
        gdk_x11_display_error_trap_push(m_display);
        XGetInputFocus(m_x, &focus, &revert);
        gdk_x11_display_error_trap_pop_ignored(m_display);
        if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(m_x)) return false;
        return gdk_x11_window_lookup_for_display(m_display, focus) == nullptr;
    }

    static gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer key) {
        Top* t = g_display->Find(static_cast<HWND>(key));
        if (!t || !t->takesFocus || GetActiveWindow() != t->hwnd) return FALSE;
        // Without a window manager nobody gives the focus: the window takes it.
        GdkWindow* gw = gtk_widget_get_window(widget);
        gdk_x11_display_error_trap_push(g_display->m_display);
        XSetInputFocus(g_display->m_x, gdk_x11_window_get_xid(gw), RevertToParent, CurrentTime);
        gdk_x11_display_error_trap_pop_ignored(g_display->m_display);
        return FALSE;
    }

    // Where the server has the window (the client area's screen rectangle: GDK gives a
    // top-level's configure events in root coordinates). What the model asked for is
    // confirmed; anything else is the window manager's choice, which the model takes.
    static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* e, gpointer key) {
        Top* t = g_display->Find(static_cast<HWND>(key));
        // Before it is mapped the window is where it was asked to be.
        if (!t || !gtk_widget_get_mapped(widget)) return FALSE;
        const RECT got{e->x, e->y, e->x + e->width, e->y + e->height};
        const auto same = [&got](const RECT& r) {
            return r.left == got.left && r.top == got.top && r.right == got.right && r.bottom == got.bottom;
        };
        auto it = std::find_if(t->asked.begin(), t->asked.end(), same);
        if (it != t->asked.end()) {
            t->asked.erase(t->asked.begin(), it + 1);
            return FALSE;
        }
        t->asked.clear();
        if (!IsWindow(t->hwnd) || IsMovingOrSizing(t->hwnd)) return FALSE;
        t->chosenPlace = true;
        t->chosenOrigin = POINT{e->x, e->y};
        t->chosenSize = SIZE{e->width, e->height};
        g_display->ChoicePending(*t);
        return FALSE;
    }

    // The window manager minimized, maximized or restored the window.
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer key) {
        Top* t = g_display->Find(static_cast<HWND>(key));
        if (!t || !(e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED))) return FALSE;
        g_display->ChoicePending(*t);
        return FALSE;
    }

    // The window manager's choices come as a burst of events (a maximise is a configure event
    // and then the state's change): the model takes them once the burst has been handled, the
    // state first, so that the rectangle it restores to is the one from before.
    void ChoicePending(Top& t) {
        t.choicePending = true;
        if (!m_choiceIdle)
            m_choiceIdle = g_idle_add([](gpointer) -> gboolean {
                g_display->m_choiceIdle = 0;
                g_display->ApplyManagerChoices();
                return G_SOURCE_REMOVE;
            }, nullptr);
    }

    void ApplyManagerChoices() {
        std::vector<HWND> pending;
        for (auto& [h, t] : m_tops)
            if (t.choicePending) pending.push_back(h);
        for (HWND h : pending) {
            Top* t = Find(h);
            if (!t || !IsWindow(h)) continue;
            t->choicePending = false;
            const GdkWindowState state = gtk_widget_get_window(t->window) ? gdk_window_get_state(gtk_widget_get_window(t->window))
                                                                           : static_cast<GdkWindowState>(0);
            const bool iconified = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
            const bool maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
            if (iconified != t->iconified) {
                // As the system menu would: the window hears the command, and a restore
                // brings it back maximised when it was minimised from maximised.
                t->iconified = iconified;
                if ((IsIconic(h) != FALSE) != iconified) SendMessageW(h, WM_SYSCOMMAND, iconified ? SC_MINIMIZE : SC_RESTORE, 0);
                t->maximized = IsZoomed(h) != FALSE;
            }
            if (!iconified && maximized != t->maximized) {
                t->maximized = maximized;
                if ((IsZoomed(h) != FALSE) != maximized) StateByDisplay(h, false, maximized);
            }
            t = Find(h);
            if (!t || !t->chosenPlace || !IsWindow(h) || iconified || IsMovingOrSizing(h)) continue;
            t->chosenPlace = false;
            RECT c{};
            DWORD style = 0, ex = 0;
            if (!Geometry(h, &c, &style, &ex, nullptr)) continue;
            // The X window is the model's size clamped to the screen: that size is the model's.
            const SIZE model = ServerSize(c);
            const bool resized = t->chosenSize.cx != model.cx || t->chosenSize.cy != model.cy;
            PlacedByDisplay(h, t->chosenOrigin, resized ? &t->chosenSize : nullptr);
        }
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer key) {
        PostMessageW(static_cast<HWND>(key), WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }

    GdkDisplay* m_display;
    ::Display* m_x = nullptr;
    const DWORD m_tid;
    GMainContext* m_ctx = nullptr;
    bool m_xtest = false;
    std::unordered_map<HWND, Top> m_tops;
    std::unordered_map<HWND, Foreign> m_foreign;  // by child window
    guint m_settleTick = 0;
    GtkWidget* m_mark = nullptr;
    Atom m_markAtom = 0;
    bool m_inputUnmarked = false;
    uint64_t m_marksSent = 0, m_marksSeen = 0;
    gint64 m_markSentAt = 0;
    struct Commit {
        uint64_t mark;  // delivered once this mark is back
        HWND hwnd;
        std::string text;
    };
    std::deque<Commit> m_commits;
    guint m_focusCheck = 0;
    guint m_choiceIdle = 0;
    bool m_inKey = false;
    std::string m_committed;
    std::mutex m_monitorLock;
    std::vector<std::pair<RECT, RECT>> m_monitors;
};

}  // namespace

// A lost X connection ends the program at once (Xlib cannot go on after an I/O error), with
// the display named.
int LostDisplay(::Display* x) {
    std::fprintf(stderr, "the connection to the X display %s was lost: the program ends\n", x ? DisplayString(x) : "");
    std::fflush(stderr);
    _exit(1);
}

// GTK's own words (the file chooser's places, columns and dates) in the program's language,
// Chinese, unless the user has chosen the languages of messages (LANGUAGE); gettext reads that
// list under any locale but the plain "C" one, which becomes C.UTF-8 for messages.
void SpeakTheProgramsLanguage() {
    const char* chosen = std::getenv("LANGUAGE");
    if (chosen && *chosen) return;
    setenv("LANGUAGE", "zh_CN:zh", 1);
    const char* messages = setlocale(LC_MESSAGES, nullptr);
    if (messages && (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)) setlocale(LC_MESSAGES, "C.UTF-8");
}

extern "C" Display* vemo_gtk_display() {
    const char* name = std::getenv("DISPLAY");
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "cannot open display %s: the windows are not shown\n", name ? name : "");
        return nullptr;
    }
    GdkDisplay* d = gdk_display_get_default();
    if (!d || !GDK_IS_X11_DISPLAY(d)) return nullptr;
    XSetIOErrorHandler(LostDisplay);
    SpeakTheProgramsLanguage();
    g_display = new GtkDisplay(d);
    return g_display;
}

}  // namespace vemo::platform::window::detail
