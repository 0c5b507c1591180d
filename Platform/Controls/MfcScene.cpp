// The MFC scene of host-uiprobe (MfcScene.h).
#include "Platform/Controls/MfcScene.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Com/ClassTable.h"
#include "Platform/Controls/Afx.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/AtlScroll.h"
#include "Platform/Gdi/OlePicture.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::controls {
namespace {

// Until SetMfcSceneEventWriter gives a function, events are dropped.
std::function<void(const std::string&)> g_writer;
void Event(const std::string& line) {
    if (g_writer) g_writer(line);
}
std::string N(long long v) { return std::to_string(v); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// ---- The ActiveX test control ------------------------------------------------------------

// {6A1C2E10-5B7D-4C8E-9F20-31A4B5C6D7E8}
const CLSID kControlClass = {0x6A1C2E10, 0x5B7D, 0x4C8E, {0x9F, 0x20, 0x31, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8}};
// Its event interface {6A1C2E11-5B7D-4C8E-9F20-31A4B5C6D7E8}.
const IID kControlEvents = {0x6A1C2E11, 0x5B7D, 0x4C8E, {0x9F, 0x20, 0x31, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8}};

// A control with a single event and no properties or methods: its IDispatch knows no name and no
// member. A host can learn the event interface from GetGUID, connect through FindConnectionPoint
// and have the window made by CreateControlWindow; a click on that window then comes out through
// Fire.
class TestControl final : public IDispatch, public IConnectionPointContainer, public IAxHostedControl, public IProvideClassInfo2 {
public:
    // Several bases derive from IUnknown, so the cast picks one; a plain conversion would be
    // ambiguous.
    TestControl() : m_events(static_cast<IDispatch*>(this), this, kControlEvents) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is answered with the same base each time, since COM compares these pointers to
        // tell whether two interfaces belong to one object.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer)) *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IAxHostedControl)) *ppv = static_cast<IAxHostedControl*>(this);
        else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
            *ppv = static_cast<IProvideClassInfo2*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the object may be gone by the return.
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
        if (!cp) return E_POINTER;
        *cp = nullptr;
        if (!IsEqualIID(riid, kControlEvents)) return CONNECT_E_NOCONNECTION;
        *cp = &m_events;
        // The connection point is a member of the control, not a separate object; the caller gets
        // a reference it has to release.
        m_events.AddRef();
        return S_OK;
    }
    HRESULT GetClassInfo(ITypeInfo** ti) override {
        if (ti) *ti = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetGUID(DWORD kind, GUID* guid) override {
        if (!guid) return E_POINTER;
        // With no type information to offer, this is the way a host finds out which interface the
        // events use.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *guid = kControlEvents;
        return S_OK;
    }
    HWND CreateControlWindow(HWND host, const RECT& rc) override {
        Register();
        m_window = CreateWindowExW(0, L"VemoUiProbeControl", L"ActiveX", WS_CHILD | WS_VISIBLE, rc.left, rc.top,
                                   rc.right - rc.left, rc.bottom - rc.top, host, nullptr, nullptr, nullptr);
        // The window holds a plain pointer without a reference, so HostDestroyed has to clear it.
        // Messages sent during creation arrive before it is set, and Proc allows for that.
        if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return m_window;
    }
    // The pointer is taken out of the window first, so that a later click finds no object; then
    // the connected sinks are let go.
    void HostDestroyed() override {
        if (m_window) SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        m_window = nullptr;
        m_events.DropAll();
    }

    void Fire(const std::wstring& text) {
        VARIANT arg = vemo::platform::com::TextVariant(text);
        // Event 1 is the one that SceneDialog's sink map ties to control 1007. The text is freed
        // only after the sinks have run.
        m_events.Fire(1, {arg});
        VariantClear(&arg);
    }

private:
    // Private, so that the object can only end through Release and not on the stack or by a direct
    // delete.
    ~TestControl() override = default;
    static void Register() {
        static std::once_flag once;
        // The window class is shared by all controls of the process and may be registered only
        // once under its name.
        std::call_once(once, [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = L"VemoUiProbeControl";
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            RegisterClassW(&wc);
        });
    }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // Null before CreateControlWindow has stored the pointer and after HostDestroyed.
        auto* self = reinterpret_cast<TestControl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            HBRUSH blue = CreateSolidBrush(RGB(40, 90, 200));
            FillRect(dc, &c, blue);
            DeleteObject(blue);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            // The label takes the font of the window two levels up: the parent is the host window,
            // and its parent the dialog. The old font is selected back below, as the DC must not
            // keep this one.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(GetParent(h)), WM_GETFONT, 0, 0)));
            DrawTextW(dc, L"ActiveX", -1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, old);
            EndPaint(h, &ps);
            return 0;
        }
        if (m == WM_LBUTTONUP && self) {
            // A sink may drop the last outside reference while it handles the event; this one
            // keeps the object alive until Fire is back.
            self->AddRef();
            self->Fire(L"点击");
            self->Release();
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }

    // Starts at 1, the reference that MakeTestControl hands to its caller.
    std::atomic<ULONG> m_refs{1};
    vemo::platform::com::ConnectionPoint m_events;
    HWND m_window = nullptr;
};

IUnknown* MakeTestControl() { return static_cast<IDispatch*>(new TestControl); }

// ---- The scroll window --------------------------------------------------------------------

class ScrollGrid : public WTL::CScrollWindowImpl<ScrollGrid> {
public:
    DECLARE_WND_CLASS_EX(L"VemoScrollGrid", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    void DoPaint(WTL::CDCHandle dc) {
        RECT box;
        GetClipBox(dc, &box);
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &box, white);
        HBRUSH line = CreateSolidBrush(RGB(190, 190, 190));
        HBRUSH mark = CreateSolidBrush(RGB(220, 0, 0));
        // The start is rounded down to a multiple of 50, so the lines fall on the same places
        // whichever part is repainted: a clip box from 130 starts at 100 and goes on with 150 and
        // 200. What lies outside the box is clipped.
        for (int x = (box.left / 50) * 50; x < box.right; x += 50) {
            RECT r{x, box.top, x + 1, box.bottom};
            FillRect(dc, &r, line);
        }
        for (int y = (box.top / 50) * 50; y < box.bottom; y += 50) {
            RECT r{box.left, y, box.right, y + 1};
            FillRect(dc, &r, line);
        }
        // Rounding down also catches a mark that is only partly in the box: from 205 the loop
        // starts at 200, whose mark covers 202 to 212.
        for (int y = (box.top / 200) * 200; y < box.bottom; y += 200) {
            for (int x = (box.left / 200) * 200; x < box.right; x += 200) {
                RECT r{x + 2, y + 2, x + 12, y + 12};
                FillRect(dc, &r, mark);
            }
        }
        DeleteObject(line);
        DeleteObject(mark);
    }

