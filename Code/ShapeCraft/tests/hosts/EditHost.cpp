// host-shapecraft-edit FILE.els [--ex] [--show-param N] [--sink accept|refuse]... [--page LABEL]
//                [--snap FILE.png] [--dump] [--template-dump] [--preview-dump]
// Makes "ShapeCraft.StyleEditObj" through CoCreateInstance (the library is not linked), advises
// one event sink per --sink in order and calls ShowEditDlg(FILE, N), or with --ex
// ShowEditDlgEx with a top-level window of its own as owner. Prints:
//   "event IsNewFileNameValid NAME in=0|1" for each sink asked (it answers as told);
//   "result TEXT" (the returned "path|name" or the empty text), or
//   "error 0xXXXXXXXX DESCRIPTION" (the error object's description);
//   with --dump, once the UI script has ended (at once without one), the tree ("tree", depth,
//   label, "*" for the selected item) and the current page's controls ("control", id, class,
//   client rectangle in the page, visible, enabled, checked, text; the controls of a panel
//   the page holds follow the panel's line), tab separated; the editor is then cancelled.
//   With --template-dump, at the same time, the template page's boxes of its current tab, one
//   line a box: "TYPE: key[+b][+i][+u][!],..." ("!" for a required item); with
//   --preview-dump the preview box's text with its runs ([b]...[/b], [i]...[/i], [u]...[/u]).
// --page selects that tree item once the editor shows, as a click would; --snap writes the
// editor's client area to PNG once that page has painted. The UI script waits for both.
// Exit 0 when the call returned S_OK or an error, 2 for bad arguments, 3 when the object could
// not be made.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/ShapeCraft/EditFormView.h"
#include "Code/ShapeCraft/Preview.h"
#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Layered.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

constexpr wchar_t kEditorCaption[] = L"样式编辑器";
constexpr int kTreeId = 201;

struct Options {
    std::wstring file;
    bool ex = false;
    long showParam = 0;
    std::vector<bool> sinks;  // true: accept
    std::wstring page;
    std::wstring snap;
    bool dump = false;
    bool templateDump = false;
    bool previewDump = false;
};

class NameSink : public vemo::platform::com::EventSink {
public:
    explicit NameSink(bool accept) : EventSink(DIID__IStyleEditObjEvents), m_accept(accept) {}

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS* params, VARIANT*) override {
        if (id != DISPID_IsNewFileNameValid || !params || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        // Last argument first: the flag, then the name.
        VARIANT& flag = params->rgvarg[0];
        std::wstring name;
        vemo::platform::com::ArgText(params->rgvarg[1], &name);
        if (flag.vt != (VT_BYREF | VT_BOOL) || !flag.pboolVal) return DISP_E_TYPEMISMATCH;
        std::printf("event IsNewFileNameValid %s in=%d\n", WideToUtf8(name).c_str(), *flag.pboolVal ? 1 : 0);
        std::fflush(stdout);
        if (!m_accept) *flag.pboolVal = VARIANT_FALSE;
        return S_OK;
    }

private:
    bool m_accept;
};

struct Run {
    Options opt;
    HWND editor = nullptr;
    int step = 0;  // 0 waiting for the editor, 1 page chosen, 2 done
    bool scriptEnded = false;
    bool hasScript = false;
    bool dumped = false;
};
Run g_run;

std::wstring Text(HWND h) {
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[260] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 260;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

HTREEITEM Next(HWND tree, UINT how, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
}

// Calls fn(item, depth) for every item in tree order.
template <class Fn>
void Walk(HWND tree, HTREEITEM first, int depth, Fn&& fn) {
    for (HTREEITEM item = first; item; item = Next(tree, TVGN_NEXT, item)) {
        fn(item, depth);
        Walk(tree, Next(tree, TVGN_CHILD, item), depth + 1, fn);
    }
}

HTREEITEM FindItem(HWND tree, const std::wstring& label) {
    HTREEITEM found = nullptr;
    Walk(tree, Next(tree, TVGN_ROOT, nullptr), 0, [&](HTREEITEM item, int) {
        if (!found && ItemText(tree, item) == label) found = item;
    });
    return found;
}

// The page shown: the frame's visible child that is a dialog.
HWND CurrentPage(HWND editor) {
    for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        if (std::wcscmp(cls, L"#32770") == 0 && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// The controls of `parent` (and of the panels it holds) with rectangles in `page`'s client area.
void DumpControls(HWND parent, HWND page) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        std::string text = WideToUtf8(Text(c));
        for (auto& ch : text)
            if (ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
        std::printf("control\t%d\t%s\t%d,%d,%d,%d\t%d\t%d\t%d\t%s\n", GetDlgCtrlID(c), WideToUtf8(cls).c_str(), r.left,
                    r.top, r.right, r.bottom, IsWindowVisible(c) ? 1 : 0, IsWindowEnabled(c) ? 1 : 0,
                    static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0)), text.c_str());
        if (std::wcscmp(cls, L"#32770") == 0) DumpControls(c, page);
    }
}

