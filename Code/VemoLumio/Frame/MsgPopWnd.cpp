#include "Code/VemoLumio/Frame/MsgPopWnd.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Window/Layered.h"

namespace {

const wchar_t kClassName[] = L"VemoLumioMsgPopWnd";

RECT WorkArea() {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

}  // namespace

CMsgPopWnd::~CMsgPopWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    m_hSkin = nullptr;
    m_spSkin.reset();
}

bool CMsgPopWnd::ShowMsg(const std::wstring& text) {
    if (m_bShowing) return false;
    if (!CreateOnce()) return false;
    if (m_spSkin) {
        std::shared_ptr<Oru::ICtrlUnit> label;
        m_spSkin->FindCtrl(label, kTextCtrl);
        if (label) label->SetText(text.c_str());
        if (m_hSkin) InvalidateRect(m_hSkin, nullptr, FALSE);
    }
    m_nTick = 0;
    SetAlpha(255);
    Place(0);
    ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    m_bShowing = 1;
    SetTimer(m_hWnd, kTimer, kTickMs, nullptr);
    return true;
}

bool CMsgPopWnd::CreateOnce() {
    if (m_hWnd && IsWindow(m_hWnd)) return true;
    static const bool registered =
        View::RegisterObjectClass<CMsgPopWnd>(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return false;
    const RECT work = WorkArea();
    // Made hidden and shown by ShowMsg without activation (WS_VISIBLE at creation would take
    // the focus from the frame).
    CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, kClassName, L"系统消息", WS_POPUP,
                    work.right - kWidth, work.bottom, kWidth, kHeight, nullptr, nullptr, nullptr, this);
    return m_hWnd != nullptr;
}

LRESULT CMsgPopWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            SetAlpha(255);
            if (auto factory = CGlobalRes::Instance().GetUIFactory())
                m_spSkin = factory->CreateUIWindow(kSkinWindow, nullptr, TRUE);
            if (m_spSkin) {
                RECT client{};
                GetClientRect(m_hWnd, &client);
                m_hSkin = m_spSkin->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, &client);
            }
            return 0;
        }
        case WM_SIZE:
            if (m_hSkin) MoveWindow(m_hSkin, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_TIMER:
            if (wParam == kTimer && m_bShowing) OnTick();
            return 0;
        case WM_SHOWWINDOW:
            if (!wParam) {
                KillTimer(m_hWnd, kTimer);
                m_bShowing = 0;
                m_nTick = 0;
            }
            break;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCDESTROY:
            m_hWnd = nullptr;
            m_hSkin = nullptr;
            m_bShowing = 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

void CMsgPopWnd::OnTick() {
    ++m_nTick;
    constexpr int kWaitEnd = kSlideTicks + kWaitTicks, kFadeEnd = kWaitEnd + kFadeTicks;
    if (m_nTick <= kSlideTicks) {
        Place(m_nTick);
    } else if (m_nTick > kWaitEnd) {
        SetAlpha(static_cast<BYTE>(255 * (kFadeEnd - m_nTick) / kFadeTicks));
        // The fade ends with the window hidden, which stops the timer and resets the count
        // and the flag.
        if (m_nTick >= kFadeEnd) ShowWindow(m_hWnd, SW_HIDE);
    }
}

void CMsgPopWnd::Place(int rise) {
    const RECT work = WorkArea();
    SetWindowPos(m_hWnd, HWND_TOPMOST, work.right - kWidth, work.bottom - rise, kWidth, kHeight, SWP_NOACTIVATE);
}

void CMsgPopWnd::SetAlpha(BYTE alpha) {
    m_alpha = alpha;
    if (m_hWnd) SetLayeredWindowAttributes(m_hWnd, 0, alpha, LWA_ALPHA);
}
