// The template editor view and its item boxes.

#include "Code/ShapeCraft/EditFormView.h"

#include <algorithm>
#include <cwchar>

namespace shapecraft {
namespace {

// Presents a reference template as a column of rich edit boxes holding whole items, and copies
// those items to and from the style's template groups. LoadTemplate passes the groups through
// ShowGroup and Fill into the boxes' insert methods, and SaveTemplate reads them back through
// GetItem. Each box keeps m_items beside its text; both must change together, since an item's
// position is only the sum of the lengths before it. Boxes report clicks and selections to the
// view by window messages; the view remembers the active box in m_current, on which its editing
// commands act.
CHARFORMAT2W BoxFormat(BOOL bold, BOOL italic, BOOL underline) {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // An effect named in the mask but absent from dwEffects is switched off, so a FALSE argument
    // clears bold, italic or underline instead of leaving what the text had.
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    std::wcscpy(cf.szFaceName, L"宋体");
    // Heights are in twips, twenty to a point, so 200 is 10 point.
    cf.yHeight = 200;
    cf.bCharSet = DEFAULT_CHARSET;
    cf.crTextColor = RGB(0, 0, 0);
    cf.dwEffects = (bold ? CFE_BOLD : 0) | (italic ? CFE_ITALIC : 0) | (underline ? CFE_UNDERLINE : 0);
    return cf;
}

// Line ends as the rich edit holds them.
std::wstring AsHeld(std::wstring text) {
    // The exchange is one character for one, so the text keeps its length and InsertText can use
    // that length for positions in the control.
    for (auto& c : text)
        if (c == L'\n') c = L'\r';
    return text;
}

}  // namespace

// ---- Boxes ---------------------------------------------------------------------------------------

BOOL CSelRichEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CRichEditCtrl::Create(style, rect, parent, id)) return FALSE;
    m_owner = parent ? parent->m_hWnd : nullptr;
    CHARFORMAT2W cf = BoxFormat(FALSE, FALSE, FALSE);
    SetDefaultCharFormat(cf);
    // The view numbers its boxes from 201, so id 203 gives index 2. The index selects the
    // kBoxTypes entry and the set of item texts, so the two numberings must stay in step.
    m_index = static_cast<int>(id) - 201;
    return TRUE;
}

// Puts the label and a paragraph end at the very start of the control. Nothing is removed first,
// so a second call on a filled box would add a second label; ClearItems therefore empties the text
// beforehand.
void CSelRichEdit::SetLabel(const std::wstring& label) {
    m_label = label;
    SetSel(0, 0);
    CHARFORMAT2W cf = BoxFormat(FALSE, FALSE, FALSE);
    SetSelectionCharFormat(cf);
    ReplaceSel((label + L"\r").c_str());
}

void CSelRichEdit::ClearItems() {
    ::SetWindowTextW(m_hWnd, L"");
    // The list is emptied along with the text, as lengths left behind would shift every position
    // worked out later. The label has to be written again because it is part of the text just
    // wiped.
    m_items.clear();
    SetSel(0, 0);
    SetLabel(m_label);
}

// Position just after item k, found by adding lengths from ItemsStart. With a start of 5 and
// lengths 2 and 3, item 0 ends at 7 and item 1 at 10. A k past the last item gives the end of the
// last one.
long CSelRichEdit::ItemEnd(size_t k) const {
    long end = ItemsStart();
    for (size_t i = 0; i <= k && i < m_items.size(); ++i) end += m_items[i].length;
    return end;
}

// Finds the item holding a character position. A position on a boundary belongs to the item that
// follows: with a start of 5 and lengths 2 and 3, position 7 gives item 1. The end of the last
// item, 10, gives -1.
int CSelRichEdit::ItemAt(long position) const {
    long start = ItemsStart();
    for (size_t k = 0; k < m_items.size(); ++k) {
        const long end = start + m_items[k].length;
        if (position < end) return static_cast<int>(k);
        start = end;
    }
    return -1;
}

