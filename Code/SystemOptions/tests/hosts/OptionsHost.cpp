// host-inspector-options: shows the options dialog, one option page or one colour picker button for
// tests and for looking at them, driven by the window layer's test interface (VEMO_UI_SCRIPT,
// VEMO_UI_TRACE, VEMO_HEADLESS). docs/test-hosts.md has the commands and the lines printed.
//
//   host-inspector-options dialog [--page NAME|ID] [--dump] [--png FILE]
//   host-inspector-options download|proxy [--dump] [--png FILE]
//   host-inspector-options page ID [--dump] [--png FILE]
//   host-inspector-options colour-button [--colour RRGGBB] [--dump] [--png FILE]
//   host-inspector-options property unit --unit GUID | record --unit GUID --literature GUID
//                     [--folder-path] | file PATH [--dump] [--png FILE]
//
// Exit 0; 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/SystemOptions/Options/ColorButton.h"
#include "Code/SystemOptions/Options/SetPage.h"
#include "Code/SystemOptions/UIFactoryHolder.h"
#include "Common/Console/ResultOutput.h"
#include "Header/SystemOptions/IProperty.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/Leafscan/Pixmill.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

constexpr char kUsage[] =
    "usage: host-inspector-options dialog [--page NAME|ID] [--dump] [--png FILE]\n"
    "       host-inspector-options download|proxy [--dump] [--png FILE]\n"
    "       host-inspector-options page ID [--dump] [--png FILE]\n"
    "       host-inspector-options colour-button [--colour RRGGBB] [--dump] [--png FILE]\n"
    "       host-inspector-options property unit --unit GUID | record --unit GUID --literature GUID [--folder-path]\n"
    "                         | file PATH [--dump] [--png FILE]\n";

// Never returns, so the checks in Parse can use the value they tested straight after this call.
// The reason and the usage text go to standard error, apart from the result lines.
[[noreturn]] void Usage(const std::string& reason) {
    std::fprintf(stderr, "host-inspector-options: %s\n%s", reason.c_str(), kUsage);
    std::exit(2);
}

// Filled once by Parse. A field that the given command does not use keeps its default: pageId 0
// stands for "no number given" and an empty png for "no picture".
struct SArgs {
    std::string command;
    std::wstring page;
    int pageId = 0;
    COLORREF colour = CColorButton::kAutomatic;
    bool dump = false;
    std::wstring png;
    std::string kind;  // property: unit, record or file
    std::wstring unit, literature, path;
    bool folderPath = false;
};

// Takes one to nine decimal digits. The limit keeps atoi in range, as 999999999 is still below
// 2147483647. A sign, a blank or a tenth digit gives false and leaves *value untouched.
bool ParseNumber(const std::string& text, int* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    return true;
}

