// host-shellprobe: the shell services of the layer, one command per run, for their tests.
//
//   host-shellprobe open [--multi] [--filter TEXT]     the chosen path(s), one a line, or "cancel"
//   host-shellprobe save [--ext EXT] [--name NAME]
//   host-shellprobe folder [--title TEXT]
//   host-shellprobe clip-set-text TEXT | clip-set-files PATH... | clip-set-format NAME HEXBYTES
//   host-shellprobe clip-get-text | clip-get-files | clip-get-format NAME   (exit 1 when absent)
//   host-shellprobe shell-open TARGET [--verb VERB]    the result value
//   host-shellprobe tray add|modify|delete ID [TIP] [--hwnd HEX] [--once]
//   host-shellprobe drag [--file PATH]... [--text TEXT] [--image]
//                                                      a list pane (left) dragging to a tree pane
//   host-shellprobe drop [--accept-files]              the window takes one drop; what it got
//   host-shellprobe menu                               a nested popup menu of code pages; the id chosen
//
// Shows a small owner window "host-shellprobe" and runs the command on its UI thread once the
// window is shown, so a VEMO_UI_SCRIPT answers its dialogs. In --filter TEXT, "|" stands for
// the NULs of the filter list. "tray add" prints the window handle (#HEX) and keeps running
// until its icon is deleted (by any process) or 30 s pass, unless --once (meanwhile it prints
// "callback ID MOUSEMESSAGE" for each callback message of the icon). "drag" prints one
// line per call its tree pane gets (DragEnter with the formats, DragOver, DragLeave, Drop)
// and, when the drag ends, "effect N" (" cancelled" after it when it was). The list's drags
// carry "VemoClipbrdData", the files of --file as CF_HDROP and --text as CF_UNICODETEXT;
// with --image the drag-image helper takes the list's picture of the drag (a block of
// 200,40,40, the pointer 10,10 into it; "image WxH" is printed). The clipboard's set commands end at once headless; on
// a display they print "owner" and keep the data until another owner takes the clipboard or
// 30 s pass (--once: they end at once). "drop" makes the window a drop target (with
// --accept-files: a window that accepts files) and prints what one drop brought ("DragEnter"
// with the formats, then "Drop", the files one a line and "text TEXT"; or "WM_DROPFILES" and
// the files), then ends (after 30 s without a drop too). Exit code 0 when done, 1 when the asked data is
// absent or the command failed, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/Tray.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

std::vector<std::string> g_args;
int g_exit = 0;
HWND g_window = nullptr;
constexpr UINT kRun = WM_APP + 1;
constexpr UINT kTrayMessage = WM_APP + 2;
constexpr UINT_PTR kTrayWatch = 1, kGiveUp = 2, kClipWatch = 3;
UINT g_trayId = 0;

void Print(const std::wstring& line) { std::printf("%s\n", WideToUtf8(line).c_str()); }

// The value of an option after the command's words, or the fallback.
std::string Option(const std::string& name, const std::string& fallback = std::string()) {
    for (size_t i = 1; i + 1 < g_args.size(); ++i)
        if (g_args[i] == name) return g_args[i + 1];
    return fallback;
}
// Every value of an option given more than once.
std::vector<std::string> Options(const std::string& name) {
    std::vector<std::string> out;
    for (size_t i = 1; i + 1 < g_args.size(); ++i)
        if (g_args[i] == name) out.push_back(g_args[++i]);
    return out;
}
bool Flag(const std::string& name) {
    for (size_t i = 1; i < g_args.size(); ++i)
        if (g_args[i] == name) return true;
    return false;
}
// The words after the command that are neither options nor their values.
std::vector<std::string> Words() {
    std::vector<std::string> out;
    for (size_t i = 1; i < g_args.size(); ++i) {
        if (g_args[i].rfind("--", 0) == 0) {
            if (g_args[i] != "--multi" && g_args[i] != "--once") ++i;
            continue;
        }
        out.push_back(g_args[i]);
    }
    return out;
}

void Done(int code) {
    g_exit = code;
    std::fflush(stdout);
    PostMessageW(g_window, WM_CLOSE, 0, 0);
}

