// host-docreader-demo: one 900 × 700 window with the document reader control (hosted by its class
// id) above the reading toolbar of dialog 129, the toolbar's callbacks wired to the control
// and the control's page events to the toolbar.
//
//   host-docreader-demo FILE [--page N] [--zoom PCT] [--layout 1|2|3|4] [--tool N] [--notes PACKAGE]
//                  [--save-notes PACKAGE] [--snap FILE.png] [--info] [--check] [--outline]
//
// --info prints pages=N, page1=W H (1/7200 inch) and page1px=W H (96 dpi); --outline prints
// the outline the control gives the catalogue, one LEVEL<TAB>PAGE<TAB>TITLE line an entry
// (page 0 for an entry that leads to no page); --check prints
// supported=S openable=O of the full-text type check; --snap writes the window once page N
// is drawn. Each exits 0; a file the reader refuses exits 2 with the reason on stderr.
// --tool sets the reader's tool (5 line, 6 curve, 9 rectangle, 10 ellipse draw marks with
// the mouse), --notes loads a note package into the reader as the reading view does, and
// --save-notes writes the reader's annotations as the note package the reader gives when the
// window closes. Otherwise the window stays until it is closed, printing each toolbar request
// ("page P code C", "zoom F"), each page event ("event 8 P") and each annotation made
// ("event 5 K KIND"); Ctrl+H highlights and Ctrl+U underlines the selected text.
//
//   host-docreader-demo --web PAGE [--snap FILE.png]
//
// shows a saved web page (or an address) in the web page window in the reader's place, as the
// reading view does for a saved page, with the toolbar disabled.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Common/ReaderPages/PageJob.h"
#include "Code/VemoLumio/Reading/LiteratureToolBar.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Reading/ReadingSettings.h"
#include "Code/VemoLumio/Reading/WebWnd.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const char* s) { return vemo::text::Utf8ToWide(s); }

VARIANT IntArg(LONG v) { return vemo::platform::com::IntVariant(v); }

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}


// Calls the control; the arguments in call order.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    const HRESULT hr = d->Invoke(id, IID_IUnknown, 0, flags, &params, result, nullptr, nullptr);
    for (VARIANT& v : args)
        if (v.vt == VT_BSTR) VariantClear(&v);
    return hr;
}

LONG IntResult(IDispatch* d, DISPID id) {
    VARIANT r;
    VariantInit(&r);
    Call(d, id, {}, &r);
    return r.vt == VT_I4 ? r.lVal : 0;
}

// The control's events reach the toolbar.
class Events : public vemo::platform::com::EventSink {
public:
    Events() : EventSink(DIID_IDocReaderEvents) {}
    CLiteratureToolBar* toolbar = nullptr;
    bool print = false;

protected:

    HRESULT OnEvent(DISPID id, DISPPARAMS* p, VARIANT*) override {
        if (id == kReaderEventAnnotation && p && p->cArgs == 2 && print) {
            LONG kind = 0;
            vemo::platform::com::ArgInt(p->rgvarg[1], &kind);
            VARIANT k;
            LONG annotationKind = 0;
            if (vemo::platform::com::GetProperty(vemo::platform::com::ArgObject(p->rgvarg[0]), kAnnotationKind, &k))
                vemo::platform::com::ArgInt(k, &annotationKind);
            Print("event 5 " + std::to_string(kind) + " " + std::to_string(annotationKind));
        }
        if (id == kReaderEventPageChanged && p && p->cArgs == 1) {
            LONG page = 0;
            vemo::platform::com::ArgInt(p->rgvarg[0], &page);
            if (toolbar && toolbar->m_hWnd) toolbar->SetPage(page);
            if (print) Print("event 8 " + std::to_string(page));
        }
        return S_OK;
    }
};

struct Demo {
    HWND top = nullptr, host = nullptr;
    CLiteratureToolBar toolbar;
    IDispatch* reader = nullptr;
    Events events;
    CWebWnd web;
    int toolbarHeight = 32;

    void Layout() {
        RECT rc{};
        GetClientRect(top, &rc);
        MoveWindow(host, 0, 0, rc.right, rc.bottom - toolbarHeight, TRUE);
        if (web.m_hWnd) MoveWindow(web.m_hWnd, 0, 0, rc.right, rc.bottom - toolbarHeight, TRUE);
        if (toolbar.m_hWnd) MoveWindow(toolbar.m_hWnd, 0, rc.bottom - toolbarHeight, rc.right, toolbarHeight, TRUE);
    }
};

