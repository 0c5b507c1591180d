#pragma once
// Inside the HTML facility: the caret, the selection and the undo history of a page view's
// focused editable region (an editable element or a text input), and what typed text, the
// editing keys, the pointer and the clipboard do to them (Html/PageView.h). Not a public
// header.
//
// Positions are those of the region's flat text (PageEditing.h); the caret stands at the
// caret stops of the text layout (never inside a character made of several code points) and
// moves by them, by words with Ctrl (a run of CJK characters is one word), by lines, and to
// a line's or the region's ends. The selection runs from the anchor to the caret.
//
// Undo keeps the region's content before each step, at most 100 steps a region (and 16 M
// characters of content, the latest step kept whatever its size): typed
// characters in a row are one step, as are deletions by Backspace or Delete in a row; a caret
// moved by the keys or the pointer ends a run; a paste, a cut, Enter or typing over a
// selection is a step of its own. A region changed by anything else (its page's code, its
// host) starts its history afresh.
//
// Clipboard: the selected text as CF_UNICODETEXT ("\r\n" line breaks), and from an editable
// element also as "HTML Format" (the selected markup); a paste into an editable element takes
// the clipboard's HTML when it holds some within the parser's bounds (CHtmlDocument::Bounds),
// else its text; a text input takes text without its line breaks. A password input is never copied or cut out.

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/PageDom.h"

namespace vemo::platform::html::detail {

class PageLayout;

class PageEditorHost {
public:
    // Raises the event on the focused element (the page's code, then the host); false when
    // it was cancelled.
    virtual bool RaiseEditEvent(const std::wstring& type, int key) = 0;
    // The page as laid out now.
    virtual PageLayout& CurrentLayout() = 0;
    // The region's content changed (the page is laid out again), or only the caret or the
    // selection moved (drawn again).
    virtual void ContentChanged() = 0;
    virtual void SelectionMoved() = 0;
    // An edit of the region is about to change it; `goesOn`: it goes on the run of typing or
    // deleting of the edit before (the same undo step).
    virtual void BeforeEdit(bool goesOn) { (void)goesOn; }
    // Scrolls the page so that the box (page coordinates) is in view.
    virtual void ScrollIntoView(const RECT& box) = 0;
    virtual HWND EditWindow() const = 0;

protected:
    ~PageEditorHost() = default;
};

class PageEditor {
public:
    explicit PageEditor(PageEditorHost& host) : m_host(host) {}

    // The focused region (null: none); the caret goes to its end.
    void SetRegion(PageNode* region, bool input);
    PageNode* Region() const { return m_region; }
    bool IsPassword() const;
    // The region left the page: forgotten with its history.
    void Forget();

    size_t Caret() const { return m_caret; }
    size_t Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    void Select(size_t anchor, size_t caret);
    void SelectAll();
    std::wstring SelectedText() const;

    // The pointer: a press places the caret (extend: moves only the caret), a drag extends
    // the selection from there ("selectstart" raised as it starts), a double click selects
    // the word under the pointer.
    void Press(POINT page, bool extend);
    void DragTo(POINT page);
    void Release() { m_dragging = false; }
    bool Dragging() const { return m_dragging; }
    void SelectWordAt(POINT page);

    // An editing key (after its key-down); false when the key is none of the editor's.
    bool Key(int vk, bool ctrl, bool shift);
    // Text typed or committed by the input method, over the selection.
    void Type(const std::wstring& text);
    // Enter in an editable element: a new paragraph.
    void NewParagraph();
    bool Copy();
    bool Cut();
    bool Paste();
    // The selected markup (an editable element's; an input has none).
    std::wstring SelectedHtml() const;

    // Text dragged and dropped. Whether a page point lies on the selected text (never a
    // password's, which is not dragged).
    bool OnSelection(POINT page);
    // The position nearest to a page point in `region` (this editor's or another region of
    // the page), npos where it has no line; and the caret box there.
    size_t PositionIn(PageNode& region, bool input, POINT page);
    RECT CaretBoxIn(PageNode& region, bool input, size_t at);
    // A drop at a position of the region: the markup (an editable element's, when given) or
    // else the text goes in as one step of its own and is selected. `moveSelection`: the
    // dragged text is this region's selection, which goes from where it was in the same step;
    // a drop on the selection itself changes nothing (false).
    bool Drop(size_t at, const std::wstring& text, const std::wstring* html, bool moveSelection);
    // Deletes [from, to) of a region of the page as a step of that region's history (the
    // dragged text moved out of it), the editor staying with its own region; false when
    // nothing was deleted. While it runs Borrowed() is true.
    bool DeleteIn(PageNode& region, bool input, size_t from, size_t to);
    bool Borrowed() const { return m_borrowed; }
    bool DeleteSelection();
    bool Undo();
    bool Redo();

    // Where to draw: the caret (page coordinates), and the selected part of each text item
    // of the layout by its index.
    RECT CaretBox();
    std::unordered_map<size_t, RECT> SelectedParts();
    // How far an input's text is moved left to keep the caret in sight (0 for other regions),
    // as the last CaretBox left it.
    int InputScroll() const { return m_input ? m_inputScroll : 0; }

private:
    struct Snapshot {
        std::wstring content;
        size_t anchor, caret;
    };
    struct History {
        std::vector<Snapshot> undo, redo;
        std::wstring after;  // the content after the last step
        int run = 0;
        size_t runEnd = 0;
    };
    enum Run { kNoRun, kTyping, kDeleting, kStep };
    std::wstring Content() const;
    void Restore(const Snapshot& s);
    // Undo (back) or redo: the region as it was before or after the step.
    bool Travel(bool back);
    History& HistoryOf();
    void Begin(Run run);
    void End();
    void Moved(bool keepGoal = false);
    size_t Clamp(size_t at) const;
    size_t SelMin() const { return std::min(m_anchor, m_caret); }
    size_t SelMax() const { return std::max(m_anchor, m_caret); }
    size_t Step(size_t at, int direction, bool word) const;
    size_t Snap(size_t at) const;
    std::pair<size_t, size_t> WordAround(size_t at) const;

    PageEditorHost& m_host;
    PageNode* m_region = nullptr;
    bool m_input = false;
    size_t m_caret = 0, m_anchor = 0;
    int m_goalX = -1;  // where Up and Down aim, kept while they repeat
    int m_inputScroll = 0;
    bool m_dragging = false, m_selectStarted = false;
    bool m_borrowed = false;
    std::unordered_map<const PageNode*, History> m_histories;
};

}  // namespace vemo::platform::html::detail
