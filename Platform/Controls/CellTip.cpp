#include "Platform/Controls/CellTip.h"

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls::detail {

namespace {
constexpr UINT_PTR kToolId = 1;
}

CellTip::~CellTip() {
    if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

void CellTip::Relay(HWND owner, UINT m, WPARAM w, LPARAM l) {
    MSG msg = RelayedMessage(owner, m, w, l);
    SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CellTip::SetTool(HWND owner, const RECT& rect, const std::wstring& text) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = owner;
    ti.uId = kToolId;
    ti.rect = rect;
    ti.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CellTip::Message(HWND owner, UINT m, WPARAM w, LPARAM l, int row, int column, const RECT& cell,
                      const std::wstring& text, bool cut) {
    if (!tip_) {
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, owner, nullptr, nullptr, nullptr);
        if (!tip_) return;
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = owner;
        ti.uId = kToolId;
        ti.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    if (m == WM_MOUSEMOVE) {
        // The mouse's leaving is told to the control, which hands it on.
        TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
        TrackMouseEvent(&query);
        if (!(query.dwFlags & TME_LEAVE) || query.hwndTrack != owner) {
            TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, owner, 0};
            TrackMouseEvent(&leave);
        }
        if (!cut) row = column = -1;
        if (row != row_ || column != column_) {
            // Another cell: the tip of the last one goes before the tool moves.
            Relay(owner, WM_MOUSELEAVE, 0, 0);
            row_ = row;
            column_ = column;
            SetTool(owner, row_ < 0 ? RECT{0, 0, 0, 0} : cell, row_ < 0 ? std::wstring() : text);
        }
    } else if (m == WM_MOUSELEAVE) {
        row_ = column_ = -1;
        Relay(owner, m, w, l);
        SetTool(owner, RECT{0, 0, 0, 0}, std::wstring());
        return;
    }
    Relay(owner, m, w, l);
}

}  // namespace vemo::platform::controls::detail
