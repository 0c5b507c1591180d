#pragma once
// The editing commands of a document being edited (design mode) without a web view: the
// execCommand family acting on a live document tree (Html/PageDom.h) at its selection, with
// an undo history of its own. The web view's engine is the model: for the same document, the
// same selection and the same commands the tree holds the markup the web view's document
// holds.
//
// The selection is a range of the document: two points, each a node and an offset (the
// characters before it in a text node, the children before it in an element), the start not
// after the end; a caret when both are the same. Whoever moves the caret (a click, the keys, a
// find) hands its range to Select; every command leaves the range over what it acted on
// (after what it inserted, for an insertion).
//
// Commands, by name in any letter case, the value a text (a number as its digits):
//   - Bold, Italic, Underline, StrikeThrough: toggled over the selection (<b>, <i>, <u>,
//     <strike>; set when any selected text lacks it, else removed, the elements around the
//     rest split off);
//   - FontName (face), FontSize (1 to 7, 3 the default: the size is removed), ForeColor
//     (a colour; black, the text's own, removes the colour) as <font> attributes, BackColor as a
//     <span> (or the <font>'s) background-color; an existing <font> or <span> that holds exactly
//     the selection takes the attribute;
//   - JustifyLeft, JustifyCenter, JustifyRight, JustifyFull: each selected paragraph's
//     text-align (a paragraph of text directly in the body becomes a <div>);
//   - InsertOrderedList, InsertUnorderedList: each selected paragraph becomes an item of a list
//     of that kind (a list of the other kind changes kind; an item of that kind stops being one);
//   - Indent, Outdent: a paragraph into (out of) a <blockquote> margin, an item into (out of) a
//     list within its list;
//   - InsertImage (the value its src), InsertHorizontalRule, CreateLink (the value the address;
//     a caret inserts the address as its text), Unlink, InsertHTML: replace the selection, or go
//     in at the caret (a rule splits its paragraph);
//   - Delete (the selection, or the character after the caret), Cut, Copy, Paste (the
//     platform clipboard: its "HTML Format" body or its text), SelectAll, Undo, Redo.
// Inline styles at a caret change nothing (there is no typing here to take them). A command
// that changes the document is one step of the history; Undo and Redo bring back the
// document and the selection of before and after it.
//
// Not thread-safe: one thread (the document's) uses the object and the tree it edits.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Html/PageDom.h"

namespace vemo::platform::html {

struct EditPoint {
    PageNode* node = nullptr;
    size_t offset = 0;
};

struct EditRange {
    EditPoint start, end;
    bool Collapsed() const { return start.node == end.node && start.offset == end.offset; }
};

class EditingCommands {
public:
    // Edits the children of `body` (an element that outlives this object).
    explicit EditingCommands(PageNode& body);
    ~EditingCommands();
    EditingCommands(const EditingCommands&) = delete;
    EditingCommands& operator=(const EditingCommands&) = delete;

    PageNode& Body() const { return *m_body; }
    const EditRange& Selection() const { return m_selection; }
    // The range as the selection; points outside the body or past their node's end are
    // clamped (a point of another tree puts the caret at the end).
    void Select(const EditRange& range);
    // The caret after the body's last child.
    void CaretAtEnd();
    // Selects the first occurrence of the text in the body's text (text nodes in document
    // order, joined); false (the selection kept) when there is none.
    bool FindText(const std::wstring& text);
    void Collapse(bool toStart);

    // Whether the command is one of the list above.
    static bool Known(const std::wstring& command);
    // Runs the command; false when it is unknown or cannot run now (Undo without history,
    // an empty picture address...).
    bool Exec(const std::wstring& command, const std::wstring& value);
    bool Enabled(const std::wstring& command) const;
    bool State(const std::wstring& command) const;
    // FontName, FontSize, ForeColor, BackColor at the selection's start; false without one.
    bool Value(const std::wstring& command, std::wstring* value) const;
    // Replaces the selection with the markup (a history step); false for nothing to insert.
    bool InsertHtml(const std::wstring& html);
    // A change of the body made outside the commands (typing, deleting and pasting at the
    // caret): BeginChange before it, while the selection is still where it starts, and
    // EndChange after it; a step of the history when the body changed. `goesOn`: the change
    // goes on a run of typing that the last change began, with no command since, and adds
    // to that step.
    void BeginChange(bool goesOn);
    void EndChange();
    std::wstring SelectedText() const;
    std::wstring SelectedHtml() const;

private:
    struct Impl;
    PageNode* m_body;
    EditRange m_selection;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vemo::platform::html
