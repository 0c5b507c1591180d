#pragma once
// CWndCatalogContainer: the side-pane container left of a reading view. It holds the
// catalogue (kind 1), literature-note (2), in-text search (3) and annotation-set (4) panes;
// their contents come with their own windows, so for now the container is a plain child
// window that keeps which panes are shown. ShowPane shows or hides one kind, ClearPanes hides
// every pane and forgets their contents. Everything runs on the window's thread.

#include <functional>

#include "Platform/Windows.h"

class CWndCatalogContainer {
public:
    CWndCatalogContainer() = default;
    ~CWndCatalogContainer();
    CWndCatalogContainer(const CWndCatalogContainer&) = delete;
    CWndCatalogContainer& operator=(const CWndCatalogContainer&) = delete;

    HWND Create(HWND parent);
    HWND GetHwnd() const { return m_hWnd; }
    void ShowPane(int kind, bool show);
    bool IsPaneShown(int kind) const { return kind >= 1 && kind <= 4 && (m_nShown & (1 << (kind - 1))); }
    bool AnyPaneShown() const { return m_nShown != 0; }
    void ClearPanes();
    // What the catalogue pane reports to the reading view: kind 1 the pane was closed, kind 2
    // an entry was chosen (value: its page). The callback's answer is returned (0 without one).
    void SetCatalogCallback(std::function<int(int value, int kind)> callback) { m_fnCatalog = std::move(callback); }
    int NotifyCatalog(int value, int kind) { return m_fnCatalog ? m_fnCatalog(value, kind) : 0; }
    // The annotation-set pane lists the reader's annotations again (its list comes with the
    // pane: until then the requests are counted).
    void RefreshNoteSets(struct IDispatch* reader) { m_nNoteSetsRefreshes += reader != nullptr; }
    int NoteSetsRefreshes() const { return m_nNoteSetsRefreshes; }

private:
    HWND m_hWnd = nullptr;
    int m_nNoteSetsRefreshes = 0;
    int m_nShown = 0;  // bit kind-1 per shown pane
    std::function<int(int, int)> m_fnCatalog;
};
