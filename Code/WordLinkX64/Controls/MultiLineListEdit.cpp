// The field grid's editing half: opening an in-place editor over a value cell, placing it as
// the grid scrolls and the box grows, and ending the edit with the value checked, stored and
// reported to the dialog.

#include <algorithm>
#include <cstdlib>

#include "Code/WordLinkX64/Controls/CellText.h"
#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Code/WordLinkX64/Controls/MultiLineListCtrl.h"
#include "Platform/Text/Format.h"

namespace wordlink {

namespace {

// Matched exactly against the column-0 text. OpenCombo fills the drop-down only for this row, and
// PlaceEditors moves the combo box instead of the edit box when it is selected.
constexpr wchar_t kLanguageRow[] = L"语言";
// None of the three editor styles has the visible bit: an editor is created hidden, filled, and
// only then shown.
constexpr DWORD kComboStyle = 0x40A00003;     // child, border, vertical bar, drop-down list
// Horizontal auto-scroll turns word wrap off, so each entry of a list stays on one line; the text
// style below lacks it and wraps.
constexpr DWORD kListEditStyle = 0x408000C4;  // child, border, multi-line, both auto-scrolls
constexpr DWORD kTextEditStyle = 0x40800044;  // child, border, multi-line, vertical auto-scroll
// For a drop-down list the window height includes the dropped list, not just the closed box.
constexpr int kComboHeight = 120;

// A negative limit reads the whole text. The buffer has one extra place for the terminator, and
// the result is cut to the count really copied, as the reported length may be too large.
std::wstring WindowText(HWND h, int limit = -1) {
    int length = ::GetWindowTextLengthW(h);
    if (limit >= 0) length = std::min(length, limit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(h, text.data(), length + 1)));
    return text;
}

// The non-empty lines of an edit box's text, each followed by ";".
std::wstring JoinLines(const std::wstring& text) {
    // "a\r\n\r\nb" gives "a;b;": the blank line between the pairs adds nothing. A "\r\n" pair
    // counts as one break, and a final line without a break is still taken.
    std::wstring out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) out += text.substr(start, end - start) + L";";
        if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
        start = end + 1;
    }
    return out;
}

}  // namespace

void CMultiLineListCtrl::SendToDialog(UINT message, WPARAM w, LPARAM l) {
    // The send is synchronous, so the string pointers OnCellEdit passes are valid only until the
    // handler returns; a receiver that keeps the text must copy it.
    const HWND dialog = ::GetParent(::GetParent(m_hWnd));
    if (::IsWindow(dialog)) ::SendMessageW(dialog, message, w, l);
}

// Only left and right carry meaning; top and bottom are 0 and the caller supplies them. With a
// client width of 500, a cell at 120 spans 120 to 500, and one at 350 spans 350 to 650 because of
// the minimum of 300. A cell that starts left of the window gets the whole client width.
RECT CMultiLineListCtrl::EditorSpan(const RECT& cell) const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (cell.left < 0) return RECT{0, 0, client.right, 0};
    return RECT{cell.left, 0, cell.left + std::max<int>(300, client.right - cell.left), 0};
}

LRESULT CMultiLineListCtrl::OnLButtonDown(UINT, WPARAM, LPARAM l, BOOL&) {
    ::SetFocus(m_hWnd);
    const POINT point{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    int column = -1;
    // Tested before the commit, against the layout the user clicked on, since storing a value may
    // change row heights.
    const int row = HitTest(point, &column);
    ::SendMessageW(m_hWnd, WMU_CELLEDIT, 1, 0);  // an open editor commits into its own row
    // Assigned only after the commit, because OnCellEdit stores into m_selected; set earlier, the
    // old row's text would land in the clicked row.
    m_selected = row;
    Invalidate();
    if (!m_editable || row < 0) return 0;
    RECT cell{};
    // The rectangle is fetched after the commit, so if the cell has moved from under the point no
    // editor opens.
    if (!GetCellRect(row, 1, &cell) || !::PtInRect(&cell, point)) return 0;
    const int flags = GetCellFlags(row, 0);
    if (flags & MLC_COMBO) OpenCombo(row, cell);
    else if (flags & MLC_EDIT) OpenEdit(row, cell);
    return 0;
}

LRESULT CMultiLineListCtrl::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) {
    ::SetFocus(m_hWnd);
    // With CS_DBLCLKS the second press of a quick pair arrives here instead of in OnLButtonDown.
    // It commits into the selected row but neither moves the selection nor opens an editor.
    if (m_editable) ::SendMessageW(m_hWnd, WMU_CELLEDIT, 1, 0);
    return 0;
}

