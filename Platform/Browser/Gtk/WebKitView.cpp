// The web view back end on the GTK display: one WebKitWebView per view, embedded at the
// view's child window; one WebKitWebContext per request context. Built as a library of its own
// (libPlatformBrowserWebKit.so), which the facility loads when it first makes a view on the
// display, so that programs that make none never load WebKitGTK.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "Platform/Browser/Internal.h"
#include "Platform/Browser/PageMenu.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::browser::detail {
namespace {

// The script world of the facility's own scripts, beside the page's.
constexpr char kWorld[] = "vemo-browser";

// The page's side of the query channel (main world, top frame): cefQuery hands each query to
// the facility's world through a DOM event and gets its answer back the same way.
constexpr char kQueryStub[] = R"JS((function () {
  var pending = {}, next = 1;
  document.addEventListener('vemo-query-answer', function (e) {
    var a; try { a = JSON.parse(e.detail); } catch (x) { return; }
    var q = pending[a.id]; if (!q) return;
    delete pending[a.id];
    if (a.ok) { if (q.onSuccess) q.onSuccess(a.text); }
    else if (q.onFailure) q.onFailure(a.code, a.text);
  });
  window.cefQuery = function (o) {
    o = o || {};
    var id = next++;
    pending[id] = { onSuccess: o.onSuccess, onFailure: o.onFailure };
    document.dispatchEvent(new CustomEvent('vemo-query', { detail: JSON.stringify(
      { id: id, request: String(o.request === undefined ? '' : o.request), persistent: !!o.persistent }) }));
    return id;
  };
  window.cefQueryCancel = function (id) {
    if (!pending[id]) return;
    delete pending[id];
    document.dispatchEvent(new CustomEvent('vemo-query-cancel', { detail: String(id) }));
  };
})();)JS";

// The facility's world (top frame): reports the page's selection (its markup and text) when it
// changes, and on request after a selection made by the facility.
constexpr char kSelection[] = R"JS((function () {
  function report() {
    var s = document.getSelection(), html = '', text = '';
    if (s && s.rangeCount && !s.isCollapsed) {
      var d = document.createElement('div');
      for (var i = 0; i < s.rangeCount; ++i) d.appendChild(s.getRangeAt(i).cloneContents());
      html = d.innerHTML; text = s.toString();
    }
    window.webkit.messageHandlers.vemoSelection.postMessage([html, text]);
  }
  window.vemoReportSelection = report;
  document.addEventListener('selectionchange', report);
})();)JS";

// The facility's world (top frame): relays queries, tells whether an editable element has the
// focus, and answers each release of a mouse button or key so that a UI script's next step
// sees its outcome (the view hands keys and clicks to the page on queues of their own).
constexpr char kRelay[] = R"JS((function () {
  var h = window.webkit.messageHandlers;
  function editable() {
    var e = document.activeElement; if (!e) return false;
    if (e.isContentEditable) return true;
    var t = e.tagName;
    if (t === 'TEXTAREA') return !e.readOnly && !e.disabled;
    if (t !== 'INPUT') return false;
    var k = (e.type || 'text').toLowerCase();
    return ['text', 'search', 'email', 'url', 'tel', 'password', 'number'].indexOf(k) >= 0 && !e.readOnly && !e.disabled;
  }
  function tell() { h.vemoFocus.postMessage(editable()); }
  document.addEventListener('focusin', tell, true);
  document.addEventListener('focusout', function () { setTimeout(tell, 0); }, true);
  function released() { setTimeout(function () { h.vemoRelease.postMessage(editable()); }, 0); }
  document.addEventListener('mouseup', released, true);
  document.addEventListener('keyup', released, true);
  if (h.cefQuery) {
    document.addEventListener('vemo-query', function (e) {
      var q; try { q = JSON.parse(e.detail); } catch (x) { return; }
      h.cefQuery.postMessage(q).then(function (a) {
        document.dispatchEvent(new CustomEvent('vemo-query-answer', { detail: JSON.stringify(
          { id: q.id, ok: a.ok, code: a.code, text: a.text }) }));
      });
    });
    document.addEventListener('vemo-query-cancel', function (e) { h.cefQueryCancel.postMessage(Number(e.detail)); });
  }
})();)JS";

WebKitWebContext* ContextFor(ContextImpl& c);

// Maps a GDK key value to the Windows virtual-key code that Handler::OnKey expects. Upper-casing
// first makes "a" (0x61) and "A" (0x41) both 0x41, since a virtual key names the key and not the
// character.
int VirtualKey(guint keyval) {
    keyval = gdk_keyval_to_upper(keyval);
    if ((keyval >= 'A' && keyval <= 'Z') || (keyval >= '0' && keyval <= '9')) return static_cast<int>(keyval);
    switch (keyval) {
        case GDK_KEY_space: return 0x20;
        case GDK_KEY_Return: case GDK_KEY_KP_Enter: return 0x0D;
        case GDK_KEY_Tab: return 0x09;
        case GDK_KEY_BackSpace: return 0x08;
        case GDK_KEY_Escape: return 0x1B;
        case GDK_KEY_Page_Up: return 0x21;
        case GDK_KEY_Page_Down: return 0x22;
        case GDK_KEY_End: return 0x23;
        case GDK_KEY_Home: return 0x24;
        case GDK_KEY_Left: return 0x25;
        case GDK_KEY_Up: return 0x26;
        case GDK_KEY_Right: return 0x27;
        case GDK_KEY_Down: return 0x28;
        case GDK_KEY_Delete: return 0x2E;
        default: return static_cast<int>(keyval & 0xFFFF);
    }
}

