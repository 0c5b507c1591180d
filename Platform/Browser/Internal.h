#pragma once
// Inside the browser facility: what the two back ends share (not a public header).

#include <map>
#include <mutex>

#include "Platform/Browser/Browser.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::browser::detail {

// The engine's state: settings and schemes, read by both back ends.
struct Engine {
    std::mutex lock;
    bool running = false;
    bool stopped = false;
    const char* kind = "";
    EngineSettings settings;
    std::map<std::string, SchemeProvider> schemes;  // by lower-case scheme
    std::shared_ptr<RequestContext> shared;
};
Engine& TheEngine();
// The provider of the URL's scheme (empty function when none).
SchemeProvider ProviderFor(const std::string& url);
std::string SchemeOf(const std::string& url);  // lower case, "" when the URL has none

struct ContextImpl final : RequestContext {
    explicit ContextImpl(std::wstring f) : folder(std::move(f)) {}
    ~ContextImpl() override;
    std::wstring Folder() const override { return folder; }
    std::wstring folder;
    std::mutex lock;
    std::shared_ptr<void> share;  // the stand-in's cookie share, made on first use
    void* web = nullptr;    // the web view back end's context
    void (*dropWeb)(void*) = nullptr;
};

// The parts of a view both back ends keep: its child window, handler, state and its place in
// the process's list. The window's procedure calls the virtual hooks.
class ViewBase : public View, public std::enable_shared_from_this<ViewBase> {
public:
    ViewBase(const ViewOptions& options, std::shared_ptr<RequestContext> context);
    ~ViewBase() override;
    // Makes the child window; false when it cannot be made.
    bool MakeWindow();

    HWND Window() const override { return m_window; }
    bool Closed() const override { return m_closed; }
    void SetRect(const RECT& rect) override;
    std::string Url() const override { return m_url; }
    std::wstring Title() const override { return m_title; }
    bool Loading() const override { return m_loading; }
    void SetHandler(Handler* handler) override { m_handler = handler; }
    std::shared_ptr<RequestContext> Context() const override { return m_context; }
    void Close(bool force) override;

    // Window hooks.
    virtual void Paint(HDC) {}
    virtual LRESULT Message(UINT msg, WPARAM wp, LPARAM lp);
    // The back end lets go of its engine objects (the window is still there).
    virtual void Release() {}
    // Close(false): the back end asks the page; it calls Destroy when the view may go.
    virtual void AskToClose() = 0;
    void Destroy();

protected:
    void SetLoading(bool loading);
    void SetTitle(const std::wstring& title);
    void SetAddress(const std::string& url);
    Handler* H() const { return m_closed ? nullptr : m_handler; }

    ViewOptions m_options;
    std::shared_ptr<RequestContext> m_context;
    Handler* m_handler = nullptr;
    HWND m_window = nullptr;
    bool m_closed = false;
    bool m_loading = false;
    std::string m_url;
    std::wstring m_title;
    std::shared_ptr<ViewBase> m_self;  // the process's list holds the view until it closes
};

// One query's answer, once.
class QueryImpl final : public Query {
public:
    using Answer = std::function<void(bool ok, int code, const std::string& text)>;
    QueryImpl(int64_t id, std::string request, std::string frameUrl, bool mainFrame, bool persistent, Answer answer);
    ~QueryImpl() override;
    int64_t Id() const override { return m_id; }
    const std::string& Request() const override { return m_request; }
    const std::string& FrameUrl() const override { return m_frameUrl; }
    bool MainFrame() const override { return m_main; }
    bool Persistent() const override { return m_persistent; }
    void Success(const std::string& response) override { Give(true, 0, response); }
    void Failure(int code, const std::string& message) override { Give(false, code, message); }

private:
    void Give(bool ok, int code, const std::string& text);
    int64_t m_id;
    std::string m_request, m_frameUrl;
    bool m_main, m_persistent;
    Answer m_answer;
    std::mutex m_lock;
};

std::shared_ptr<ViewBase> MakeStandInView(const ViewOptions& options, std::shared_ptr<RequestContext> context);
// Null when the web view cannot be used here (headless, or not built).
std::shared_ptr<ViewBase> MakeWebKitView(const ViewOptions& options, std::shared_ptr<RequestContext> context);
bool WebKitAvailable();

// Private window messages of the view window.
constexpr UINT kViewClose = WM_APP + 0x3A0;  // a close that was asked for, done
constexpr UINT kViewLoaded = WM_APP + 0x3A1;  // the stand-in's fetch has ended (wParam its number)

COLORREF ToColorRef(uint32_t argb);

// The copy command (PageMenu.h): the view's selection onto the clipboard; false without one.
bool CopySelection(View& view);
// The page's context menu of add-on entries at a screen point, the chosen entry run.
void ShowPageMenu(View& view, POINT screen);

}  // namespace vemo::platform::browser::detail
