// host-paneworks-demo: shows one window of a skin the way a host does and prints what reaches the
// host.
//
//   host-paneworks-demo [--skin SKIN] --window ID [--mode modal|popup|showpopup|child]
//                  [--notify callback|window|none] [--keep-open] [--png OUT.png]
//                  [--call ID.Method=ARGS]... [--print ID.Method[=ARG]]...
//                  [--layout-text ID]... [--outwnd ID] [--rtf ID OUT.rtf]...
//
// Without --skin the project's demo skin (resources/PaneWorks/demo/DemoUIDes.xml) is used.
// Events: "event NAME CTRLID WPARAM LPARAM" from the callback (--notify callback, the
// default); "wm_command ID" and "dui_event NAME CTRLID WPARAM LPARAM" at the host's notify
// window (--notify window); nothing with none. A tooltip the window shows prints
// 'tooltip "TEXT" X,Y'. The close box (control 1003) asks the window to close; OnClose agrees
// unless --keep-open. --call runs host calls on controls found with FindCtrl (Show, Enable,
// SetFocus, SetText, SetCheck, SetPos of a scroll bar, VPos of a container's vertical bar, SetRange=MIN,MAX
// and SetPercent of a progress bar, SetItems=LIST (prints "call ID.SetItems BOOL") and SetCurSel
// of a combo box), from
// OnInitWindow; --print prints "print ID.Method VALUE" at the end (GetText, GetCheck,
// IsVisible, IsEnabled, GetState, GetRect, GetGroupChecked=GROUP; GetPos and GetThumb
// ("l,t,r,b track START,END") of a scroll bar, VPos of a container's vertical bar, GetPercent and
// GetRange of a progress bar, GetCurSel of a combo box). --outwnd ID hands control ID a child
// window of the skinned window filled with one colour and prints "outwnd l,t,r,b visible=0|1
// enabled=0|1" each time that window is moved, shown or enabled. The last line is
// "result N" (the modal or popup result; 0 for a child window); the exit status is N & 255.
// showpopup shows the popup at (40, 40) of a host window at (0, 0, 640, 480) that owns it, with a
// second window at (660, 0, 760, 100).
// --layout-text ID prints a rich text control's pieces after the run, one a line:
// 'piece l,t,r,b "TEXT" font=FACE/HEIGHT/WEIGHT link=0|1'. Each ShellExecuteW the run made
// prints 'shell open "FILE"' (recorded, not started, when headless). Rich edits take the calls
// SelectAll, SetLineSpace=F (prints "call ID.SetLineSpace RESULT") and
// HighlightKeyword=KEYWORD,COLORREF,CASE; --rtf writes the last
// document HighlightKeyword streamed into the edit, byte for byte.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/NamedConst.h"
#include "Code/PaneWorks/UIConfig.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

using namespace Oru;

namespace {

const char kUsage[] =
    "usage: host-paneworks-demo [--skin SKIN] --window ID [--mode modal|popup|showpopup|child]\n"
    "       [--notify callback|window|none] [--keep-open] [--png OUT.png] [--call ID.Method=ARGS]...\n"
    "       [--print ID.Method[=ARG]]... [--layout-text ID]... [--outwnd ID] [--rtf ID OUT.rtf]...\n";

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::string EventName(EVENTTYPE e) {
    for (const auto& [name, value] : CNamedConstTable::Instance().Values())
        if (value == static_cast<int>(e) && name.rfind(L"UIEVENT_", 0) == 0) return U(name);
    return std::to_string(static_cast<int>(e));
}

struct SCall {
    int id = 0;
    std::string method;
    std::vector<std::string> args;
};

bool ReadCall(const std::string& text, SCall& call) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) return false;
    char* end = nullptr;
    call.id = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (end != text.c_str() + dot) return false;
    std::string rest = text.substr(dot + 1);
    const size_t eq = rest.find('=');
    call.method = rest.substr(0, eq);
    if (eq != std::string::npos) {
        std::string a = rest.substr(eq + 1);
        for (size_t p = 0;;) {
            const size_t c = a.find(',', p);
            call.args.push_back(a.substr(p, c == std::string::npos ? std::string::npos : c - p));
            if (c == std::string::npos) break;
            p = c + 1;
        }
    }
    return !call.method.empty();
}

