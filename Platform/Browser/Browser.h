#pragma once
// The embedded web browser: an engine that shows web pages in child windows of ours.
//
// Contract:
// - One engine per process: StartEngine once (later calls change nothing), StopEngine once at
//   the end (views still open are closed by force first; a stopped engine does not start
//   again). Everything here is called on the thread of the windows (the UI thread, which
//   also serves the display); every Handler call comes on that thread too.
// - Two back ends, chosen with the display of Platform/Window: on the GTK display, WebKitGTK
//   (the web view embedded at the view's child window and following it); headless, or when
//   the web view is not built, a stand-in that runs no script: it fetches the page itself
//   (a scheme provider, file: URLs, http and https), shows its <title> and its text wrapped
//   on the background colour, and records RunScript in the UI trace as "browser-script" with
//   the script's text. EngineKind() names the one in use.
// - A view is a child window of a window of ours ("VemoBrowserView") over a rectangle, with
//   a start URL. It loads on its own: Handler::OnLoadingState, OnTitle and OnAddress tell
//   what it shows; a load never blocks the caller. Only the main frame's URL is known.
// - Closing: Close(true) destroys the view at once; Close(false) asks the page first and
//   destroys it when it may go. Either way Handler::OnClosed comes once, after which the
//   view's window is gone and the view answers nothing more.
// - The query channel (only for views made with it): the page's main frame has
//   window.cefQuery({request, persistent, onSuccess, onFailure}) (answering an id) and
//   window.cefQueryCancel(id), defined by a script of ours at the document's start in the
//   top frame only. Each query reaches Handler::OnQuery with its text, the URL of the main
//   frame's document and whether it came from the main frame, and gets exactly one answer:
//   Success(text) or Failure(code, text); a query dropped unanswered fails with -1 "The
//   query has been canceled". The page's scripts reach nothing else of ours.
// - Load errors carry the facility's own codes: kErrorCancelled (-3) for a load given up
//   (stopped, replaced by another, refused by a policy, turned into a download),
//   kErrorUnknownProtocol (-302) for a scheme nobody handles, kErrorFailed (-2) otherwise,
//   kErrorTimedOut (-7), kErrorConnection (-102) for an address that cannot be reached.
// - A URL longer than kMaxUrlBytes is refused (not loaded, Load answers false).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

