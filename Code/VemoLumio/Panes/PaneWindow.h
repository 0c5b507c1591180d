#pragma once
// CPaneWindow: the window every side pane of the reading view is: a visible child of the
// side-pane container made over (0, 0, 100, 200), its ground painted through a back buffer
// with the skin item "@50022" (nothing without the skin factory), never erased. A pane's own
// messages come to OnPaneMessage; WM_SIZE gives the new size to OnPaneSize. Panes whose one
// child fills them (the catalogue tree, the note list, the skin window) keep it at
// FitChild's place once the pane is at least 100 pixels wide; narrower sizes leave it.
// Destroying the pane object destroys its window. Everything runs on the window's thread.

#include <memory>
#include <string>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Platform/Windows.h"

namespace View {

class CPaneWindow : public IPaneCommon {
public:
    static constexpr int kLeastWidth = 100;

    CPaneWindow() = default;
    ~CPaneWindow() override;
    CPaneWindow(const CPaneWindow&) = delete;
    CPaneWindow& operator=(const CPaneWindow&) = delete;

    HWND GetHwnd() override { return m_hWnd; }
    // The panes ignore the tree's item.
    int SetItem(std::shared_ptr<SItemData> item, const std::wstring& extra) override {
        (void)item, (void)extra;
        return 1;
    }

protected:
    // The pane's window under `parent`; null when its WM_CREATE refused.
    HWND CreatePaneHwnd(HWND parent);
    // WM_CREATE's answer (-1 refuses the window) and every message the base leaves.
    virtual LRESULT OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
    virtual void OnPaneSize(int width, int height) { (void)width, (void)height; }
    // Places the child over the pane less `inset` pixels left and right (at least 100 wide).
    static void FitChild(HWND child, int width, int height, int inset);

    HWND m_hWnd = nullptr;

private:
    friend LRESULT CALLBACK ObjectWndProc<CPaneWindow>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& rc);
};

}  // namespace View
