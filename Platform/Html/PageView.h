#pragma once
// The page view: a child window that shows one of a module's own HTML pages, with the page's
// style sheet, editable regions and element events, for hosts that edit small documents of
// their own (the note pages of the page-note library).
//
// A view is made with the page's address "res://<module file>/<id>": the module's resource
// of type HTML and that id, a UTF-8 page; or with a page file's address ("file:" URL or a
// path), the file's UTF-8 text. A page file that cannot be read shows the layer's error page
// (LoadFailed() true; its title "无法显示此页"). Pictures of the page with relative sources are the
// module's resources of that name (type "png", the name in any case: "omit.png"); "file:"
// sources are the files; nothing else is fetched. Nothing of the page runs: its script
// elements and event attributes stay inert markup. Its functions are native code of the
// module that owns the page, registered for the page's address (RegisterPageScript) and made
// when the page has loaded; hosts call them through Script().
//
// Events. Each event goes to the page's script first and then to the host (SetHost); either
// answering false cancels the default action. Types: "click", "dblclick", "contextmenu"
// (never a menu of its own), "focus"/"blur" (an element made the focus with Focus, or the
// editable element a click lands in), "keypress" (the character, Enter 13), "keyup" (after
// every key release, the focused element as source, else the body), "paste" (before the
// clipboard's text goes in: Ctrl+V or a middle click into the focused editable element),
// "change" (a drop-down list's option chosen),
// "mousewheel". F5 is swallowed.
//
// Editing: an element whose attribute contenteditable is "true" (or one inside it) takes the
// typed characters (WM_CHAR, input-method commits included) at its end, Backspace and Delete
// remove its last character, Enter ends a paragraph (its text goes into <p> elements). The
// caret is drawn at the end of the focused element's text.
//
// Text inputs (input elements of type "text", "password" or without a type; a password is
// drawn as dots and never copied out) take the focus when clicked, typed characters at the end
// of their value and Backspace off it;
// Ctrl+V and the "Paste" command append the clipboard's text to the focused input's value.
//
// Drop-down lists (select elements) are drawn closed: their chosen option (the first option
// with "selected", else the first) in a frame with an arrow. A click gives one the focus; Down
// and Up then choose the next or previous option (moving "selected") and raise "change".
//
// Selection: a double click selects the clicked element's text, Select() any element's; the
// commands "Copy" (the selected text to the clipboard), "Cut" and "Delete" (copy, then the
// selected text removed; only inside an editable element or an input) and "Paste" run by
// ExecCommand, which answers whether the command did something.
//
// Drawing: the body's boxes and text on the page's background (white without one), scrolled
// by ScrollTo; Changed() lays the page out again after the tree was changed. Headless and on
// the display alike: the window paints into its store.
//
// Scrolling: a page taller than the client area shows the window's vertical scroll bar
// (WS_VSCROLL), unless its body says scroll="no" or has its overflow hidden; the page is then
// laid out in the narrower client area. The bar's range is the page's height, its page the
// client area's height and its position ScrollY(); it follows every layout (a change, a
// resize) and every scroll (ScrollTo, the wheel, the keys, the bar itself). Its arrows and the
// wheel's notch move 40 pixels, its track a page (the client area's height less a line, at
// least seven eighths of it), its thumb to where it is dragged. Where the body may scroll and
// the focus is no text input, drop-down list or editable element, Up and Down move a line,
// Prior and Next a page, Home and End to the top and the bottom. Clicks and the other pointer
// events find the element under the pointer at the scrolled place.
//
// Everything runs on the window's thread.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Html/PageDom.h"
#include "Platform/Window/Window.h"

// The element events of a page's elements (HTMLElementEvents2), for hosts that sink them.
extern const IID DIID_HTMLElementEvents2;

namespace vemo::platform::html {

class PageView;

struct PageEvent {
    std::wstring type;
    PageNode* src = nullptr;
    POINT screen{0, 0};
    int keyCode = 0;
};

class PageEventHandler {
public:
    // False cancels the event's default action.
    virtual bool OnPageEvent(PageView& view, PageEvent& event) = 0;

protected:
    ~PageEventHandler() = default;
};

using ScriptValue = std::variant<std::monostate, int, std::wstring, PageNode*>;

// The functions of one page, made for each loaded instance of it.
class PageScript : public PageEventHandler {
public:
    virtual ~PageScript() = default;
    virtual bool Has(const std::wstring& name) const = 0;
    // The function's result (nothing for an unknown name).
    virtual ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) = 0;
};

using PageScriptMaker = std::function<std::unique_ptr<PageScript>(PageView&)>;
// The functions of the page at `url`, for every view of it made afterwards.
void RegisterPageScript(const std::wstring& url, PageScriptMaker maker);

class PageView {
public:
    virtual ~PageView() = default;
    // The view of a window made by CreatePageView (null for any other window).
    static PageView* Of(HWND window);

    virtual HWND Window() const = 0;
    virtual bool Loaded() const = 0;
    virtual const std::wstring& Url() const = 0;
    virtual const std::wstring& Title() const = 0;
    virtual PageNode* Body() = 0;
    virtual PageNode* ById(const std::wstring& id) = 0;
    // The page's functions (null when none is registered for its address).
    virtual PageScript* Script() = 0;
    // The document's script object: GetIDsOfNames gives each function of the page a dispatch
    // id (DISP_E_UNKNOWNNAME for a name the page does not have), Invoke with DISPATCH_METHOD
    // calls it with its arguments (last first, as DISPPARAMS hold them: texts as VT_BSTR,
    // numbers and truth values as integers) and answers a text as VT_BSTR, a number as VT_I4,
    // anything else VT_EMPTY. The view's own object (counts no references), valid while the
    // view lives.
    virtual IDispatch* ScriptObject() = 0;
    virtual void SetHost(PageEventHandler* host) = 0;

    // Lays the page out and repaints it after its tree was changed.
    virtual void Changed() = 0;
    // The height of the laid-out body content.
    virtual int ContentHeight() = 0;
    // The element's box as laid out (page coordinates, not scrolled).
    virtual RECT BoxOf(PageNode* node) = 0;
    virtual int ScrollY() const = 0;
    virtual void ScrollTo(int y) = 0;

    // The focused element (null: the page itself). Focusing raises "blur" on the one before
    // and "focus" on the new one.
    virtual PageNode* Focused() const = 0;
    virtual void Focus(PageNode* node) = 0;
    // Raises an event on `src` as input would (script, then host); false when cancelled.
    virtual bool Raise(PageEvent& event) = 0;
    // Inserts text at the caret of the focused editable element, or at the end of the focused
    // text input's value (line breaks left out); false when neither is focused.
    virtual bool InsertText(const std::wstring& text) = 0;
    // The clipboard's text into the focused editable element, after "paste".
    virtual bool Paste() = 0;
    // Whether the element is editable (contenteditable "true" on it or an ancestor).
    virtual bool IsEditable(const PageNode* node) const = 0;

    // Whether the page's file could not be read (the error page is shown).
    virtual bool LoadFailed() const = 0;
    virtual void Select(PageNode* node) = 0;
    virtual PageNode* Selected() const = 0;
    virtual std::wstring SelectedText() const = 0;
    virtual bool ExecCommand(const std::wstring& command) = 0;
};

// A child window showing the page; null when the page cannot be loaded (the error is set).
HWND CreatePageView(HWND parent, const std::wstring& url, const RECT& rect, UINT id);

// The bytes of the module resource a res: address names; false when there is none.
bool ReadResourcePage(const std::wstring& url, std::string* bytes);

}  // namespace vemo::platform::html
