#include "Code/VemoLumio/Panes/WndCatalogContainer.h"

namespace {
constexpr wchar_t kClassName[] = L"CWndCatalogContainer";
}

CWndCatalogContainer::~CWndCatalogContainer() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

HWND CWndCatalogContainer::Create(HWND parent) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    m_hWnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 200, 300, parent,
                             nullptr, nullptr, nullptr);
    return m_hWnd;
}

void CWndCatalogContainer::ShowPane(int kind, bool show) {
    if (kind < 1 || kind > 4) return;
    if (show) m_nShown |= 1 << (kind - 1);
    else m_nShown &= ~(1 << (kind - 1));
}

void CWndCatalogContainer::ClearPanes() { m_nShown = 0; }