// Turns a GLib error into one of the kError codes. The domain has to be tested before the code,
// because the same number means different things in different domains. A timed-out socket gives
// -7, a failed name lookup -102, and a null error or an unlisted one -2.
int ErrorCode(const GError* e) {
    if (!e) return kErrorFailed;
    if (e->domain == WEBKIT_NETWORK_ERROR) {
        if (e->code == WEBKIT_NETWORK_ERROR_CANCELLED) return kErrorCancelled;
        if (e->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) return kErrorUnknownProtocol;
        if (e->code == WEBKIT_NETWORK_ERROR_TRANSPORT) return kErrorConnection;
        return kErrorFailed;
    }
    if (e->domain == WEBKIT_POLICY_ERROR) {
        // Raised when a policy decision stops a load or turns it into a download, so it counts as
        // given up rather than failed.
        if (e->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) return kErrorCancelled;
        if (e->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) return kErrorUnknownProtocol;
        return kErrorFailed;
    }
    if (e->domain == G_IO_ERROR) {
        switch (e->code) {
            case G_IO_ERROR_CANCELLED: return kErrorCancelled;
            case G_IO_ERROR_TIMED_OUT: return kErrorTimedOut;
            case G_IO_ERROR_CONNECTION_REFUSED: case G_IO_ERROR_HOST_UNREACHABLE:
            case G_IO_ERROR_NETWORK_UNREACHABLE: case G_IO_ERROR_NOT_CONNECTED: return kErrorConnection;
            default: return kErrorFailed;
        }
    }
    if (e->domain == G_RESOLVER_ERROR) return kErrorConnection;
    return kErrorFailed;
}

// Translates bit by bit so that the kCert values do not depend on GLib's numbering. Several may be
// set at once: an expired certificate from an unknown authority gives 8 | 1 = 9.
unsigned CertificateFlags(GTlsCertificateFlags f) {
    unsigned out = 0;
    if (f & G_TLS_CERTIFICATE_UNKNOWN_CA) out |= kCertUnknownCa;
    if (f & G_TLS_CERTIFICATE_BAD_IDENTITY) out |= kCertBadIdentity;
    if (f & G_TLS_CERTIFICATE_NOT_ACTIVATED) out |= kCertNotActivated;
    if (f & G_TLS_CERTIFICATE_EXPIRED) out |= kCertExpired;
    if (f & G_TLS_CERTIFICATE_REVOKED) out |= kCertRevoked;
    if (f & G_TLS_CERTIFICATE_INSECURE) out |= kCertInsecure;
    if (f & G_TLS_CERTIFICATE_GENERIC_ERROR) out |= kCertGenericError;
    return out;
}

// Building a std::string from a null pointer is undefined, and several WebKit getters return null
// when they have nothing to tell.
std::string Text(const gchar* s) { return s ? s : ""; }

class WebKitView;
// The views between Start and Release, as plain pointers that own nothing. OnContextDownload
// searches it to find which view a download belongs to, so Release must take a view out before its
// widget goes.
std::vector<WebKitView*>& Live() {
    static std::vector<WebKitView*> live;
    return live;
}

// One web view inside the child window made by ViewBase. WebKit's signals arrive in the static
// functions below with the view as user data and are passed on to the Handler. Release disconnects
// the signals of the widget and the content manager and sets both pointers to null, so operations
// on the widget test m_view first.
class WebKitView final : public ViewBase {
public:
    using ViewBase::ViewBase;

