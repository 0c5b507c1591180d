// host-vemolumio-navitree: one 260 × 700 window holding the navigation pane with the tree of a
// user, loaded by the pane's refresh worker from the data server through the data middle
// layer and drawn with the main program's skin. The window stands in for the main frame and
// the workspace the pane reports to.
//
//   host-vemolumio-navitree [--user NAME] [--snap FILE.png] [--dump] [--expand-all]
//                      [--select KIND:OBJGUID]... [--command ID]... [--dump-menu]
//                      [--wait-notices MS [--until CAPTION]] [--close] [--snap-menu FILE.png]
//                      [--frame-log FILE]
//   host-vemolumio-navitree [--user NAME] --exit-state
//   host-vemolumio-navitree [--user NAME] [--select KIND:OBJGUID]... --import-folder
//                      [--import-pause MS] [--snap-at N FILE.png] [--stop-after N] [--close-after N]
//                      [--no-guid] [--progress]
//
// --import-folder runs the folder import (ImportFolder::Import) for the selected node once the
// other arguments have run, its picker and message boxes answered by VEMO_UI_SCRIPT (which runs first), prints "imported=N" and ends
// the program. --import-pause replaces the import's pause after each file; --snap-at writes the
// progress window to FILE.png once it has shown N records; --stop-after clicks the stop
// control once the window has shown N records, --close-after closes the window then; --no-guid has the target folder come back
// without its GUID; --progress prints each report the window shows ("progress", percent,
// count, tab separated).
//
// Once the tree is loaded (and the node of the stored exit state handed to the frame, which
// has the pane select it), the --select and --command arguments run in the order given:
// --select selects the first node of that kind and object GUID as a click does (an empty
// OBJGUID: the first node of the kind), --command dispatches that command on the selected
// node as the context menu does. With --command arguments a VEMO_UI_SCRIPT runs before them
// (its "answer" lines answer the commands' message boxes); otherwise the arguments run first
// and the script after them.
// Then: --dump-menu prints the context menu of the selected node (as demohost::DumpMenu);
// --wait-notices keeps the window running that long (less when a node captioned --until
// appears) so that data notices arrive; --dump prints one line per node in tree order
// (depth, kind, count or -1, caption, tab separated); --snap writes the window once painted;
// --close closes the window as the user does. Each of them ends the program. Otherwise the
// window stays until it is closed.
//
// Closing the window stores the exit state of the pane's current node as the workspace does.
// --exit-state prints the decoded exit-state XML stored for the user, or "none", and exits.
// --snap-menu writes the first context menu of the pane once it is shown, dismisses it and
// closes the window.
// --frame-log appends each item handed to the frame ("2026", kind, unit GUID, object GUID,
// tab separated) and each command the workspace, the tab set or the main window would carry
// out ("command", id, then the node's kind, unit GUID and object GUID for the pane's commands
// carried out elsewhere); of those, the clipboard's copy, cut and paste (32792, 32976, 32811)
// are carried out here as the workspace does. The host signs in as --user (ZySysUser and the
// remembered name), so that its requests and those of the folder import go out as that user. The unit-folder move that the tab set makes after a unit rename is
// made as it does. Exit 2 with the reason on stderr when the data server cannot be reached,
// 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/NaviTree/ExitState.h"
#include "Code/VemoLumio/NaviTree/ImportFolder.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/NaviTree/VunFolder.h"
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Code/VemoLumio/Views/TreeClipboard.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Console/ResultOutput.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

constexpr int kWidth = 260, kHeight = 700;
constexpr UINT kRunArguments = WM_APP + 1;
constexpr UINT_PTR kWaitTimer = 1;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// The ids the workspace (tab view), the tab set and the main window carry out themselves.
constexpr UINT kWorkspaceCommands[] = {32774, 32776, 32781, 32784, 32789, 32790, 32935, 32936, 32942, 32953};
constexpr UINT kFrameCommands[] = {32782, 32895, 32939, 32940, 32954, 32993, 32994};
constexpr UINT kCloseVunCommand = 34000;

