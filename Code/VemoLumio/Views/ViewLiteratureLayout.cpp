// The reading view's placement: the reader by the page layout and the zoom kind (fit width,
// fit page, actual size, a percentage; the facing layouts by the reader itself) with the
// page-note column right of it, the attachment windows below their source strip, and the
// view's scroll bars over the reader's document, a step past a single page's end turning it.

#include <algorithm>
#include <cmath>

#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewLiteratureInternal.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"

namespace View {

namespace {

constexpr int kSourceStrip = 50;
constexpr int kLineStep = 32;   // pixels of a scroll-bar line (64 across)
constexpr int kReaderGap = 10;  // the reader's gap after its last page

namespace com = vemo::platform::com;

}  // namespace

// The page-note pane's window right of the reader while the column is shown, with the zoom.
void CViewLiterature::PlaceNoteColumn(int left, int width, int height, int percent) {
    if (m_hMarginalia) {
        if (m_bNoteColumn) MoveWindow(m_hMarginalia, left, 0, width, height, TRUE);
        ShowWindow(m_hMarginalia, m_bNoteColumn ? SW_SHOWNA : SW_HIDE);
    }
    if (m_spMarginalia) m_spMarginalia->SetZoom(percent);
}

void CViewLiterature::ShowNoteColumn(bool show) {
    m_bNoteColumn = show;
    SetCommandChecked(reading_view::kCmdPageNotes, show);
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) it->second.bNoteColumn = show;
    RECT rc{};
    if (m_hWnd) GetClientRect(m_hWnd, &rc);
    Relayout(rc.right, rc.bottom);
}

// Puts the reader window and hands it the zoom; the percentage is kept for the layout. A
// shown page-note column takes a third of the reader's width right of it.
void CViewLiterature::PlaceReader(int left, int width, int height, int percent) {
    if (m_hReaderHost) MoveWindow(m_hReaderHost, left, 0, width, height, TRUE);
    Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(static_cast<float>(percent / 100.0))});
    FinishPlacement(left, width, height);
}

// The zoom the reader took, read back and kept for the layout, shown on the toolbar and handed
// to the page-note column right of the reader; the reader redraws.
void CViewLiterature::FinishPlacement(int left, int width, int height) {
    const int stored = static_cast<int>(std::lround(ReaderZoom() * 100));
    SLayoutZoom& entry = m_mapLayoutZoom[m_nLayoutMode];
    if (entry.kind >= 1 && entry.kind <= 3) entry.percent = stored;
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) it->second.nZoom = stored;
    if (m_toolbar.m_hWnd) m_toolbar.SetZoom(stored);
    PlaceNoteColumn(left + width, static_cast<int>(width / 0.75 * 0.25), height, stored);
    Call(kReaderRedraw, {});
}

double CViewLiterature::ReaderZoom() {
    VARIANT z;
    VariantInit(&z);
    Call(kReaderZoom, {}, &z, DISPATCH_PROPERTYGET);
    double back = ZoomPercent() / 100.0;
    com::ArgDouble(z, &back);
    VariantClear(&z);
    return back;
}

// Fit width by the reader: it fills the usable width and computes the zoom of the document's
// widest page; below 25 % the reader keeps a quarter of the page's width.
void CViewLiterature::LayoutFitWidth(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const int usable = static_cast<int>(m_bNoteColumn ? width * 0.75 : width);
    if (m_hReaderHost) MoveWindow(m_hReaderHost, 0, 0, usable, height, TRUE);
    Call(kReaderSetZoom, {com::IntVariant(kReaderZoomFitWidth), com::FloatVariant(0.0f)});
    if (ReaderZoom() >= 0.25) return FinishPlacement(0, usable, height);
    PlaceReader(0, static_cast<int>(2 * m + std::max(1, m_nPageW) * 0.25), height, 25);
}

// The facing layouts: the reader takes the whole view and lays its spreads out itself, fitting
// them for the fit kinds (not below 25 %); no page-note column.
void CViewLiterature::LayoutFacing(int width, int height, int kind) {
    if (m_hReaderHost) MoveWindow(m_hReaderHost, 0, 0, width, height, TRUE);
    if (kind == 2 || kind == 3) {
        Call(kReaderSetZoom, {com::IntVariant(kind), com::FloatVariant(0.0f)});
        if (ReaderZoom() < 0.25) Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(0.25f)});
    } else {
        const float factor = kind == 1 ? 1.0f : static_cast<float>(ZoomPercent() / 100.0);
        Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(factor)});
    }
    FinishPlacement(0, width, height);
    if (m_hMarginalia) ShowWindow(m_hMarginalia, SW_HIDE);
}

