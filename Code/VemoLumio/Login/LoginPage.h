#pragma once
// CLoginHtmlWnd: the login window's page view. It shows the program's login page (HTML
// resource 218, "res://<program>/218") in a child window: the page is parsed into the HTML
// document object (nothing of it runs, nothing it names is fetched) and each element placed
// by its style (left, top, width, height in pixels; color, background, font-size,
// text-align) becomes a control of the skin engine: text and password inputs become text
// entries (placeholder shown while empty, the password drawn as bullets), links become
// clickable texts (class "button": a filled button), other elements their ground and text.
//
// Contract, the page's model as the login dialog uses it:
// - Elements are named by their id attribute, exactly (case counts). A missing element reads
//   as the empty text, and writing or focusing it does nothing.
// - Value/SetValue: the text of an input. InnerText/SetInnerText: the shown text of any other
//   element. Focus/ActiveElement: the focused element ("" for none or one without id).
// - A click on a link, Enter on a focused link, are raised as Click(id) to the listener;
//   a right click shows no menu and raises ContextMenu (answered false: none is shown).
// - The page is complete when Navigate returns true: DocumentComplete(address) has been
//   raised to the listener once for this navigation.
// - FillSavedLogin, ShowTip, FocusNext, SelectAll, CopySelection, CutSelection, PasteText are
//   the dialog's page operations (LoginDlg.h says what each does).
// All on the thread that made the window.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Windows.h"

class CLoginHtmlWnd : public Oru::IUINotifyEventCallback {
public:
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnDocumentComplete(const std::wstring& address) = 0;
        virtual void OnPageClick(const std::wstring& id) = 0;
    };

    CLoginHtmlWnd();
    ~CLoginHtmlWnd() override;
    CLoginHtmlWnd(const CLoginHtmlWnd&) = delete;
    CLoginHtmlWnd& operator=(const CLoginHtmlWnd&) = delete;

    // The browser window as a child of `parent` over `rect` (parent's client coordinates).
    HWND Create(HWND parent, const RECT& rect, IListener* listener);
    HWND Window() const { return m_hWnd; }
    // The page's display window (the child that receives the page's input), null before the
    // first page.
    HWND DisplayWindow() const;

    void SetOwner(HWND owner) { m_owner = owner; }
    HWND Owner() const { return m_owner; }
    void SetTip(const std::wstring& text, int kind) {
        m_tipText = text;
        m_tipKind = kind;
    }
    const std::wstring& TipText() const { return m_tipText; }
    int TipKind() const { return m_tipKind; }
    bool PageReady() const { return m_pageReady; }
    void SetPageReady() { m_pageReady = true; }
    const std::wstring& ExpectedAddress() const { return m_expected; }

    // Loads the page of "res://<module>/<id>", a file: URL or a path; false (the view empty)
    // when it cannot be read or has no body.
    bool Navigate(const std::wstring& address);
    // The same from the page's text (for hosts that have the page in hand).
    bool NavigateText(const std::wstring& address, const std::string& utf8Page);

    bool HasElement(const std::wstring& id) const;
    std::wstring Value(const std::wstring& id) const;
    void SetValue(const std::wstring& id, const std::wstring& text);
    std::wstring InnerText(const std::wstring& id) const;
    void SetInnerText(const std::wstring& id, const std::wstring& text);
    std::wstring ActiveElement() const { return m_focus; }
    void Focus(const std::wstring& id);
    // The element's place in the view's client coordinates (empty when missing).
    RECT ElementRect(const std::wstring& id) const;

    // The dialog's page operations.
    void FillSavedLogin();
    void ShowTip(const std::wstring& text, int kind);
    void FocusNext();
    void SelectAll();
    void CopySelection();
    void CutSelection();
    void PasteText();

    // The skin engine's events of the page's controls.
    int OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                      LPARAM lParam) override;

private:
    struct SElement {
        std::wstring id, tag, type, cls, text, placeholder;
        std::map<std::wstring, std::wstring> style;
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        int ctrlId = 0;
        bool input = false, link = false;
    };
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Show(const std::wstring& address, const std::string& utf8Page);
    std::wstring BuildSkin() const;
    const SElement* Find(const std::wstring& id) const;
    bool FieldFocused() const;
    // The key message being translated goes to the focused field (its own editing command).
    void RelayKeyToField(WPARAM key);
    void DropPage();

    HWND m_hWnd = nullptr;
    HWND m_owner = nullptr;
    IListener* m_listener = nullptr;
    std::wstring m_tipText;
    int m_tipKind = 0;
    bool m_pageReady = false;
    std::wstring m_expected;
    std::wstring m_focus;
    std::vector<SElement> m_elements;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<Oru::IUIWindow> m_page;
    static int s_pages;
};
