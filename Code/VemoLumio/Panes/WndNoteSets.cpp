/*
 * Lists a document's annotations, one row each, and keeps the list in step as annotations come and
 * go. LoadAnnotations rebuilds it from the reader and OnAnnotationChanged adds or removes a single
 * row; both add through AddAnnotationRow. Each row carries a key from m_nKey in its lParam, and
 * m_mapData and the list's m_mapRowIcon are filed under that key, so all three must change
 * together. Selecting a row or choosing the delete command reports the annotation's id through
 * m_fnNotify; the command itself removes no row.
 */
#include "Code/VemoLumio/Panes/WndNoteSets.h"

#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/Menus.h"

namespace {

struct SKindRow {
    int type;
    const wchar_t* kind;
    const wchar_t* icon;
};
constexpr SKindRow kKinds[] = {
    {0, L"书签", L"@50463"}, {1, L"高亮", L"@50462"}, {3, L"下划线", L"@50469"}, {4, L"直线", L"@50465"},
    {7, L"曲线", L"@50466"}, {9, L"矩形", L"@50467"}, {10, L"椭圆", L"@50468"}, {19, L"笔记", L"@50464"},
};
constexpr wchar_t kNoteKind[] = L"笔记", kNoteIcon[] = L"@50464";

std::wstring PageText(int page) {
    wchar_t buf[32];
    swprintf(buf, 32, L"第%d页", page);
    return buf;
}

// The message takes the row in wParam, so iItem is not set. The list only reads the text and
// copies it, which is why the const can be cast away.
void SetCellText(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::wstring CellText(HWND list, int row, int column) {
    wchar_t buf[256] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buf;
}

// Returns 0 on failure, which is never a real key because keys are counted from 1.
int RowKey(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return static_cast<int>(item.lParam);
}

}  // namespace

// The two numberings do not run in step: 4 becomes 9 and 5 becomes 7. An unknown kind gives -1,
// for which NoteSetLook finds no entry, so AddAnnotationRow leaves the annotation out.
int NoteSetType(int readerKind) {
    switch (readerKind) {
        case 1: return 1;    // highlight
        case 2: return 3;    // underline
        case 3: return 4;    // line
        case 4: return 9;    // rectangle
        case 5: return 7;    // curve
        case 6: return 10;   // ellipse
        case 19: return 19;  // note
        default: return -1;
    }
}

// Type 1 gives "高亮" with its own icon, or "高亮笔记" with the note icon when commented. Types 9 and 19
// become just "笔记" when commented. An unknown type gives an empty kind, which AddAnnotationRow
// tests for.
SNoteSetLook NoteSetLook(int type, bool commented) {
    for (const SKindRow& k : kKinds) {
        if (k.type != type) continue;
        if (!commented) return {k.kind, k.icon};
        if (type == 9 || type == 19) return {kNoteKind, kNoteIcon};
        return {std::wstring(k.kind) + kNoteKind, kNoteIcon};
    }
    return {};
}

bool ItemXmlHasComment(const std::wstring& xml) { return View::ItemXmlIsComment(xml); }

CWndNoteSets::~CWndNoteSets() {
    if (m_list.m_hWnd && IsWindow(m_list.m_hWnd)) ::DestroyWindow(m_list.m_hWnd);
}

LRESULT CWndNoteSets::OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    switch (msg) {
        case WM_CREATE: {
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            m_list.Create(m_hWnd, rc, nullptr,
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_REPORT | LVS_SINGLESEL, 0,
                          kListId);
            if (m_list.m_hWnd) {
                SendMessageW(m_list.m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                             LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
                const wchar_t* names[] = {L"类型", L"页码", L"描述"};
                const int widths[] = {60, 60, 80};
                for (int i = 0; i < 3; ++i) {
                    LVCOLUMNW col{};
                    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
                    col.fmt = LVCFMT_LEFT;
                    col.cx = widths[i];
                    col.pszText = const_cast<wchar_t*>(names[i]);
                    SendMessageW(m_list.m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
                }
            }
            m_nKey = 0;
            return 0;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(kListId)) break;
            if (hdr->code == LVN_ITEMCHANGED) {
                auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
                // Only the change from unselected to selected counts; a focus change or a
                // deselection reports nothing. A notice for all rows at once has iItem -1, for
                // which DataOfRow returns null.
                if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
                    if (std::shared_ptr<SListData> data = DataOfRow(change->iItem); data && m_fnNotify)
                        m_fnNotify(data->sId, data->nComment, eNoteSetsSelect);
                }
            }
            // The list paints itself from the reflected notices.
            return SendMessageW(hdr->hwndFrom, OCM_NOTIFY, wParam, lParam);
        }
        case WM_CONTEXTMENU: {
            // Read as signed, because a screen left of or above the primary one has negative
            // coordinates: a low word of 65436 is -100.
            POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            RECT lr{};
            if (!m_list.m_hWnd || !GetWindowRect(m_list.m_hWnd, &lr) || !PtInRect(&lr, pt)) return 0;
            if (SendMessageW(m_list.m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return 0;
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, kCmdDelete, L"删除");
            MONITORINFO mi{};
            mi.cbSize = sizeof mi;
            // Keeps x inside the monitor's work area: if that runs from 0 to 1920, 1950 becomes
            // 1919.
            if (GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi))
                pt.x = std::max<LONG>(mi.rcWork.left, std::min<LONG>(pt.x, mi.rcWork.right - 1));
            // The choice comes back as a WM_COMMAND to this window and is handled by the case
            // below, after the menu is destroyed.
            TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
            DestroyMenu(menu);
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kCmdDelete) {
                OnDeleteCommand();
                return 0;
            }
            break;
        default:
            break;
    }
    return CPaneWindow::OnPaneMessage(msg, wParam, lParam, handled);
}

