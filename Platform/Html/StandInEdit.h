#pragma once
// Inside the HTML facility: the WebBrowser stand-in's editing of a document in design mode
// (Html/WebBrowser.h, headless or where the web view cannot start). The body is laid out and
// drawn as the page view draws its pages (Html/PageLayout.h); a click places the caret at the
// nearest boundary between characters, a drag or Shift with the caret keys selects, a double
// click selects a word, and typing, input-method commits, Backspace, Delete, Enter and the
// clipboard keys edit there, by the page view's model (Html/PageEditor.h). The caret and the
// selection are the selection the document's commands act on (Html/EditingCommands.h), both
// ways; each edit is a step of the commands' history (a run of typing one step), so Undo and
// Redo (Ctrl+Z, Ctrl+Y) take back typing and commands alike. Not a public header.

#include <functional>
#include <string>

#include "Platform/Html/EditCaret.h"
#include "Platform/Html/EditingCommands.h"
#include "Platform/Html/PageEditor.h"
#include "Platform/Html/PageLayout.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::html::detail {

// Flat positions of a body's text (Html/PageEditing.h) and the points of the commands.
size_t FlatPosition(PageNode& body, const EditPoint& point);
EditPoint PointAt(PageNode& body, size_t position);

class StandInEdit final : private PageEditorHost {
public:
    // `commit`: the edited body goes into the page (after every change).
    StandInEdit(HWND view, std::function<void()> commit);
    ~StandInEdit();
    // The document's editing to work on, before each use: a body made anew (its markup
    // replaced) puts the caret where the commands put it.
    void Attach(EditingCommands& editing);
    // A message of the view's window while the document is edited; true when handled.
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    void Paint(HDC dc);

private:
    bool RaiseEditEvent(const std::wstring&, int) override { return true; }
    PageLayout& CurrentLayout() override;
    void ContentChanged() override;
    void SelectionMoved() override;
    void BeforeEdit(bool goesOn) override;
    void ScrollIntoView(const RECT& box) override;
    HWND EditWindow() const override { return m_view; }

    // The commands' selection taken over when something else moved it, and ours handed to them.
    void Pull();
    void Push();
    void UpdateCaret();
    POINT PagePoint(LPARAM lp) const;

    HWND m_view;
    std::function<void()> m_commit;
    EditingCommands* m_editing = nullptr;
    PageNode* m_body = nullptr;
    EditRange m_pushed;
    std::wstring m_known;  // the body's markup when the caret last followed it
    bool m_dirty = true;
    bool m_pulling = false;
    int m_width = 0;
    int m_scroll = 0;
    StyleSheet m_sheet;
    PageLayout m_layout;
    PageEditor m_editor{*this};
    EditCaret m_caret;
};

}  // namespace vemo::platform::html::detail