void FileDialog(const std::string& kind) {
    std::vector<WCHAR> buffer(4096, 0);
    std::wstring filter = Utf8ToWide(Option("--filter", "所有文件(*.*)|*.*|")) + L'|';
    for (auto& c : filter)
        if (c == L'|') c = 0;
    const std::wstring ext = Utf8ToWide(Option("--ext")), name = Utf8ToWide(Option("--name"));
    if (kind == "folder") {
        const std::wstring title = Utf8ToWide(Option("--title", "请选择保存路径："));
        BROWSEINFOW bi{};
        WCHAR display[MAX_PATH] = {};
        bi.hwndOwner = g_window;
        bi.lpszTitle = title.c_str();
        bi.pszDisplayName = display;
        bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
        WCHAR path[MAX_PATH] = {};
        if (pidl && SHGetPathFromIDListW(pidl, path)) Print(path);
        else Print(L"cancel");
        ILFree(pidl);
        return Done(0);
    }
    std::wcsncpy(buffer.data(), name.c_str(), buffer.size() - 1);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g_window;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (Flag("--multi") ? OFN_ALLOWMULTISELECT : 0) |
                (kind == "save" ? OFN_OVERWRITEPROMPT : 0);
    const BOOL ok = kind == "save" ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!ok) {
        if (CommDlgExtendedError()) std::fprintf(stderr, "host-shellprobe: dialog error 0x%lX\n", static_cast<unsigned long>(CommDlgExtendedError()));
        Print(L"cancel");
        return Done(CommDlgExtendedError() ? 1 : 0);
    }
    const WCHAR* p = buffer.data();
    std::wstring first = p;
    p += first.size() + 1;
    if (!(ofn.Flags & OFN_ALLOWMULTISELECT) || !*p) {
        Print(first);
    } else {
        for (; *p; p += std::wcslen(p) + 1) Print(first + L"/" + p);
    }
    Done(0);
}

bool ParseHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string two = hex.substr(i, 2);
        const long v = std::strtol(two.c_str(), &end, 16);
        if (*end) return false;
        bytes->push_back(static_cast<char>(v));
    }
    return true;
}

// After a set: on a display the probe keeps the clipboard's data until another owner takes it
// or 30 s pass (--once: at once).
void Owning(bool ok) {
    if (!ok) return Done(1);
    if (Flag("--once") || !vemo::platform::window::IsDisplayThread()) return Done(0);
    std::printf("owner\n");
    std::fflush(stdout);
    SetTimer(g_window, kClipWatch, 50, nullptr);
    SetTimer(g_window, kGiveUp, 30000, nullptr);
}

void Clipboard(const std::string& cmd) {
    using namespace vemo::platform::controls;
    const std::vector<std::string> w = Words();
    if (cmd == "clip-set-text" && w.size() == 1) return Owning(SetClipboardText(Utf8ToWide(w[0]), g_window));
    if (cmd == "clip-set-files" && !w.empty()) {
        std::vector<std::wstring> paths;
        for (const auto& p : w) paths.push_back(Utf8ToWide(p));
        return Owning(SetClipboardFiles(paths, g_window));
    }
    if (cmd == "clip-set-format" && w.size() == 2) {
        std::string bytes;
        const UINT f = RegisterClipboardFormatW(Utf8ToWide(w[0]).c_str());
        if (!f || !ParseHex(w[1], &bytes)) return Done(2);
        return Owning(SetClipboardBytes(f, bytes, g_window));
    }
    if (cmd == "clip-get-text" && w.empty()) {
        if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return Done(1);
        Print(ClipboardText());
        return Done(0);
    }
    if (cmd == "clip-get-files" && w.empty()) {
        const auto files = ClipboardFiles();
        for (const auto& f : files) Print(f);
        return Done(files.empty() ? 1 : 0);
    }
    if (cmd == "clip-get-format" && w.size() == 1) {
        std::string bytes;
        if (!ClipboardBytes(RegisterClipboardFormatW(Utf8ToWide(w[0]).c_str()), &bytes)) return Done(1);
        static const char* hex = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        std::printf("%s\n", out.c_str());
        return Done(0);
    }
    Done(2);
}