// Adds an item after the one in which the selection ends, so no item is ever split and selected
// text is not replaced. The text, the recorded length and the place in m_items are all set here,
// which keeps the list matching the control.
void CSelRichEdit::InsertText(const std::wstring& shown, BOOL bold, BOOL italic, BOOL underline, TemplateItem item) {
    ::SetFocus(m_hWnd);
    long s = 0, e = 0;
    GetSel(s, e);
    // The end of the item the selection ends in.
    long at = ItemsStart();
    // A selection ending in the label puts the new item first. Otherwise, with a start of 5 and
    // lengths 2 and 3, an end of 8 lies inside item 1 and moves the insertion to 10, while an end
    // of 7 stays at 7.
    if (e > at) {
        long start = ItemsStart();
        for (const auto& it : m_items) {
            const long end = start + it.length;
            at = end;
            if (e <= end) break;
            start = end;
        }
    }
    SetSel(at, at);
    CHARFORMAT2W cf = BoxFormat(bold, italic, underline);
    // The format is set on the empty selection, so the text inserted next takes it and the
    // neighbouring items keep theirs.
    SetSelectionCharFormat(cf);
    const std::wstring text = AsHeld(shown);
    ReplaceSel(text.c_str());
    // Selecting the new text also makes the next insertion land after it, which is how Fill keeps
    // its members in order.
    SetSel(at, at + static_cast<long>(text.size()));
    item.length = static_cast<int>(text.size());
    size_t index = 0;
    // Turns the text position back into a list index: the first item ending beyond it. With ends
    // at 7 and 10, inserting at 7 gives index 1, and inserting at 10 gives 2, which appends.
    for (long end = ItemsStart(); index < m_items.size(); ++index) {
        end += m_items[index].length;
        if (end > at) break;
    }
    // Read before the item is moved into the list, as the owner is told the flag afterwards.
    const int required = item.required;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    ::SendMessageW(m_owner, WMU_ITEM_STATE, 1, required);
}

void CSelRichEdit::InsertItem(const std::wstring& text, BOOL bold, BOOL italic, BOOL underline, int required,
                              const std::string& storedType) {
    TemplateItem item;
    item.required = required;
    item.storedType = storedType;
    InsertText(text, bold, italic, underline, std::move(item));
}

// Adds a member the box cannot express as one of its own items. The whole member is held in the
// item, so SaveGroup can write it back unchanged whatever text is shown for it.
void CSelRichEdit::InsertVerbatim(const std::wstring& text, const literalstyle::EditMember& member) {
    TemplateItem item;
    item.required = member.is_necessary() ? 1 : 0;
    item.verbatim = true;
    item.member = member;
    const bool font = member.has_font();
    // An empty key is shown as a question mark, so the item still has a character that can be
    // clicked and selected.
    InsertText(text.empty() ? std::wstring(L"?") : text, font && member.font().bold(), font && member.font().italic(),
               font && member.font().underline(), std::move(item));
}

// Selects the whole text of item k. The index is not checked here, so callers must pass one that
// exists.
void CSelRichEdit::SelectItem(int k) {
    const long end = ItemEnd(static_cast<size_t>(k));
    SetSel(end - m_items[static_cast<size_t>(k)].length, end);
}

