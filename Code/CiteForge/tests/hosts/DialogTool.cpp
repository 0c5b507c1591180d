// host-citeforge-dialog: opens the library's dialogs modally against the running data server, for
// tests and for looking at them.
//
//   host-citeforge-dialog duplicate --user USER [--unit GUID] [--dump]
//   host-citeforge-dialog compare --user USER GUID1 GUID2 [--dump]
//   host-citeforge-dialog codepage [--ansi N] [--select CP]... [--png FILE]
//   host-citeforge-dialog import --user USER [--unit GUID --folder GUID] [--file PATH] [--pace-ms N] [--dump]
//   host-citeforge-dialog export --user USER --unit GUID [--folder GUID] [--select GUID,...]
//                    [--scope N] [--dump]
//   host-citeforge-dialog export-logs [--dump]
//   host-citeforge-dialog bibliography import|export|new|select-dir|duplicates|export-notes|export-logs
//                    [--unit GUID] [--folder GUID] [--file PATH] [--select GUID,...] [--scope N]
//                    [--title TEXT] [--group TEXT] [--new-folder N] [--dump]
//   host-citeforge-dialog savehtml page|note [--unit GUID] [--folder GUID] [--title TEXT] [--url URL] [--dump]
//                    [--clip-html FILE | --clip-raw HEX] [--png FILE] [--end N]
//   host-citeforge-dialog labels add|list --unit GUID [--note GUID] [--pending A,B] [--hidden A,B]
//                    [--dump] [--png FILE] [--end N]
//   host-citeforge-dialog msgbox TEXT [--caption TEXT] [--buttons ok|yesno|okcancel] [--dump] [--png FILE]
//   host-citeforge-dialog picture FILE|--skin-image ID [--bk RRGGBB] [--size WxH]   (PictureTool.cpp)
//   host-citeforge-dialog note-export --user USER --unit GUID [--notes GUID,...] [--word 0|1] [--mht 0|1]
//                    [--format doc|mht] [--path PATH] [--scope passed|unit] [--sort 0|1|2|4] [--details MASK]
//
// The dialogs are driven by the window layer's test interface (VEMO_UI_SCRIPT, VEMO_UI_TRACE,
// VEMO_HEADLESS). With --dump, when the script has ended, the active dialog's controls are
// printed one a line ("control ID CLASS X Y WIDTH HEIGHT ENABLED CHECKED TEXT", client
// coordinates of the dialog) with the rows of each list view after it ("row LIST INDEX
// SELECTED TOP HEIGHT CELL|CELL|...", TOP in the dialog's client coordinates) and the
// selected node of each tree view after it ("selected ID TEXT") followed by all its nodes
// depth first ("node ID DEPTH TEXT", depth 0 for a unit), and the
// dialog is closed. `compare` finds each record in the user's
// learning units. `codepage` applies each --select as a chosen command, prints the menu
// ("item DEPTH ID CHECKED TEXT", "separator", "popup DEPTH TEXT") and "current CP NAME", then
// opens the menu and, with --png, writes its window to FILE and closes it. `import` opens the
// import dialog (a preset target and file as given; --pace-ms the pause after each record),
// `export` the export dialog on the unit, the folder (the unit when none) and the selected
// records, preferring scope N (1); `export-logs` the log export (no data server needed), and
// prints "result N" with the dialog's result. `bibliography` runs the operation through
// IBibliography::NewObj as the main program does (the user is the unit's) and prints "done";
// `new` and `select-dir` print "result N" before it, `select-dir` then "chosen UNIT FOLDER
// DOWNLOAD" with what was written back (the GUIDs given, "-" for an empty one, and -1 when
// nothing was). `savehtml` runs the web capture through ISaveHtml::NewObj for the process's
// current user and prints "result N" (page) or "result true|false" (note), then "done";
// `savehtml note` first puts FILE's bytes (--clip-html) or the bytes given in hexadecimal
// (--clip-raw) on the clipboard as "HTML Format", and after the result prints each note it
// stored ("note GUID UNIT TITLE") with its labels ("label TEXT") as the data server has them.
// `labels add` shows the add-label popup at (200, 200) for the note (without --note a note
// not stored yet, whose labels are --pending), `labels list` the label list with the
// --hidden labels ("result N" the list's answer); when they close both print what changed
// ("attach TEXT", "detach TEXT"; read back from the data server for a stored note) and, for
// a note not stored yet, "pending A,B". For `savehtml note` and `labels`, --dump prints the
// active skinned window when the script has ended ("window ID X Y WIDTH HEIGHT" on the
// screen, "control ID X Y WIDTH HEIGHT VISIBLE TEXT" in its client coordinates, the label
// row's items as "label", the popup's buttons as "check0"/"check1", the list's lines as
// "line", "selected 900107 INDEX" and "hidden TEXT" for labels the row has no room for),
// --png writes that window, and --end N ends it with result N as its button of that id
// does (else it is closed).
// `msgbox` shows the skinned message box (buttons: ok "确定" as 1; yesno "是" as 6 and "否"
// as 0; okcancel "确定" as 1 and "取消" as 0) and prints "result N", the id of the button
// that ended it (0 when it was closed); with --dump, when the script has ended, it prints
// "box X Y WIDTH HEIGHT TITLE" (the window on the screen) and one "control ID X Y WIDTH HEIGHT VISIBLE TEXT" line for the message and
// each button (client coordinates), with --png writes the box's window to FILE, and closes it.
// Exit status 0, 1
// for a usage error, 2 when the data server cannot be reached.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "Code/CiteForge/Dialogs/CodePagePopup.h"
#include "Code/CiteForge/Dialogs/CompareDlg.h"
#include "Code/CiteForge/Dialogs/DuplicateDlg.h"
#include "Code/CiteForge/Dialogs/ExportDlg.h"
#include "Code/CiteForge/Dialogs/ExportLogDlg.h"
#include "Code/CiteForge/Dialogs/ImportDlg.h"
#include "Code/CiteForge/Dialogs/NewLiteratureDlg.h"
#include "Code/CiteForge/Dialogs/WndExportNote.h"
#include "Code/CiteForge/Dialogs/WndMessageBox.h"
#include "Code/CiteForge/tests/hosts/NoteTool.h"
#include "Code/CiteForge/tests/hosts/PictureTool.h"
#include "Common/Console/ResultOutput.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/CiteForge/ISaveHtml.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-citeforge-dialog duplicate --user USER [--unit GUID] [--dump]\n"
    "       host-citeforge-dialog compare --user USER GUID1 GUID2 [--dump]\n"
    "       host-citeforge-dialog codepage [--ansi N] [--select CP]... [--png FILE]\n"
    "       host-citeforge-dialog import --user USER [--unit GUID --folder GUID] [--file PATH] [--pace-ms N] [--dump]\n"
    "       host-citeforge-dialog export --user USER --unit GUID [--folder GUID] [--select GUID,...] [--scope N] [--dump]\n"
    "       host-citeforge-dialog export-logs [--dump]\n"
    "       host-citeforge-dialog bibliography import|export|new|select-dir|duplicates|export-notes|export-logs\n"
    "                        [--unit GUID] [--folder GUID] [--file PATH] [--select GUID,...] [--scope N]\n"
    "                        [--title TEXT] [--group TEXT] [--new-folder N] [--dump]\n"
    "       host-citeforge-dialog savehtml page|note [--unit GUID] [--folder GUID] [--title TEXT] [--url URL] [--dump]\n"
    "                        [--clip-html FILE | --clip-raw HEX] [--png FILE] [--end N]\n"
    "       host-citeforge-dialog labels add|list --unit GUID [--note GUID] [--pending A,B] [--hidden A,B]\n"
    "                        [--dump] [--png FILE] [--end N]\n"
    "       host-citeforge-dialog msgbox TEXT [--caption TEXT] [--buttons ok|yesno|okcancel] [--dump] [--png FILE]\n"
    "       host-citeforge-dialog picture FILE|--skin-image ID [--bk RRGGBB] [--size WxH]\n"
    "       host-citeforge-dialog note-export --user USER --unit GUID [--notes GUID,...] [--word 0|1] [--mht 0|1]\n"
    "                        [--format doc|mht] [--path PATH] [--scope passed|unit] [--sort 0|1|2|4] [--details MASK]\n";

