// The common file dialogs on a display: a GtkFileChooserDialog with the callers' filters,
// served by the thread's message waits (which serve GLib's main context) until answered.
#include <gtk/gtk.h>

#include <algorithm>

#include "Platform/Controls/DisplayFileChooser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::controls::detail {
namespace {

void Serve() {
    MSG m;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        return;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        std::string part = s.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!part.empty()) out.push_back(part);
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

std::vector<std::string> Chosen(GtkFileChooser* chooser) {
    std::vector<std::string> out;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* f = files; f; f = f->next) {
        out.push_back(static_cast<const char*>(f->data));
        g_free(f->data);
    }
    g_slist_free(files);
    return out;
}

class GtkChooser final : public DisplayFileChooser {
public:
    std::vector<std::string> Choose(const ChooserRequest& r, const std::wstring* scripted) override {
        const GtkFileChooserAction action = r.kind == ChooserRequest::Save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                            : r.kind == ChooserRequest::Folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
        // Owned by the window it was asked for (the window manager keeps it above that window and
        // the focus goes back there when it closes), with the program's own words on its buttons.
        auto* owner = static_cast<GtkWidget*>(vemo::platform::window::DisplayWidgetOf(r.owner));
        GtkWidget* dialog = gtk_file_chooser_dialog_new(r.title.c_str(), owner ? GTK_WINDOW(owner) : nullptr, action,
                                                        "取消(_C)", GTK_RESPONSE_CANCEL,
                                                        r.kind == ChooserRequest::Save     ? "保存(_S)"
                                                        : r.kind == ChooserRequest::Folder ? "选择(_S)"
                                                                                           : "打开(_O)",
                                                        GTK_RESPONSE_ACCEPT, nullptr);
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        // Held until answered: Escape or the title bar's close button destroy the dialog as
        // they answer it, and the answer is read from it after that.
        g_object_ref(dialog);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_position(GTK_WINDOW(dialog), owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
        gtk_file_chooser_set_select_multiple(chooser, r.multi);
        // The overwrite question is the dialog's own (a message box), as without a display.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
        std::vector<GtkFileFilter*> filters;
        for (const auto& [label, patterns] : r.filters) {
            GtkFileFilter* f = gtk_file_filter_new();
            gtk_file_filter_set_name(f, label.c_str());
            for (const auto& p : Split(patterns, ';')) gtk_file_filter_add_pattern(f, p == "*.*" ? "*" : p.c_str());
            gtk_file_chooser_add_filter(chooser, f);
            filters.push_back(f);
        }
        if (r.filterIndex < filters.size()) gtk_file_chooser_set_filter(chooser, filters[r.filterIndex]);
        // A folder to start in: the caller's, else the user's home. (Without one the chooser
        // shows its recent files, where a typed name becomes a search that finds no folder
        // and leaves "Open" disabled.)
        const std::string start = !r.folder.empty() ? r.folder : std::string(g_get_home_dir());
        if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, start.c_str());
        if (r.kind == ChooserRequest::Save && !r.name.empty()) gtk_file_chooser_set_current_name(chooser, r.name.c_str());
        int response = 0;
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) { *static_cast<int*>(data) = id; }),
                         &response);
        gtk_widget_show_all(dialog);
        // The size of the system's open and save dialogs, inside the screen (the chooser's own is
        // remembered from its last use, or made from its font).
        Size(GTK_WINDOW(dialog));
        vemo::platform::window::TraceUiLine({L"filechooser", L"gtk", vemo::text::Utf8ToWide(r.title)});

        std::vector<std::string> wanted;
        bool answered = false;
        int waits = 0;
        // A scripted answer holds the replay until the dialog has taken it and closed: the
        // chooser picks while it reads the folder, and the script's next command is for what
        // the answer leads to, not for the chooser still up.
        struct ReplayHeld {
            bool held = false;
            void Hold() {
                held = true;
                vemo::platform::window::HoldUiScript();
            }
            ~ReplayHeld() {
                if (held) vemo::platform::window::ReleaseUiScript();
            }
        } replay;
        while (!response) {
            if (!answered && scripted) {
                answered = true;
                replay.Hold();
                if (*scripted == L"IDCANCEL") {
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                    continue;
                }
                wanted = Split(vemo::text::WideToUtf8(*scripted), r.multi ? '|' : '\0');
                Pick(chooser, r, wanted);
            }
            if (answered && !wanted.empty()) {
                // The chooser takes the pick as it reads the folder: answer once it shows it
                // (or after two seconds, with what it shows then).
                if (Chosen(chooser).size() >= (r.kind == ChooserRequest::Save ? 1 : wanted.size()) || ++waits > 200)
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
            }
            if (!response) Serve();
        }
        std::vector<std::string> out;
        if (response == GTK_RESPONSE_ACCEPT) out = Chosen(chooser);
        // A scripted pick the chooser showed only in part (it selects while it reads the
        // folder) is taken as the script gave it.
        if (response == GTK_RESPONSE_ACCEPT && answered && out.size() < wanted.size()) out = wanted;
        gtk_widget_destroy(dialog);
        g_object_unref(dialog);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return out;
    }

private:
    static void Size(GtkWindow* dialog) {
        constexpr int kWidth = 800, kHeight = 560;
        GdkRectangle work{0, 0, kWidth, kHeight};
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(dialog));
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(dialog));
        if (GdkMonitor* m = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display))
            gdk_monitor_get_workarea(m, &work);
        gtk_window_resize(dialog, std::min(kWidth, work.width), std::min(kHeight, work.height));
    }

    static void Pick(GtkFileChooser* chooser, const ChooserRequest& r, const std::vector<std::string>& paths) {
        if (paths.empty()) return;
        if (r.kind == ChooserRequest::Save) {
            const std::string& p = paths[0];
            const size_t slash = p.find_last_of('/');
            if (slash != std::string::npos) gtk_file_chooser_set_current_folder(chooser, slash ? p.substr(0, slash).c_str() : "/");
            gtk_file_chooser_set_current_name(chooser, slash == std::string::npos ? p.c_str() : p.c_str() + slash + 1);
            return;
        }
        gtk_file_chooser_unselect_all(chooser);
        for (const auto& p : paths) gtk_file_chooser_select_filename(chooser, p.c_str());
    }
};

}  // namespace

extern "C" DisplayFileChooser* vemo_gtk_file_chooser() {
    if (!vemo::platform::window::IsDisplayThread()) return nullptr;
    static auto* c = new GtkChooser;
    return c;
}

}  // namespace vemo::platform::controls::detail
