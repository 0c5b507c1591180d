#include "Code/VemoLumio/Frame/LiteratureProp.h"

#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

HWND CWndLiteratureProp::CreateIn(HWND parent) {
    RECT r{0, 0, 0, 0};
    return Create(parent, r, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0);
}

void CWndLiteratureProp::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) {
    m_vun = vunGuid;
    m_liter = literGuid;
    m_lines.clear();
    if (!vunGuid.empty() && !literGuid.empty()) {
        std::shared_ptr<SLiteratureInfo> record;
        if (ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, ZySysUser::Instance().GetUser(), literGuid, -1,
                                                       -1) == 0 &&
            record)
            m_lines = L"标题：" + record->sTitle + L"\n作者：" + record->sAuthors + L"\n年份：" + record->sYear +
                      L"\n来源：" + record->sSource;
    }
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CWndLiteratureProp::OnPaint(UINT msg, WPARAM wParam, LPARAM, BOOL&) {
    PAINTSTRUCT ps{};
    HDC dc = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : BeginPaint(m_hWnd, &ps);
    RECT rc{};
    GetClientRect(&rc);
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &rc, ground);
    DeleteObject(ground);
    RECT head{0, 0, rc.right, 28};
    HBRUSH headBrush = CreateSolidBrush(kHeading);
    FillRect(dc, &head, headBrush);
    DeleteObject(headBrush);
    static HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(40, 40, 40));
    RECT t{10, 0, rc.right - 10, 28};
    DrawTextW(dc, L"文献属性", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (!m_lines.empty()) {
        RECT body{10, 36, rc.right - 10, rc.bottom - 4};
        DrawTextW(dc, m_lines.c_str(), -1, &body, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old);
    if (msg != WM_PRINTCLIENT) EndPaint(m_hWnd, &ps);
    return 0;
}
