// The multi-line record list's in-place editing: opening the text box or the drop list on a
// click, the label checks, the commit and the drop, and the editors following their cell.
#include <algorithm>
#include <cwctype>

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/MultiLineListCtrl.h"
#include "Code/GridView/RecordFieldIds.h"
#include "Code/GridView/RecordFields.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Text/Locale.h"

namespace GridView {

namespace {

constexpr wchar_t kTypeLabel[] = L"文献类型";
constexpr wchar_t kLanguageLabel[] = L"语言";
constexpr wchar_t kAbstractLabel[] = L"摘要";

bool IsOneOf(const std::wstring& label, std::initializer_list<const wchar_t*> labels) {
    for (const wchar_t* l : labels)
        if (label == l) return true;
    return false;
}

// Selects the first entry that begins with the text, searching from the second entry on and
// wrapping round to the first.
void SelectStarting(CInComboBox& combo, const std::wstring& text) {
    HWND h = combo.GetHwnd();
    LRESULT at = ::SendMessageW(h, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A failed search leaves the former selection as it was, so it is cleared explicitly.
    if (at == CB_ERR) ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// This gives the text box one value a line, the form EditedLines reads back. The values "Li" and
// "Wang" become "Li", a line break and "Wang", with no break at the end.
std::wstring JoinedValues(const SMultiLineCell& cell) {
    std::wstring out;
    for (size_t i = 0; i < cell.values.size(); ++i) {
        if (i) out += L"\r\n";
        out += TrimLineEnds(cell.values[i]);
    }
    return out;
}

}  // namespace

// An empty text passes, since there is no character to fail; callers that need a digit must test
// for that themselves.
bool IsAllDigits(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswdigit(static_cast<wint_t>(c)) != 0; });
}

// The text must begin and end with a digit, and each '-' or '+' must follow one. "12-15", "7" and
// "1-3+8" pass; "12-" fails at its last character and "1--3" at the second '-'.
bool IsPageRange(const std::wstring& text) {
    if (text.empty()) return false;
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    if (!digit(text.front()) || !digit(text.back())) return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const wchar_t c = text[i];
        if (digit(c)) continue;
        if ((c == L'-' || c == L'+') && digit(text[i - 1])) continue;
        return false;
    }
    return true;
}

// The date is read by the user's regional settings, so the same text can pass on one system and
// fail on another.
bool IsValidDate(const std::wstring& text) {
    DATE date = 0;
    return SUCCEEDED(VarDateFromStr(text.c_str(), LOCALE_USER_DEFAULT, 0, &date));
}

// EndEdit asks this only for a changed single value, not for multi-value cells or the drop list. A
// label not named here accepts any text.
bool MultiLineValueAccepted(const std::wstring& label, const std::wstring& text) {
    if (IsOneOf(label, {L"发表时间", L"会议日期", L"发布日期", L"申请日期", L"引用日期", L"公告日期"}))
        return text.empty() || IsValidDate(text);
    if (label == L"出版年") {
        if (text.empty()) return true;
        if (!IsAllDigits(text)) return false;
        // Leading zeros do not count towards the four digits: "02024" passes with 5 - 1 = 4,
        // "12024" fails with 5, and "0000" passes because no other digit is found.
        const size_t first = text.find_first_not_of(L'0');
        return first == std::wstring::npos || text.size() - first <= 4;
    }
    if (label == L"页数") return IsAllDigits(text);
    if (label == L"页码范围") return text.empty() || IsPageRange(text);
    if (IsOneOf(label, {L"标题", L"文章标题", L"标准名称", L"专利名称"})) return !text.empty();
    return true;
}

void CMultiLineListCtrl::OnLeftButtonDown(int x, int y) {
    // The row is looked up before the open edit is committed, since the commit can change row
    // heights and the click was aimed at the layout on screen.
    const int row = HitTest(x, y, nullptr);
    ::SendMessageW(m_hWnd, kEndInPlaceEdit, 1, 1);
    m_nSelectedRow = row;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (!m_bEditable || row < 0) {
        Default();
        return;
    }
    RECT cell{};
    // The cell is read after the commit and so reflects the new heights. It fails when the row or
    // column 1 no longer exists, and then no editor opens.
    const bool haveCell = GetCellRect(row, 1, &cell);
    Default();
    const POINT p{x, y};
    if (!haveCell || !PtInRect(&cell, p)) return;
    const int flags = GetCellFlags(row, 0);
    if (flags & MLF_DROPLIST) OpenDropList(row, cell);
    else if (flags & MLF_EDITBOX) OpenTextBox(row, cell);
}

