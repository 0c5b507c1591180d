#include "Code/VemoLumio/Views/DateTimeDlg.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/Time.h"
#include "Platform/Window/UiScript.h"

namespace {

constexpr UINT kSnapMessage = WM_APP + 131;

std::function<void(HWND)>& InitHook() {
    static std::function<void(HWND)> hook;
    return hook;
}
std::wstring& SnapPath() {
    static std::wstring path;
    return path;
}

long DayKey(const SYSTEMTIME& t) { return (static_cast<long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay; }

}  // namespace

void CDateTimeDlg::SetInitHookForTests(std::function<void(HWND)> hook) { InitHook() = std::move(hook); }
void CDateTimeDlg::SetSnapForTests(const std::wstring& png) { SnapPath() = png; }

INT_PTR CDateTimeDlg::DoModal(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CDateTimeDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDateTimeDlg::OnInitDialog() {
    // Centred over the owner.
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    RECT me{}, around{};
    GetWindowRect(m_hWnd, &me);
    if (owner) GetWindowRect(owner, &around);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    const int w = me.right - me.left, h = me.bottom - me.top;
    SetWindowPos(m_hWnd, nullptr, around.left + (around.right - around.left - w) / 2,
                 around.top + (around.bottom - around.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (auto factory = CGlobalRes::Instance().GetUIFactory())
        if (HICON icon = factory->GetImageIcon(kIcon, 0)) {
            SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
    m_hStart = GetDlgItem(m_hWnd, kStart);
    m_hEnd = GetDlgItem(m_hWnd, kEnd);
    for (HWND picker : {m_hStart, m_hEnd})
        SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy-MM-dd"));
    // Today as the user's clock shows it (the coordinated universal time would name
    // yesterday's date in the first hours of a day east of Greenwich).
    GetLocalTime(&m_start);
    m_end = m_start;
    SendMessageW(m_hStart, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_start));
    SendMessageW(m_hEnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_end));
    if (!SnapPath().empty()) PostMessageW(m_hWnd, kSnapMessage, 0, 0);
    if (InitHook()) InitHook()(m_hWnd);
}

void CDateTimeDlg::OnOK() {
    SendMessageW(m_hStart, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&m_start));
    SendMessageW(m_hEnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&m_end));
    if (DayKey(m_start) > DayKey(m_end)) {
        CGlobalRes::Instance().MessageBox(nullptr, L"起止时间错误", L"按时间段选择", MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(m_hWnd, IDOK);
}

INT_PTR CALLBACK CDateTimeDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDateTimeDlg*>(l);
        SetWindowLongPtrW(h, DWLP_USER, l);
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<CDateTimeDlg*>(GetWindowLongPtrW(h, DWLP_USER));
    if (!self) return FALSE;
    switch (m) {
        case WM_COMMAND:
            if (LOWORD(w) == IDOK) {
                self->OnOK();
                return TRUE;
            }
            if (LOWORD(w) == IDCANCEL) {
                EndDialog(h, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(h, IDCANCEL);
            return TRUE;
        default:
            if (m == kSnapMessage) {
                // The picture once the dialog shows; without a script to answer it, OK.
                RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                vemo::platform::gdi::SaveWindowSurfacePng(h, SnapPath());
                SnapPath().clear();
                if (!vemo::platform::window::UiScriptRunning()) self->OnOK();
                return TRUE;
            }
            return FALSE;
    }
}
