#include "Code/GridView/VerticalSplitDlg.h"

#include <algorithm>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListDrawing.h"
#include "Code/GridView/PageText.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Controls/BarControls.h"
#include "Platform/Gdi/GdiPlus.h"

namespace GridView {

namespace {
constexpr int kBar = 8;
constexpr int kMinPane = 200;
}  // namespace

SSplitLayout LayoutSplit(bool stacked, const RECT& editor, int width, int height, int dx, int dy) {
    SSplitLayout out;
    RECT e = editor;
    if (!stacked) {
        if (width > kMinPane) {
            e.right += dx;
            if (e.right < e.left) e.right = 0;
            else if (width - e.right < kMinPane) e.right = width - kMinPane;
        } else {
            e.left = e.right = 0;
        }
        e.top = 0;
        e.bottom = height;
        out.bar = RECT{e.right, 20, e.right + kBar, height};
    } else {
        if (height > 2 * kMinPane) {
            e.bottom += dy;
            if (height - e.bottom < kMinPane) e.bottom = height - kMinPane;
            else if (e.bottom < kMinPane) e.bottom = kMinPane;
        } else {
            e.bottom = height * 2 / 3;
        }
        e.top = 0;
        e.right = width;
        out.bar = RECT{0, e.bottom, width, e.bottom + kBar};
    }
    out.editor = e;
    return out;
}

std::wstring ReadDetailShowSetting() {
    // The settings store reads the value with room for its terminator and gives the default
    // for a key or value that is missing or not text.
    return RegReadAppString(L"MainSetting", L"UIDetailShowSet", L"0");
}

CVerticalSplitDlg::CVerticalSplitDlg() : CDialog(IDD) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    m_bStacked = static_cast<int>(std::wcstol(ReadDetailShowSetting().c_str(), nullptr, 10));
    CGridViewModuleState module;
    m_hBarCursor = ::LoadCursorW(ResourceModule(), MAKEINTRESOURCEW(m_bStacked ? 30981 : 30980));
}

