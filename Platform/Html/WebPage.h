#pragma once
// Inside the HTML facility: the display's web view behind one WebBrowser control (Gtk/, when
// WebKitGTK is built). Not a public header.
//
// The view is embedded at the control window's rectangle and follows it. Its settings hold
// from the start: the page's scripts never run (script elements, event attributes and
// javascript: links are dropped as the page is parsed), the page opens no windows and never
// navigates itself: only Load navigates, and a link the user clicks is handed to the listener
// instead of being followed. The facility's own scripts (Evaluate) run in a script world of
// their own beside the page. Every call blocks until the view has answered (the display's
// events are served meanwhile) or a few seconds passed; everything runs on the window's thread.

#include <memory>
#include <string>

#include "Platform/Window/Window.h"

namespace vemo::platform::html::detail {

class WebPage {
public:
    class Listener {
    public:
        virtual void LinkClicked(const std::wstring& href) = 0;
        // A right click: the view shows no menu of its own.
        virtual void ContextMenu() = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~WebPage() = default;
    // Loads a local file (empty: an empty page) until it is shown; false when the view failed
    // (it cannot start, or the file did not load).
    virtual bool Load(const std::wstring& path) = 0;
    virtual void SetEditable(bool on) = 0;
    virtual bool Editable() = 0;
    // The value of an expression of the facility's own script (a text, a number or a truth
    // value, as text: "true"/"false"); false when it failed or gave null or undefined.
    virtual bool Evaluate(const std::wstring& script, std::wstring* value) = 0;
    virtual void Focus() = 0;
    // Keys the window's program may take first (Ctrl with a letter or digit, Delete) reach the
    // view's window as the window layer's keys, where the message loop's filters see them
    // before they are dispatched; the window hands back each one that comes to it unhandled
    // (its WM_KEYDOWN), and the view then takes it as it would have taken it at once.
    virtual void PassKey(UINT vk) = 0;
    // The view's print dialog (with its preview); false when it cannot be shown.
    virtual bool PrintPreview() = 0;
};

// The web view of the control window `view` on the displayed screen; null when the display is
// headless or the web view is not built.
std::unique_ptr<WebPage> MakeWebPage(HWND view, WebPage::Listener* listener);

}  // namespace vemo::platform::html::detail