struct SOptions {
    std::string user = "test", snap, frameLog, snapMenu, until;
    bool dump = false, expandAll = false, dumpMenu = false, close = false, exitState = false;
    bool importFolder = false, noGuid = false, progress = false;
    std::string snapAtFile;
    int importPause = -1, stopAfter = 0, closeAfter = 0, snapAt = 0;
    int waitMs = -1;
    std::vector<std::pair<std::string, std::string>> steps;  // ("select", KIND:OBJ) or ("command", ID)
};

SOptions g_options;
CWndNaviTreePan* g_pane = nullptr;
ISwitchboard* g_sb = nullptr;
HWND g_top = nullptr;
WNDPROC g_paneProc = nullptr;
ULONGLONG g_waitUntil = 0;
int g_status = 0;

void Log(const std::string& line) {
    if (g_options.frameLog.empty()) return;
    std::ofstream out(g_options.frameLog, std::ios::app);
    out << line << '\n';
}

void Walk(OwerDrawControl::CCtrlNaviTree& tree, HTREEITEM first, int depth,
          const std::function<void(HTREEITEM, int)>& visit) {
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i)) {
        visit(i, depth);
        Walk(tree, tree.GetChildItem(i), depth + 1, visit);
    }
}

HTREEITEM FindNode(int kind, const std::wstring& obj) {
    OwerDrawControl::CCtrlNaviTree& tree = g_pane->Tree();
    HTREEITEM found = nullptr;
    Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int) {
        SItemData* d = tree.GetItemData(i);
        if (!found && d && d->nType == kind && (obj.empty() || d->sObjGuid == CWndNaviTreePan::NormGuid(obj))) found = i;
    });
    return found;
}

// Until every request the pane queued has ended and what it posted is handled. A WM_QUIT met
// here (the script may close the window meanwhile) is left for the main loop.
void Drain() {
    MSG m;
    while (g_pane->PendingRequests() > 0) {
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(got == 0 ? static_cast<int>(m.wParam) : 1);
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void DumpTree() {
    OwerDrawControl::CCtrlNaviTree& tree = g_pane->Tree();
    Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int depth) {
        SItemData* d = tree.GetItemData(i);
        std::wstring text;
        tree.GetItemText(i, text);
        std::fprintf(vemo::console::ResultOutput(), "%d\t%d\t%d\t%s\n", depth, d ? d->nType : -1, d ? d->nCount : -1, U(text).c_str());
    });
    std::fflush(vemo::console::ResultOutput());
}

bool HasCaption(const std::wstring& caption) {
    OwerDrawControl::CCtrlNaviTree& tree = g_pane->Tree();
    bool found = false;
    Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int) {
        std::wstring text;
        tree.GetItemText(i, text);
        found = found || text == caption;
    });
    return found;
}

