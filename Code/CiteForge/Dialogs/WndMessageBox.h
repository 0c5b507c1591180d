#pragma once
// CWndMessageBox: the library's message box in the skin's look (skin window 900117): a title,
// a message (control 900700) and up to three buttons with the caller's captions, run modally
// over a parent; the result is the id of the button that ended it (6, 1 or 0), 0 when it was
// closed (Esc, the close box), -1 when the window cannot be made, 0 without a skin window.
// A button with an empty caption is hidden; an empty title keeps the skin's. The object can
// be shown again; each Show replaces all five texts.

#include <memory>
#include <string>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/PaneWorks/UIFactory.h"

namespace citeforge {

class CITEFORGE_DIALOG_API CWndMessageBox : public Oru::IUINotifyEventCallback {
public:
    enum { kWindowId = 900117, kMessageId = 900700 };

    CWndMessageBox();
    int Show(HWND parent, const std::wstring& title, const std::wstring& message, const std::wstring& button6,
             const std::wstring& button1, const std::wstring& button0);
    // The skin window (empty when the skin has none).
    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }

    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;

private:
    std::shared_ptr<Oru::IUIWindow> m_window;
    std::wstring m_title, m_message, m_button6, m_button1, m_button0;
};

}  // namespace citeforge