    // A press takes the focus, so that the wheel comes here.
    LRESULT OnButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        ::SetFocus(m_hWnd);
        return 0;
    }

    // The press is answered here; what has no entry, such as scrolling and painting, goes on to
    // the base class through the chain.
    BEGIN_MSG_MAP(ScrollGrid)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
        CHAIN_MSG_MAP(WTL::CScrollWindowImpl<ScrollGrid>)
    END_MSG_MAP()
};

// ---- Pictures -----------------------------------------------------------------------------

IPicture* LoadPicture(WORD id, LPCWSTR type) {
    // Looks in the program's own module. Null means that the resource, the stream or the picture
    // could not be had; otherwise the caller owns one reference.
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (!res) return nullptr;
    const DWORD size = SizeofResource(nullptr, res);
    const void* bytes = LockResource(LoadResource(nullptr, res));
    // The stream needs a movable global block, which resource memory is not, so the bytes are
    // copied.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. Only when no stream
    // was made is it freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    // Released whether or not the load succeeded; on failure picture is still null.
    stream->Release();
    return picture;
}

SIZE PixelsOf(IPicture* p) {
    LONG w = 0, h = 0;
    if (p) {
        p->get_Width(&w);
        p->get_Height(&h);
    }
    // Picture sizes are in hundredths of a millimetre, 2540 to the inch, and are turned into
    // pixels at 96 to the inch. Adding 1270 rounds to the nearest: 2646 gives 255286 / 2540 = 100.
    // No picture gives 0 by 0.
    return SIZE{static_cast<LONG>((w * 96 + 1270) / 2540), static_cast<LONG>((h * 96 + 1270) / 2540)};
}

// ---- The dialog ---------------------------------------------------------------------------

