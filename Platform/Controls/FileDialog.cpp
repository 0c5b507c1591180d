// The common file and folder dialogs, answered by the UI script.
#include "Platform/Controls/FileDialog.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Platform/Controls/ComCounted.h"
#include "Platform/Controls/DisplayFileChooser.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace {

// One error per thread. RunFileDialog sets it to 0 at the start, so after a FALSE result 0 means
// that the dialog was cancelled and another value that the call failed.
thread_local DWORD t_dialogError = 0;

enum class Kind { Open, Save, Folder };

const wchar_t* KindName(Kind k) { return k == Kind::Open ? L"open" : k == Kind::Save ? L"save" : L"folder"; }

// With folder set the path must be a directory; without it whatever stat finds will do, a
// directory included. A path with no native form counts as missing.
bool Exists(const std::wstring& path, bool folder) {
    struct stat sb;
    const std::string native = vemo::platform::NativePath(path);
    if (native.empty() || stat(native.c_str(), &sb) != 0) return false;
    return folder ? S_ISDIR(sb.st_mode) : true;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The index at which the path's last name begins: 3 for "/a/b.txt", 0 for a bare "b.txt", and the
// path's length when it ends in a separator.
size_t NameStart(const std::wstring& path) {
    size_t i = path.size();
    while (i > 0 && !IsSeparator(path[i - 1])) --i;
    return i;
}

// The folder without its closing separator, except for the root: "/a/b" gives "/a", "/a" gives
// "/", and a bare "b" gives the empty string, which callers take as "no folder named".
std::wstring FolderOf(const std::wstring& path) {
    size_t i = NameStart(path);
    if (i == 0) return std::wstring();
    return i == 1 ? path.substr(0, 1) : path.substr(0, i - 1);
}

// The position after the name's last dot, 0 when it has none.
size_t ExtensionAt(const std::wstring& path) {
    // The dot must lie within the name and have something after it: "/a/c.txt" gives 5, while
    // "/a.b/c" and "/a/c." give 0. A real extension cannot start at 0, so 0 is free to mean none.
    const size_t name = NameStart(path);
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos || dot < name || dot + 1 == path.size() ? 0 : dot + 1;
}

// Without multi the whole answer is one path, bars included. With it empty parts are dropped:
// "a||b|" gives "a" and "b", and a lone "|" gives an empty list, which Ask must handle.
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

}  // namespace