// The folder import as the tree pane runs it, watched for the tests.
class HostImport : public ImportFolder {
protected:
    int AddCategory(std::shared_ptr<SLiteratureFolder>& folder) override {
        const int rc = ImportFolder::AddCategory(folder);
        if (g_options.noGuid) folder->sCategoryGuid.clear();
        return rc;
    }
    void OnProgressShown(int percent, int count) override {
        if (g_options.progress) {
            std::fprintf(vemo::console::ResultOutput(), "progress\t%d\t%d\n", percent, count);
            std::fflush(vemo::console::ResultOutput());
        }
        if (g_options.snapAt > 0 && count >= g_options.snapAt && !m_snapped && Window()) {
            m_snapped = true;
            vemo::platform::window::FlushDisplay();
            if (!vemo::platform::gdi::SaveWindowSurfacePng(Window()->GetHWND(), W(g_options.snapAtFile))) g_status = 1;
        }
        if (g_options.closeAfter > 0 && count >= g_options.closeAfter && !m_stopped && Window()) {
            // Closed as the user closes it, while the worker goes on reporting.
            PostMessageW(Window()->GetHWND(), WM_CLOSE, 0, 0);
            m_stopped = true;
        }
        if (g_options.stopAfter <= 0 || count < g_options.stopAfter || m_stopped || !Window()) return;
        // A click on the stop control, as the user makes it.
        std::shared_ptr<Oru::ICtrlUnit> stop;
        Window()->FindCtrl(stop, kStopId);
        RECT rc{};
        if (!stop || !stop->GetRect(&rc, 1)) return;
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        PostMessageW(Window()->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(Window()->GetHWND(), WM_LBUTTONUP, 0, at);
        m_stopped = true;
    }

private:
    bool m_stopped = false, m_snapped = false;
};

void RunImport() {
    std::wstring vun, folder;
    if (SItemData* d = g_pane->Tree().GetItemData(g_pane->Tree().GetSelectedItem())) {
        vun = d->sVunGuid;
        folder = d->sObjGuid;
    }
    if (g_options.importPause >= 0) CGlobalRes::Instance().SetFolderImportPauseForTests(g_options.importPause);
    HostImport import;
    import.Import(vun, folder, g_top);
    std::fprintf(vemo::console::ResultOutput(), "imported=%d\n", import.LastImported());
    std::fflush(vemo::console::ResultOutput());
}

// What ends the run once the arguments have run.
void Finish() {
    if (g_options.importFolder) {
        RunImport();
        DestroyWindow(g_top);
        return;
    }
    if (g_options.dumpMenu) {
        HMENU menu = g_pane->BuildContextMenu(g_pane->Tree().GetSelectedItem());
        if (menu) {
            demohost::DumpMenu(vemo::console::ResultOutput(), menu);
            DestroyMenu(menu);
        }
        std::fflush(vemo::console::ResultOutput());
    }
    if (g_options.dump) {
        DumpTree();
    } else if (!g_options.snap.empty()) {
        demohost::PumpAndPaint(g_top);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(g_top, W(g_options.snap))) g_status = 1;
    } else if (g_options.close) {
        PostMessageW(g_top, WM_CLOSE, 0, 0);
        return;
    } else if (!g_options.dumpMenu) {
        return;  // the window stays
    }
    DestroyWindow(g_top);
}

void RunArguments() {
    for (const auto& [kind, value] : g_options.steps) {
        if (!IsWindow(g_top)) return;  // closed meanwhile
        if (kind == "select") {
            const size_t colon = value.find(':');
            const int k = std::atoi(value.substr(0, colon).c_str());
            HTREEITEM found = FindNode(k, W(value.substr(colon + 1)));
            if (!found) {
                std::fprintf(stderr, "host-vemolumio-navitree: no node %s\n", value.c_str());
                continue;
            }
            OwerDrawControl::CCtrlNaviTree& tree = g_pane->Tree();
            if (HTREEITEM parent = tree.GetParentItem(found)) tree.Expand(parent);
            SendMessageW(tree.GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
        } else {
            g_pane->DispatchMenuCommand(static_cast<UINT>(std::atoi(value.c_str())));
        }
        Drain();
    }
    if (!IsWindow(g_top)) return;
    if (g_options.waitMs >= 0) {
        g_waitUntil = GetTickCount64() + static_cast<ULONGLONG>(g_options.waitMs);
        SetTimer(g_top, kWaitTimer, 20, nullptr);
        return;
    }
    Finish();
}

bool IsOneOf(UINT id, const UINT* ids, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (ids[i] == id) return true;
    return false;
}

void RouteCommand(UINT id) {
    if (IsOneOf(id, kWorkspaceCommands, std::size(kWorkspaceCommands)) ||
        IsOneOf(id, kFrameCommands, std::size(kFrameCommands))) {
        Log("command\t" + std::to_string(id));
        return;
    }
    if (id == kCloseVunCommand) {
        Log("command\t" + std::to_string(id));
        g_pane->CloseVun();
        return;
    }
    LRESULT result = 0;
    if (!g_pane->ProcessCommand(id, result)) Log("command\t" + std::to_string(id) + "\tunhandled");
}

void StoreExitState() {
    HTREEITEM item = nullptr;
    if (SItemData* d = g_pane->GetItemData(item)) WriteExitState(W(g_options.user), *d);
}

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_USER_SHOW_ITEM: {
            // The frame's "show this item": logged, and the pane selects its node.
            auto* d = reinterpret_cast<SItemData*>(w);
            if (d) {
                Log(std::to_string(m) + "\t" + std::to_string(d->nType) + "\t" + U(d->sVunGuid) + "\t" +
                    U(d->sObjGuid));
                if (g_pane) g_pane->SelectItemOf(d);
            }
            return 0;
        }
        case WM_COMMAND:
            if (g_pane) RouteCommand(LOWORD(w));
            return 0;
        case kRunArguments:
            if (g_pane) RunArguments();
            return 0;
        case WM_TIMER:
            if (w == kWaitTimer && g_pane &&
                (GetTickCount64() >= g_waitUntil ||
                 (!g_options.until.empty() && g_pane->PendingRequests() == 0 && HasCaption(W(g_options.until))))) {
                KillTimer(h, kWaitTimer);
                Drain();
                Finish();
            }
            return 0;
        case WM_SIZE:
            if (g_pane && g_pane->GetHWND()) MoveWindow(g_pane->GetHWND(), 0, 0, LOWORD(l), HIWORD(l), TRUE);
            return 0;
        case WM_CLOSE:
            if (g_pane) StoreExitState();
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// The pane's window as the menu's owner: each menu is written as it opens, then dismissed.
LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ENTERIDLE && w == MSGF_MENU && l) {
        vemo::platform::window::FlushDisplay();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(reinterpret_cast<HWND>(l), W(g_options.snapMenu))) g_status = 1;
        PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(g_top, WM_CLOSE, 0, 0);
        return 0;
    }
    return CallWindowProcW(g_paneProc, h, m, w, l);
}

