// host-gridview-panel: the literature detail panel as the main program hosts it (see docs/test-hosts.md).
// A top-level window (900 x 600 unless --size) whose right half is the panel window handed to
// ILiteraturePropertyManage::Create, its pages placed on the whole panel with Move; with
// --folder the left half holds that folder's literature list (IGridView), as the main window
// shows it beside the panel.
//
//   host-gridview-panel --user NAME [--unit GUID] [--folder GUID] [--literature GUID[,GUID...]]
//                  [--type N]... [--stacked] [--import FOLDER-GUID] [--size WxH]
//                  [--snap FILE.png] [--snap-each PREFIX] [--dump] [--stay]
//
// --literature selects those records (SetLiterature with the first key and the set of all);
// without it nothing is selected. The first --type goes with the selection, each further one
// switches with RefreshType, in order (no --type: type 1); with --snap-each the switches come
// after the window shows, each followed by its paints and the picture PREFIX-N.png (N from 1),
// as a user's clicks on the panel's tabs repaint it. --stacked writes
// MainSetting\UIDetailShowSet "1" before the panel is made (else "0"). --import runs the
// reference import dialog for the unit and that folder (ShowImportDialog) once the window
// shows and prints "import done" when it closed. Then a VEMO_UI_SCRIPT runs.
// --dump prints "visible NAME L,T,R,B" (the page or pane shown, in the panel's client
// coordinates, or "visible none"), "state N" (QueryState's answer), for the fields page one
// "field ROW LABEL VALUE" per row, for the remarks page "split stacked|side L,T,R,B" (its
// bar), one "control ID CLASS L,T,R,B" per visible control of the page (in the top-level
// window's client coordinates), and with the list one "list KEY YEAR" per selected key, once the list's year agrees
// with the data server's (at most 10 s); tab-separated UTF-8. Then the host closes (with --stay, once its window is closed).
// Exit 0, 2 for bad arguments, 3 when the picture cannot be written, 4 when the data server
// cannot be reached.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/LiteraturePropertyManage.h"
#include "Code/GridView/tests/hosts/HostSupport.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/GridView/IGridView.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using gridview_host::Field;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
FILE* Out() { return vemo::console::ResultOutput(); }

constexpr int kYearColumn = 7;
constexpr UINT kRunImport = WM_APP + 7;

int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-panel --user NAME [--unit GUID] [--folder GUID] [--literature GUID[,GUID...]]\n"
                 "                      [--type N]... [--stacked] [--import FOLDER-GUID] [--size WxH]\n"
                 "                      [--snap FILE.png] [--snap-each PREFIX] [--dump] [--stay]\n");
    return 2;
}

// Whether a pane's wait window shows in the panel.
bool WaitShown(HWND panel) {
    bool shown = false;
    EnumChildWindows(
        panel,
        [](HWND w, LPARAM out) {
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (std::wstring(name) == L"PaperKitWaitWnd" && IsWindowVisible(w)) *reinterpret_cast<bool*>(out) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    return shown;
}

bool ToInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || n < -1000000 || n > 1000000) return false;
    v = static_cast<int>(n);
    return true;
}

ILiteraturePropertyManage* g_panel = nullptr;
IGridView* g_list = nullptr;
std::wstring g_importUnit, g_importFolder;
bool g_quitOnClose = false;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kRunImport && g_panel) {
        g_panel->ShowImportDialog(g_importUnit, g_importFolder);
        std::fprintf(Out(), "import\tdone\n");
        return 0;
    }
    if (m == WM_CLOSE) {
        DestroyWindow(h);
        return 0;
    }
    if (m == WM_DESTROY && g_quitOnClose) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

// The program's loop: the list and the panel see each message first.
template <class Done>
void Serve(Done done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (g_list && g_list->PreTranslateMessage(&msg)) continue;
        if (g_panel && g_panel->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The visible controls below the page, depth first: "control ID CLASS L,T,R,B" in the
// top-level window's client coordinates (where a UI script clicks).
void DumpControls(HWND top, HWND parent) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 63);
        std::fprintf(Out(), "control\t%d\t%s\t%d,%d,%d,%d\n", GetDlgCtrlID(c), U(cls).c_str(), static_cast<int>(r.left),
                     static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
        DumpControls(top, c);
    }
}