Demo* g_demo = nullptr;

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            if (g_demo && g_demo->host) g_demo->Layout();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-docreader-demo FILE [--page N] [--zoom PCT] [--layout 1|2|3|4] [--tool N] [--notes PACKAGE]\n"
    "                      [--save-notes PACKAGE] [--snap FILE.png] [--info] [--check] [--outline]\n"
    "       host-docreader-demo --web PAGE [--snap FILE.png]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

LONG Count(IDispatch* list) {
    VARIANT count;
    LONG n = 0;
    if (vemo::platform::com::GetProperty(list, kListCount, &count)) vemo::platform::com::ArgInt(count, &n);
    VariantClear(&count);
    return n;
}

// Entry i of a list of the reader (the caller clears it).
VARIANT Entry(IDispatch* list, LONG i) {
    VARIANT item;
    VariantInit(&item);
    Call(list, kListItem, {IntArg(i)}, &item, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    return item;
}

// Loads a note package as the reading view does: the package, then its list made current.
bool LoadNotes(IDispatch* reader, const std::wstring& package) {
    VARIANT ok;
    VariantInit(&ok);
    VARIANT none;
    VariantInit(&none);
    none.vt = VT_DISPATCH;
    Call(reader, kReaderLoadNotes, {vemo::platform::com::TextVariant(package), IntArg(1), none, IntArg(1), IntArg(1)}, &ok);
    if (ok.vt != VT_BOOL || ok.boolVal != VARIANT_TRUE) return false;
    VARIANT lists;
    VariantInit(&lists);
    Call(reader, kReaderNoteLists, {}, &lists);
    IDispatch* l = vemo::platform::com::ArgObject(lists);
    if (const LONG n = Count(l); n > 0) {
        VARIANT last = Entry(l, n - 1);
        Call(reader, kReaderLastNoteList, {last});
        VariantClear(&last);
    }
    VariantClear(&lists);
    return true;
}

// Writes the reader's annotations as the note package the reader gives: every note list with
// its attributes and items, and the attributes of the package read.
bool SaveNotes(IDispatch* reader, const std::wstring& package) {
    VARIANT none, text;
    VariantInit(&none);
    VariantInit(&text);
    none.vt = VT_UNKNOWN;
    Call(reader, kReaderNotePackage,
         {none, vemo::platform::com::TextVariant(L"0"), vemo::platform::com::TextVariant(L""), IntArg(19)}, &text);
    std::wstring xml;
    const bool got = vemo::platform::com::ArgText(text, &xml);
    VariantClear(&text);
    if (!got || xml.empty()) return false;
    const std::string bytes = vemo::text::WideToUtf8(xml);
    FILE* f = std::fopen(vemo::text::WideToUtf8(package).c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The control's outline as the catalogue tree reads it, one LEVEL<TAB>PAGE<TAB>TITLE line an
// entry.
void PrintOutline(IDispatch* reader) {
    VARIANT r;
    VariantInit(&r);
    Call(reader, kReaderOutline, {}, &r);
    ICatalogEntryList* list = nullptr;
    if (r.vt == VT_UNKNOWN && r.punkVal &&
        SUCCEEDED(r.punkVal->QueryInterface(IID_ICatalogEntryList, reinterpret_cast<void**>(&list)))) {
        LONG n = 0;
        list->get_Count(&n);
        for (LONG i = 0; i < n; ++i) {
            IUnknown* unk = nullptr;
            ICatalogEntry* e = nullptr;
            if (FAILED(list->get_Item(i, &unk))) break;
            const HRESULT hr = unk->QueryInterface(IID_ICatalogEntry, reinterpret_cast<void**>(&e));
            unk->Release();
            if (FAILED(hr)) break;
            LONG level = 0, page = 0;
            BSTR title = nullptr;
            e->get_Level(&level);
            e->get_Page(&page);
            e->get_Title(&title);
            Print(std::to_string(level) + "\t" + std::to_string(page) + "\t" +
                  vemo::text::WideToUtf8(title ? std::wstring(title, SysStringLen(title)) : std::wstring()));
            SysFreeString(title);
            e->Release();
        }
        list->Release();
    }
    VariantClear(&r);
}

// Ctrl+H and Ctrl+U mark the selected text.
bool MarkKey(IDispatch* reader, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || (msg.wParam != 'H' && msg.wParam != 'U'))
        return false;
    VARIANT made;
    VariantInit(&made);
    Call(reader, kReaderMarkSelection, {IntArg(msg.wParam == 'H' ? 1 : 2), IntArg(-1)}, &made);
    VariantClear(&made);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) return Usage();
    std::wstring file;
    int page = 1, zoom = 100, layout = 1;
    std::string snap;
    std::wstring notes, saveNotes;
    int tool = -1;
    bool info = false, check = false, web = false, outline = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--page") {
            const char* v = next();
            if (!v) return Usage();
            page = std::atoi(v);
        } else if (a == "--zoom") {
            const char* v = next();
            if (!v) return Usage();
            zoom = std::atoi(v);
        } else if (a == "--layout") {
            const char* v = next();
            if (!v) return Usage();
            layout = std::atoi(v);
        } else if (a == "--tool") {
            const char* v = next();
            if (!v) return Usage();
            tool = std::atoi(v);
        } else if (a == "--notes") {
            const char* v = next();
            if (!v) return Usage();
            notes = W(v);
        } else if (a == "--save-notes") {
            const char* v = next();
            if (!v) return Usage();
            saveNotes = W(v);
        } else if (a == "--snap") {
            const char* v = next();
            if (!v) return Usage();
            snap = v;
        } else if (a == "--web") {
            web = true;
        } else if (a == "--info") {
            info = true;
        } else if (a == "--check") {
            check = true;
        } else if (a == "--outline") {
            outline = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            file = W(argv[i]);
        }
    }
    if (file.empty()) return Usage();
    // As the installer would: the engine beside this program goes into the engine folder.
    if (GetFileAttributesW((ReaderEngineFolder() + L"Leafscan.so").c_str()) == INVALID_FILE_ATTRIBUTES)
        vemo::lumio::InstallReaderEngine();
    if (check) {
        int supported = 0;
        const int openable = CheckDocumentType(file, &supported);
        Print("supported=" + std::to_string(supported) + " openable=" + std::to_string(openable));
        return 0;
    }

    docreader::RegisterReaderControl();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"VemoDocReaderDemo";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);

    Demo demo;
    g_demo = &demo;
    RECT frame{0, 0, 900, 700};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    demo.top = CreateWindowExW(0, wc.lpszClassName, L"host-docreader-demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                               frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    demo.host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                900, 668, demo.top, nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    if (FAILED(AtlAxGetControl(demo.host, &unk)) ||
        FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&demo.reader)))) {
        std::fputs("the reader control is not registered\n", stderr);
        return 1;
    }
    unk->Release();
    demo.toolbar.Create(demo.top);
    if (demo.toolbar.m_hWnd) {
        RECT tr{};
        GetWindowRect(demo.toolbar.m_hWnd, &tr);
        demo.toolbarHeight = tr.bottom - tr.top;
    }
    demo.events.toolbar = &demo.toolbar;
    demo.events.print = snap.empty() && !info && !outline;
    DWORD cookie = 0;
    AtlAdvise(demo.reader, &demo.events, DIID_IDocReaderEvents, &cookie);
    demo.Layout();

    if (web) {
        // A saved page: the web page window in the reader's place.
        ShowWindow(demo.host, SW_HIDE);
        RECT rc{};
        GetWindowRect(demo.host, &rc);
        RECT area{0, 0, rc.right - rc.left, rc.bottom - rc.top};
        if (!demo.web.Create(demo.top, area, L"Shell.Explorer", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                             0) ||
            !demo.web.m_spBrowser) {
            std::fputs("the web page window has no browser\n", stderr);
            return 1;
        }
        demo.web.ShowNewUrl(file);
        demo.toolbar.EnableControls(false);
        ShowWindow(demo.top, SW_SHOW);
        UpdateWindow(demo.top);
        if (!snap.empty()) {
            demohost::PumpAndPaint(demo.top);
            return vemo::platform::gdi::SaveWindowSurfacePng(demo.top, W(snap.c_str())) ? 0 : 1;
        }
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }

    // Open, after the cache settings, as the reading view does.
    Call(demo.reader, kReaderPageWindow, {IntArg(layout)}, nullptr, DISPATCH_PROPERTYPUT);
    VARIANT path = vemo::platform::com::TextVariant(file);
    VARIANT opened;
    VariantInit(&opened);
    Call(demo.reader, kReaderOpen, {path}, &opened);
    if (opened.vt != VT_BOOL || opened.boolVal != VARIANT_TRUE) {
        // Why, as a worker of the reader's sees it (never opened in this process).
        const docreader::OpenedDocument why = docreader::PageJob(file, docreader::PageDrawer::Limits{}).Open();
        std::fprintf(stderr, "cannot open %s: %s\n", vemo::text::WideToUtf8(file).c_str(),
                     vemo::text::WideToUtf8(vemo::platform::reader::OpenFailureText(why.why)).c_str());
        return 2;
    }
    Call(demo.reader, kReaderOpened, {IntArg(1)}, nullptr, DISPATCH_PROPERTYPUT);
    // The page background of the reading settings, as the reading view gives it after opening.
    SetReaderEngineBackground(static_cast<COLORREF>(ReadBkColor()));
    SetReaderEngineOption("ForceBackground", ReadForceBkColor());
    Call(demo.reader, kReaderRedraw, {});
    const int count = IntResult(demo.reader, kReaderPageCount);
    if (info) {
        LONG w = 0, h = 0;
        Call(demo.reader, kReaderPageSize,
             {IntArg(1), vemo::platform::com::OutIntVariant(&w), vemo::platform::com::OutIntVariant(&h)});
        Print("pages=" + std::to_string(count));
        Print("page1=" + std::to_string(w) + " " + std::to_string(h));
        Print("page1px=" + std::to_string(std::lround(w * 96.0 / 7200)) + " " + std::to_string(std::lround(h * 96.0 / 7200)));
        return 0;
    }
    if (outline) {
        PrintOutline(demo.reader);
        return 0;
    }

    // The toolbar asks, the control decides.
    demo.toolbar.SetPageCallback([&demo, count](int p, int code) {
        if (demo.events.print) Print("page " + std::to_string(p) + " code " + std::to_string(code));
        if (p >= 1 && p <= count) Call(demo.reader, kReaderGoToPage, {IntArg(p), IntArg(0)});
    });
    demo.toolbar.SetZoomCallback([&demo](float f) {
        if (demo.events.print) Print("zoom " + vemo::text::WideToUtf8(vemo::text::FormatW(L"%.2f", static_cast<double>(f))));
        Call(demo.reader, kReaderSetZoom, {IntArg(0), vemo::platform::com::FloatVariant(f)});
        demo.toolbar.SetZoom(static_cast<int>(std::lround(f * 100)));
    });
    demo.toolbar.SetPageCount(count);
    demo.toolbar.SetZoom(zoom);
    Call(demo.reader, kReaderSetZoom, {IntArg(0), vemo::platform::com::FloatVariant(static_cast<float>(zoom / 100.0))});
    if (page != 1) Call(demo.reader, kReaderGoToPage, {IntArg(page), IntArg(0)});
    demo.toolbar.SetPage(IntResult(demo.reader, kReaderCurrentPage));
    if (tool >= 0) Call(demo.reader, kReaderTool, {IntArg(tool)}, nullptr, DISPATCH_PROPERTYPUT);
    if (!notes.empty() && !LoadNotes(demo.reader, notes)) {
        std::fprintf(stderr, "the reader refused the note package %s\n", vemo::text::WideToUtf8(notes).c_str());
        return 2;
    }

    ShowWindow(demo.top, SW_SHOW);
    UpdateWindow(demo.top);
    if (!snap.empty()) {
        demohost::PumpAndPaint(demo.top);
        const bool ok = vemo::platform::gdi::SaveWindowSurfacePng(demo.top, W(snap.c_str()));
        return ok ? 0 : 1;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (MarkKey(demo.reader, msg)) continue;
        if (IsDialogMessageW(demo.toolbar.m_hWnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    int status = 0;
    if (!saveNotes.empty() && !SaveNotes(demo.reader, saveNotes)) {
        std::fprintf(stderr, "cannot write %s\n", vemo::text::WideToUtf8(saveNotes).c_str());
        status = 1;
    }
    AtlUnadvise(demo.reader, DIID_IDocReaderEvents, cookie);
    demo.reader->Release();
    return status;
}
