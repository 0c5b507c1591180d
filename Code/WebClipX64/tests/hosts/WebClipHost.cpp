// host-webclip --url URL [--select-id ID] [--menu LABEL] [--dump-clipboard] [--snap FILE.png] [--stay]
//              [--child-script FILE]
//
// A browser window that lets its page show context menus, as the browser that loads the
// clipper: a top-level window "host-webclip" with one browser view at URL. Once the page has
// loaded it prints "loaded URL", selects the content of the element ID (--select-id), picks
// the page menu's entry LABEL as a user would (--menu: the view's window has the focus, the
// entry's class is created by its ProgID and called with the page's document object) and
// prints "menu LABEL done 0xHRESULT"; --dump-clipboard then prints "format NAME" for each
// clipboard format (its registered name, or its number) and, when there is one, "html" and
// the "HTML Format" text escaped as the UI trace escapes (one line); --snap writes the window
// and the program ends. Without --menu and --snap, or with --stay, the window stays until it
// is closed (on a display the clipboard it set stays offered to the display's programs).
// --child-script: the programs the entry starts (JotPad) replay FILE as their VEMO_UI_SCRIPT.
// The messages the view's window gets while the entry runs go to VEMO_UI_TRACE as
// "focus-message NAME WPARAM LPARAM" (hexadecimal). A VEMO_UI_SCRIPT starts once the page
// has loaded (and its selection is made). Exit 1 on bad arguments, 2 when the page
// cannot be loaded, 3 when the entry is not registered.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Browser/Browser.h"
#include "Platform/Browser/PageMenu.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace browser = vemo::platform::browser;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

struct Options {
    std::string url, selectId, menu, snap;
    bool dumpClipboard = false;
    bool stay = false;
    std::string childScript;
};
Options g_options;
HWND g_top = nullptr;
WNDPROC g_viewProc = nullptr;
bool g_tracing = false;
int g_status = 0;

std::wstring Hex(unsigned long long v) {
    wchar_t b[32];
    swprintf(b, 32, L"0x%llX", v);
    return b;
}

LRESULT CALLBACK TracingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_tracing) {
        const wchar_t* name = msg == WM_KEYDOWN ? L"WM_KEYDOWN" : msg == WM_KEYUP ? L"WM_KEYUP" : msg == WM_COMMAND ? L"WM_COMMAND" : nullptr;
        if (name)
            vemo::platform::window::TraceUiLine({L"focus-message", name, Hex(static_cast<unsigned long long>(wp)),
                                                 Hex(static_cast<unsigned long long>(lp) & 0xFFFFFFFFull)});
    }
    return CallWindowProcW(g_viewProc, h, msg, wp, lp);
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

void DumpClipboard() {
    if (!OpenClipboard(g_top)) return;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
        wchar_t name[256] = {};
        if (GetClipboardFormatNameW(f, name, 256) > 0) std::printf("format %s\n", WideToUtf8(name).c_str());
        else std::printf("format %u\n", f);
    }
    CloseClipboard();
    std::string html;
    if (vemo::platform::controls::ClipboardBytes(RegisterClipboardFormatW(L"HTML Format"), &html))
        std::printf("html %s\n", Escaped(html.substr(0, html.find('\0'))).c_str());
}

class Host final : public browser::Handler {
public:
    void OnLoadingState(browser::View& view, bool loading) override {
        if (loading || m_loaded) return;
        m_loaded = true;
        std::printf("loaded %s\n", view.Url().c_str());
        std::fflush(stdout);
        if (g_options.selectId.empty()) return Act(view);
        // The menu runs once the page has told what was selected.
        m_waitingSelection = true;
        if (!view.SelectElementContent(g_options.selectId)) {
            std::fprintf(stderr, "host-webclip: no element \"%s\"\n", g_options.selectId.c_str());
            m_waitingSelection = false;
            Act(view);
        }
    }
    void OnSelectionChanged(browser::View& view) override {
        if (!m_waitingSelection) return;
        m_waitingSelection = false;
        Act(view);
    }

