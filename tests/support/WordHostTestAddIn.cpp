// wordhost-testaddin: an add-in for the word processor stand-in's tests. It registers under
// the ProgID "Vemo.TestAddIn" (RegisterWordHostTestAddIn in WordHostTestAddIn.h), logs every
// call it gets to VEMO_ROOT/testaddin.log (one line each), has a ribbon tab "测试" with two
// buttons and a label, and its automation object answers Echo(text), Fail(), Relabel()
// (a new label for its first button), Open(path) (Documents.Open), MakePane() (a task pane
// of its control "Vemo.TestPane"), ShowBox() (a modal message box) and ModalWait(ms) (a
// modal loop of its own for that long).

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Picture.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Window/Window.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"

#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#endif

namespace {

// Counts the living Connect objects and the references held on the static class factory.
// DllCanUnloadNow answers yes at zero, so a missed decrement would keep the library loaded.
std::atomic<long> g_objects{0};

// Opens, appends and closes for each line, so a line is out of this process's buffers when the
// call returns and a test can read the log while the host still runs. It also needs no state of
// its own, which lets the unload hook at the end use it. A file that cannot be opened drops the
// line.
void Log(const std::string& line) {
    const char* root = std::getenv("VEMO_ROOT");
    std::string path = std::string(root ? root : "/tmp") + "/testaddin.log";
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string Utf8(const wchar_t* w, std::size_t n) { return vemo::text::WideToUtf8(std::wstring_view(w, n)); }

// A null BSTR is COM's other form of the empty string. The length comes from the BSTR's own
// prefix, so embedded zero characters are kept.
std::string Utf8(BSTR b) { return b ? Utf8(b, SysStringLen(b)) : ""; }

// The callback names in this text reach Connect by name: each must stand in the table of
// GetIDsOfNames. The image values are handed to OnGetImage as its argument. TestTwo has a fixed
// label, so OnGetLabel is named for TestOne and TestLabel alone.
const wchar_t kRibbon[] =
    L"<customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\" onLoad=\"RibbonLoaded\" "
    L"loadImage=\"OnGetImage\"><ribbon><tabs><tab id=\"TestTab\" label=\"测试\"><group id=\"TestGroup\" "
    L"label=\"测试组\"><button id=\"TestOne\" size=\"large\" image=\"one\" getLabel=\"OnGetLabel\" "
    L"onAction=\"OnButtonClicked\"/><button id=\"TestTwo\" image=\"two\" label=\"第二\" onAction=\"OnButtonClicked\"/>"
    L"<labelControl id=\"TestLabel\" getLabel=\"OnGetLabel\"/></group></tab></tabs></ribbon></customUI>";

// A 32-bit picture of one colour whose left half is half transparent.
IDispatch* Picture(int size, COLORREF color) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    // A negative height makes the rows run from the top down, so row y of the picture starts at
    // px[y * size].
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With size 32, columns 0 to 15 get alpha 0x80 and columns 16 to 31 get 0xFF.
            uint32_t alpha = x < size / 2 ? 0x80u : 0xFFu;
            // A COLORREF keeps red in its lowest byte while the bitmap wants 0xAARRGGBB, hence the
            // rebuilding. RGB(220, 30, 30) becomes 0xFFDC1E1E on the right and 0x80DC1E1E on the
            // left: the colour is not multiplied by its alpha.
            px[y * size + x] = (alpha << 24) | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        }
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bmp;
    IDispatch* picture = nullptr;
    // TRUE hands the bitmap to the picture, which deletes it when it goes. The bitmap is deleted
    // here just on failure, when no picture has taken it.
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)))) {
        DeleteObject(bmp);
        return nullptr;
    }
    return picture;
}