[[noreturn]] void Usage() {
    std::fputs(kUsage, stderr);
    std::exit(1);
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : WideToUtf8(text)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '|') out += "\\|";
        else out += c;
    }
    return out;
}

std::wstring TextOf(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

void DumpRows(HWND dialog, HWND list, int id) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        RECT box{};
        box.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&box));
        MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&box), 2);
        const bool selected = (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        std::string line = "row " + std::to_string(id) + " " + std::to_string(r) + " " + (selected ? "1" : "0") + " " +
                           std::to_string(box.top) + " " + std::to_string(box.bottom - box.top) + " ";
        for (int c = 0; c < columns; ++c) {
            wchar_t buf[4096] = {};
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = buf;
            item.cchTextMax = 4096;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            line += (c ? "|" : "") + Escaped(buf);
        }
        std::fprintf(vemo::console::ResultOutput(), "%s\n", line.c_str());
    }
}

// The rows of the new-record dialog's record sheet as DumpRows prints a list view's (TOP and
// HEIGHT those of the value cell).
void DumpSheetRows(HWND dialog, int id) {
    IMultiLineListViewer* sheet = citeforge::CNewLiteratureDlg::ShownSheet();
    HWND list = sheet ? MultiLineViewListWindow(sheet) : nullptr;
    if (!list) return;
    int index = 0;
    for (const SMultiLineRowDump& row : MultiLineViewRows(sheet)) {
        RECT cell = row.valueCell;
        MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&cell), 2);
        std::fprintf(vemo::console::ResultOutput(), "row %d %d 0 %d %d %s|%s\n", id, index++, static_cast<int>(cell.top),
                     static_cast<int>(cell.bottom - cell.top), Escaped(row.label).c_str(), Escaped(row.value).c_str());
    }
}