// Reads an item back from the control: its key comes from the displayed text and its effects from
// the character format, while the required flag and stored type come from m_items. It leaves the
// item selected, so a caller that cares about the selection has to restore it.
BOOL CSelRichEdit::GetItem(int k, ItemInfo& info) {
    if (k < 0 || k >= static_cast<int>(m_items.size())) return FALSE;
    SelectItem(k);
    const TemplateItem& item = m_items[static_cast<size_t>(k)];
    std::wstring text = GetSelText();
    // Undoes AsHeld for a line break item, so that its text matches the command table again.
    if (text == L"\r") text = L"\n";
    info = ItemInfo{};
    info.key = KeyOfCommand(CommandOfText(m_index, text));
    CHARFORMAT2W cf{};
    GetSelectionCharFormat(cf);
    info.bold = (cf.dwEffects & CFE_BOLD) ? 1 : 0;
    info.italic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    info.underline = (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    info.required = item.required;
    info.storedType = item.storedType;
    // Points into m_items, so the pointer holds only until the list is next changed.
    if (item.verbatim) info.verbatim = &item.member;
    return TRUE;
}

// Sets the flag on the item in which the selection starts. Without a selection, or with one
// starting after the last item, nothing changes.
void CSelRichEdit::SetSelRequired(int flag) {
    long s = 0, e = 0;
    GetSel(s, e);
    if (s == e) return;
    const int k = ItemAt(s);
    if (k < 0) return;
    auto& item = m_items[static_cast<size_t>(k)];
    if (item.verbatim) return;  // kept as stored
    item.required = flag;
}

// Tells the owner whether anything is selected and whether the required flag applies. The flag is
// offered only when the selected text as a whole matches a field command of this box, so
// punctuation, verbatim items and unmatched text report 0.
void CSelRichEdit::NotifySelection() {
    long s = 0, e = 0;
    GetSel(s, e);
    if (s == e) {
        ::SendMessageW(m_owner, WMU_ITEM_STATE, 0, 0);
        ::SendMessageW(m_owner, WMU_SEL_STATE, 0, 0);
        return;
    }
    ::SendMessageW(m_owner, WMU_SEL_STATE, 1, 0);
    const int k = m_items.empty() ? -1 : ItemAt(s);
    if (k < 0) {
        ::SendMessageW(m_owner, WMU_ITEM_STATE, 0, 0);
        return;
    }
    const auto& item = m_items[static_cast<size_t>(k)];
    std::wstring text = GetSelText();
    if (text == L"\r") text = L"\n";
    const UINT command = item.verbatim ? 0 : CommandOfText(m_index, text);
    if (command && IsFieldCommand(command))
        ::SendMessageW(m_owner, WMU_ITEM_STATE, 1, item.required ? 1 : 0);
    else
        ::SendMessageW(m_owner, WMU_ITEM_STATE, 0, 0);
}

// Replaces the control's own mouse handling, so a click selects a whole item. A click on the label
// takes the first item, and one beyond the last item puts the caret at the end. The owner is told
// first, so this box is already current when the selection state arrives.
void CSelRichEdit::OnPress(CPoint point) {
    ::SetFocus(m_hWnd);
    ::SendMessageW(m_owner, WMU_BOX_ACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
    if (m_items.empty()) return;
    const long position = CharFromPos(point);
    int k = position < ItemsStart() ? 0 : ItemAt(position);
    if (k < 0) {
        const long end = ItemEnd(m_items.size() - 1);
        SetSel(end, end);
    } else {
        SelectItem(k);
    }
    NotifySelection();
}

// Removes the item's text and then its entry, and only then reports the selection, because
// NotifySelection works out positions from m_items. The index must be valid.
void CSelRichEdit::DeleteItem(int k) {
    SelectItem(k);
    ReplaceSel(L"");
    if (m_items[static_cast<size_t>(k)].length > 0) m_items.erase(m_items.begin() + k);
    NotifySelection();
}

// Builds one line of text from the items: the group name, a colon, then the keys separated by
// commas. A bold, required item reads as its key followed by +b!. GetItem moves the selection, so
// it is saved first and put back at the end.
std::wstring CSelRichEdit::Describe() {
    long s = 0, e = 0;
    GetSel(s, e);
    std::wstring line = Wide(kBoxTypes[m_index].group) + L":";
    for (int k = 0; k < GetItemCount(); ++k) {
        ItemInfo info;
        if (!GetItem(k, info)) continue;
        line += k ? L"," : L" ";
        std::wstring key = info.verbatim ? Wide(info.verbatim->context()) : info.key;
        // A line break becomes a backslash and the letter n, which keeps the result on one line.
        // The replacement holds no line break itself, so the loop ends.
        for (size_t at; (at = key.find(L'\n')) != std::wstring::npos;) key.replace(at, 1, L"\\n");
        line += key;
        if (info.bold) line += L"+b";
        if (info.italic) line += L"+i";
        if (info.underline) line += L"+u";
        if (info.required) line += L"!";
    }
    SetSel(s, e);
    return line;
}

LRESULT CSelRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WMU_DESCRIBE_ITEMS: {
            const std::wstring line = Describe();
            if (auto* buffer = reinterpret_cast<wchar_t*>(lParam); buffer && wParam > 0) {
                // wParam counts the buffer's characters including the terminator: with 10, at most
                // 9 are copied. The return value is the full length, so a caller can see that the
                // text was cut, or pass no buffer to ask for the size.
                const size_t n = std::min<size_t>(line.size(), wParam - 1);
                std::wmemcpy(buffer, line.data(), n);
                buffer[n] = 0;
            }
            return static_cast<LRESULT>(line.size());
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            OnPress(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Keys delete whole items. Alt with Backspace arrives as WM_SYSKEYDOWN and is accepted
            // too, but Delete counts only as a plain key. The message then goes on to the control,
            // whose read-only style keeps it from deleting text as well.
            if (!m_items.empty() && (wParam == VK_BACK || (wParam == VK_DELETE && message == WM_KEYDOWN))) {
                long s = 0, e = 0;
                GetSel(s, e);
                int k = -1;
                if (wParam == VK_BACK) {
                    // The item that ends at, or holds, the selection's end.
                    k = static_cast<int>(m_items.size()) - 1;
                    for (size_t i = 0; i < m_items.size(); ++i)
                        if (e <= ItemEnd(i)) {
                            k = static_cast<int>(i);
                            break;
                        }
                } else {
                    // Delete takes the item after the caret, or the first item when the caret is
                    // in the label. At the very end ItemAt gives -1 and nothing is removed.
                    k = ItemAt(s < ItemsStart() ? ItemsStart() : s);
                }
                if (k >= 0) DeleteItem(k);
            }
            break;
        default:
            break;
    }
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}

// ---- The view ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CEditFormView, CFormView)

BEGIN_MESSAGE_MAP(CEditFormView, CFormView)
ON_MESSAGE(WMU_BOX_ACTIVATE, &CEditFormView::OnBoxActivate)
ON_MESSAGE(WMU_ITEM_STATE, &CEditFormView::OnItemState)
ON_MESSAGE(WMU_SEL_STATE, &CEditFormView::OnSelState)
ON_MESSAGE(WMU_SET_REQUIRED, &CEditFormView::OnSetRequired)
ON_MESSAGE(WMU_REPAINT_BOXES, &CEditFormView::OnRepaintBoxes)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CEditFormView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    RECT client{};
    GetClientRect(&client);
    for (int i = 0; i < kBoxCount; ++i) {
        const RECT r{client.left + 1, kBoxPitch * i + 1, client.right, kBoxPitch * i + kBoxPitch};
        m_boxes[i].Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL, r, this,
                          static_cast<UINT>(201 + i));
        m_boxes[i].ShowWindow(SW_SHOW);
        m_boxes[i].SetLabel(kBoxTypes[i].label);
    }
    m_boxes[0].SetFocus();
    // Set directly because the activation message is sent only on a mouse press, not when focus is
    // given by code.
    m_current = m_boxes[0].m_hWnd;
    SetScrollSizes(MM_TEXT, CSize(client.right - client.left, kBoxPitch * kBoxCount + 1));
    LoadTemplate(TRUE);
}