constexpr int kRowHeight = 30;

class ScenePage : public CDialog {};

// The handlers that report do so through Say, which sends the line to the event writer and shows
// it in item 1013. Dump reads the present state from the controls instead.
class SceneDialog : public CDialog {
public:
    SceneDialog() : CDialog(3000u) {}
    ~SceneDialog() override {
        if (m_still) m_still->Release();
        if (m_animated) m_animated->Release();
    }

    BOOL OnInitDialog() override {
        // The base class comes first: its UpdateData(FALSE) attaches m_tab, m_spin and m_list to
        // their windows, and the lines below use them.
        if (!CDialog::OnInitDialog()) return FALSE;
        static const wchar_t* kTabs[] = {L"著录格式", L"文后参考文献", L"文中引文"};
        for (int i = 0; i < 3; ++i) m_tab.InsertItem(i, kTabs[i]);
        CRect area;
        m_tab.GetWindowRect(&area);
        ScreenToClient(&area);
        // FALSE turns the tab control's rectangle into the area left for a page. It depends on the
        // height of the tab row, so the tabs are inserted before.
        m_tab.AdjustRect(FALSE, &area);
        for (int i = 0; i < 3; ++i) {
            // The dialog is the parent, not the tab control, which is why the area was converted
            // to the dialog's client coordinates. Each window then gets its template's number as
            // its id, and Dump lists it by that.
            m_pages[i].Create(3001u + static_cast<UINT>(i), this);
            ::SetWindowLongPtrW(m_pages[i].m_hWnd, GWLP_ID, 3001 + i);
            m_pages[i].MoveWindow(&area);
            m_pages[i].ShowWindow(i == 0 ? SW_SHOW : SW_HIDE);
        }
        // The range goes before the position, because a position is held within the range in
        // force.
        m_spin.SetRange32(0, 10);
        m_spin.SetPos32(5);
        SendDlgItemMessage(1012, CB_SETCURSEL, 0);
        m_list.SetHorizontalExtent(400);
        m_list.SetCurSel(0);
        // The toolbar 10 pixels right of the list box, at its top.
        HWND bar = CreateToolbarFromResource(m_hWnd, nullptr, 142, FALSE, ATL_SIMPLE_TOOLBAR_PANE_STYLE, AFX_IDW_TOOLBAR);
        if (bar) {
            CRect list;
            m_list.GetWindowRect(&list);
            ScreenToClient(&list);
            SIZE size{};
            ::SendMessageW(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
            ::SetWindowPos(bar, nullptr, list.right + 10, list.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            ::SendMessageW(bar, TB_CHECKBUTTON, 32771, MAKELPARAM(TRUE, 0));
        }
        // The owner-drawn rows.
        HWND rows = ::GetDlgItem(m_hWnd, 1005);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        // The structure wants a writable pointer, though inserting only reads the text.
        col.pszText = const_cast<LPWSTR>(L"文献");
        col.cx = 300;
        ::SendMessageW(rows, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        for (int i = 0; i < 8; ++i) {
            const std::wstring text = L"第 " + std::to_wstring(i + 1) + L" 条题录";
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(text.c_str());
            item.lParam = 100 + i;
            ::SendMessageW(rows, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        // Selects and focuses the second row (index 1), so that DrawRow's highlight and focus
        // rectangle are both seen. The mask limits the change to these two bits.
        LVITEMW sel{};
        sel.stateMask = sel.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(rows, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
        ::EnableWindow(reinterpret_cast<HWND>(::SendMessageW(rows, LVM_GETHEADER, 0, 0)), FALSE);
        // The scroll window over the place the template keeps for it.
        CRect place;
        // Item 1014 only marks the place: its rectangle is taken over by the grid, and it is
        // hidden so that the two do not overlap.
        GetDlgItem(1014)->GetWindowRect(&place);
        ScreenToClient(&place);
        GetDlgItem(1014)->ShowWindow(SW_HIDE);
        m_grid.Create(m_hWnd, place, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_BORDER, 0, 1006u);
        // Set once the window exists. 2000 by 2000 makes 40 cells of 50 pixels each way, more than
        // fits the view.
        m_grid.SetScrollSize(2000, 2000);
        // The pictures at their sizes.
        m_still = LoadPicture(2, L"jpeg");
        m_animated = LoadPicture(5, L"gif");
        for (auto [id, picture] : {std::pair<int, IPicture*>{1008, m_still}, {1009, m_animated}}) {
            CRect r;
            GetDlgItem(id)->GetWindowRect(&r);
            ScreenToClient(&r);
            // A picture that failed to load shrinks its item to 0 by 0.
            const SIZE s = PixelsOf(picture);
            GetDlgItem(id)->MoveWindow(r.left, r.top, s.cx, s.cy);
        }
        return TRUE;
    }

    // The first pass, from OnInitDialog, attaches the controls and shows 12.5; later ones only
    // move the value of 1010. Its range check follows at once, so that a refusal puts the focus on
    // that field.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, 1001, m_tab);
        DDX_Control(dx, 1003, m_spin);
        DDX_Control(dx, 1004, m_list);
        DDX_Text(dx, 1010, m_value);
        DDV_MinMaxFloat(dx, m_value, 0.0f, 100.0f);
    }

    void OnTabChange(NMHDR*, LRESULT* result) {
        // This notification comes after the change, so the control already answers with the new
        // tab.
        const int sel = m_tab.GetCurSel();
        for (int i = 0; i < 3; ++i) m_pages[i].ShowWindow(i == sel ? SW_SHOW : SW_HIDE);
        Say("TCN_SELCHANGE 1001 " + N(sel));
        *result = 0;
    }
    void OnDeltaPos(NMHDR* header, LRESULT* result) {
        const auto* nm = reinterpret_cast<NMUPDOWN*>(header);
        // iPos is the position before the step and iDelta the proposed change. The result 0 lets
        // the step happen; any other value would stop it.
        Say("UDN_DELTAPOS 1003 " + N(nm->iPos) + " " + N(nm->iDelta));
        *result = 0;
    }
    LRESULT OnVScrollMessage(WPARAM w, LPARAM l) {
        // The lParam tells which control scrolled. The position comes as 16 bits, and the cast to
        // short keeps a negative one negative.
        if (reinterpret_cast<HWND>(l) == m_spin.m_hWnd) Say("WM_VSCROLL 1003 " + N(static_cast<short>(HIWORD(w))));
        return 0;
    }
    void OnListDoubleClick() { Say("LBN_DBLCLK 1004 " + N(m_list.GetCurSel())); }
    void OnApply() {
        const BOOL ok = UpdateData(TRUE);
        // The focus shows what the exchange did: "abc" or 100.5 in the field gives "update 0 focus
        // 1010", since Fail moved the focus there.
        Say(std::string("update ") + (ok ? "1" : "0") + " focus " + N(::GetDlgCtrlID(::GetFocus())));
    }
    void OnToolbar(UINT id) {
        HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_TOOLBAR);
        // The check mark is turned over here and the new state reported. Button 32771 starts out
        // checked, so its first click reports "toolbar 32771 0".
        const BOOL checked = !::SendMessageW(bar, TB_ISBUTTONCHECKED, id, 0);
        ::SendMessageW(bar, TB_CHECKBUTTON, id, MAKELPARAM(checked, 0));
        Say("toolbar " + N(id) + " " + N(checked));
    }
    void OnControlClicked(LPCWSTR text) { Say("event 1007 1 " + U(text)); }

    LRESULT OnMeasureItem(WPARAM, LPARAM l) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        // The list view asks for its row height while it is being created, before OnInitDialog. It
        // gets here because AfxDlgProc binds the object on the first message.
        if (mi->CtlID == 1005) mi->itemHeight = kRowHeight;
        return TRUE;
    }
    LRESULT OnDrawItem(WPARAM, LPARAM l) {
        const auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (di->CtlID == 1005) DrawRow(*di);
        else if (di->CtlID == 1008 || di->CtlID == 1009) DrawPicture(*di, di->CtlID == 1008 ? m_still : m_animated);
        return TRUE;
    }

    std::string Dump();

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void Say(const std::string& line) {
        Event(line);
        ::SetDlgItemTextW(m_hWnd, 1013, vemo::text::Utf8ToWide(line).c_str());
    }
    // An owner-drawn list paints nothing of a row itself, so ground, text and focus are all drawn
    // here, in that order.
    void DrawRow(const DRAWITEMSTRUCT& di) {
        const bool selected = (di.itemState & ODS_SELECTED) != 0;
        HBRUSH ground = CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
        FillRect(di.hDC, &di.rcItem, ground);
        DeleteObject(ground);
        wchar_t text[64] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(di.hwndItem, LVM_GETITEMTEXTW, di.itemID, reinterpret_cast<LPARAM>(&item));
        SetBkMode(di.hDC, TRANSPARENT);
        SetTextColor(di.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // A copy, so that the indent of the text does not narrow the focus rectangle drawn below.
        RECT t = di.rcItem;
        t.left += 6;
        DrawTextW(di.hDC, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // Drawn last because it inverts the pixels under it; anything painted afterwards would
        // break it.
        if (di.itemState & ODS_FOCUS) DrawFocusRect(di.hDC, &di.rcItem);
    }
    static void DrawPicture(const DRAWITEMSTRUCT& di, IPicture* p) {
        if (!p) return;
        LONG w = 0, h = 0;
        p->get_Width(&w);
        p->get_Height(&h);
        const RECT& r = di.rcItem;
        // The source is measured in the picture's own units with y growing upwards, so it starts
        // at the top edge h and runs down by -h. With a positive height the picture would be
        // upside down.
        p->Render(di.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, h, w, -h, &r);
    }

    CTabCtrl m_tab;
    CSpinButtonCtrl m_spin;
    CListBox m_list;
    ScenePage m_pages[3];
    ScrollGrid m_grid;
    float m_value = 12.5f;
    // Owned by the dialog and null when loading failed; released in the destructor, as WM_DRAWITEM
    // needs them while the window lives.
    IPicture* m_still = nullptr;
    IPicture* m_animated = nullptr;
};

BEGIN_MESSAGE_MAP(SceneDialog, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, 1001, &SceneDialog::OnTabChange)
    ON_NOTIFY(UDN_DELTAPOS, 1003, &SceneDialog::OnDeltaPos)
    ON_MESSAGE(WM_VSCROLL, &SceneDialog::OnVScrollMessage)
    ON_LBN_DBLCLK(1004, &SceneDialog::OnListDoubleClick)
    ON_BN_CLICKED(1011, &SceneDialog::OnApply)
    ON_COMMAND_RANGE(32768, 32773, &SceneDialog::OnToolbar)
    ON_MESSAGE(WM_MEASUREITEM, &SceneDialog::OnMeasureItem)
    ON_MESSAGE(WM_DRAWITEM, &SceneDialog::OnDrawItem)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(SceneDialog, CDialog)
    ON_EVENT(SceneDialog, 1007, 1, &SceneDialog::OnControlClicked, VTS_BSTR)
END_EVENTSINK_MAP()

std::wstring ClassName(HWND h) {
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    return name;
}

// One line for each window, with id, class, rectangle and state parted by tabs. Rectangles are
// relative to the client area of the dialog's parent, so they do not change when the top window is
// moved.
std::string SceneDialog::Dump() {
    std::string out;
    HWND probe = ::GetParent(m_hWnd);
    auto line = [&](HWND h, const std::string& state) {
        // An item that does not exist leaves its line out.
        if (!h) return;
        RECT r;
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, probe, reinterpret_cast<POINT*>(&r), 2);
        out += N(::GetDlgCtrlID(h)) + "\t" + U(ClassName(h)) + "\t" + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," +
               N(r.bottom) + "\t" + state + "\n";
    };
    std::string tabs;
    for (int i = 0; i < m_tab.GetItemCount(); ++i) {
        RECT r{};
        // These rectangles are in the tab control's client coordinates, unlike the window
        // rectangles above, and so are mapped from its window.
        m_tab.GetItemRect(i, &r);
        ::MapWindowPoints(m_tab.m_hWnd, probe, reinterpret_cast<POINT*>(&r), 2);
        tabs += " " + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," + N(r.bottom);
    }
    line(m_tab.m_hWnd, "sel " + N(m_tab.GetCurSel()) + " tabs" + tabs);
    // The page's own style bit is read, so the answer does not depend on whether the dialog around
    // it is visible.
    for (int i = 0; i < 3; ++i) line(m_pages[i].m_hWnd, std::string("page ") + ((m_pages[i].GetStyle() & WS_VISIBLE) ? "shown" : "hidden"));
    wchar_t text[64] = {};
    ::GetDlgItemTextW(m_hWnd, 1002, text, 64);
    line(::GetDlgItem(m_hWnd, 1002), "text " + U(text));
    line(m_spin.m_hWnd, "pos " + N(m_spin.GetPos32()));
    ::GetDlgItemTextW(m_hWnd, 1010, text, 64);
    line(::GetDlgItem(m_hWnd, 1010), "text " + U(text));
    line(::GetDlgItem(m_hWnd, 1012), "items " + N(SendDlgItemMessage(1012, CB_GETCOUNT)));
    // Zeros are what the dump shows if the list has no scroll information to give.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_list.m_hWnd, SB_HORZ, &si);
    line(m_list.m_hWnd, "items " + N(m_list.GetCount()) + " extent " + N(m_list.GetHorizontalExtent()) + " hbar " +
                            N(si.nMin) + ".." + N(si.nMax) + " page " + N(si.nPage) + " pos " + N(si.nPos));
    HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_TOOLBAR);
    std::string checked;
    for (int id = 32768; id <= 32773; ++id)
        if (::SendMessageW(bar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0)) checked += " " + N(id);
    line(bar, "buttons " + N(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0)) + " checked" + checked);
    HWND rows = ::GetDlgItem(m_hWnd, 1005);
    RECT first{};
    // The message reads its question from the rectangle, the column in top and the part wanted in
    // left, and then overwrites it with the answer.
    first.top = 0;
    first.left = LVIR_LABEL;
    ::SendMessageW(rows, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // A search from -1 begins before the first row, so it gives the first selected one, or -1 when
    // there is none.
    line(rows, "rows " + N(::SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0)) + " height " + N(first.bottom - first.top) + " first " +
                   N(first.left) + "," + N(first.top) + "," + N(first.right) + "," + N(first.bottom) + " selected " +
                   N(::SendMessageW(rows, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
    POINT offset{};
    m_grid.GetScrollOffset(offset);
    line(m_grid.m_hWnd, "offset " + N(offset.x) + "," + N(offset.y) + " line " + N(m_grid.m_sizeLine.cx) + "," +
                            N(m_grid.m_sizeLine.cy) + " wheel " + N(m_grid.m_nWheelLines));
    line(::GetDlgItem(m_hWnd, 1007), std::string("control ") + (GetDlgItem(1007)->GetControlUnknown() ? "1" : "0"));
    for (auto [id, p] : {std::pair<int, IPicture*>{1008, m_still}, {1009, m_animated}}) {
        const SIZE s = PixelsOf(p);
        LONG hw = 0, hh = 0;
        if (p) {
            p->get_Width(&hw);
            p->get_Height(&hh);
        }
        line(::GetDlgItem(m_hWnd, id), "picture " + N(s.cx) + "x" + N(s.cy) + " himetric " + N(hw) + "x" + N(hh));
    }
    return out;
}

// Set only once the dialog exists. The object outlasts its window, so MfcSceneDump tests m_hWnd as
// well.
SceneDialog* g_dialog = nullptr;

}  // namespace

bool CreateMfcScene(HWND parent) {
    // All the registering has to be done before Create, which makes the template's controls and
    // with them the ActiveX control.
    RegisterStandardControls();
    AfxEnableControlContainer();
    vemo::platform::com::RegisterClassMaker(kControlClass, MakeTestControl);
    vemo::platform::com::RegisterProgId(L"Vemo.UiProbeControl", kControlClass);
    auto* dialog = new SceneDialog;
    if (!dialog->Create(3000u, CWnd::FromHandle(parent))) {
        // Without a window nothing else refers to the object, so it is deleted here and g_dialog
        // stays as it was.
        delete dialog;
        return false;
    }
    RECT c;
    ::GetClientRect(parent, &c);
    // The dialog is a child of the parent, so the client rectangle serves directly as its position
    // and it fills the area.
    dialog->MoveWindow(&c);
    dialog->ShowWindow(SW_SHOW);
    g_dialog = dialog;
    return true;
}

void DrawMfcSceneGround(HDC dc, const RECT& client) { FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE)); }

void SetMfcSceneEventWriter(std::function<void(const std::string&)> writer) { g_writer = std::move(writer); }

std::string MfcSceneDump(HWND) { return g_dialog && g_dialog->m_hWnd ? g_dialog->Dump() : std::string(); }

}  // namespace vemo::platform::controls
