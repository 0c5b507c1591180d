#pragma once
// CColorButton: a push button of a dialog turned into a colour chooser. It shows the current
// colour as a swatch with a drop arrow; a click opens the "ColorPicker" pop-up (40 named colours
// in 8 columns, a default box above them and a box for more colours below, the system colour
// dialog) and the parent hears of it through WM_NOTIFY with the button's id:
//   COLORBTN_DROPDOWN when the pop-up opens, then on a choice COLORBTN_SELCHANGE (when the colour
//   changed), COLORBTN_CLOSEUP and COLORBTN_SELENDOK, without one COLORBTN_CLOSEUP and
//   COLORBTN_SELENDCANCEL; each with the current colour (SColorButtonNotify).
// The parent must reflect its notices (WM_DRAWITEM and WM_COMMAND) to the button, which draws
// itself (owner draw) and opens on the reflected BN_CLICKED.
//
// The pop-up runs a nested message loop on the button's thread while it holds the mouse
// capture: a move selects the cell under the pointer, a left release chooses it (nothing when
// outside every cell), a right press cancels, keys move (Left/Right by one, Up/Down by a row),
// Enter or Space choose, Escape cancels. The loop also ends when the capture goes to another
// window (WM_CANCELMODE included) and on WM_QUIT, which is posted again.
//
// Cells: 0-39 the colours, -3 the default box (RGB(204, 232, 207), shown only with a default
// text), -2 the custom box (only with a custom text), -1 none.

#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Window/WindowImpl.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Windows.h"

#define COLORBTN_SELCHANGE 0x8000
#define COLORBTN_DROPDOWN 0x8001
#define COLORBTN_CLOSEUP 0x8002
#define COLORBTN_SELENDOK 0x8003
#define COLORBTN_SELENDCANCEL 0x8004

struct SColorButtonNotify {
    NMHDR hdr;
    BOOL clrValid;
    COLORREF clr;
};

// Exported for the library's test host.
class INSPECTOR_API CColorButton : public CWindowImpl<CColorButton> {
public:
    static constexpr COLORREF kAutomatic = RGB(204, 232, 207);
    static constexpr int kColumns = 8;
    static constexpr int kColours = 40;
    enum { kCellNone = -1, kCellCustom = -2, kCellDefault = -3 };

    CColorButton();
    ~CColorButton() override;

    // Subclasses the button and gives it the owner-draw style; 1.
    BOOL SubclassWindow(HWND button);

    COLORREF m_clrCurrent = kAutomatic;
    COLORREF m_clrDefault = kAutomatic;
    std::wstring m_defaultText = L"Automatic";
    std::wstring m_customText = L"More Colors...";
    int m_trackSelection = 0;

    bool PopupOpen() const { return m_popupOpen != 0; }
    bool MouseOver() const { return m_mouseOver != 0; }
    HWND Popup() const { return m_popup; }
    // The selected cell of the open pop-up (kCellNone when closed).
    int CurrentCell() const { return m_popup ? m_currentCell : kCellNone; }
    // A cell's rectangle in the pop-up's client coordinates (empty for a box without text).
    RECT CellRect(int cell) const;
    // The cell at a point of the pop-up's client area.
    int HitTest(POINT p) const;
    static COLORREF PaletteColour(int index);
    static const wchar_t* PaletteName(int index);

    BEGIN_MSG_MAP(CColorButton)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
        if (uMsg == OCM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            lResult = OnClicked();
            return TRUE;
        }
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClicked();

    bool Picker();
    void SetPickerWindowSize();
    void ChangePickerSelection(int cell);
    void EndPickerSelection(bool chosen);
    void OnPickerKeyDown(UINT key);
    void PaintPicker(HDC dc);
    void DrawCell(HDC dc, int cell);
    void SendNotification(UINT code, COLORREF colour, BOOL valid);
    static LRESULT CALLBACK PickerProc(HWND h, UINT m, WPARAM w, LPARAM l);

    int m_popupOpen = 0;
    int m_mouseOver = 0;
    HWND m_popup = nullptr;
    HWND m_tooltip = nullptr;
    // The pop-up's layout and state while it is open.
    int m_rows = 0;
    HFONT m_font = nullptr;
    COLORREF m_pickerColour = kAutomatic;
    RECT m_margins{};
    RECT m_customRect{}, m_defaultRect{}, m_cellsRect{};
    SIZE m_cell{};
    int m_currentCell = kCellNone;
    int m_chosenCell = kCellNone;
    bool m_ended = false;
    bool m_result = false;
    COLORREF m_clrBackground = 0, m_clrHiBorder = 0, m_clrHighlight = 0, m_clrHighlightText = 0, m_clrText = 0;
    BOOL m_flatMenus = FALSE;
};