    // Needs MakeWindow first, because the widget is embedded at m_window. It fails only before the
    // widget exists, in which case Release finds m_view null and has nothing to undo.
    bool Start() {
        // The cast relies on contexts coming from SharedContext or NewContext, which both make a
        // ContextImpl. A RequestContext implemented elsewhere would break it.
        WebKitWebContext* context = ContextFor(static_cast<ContextImpl&>(*m_context));
        if (!context) return false;
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_default_charset(settings, "utf-8");
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_disable_web_security(settings, !m_options.webSecurity);
        // The manager carries the scripts and message handlers. It is filled before the web view
        // is made with it, so that the first document already gets them.
        m_content = webkit_user_content_manager_new();
        // Registered in the facility's script world alone, so the page's own scripts do not see
        // these handlers. The part after "::" in each signal name below must match the name
        // registered here.
        webkit_user_content_manager_register_script_message_handler_in_world(m_content, "vemoFocus", kWorld);
        webkit_user_content_manager_register_script_message_handler_in_world(m_content, "vemoRelease", kWorld);
        g_signal_connect(m_content, "script-message-received::vemoFocus", G_CALLBACK(OnFocusMessage), this);
        g_signal_connect(m_content, "script-message-received::vemoRelease", G_CALLBACK(OnReleaseMessage), this);
        webkit_user_content_manager_register_script_message_handler_in_world(m_content, "vemoSelection", kWorld);
        g_signal_connect(m_content, "script-message-received::vemoSelection", G_CALLBACK(OnSelectionMessage), this);
        // Without the channel neither cefQuery nor its handlers exist; kRelay tests for the
        // cefQuery handler and then installs no query listeners. The query handler is the one
        // registered with a reply, because its answer goes back as the result of the script's
        // promise.
        if (m_options.queryChannel) {
            webkit_user_content_manager_register_script_message_handler_with_reply(m_content, "cefQuery", kWorld);
            webkit_user_content_manager_register_script_message_handler_in_world(m_content, "cefQueryCancel", kWorld);
            g_signal_connect(m_content, "script-message-with-reply-received::cefQuery", G_CALLBACK(OnQueryMessage), this);
            g_signal_connect(m_content, "script-message-received::cefQueryCancel", G_CALLBACK(OnCancelMessage), this);
            // Goes into the page's own world, as page scripts must be able to call
            // window.cefQuery.
            AddScript(kQueryStub, nullptr);
        }
        AddScript(kRelay, kWorld);
        AddScript(kSelection, kWorld);
        // A new widget starts with a floating reference. Sinking it makes the reference ours, so
        // the object outlives gtk_widget_destroy in Release until the final unref there.
        m_view = GTK_WIDGET(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                                           settings, "user-content-manager", m_content, nullptr)));
        g_object_unref(settings);
        const uint32_t bg = TheEngine().settings.background;
        // Splits 0xAARRGGBB into fractions, alpha last: 0xFF336699 becomes red 0.2, green 0.4,
        // blue 0.6 and alpha 1.
        GdkRGBA rgba{((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0, (bg & 0xFF) / 255.0, ((bg >> 24) & 0xFF) / 255.0};
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(m_view), &rgba);
        g_signal_connect(m_view, "notify::title", G_CALLBACK(OnTitleChanged), this);
        g_signal_connect(m_view, "notify::uri", G_CALLBACK(OnUriChanged), this);
        g_signal_connect(m_view, "notify::is-loading", G_CALLBACK(OnLoadingChanged), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnPolicy), this);
        g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
        g_signal_connect(m_view, "context-menu", G_CALLBACK(OnContextMenu), this);
        g_signal_connect(m_view, "key-press-event", G_CALLBACK(OnKeyEvent), this);
        g_signal_connect(m_view, "key-release-event", G_CALLBACK(OnKeyEvent), this);
        g_signal_connect(m_view, "drag-drop", G_CALLBACK(OnDragDrop), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), this);
        g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
        g_signal_connect(m_view, "permission-request", G_CALLBACK(OnPermission), this);
        g_signal_connect(m_view, "close", G_CALLBACK(OnCloseSignal), this);
        g_signal_connect(m_view, "focus-in-event", G_CALLBACK(OnFocusIn), this);
        g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButtonPress), this);
        g_signal_connect(m_view, "button-release-event", G_CALLBACK(OnButtonRelease), this);
        vemo::platform::window::EmbedForeign(m_window, m_view);
        // Listed before the first load, so that a start URL that turns into a download still finds
        // its view.
        Live().push_back(this);
        std::string url = m_url.empty() ? "about:blank" : m_url;
        // SetAddress ignores an address equal to the stored one. Were the start URL left in m_url,
        // its arrival would not be reported through OnAddress.
        m_url.clear();
        if (!Load(url)) Load("about:blank");  // a start URL that is refused shows an empty page
        return true;
    }

    GtkWidget* Widget() const { return m_view; }

    // Asks the handler first; it may change the target, or empty it to refuse. False means nothing
    // was loaded: the view is closed, the URL is too long or the handler refused. True says only
    // that the load was started; its outcome comes through the signals.
    bool Load(const std::string& url) override {
        if (m_closed || !m_view || url.size() > kMaxUrlBytes) return false;
        std::string target = url.empty() ? "about:blank" : url;
        if (Handler* h = H(); h && h->OnBeforeNavigate(*this, target) && target.empty()) return false;
        // OnPolicy compares the coming request with this and lets it pass once, so that the
        // handler is not asked twice about one load.
        m_rewritten = target;  // the policy question of this load is answered already
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), target.c_str());
        return true;
    }
    void Reload() override {
        if (!m_closed && m_view) webkit_web_view_reload(WEBKIT_WEB_VIEW(m_view));
    }
    void Stop() override {
        if (!m_closed && m_view) webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(m_view));
    }
    void Focus() override {
        if (m_closed || !m_view) return;
        // The window's focus is set before the widget's, so OnFocusIn finds it in place and does
        // not set it again.
        SetFocus(m_window);
        gtk_widget_grab_focus(m_view);
    }
    void RunScript(const std::string& script) override {
        if (m_closed || !m_view) return;
        // The null world name means the page's own world, so the script sees the page's variables.
        // With no callback given, its result and its errors are dropped.
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(m_view), script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void ShowHtml(const std::string& html, const std::string& url) override {
        if (m_closed || !m_view) return;
        // The html is shown with `url` as its address, so the view keeps naming the page that was
        // asked for.
        webkit_web_view_load_alternate_html(WEBKIT_WEB_VIEW(m_view), html.c_str(), url.c_str(), nullptr);
    }
    void StartDownload(const std::string& url) override {
        if (m_closed || !m_view) return;
        // The call returns a reference of ours. The download itself is followed through the
        // context's signal, which leads to DownloadStarted, so the reference can go at once.
        WebKitDownload* d = webkit_web_view_download_uri(WEBKIT_WEB_VIEW(m_view), url.c_str());
        if (d) g_object_unref(d);  // the context's "download-started" took it
    }
    void DeliverQueryForTests(const std::string& request, std::function<void(bool, int, const std::string&)> answer,
                              const std::string& frameUrl = "") override {
        if (m_closed) return;
        // Test queries count down from -1, while the page's script counts up from 1, so the two
        // cannot share an id. With no handler the query is destroyed at the end of this function,
        // and its destructor answers with failure -1.
        auto q = std::make_shared<QueryImpl>(-(++m_testQueries), request, frameUrl.empty() ? Url() : frameUrl, true,
                                             false, std::move(answer));
        if (Handler* h = H()) h->OnQuery(*this, std::move(q));
    }
    void EndRendererForTests() override {
        if (!m_closed && m_view) webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(m_view));
    }
    bool HasSelection() const override { return !m_selectionHtml.empty() || !m_selectionText.empty(); }
    std::wstring SelectionHtml() const override { return m_selectionHtml; }
    std::wstring SelectionText() const override { return m_selectionText; }
    // Builds a script around the id and runs it in the page. The true it returns means the script
    // was sent, not that the element exists; the result comes later through OnSelectionMessage.
    bool SelectElementContent(const std::string& id) override {
        if (m_closed || !m_view) return false;
        std::string quoted = "\"";
        for (unsigned char c : id) {
            if (c == '"' || c == '\\') quoted += '\\';
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                quoted += b;
            } else {
                quoted += static_cast<char>(c);
            }
        }
        quoted += '"';
        // Runs in the facility's world, where vemoReportSelection is defined; the document and its
        // selection are common to both worlds. The old selection is removed first, so an unknown
        // id leaves nothing selected. The explicit report makes an answer come even when the
        // selection did not change.
        const std::string script = "(function(){var e=document.getElementById(" + quoted +
                                   "),s=document.getSelection();s.removeAllRanges();if(e){var r=document.createRange();"
                                   "r.selectNodeContents(e);s.addRange(r);}window.vemoReportSelection();})();";
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(m_view), script.c_str(), static_cast<gssize>(script.size()),
                                            kWorld, nullptr, nullptr, nullptr, nullptr);
        return true;
    }
    // Lets the page's unload handlers object. If the page agrees, WebKit emits "close",
    // OnCloseSignal asks the handler and posts kViewClose, and that message destroys the view.
    void AskToClose() override {
        if (m_view) webkit_web_view_try_close(WEBKIT_WEB_VIEW(m_view));
    }

    // Called from WM_DESTROY while the child window still exists; a second call finds m_view null
    // and returns. The outstanding holds are given back here, as otherwise the UI script would
    // stay held by a view that is gone and the timers would run with a stale pointer.
    void Release() override {
        if (!m_view) return;
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        while (!m_holds.empty()) ReleaseOne();
        // Disconnected before the load is stopped and the widget destroyed, because both can raise
        // signals, such as a cancelled load, which would reach the handler of a view that is
        // closing.
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(m_content, this);
        vemo::platform::window::EmbedForeign(m_window, nullptr);
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(m_view));
        gtk_widget_destroy(m_view);
        // Gives up the reference taken with g_object_ref_sink in Start; the next line does the
        // same for the manager's.
        g_object_unref(m_view);
        g_object_unref(m_content);
        m_view = nullptr;
        m_content = nullptr;
    }

    // Downloads of this view (the context's signal finds the view).
    void DownloadStarted(WebKitDownload* d) {
        // Serves as user data of the download's four signals and is deleted in OnDownloadFinished.
        // WebKit emits "finished" after a failure too, so that one place is enough.
        auto* item = new Item{this, d, {}};
        // Incremented before use, so the first id is 1. The counter is shared by the views of the
        // process.
        item->info.id = ++NextDownload();
        WebKitURIRequest* request = webkit_download_get_request(d);
        item->info.originalUrl = Text(request ? webkit_uri_request_get_uri(request) : nullptr);
        // Holds until the response arrives; OnDecideDestination then puts in the final address,
        // which differs after a redirect.
        item->info.url = item->info.originalUrl;
        m_downloads.push_back(item);
        g_signal_connect(d, "decide-destination", G_CALLBACK(OnDecideDestination), item);
        g_signal_connect(d, "received-data", G_CALLBACK(OnReceivedData), item);
        g_signal_connect(d, "failed", G_CALLBACK(OnDownloadFailed), item);
        g_signal_connect(d, "finished", G_CALLBACK(OnDownloadFinished), item);
    }