// A tree view node's text ("" for none).
std::wstring NodeText(HWND tree, HTREEITEM node) {
    wchar_t buf[1024] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = buf;
    item.cchTextMax = 1024;
    if (node) SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return buf;
}

HTREEITEM NextNode(HWND tree, HTREEITEM node, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(node)));
}

// Every node of a tree view depth first: "node ID DEPTH TEXT".
void DumpNodes(HWND tree, int id, HTREEITEM first, int depth) {
    for (HTREEITEM at = first; at; at = NextNode(tree, at, TVGN_NEXT)) {
        std::fprintf(vemo::console::ResultOutput(), "node %d %d %s\n", id, depth, Escaped(NodeText(tree, at)).c_str());
        DumpNodes(tree, id, NextNode(tree, at, TVGN_CHILD), depth + 1);
    }
}

struct SDumpTarget {
    HWND dialog;
};

// Whether a window lies inside a record sheet (its rows are dumped with the sheet).
bool InsideSheet(HWND h, HWND dialog) {
    for (HWND p = GetParent(h); p && p != dialog; p = GetParent(p)) {
        wchar_t cls[32] = {};
        GetClassNameW(p, cls, 32);
        if (std::wcscmp(cls, L"MultiList") == 0) return true;
    }
    return false;
}

BOOL CALLBACK DumpControl(HWND h, LPARAM l) {
    HWND dialog = reinterpret_cast<SDumpTarget*>(l)->dialog;
    if (InsideSheet(h, dialog)) return TRUE;
    wchar_t cls[128] = {};
    GetClassNameW(h, cls, 128);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int id = GetDlgCtrlID(h);
    const std::wstring name = cls;
    const bool button = name == L"Button";
    std::fprintf(vemo::console::ResultOutput(), "control %d %s %d %d %d %d %d %d %s\n", id, WideToUtf8(name).c_str(), static_cast<int>(r.left),
                static_cast<int>(r.top), static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                IsWindowEnabled(h) ? 1 : 0, button && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0,
                Escaped(TextOf(h)).c_str());
    if (name == L"SysListView32") DumpRows(dialog, h, id);
    if (name == L"MultiList") DumpSheetRows(dialog, id);
    if (name == L"SysTreeView32") {
        // The selected node's text, then every node.
        std::fprintf(vemo::console::ResultOutput(), "selected %d %s\n", id,
                     Escaped(NodeText(h, NextNode(h, nullptr, TVGN_CARET))).c_str());
        DumpNodes(h, id, NextNode(h, nullptr, TVGN_ROOT), 0);
    }
    return TRUE;
}

