// The engine's state, request contexts, the views' child windows and the list of views.
#include <algorithm>
#include <filesystem>

#include "Platform/Browser/Internal.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::browser {
namespace detail {

namespace {

constexpr wchar_t kViewClass[] = L"VemoBrowserView";

// Holds a strong reference to each open view in creation order. It has no lock, so it may be
// touched on the UI thread only.
std::vector<std::shared_ptr<ViewBase>>& List() {
    static std::vector<std::shared_ptr<ViewBase>> list;
    return list;
}

// Binds a window to its view: MakeWindow passes the view as the creation parameter, WM_NCCREATE
// stores it in the window, and later messages are routed to ViewBase::Message. Messages that
// arrive before that get the default handling.
LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(h, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* view = reinterpret_cast<ViewBase*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!view || msg == WM_NCCREATE) return DefWindowProcW(h, msg, wp, lp);
    // The view may already have been freed during WM_DESTROY, so here its pointer is just cleared
    // and not followed.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        return DefWindowProcW(h, msg, wp, lp);
    }
    return view->Message(msg, wp, lp);
}

bool RegisterViewClass() {
    // The static makes registration run once; its outcome, a failure included, is kept for the
    // process.
    static const bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &ViewProc;
        wc.lpszClassName = kViewClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassExW(&wc) != 0;
    }();
    return done;
}

}  // namespace

Engine& TheEngine() {
    static Engine* engine = new Engine;  // views may still go at exit
    return *engine;
}

