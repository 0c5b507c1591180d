// What the window manager is told of a top-level window and asked to do (GtkManager.h).

#include "Platform/Window/Gtk/GtkManager.h"

#include <algorithm>

// After our headers: X11's macros (None, Bool, Status...) would change them.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace vemo::platform::window::detail::gtk_manager {

namespace {

GdkWindowEdge EdgeOf(int hit, bool* known) {
    *known = true;
    switch (hit) {
        case HTLEFT: return GDK_WINDOW_EDGE_WEST;
        case HTRIGHT: return GDK_WINDOW_EDGE_EAST;
        case HTTOP: return GDK_WINDOW_EDGE_NORTH;
        case HTBOTTOM: return GDK_WINDOW_EDGE_SOUTH;
        case HTTOPLEFT: return GDK_WINDOW_EDGE_NORTH_WEST;
        case HTTOPRIGHT: return GDK_WINDOW_EDGE_NORTH_EAST;
        case HTBOTTOMLEFT: return GDK_WINDOW_EDGE_SOUTH_WEST;
        case HTBOTTOMRIGHT: return GDK_WINDOW_EDGE_SOUTH_EAST;
        default: *known = false; return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
}

}  // namespace

void Prepare(GtkWindow* window, const ManagerHints& hints) {
    gtk_window_set_type_hint(window, hints.dialog    ? GDK_WINDOW_TYPE_HINT_DIALOG
                                     : hints.utility ? GDK_WINDOW_TYPE_HINT_UTILITY
                                                     : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
    // A window without a title bar that can be sized keeps a border of the manager's to size it
    // by (the sizing frame Windows draws around it); GTK would otherwise ask for no decorations.
    gtk_window_set_decorated(window, hints.decorated || hints.resizable);
}

void Apply(GtkWindow* window, const ManagerHints& hints, GtkWindow* owner) {
    if (gtk_window_get_transient_for(window) != owner) gtk_window_set_transient_for(window, owner);
    const bool framed = hints.decorated || hints.resizable;
    if (gtk_window_get_decorated(window) != framed) gtk_window_set_decorated(window, framed);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk) {
        // Without a title bar, a border alone (a manager draws a title bar with a sizing handle).
        int decorations = hints.resizable ? GDK_DECOR_BORDER : 0;
        if (hints.decorated) {
            decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
            if (hints.resizable) decorations |= GDK_DECOR_RESIZEH;
            if (hints.closeBox) decorations |= GDK_DECOR_MENU;
            if (hints.minimizeBox) decorations |= GDK_DECOR_MINIMIZE;
            if (hints.maximizeBox) decorations |= GDK_DECOR_MAXIMIZE;
        }
        gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decorations));
        int functions = GDK_FUNC_MOVE;
        if (hints.resizable) functions |= GDK_FUNC_RESIZE;
        if (hints.minimizeBox) functions |= GDK_FUNC_MINIMIZE;
        if (hints.maximizeBox) functions |= GDK_FUNC_MAXIMIZE;
        if (hints.closeBox) functions |= GDK_FUNC_CLOSE;
        gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
        gdk_window_set_modal_hint(gdk, owner && hints.modal);
    }
}

void SetSizes(GtkWindow* window, const ManagerHints& hints, SIZE client, SIZE screen) {
    // The sizes, never beyond the screen (the server window is no larger than the screen).
    auto bound = [&screen](SIZE s) {
        return SIZE{std::clamp<LONG>(s.cx, 1, std::max<LONG>(screen.cx, 1)), std::clamp<LONG>(s.cy, 1, std::max<LONG>(screen.cy, 1))};
    };
    const SIZE low = bound(hints.resizable ? hints.minClient : client);
    SIZE high = bound(hints.resizable ? hints.maxClient : client);
    high = SIZE{std::max(high.cx, low.cx), std::max(high.cy, low.cy)};
    GdkGeometry g{};
    g.min_width = static_cast<int>(low.cx);
    g.min_height = static_cast<int>(low.cy);
    g.max_width = static_cast<int>(high.cx);
    g.max_height = static_cast<int>(high.cy);
    gtk_window_set_geometry_hints(window, nullptr, &g, static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void SetModal(GtkWindow* window, bool modal) {
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window)))
        gdk_window_set_modal_hint(gdk, modal && gtk_window_get_transient_for(window) != nullptr);
}

bool ManagerRunning(GtkWindow* window) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    return screen && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_MOVERESIZE"));
}

void Activate(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (!gdk || !gtk_widget_get_mapped(GTK_WIDGET(window)) || !screen || !GDK_IS_X11_SCREEN(screen) ||
        !gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")))
        return;
    gtk_window_present_with_time(window, gdk_x11_get_server_time(gdk));
}

bool BeginDrag(GtkWindow* window, int hit, POINT screen, guint32 pressTime) {
    bool sizing = false;
    const GdkWindowEdge edge = EdgeOf(hit, &sizing);
    if ((hit != HTCAPTION && !sizing) || !ManagerRunning(window)) return false;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk) return false;
    // Only while the button is still down: the manager would otherwise take the pointer and
    // move the window with it until the next click.
    GdkDisplay* display = gdk_window_get_display(gdk);
    ::Display* x = gdk_x11_display_get_xdisplay(display);
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x, gdk_x11_window_get_xid(gdk), &root, &child, &rx, &ry, &wx, &wy, &mask) || !(mask & Button1Mask))
        return false;
    if (sizing)
        gtk_window_begin_resize_drag(window, edge, 1, static_cast<gint>(screen.x), static_cast<gint>(screen.y), pressTime);
    else
        gtk_window_begin_move_drag(window, 1, static_cast<gint>(screen.x), static_cast<gint>(screen.y), pressTime);
    return true;
}

}  // namespace vemo::platform::window::detail::gtk_manager
