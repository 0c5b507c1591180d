/*
 * Turns a report list view into one whose cells are edited in place, by replacing its window
 * procedure. Proc finds the object through a window property and WindowProc sorts the messages: a
 * click opens the title editor or the type chooser over a cell, and EndEdit closes it, writes the
 * cell and tells the parent window. m_nEditRow links the two halves and must be set before an
 * editor is placed. Tips and row properties are kept beside the list by row number, so they have
 * to be moved along whenever rows are inserted or removed. When the list is not editable, a double
 * click opens the document named in column 1 instead.
 */
#include "Code/GridView/EditListCtrl.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Common/Log/CxLog.h"

namespace GridView {

namespace {

constexpr wchar_t kListProp[] = L"GridView.EditList";
constexpr UINT kEditorId = 200;
// Applied three times: to what can be typed, to the title put into the editor, and to the text
// read back in EndEdit.
constexpr size_t kTitleLimit = 259;
constexpr int kMaxTipColumns = 100;

void LogRefusal(const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"EditListCtrl", L"OnDoubleClick", __LINE__, CXLOG_LEVEL_ERROR,
                            (L"not opened (no document inside the document folder): " + text).c_str());
}

// Compares the last extension without regard to ASCII case, so "a.pdf.EXE" counts as ".exe".
// Characters from 128 up are left as they are.
bool IsProgramName(const std::filesystem::path& p) {
    static const wchar_t* const kPrograms[] = {L".exe", L".com", L".bat", L".cmd", L".msi", L".scr", L".pif",
                                               L".vbs", L".vbe", L".js",  L".jse", L".wsf", L".wsh", L".ps1",
                                               L".lnk", L".url", L".hta", L".cpl", L".jar", L".sh",  L".desktop",
                                               L".py",  L".pl",  L".reg", L".dll", L".appimage", L".run"};
    std::wstring ext = p.extension().wstring();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return c < 128 ? std::towlower(c) : c; });
    for (const wchar_t* e : kPrograms)
        if (ext == e) return true;
    return false;
}

}  // namespace

// The names are what the type column shows and what the chooser is preselected by; the ids travel
// as the chooser's item data and reach the parent as the new type.
const std::vector<SAttachmentType>& AttachmentTypes() {
    static const std::vector<SAttachmentType> types = {
        {0, L"相关资料"}, {1, L"全文"}, {2, L"参考文献"}, {3, L"引证文献"}};
    return types;
}

CEditListCtrl::~CEditListCtrl() {
    m_edit.Destroy();
    m_combo.Destroy();
    if (m_hWnd) {
        // The handle is cleared, the property removed and the old procedure put back before the
        // window goes, so that the messages of its destruction no longer reach this half-destroyed
        // object. After WM_NCDESTROY the handle is already null and this block is skipped.
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        RemovePropW(h, kListProp);
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnDefault));
        DestroyWindow(h);
    }
    if (m_hToolTip) DestroyWindow(m_hToolTip);
}

HWND CEditListCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    vemo::platform::controls::RegisterStandardControls();
    m_hWnd = CreateWindowExW(0, WC_LISTVIEWW, L"", style | WS_CHILD | LVS_REPORT, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!m_hWnd) return nullptr;
    // The property must be there before the procedure is replaced: Proc passes messages to
    // DefWindowProcW while it finds no object, and the list view would miss them.
    SetPropW(m_hWnd, kListProp, reinterpret_cast<HANDLE>(this));
    m_pfnDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CEditListCtrl::Proc)));
    m_hToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                                 m_hWnd, nullptr, nullptr, nullptr);
    if (m_hToolTip) {
        // One tool serves the whole list. It starts with an empty rectangle, which UpdateToolTip
        // moves to the cell under the mouse; the pair of window and id 1 must be the same there.
        // The callback text makes the tooltip ask for its words through TTN_GETDISPINFOW each
        // time.
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = m_hWnd;
        ti.uId = 1;
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    return m_hWnd;
}

int CEditListCtrl::InsertColumn(int column, const std::wstring& caption, int width) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<LPWSTR>(caption.c_str());
    c.cx = width;
    c.iSubItem = column;
    return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