// The arguments as given (commas put back).
std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
    return s;
}

int Arg(const SCall& c, size_t i, int fallback = 0) { return i < c.args.size() ? std::atoi(c.args[i].c_str()) : fallback; }

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A scroll bar itself, or with the method VPos the vertical bar of a container.
std::shared_ptr<CCtrlScrollbar> BarOf(const std::shared_ptr<ICtrlUnit>& ctrl, const std::string& method) {
    if (method == "VPos") {
        auto box = std::dynamic_pointer_cast<CCtrlContainer>(ctrl);
        return box ? box->VerticalBar() : nullptr;
    }
    return std::dynamic_pointer_cast<CCtrlScrollbar>(ctrl);
}

// The hosted child window of --outwnd: one solid colour; prints where it is on each change.
LRESULT CALLBACK OutWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_WINDOWPOSCHANGED || msg == WM_ENABLE || msg == WM_SHOWWINDOW) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
        const bool visible = msg == WM_SHOWWINDOW ? wParam != 0 : IsWindowVisible(hwnd) != 0;
        const bool enabled = msg == WM_ENABLE ? wParam != 0 : IsWindowEnabled(hwnd) != 0;
        std::printf("outwnd %s visible=%d enabled=%d\n", Rect(r).c_str(), visible ? 1 : 0, enabled ? 1 : 0);
        std::fflush(stdout);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeOutWnd(HWND parent) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = OutWndProc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 96, 192));
        wc.lpszClassName = L"PaneWorksDemoOutWnd";
        RegisterClassExW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"PaneWorksDemoOutWnd", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                           nullptr, nullptr);
}

struct SDemo : IUINotifyEventCallback {
    int outWndId = -1;
    bool printEvents = true;
    // The callback is there only until the window is created (--notify window or none).
    bool detachAtInit = false;
    bool keepOpen = false;
    std::string png;
    bool saved = false;
    std::vector<SCall> calls;
    std::shared_ptr<IUIWindow> window;

    std::shared_ptr<ICtrlUnit> Find(int id) {
        std::shared_ptr<ICtrlUnit> c;
        if (window) window->FindCtrl(c, id);
        return c;
    }

    void RunCalls() {
        for (const SCall& c : calls) {
            auto ctrl = Find(c.id);
            if (!ctrl) {
                std::printf("call %d.%s no control\n", c.id, c.method.c_str());
                continue;
            }
            auto item = std::dynamic_pointer_cast<ICtrlCheckItem>(ctrl);
            auto bar = BarOf(ctrl, c.method);
            auto progress = std::dynamic_pointer_cast<ICtrlProcessBar>(ctrl);
            auto combo = std::dynamic_pointer_cast<ICtrlComBox>(ctrl);
            if (c.method == "Show")
                ctrl->Show(Arg(c, 0), Arg(c, 1, 1), Arg(c, 2, 1));
            else if (c.method == "Enable")
                ctrl->Enable(Arg(c, 0));
            else if (c.method == "SetFocus")
                ctrl->SetFocus();
            else if (c.method == "SetText")
                ctrl->SetText(W(c.args.empty() ? std::string() : c.args[0]).c_str());
            else if (c.method == "SetCheck" && item)
                item->SetCheck(Arg(c, 0));
            else if ((c.method == "SetPos" || c.method == "VPos") && bar)
                bar->SetPos(Arg(c, 0));
            else if (c.method == "SetRange" && progress)
                progress->SetRange(Arg(c, 0), Arg(c, 1));
            else if (c.method == "SetPercent" && progress)
                progress->SetPercent(Arg(c, 0));
            else if (c.method == "SetItems" && combo)
                std::printf("call %d.SetItems %d\n", c.id, combo->SetItems(W(Joined(c.args)).c_str()));
            else if (c.method == "SetCurSel" && combo)
                combo->SetCurSel(Arg(c, 0));
            else if (auto edit = std::dynamic_pointer_cast<ICtrlRichEdit>(ctrl); edit && c.method == "SelectAll")
                edit->SelectAll();
            else if (edit && c.method == "SetLineSpace")
                std::printf("call %d.SetLineSpace %d\n", c.id,
                            edit->SetLineSpace(c.args.empty() ? 1.0f : std::strtof(c.args[0].c_str(), nullptr)));
            else if (edit && c.method == "HighlightKeyword")
                edit->HighlightKeyword(W(c.args.empty() ? std::string() : c.args[0]).c_str(),
                                       static_cast<COLORREF>(c.args.size() > 1 ? std::strtoul(c.args[1].c_str(), nullptr, 0) : 0),
                                       Arg(c, 2, 1));
            else
                std::printf("call %d.%s unknown\n", c.id, c.method.c_str());
        }
    }

