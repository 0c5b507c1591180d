#pragma once
// The library's skin holder and CHeaderCtrlEx, a list header drawn from the skin.
//
// CUIFactoryHolder hands out the library's one skin factory (the program's skin
// "QRVUIDes.xml" beside the program, made on first request and kept to the end of the
// process) and the table of the skin items
// of list states (StateImageIds: key v + 4 for a state cell holding v).
//
// CHeaderCtrlEx subclasses an existing "SysHeader32" window (a report list's header). Its
// height is the skin's string 40003 as a number (35 when the string is missing, empty or 0):
// the layout request gives the header that height and the list's rows start below it. Its
// paint fills the header with RGB(252, 252, 252), draws "@50070" over it and then per column
// the sort item ("@50058" for a column sorted down, "@50059" up), the separator "@50056" and
// the caption in "@50040" (left), "@50041" (right) or "@50042" (centred), inset 10 pixels
// each side. Skin items are drawn through DrawSkinItem. Everything runs on the header's
// thread; the object outlives its window or detaches first.

#include <map>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace GridView {

class CUIFactoryHolder {
public:
    // A copy of the library's factory (false when the skin engine made none).
    static bool GetUIFactory(std::shared_ptr<Oru::IUIFactory>& factory);
    // State number -> skin item.
    static const std::map<int, std::wstring>& StateImageIds();
};

class CHeaderCtrlEx {
public:
    // The factory to draw with; the library's when none is given.
    explicit CHeaderCtrlEx(std::shared_ptr<Oru::IUIFactory> factory = nullptr);
    virtual ~CHeaderCtrlEx();
    CHeaderCtrlEx(const CHeaderCtrlEx&) = delete;
    CHeaderCtrlEx& operator=(const CHeaderCtrlEx&) = delete;

    // Takes over the header window's layout and paint.
    bool SubclassWindow(HWND header);
    void UnsubclassWindow();
    HWND GetHwnd() const { return m_hWnd; }

    // Paints the header into that context (the window's paint does this).
    void Paint(HDC dc);

    int m_nHeight = 35;

protected:
    // One skin item drawn (the factory's answer; -1 without a factory).
    virtual int DrawSkinItem(const wchar_t* item, HDC dc, const RECT& rect, const wchar_t* text);

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);

    std::shared_ptr<Oru::IUIFactory> m_factory;
    HWND m_hWnd = nullptr;
    WNDPROC m_pfnDefault = nullptr;
};

}  // namespace GridView