// The command and its positional words are read first and move i past them; the options follow in
// any order. An option is matched together with the command or kind it belongs to, so "--colour"
// after "dialog" ends as an unknown argument.
SArgs Parse(int argc, char** argv) {
    if (argc < 2) Usage("a command is needed");
    SArgs a;
    a.command = argv[1];
    if (a.command != "dialog" && a.command != "download" && a.command != "proxy" && a.command != "page" &&
        a.command != "colour-button" && a.command != "property")
        Usage("unknown command " + a.command);
    int i = 2;
    if (a.command == "page") {
        if (i >= argc || !ParseNumber(argv[i], &a.pageId)) Usage("page needs a page id");
        ++i;
    }
    if (a.command == "property") {
        if (i >= argc) Usage("property needs unit, record or file");
        a.kind = argv[i++];
        if (a.kind != "unit" && a.kind != "record" && a.kind != "file") Usage("unknown property kind " + a.kind);
        if (a.kind == "file") {
            if (i >= argc) Usage("property file needs a path");
            a.path = Utf8ToWide(argv[i++]);
        }
    }
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the word after the option, and the loop's own ++i then steps past it. The
        // word is taken as it stands, even when it begins with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--dump") {
            a.dump = true;
        } else if (arg == "--png") {
            a.png = Utf8ToWide(value());
        } else if (arg == "--page" && a.command == "dialog") {
            const std::string v = value();
            int id = 0;
            // Up to nine digits count as an id and anything else as a name, so "1234567890" is
            // looked up as a name. Should both forms be given, RunOptions lets a nonzero id win.
            if (ParseNumber(v, &id)) a.pageId = id;
            else a.page = Utf8ToWide(v);
        } else if (arg == "--unit" && a.command == "property" && a.kind != "file") {
            a.unit = Utf8ToWide(value());
        } else if (arg == "--literature" && a.kind == "record") {
            a.literature = Utf8ToWide(value());
        } else if (arg == "--folder-path" && a.kind == "record") {
            a.folderPath = true;
        } else if (arg == "--colour" && a.command == "colour-button") {
            const std::string v = value();
            // Checked before strtoul, which would otherwise accept a "0x" prefix, a sign or
            // leading blanks.
            if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                Usage("--colour needs six hexadecimal digits");
            const unsigned long rgb = std::strtoul(v.c_str(), nullptr, 16);
            // COLORREF keeps red in its low byte, the reverse of the written order. "FF8000"
            // parses to 0xFF8000, splits into 0xFF, 0x80 and 0x00, and is stored as 0x000080FF.
            a.colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        } else {
            Usage("unknown argument " + arg);
        }
    }
    // Needed options can be checked only after the loop, as their order is free. kind is empty for
    // the other commands, so the --literature test passes them by.
    if (a.command == "property" && a.kind != "file" && a.unit.empty()) Usage("property " + a.kind + " needs --unit");
    if (a.kind == "record" && a.literature.empty()) Usage("property record needs --literature");
    return a;
}

FILE* Out() { return vemo::console::ResultOutput(); }

// The buffer has one place more than the reported length, for the terminating null that
// GetWindowTextW writes. The call returns the count without that null, and the second resize cuts
// the string to it; an empty caption gives an empty string.
std::wstring TextOf(HWND h) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Prints red first, as --colour reads it: 0x000080FF becomes "#FF8000".
std::string ColourText(COLORREF c) {
    return WideToUtf8(vemo::text::FormatW(L"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c)));
}

// ---- the dump ------------------------------------------------------------------------------

void DumpTree(HWND tree) {
    const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        // Text beyond the buffer is cut to 511 characters and the null.
        wchar_t buf[512] = {};
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = buf;
        tv.cchTextMax = 512;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        std::fprintf(Out(), "item %s%s\n", WideToUtf8(buf).c_str(), item == selected ? " selected" : "");
    }
}

// Set by DumpDialog before it enumerates the controls; DumpRows needs it to give row boxes in the
// dialog's client coordinates, the same ones the control lines use.
HWND g_dumpDialog = nullptr;

// One line per row: index, ticked, selected, box and the text of the first column.
void DumpRows(HWND list) {
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        wchar_t buf[512] = {};
        LVITEMW item{};
        item.pszText = buf;
        item.cchTextMax = 512;
        // The row travels in wParam, while the structure carries the column and the buffer. Its
        // zeroed iSubItem asks for the first column.
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
        const auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r),
                                                          LVIS_STATEIMAGEMASK | LVIS_SELECTED));
        RECT box{};
        // LVM_GETITEMRECT reads the wanted part from left before it overwrites the rectangle with
        // the answer.
        box.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&box));
        MapWindowPoints(list, g_dumpDialog, reinterpret_cast<POINT*>(&box), 2);
        // The state image index lies in bits 12 to 15. With check boxes, 1 is unticked and 2 is
        // ticked, so 0x2000 >> 12 gives 2 and prints 1. A list without check boxes has index 0 and
        // prints 0.
        std::fprintf(Out(), "row %d %d %d %d,%d,%d,%d %s\n", r, ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0,
                     (state & LVIS_SELECTED) ? 1 : 0, static_cast<int>(box.left), static_cast<int>(box.top),
                     static_cast<int>(box.right), static_cast<int>(box.bottom), WideToUtf8(buf).c_str());
    }
}