    // The entry, the clipboard's dump, the picture; then the window closes.
    void Act(browser::View& view) {
        vemo::platform::window::ReleaseUiScript();  // held from the start: a script acts on the page as selected
        if (!g_options.menu.empty()) {
            const std::wstring label = Utf8ToWide(g_options.menu);
            bool found = false;
            for (const auto& e : browser::MenuExtensions()) {
                if (e.label != label) continue;
                found = true;
                g_viewProc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(view.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TracingProc)));
                g_tracing = true;
                // The programs the entry starts replay this script (this one has begun its own).
                if (!g_options.childScript.empty()) setenv("VEMO_UI_SCRIPT", g_options.childScript.c_str(), 1);
                const HRESULT hr = browser::RunMenuExtension(view, e);
                g_tracing = false;
                std::printf("menu %s done 0x%08X\n", g_options.menu.c_str(), static_cast<unsigned>(hr));
                std::fflush(stdout);
                break;
            }
            if (!found) {
                std::fprintf(stderr, "host-webclip: no menu entry \"%s\"\n", g_options.menu.c_str());
                g_status = 3;
            }
            if (g_options.dumpClipboard) DumpClipboard();
        }
        if (!g_options.snap.empty()) {
            UpdateWindow(g_top);
            if (HWND w = view.Window()) UpdateWindow(w);
            if (!vemo::platform::gdi::SaveWindowSurfacePng(g_top, Utf8ToWide(g_options.snap))) g_status = 1;
        }
        std::fflush(stdout);
        if ((!g_options.menu.empty() || !g_options.snap.empty()) && !g_options.stay) PostMessageW(g_top, WM_CLOSE, 0, 0);
    }
    void OnLoadError(browser::View&, int code, const std::string& url, const std::string& text) override {
        if (code == browser::kErrorCancelled) return;
        std::fprintf(stderr, "host-webclip: %s cannot be loaded (%d %s)\n", url.c_str(), code, text.c_str());
        g_status = 2;
        if (!m_loaded || m_waitingSelection) vemo::platform::window::ReleaseUiScript();
        m_loaded = true;
        m_waitingSelection = false;
        PostMessageW(g_top, WM_CLOSE, 0, 0);
    }

private:
    bool m_loaded = false;
    bool m_waitingSelection = false;
};

Host g_host;
std::shared_ptr<browser::View> g_view;

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            if (g_view) g_view->SetRect(RECT{0, 0, LOWORD(lp), HIWORD(lp)});
            return 0;
        case WM_DESTROY:
            if (g_view) g_view->Close(true);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--url" && more) g_options.url = argv[++i];
        else if (a == "--select-id" && more) g_options.selectId = argv[++i];
        else if (a == "--menu" && more) g_options.menu = argv[++i];
        else if (a == "--snap" && more) g_options.snap = argv[++i];
        else if (a == "--dump-clipboard") g_options.dumpClipboard = true;
        else if (a == "--stay") g_options.stay = true;
        else if (a == "--child-script" && more) g_options.childScript = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: host-webclip --url URL [--select-id ID] [--menu LABEL] [--dump-clipboard] "
                         "[--snap FILE.png] [--stay] [--child-script FILE]\n");
            return 1;
        }
    }
    if (g_options.url.empty()) {
        std::fprintf(stderr, "host-webclip: --url is needed\n");
        return 1;
    }
    if (!browser::StartEngine(browser::EngineSettings{})) return 2;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &FrameProc;
    wc.lpszClassName = L"WebClipHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    g_top = CreateWindowExW(0, L"WebClipHost", L"host-webclip", WS_OVERLAPPEDWINDOW, 40, 40, 640, 420, nullptr,
                            nullptr, nullptr, nullptr);
    if (!g_top) return 2;
    RECT rc{};
    GetClientRect(g_top, &rc);
    browser::ViewOptions options;
    options.parent = g_top;
    options.rect = rc;
    options.url = g_options.url;
    options.handler = &g_host;
    vemo::platform::window::HoldUiScript();
    g_view = browser::View::Create(options);
    if (!g_view) return 2;
    ShowWindow(g_top, SW_SHOW);
    UpdateWindow(g_top);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_view.reset();
    browser::StopEngine();
    return g_status;
}
