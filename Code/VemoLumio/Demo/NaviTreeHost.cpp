// vemolumio-navitree: one 260 × 700 window holding the navigation pane with the tree of a
// user, loaded by the pane's refresh worker from the data server through the data middle
// layer and drawn with the main program's skin. The window is the frame the pane reports to.
//
//   vemolumio-navitree [--user NAME] [--snap FILE.png] [--dump] [--expand-all]
//                      [--select KIND:OBJGUID] [--frame-log FILE]
//
// --dump prints one line per node in tree order (depth, kind, count or -1, caption, tab
// separated) and exits 0; --snap writes the window once the tree is loaded and painted and
// exits 0; --select selects the first node of that kind and object GUID as a click does;
// --frame-log appends each item the tree hands to the frame ("2026", kind, unit GUID, object
// GUID, tab separated). Otherwise the window stays until it is closed. Exit 2 with the reason
// on stderr when the data server cannot be reached, 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Demo/DemoSupport.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

constexpr int kWidth = 260, kHeight = 700;
constexpr UINT kFrameShowItem = WM_USER + 1002;  // the frame's "show this item" message

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string g_frameLog;
CWndNaviTreePan* g_pane = nullptr;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_USER_SHOW_ITEM: {
            // The frame's "show this item": logged.
            const auto* d = reinterpret_cast<const SItemData*>(w);
            if (d && !g_frameLog.empty()) {
                std::ofstream out(g_frameLog, std::ios::app);
                out << m << '\t' << d->nType << '\t' << U(d->sVunGuid) << '\t' << U(d->sObjGuid) << '\n';
            }
            return 0;
        }
        case WM_SIZE:
            if (g_pane && g_pane->GetHWND()) MoveWindow(g_pane->GetHWND(), 0, 0, LOWORD(l), HIWORD(l), TRUE);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

void Walk(OwerDrawControl::CCtrlNaviTree& tree, HTREEITEM first, int depth,
          const std::function<void(HTREEITEM, int)>& visit) {
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i)) {
        visit(i, depth);
        Walk(tree, tree.GetChildItem(i), depth + 1, visit);
    }
}

int Usage() {
    std::fputs("usage: vemolumio-navitree [--user NAME] [--snap FILE.png] [--dump] [--expand-all] "
               "[--select KIND:OBJGUID] [--frame-log FILE]\n",
               stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string user = "test", snap, select, frameLog;
    bool dump = false, expandAll = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--select" && more) select = argv[++i];
        else if (a == "--frame-log" && more) frameLog = argv[++i];
        else if (a == "--dump") dump = true;
        else if (a == "--expand-all") expandAll = true;
        else return Usage();
    }
    int selectKind = -1;
    std::wstring selectGuid;
    if (!select.empty()) {
        const size_t colon = select.find(':');
        if (colon == std::string::npos || colon == 0) return Usage();
        selectKind = std::atoi(select.substr(0, colon).c_str());
        selectGuid = W(select.substr(colon + 1));
    }

    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "vemolumio-navitree: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        ISwitchboard::Uninitialize();
        return 2;
    }

    vemo::platform::controls::RegisterStandardControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioNaviTreeHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    g_frameLog = frameLog;
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"导航树", WS_POPUP | WS_CLIPCHILDREN, 40, 40, kWidth, kHeight,
                               nullptr, nullptr, nullptr, nullptr);
    CGlobalRes::Instance().SetMainWnd(top);
    auto pane = std::make_unique<CWndNaviTreePan>(&sb);
    g_pane = pane.get();
    pane->SetUser(W(user));
    pane->Create(top, RECT{0, 0, kWidth, kHeight});
    OwerDrawControl::CCtrlNaviTree& tree = pane->Tree();
    RecordList<SVunInfo> units;
    std::vector<std::wstring> guids;
    if (sb.GetAllVun(units, W(user), -1) == 0)
        for (const auto& u : units)
            if (u) guids.push_back(u->sVunGuid);
    pane->SetVunList(guids);
    pane->InitTree(false);
    // The tree is loaded once every request the pane queued has ended and what it posted is handled.
    MSG pending;
    while (pane->PendingRequests() > 0 && GetMessageW(&pending, nullptr, 0, 0) > 0) {
        TranslateMessage(&pending);
        DispatchMessageW(&pending);
    }
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&pending);
        DispatchMessageW(&pending);
    }
    if (expandAll) Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int) { tree.Expand(i); });

    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    if (selectKind >= 0) {
        HTREEITEM found = nullptr;
        Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int) {
            SItemData* d = tree.GetItemData(i);
            if (!found && d && d->nType == selectKind && d->sObjGuid == CWndNaviTreePan::NormGuid(selectGuid)) found = i;
        });
        if (found) {
            if (HTREEITEM parent = tree.GetParentItem(found)) tree.Expand(parent);
            SendMessageW(tree.GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
        } else {
            std::fprintf(stderr, "vemolumio-navitree: no node %s\n", select.c_str());
        }
    }

    int status = 0;
    if (dump) {
        Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int depth) {
            SItemData* d = tree.GetItemData(i);
            std::wstring text;
            tree.GetItemText(i, text);
            std::printf("%d\t%d\t%d\t%s\n", depth, d ? d->nType : -1, d ? d->nCount : -1, U(text).c_str());
        });
        std::fflush(stdout);
    } else if (!snap.empty()) {
        demohost::PumpAndPaint(top);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
    } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    g_pane = nullptr;
    ISwitchboard::Uninitialize();
    return status;
}