    std::string Value(const SCall& c) {
        auto ctrl = Find(c.id);
        if (!ctrl) return "none";
        auto item = std::dynamic_pointer_cast<ICtrlCheckItem>(ctrl);
        if (c.method == "GetText") return U(ctrl->GetText());
        if (c.method == "GetCheck" && item) return std::to_string(item->GetCheck());
        if (c.method == "IsVisible") return std::to_string(ctrl->IsVisible());
        if (c.method == "IsEnabled") return std::to_string(ctrl->IsEnabled());
        if (c.method == "GetState") return std::to_string(ctrl->GetState());
        if (c.method == "GetRect") {
            RECT r{};
            ctrl->GetRect(&r, 0);
            return Rect(r);
        }
        if (auto combo = std::dynamic_pointer_cast<ICtrlComBox>(ctrl))
            if (c.method == "GetCurSel") return std::to_string(combo->GetCurSel());
        if (auto progress = std::dynamic_pointer_cast<ICtrlProcessBar>(ctrl)) {
            int min = 0, max = 0;
            progress->GetRange(&min, &max);
            if (c.method == "GetPercent") return std::to_string(progress->GetPercent());
            if (c.method == "GetRange") return std::to_string(min) + "," + std::to_string(max);
        }
        if (auto bar = BarOf(ctrl, c.method)) {
            if (c.method == "GetPos" || c.method == "VPos") return std::to_string(bar->GetPos());
            if (c.method == "GetThumb") {
                RECT r{};
                if (auto thumb = bar->Part(3)) thumb->GetRect(&r, 0);
                return Rect(r) + " track " + std::to_string(bar->TrackStart()) + "," + std::to_string(bar->TrackEnd());
            }
        }
        if (c.method == "GetGroupChecked") {
            auto box = std::dynamic_pointer_cast<ICtrlContainerEx>(ctrl);
            if (!box) return "unknown";
            std::shared_ptr<ICtrlUnit> checked;
            box->GetGroupChecked(checked, Arg(c, 0));
            return std::to_string(checked ? checked->GetID() : -1);
        }
        return "unknown";
    }

    static void Print(EVENTTYPE e, int id, UINT w, LPARAM l) {
        std::printf("event %s %d %u %ld\n", EventName(e).c_str(), id, w, static_cast<long>(l));
        std::fflush(stdout);
    }

    void CloseBox(EVENTTYPE e, int id) {
        if (e == UIEVENT_COMMAND && id == 1003 && window && window->GetHWND())
            PostMessageW(window->GetHWND(), WM_CLOSE, 0, 0);
    }

    int OnNotifyEvent(EVENTTYPE e, const std::shared_ptr<ICtrlUnit>& c, UINT w, LPARAM l) override {
        if (printEvents) Print(e, c ? c->GetID() : -1, w, l);
        CloseBox(e, c ? c->GetID() : -1);
        return 0;
    }
    BOOL OnClose(int* result) override {
        if (result) *result = 0;
        return keepOpen ? FALSE : TRUE;
    }
    void OnInitWindow(const std::shared_ptr<IUIWindow>&) override;
    void InitWindow() {
        if (outWndId >= 0) {
            auto out = std::dynamic_pointer_cast<ICtrlOutWnd>(Find(outWndId));
            if (out && window) out->SetOutWnd(MakeOutWnd(window->GetHWND()));
            if (!out) std::printf("outwnd %d none\n", outWndId);
            // The next layout pass places it.
            if (window) window->PostRelayout(TRUE);
        }
        RunCalls();
    }
};

SDemo* g_demo = nullptr;
WNDPROC g_skinProc = nullptr;