void CEditFormView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    // Sizing can happen before OnInitialUpdate has created the boxes.
    if (!m_boxes[0].m_hWnd) return;
    // Child windows are placed in client coordinates, so the scroll offset is subtracted: scrolled
    // down by 100, the first box belongs at -100. It is read after the base class has handled the
    // size, which may change the scroll position.
    const int top = -GetScrollPosition().y;
    for (int i = 0; i < kBoxCount; ++i)
        ::SetWindowPos(m_boxes[i].m_hWnd, nullptr, 0, top + kBoxPitch * i, cx, kBoxHeight, SWP_NOACTIVATE | SWP_NOZORDER);
}

BOOL CEditFormView::OnEraseBkgnd(CDC* dc) {
    const CSize total = GetTotalSize();
    RECT client{};
    GetClientRect(&client);
    RECT r{0, 0, std::max(total.cx, client.right), std::max(total.cy, client.bottom)};
    dc->FillSolidRect(&r, RGB(64, 64, 64));
    // Posted, not sent, so the boxes are redrawn after this erase has finished and not underneath
    // it.
    PostMessage(WMU_REPAINT_BOXES);
    return TRUE;
}

LRESULT CEditFormView::OnRepaintBoxes(WPARAM, LPARAM) {
    for (auto& box : m_boxes)
        if (box.m_hWnd) box.Invalidate(TRUE);
    return 0;
}

