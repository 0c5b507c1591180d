#pragma once
// CBitmapCombo: a combo box whose items are pictures without text, drawn by its owner. The
// sortable list opens one over an importance cell as the chooser of the level.
//
// The owner makes the window owner-drawn with items of variable height (CBS_OWNERDRAWVARIABLE,
// no CBS_HASSTRINGS) and hands the box's WM_MEASUREITEM and WM_DRAWITEM to MeasureItem and
// DrawItem. Each item's data is the address of its entry in the box's map, which stays valid
// while the box lives. The pictures are the caller's: it keeps them alive while they are shown.
// Everything runs on the owner's thread.

#include <map>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/GdiPlus.h"

namespace GridView {

struct ComboImageItem {
    Gdiplus::Image* image = nullptr;  // not owned
    int kind = 1;                     // always 1, a GDI+ picture
};

class CBitmapCombo {
public:
    // Makes the box's window; its earlier items are forgotten.
    HWND Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    HWND GetHwnd() const { return m_hWnd; }
    // After the window is gone.
    void Detach() { m_hWnd = nullptr; }

    // Inserts an item without text at the position; CB_ERR or CB_ERRSPACE when the box
    // refuses (nothing else changes), else the item's position. Items take the height of the
    // tallest picture (at least 16).
    int InsertImageItem(int position, Gdiplus::Image* image);
    void UpdateItemSize(int width, int height);

    // The owner's handlers of the box's WM_MEASUREITEM and WM_DRAWITEM.
    void MeasureItem(MEASUREITEMSTRUCT* item) const;
    void DrawItem(const DRAWITEMSTRUCT* item) const;

    int MaxImageWidth() const { return m_nMaxImageWidth; }
    int MaxImageHeight() const { return m_nMaxImageHeight; }

private:
    void DrawContent(HDC dc, const DRAWITEMSTRUCT* item) const;

    HWND m_hWnd = nullptr;
    int m_nMaxImageWidth = 0;
    int m_nMaxImageHeight = 0;
    std::map<int, ComboImageItem> m_mapItemData;
};

}  // namespace GridView