void DumpAtScriptEnd() {
    vemo::platform::window::SetUiScriptEndHandler([](bool) {
        HWND dialog = GetActiveWindow();
        if (!dialog) return;
        std::fprintf(vemo::console::ResultOutput(), "dialog %s\n", WideToUtf8(TextOf(dialog)).c_str());
        wchar_t focusClass[128] = {};
        GetClassNameW(GetFocus(), focusClass, 128);
        std::fprintf(vemo::console::ResultOutput(), "focus %d %s\n", GetFocus() ? GetDlgCtrlID(GetFocus()) : 0, WideToUtf8(focusClass).c_str());
        SDumpTarget target{dialog};
        EnumChildWindows(dialog, DumpControl, reinterpret_cast<LPARAM>(&target));
        std::fflush(vemo::console::ResultOutput());
        // The dialog and the dialogs it was opened from.
        for (HWND h = dialog; h; h = GetWindow(h, GW_OWNER)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
}

struct SArgs {
    std::string command;
    std::wstring user, unit, folder, file, title, group, url, caption, buttons = L"ok";
    int newFolder = 1;
    std::set<std::wstring> selected;
    int scope = 1;
    int paceMs = 10;
    std::vector<std::wstring> positional;
    std::vector<uint32_t> selects;
    uint32_t ansi = 0;
    std::wstring png;
    bool dump = false;
    SNoteToolArgs note;
    // The note export's presets, and the formats the machine is said to make (note-export).
    citeforge::CWndExportNote::SPresets exportPresets;
    int word = 1, mht = 1;
    std::vector<std::wstring> notes;
};

std::vector<std::wstring> CommaList(const std::wstring& list) {
    std::vector<std::wstring> items;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(L',', at), list.size());
        if (comma > at) items.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return items;
}

SArgs Parse(int argc, char** argv) {
    if (argc < 2) Usage();
    SArgs a;
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage();
            return argv[++i];
        };
        if (arg == "--user") a.user = Utf8ToWide(value());
        else if (arg == "--unit") a.unit = Utf8ToWide(value());
        else if (arg == "--dump") a.dump = true;
        else if (arg == "--folder") a.folder = Utf8ToWide(value());
        else if (arg == "--file") a.file = Utf8ToWide(value());
        else if (arg == "--title") a.title = Utf8ToWide(value());
        else if (arg == "--group") a.group = Utf8ToWide(value());
        else if (arg == "--url") a.url = Utf8ToWide(value());
        else if (arg == "--caption") a.caption = Utf8ToWide(value());
        else if (arg == "--buttons") a.buttons = Utf8ToWide(value());
        else if (arg == "--new-folder") a.newFolder = std::stoi(value());
        else if (arg == "--scope") {
            const std::string v = value();
            if (v == "passed" || v == "unit") a.exportPresets.scope = v == "unit" ? 1 : 0;
            else a.scope = std::stoi(v);
        }
        else if (arg == "--format") {
            const std::string v = value();
            if (v != "doc" && v != "mht") Usage();
            a.exportPresets.format = v == "doc" ? 1 : 0;
        }
        else if (arg == "--path") a.exportPresets.path = Utf8ToWide(value());
        else if (arg == "--sort") {
            const int v = std::stoi(value());
            if (v != 0 && v != 1 && v != 2 && v != 4) Usage();
            a.exportPresets.sort = v;
        }
        else if (arg == "--details") a.exportPresets.details = static_cast<int>(std::stoul(value(), nullptr, 0) & 0x3F);
        else if (arg == "--notes") a.notes = CommaList(Utf8ToWide(value()));
        else if (arg == "--word") a.word = std::stoi(value());
        else if (arg == "--mht") a.mht = std::stoi(value());
        else if (arg == "--pace-ms") a.paceMs = std::stoi(value());
        else if (arg == "--select" && a.command != "codepage") {
            const std::wstring list = Utf8ToWide(value());
            size_t at = 0;
            while (at <= list.size()) {
                const size_t comma = std::min(list.find(L',', at), list.size());
                if (comma > at) a.selected.insert(list.substr(at, comma - at));
                at = comma + 1;
            }
        }
        else if (arg == "--select" && a.command == "codepage") a.selects.push_back(static_cast<uint32_t>(std::stoul(value())));
        else if (arg == "--ansi") a.ansi = static_cast<uint32_t>(std::stoul(value()));
        else if (arg == "--png") a.png = Utf8ToWide(value());
        else if (arg == "--clip-html") a.note.clipFile = Utf8ToWide(value());
        else if (arg == "--clip-raw") a.note.clipHex = Utf8ToWide(value());
        else if (arg == "--note") a.note.note = Utf8ToWide(value());
        else if (arg == "--pending") a.note.pending = CommaList(Utf8ToWide(value()));
        else if (arg == "--hidden") a.note.hidden = CommaList(Utf8ToWide(value()));
        else if (arg == "--end") a.note.end = std::stoi(value());
        else if (arg.rfind("--", 0) == 0) Usage();
        else a.positional.push_back(Utf8ToWide(arg));
    }
    return a;
}