private:
    struct Item {
        WebKitView* view;
        WebKitDownload* download;
        Download info;
        // Set by the "failed" signal so that the "finished" signal that follows does not report
        // success.
        bool failed = false;
    };
    static int& NextDownload() {
        static int n = 0;
        return n;
    }

    // Adds a script to the page's own world when `world` is null, else to the named one. Running
    // it at document start puts its definitions in place before the page's scripts run. The
    // manager keeps its own reference, so ours is dropped.
    void AddScript(const char* source, const char* world) {
        WebKitUserScript* s =
            world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
                  : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(m_content, s);
        webkit_user_script_unref(s);
    }

    static WebKitView* Self(gpointer p) { return static_cast<WebKitView*>(p); }

    static void OnTitleChanged(WebKitWebView* v, GParamSpec*, gpointer p) {
        Self(p)->SetTitle(vemo::text::Utf8ToWide(Text(webkit_web_view_get_title(v))));
    }
    static void OnUriChanged(WebKitWebView* v, GParamSpec*, gpointer p) {
        Self(p)->SetAddress(Text(webkit_web_view_get_uri(v)));
    }
    static void OnLoadingChanged(WebKitWebView* v, GParamSpec*, gpointer p) {
        // A new load drops the old page's selection. This happens before SetLoading, so a handler
        // told of the load already finds HasSelection false.
        if (webkit_web_view_is_loading(v)) {
            Self(p)->m_selectionHtml.clear();
            Self(p)->m_selectionText.clear();
        }
        Self(p)->SetLoading(webkit_web_view_is_loading(v));
    }

    // Decides navigations and requests for new windows. TRUE tells WebKit that the decision was
    // made here; FALSE leaves it to WebKit's default.
    static gboolean OnPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer p) {
        WebKitView* self = Self(p);
        // A response decision is of another class, so the navigation cast below would not fit it.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        const guint button = webkit_navigation_action_get_mouse_button(action);
        const guint mods = webkit_navigation_action_get_modifiers(action);
        const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        Handler* h = self->H();
        // A Ctrl+click or middle click arrives as an ordinary navigation and is turned into a
        // new-window request here. Examples: Ctrl+click gives a background tab, Shift+middle click
        // a foreground tab, and window.open, which is no link click, a pop-up.
        if ((link && (button == 2 || (mods & GDK_CONTROL_MASK))) || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // As the engine's browsers have it: Ctrl+click and a middle click open a tab behind,
            // with Shift one in front; anything else that asks for a window is a pop-up.
            const bool tab = link && (button == 2 || (mods & GDK_CONTROL_MASK));
            const Disposition d = !tab                      ? Disposition::NewPopup
                                  : (mods & GDK_SHIFT_MASK) ? Disposition::NewForegroundTab
                                                            : Disposition::NewBackgroundTab;
            // Ignored before the handler is asked: whatever OnNewWindow answers, this view does
            // not navigate and no window is made for the page.
            webkit_policy_decision_ignore(decision);
            if (h) h->OnNewWindow(*self, url, d);
            return TRUE;
        }
        // This is the load that Load or the branch below has just started, and its handler has
        // already been asked. The mark is cleared on use, so a later click on the same address is
        // put to the handler again.
        if (!self->m_rewritten.empty() && url == self->m_rewritten) {
            self->m_rewritten.clear();
            return FALSE;
        }
        std::string target = url;
        // A changed target replaces the navigation: the original is ignored and a new load is
        // started with the mark set. An empty target is a refusal, so nothing is loaded in its
        // place.
        if (h && h->OnBeforeNavigate(*self, target) && target != url) {
            webkit_policy_decision_ignore(decision);
            if (!target.empty()) {
                self->m_rewritten = target;
                webkit_web_view_load_uri(WEBKIT_WEB_VIEW(self->m_view), target.c_str());
            }
            return TRUE;
        }
        return FALSE;
    }
    // Null tells WebKit that no view is made for a window the page opens.
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
    // The engine's menu, with the page-menu entries of the context after its own items.
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer p) {
        WebKitView* self = Self(p);
        Handler* h = self->H();
        if (h && h->OnContextMenu(*self)) return TRUE;
        // The entries depend on whether something is selected at the moment the menu opens. With
        // none, WebKit's menu is shown unchanged.
        const auto entries = MenuExtensionsFor(self->HasSelection() ? kMenuContextSelection : kMenuContextPage);
        if (entries.empty()) return FALSE;
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
        // The menu can outlast the view, so its entries hold the view weakly and OnMenuEntry does
        // nothing once it is gone.
        std::weak_ptr<ViewBase> weak = self->shared_from_this();
        for (size_t i = 0; i < entries.size(); ++i) {
            // The index makes the action names distinct within the menu.
            const std::string name = "vemo-page-menu-" + std::to_string(i);
            GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
            auto* chosen = new std::pair<std::weak_ptr<ViewBase>, MenuExtension>(weak, entries[i]);
            // Ties the pair's life to the action: it is deleted with the action, so the "activate"
            // handler finds it valid for as long as it can be called.
            g_object_set_data_full(G_OBJECT(action), "vemo-entry", chosen, [](gpointer d) {
                delete static_cast<std::pair<std::weak_ptr<ViewBase>, MenuExtension>*>(d);
            });
            g_signal_connect(action, "activate", G_CALLBACK(OnMenuEntry), chosen);
            const std::string label = vemo::text::WideToUtf8(entries[i].label);
            webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr));
            // The menu item holds its own reference to the action, which therefore lives as long
            // as the item.
            g_object_unref(action);
        }
        return FALSE;
    }
    static void OnMenuEntry(GSimpleAction*, GVariant*, gpointer p) {
        auto* chosen = static_cast<std::pair<std::weak_ptr<ViewBase>, MenuExtension>*>(p);
        if (auto view = chosen->first.lock()) RunMenuExtension(*view, chosen->second);
    }
    // Handles press and release before the web view does; TRUE keeps the key from the page. A
    // consumed release takes no hold, since the page would not see it and could not answer.
    // m_editable is the page's last report of its focus.
    static gboolean OnKeyEvent(GtkWidget*, GdkEventKey* e, gpointer p) {
        Handler* h = Self(p)->H();
        if (h && h->OnKey(*Self(p), VirtualKey(e->keyval), e->type == GDK_KEY_PRESS, Self(p)->m_editable)) return TRUE;
        if (e->type == GDK_KEY_RELEASE) Self(p)->HoldForPage();
        return FALSE;
    }
    // Looks at the names of the offered formats only, without fetching the dragged data.
    static bool CarriesLink(GdkDragContext* c) {
        for (GList* t = gdk_drag_context_list_targets(c); t; t = t->next) {
            gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
            const bool link = name && (!std::strcmp(name, "text/uri-list") || !std::strcmp(name, "_NETSCAPE_URL"));
            // gdk_atom_name returns a new string, so it is freed before either way out of the
            // loop.
            g_free(name);
            if (link) return true;
        }
        return false;
    }
    // A refused drag is refused at its drop: the view follows the drag's moves as it always
    // does (its page would stay in a drag of its own if they were taken from it) and never sees
    // the drop.
    static gboolean OnDragDrop(GtkWidget*, GdkDragContext* c, gint, gint, guint time, gpointer p) {
        Handler* h = Self(p)->H();
        if (!h || !h->OnDragEnter(*Self(p), CarriesLink(c))) return FALSE;
        // Having taken the drop by returning TRUE, the view must end it; the first FALSE tells the
        // source that it failed, the second that nothing is to be deleted.
        gtk_drag_finish(c, FALSE, FALSE, time);
        return TRUE;
    }
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer p) {
        // Loads that were stopped or replaced arrive here too, as kErrorCancelled, so a handler
        // that shows an error page should tell that code apart.
        if (Handler* h = Self(p)->H()) h->OnLoadError(*Self(p), ErrorCode(error), Text(uri), error ? error->message : "");
        return TRUE;  // no page of the engine's own
    }
    // Collects what is known of the certificate and reports it. No exception is made for the
    // certificate, so the load ends here, and TRUE marks the failure as handled.
    static gboolean OnTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate* cert, GTlsCertificateFlags flags, gpointer p) {
        CertificateInfo info;
        info.flags = CertificateFlags(flags);
        if (cert) {
            gchar* pem = nullptr;
            // g_object_get hands out a copy, which is freed below, as are the two names.
            g_object_get(cert, "certificate-pem", &pem, nullptr);
            info.pem = Text(pem);
            g_free(pem);
            gchar* subject = g_tls_certificate_get_subject_name(cert);
            gchar* issuer = g_tls_certificate_get_issuer_name(cert);
            info.subject = Text(subject);
            info.issuer = Text(issuer);
            g_free(subject);
            g_free(issuer);
            // A certificate without this date leaves validFrom at 0, meaning unknown; the same
            // goes for validTo below.
            if (GDateTime* from = g_tls_certificate_get_not_valid_before(cert)) {
                info.validFrom = g_date_time_to_unix(from);
                g_date_time_unref(from);
            }
            if (GDateTime* to = g_tls_certificate_get_not_valid_after(cert)) {
                info.validTo = g_date_time_to_unix(to);
                g_date_time_unref(to);
            }
        }
        if (Handler* h = Self(p)->H()) h->OnCertificateError(*Self(p), Text(uri), info);
        return TRUE;
    }
    static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer p) {
        if (Handler* h = Self(p)->H()) h->OnRendererGone(*Self(p));
    }
    // Names the kind of request for the handler and answers it at once. Without a handler, or when
    // the handler says no, the request is denied.
    static gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer p) {
        const char* kind = WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)     ? "geolocation"
                           : WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) ? "notifications"
                           : WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)   ? "media"
                                                                                : "other";
        Handler* h = Self(p)->H();
        // The request has to be allowed or denied here, since returning TRUE keeps WebKit from
        // answering it.
        if (h && h->OnPermission(*Self(p), kind)) webkit_permission_request_allow(request);
        else webkit_permission_request_deny(request);
        return TRUE;
    }
    // Comes from window.close in the page as well as from AskToClose, and the handler may refuse
    // either.
    static void OnCloseSignal(WebKitWebView*, gpointer p) {
        WebKitView* self = Self(p);
        Handler* h = self->H();
        if (h && !h->OnCloseRequested(*self)) return;
        // Posted rather than done here: destroying the view at once would take the widget away in
        // the middle of its own signal.
        PostMessageW(self->m_window, kViewClose, 0, 0);
    }
    // Keeps the focus of the child window in step with the widget's. The test prevents a needless
    // second SetFocus, for example when the focus came through Focus. FALSE lets WebKit go on with
    // the event.
    static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer p) {
        WebKitView* self = Self(p);
        if (GetFocus() != self->m_window) SetFocus(self->m_window);
        return FALSE;
    }
    static gboolean OnButtonPress(GtkWidget* w, GdkEvent* e, gpointer p) { return OnFocusIn(w, e, p); }
    // A UI script's next step waits until the page has handled the mouse release.
    static gboolean OnButtonRelease(GtkWidget*, GdkEvent*, gpointer p) {
        Self(p)->HoldForPage();
        return FALSE;
    }
    // Pauses a running UI script until the page has handled a key or mouse release. Each hold is
    // given back once: by ReleaseOne when the page's vemoRelease message comes or the view is
    // released, or by the timer after 2000 ms.
    void HoldForPage() {
        if (!vemo::platform::window::UiScriptRunning()) return;
        vemo::platform::window::HoldUiScript();
        // Should the page never answer (the release went elsewhere), the script goes on.
        m_holds.push_back(g_timeout_add(2000, [](gpointer q) -> gboolean {
            WebKitView* held = Self(q);
            // All timers have the same delay and are queued in order, so the one that fires is the
            // oldest and its id is at the front. The source ends through G_SOURCE_REMOVE and needs
            // no g_source_remove.
            held->m_holds.pop_front();
            vemo::platform::window::ReleaseUiScript();
            return G_SOURCE_REMOVE;
        }, this));
    }
    // Plain script messages come as JavaScript results in this API, replies as values.
    static JSCValue* ValueOf(WebKitJavascriptResult* r) {
        // The value belongs to the result it is read from, so callers must not unref it.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        return webkit_javascript_result_get_js_value(r);
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    static void OnFocusMessage(WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer p) {
        Self(p)->m_editable = jsc_value_to_boolean(ValueOf(r));
    }
    // Takes the pair [markup, text] that kSelection posts. A message that is no array is dropped,
    // and an element that is no string counts as empty. Both members are set before the handler is
    // called, so it reads a matching pair.
    static void OnSelectionMessage(WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer p) {
        WebKitView* self = Self(p);
        JSCValue* v = ValueOf(r);
        auto part = [&](guint i) {
            JSCValue* item = jsc_value_object_get_property_at_index(v, i);
            std::wstring text;
            if (item && jsc_value_is_string(item)) {
                gchar* s = jsc_value_to_string(item);
                text = vemo::text::Utf8ToWide(s ? s : "");
                g_free(s);
            }
            // Reading an array element gives a new reference, unlike ValueOf.
            if (item) g_object_unref(item);
            return text;
        };
        if (!jsc_value_is_array(v)) return;
        self->m_selectionHtml = part(0);
        self->m_selectionText = part(1);
        if (Handler* h = self->H()) h->OnSelectionChanged(*self);
    }
    static void OnReleaseMessage(WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer p) {
        // The focus state is updated before the hold is released, so the UI script's next key is
        // reported with the right editableFocused.
        Self(p)->m_editable = jsc_value_to_boolean(ValueOf(r));
        Self(p)->ReleaseOne();
    }
    void ReleaseOne() {
        // The page answers each release, also when no UI script was running or the timer has
        // already given up, so an answer without a hold is normal.
        if (m_holds.empty()) return;
        // Cancels the timer of this hold, which would otherwise release the script a second time.
        g_source_remove(m_holds.front());
        m_holds.pop_front();
        vemo::platform::window::ReleaseUiScript();
    }

    // A query's answer goes back through the reply it came with, on the display's thread.
    struct Reply {
        // This reply and the context below are references taken in OnQueryMessage, as the answer
        // may come long after that signal has ended. Answer gives both back.
        WebKitScriptMessageReply* reply;
        JSCContext* context;
        bool ok = false;
        int code = 0;
        std::string text;
    };
    // Sends one answer to the page and frees the Reply. The object {ok, code, text} resolves the
    // promise in kRelay, which adds the query's id and raises the event that the page's stub is
    // listening for.
    static gboolean Answer(gpointer p) {
        std::unique_ptr<Reply> r(static_cast<Reply*>(p));
        JSCValue* a = jsc_value_new_object(r->context, nullptr, nullptr);
        JSCValue* ok = jsc_value_new_boolean(r->context, r->ok);
        JSCValue* code = jsc_value_new_number(r->context, r->code);
        JSCValue* text = jsc_value_new_string(r->context, r->text.c_str());
        jsc_value_object_set_property(a, "ok", ok);
        jsc_value_object_set_property(a, "code", code);
        jsc_value_object_set_property(a, "text", text);
        webkit_script_message_reply_return_value(r->reply, a);
        // The object and the reply hold what they need, so the references made above are dropped.
        for (JSCValue* v : {a, ok, code, text}) g_object_unref(v);
        webkit_script_message_reply_unref(r->reply);
        g_object_unref(r->context);
        return G_SOURCE_REMOVE;
    }
    // Receives a query from kRelay, wraps it in a QueryImpl and hands it to the handler. TRUE
    // tells WebKit that the reply will be given, perhaps later; it is kept alive by the reference
    // taken below.
    static gboolean OnQueryMessage(WebKitUserContentManager*, JSCValue* v, WebKitScriptMessageReply* reply, gpointer p) {
        WebKitView* self = Self(p);
        auto property = [&](const char* name) {
            // Each property read is a new reference, so the three values are released further down
            // once they have been copied.
            JSCValue* m = jsc_value_object_get_property(v, name);
            return m;
        };
        JSCValue* id = property("id");
        JSCValue* request = property("request");
        JSCValue* persistent = property("persistent");
        gchar* text = jsc_value_to_string(request);
        const int64_t queryId = static_cast<int64_t>(jsc_value_to_double(id));
        const std::string requestText = Text(text);
        const bool keep = jsc_value_to_boolean(persistent);
        g_free(text);
        auto* r = new Reply{webkit_script_message_reply_ref(reply),
                            JSC_CONTEXT(g_object_ref(jsc_value_get_context(v))), false, -1, ""};
        g_object_unref(id);
        g_object_unref(request);
        g_object_unref(persistent);
        // The frame is given as the main one with the view's address because the scripts are
        // injected in the top frame only.
        auto q = std::make_shared<QueryImpl>(queryId, requestText, self->Url(), true, keep,
                                             [r](bool ok, int code, const std::string& answer) {
                                                 // QueryImpl calls this exactly once, if need be from
                                                 // its destructor with failure -1, so r is filled
                                                 // once and freed once. That also covers a view
                                                 // without a handler.
                                                 r->ok = ok;
                                                 r->code = code;
                                                 r->text = answer;
                                                 // The answer may be given on another thread, while
                                                 // script values belong to the display's. The call
                                                 // runs Answer at once when it is already there and
                                                 // queues it otherwise.
                                                 g_main_context_invoke(nullptr, &Answer, r);
                                             });
        if (Handler* h = self->H()) h->OnQuery(*self, std::move(q));
        return TRUE;
    }
    // The page's stub has by now forgotten the callbacks of this id, so an answer that still comes
    // is ignored there.
    static void OnCancelMessage(WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer p) {
        if (Handler* h = Self(p)->H()) h->OnQueryCanceled(*Self(p), static_cast<int64_t>(jsc_value_to_double(ValueOf(r))));
    }

    // Asks the handler where to save, once the response's address, type and length are known.
    static gboolean OnDecideDestination(WebKitDownload* d, gchar* suggested, gpointer p) {
        auto* item = static_cast<Item*>(p);
        WebKitURIResponse* response = webkit_download_get_response(d);
        if (response) {
            item->info.url = Text(webkit_uri_response_get_uri(response));
            item->info.mimeType = Text(webkit_uri_response_get_mime_type(response));
            const guint64 length = webkit_uri_response_get_content_length(response);
            // WebKit gives 0 for an unknown length, which Download expresses as -1.
            item->info.total = length ? static_cast<int64_t>(length) : -1;
        }
        item->info.suggestedName = Text(suggested);
        Handler* h = item->view->H();
        const std::wstring path = h ? h->OnDownloadStarted(*item->view, item->info) : L"";
        // No handler or an empty path means the download is not wanted. Cancelling still brings
        // "failed" and "finished", which free the item; as the destination stays empty, the
        // handler is told nothing more.
        if (path.empty()) {
            webkit_download_cancel(d);
            return TRUE;
        }
        item->info.destination = path;
        // WebKit takes the destination as a URI and not as a path, so "a b.pdf" has to become
        // "a%20b.pdf".
        gchar* uri = g_filename_to_uri(vemo::text::WideToUtf8(path).c_str(), nullptr, nullptr);
        if (uri) webkit_download_set_destination(d, uri);
        g_free(uri);
        return TRUE;
    }
    static void OnReceivedData(WebKitDownload* d, guint64, gpointer p) {
        auto* item = static_cast<Item*>(p);
        // The signal's own number is the size of the latest piece; the running total comes from
        // the download.
        item->info.received = static_cast<int64_t>(webkit_download_get_received_data_length(d));
        if (Handler* h = item->view->H()) h->OnDownloadProgress(*item->view, item->info);
    }
    static void OnDownloadFailed(WebKitDownload*, GError*, gpointer p) {
        auto* item = static_cast<Item*>(p);
        item->failed = true;
        // An empty destination means that the handler declined the download or was not yet asked,
        // so it is not told of an end to something it did not accept.
        if (Handler* h = item->view->H(); h && !item->info.destination.empty())
            h->OnDownloadFinished(*item->view, item->info, false);
    }
    static void OnDownloadFinished(WebKitDownload* d, gpointer p) {
        auto* item = static_cast<Item*>(p);
        WebKitView* view = item->view;
        // After a failure the handler has had its call already, so each accepted download is
        // reported as finished once.
        if (!item->failed)
            if (Handler* h = view->H()) h->OnDownloadFinished(*view, item->info, true);
        // Disconnected before the item is deleted, because the download object can outlive it and
        // still hold its address as user data.
        g_signal_handlers_disconnect_by_data(d, item);
        view->m_downloads.erase(std::remove(view->m_downloads.begin(), view->m_downloads.end(), item),
                                view->m_downloads.end());
        delete item;
    }

    GtkWidget* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    bool m_editable = false;
    std::wstring m_selectionHtml, m_selectionText;
    // The address of a load that OnBeforeNavigate has already passed; set where a load is started
    // and used up by OnPolicy. Empty when no such load is due.
    std::string m_rewritten;
    int64_t m_testQueries = 0;
    // Timer ids of the holds not yet given back, oldest first; their number matches the
    // HoldUiScript calls still open for this view.
    std::deque<guint> m_holds;
    std::vector<Item*> m_downloads;
};

