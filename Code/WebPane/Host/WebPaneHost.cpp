// webpane-host: one top-level window standing for the global-search view, with the retrieval
// browser in it (docs/tools.md describes the flags and the lines it prints).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

namespace browser = vemo::platform::browser;

// Environment mark that tells main it is the process started again with the engine switches
// already on its command line. It prevents a second restart and makes the parser skip the
// arguments that were added.
constexpr char kSwitched[] = "VEMO_WEBPANE_HOST_SWITCHED";

// What the command line asks for. timeoutMs limits each wait on its own, not the whole run, so a
// run with several waits can take several times that long.
struct Options {
    std::string url;
    int width = 1000, height = 700;
    bool noLoad = false;
    std::vector<std::string> switches;
    bool dump = false, reload = false, reloadClosed = false, quit = false;
    std::string waitTitle;
    bool waitTitleSet = false;
    int timeoutMs = 20000;
    std::string script, callbackLog, snap;
};

// Returns 2, which main passes on as the exit status. The other statuses are 0 for success, 1 for
// a snapshot that could not be saved and 4 for a title that did not come in time.
int Usage(const char* why) {
    std::fprintf(stderr, "webpane-host: %s\n", why);
    return 2;
}

void Print(const std::string& line) { vemo::console::ResultLine(line.c_str()); }

std::string Hwnd(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)));
    return buf;
}

// Writes each host callback as one tab-separated line, the method's name first. With an empty file
// name the calls are still accepted but leave no trace.
class RecordingCallback final : public webpane_dll::ICallback {
public:
    explicit RecordingCallback(std::string file) : m_file(std::move(file)) {}
    void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int download, int& result) override {
        std::string titles;
        // A null record adds an empty title, so the number of title columns still matches the
        // count written before them.
        for (const auto& r : records) titles += "\t" + vemo::text::WideToUtf8(r ? r->sTitle : L"");
        Line("OnLiteratureImport\t" + std::to_string(records.size()) + "\t" + std::to_string(download) + titles);
        result = 0;
    }
    void OnLiteratureJumpCategory(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnLiteratureJumpCategory" + Four(a, b, c, d));
    }
    void OnLiteratureJumpFulltext(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnLiteratureJumpFulltext" + Four(a, b, c, d));
    }
    void OnNoteJumpFulltext(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnNoteJumpFulltext" + Four(a, b, c, d));
    }

private:
    static std::string Four(const std::wstring& a, const std::wstring& b, const std::wstring& c, const std::wstring& d) {
        std::string out;
        for (const std::wstring* s : {&a, &b, &c, &d}) out += "\t" + vemo::text::WideToUtf8(*s);
        return out;
    }
    void Line(const std::string& text) {
        // The file is opened for appending and closed again for each line, so a line is written
        // out when the callback returns, and lines of an earlier run stay.
        if (!m_file.empty()) std::ofstream(m_file, std::ios::app) << text << '\n';
    }
    std::string m_file;
};

// Serves the thread's messages until done() or the time is up; false on time-out or quit.
template <class Done>
bool Serve(Done done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // GetMessageW below blocks while the queue is empty. This 10 ms thread timer wakes it, so
    // done() and the deadline are checked again even when nothing else arrives.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = true;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            ok = false;
            break;
        }
        MSG m;
        // Zero means WM_QUIT and a negative value an error; both end the wait as a failure.
        if (GetMessageW(&m, nullptr, 0, 0) <= 0) {
            ok = false;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    KillTimer(nullptr, timer);
    return ok;
}

// The views of the root windows, in creation order.
std::vector<std::shared_ptr<browser::View>> Roots() { return browser::Views(); }

// Finds a view by its root window, which is the parent of the view's own window. The result is
// null once no view has that parent, so callers test it and look it up afresh instead of keeping
// it.
std::shared_ptr<browser::View> ViewOf(HWND root) {
    for (auto& v : Roots())
        if (GetParent(v->Window()) == root) return v;
    return nullptr;
}