void Tray() {
    const std::vector<std::string> w = Words();
    if (w.size() < 2) return Done(2);
    const std::string op = w[0];
    g_trayId = static_cast<UINT>(std::strtoul(w[1].c_str(), nullptr, 10));
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    const std::string hwnd = Option("--hwnd");
    nid.hWnd = hwnd.empty() ? g_window : reinterpret_cast<HWND>(std::strtoull(hwnd.c_str() + (hwnd[0] == '#'), nullptr, 16));
    nid.uID = g_trayId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | (w.size() > 2 ? NIF_TIP : 0);
    nid.uCallbackMessage = kTrayMessage;
    if (w.size() > 2) std::wcsncpy(nid.szTip, Utf8ToWide(w[2]).c_str(), 127);
    const DWORD message = op == "add" ? NIM_ADD : op == "modify" ? NIM_MODIFY : op == "delete" ? NIM_DELETE : 0xFFFF;
    if (message == 0xFFFF) return Done(2);
    if (!Shell_NotifyIconW(message, &nid)) return Done(1);
    if (op != "add" || Flag("--once")) return Done(0);
    wchar_t text[32];
    std::swprintf(text, 32, L"#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(g_window)));
    Print(text);
    std::fflush(stdout);
    SetTimer(g_window, kTrayWatch, 50, nullptr);
    SetTimer(g_window, kGiveUp, 30000, nullptr);
}

bool TrayIconLives() {
    for (const auto& icon : vemo::platform::shell::TrayIcons())
        if (icon.hwnd == g_window && icon.id == g_trayId) return true;
    return false;
}

// ---- drag: a list pane that starts drags, a tree pane that takes drops ------------------------

// The formats of a data object, each after a space: CF_HDROP, CF_UNICODETEXT, registered
// formats by name, others by number.
std::string FormatNames(IDataObject* data) {
    std::string formats;
    IEnumFORMATETC* e = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &e) != S_OK) return formats;
    FORMATETC f;
    while (e->Next(1, &f, nullptr) == S_OK) {
        WCHAR name[128] = {};
        formats += " " + (f.cfFormat == CF_HDROP                               ? std::string("CF_HDROP")
                          : f.cfFormat == CF_UNICODETEXT                      ? std::string("CF_UNICODETEXT")
                          : GetClipboardFormatNameW(f.cfFormat, name, 128) ? WideToUtf8(name)
                                                                             : std::to_string(f.cfFormat));
    }
    e->Release();
    return formats;
}

// The probe's drop targets live as long as the process.
class StaticTarget : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

class TreeTarget final : public StaticTarget {
public:
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        std::printf("DragEnter%s\n", FormatNames(data).c_str());
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        if (!over_++) std::printf("DragOver\n");
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }
    HRESULT DragLeave() override {
        std::printf("DragLeave\n");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC f{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"VemoClipbrdData")), nullptr, 1, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        std::string text;
        if (data->GetData(&f, &m) == S_OK) {
            text = WideToUtf8(static_cast<const wchar_t*>(GlobalLock(m.hGlobal)));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        std::printf("Drop %s\n", text.c_str());
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }

private:
    int over_ = 0;
};

class ListSource final : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// The window of "drop": prints what a drop brings and ends.
class WindowTarget final : public StaticTarget {
public:
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        std::printf("DragEnter%s\n", FormatNames(data).c_str());
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        std::printf("Drop\n");
        FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (data->GetData(&f, &m) == S_OK) {
            PrintFiles(static_cast<HDROP>(m.hGlobal));
            ReleaseStgMedium(&m);
        }
        f.cfFormat = CF_UNICODETEXT;
        if (data->GetData(&f, &m) == S_OK) {
            std::printf("text %s\n", WideToUtf8(static_cast<const wchar_t*>(GlobalLock(m.hGlobal))).c_str());
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *effect &= DROPEFFECT_COPY;
        Done(0);
        return S_OK;
    }
    static void PrintFiles(HDROP drop) {
        const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            std::vector<WCHAR> name(DragQueryFileW(drop, i, nullptr, 0) + 1);
            DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
            Print(name.data());
        }
    }
};

WindowTarget g_windowTarget;

void Drop() {
    OleInitialize(nullptr);
    if (Flag("--accept-files")) DragAcceptFiles(g_window, TRUE);
    else RegisterDragDrop(g_window, &g_windowTarget);
    SetTimer(g_window, kGiveUp, 30000, nullptr);
}

TreeTarget g_tree;
ListSource g_source;
bool g_pressed = false, g_dragged = false;