// The signal belongs to the context, which several views can share, so the owner is found by its
// widget. A download whose view is gone, or that has none, is cancelled, as there is no handler to
// ask for a destination.
void OnContextDownload(WebKitWebContext*, WebKitDownload* d, gpointer) {
    WebKitWebView* web = webkit_download_get_web_view(d);
    for (WebKitView* v : Live())
        if (v->Widget() == GTK_WIDGET(web)) return v->DownloadStarted(d);
    webkit_download_cancel(d);
}

// Answers a URL of a registered scheme from its provider. When there is no provider or it
// declines, the load fails with a network error that ErrorCode turns into kErrorFailed.
void ServeScheme(WebKitURISchemeRequest* request, gpointer) {
    const std::string url = Text(webkit_uri_scheme_request_get_uri(request));
    SchemeProvider provide = ProviderFor(url);
    std::string bytes, mime;
    if (!provide || !provide(url, bytes, mime)) {
        GError* e = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "not served");
        webkit_uri_scheme_request_finish_error(request, e);
        g_error_free(e);
        return;
    }
    const gsize n = bytes.size();
    // WebKit reads the stream after this function has returned, when `bytes` is gone, so the
    // stream gets a copy of its own and frees it with g_free.
    gpointer copy = g_memdup2(bytes.data(), n);
    GInputStream* in = g_memory_input_stream_new_from_data(copy, static_cast<gssize>(n), g_free);
    webkit_uri_scheme_request_finish(request, in, static_cast<gint64>(n), mime.empty() ? nullptr : mime.c_str());
    g_object_unref(in);
}