// The skinned window's procedure while --png waits: the picture is written right after the
// first paint, and the window gets its own procedure back.
LRESULT CALLBACK FirstPaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC proc = g_skinProc;
    const LRESULT r = CallWindowProcW(proc, hwnd, msg, wParam, lParam);
    if (msg == WM_PAINT && g_demo && !g_demo->saved) {
        g_demo->saved = true;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        vemo::platform::window::FlushDisplay();
        vemo::platform::gdi::SaveWindowSurfacePng(hwnd, W(g_demo->png));
    }
    return r;
}

void SDemo::OnInitWindow(const std::shared_ptr<IUIWindow>&) {
    if (!png.empty() && window && window->GetHWND() && !g_skinProc) {
        g_skinProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FirstPaintProc)));
    }
    // Without --notify callback the callback only served this: events go elsewhere.
    if (detachAtInit) {
        if (auto* w = dynamic_cast<ISkinWindow*>(window.get())) w->SetNotifyCallback(nullptr);
        return;
    }
    InitWindow();
}


// The host's notify window.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        std::printf("wm_command %d\n", static_cast<int>(LOWORD(wParam)));
        std::fflush(stdout);
        if (g_demo) g_demo->CloseBox(UIEVENT_COMMAND, static_cast<int>(LOWORD(wParam)));
        return 0;
    }
    if (msg == WM_DUI_EVENT_NOTIFY) {
        const auto* n = reinterpret_cast<const SUIEventNotify*>(wParam);
        if (n) {
            std::printf("dui_event %s %d %u %ld\n", EventName(n->event).c_str(), n->ctrl ? n->ctrl->GetID() : -1,
                        n->wParam, static_cast<long>(n->lParam));
            std::fflush(stdout);
        }
        return 0;
    }
    if (msg == WM_DESTROY && GetPropW(hwnd, L"demo.main")) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND HostWindow(bool visible, const RECT& r, bool main) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = HostProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = L"PaneWorksDemoHost";
        RegisterClassExW(&wc);
        registered = true;
    }
    HWND h = CreateWindowExW(0, L"PaneWorksDemoHost", L"PaneWorks demo host",
                             WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (h && main) SetPropW(h, L"demo.main", reinterpret_cast<HANDLE>(1));
    return h;
}

void PrintTooltip(HWND, const wchar_t* text, POINT pt) {
    if (!text) return;
    std::printf("tooltip \"%s\" %ld,%ld\n", U(text).c_str(), static_cast<long>(pt.x), static_cast<long>(pt.y));
    std::fflush(stdout);
}

// The rich text control's pieces as laid out.
void PrintLayout(SDemo& demo, int id) {
    auto text = std::dynamic_pointer_cast<CCtrlRichText>(demo.Find(id));
    if (!text) {
        std::printf("layout %d none\n", id);
        return;
    }
    for (const auto& p : text->Pieces()) {
        const LOGFONTW& lf = p->fontState.font.GetLogFont();
        std::printf("piece %s \"%s\" font=%s/%ld/%ld link=%d\n", Rect(p->rect).c_str(), U(p->text.c_str()).c_str(),
                    U(lf.lfFaceName).c_str(), static_cast<long>(lf.lfHeight), static_cast<long>(lf.lfWeight),
                    p->link.empty() ? 0 : 1);
    }
}

// The shell calls of this process, from the recorder's log (fields: time, pid, verb, file, ...).
void PrintShellCalls(std::streamoff from) {
    std::ifstream log(vemo::platform::RootDir() + "/shell.log");
    if (!log) return;
    log.seekg(from);
    const std::string pid = std::to_string(getpid());
    for (std::string line; std::getline(log, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() >= 4 && f[1] == pid) std::printf("shell %s \"%s\"\n", f[2].c_str(), f[3].c_str());
    }
}

std::streamoff ShellLogSize() {
    std::ifstream log(vemo::platform::RootDir() + "/shell.log", std::ios::ate);
    return log ? static_cast<std::streamoff>(log.tellg()) : 0;
}

