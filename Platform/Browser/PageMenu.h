#pragma once
// Page context-menu add-ons of the browser views, engine-neutral.
//
// Contract:
// - Entries are registered per user under the key
//   HKEY_CURRENT_USER\Software\Ostar\Vemo Lumio\BrowserMenuExt\<label>, values ProgID (REG_SZ,
//   the class to create), Method (REG_SZ, the
//   dispatch name to call) and Contexts (REG_DWORD: kMenuContextPage shows the entry on a
//   page, kMenuContextSelection over a selection). MenuExtensions lists them in the
//   registry's order; an entry without ProgID or Method is left out.
// - When a view's handler lets it show a context menu (Handler::OnContextMenu false), the
//   menu lists the entries of the context (a selection, else the page); choosing one runs it
//   as RunMenuExtension does.
// - RunMenuExtension, on the view's UI thread: the view's child window takes the keyboard
//   focus, the class is created by its ProgID (CoCreateInstance, in-process), the method
//   found by its name (GetIDsOfNames) and called by IDispatch::Invoke with one argument, the
//   page's document object (VT_DISPATCH); the method's HRESULT is returned (or the failure
//   of a step before it). The object is released before it returns.
// - The document object (DocumentObject) offers IHTMLDocument2's queryCommandEnabled ("Copy":
//   true while the page has a selection; other commands false), get_URL (the main frame's
//   URL) and get_title; its other members answer E_NOTIMPL. It holds the view weakly: once
//   the view has gone, its reads fail with E_FAIL.
// - The view's child window answers WM_COMMAND with kCopyCommand in the low word (from a menu
//   or an accelerator) by copying the selection to the clipboard: "HTML Format" (the CF_HTML
//   layout of controls::ClipboardHtmlOf, with the main frame's URL as SourceURL) and CF_UNICODETEXT,
//   replacing the clipboard's contents. Without a selection nothing changes.

#include <string>
#include <vector>

#include "Platform/Browser/Browser.h"
#include "Platform/Com/Dispatch.h"

namespace vemo::platform::browser {

constexpr DWORD kMenuContextPage = 0x1;
constexpr DWORD kMenuContextSelection = 0x10;
constexpr WORD kCopyCommand = 15;

struct MenuExtension {
    std::wstring label;
    std::wstring progId;
    std::wstring method;
    DWORD contexts = 0;
};

// The registered entries (HKEY_CURRENT_USER, read each call).
std::vector<MenuExtension> MenuExtensions();
// The entries shown for a context (kMenuContextSelection or kMenuContextPage).
std::vector<MenuExtension> MenuExtensionsFor(DWORD context);

// The page's document object (a new reference the caller releases); null for a closed view.
IDispatch* DocumentObject(View& view);

HRESULT RunMenuExtension(View& view, const MenuExtension& entry);

}  // namespace vemo::platform::browser