LRESULT CEditFormView::OnBoxActivate(WPARAM box, LPARAM) {
    m_current = reinterpret_cast<HWND>(box);
    return 0;
}

// Both state messages are passed on to the view's parent window, with their values unchanged.
LRESULT CEditFormView::OnItemState(WPARAM w, LPARAM l) { return ::SendMessageW(::GetParent(m_hWnd), WMU_ITEM_STATE, w, l); }
LRESULT CEditFormView::OnSelState(WPARAM w, LPARAM l) { return ::SendMessageW(::GetParent(m_hWnd), WMU_SEL_STATE, w, l); }

LRESULT CEditFormView::OnSetRequired(WPARAM flag, LPARAM) {
    if (CSelRichEdit* box = Current()) box->SetSelRequired(static_cast<int>(flag));
    return 0;
}

CSelRichEdit* CEditFormView::Current() {
    // The handle test keeps a box that has not been created from matching while m_current is still
    // null.
    for (auto& box : m_boxes)
        if (box.m_hWnd && box.m_hWnd == m_current) return &box;
    return nullptr;
}

int CEditFormView::GetCurBoxIndex() const {
    for (int i = 0; i < kBoxCount; ++i)
        if (m_boxes[i].m_hWnd && m_boxes[i].m_hWnd == m_current) return i;
    return 0;
}

// Appends the group's members to the box in order. Each stored key is converted to half width
// before the lookup; a key without a command, or whose command has no text in this box, is added
// verbatim with its original spelling.
void CEditFormView::Fill(CSelRichEdit& box, const literalstyle::EditGroup& group) {
    const auto& keys = FieldCommandMap();
    for (const auto& member : group.member()) {
        const std::wstring stored = Wide(member.context());
        const std::wstring key = ToHalfWidth(stored);
        auto found = keys.find(key);
        const std::wstring text = found == keys.end() ? std::wstring() : ItemText(box.Index(), found->second);
        if (text.empty()) {
            // Not an item of this box: kept as stored, shown by its key.
            box.InsertVerbatim(stored, member);
            continue;
        }
        const bool font = member.has_font();
        box.InsertItem(text, font && member.font().bold(), font && member.font().italic(), font && member.font().underline(),
                       member.is_necessary() ? 1 : 0, member.type());
    }
}

// Shows a group in the box of its type. A group of any other type goes to the last box if that is
// still empty. This does not mark the last box as shown, so a later group of its own type clears
// it and takes over.
void CEditFormView::ShowGroup(const literalstyle::EditGroup& group, std::vector<bool>& shown) {
    for (int i = 0; i < kBoxCount; ++i) {
        if (group.group_type() != kBoxTypes[i].group) continue;
        if (shown[static_cast<size_t>(i)]) return;  // a later group of a type already shown
        shown[static_cast<size_t>(i)] = true;
        m_boxes[i].ClearItems();
        Fill(m_boxes[i], group);
        return;
    }
    CSelRichEdit& conference = m_boxes[kBoxCount - 1];
    if (conference.IsEmpty()) Fill(conference, group);
}

void CEditFormView::LoadTemplate(BOOL chinese) {
    // Set before the early return and kept for SaveTemplate, which must pick the same one of the
    // list's templates as was loaded here.
    m_authorYear = m_style && m_style->common_info().reference_type() == literalstyle::RS_AUTHORS_PUBLISHING_YEAR;
    literalstyle::ReferenceList* list = chinese ? m_chinese : m_english;
    if (!list || !m_boxes[0].m_hWnd) return;
    literalstyle::Template* tmpl = GetTemplate(list, !m_authorYear);
    // All boxes are cleared, not just those with a group, so no items of the previous template
    // remain where the new one has none.
    for (auto& box : m_boxes) box.ClearItems();
    std::vector<bool> shown(kBoxCount, false);
    for (const auto& group : tmpl->edit_group_member()) ShowGroup(group, shown);
    for (auto& box : m_boxes) box.SetSel(0, 0);
}

