// The common colour dialog on a display: a GtkColorChooserDialog, served by the thread's
// message waits (which serve GLib's main context) until answered.
#include <gtk/gtk.h>

#include "Platform/Controls/DisplayColorChooser.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::controls::detail {
namespace {

// Runs a modal GTK colour dialog and returns the pick as a DWORD with red in the low byte. The
// start colour is converted to GTK's 0 to 1 channels, a nested message loop runs until the
// dialog's response signal fills a local variable, and an accepted colour is converted back. A
// script can answer in the user's place through the same signal.
GdkRGBA Rgba(DWORD c) {
    GdkRGBA rgba{};
    rgba.red = (c & 0xFF) / 255.0;
    rgba.green = ((c >> 8) & 0xFF) / 255.0;
    rgba.blue = ((c >> 16) & 0xFF) / 255.0;
    rgba.alpha = 1.0;
    return rgba;
}

DWORD ColourOf(const GdkRGBA& rgba) {
    // Clamps, then rounds to nearest, so a byte survives the round trip: 128 becomes 0.50196, then
    // 128.5, cut to 128.
    auto channel = [](double v) { return static_cast<DWORD>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0 + 0.5); };
    return channel(rgba.red) | (channel(rgba.green) << 8) | (channel(rgba.blue) << 16);
}

class GtkColourChooser final : public DisplayColorChooser {
public:
    // With a script, *chosen is also an input: it holds the colour to pick unless the script says
    // IDCANCEL. On a false return it is left as it was.
    bool Choose(const std::string& title, DWORD initial, bool fullOpen, const std::wstring* scripted,
                DWORD* chosen) override {
        GtkWidget* dialog = gtk_color_chooser_dialog_new(title.c_str(), nullptr);
        auto* chooser = GTK_COLOR_CHOOSER(dialog);
        gtk_color_chooser_set_use_alpha(chooser, FALSE);
        const GdkRGBA start = Rgba(initial);
        gtk_color_chooser_set_rgba(chooser, &start);
        g_object_set(dialog, "show-editor", fullOpen ? TRUE : FALSE, nullptr);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        // Zero means unanswered; GTK's own response ids are negative, so closing the window ends
        // the loop too.
        int response = 0;
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) { *static_cast<int*>(data) = id; }),
                         &response);
        gtk_widget_show_all(dialog);
        vemo::platform::window::TraceUiLine({L"colorchooser", L"gtk"});
        bool answered = false;
        while (!response) {
            if (!answered && scripted) {
                answered = true;
                if (*scripted == L"IDCANCEL") {
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                } else {
                    const GdkRGBA pick = Rgba(*chosen);
                    gtk_color_chooser_set_rgba(chooser, &pick);
                    // The handler runs inside this call, so response is set before the loop tests
                    // it again.
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
                }
                continue;
            }
            MSG m;
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) {
                    // PM_REMOVE took the quit off the queue; it is posted again so that the
                    // caller's loop still ends.
                    PostQuitMessage(static_cast<int>(m.wParam));
                    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
                    continue;
                }
                TranslateMessage(&m);
                DispatchMessageW(&m);
            } else {
                // The 10 ms limit makes the loop look at response again even when no message
                // comes.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            }
        }
        const bool ok = response == GTK_RESPONSE_OK;
        if (ok) {
            GdkRGBA rgba{};
            gtk_color_chooser_get_rgba(chooser, &rgba);
            *chosen = ColourOf(rgba);
        }
        // The colour has to be read before this, and the handler's pointer to the local response
        // must not outlive the call.
        gtk_widget_destroy(dialog);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return ok;
    }
};

}  // namespace

extern "C" DisplayColorChooser* vemo_gtk_color_chooser() {
    if (!vemo::platform::window::IsDisplayThread()) return nullptr;
    // Made on first use and kept for the life of the process; callers share it and must not delete
    // it.
    static auto* c = new GtkColourChooser;
    return c;
}

}  // namespace vemo::platform::controls::detail
