/*
 * Runs the toolbar dialog: it lays out and paints the controls, and turns clicks and slider moves
 * into page and zoom requests. OnInitDialog stores the handles of the slider and the two boxes, so
 * the setters that use them need the dialog to exist first. Page buttons count from the last
 * values given to SetPage and SetPageCount. User zooms pass through ShowZoom, which updates slider
 * and box and then has ApplyZoom read the factor back from the box text.
 */
#include "Code/VemoLumio/Reading/LiteratureToolBar.h"

#include <cwchar>

#include "Platform/Controls/DialogItems.h"
#include "Platform/Text/Format.h"

// Distances are pixels from the right edge. In a client 700 wide, the page box (596, 566) runs
// from x = 104 to 134, and the count starts exactly there.
const CLiteratureToolBar::Place CLiteratureToolBar::kLayout[13] = {
    {IDC_PAGE_LABEL, 630, 596}, {IDC_PAGE, 596, 566},      {IDC_PAGE_COUNT, 566, 531}, {IDC_JUMP, 531, 496},
    {IDC_FIRST, 481, 446},      {IDC_PREV, 441, 401},      {IDC_NEXT, 396, 356},       {IDC_LAST, 351, 316},
    {IDC_ZOOM_LABEL, 301, 246}, {IDC_ZOOM, 246, 206},      {IDC_ZOOM_OUT, 198, 163},   {IDC_SLIDER, 163, 43},
    {IDC_ZOOM_IN, 43, 8},
};

namespace {

std::wstring TextOf(HWND h) {
    const int n = GetWindowTextLengthW(h);
    // One extra character leaves room for the terminating null that GetWindowTextW writes; the
    // resize below drops it again.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

std::wstring Percent(int percent) { return vemo::text::FormatW(L"%d%%", percent); }

}  // namespace

void CLiteratureToolBar::SetPage(int page) {
    // Previous and next count from this number, not from the box text: with page 7 shown and 50
    // typed but not jumped to, next asks for 8.
    m_nShownPage = page;
    ::SetWindowTextW(m_pageBox, vemo::text::FormatW(L"%d", page).c_str());
}

void CLiteratureToolBar::SetPageCount(int count) {
    ::SetDlgItemTextW(m_hWnd, IDC_PAGE_COUNT, vemo::text::FormatW(L"/ %d", count).c_str());
    m_nPageCount = count;
}

// Updates the display without calling the zoom callback, so the view can set a zoom without
// getting a request back.
void CLiteratureToolBar::SetZoom(int percent) {
    ::SetWindowTextW(m_zoomBox, Percent(percent).c_str());
    ::SendMessageW(m_slider, TBM_SETPOS, TRUE, percent);
}

void CLiteratureToolBar::EnableControls(bool enable) {
    // An empty zoom box also stops OnSliderCustomDraw from writing a percentage while the bar is
    // disabled. Enabling does not refill it; SetZoom does.
    if (!enable) {
        ::SetWindowTextW(m_zoomBox, L"");
        ::InvalidateRect(m_zoomBox, nullptr, TRUE);
    }
    ::EnableWindow(m_slider, enable);
    for (int id : {IDC_ZOOM_OUT, IDC_ZOOM_IN, IDC_ZOOM, IDC_PAGE, IDC_FIRST, IDC_NEXT, IDC_PREV, IDC_LAST, IDC_JUMP,
                   IDC_PAGE_LABEL, IDC_PAGE_COUNT, IDC_ZOOM_LABEL})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void CLiteratureToolBar::GetPageNumber(int& page) const {
    // Text that does not start with a number gives 0, which is passed on like any other page.
    page = static_cast<int>(std::wcstol(TextOf(m_pageBox).c_str(), nullptr, 10));
}

void CLiteratureToolBar::GetZoomText(std::wstring& text) const { text = TextOf(m_zoomBox); }

float CLiteratureToolBar::ZoomFactorOfText(const std::wstring& text) {
    const size_t percent = text.find(L'%');
    // "150%" gives 1.5, while "150" and "%" both give 1.0.
    if (percent == std::wstring::npos || percent == 0) return 1.0f;
    return static_cast<float>(std::wcstod(text.substr(0, percent).c_str(), nullptr) / 100.0);
}

void CLiteratureToolBar::ApplyZoom() {
    std::wstring text;
    GetZoomText(text);
    const float factor = ZoomFactorOfText(text);
    if (m_fnZoom) m_fnZoom(factor);
}

LRESULT CLiteratureToolBar::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // Centred on the parent.
    HWND parent = ::GetParent(m_hWnd);
    RECT pr{}, r{};
    ::GetClientRect(parent, &pr);
    ::GetWindowRect(m_hWnd, &r);
    // A child's position is relative to the parent's client area: a 640 by 40 bar in a 1000 by 700
    // parent lands at (180, 330).
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(m_hWnd, nullptr, (pr.right - w) / 2, (pr.bottom - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // Clipping the children keeps the background fill in OnPaint from drawing over the controls.
    if ((style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) != (WS_CLIPSIBLINGS | WS_CLIPCHILDREN))
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ::SetDlgItemTextW(m_hWnd, IDC_PAGE, L"");
    m_slider = ::GetDlgItem(m_hWnd, IDC_SLIDER);
    ::SendMessageW(m_slider, TBM_SETTICFREQ, 1, 0);
    ::SendMessageW(m_slider, TBM_SETRANGE, TRUE, MAKELPARAM(kMinZoom, kMaxZoom));
    m_zoomBox = ::GetDlgItem(m_hWnd, IDC_ZOOM);
    m_pageBox = ::GetDlgItem(m_hWnd, IDC_PAGE);
    return TRUE;
}

LRESULT CLiteratureToolBar::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    // Controls keep 5 pixels free above and below, so a bar 40 high has controls 30 high. They are
    // moved without repainting and then invalidated without erasing, which limits flicker.
    const int top = rc.top + 5, bottom = rc.bottom - 5, right = rc.right;
    for (const Place& p : kLayout) {
        HWND item = ::GetDlgItem(m_hWnd, p.id);
        if (!item) continue;
        ::MoveWindow(item, right - p.fromRight, top, p.fromRight - p.toRight, bottom - top, FALSE);
        ::RedrawWindow(item, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    return 0;
}

LRESULT CLiteratureToolBar::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(213, 213, 213));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // The hollow brush makes Rectangle draw the outline only. Both old objects are selected back
    // before the pen is deleted, as GDI cannot delete a pen still in use by a device context.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    // One pixel smaller on each side, so the fill leaves the grey outline visible.
    RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_BTNFACE));
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CLiteratureToolBar::ShowZoom(int percent) {
    ::SendMessageW(m_slider, TBM_SETPOS, TRUE, percent);
    ::SetWindowTextW(m_zoomBox, Percent(percent).c_str());
    ::InvalidateRect(m_zoomBox, nullptr, TRUE);
    ::ShowWindow(m_slider, SW_SHOW);
    // Must come last, because the factor is parsed from the box: 120 is written as "120%" and
    // reported as 1.2.
    ApplyZoom();
}

LRESULT CLiteratureToolBar::OnTrackEnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The zoom is requested only when the slider is released. During the drag just the percentage
    // in the box follows, through OnSliderCustomDraw.
    if (wParam != TB_ENDTRACK) return 0;
    ShowZoom(static_cast<int>(::SendMessageW(m_slider, TBM_GETPOS, 0, 0)));
    return 0;
}