// The tab set's part of a unit rename: the unit's folder goes to the path of its new name.
struct SFolderMover : IZyMoudleNotify {
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        auto* moved = dynamic_cast<SNotifyTreeLiteraData*>(data.get());
        if (type != ENotify_VunRenamed || !moved || !g_sb) return;
        Log("bus\t10\t" + U(moved->sVunGuid));
        MoveVunFolderToName(*g_sb, moved->sVunGuid, W(g_options.user), moved->sObjGuid);
    }
};

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-navitree [--user NAME] [--snap FILE.png] [--dump] [--expand-all]\n"
    "                          [--select KIND:OBJGUID]... [--command ID]... [--dump-menu]\n"
    "                          [--wait-notices MS [--until CAPTION]] [--close] [--snap-menu FILE.png]\n"
    "                          [--frame-log FILE]\n"
    "       host-vemolumio-navitree [--user NAME] [--select KIND:OBJGUID]... --import-folder [--import-pause MS]\n"
    "                          [--snap-at N FILE.png] [--stop-after N] [--close-after N] [--no-guid] [--progress]\n"
    "       host-vemolumio-navitree [--user NAME] --exit-state\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

bool Parse(int argc, char** argv, SOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) o.user = argv[++i];
        else if (a == "--snap" && more) o.snap = argv[++i];
        else if (a == "--frame-log" && more) o.frameLog = argv[++i];
        else if (a == "--snap-menu" && more) o.snapMenu = argv[++i];
        else if (a == "--until" && more) o.until = argv[++i];
        else if (a == "--wait-notices" && more) o.waitMs = std::atoi(argv[++i]);
        else if (a == "--select" && more) {
            const std::string v = argv[++i];
            const size_t colon = v.find(':');
            if (colon == std::string::npos || colon == 0) return false;
            o.steps.emplace_back("select", v);
        } else if (a == "--command" && more) {
            const std::string v = argv[++i];
            if (std::atoi(v.c_str()) <= 0) return false;
            o.steps.emplace_back("command", v);
        } else if (a == "--dump") o.dump = true;
        else if (a == "--dump-menu") o.dumpMenu = true;
        else if (a == "--expand-all") o.expandAll = true;
        else if (a == "--close") o.close = true;
        else if (a == "--exit-state") o.exitState = true;
        else if (a == "--import-folder") o.importFolder = true;
        else if (a == "--no-guid") o.noGuid = true;
        else if (a == "--progress") o.progress = true;
        else if (a == "--import-pause" && more) o.importPause = std::atoi(argv[++i]);
        else if (a == "--stop-after" && more) o.stopAfter = std::atoi(argv[++i]);
        else if (a == "--close-after" && more) o.closeAfter = std::atoi(argv[++i]);
        else if (a == "--snap-at" && i + 2 < argc) {
            o.snapAt = std::atoi(argv[++i]);
            o.snapAtFile = argv[++i];
        }
        else return false;
    }
    return o.waitMs >= -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (!Parse(argc, argv, g_options)) return Usage();
    const std::wstring user = W(g_options.user);
    if (g_options.exitState) {
        const std::wstring xml = DecodeExitStateXml(ReadStoredExitState(user));
        std::fprintf(vemo::console::ResultOutput(), "%s\n", xml.empty() ? "none" : U(xml).c_str());
        return 0;
    }

    // The host stands in for the main program, the kind of client the data server tells about
    // the changes of every other client.
    ISwitchboard::Initialize(1);
    ISwitchboard& sb = ISwitchboard::Instance();
    g_sb = &sb;
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-navitree: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        ISwitchboard::Uninitialize();
        return 2;
    }
    // The user the commands and the folder import act for, as after a login.
    demohost::SignIn(user);

    vemo::platform::controls::RegisterStandardControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioNaviTreeHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    g_top = CreateWindowExW(0, wc.lpszClassName, L"导航树", WS_POPUP | WS_CLIPCHILDREN, 40, 40, kWidth, kHeight,
                            nullptr, nullptr, nullptr, nullptr);
    CGlobalRes::Instance().SetMainWnd(g_top);
    SFolderMover mover;
    IZyMoudle::Instance().AttachNotice(&mover);
    auto pane = std::make_unique<CWndNaviTreePan>(&sb);
    g_pane = pane.get();
    pane->SetUser(user);
    pane->SetCommandHandler([](UINT id, const SItemData& node) -> LRESULT {
        Log("command\t" + std::to_string(id) + "\t" + std::to_string(node.nType) + "\t" + U(node.sVunGuid) + "\t" +
            U(node.sObjGuid));
        // The clipboard commands are carried out as the workspace does for the frame's tree.
        if (id == kTreeCmdCopy || id == kTreeCmdCut || id == kTreeCmdPaste)
            RunTreeClipboardCommand(id, node, g_pane ? g_pane->GetHWND() : nullptr);
        return 0;
    });
    pane->Create(g_top, RECT{0, 0, kWidth, kHeight});
    if (!g_options.snapMenu.empty())
        g_paneProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(pane->GetHWND(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaneProc)));
    OwerDrawControl::CCtrlNaviTree& tree = pane->Tree();
    RecordList<SVunInfo> units;
    std::vector<std::wstring> guids;
    if (sb.GetAllVun(units, user, -1) == 0)
        for (const auto& u : units)
            if (u) guids.push_back(u->sVunGuid);
    pane->SetVunList(guids);
    // The node shown last is reopened once the tree has loaded.
    pane->SetReopensExitState(true);
    pane->InitTree(true);
    Drain();
    if (g_options.expandAll) Walk(tree, tree.GetRootItem(), 0, [&](HTREEITEM i, int) { tree.Expand(i); });

    // With commands to run, a UI script runs first, so that its answers are there for their
    // boxes; otherwise the arguments run first and the script after them.
    const char* script = std::getenv("VEMO_UI_SCRIPT");
    bool commands = false;
    for (const auto& step : g_options.steps) commands = commands || step.first == "command";
    commands = commands || g_options.importFolder;
    const bool scriptFirst = script && *script && commands;
    if (scriptFirst)
        vemo::platform::window::SetUiScriptEndHandler([](bool) { PostMessageW(g_top, kRunArguments, 0, 0); });
    else PostMessageW(g_top, kRunArguments, 0, 0);
    ShowWindow(g_top, SW_SHOW);
    UpdateWindow(g_top);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (IsWindow(g_top)) DestroyWindow(g_top);
    pane.reset();
    g_pane = nullptr;
    IZyMoudle::Instance().DetachNotice(&mover);
    ISwitchboard::Uninitialize();
    return g_status;
}