namespace vemo::platform::controls::detail {

// Waits for the script's next dialog answer and meanwhile runs the thread's message loop, so that
// the program's windows keep working as they would behind a modal dialog. False means that no
// answer will come: the script has ended or the program is quitting.
bool NextScriptAnswer(std::wstring* answer) {
    for (;;) {
        // Looked for before the test of whether the script runs, so that an answer already waiting
        // is still taken when the script has ended.
        if (vemo::platform::window::TakeScriptDialogAnswer(answer)) return true;
        if (!vemo::platform::window::UiScriptRunning()) return false;
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PeekMessageW has removed the quit message, so it is posted again for the
                // program's own loop; without this the outer loop would not learn that it should
                // end.
                PostQuitMessage(static_cast<int>(m.wParam));
                return false;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
            // Goes back without waiting, so the queue is emptied first and an answer that the
            // handled message brought about is seen at once.
            continue;
        }
        // Nothing to do until a message comes or the script's next step is due.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace vemo::platform::controls::detail

namespace {

using vemo::platform::controls::detail::NextScriptAnswer;
bool NextAnswer(std::wstring* answer) { return NextScriptAnswer(answer); }

// The common form into which the three kinds of dialog put their settings before they call Ask.
// The kind has no default and has to be set by whoever fills it.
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
    // Counted from 0, whereas the callers' filter indices start at 1; RunFileDialog and
    // ItemDialog::Show convert them.
    size_t filterIndex = 0;
    // For the folder browser: asked of each answer before it is taken.
    bool (*accept)(void* context, const std::wstring& path) = nullptr;
    // Handed to accept unchanged; the folder browser passes its Browse here.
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
    c.owner = r.owner;
    // A scripted run gives its answer first (the script goes on while the program's own window
    // has the focus), then the chooser takes it; with a script that ends unanswered the dialog
    // is cancelled, without a script the chooser's user answers.
    std::wstring scripted;
    if (!vemo::platform::window::UiScriptFile().empty() && !NextAnswer(&scripted)) scripted = L"IDCANCEL";
    // A null second argument stands for "no scripted answer" and leaves the choice to the
    // chooser's user.
    const std::vector<std::string> paths = display.Choose(c, scripted.empty() ? nullptr : &scripted);
    answer->clear();
    for (const auto& p : paths) *answer += (answer->empty() ? L"" : L"|") + vemo::text::Utf8ToWide(p);
    // An empty list of paths is a cancel. It is passed on as the word IDCANCEL because this
    // function returns true in each case, and that word is what ends the loop in Ask.
    if (answer->empty()) *answer = L"IDCANCEL";
    return true;
}

// Runs the dialog: the chosen paths, or false when cancelled.
bool Ask(const Request& r, std::vector<std::wstring>* chosen) {
    std::wstring answer;
    bool taken = false;
    auto* display = vemo::platform::controls::detail::TheDisplayFileChooser();
    // Goes round again for each refused answer, so the user or the script can give another. It
    // ends with an accepted answer, with IDCANCEL, or when NextAnswer has nothing more to give.
    while (!taken && (display ? ChooseOnDisplay(*display, r, &answer) : NextAnswer(&answer))) {
        if (answer == L"IDCANCEL") break;
        std::vector<std::wstring> paths = SplitAnswer(answer, r.multi);
        // An answer made of bars alone names nothing and is passed over like a refused one.
        if (paths.empty()) continue;
        taken = true;
        for (auto& p : paths) {
            // A path with neither a leading separator nor a drive letter is taken below the
            // initial folder: "a.txt" with "/docs" becomes "/docs/a.txt". With no initial folder
            // it stays relative.
            if (!IsSeparator(p[0]) && !(p.size() > 1 && p[1] == L':') && !r.initialDir.empty())
                p = r.initialDir + (IsSeparator(r.initialDir.back()) ? L"" : L"/") + p;
            // Done before the checks below, so that the question about replacing concerns the file
            // that will really be written: "note" with "txt" becomes "note.txt", while "note.doc"
            // stays as it is.
            if (r.kind == Kind::Save && !r.defExt.empty() && !ExtensionAt(p)) p += L"." + r.defExt;
            if (r.kind == Kind::Folder) {
                // One refused path refuses the whole answer. The loop goes on to the other paths,
                // but nothing in it sets taken back to true.
                if (r.accept && !r.accept(r.context, p)) taken = false;
                continue;
            }
            if (r.fileMustExist && !Exists(p, false)) taken = false;
            // A bare name has no folder to test and passes.
            if (r.pathMustExist && !FolderOf(p).empty() && !Exists(FolderOf(p), true)) taken = false;
            // Testing taken first spares the user a question about a path that has already been
            // refused. Any reply but Yes sends the dialog back for another answer.
            if (taken && r.kind == Kind::Save && r.overwritePrompt && Exists(p, false)) {
                const std::wstring text = p + L" 已存在。\n要替换它吗？";
                if (MessageBoxW(r.owner, text.c_str(), r.title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) taken = false;
            }
        }
        // The caller's list is written on success alone; after a cancel it is as it was.
        if (taken) *chosen = std::move(paths);
    }
    // One trace line for each dialog, written after the loop, so refused answers do not show in
    // it. A script that ran out is traced as IDCANCEL too.
    std::wstring traced;
    if (taken) {
        for (const auto& p : *chosen) traced += (traced.empty() ? L"" : L"|") + p;
    } else {
        traced = L"IDCANCEL";
    }
    vemo::platform::window::TraceUiLine({L"filedialog", KindName(r.kind), r.title, traced});
    return taken;
}

// Lets callers pass null for optional texts; a null becomes the empty string.
std::wstring Text(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }

// The result in the caller's structure: a path, or the folder and names of a selection.
BOOL Deliver(LPOPENFILENAMEW ofn, const std::vector<std::wstring>& paths) {
    std::wstring list;  // with its NULs
    WORD offset = 0, extension = 0;
    // A single path is delivered as a plain path even when several were allowed; the form of a
    // folder followed by names starts at two.
    const bool explorerList = (ofn->Flags & OFN_ALLOWMULTISELECT) && paths.size() > 1;
    if (explorerList) {
        // The folder all paths share, then each path below it.
        std::wstring folder = FolderOf(paths[0]);
        for (const auto& p : paths) {
            // Climbs until the path lies below the folder. The character after the prefix must be
            // a separator, or "/a/b" would pass as the folder of "/a/bc"; the root ends in its own
            // separator and needs the second test. Earlier paths still fit, as the folder is only
            // ever shortened to one of its parents.
            while (!folder.empty() && !(p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 &&
                                        (IsSeparator(p[folder.size()]) || IsSeparator(folder.back()))))
                folder = FolderOf(folder);
        }
        // For "/a/b/x" and "/a/c/y" the folder is "/a" and the list is "/a", NUL, "b/x", NUL,
        // "c/y", NUL, NUL. The offset is 3, the place of the first name after the folder's NUL.
        list = folder;
        list += L'\0';
        offset = static_cast<WORD>(folder.size() + 1);
        for (const auto& p : paths) {
            size_t from = folder.size();
            while (from < p.size() && IsSeparator(p[from])) ++from;
            list += p.substr(from);
            list += L'\0';
        }
        // The second NUL in a row is how the caller finds the end of the list.
        list += L'\0';
    } else {
        list = paths[0];
        list += L'\0';
        // A caller that allowed several files reads up to an empty text, so a single path needs
        // the second NUL as well. For "/a/b.txt" the offset is 3 and the extension 5.
        if (ofn->Flags & OFN_ALLOWMULTISELECT) list += L'\0';
        offset = static_cast<WORD>(NameStart(paths[0]));
        extension = static_cast<WORD>(ExtensionAt(paths[0]));
    }
    // The size includes the NULs, so a list that just fills the buffer still fits. If it does not,
    // the needed length goes into the first character, capped at 0xFFFF, and the error tells the
    // caller to come back with a larger buffer.
    if (list.size() > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(list.size(), 0xFFFF));
        t_dialogError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::wmemcpy(ofn->lpstrFile, list.data(), list.size());
    ofn->nFileOffset = offset;
    ofn->nFileExtension = extension;
    // The file's name without its folder, cut to leave room for the NUL. A selection of several
    // files has no single name, so the field is left alone then.
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0 && !explorerList) {
        const std::wstring name = paths[0].substr(offset);
        const size_t n = std::min(name.size(), static_cast<size_t>(ofn->nMaxFileTitle - 1));
        std::wmemcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

// The common body of the open and save calls: it checks the caller's structure, turns it into a
// Request, has Ask run the dialog and Deliver write the result back.
BOOL RunFileDialog(LPOPENFILENAMEW ofn, Kind kind) {
    t_dialogError = 0;
    // Structures that end before pvReserved are accepted, since no field from there on is used
    // here.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        t_dialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The buffer is both input, the proposed name, and output, so the dialog cannot do without it.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_dialogError = CDERR_INITIALIZATION;
        return FALSE;
    }
    Request r;
    r.kind = kind;
    r.owner = ofn->hwndOwner;
    // A null title and an empty one both get the default caption.
    r.title = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (kind == Kind::Open ? L"打开" : L"另存为");
    r.multi = kind == Kind::Open && (ofn->Flags & OFN_ALLOWMULTISELECT);
    r.fileMustExist = kind == Kind::Open && (ofn->Flags & OFN_FILEMUSTEXIST);
    // Asking for an existing file implies an existing folder, so either flag turns on the folder
    // check.
    r.pathMustExist = (ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
    r.overwritePrompt = kind == Kind::Save && (ofn->Flags & OFN_OVERWRITEPROMPT);
    // Leading dots are stripped because Ask puts in its own: ".txt" and "txt" both end up as
    // "txt".
    r.defExt = Text(ofn->lpstrDefExt);
    while (!r.defExt.empty() && r.defExt[0] == L'.') r.defExt.erase(0, 1);
    r.initialDir = Text(ofn->lpstrInitialDir);
    // The search for the NUL stops at the buffer's size, so a buffer without one is not read
    // beyond its end.
    if (ofn->lpstrFile[0]) r.initialName = std::wstring(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    // The filter pairs, up to the empty text that ends them (and never further than 32768
    // characters, for a list that lacks it).
    if (const wchar_t* f = ofn->lpstrFilter) {
        const wchar_t* const end = f + 32768;
        // Each round takes a label and its patterns: "Text", NUL, "*.txt", NUL, NUL gives the one
        // pair ("Text", "*.txt"). A label with no patterns after it is dropped.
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
    // From counting at 1 to counting at 0. An index of 0 or one past the last pair leaves the
    // first filter selected.
    if (ofn->nFilterIndex > 0 && ofn->nFilterIndex <= r.filters.size()) r.filterIndex = ofn->nFilterIndex - 1;
    std::vector<std::wstring> paths;
    // Leaves the error at 0, by which the caller recognises a cancel.
    if (!Ask(r, &paths)) return FALSE;
    return Deliver(ofn, paths);
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, Kind::Open); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return RunFileDialog(lpofn, Kind::Save); }
// Reading does not reset the value; it stays until the thread's next file dialog or
// SetCommDlgError.
DWORD CommDlgExtendedError() { return t_dialogError; }

namespace vemo::platform::controls::detail {
// The way in for code outside this file, as t_dialogError itself has internal linkage.
void SetCommDlgError(DWORD error) { t_dialogError = error; }
}  // namespace vemo::platform::controls::detail

// ---- Item id lists -------------------------------------------------------------------------------
//
// Ours hold one item: cb (2 bytes, the item's size), a mark, two bytes of padding (so that the
// characters are aligned), the path's characters and a NUL, then the list's ending item of
// cb 0.

namespace {

// Tells the lists made here from others: PathOfList compares these four bytes before it treats
// what follows as a path.
constexpr BYTE kPathMark[4] = {'V', 'F', 'S', 'P'};
// 2 + 4 + 2 = 8 bytes, so the path starts at an offset that suits wchar_t.
constexpr size_t kHead = sizeof(USHORT) + sizeof kPathMark + 2;

// The result points into the list itself, so it is valid for as long as the list is and must not
// be freed. A null list or one without the mark gives null.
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
    // The item's size has to fit the 16-bit cb; a path too long for that gives null instead of a
    // wrapped size.
    if (item > 0xFFFF) return nullptr;
    // The two extra bytes are for the ending item. They are not counted in cb, so stepping cb
    // bytes on from the start lands exactly on that item's size of 0.
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(item + sizeof(USHORT)));
    if (!bytes) return nullptr;
    const USHORT cb = static_cast<USHORT>(item), end = 0;
    std::memcpy(bytes, &cb, sizeof cb);
    std::memcpy(bytes + sizeof(USHORT), kPathMark, sizeof kPathMark);
    std::memset(bytes + sizeof(USHORT) + sizeof kPathMark, 0, 2);
    // The count includes the NUL, which PathOfList's callers rely on when they read the path as a
    // plain string.
    std::memcpy(bytes + kHead, pszPath, chars * sizeof(wchar_t));
    std::memcpy(bytes + item, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// Matches the CoTaskMemAlloc in ILCreateFromPathW. Null is allowed.
void ILFree(PIDLIST_ABSOLUTE pidl) { CoTaskMemFree(pidl); }

// The buffer's size is not passed, so it is taken to be MAX_PATH characters. A path that does not
// fit with its NUL gives an empty text and FALSE, not a shortened path that would name something
// else.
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
    // Both outputs are cleared before the name is looked at, so they hold defined values on the
    // failures that follow. The attributes stay 0.
    if (psfgaoOut) *psfgaoOut = 0;
    if (!pszName || !*pszName) return E_INVALIDARG;
    if (!Exists(pszName, false)) return static_cast<HRESULT>(0x80070002L);  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
    *ppidl = ILCreateFromPathW(pszName);
    return *ppidl ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE pidlFolder, UINT cidl, PCUITEMID_CHILD_ARRAY* apidl, DWORD) {
    const wchar_t* folder = PathOfList(pidlFolder);
    if (!folder) return E_INVALIDARG;
    // Of the children only the first is used; with none the folder alone is shown.
    const wchar_t* item = cidl && apidl ? PathOfList(apidl[0]) : nullptr;
    std::wstring target = folder;
    if (item) {
        // A child given by its name, or an absolute list of its own.
        target = IsSeparator(item[0]) || (item[0] && item[1] == L':') ? std::wstring(item)
                                                                     : target + L"/" + item;
    }
    // A folder without a child is opened itself. With a child, or when the target is not an
    // existing directory, the target is selected instead: "/docs" and "a.txt" give
    // "/select,/docs/a.txt".
    const std::wstring params = (item || !Exists(folder, true) ? L"/select," : L"") + target;
    const auto r = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", L"explorer.exe", params.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports through a number dressed as a handle: above 32 is success, the rest
    // are errors.
    return r > 32 ? S_OK : E_FAIL;
}

// ---- Folder browser --------------------------------------------------------------------------------

namespace {

// What the hidden window, the caller's callback and AcceptFolder share during one call. It lives
// on SHBrowseForFolderW's stack, and the window finds it through GWLP_USERDATA.
struct Browse {
    LPBROWSEINFOW info;
    HWND dialog = nullptr;
    bool okEnabled = true;
    std::wstring selection, status, okText;
};

// Receives the messages that the caller's callback sends to the dialog and records them in the
// Browse.
LRESULT CALLBACK BrowseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Null for the messages that arrive while the window is being created, before its pointer is
    // set; those get the default handling.
    if (b) {
        switch (m) {
            case BFFM_ENABLEOK:
                b->okEnabled = l != 0;
                return 0;
            case BFFM_SETSELECTIONW:
                // A nonzero wParam says that lParam is a path text, zero that it is an id list. A
                // null text, or a list that PathOfList does not know, leaves the selection
                // unchanged.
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
            // Answered but without effect: the window has no tree to expand.
            case BFFM_SETEXPANDED:
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(h, m, w, l);
}

// Asked by Ask for each folder answered. It plays the part of a selection in the dialog: the
// callback is told of the folder and can refuse it by disabling OK.
bool AcceptFolder(void* context, const std::wstring& path) {
    auto* b = static_cast<Browse*>(context);
    // Tested before the callback is called, so the callback does not hear of a folder that is
    // refused anyway.
    if ((b->info->ulFlags & BIF_RETURNONLYFSDIRS) && !Exists(path, true)) return false;
    b->selection = path;
    if (!b->info->lpfn) return true;
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.c_str());
    // Reset for each answer, or one refusal would block all later folders. A callback that sends
    // BFFM_ENABLEOK with 0 has changed the flag by the time it returns, because sending to a
    // window of the same thread calls BrowseProc directly.
    b->okEnabled = true;
    b->info->lpfn(b->dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item), b->info->lParam);
    // The list belongs to this function, so the callback must copy what it wants to keep.
    ILFree(item);
    return b->okEnabled;
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
    if (!lpbi) return nullptr;
    // The class may be registered once per process; the static's initialisation sees to that, also
    // when several threads arrive together.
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
    // Must come before BFFM_INITIALIZED below: callbacks usually answer it by setting the first
    // selection, and without the pointer BrowseProc would drop that message.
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
    // Destroyed on success and on cancel alike, before b goes out of scope, since the window holds
    // a pointer to it.
    if (b.dialog) DestroyWindow(b.dialog);
    if (!ok) return nullptr;
    // A folder request does not set multi, so there is one path. Closing separators are removed,
    // "/a/b/" becoming "/a/b", but "/" and "C:\" keep theirs, as without it they would no longer
    // name the root.
    std::wstring path = paths[0];
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == L':')) path.pop_back();
    // Gets the folder's last name, not its path. The buffer is taken to hold MAX_PATH characters,
    // so the name is cut to one less.
    if (lpbi->pszDisplayName) {
        const std::wstring name = path.substr(NameStart(path));
        const size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
        std::wmemcpy(lpbi->pszDisplayName, name.data(), n);
        lpbi->pszDisplayName[n] = 0;
    }
    // The caller owns the list and frees it with ILFree or CoTaskMemFree.
    return ILCreateFromPathW(path.c_str());
}

// ---- Shell items and the item-based dialogs --------------------------------------------------------

const CLSID CLSID_FileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
const CLSID CLSID_FileSaveDialog = {0xC0B4E2F3, 0xBA21, 0x4773, {0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B}};
const IID IID_IModalWindow = {0xB4DB1657, 0x70D7, 0x485E, {0x8E, 0x3E, 0x6F, 0xCB, 0x5A, 0x5C, 0x18, 0x02}};
const IID IID_IFileDialog = {0x42F85136, 0xDB7E, 0x439C, {0x85, 0xF1, 0xE4, 0x07, 0x5D, 0x13, 0x5F, 0xC8}};
const IID IID_IFileOpenDialog = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
const IID IID_IFileSaveDialog = {0x84BCCD23, 0x5FDE, 0x4CDB, {0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB}};
const IID IID_IShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};
const IID IID_IShellItemArray = {0xB63EA76D, 0x1F85, 0x456F, {0xA1, 0x9C, 0x48, 0x15, 0x9E, 0xFA, 0x85, 0x8B}};

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002L);

// A copy for a COM caller, who frees it with CoTaskMemFree. Null when there is no memory, which
// the methods below report as E_OUTOFMEMORY.
LPWSTR TaskString(const std::wstring& s) {
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(WCHAR)));
    if (out) std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

