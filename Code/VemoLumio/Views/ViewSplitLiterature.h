#pragma once
// View::CViewSplitLiterature: the content view of a literature item (view type 0), one per
// literature and unit. It owns the reading view and lays out its three windows: the
// side-pane container on the left (200 pixels at first, then the width the bar was last dragged
// to in this process, and a 4-pixel bar, only while a pane is shown), the reading view's
// window right of it, and the page and zoom bar (29 pixels under a 1-pixel bar) in the 30
// pixels under the document, which keep their height when the view is resized. The side pane's bar is dragged with the left button: a ghost bar follows the mouse
// and the panes move to where it is let go (kept between 0 and the view's width less the bar);
// the view keeps that width while it lives, through hiding and showing the pane and resizing,
// and the reading views made later start with it.
// It forwards the view interface and commands to the reading view and decides nothing about
// documents.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"

namespace View {

class CViewSplitLiterature : public IViewCommon {
public:
    static constexpr int kSidePaneWidth = 200, kBarWidth = 4, kToolBarHeight = 30, kToolBarGap = 1;

    CViewSplitLiterature() = default;
    ~CViewSplitLiterature() override;

    HWND GetHwnd() override { return m_hWnd; }
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;
    HWND Create(HWND parent) override;
    // Saves the reading progress of the open document.
    void SaveState() override { m_view.SaveReadingProgress(); }
    // Keeps the reading state of the open document under the pair and closes it.
    void SaveReadState(const std::wstring& literGuid, const std::wstring& vunGuid) {
        m_view.SaveReadState(literGuid, vunGuid);
    }
    // Stores the open document's view state under the pair and closes the document (nothing
    // is stored without one); the view host calls it when another view replaces this one.
    void RememberReadingPosition(const std::wstring& literGuid, const std::wstring& vunGuid) {
        m_remembered.emplace_back(literGuid, vunGuid);
        m_view.SaveReadState(literGuid, vunGuid);
    }
    // The pairs handed to RememberReadingPosition, in order.
    const std::vector<std::pair<std::wstring, std::wstring>>& Remembered() const { return m_remembered; }
    // The reading settings changed (the option group of notify type 4).
    void ModifySystemSet(int kind) {
        m_lastSystemSet = kind;
        m_view.ModifySystemSet(kind);
    }
    int LastSystemSet() const { return m_lastSystemSet; }
    // The in-text search of the document for the text (notify type 5, the current view only):
    // handed to the reading view's search handler when it has one.
    void SearchText(const std::wstring& text);
    const std::wstring& LastSearchText() const { return m_lastSearch; }
    // Replaces the reading view's in-text search (CViewLiterature::SearchInText when none is
    // set).
    static void SetTextSearch(std::function<int(CViewLiterature&, const std::wstring&)> search);
    int OnPaneCommand(unsigned command, int shown);

    CViewLiterature& Reading() { return m_view; }
    HWND SidePaneWindow() const { return m_hSidePanes; }
    HWND ToolBarWindow() const { return m_hToolBar; }
    // The side pane's width now, and the ghost bar shown while the bar is dragged (null before
    // the first drag).
    int SidePaneWidth() const { return m_sideWidth; }
    HWND GhostBar() const { return m_hGhost; }

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewSplitLiterature>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Layout();
    // The side pane's width for a bar whose left edge is at x, kept in the view.
    int ClampedWidth(int x) const;
    void MoveGhost(int x);

    HWND m_hWnd = nullptr;
    HWND m_hSidePanes = nullptr, m_hReading = nullptr, m_hToolBar = nullptr;
    bool m_bSidePane = false;
    int m_sideWidth = kSidePaneWidth;
    bool m_dragging = false;
    int m_grab = 0;  // where in the bar the drag took it
    HWND m_hGhost = nullptr;
    CViewLiterature m_view;
    std::vector<std::pair<std::wstring, std::wstring>> m_remembered;
    int m_lastSystemSet = -1;
    std::wstring m_lastSearch;
};

}  // namespace View