void Dump(HWND editor) {
    HWND tree = GetDlgItem(editor, kTreeId);
    HTREEITEM selected = Next(tree, TVGN_CARET, nullptr);
    Walk(tree, Next(tree, TVGN_ROOT, nullptr), 0, [&](HTREEITEM item, int depth) {
        std::printf("tree\t%d\t%s\t%s\n", depth, WideToUtf8(ItemText(tree, item)).c_str(), item == selected ? "*" : "");
    });
    if (HWND page = CurrentPage(editor)) DumpControls(page, page);
    std::fflush(stdout);
}

// The template page's boxes, as their descriptions.
void DumpTemplate(HWND page) {
    HWND view = page ? GetDlgItem(page, 59649) : nullptr;
    if (!view) return;
    for (int i = 0; i < shapecraft::kBoxCount; ++i) {
        HWND box = GetDlgItem(view, 201 + i);
        if (!box) continue;
        const auto n = static_cast<size_t>(SendMessageW(box, shapecraft::WMU_DESCRIBE_ITEMS, 0, 0));
        std::wstring line(n + 1, L'\0');
        SendMessageW(box, shapecraft::WMU_DESCRIBE_ITEMS, line.size(), reinterpret_cast<LPARAM>(line.data()));
        line.resize(n);
        std::printf("%s\n", WideToUtf8(line).c_str());
    }
}

// The preview box's characters with their formats, one position at a time.
void DumpPreview(HWND page) {
    HWND box = page ? GetDlgItem(page, 221) : nullptr;
    if (!box) return;
    std::vector<shapecraft::PreviewRun> runs;
    for (LONG p = 0;; ++p) {
        wchar_t c[2] = {};
        TEXTRANGEW tr{{p, p + 1}, c};
        if (SendMessageW(box, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)) <= 0) break;
        CHARRANGE r{p, p + 1};
        SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        SendMessageW(box, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        shapecraft::PreviewRun run;
        run.bold = (cf.dwEffects & CFE_BOLD) != 0;
        run.italic = (cf.dwEffects & CFE_ITALIC) != 0;
        run.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
        run.text.assign(1, c[0] == L'\n' ? L'\r' : c[0]);
        runs.push_back(run);
    }
    std::printf("%s\n", shapecraft::PreviewDump(runs).c_str());
}

bool Snap(HWND editor, const std::wstring& file) {
    RECT rc{};
    GetClientRect(editor, &rc);
    CImage image;
    if (!image.Create(rc.right, rc.bottom, 32)) return false;
    HDC dc = image.GetDC();
    const BOOL ok = PrintWindow(editor, dc, PW_CLIENTONLY);
    image.ReleaseDC();
    return ok && SUCCEEDED(image.Save(file.c_str()));
}