// When the pane is narrower than kLeastWidth the list keeps its last size.
void CWndNoteSets::OnPaneSize(int width, int height) {
    if (width >= kLeastWidth && m_list.m_hWnd) ::MoveWindow(m_list.m_hWnd, 0, 0, width, height, TRUE);
}

int CWndNoteSets::SelectedRow() const {
    if (!m_list.m_hWnd) return -1;
    return static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Goes by the key stored in the row, not by the row number, since rows move up when one above them
// is deleted. *key is set even when no data is found for it, but not for a negative row or without
// a list.
std::shared_ptr<SListData> CWndNoteSets::DataOfRow(int row, int* key) const {
    if (!m_list.m_hWnd || row < 0) return nullptr;
    const int k = RowKey(m_list.m_hWnd, row);
    if (key) *key = k;
    const auto found = m_mapData.find(k);
    return found == m_mapData.end() ? nullptr : found->second;
}

void CWndNoteSets::OnDeleteCommand() {
    if (std::shared_ptr<SListData> data = DataOfRow(SelectedRow()); data && m_fnNotify)
        m_fnNotify(data->sId, data->nComment, eNoteSetsDelete);
}

// The range test matters, as LVM_SETITEMSTATE with row -1 would change every row. Selecting a row
// that was not selected yet raises LVN_ITEMCHANGED, so the owner is told as for a click.
bool CWndNoteSets::SelectRow(int row) {
    if (!m_list.m_hWnd || row < 0 || row >= static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0)))
        return false;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    return true;
}