LRESULT CLiteratureToolBar::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->idFrom != IDC_SLIDER || header->code != static_cast<UINT>(NM_CUSTOMDRAW)) {
        // Other notifications are left for default processing.
        bHandled = FALSE;
        return 0;
    }
    return OnSliderCustomDraw(header);
}

LRESULT CLiteratureToolBar::OnSliderCustomDraw(NMHDR*) {
    const int pos = static_cast<int>(::SendMessageW(m_slider, TBM_GETPOS, 0, 0));
    // Setting the position again is a no-op for the thumb; without redraw it asks for no
    // further custom drawing.
    ::SendMessageW(m_slider, TBM_SETPOS, FALSE, pos);
    if (::GetWindowTextLengthW(m_zoomBox) > 0) {
        const std::wstring text = Percent(pos);
        // The slider redraws often, so the box is written only when its text differs. UpdateWindow
        // then paints it at once, keeping the number in step with the drag.
        if (TextOf(m_zoomBox) != text) {
            ::SetWindowTextW(m_zoomBox, text.c_str());
            ::UpdateWindow(m_zoomBox);
        }
    }
    return CDRF_DODEFAULT;
}

LRESULT CLiteratureToolBar::OnJumpToPage(WORD, WORD, HWND, BOOL&) {
    int page = 0;
    GetPageNumber(page);
    Page(page, kJumpToPage);
    return 0;
}

LRESULT CLiteratureToolBar::OnZoomOut(WORD, WORD, HWND, BOOL&) {
    const int pos = static_cast<int>(::SendMessageW(m_slider, TBM_GETPOS, 0, 0));
    if (pos == kMinZoom) return 0;
    // Clamped at the lower end: from 35 a step of 20 would give 15, so 25 is used. At 25 already,
    // no request is sent.
    ShowZoom(std::max(kMinZoom, pos - kZoomStep));
    return 0;
}

LRESULT CLiteratureToolBar::OnZoomIn(WORD, WORD, HWND, BOOL&) {
    const int pos = static_cast<int>(::SendMessageW(m_slider, TBM_GETPOS, 0, 0));
    if (pos == kMaxZoom) return 0;
    // Likewise at the top: 490 goes to 500, not 510.
    ShowZoom(std::min(kMaxZoom, pos + kZoomStep));
    return 0;
}

LRESULT CLiteratureToolBar::OnFirstPage(WORD, WORD, HWND, BOOL&) {
    Page(1, kFirstPage);
    return 0;
}

LRESULT CLiteratureToolBar::OnLastPage(WORD, WORD, HWND, BOOL&) {
    // Asks for page 0 as long as no count has been set.
    Page(m_nPageCount, kLastPage);
    return 0;
}

LRESULT CLiteratureToolBar::OnPrevPage(WORD, WORD, HWND, BOOL&) {
    // The stored page does not change here; it moves only when the view answers with SetPage. From
    // page 1 this asks for page 0.
    Page(m_nShownPage - 1, kPrevPage);
    return 0;
}

LRESULT CLiteratureToolBar::OnNextPage(WORD, WORD, HWND, BOOL&) {
    Page(m_nShownPage + 1, kNextPage);
    return 0;
}
