#include "Code/VemoLumio/Views/ViewSplitLiterature.h"

namespace View {

namespace {
constexpr wchar_t kClassName[] = L"View::CViewSplitLiterature";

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
            left = std::min<int>(kSidePaneWidth, std::max<int>(0, rc.right - kBarWidth));
            MoveWindow(m_hSidePanes, 0, 0, left, rc.bottom, TRUE);
            left += kBarWidth;
        }
    }
    // The document down to client height - 30, a 1-pixel bar, the page bar in the rest.
    const int docH = std::max<int>(0, rc.bottom - kToolBarHeight);
    if (m_hReading) MoveWindow(m_hReading, left, 0, std::max<int>(0, rc.right - left), docH, TRUE);
    if (m_hToolBar) {
        const int barTop = std::min<int>(rc.bottom, docH + kToolBarGap);
        MoveWindow(m_hToolBar, left, barTop, std::max<int>(0, rc.right - left), rc.bottom - barTop, TRUE);
        ShowWindow(m_hToolBar, SW_SHOWNA);
    }
}

LRESULT CViewSplitLiterature::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            Layout();
            return 0;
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