// The data of the list's drag: "VemoClipbrdData", then the files and the text asked for.
IDataObject* ListData() {
    IDataObject* data = vemo::platform::ole::CreateDataObject();
    auto put = [data](UINT format, const void* bytes, size_t size) {
        FORMATETC f{static_cast<CLIPFORMAT>(format), nullptr, 1, -1, TYMED_HGLOBAL};
        STGMEDIUM s{};
        s.tymed = TYMED_HGLOBAL;
        s.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(s.hGlobal), bytes, size);
        GlobalUnlock(s.hGlobal);
        data->SetData(&f, &s, TRUE);
    };
    const std::wstring xml = L"<CopyItem sLiterGuid=\"1\"/>";
    put(RegisterClipboardFormatW(L"VemoClipbrdData"), xml.c_str(), (xml.size() + 1) * sizeof(wchar_t));
    std::vector<std::wstring> files;
    for (const auto& f : Options("--file")) files.push_back(Utf8ToWide(f));
    if (!files.empty()) {
        FORMATETC f{CF_HDROP, nullptr, 1, -1, TYMED_HGLOBAL};
        STGMEDIUM s{};
        s.tymed = TYMED_HGLOBAL;
        s.hGlobal = vemo::platform::controls::MakeDropFiles(files, POINT{0, 0}, FALSE);
        data->SetData(&f, &s, TRUE);
    }
    if (Flag("--text")) {
        const std::wstring text = Utf8ToWide(Option("--text"));
        put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
    return data;
}

// The list's picture of a drag: a block of 200,40,40 over the helper's bitmap.
LRESULT ListDragImage(SHDRAGIMAGE* image) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image->hbmpDragImage);
    RECT r{0, 0, image->sizeDragImage.cx, image->sizeDragImage.cy};
    HBRUSH b = CreateSolidBrush(RGB(200, 40, 40));
    FillRect(dc, &r, b);
    DeleteObject(b);
    SelectObject(dc, old);
    DeleteDC(dc);
    image->ptOffset = POINT{10, 10};
    return 1;
}

LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    const bool list = GetDlgCtrlID(h) == 1;
    static const UINT kGetDragImage = RegisterWindowMessageW(L"ShellGetDragImage");
    if (m == kGetDragImage && list) return ListDragImage(reinterpret_cast<SHDRAGIMAGE*>(l));
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            HBRUSH b = CreateSolidBrush(list ? RGB(220, 230, 250) : RGB(230, 250, 220));
            FillRect(dc, &r, b);
            DeleteObject(b);
            DrawTextW(dc, list ? L"列表" : L"树", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (list) {
                g_pressed = true;
                SetCapture(h);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (list && g_pressed && (w & MK_LBUTTON) && !g_dragged) {
                g_dragged = true;
                IDataObject* data = ListData();
                IDragSourceHelper* images = nullptr;
                if (Flag("--image") &&
                    CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                     reinterpret_cast<void**>(&images)) == S_OK) {
                    POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                    SHDRAGIMAGE image{};
                    if (images->InitializeFromWindow(h, &at, data) == S_OK &&
                        vemo::platform::ole::DragImageOf(data, &image))
                        std::printf("image %ldx%ld\n", static_cast<long>(image.sizeDragImage.cx),
                                    static_cast<long>(image.sizeDragImage.cy));
                }
                DWORD effect = DROPEFFECT_NONE;
                const HRESULT hr = DoDragDrop(data, &g_source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
                data->Release();
                if (images) images->Release();
                std::printf("effect %lu%s\n", static_cast<unsigned long>(effect), hr == DRAGDROP_S_DROP ? "" : " cancelled");
                std::fflush(stdout);
                g_pressed = false;
            }
            return 0;
        case WM_LBUTTONUP:
            g_pressed = false;
            if (GetCapture() == h) ReleaseCapture();
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

void Drag() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PaneProc;
    wc.lpszClassName = L"VemoShellProbePane";
    RegisterClassExW(&wc);
    OleInitialize(nullptr);
    CreateWindowExW(0, L"VemoShellProbePane", L"list", WS_CHILD | WS_VISIBLE, 10, 10, 130, 180, g_window,
                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND tree = CreateWindowExW(0, L"VemoShellProbePane", L"tree", WS_CHILD | WS_VISIBLE, 160, 10, 130, 180, g_window,
                                reinterpret_cast<HMENU>(2), nullptr, nullptr);
    RegisterDragDrop(tree, &g_tree);
    // The script drives the rest; the window closes when it ends.
}

// A code-page menu as the import dialog has it: the common code pages, then "更多" with
// region submenus; the command ids are the code pages. Prints the id chosen (0: none).
void Menu() {
    HMENU menu = CreatePopupMenu(), more = CreatePopupMenu(), chinese = CreatePopupMenu(), western = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 936, L"简体中文(GB2312)");
    AppendMenuW(menu, MF_STRING, 65001, L"Unicode(UTF-8)");
    AppendMenuW(menu, MF_STRING, 1200, L"Unicode");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(chinese, MF_STRING, 950, L"繁体中文(Big5)");
    AppendMenuW(chinese, MF_STRING, 54936, L"简体中文(GB18030)");
    AppendMenuW(western, MF_STRING, 1252, L"西欧(Windows)");
    AppendMenuW(western, MF_STRING, 28591, L"西欧(ISO)");
    AppendMenuW(more, MF_POPUP, reinterpret_cast<UINT_PTR>(chinese), L"中文");
    AppendMenuW(more, MF_POPUP, reinterpret_cast<UINT_PTR>(western), L"西欧");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"更多");
    RECT r;
    GetWindowRect(g_window, &r);
    const UINT id = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                       (r.left + r.right) / 2, (r.top + r.bottom) / 2, g_window, nullptr));
    DestroyMenu(menu);
    std::printf("%u\n", id);
    Done(0);
}