// Waits for the end of a load of the view that is under way or about to start.
void WaitLoaded(HWND root, int ms) {
    // Remembers that loading was observed once. Without it, a check made before the load starts
    // would see an idle view and take that for the end.
    bool seen = false;
    Serve([&] {
        auto v = ViewOf(root);
        // A view that has gone cannot finish loading, so the wait ends at once.
        if (!v) return true;
        seen = seen || v->Loading();
        return seen && !v->Loading();
    }, ms);
}

LRESULT CALLBACK TopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        // Each direct child is stretched over the whole client area, whose new width and height
        // arrive in the two halves of lp. This keeps the browser as large as the window.
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            MoveWindow(c, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    if (msg == WM_DESTROY) {
        // Ends the message loop that main runs while the window stays open.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const bool switched = std::getenv(kSwitched) != nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the flag and moves i past it, so a value is not parsed as a
        // flag itself. It gives null when the flag is the last argument.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        // Skips what the restart added. The host's own flags contain no '=', which is how the two
        // kinds are told apart; the original --switch pairs are parsed again but have no further
        // effect.
        if (switched && (a == "-no_load_cef" || (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos))) continue;
        if (a == "--url") {
            const char* v = value("--url");
            if (!v) return Usage("--url needs a URL");
            o.url = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1 ||
                o.width > 8000 || o.height > 8000)
                return Usage("--size needs WxH");
        } else if (a == "--no-load-cef") {
            o.noLoad = true;
        } else if (a == "--switch") {
            const char* v = value("--switch");
            // The name is given without dashes, because the restart puts "--" in front of it.
            if (!v || !*v || *v == '-' || *v == '=') return Usage("--switch needs NAME[=VALUE]");
            o.switches.push_back(v);
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--reload") {
            o.reload = true;
        } else if (a == "--reload-closed") {
            o.reloadClosed = true;
        } else if (a == "--wait-title") {
            const char* v = value("--wait-title");
            if (!v) return Usage("--wait-title needs a prefix");
            o.waitTitle = v;
            o.waitTitleSet = true;
        } else if (a == "--timeout-ms") {
            const char* v = value("--timeout-ms");
            char* end = nullptr;
            o.timeoutMs = v ? static_cast<int>(std::strtol(v, &end, 10)) : -1;
            // The null test must come first, since end is set only when there was text to parse.
            // "12x" fails because end stops at the x, and an empty value fails because it parses
            // as 0.
            if (!v || *end || o.timeoutMs < 1) return Usage("--timeout-ms needs a positive number");
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return Usage("--script needs a script");
            o.script = v;
        } else if (a == "--callback-log") {
            const char* v = value("--callback-log");
            if (!v) return Usage("--callback-log needs a file");
            o.callbackLog = v;
        } else if (a == "--snap") {
            const char* v = value("--snap");
            if (!v) return Usage("--snap needs a file");
            o.snap = v;
        } else if (a == "--quit-after-load") {
            o.quit = true;
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    // The engine reads its switches from the process's command line, as the program has them.
    if (!switched && (o.noLoad || !o.switches.empty())) {
        std::vector<std::string> args(argv, argv + argc);
        if (o.noLoad) args.push_back("-no_load_cef");
        // A switch without a value gets a trailing '=', so "--switch foo" becomes "--foo=". The
        // second run needs that sign to recognise the argument as an added one.
        for (const std::string& s : o.switches) args.push_back("--" + s + (s.find('=') == std::string::npos ? "=" : ""));
        // These pointers refer to the strings in args, which must not change from here on. execv
        // needs the closing null.
        std::vector<char*> raw;
        for (auto& s : args) raw.push_back(s.data());
        raw.push_back(nullptr);
        // Has to be set before execv, because the new program image inherits this environment.
        setenv(kSwitched, "1", 1);
        // Runs the same executable whatever argv[0] or the working folder is. It returns only on
        // failure, so the next line is reached only then.
        execv("/proc/self/exe", raw.data());
        return Usage("the host cannot start itself again");
    }
    // Removed once read, or processes started from here would inherit it and take themselves for
    // restarted ones.
    unsetenv(kSwitched);
    vemo::console::ResultOutput();

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TopProc;
    wc.lpszClassName = L"WebPaneHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassExW(&wc);
    RECT frame{0, 0, o.width, o.height};
    // Enlarges the wanted client size by the borders and caption. Left and top become negative, so
    // the outer size is the difference of the edges.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // At the screen's right: the root windows of new tabs and pop-ups come at the top left.
    const int width = frame.right - frame.left;
    // Never less than 40 from the left: on a screen 1024 wide, a window of 1010 would come out at
    // -26 and is put at 40.
    const int x = std::max(40, GetSystemMetrics(SM_CXSCREEN) - width - 40);
    HWND top = CreateWindowExW(0, L"WebPaneHost", L"webpane-host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, 40, width,
                               frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    // A UI script acts on the page once its first load has ended.
    vemo::platform::window::HoldUiScript();

    auto pane = webpane_dll::IWebPane::Instance();
    Print("init " + std::to_string(pane->CefInit(nullptr, SW_SHOW, nullptr)));
    // The pane gets only a pointer to this local object, so it has to stay alive until
    // DetachCallback below.
    RecordingCallback callback(o.callbackLog);
    pane->SetCallback(&callback);
    HWND page = pane->CreateBrowser(top, RECT{0, 0, o.width, o.height}, o.url);
    Print(page ? "browser " + Hwnd(page) : "browser null");

    int status = 0;
    if (page) WaitLoaded(page, o.timeoutMs);
    // Reached also when no page was created or the load timed out, so a held UI script is not left
    // waiting.
    vemo::platform::window::ReleaseUiScript();
    if (o.dump) {
        for (auto& v : Roots()) {
            HWND root = GetParent(v->Window());
            Print("root " + Hwnd(root) + " url " + v->Url() + " title " + vemo::text::WideToUtf8(v->Title()) + " loading " +
                  (v->Loading() ? "1" : "0") + " page " + (root == page ? "1" : "0"));
        }
    }
    // Runs before the title wait, so the script may set the very title that wait looks for.
    if (!o.script.empty())
        if (auto v = ViewOf(page)) v->RunScript(o.script);
    if (o.reloadClosed && page) {
        SendMessageW(page, WM_CLOSE, 0, 0);
        // The window must be gone before the next call, which passes its old handle to
        // ReloadBrowser on purpose. This case takes precedence when both reload flags are given.
        Serve([&] { return !IsWindow(page); }, o.timeoutMs);
        Print("reload " + std::to_string(pane->ReloadBrowser(page)));
    } else if (o.reload) {
        const int done = pane->ReloadBrowser(nullptr);
        Print("reload " + std::to_string(done));
        // Waits only when a reload was reported, as otherwise no load would begin and the whole
        // time-out would pass.
        if (page && done) WaitLoaded(page, o.timeoutMs);
    }
    if (o.waitTitleSet) {
        std::wstring title;
        const std::wstring want = vemo::text::Utf8ToWide(o.waitTitle);
        // Each check stores the current title outside the lambda, so the matching one can be
        // printed afterwards. The test is for a prefix, and an empty prefix matches at once.
        const bool got = Serve([&] {
            auto v = ViewOf(page);
            title = v ? v->Title() : L"";
            return title.rfind(want, 0) == 0;
        }, o.timeoutMs);
        if (got) {
            Print("title " + vemo::text::WideToUtf8(title));
        } else {
            Print("timeout");
            status = 4;
        }
    }
    if (!o.snap.empty()) {
        MSG m;
        // Handles what is already queued without waiting for more. The limit of 1000 keeps
        // messages that go on arriving from holding up the snapshot.
        for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        // Paints the window and its children before returning, so the saved surface shows their
        // current content.
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        vemo::platform::window::FlushDisplay();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, vemo::text::Utf8ToWide(o.snap))) status = 1;
    }
    // The window stays open for the user only after a successful run with neither a snapshot nor
    // --quit-after-load.
    if (status == 0 && o.snap.empty() && !o.quit) {
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The order matters: browsers close while the callback is still set, the callback is detached
    // before the engine is released, and this reference to the pane is dropped before Free.
    pane->CloseAllBrowsers();
    pane->DetachCallback();
    pane->CefRelease();
    pane.reset();
    webpane_dll::IWebPane::Free();
    // The user may already have closed the window, which ended the loop above.
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}
