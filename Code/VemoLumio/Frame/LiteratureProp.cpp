#include "Code/VemoLumio/Frame/LiteratureProp.h"

#include <algorithm>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/GridView/ILiteraturePropertyManage.h"
#include "Header/PaneWorks/UIFactory.h"

const wchar_t* const CWndLiteratureProp::kCaptions[kTabCount] = {L"文献推送", L"题录信息", L"引文预览", L"摘要",
                                                                 L"属性",     L"附件",     L"备注"};

namespace {

constexpr DWORD kSideBits = 0x83;  // vertical, scroll and other edge
constexpr DWORD kColumnBits = 0x81;
constexpr DWORD kOtherEdge = 0x02;

// A two-valued setting: 0 or 1 as stored, anything else the default.
int ReadFlag(const wchar_t* name, int fallback) {
    const std::wstring text = RegReadAppString(L"MainSetting", name, fallback ? L"1" : L"0");
    if (text == L"0") return 0;
    if (text == L"1") return 1;
    return fallback;
}

}  // namespace

CWndLiteratureProp::CWndLiteratureProp() { IZyMoudle::Instance().AttachNotice(this); }

CWndLiteratureProp::~CWndLiteratureProp() {
    if (m_filtered)
        if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->RemoveMessageFilter(this);
    IZyMoudle::Instance().DetachNotice(this);
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    m_manager.reset();
}

int CWndLiteratureProp::ReadDetailLayout() { return ReadFlag(L"UIDetailShowSet", 0); }
int CWndLiteratureProp::ReadTabSide() { return ReadFlag(L"UITabCtrlState", 1); }

HWND CWndLiteratureProp::CreateIn(HWND parent) {
    RECT r{0, 0, 0, 0};
    return Create(parent, r, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
}

int CWndLiteratureProp::StripSide() const {
    if (!m_detailLayout) return 0;
    return m_tabSide ? 1 : 2;
}

DWORD CWndLiteratureProp::StripStyle() const {
    switch (StripSide()) {
        case 1:
            return kStyleRight;
        case 2:
            return kStyleLeft;
        default:
            return kStyleTop;
    }
}

LRESULT CWndLiteratureProp::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_detailLayout = ReadDetailLayout();
    m_tabSide = ReadTabSide();
    RECT client{};
    GetClientRect(&client);
    RECT strip{0, 0, std::max<LONG>(0, client.right - 50), kStripHeight};
    if (StripSide() == 1) strip = RECT{client.right - kColumnWidth, 0, client.right, client.bottom};
    else if (StripSide() == 2) strip = RECT{0, 0, kColumnWidth, client.bottom};
    if (CMessageLoop* loop = _Module.GetMessageLoop()) m_filtered = loop->AddMessageFilter(this) != FALSE;
    if ((m_manager = ILiteraturePropertyManage::NewObj())) m_manager->Create(m_hWnd);
    m_strip.Create(m_hWnd, strip, WS_CHILD | StripStyle(), kStripId);
    for (int i = 0; i < kTabCount; ++i) m_strip.InsertItem(i, kCaptions[i]);
    ::ShowWindow(m_strip.m_hWnd, SW_SHOWNA);
    m_strip.SetCurSel(1, true);
    return 0;
}

LRESULT CWndLiteratureProp::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_filtered)
        if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->RemoveMessageFilter(this);
    m_filtered = false;
    if (m_manager) m_manager->Destroy();
    handled = FALSE;
    return 0;
}

LRESULT CWndLiteratureProp::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    Relayout();
    return 0;
}

// Shown again (the details opened), the pane and its strip are drawn anew.
LRESULT CWndLiteratureProp::OnShowWindow(UINT, WPARAM shown, LPARAM, BOOL& handled) {
    if (shown) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    handled = FALSE;
    return 0;
}

void CWndLiteratureProp::Relayout() {
    RECT client{};
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    RECT strip{}, rest = client;
    switch (StripSide()) {
        case 1:
            strip = RECT{w - kColumnWidth, 0, w, h};
            rest.right = w - kColumnWidth;
            break;
        case 2:
            strip = RECT{0, 0, kColumnWidth, h};
            rest.left = kColumnWidth;
            break;
        default:
            strip = RECT{0, 0, w - 20, kStripHeight};
            rest.top = kStripHeight;
            break;
    }
    if (rest.right < rest.left) rest.right = rest.left;
    if (rest.bottom < rest.top) rest.bottom = rest.top;
    if (m_strip.m_hWnd)
        ::MoveWindow(m_strip.m_hWnd, strip.left, strip.top, std::max<LONG>(0, strip.right - strip.left),
                     std::max<LONG>(0, strip.bottom - strip.top), TRUE);
    m_managerRect = rest;
    if (m_manager) m_manager->Move(&rest);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_strip.m_hWnd) ::InvalidateRect(m_strip.m_hWnd, nullptr, FALSE);
}

