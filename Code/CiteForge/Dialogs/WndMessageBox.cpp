/*
 * Runs a skinned modal box on one window that the constructor makes and later calls reuse. Show
 * only stores the texts and starts the modal loop; OnInitWindow, reached through the callback
 * given at creation, copies them into the controls. The texts therefore have to be stored before
 * DoModal starts.
 */
#include "Code/CiteForge/Dialogs/WndMessageBox.h"

#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Platform/Windows.h"

namespace citeforge {

CWndMessageBox::CWndMessageBox() {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::Instance().GetUIFactory(factory) && factory)
        m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
}

int CWndMessageBox::Show(HWND parent, const std::wstring& title, const std::wstring& message,
                         const std::wstring& button6, const std::wstring& button1, const std::wstring& button0) {
    m_title = title;
    m_message = message;
    m_button6 = button6;
    m_button1 = button1;
    m_button0 = button0;
    if (!m_window) return 0;
    return m_window->DoModal(parent, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                             WS_EX_TOPMOST, nullptr);
}

void CWndMessageBox::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    if (!window) return;
    if (HWND h = window->GetHWND()) {
        // Show opens the box with WS_EX_TOPMOST; this call takes that state away again, and the
        // next raises the box among the ordinary windows without moving or resizing it.
        SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    if (!m_title.empty()) window->SetTitle(m_title.c_str());
    std::shared_ptr<Oru::ICtrlUnit> ctrl;
    if (!m_message.empty()) {
        window->FindCtrl(ctrl, kMessageId);
        if (ctrl) ctrl->SetText(m_message.c_str());
    }
    const std::pair<int, const std::wstring*> buttons[] = {{6, &m_button6}, {1, &m_button1}, {0, &m_button0}};
    for (const auto& [id, caption] : buttons) {
        // Cleared on each pass, so a missing button cannot be mistaken for the control found
        // before it.
        ctrl.reset();
        window->FindCtrl(ctrl, id);
        if (!ctrl) continue;
        if (!caption->empty()) {
            ctrl->SetText(caption->c_str());
            ctrl->Show(TRUE, TRUE, TRUE);
        } else {
            ctrl->Show(FALSE, TRUE, TRUE);
        }
    }
}

}  // namespace citeforge
