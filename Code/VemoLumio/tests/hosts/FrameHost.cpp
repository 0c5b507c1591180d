// host-vemolumio-frame: the main window of a user over the running data server, as the program
// opens it after the login (start mode 0), with the user's units loaded into the tree.
//
//   host-vemolumio-frame [--user NAME] [--frame-set F] [--toolbar-set T] [--size WxH]
//                   [--snap FILE.png] [--dump-layout] [--open-log FILE] [--save-log FILE]
//                   [--close-programs] [--command ID --node UNIT[/FOLDER] [--stay]]
//                   [--progress-snap FILE.png [--progress-hold]]
//                   [--search TEXT] [--converter STATES] [--frame-command ID]...
//                   [--popup TEXT [--popup-trace] [--popup-again TEXT]] [--shadow [--snap FILE.png]]
//                   [--select-kind KIND] [--prop-state] [--dump-toolbar]
//                   [--feedback [--feedback-fill FIELD=VALUE,...] [--feedback-send] [--feedback-timeout MS]]
//                   [--drop-log FILE] [--drop-file PATH... [--drop-on frame|tree] [--drop-keys ctrl|shift]]
//                   [--at X,Y] [--drop-log FILE --node-point UNIT/FOLDER [--list-folder UNIT/FOLDER]]
//
// --frame-set and --toolbar-set write MainSetting\UIFrameSet and UIToolbarSet first; --size
// gives the client area (default 1280x800, else the stored placement decides). --snap writes
// the client area once the tree has loaded and the exit state's node is shown, --dump-layout
// then prints the rectangles of the frame's regions and panes in client coordinates ("NAME
// l,t,r,b"), the tabs ("tab INDEX TEXT", "current INDEX") and the splitters' positions; both
// then close the frame as WM_CLOSE does and exit 0. Otherwise the window stays until closed.
// --open-log appends each file the workspace is asked to open, --save-log each page save or
// note save the notify port asks for ("page UNIT FOLDER TITLE URL" / "note UNIT TITLE URL",
// tab separated) instead of showing the save dialog. Exit 2 when the data server cannot be
// reached, 1 on bad arguments. Closing starts the submission and backup programs only with
// --close-programs.
// --command selects the node of the unit (or of its folder) once the tree has loaded and sends
// the command to the frame as the node's menu does; when it has returned the host prints
// "command ID done", closes the frame and exits 0 (3 when the node is not in the tree); with
// --stay the window stays until closed (a copy then keeps serving the display's clipboard). The
// dialogs it opens are answered by VEMO_UI_SCRIPT. --progress-snap writes the file import's
// progress window once it has drawn its last report (99 per cent); --progress-hold then keeps
// the import waiting with the window shown until it is stopped or the program is ended (for a
// screenshot).
// --search puts the text into the side window's search box once the tree has loaded. Each
// --frame-command then goes to the frame as a menu command (in the order given), its dialogs
// answered by VEMO_UI_SCRIPT; the host prints "frame HWND" (the frame's handle in decimal)
// first and "frame command ID done" after each, then closes the frame and exits 0.
// --popup shows the text as a system message once the tree has loaded, as the frame's pop-up
// request does, and waits until the pop-up has gone; --snap then writes the pop-up once it has
// risen. With --popup-trace the host runs the window layer's clock itself, 20 ms a step, and
// prints "tick N l,t,r,b alpha A" (screen rectangle, layered alpha) after each step of the
// pop-up's timer and "hidden N alpha A gone" with the step that hid it; --popup-again asks for a second text at every
// step while the first is up ("again dropped" once when none came up) and once more after it
// has gone ("again shown" when it came up anew, then traced the same way). The frame then
// closes and the host exits 0.
// --shadow makes the frame's shadow window around it and shows it, prints "frame l,t,r,b" and
// "shadow l,t,r,b" (window rectangles on the screen) and stays until closed; with --snap the
// host writes the shadow window's picture (with its alpha) instead of the frame's, closes the
// frame and exits 0.
// --select-kind selects the first node of that kind in the tree (depth first) once the tree has
// loaded, as a click on it does (exit 3 when there is none). --prop-state then prints the
// detail pane's state: "prop side top|right|left", "prop strip l,t,r,b" and "prop manager
// l,t,r,b" (pane client coordinates), "prop selected N", "prop tab N l,t,r,b CAPTION" for each tab, "prop page l,t,r,b" for each window
// of the property manager shown (pane client coordinates) and
// "prop literature UNIT LITERATURE" ("-" for an empty key); with VEMO_UI_SCRIPT it prints them
// when the script has ended. --dump-toolbar prints the toolbar after its layout (after the
// script, if any): "layout=ID" (the container shown), "tool ID shown|hidden l,t,r,b" per control
// of it (separators have id 0), "more=shown|hidden" with the hidden tools' ids in ascending
// order, "morebutton l,t,r,b" (frame client coordinates, empty when hidden) and, once the more
// button was pressed, "menu" with the ids of the menu it showed. --snap then writes the frame's client area after the selection
// (before the script, if any). Both close the frame and exit 0.
// --feedback opens the feedback form as the frame's command does, once the tree has loaded;
// --feedback-fill puts the values into the page's fields (TBName, TBEmail, TBUnitName,
// TBHandPHone, TBTitle, TBContent), --snap writes the form, --feedback-send presses its send
// element; the host prints "message TEXT" for each message the form showed and "closed=1" when
// the form closed after an accepted send, else "closed=0". Without VEMO_UI_SCRIPT the form is
// then closed and the host exits 0. --feedback-timeout sets the form's reply time-out.
// --drop-log appends a line per drop the frame or its panes ran ("TARGET FORMAT EFFECT": the
// target "frame", "tree" or the window's class; the format "CF_HDROP", "CF_TEXT", a registered
// format's name or "none"; the effect "none", "copy", "move" or "link"). --drop-file drops
// those files on the frame's band (or the tree's middle with --drop-on tree) from outside the
// process once the tree has loaded, with the keys given, prints "drop EFFECT", then closes.
// --at puts the frame's window at that screen point. --node-point shows the folder's node in
// the tree once it has loaded and prints "node X Y" (the middle of its caption on the screen),
// then takes drags from anywhere until one drop has run, prints "dropped", closes the frame
// and exits 0 (3 when the node is not in the tree). --list-folder first shows that folder's
// literature list with all its rows selected and prints "origin X Y" (the frame's client area
// on the screen) and "row X Y" (where a script grabs the first row, in client coordinates).
// --converter registers a stand-in converter component with the states "W,E,P,ADDIN,SPOOLER,
// NOTEEXPRESS" (Demo/ConverterStandIn.h) for the environment check; without it the component
// is missing.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/ConverterStandIn.h"
#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/tests/hosts/ViewsDrag.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/FeedbackDlg.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Console/ResultOutput.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-frame [--user NAME] [--frame-set F] [--toolbar-set T] [--size WxH] [--snap FILE.png]\n"
    "                       [--dump-layout] [--open-log FILE] [--save-log FILE] [--close-programs]\n"
    "                       [--command ID --node UNIT[/FOLDER] [--stay]]\n"
    "                       [--progress-snap FILE.png [--progress-hold]] [--search TEXT]\n"
    "                       [--converter W,E,P,ADDIN,SPOOLER,NOTEEXPRESS] [--frame-command ID]...\n"
    "                       [--popup TEXT [--popup-trace] [--popup-again TEXT]] [--shadow [--snap FILE.png]]\n"
    "                       [--select-kind KIND] [--prop-state] [--dump-toolbar]\n"
    "                       [--feedback [--feedback-fill FIELD=VALUE,...] [--feedback-send] [--feedback-timeout MS]]\n"
    "                       [--drop-log FILE] [--drop-file PATH... [--drop-on frame|tree] [--drop-keys ctrl|shift]]\n"
    "                       [--at X,Y] [--drop-log FILE --node-point UNIT/FOLDER [--list-folder UNIT/FOLDER]]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