namespace vemo::platform::browser {

constexpr size_t kMaxUrlBytes = 2u << 20;

constexpr int kErrorFailed = -2;
constexpr int kErrorCancelled = -3;
constexpr int kErrorTimedOut = -7;
constexpr int kErrorConnection = -102;
constexpr int kErrorUnknownProtocol = -302;
constexpr int kErrorCertificate = -200;

struct EngineSettings {
    // The folder of the shared context's cookies and caches; empty keeps them in memory.
    std::wstring cacheFolder;
    // The colour behind pages (0xAARRGGBB).
    uint32_t background = 0xFFFFFFFFu;
    // The engine's own log (empty: none).
    std::wstring logFile;
};

// Starts the engine; true when it runs (also when it ran already).
bool StartEngine(const EngineSettings& settings);
// Closes every view by force and stops the engine for good.
void StopEngine();
bool EngineRunning();
// "webkit" or "standin" (the back end views are made with); "" before StartEngine.
const char* EngineKind();

// Cookies, caches and storage shared by the views made with it.
class RequestContext {
public:
    virtual ~RequestContext() = default;
    // The folder it keeps its data in (empty: in memory).
    virtual std::wstring Folder() const = 0;
};
// The engine's shared context (its folder is EngineSettings::cacheFolder).
std::shared_ptr<RequestContext> SharedContext();
// A context of its own, kept in `folder` (made when missing; empty: in memory).
std::shared_ptr<RequestContext> NewContext(const std::wstring& folder);

// A URL scheme served by the program: `provide` answers a URL with its bytes and MIME type,
// or false to decline (the load fails with kErrorFailed). It may be called on any thread.
// Register before the first view is made.
using SchemeProvider = std::function<bool(const std::string& url, std::string& bytes, std::string& mimeType)>;
void RegisterScheme(const std::string& scheme, SchemeProvider provide);

// How a page asked for a new window.
enum class Disposition {
    NewForegroundTab = 4,  // Ctrl+Shift+click or Shift+middle click on a link
    NewBackgroundTab = 5,  // Ctrl+click or a middle click on a link
    NewPopup = 6,          // target=_blank, window.open
};

struct CertificateInfo {
    std::string pem;
    std::string subject;
    std::string issuer;
    int64_t validFrom = 0;  // seconds since 1970 (0: unknown)
    int64_t validTo = 0;
    unsigned flags = 0;  // kCert* bits
};
constexpr unsigned kCertUnknownCa = 1, kCertBadIdentity = 2, kCertNotActivated = 4, kCertExpired = 8,
                   kCertRevoked = 16, kCertInsecure = 32, kCertGenericError = 64;

class View;

// One page query; answered once (later answers are ignored).
class Query {
public:
    virtual ~Query() = default;
    virtual int64_t Id() const = 0;
    virtual const std::string& Request() const = 0;
    virtual const std::string& FrameUrl() const = 0;
    virtual bool MainFrame() const = 0;
    virtual bool Persistent() const = 0;
    virtual void Success(const std::string& response) = 0;
    virtual void Failure(int code, const std::string& message) = 0;
};

struct Download {
    int id = 0;  // our own, counted per process from 1
    std::string url;          // the final URL
    std::string originalUrl;  // the URL asked for
    std::string mimeType;
    std::string suggestedName;
    std::wstring destination;  // once decided
    int64_t received = 0;
    int64_t total = -1;  // -1: unknown
};

// What a view tells its owner and asks of it; every call on the UI thread. The defaults are
// the engine's own behaviour (or refusal where the engine would do something risky).
class Handler {
public:
    virtual ~Handler() = default;
    virtual void OnTitle(View&, const std::wstring& /*title*/) {}
    virtual void OnAddress(View&, const std::string& /*url*/) {}
    virtual void OnLoadingState(View&, bool /*loading*/) {}
    // Before a navigation of the main frame: may change the URL (empty: the navigation is
    // refused). False keeps it as it is.
    virtual bool OnBeforeNavigate(View&, std::string& /*url*/) { return false; }
    // A link or script asks for a new window: true when the owner took it (the page gets none).
    virtual bool OnNewWindow(View&, const std::string& /*url*/, Disposition) { return false; }
    // True suppresses the engine's context menu.
    virtual bool OnContextMenu(View&) { return false; }
    // A key before the page sees it: true consumes it. vk is the Windows virtual-key code.
    virtual bool OnKey(View&, int /*vk*/, bool /*down*/, bool /*editableFocused*/) { return false; }
    // A drag entering the view; true refuses it. link: it carries a link (text/uri-list).
    virtual bool OnDragEnter(View&, bool /*link*/) { return false; }
    // A load failed (code as above); the view shows nothing of its own for it.
    virtual void OnLoadError(View&, int /*code*/, const std::string& /*url*/, const std::string& /*text*/) {}
    // A certificate the engine does not trust; the load is never continued.
    virtual void OnCertificateError(View&, const std::string& /*url*/, const CertificateInfo&) {}
    // The page's renderer ended unasked.
    virtual void OnRendererGone(View&) {}
    // A permission ("geolocation", "notifications", "media", ...): true grants it.
    virtual bool OnPermission(View&, const std::string& /*kind*/) { return false; }
    virtual void OnQuery(View&, std::shared_ptr<Query> query) { query->Failure(-1, "The query has been canceled"); }
    virtual void OnQueryCanceled(View&, int64_t /*id*/) {}
    // The page's selection changed (View::HasSelection and the texts tell what it holds now);
    // also after SelectElementContent, once the selection it made is known.
    virtual void OnSelectionChanged(View&) {}
    // A page or script asks to close the view: true lets it.
    virtual bool OnCloseRequested(View&) { return true; }
    virtual void OnClosed(View&) {}
    // Downloads: started (suggestedName set) answers the destination (empty cancels it).
    virtual std::wstring OnDownloadStarted(View&, const Download&) { return L""; }
    virtual void OnDownloadProgress(View&, const Download&) {}
    virtual void OnDownloadFinished(View&, const Download&, bool /*ok*/) {}
};

struct ViewOptions {
    HWND parent = nullptr;
    RECT rect{};
    std::string url;
    std::shared_ptr<RequestContext> context;  // null: the shared one
    bool webSecurity = true;                  // off lets pages make cross-origin requests
    bool queryChannel = false;
    Handler* handler = nullptr;  // not owned; outlives the view or is detached with SetHandler
};

class View {
public:
    // Null when the engine does not run, the parent is no window or the URL is too long.
    static std::shared_ptr<View> Create(const ViewOptions& options);
    virtual ~View() = default;

    virtual HWND Window() const = 0;
    virtual bool Load(const std::string& url) = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    virtual void Close(bool force) = 0;
    virtual bool Closed() const = 0;
    virtual void SetRect(const RECT& rect) = 0;
    virtual void Focus() = 0;
    virtual std::string Url() const = 0;
    virtual std::wstring Title() const = 0;
    virtual bool Loading() const = 0;
    // Runs a script in the main frame; its result is not awaited.
    virtual void RunScript(const std::string& script) = 0;
    // Shows a page of ours in place of `url` (an error page).
    virtual void ShowHtml(const std::string& html, const std::string& url) = 0;
    virtual void SetHandler(Handler* handler) = 0;
    virtual std::shared_ptr<RequestContext> Context() const = 0;
    virtual void StartDownload(const std::string& url) = 0;

    // Tests: a query as if the page's main frame had sent it from its document (or from a
    // document at `frameUrl` when given); `answer` gets (ok, code, text).
    virtual void DeliverQueryForTests(const std::string& request,
                                      std::function<void(bool ok, int code, const std::string& text)> answer,
                                      const std::string& frameUrl = "") = 0;
    // Tests: ends the page's renderer as a crash would.
    virtual void EndRendererForTests() = 0;

    // The page's selection: whether it holds anything, as markup (the selected fragment) and
    // as text. The stand-in keeps a selection model (SelectElementContent); the web view
    // answers from its page's selection. See PageMenu.h for the copy command.
    virtual bool HasSelection() const { return false; }
    virtual std::wstring SelectionHtml() const { return L""; }
    virtual std::wstring SelectionText() const { return L""; }
    // Selects the whole content of the page's first element with that id; a new load clears
    // the selection. The stand-in answers at once (false when the loaded page has no such
    // element); the web view asks its page and answers true, and Handler::OnSelectionChanged
    // tells what was selected (nothing when there is no such element).
    virtual bool SelectElementContent(const std::string& /*id*/) { return false; }
};

// Every view of the process that is not closed, in creation order.
std::vector<std::shared_ptr<View>> Views();

}  // namespace vemo::platform::browser