LRESULT CWndLiteratureProp::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    RECT stripClient{0, 0, 0, 0};
    if (m_strip.m_hWnd) ::GetClientRect(m_strip.m_hWnd, &stripClient);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        RECT band{0, 0, client.right, stripClient.bottom};
        factory->DrawSkinItem(L"@50200", dc, band, -1, nullptr, 0, 0);
        RECT edge{0, band.bottom - 2, client.right, band.bottom};
        factory->DrawSkinItem(L"@51020", dc, edge, -1, nullptr, 0, 0);
    }
    if (msg != WM_PRINTCLIENT) EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CWndLiteratureProp::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    RECT stripClient{0, 0, 0, 0};
    if (m_strip.m_hWnd) ::GetClientRect(m_strip.m_hWnd, &stripClient);
    // Under a strip at the top, the band is as high as the strip; at a side there is no band.
    if (!StripSide()) client.top = stripClient.bottom;
    if (client.bottom > client.top) ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_WINDOW));
    return 1;
}

LRESULT CWndLiteratureProp::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || hdr->hwndFrom != m_strip.m_hWnd || hdr->code != CTCN_SELCHANGE) {
        handled = FALSE;
        return 0;
    }
    const int index = reinterpret_cast<const NMCTC2ITEMS*>(lParam)->iItem2;
    if (index >= 0 && m_manager) m_manager->RefreshType(index);
    return 0;
}

int CWndLiteratureProp::Hand(const std::wstring& vunGuid, const std::wstring& literGuid,
                             const std::set<std::wstring>& selected) {
    if (!vunGuid.empty()) m_vun = vunGuid;
    m_liter = literGuid;
    if (!m_manager) return 0;
    m_manager->SetLiterature(m_vun, m_strip.GetCurSel(), literGuid, selected);
    return 1;
}

int CWndLiteratureProp::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid,
                                      const std::set<std::wstring>& selected) {
    return Hand(vunGuid, literGuid, selected);
}

void CWndLiteratureProp::ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) {
    switch (static_cast<int>(type)) {
        case 0:
        case 1:
            if (auto* d = dynamic_cast<SNotifyTreeLiteraData*>(data.get())) Hand(d->sVunGuid, d->sLiterGuid, d->setGuids);
            break;
        case 4:
            if (auto* d = dynamic_cast<SNotifyIntData*>(data.get()); d && d->nData == 11) ApplyLayoutSettings();
            break;
        default:
            break;
    }
}

void CWndLiteratureProp::ApplyLayoutSettings() {
    const int layout = ReadDetailLayout(), side = ReadTabSide();
    DWORD style = m_strip.m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_strip.m_hWnd, GWL_STYLE)) : 0;
    const DWORD before = style;
    auto sideBit = [&] {
        if (m_tabSide == 0) style |= kOtherEdge;
        else style &= ~kOtherEdge;
    };
    if (layout != m_detailLayout) {
        if (m_manager) m_manager->RefreshLayout();
        m_detailLayout = layout;
        if (layout) {
            style |= kColumnBits;
            m_tabSide = side;
            sideBit();
        } else {
            style &= ~kSideBits;
        }
    } else if (side != m_tabSide) {
        m_tabSide = side;
        sideBit();
    } else {
        return;
    }
    if (m_strip.m_hWnd && style != before) ::SetWindowLongW(m_strip.m_hWnd, GWL_STYLE, static_cast<LONG>(style));
    if (m_hWnd) Relayout();
}

BOOL CWndLiteratureProp::PreTranslateMessage(MSG* msg) {
    if (!m_manager || !msg || !m_hWnd) return FALSE;
    const HWND frame = CGlobalRes::Instance().GetMainWnd();
    for (HWND w = msg->hwnd; w && w != frame; w = ::GetParent(w))
        if (w == m_hWnd) return m_manager->PreTranslateMessage(msg);
    return FALSE;
}