using vemo::platform::controls::detail::Counted;

// A path behind the IShellItem interface. It does not test whether the path exists;
// SHCreateItemFromParsingName does that before it makes one.
class ShellItem final : public Counted<IShellItem> {
public:
    explicit ShellItem(std::wstring path) : path_(std::move(path)) {}
    const std::wstring& Path() const { return path_; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellItem), ppv);
    }
    HRESULT BindToHandler(IBindCtx*, REFGUID, REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetParent(IShellItem** ppsi) override {
        if (!ppsi) return E_POINTER;
        // A bare name has no folder part and so no parent, which is reported as E_FAIL.
        const std::wstring parent = FolderOf(path_);
        *ppsi = parent.empty() ? nullptr : new ShellItem(parent);
        return *ppsi ? S_OK : E_FAIL;
    }
    HRESULT GetDisplayName(SIGDN sigdn, LPWSTR* ppszName) override {
        if (!ppszName) return E_POINTER;
        // These two forms give the whole path; the others give the last name, "b.txt" for
        // "/a/b.txt".
        const bool whole = sigdn == SIGDN_FILESYSPATH || sigdn == SIGDN_DESKTOPABSOLUTEPARSING;
        *ppszName = TaskString(whole ? path_ : path_.substr(NameStart(path_)));
        return *ppszName ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetAttributes(SFGAOF, SFGAOF* out) override {
        if (out) *out = 0;
        // No attribute is reported as set, and S_FALSE says that the result need not match what
        // was asked for.
        return S_FALSE;
    }
    HRESULT Compare(IShellItem* psi, SICHINTF, int* order) override {
        LPWSTR other = nullptr;
        // The other path is fetched through the interface, not by a cast, so items of another
        // class can be compared as well. The comparison goes character by character and respects
        // case.
        if (!psi || !order || psi->GetDisplayName(SIGDN_FILESYSPATH, &other) != S_OK) return E_INVALIDARG;
        *order = path_.compare(other);
        CoTaskMemFree(other);
        // Equal items give S_OK, others S_FALSE, while the sign of order tells which path sorts
        // first.
        return *order == 0 ? S_OK : S_FALSE;
    }

private:
    std::wstring path_;
};

// Keeps paths, not items: GetItemAt makes a new ShellItem at each call, so asking twice for one
// index gives two objects, each for the caller to release.
class ShellItemArray final : public Counted<IShellItemArray> {
public:
    explicit ShellItemArray(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellItemArray), ppv);
    }
    HRESULT GetCount(DWORD* n) override {
        if (!n) return E_POINTER;
        *n = static_cast<DWORD>(paths_.size());
        return S_OK;
    }
    HRESULT GetItemAt(DWORD i, IShellItem** ppsi) override {
        if (!ppsi) return E_POINTER;
        *ppsi = i < paths_.size() ? new ShellItem(paths_[i]) : nullptr;
        return *ppsi ? S_OK : E_INVALIDARG;
    }