// Makes the web context at the first view of a ContextImpl and returns the same one afterwards,
// which is how views come to share cookies and caches. The lock is held throughout, so two callers
// cannot each make one.
WebKitWebContext* ContextFor(ContextImpl& c) {
    std::lock_guard<std::mutex> g(c.lock);
    if (c.web) return WEBKIT_WEB_CONTEXT(c.web);
    WebKitWebsiteDataManager* data;
    if (c.folder.empty()) {
        data = webkit_website_data_manager_new_ephemeral();
    } else {
        const std::string f = vemo::text::WideToUtf8(c.folder);
        data = webkit_website_data_manager_new("base-data-directory", f.c_str(), "base-cache-directory", f.c_str(),
                                               nullptr);
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    if (!c.folder.empty()) {
        // The base folders do not cover cookies: without this call they would stay in memory and
        // be lost at exit.
        const std::string cookies = vemo::text::WideToUtf8(c.folder) + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                                     cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    std::vector<std::string> schemes;
    {
        Engine& e = TheEngine();
        // The names are copied under the engine's lock and registered after it is released. A
        // scheme added after this point does not reach this context, hence the rule to register
        // before the first view.
        std::lock_guard<std::mutex> eg(e.lock);
        for (const auto& [s, f] : e.schemes) schemes.push_back(s);
    }
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const std::string& s : schemes) {
        webkit_web_context_register_uri_scheme(context, s.c_str(), &ServeScheme, nullptr, nullptr);
        // Marked secure, so that https pages may load from the scheme without it counting as mixed
        // content; the next line lets it take part in cross-origin requests.
        webkit_security_manager_register_uri_scheme_as_secure(security, s.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, s.c_str());
    }
    g_signal_connect(context, "download-started", G_CALLBACK(OnContextDownload), nullptr);
    c.web = context;
    // Left for the destructor of ContextImpl, which knows the context as an untyped pointer only.
    c.dropWeb = [](void* w) { g_object_unref(w); };
    return context;
}

}  // namespace

}  // namespace vemo::platform::browser::detail

// The entry the browser facility looks up when it loads this library (WebKitLoad.cpp): the
// view made and started in *made, or null.
extern "C" void vemo_browser_make_webkit_view(const vemo::platform::browser::ViewOptions& options,
                                              std::shared_ptr<vemo::platform::browser::RequestContext> context,
                                              std::shared_ptr<vemo::platform::browser::detail::ViewBase>* made) {
    using vemo::platform::browser::detail::WebKitView;
    made->reset();
    auto view = std::make_shared<WebKitView>(options, std::move(context));
    if (!view->MakeWindow()) return;
    if (!view->Start()) {
        // The handler is detached before closing, so that it gets no OnClosed for a view its owner
        // has not received. Closing by force then destroys the window and drops the references
        // that MakeWindow took.
        view->SetHandler(nullptr);
        view->Close(true);
        return;
    }
    *made = std::move(view);
}