void Append(const std::string& file, const std::string& line) {
    if (!file.empty()) std::ofstream(file, std::ios::app) << line << '\n';
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The window's rectangle in its top-level's client coordinates; empty when hidden.
RECT InFrame(HWND frame, HWND child) {
    RECT r{0, 0, 0, 0};
    if (!child || !IsWindowVisible(child)) return r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void DumpLayout(CSimpleFrame& frame) {
    HWND f = frame.m_hWnd;
    RECT client{};
    GetClientRect(f, &client);
    std::fprintf(vemo::console::ResultOutput(), "client %s\n", RectText(client).c_str());
    const struct {
        const char* name;
        int code;
    } regions[] = {{"minimize", 0}, {"maximize", 1}, {"closebtn", 2}, {"loginstate", 3}, {"logo", 4}, {"caption", 5},
                   {"menubar", 6},  {"toolbar", 7},  {"tabarea", 8},  {"band", 9},       {"side", 20}, {"tabheader", 21}};
    for (const auto& r : regions) std::fprintf(vemo::console::ResultOutput(), "region %s %s\n", r.name, RectText(frame.GetLayoutRect(r.code)).c_str());
    CSimpleTab& tabs = frame.Tabs();
    CSimpleTabView& view = tabs.View();
    const struct {
        const char* name;
        HWND wnd;
    } panes[] = {{"menubar", frame.Pane(6)},
                 {"toolbar", frame.Pane(7)},
                 {"side", frame.Pane(20)},
                 {"loginstate", frame.Pane(3)},
                 {"strip", tabs.Strip().m_hWnd},
                 {"outer", view.OuterSplitter().m_hWnd},
                 {"inner", view.InnerSplitter().m_hWnd},
                 {"tree", view.TreePane().GetHWND()},
                 {"host", view.ViewHost().GetHWND()},
                 {"prop", view.PropertyPane().m_hWnd}};
    for (const auto& p : panes) std::fprintf(vemo::console::ResultOutput(), "pane %s %s\n", p.name, RectText(InFrame(f, p.wnd)).c_str());
    std::fprintf(vemo::console::ResultOutput(), "style %08x\n", static_cast<unsigned>(GetWindowLongW(f, GWL_STYLE)));
    for (int i = 0; i < tabs.Strip().GetItemCount(); ++i)
        std::fprintf(vemo::console::ResultOutput(), "tab %d %s\n", i, U(tabs.Strip().GetItem(i)->text).c_str());
    std::fprintf(vemo::console::ResultOutput(), "current %d\n", tabs.Strip().GetCurSel());
    HTREEITEM node = nullptr;
    if (SItemData* d = view.TreePane().GetItemData(node))
        std::fprintf(vemo::console::ResultOutput(), "selected %d %s %s\n", d->nType, U(d->sVunGuid).c_str(), U(d->sObjGuid).c_str());
    std::fflush(vemo::console::ResultOutput());
}

// The window layer's clock while --popup-trace drives it.
std::atomic<ULONGLONG> g_now{0};

void PrintPopup(const CMsgPopWnd& pop) {
    RECT r{};
    GetWindowRect(pop.Window(), &r);
    std::fprintf(vemo::console::ResultOutput(), "tick %d %s alpha %d\n", pop.Ticks(), RectText(r).c_str(),
                 static_cast<int>(pop.Alpha()));
}

void AskPopup(HWND frame, const std::wstring& text) {
    SendMessageW(frame, CSimpleFrame::ShowPopupMessage(), reinterpret_cast<WPARAM>(SysAllocString(text.c_str())), 0);
}

// Steps the clock 20 ms at a time until the pop-up has gone, printing each step of its timer;
// with `again` asks for that text at every step. False when a step showed it anew.
bool TracePopup(CMsgPopWnd& pop, HWND frame, const std::wstring& again) {
    bool dropped = true;
    int last = pop.Ticks();
    const HWND wnd = pop.Window();
    for (int step = 0; pop.Showing() && step < 100000; ++step) {
        g_now += CMsgPopWnd::kTickMs;
        vemo::platform::window::ClockAdvanced();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!pop.Showing()) break;
        if (pop.Ticks() != last) {
            last = pop.Ticks();
            PrintPopup(pop);
            if (!again.empty()) {
                AskPopup(frame, again);
                if (pop.Ticks() != last) dropped = false;
            }
        }
    }
    // The step that hid it is the one after the last printed.
    std::fprintf(vemo::console::ResultOutput(), "hidden %d alpha %d %s\n", last + 1, static_cast<int>(pop.Alpha()),
                 IsWindowVisible(wnd) ? "shown" : "gone");
    std::fflush(vemo::console::ResultOutput());
    return dropped;
}

// The first node of that kind below `from` and its siblings, depth first.
HTREEITEM FirstOfKind(OwerDrawControl::CCtrlNaviTree& tree, HTREEITEM from, int kind) {
    for (HTREEITEM h = from; h; h = tree.GetNextSiblingItem(h)) {
        if (SItemData* d = tree.GetItemData(h); d && d->nType == kind) return h;
        if (HTREEITEM below = FirstOfKind(tree, tree.GetChildItem(h), kind)) return below;
    }
    return nullptr;
}

std::string KeyText(const std::wstring& key) { return key.empty() ? "-" : U(key); }

void PrintPropState(CWndLiteratureProp& prop) {
    FILE* out = vemo::console::ResultOutput();
    static const char* const sides[] = {"top", "right", "left"};
    std::fprintf(out, "prop side %s\n", sides[prop.StripSide()]);
    RECT strip{0, 0, 0, 0};
    if (prop.Strip().m_hWnd) {
        GetWindowRect(prop.Strip().m_hWnd, &strip);
        MapWindowPoints(nullptr, prop.m_hWnd, reinterpret_cast<POINT*>(&strip), 2);
    }
    std::fprintf(out, "prop strip %s\nprop manager %s\n", RectText(strip).c_str(), RectText(prop.ManagerRect()).c_str());
    std::fprintf(out, "prop selected %d\n", prop.CurrentTab());
    for (int i = 0; i < prop.Strip().GetItemCount(); ++i) {
        RECT tab = prop.Strip().ItemRect(i);
        MapWindowPoints(prop.Strip().m_hWnd, prop.m_hWnd, reinterpret_cast<POINT*>(&tab), 2);
        std::fprintf(out, "prop tab %d %s %s\n", i, RectText(tab).c_str(), U(prop.Strip().GetItem(i)->text).c_str());
    }
    for (HWND c = GetWindow(prop.m_hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == prop.Strip().m_hWnd || !IsWindowVisible(c)) continue;
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, prop.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        std::fprintf(out, "prop page %s\n", RectText(r).c_str());
    }
    std::fprintf(out, "prop literature %s %s\n", KeyText(prop.VunGuid()).c_str(), KeyText(prop.LiterGuid()).c_str());
    std::fflush(out);
}

void PrintToolbar(CSimpleFrame& frame) {
    FILE* out = vemo::console::ResultOutput();
    CWndToolbar& bar = frame.Toolbar();
    std::fprintf(out, "layout=%d\n", bar.CurrentLayout());
    for (const auto& t : bar.Tools())
        std::fprintf(out, "tool %d %s %s\n", t.id, t.shown ? "shown" : "hidden", RectText(t.rect).c_str());
    std::string more = bar.MoreShown() ? "more=shown" : "more=hidden";
    for (int id : bar.Overflow()) more += " " + std::to_string(id);
    std::fprintf(out, "%s\nmorebutton %s\n", more.c_str(), RectText(InFrame(frame.m_hWnd, bar.MoreHWND())).c_str());
    if (!bar.LastMenu().empty()) {
        std::string menu = "menu";
        for (int id : bar.LastMenu()) menu += " " + std::to_string(id);
        std::fprintf(out, "%s\n", menu.c_str());
    }
    std::fflush(out);
}

const char* EffectText(DWORD effect) {
    switch (effect) {
        case DROPEFFECT_COPY:
            return "copy";
        case DROPEFFECT_MOVE:
            return "move";
        case DROPEFFECT_LINK:
            return "link";
        default:
            return "none";
    }
}

std::string FormatText(CLIPFORMAT format) {
    if (format == 0) return "none";
    if (format == CF_HDROP) return "CF_HDROP";
    if (format == CF_TEXT) return "CF_TEXT";
    wchar_t name[128] = {};
    return GetClipboardFormatNameW(format, name, 128) > 0 ? U(name) : std::to_string(format);
}

// A message-only window of the user-interface thread that flushes the display when asked.
// Shows the folder's literature list as a click on its node does, selects all its rows and
// prints the frame's client origin and where a script grabs the first row; 3 when the tree has
// no such node or the view no row.
int ShowFolderList(CSimpleFrame& frame, HWND wnd, const std::wstring& node) {
    CSimpleTabView& view = frame.Tabs().View();
    const size_t slash = node.find(L'/');
    HTREEITEM item = view.TreePane().FindItem(node.substr(0, slash), eItemFolder, node.substr(slash + 1));
    if (item) {
        view.TreePane().Tree().SelectItemQuiet(item);
        view.TreePane().OnSelChanged(item);
        demohost::PumpAndPaint(wnd);
    }
    auto* list = item ? dynamic_cast<View::CViewLiteratureList*>(view.ViewHost().CurrentView().get()) : nullptr;
    if (list && list->GridView()) list->GridView()->SelectAll();
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    FILE* out = vemo::console::ResultOutput();
    std::fprintf(out, "origin %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
    if (!list || !demohost::PrintRowPoint(*list, wnd, 0, out)) {
        std::fprintf(stderr, "host-vemolumio-frame: no list of %s\n", U(node).c_str());
        SendMessageW(wnd, WM_CLOSE, 0, 0);
        return 3;
    }
    return 0;
}

// Shows the folder's node, prints its place on the screen and serves until a drop has run
// (0), or 3 when the tree has no such node.
int ServeDropsOnNode(CMessageLoop& loop, CSimpleFrame& frame, HWND wnd, const std::wstring& node,
                     const std::atomic<int>& drops) {
    auto& pane = frame.Tabs().View().TreePane();
    auto& tree = pane.Tree();
    const size_t slash = node.find(L'/');
    HTREEITEM item = pane.FindItem(node.substr(0, slash), eItemFolder, node.substr(slash + 1));
    RECT r{};
    if (!item || !SendMessageW(tree.GetHWND(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) ||
        (demohost::PumpAndPaint(wnd), !tree.GetItemRect(item, &r, true))) {
        std::fprintf(stderr, "host-vemolumio-frame: no node %s\n", U(node).c_str());
        vemo::platform::window::ReleaseUiScript();
        SendMessageW(wnd, WM_CLOSE, 0, 0);
        return 3;
    }
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tree.GetHWND(), &at);
    std::fprintf(vemo::console::ResultOutput(), "node %ld %ld\n", static_cast<long>(at.x), static_cast<long>(at.y));
    std::fflush(vemo::console::ResultOutput());
    vemo::platform::window::ReleaseUiScript();
    demohost::ServeUntil(loop, [&] { return drops.load() > 0; }, 600000);
    std::fprintf(vemo::console::ResultOutput(), "%s\n", drops.load() > 0 ? "dropped" : "no drop");
    std::fflush(vemo::console::ResultOutput());
    SendMessageW(wnd, WM_CLOSE, 0, 0);
    return drops.load() > 0 ? 0 : 1;
}

HWND FlushWindow() {
    static HWND wnd = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg != WM_APP) return DefWindowProcW(h, msg, w, l);
            vemo::platform::window::FlushDisplay();
            return 0;
        };
        wc.lpszClassName = L"VemoFrameHostFlush";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }();
    return wnd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    std::string user = "locallumio", frameSet, toolbarSet, snap, openLog, saveLog, node, progressSnap;
    int width = 0, height = 0, command = 0;
    bool dump = false, closePrograms = false, progressHold = false, searchGiven = false, stay = false;
    std::string search, popup, popupAgain;
    bool popupTrace = false, shadow = false, propState = false, dumpToolbar = false;
    bool feedback = false, feedbackSend = false;
    std::string dropLog, dropOn = "frame", dropKeys;
    std::vector<std::wstring> dropFiles;
    std::string nodePoint, listFolder;
    int atX = 40, atY = 40;
    std::atomic<int> drops{0};
    std::string feedbackFill;
    int selectKind = -1;
    std::vector<UINT> frameCommands;
    converter_standin::SStates converter;
    bool converterGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--frame-set" && more) frameSet = argv[++i];
        else if (a == "--toolbar-set" && more) toolbarSet = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--open-log" && more) openLog = argv[++i];
        else if (a == "--save-log" && more) saveLog = argv[++i];
        else if (a == "--dump-layout") dump = true;
        else if (a == "--close-programs") closePrograms = true;
        else if (a == "--command" && more) command = std::atoi(argv[++i]);
        else if (a == "--node" && more) node = argv[++i];
        else if (a == "--progress-snap" && more) progressSnap = argv[++i];
        else if (a == "--progress-hold") progressHold = true;
        else if (a == "--stay") stay = true;
        else if (a == "--search" && more) search = argv[++i], searchGiven = true;
        else if (a == "--popup" && more) popup = argv[++i];
        else if (a == "--popup-again" && more) popupAgain = argv[++i];
        else if (a == "--popup-trace") popupTrace = true;
        else if (a == "--shadow") shadow = true;
        else if (a == "--prop-state") propState = true;
        else if (a == "--dump-toolbar") dumpToolbar = true;
        else if (a == "--feedback") feedback = true;
        else if (a == "--drop-log" && more) dropLog = argv[++i];
        else if (a == "--drop-file" && more) dropFiles.push_back(W(argv[++i]));
        else if (a == "--drop-on" && more) dropOn = argv[++i];
        else if (a == "--drop-keys" && more) dropKeys = argv[++i];
        else if (a == "--node-point" && more) nodePoint = argv[++i];
        else if (a == "--list-folder" && more) listFolder = argv[++i];
        else if (a == "--at" && more) {
            if (std::sscanf(argv[++i], "%d,%d", &atX, &atY) != 2) return Usage();
        }
        else if (a == "--feedback-send") feedbackSend = true;
        else if (a == "--feedback-fill" && more) feedbackFill = argv[++i];
        else if (a == "--feedback-timeout" && more) FeedbackDlg::SetReplyTimeOut(static_cast<DWORD>(std::atoi(argv[++i])));
        else if (a == "--select-kind" && more) selectKind = std::atoi(argv[++i]);
        else if (a == "--frame-command" && more) frameCommands.push_back(static_cast<UINT>(std::atoi(argv[++i])));
        else if (a == "--converter" && more) {
            if (!converter_standin::Parse(argv[++i], converter)) return Usage();
            converterGiven = true;
        }
        else if (a == "--size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return Usage();
        } else
            return Usage();
    }
    if (width == 0 && (!snap.empty() || dump)) width = 1280, height = 800;
    if ((command != 0) != !node.empty() || (progressHold && progressSnap.empty()) || (stay && command == 0))
        return Usage();
    if ((popupTrace || !popupAgain.empty()) && popup.empty()) return Usage();
    if (shadow && !popup.empty()) return Usage();
    if (dropOn != "frame" && dropOn != "tree") return Usage();
    if (!nodePoint.empty() && (dropLog.empty() || nodePoint.find('/') == std::string::npos)) return Usage();
    if (!listFolder.empty() && (nodePoint.empty() || listFolder.find('/') == std::string::npos)) return Usage();

    // The script's end, when --prop-state waits for it.
    const bool scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    std::atomic<bool> scriptEnded{false};
    if ((propState || dumpToolbar) && scripted) vemo::platform::window::SetUiScriptEndHandler([&](bool) { scriptEnded = true; });
    if (converterGiven) converter_standin::Register(converter);
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    ISwitchboard::Initialize(-1);
    INetCourier::Initialize();
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    demohost::SignIn(W(user));
    if (!frameSet.empty()) RegWriteAppString(L"MainSetting", L"UIFrameSet", W(frameSet).c_str());
    if (!toolbarSet.empty()) RegWriteAppString(L"MainSetting", L"UIToolbarSet", W(toolbarSet).c_str());
    auto finish = [&](int code) {
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
        _Module.RemoveMessageLoop();
        return code;
    };
    if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-frame: the data server cannot be reached (%s)\n",
                     U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
        return finish(2);
    }
    if (!openLog.empty())
        CSimpleTabView::SetFileOpener([openLog](const std::wstring& path) { Append(openLog, U(path)); });
    if (!saveLog.empty())
        CSimpleTabView::SetPageSaver([saveLog](int type, const std::wstring& vun, const std::wstring& folder,
                                               const std::wstring& title, const std::wstring& url) {
            Append(saveLog, type == 1 ? "page\t" + U(vun) + "\t" + U(folder) + "\t" + U(title) + "\t" + U(url)
                                      : "note\t" + U(vun) + "\t" + U(title) + "\t" + U(url));
        });

    if (!progressSnap.empty())
        CProgressDlg::SetProgressObserver([progressSnap, progressHold](HWND window, int code, int percent) {
            if (code != eProgressFileImport || percent != 99 || !window) return false;
            const std::string drawn = progressSnap + ".part";
            vemo::platform::gdi::SaveWindowSurfacePng(window, W(drawn));
            // The file appears once the screen shows the window as drawn (the display is the
            // window's thread's to flush).
            SendMessageW(FlushWindow(), WM_APP, 0, 0);
            std::rename(drawn.c_str(), progressSnap.c_str());
            return progressHold;
        });

    if (!progressSnap.empty()) FlushWindow();
    CSimpleFrame::SetStartClosePrograms(closePrograms);
    int status = 0;
    {
        CSimpleFrame frame;
        if (!dropLog.empty())
            DragDropHelper::SetDropObserver([&frame, &drops, dropLog](HWND target, CLIPFORMAT format, DWORD effect) {
                std::string name = target == frame.m_hWnd ? "frame" : "";
                if (name.empty() && target == frame.Tabs().View().TreePane().Tree().GetHWND()) name = "tree";
                if (name.empty()) {
                    wchar_t cls[64] = {};
                    GetClassNameW(target, cls, 64);
                    name = U(cls);
                }
                Append(dropLog, name + " " + FormatText(format) + " " + EffectText(effect));
                ++drops;
            });
        frame.SetLoginFlags(true, true);
        WINDOWPLACEMENT placement{};
        const bool read = RegReadAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof(placement));
        bool maximize = false;
        RECT rect = FrameRect(read ? &placement : nullptr, &maximize);
        bool removeCaption = false;
        const DWORD style = FrameStyles(RegReadAppString(L"MainSetting", L"UIFrameSet", L"1"), &removeCaption);
        if (width > 0) rect = RECT{atX, atY, atX + width, atY + height};
        HWND wnd = frame.Create(rect, L"Vemo Lumio", style, 0);
        if (!wnd) return finish(1);
        if (removeCaption) SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) & ~WS_CAPTION);
        if (width > 0) {
            // The client area of the asked size.
            RECT window{}, client{};
            GetWindowRect(wnd, &window);
            GetClientRect(wnd, &client);
            SetWindowPos(wnd, nullptr, 0, 0, (window.right - window.left) + width - client.right,
                         (window.bottom - window.top) + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        }
        frame.SetStartMode(kStartModeNormal, L"", L"", L"", L"");
        if (command != 0) {
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            const size_t slash = node.find('/');
            const std::wstring unit = W(node.substr(0, slash));
            HTREEITEM item = slash == std::string::npos
                                 ? view.TreePane().FindItem(unit, eItemVunOpened, L"")
                                 : view.TreePane().FindItem(unit, eItemFolder, W(node.substr(slash + 1)));
            if (item) {
                view.TreePane().Tree().SelectItemQuiet(item);
                view.TreePane().OnSelChanged(item);
                view.TreePane().DispatchMenuCommand(static_cast<UINT>(command));
                std::fprintf(vemo::console::ResultOutput(), "command %d done\n", command);
                std::fflush(vemo::console::ResultOutput());
            } else {
                std::fprintf(stderr, "host-vemolumio-frame: no node %s\n", node.c_str());
                status = 3;
            }
            if (stay && status == 0) loop.Run();
            else SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (!frameCommands.empty() || searchGiven) {
            // The script waits until the box holds the text.
            vemo::platform::window::HoldUiScript();
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            if (searchGiven) frame.SetSearchText(W(search));
            demohost::PumpAndPaint(wnd);
            vemo::platform::window::ReleaseUiScript();
            std::fprintf(vemo::console::ResultOutput(), "frame %lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(wnd)));
            std::fflush(vemo::console::ResultOutput());
            for (UINT id : frameCommands) {
                SendMessageW(wnd, WM_COMMAND, id, 0);
                std::fprintf(vemo::console::ResultOutput(), "frame command %u done\n", id);
                std::fflush(vemo::console::ResultOutput());
            }
            if (dump && !frameCommands.empty()) DumpLayout(frame);
            if (frameCommands.empty()) loop.Run();
            else SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (!popup.empty() || shadow) {
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            demohost::PumpAndPaint(wnd);
            if (shadow) {
                CWndFade& fade = frame.Shadow();
                if (!fade.Create(wnd)) status = 1;
                fade.Reposition();
                RECT f{}, s{};
                GetWindowRect(wnd, &f);
                GetWindowRect(fade.Window(), &s);
                if (status == 0 && !snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(fade.Window(), W(snap)))
                    status = 1;
                std::fprintf(vemo::console::ResultOutput(), "frame %s\nshadow %s\n", RectText(f).c_str(), RectText(s).c_str());
                std::fflush(vemo::console::ResultOutput());
                if (snap.empty()) loop.Run();
            } else {
                CMsgPopWnd& pop = frame.MsgPop();
                if (popupTrace) {
                    g_now = GetTickCount64();
                    vemo::platform::window::SetClockForTests([] { return g_now.load(); });
                }
                AskPopup(wnd, W(popup));
                bool snapped = snap.empty();
                auto snapRisen = [&] {
                    if (snapped || pop.Ticks() < CMsgPopWnd::kSlideTicks) return false;
                    snapped = true;
                    UpdateWindow(pop.Window());
                    if (!vemo::platform::gdi::SaveWindowSurfacePng(pop.Window(), W(snap))) status = 1;
                    return false;
                };
                if (popupTrace) {
                    const bool dropped = TracePopup(pop, wnd, W(popupAgain));
                    if (!popupAgain.empty()) {
                        std::fprintf(vemo::console::ResultOutput(), "again %s\n", dropped ? "dropped" : "shown");
                        AskPopup(wnd, W(popupAgain));
                        if (pop.Showing()) {
                            std::fprintf(vemo::console::ResultOutput(), "again shown\n");
                            PrintPopup(pop);
                            TracePopup(pop, wnd, L"");
                        }
                    }
                    vemo::platform::window::SetClockForTests({});
                } else {
                    demohost::ServeUntil(loop, [&] { return snapRisen() || !pop.Showing(); }, 60000);
                }
            }
            std::fflush(vemo::console::ResultOutput());
            SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (!nodePoint.empty()) {
            // A script of the frame's own (a drag inside it) waits until the node is shown.
            vemo::platform::window::HoldUiScript();
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            if (!listFolder.empty()) status = ShowFolderList(frame, wnd, W(listFolder));
            if (status == 0) status = ServeDropsOnNode(loop, frame, wnd, W(nodePoint), drops);
            else vemo::platform::window::ReleaseUiScript();
        } else if (!dropFiles.empty()) {
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            demohost::PumpAndPaint(wnd);
            HWND target = wnd;
            POINT at{300, 60};  // the band, beside the menu bar
            if (dropOn == "tree") {
                target = view.TreePane().Tree().GetHWND();
                RECT r{};
                GetClientRect(target, &r);
                at = POINT{r.right / 2, r.bottom / 2};
            }
            DWORD keys = MK_LBUTTON;
            if (dropKeys == "ctrl") keys |= MK_CONTROL;
            else if (dropKeys == "shift") keys |= MK_SHIFT;
            IDataObject* data = vemo::platform::ole::CreateFileDataObject(dropFiles);
            const DWORD effect = data ? vemo::platform::ole::InjectDrop(target, at, data, keys) : DROPEFFECT_NONE;
            if (data) data->Release();
            std::fprintf(vemo::console::ResultOutput(), "drop %s\n", EffectText(effect));
            std::fflush(vemo::console::ResultOutput());
            SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (feedback) {
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            demohost::PumpAndPaint(wnd);
            FeedbackDlg::SetShownHandler([&](FeedbackDlg& form) {
                for (size_t from = 0; from < feedbackFill.size();) {
                    size_t to = feedbackFill.find(',', from);
                    if (to == std::string::npos) to = feedbackFill.size();
                    const std::string pair = feedbackFill.substr(from, to - from);
                    const size_t eq = pair.find('=');
                    if (eq != std::string::npos) form.Host().SetValue(W(pair.substr(0, eq)), W(pair.substr(eq + 1)));
                    from = to + 1;
                }
                demohost::PumpAndPaint(form.Window());
                if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(form.Window(), W(snap))) status = 1;
                if (feedbackSend) form.Host().PressSend();
                FILE* out = vemo::console::ResultOutput();
                for (const std::wstring& m : form.Messages()) std::fprintf(out, "message %s\n", U(m).c_str());
                std::fprintf(out, "closed=%d\n", form.Accepted() ? 1 : 0);
                std::fflush(out);
                if (!scripted) form.Close();
            });
            SendMessageW(wnd, WM_COMMAND, 32881, 0);
            FeedbackDlg::SetShownHandler({});
            SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (selectKind >= 0 || propState || dumpToolbar) {
            // The script waits until the node is shown.
            vemo::platform::window::HoldUiScript();
            CSimpleTabView& view = frame.Tabs().View();
            auto settled = [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            };
            demohost::ServeUntil(loop, settled, 60000);
            if (selectKind >= 0) {
                auto& tree = view.TreePane().Tree();
                if (HTREEITEM item = FirstOfKind(tree, tree.GetRootItem(), selectKind)) {
                    tree.SelectItemQuiet(item);
                    view.TreePane().OnSelChanged(item);
                    demohost::ServeUntil(loop, settled, 60000);
                } else {
                    std::fprintf(stderr, "host-vemolumio-frame: no node of kind %d\n", selectKind);
                    status = 3;
                }
            }
            demohost::PumpAndPaint(wnd);
            if (status == 0 && !snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(wnd, W(snap))) status = 1;
            vemo::platform::window::ReleaseUiScript();
            if (status == 0 && (propState || dumpToolbar) && scripted)
                demohost::ServeUntil(loop, [&] { return scriptEnded.load(); }, 120000);
            if (status == 0 && propState) PrintPropState(view.PropertyPane());
            if (status == 0 && dumpToolbar) PrintToolbar(frame);
            if (dump) DumpLayout(frame);
            SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else if (!snap.empty() || dump) {
            // Until the tree has loaded and the exit state's node is shown.
            CSimpleTabView& view = frame.Tabs().View();
            demohost::ServeUntil(loop, [&] {
                return frame.WorkspaceReady() && view.TreePane().PendingRequests() == 0 && !view.RestorePending();
            }, 60000);
            demohost::PumpAndPaint(wnd);
            if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(wnd, W(snap))) status = 1;
            if (dump) DumpLayout(frame);
            SendMessageW(wnd, WM_CLOSE, 0, 0);
        } else {
            loop.Run();
        }
    }
    return finish(status);
}
