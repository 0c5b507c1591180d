#pragma once
// CWndLiteratureProp: the literature property pane of the workspace in its plain form: the
// heading "文献属性" and the title, authors, year and source of the record handed to it, read
// through the data server for the current user. An empty record (or one that cannot be read)
// shows the heading alone.

#include <string>

#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

class CWndLiteratureProp : public CWindowImpl<CWndLiteratureProp> {
public:
    DECLARE_WND_CLASS_EX(L"CWndLiteratureProp", 0, COLOR_WINDOW)

    static constexpr COLORREF kGround = RGB(250, 250, 250);
    static constexpr COLORREF kHeading = RGB(236, 240, 246);

    BEGIN_MSG_MAP(CWndLiteratureProp)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    HWND CreateIn(HWND parent);
    void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid);
    const std::wstring& LiterGuid() const { return m_liter; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    std::wstring m_vun, m_liter;
    std::wstring m_lines;
};
