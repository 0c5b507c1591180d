// The common file and folder dialogs, answered by the UI script.
#include "Platform/Controls/FileDialog.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Controls/DisplayFileChooser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"

namespace {

thread_local DWORD t_dialogError = 0;

enum class Kind { Open, Save, Folder };

const wchar_t* KindName(Kind k) { return k == Kind::Open ? L"open" : k == Kind::Save ? L"save" : L"folder"; }

bool Exists(const std::wstring& path, bool folder) {
    struct stat sb;
    const std::string native = vemo::platform::NativePath(path);
    if (native.empty() || stat(native.c_str(), &sb) != 0) return false;
    return folder ? S_ISDIR(sb.st_mode) : true;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

size_t NameStart(const std::wstring& path) {
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1])) --i;
    return i;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t i = NameStart(path);
    if (i == 0) return std::wstring();
    return i == 1 ? path.substr(0, 1) : path.substr(0, i - 1);
}

// The position after the name's last dot, 0 when it has none.
size_t ExtensionAt(const std::wstring& path) {
    const size_t name = NameStart(path);
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos || dot < name || dot + 1 == path.size() ? 0 : dot + 1;
}

std::vector<std::wstring> SplitAnswer(const std::wstring& answer, bool multi) {
    std::vector<std::wstring> out;
    if (!multi) {
        out.push_back(answer);
        return out;
    }
    size_t start = 0;
    for (;;) {
        const size_t bar = answer.find(L'|', start);
        std::wstring part = answer.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        if (!part.empty()) out.push_back(part);
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    return out;
}

// The next answer of the script, serving the thread's messages while the script still runs;
// empty when there is none to come.
bool NextAnswer(std::wstring* answer) {
    for (;;) {
        if (vemo::platform::window::TakeScriptDialogAnswer(answer)) return true;
        if (!vemo::platform::window::UiScriptRunning()) return false;
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return false;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
            continue;
        }
        // Nothing to do until a message comes or the script's next step is due.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

struct Request {
    Kind kind;
    HWND owner = nullptr;
    std::wstring title;
    bool multi = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
    std::wstring defExt;
    std::wstring initialDir;
    std::wstring initialName;
    std::vector<std::pair<std::wstring, std::wstring>> filters;  // label, patterns
    size_t filterIndex = 0;
    // For the folder browser: asked of each answer before it is taken.
    bool (*accept)(void* context, const std::wstring& path) = nullptr;
    void* context = nullptr;
};

// On a display: the display's chooser, answered by its user or the script (the answer in the
// script's form: paths joined by "|", or IDCANCEL).
bool ChooseOnDisplay(vemo::platform::controls::detail::DisplayFileChooser& display, const Request& r,
                     std::wstring* answer) {
    using vemo::text::WideToUtf8;
    vemo::platform::controls::detail::ChooserRequest c;
    c.kind = r.kind == Kind::Open   ? vemo::platform::controls::detail::ChooserRequest::Open
             : r.kind == Kind::Save ? vemo::platform::controls::detail::ChooserRequest::Save
                                    : vemo::platform::controls::detail::ChooserRequest::Folder;
    c.title = WideToUtf8(r.title);
    for (const auto& [label, patterns] : r.filters) c.filters.emplace_back(WideToUtf8(label), WideToUtf8(patterns));
    c.filterIndex = r.filterIndex;
    c.multi = r.multi;
    c.folder = r.initialDir.empty() ? std::string() : vemo::platform::NativePath(r.initialDir);
    c.name = WideToUtf8(r.initialName);
    // A scripted run gives its answer first (the script goes on while the program's own window
    // has the focus), then the chooser takes it; with a script that ends unanswered the dialog
    // is cancelled, without a script the chooser's user answers.
    const char* script = std::getenv("VEMO_UI_SCRIPT");
    std::wstring scripted;
    if (script && *script && !NextAnswer(&scripted)) scripted = L"IDCANCEL";
    const std::vector<std::string> paths = display.Choose(c, scripted.empty() ? nullptr : &scripted);
    answer->clear();
    for (const auto& p : paths) *answer += (answer->empty() ? L"" : L"|") + vemo::text::Utf8ToWide(p);
    if (answer->empty()) *answer = L"IDCANCEL";
    return true;
}

// Runs the dialog: the chosen paths, or false when cancelled.
bool Ask(const Request& r, std::vector<std::wstring>* chosen) {
    std::wstring answer;
    bool taken = false;
    auto* display = vemo::platform::controls::detail::TheDisplayFileChooser();
    while (!taken && (display ? ChooseOnDisplay(*display, r, &answer) : NextAnswer(&answer))) {
        if (answer == L"IDCANCEL") break;
        std::vector<std::wstring> paths = SplitAnswer(answer, r.multi);
        if (paths.empty()) continue;
        taken = true;
        for (auto& p : paths) {
            if (!IsSeparator(p[0]) && !(p.size() > 1 && p[1] == L':') && !r.initialDir.empty())
                p = r.initialDir + (IsSeparator(r.initialDir.back()) ? L"" : L"/") + p;
            if (r.kind == Kind::Save && !r.defExt.empty() && !ExtensionAt(p)) p += L"." + r.defExt;
            if (r.kind == Kind::Folder) {
                if (r.accept && !r.accept(r.context, p)) taken = false;
                continue;
            }
            if (r.fileMustExist && !Exists(p, false)) taken = false;
            if (r.pathMustExist && !FolderOf(p).empty() && !Exists(FolderOf(p), true)) taken = false;
            if (taken && r.kind == Kind::Save && r.overwritePrompt && Exists(p, false)) {
                const std::wstring text = p + L" 已存在。\n要替换它吗？";
                if (MessageBoxW(r.owner, text.c_str(), r.title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) taken = false;
            }
        }
        if (taken) *chosen = std::move(paths);
    }
    std::wstring traced;
    if (taken) {
        for (const auto& p : *chosen) traced += (traced.empty() ? L"" : L"|") + p;
    } else {
        traced = L"IDCANCEL";
    }
    vemo::platform::window::TraceUiLine({L"filedialog", KindName(r.kind), r.title, traced});
    return taken;
}

std::wstring Text(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }

// The result in the caller's structure: a path, or the folder and names of a selection.
BOOL Deliver(LPOPENFILENAMEW ofn, const std::vector<std::wstring>& paths) {
    std::wstring list;  // with its NULs
    WORD offset = 0, extension = 0;
    const bool explorerList = (ofn->Flags & OFN_ALLOWMULTISELECT) && paths.size() > 1;
    if (explorerList) {
        // The folder all paths share, then each path below it.
        std::wstring folder = FolderOf(paths[0]);
        for (const auto& p : paths) {
            while (!folder.empty() && !(p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 &&
                                        (IsSeparator(p[folder.size()]) || IsSeparator(folder.back()))))
                folder = FolderOf(folder);
        }
        list = folder;
        list += L'\0';
        offset = static_cast<WORD>(folder.size() + 1);
        for (const auto& p : paths) {
            size_t from = folder.size();
            while (from < p.size() && IsSeparator(p[from])) ++from;
            list += p.substr(from);
            list += L'\0';
        }
        list += L'\0';
    } else {
        list = paths[0];
        list += L'\0';
        if (ofn->Flags & OFN_ALLOWMULTISELECT) list += L'\0';
        offset = static_cast<WORD>(NameStart(paths[0]));
        extension = static_cast<WORD>(ExtensionAt(paths[0]));
    }
    if (list.size() > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(list.size(), 0xFFFF));
        t_dialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::wmemcpy(ofn->lpstrFile, list.data(), list.size());
    ofn->nFileOffset = offset;
    ofn->nFileExtension = extension;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0 && !explorerList) {
        const std::wstring name = paths[0].substr(offset);
        const size_t n = std::min(name.size(), static_cast<size_t>(ofn->nMaxFileTitle - 1));
        std::wmemcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, Kind kind) {
    t_dialogError = 0;
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_dialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    Request r;
    r.kind = kind;
    r.owner = ofn->hwndOwner;
    r.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (kind == Kind::Open ? L"打开" : L"另存为");
    r.multi = kind == Kind::Open && (ofn->Flags & OFN_ALLOWMULTISELECT);
    r.fileMustExist = kind == Kind::Open && (ofn->Flags & OFN_FILEMUSTEXIST);
    r.pathMustExist = (ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
    r.overwritePrompt = kind == Kind::Save && (ofn->Flags & OFN_OVERWRITEPROMPT);
    r.defExt = Text(ofn->lpstrDefExt);
    while (!r.defExt.empty() && r.defExt[0] == L'.') r.defExt.erase(0, 1);
    r.initialDir = Text(ofn->lpstrInitialDir);
    if (ofn->lpstrFile[0]) r.initialName = std::wstring(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    // The filter pairs, up to the empty text that ends them (and never further than 32768
    // characters, for a list that lacks it).
    if (const wchar_t* f = ofn->lpstrFilter) {
        const wchar_t* const end = f + 32768;
        while (f < end && *f) {
            const size_t n = wcsnlen(f, static_cast<size_t>(end - f));
            std::wstring label(f, n);
            f += n + 1;
            if (f >= end || !*f) break;
            const size_t m = wcsnlen(f, static_cast<size_t>(end - f));
            r.filters.emplace_back(label, std::wstring(f, m));
            f += m + 1;
        }
    }
    if (ofn->nFilterIndex > 0 && ofn->nFilterIndex <= r.filters.size()) r.filterIndex = ofn->nFilterIndex - 1;
    std::vector<std::wstring> paths;
    if (!Ask(r, &paths)) return FALSE;
    return Deliver(ofn, paths);
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, Kind::Open); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, Kind::Save); }
DWORD CommDlgExtendedError() { return t_dialogError; }

// ---- Item id lists -------------------------------------------------------------------------------
//
// Ours hold one item: cb (2 bytes, the item's size), a mark, two bytes of padding (so that the
// characters are aligned), the path's characters and a NUL, then the list's ending item of
// cb 0.

namespace {

constexpr BYTE kPathMark[4] = {'V', 'F', 'S', 'P'};
constexpr size_t kHead = sizeof(USHORT) + sizeof kPathMark + 2;

const wchar_t* PathOfList(PCIDLIST_ABSOLUTE pidl) {
    if (!pidl) return nullptr;
    const auto* bytes = reinterpret_cast<const BYTE*>(pidl);
    if (std::memcmp(bytes + sizeof(USHORT), kPathMark, sizeof kPathMark) != 0) return nullptr;
    return reinterpret_cast<const wchar_t*>(bytes + kHead);
}

}  // namespace

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath) {
    if (!pszPath || !*pszPath) return nullptr;
    const size_t chars = std::wcslen(pszPath) + 1;
    const size_t item = kHead + chars * sizeof(wchar_t);
    if (item > 0xFFFF) return nullptr;
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(item + sizeof(USHORT)));
    if (!bytes) return nullptr;
    const USHORT cb = static_cast<USHORT>(item), end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof(USHORT), kPathMark, sizeof kPathMark);
    std::memset(bytes + sizeof(USHORT) + sizeof kPathMark, 0, 2);
    std::memcpy(bytes + kHead, pszPath, chars * sizeof(wchar_t));
    std::memcpy(bytes + item, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

void ILFree(PIDLIST_ABSOLUTE pidl) { CoTaskMemFree(pidl); }

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
    const wchar_t* path = PathOfList(pidl);
    if (!pszPath) return FALSE;
    if (!path || std::wcslen(path) >= MAX_PATH) {
        pszPath[0] = 0;
        return FALSE;
    }
    std::wcscpy(pszPath, path);
    return TRUE;
}

HRESULT SHParseDisplayName(LPCWSTR pszName, IBindCtx*, PIDLIST_ABSOLUTE* ppidl, SFGAOF, SFGAOF* psfgaoOut) {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    if (psfgaoOut) *psfgaoOut = 0;
    if (!pszName || !*pszName) return E_INVALIDARG;
    if (!Exists(pszName, false)) return static_cast<HRESULT>(0x80070002L);  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
    *ppidl = ILCreateFromPathW(pszName);
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE pidlFolder, UINT cidl, PCUITEMID_CHILD_ARRAY* apidl, DWORD) {
    const wchar_t* folder = PathOfList(pidlFolder);
    if (!folder) return E_INVALIDARG;
    const wchar_t* item = cidl && apidl ? PathOfList(apidl[0]) : nullptr;
    std::wstring target = folder;
    if (item) {
        // A child given by its name, or an absolute list of its own.
        target = IsSeparator(item[0]) || (item[0] && item[1] == L':') ? std::wstring(item)
                                                                     : target + L"/" + item;
    }
    const std::wstring params = (item || !Exists(folder, true) ? L"/select," : L"") + target;
    const auto r = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"explorer.exe", params.c_str(), nullptr, SW_SHOWNORMAL));
    return r > 32 ? S_OK : E_FAIL;
}

