// The owner-drawn list view's painting.

#include "Code/WordLinkX64/Controls/MultiLineListViewCtrl.h"

#include <string>

namespace wordlink {

namespace {

// Paints the rows of the owner-drawn list and the area behind them. The message map sends erasing
// to OnEraseBkgnd and reflected draw notices, through COwnerDraw, to DrawItem, which paints one
// whole row per call: background first, then the focus frame, then each column's text on top.
// Column count, text and rectangles are asked of the controls on every call, so nothing about a
// row is cached here.
void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

}  // namespace

LRESULT CMultiLineListViewCtrl::OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    FillSolid(reinterpret_cast<HDC>(w), client, RGB(245, 245, 245));
    return 0;
}

void CMultiLineListViewCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
    HDC dc = item->hDC;
    const int index = static_cast<int>(item->itemID);
    const COLORREF oldText = ::GetTextColor(dc);
    const COLORREF background = static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR));
    RECT r = item->rcItem;
    if (item->itemState & ODS_SELECTED) {
        ::SetBkColor(dc, RGB(216, 234, 255));
        // A vertical gradient whose two ends are one colour.
        TRIVERTEX ends[2] = {{r.left, r.top, 207 << 8, 240 << 8, 245 << 8, 0xFF00},
                             {r.right, r.bottom, 207 << 8, 240 << 8, 245 << 8, 0xFF00}};
        // The rectangle names its corners by index into ends: 0 is the upper left, 1 the lower
        // right. Colour channels are 16 bits wide, so 207 goes in as 207 << 8 = 52992.
        GRADIENT_RECT span{0, 1};
        ::GradientFill(dc, ends, 2, &span, 1, GRADIENT_FILL_RECT_V);
    } else {
        FillSolid(dc, r, background);
        FillSolid(dc, r, index % 2 ? RGB(235, 235, 235) : RGB(245, 245, 245));
    }
    if (item->itemState & ODS_FOCUS) {
        // FrameRect leaves out the right and bottom edges, so with r.right = 100 the frame's right
        // line lands on x = 98.
        RECT frame{r.left, r.top, r.right - 1, r.bottom - 1};
        HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 128));
        ::FrameRect(dc, &frame, brush);
        ::DeleteObject(brush);
    }
    const HWND header = GetHeader();
    // Without a header the count is 0 and the row shows only its background and frame.
    const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int column = 0; column < columns; ++column) {
        // The item's text in the column, of any length.
        std::wstring text(256, L'\0');
        for (;;) {
            LVITEMW lv{};
            lv.iSubItem = column;
            lv.pszText = text.data();
            lv.cchTextMax = static_cast<int>(text.size());
            const int got = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&lv)));
            // The reply counts characters without the terminator, so a 256 buffer yields at most
            // 255. A reply of 255 may be a cut text and is read again with 512; 254 or less is
            // complete.
            if (got < static_cast<int>(text.size()) - 1) {
                text.resize(static_cast<size_t>(got));
                break;
            }
            text.resize(text.size() * 2);
        }
        RECT label{};
        // LVIR_LABEL matters for column 0, where the bounds rectangle would span the entire row.
        GetSubItemRect(index, column, LVIR_LABEL, &label);
        if (column == 0) {
            // Loaded without LR_SHARED, so each icon belongs to this call and has to be destroyed
            // after drawing.
            if (HICON icon = static_cast<HICON>(::LoadImageW(m_iconModule ? m_iconModule : vemo::platform::window::ModuleInstance(),
                                                             MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 16, 16, 0))) {
                ::DrawIconEx(dc, label.left, label.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
                ::DestroyIcon(icon);
            }
            // The shift also applies when no icon could be loaded, which keeps the first column's
            // text aligned across rows.
            label.left += 16;
        }
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_WORDBREAK);
    }
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, background);
}

}  // namespace wordlink
