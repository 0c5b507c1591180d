#pragma once
// The WebBrowser control of the layer, class CLSID_WebBrowser (ProgID "Shell.Explorer"), for
// hosts of class "AtlAxWin140": it shows saved web pages, and nothing of a page ever runs.
//
// Navigate2 takes an address: "about:blank" (also for an empty one), a local file (a path or
// a file: URL), or another URL, which is not fetched (its page is empty). The file's page is
// parsed into the HTML document object (Html/HtmlDocument.h) and the window shows its text:
// the title, then the body's text wrapped to the window, on white. A picture file (by its
// extension: jpg, jpeg, png, bmp, gif or ico) is its own page instead: drawn at its size at
// the page's top left, the document empty; one that cannot be decoded leaves the page blank.
// Scripts, plug-ins, frames
// and pop-up windows do not exist here: a page that asks for them gets none. The page is
// complete when Navigate2 returns: DocumentComplete (259) has been raised to the browser's
// event sinks (DWebBrowserEvents2) with the browser and the address, and ReadyState is
// READYSTATE_COMPLETE. A right click in the page raises oncontextmenu (1023) to the document's
// event sinks (HTMLDocumentEvents2); the browser has no context menu of its own. Silent is
// kept: there are no script errors to show.

#include <string>

#include "Platform/Com/Dispatch.h"

class CHtmlDocument;

extern const CLSID CLSID_WebBrowser;
extern const IID IID_IWebBrowser2;
extern const IID DIID_DWebBrowserEvents2;
extern const IID IID_IHTMLDocument2;
extern const IID DIID_HTMLDocumentEvents2;

#define DISPID_DOCUMENTCOMPLETE 259
#define DISPID_HTMLDOCUMENTEVENTS2_ONCONTEXTMENU 1023

typedef enum tagREADYSTATE {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
} READYSTATE;

struct IHTMLDocument2 : IDispatch {
    virtual HRESULT get_URL(BSTR* p) = 0;
    virtual HRESULT get_title(BSTR* p) = 0;
    // The parsed page (the layer's own access, valid while the document is held).
    virtual const CHtmlDocument* Page() const = 0;
    // "On" or "Off" (any case; anything else is refused with E_INVALIDARG). The document keeps
    // the mode; it has no editing of its own, so commands still fail in it.
    virtual HRESULT put_designMode(BSTR mode) = 0;
    virtual HRESULT get_designMode(BSTR* mode) = 0;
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
};

namespace vemo::platform::html {

// Registers the class and its ProgID in the process (done when the library loads). True.
bool RegisterWebBrowser();

}  // namespace vemo::platform::html
