/*
 * Arranges a side pane, a document and a page bar inside one child window and lets the user resize
 * the side pane. Create makes the three children, and Layout places them from the client size,
 * m_bSidePane and m_sideWidth. Pane commands and ShowItem change only the flag, and a finished
 * drag changes only the width; both then go through Layout. During a drag just the ghost bar
 * moves, so the document is not laid out again at each mouse step.
 */
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"

#include <algorithm>

namespace View {

namespace {
constexpr wchar_t kClassName[] = L"View::CViewSplitLiterature";
constexpr wchar_t kGhostClass[] = L"View::SplitterGhost";
constexpr COLORREF kGhostColor = RGB(96, 96, 96);

// The ghost bar: a window of its own over the panes, so that it shows wherever it is dragged.
bool RegisterGhostClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
        wc.hbrBackground = CreateSolidBrush(kGhostColor);
        wc.lpszClassName = kGhostClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

// The side pane's width last dragged in this process: a reading view shown later starts with it.
int g_draggedSideWidth = CViewSplitLiterature::kSidePaneWidth;

// The handler lives in a function-local static, so it is built at first use and shared by every
// reading view of the process.
std::function<int(CViewLiterature&, const std::wstring&)>& TextSearch() {
    static std::function<int(CViewLiterature&, const std::wstring&)> search;
    return search;
}
}  // namespace

void CViewSplitLiterature::SetTextSearch(std::function<int(CViewLiterature&, const std::wstring&)> search) {
    TextSearch() = std::move(search);
}

void CViewSplitLiterature::SearchText(const std::wstring& text) {
    m_lastSearch = text;
    if (TextSearch()) TextSearch()(m_view, text);
    else m_view.SearchInText(text);
}

// Once WM_NCDESTROY has cleared m_hWnd, nothing is done here. Otherwise the window's user data is
// cleared before the progress is saved. The window itself is not destroyed here.
CViewSplitLiterature::~CViewSplitLiterature() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        m_view.SaveReadingProgress();
    }
}

HWND CViewSplitLiterature::Create(HWND parent) {
    static const bool registered =
        RegisterObjectClass<CViewSplitLiterature>(kClassName, 0, GetSysColorBrush(COLOR_BTNFACE));
    if (!registered) return nullptr;
    m_sideWidth = g_draggedSideWidth;
    // The result is not kept: m_hWnd is filled while the call runs, from the object pointer passed
    // as the last argument. A WM_SIZE arriving this early finds the child handles null, which
    // Layout allows.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 700, 300, parent, nullptr,
                    nullptr, this);
    if (!m_hWnd) return nullptr;
    m_hSidePanes = m_view.AttachCatalogContainer(m_hWnd);
    m_bSidePane = m_view.AnyPaneShown();
    m_hReading = m_view.Create(m_hWnd);
    m_view.SetPaneStateCallback([this](unsigned command, int shown) { OnPaneCommand(command, shown); });
    m_hToolBar = m_view.CreateToolBar(m_hWnd);
    Layout();
    return m_hWnd;
}

int CViewSplitLiterature::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    (void)flag;
    const int result = m_view.ShowItem(std::move(item), L"");
    // If the pane callback already updated m_bSidePane during the call, the two agree here and no
    // second layout is done.
    if (m_view.AnyPaneShown() != m_bSidePane) {
        m_bSidePane = m_view.AnyPaneShown();
        Layout();
    }
    return result;
}

int CViewSplitLiterature::OnPaneCommand(unsigned command, int shown) {
    if (command == 32836 || command == 32838 || command == 32845 || command == 32970) {
        m_bSidePane = shown != 0;
        Layout();
    }
    return 1;
}