void Run() {
    const std::string cmd = g_args.empty() ? "" : g_args[0];
    if (cmd == "open" || cmd == "save" || cmd == "folder") return FileDialog(cmd);
    if (cmd.rfind("clip-", 0) == 0) return Clipboard(cmd);
    if (cmd == "shell-open") {
        const std::vector<std::string> w = Words();
        if (w.size() != 1) return Done(2);
        const std::wstring verb = Utf8ToWide(Option("--verb", "open"));
        const auto r = reinterpret_cast<intptr_t>(
            ShellExecuteW(g_window, verb.c_str(), Utf8ToWide(w[0]).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        std::printf("%ld\n", static_cast<long>(r));
        return Done(0);
    }
    if (cmd == "tray") return Tray();
    if (cmd == "drag") return Drag();
    if (cmd == "drop") return Drop();
    if (cmd == "menu") return Menu();
    std::fprintf(stderr, "host-shellprobe: unknown command %s\n", cmd.c_str());
    Done(2);
}

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case kRun:
            Run();
            return 0;
        case kTrayMessage:
            std::printf("callback %u %u\n", static_cast<unsigned>(w), static_cast<unsigned>(l));
            std::fflush(stdout);
            return 0;
        case WM_DROPFILES:
            std::printf("WM_DROPFILES\n");
            WindowTarget::PrintFiles(reinterpret_cast<HDROP>(w));
            DragFinish(reinterpret_cast<HDROP>(w));
            Done(0);
            return 0;
        case WM_TIMER:
            if (w == kClipWatch && GetClipboardOwner() != h) {
                KillTimer(h, kClipWatch);
                KillTimer(h, kGiveUp);
                Done(0);
                return 0;
            }
            if (w == kGiveUp || (w == kTrayWatch && !TrayIconLives())) {
                KillTimer(h, kTrayWatch);
                KillTimer(h, kGiveUp);
                if (w == kGiveUp) {
                    NOTIFYICONDATAW nid{};
                    nid.cbSize = sizeof nid;
                    nid.hWnd = h;
                    nid.uID = g_trayId;
                    Shell_NotifyIconW(NIM_DELETE, &nid);
                }
                Done(0);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r;
            GetClientRect(h, &r);
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            EndPaint(h, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(g_exit);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-shellprobe open [--multi] [--filter TEXT]\n"
    "       host-shellprobe save [--ext EXT] [--name NAME]\n"
    "       host-shellprobe folder [--title TEXT]\n"
    "       host-shellprobe clip-set-text TEXT | clip-set-files PATH... | clip-set-format NAME HEX\n"
    "       host-shellprobe clip-get-text | clip-get-files | clip-get-format NAME\n"
    "       host-shellprobe shell-open TARGET [--verb VERB]\n"
    "       host-shellprobe tray add|modify|delete ID [TIP] [--hwnd HEX] [--once]\n"
    "       host-shellprobe drag [--file PATH]... [--text TEXT] [--image]\n"
    "       host-shellprobe drop [--accept-files]\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (int i = 1; i < argc; ++i) g_args.push_back(argv[i]);
    if (g_args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VemoShellProbe";
    RegisterClassExW(&wc);
    vemo::platform::window::SetUiScriptEndHandler([](bool completed) {
        if (!completed && g_exit == 0) g_exit = 3;
        if (g_args[0] == "drag" && g_window) PostMessageW(g_window, WM_CLOSE, 0, 0);
    });
    g_window = CreateWindowExW(0, L"VemoShellProbe", L"host-shellprobe", WS_POPUP, 200, 200, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
    if (!g_window) {
        std::fprintf(stderr, "host-shellprobe: the window cannot be created\n");
        return 1;
    }
    ShowWindow(g_window, SW_SHOW);
    PostMessageW(g_window, kRun, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::fflush(stdout);
    return g_exit;
}
