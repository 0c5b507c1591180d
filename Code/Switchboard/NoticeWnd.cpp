#include "Code/Switchboard/NoticeWnd.h"

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Thread.h"

namespace switchboard {

namespace {

const wchar_t kClassName[] = L"CNoticeWnd";
const wchar_t kWindowName[] = L"NoticeWnd";
// Asks the window's own thread to destroy it.
constexpr UINT kCloseRequest = WM_USER + 1;

}  // namespace

std::shared_ptr<CNoticeWnd> CNoticeWnd::Create(const std::weak_ptr<CDataRecvMiddle>& owner) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = &CNoticeWnd::WndProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (!GetClassInfoExW(nullptr, kClassName, &existing)) RegisterClassExW(&wc);

    std::shared_ptr<CNoticeWnd> wnd(new CNoticeWnd());
    wnd->m_owner = owner;
    wnd->m_threadId = GetCurrentThreadId();
    // The window holds one reference of its own, dropped when it is destroyed.
    auto* keep = new std::shared_ptr<CNoticeWnd>(wnd);
    HWND h = CreateWindowExW(WS_EX_NOACTIVATE, kClassName, kWindowName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, keep);
    if (!h) {
        if (!wnd->m_hWnd) delete keep;  // WM_NCCREATE never took it
        return nullptr;
    }
    return wnd;
}

CNoticeWnd::~CNoticeWnd() { FreePending(); }

void CNoticeWnd::FreePending() {
    std::set<CommandNotice*> pending;
    {
        std::lock_guard<std::mutex> g(m_lock);
        pending.swap(m_pending);
    }
    for (CommandNotice* n : pending) delete n;
}

bool CNoticeWnd::Post(std::unique_ptr<CommandNotice> notice) {
    CommandNotice* raw = notice.get();
    HWND h;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_closed) return false;
        m_pending.insert(raw);
        notice.release();
        h = m_hWnd;
    }
    if (PostMessageW(h, WM_DATA_NOTICE, 0, reinterpret_cast<LPARAM>(raw))) return true;
    std::lock_guard<std::mutex> g(m_lock);
    // Not taken by the window procedure (it cannot have seen a message that was not posted).
    if (m_pending.erase(raw)) delete raw;
    return false;
}

void CNoticeWnd::Close() {
    HWND h;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_closed = true;
        m_owner.reset();
        h = m_hWnd;
    }
    FreePending();
    if (GetCurrentThreadId() == m_threadId) {
        DestroyWindow(h);
    } else if (!PostMessageW(h, kCloseRequest, 0, 0)) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"the notice window could not be closed from thread %u", GetCurrentThreadId());
    }
}

LRESULT CALLBACK CNoticeWnd::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* keep = reinterpret_cast<std::shared_ptr<CNoticeWnd>*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    CNoticeWnd* self = keep ? keep->get() : nullptr;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            keep = static_cast<std::shared_ptr<CNoticeWnd>*>(cs->lpCreateParams);
            (*keep)->m_hWnd = hWnd;
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(keep));
            break;
        }
        case WM_DATA_NOTICE: {
            if (!self) return 0;
            auto* notice = reinterpret_cast<CommandNotice*>(lParam);
            std::shared_ptr<CDataRecvMiddle> owner;
            {
                std::lock_guard<std::mutex> g(self->m_lock);
                if (!self->m_pending.erase(notice)) return 0;  // freed already
                owner = self->m_owner.lock();
            }
            if (!owner) {
                delete notice;
                return 0;
            }
            owner->OnNoticeMessage(notice);
            // The middle layer may go with this last reference, destroying this window.
            owner.reset();
            return 0;
        }
        case kCloseRequest:
            DestroyWindow(hWnd);
            return 0;
        case WM_NCDESTROY:
            if (keep) {
                SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
                {
                    std::lock_guard<std::mutex> g(self->m_lock);
                    self->m_closed = true;
                }
                self->FreePending();
                delete keep;  // may delete the object
            }
            return DefWindowProcW(hWnd, msg, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

}  // namespace switchboard