void FinishIfDone() {
    Run& r = g_run;
    const bool any = r.opt.dump || r.opt.templateDump || r.opt.previewDump;
    if (r.step < 2 || !any || r.dumped || (r.hasScript && !r.scriptEnded) || !IsWindow(r.editor)) return;
    r.dumped = true;
    if (r.opt.dump) Dump(r.editor);
    if (r.opt.templateDump) DumpTemplate(CurrentPage(r.editor));
    if (r.opt.previewDump) DumpPreview(CurrentPage(r.editor));
    std::fflush(stdout);
    PostMessageW(r.editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) {
    Run& r = g_run;
    if (r.step == 0) {
        HWND editor = FindWindowW(nullptr, kEditorCaption);
        if (!editor || !IsWindowVisible(editor)) return;
        r.editor = editor;
        if (!r.opt.page.empty()) {
            HWND tree = GetDlgItem(editor, kTreeId);
            if (HTREEITEM item = FindItem(tree, r.opt.page))
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            else
                std::fprintf(stderr, "host-shapecraft-edit: no tree item %s\n", WideToUtf8(r.opt.page).c_str());
        }
        r.step = 1;
        return;
    }
    if (r.step == 1) {
        if (!r.opt.snap.empty() && !Snap(r.editor, r.opt.snap))
            std::fprintf(stderr, "host-shapecraft-edit: cannot write %s\n", WideToUtf8(r.opt.snap).c_str());
        r.step = 2;
        KillTimer(nullptr, id);
        if (r.hasScript) vemo::platform::window::ReleaseUiScript();
    }
    FinishIfDone();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: host-shapecraft-edit FILE.els [--ex] [--show-param N] [--sink accept|refuse]... [--page LABEL] "
                 "[--snap FILE.png] [--dump] [--template-dump] [--preview-dump]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options& o = g_run.opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--ex") o.ex = true;
        else if (a == "--dump") o.dump = true;
        else if (a == "--template-dump") o.templateDump = true;
        else if (a == "--preview-dump") o.previewDump = true;
        else if (a == "--show-param" && value(&v)) o.showParam = std::strtol(v.c_str(), nullptr, 10);
        else if (a == "--sink" && value(&v) && (v == "accept" || v == "refuse")) o.sinks.push_back(v == "accept");
        else if (a == "--page" && value(&v)) o.page = Utf8ToWide(v);
        else if (a == "--snap" && value(&v)) o.snap = Utf8ToWide(v);
        else if (!a.empty() && a[0] != '-' && o.file.empty()) o.file = Utf8ToWide(a);
        else return Usage();
    }
    if (o.file.empty()) return Usage();

    CLSID clsid{};
    IStyleEditObj* editor = nullptr;
    if (FAILED(CLSIDFromProgID(kStyleEditObjProgId, &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IStyleEditObj, reinterpret_cast<void**>(&editor)))) {
        std::fprintf(stderr, "host-shapecraft-edit: cannot make %s\n", WideToUtf8(kStyleEditObjProgId).c_str());
        return 3;
    }

    std::vector<std::unique_ptr<NameSink>> sinks;
    IConnectionPoint* point = nullptr;
    std::vector<DWORD> cookies;
    if (!o.sinks.empty()) {
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(editor->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
            container->FindConnectionPoint(DIID__IStyleEditObjEvents, &point);
            container->Release();
        }
        for (bool accept : o.sinks) {
            sinks.push_back(std::make_unique<NameSink>(accept));
            DWORD cookie = 0;
            if (point && SUCCEEDED(point->Advise(sinks.back().get(), &cookie))) cookies.push_back(cookie);
        }
    }

    g_run.hasScript = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    if (g_run.hasScript) {
        vemo::platform::window::HoldUiScript();
        vemo::platform::window::SetUiScriptEndHandler([](bool) {
            g_run.scriptEnded = true;
            FinishIfDone();
        });
    }
    SetTimer(nullptr, 0, 20, OnTick);

    HWND owner = nullptr;
    if (o.ex) {
        owner = CreateWindowExW(0, L"Static", L"host-shapecraft-edit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    }
    BSTR path = SysAllocString(o.file.c_str());
    BSTR result = nullptr;
    const HRESULT hr = o.ex ? editor->ShowEditDlgEx(&result, path, static_cast<LONG>(reinterpret_cast<intptr_t>(owner)), o.showParam)
                            : editor->ShowEditDlg(&result, path, o.showParam);
    SysFreeString(path);
    if (SUCCEEDED(hr)) {
        std::printf("result %s\n", WideToUtf8(result ? std::wstring(result, SysStringLen(result)) : std::wstring()).c_str());
    } else {
        std::wstring description;
        IErrorInfo* info = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            BSTR text = nullptr;
            if (SUCCEEDED(info->GetDescription(&text)) && text) description.assign(text, SysStringLen(text));
            SysFreeString(text);
            info->Release();
        }
        std::printf("error 0x%08X %s\n", static_cast<unsigned>(hr), WideToUtf8(description).c_str());
    }
    std::fflush(stdout);
    SysFreeString(result);
    if (point) {
        for (DWORD cookie : cookies) point->Unadvise(cookie);
        point->Release();
    }
    editor->Release();
    if (owner) DestroyWindow(owner);
    return 0;
}