// Gives the id of a ribbon control, or an empty string when the argument is null or no
// IRibbonControl. The reference from QueryInterface and the string from get_Id both belong to this
// function and are given back before it returns.
std::string ControlId(IDispatch* control) {
    IRibbonControl* rc = nullptr;
    std::string id;
    if (control && SUCCEEDED(control->QueryInterface(IID_IRibbonControl, reinterpret_cast<void**>(&rc))) && rc) {
        BSTR b = nullptr;
        rc->get_Id(&b);
        id = Utf8(b);
        SysFreeString(b);
        rc->Release();
    }
    return id;
}

// Argument i counted from the left. DISPPARAMS stores arguments last first, so with three of them
// argument 0 is rgvarg[2]. The pointer is borrowed from the caller's variant: whoever keeps it
// past the call must take a reference. A missing argument or one of another type gives null.
IDispatch* ArgObject(DISPPARAMS* p, UINT i) {
    if (!p || i >= p->cArgs) return nullptr;
    VARIANT& v = p->rgvarg[p->cArgs - 1 - i];
    return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
}

// The task pane control "Vemo.TestPane": a blue window showing its name.
const CLSID kPaneClsid = {0x5C1A2E77, 0x3B1D, 0x4B7E, {0xA3, 0xF2, 0x7D, 0x0C, 0x9B, 0x6E, 0x1A, 0x02}};

LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        // BeginPaint marks the window as painted. Without the pair of BeginPaint and EndPaint,
        // WM_PAINT would come again and again.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        HBRUSH b = CreateSolidBrush(RGB(40, 90, 200));
        FillRect(dc, &c, b);
        DeleteObject(b);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        TextOutW(dc, 8, 8, L"Vemo.TestPane", 13);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Starts with one reference, which the class maker below passes to whoever asked for the object.
// The object deletes itself when the last reference is released.
class PaneControl : public IAxHostedControl {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IAxHostedControl)) {
            *ppv = static_cast<IAxHostedControl*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is copied first, because after delete this no member may be read.
        ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HWND CreateControlWindow(HWND host, const RECT& rc) override {
        Log("pane control made");
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PaneProc;
        wc.lpszClassName = L"VemoTestPane";
        // The result is not looked at: for a second pane the class is already registered and the
        // call fails, but the name still leads to the same window procedure.
        RegisterClassExW(&wc);
        // The host's rectangle gives the size alone; the child sits at the host's origin. A
        // rectangle from (10, 20) to (210, 120) makes a window of 200 x 100 at (0, 0).
        return CreateWindowExW(0, L"VemoTestPane", L"", WS_CHILD | WS_VISIBLE, 0, 0, rc.right - rc.left,
                               rc.bottom - rc.top, host, nullptr, nullptr, nullptr);
    }
    void HostDestroyed() override { Log("pane control let go"); }

private:
    std::atomic<ULONG> m_refs{1};
};

// Runs while the library is being loaded, so both entries exist before the host can call into it.
// MakePane gives the host just the ProgID: that leads to the CLSID, and the CLSID to the maker.
__attribute__((constructor)) void RegisterPane() {
    vemo::platform::com::RegisterClassMaker(kPaneClsid, []() -> IUnknown* { return new PaneControl; });
    vemo::platform::com::RegisterProgId(L"Vemo.TestPane", kPaneClsid);
}

// Click events of a command bar button, logged.
struct ButtonEvents : vemo::platform::com::EventSink {
    ButtonEvents() : EventSink(vemo::platform::word::DIID_CommandBarButtonEvents) {}
    HRESULT OnEvent(DISPID id, DISPPARAMS* p, VARIANT*) override {
        Log("Click " + std::to_string(id) + " with " + std::to_string(p ? p->cArgs : 0) + " arguments");
        return S_OK;
    }
};

// Calls a member by name and takes over the arguments: they are cleared here on success, on
// failure and for a null object (E_POINTER), so callers can build them in place and must not clear
// them again. The result belongs to the caller, who clears it.
VARIANT Call(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args, HRESULT* hr = nullptr) {
    VARIANT v;
    VariantInit(&v);
    HRESULT r = object ? vemo::platform::word::InvokeByName(object, name, flags, args, &v) : E_POINTER;
    if (hr) *hr = r;
    for (VARIANT& a : args) VariantClear(&a);
    return v;
}