// Leaves m_nKey counting on: if the last key was 5, the next row added gets 6.
void CWndNoteSets::DeleteAllRows() {
    if (m_list.m_hWnd) SendMessageW(m_list.m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    m_mapData.clear();
    m_list.m_mapRowIcon.clear();
}

void CWndNoteSets::Clear() {
    DeleteAllRows();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
    m_nKey = 0;
}

// *row is the place to insert at and moves on by one only when a row is added, so an annotation
// left out makes no gap: of three with the second left out, the others get rows 0 and 1.
bool CWndNoteSets::AddAnnotationRow(IDispatch* annotation, IDispatch* reader, int* row) {
    if (!annotation || !m_list.m_hWnd) return false;
    const std::wstring id = View::AnnotationId(annotation);
    const int page = View::AnnotationInteger(annotation);
    const std::wstring xml = View::AnnotationItemXml(reader, annotation);
    // Without id, page or item XML the annotation is not one the document holds.
    if (id.empty() || page <= 0 || xml.empty()) return false;
    const int type = NoteSetType(View::AnnotationKind(annotation));
    const bool commented = type == 19 || View::ItemXmlIsComment(xml);
    const SNoteSetLook look = NoteSetLook(type, commented);
    if (look.kind.empty()) return false;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = *row;
    item.pszText = const_cast<wchar_t*>(L"");
    item.lParam = ++m_nKey;
    const int at = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return false;
    *row = at;
    const std::wstring pageText = PageText(page);
    SetCellText(m_list.m_hWnd, at, 1, pageText);
    SetCellText(m_list.m_hWnd, at, 2, look.kind);
    // Filed only once the row exists, so a failed insertion leaves nothing behind in either map.
    m_mapData[m_nKey] = std::make_shared<SListData>(SListData{id, commented ? 1 : 0, look.icon});
    m_list.m_mapRowIcon[m_nKey] = std::make_shared<SAnnotationRow>(SAnnotationRow{look.icon, look.kind, page, L""});
    ++*row;
    InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
    return true;
}

void CWndNoteSets::LoadAnnotations(IDispatch* reader) {
    if (!reader) return;
    DeleteAllRows();
    VARIANT r;
    VariantInit(&r);
    CallReader(reader, kReaderAnnotations, {}, &r);
    IDispatch* list = vemo::platform::com::ArgObject(r);
    const int n = View::ReaderListCount(list);
    int row = 0;
    for (int i = 0; i < n; ++i) {
        if (IDispatch* a = View::ReaderListItem(list, i)) {
            AddAnnotationRow(a, reader, &row);
            // Gives back the reference held on each item. The list object is released by
            // VariantClear below, which must therefore follow its last use.
            a->Release();
        }
    }
    VariantClear(&r);
}

void CWndNoteSets::OnAnnotationChanged(IDispatch* reader, int action, IUnknown* annotation) {
    if (!reader || !annotation) return;
    IDispatch* a = nullptr;
    // QueryInterface adds a reference; every path from here on must reach the Release at the end.
    if (FAILED(annotation->QueryInterface(IID_IDocAnnotation, reinterpret_cast<void**>(&a))) || !a) return;
    if (action == 1) {
        const std::wstring id = View::AnnotationId(a);
        for (auto it = m_mapData.begin(); it != m_mapData.end(); ++it) {
            if (it->second->sId != id) continue;
            // Copied because erasing the entry below invalidates the iterator, and the key is
            // still needed for m_mapRowIcon.
            const int key = it->first;
            LVFINDINFOW find{};
            find.flags = LVFI_PARAM;
            find.lParam = key;
            const int row = static_cast<int>(
                SendMessageW(m_list.m_hWnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
            if (row >= 0 && row < static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0))) {
                SendMessageW(m_list.m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
                InvalidateRect(m_list.m_hWnd, nullptr, TRUE);
                m_mapData.erase(it);
                m_list.m_mapRowIcon.erase(key);
            }
            break;
        }
    } else if (action == 0 && m_list.m_hWnd) {
        // The row count as the position puts the new row at the end.
        int row = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
        AddAnnotationRow(a, reader, &row);
    }
    a->Release();
}

// Reads page and kind back from the list's cells, so it gives what the list really holds; the data
// is null where a row's key has no entry.
std::vector<CWndNoteSets::SRow> CWndNoteSets::Rows() {
    std::vector<SRow> rows;
    if (!m_list.m_hWnd) return rows;
    const int n = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        int key = 0;
        std::shared_ptr<SListData> data = DataOfRow(i, &key);
        rows.push_back({key, CellText(m_list.m_hWnd, i, 1), CellText(m_list.m_hWnd, i, 2), data});
    }
    return rows;
}
