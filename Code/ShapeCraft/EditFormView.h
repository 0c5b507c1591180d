#pragma once
// The template editor: a form view (template 129) of eleven stacked boxes, one per reference
// type (TemplateItems.h), in which the user composes the members of a reference list's
// template groups from whole items.
//
// Contract:
//   - A box (CSelRichEdit, a read-only rich edit, control id 201 + index) shows its label line
//     and then its items with nothing between them; an item is inserted, selected and deleted
//     as a whole (clicks select whole items; Backspace and Delete remove whole items); each
//     keeps its length and required flag, its bold, italic and underline are the rich text's.
//   - LoadTemplate shows the Chinese (TRUE) or English list's template of the style's system
//     (created empty when missing); SaveTemplate writes the boxes back into the template of the
//     system last shown: every box into the first group of its type (a new group appended when
//     there is none), groups of other types untouched. FALSE without the list.
//   - The first group of each type is the one shown and the one saved; later groups of a type
//     are neither shown nor changed.
//   - A member whose key is not an item key, or whose command the box's pop-up does not hold,
//     shows as a read-only item holding its key and is saved back as it was stored, in its
//     place. A full-width key is shown as, and saved as, its half-width item.
//   - A group of a type outside the eleven is shown in the "conference" box while that box has
//     no items (a "conference" group shown later replaces it there); saving that box writes
//     the "conference" group.
//   - Messages: boxes tell the view WMU_BOX_ACTIVATE, WMU_ITEM_STATE and WMU_SEL_STATE; the
//     view sends the latter two on to its parent; the parent sends WMU_SET_REQUIRED.
//   - Member texts are shown only as text; fonts in members are not shown.

#include <memory>
#include <string>
#include <vector>

#include "Code/ShapeCraft/PropInterface.h"
#include "Code/ShapeCraft/TemplateItems.h"
#include "Platform/Controls/AfxViews.h"

namespace shapecraft {

constexpr UINT WMU_BOX_ACTIVATE = 1056;
constexpr UINT WMU_ITEM_STATE = 1057;
constexpr UINT WMU_SET_REQUIRED = 1058;
constexpr UINT WMU_SEL_STATE = 1059;
// To a box, for test hosts: writes "TYPE: key[+b][+i][+u][!],..." (its group type and its
// items, "!" for a required one, a line break as "\n") into the buffer (wParam its size in characters, lParam the
// wchar_t buffer); answers the description's length. The selection is kept.
constexpr UINT WMU_DESCRIBE_ITEMS = 1090;

constexpr int kBoxHeight = 100;
constexpr int kBoxPitch = 101;

// What reading an item gives.
struct ItemInfo {
    std::wstring key;
    int bold = 0, italic = 0, underline = 0, required = 0;
    // The member as stored, for an item kept verbatim (null for the others).
    const literalstyle::EditMember* verbatim = nullptr;
    // The type the member it was loaded from had (empty for an inserted item).
    std::string storedType;
};

class CSelRichEdit : public CRichEditCtrl {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLabel(const std::wstring& label);
    void ClearItems();
    // Inserts an item after the item the selection's end is in (or at the end of the items).
    void InsertItem(const std::wstring& text, BOOL bold, BOOL italic, BOOL underline, int required,
                    const std::string& storedType = std::string());
    // An item shown as `text` that is saved back as `member`.
    void InsertVerbatim(const std::wstring& text, const literalstyle::EditMember& member);
    BOOL GetItem(int k, ItemInfo& info);
    void SetSelRequired(int flag);
    void NotifySelection();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    int Index() const { return m_index; }

    // Presses and double-clicks select whole items; Backspace and Delete remove them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct TemplateItem {
        int length = 0;
        int required = 0;
        bool verbatim = false;
        literalstyle::EditMember member;
        std::string storedType;
    };

    long ItemsStart() const { return static_cast<long>(m_label.size()) + 1; }
    long ItemEnd(size_t k) const;
    // The item a position is in, a boundary belonging to the following item; -1 past the last.
    int ItemAt(long position) const;
    void InsertText(const std::wstring& text, BOOL bold, BOOL italic, BOOL underline, TemplateItem item);
    void SelectItem(int k);
    void OnPress(CPoint point);
    void DeleteItem(int k);
    std::wstring Describe();

    HWND m_owner = nullptr;
    int m_index = 0;
    std::wstring m_label;
    std::vector<TemplateItem> m_items;
};

class CEditFormView : public CFormView {
    DECLARE_DYNCREATE(CEditFormView)

public:
    CEditFormView() : CFormView(129) {}

    void SetStyle(literalstyle::Style* style) { m_style = style; }
    void SetLists(literalstyle::ReferenceList* chinese, literalstyle::ReferenceList* english) {
        m_chinese = chinese;
        m_english = english;
    }
    literalstyle::ReferenceList* ChineseList() const { return m_chinese; }
    literalstyle::ReferenceList* EnglishList() const { return m_english; }
    bool AuthorYear() const { return m_authorYear; }

    void OnInitialUpdate() override;
    void LoadTemplate(BOOL chinese);
    BOOL SaveTemplate(BOOL chinese);
    int GetCurBoxIndex() const;
    void InsertCommand(UINT command);
    void ToggleCharFormat(UINT command);
    BOOL HasSelection() const;
    CSelRichEdit* Box(int i) { return i >= 0 && i < kBoxCount ? &m_boxes[i] : nullptr; }

    DECLARE_MESSAGE_MAP()

private:
    void ShowGroup(const literalstyle::EditGroup& group, std::vector<bool>& shown);
    void Fill(CSelRichEdit& box, const literalstyle::EditGroup& group);
    void SaveGroup(literalstyle::EditGroup* group, int box, const literalstyle::Font& font);
    CSelRichEdit* Current();

    LRESULT OnBoxActivate(WPARAM box, LPARAM);
    LRESULT OnItemState(WPARAM w, LPARAM l);
    LRESULT OnSelState(WPARAM w, LPARAM l);
    LRESULT OnSetRequired(WPARAM flag, LPARAM);
    LRESULT OnRepaintBoxes(WPARAM, LPARAM);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);

    literalstyle::Style* m_style = nullptr;
    literalstyle::ReferenceList* m_chinese = nullptr;
    literalstyle::ReferenceList* m_english = nullptr;
    bool m_authorYear = false;
    HWND m_current = nullptr;
    CSelRichEdit m_boxes[kBoxCount];
};

}  // namespace shapecraft