void CViewLiterature::LayoutFitPage(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const double usable = m_bNoteColumn ? width * 0.75 : width;
    double zoom = std::min((usable - 2 * m) / std::max(1, m_nPageW), (height - 3.0 * m) / std::max(1, m_nPageH));
    zoom = std::max(zoom, 0.25);
    const int readerW = static_cast<int>(2 * m + m_nPageW * zoom);
    const int left = std::max(0, static_cast<int>((usable - readerW) / 2));
    PlaceReader(left, readerW, height, static_cast<int>(std::lround(zoom * 100)));
}

void CViewLiterature::LayoutFitWidthSet(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const double usable = m_bNoteColumn ? width * 0.75 : width;
    const double zoom = std::max(0.25, (usable - 2 * m) / std::max(1, m_nPageW));
    PlaceReader(0, static_cast<int>(usable), height, static_cast<int>(std::lround(zoom * 100)));
}

void CViewLiterature::LayoutActualSize(int width, int height, double scale) {
    const int pw = static_cast<int>(m_nPageW * scale), ph = static_cast<int>(m_nPageH * scale);
    int readerW = 0, readerH = height;
    if (m_nLayoutMode == 1) readerW = pw + 20;
    else if (m_nLayoutMode == 4 || m_nLayoutMode == 0) readerW = pw, readerH = std::min(ph, height);
    else readerW = width;  // the facing layouts lay their pages out themselves
    const int column = m_bNoteColumn ? static_cast<int>(readerW / 0.75 * 0.25) : 0;
    const int left = width < readerW + column ? 0 : (width - readerW - column) / 2;
    PlaceReader(left, std::min(readerW, width), readerH, static_cast<int>(std::lround(scale * 100)));
}

// The web window and the text box fill the view below a strip of 50 pixels that shows where
// their content comes from (and holds the text box's Save button at its right).
void CViewLiterature::PlaceAttachmentWindows(int width, int height) {
    const int below = std::max(0, height - kSourceStrip);
    if (m_wndWeb.m_hWnd) MoveWindow(m_wndWeb.m_hWnd, 0, kSourceStrip, width, below, TRUE);
    if (m_hTextEdit) MoveWindow(m_hTextEdit, 10, kSourceStrip, std::max(0, width - 20), below, TRUE);
    if (m_hSaveButton) MoveWindow(m_hSaveButton, std::max(0, width - 100), 5, reading_view::kSaveW, reading_view::kSaveH, TRUE);
}

void CViewLiterature::Relayout(int width, int height) {
    PlaceStateButtons();
    PlaceAttachmentWindows(width, height);
    if (m_bOpened && width > 0 && height > 0) {
        const int mode = ZoomMode();
        // Pages without a size have nothing to fit: they are laid out at the floor zoom.
        if ((mode == 2 || mode == 3) && (m_nPageW <= 4 || m_nPageH <= 0)) PlaceReader(0, width, height, 25);
        else if (m_nLayoutMode == 2 || m_nLayoutMode == 3 || m_nLayoutMode == 5) LayoutFacing(width, height, mode);
        else if (mode == 3) LayoutFitPage(width, height);
        else if (mode == 2 && m_bUniformPageWidth) LayoutFitWidth(width, height);
        else if (mode == 2) LayoutFitWidthSet(width, height);
        else if (mode == 1) LayoutActualSize(width, height, 1.0);
        else LayoutActualSize(width, height, ZoomPercent() / 100.0);
    }
    UpdateScrollRanges();
    if (m_bLoadingPlays) ShowLoading(true);
    PlaceNoteFloatBar();
}

// The reader's document in its window, in its pixels: how far it reaches right and down from
// its top left corner (its last placed page and the gap after it).
SIZE CViewLiterature::ReaderDocumentSize() {
    SIZE size{0, 0};
    for (int page : {m_nPageCount, m_nCurPage}) {
        LONG l = 0, t = 0, r = 0, b = 0;
        VARIANT ok;
        VariantInit(&ok);
        Call(kReaderPageRect, {com::IntVariant(page), com::OutIntVariant(&l), com::OutIntVariant(&t), com::OutIntVariant(&r),
                               com::OutIntVariant(&b)},
             &ok);
        const bool placed = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
        VariantClear(&ok);
        if (!placed) continue;
        size.cx = std::max<LONG>(size.cx, r + ReaderScrollPos(false) + kReaderGap);
        size.cy = b + ReaderScrollPos(true) + kReaderGap;
        break;
    }
    return size;
}

