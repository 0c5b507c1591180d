// host-vemolumio-viewtab: one top-level window holding one view tab strip (CCtrlViewTab).
//
//   host-vemolumio-viewtab [--style HEX] [--tabs "title[|tooltip][*pinned],..."] [--select N]
//                     [--vertical] [--icons] [--width W] [--height H] [--snap FILE.png]
//                     [--dump-layout] [--notify-log FILE] [--veto CODE]... [--op OPERATION]...
//                     [--state] [--tips FILE]
//
// The tabs are inserted in order (not selected; the first one inserted is selected by the
// strip), then --select N selects tab N with notices and the operations run in order, each
// printing "OPERATION<TAB>result": "delete N" (DeleteItem with select another and notify:
// 1/0), "move A B" (MoveItem with selection following and notify: 1/0), "select N" (SetCurSel
// with notify: the previous selection, -1 for a veto). --icons gives every tab image 0 of a
// 16 x 16 image list, drawn from the skin.
// --notify-log writes one line per notice the parent gets: code, tab index, answer (tab
// separated); the tab index is the one the notice concerns (for -551 and -552 the tab being
// selected), -1 when none. --veto CODE makes the parent answer 1 to that code.
// --dump-layout prints one line per tab (index, shown rectangle as left top right bottom,
// caption; tab separated) and exits; --snap writes the painted window and exits. With
// VEMO_UI_SCRIPT the window takes the script and exits when it ends; otherwise it stays until
// closed. --tips writes one line per tooltip the strip shows (its text). --state prints, before exiting, "selected<TAB>N" and "tabs<TAB>caption,...".
// Exit 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace L = OwerDrawControl::ViewTabLayout;

