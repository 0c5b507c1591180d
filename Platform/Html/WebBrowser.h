#pragma once
// The WebBrowser control of the layer, class CLSID_WebBrowser (ProgID "Shell.Explorer"), for
// hosts of class "AtlAxWin140": it shows saved web pages, and nothing of a page ever runs.
//
// Navigate2 takes an address: "about:blank" (also for an empty one), a local file (a path or
// a file: URL), or another URL, which is not fetched (its page is empty). The file's page is
// parsed into the HTML document object (Html/HtmlDocument.h). A picture file (by its
// extension: jpg, jpeg, png, bmp, gif or ico) is its own page instead, the document empty.
// An http or https address is fetched with the layer's HTTP client: the document alone, none of
// what it names (no sub-resources), with time-outs (10 s to connect, 10 s without data) and at
// most 4 MB; an answer other than 200, a failure or a time-out gives an empty page. Its text is
// the page as for a local file (decoded by its charset).
// A local page is complete when Navigate2 returns: DocumentComplete (259) has been raised to
// the browser's event sinks (DWebBrowserEvents2) with the browser and the address, and
// ReadyState is READYSTATE_COMPLETE. A web page of a hosted control is fetched on a thread of
// its own: Navigate2 returns at once (READYSTATE_LOADING) and DocumentComplete follows on the
// control window's thread once the answer (or the time-out) came; a later Navigate2 supersedes
// a fetch still running. Without a control window the fetch is made before Navigate2 returns.
// Silent is kept: there are no script errors to show.
//
// Two ways of showing the page, chosen when the control's window is made:
//   - on the displayed screen (the GTK display) with WebKitGTK built: the display's web view,
//     embedded at the control window's rectangle. The page's scripts never run: its script
//     elements, event attributes and javascript: links are dropped as it is parsed. The page
//     never navigates itself and opens no window: a link clicked in it raises onclick (-600)
//     to the document's event sinks with the link's address (a BSTR, the one argument) and
//     goes nowhere. Design mode is the view's editing mode; the execCommand family, the
//     selection, pasteHTML and the body's markup and text are the view's own. ExecWB's print
//     preview is the view's print dialog. When the view cannot start or load, the page falls
//     back to the stand-in below.
//   - everywhere else, the stand-in: the window shows the page's text (the title, then the
//     body's text wrapped to the window, on white; a picture at its size at the top left).
//     In design mode the execCommand family, pasteHTML and the selection are those of the
//     layer's editing (Html/EditingCommands.h) over the body, which then holds the markup the
//     web view would hold for the same commands; its caret is after the body's last child
//     until a range is selected (findText and select), and again whenever the body's markup
//     is replaced. Outside design mode every command answers VARIANT_FALSE and pasteHTML
//     fails. Links are not clickable.
// In both, a right click in the page raises oncontextmenu (1023) to the document's event
// sinks and shows no menu of its own.
//
// Elements (IHTMLDocument3's getElementById and getElementsByTagName, the body) are those of
// the page as parsed; an element's style display "none" takes it and what lies in it out of
// the drawn page (the web view's element too), any other value shows it again. put_title
// replaces the document's title (the web view's too).

#include <string>

#include "Platform/Com/Dispatch.h"

class CHtmlDocument;

extern const CLSID CLSID_WebBrowser;
extern const IID IID_IWebBrowser2;
extern const IID DIID_DWebBrowserEvents2;
extern const IID IID_IHTMLDocument2;
extern const IID DIID_HTMLDocumentEvents2;

extern const IID IID_IHTMLDocument3;
extern const IID IID_IHTMLElement;
extern const IID IID_IHTMLStyle;
extern const IID IID_IHTMLSelectionObject;
extern const IID IID_IHTMLTxtRange;

#define DISPID_NEWWINDOW2 251
#define DISPID_DOCUMENTCOMPLETE 259
#define DISPID_HTMLDOCUMENTEVENTS2_ONCLICK (-600)
#define DISPID_HTMLDOCUMENTEVENTS2_ONCONTEXTMENU 1023

typedef enum OLECMDID { OLECMDID_PRINT = 6, OLECMDID_PRINTPREVIEW = 7 } OLECMDID;
typedef enum OLECMDEXECOPT {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
    OLECMDEXECOPT_SHOWHELP = 3,
} OLECMDEXECOPT;
#define OLECMDERR_E_NOTSUPPORTED ((HRESULT)0x80040100L)

typedef enum tagREADYSTATE {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
} READYSTATE;

// The inline style of an element: its word wrapping ("normal" or "break-word") and its
// display ("" until set; "none" hides the element).
struct IHTMLStyle : IDispatch {
    virtual HRESULT put_wordWrap(BSTR v) = 0;
    virtual HRESULT get_wordWrap(BSTR* p) = 0;
    virtual HRESULT put_display(BSTR v) = 0;
    virtual HRESULT get_display(BSTR* p) = 0;
};