// The learning unit of the user whose folders hold the record; empty when none does.
std::wstring UnitOf(ISwitchboard& sb, const std::wstring& user, const std::wstring& guid) {
    RecordList<SVunInfo> vuns;
    if (sb.GetAllVun(vuns, user, -1) != 0) return {};
    for (const auto& v : vuns) {
        if (!v) continue;
        RecordList<SLiteratureInfo> records;
        if (sb.GetLiteratureOfCategory(records, v->sVunGuid, user, L"", -1, -1) != 0) continue;
        for (const auto& r : records) {
            if (r && r->sLiterGuid == guid) return v->sVunGuid;
        }
    }
    return {};
}

void PrintMenu(HMENU menu, int depth) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[500] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = 500;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            std::fprintf(vemo::console::ResultOutput(), "separator %d %u\n", depth, info.wID);
        } else if (info.hSubMenu) {
            std::fprintf(vemo::console::ResultOutput(), "popup %d %s\n", depth, WideToUtf8(text).c_str());
            PrintMenu(info.hSubMenu, depth + 1);
        } else {
            std::fprintf(vemo::console::ResultOutput(), "item %d %u %d %s\n", depth, info.wID, (info.fState & MFS_CHECKED) ? 1 : 0,
                        WideToUtf8(text).c_str());
        }
    }
}

// The owner of the tracked code-page menu: writes the menu's window when it is up, then ends it.
struct SMenuHost {
    citeforge::CCodePagePopup* popup;
    std::wstring png;
    bool written = false;
};