int Finish(int result) {
    std::printf("result %d\n", result);
    std::fflush(stdout);
    return result & 255;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::wstring skin;
    std::string mode = "modal", notify = "callback";
    int windowId = 0;
    bool haveWindow = false;
    SDemo demo;
    std::vector<SCall> prints;
    std::vector<int> layouts;
    std::vector<std::pair<int, std::string>> rtfs;
    const std::streamoff shellFrom = ShellLogSize();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        SCall call;
        if (a == "--skin" && more) {
            skin = W(argv[++i]);
        } else if (a == "--window" && more) {
            char* end = nullptr;
            windowId = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end) break;
            haveWindow = true;
        } else if (a == "--mode" && more) {
            mode = argv[++i];
        } else if (a == "--notify" && more) {
            notify = argv[++i];
        } else if (a == "--keep-open") {
            demo.keepOpen = true;
        } else if (a == "--png" && more) {
            demo.png = argv[++i];
        } else if (a == "--call" && more && ReadCall(argv[++i], call)) {
            demo.calls.push_back(call);
        } else if (a == "--print" && more && ReadCall(argv[++i], call)) {
            prints.push_back(call);
        } else if (a == "--outwnd" && more) {
            demo.outWndId = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (a == "--rtf" && i + 2 < argc) {
            const int id = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
            rtfs.emplace_back(id, argv[++i]);
        } else if (a == "--layout-text" && more) {
            layouts.push_back(static_cast<int>(std::strtol(argv[++i], nullptr, 10)));
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const bool modes = mode == "modal" || mode == "popup" || mode == "showpopup" || mode == "child";
    const bool notifies = notify == "callback" || notify == "window" || notify == "none";
    if (!haveWindow || !modes || !notifies) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (skin.empty()) skin = W(PANEWORKS_DEMO_SKIN);
    g_demo = &demo;
    vemo::platform::controls::SetToolTipObserver(&PrintTooltip);
    demo.printEvents = notify == "callback";

    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(skin.c_str());
    demo.window = factory->CreateUIWindow(windowId, &demo, TRUE);
    if (!demo.window) return Finish(-1);
    HWND notifyHost = nullptr;
    if (notify == "window") {
        notifyHost = HostWindow(false, RECT{0, 0, 10, 10}, false);
        demo.window->SetNotifyWnd(notifyHost);
    }
    // Events go to the notify window only when no callback takes them; with none of callback,
    // handler or notify window a popup's commands end it. The callback leaves once the window
    // is created (OnInitWindow), where --png watches for the first paint.
    demo.detachAtInit = notify != "callback";
    // Without a callback the calls run before the window is shown.
    if (notify != "callback") demo.RunCalls();

    int result = 0;
    const DWORD popupStyle = WS_POPUP | WS_CLIPCHILDREN;
    if (mode == "modal") {
        result = demo.window->DoModal(nullptr, popupStyle, 0, nullptr);
    } else if (mode == "popup") {
        result = demo.window->DoModalPopup(nullptr, popupStyle, 0, nullptr);
    } else if (mode == "showpopup") {
        // The popup's owner, and another window beside it where a click dismisses the popup.
        HWND host = HostWindow(true, RECT{0, 0, 640, 480}, false);
        HWND elsewhere = HostWindow(true, RECT{660, 0, 760, 100}, false);
        SetActiveWindow(host);
        RECT at{40, 40, 0, 0};
        result = demo.window->ShowPopup(host, popupStyle, 0, &at, FALSE);
        DestroyWindow(elsewhere);
        DestroyWindow(host);
    } else {
        HWND host = HostWindow(true, RECT{0, 0, 640, 480}, true);
        demo.window->Create(host, 0, 0, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    PrintShellCalls(shellFrom);
    for (int id : layouts) PrintLayout(demo, id);
    for (const auto& [id, out] : rtfs) {
        auto edit = std::dynamic_pointer_cast<CCtrlRichEdit>(demo.Find(id));
        std::FILE* f = edit ? std::fopen(out.c_str(), "wb") : nullptr;
        if (f) {
            std::fwrite(edit->LastRtf().data(), 1, edit->LastRtf().size(), f);
            std::fclose(f);
        }
    }
    for (const SCall& p : prints) {
        std::string name = std::to_string(p.id) + "." + p.method;
        if (!p.args.empty()) name += "=" + p.args[0];
        std::printf("print %s %s\n", name.c_str(), demo.Value(p).c_str());
    }
    if (notifyHost) DestroyWindow(notifyHost);
    const int code = Finish(result);
    demo.window.reset();
    return code;
}
