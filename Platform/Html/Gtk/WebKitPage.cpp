// The WebBrowser control's page on the displayed screen: a WebKitGTK web view. Built as a
// library of its own (libPlatformHtmlWebKit.so), which the facility loads when it first shows a
// page on the display, so that programs that show none never load WebKitGTK.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "Platform/Html/Gtk/WebKitServe.h"
#include "Platform/Html/WebPage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::html::detail {
namespace {

constexpr int kLoadWaitMs = 15000;
constexpr int kCallWaitMs = 5000;
// The script world of the facility's own scripts.
constexpr char kWorld[] = "vemo-browser";

class WebKitPage final : public WebPage {
public:
    WebKitPage(HWND host, Listener* listener) : m_host(host), m_listener(listener) {
        WebKitSettings* settings = webkit_settings_new();
        // Scripts are on only for the facility's own world: the page's are gone once parsed.
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_enable_javascript_markup(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        // Cut, Copy and Paste run as editing commands of the facility's script.
        webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        // Pages without a declared encoding are UTF-8, as the stand-in reads them.
        webkit_settings_set_default_charset(settings, "utf-8");
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_in_world(content, "vemoRelease", kWorld);
        WebKitUserScript* release = webkit_user_script_new_for_world(
            "document.addEventListener('mouseup', function () { setTimeout(function () {"
            " window.webkit.messageHandlers.vemoRelease.postMessage(0); }, 0); }, true);",
            WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, release);
        webkit_user_script_unref(release);
        m_content = content;
        g_signal_connect(content, "script-message-received::vemoRelease", G_CALLBACK(OnReleaseHandled), this);
        m_view = GTK_WIDGET(g_object_ref_sink(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "user-content-manager", content, nullptr)));
        g_object_unref(settings);
        g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnPolicy), this);
        g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
        g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
        g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
        g_signal_connect(m_view, "focus-in-event", G_CALLBACK(OnFocusIn), this);
        g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButtonPress), this);
        g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnButtonRelease), this);
        g_signal_connect(m_view, "key-press-event", G_CALLBACK(OnKeyPress), this);
        vemo::platform::window::EmbedForeign(m_host, m_view);
    }

    ~WebKitPage() override {
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(m_content, this);
        while (!m_holds.empty()) ReleaseOne();
        if (m_heldKey) gdk_event_free(m_heldKey);
        if (IsWindow(m_host)) vemo::platform::window::EmbedForeign(m_host, nullptr);
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(m_view));
        gtk_widget_destroy(m_view);
        g_object_unref(m_view);
        g_object_unref(m_content);
    }

    bool Load(const std::wstring& path) override {
        if (m_dead) return false;
        std::string uri = "about:blank";
        if (!path.empty()) {
            gchar* full = g_canonicalize_filename(vemo::text::WideToUtf8(path).c_str(), nullptr);
            gchar* u = g_filename_to_uri(full, nullptr, nullptr);
            g_free(full);
            if (!u) return false;
            uri = u;
            g_free(u);
        }
        m_expected = uri;
        m_loading = true;
        m_failed = false;
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), uri.c_str());
        if (!Serve([this] { return !m_loading || m_dead; }, kLoadWaitMs)) {
            webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(m_view));
            std::fprintf(stderr, "browser: the web view did not load %s in time\n", uri.c_str());
            m_loading = false;
            return false;
        }
        return !m_failed && !m_dead;
    }

    void SetEditable(bool on) override { webkit_web_view_set_editable(WEBKIT_WEB_VIEW(m_view), on); }
    bool Editable() override { return webkit_web_view_is_editable(WEBKIT_WEB_VIEW(m_view)); }

    bool Evaluate(const std::wstring& script, std::wstring* value) override {
        if (m_dead) return false;
        std::string text;
        if (!EvaluateIn(WEBKIT_WEB_VIEW(m_view), vemo::text::WideToUtf8(script), kWorld, kCallWaitMs, &text)) return false;
        if (value) *value = vemo::text::Utf8ToWide(text);
        return true;
    }

    void Focus() override {
        SetFocus(m_host);
        gtk_widget_grab_focus(m_view);
    }

    void PassKey(UINT vk) override {
        if (!m_heldKey || vk != m_heldVk) return;
        GdkEvent* key = m_heldKey;
        m_heldKey = nullptr;
        m_passing = true;
        gtk_widget_event(m_view, key);
        m_passing = false;
        gdk_event_free(key);
    }

    bool PrintPreview() override {
        if (m_dead) return false;
        GtkWidget* top = gtk_widget_get_toplevel(m_view);
        WebKitPrintOperation* op = webkit_print_operation_new(WEBKIT_WEB_VIEW(m_view));
        webkit_print_operation_run_dialog(op, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
        g_object_unref(op);
        return true;
    }

private:
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        if (event == WEBKIT_LOAD_FINISHED) static_cast<WebKitPage*>(self)->m_loading = false;
    }
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
        auto* page = static_cast<WebKitPage*>(self);
        // A load given up for the next one is not a failure of the next.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
        std::fprintf(stderr, "browser: the web view could not load %s: %s\n", uri ? uri : "", error ? error->message : "");
        page->m_failed = true;
        return TRUE;  // no error page of the view's own
    }
    static gboolean OnPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
        auto* page = static_cast<WebKitPage*>(self);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string target = uri ? uri : "";
        // Only the load asked for goes through; the page itself navigates nowhere.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !page->m_expected.empty() &&
            target == page->m_expected) {
            page->m_expected.clear();
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        webkit_policy_decision_ignore(decision);
        if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
            page->m_listener->LinkClicked(vemo::text::Utf8ToWide(target));
        return TRUE;
    }
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self) {
        static_cast<WebKitPage*>(self)->m_listener->ContextMenu();
        return TRUE;
    }
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
    static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        std::fprintf(stderr, "browser: the web view's process ended\n");
        static_cast<WebKitPage*>(self)->m_dead = true;
    }
    // Typing goes to the view while its window has the focus: the window takes it when the view
    // does, and when the view is clicked (it may have kept the display's focus meanwhile).
    static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
        auto* page = static_cast<WebKitPage*>(self);
        if (GetFocus() != page->m_host) SetFocus(page->m_host);
        return FALSE;
    }
    static gboolean OnButtonPress(GtkWidget*, GdkEvent*, gpointer self) { return OnFocusIn(nullptr, nullptr, self); }

    // A UI script's next command waits until the view's process has handled a release of the
    // mouse button (and asked about any link it followed): the page's mouseup is answered by the
    // facility's script a turn after the click's own work, on the same way back.
    static gboolean OnButtonRelease(GtkWidget*, GdkEvent*, gpointer self) {
        auto* page = static_cast<WebKitPage*>(self);
        if (!vemo::platform::window::UiScriptRunning()) return FALSE;
        vemo::platform::window::HoldUiScript();
        // Should the page never answer (the release went elsewhere), the script goes on.
        page->m_holds.push_back(g_timeout_add(2000, [](gpointer p) -> gboolean {
            auto* held = static_cast<WebKitPage*>(p);
            held->m_holds.pop_front();
            vemo::platform::window::ReleaseUiScript();
            return G_SOURCE_REMOVE;
        }, page));
        return FALSE;
    }
    // The keys the program may take first go to the view's window as the window layer's keys
    // (with the modifiers held); the view gets the press back when the window does (PassKey).
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* e, gpointer self) {
        auto* page = static_cast<WebKitPage*>(self);
        if (page->m_passing) return FALSE;
        const bool ctrl = (e->state & GDK_CONTROL_MASK) != 0, shift = (e->state & GDK_SHIFT_MASK) != 0,
                   alt = (e->state & GDK_MOD1_MASK) != 0;
        UINT vk = 0;
        if (e->keyval == GDK_KEY_Delete || e->keyval == GDK_KEY_KP_Delete) {
            if (!ctrl && !shift && !alt) vk = VK_DELETE;
        } else if (ctrl && !alt) {
            // The key's own letter or digit, whatever the modifiers make of it.
            guint base = 0;
            if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gtk_widget_get_display(widget)),
                                                     e->hardware_keycode, static_cast<GdkModifierType>(0), 0, &base,
                                                     nullptr, nullptr, nullptr))
                base = e->keyval;
            base = gdk_keyval_to_upper(base);
            if ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) vk = base;
        }
        if (!vk) return FALSE;
        if (page->m_heldKey) gdk_event_free(page->m_heldKey);
        page->m_heldKey = gdk_event_copy(reinterpret_cast<GdkEvent*>(e));
        page->m_heldVk = vk;
        using vemo::platform::window::InjectKey;
        if (ctrl) InjectKey(VK_CONTROL, true);
        if (shift) InjectKey(VK_SHIFT, true);
        InjectKey(vk, true);
        InjectKey(vk, false);
        if (shift) InjectKey(VK_SHIFT, false);
        if (ctrl) InjectKey(VK_CONTROL, false);
        return TRUE;
    }

    static void OnReleaseHandled(WebKitUserContentManager*, JSCValue*, gpointer self) {
        static_cast<WebKitPage*>(self)->ReleaseOne();
    }
    void ReleaseOne() {
        if (m_holds.empty()) return;
        g_source_remove(m_holds.front());
        m_holds.pop_front();
        vemo::platform::window::ReleaseUiScript();
    }

    HWND m_host;
    Listener* m_listener;
    GtkWidget* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    std::string m_expected;
    bool m_loading = false;
    bool m_failed = false;
    bool m_dead = false;
    std::deque<guint> m_holds;  // the guards of the script's holds, oldest first
    GdkEvent* m_heldKey = nullptr;  // the last key the program may take first, till it is passed
    UINT m_heldVk = 0;
    bool m_passing = false;
};

}  // namespace

}  // namespace vemo::platform::html::detail

// The entry the HTML facility looks up when it loads this library (MakeWebPage, WebBrowser.cpp).
extern "C" vemo::platform::html::detail::WebPage* vemo_html_make_web_page(
    HWND view, vemo::platform::html::detail::WebPage::Listener* listener) {
    return new vemo::platform::html::detail::WebKitPage(view, listener);
}