namespace {

constexpr UINT kStripId = 111;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

struct Host {
    OwerDrawControl::CCtrlViewTab strip;
    std::FILE* log = nullptr;
    std::FILE* tips = nullptr;
    std::set<int> vetoes;
    bool printState = false;
} g_host;

void PrintState();

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (!hdr || hdr->idFrom != kStripId) break;
            const int code = static_cast<int>(hdr->code);
            if (code == static_cast<int>(NM_CUSTOMDRAW)) return 0;
            int tab = -1;
            if (code == -551 || code == -552) tab = reinterpret_cast<const NMCTC2ITEMS*>(l)->iItem2;
            else if (code == -563 || code == -572) tab = reinterpret_cast<const NMCTC2ITEMS*>(l)->iItem1;
            else tab = reinterpret_cast<const NMCTCITEM*>(l)->iItem;
            const LRESULT answer = g_host.vetoes.count(code) ? 1 : 0;
            if (g_host.log) {
                std::fprintf(g_host.log, "%d\t%d\t%ld\n", code, tab, static_cast<long>(answer));
                std::fflush(g_host.log);
            }
            return answer;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_CLOSE:
            PrintState();
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

void TipShown(HWND, const wchar_t* text, POINT) {
    if (!g_host.tips || !text) return;
    std::fprintf(g_host.tips, "%s\n", U(text).c_str());
    std::fflush(g_host.tips);
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-viewtab [--style HEX] [--tabs \"title[|tooltip][*pinned],...\"] [--select N] [--vertical]\n"
    "                        [--icons] [--width W] [--height H] [--snap FILE.png] [--dump-layout]\n"
    "                        [--notify-log FILE] [--veto CODE]... [--op \"delete N|move A B|select N\"]...\n"
    "                        [--state] [--tips FILE]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

struct TabSpec {
    std::wstring title, tip;
    bool pinned = false;
};

std::vector<TabSpec> ParseTabs(const std::string& tabs) {
    std::vector<TabSpec> out;
    size_t start = 0;
    while (!tabs.empty() && start <= tabs.size()) {
        size_t end = tabs.find(',', start);
        if (end == std::string::npos) end = tabs.size();
        std::string one = tabs.substr(start, end - start);
        TabSpec spec;
        if (!one.empty() && one.back() == '*') {
            spec.pinned = true;
            one.pop_back();
        }
        const size_t bar = one.find('|');
        spec.title = W(one.substr(0, bar));
        if (bar != std::string::npos) spec.tip = W(one.substr(bar + 1));
        out.push_back(spec);
        start = end + 1;
    }
    return out;
}

void RunOperation(const std::string& op) {
    auto& s = g_host.strip;
    int a = 0, b = 0;
    std::string result = "?";
    if (std::sscanf(op.c_str(), "delete %d", &a) == 1) result = s.DeleteItem(a, true, true) ? "1" : "0";
    else if (std::sscanf(op.c_str(), "move %d %d", &a, &b) == 2) result = s.MoveItem(a, b, true, true) ? "1" : "0";
    else if (std::sscanf(op.c_str(), "select %d", &a) == 1) result = std::to_string(s.SetCurSel(a, true));
    std::printf("%s\t%s\n", op.c_str(), result.c_str());
}

void PrintState() {
    if (!g_host.printState) return;
    g_host.printState = false;
    auto& s = g_host.strip;
    std::string tabs;
    for (int i = 0; i < s.GetItemCount(); ++i) tabs += (i ? "," : "") + U(s.GetItem(i)->text);
    std::printf("selected\t%d\ntabs\t%s\n", s.GetCurSel(), tabs.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    DWORD style = 0x4435;
    std::string tabs = "功能导航*,检索*,Reading", snap, logPath, tipsPath;
    std::vector<std::string> ops;
    int select = -1, width = 600, height = 30;
    bool vertical = false, dump = false, icons = false, state = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--style" && more) style = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 16)) & 0xFFFF;
        else if (a == "--tabs" && more) tabs = argv[++i];
        else if (a == "--select" && more) select = std::atoi(argv[++i]);
        else if (a == "--width" && more) width = std::atoi(argv[++i]);
        else if (a == "--height" && more) height = std::atoi(argv[++i]);
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--notify-log" && more) logPath = argv[++i];
        else if (a == "--tips" && more) tipsPath = argv[++i];
        else if (a == "--veto" && more) g_host.vetoes.insert(std::atoi(argv[++i]));
        else if (a == "--op" && more) ops.push_back(argv[++i]);
        else if (a == "--vertical") vertical = true;
        else if (a == "--icons") icons = true;
        else if (a == "--dump-layout") dump = true;
        else if (a == "--state") state = true;
        else return Usage();
    }
    if (width <= 0 || height <= 0) return Usage();
    g_host.printState = state;
    if (vertical) style |= L::kStyleVertical;
    if (!logPath.empty() && !(g_host.log = std::fopen(logPath.c_str(), "w"))) {
        std::fprintf(stderr, "cannot write %s\n", logPath.c_str());
        return 1;
    }

    if (!tipsPath.empty()) {
        if (!(g_host.tips = std::fopen(tipsPath.c_str(), "w"))) {
            std::fprintf(stderr, "cannot write %s\n", tipsPath.c_str());
            return 1;
        }
        vemo::platform::controls::SetToolTipObserver(TipShown);
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioViewTabHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"CCtrlViewTab", WS_POPUP, 40, 40, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    auto& strip = g_host.strip;
    strip.Create(top, RECT{0, 0, width, height}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | style,
                 kStripId);
    HIMAGELIST images = icons ? ImageList_Create(16, 16, ILC_COLOR32, 1, 1) : nullptr;
    if (images) strip.SetImageList(images);
    for (const TabSpec& t : ParseTabs(tabs)) {
        const int at = strip.InsertItem(-1, t.title, icons ? 0 : -1, t.tip, false);
        if (auto* item = strip.GetItem(at)) item->pinned = t.pinned;
    }
    strip.UpdateLayout();
    if (select >= 0) strip.SetCurSel(select, true);
    for (const std::string& op : ops) RunOperation(op);
    std::fflush(stdout);

    int status = 0;
    const char* script = std::getenv("VEMO_UI_SCRIPT");
    if (dump) {
        for (int i = 0; i < strip.GetItemCount(); ++i) {
            const RECT rc = strip.ItemRect(i);
            std::printf("%d\t%ld %ld %ld %ld\t%s\n", i, static_cast<long>(rc.left), static_cast<long>(rc.top),
                        static_cast<long>(rc.right), static_cast<long>(rc.bottom), U(strip.GetItem(i)->text).c_str());
        }
    } else {
        if (script && *script) vemo::platform::window::SetUiScriptEndHandler([top](bool) { PostMessageW(top, WM_CLOSE, 0, 0); });
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
        SetFocus(strip.m_hWnd);  // the strip takes the keys, as in a parent that gives it the focus
        if (!snap.empty() && !(script && *script)) {
            demohost::PumpAndPaint(top);
            if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
        } else {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    PrintState();
    std::fflush(stdout);
    if (IsWindow(top)) DestroyWindow(top);
    if (images) ImageList_Destroy(images);
    if (g_host.log) std::fclose(g_host.log);
    if (g_host.tips) std::fclose(g_host.tips);
    return status;
}