void CMultiLineListCtrl::OpenDropList(int row, const RECT& cell) {
    m_combo.Destroy();
    RECT r = cell;
    // A combo box takes the height of its dropped list from its window height, so the cell's own
    // height would leave no room for entries.
    r.bottom = r.top + 300;  // room for the open list
    if (!m_combo.Create(WS_CHILD | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST, r, m_hWnd, kMultiLineDropListId)) return;
    m_nEditRow = row;
    if (GetItemText(row, 0) == kTypeLabel) {
        for (const auto& [code, name] : GetRecordTypeTable()) m_combo.InsertString(0, name, code);
    } else {
        const auto& ids = GetLanguageIds();
        for (size_t i = 0; i < ids.size(); ++i)
            m_combo.InsertString(-1, GetLanguageNameAt(static_cast<int>(i)), ids[i]);
    }
    ::SendMessageW(m_combo.GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SelectStarting(m_combo, GetItemText(row, 1));
    ::ShowWindow(m_combo.GetHwnd(), SW_SHOW);
    ::SetFocus(m_combo.GetHwnd());
    PositionEditors();
}

void CMultiLineListCtrl::OpenTextBox(int row, const RECT& cell) {
    // The read-only flag is on the value's cell, whereas the flag that asks for a text box is on
    // the label's cell.
    if (GetCellFlags(row, 1) & MLF_READONLY) return;
    m_edit.Destroy();
    const SMultiLineRow& r = *m_rows[static_cast<size_t>(row)];
    auto it = r.cells.find(1);
    const bool multi = it != r.cells.end() && (it->second.flags & MLF_MULTIVALUE);
    // ES_AUTOHSCROLL stops the wrapping in a multi-value box, so that each visible line is exactly
    // one value.
    const DWORD style = WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | (multi ? ES_AUTOHSCROLL : 0);
    if (!m_edit.Create(style, cell, m_hWnd, kMultiLineTextBoxId)) return;
    m_nEditRow = row;
    HFONT font = multi ? m_hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ::SendMessageW(m_edit.GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    std::wstring text;
    // The abstract is edited from m_strFullAbstract, as the cell's own text need not be the full
    // one.
    if (multi) text = JoinedValues(it->second);
    else if (GetItemText(row, 0) == kAbstractLabel) text = m_strFullAbstract;
    else text = GetItemText(row, 1);
    ::SetWindowTextW(m_edit.GetHwnd(), text.c_str());
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // PositionEditors multiplies this by the line count to size the box, so it has to be set
    // before the call at the end.
    m_nEditFontHeight = std::max(1, static_cast<int>(tm.tmHeight));
    m_edit.m_bEnterCommits = 0;
    // The limit applies to what the user types, not to text set by the program, so a longer stored
    // value still appears whole.
    if (r.maxLength > 0) ::SendMessageW(m_edit.GetHwnd(), EM_LIMITTEXT, static_cast<WPARAM>(r.maxLength), 0);
    ::SendMessageW(m_edit.GetHwnd(), EM_SETSEL, 0, -1);
    ::SendMessageW(m_edit.GetHwnd(), EM_SCROLLCARET, 0, 0);
    ::ShowWindow(m_edit.GetHwnd(), SW_SHOW);
    ::SetFocus(m_edit.GetHwnd());
    PositionEditors();
}

// Each non-empty line becomes a value followed by a semicolon. "Li", an empty line and "Wang" give
// "Li;Wang;", which SetCellFlags then splits.
std::wstring CMultiLineListCtrl::EditedLines() const {
    const std::wstring text = m_edit.GetText();
    std::wstring out, line;
    auto flush = [&] {
        if (!line.empty()) out += line + L";";
        line.clear();
    };
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') flush();
        else line += c;
    }
    flush();
    return out;
}

void CMultiLineListCtrl::EndEdit(int commit) {
    const int row = m_nEditRow;
    const bool valid = row >= 0 && row < GetItemCount();
    if (m_edit.IsOpen()) {
        const bool multi = valid && (GetCellFlags(row, 1) & MLF_MULTIVALUE);
        std::wstring text = multi ? EditedLines() : m_edit.GetText();
        RECT cell{};
        if (valid) GetCellRect(row, 1, &cell);
        // The text and the cell have been read by now. The editor is closed and m_nEditRow cleared
        // before anything is stored or reported, so a callback that calls EndEdit again finds no
        // open edit.
        m_edit.Destroy();
        m_nEditRow = -1;
        if (commit && valid) {
            const std::wstring label = GetItemText(row, 0);
            if (multi) {
                // SetItemText splits the text and rewrites it in its joined form, so the report
                // reads the cell back instead of sending the raw editor text.
                SetItemText(row, 1, text.c_str(), MLF_MULTIVALUE);
                Report(row, MLN_VALUECHANGED, GetItemText(row, 1));
            } else {
                const bool abstract = label == kAbstractLabel;
                // The two branches differ in kind, so the result is a temporary copy that the
                // reference keeps alive.
                const std::wstring& before = abstract ? m_strFullAbstract : GetItemText(row, 1);
                if (text != before && MultiLineValueAccepted(label, text)) {
                    if (abstract) m_strFullAbstract = text;
                    SetItemText(row, 1, text.c_str(), 0);
                    Report(row, MLN_VALUECHANGED, text);
                }
            }
        }
        if (m_hWnd) ::InvalidateRect(m_hWnd, valid ? &cell : nullptr, FALSE);
    } else if (m_combo.IsOpen()) {
        // The buffer holds 259 characters and the null; a longer entry name would be cut.
        wchar_t buffer[260] = {};
        ::GetWindowTextW(m_combo.GetHwnd(), buffer, 260);
        const std::wstring text = buffer;
        const long long data = static_cast<long long>(m_combo.GetCurData());
        RECT cell{};
        if (valid) GetCellRect(row, 1, &cell);
        m_combo.Destroy();
        m_nEditRow = -1;
        // The comparison is by the shown name, while the report carries the entry's item data as a
        // decimal number.
        if (commit && valid && text != GetItemText(row, 1)) {
            SetItemText(row, 1, text.c_str(), 0);
            Report(row, MLN_VALUECHANGED, std::to_wstring(data));
        }
        if (m_hWnd) ::InvalidateRect(m_hWnd, valid ? &cell : nullptr, FALSE);
    }
}

void CMultiLineListCtrl::OnDoubleClick(int x, int y) {
    if (!m_bEditable) {
        Default();
        return;
    }
    ::SendMessageW(m_hWnd, kEndInPlaceEdit, 1, 1);
    // Unlike the single click, the hit test comes after the commit and uses the new layout. The
    // commit also closes an editor that the first click of the pair has opened.
    const int row = HitTest(x, y, nullptr);
    Report(row, MLN_DBLCLICK, row >= 0 ? GetItemText(row, 0) : std::wstring());
    Default();
}

// Scrolling and typing both lead here, so it must work with no editor open; each block then does
// nothing.
void CMultiLineListCtrl::PositionEditors() {
    const int row = m_nEditRow;
    if (m_combo.IsOpen()) {
        RECT r{};
        GetCellRect(row, 1, &r);
        const std::wstring label = GetItemText(row, 0);
        if (label == kTypeLabel || label == kLanguageLabel)
            ::SetWindowPos(m_combo.GetHwnd(), nullptr, r.left, r.top, r.right - r.left, 300,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
        ::InvalidateRect(m_hWnd, &r, FALSE);
    }
    if (m_edit.IsOpen()) {
        RECT r{};
        GetCellRect(row, 1, &r);
        const int lines = static_cast<int>(::SendMessageW(m_edit.GetHwnd(), EM_GETLINECOUNT, 0, 0));
        // The box grows beyond its cell when its lines plus a spare one need more. With a font
        // height of 13, three lines need 4 * 13 = 52: a cell of 38 is extended to 52, one of 57
        // stays.
        if ((lines + 1) * m_nEditFontHeight > r.bottom - r.top) r.bottom = r.top + (lines + 1) * m_nEditFontHeight;
        const std::wstring label = GetItemText(row, 0);
        if (label != kTypeLabel && label != kLanguageLabel)
            ::SetWindowPos(m_edit.GetHwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        ::InvalidateRect(m_hWnd, &r, FALSE);
    }
}

void CMultiLineListCtrl::RevertEditor(const std::shared_ptr<SLiteratureInfo>& record) {
    if (!record) return;
    const int row = m_nEditRow;
    if (row < 0 || row >= GetItemCount()) return;
    if (m_edit.IsOpen()) {
        const bool multi = GetCellFlags(row, 1) & MLF_MULTIVALUE;
        const std::wstring current = multi ? EditedLines() : m_edit.GetText();
        const auto& table = GetFieldKeyTable();
        auto it = table.find(GetItemText(row, 0));
        // A label that the field table does not hold counts as an empty stored value.
        const std::wstring stored = it == table.end() ? std::wstring() : ReadRecordField(*record, it->second.number);
        // An editor that already shows the stored value is left alone, which keeps the caret and
        // selection in place.
        if (current == stored) return;
        if (multi) {
            const int limit = m_rows[static_cast<size_t>(row)]->maxLength;
            if (limit > 0) ::SendMessageW(m_edit.GetHwnd(), EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
            ::SetWindowTextW(m_edit.GetHwnd(), JoinedValues(m_rows[static_cast<size_t>(row)]->cells[1]).c_str());
        } else {
            ::SetWindowTextW(m_edit.GetHwnd(), stored.c_str());
        }
    } else if (m_combo.IsOpen()) {
        SelectStarting(m_combo, GetItemText(row, 1));
    }
}

}  // namespace GridView
