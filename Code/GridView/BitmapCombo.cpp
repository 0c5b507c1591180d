/*
 * Paints the pictures of an owner-drawn combo box and keeps its items equally high.
 * InsertImageItem hands the address of a map entry to the box as item data, and DrawContent gets
 * it back from the draw request. The largest width and height so far are shared state: inserting
 * raises them, MeasureItem reports them and DrawContent centres by them, until Create resets them.
 */
#include "Code/GridView/BitmapCombo.h"

#include <algorithm>

namespace GridView {

HWND CBitmapCombo::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    m_mapItemData.clear();
    m_nMaxImageWidth = m_nMaxImageHeight = 0;
    m_hWnd = CreateWindowExW(0, WC_COMBOBOXW, L"", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                             nullptr);
    return m_hWnd;
}

int CBitmapCombo::InsertImageItem(int position, Gdiplus::Image* image) {
    if (!m_hWnd) return CB_ERR;
    // Position -1 appends, so the index the box returns is used from here on, not the one asked
    // for. A null picture still makes an item, which is drawn blank and changes no size.
    const LRESULT at = SendMessageW(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(position), 0);
    if (at == CB_ERR || at == CB_ERRSPACE) return static_cast<int>(at);
    ComboImageItem& entry = m_mapItemData[static_cast<int>(at)];
    entry.image = image;
    entry.kind = 1;
    SendMessageW(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&entry));
    if (image) UpdateItemSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    return static_cast<int>(at);
}

void CBitmapCombo::UpdateItemSize(int width, int height) {
    m_nMaxImageWidth = std::max(m_nMaxImageWidth, width);
    // The height starts at 16 and does not shrink: pictures 12 and then 20 high give 16, then 20.
    // Items of variable height each keep their own, so the earlier ones are set again below.
    m_nMaxImageHeight = std::max({m_nMaxImageHeight, height, 16});
    if (!m_hWnd) return;
    const int count = static_cast<int>(SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) SendMessageW(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(i), m_nMaxImageHeight);
}

void CBitmapCombo::MeasureItem(MEASUREITEMSTRUCT* item) const {
    if (!item) return;
    item->itemWidth = static_cast<UINT>(m_nMaxImageWidth + 2);
    item->itemHeight = static_cast<UINT>(m_nMaxImageHeight + 2);
}

void CBitmapCombo::DrawItem(const DRAWITEMSTRUCT* item) const {
    if (!item || !item->hDC) return;
    HDC dc = item->hDC;
    const bool enabled = !(item->itemState & ODS_DISABLED) && (!m_hWnd || IsWindowEnabled(m_hWnd));
    if (!enabled) {
        // Disabled: the pictures alone, without background or focus.
        HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        DrawContent(dc, item);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        return;
    }
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        const COLORREF ground = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        HBRUSH brush = CreateSolidBrush(ground);
        HPEN pen = CreatePen(PS_SOLID, 1, ground);
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        const RECT& r = item->rcItem;
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SetBkColor(dc, ground);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawContent(dc, item);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    // DrawFocusRect inverts pixels, so a second focus request over the same picture takes the
    // rectangle away again.
    if (item->itemAction & ODA_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

void CBitmapCombo::DrawContent(HDC dc, const DRAWITEMSTRUCT* item) const {
    // An empty box asks for item -1, which arrives unsigned; the cast makes it negative again.
    if (!m_hWnd || static_cast<int>(item->itemID) < 0) return;
    const LRESULT count = SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0);
    if (static_cast<LRESULT>(item->itemID) >= count || !item->itemData) return;
    const auto* entry = reinterpret_cast<const ComboImageItem*>(item->itemData);
    if (!entry->image) return;
    // The picture at its own size, centred on the tallest picture's height.
    const int h = item->rcItem.bottom - item->rcItem.top;
    Gdiplus::Graphics graphics(dc);
    // In an item 20 high with a tallest picture of 16, drawing starts at 10 - 8 = 2 below the top,
    // for a picture 10 high too, so pictures line up at their top edges.
    graphics.DrawImage(entry->image, item->rcItem.left + 2, item->rcItem.top + h / 2 - m_nMaxImageHeight / 2);
}

}  // namespace GridView
