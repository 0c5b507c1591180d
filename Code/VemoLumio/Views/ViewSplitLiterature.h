#pragma once
// View::CViewSplitLiterature: the content view of a literature item (view type 0), one per
// literature and unit. It owns the reading view and lays out its three windows: the
// side-pane container on the left (200 pixels and a 4-pixel bar, only while a pane is
// shown), the reading view's window right of it, and the page and zoom bar in a 30-pixel
// strip under the document that keeps its height when the view is resized. It forwards the
// view interface and commands to the reading view and decides nothing about documents.

#include <memory>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"

namespace View {

class CViewSplitLiterature : public IViewCommon {
public:
    static constexpr int kSidePaneWidth = 200, kBarWidth = 4, kToolBarHeight = 30;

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
    void ModifySystemSet(int kind) { m_view.ModifySystemSet(kind); }
    int OnPaneCommand(unsigned command, int shown);

    CViewLiterature& Reading() { return m_view; }

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewSplitLiterature>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Layout();

    HWND m_hWnd = nullptr;
    HWND m_hSidePanes = nullptr, m_hReading = nullptr, m_hToolBar = nullptr;
    bool m_bSidePane = false;
    CViewLiterature m_view;
};

}  // namespace View
