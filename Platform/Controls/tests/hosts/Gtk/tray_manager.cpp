// host-tray-manager [click]
//
// A system tray of the display for the tray tests (the XEmbed system-tray protocol): owns the
// screen's tray selection, announces itself, and embeds each icon that asks to dock in a row
// of its window at the screen's top left. Prints "docked N" for the Nth icon once it is shown
// there (its own window shown in the row); with "click" it then clicks the icon's centre with
// the left button through XTest.
// Runs until it is ended.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>

namespace {

GtkWidget* g_box = nullptr;
Atom g_opcode = 0;
bool g_click = false;
int g_docked = 0;

Display* X() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

gboolean ClickIcon(gpointer socket) {
    GtkWidget* w = static_cast<GtkWidget*>(socket);
    GdkWindow* win = gtk_widget_get_window(w);
    GtkAllocation a{};
    gtk_widget_get_allocation(w, &a);
    if (!win || a.width <= 1 || !gtk_widget_get_mapped(w)) return G_SOURCE_CONTINUE;  // not laid out yet
    // The icon's own window shown in it (the icon maps it when it is ready for input): a click
    // before would reach no one.
    GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(w));
    XWindowAttributes shown{};
    if (!plug || !XGetWindowAttributes(X(), gdk_x11_window_get_xid(plug), &shown) || shown.map_state != IsViewable)
        return G_SOURCE_CONTINUE;
    gint ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    if (!gtk_widget_get_has_window(w)) {
        ox += a.x;
        oy += a.y;
    }
    std::printf("docked %d\n", ++g_docked);
    std::fflush(stdout);
    if (g_click) {
        XTestFakeMotionEvent(X(), -1, ox + a.width / 2, oy + a.height / 2, CurrentTime);
        XTestFakeButtonEvent(X(), 1, True, CurrentTime);
        XTestFakeButtonEvent(X(), 1, False, CurrentTime);
        XFlush(X());
    }
    return G_SOURCE_REMOVE;
}

void OnPlugAdded(GtkSocket* socket, gpointer) { g_timeout_add(50, ClickIcon, socket); }

GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer) {
    auto* e = static_cast<XEvent*>(xevent);
    // SYSTEM_TRAY_REQUEST_DOCK (opcode 0): data.l[2] is the icon's window.
    if (e->type != ClientMessage || e->xclient.message_type != g_opcode || e->xclient.data.l[1] != 0)
        return GDK_FILTER_CONTINUE;
    GtkWidget* socket = gtk_socket_new();
    gtk_widget_set_size_request(socket, 24, 24);
    g_signal_connect(socket, "plug-added", G_CALLBACK(OnPlugAdded), nullptr);
    gtk_box_pack_start(GTK_BOX(g_box), socket, FALSE, FALSE, 0);
    gtk_widget_show(socket);
    gtk_socket_add_id(GTK_SOCKET(socket), static_cast<Window>(e->xclient.data.l[2]));
    return GDK_FILTER_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    g_click = argc > 1 && std::strcmp(argv[1], "click") == 0;
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "host-tray-manager: no display\n");
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_resize(GTK_WINDOW(window), 120, 24);
    g_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(window), g_box);
    gtk_widget_show_all(window);
    gtk_widget_realize(window);
    Display* x = X();
    const ::Window own = gdk_x11_window_get_xid(gtk_widget_get_window(window));
    char name[64];
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(x));
    const Atom selection = XInternAtom(x, name, False);
    g_opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    gdk_window_add_filter(gtk_widget_get_window(window), Filter, nullptr);
    XSetSelectionOwner(x, selection, own, CurrentTime);
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = DefaultRootWindow(x);
    m.xclient.message_type = XInternAtom(x, "MANAGER", False);
    m.xclient.format = 32;
    m.xclient.data.l[0] = CurrentTime;
    m.xclient.data.l[1] = static_cast<long>(selection);
    m.xclient.data.l[2] = static_cast<long>(own);
    XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, &m);
    XFlush(x);
    std::printf("tray\n");
    std::fflush(stdout);
    gtk_main();
    return 0;
}
