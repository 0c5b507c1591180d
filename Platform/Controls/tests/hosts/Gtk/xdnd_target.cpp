// host-xdnd-target X Y WIDTH HEIGHT [--format NAME]... [--hold FILE] [--ready FILE]
//                         [--action copy|move]
//
// Another program on the display for the drag tests: a GTK window at X,Y that takes one drop.
// It answers a drag over it with the action asked (copy unless --action; none when the drag
// does not allow it) and, on the drop, takes the files (text/uri-list), the text and the
// targets named by --format that the drag offers, then prints what it got:
//   file PATH            for each file, in order
//   text TEXT            the text (UTF-8)
//   NAME HEX             the bytes of a named target in lower-case hexadecimal
//   dropped ACTION       last
// and exits 0 ("none" and exit 1 after 30 s without a drop; 2 for bad arguments). With
// --hold FILE the first answer waits: FILE is written when the drag first comes over the
// window, and the answer goes once FILE.go exists (so that the screen can be taken while the
// drag is under way). --ready FILE: FILE is written once the window is on the screen.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

GtkWidget* g_window = nullptr;
std::vector<std::string> g_formats;
std::string g_hold, g_ready;
GdkDragAction g_action = GDK_ACTION_COPY;
bool g_held = false, g_answering = false;
GdkDragContext* g_waiting = nullptr;  // the drag whose answer is held
guint g_waitingTime = 0;
int g_exit = 1;

// What the drop brought, by target, and how many answers are still to come.
std::map<std::string, std::string> g_got;
std::vector<std::string> g_asked;
size_t g_answers = 0;
GdkDragContext* g_dropped = nullptr;
guint g_dropTime = 0;

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

void Touch(const std::string& path) { g_file_set_contents(path.c_str(), "", 0, nullptr); }

GdkDragAction Answer(GdkDragContext* context) {
    return (gdk_drag_context_get_actions(context) & g_action) ? g_action : static_cast<GdkDragAction>(0);
}

gboolean CheckGo(gpointer) {
    if (!Exists(g_hold + ".go")) return G_SOURCE_CONTINUE;
    g_answering = true;
    if (g_waiting) gdk_drag_status(g_waiting, Answer(g_waiting), g_waitingTime);
    return G_SOURCE_REMOVE;
}

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (!g_hold.empty() && !g_answering) {
        if (g_waiting) g_object_unref(g_waiting);
        g_waiting = static_cast<GdkDragContext*>(g_object_ref(context));
        g_waitingTime = time;
        if (!g_held) {
            g_held = true;
            Touch(g_hold);
            g_timeout_add(20, &CheckGo, nullptr);
        }
        return TRUE;
    }
    gdk_drag_status(context, Answer(context), time);
    return TRUE;
}

bool Offered(GdkDragContext* context, const std::string& name) {
    const GdkAtom atom = gdk_atom_intern(name.c_str(), FALSE);
    for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
        if (GDK_POINTER_TO_ATOM(l->data) == atom) return true;
    return false;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void Report() {
    const GdkDragAction action = gdk_drag_context_get_selected_action(g_dropped);
    if (auto it = g_got.find("text/uri-list"); it != g_got.end()) {
        gchar** uris = g_uri_list_extract_uris(it->second.c_str());
        for (gchar** u = uris; u && *u; ++u) {
            gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
            std::printf("file %s\n", path ? path : *u);
            g_free(path);
        }
        g_strfreev(uris);
    }
    if (auto it = g_got.find("UTF8_STRING"); it != g_got.end()) std::printf("text %s\n", it->second.c_str());
    for (const auto& f : g_formats)
        if (auto it = g_got.find(f); it != g_got.end()) std::printf("%s %s\n", f.c_str(), Hex(it->second).c_str());
    std::printf("dropped %s\n", action == GDK_ACTION_MOVE ? "move" : action == GDK_ACTION_LINK ? "link" : "copy");
    std::fflush(stdout);
    gtk_drag_finish(g_dropped, TRUE, action == GDK_ACTION_MOVE, g_dropTime);
    gdk_display_flush(gdk_display_get_default());
    g_exit = 0;
    // A moment for the dragging program's requests that the finish may still bring.
    g_timeout_add(200, [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
    if (g_dropped) return TRUE;
    g_dropped = static_cast<GdkDragContext*>(g_object_ref(context));
    g_dropTime = time;
    std::vector<std::string> wanted = {"text/uri-list", "UTF8_STRING"};
    wanted.insert(wanted.end(), g_formats.begin(), g_formats.end());
    for (const auto& w : wanted)
        if (Offered(context, w)) g_asked.push_back(w);
    if (g_asked.empty()) {
        Report();
        return TRUE;
    }
    for (const auto& w : g_asked) gtk_drag_get_data(widget, context, gdk_atom_intern(w.c_str(), FALSE), time);
    return TRUE;
}

void OnData(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* sd, guint, guint, gpointer) {
    gchar* name = gdk_atom_name(gtk_selection_data_get_target(sd));
    const gint length = gtk_selection_data_get_length(sd);
    const guchar* bytes = gtk_selection_data_get_data(sd);
    if (name && length >= 0) g_got[name] = std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    g_free(name);
    if (++g_answers == g_asked.size()) Report();
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer) {
    if (!g_ready.empty()) Touch(g_ready);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: host-xdnd-target X Y WIDTH HEIGHT [--format NAME]... [--hold FILE] "
                             "[--ready FILE] [--action copy|move]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--format") g_formats.push_back(value);
        else if (option == "--hold") g_hold = value;
        else if (option == "--ready") g_ready = value;
        else if (option == "--action" && value == "move") g_action = GDK_ACTION_MOVE;
        else if (option != "--action" || value != "copy") return 2;
    }
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "host-xdnd-target: no display\n");
        return 2;
    }
    g_window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(g_window), x, y);
    gtk_window_resize(GTK_WINDOW(g_window), w, h);
    gtk_widget_add_events(g_window, GDK_STRUCTURE_MASK);
    gtk_drag_dest_set(g_window, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(g_window, "drag-motion", G_CALLBACK(OnMotion), nullptr);
    g_signal_connect(g_window, "drag-drop", G_CALLBACK(OnDrop), nullptr);
    g_signal_connect(g_window, "drag-data-received", G_CALLBACK(OnData), nullptr);
    g_signal_connect(g_window, "map-event", G_CALLBACK(OnMapped), nullptr);
    g_timeout_add(30000, [](gpointer) -> gboolean {
        std::printf("none\n");
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_widget_show(g_window);
    gtk_main();
    std::fflush(stdout);
    return g_exit;
}
