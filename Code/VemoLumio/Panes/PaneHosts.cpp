/*
 * Each pane creates another library's window as a child of its own and destroys it in its
 * destructor. The catalogue tree is made while the pane handles WM_CREATE, so a failure there
 * fails the pane too; the note window is added after its pane exists.
 */
#include "Code/VemoLumio/Panes/PaneHosts.h"

namespace {
// The handle may already be dead, because Windows destroys child windows along with their parent.
void DestroyIfLive(HWND& hwnd) {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    hwnd = nullptr;
}
}  // namespace

CViewLiteratureCatalog::~CViewLiteratureCatalog() { DestroyIfLive(m_hTree); }

HWND CViewLiteratureCatalog::CreatePaneWindow(HWND parent) { return CreatePaneHwnd(parent); }

LRESULT CViewLiteratureCatalog::OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (msg != WM_CREATE) return CPaneWindow::OnPaneMessage(msg, wParam, lParam, handled);
    if (!m_spViewer) m_spViewer = IViewerPlus::NewObj();
    // Answering WM_CREATE with -1 makes CreateWindowExW destroy the window and return null.
    if (!m_spViewer) return -1;
    m_spViewer->SetPageCallback(
        [this](unsigned int page, ECatalogTreeCtrlNotify code) { return OnCatalogNotify(page, code); });
    m_spViewer->SetPlaceCallback([this](unsigned int page, int left, int top) {
        return m_fnPlace ? m_fnPlace(static_cast<int>(page), left, top) : 1;
    });
    m_hTree = reinterpret_cast<HWND>(m_spViewer->Create(m_hWnd));
    return m_hTree ? 0 : -1;
}

void CViewLiteratureCatalog::Clear() {
    if (m_spViewer) m_spViewer->Clear();
}

int CViewLiteratureCatalog::SetCatalog(IUnknown* catalog) {
    if (!m_spViewer || !m_hTree) return 0;
    // A COM error while reading ends here and the answer is still 1.
    try {
        m_spViewer->SetCatalog(catalog);
    } catch (const _com_error&) {
        // The entries read before the failure stay in the tree.
    }
    return 1;
}

int CViewLiteratureCatalog::OnCatalogNotify(unsigned page, ECatalogTreeCtrlNotify code) {
    if (code == eCatalogTreeSelectPage && m_fnNotify) m_fnNotify(static_cast<int>(page), 2);
    return 1;
}

CViewLiteratureNote::~CViewLiteratureNote() { DestroyIfLive(m_hNote); }

HWND CViewLiteratureNote::CreatePaneWindow(HWND parent, std::shared_ptr<ILiteratureNote>& note) {
    HWND pane = CreatePaneHwnd(parent);
    m_spNote = ILiteratureNote::NewObject();
    if (m_spNote && pane) m_hNote = m_spNote->CreateLiteratureNote(pane);
    // Handed out even when the pane window failed, so callers check the returned handle as well.
    note = m_spNote;
    return pane;
}