void CVerticalSplitDlg::ReloadLayoutSetting() {
    m_bStacked = static_cast<int>(std::wcstol(ReadDetailShowSetting().c_str(), nullptr, 10));
    CGridViewModuleState module;
    m_hBarCursor = ::LoadCursorW(ResourceModule(), MAKEINTRESOURCEW(m_bStacked ? 30981 : 30980));
    if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

CVerticalSplitDlg::~CVerticalSplitDlg() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

BOOL CVerticalSplitDlg::CreatePage(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL CVerticalSplitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_nLastWidth = client.right;
    m_nLastHeight = client.bottom;
    if (!m_pToolTip) {
        m_pToolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
        TOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        ti.uId = static_cast<UINT_PTR>(m_nBarToolId);
        ti.rect = m_rcBar;
        ti.lpszText = const_cast<LPWSTR>(L"单击以移动");
        ::SendMessageW(m_pToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return TRUE;
}

BOOL CVerticalSplitDlg::PreTranslateMessage(MSG* msg) {
    if (m_pToolTip) ::SendMessageW(m_pToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    return CDialog::PreTranslateMessage(msg);
}

void CVerticalSplitDlg::MoveBarTool() {
    if (!m_pToolTip) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = static_cast<UINT_PTR>(m_nBarToolId);
    ti.rect = m_rcBar;
    ::SendMessageW(m_pToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CVerticalSplitDlg::OnSize(int width, int height) {
    if (!m_editor.m_hWnd) return;
    const int dx = width - m_nLastWidth, dy = height - m_nLastHeight;
    const SSplitLayout layout = LayoutSplit(m_bStacked != 0, ChildRect(m_hWnd, m_editor.m_hWnd), width, height, dx, dy);
    const RECT& e = layout.editor;
    ::MoveWindow(m_editor.m_hWnd, e.left, e.top, e.right - e.left, e.bottom - e.top, TRUE);
    m_rcBar = layout.bar;
    MoveBarTool();
    if (m_list.m_hWnd) {
        RECT l = ChildRect(m_hWnd, m_list.m_hWnd);
        ::OffsetRect(&l, dx, dy);
        if (!m_bStacked) {
            l.left = m_rcBar.right;
            l.top = 0;
        } else {
            l.left = 0;
            l.top = m_rcBar.bottom;
        }
        l.right = std::max(l.right, l.left);
        ::MoveWindow(m_list.m_hWnd, l.left, l.top, l.right - l.left, std::max<LONG>(0, l.bottom - l.top), TRUE);
    }
    m_nLastWidth = width;
    m_nLastHeight = height;
}

void CVerticalSplitDlg::LayoutPanes() {
    if (!m_editor.m_hWnd || !m_list.m_hWnd) return;
    RECT e = ChildRect(m_hWnd, m_editor.m_hWnd), l = ChildRect(m_hWnd, m_list.m_hWnd);
    RECT strip{};
    if (!m_bStacked) {
        const int d = m_rcBar.left - e.right;
        if (d == 0) return;
        e.right = m_rcBar.left;
        l.left = m_rcBar.right;
        strip = RECT{m_rcBar.left - d, 0, m_rcBar.right - d, m_rcBar.bottom + 2};
    } else {
        const int d = m_rcBar.top - e.bottom;
        if (d == 0) return;
        e.bottom = m_rcBar.top;
        l.top = m_rcBar.bottom;
        strip = RECT{0, m_rcBar.top - d, m_rcBar.right, m_rcBar.bottom - d};
    }
    ::MoveWindow(m_editor.m_hWnd, e.left, e.top, e.right - e.left, e.bottom - e.top, TRUE);
    ::MoveWindow(m_list.m_hWnd, l.left, l.top, std::max<LONG>(0, l.right - l.left), std::max<LONG>(0, l.bottom - l.top), TRUE);
    ::RedrawWindow(m_hWnd, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::InvalidateRect(m_hWnd, &m_rcBar, FALSE);
}

void CVerticalSplitDlg::DrawSplitter(HDC dc) {
    RECT all{0, 0, m_nLastWidth, m_nLastHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const int grow = m_bBarHot ? 2 : 1;
    float x, y, w, h;
    if (!m_bStacked) {
        x = static_cast<float>(m_rcBar.left);
        y = 0;
        w = static_cast<float>(m_rcBar.right - m_rcBar.left + grow);
        h = static_cast<float>(m_nLastHeight);
    } else {
        x = 0;
        y = static_cast<float>(m_rcBar.top);
        w = static_cast<float>(m_nLastWidth);
        h = static_cast<float>(m_rcBar.bottom - m_rcBar.top + grow);
    }
    // The radial gradient from the centre colour to transparent white, as rings of the half
    // ellipse (left half side by side, upper half stacked) growing more opaque inward.
    const Gdiplus::ARGB centre = m_bBarHot ? 0xFF00BFFF : 0xFFC0C0C0;
    constexpr int kRings = 12;
    for (int ring = 0; ring < kRings; ++ring) {
        const float f = 1.0f - static_cast<float>(ring) / kRings;
        const float rw = w * f, rh = h * f;
        Gdiplus::GraphicsPath path;
        path.AddArc(x + (w - rw) / 2, y + (h - rh) / 2, rw, rh, m_bStacked ? 180.0f : 90.0f, 180.0f);
        path.CloseFigure();
        const auto alpha = static_cast<Gdiplus::ARGB>(255 / kRings);
        Gdiplus::SolidBrush brush{Gdiplus::Color((alpha << 24) | (centre & 0xFFFFFF))};
        g.FillPath(&brush, &path);
    }
    Gdiplus::Pen pen{Gdiplus::Color(0xFFADD8E6), 1.0f};
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    if (!m_bStacked)
        g.DrawRectangle(&pen, m_rcBar.right - 2, 0, m_nLastWidth - m_rcBar.right + 1, m_nLastHeight - 1);
    else
        g.DrawRectangle(&pen, 0, m_rcBar.bottom - 2, m_nLastWidth - 1, m_nLastHeight - m_rcBar.bottom + 1);
}

bool CVerticalSplitDlg::OnSetCursor() {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    if (::PtInRect(&m_rcBar, p)) {
        if (m_bBarHot) return true;
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::TrackMouseEvent(&tme);
        m_bBarHot = 1;
        ::InvalidateRect(m_hWnd, &m_rcBar, FALSE);
        if (m_hBarCursor) ::SetCursor(m_hBarCursor);
        return true;
    }
    if (m_bBarHot && ::GetCapture() != m_hWnd) {
        m_bBarHot = 0;
        ::InvalidateRect(m_hWnd, &m_rcBar, FALSE);
    }
    return false;
}

LRESULT CVerticalSplitDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    const POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    switch (m) {
        case WM_PAINT:
            PaintBuffered(m_hWnd, [this](HDC dc) { DrawSplitter(dc); });
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            OnSize(p.x, p.y);
            return r;
        }
        case WM_SETCURSOR:
            if (OnSetCursor()) return 1;
            break;
        case WM_MOUSELEAVE:
            if (m_bBarHot && ::GetCapture() != m_hWnd) {
                m_bBarHot = 0;
                ::InvalidateRect(m_hWnd, &m_rcBar, FALSE);
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (::PtInRect(&m_rcBar, p)) {
                m_bBarHot = 1;
                ::SetCapture(m_hWnd);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (::GetCapture() == m_hWnd && m_bBarHot) {
                if (!m_bStacked) {
                    const int offset = p.x - (m_rcBar.left + m_rcBar.right) / 2;
                    const int left = m_rcBar.left + offset;
                    if (left > kMinPane && left < m_nLastWidth - kBar) ::OffsetRect(&m_rcBar, offset, 0);
                    else return 0;
                } else {
                    const int offset = p.y - (m_rcBar.top + m_rcBar.bottom) / 2;
                    const int top = m_rcBar.top + offset;
                    if (top > kMinPane && top < m_nLastHeight - kMinPane) ::OffsetRect(&m_rcBar, 0, offset);
                    else return 0;
                }
                LayoutPanes();
                MoveBarTool();
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (::GetCapture() == m_hWnd) {
                ::ReleaseCapture();
                LayoutPanes();
                m_bBarHot = 0;
                ::InvalidateRect(m_hWnd, &m_rcBar, FALSE);
            }
            break;
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