// Passed by address through the LPARAM of EnumChildWindows. It can live on the caller's stack, as
// the enumeration is finished when that call returns.
struct SDumpTarget {
    HWND dialog;
};

// EnumChildWindows also visits the children of children, so the controls inside a page arrive here
// without any recursion. The skipped cases return TRUE as well, since FALSE would end the whole
// enumeration.
BOOL CALLBACK DumpControl(HWND h, LPARAM l) {
    HWND dialog = reinterpret_cast<SDumpTarget*>(l)->dialog;
    // The dialog's own controls, the page shown and its controls (not those of hidden pages).
    HWND parent = GetParent(h);
    if (parent != dialog && !IsWindowVisible(parent)) return TRUE;
    // A hidden direct child with id 0 is left out. One that has an id is still printed, with 0 in
    // the visible column, so a test can tell a hidden control from an absent one.
    if (!IsWindowVisible(h) && GetParent(h) == dialog && GetDlgCtrlID(h) == 0) return TRUE;
    wchar_t cls[128] = {};
    GetClassNameW(h, cls, 128);
    RECT r;
    GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates, which a null source window stands for. Mapping
    // them makes the printed box independent of where the dialog stands on the screen.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const std::wstring name = cls;
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    // The class is tested first, because BM_GETCHECK has its meaning only for buttons. The
    // indeterminate state of a three-state box prints 0, like unticked.
    const bool checked = name == L"Button" && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool readOnly = name == L"Edit" && (style & ES_READONLY);
    const bool visible = IsWindowVisible(h) != FALSE;
    // A password field shows only its length: the dump is no place for the password itself.
    const bool secret = name == L"Edit" && (style & ES_PASSWORD);
    const std::string text = secret ? std::to_string(GetWindowTextLengthW(h)) : WideToUtf8(TextOf(h));
    std::fprintf(Out(), "control %d %s %d,%d,%d,%d %d %d %d %d %s\n", GetDlgCtrlID(h), WideToUtf8(name).c_str(),
                 static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom),
                 visible ? 1 : 0, IsWindowEnabled(h) ? 1 : 0, checked ? 1 : 0, readOnly ? 1 : 0, text.c_str());
    // The rows follow their list's own line at once, so a reader can tell which list they belong
    // to.
    if (name == L"SysListView32" && visible) DumpRows(h);
    return TRUE;
}

// The dialog's tree, group box and Apply button, then its controls and those of the page shown.
void DumpDialog(HWND dialog) {
    g_dumpDialog = dialog;
    // GetDlgItem gives null for an id the dialog does not have. Its line is then left out, which
    // lets the page and colour button hosts share this function with the options dialog.
    if (HWND tree = GetDlgItem(dialog, 1000)) DumpTree(tree);
    if (HWND group = GetDlgItem(dialog, 1004)) std::fprintf(Out(), "group %s\n", WideToUtf8(TextOf(group)).c_str());
    if (HWND apply = GetDlgItem(dialog, 1003)) std::fprintf(Out(), "apply %d\n", IsWindowEnabled(apply) ? 1 : 0);
    // The control with the focus (0 for none or the dialog itself).
    HWND focus = GetFocus();
    // IsChild also holds for deeper descendants, so a focused control inside the page prints its
    // own id.
    std::fprintf(Out(), "focus %d\n", focus && focus != dialog && IsChild(dialog, focus) ? GetDlgCtrlID(focus) : 0);
    SDumpTarget target{dialog};
    EnumChildWindows(dialog, DumpControl, reinterpret_cast<LPARAM>(&target));
    std::fflush(Out());
}

// g_png and g_dump are copied from the arguments in main before a command runs, because the
// script-end handler has no access to SArgs.
std::wstring g_png;
bool g_dump = false;
HWND g_dialog = nullptr;  // the dialog the dump and the picture are of (else the active window)

bool g_caption = false;  // the dump begins with the dialog's caption