// ---- Folder browser --------------------------------------------------------------------------------

namespace {

struct Browse {
    LPBROWSEINFOW info;
    HWND dialog = nullptr;
    bool okEnabled = true;
    std::wstring selection, status, okText;
};

LRESULT CALLBACK BrowseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (b) {
        switch (m) {
            case BFFM_ENABLEOK:
                b->okEnabled = l != 0;
                return 0;
            case BFFM_SETSELECTIONW:
                if (w) {
                    if (l) b->selection = reinterpret_cast<LPCWSTR>(l);
                } else if (const wchar_t* p = PathOfList(reinterpret_cast<PCIDLIST_ABSOLUTE>(l))) {
                    b->selection = p;
                }
                return 0;
            case BFFM_SETSTATUSTEXTW:
                b->status = l ? reinterpret_cast<LPCWSTR>(l) : L"";
                return 0;
            case BFFM_SETOKTEXT:
                b->okText = l ? reinterpret_cast<LPCWSTR>(l) : L"";
                return 0;
            case BFFM_SETEXPANDED:
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(h, m, w, l);
}

bool AcceptFolder(void* context, const std::wstring& path) {
    auto* b = static_cast<Browse*>(context);
    if ((b->info->ulFlags & BIF_RETURNONLYFSDIRS) && !Exists(path, true)) return false;
    b->selection = path;
    if (!b->info->lpfn) return true;
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.c_str());
    b->okEnabled = true;
    b->info->lpfn(b->dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), b->info->lParam);
    ILFree(item);
    return b->okEnabled;
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
    if (!lpbi) return nullptr;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = BrowseProc;
        wc.lpszClassName = L"VemoBrowseForFolder";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    Browse b;
    b.info = lpbi;
    // The dialog's window: hidden, owned by the owner, the callback's partner.
    b.dialog = CreateWindowExW(0, L"VemoBrowseForFolder", L"浏览文件夹", WS_POPUP, 0, 0, 0, 0, lpbi->hwndOwner, nullptr,
                               nullptr, nullptr);
    if (b.dialog) SetWindowLongPtrW(b.dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
    if (lpbi->lpfn && b.dialog) lpbi->lpfn(b.dialog, BFFM_INITIALIZED, 0, lpbi->lParam);
    Request r;
    r.kind = Kind::Folder;
    r.owner = lpbi->hwndOwner;
    r.title = lpbi->lpszTitle ? lpbi->lpszTitle : L"浏览文件夹";
    r.accept = AcceptFolder;
    r.context = &b;
    std::vector<std::wstring> paths;
    const bool ok = Ask(r, &paths);
    if (b.dialog) DestroyWindow(b.dialog);
    if (!ok) return nullptr;
    std::wstring path = paths[0];
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == L':')) path.pop_back();
    if (lpbi->pszDisplayName) {
        const std::wstring name = path.substr(NameStart(path));
        const size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
        std::wmemcpy(lpbi->pszDisplayName, name.data(), n);
        lpbi->pszDisplayName[n] = 0;
    }
    return ILCreateFromPathW(path.c_str());
}

#ifndef VEMO_WITH_GTK
namespace vemo::platform::controls::detail {
DisplayFileChooser* TheDisplayFileChooser() { return nullptr; }
}  // namespace vemo::platform::controls::detail
#endif