// The view's scroll bars follow the reader in the single-column layouts: the vertical one over
// the document's height with the reader's height as its page, the horizontal one while pages
// at their own size (actual size, a percentage) are wider than the reader; both at the
// reader's positions. A bar that appears or
// goes changes the view's size, whose layout then runs again (once).
void CViewLiterature::UpdateScrollRanges() {
    if (m_bUpdatingScroll || !m_hWnd) return;
    const bool single = m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4;
    m_bUpdatingScroll = true;
    for (int round = 0; round < 2; ++round) {
        RECT before{}, reader{};
        GetClientRect(m_hWnd, &before);
        if (m_hReaderHost) GetClientRect(m_hReaderHost, &reader);
        SIZE doc = m_bOpened && single && m_spReader ? ReaderDocumentSize() : SIZE{0, 0};
        // The reader's gaps around the pages are no content: a document that fits but for them
        // has nothing to scroll; across, only pages of their own size can be wider than it.
        if (doc.cy <= reader.bottom + 2 * kReaderGap) doc.cy = 0;
        const int mode = ZoomMode();
        if (mode == 2 || mode == 3 || doc.cx <= reader.right + 2 * kReaderGap) doc.cx = 0;
        SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max<LONG>(0, doc.cy - 1),
                     static_cast<UINT>(std::max<LONG>(1, reader.bottom)), doc.cy ? ReaderScrollPos(true) : 0, 0};
        SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
        SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max<LONG>(0, doc.cx - 1),
                     static_cast<UINT>(std::max<LONG>(1, reader.right)), doc.cx ? ReaderScrollPos(false) : 0, 0};
        SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
        RECT after{};
        GetClientRect(m_hWnd, &after);
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    m_bUpdatingScroll = false;
}

// A scroll-bar step moves the reader (SB_VERT: vertically) and the bar together; in the
// single-page layouts a step past the page's end turns the page.
void CViewLiterature::OnScroll(int bar, int code) {
    HideFloatBar();
    if (!m_bOpened || !m_spReader) return;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, bar, &si);
    const int last = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    RECT reader{};
    if (m_hReaderHost) GetClientRect(m_hReaderHost, &reader);
    const int page = bar == SB_VERT ? std::max<LONG>(1, reader.bottom) : std::max<LONG>(1, reader.right);
    const int line = bar == SB_VERT ? kLineStep : kLineStep * 2;
    int target = si.nPos;
    switch (code) {
        case SB_LINEUP: target -= line; break;
        case SB_LINEDOWN: target += line; break;
        case SB_PAGEUP: target -= page; break;
        case SB_PAGEDOWN: target += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: target = si.nTrackPos; break;
        case SB_TOP: target = si.nMin; break;
        case SB_BOTTOM: target = last; break;
        default: return;
    }
    const bool down = target > si.nPos;
    target = std::clamp(target, si.nMin, last);
    const bool singlePage = m_nLayoutMode == 0 || m_nLayoutMode == 4;
    if (bar == SB_VERT && singlePage && target == si.nPos && code != SB_THUMBTRACK && code != SB_THUMBPOSITION) {
        if (down && m_nCurPage < m_nPageCount) OnPageRequest(0, CLiteratureToolBar::kNextPage);
        else if (!down && m_nCurPage > 1) {
            // Back to the previous page at its end (its top when it fits the view).
            OnPageRequest(0, CLiteratureToolBar::kPrevPage);
            Call(kReaderScrollTo, {com::IntVariant(1), com::IntVariant(1 << 30)});
            SyncScrollPos();
        }
        return;
    }
    Call(kReaderScrollPos, {com::IntVariant(bar == SB_VERT ? 1 : 0), com::IntVariant(target)}, nullptr, DISPATCH_PROPERTYPUT);
    SetScrollPos(m_hWnd, bar, ReaderScrollPos(bar == SB_VERT), TRUE);
}

// The wheel over the reader in the single-page layouts: at a tall page's top (a turn away) or
// its foot (a turn towards the user) it turns to the page before or after; a page that fits
// the view turns with every notch. A page turned back to that is taller than the view shows
// its foot.
void CViewLiterature::FlipPageByWheel(short delta) {
    if (!m_bOpened || !m_spReader || !(m_nLayoutMode == 0 || m_nLayoutMode == 4)) return;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    const int pos = ReaderScrollPos(true);
    const int last = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    const bool taller = si.nMax - si.nMin + 1 > static_cast<int>(si.nPage);
    bool back = false, forward = false;
    if (taller) {
        back = delta > 0 && pos <= si.nMin && m_nCurPage > 1;
        forward = delta < 0 && pos >= last && m_nCurPage < m_nPageCount;
    } else {
        forward = delta < 0 && m_nCurPage < m_nPageCount;
        back = delta >= 0 && m_nCurPage > 1;
    }
    if (forward) {
        OnPageRequest(0, CLiteratureToolBar::kNextPage);
    } else if (back) {
        OnPageRequest(0, CLiteratureToolBar::kPrevPage);
        Call(kReaderScrollTo, {com::IntVariant(1), com::IntVariant(1 << 30)});  // kept in range: its foot
        SyncScrollPos();
    }
}

}  // namespace View