private:
    std::vector<std::wstring> paths_;
};

// A null item and one without a file system path both give the empty string, so SetFolder with
// null clears the folder.
std::wstring PathOfItem(IShellItem* item) {
    LPWSTR p = nullptr;
    if (!item || item->GetDisplayName(SIGDN_FILESYSPATH, &p) != S_OK) return {};
    std::wstring path = p;
    CoTaskMemFree(p);
    return path;
}

// Serves both as the open and as the save dialog, by save_. The setters just store their values,
// Show turns them into a Request, and the paths it gets stay in chosen_ for GetResult, GetResults
// and GetFileName.
class ItemDialog final : public Counted<IFileOpenDialog> {
public:
    explicit ItemDialog(bool save) : save_(save), options_(save ? FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST
                                                              : FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Besides the common interfaces an object answers to one of the two dialog interfaces, so
        // a save dialog cannot be asked for IFileOpenDialog, nor the other way round.
        const bool known = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IModalWindow) ||
                           IsEqualIID(riid, IID_IFileDialog) || IsEqualIID(riid, save_ ? IID_IFileSaveDialog : IID_IFileOpenDialog);
        return Answer(known, ppv);
    }
    HRESULT Show(HWND owner) override {
        Request r;
        // Picking folders takes precedence over save_ when the kind is chosen.
        const bool folders = (options_ & FOS_PICKFOLDERS) != 0;
        r.kind = folders ? Kind::Folder : save_ ? Kind::Save : Kind::Open;
        r.owner = owner;
        r.title = !title_.empty() ? title_ : folders ? L"选择文件夹" : save_ ? L"另存为" : L"打开";
        r.multi = !save_ && (options_ & FOS_ALLOWMULTISELECT);
        r.fileMustExist = !save_ && !folders && (options_ & FOS_FILEMUSTEXIST);
        r.pathMustExist = (options_ & (FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST)) != 0;
        r.overwritePrompt = save_ && (options_ & FOS_OVERWRITEPROMPT);
        r.defExt = defExt_;
        r.initialDir = folder_;
        r.initialName = name_;
        r.filters = filters_;
        // Converted from counting at 1; 0 or an index beyond the filters selects the first one.
        r.filterIndex = typeIndex_ > 0 && typeIndex_ <= filters_.size() ? typeIndex_ - 1 : 0;
        // A picked folder has to exist, or Ask goes on to another answer. The lambda captures
        // nothing, which is what lets it become a plain function pointer.
        if (folders) r.accept = [](void*, const std::wstring& p) { return Exists(p, true); };
        // Cleared first, so that after a cancel GetResult fails with E_UNEXPECTED and does not
        // return the paths of an earlier Show.
        chosen_.clear();
        if (!Ask(r, &chosen_)) return VEMO_HRESULT_CANCELLED;
        return S_OK;
    }
    HRESULT SetFileTypes(UINT n, const COMDLG_FILTERSPEC* specs) override {
        if (n && !specs) return E_INVALIDARG;
        filters_.clear();
        // The texts are copied, so the caller's array need not outlive the call; null names and
        // patterns become empty.
        for (UINT i = 0; i < n; ++i) filters_.emplace_back(Text(specs[i].pszName), Text(specs[i].pszSpec));
        return S_OK;
    }
    HRESULT SetFileTypeIndex(UINT i) override {
        typeIndex_ = i;
        return S_OK;
    }
    HRESULT GetFileTypeIndex(UINT* i) override {
        if (!i) return E_POINTER;
        *i = typeIndex_ ? typeIndex_ : 1;
        return S_OK;
    }
    HRESULT SetOptions(DWORD fos) override {
        // Replaces all flags, the constructor's defaults included. A caller who wants to add one
        // reads them with GetOptions first.
        options_ = fos;
        return S_OK;
    }
    HRESULT GetOptions(DWORD* fos) override {
        if (!fos) return E_POINTER;
        *fos = options_;
        return S_OK;
    }
    HRESULT SetDefaultFolder(IShellItem* psi) override {
        // A default yields to a folder that is already set, whereas SetFolder replaces whatever is
        // there; called in either order, a folder given to SetFolder wins.
        if (folder_.empty()) folder_ = PathOfItem(psi);
        return S_OK;
    }
    HRESULT SetFolder(IShellItem* psi) override {
        folder_ = PathOfItem(psi);
        return S_OK;
    }
    HRESULT SetFileName(LPCWSTR name) override {
        name_ = Text(name);
        return S_OK;
    }
    // After a successful Show this is the first chosen path's last name; before that, or after a
    // cancel, it is the name given to SetFileName.
    HRESULT GetFileName(LPWSTR* name) override {
        if (!name) return E_POINTER;
        *name = TaskString(chosen_.empty() ? name_ : chosen_[0].substr(NameStart(chosen_[0])));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT SetTitle(LPCWSTR title) override {
        title_ = Text(title);
        return S_OK;
    }
    // Accepted without effect, as is the label below, so that a caller who checks each result
    // carries on.
    HRESULT SetOkButtonLabel(LPCWSTR) override { return S_OK; }
    HRESULT SetFileNameLabel(LPCWSTR) override { return S_OK; }
    HRESULT GetResult(IShellItem** ppsi) override {
        if (!ppsi) return E_POINTER;
        *ppsi = chosen_.empty() ? nullptr : new ShellItem(chosen_[0]);
        return *ppsi ? S_OK : E_UNEXPECTED;
    }
    HRESULT SetDefaultExtension(LPCWSTR ext) override {
        // Stored without leading dots, for the same reason as in RunFileDialog: Ask adds the dot.
        defExt_ = Text(ext);
        while (!defExt_.empty() && defExt_[0] == L'.') defExt_.erase(0, 1);
        return S_OK;
    }
    HRESULT Close(HRESULT) override { return S_OK; }
    HRESULT GetResults(IShellItemArray** ppenum) override {
        if (!ppenum) return E_POINTER;
        *ppenum = chosen_.empty() ? nullptr : new ShellItemArray(chosen_);
        return *ppenum ? S_OK : E_UNEXPECTED;
    }

private:
    bool save_;
    DWORD options_;
    std::wstring title_, name_, defExt_, folder_;
    std::vector<std::pair<std::wstring, std::wstring>> filters_;
    // Starts at 1, the first filter, as the interface counts.
    UINT typeIndex_ = 1;
    std::vector<std::wstring> chosen_;
};