int CEditListCtrl::RowCount() const { return static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

// Row 3, column 2 gives "302". Columns must stay below 100, or a key would fall into the next row;
// SetCellTip and GetCellTip turn others away.
std::wstring CEditListCtrl::TipKey(int row, int column) { return std::to_wstring(row * kMaxTipColumns + column); }

// An index outside 0 to the row count appends. The row's place is taken from the list's answer,
// and a negative answer leaves tips and properties untouched.
int CEditListCtrl::InsertRow(int index, const std::wstring& title) {
    const int count = RowCount();
    if (index < 0 || index > count) index = count;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(title.c_str());
    const int at = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return at;
    const size_t slot = std::min(static_cast<size_t>(at), m_rowProperties.size());
    m_rowProperties.insert(m_rowProperties.begin() + static_cast<std::ptrdiff_t>(slot), std::map<int, int>{});
    // The old tips must move before the new one is set, or the new title's tip would be pushed
    // down with them. With 5 rows and an insert at 2, key 200 first becomes 300 and is then filled
    // anew; an insert at 5 moves nothing.
    if (at < count) ShiftTipsDown(at);
    SetCellTip(at, 0, title);
    return at;
}

BOOL CEditListCtrl::SetCellText(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    const BOOL ok = static_cast<BOOL>(
        SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
    if (ok) SetCellTip(row, column, text);
    return ok;
}

std::wstring CEditListCtrl::GetCellText(int row, int column) const {
    std::vector<wchar_t> buffer(1024, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const int n = static_cast<int>(
            SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // The list cuts a long text without saying so. A length that fills the buffer may be a cut
        // one, so the read is repeated with four times the room: 1023 characters in the first
        // buffer lead to a second try with 4096.
        if (n < static_cast<int>(buffer.size()) - 1) return std::wstring(buffer.data(), static_cast<size_t>(std::max(0, n)));
        buffer.resize(buffer.size() * 4);
    }
}

int CEditListCtrl::SetRowTypeEditable(int row) {
    if (row < 0 || row >= static_cast<int>(m_rowProperties.size())) return 0;
    // The inner key is the column and 1 means editable. OnLeftButtonDown and PlaceEditor both look
    // for this entry before they show or move the type chooser.
    m_rowProperties[static_cast<size_t>(row)][1] = 1;
    return 1;
}

void CEditListCtrl::ShiftTipsDown(int fromRow) {
    if (fromRow < 0) return;
    // Built as a second map because renaming keys in place could overwrite the next row's tips
    // before they were read. From row 2 on, 201 becomes 301, while 105 stays.
    std::map<std::wstring, std::wstring> moved;
    for (auto& [key, text] : m_tips) {
        const long k = std::wcstol(key.c_str(), nullptr, 10);
        const int row = static_cast<int>(k / kMaxTipColumns), column = static_cast<int>(k % kMaxTipColumns);
        moved[row >= fromRow ? TipKey(row + 1, column) : key] = std::move(text);
    }
    m_tips = std::move(moved);
}

// Drops the row's tips and properties and moves those below up by one: for row 2, key 201 goes and
// 301 becomes 201. It does not delete the list's own row. When several rows go, work from the
// highest number down, since each call renumbers the rows after it.
void CEditListCtrl::RemoveRowTips(int row) {
    if (row < 0) return;
    std::map<std::wstring, std::wstring> kept;
    for (auto& [key, text] : m_tips) {
        const long k = std::wcstol(key.c_str(), nullptr, 10);
        const int r = static_cast<int>(k / kMaxTipColumns), column = static_cast<int>(k % kMaxTipColumns);
        if (r == row) continue;
        kept[r > row ? TipKey(r - 1, column) : key] = std::move(text);
    }
    m_tips = std::move(kept);
    if (row < static_cast<int>(m_rowProperties.size()))
        m_rowProperties.erase(m_rowProperties.begin() + row);
}

void CEditListCtrl::SetCellTip(int row, int column, const std::wstring& text) {
    if (row < 0 || column < 0 || column >= kMaxTipColumns) return;
    m_tips[TipKey(row, column)] = text;
}

std::wstring CEditListCtrl::GetCellTip(int row, int column) const {
    if (row < 0 || column < 0 || column >= kMaxTipColumns) return {};
    const auto it = m_tips.find(TipKey(row, column));
    return it == m_tips.end() ? std::wstring() : it->second;
}

void CEditListCtrl::ClearCellTips() { m_tips.clear(); }

RECT CEditListCtrl::SubItemRect(int row, int column, int part) const {
    // LVM_GETSUBITEMRECT reads its question from the rectangle it fills: the column in top, the
    // part in left. On failure the result is an empty rectangle, which no click can hit.
    RECT r{};
    r.top = column;
    r.left = part;
    if (!SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return RECT{};
    return r;
}

// ---- Editing ----

void CEditListCtrl::OpenTitleEditor(int row) {
    const RECT label = SubItemRect(row, 0, LVIR_LABEL);
    if (!m_edit.IsOpen() && !m_edit.Create(WS_BORDER | ES_AUTOHSCROLL, label, m_hWnd, kEditorId)) return;
    SendMessageW(m_edit.GetHwnd(), WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
    SendMessageW(m_edit.GetHwnd(), EM_LIMITTEXT, kTitleLimit, 0);
    const std::wstring text = GetCellText(row, 0);
    // EM_LIMITTEXT restrains typing but not SetWindowTextW, hence the cut here.
    SetWindowTextW(m_edit.GetHwnd(), text.substr(0, kTitleLimit).c_str());
    SendMessageW(m_edit.GetHwnd(), EM_SETSEL, 0, -1);
    PlaceEditor();
    ShowWindow(m_edit.GetHwnd(), SW_SHOW);
    SetFocus(m_edit.GetHwnd());
}

void CEditListCtrl::OpenTypeChooser(int row) {
    m_combo.Destroy();
    RECT cell = SubItemRect(row, 1, LVIR_BOUNDS);
    RECT drop = cell;
    // The height given to a drop-down combo box includes its opened list, so 200 is room for the
    // choices and not the height of the cell. PlaceEditor keeps the same 200 when it moves the
    // box.
    drop.bottom = cell.top + 200;
    if (!m_combo.Create(WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, drop, m_hWnd, kEditorId)) return;
    for (const SAttachmentType& t : AttachmentTypes()) m_combo.InsertString(0, t.name, t.id);
    SendMessageW(m_combo.GetHwnd(), WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
    m_combo.SelectPrefix(GetCellText(row, 1));
    PlaceEditor();
    ShowWindow(m_combo.GetHwnd(), SW_SHOW);
    SetFocus(m_combo.GetHwnd());
}

// Puts the open editor back over its cell after scrolling or typing. The chooser is inset by 4
// pixels and moved only while its row is marked as type-editable.
void CEditListCtrl::PlaceEditor() {
    if (m_nEditRow < 0) return;
    if (m_edit.IsOpen()) {
        const RECT r = SubItemRect(m_nEditRow, 0, LVIR_LABEL);
        MoveWindow(m_edit.GetHwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    } else if (m_combo.IsOpen() && m_nEditRow < static_cast<int>(m_rowProperties.size()) &&
               m_rowProperties[static_cast<size_t>(m_nEditRow)].count(1) &&
               m_rowProperties[static_cast<size_t>(m_nEditRow)].at(1) == 1) {
        RECT r = SubItemRect(m_nEditRow, 1, LVIR_BOUNDS);
        MoveWindow(m_combo.GetHwnd(), r.left + 4, r.top, r.right - r.left - 4, 200, TRUE);
    }
}

// Closes whichever editor is open; with commit 0 the input is dropped and the cell just repainted.
// An empty or unchanged text is ignored without a message, and the row is checked against the
// count because rows may have gone during the edit.
void CEditListCtrl::EndEdit(int commit) {
    const int row = m_nEditRow;
    if (m_edit.IsOpen()) {
        // Read before Destroy, as the text goes with the window. The editor is closed before the
        // message box or the parent gets a turn, so an EndEdit arriving meanwhile does not commit
        // the same input twice.
        std::wstring text = commit ? m_edit.GetText() : std::wstring();
        if (text.size() > kTitleLimit) text.resize(kTitleLimit);
        m_edit.Destroy();
        if (commit && row >= 0 && row < RowCount() && !text.empty() && text != GetCellText(row, 0)) {
            if (text.find_first_not_of(L' ') == std::wstring::npos) {
                MessageBoxW(m_hWnd, L"标题不能为空", L"提示", MB_OK | MB_ICONINFORMATION);
            } else {
                SetCellText(row, 0, text);
                // The pointer is good only until SendMessageW returns; a parent that wants the
                // title later must copy it.
                SendMessageW(GetParent(m_hWnd), kEditListTitleChanged, reinterpret_cast<WPARAM>(text.c_str()), row);
            }
        }
        if (row >= 0) {
            RECT r = SubItemRect(row, 0, LVIR_BOUNDS);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
    } else if (m_combo.IsOpen()) {
        const std::wstring text = m_combo.GetCurText();
        const int type = static_cast<int>(m_combo.GetCurData());
        m_combo.Destroy();
        if (commit && row >= 0 && row < RowCount() && !text.empty() && text != GetCellText(row, 1)) {
            // A second full text is refused and the cell keeps its old name: with the full text in
            // row 0, choosing type 1 in row 2 shows the message. Row 0 itself passes this test.
            if (type == kFullTextType && m_nFullTextRow >= 0 && m_nFullTextRow != row) {
                MessageBoxW(m_hWnd, L"已经存在全文，请重新设置附件类型", L"系统提示", MB_OK | MB_ICONINFORMATION);
            } else {
                SetCellText(row, 1, text);
                // The same message number has two meanings: sent to the list, its wParam is the
                // commit flag; sent to the parent, it is the new type. The cell is already written
                // and the answer is not read, so a parent that refuses must restore the name
                // itself.
                SendMessageW(GetParent(m_hWnd), kEndInPlaceEdit, static_cast<WPARAM>(type), row);
            }
        }
        if (row >= 0) {
            RECT r = SubItemRect(row, 1, LVIR_BOUNDS);
            OffsetRect(&r, 4, 0);
            InvalidateRect(m_hWnd, &r, TRUE);
        }
    }
}

void CEditListCtrl::OnLeftButtonDown(WPARAM w, LPARAM l) {
    // The earlier edit ends first because it still needs the old m_nEditRow, and because the
    // parent may change rows while it is told, which would make an earlier hit test stale.
    EndEdit(1);
    LVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    m_nEditRow = hit.iItem;
    // The list's own handling takes the focus, so it has to run before an editor is opened and
    // given the focus.
    Default(WM_LBUTTONDOWN, w, l);
    if (hit.iItem < 0) return;
    const RECT label = SubItemRect(hit.iItem, 0, LVIR_LABEL);
    if (PtInRect(&label, hit.pt)) {
        OpenTitleEditor(hit.iItem);
        return;
    }
    const RECT type = SubItemRect(hit.iItem, 1, LVIR_BOUNDS);
    if (PtInRect(&type, hit.pt) && !m_bTypeLocked && hit.iItem < static_cast<int>(m_rowProperties.size())) {
        const auto& props = m_rowProperties[static_cast<size_t>(hit.iItem)];
        const auto it = props.find(1);
        if (it != props.end() && it->second == 1) OpenTypeChooser(hit.iItem);
    }
}

// Decides whether a cell's text names a document that may be opened, and fills path with the
// resolved name only on success. An empty text, an unset folder or any file system error means no.
bool CEditListCtrl::MayOpenDocument(const std::wstring& text, std::wstring* path) const {
    namespace fs = std::filesystem;
    if (text.empty() || m_strDocumentFolder.empty()) return false;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::path(m_strDocumentFolder), ec);
    if (ec) return false;
    fs::path target = fs::path(text);
    // A relative text counts from the document folder. Both sides are resolved before they are
    // compared: "a/../b.pdf" ends up as "b.pdf" and passes this step, "../b.pdf" still begins with
    // ".." and is refused.
    if (target.is_relative()) target = folder / target;
    const fs::path file = fs::weakly_canonical(target, ec);
    if (ec || !fs::is_regular_file(file, ec) || ec) return false;
    // Inside the folder, after links and ".." are resolved.
    const auto rel = file.lexically_relative(folder);
    if (rel.empty() || rel.native().rfind("..", 0) == 0) return false;
    if (IsProgramName(file)) return false;
    struct stat st {};
    // A file with an execute bit for owner, group or others is refused, whatever its extension.
    if (::stat(file.c_str(), &st) != 0 || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
    if (path) *path = file.wstring();
    return true;
}

void CEditListCtrl::OnDoubleClick(WPARAM w, LPARAM l) {
    const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    LVHITTESTINFO hit{};
    hit.pt = p;
    SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (m_bEditable) {
        EndEdit(1);
        Default(WM_LBUTTONDBLCLK, w, l);
        if (hit.iItem >= 0) {
            // The bounds of column 0 span the whole row, so a double click on any column of a row
            // reaches the parent.
            const RECT bounds = SubItemRect(hit.iItem, 0, LVIR_BOUNDS);
            if (PtInRect(&bounds, p)) SendMessageW(GetParent(m_hWnd), kEditListDoubleClick, static_cast<WPARAM>(hit.iItem), 0);
        }
        return;
    }
    Default(WM_LBUTTONDBLCLK, w, l);
    if (hit.iItem < 0) return;
    const std::wstring text = GetCellText(hit.iItem, 1);
    if (text.empty()) return;
    // The cell's text comes from a synced record: only a document of the user's own folder
    // is opened, with no parameters.
    std::wstring file;
    if (!MayOpenDocument(text, &file)) {
        LogRefusal(text);
        return;
    }
    // The resolved path is handed over, not the cell's text, so what is opened is exactly what was
    // checked.
    ShellExecuteW(m_hWnd, L"open", file.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}

// ---- Tooltips ----

void CEditListCtrl::UpdateToolTip(POINT p) {
    if (!m_hToolTip) return;
    LVHITTESTINFO hit{};
    hit.pt = p;
    SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const bool tool = hit.iItem >= 0 && (hit.flags & m_nTipHitMask) != 0;
    // The same number as in TipKey, with -1 for no cell. While the mouse stays in one cell the key
    // does not change and the tool is left alone.
    const int key = tool ? hit.iItem * kMaxTipColumns + hit.iSubItem : -1;
    if (key == m_nTipKey) return;
    m_nTipKey = key;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = 1;
    ti.rect = tool ? SubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS) : RECT{};
    if (tool && hit.iSubItem == 0) {
        const RECT row = ti.rect;
        const RECT second = SubItemRect(hit.iItem, 1, LVIR_BOUNDS);
        // Column 0 reports the whole row as its bounds, so its tool is cut off where column 1
        // begins; without a visible second column the whole row is kept.
        ti.rect.right = second.right > second.left ? second.left : row.right;
    }
    SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CEditListCtrl::OnTipRequest(NMHDR* hdr) {
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    // A tool named by the list's own window is not one of the cells.
    if ((di->uFlags & TTF_IDISHWND) && hdr->idFrom == reinterpret_cast<UINT_PTR>(m_hWnd)) return;
    SendMessageW(hdr->hwndFrom, TTM_SETMAXTIPWIDTH, 0, 400);
    // The request carries no position, so the cell is found again from the cursor.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(m_hWnd, &pt);
    LVHITTESTINFO hit{};
    hit.pt = pt;
    SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    m_strTip.clear();
    if (hit.iItem >= 0 && (hit.flags & m_nTipHitMask)) m_strTip = GetCellTip(hit.iItem, hit.iSubItem);
    // The tooltip reads the text after this method has returned, which is why it lives in a
    // member. An empty text shows no tip.
    di->lpszText = const_cast<LPWSTR>(m_strTip.c_str());
    if (!m_strTip.empty()) OnTipShown(hit.iItem, hit.iSubItem, m_strTip);
}

// ---- The window ----

LRESULT CEditListCtrl::Default(UINT m, WPARAM w, LPARAM l) { return CallWindowProcW(m_pfnDefault, m_hWnd, m, w, l); }

LRESULT CALLBACK CEditListCtrl::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CEditListCtrl*>(GetPropW(h, kListProp));
    if (!self) return DefWindowProcW(h, m, w, l);
    return self->WindowProc(m, w, l);
}

LRESULT CEditListCtrl::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case kEndInPlaceEdit:
            EndEdit(static_cast<int>(w));
            return 0;
        case WM_LBUTTONDOWN:
            if (!m_bEditable) break;
            OnLeftButtonDown(w, l);
            return 0;
        case WM_RBUTTONDOWN:
            // Input is committed before the click goes on to the list, so what a right click leads
            // to sees the new text.
            EndEdit(1);
            break;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(w, l);
            return 0;
        case WM_MOUSEMOVE:
            UpdateToolTip(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            break;
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
        case LVM_SCROLL: {
            // The list scrolls first, since PlaceEditor asks for the cell's new rectangle.
            // LVM_SCROLL is handled too so that scrolling by program also moves the editor.
            const LRESULT r = Default(m, w, l);
            if (m == WM_HSCROLL || (m == LVM_SCROLL && w != 0)) m_nScrollPos = GetScrollPos(m_hWnd, SB_HORZ);
            PlaceEditor();
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return r;
        }
        case WM_COMMAND:
            if (LOWORD(w) == kEditorId && HIWORD(w) == EN_CHANGE) PlaceEditor();
            break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            if (hdr && m_hToolTip && hdr->hwndFrom == m_hToolTip && hdr->code == TTN_GETDISPINFOW) {
                OnTipRequest(hdr);
                return 0;
            }
            break;
        }
        case WM_NCDESTROY: {
            // The handle is kept in a local because m_hWnd is cleared, which tells the destructor
            // that the window is gone; Default could no longer pass this last message on.
            HWND h = m_hWnd;
            RemovePropW(h, kListProp);
            m_hWnd = nullptr;
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnDefault));
            return CallWindowProcW(m_pfnDefault, h, m, w, l);
        }
        default:
            break;
    }
    return Default(m, w, l);
}

}  // namespace GridView
