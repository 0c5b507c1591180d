#pragma once
// CInEdit and CInComboBox: the one-line editors that lists open over a cell to change it in
// place. Each is a standard "Edit" or "ComboBox" child window of the list, subclassed so that
// Enter (for CInEdit only while Enter commits) sends 1090 with 1 to the editor's parent and
// Escape sends 1090 with 0: the parent ends the edit (commits or cancels) and destroys the
// editor. Both ask for all keys, so a dialog around the list does not take Enter and Escape.
// CInEdit also selects its whole text on Ctrl+A. The objects are owned by the list; a window
// destroyed by anyone detaches from its object. Everything runs on the list's thread.

#include <string>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace GridView {

// The message that ends an in-place edit (wparam 1 commits, 0 cancels).
constexpr UINT kEndInPlaceEdit = WM_USER + 66;  // 1090

class CInPlaceEditor {
public:
    virtual ~CInPlaceEditor();
    HWND GetHwnd() const { return m_hWnd; }
    bool IsOpen() const { return m_hWnd != nullptr; }
    void Destroy();

protected:
    HWND CreateControl(LPCWSTR className, DWORD style, const RECT& rect, HWND parent, UINT id);
    // Keys before the control sees them; true when taken.
    virtual bool OnKey(UINT key);

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);
    WNDPROC m_pfnDefault = nullptr;
};

class CInEdit : public CInPlaceEditor {
public:
    // A child edit box with those styles (ES_AUTOHSCROLL and WS_BORDER as the caller gives).
    HWND Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
        return CreateControl(L"Edit", style, rect, parent, id);
    }
    std::wstring GetText() const;

    int m_bEnterCommits = 1;

protected:
    bool OnKey(UINT key) override;
};

class CInComboBox : public CInPlaceEditor {
public:
    // A child combo box with those styles (CBS_DROPDOWNLIST, WS_VSCROLL as the caller gives).
    HWND Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
        return CreateControl(L"ComboBox", style, rect, parent, id);
    }
    int InsertString(int index, const std::wstring& text, LPARAM data);
    int SelectPrefix(const std::wstring& text);
    int GetCurSel() const;
    std::wstring GetCurText() const;
    LPARAM GetCurData() const;
};

}  // namespace GridView