// Its constructor runs at static initialisation through the global below and registers a maker for
// each of the two class ids. The object itself holds nothing.
struct ItemDialogClasses {
    ItemDialogClasses() {
        vemo::platform::com::RegisterClassMaker(CLSID_FileOpenDialog, []() -> IUnknown* { return new ItemDialog(false); });
        vemo::platform::com::RegisterClassMaker(CLSID_FileSaveDialog, []() -> IUnknown* { return new ItemDialog(true); });
    }
} g_itemDialogClasses;

}  // namespace

HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!pszPath || !*pszPath) return E_INVALIDARG;
    // A path that does not exist gives the file-not-found code and no item; a directory counts as
    // existing.
    if (!Exists(pszPath, false)) return kFileNotFound;
    auto* item = new ShellItem(pszPath);
    // On success the interface handed out holds a reference of its own, so the Release that
    // follows gives up just the one from creation. For an unknown riid that Release is what
    // destroys the item.
    const HRESULT hr = item->QueryInterface(riid, ppv);
    item->Release();
    return hr;
}

namespace vemo::platform::controls::detail {
// Under GTK the chooser is in the display's library (Gtk/GtkFileChooser.cpp).
DisplayFileChooser* TheDisplayFileChooser() {
    // Null when the display's library offers no such entry; Ask then takes its answers from the
    // script directly.
    auto* entry = vemo::platform::window::DisplayEntryOf<DisplayFileChooser*()>("vemo_gtk_file_chooser");
    return entry ? entry() : nullptr;
}
}  // namespace vemo::platform::controls::detail