void CMultiLineListCtrl::OpenCombo(int row, const RECT& cell) {
    // Ending an edit only hides the window, so one from an earlier edit may still exist and must
    // go before Create.
    if (m_combo.m_hWnd) m_combo.DestroyWindow();
    const RECT span = EditorSpan(cell);
    RECT r{span.left, cell.top, span.right, cell.top + kComboHeight};
    if (!m_combo.Create(m_hWnd, r, nullptr, kComboStyle, 0, static_cast<UINT>(kComboId))) return;
    if (GetCellText(row, 0) == kLanguageRow) {
        for (int i = 0, n = GetLanguageCount(); i < n; ++i) {
            const std::wstring name = GetLanguageName(i);
            const LRESULT at = m_combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            // The id travels as item data, which OnCellEdit and OnComboSelChange read back. A
            // negative index means the string was not added.
            if (at >= 0) m_combo.SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(at), GetLanguageId(i));
        }
    }
    m_combo.SetFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    const std::wstring value = GetCellText(row, 1);
    const int found = static_cast<int>(m_combo.SendMessage(CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(value.c_str())));
    // Without a match, found is CB_ERR (-1), which clears the selection.
    m_combo.SetCurSel(found);
    m_combo.ShowWindow(SW_SHOW);
    ::SetFocus(m_combo.m_hWnd);
}

void CMultiLineListCtrl::OpenEdit(int row, const RECT& cell) {
    if (m_edit.m_hWnd) m_edit.DestroyWindow();
    const SMultiLineCell* value = GetCell(row, 1);
    const bool list = value && (value->flags & MLC_LIST);
    RECT r = cell;
    if (!m_edit.Create(m_hWnd, r, nullptr, list ? kListEditStyle : kTextEditStyle, 0, static_cast<UINT>(kEditId))) return;
    const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_edit.SetFont(font);
    LOGFONTW lf{};
    // lfHeight is negative when it gives a character height, hence the absolute value;
    // PlaceEditors sizes the box by it.
    if (::GetObjectW(font, sizeof lf, &lf)) m_editLineHeight = std::abs(static_cast<int>(lf.lfHeight));
    m_edit.m_enterCommits = 0;
    std::wstring text;
    if (list) {
        // Entries "a" and "b" become "a\r\nb\r\n"; JoinLines drops the empty last line again on
        // commit.
        for (const std::wstring& entry : value->entries) text += TrimLineEnd(entry) + L"\r\n";
    } else if (value) {
        text = value->text;
    }
    m_edit.SetWindowText(text.c_str());
    const int limit = m_rows[static_cast<size_t>(row)]->charLimit;
    // The limit governs typing only: a longer value already set above is not cut.
    if (limit > 0) m_edit.SetLimitText(static_cast<UINT>(limit));
    m_edit.SetSel(0, -1);
    m_edit.SendMessage(EM_SCROLLCARET);
    m_edit.ShowWindow(SW_SHOW);
    ::SetFocus(m_edit.m_hWnd);
    PlaceEditors();
}

// Works on m_selected, not on a row passed in, so the selection must already be the row being
// edited. A non-null handle does not mean an open editor, as hidden ones keep theirs.
void CMultiLineListCtrl::PlaceEditors() {
    if (!m_hWnd) return;
    const bool languageRow = InRange(m_selected) && GetCellText(m_selected, 0) == kLanguageRow;
    auto placeCombo = [&](const RECT& cell) {
        const RECT span = EditorSpan(cell);
        ::MoveWindow(m_combo.m_hWnd, span.left, cell.top, span.right - span.left, kComboHeight, TRUE);
    };
    RECT cell{};
    if (m_combo.m_hWnd && GetCellRect(m_selected, 1, &cell)) {
        if (languageRow) placeCombo(cell);
        InvalidateRect(cell, FALSE);
    }
    if (m_edit.m_hWnd && GetCellRect(m_selected, 1, &cell)) {
        // The box covers the cell and grows with its lines, up to five lines of the font.
        const int lines = static_cast<int>(m_edit.SendMessage(EM_GETLINECOUNT));
        const int height = cell.bottom - cell.top;
        // With a font height of 12, two lines in a 20-pixel cell need 36, so the box grows to 36.
        // Ten lines in a 40-pixel cell stop at 60, and a 100-pixel cell keeps its 100.
        if (height < (lines + 1) * m_editLineHeight) {
            const int needed = std::min(lines + 1, 5) * m_editLineHeight;
            if (height < needed) cell.bottom = cell.top + needed;
        }
        if (!languageRow) ::MoveWindow(m_edit.m_hWnd, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, TRUE);
        else if (m_combo.m_hWnd) placeCombo(cell);
        Invalidate();
    }
}

