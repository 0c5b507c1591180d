// host-xdnd-source X Y files PATH... | text TEXT
//
// Another program on the display for the drop tests: a small GTK window at the screen's top
// left drags files (text/uri-list) or text (the text targets) to the screen point X,Y and
// drops them there, driving the pointer itself through XTest: the press on its window starts
// the drag, the pointer goes to X,Y, and the button comes up once the window under it has
// answered with an action (or after 10 s without one). Prints "finished ACTION" when the drop
// was taken (exit 0), "failed" otherwise (exit 1); 2 for bad arguments.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int g_x = 0, g_y = 0;
bool g_files = false;
std::vector<std::string> g_items;
int g_exit = 1;
bool g_released = false;
GtkWidget* g_window = nullptr;

Display* X() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void Release() {
    if (g_released) return;
    g_released = true;
    XTestFakeButtonEvent(X(), 1, False, CurrentTime);
    XFlush(X());
}

void OnGet(GtkWidget*, GdkDragContext*, GtkSelectionData* sd, guint, guint, gpointer) {
    if (g_files) {
        std::vector<gchar*> uris;
        for (const auto& p : g_items) uris.push_back(g_filename_to_uri(p.c_str(), nullptr, nullptr));
        uris.push_back(nullptr);
        gtk_selection_data_set_uris(sd, uris.data());
        for (gchar* u : uris) g_free(u);
    } else {
        gtk_selection_data_set_text(sd, g_items[0].c_str(), -1);
    }
}

void OnActionChanged(GdkDragContext* context, GdkDragAction action, gpointer) {
    (void)context;
    if (action) Release();
}

void OnBegin(GtkWidget*, GdkDragContext* context, gpointer) {
    g_signal_connect(context, "action-changed", G_CALLBACK(OnActionChanged), nullptr);
    // Two steps, so that the window there sees the drag enter and move.
    XTestFakeMotionEvent(X(), -1, g_x - 4, g_y - 4, CurrentTime);
    XTestFakeMotionEvent(X(), -1, g_x, g_y, CurrentTime);
    XFlush(X());
    g_timeout_add(10000, [](gpointer) -> gboolean {
        Release();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

void OnFinished(GdkDragContext* context, gpointer) {
    const GdkDragAction a = gdk_drag_context_get_selected_action(context);
    std::printf("finished %s\n", a == GDK_ACTION_MOVE ? "move" : a == GDK_ACTION_LINK ? "link" : "copy");
    g_exit = 0;
    gtk_main_quit();
}

void OnFailed(GdkDragContext*, GdkDragCancelReason, gpointer) {
    std::printf("failed\n");
    gtk_main_quit();
}

gboolean OnPress(GtkWidget* widget, GdkEventButton* e, gpointer) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (g_files) gtk_target_list_add_uri_targets(list, 0);
    else gtk_target_list_add_text_targets(list, 0);
    GdkDragContext* context = gtk_drag_begin_with_coordinates(widget, list, GDK_ACTION_COPY, 1,
                                                              reinterpret_cast<GdkEvent*>(e), 20, 20);
    gtk_target_list_unref(list);
    if (!context) {
        std::printf("failed\n");
        gtk_main_quit();
        return TRUE;
    }
    g_signal_connect(context, "dnd-finished", G_CALLBACK(OnFinished), nullptr);
    g_signal_connect(context, "cancel", G_CALLBACK(OnFailed), nullptr);
    return TRUE;
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer) {
    XTestFakeMotionEvent(X(), -1, 20, 20, CurrentTime);
    XTestFakeButtonEvent(X(), 1, True, CurrentTime);
    XFlush(X());
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (std::strcmp(argv[3], "files") != 0 && std::strcmp(argv[3], "text") != 0)) {
        std::fprintf(stderr, "usage: host-xdnd-source X Y files PATH... | text TEXT\n");
        return 2;
    }
    g_x = std::atoi(argv[1]);
    g_y = std::atoi(argv[2]);
    g_files = std::strcmp(argv[3], "files") == 0;
    for (int i = 4; i < argc; ++i) g_items.push_back(argv[i]);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "host-xdnd-source: no display\n");
        return 2;
    }
    g_window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(g_window), 0, 0);
    gtk_window_resize(GTK_WINDOW(g_window), 60, 60);
    gtk_widget_add_events(g_window, GDK_BUTTON_PRESS_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(g_window, "button-press-event", G_CALLBACK(OnPress), nullptr);
    g_signal_connect(g_window, "map-event", G_CALLBACK(OnMapped), nullptr);
    g_signal_connect(g_window, "drag-begin", G_CALLBACK(OnBegin), nullptr);
    g_signal_connect(g_window, "drag-data-get", G_CALLBACK(OnGet), nullptr);
    gtk_widget_show(g_window);
    gtk_main();
    std::fflush(stdout);
    return g_exit;
}