// Runs once the UI script is over: caption and dump, then the picture, and last the request to
// close. Without a live window it does nothing, not even the close.
void AtScriptEnd(HWND popupShown) {
    // Only the page and colour button hosts set g_dialog. The options and property dialogs are
    // made elsewhere, so they are found as the thread's active window.
    HWND dialog = g_dialog ? g_dialog : GetActiveWindow();
    if (!dialog || !IsWindow(dialog)) return;
    if (g_dump && g_caption) std::fprintf(Out(), "caption %s\n", WideToUtf8(TextOf(dialog)).c_str());
    if (g_dump) DumpDialog(dialog);
    if (!g_png.empty()) {
        // An open pop-up is a window of its own, so the picture shows it alone; the dump is still
        // that of the dialog.
        HWND picture = popupShown ? popupShown : dialog;
        if (!vemo::platform::gdi::SaveWindowSurfacePng(picture, g_png))
            std::fprintf(stderr, "host-inspector-options: the picture could not be written\n");
    }
    // Posted, so that this handler has returned before the dialog starts to close. The default
    // dialog procedure turns WM_CLOSE into an IDCANCEL command, which both host procedures here
    // answer with EndDialog.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
}

// Set only while RunColourButton runs. Null tells the script-end handler that a pop-up has to be
// looked for by window class.
CColorButton* g_button = nullptr;

// Has to be called before the dialog is shown, as a modal call returns only after the dialog has
// ended. With neither --dump nor --png no handler is set, and nothing here closes the dialog.
void ArmScriptEnd() {
    if (!g_dump && g_png.empty()) return;
    vemo::platform::window::SetUiScriptEndHandler([](bool) {
        // Looked up when the script has ended, since no pop-up is open yet at the time of arming.
        HWND popup = g_button ? g_button->Popup() : FindWindowW(L"ColorPicker", nullptr);
        if (popup && g_button && g_dump) {
            // The open pop-up: its selected cell, where its client area lies in the dialog and
            // its cells' places in the pop-up.
            POINT origin{0, 0};
            MapWindowPoints(popup, g_dialog, &origin, 1);
            std::fprintf(Out(), "popup %d %d,%d\n", g_button->CurrentCell(), static_cast<int>(origin.x),
                         static_cast<int>(origin.y));
            for (int cell = CColorButton::kCellDefault; cell < CColorButton::kColours; ++cell) {
                if (cell == CColorButton::kCellNone) continue;
                const RECT r = g_button->CellRect(cell);
                std::fprintf(Out(), "cell %d %d,%d,%d,%d\n", cell, static_cast<int>(r.left), static_cast<int>(r.top),
                             static_cast<int>(r.right), static_cast<int>(r.bottom));
            }
        }
        // A pop-up window that exists but is hidden counts as none, so the picture falls back to
        // the dialog.
        AtScriptEnd(popup && IsWindowVisible(popup) ? popup : nullptr);
    });
}

// ---- the commands --------------------------------------------------------------------------

// The storage sizes published on this process's notify bus (the account page's notice).
struct SSizeObserver : IZyMoudleNotify {
    // Attaching here and detaching in the destructor ties the bus's raw pointer to the object's
    // lifetime.
    SSizeObserver() { IZyMoudle::Instance().AttachNotice(this); }
    ~SSizeObserver() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        // The cast gives null for any other kind of data; both the type and the data must fit
        // before the sizes are read.
        auto sizes = std::dynamic_pointer_cast<SNotifyTotalSizeData>(data);
        if (type != ENotify_TotalSize || !sizes) return;
        std::fprintf(Out(), "bus %d %d %d\n", static_cast<int>(type), sizes->nUsedSize, sizes->nTotalSize);
        std::fflush(Out());
    }
};

// What the reader engine was told of the forced background in this process, when it was.
void PrintReaderOption() {
    // -1 serves as the "not told" answer, so a run that leaves the option alone prints no reader
    // line.
    const int force = pixmill::Option("ForceBackground", -1);
    if (force != -1) std::fprintf(Out(), "reader ForceBackground %d\n", force);
}

// Shared by the options object and the page host. Flushed so that the line can be read while the
// dialog is still open.
int PrintNotify(ESysOptionNotify value) {
    std::fprintf(Out(), "notify %d\n", static_cast<int>(value));
    std::fflush(Out());
    return 0;
}

