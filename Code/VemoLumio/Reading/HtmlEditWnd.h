#pragma once
// CHtmlEditWnd: the child window in which a note is shown (and edited) as HTML, over the
// WebBrowser control of the platform (a superclass of "AtlAxWin140" created with the text
// "Shell.Explorer"). It loads one HTML file, switches loaded documents to design mode when
// editing is wanted, and reads the body back as HTML (with the first-paragraph fix) and as
// text; the last body is kept when the window is destroyed.
//
// Contract:
//   - Every document that completes is connected (its clicks reach OnDocClick) and prepared
//     (design mode when asked), and m_bDocReady goes back to 0 at each Navigate until the new
//     document completes; a completion with the print flag opens the print preview instead
//     and leaves the flag unset.
//   - An empty body reads back as empty (the caller's text is replaced), and GetBodyHtml /
//     GetBodyText answer true when the read succeeded.
//   - Editing commands, command states, selections and InsertHtml are the browser's: on the
//     displayed screen its web view carries them out, headless the layer's editing of the
//     document (the same markup for the same commands).
//   - Nothing of a note runs: the platform's browser runs no page scripts (off from the start)
//     and opens no windows. A link clicked in a document not being edited goes to the shell
//     only when it is an http, https or mailto address, opened as a document (OpenLink).
//   - Everything runs on the window's thread.

#include <string>

#include "Platform/Com/ComPtr.h"
#include "Platform/Html/BrowserHostConnection.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

class CHtmlEditWnd : public CWindowImpl<CHtmlEditWnd>, public vemo::platform::html::BrowserHostConnection<CHtmlEditWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"VemoHtmlEditWnd", L"AtlAxWin140")

    BEGIN_MSG_MAP(CHtmlEditWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CHtmlEditWnd();
    ~CHtmlEditWnd() override;
    CHtmlEditWnd(const CHtmlEditWnd&) = delete;
    CHtmlEditWnd& operator=(const CHtmlEditWnd&) = delete;

    // The window as a child of `parent` over `rect`, hosting "Shell.Explorer".
    HWND CreateIn(HWND parent, const RECT& rect);

    bool SetEditMode(bool on);
    bool Navigate(const std::wstring& url, bool printWhenLoaded);
    // The current document with a reference taken (Release it), or null.
    IHTMLDocument2* GetDocument();
    bool ExecCommand(const std::wstring& command);
    bool ExecCommandValue(const std::wstring& command, bool showUI, const VARIANT& value);
    bool QueryCommandState(const std::wstring& command);
    bool QueryCommandEnabled(const std::wstring& command);
    // The command's value as text; false when the document gives none.
    bool QueryCommandValue(const std::wstring& command, std::wstring& value);
    bool InsertHtml(const std::wstring& html);
    // The selection's range of the live document with a reference taken (Release it), or null.
    IHTMLTxtRange* SelectionRange();
    std::wstring GetSelectedText();
    std::wstring GetSelectedLinkHref();
    bool GetBodyHtml(std::wstring& out);
    bool GetBodyText(std::wstring& out);
    HWND FocusDocument();
    // A link clicked in the document: opened by the shell as a document when the editor is
    // read-only and the link is http, https or mailto; true when it was handed on.
    bool OpenLink(const std::wstring& href);

    int m_bEditMode = 0;
    int m_bPrintOnLoad = 0;
    std::wstring m_strHtmlCache;
    std::wstring m_strTextCache;
    int m_bDocReady = 0;

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    // Browser event DocumentComplete (of any frame: the document is connected when it is new).
    void OnDocumentComplete(IDispatch* frame);
    // A click in the document on a link to `href`.
    void OnDocClick(const std::wstring& href);

private:
    // The body's markup and text from the live document; false without one.
    bool ReadBody(std::wstring* html, std::wstring* text);
    bool CommandAnswer(const std::wstring& command, int kind, bool showUI, const VARIANT* value);

    bool m_destroyed = false;
};