// Gives the scheme in lower case, so "HTTP:x" yields "http". No colon, a leading colon or a
// character outside letters, digits, "+", "-" and "." yields an empty string.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string s = url.substr(0, colon);
    for (char& c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Returns a copy, so the provider runs after the engine's lock is released and may itself call
// functions that take it.
SchemeProvider ProviderFor(const std::string& url) {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    auto it = e.schemes.find(SchemeOf(url));
    return it == e.schemes.end() ? SchemeProvider() : it->second;
}

// The back end leaves its own deleter in dropWeb, so this code can free the web context without
// knowing its type.
ContextImpl::~ContextImpl() {
    if (web && dropWeb) dropWeb(web);
}

// Drops the alpha and swaps the byte order: 0xFF112233 becomes 0x00332211.
COLORREF ToColorRef(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

ViewBase::ViewBase(const ViewOptions& options, std::shared_ptr<RequestContext> context)
    : m_options(options), m_context(std::move(context)), m_handler(options.handler), m_url(options.url) {}

ViewBase::~ViewBase() = default;

bool ViewBase::MakeWindow() {
    if (!RegisterViewClass()) return false;
    const RECT& r = m_options.rect;
    m_window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, m_options.parent, nullptr, nullptr, this);
    if (!m_window) return false;
    // The view holds itself for as long as its window exists, even when the creator drops its
    // pointer. WM_DESTROY ends this. It needs a view already owned by a shared_ptr.
    m_self = shared_from_this();
    List().push_back(m_self);
    return true;
}

void ViewBase::SetRect(const RECT& r) {
    if (m_window) MoveWindow(m_window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void ViewBase::Close(bool force) {
    if (m_closed || !m_window) return;
    if (force) Destroy();
    else AskToClose();
}

void ViewBase::Destroy() {
    if (m_closed) return;
    if (m_window && IsWindow(m_window)) DestroyWindow(m_window);  // WM_DESTROY ends the view
}

LRESULT ViewBase::Message(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_window, &ps);
            Paint(dc);
            EndPaint(m_window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        // Posted by a back end to close the view later, outside the callback it is in.
        case kViewClose:
            Destroy();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == 15) {  // the copy command
                CopySelection(*this);
                return 0;
            }
            break;
        case WM_DESTROY: {
            if (m_closed) break;
            // Release comes first, while the window still exists, so that the back end can detach
            // from it. The list and m_self then give up their references, and OnClosed still finds
            // m_window set.
            Release();
            m_closed = true;
            m_loading = false;
            auto self = m_self;  // the view lives through its owner's last call
            auto& list = List();
            list.erase(std::remove(list.begin(), list.end(), self), list.end());
            m_self.reset();
            if (m_handler) m_handler->OnClosed(*this);
            m_window = nullptr;
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(m_window, msg, wp, lp);
}

// Like the two setters below, reports changes only, and stores the new value first so that the
// handler reads it back from the view.
void ViewBase::SetLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    if (Handler* h = H()) h->OnLoadingState(*this, loading);
}

void ViewBase::SetTitle(const std::wstring& title) {
    if (title == m_title) return;
    m_title = title;
    if (Handler* h = H()) h->OnTitle(*this, title);
}

void ViewBase::SetAddress(const std::string& url) {
    if (url == m_url) return;
    m_url = url;
    if (Handler* h = H()) h->OnAddress(*this, url);
}

QueryImpl::QueryImpl(int64_t id, std::string request, std::string frameUrl, bool mainFrame, bool persistent,
                     Answer answer)
    : m_id(id),
      m_request(std::move(request)),
      m_frameUrl(std::move(frameUrl)),
      m_main(mainFrame),
      m_persistent(persistent),
      m_answer(std::move(answer)) {}

// A query dropped without an answer fails here; after an earlier answer this does nothing.
QueryImpl::~QueryImpl() { Give(false, -1, "The query has been canceled"); }

// Swapping the callback out under the lock lets just one of several competing answers through. It
// is called after the lock is released, so it may call back into the query.
void QueryImpl::Give(bool ok, int code, const std::string& text) {
    Answer answer;
    {
        std::lock_guard<std::mutex> g(m_lock);
        answer.swap(m_answer);
    }
    if (answer) answer(ok, code, text);
}

}  // namespace detail

using namespace detail;

bool StartEngine(const EngineSettings& settings) {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    // A second start succeeds but ignores its settings.
    if (e.running) return true;
    if (e.stopped) return false;
    e.settings = settings;
    if (!settings.cacheFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(vemo::text::WideToUtf8(settings.cacheFolder), ec);
    }
    e.shared = std::make_shared<ContextImpl>(settings.cacheFolder);
    e.running = true;
    return true;
}

void StopEngine() {
    Engine& e = TheEngine();
    {
        // The lock is held for this test alone: closing views calls their handlers, and one that
        // asks EngineRunning would deadlock on the same mutex.
        std::lock_guard<std::mutex> g(e.lock);
        if (!e.running) return;
    }
    for (auto& v : Views()) v->Close(true);
    std::lock_guard<std::mutex> g(e.lock);
    e.shared.reset();
    e.running = false;
    e.stopped = true;
}

bool EngineRunning() {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    return e.running;
}

const char* EngineKind() {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    if (!e.running) return "";
    return WebKitAvailable() ? "webkit" : "standin";
}

std::shared_ptr<RequestContext> SharedContext() {
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    return e.shared;
}

std::shared_ptr<RequestContext> NewContext(const std::wstring& folder) {
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(vemo::text::WideToUtf8(folder), ec);
    }
    return std::make_shared<ContextImpl>(folder);
}

void RegisterScheme(const std::string& scheme, SchemeProvider provide) {
    std::string s = scheme;
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Engine& e = TheEngine();
    std::lock_guard<std::mutex> g(e.lock);
    e.schemes[s] = std::move(provide);
}

std::shared_ptr<View> View::Create(const ViewOptions& options) {
    if (!EngineRunning() || !options.parent || !IsWindow(options.parent) || options.url.size() > kMaxUrlBytes)
        return nullptr;
    auto context = options.context ? options.context : SharedContext();
    if (!context) return nullptr;
    std::shared_ptr<ViewBase> view = WebKitAvailable() ? MakeWebKitView(options, context) : nullptr;
    if (!view) view = MakeStandInView(options, context);
    return view;
}

// A copy, so a caller can close views while walking it, as StopEngine does, although each close
// takes an entry out of List.
std::vector<std::shared_ptr<View>> Views() {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : List()) out.push_back(v);
    return out;
}

}  // namespace vemo::platform::browser