void Dump(GridView::LiteraturePropertyManageImpl& panel, HWND panelWnd) {
    std::wstring name;
    HWND page = panel.VisiblePage(&name);
    if (page) {
        RECT r{};
        GetWindowRect(page, &r);
        MapWindowPoints(nullptr, panelWnd, reinterpret_cast<POINT*>(&r), 2);
        std::fprintf(Out(), "visible\t%s\t%d,%d,%d,%d\n", U(name).c_str(), static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
    } else {
        std::fprintf(Out(), "visible\tnone\n");
    }
    std::fprintf(Out(), "state\t%d\n", panel.QueryState(0, 0));
    if (page) DumpControls(GetParent(panelWnd), page);
    if (name == L"CRemarkEditDlg") {
        const RECT& b = panel.Remarks().BarRect();
        std::fprintf(Out(), "split\t%s\t%d,%d,%d,%d\n", panel.Remarks().Stacked() ? "stacked" : "side",
                     static_cast<int>(b.left), static_cast<int>(b.top), static_cast<int>(b.right), static_cast<int>(b.bottom));
    }
    if (name == L"CPreviewDlg") {
        auto& view = panel.Preview().View();
        for (int i = 0; i < view.List().GetItemCount(); ++i)
            std::fprintf(Out(), "field\t%d\t%s\t%s\n", i, Field(view.GetCellText(i, 0)).c_str(),
                         Field(view.GetCellText(i, 1)).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    std::string user, unit, folder, importFolder, snap, snapEach;
    std::vector<std::string> literature;
    std::vector<int> types;
    bool stacked = false, dump = false, stay = false;
    int width = 900, height = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--folder" && more) folder = argv[++i];
        else if (a == "--import" && more) importFolder = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--snap-each" && more) snapEach = argv[++i];
        else if (a == "--literature" && more) {
            std::istringstream in(argv[++i]);
            for (std::string g; std::getline(in, g, ',');)
                if (!g.empty()) literature.push_back(g);
            if (literature.empty()) return Usage();
        } else if (a == "--type" && more) {
            int t = 0;
            if (!ToInt(argv[++i], t)) return Usage();
            types.push_back(t);
        } else if (a == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 200 || height < 100 || width > 4000 ||
                height > 4000)
                return Usage();
        } else if (a == "--stacked") stacked = true;
        else if (a == "--dump") dump = true;
        else if (a == "--stay") stay = true;
        else return Usage();
    }
    if (user.empty()) return Usage();
    if ((!literature.empty() || !folder.empty() || !importFolder.empty()) && unit.empty()) return Usage();

    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", stacked ? L"1" : L"0");
    ISwitchboard::Initialize(-1);
    INetCourier::Initialize();
    auto finish = [](int code) {
        std::fflush(Out());
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
        return code;
    };
    SetSyncroName(W(user));
    ZySysUser::Instance().SetUser(W(user));
    if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
        std::fprintf(stderr, "host-gridview-panel: the data server cannot be reached (%s)\n",
                     U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
        return finish(4);
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"GridViewPanelHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"文献详情", WS_POPUP | WS_CLIPCHILDREN, 40, 40, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.lpfnWndProc = DefWindowProcW;
    pc.lpszClassName = L"GridViewPanelArea";
    pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    RegisterClassExW(&pc);
    const int half = width / 2;
    HWND panelWnd = CreateWindowExW(0, pc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, half, 0,
                                    width - half, height, top, nullptr, nullptr, nullptr);

    std::shared_ptr<IGridView> list;
    if (!folder.empty()) {
        list = IGridView::NewObj();
        HWND listWnd = list ? list->Create(top, L"LiteratureList") : nullptr;
        if (listWnd) {
            MoveWindow(listWnd, 0, 0, half, height, FALSE);
            ShowWindow(listWnd, SW_SHOW);
            list->SetLiteratureList(W(unit), W(folder));
            g_list = list.get();
        }
    }

    std::shared_ptr<ILiteraturePropertyManage> manager = ILiteraturePropertyManage::NewObj();
    auto& panel = static_cast<GridView::LiteraturePropertyManageImpl&>(*manager);
    g_panel = manager.get();
    manager->Create(panelWnd);
    const RECT area{0, 0, width - half, height};
    manager->Move(&area);
    std::set<std::wstring> keys;
    for (const auto& k : literature) keys.insert(W(k));
    const int first = types.empty() ? 1 : types[0];
    if (!literature.empty()) manager->SetLiterature(W(unit), first, W(literature[0]), keys);
    else if (!types.empty()) manager->SetLiterature(W(unit), first, L"", keys);
    if (snapEach.empty())
        for (size_t i = 1; i < types.size(); ++i) manager->RefreshType(types[i]);
    if (!importFolder.empty()) {
        g_importUnit = W(unit);
        g_importFolder = W(importFolder);
        PostMessageW(top, kRunImport, 0, 0);
    }

    int status = 0;
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    for (size_t i = 1; !snapEach.empty() && i < types.size(); ++i) {
        gridview_host::Pump();
        manager->RefreshType(types[i]);
        // A page that asks the web service for its content shows its wait window until the
        // answer came (at most 10 s).
        const DWORD deadline = GetTickCount() + 10000;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
        Serve([&] {
            gridview_host::Pump();
            return !WaitShown(panelWnd) || static_cast<int>(deadline - GetTickCount()) <= 0;
        });
        KillTimer(nullptr, timer);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snapEach + "-" + std::to_string(i) + ".png"))) status = 3;
    }
    if (std::getenv("VEMO_UI_SCRIPT")) {
        bool ended = false;
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            PostMessageW(top, WM_NULL, 0, 0);
        });
        Serve([&] { return ended || !IsWindow(top); });
    }
    gridview_host::Pump();
    if (IsWindow(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!snap.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 3;
    if (dump && IsWindow(top)) {
        Dump(panel, panelWnd);
        if (list)
            for (const auto& k : keys) {
                // The list follows the data server's change notice: its row is read once the
                // notice came, so wait (at most 10 s) until it agrees with the stored year.
                std::shared_ptr<SLiteratureInfo> stored;
                ISwitchboard::Instance().GetLiteratureInfo(stored, W(unit), W(user), k, -1, -1);
                std::wstring year;
                const DWORD deadline = GetTickCount() + 10000;
                const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
                Serve([&] {
                    list->GetCellTextByKey(year, kYearColumn, k);
                    return !stored || year == stored->sYear || static_cast<int>(deadline - GetTickCount()) <= 0;
                });
                KillTimer(nullptr, timer);
                std::fprintf(Out(), "list\t%s\t%s\n", U(k).c_str(), Field(year).c_str());
            }
    }
    std::fflush(Out());
    if (stay && IsWindow(top)) {
        g_quitOnClose = true;
        Serve([&] { return !IsWindow(top); });
    }
    g_panel = nullptr;
    g_list = nullptr;
    manager.reset();
    list.reset();
    if (IsWindow(top)) DestroyWindow(top);
    return finish(status);
}