LRESULT CALLBACK MenuHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* host = reinterpret_cast<SMenuHost*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (host && m == WM_ENTERIDLE && w == MSGF_MENU && !host->written) {
        host->written = true;
        if (!host->png.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(reinterpret_cast<HWND>(l), host->png))
            std::fprintf(stderr, "the menu cannot be written\n");
        EndMenu();
        return 0;
    }
    if (host && m == WM_COMMAND && HIWORD(w) == 0) {
        host->popup->Select(LOWORD(w));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

int RunCodePage(const SArgs& a) {
    citeforge::CCodePagePopup popup = a.ansi ? citeforge::CCodePagePopup(a.ansi) : citeforge::CCodePagePopup();
    WNDCLASSW wc{};
    wc.lpfnWndProc = MenuHostProc;
    wc.lpszClassName = L"CiteForgeMenuHost";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"host-citeforge-dialog", WS_POPUP | WS_VISIBLE, 100, 100, 320, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    SMenuHost host{&popup, a.png};
    SetWindowLongPtrW(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    for (uint32_t cp : a.selects) SendMessageW(owner, WM_COMMAND, cp, 0);
    PrintMenu(popup.Menu(), 0);
    uint32_t found = 0;
    std::wstring name;
    if (popup.Lookup(popup.Current(), found, name)) std::fprintf(vemo::console::ResultOutput(), "current %u %s\n", found, WideToUtf8(name).c_str());
    else std::fprintf(vemo::console::ResultOutput(), "current %u\n", popup.Current());
    std::fflush(vemo::console::ResultOutput());
    if (!a.png.empty()) popup.Track(owner, 120, 120);
    DestroyWindow(owner);
    return host.written || a.png.empty() ? 0 : 2;
}

}  // namespace

bool ConnectToDataServer() {
    ISwitchboard::Initialize(-1);
    if (int rc = ISwitchboard::Instance().TestConnect()) {
        std::fprintf(stderr, "the data server cannot be reached: %s\n",
                     WideToUtf8(ISwitchboard::Instance().GetErrorText(rc)).c_str());
        ISwitchboard::Uninitialize();
        return false;
    }
    return true;
}

// What the last note export did: "exported PATH" when it wrote one, then "result N".
void PrintExportResult() {
    const int result = citeforge::CWndExportNote::LastResult();
    if (result == 1)
        std::fprintf(vemo::console::ResultOutput(), "exported %s\n", WideToUtf8(citeforge::CWndExportNote::LastPath()).c_str());
    std::fprintf(vemo::console::ResultOutput(), "result %d\n", result);
}

// The note export window itself, as the library's gate opens it once it has found the formats.
int RunNoteExport(const SArgs& a) {
    if (a.user.empty() || a.unit.empty() || (!a.word && !a.mht)) Usage();
    if (!ConnectToDataServer()) return 2;
    if (a.dump) DumpAtScriptEnd();
    citeforge::CWndExportNote::SetPresetsForTests(a.exportPresets);
    {
        citeforge::CWndExportNote exporter(ISwitchboard::Instance(), a.user);
        exporter.ExportNotes(nullptr, a.unit, a.notes, a.word ? TRUE : FALSE, a.mht ? TRUE : FALSE);
    }
    PrintExportResult();
    ISwitchboard::Uninitialize();
    return 0;
}

// One IBibliography operation, as the main program calls it.
int RunBibliography(const SArgs& a) {
    if (a.positional.size() != 1) Usage();
    const std::wstring op = a.positional[0];
    const bool needsServer =
        op == L"import" || op == L"export" || op == L"duplicates" || op == L"new" || op == L"select-dir" ||
        op == L"export-notes";
    if (!needsServer && op != L"export-logs") Usage();
    if (needsServer && !ConnectToDataServer()) return 2;
    if (a.dump) DumpAtScriptEnd();
    const std::shared_ptr<IBibliography> bib = IBibliography::NewObj();
    if (op == L"import") bib->ImportReferences(nullptr, a.unit, a.folder, a.file);
    else if (op == L"export") bib->ExportReferences(nullptr, a.unit, a.folder, a.selected, a.scope);
    else if (op == L"duplicates") bib->CheckDuplicates(nullptr, a.unit);
    else if (op == L"new") std::fprintf(vemo::console::ResultOutput(), "result %d\n", bib->NewLiterature(nullptr, a.unit, a.folder));
    else if (op == L"select-dir") {
        std::wstring unit = a.unit, folder = a.folder;
        int download = -1;
        std::fprintf(vemo::console::ResultOutput(), "result %d\n", bib->SelectDirectory(unit, folder, download, nullptr, a.newFolder, a.title, a.group));
        auto shown = [](const std::wstring& guid) { return guid.empty() ? std::string("-") : WideToUtf8(guid); };
        std::fprintf(vemo::console::ResultOutput(), "chosen %s %s %d\n", shown(unit).c_str(), shown(folder).c_str(), download);
    }
    else if (op == L"export-notes") {
        citeforge::CWndExportNote::SetPresetsForTests(a.exportPresets);
        bib->ExportNotes(nullptr, a.unit, {a.selected.begin(), a.selected.end()});
        PrintExportResult();
    }
    else bib->ExportLogs(nullptr);
    std::fprintf(vemo::console::ResultOutput(), "done\n");
    if (needsServer) ISwitchboard::Uninitialize();
    return 0;
}

SNoteToolArgs NoteArgs(const SArgs& a) {
    SNoteToolArgs n = a.note;
    n.unit = a.unit;
    n.title = a.title;
    n.url = a.url;
    n.png = a.png;
    n.dump = a.dump;
    return n;
}

// One ISaveHtml operation, as the main program and the clipper's helper call it.
int RunSaveHtml(const SArgs& a) {
    if (a.positional.size() != 1 || (a.positional[0] != L"page" && a.positional[0] != L"note")) Usage();
    if (a.positional[0] == L"note") return RunSaveNote(NoteArgs(a));
    if (!ConnectToDataServer()) return 2;
    if (a.dump) DumpAtScriptEnd();
    {
        const std::shared_ptr<ISaveHtml> capture = ISaveHtml::NewObj();
        if (a.positional[0] == L"page")
            std::fprintf(vemo::console::ResultOutput(), "result %d\n", capture->SaveHtmlToVun(nullptr, a.unit, a.folder, a.title, a.url));
        else
            std::fprintf(vemo::console::ResultOutput(), "result %s\n", capture->SaveHtmlToNote(nullptr, a.unit, a.title, a.url) ? "true" : "false");
    }
    std::fprintf(vemo::console::ResultOutput(), "done\n");
    ISwitchboard::Uninitialize();
    return 0;
}

// The skinned message box with the captions of a button set.
int RunMsgBox(const SArgs& a) {
    if (a.positional.size() != 1) Usage();
    std::wstring b6, b1, b0;
    if (a.buttons == L"ok") b1 = L"确定";
    else if (a.buttons == L"yesno") b6 = L"是", b0 = L"否";
    else if (a.buttons == L"okcancel") b1 = L"确定", b0 = L"取消";
    else Usage();
    int result = 0;
    {
        citeforge::CWndMessageBox box;
        if (a.dump || !a.png.empty()) {
            vemo::platform::window::SetUiScriptEndHandler([&box, &a](bool) {
                const auto& window = box.Window();
                HWND h = window ? window->GetHWND() : nullptr;
                if (!h) return;
                FILE* out = vemo::console::ResultOutput();
                if (a.dump) {
                    RECT at{};
                    GetWindowRect(h, &at);
                    std::fprintf(out, "box %ld %ld %ld %ld %s\n", static_cast<long>(at.left), static_cast<long>(at.top),
                                 static_cast<long>(at.right - at.left), static_cast<long>(at.bottom - at.top),
                                 WideToUtf8(TextOf(h)).c_str());
                    for (int id : {static_cast<int>(citeforge::CWndMessageBox::kMessageId), 6, 1, 0}) {
                        std::shared_ptr<Oru::ICtrlUnit> c;
                        window->FindCtrl(c, id);
                        if (!c) continue;
                        RECT r{};
                        c->GetRect(&r, 1);
                        std::fprintf(out, "control %d %ld %ld %ld %ld %d %s\n", id, static_cast<long>(r.left),
                                     static_cast<long>(r.top), static_cast<long>(r.right - r.left),
                                     static_cast<long>(r.bottom - r.top), c->IsVisible() ? 1 : 0,
                                     WideToUtf8(c->GetText()).c_str());
                    }
                    std::fflush(out);
                }
                if (!a.png.empty()) vemo::platform::gdi::SaveWindowSurfacePng(h, a.png);
                PostMessageW(h, WM_CLOSE, 0, 0);
            });
        }
        result = box.Show(nullptr, a.caption, a.positional[0], b6, b1, b0);
    }
    std::fprintf(vemo::console::ResultOutput(), "result %d\n", result);
    // The loaded skins go while the drawing layer they hold contexts of is still there.
    if (auto factory = Oru::IUIFactory::NewUIFactory(0)) factory->UnloadSkins();
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    if (argc >= 2 && std::strcmp(argv[1], "picture") == 0) return RunPicture(argc, argv);
    const SArgs a = Parse(argc, argv);
    if (a.command == "bibliography") return RunBibliography(a);
    if (a.command == "savehtml") return RunSaveHtml(a);
    if (a.command == "msgbox") return RunMsgBox(a);
    if (a.command == "labels") {
        if (a.positional.size() != 1 || a.unit.empty()) Usage();
        const int rc = RunLabels(a.positional[0], NoteArgs(a));
        if (rc == 1) Usage();
        return rc;
    }
    if (a.command == "codepage") return RunCodePage(a);
    if (a.command == "note-export") return RunNoteExport(a);
    if (a.command == "export-logs") {
        if (a.dump) DumpAtScriptEnd();
        citeforge::CExportLogDlg dlg;
        std::fprintf(vemo::console::ResultOutput(), "result %d\n", static_cast<int>(dlg.DoModal(nullptr)));
        return 0;
    }
    if (a.command != "duplicate" && a.command != "compare" && a.command != "import" && a.command != "export") Usage();
    if (a.user.empty() || (a.command == "compare" && a.positional.size() != 2) ||
        (a.command == "export" && a.unit.empty()))
        Usage();
    if (!ConnectToDataServer()) return 2;
    ISwitchboard& sb = ISwitchboard::Instance();
    if (a.dump) DumpAtScriptEnd();
    if (a.command == "duplicate") {
        citeforge::CDuplicateDlg dlg(sb, a.user);
        dlg.SetUnit(a.unit);
        dlg.DoModal(nullptr);
    } else if (a.command == "import") {
        citeforge::CImportDlg dlg(sb, a.user);
        dlg.SetTarget(a.unit, a.folder);
        dlg.SetFile(a.file);
        dlg.SetPace(a.paceMs);
        dlg.DoModal(nullptr);
    } else if (a.command == "export") {
        citeforge::CExportDlg dlg(sb, a.user);
        dlg.SetExportSource(a.unit, a.folder.empty() ? a.unit : a.folder, a.selected,
                            static_cast<int32_t>(a.selected.size()), a.scope);
        dlg.DoModal(nullptr);
    } else {
        citeforge::CCompareDlg dlg(sb, a.user);
        dlg.SetPair(UnitOf(sb, a.user, a.positional[0]), a.positional[0], UnitOf(sb, a.user, a.positional[1]),
                    a.positional[1]);
        dlg.DoModal(nullptr);
    }
    ISwitchboard::Uninitialize();
    return 0;
}