// Rebuilds the group's members from the box. Font name and size come from the layout font passed
// in, whereas bold, italic and underline come from each item.
void CEditFormView::SaveGroup(literalstyle::EditGroup* group, int box, const literalstyle::Font& font) {
    group->clear_member();
    const auto& keys = FieldCommandMap();
    const int count = m_boxes[box].GetItemCount();
    for (int k = 0; k < count; ++k) {
        ItemInfo info;
        if (!m_boxes[box].GetItem(k, info)) continue;
        if (info.verbatim) {
            *group->add_member() = *info.verbatim;
            continue;
        }
        auto found = keys.find(info.key);
        const UINT command = found == keys.end() ? 0 : found->second;
        literalstyle::EditMember* m = group->add_member();
        m->set_context(Ansi(info.key));
        // An item of a field command is a "Field" and every other one "Punctuation", except
        // that an item loaded from a member of another kind ("Text", "Prefix", "Suffix") keeps
        // that kind: the formatter hides and keeps such members by it.
        const std::string type = IsFieldCommand(command) ? "Field" : "Punctuation";
        // An item loaded as "Prefix" is written as "Prefix" again, while one loaded as
        // "Punctuation" whose key is a field command becomes "Field".
        const bool otherKind = !info.storedType.empty() && info.storedType != "Field" && info.storedType != "Punctuation";
        m->set_type(otherKind ? info.storedType : type);
        m->set_is_necessary(info.required != 0);
        literalstyle::Font* f = m->mutable_font();
        f->set_name(font.name());
        f->set_size(font.size());
        f->set_bold(info.bold != 0);
        f->set_italic(info.italic != 0);
        f->set_underline(info.underline != 0);
    }
    m_boxes[box].SetSel(0, 0);
}

BOOL CEditFormView::SaveTemplate(BOOL chinese) {
    literalstyle::ReferenceList* list = chinese ? m_chinese : m_english;
    if (!list || !m_style || !m_boxes[0].m_hWnd) return FALSE;
    literalstyle::Template* tmpl = GetTemplate(list, !m_authorYear);
    auto* layout = m_style->mutable_ref_list_layout();
    // The mutable accessors create the font in the layout if it was unset, so the reference names
    // a part of the style itself.
    const literalstyle::Font& font = chinese ? *layout->mutable_chinese_font() : *layout->mutable_english_font();
    for (int i = 0; i < kBoxCount; ++i) {
        literalstyle::EditGroup* group = FindGroup(tmpl, kBoxTypes[i].group);
        // Every box gets a group, even one without items, so a template lacking some groups has
        // them all after saving.
        if (!group) {
            group = tmpl->add_edit_group_member();
            group->set_group_type(kBoxTypes[i].group);
        }
        SaveGroup(group, i, font);
    }
    return TRUE;
}

void CEditFormView::InsertCommand(UINT command) {
    CSelRichEdit* box = Current();
    if (!box) return;
    const std::wstring text = ItemText(box->Index(), command);
    if (text.empty()) return;  // not an item of this box's pop-up
    box->InsertItem(text, FALSE, FALSE, FALSE, 0);
}

// Flips one effect on the selection and leaves the others alone, since the mask names just that
// one. With command 32772 and text that is not italic, both mask and effects are CFE_ITALIC. The
// list needs no update, as GetItem reads the format from the control.
void CEditFormView::ToggleCharFormat(UINT command) {
    CSelRichEdit* box = Current();
    if (!box) return;
    CHARFORMAT2W cf{};
    box->GetSelectionCharFormat(cf);
    const DWORD effect = command == 32771 ? CFE_BOLD : command == 32772 ? CFE_ITALIC : command == 32773 ? CFE_UNDERLINE : 0;
    if (!effect) return;
    CHARFORMAT2W set{};
    set.dwMask = effect;  // the masks equal the effects for these three
    set.dwEffects = (cf.dwEffects & effect) ? 0 : effect;
    box->SetSelectionCharFormat(set);
}

BOOL CEditFormView::HasSelection() const {
    for (const auto& box : m_boxes)
        if (box.m_hWnd && box.m_hWnd == m_current) {
            long s = 0, e = 0;
            box.GetSel(s, e);
            return s != e;
        }
    return FALSE;
}

}  // namespace shapecraft