// An element of a page (the browser's body, or an item of an element collection of
// Html/HtmlElements.h): its tag name in upper case, its markup, text, style and attributes.
struct IHTMLElement : IDispatch {
    virtual HRESULT get_tagName(BSTR* p) = 0;
    virtual HRESULT get_innerHTML(BSTR* p) = 0;
    virtual HRESULT get_innerText(BSTR* p) = 0;
    // Replaces the element's content by the markup (the body's; other elements' only in the
    // web view, else E_NOTIMPL).
    virtual HRESULT put_innerHTML(BSTR v) = 0;
    virtual HRESULT get_style(IHTMLStyle** p) = 0;
    virtual HRESULT get_id(BSTR* p) = 0;
    virtual HRESULT get_className(BSTR* p) = 0;
    // The attribute's text (VT_BSTR), VT_NULL when the element has none.
    virtual HRESULT getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) = 0;
};

struct IHTMLElementCollection;  // Html/HtmlElements.h

struct IHTMLDocument3 : IDispatch {
    // The first element with that id; S_OK with null when there is none.
    virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
    // Every element of that tag (any case; "*" every element), in document order, as a
    // collection whose items take a position.
    virtual HRESULT getElementsByTagName(BSTR tag, IHTMLElementCollection** collection) = 0;
};

// A range over the selection. It reads the selection as it is when asked (not as it was when
// the range was made).
struct IHTMLTxtRange : IDispatch {
    virtual HRESULT get_htmlText(BSTR* p) = 0;
    virtual HRESULT get_text(BSTR* p) = 0;
    // Replaces the selection by the markup (inserted at the caret when it is collapsed).
    virtual HRESULT pasteHTML(BSTR html) = 0;
    // Finds the first occurrence of the text in the body's text (its text nodes joined; count
    // and flags are not used): *success tells whether there is one. select() then makes it
    // the selection (after collapse, only its start or end); E_FAIL when nothing was found.
    virtual HRESULT findText(BSTR text, LONG count, LONG flags, VARIANT_BOOL* success) = 0;
    virtual HRESULT collapse(VARIANT_BOOL start) = 0;
    virtual HRESULT select() = 0;
};

struct IHTMLSelectionObject : IDispatch {
    // An IHTMLTxtRange (the web view has no control ranges: a selected picture is part of a
    // text range, and pasting over it replaces it).
    virtual HRESULT createRange(IDispatch** range) = 0;
    // "None" (nothing or a caret) or "Text".
    virtual HRESULT get_type(BSTR* p) = 0;
};

struct IHTMLDocument2 : IDispatch {
    virtual HRESULT get_URL(BSTR* p) = 0;
    virtual HRESULT get_title(BSTR* p) = 0;
    virtual HRESULT put_title(BSTR v) = 0;
    // The parsed page (the layer's own access, valid while the document is held).
    virtual const CHtmlDocument* Page() const = 0;
    // "On" or "Off" (any case; anything else is refused with E_INVALIDARG).
    virtual HRESULT put_designMode(BSTR mode) = 0;
    virtual HRESULT get_designMode(BSTR* mode) = 0;
    // The editing commands by their names ("Bold", "FontName", "InsertImage"...): S_OK with
    // the answer in *pfRet. The value is a text or a number (a number for "ForeColor" and
    // "BackColor" is a COLORREF).
    virtual HRESULT execCommand(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) = 0;
    virtual HRESULT queryCommandState(BSTR cmdID, VARIANT_BOOL* pfRet) = 0;
    virtual HRESULT queryCommandEnabled(BSTR cmdID, VARIANT_BOOL* pfRet) = 0;
    // The command's value as a text (a font name, a font size "1" to "7"...): S_OK with the
    // value, E_FAIL where there is none (the stand-in).
    virtual HRESULT queryCommandValue(BSTR cmdID, VARIANT* pcmdValue) = 0;
    virtual HRESULT get_selection(IHTMLSelectionObject** p) = 0;
    // The body element; S_OK with null when the page has none.
    virtual HRESULT get_body(IHTMLElement** p) = 0;
    // The keyboard focus into the page (IHTMLDocument4's focus).
    virtual HRESULT focus() = 0;
};

struct IWebBrowser2 : IDispatch {
    virtual HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                              VARIANT* Headers) = 0;
    virtual HRESULT put_Silent(VARIANT_BOOL bSilent) = 0;
    virtual HRESULT get_Silent(VARIANT_BOOL* pbSilent) = 0;
    virtual HRESULT get_ReadyState(READYSTATE* plReadyState) = 0;
    // The top-level document (an IHTMLDocument2), null before the first navigation.
    virtual HRESULT get_Document(IDispatch** ppDisp) = 0;
    virtual HRESULT get_LocationURL(BSTR* LocationURL) = 0;
    // OLECMDID_PRINTPREVIEW opens the print preview of the page where there is one (the web
    // view's print dialog); anything else, and the stand-in, OLECMDERR_E_NOTSUPPORTED.
    virtual HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) = 0;
};

namespace vemo::platform::html {

// Registers the class and its ProgID in the process (done when the library loads). True.
bool RegisterWebBrowser();
// Whether the browser shows its page in the display's web view (false for the stand-in).
bool ShowsWebView(IWebBrowser2* browser);

}  // namespace vemo::platform::html