void CMultiLineListCtrl::InvalidateRect(const RECT& r, BOOL erase) { ::InvalidateRect(m_hWnd, &r, erase); }

void CMultiLineListCtrl::HideEditor(HWND editor) {
    // What the editor covered (it may reach beyond the cell) is painted again without it.
    RECT covered{};
    ::GetWindowRect(editor, &covered);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&covered), 2);
    ::ShowWindow(editor, SW_HIDE);
    InvalidateRect(covered, FALSE);
}

void CMultiLineListCtrl::OnCellEdit(int commit) {
    // Copied once, so that the store, the report and the repaint concern the same row even if the
    // dialog's handler changes the selection.
    const int row = m_selected;
    auto repaintCell = [&] {
        RECT cell{};
        if (GetCellRect(row, 1, &cell)) InvalidateRect(cell, FALSE);
    };
    if (m_edit.m_hWnd && m_edit.IsWindowVisible()) {
        if (commit && InRange(row)) {
            const std::wstring name = GetCellText(row, 0);
            const std::wstring text = WindowText(m_edit.m_hWnd);
            if (GetCellFlags(row, 1) & MLC_LIST) {
                SetCellText(row, 1, JoinLines(text).c_str(), MLC_LIST);
                // Read back after storing, so the dialog receives the text the grid now holds.
                const std::wstring stored = GetCellText(row, 1);
                SendToDialog(WMU_CELLEDIT, reinterpret_cast<WPARAM>(stored.c_str()), reinterpret_cast<LPARAM>(name.c_str()));
                HideEditor(m_edit.m_hWnd);
                repaintCell();
                return;
            }
            // An unchanged or refused text leaves the old value in place and the dialog hears
            // nothing; the box closes either way.
            if (text != GetCellText(row, 1) && IsAcceptedFieldValue(name, text)) {
                SetCellText(row, 1, text.c_str(), 0);
                SendToDialog(WMU_CELLEDIT, reinterpret_cast<WPARAM>(text.c_str()), reinterpret_cast<LPARAM>(name.c_str()));
            }
        }
        HideEditor(m_edit.m_hWnd);
        repaintCell();
    }
    if (m_combo.m_hWnd && m_combo.IsWindowVisible()) {
        if (commit && InRange(row)) {
            const std::wstring text = WindowText(m_combo.m_hWnd, 259);
            if (text != GetCellText(row, 1)) {
                const std::wstring name = GetCellText(row, 0);
                SetCellText(row, 1, text.c_str(), 0);
                // The cell keeps the displayed name while the dialog gets the item's data as
                // decimal text: data 7 is sent as "7".
                const int data = static_cast<int>(m_combo.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(m_combo.GetCurSel())));
                const std::wstring id = vemo::text::FormatW(L"%d", data);
                SendToDialog(WMU_CELLEDIT, reinterpret_cast<WPARAM>(id.c_str()), reinterpret_cast<LPARAM>(name.c_str()));
            }
        }
        HideEditor(m_combo.m_hWnd);
        repaintCell();
    }
}

// Reports the item's data and the row as soon as the choice changes; the cell itself is not
// written until OnCellEdit commits.
LRESULT CMultiLineListCtrl::OnComboSelChange(WORD, WORD, HWND, BOOL&) {
    if (m_combo.m_hWnd && m_combo.IsWindowVisible()) {
        const LRESULT data = m_combo.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(m_combo.GetCurSel()));
        SendToDialog(WMU_CELLSELCHANGE, static_cast<WPARAM>(data), static_cast<LPARAM>(m_selected));
    }
    return 0;
}

}  // namespace wordlink
