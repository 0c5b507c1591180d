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
// editable element a click lands in), "keypress" (before a typed character goes in: the
// character, Enter 13), "keyup" (after every key release, the focused element as source, else
// the body), "paste" (before the clipboard goes in: Ctrl+V, the "Paste" command or a middle
// click into the focused region), "cut" (before the selected text goes: Ctrl+X or "Cut"),
// "selectstart" (a drag or a double click starting a selection in the focused region),
// "change" (a drop-down list's option chosen; a text input whose value changed, as it loses
// the focus), "mousewheel". F5 is swallowed.
//
// Editing: the focused region (an element whose attribute contenteditable is "true", with
// what is inside it, or a text input) is edited by one model headless and on the display
// (Html/PageEditor.h): a click puts the caret at the nearest boundary between characters (a
// character with its combining marks is one), a drag or Shift with the caret keys selects, a
// double click selects a word (a run of CJK characters is one); Left, Right (Ctrl: by words),
// Up, Down, Home and End (Ctrl: the region's ends) move the caret; typed characters and
// input-method commits go in at the caret over the selection; Backspace and Delete delete the
// selection or the character before or after the caret; Enter splits the paragraph (text that
// is no paragraph yet becomes <p> elements); Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V use
// the clipboard (text, and HTML in an editable element), Ctrl+Z and Ctrl+Y undo and redo
// typing runs and steps. The selection is drawn light blue (grey while the view has no focus);
// the caret is the window layer's caret, blinking on its timer, while nothing is selected.
//
// Dragging text: a press on the selected text (never a password's) and a move drag it, as
// text and, from an editable element, as markup (an OLE drag, Controls/DragDrop.h: into this
// page, another page or another program's window); a release without a move puts the caret
// there. The view's window takes text dragged over its editable regions and text inputs
// (a black caret shows where it goes in) and hands other drags (files) to the drop target of
// the nearest window around it. A drop moves the text (Ctrl: copies it; from another program
// what it allows); moved within its own region it is one undo step, and the text dropped is
// selected. Events: "dragstart" on the region the drag leaves (cancelled: no drag),
// "dragenter" and "dragleave" as the drag enters and leaves a region, "drop" on the region
// before the text goes in (cancelled: nothing goes in), "dragend" on the region the drag left
// when it ended.
//
// Text inputs (input elements of type "text", "password" or without a type) take the focus
// when clicked; a password is drawn as dots, selected whole and never copied or cut out.
//
// Drop-down lists (select elements) are drawn closed: their chosen option (the first option
// with "selected", else the first) in a frame with an arrow. A click gives one the focus; Down
// and Up then choose the next or previous option (moving "selected") and raise "change".
//
// Selection: outside the focused region a double click selects the clicked element's text,
// Select() any element's. ExecCommand runs "Copy", "Cut", "Delete" (on the text selected in
// the focused region, else on the selected element: copy, then its text removed, only inside
// an editable element or an input), "Paste", "SelectAll", "Undo", "Redo" and "Unselect", and
// answers whether the command did something.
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
    // Inserts text at the caret of the focused editable element or text input (over its
    // selection; an input leaves line breaks out); false when neither is focused.
    virtual bool InsertText(const std::wstring& text) = 0;
    // The clipboard's content at the caret of the focused region, after "paste".
    virtual bool Paste() = 0;
    // Whether the element is editable (contenteditable "true" on it or an ancestor).
    virtual bool IsEditable(const PageNode* node) const = 0;

    // Whether the page's file could not be read (the error page is shown).
    virtual bool LoadFailed() const = 0;
    virtual void Select(PageNode* node) = 0;
    virtual PageNode* Selected() const = 0;
    // The text selected in the focused region (never a password's), else the selected
    // element's.
    virtual std::wstring SelectedText() const = 0;
    virtual bool ExecCommand(const std::wstring& command) = 0;
};

// A child window showing the page; null when the page cannot be loaded (the error is set).
HWND CreatePageView(HWND parent, const std::wstring& url, const RECT& rect, UINT id);

// The bytes of the module resource a res: address names; false when there is none.
bool ReadResourcePage(const std::wstring& url, std::string* bytes);

}  // namespace vemo::platform::html