// The callback, the owner window and the script-end handler are all in place before the dialog is
// shown, because the show call blocks. What it returns is printed as "result", not used as the
// exit code.
int RunOptions(const SArgs& a) {
    std::shared_ptr<ISysOption> options = ISysOption::NewObj();
    options->SetNotifyCallback(PrintNotify);
    // A small owner window in the middle of the screen, as the programs own the dialog.
    RECT work{0, 0, 800, 600};
    // If this call fails, the 800 by 600 rectangle stands.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centres a 10 by 10 window: a work area of 1920 by 1040 from 0,0 puts it at 955,515, around
    // the middle point 960,520.
    HWND owner = CreateWindowExW(0, L"Static", L"host-inspector-options", WS_POPUP, (work.left + work.right) / 2 - 5,
                                 (work.top + work.bottom) / 2 - 5, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // None of the three show calls takes a window, so the owner is made the active one before
    // them; SW_SHOWNA alone would not activate it.
    ShowWindow(owner, SW_SHOWNA);
    SetActiveWindow(owner);
    ArmScriptEnd();
    int result = 0;
    if (a.command == "download") {
        result = options->ShowDownloadSetting();
    } else if (a.command == "proxy") {
        result = options->ShowProxySetting();
    } else {
        std::wstring page = a.page;
        // ShowOptionDialog takes text, so an id is first turned into its string. An id without a
        // string goes on as its decimal digits, and with neither id nor name the text is empty.
        if (a.pageId) page = CUIFactoryHolder::Instance().StringText(a.pageId);
        if (a.pageId && page.empty()) page = vemo::text::FormatW(L"%d", a.pageId);
        result = options->ShowOptionDialog(page);
    }
    PrintReaderOption();
    std::fprintf(Out(), "result %d\n", result);
    DestroyWindow(owner);
    return 0;
}

// The property dialog of a unit, a record or a file over a small owner window.
int RunProperty(const SArgs& a) {
    // Property dialogs are told apart by their caption, so the dump starts with it here. Like the
    // handler, it must be set before the blocking show call.
    g_caption = true;
    ArmScriptEnd();
    HWND owner = CreateWindowExW(0, L"Static", L"host-inspector-options", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_SHOWNA);
    std::shared_ptr<IProperty> property = IProperty::NewObj();
    if (a.kind == "file") property->ShowFileProperty(owner, a.path);
    else property->ShowVunProperty(owner, a.unit, a.kind == "unit" ? 1 : 4, a.literature, a.folderPath ? 1 : 0);
    DestroyWindow(owner);
    return 0;
}

// One page in a host dialog of its own (template 200 of this program: Apply 1003, close).
// Apply applies the page each time; "modified" is printed at the page's first change.
struct SPageHost {
    int pageId;
    // The host lives on RunPage's stack, so this reference holds the page until after the dialog
    // has ended.
    std::shared_ptr<ICommonSetPage> page;
};

// The host pointer arrives with WM_INITDIALOG and is kept in a static for later commands. Messages
// sent before that fall to the default case and never touch it.
INT_PTR CALLBACK PageHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    static SPageHost* host = nullptr;
    switch (m) {
        case WM_INITDIALOG: {
            host = reinterpret_cast<SPageHost*>(l);
            g_dialog = h;
            host->page = CreateSetPage(h, host->pageId);
            // Ending the dialog during WM_INITDIALOG keeps it from being shown, and RunPage then
            // prints "result -1".
            if (!host->page) {
                std::fprintf(Out(), "no page %d\n", host->pageId);
                EndDialog(h, -1);
                return TRUE;
            }
            // Apply stays enabled (a page is applied whether changed or not); the first change
            // is printed.
            host->page->SetCallbacks(
                [] {
                    // One flag for the whole process: applying the page does not reset it, so
                    // "modified" appears once at most.
                    static bool told = false;
                    if (!told) std::fprintf(Out(), "modified\n");
                    told = true;
                },
                PrintNotify);
            if (HWND page = host->page->GetHwnd()) {
                // These are dialog units, turned into pixels by the dialog's font. With base units
                // of 8 by 16, left and top become 14, right 251 * 8 / 4 = 502 and bottom 254 * 16
                // / 8 = 508, so the page is 488 by 494 pixels.
                RECT r{7, 7, 251, 254};
                MapDialogRect(h, &r);
                MoveWindow(page, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
                ShowWindow(page, SW_SHOW);
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(w) == 1003) {
                std::fprintf(Out(), "applied %d\n", host->page->Apply() ? 1 : 0);
                std::fflush(Out());
                return TRUE;
            }
            if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) {
                // The button's id becomes the printed result: 1 for OK, 2 for Cancel or the close
                // box.
                EndDialog(h, LOWORD(w));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int RunPage(const SArgs& a) {
    ArmScriptEnd();
    SPageHost host{a.pageId, nullptr};
    // The address of this function identifies the module whose resources hold the template. The
    // host goes to WM_INITDIALOG as its LPARAM.
    const INT_PTR result = DialogBoxParamW(vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&RunPage)),
                                           MAKEINTRESOURCEW(200), nullptr, PageHostProc, reinterpret_cast<LPARAM>(&host));
    PrintReaderOption();
    std::fprintf(Out(), "result %d\n", static_cast<int>(result));
    return 0;
}

// One colour button (template 201 of this program: the push button 1011).
INT_PTR CALLBACK ColourHostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG:
            g_dialog = h;
            // g_button has to point to a live button by now, which RunColourButton sees to before
            // it opens the dialog.
            g_button->SubclassWindow(GetDlgItem(h, 1011));
            g_button->m_defaultText = L"推荐";
            g_button->m_customText = L"更多颜色...";
            g_button->m_clrCurrent = static_cast<COLORREF>(l);
            return TRUE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const SColorButtonNotify*>(l);
            if (n && n->hdr.idFrom == 1011) {
                std::fprintf(Out(), "code 0x%04X %s\n", n->hdr.code, ColourText(n->clr).c_str());
                std::fflush(Out());
            }
            // A dialog procedure hands back a notice's result through DWLP_MSGRESULT; returning
            // TRUE only says that the notice was handled.
            SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDCANCEL || LOWORD(w) == IDOK) {
                // An open pop-up lets go of the mouse first, as the options dialog has it.
                if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
                EndDialog(h, LOWORD(w));
                return TRUE;
            }
            // Commands other than OK and Cancel, such as the button's own click, are sent back to
            // the control by the reflection below.
            [[fallthrough]];
        case WM_DRAWITEM: {
            // The button draws itself and opens on its own notices.
            BOOL handled = FALSE;
            const LRESULT r = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
            // FALSE leaves a message the control did not take to the default dialog procedure.
            if (!handled) return FALSE;
            SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// The button object must outlive the dialog that uses it, so it is a local here and the modal call
// runs within its scope. The starting colour travels as the dialog's LPARAM.
int RunColourButton(const SArgs& a) {
    CColorButton button;
    g_button = &button;
    ArmScriptEnd();
    const INT_PTR result =
        DialogBoxParamW(vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&RunColourButton)),
                        MAKEINTRESOURCEW(201), nullptr, ColourHostProc, static_cast<LPARAM>(a.colour));
    // Read after the dialog has ended, so this is the colour as it finally stood, or the starting
    // one when nothing was chosen.
    std::fprintf(Out(), "colour %s\n", ColourText(button.m_clrCurrent).c_str());
    std::fprintf(Out(), "result %d\n", static_cast<int>(result));
    // The script-end handler stays set and reads this pointer, so it must not keep the address of
    // a button about to go.
    g_button = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Out();
    const SArgs a = Parse(argc, argv);
    g_dump = a.dump;
    g_png = a.png;
    // Made after Parse, because std::exit in Usage would skip its destructor. It then listens
    // until the command has returned.
    SSizeObserver sizes;
    if (a.command == "page") return RunPage(a);
    if (a.command == "colour-button") return RunColourButton(a);
    if (a.command == "property") return RunProperty(a);
    // Parse let only dialog, download and proxy get this far.
    return RunOptions(a);
}
