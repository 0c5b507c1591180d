// A web page loaded as a browser loads it (Html/WebLoad.h): a WebKitGTK web view off the
// screen, of a website data manager of its own that keeps nothing, the page's scripts on.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "Platform/Html/Gtk/WebKitServe.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::html::detail {
namespace {

// The time the page's markup is waited for once the page has loaded.
constexpr int kMarkupWaitMs = 5000;

struct Load {
    bool finished = false;
    bool failed = false;
};

}  // namespace
}  // namespace vemo::platform::html::detail

// The entry the HTML facility looks up (WebLoad.cpp).
extern "C" bool vemo_html_load_page_as_browser(const std::wstring& url, int limitMs, std::wstring* html) {
    using namespace vemo::platform::html::detail;
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_javascript_markup(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    GtkWidget* view = GTK_WIDGET(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "web-context", context, nullptr)));
    g_object_unref(settings);
    // Off the screen, at the size of a browser's window: the page lays itself out as it would
    // be shown.
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    Load load;
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_FINISHED) static_cast<Load*>(data)->finished = true;
                     }), &load);
    g_signal_connect(view, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
                         if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
                         std::fprintf(stderr, "browser: the web engine could not load %s: %s\n", uri ? uri : "",
                                      error ? error->message : "");
                         static_cast<Load*>(data)->failed = true;
                         return TRUE;  // no error page of the view's own
                     }), &load);
    // The page opens no windows of its own.
    g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;
                     }), nullptr);
    const std::string uri = vemo::text::WideToUtf8(url);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    bool ok = Serve([&] { return load.finished; }, limitMs > 0 ? limitMs : 1);
    std::string markup;
    if (!ok) std::fprintf(stderr, "browser: the web engine did not load %s in time\n", uri.c_str());
    ok = ok && !load.failed &&
         EvaluateIn(WEBKIT_WEB_VIEW(view), "document.documentElement ? document.documentElement.outerHTML : null", nullptr,
                    kMarkupWaitMs, &markup);
    g_signal_handlers_disconnect_by_data(view, &load);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view));
    gtk_widget_destroy(window);
    g_object_unref(view);
    g_object_unref(context);
    if (ok && html) *html = vemo::text::Utf8ToWide(markup);
    return ok;
}