void CViewSplitLiterature::Layout() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    int left = 0;
    if (m_hSidePanes) {
        ShowWindow(m_hSidePanes, m_bSidePane ? SW_SHOWNA : SW_HIDE);
        if (m_bSidePane) {
            // Only the local width is cut down; m_sideWidth stays, so the pane gets its width back
            // when the view grows. With a width of 200 and a client width of 150, the pane gets
            // 146, the bar ends at 150 and the document has width 0.
            left = std::min<int>(m_sideWidth, std::max<int>(0, rc.right - kBarWidth));
            MoveWindow(m_hSidePanes, 0, 0, left, rc.bottom, TRUE);
            left += kBarWidth;
        }
    }
    // The document down to client height - 30, a 1-pixel bar, the page bar in the rest.
    const int docH = std::max<int>(0, rc.bottom - kToolBarHeight);
    if (m_hReading) MoveWindow(m_hReading, left, 0, std::max<int>(0, rc.right - left), docH, TRUE);
    if (m_hToolBar) {
        // At a client height of 700 the document takes 670 and the bar starts at 671 with height
        // 29. At height 0 the minimum keeps the top at 0, where the gap alone would give a height
        // of -1.
        const int barTop = std::min<int>(rc.bottom, docH + kToolBarGap);
        MoveWindow(m_hToolBar, left, barTop, std::max<int>(0, rc.right - left), rc.bottom - barTop, TRUE);
        ShowWindow(m_hToolBar, SW_SHOWNA);
    }
}

// The ghost and the final width both come from here, so the panes land where the ghost stood. In a
// view 700 wide, -30 gives 0 and 900 gives 696. The inner maximum keeps the upper bound from
// falling below 0, as std::clamp requires.
int CViewSplitLiterature::ClampedWidth(int x) const {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    return std::clamp<int>(x, 0, std::max<int>(0, rc.right - kBarWidth));
}

void CViewSplitLiterature::MoveGhost(int x) {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (!m_hGhost && RegisterGhostClass())
        m_hGhost = CreateWindowExW(0, kGhostClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kBarWidth, rc.bottom, m_hWnd,
                                   nullptr, nullptr, nullptr);
    if (!m_hGhost) return;
    // The height is set again at each move because the ghost is created once and reused after the
    // view has been resized.
    SetWindowPos(m_hGhost, HWND_TOP, ClampedWidth(x), 0, kBarWidth, rc.bottom, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(m_hGhost);
}

LRESULT CViewSplitLiterature::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The cast to short keeps the sign: while the mouse is captured, x is negative left of the
    // window. The value has meaning only in the mouse cases.
    const int x = static_cast<short>(LOWORD(lParam));
    auto onBar = [&] { return m_bSidePane && m_hSidePanes && x >= m_sideWidth && x < m_sideWidth + kBarWidth; };
    switch (msg) {
        case WM_SIZE:
            Layout();
            return 0;
        case WM_SETCURSOR: {
            // WM_SETCURSOR carries no mouse position in lParam, so the position is asked for and
            // converted to client coordinates.
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(m_hWnd, &pt);
            if (reinterpret_cast<HWND>(wParam) == m_hWnd && m_bSidePane && pt.x >= m_sideWidth &&
                pt.x < m_sideWidth + kBarWidth) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        }
        case WM_LBUTTONDOWN:
            if (!onBar()) return 0;
            m_dragging = true;
            // Keeps the bar from jumping to the mouse: pressed at 202 with a width of 200 the
            // offset is 2, and letting go at 302 gives a width of 300.
            m_grab = x - m_sideWidth;
            SetCapture(m_hWnd);
            MoveGhost(m_sideWidth);
            return 0;
        case WM_MOUSEMOVE:
            if (m_dragging) MoveGhost(x - m_grab);
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            if (!m_dragging) return 0;
            // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; that
            // nested message then returns at the check above. When the capture is lost in another
            // way, the drag ends and the old width stays.
            m_dragging = false;
            if (m_hGhost) ShowWindow(m_hGhost, SW_HIDE);
            if (msg == WM_LBUTTONUP) {
                ReleaseCapture();
                m_sideWidth = g_draggedSideWidth = ClampedWidth(x - m_grab);
                Layout();
            }
            return 0;
        }
        case WM_COMMAND:
            if (m_hReading && IsWindow(m_hReading)) SendMessageW(m_hReading, msg, wParam, lParam);
            return 0;
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace View