// Automation's mark for an optional argument left out. It holds the place, so that the arguments
// after it keep their positions.
VARIANT Omitted() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// The application events, logged.
struct Events : vemo::platform::com::EventSink {
    Events() : EventSink(vemo::platform::word::DIID_ApplicationEvents2) {}
    HRESULT OnEvent(DISPID id, DISPPARAMS*, VARIANT*) override {
        // The three ids that tests look for by name get one; any other is logged by number, as in
        // "event 3".
        Log(id == 4 ? "event DocumentOpen" : id == 6 ? "event DocumentBeforeClose" : id == 10 ? "event WindowActivate"
                                                                                           : "event " + std::to_string(id));
        return S_OK;
    }
};

// One object behind three interfaces, with one reference count. What the host offers in its calls
// (application, ribbon, pane factory) is kept with a reference each until OnDisconnection lets it
// go.
class Connect : public _IDTExtensibility2, public IRibbonExtensibility, public ICustomTaskPaneConsumer {
public:
    Connect() { ++g_objects; }
    ~Connect() { --g_objects; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is answered through a fixed base, since COM tells objects apart by that pointer
        // and it must be the same on each query.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID__IDTExtensibility2))
            *ppv = static_cast<_IDTExtensibility2*>(this);
        else if (IsEqualIID(riid, IID_IRibbonExtensibility))
            *ppv = static_cast<IRibbonExtensibility*>(this);
        else if (IsEqualIID(riid, IID_ICustomTaskPaneConsumer))
            *ppv = static_cast<ICustomTaskPaneConsumer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Turns a name into 51 plus its place in the table: RibbonLoaded is 51, Echo 55, ModalWait 61.
    // The case labels in Invoke rely on this order, so a new name goes at the end, with the loop's
    // bound of 11 raised and a case added.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const wchar_t* known[] = {L"RibbonLoaded", L"OnGetImage", L"OnGetLabel", L"OnButtonClicked",
                                         L"Echo", L"Fail", L"Relabel", L"Open", L"MakePane", L"ShowBox", L"ModalWait"};
        HRESULT hr = S_OK;
        for (UINT k = 0; k < count; ++k) {
            ids[k] = DISPID_UNKNOWN;
            for (int i = 0; i < 11; ++i)
                if (wcscasecmp(names[k], known[i]) == 0) ids[k] = 51 + i;
            // One unknown name makes the whole call fail, but the ids of the known names are still
            // filled in.
            if (ids[k] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    // The call flags are ignored: a member answers the same whether it is called as a method or
    // read as a property. The result and exception pointers may be null, so each case tests them
    // before writing.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO* excep, UINT*) override {
        if (result) VariantInit(result);
        switch (id) {
            case 51: {
                Log("onLoad");
                IDispatch* ui = ArgObject(p, 0);
                // QueryInterface leaves a reference in m_ribbon, which Relabel uses later and
                // OnDisconnection releases. The second log line shows that the host passed a real
                // ribbon object.
                if (ui && SUCCEEDED(ui->QueryInterface(IID_IRibbonUI, reinterpret_cast<void**>(&m_ribbon)))) Log("onLoad has IRibbonUI");
                return S_OK;
            }
            case 52: {
                std::wstring name;
                // Without exactly one argument the name stays empty, which selects the green
                // picture below.
                if (p && p->cArgs == 1) vemo::platform::com::ArgText(p->rgvarg[0], &name);
                Log("loadImage " + Utf8(name.data(), name.size()));
                if (result) {
                    result->vt = VT_DISPATCH;
                    // "one" gives a red picture of 32 pixels, any other name a green one of 16, so
                    // a test can tell by size and colour which was loaded. The reference passes to
                    // the caller with the variant.
                    result->pdispVal = name == L"one" ? Picture(32, RGB(220, 30, 30)) : Picture(16, RGB(30, 160, 40));
                }
                return S_OK;
            }
            case 53: {
                std::string control = ControlId(ArgObject(p, 0));
                Log("getLabel " + control);
                if (result) {
                    result->vt = VT_BSTR;
                    // Only TestOne's label depends on Relabel; any other control gets the fixed
                    // text.
                    result->bstrVal = SysAllocString(control == "TestOne" ? (m_relabelled ? L"改过" : L"按钮一") : L"标签");
                }
                return S_OK;
            }
            // Both buttons share this action; the id in the log line tells which was clicked.
            case 54: Log("onAction " + ControlId(ArgObject(p, 0))); return S_OK;
            case 55: {
                std::wstring text;
                if (p && p->cArgs == 1) vemo::platform::com::ArgText(p->rgvarg[0], &text);
                Log("Echo " + Utf8(text.data(), text.size()));
                if (result) {
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocString((L"回声:" + text).c_str());
                }
                return S_OK;
            }
            case 56:
                Log("Fail");
                // A caller with room for details gets the text and the code in the structure and
                // DISP_E_EXCEPTION as the result; one without gets the bare code 0x80040155. The
                // description string is the caller's to free.
                if (excep) {
                    *excep = EXCEPINFO{};
                    excep->bstrDescription = SysAllocString(L"测试失败");
                    excep->scode = static_cast<HRESULT>(0x80040155);
                    return DISP_E_EXCEPTION;
                }
                return static_cast<HRESULT>(0x80040155);
            case 57: {
                Log("Relabel");
                // Set before the control is invalidated: the host may ask for the label again
                // during that very call and must then get the new one.
                m_relabelled = true;
                BSTR b = SysAllocString(L"TestOne");
                if (m_ribbon) m_ribbon->InvalidateControl(b);
                SysFreeString(b);
                return S_OK;
            }
            case 58: {
                // Documents.Open(path) through the application's IDispatch, by name.
                std::wstring path;
                if (p && p->cArgs == 1) vemo::platform::com::ArgText(p->rgvarg[0], &path);
                Log("Open");
                VARIANT docs;
                VariantInit(&docs);
                HRESULT hr = vemo::platform::word::InvokeByName(m_app, L"Documents", DISPATCH_PROPERTYGET, {}, &docs);
                if (FAILED(hr)) return hr;
                VARIANT arg = vemo::platform::com::TextVariant(path), doc;
                VariantInit(&doc);
                // The document returned is not used; its variant is cleared below like the others,
                // which drops this add-in's reference to it.
                hr = vemo::platform::word::InvokeByName(docs.pdispVal, L"Open", DISPATCH_METHOD, {arg}, &doc);
                VariantClear(&arg);
                VariantClear(&doc);
                VariantClear(&docs);
                return hr;
            }
            case 59: {
                // A task pane through the factory the host offered, shown.
                Log("MakePane");
                // Panes can be made only after the host has called CTPFactoryAvailable.
                if (!m_factory) return E_FAIL;
                BSTR ax = SysAllocString(L"Vemo.TestPane"), title = SysAllocString(L"测试窗格");
                // An empty variant names no parent window and leaves the choice to the host.
                VARIANT parent;
                VariantInit(&parent);
                _CustomTaskPane* pane = nullptr;
                HRESULT hr = m_factory->CreateCTP(ax, title, parent, &pane);
                SysFreeString(ax);
                SysFreeString(title);
                if (SUCCEEDED(hr) && pane) {
                    pane->put_Visible(VARIANT_TRUE);
                    // m_pane takes over the reference that CreateCTP returned, so the one to an
                    // earlier pane is dropped first.
                    if (m_pane) m_pane->Release();
                    m_pane = pane;
                }
                return hr;
            }
            case 60: {
                Log("ShowBox begin");
                // Returns only when the box is answered, so a log with "begin" and no "end" means
                // it is still open. The number in the "end" line is the button chosen.
                int answer = MessageBoxW(nullptr, L"测试的消息", L"测试", MB_OK | MB_TASKMODAL);
                Log("ShowBox end " + std::to_string(answer));
                return S_OK;
            }
            case 61: {
                // A modal loop of its own for MS milliseconds (messages go on being dispatched).
                std::wstring ms;
                if (p && p->cArgs == 1) vemo::platform::com::ArgText(p->rgvarg[0], &ms);
                Log("ModalWait begin");
                // With no window, SetTimer ignores the id passed in and returns a new one. Its
                // WM_TIMER arrives in this thread's queue, where the loop below recognises it by
                // that id.
                UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(std::wcstol(ms.c_str(), nullptr, 10)), nullptr);
                MSG msg;
                // The test for > 0 leaves the loop on WM_QUIT (0) and on an error (-1), which a
                // plain truth test would take for a message.
                while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                    if (msg.message == WM_TIMER && msg.wParam == timer) break;
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
                // A timer goes on firing until it is killed.
                KillTimer(nullptr, timer);
                Log("ModalWait end");
                return S_OK;
            }
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    HRESULT OnConnection(IDispatch* application, int mode, IDispatch* addIn, tagSAFEARRAY**) override {
        Log("OnConnection " + std::to_string(mode));
        // Publish this object in the add-in's entry, and listen to the application's events.
        if (addIn) {
            // A property put must pass its value as an argument named DISPID_PROPERTYPUT, hence
            // the one named argument in the parameters below.
            DISPID putId = DISPID_PROPERTYPUT, objectId = DISPID_UNKNOWN;
            // An array rather than a literal, because GetIDsOfNames takes names as writable
            // strings.
            wchar_t name[] = L"Object";
            LPOLESTR names[1] = {name};
            if (SUCCEEDED(addIn->GetIDsOfNames(IID_IUnknown, names, 1, 0, &objectId))) {
                VARIANT self = vemo::platform::com::LentObjectVariant(static_cast<_IDTExtensibility2*>(this));
                DISPPARAMS params{&self, &putId, 1, 1};
                addIn->Invoke(objectId, IID_IUnknown, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
            }
        }
        if (application) {
            m_app = application;
            // This reference keeps the application usable for Open and for the unadvise in
            // OnDisconnection.
            m_app->AddRef();
            AtlAdvise(m_app, &m_events, vemo::platform::word::DIID_ApplicationEvents2, &m_cookie);
            VARIANT version = Call(m_app, L"Version", DISPATCH_PROPERTYGET, {});
            // The versions are compared as text: "11.0" sorts before "12.0" and gets the command
            // bar, while "12.0" and "16.0" do not.
            if (version.vt == VT_BSTR && std::wstring(version.bstrVal) < L"12.0") MakeCommandBar();
            VariantClear(&version);
        }
        return S_OK;
    }

    // The old word processors' way: a bar of its own (kept), a temporary button each start.
    void MakeCommandBar() {
        using vemo::platform::com::IntVariant;
        using vemo::platform::com::TextVariant;
        VARIANT bars = Call(m_app, L"CommandBars", DISPATCH_PROPERTYGET, {});
        HRESULT hr;
        // The failure of this lookup is what tells that the bar does not exist yet.
        VARIANT bar = Call(bars.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {TextVariant(L"VemoTest")}, &hr);
        if (FAILED(hr)) {
            Log("bar made");
            VARIANT no;
            VariantInit(&no);
            no.vt = VT_BOOL;
            no.boolVal = VARIANT_FALSE;
            // The last two arguments are MenuBar and Temporary. A bar that is not temporary can
            // outlast the session, and the next start then logs "bar found".
            bar = Call(bars.pdispVal, L"Add", DISPATCH_METHOD, {TextVariant(L"VemoTest"), IntVariant(1), no, no});
        } else {
            Log("bar found");
        }
        // Looks for the button by its tag and only logs the answer; a new one is added below in
        // either case. "button kept" therefore means that the temporary button of an earlier start
        // is still there.
        VARIANT old = Call(bar.pdispVal, L"FindControl", DISPATCH_METHOD, {IntVariant(1), Omitted(), TextVariant(L"VemoTestButton")});
        Log(old.vt == VT_DISPATCH && old.pdispVal ? "button kept" : "button absent");
        VariantClear(&old);
        VARIANT kept = Call(bar.pdispVal, L"FindControl", DISPATCH_METHOD, {IntVariant(1), Omitted(), TextVariant(L"VemoKeep")});
        // Read out before the variant is cleared, as clearing releases the object.
        bool haveKept = kept.vt == VT_DISPATCH && kept.pdispVal;
        Log(haveKept ? "kept button found" : "kept button absent");
        VariantClear(&kept);
        VARIANT controls = Call(bar.pdispVal, L"Controls", DISPATCH_PROPERTYGET, {});
        VARIANT yes;
        VariantInit(&yes);
        yes.vt = VT_BOOL;
        yes.boolVal = VARIANT_TRUE;
        // The three omitted arguments hold the places of Id, Parameter and Before, so that true
        // lands on Temporary.
        VARIANT button = Call(controls.pdispVal, L"Add", DISPATCH_METHOD, {IntVariant(1), Omitted(), Omitted(), Omitted(), yes});
        // HRESULT dropped: a refused property shows in the tests that read the bar.
        (void)vemo::platform::word::InvokeByName(button.pdispVal, L"Caption", DISPATCH_PROPERTYPUT, {TextVariant(L"测试按钮")}, nullptr);
        (void)vemo::platform::word::InvokeByName(button.pdispVal, L"Tag", DISPATCH_PROPERTYPUT, {TextVariant(L"VemoTestButton")}, nullptr);
        (void)vemo::platform::word::InvokeByName(button.pdispVal, L"Style", DISPATCH_PROPERTYPUT, {IntVariant(3)}, nullptr);
        if (button.vt == VT_DISPATCH && button.pdispVal) {
            m_button = button.pdispVal;
            // The variant's own reference goes with VariantClear below, while the button is needed
            // until OnDisconnection ends its events.
            m_button->AddRef();
            AtlAdvise(m_button, &m_buttonEvents, vemo::platform::word::DIID_CommandBarButtonEvents, &m_buttonCookie);
        }
        // This button is not temporary, so it is added only when none was found; adding it at each
        // start would pile up copies.
        if (!haveKept) {
            VARIANT no;
            VariantInit(&no);
            no.vt = VT_BOOL;
            no.boolVal = VARIANT_FALSE;
            VARIANT keep = Call(controls.pdispVal, L"Add", DISPATCH_METHOD, {IntVariant(1), Omitted(), Omitted(), Omitted(), no});
            // HRESULT dropped: a refused property shows in the tests that read the bar.
            (void)vemo::platform::word::InvokeByName(keep.pdispVal, L"Caption", DISPATCH_PROPERTYPUT, {TextVariant(L"常驻")}, nullptr);
            (void)vemo::platform::word::InvokeByName(keep.pdispVal, L"Tag", DISPATCH_PROPERTYPUT, {TextVariant(L"VemoKeep")}, nullptr);
            VariantClear(&keep);
        }
        VariantClear(&button);
        VariantClear(&controls);
        VariantClear(&bar);
        VariantClear(&bars);
    }
    // Gives back everything gathered since OnConnection. Each pointer is set to null afterwards,
    // so a second call finds nothing left to release.
    HRESULT OnDisconnection(int mode, tagSAFEARRAY**) override {
        Log("OnDisconnection " + std::to_string(mode));
        if (m_button) {
            // The events end before the release because the call needs the button, and because the
            // sink is a member of this object and must not be called once the object is gone.
            AtlUnadvise(m_button, vemo::platform::word::DIID_CommandBarButtonEvents, m_buttonCookie);
            m_button->Release();
            m_button = nullptr;
        }
        if (m_app) {
            AtlUnadvise(m_app, vemo::platform::word::DIID_ApplicationEvents2, m_cookie);
            m_app->Release();
            m_app = nullptr;
        }
        if (m_ribbon) {
            m_ribbon->Release();
            m_ribbon = nullptr;
        }
        if (m_pane) {
            // The pane is hidden and deleted in the host first; releasing the reference alone
            // would not ask the host to remove it.
            m_pane->put_Visible(VARIANT_FALSE);
            m_pane->Delete();
            m_pane->Release();
            m_pane = nullptr;
        }
        if (m_factory) {
            m_factory->Release();
            m_factory = nullptr;
        }
        return S_OK;
    }
    HRESULT OnAddInsUpdate(tagSAFEARRAY**) override { return S_OK; }
    HRESULT OnStartupComplete(tagSAFEARRAY**) override {
        Log("OnStartupComplete");
        return S_OK;
    }
    HRESULT OnBeginShutdown(tagSAFEARRAY**) override {
        Log("OnBeginShutdown");
        return S_OK;
    }
    // Hands the host a fresh copy of the ribbon text, which the host frees.
    HRESULT GetCustomUI(BSTR id, BSTR* xml) override {
        Log("GetCustomUI " + Utf8(id));
        *xml = SysAllocString(kRibbon);
        return S_OK;
    }
    HRESULT CTPFactoryAvailable(ICTPFactory* factory) override {
        Log("CTPFactoryAvailable");
        if (factory) {
            // Kept beyond this call, since MakePane needs the factory later.
            factory->AddRef();
            m_factory = factory;
        }
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    IDispatch* m_app = nullptr;
    IRibbonUI* m_ribbon = nullptr;
    ICTPFactory* m_factory = nullptr;
    _CustomTaskPane* m_pane = nullptr;
    Events m_events;
    DWORD m_cookie = 0;
    IDispatch* m_button = nullptr;
    ButtonEvents m_buttonEvents;
    DWORD m_buttonCookie = 0;
    bool m_relabelled = false;
};

// The interface id of IClassFactory, under which the host asks for the factory below.
const IID kClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {5C1A2E77-3B1D-4B7E-A3F2-7D0C9B6E1A01}
const CLSID kClsid = {0x5C1A2E77, 0x3B1D, 0x4B7E, {0xA3, 0xF2, 0x7D, 0x0C, 0x9B, 0x6E, 0x1A, 0x01}};

// Stands in for IClassFactory without deriving from it: callers go through the table of virtual
// functions, so CreateInstance and LockServer must follow the three of IUnknown in just this
// order. The object is static and is not deleted; its references are counted in g_objects alone.
struct Factory : IUnknown {
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kClassFactory)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override {
        ++g_objects;
        // The number returned is no real count. COM callers may use it for diagnostics only.
        return 2;
    }
    ULONG Release() override {
        --g_objects;
        return 1;
    }
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* c = new Connect;
        HRESULT hr = c->QueryInterface(riid, ppv);
        // Drops the reference the object was born with. After a successful query the caller's
        // reference remains; after a failed one this was the last, and the object is deleted.
        c->Release();
        return hr;
    }
    virtual HRESULT LockServer(BOOL) { return S_OK; }
};

Factory g_factory;

// Runs when the library is unloaded or the process exits normally, so the log shows when the host
// let go of it.
__attribute__((destructor)) void Unloaded() { Log("unloaded"); }

}  // namespace

// Exported by its plain C name so that the host can look it up in the library. The factory
// returned carries a reference, which holds g_objects above zero until the host releases it.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    // The pane's CLSID is refused here too: that class is reached through the table filled in
    // RegisterPane.
    if (!IsEqualGUID(clsid, kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    Log("DllGetClassObject");
    return g_factory.QueryInterface(riid, ppv);
}

// The host asks this before unloading. S_FALSE means that a Connect object or a factory reference
// is still held, and unloading then would leave the host with pointers into code that is gone.
extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    Log(g_objects == 0 ? "DllCanUnloadNow yes" : "DllCanUnloadNow no");
    return g_objects == 0 ? S_OK : S_FALSE;
}
