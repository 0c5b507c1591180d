// The record viewer of the comparison dialog.

#include "Code/CiteForge/Dialogs/RecordViewer.h"

#include <cwctype>
#include <set>

#include "Code/CiteForge/Compare/FieldLabels.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Duplicate/ReferenceTypes.h"
#include "Code/CiteForge/Style/FieldTables.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"

namespace citeforge {
namespace {

constexpr wchar_t kClass[] = L"CiteForgeRecordViewer";
// Both the caption of the type row and the mark by which SetRecords and EndEdit tell that row from
// the field rows.
constexpr wchar_t kTypeLabel[] = L"文献类型";
constexpr wchar_t kMissing[] = L"缺失";

// The label tables' type keys of the types 1 to 11.
const wchar_t* const kTypeKeys[] = {L"book",    L"collection", L"degree",   L"conference", L"journal", L"eBulletin",
                                    L"general", L"standard",   L"newspaper", L"report",    L"patent"};

// The type number of a type row's text: a number of the table, or a type's name; 0 for none.
int TypeOfText(const std::wstring& text) {
    // Surrounding white space does not count, so " 7 " is read as "7", and text of nothing but
    // spaces gives 0.
    size_t a = 0, b = text.size();
    while (a < b && std::iswspace(text[a])) ++a;
    while (b > a && std::iswspace(text[b - 1])) --b;
    const std::wstring t = text.substr(a, b - a);
    if (t.empty()) return 0;
    // At most three digits are taken as a number, which keeps stoi within range: "007" gives 7 and
    // "999" gives 0, while "0007" is only compared with the names.
    bool digits = t.size() <= 3;
    for (wchar_t c : t) digits = digits && c >= L'0' && c <= L'9';
    if (digits) {
        const int n = std::stoi(t);
        // Types 12 to 15 are accepted here although kTypeKeys ends at 11; RecordViewerLabels lays
        // them out as type 5.
        return n >= 1 && n <= 15 ? n : 0;
    }
    for (int n = 1; n <= 15; ++n) {
        if (GetReferenceTypeName(n) == t) return n;
    }
    return 0;
}

bool RegisterViewerClass() {
    // The static is initialised on the first call only, so the class is registered once and a
    // failure is remembered, not retried.
    static const bool registered = [] {
        WNDCLASSW wc{};
        // The class starts with the default procedure. Create switches each window to WndProc once
        // its object pointer is in place.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = nullptr;
        wc.lpszClassName = kClass;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        return RegisterClassW(&wc) != 0;
    }();
    return registered;
}

}  // namespace

std::vector<std::wstring> RecordViewerLabels(int type) {
    if (type < 1 || type > 11) type = 5;
    std::vector<std::wstring> labels{kTypeLabel};
    // Starting with the type label keeps a field of the same name from adding a second type row.
    std::set<std::wstring> seen{kTypeLabel};
    const FieldLabelTable& table = GetFieldLabelTable();
    for (int position = 0; position < kFieldPositions; ++position) {
        // The labels are derived from the missing-field messages: the text before the last "缺失" is
        // the label, so a message "X缺失" yields "X". A position whose message lacks that word has
        // no row.
        std::wstring label = MissingFieldLabel(kTypeKeys[type - 1], position);
        const size_t cut = label.rfind(kMissing);
        if (cut == std::wstring::npos) continue;
        label.erase(cut);
        // Only labels found in the table pass, which SetRecords relies on when it looks them up
        // with at(). The insert comes last, so a repeated label keeps its first position.
        if (label.empty() || !table.count(label) || !seen.insert(label).second) continue;
        labels.push_back(label);
    }
    return labels;
}

CRecordViewer::~CRecordViewer() {
    // The parent may already have destroyed its child window. Clearing the user data first sends
    // the messages of DestroyWindow to the default procedure instead of to an object that is going
    // away.
    if (m_wnd && IsWindow(m_wnd)) {
        SetWindowLongPtrW(m_wnd, GWLP_USERDATA, 0);
        DestroyWindow(m_wnd);
    }
}

HWND CRecordViewer::Create(HWND parent, const RECT& rect, UINT id) {
    if (!RegisterViewerClass()) return nullptr;
    m_wnd = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                            rect.right - rect.left, rect.bottom - rect.top, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (!m_wnd) return nullptr;
    // The pointer is stored before the procedure is replaced, so WndProc finds its object from its
    // first message on.
    SetWindowLongPtrW(m_wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CRecordViewer::WndProc));
    RECT client;
    GetClientRect(m_wnd, &client);
    m_list = CreateWindowExW(0, L"SysListView32", L"",
                             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                 LVS_SHOWSELALWAYS,
                             0, 0, client.right, client.bottom, m_wnd, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    // m_wnd stays set here, and the destructor destroys that window.
    if (!m_list) return nullptr;
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)))
        SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return m_wnd;
}

// Create adds no columns. The owner has to insert column 0 for the labels and column 1 for the
// values, the indexes used throughout this class.
void CRecordViewer::InsertColumn(int index, const std::wstring& text, int format, int width) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    col.fmt = format;
    col.cx = width;
    col.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

void CRecordViewer::SetRecords(const std::wstring&, std::shared_ptr<SLiteratureInfo> record, int type) {
    // A running edit is dropped before its row disappears. When the call comes from a notification
    // of EndEdit, m_edit is already null and this does nothing.
    EndEdit(false);
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    if (!record) return;
    const FieldLabelTable& table = GetFieldLabelTable();
    int row = 0;
    for (const std::wstring& label : RecordViewerLabels(type)) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(label.c_str());
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::wstring value;
        if (label == kTypeLabel) {
            // A copy is normalised because the call may change its argument; the record's own
            // sStyle must stay as it is. The returned text is what the cell shows.
            std::wstring style = record->sStyle;
            value = NormalizeReferenceType(style);
        } else {
            // A label can stand for several fields, and the cell shows the first of them.
            value = (*record).*(table.at(label).front().member);
        }
        SetListCell(m_list, row, 1, value);
        ++row;
    }
}

void CRecordViewer::GetCellText(std::wstring& text, int row, int column) const { text = ListCellText(m_list, row, column); }

int CRecordViewer::RowCount() const { return static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

LRESULT CRecordViewer::SendMessage(WPARAM wParam, LPARAM lParam) {
    // WndProc commits only if both parameters are non-zero; a zero in either one drops the edit.
    return SendMessageW(m_wnd, kViewerEndEdit, wParam, lParam);
}

void CRecordViewer::ShowLiterature(ISwitchboard& sb, const std::wstring& user, const std::wstring& vunGuid,
                                   const std::wstring& literGuid) {
    auto record = std::make_shared<SLiteratureInfo>();
    // Any result but 0 means the record was not read, and the list is emptied.
    if (sb.GetLiteratureInfo(record, vunGuid, user, literGuid, -1, -1) != 0) {
        SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
        return;
    }
    std::wstring style = record->sStyle;
    // Here the changed argument matters, not the returned name: stoi needs the type number that
    // normalising leaves in the copy.
    NormalizeReferenceType(style);
    SetRecords(vunGuid, record, std::stoi(style));
}

void CRecordViewer::BeginEdit(int row) {
    // Committing the previous edit can notify the owner, who may lay out another type with fewer
    // rows. The row is therefore checked only afterwards.
    EndEdit(true);
    if (row < 0 || row >= RowCount()) return;
    RECT cell{};
    // LVM_GETSUBITEMRECT reads its input from the rectangle: top holds the column and left the
    // part wanted. It then overwrites both with the cell's bounds.
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell))) return;
    const std::wstring text = ListCellText(m_list, row, 1);
    m_edit = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left,
                             cell.top, cell.right - cell.left, cell.bottom - cell.top, m_list, nullptr, nullptr,
                             nullptr);
    if (!m_edit) return;
    m_editRow = row;
    SendMessageW(m_edit, WM_SETFONT, SendMessageW(m_list, WM_GETFONT, 0, 0), 0);
    // As in Create, the pointer goes in before the procedure is replaced. The edit control's own
    // procedure is kept, since EditProc passes on to it whatever it does not handle.
    SetWindowLongPtrW(m_edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CRecordViewer::EditProc)));
    SendMessageW(m_edit, EM_SETSEL, 0, -1);
    SetFocus(m_edit);
}

void CRecordViewer::EndEdit(bool commit) {
    // Destroying the edit or moving the focus can lead back here, and the flag stops a second run.
    if (!m_edit || m_ending) return;
    m_ending = true;
    const int row = m_editRow;
    const int length = GetWindowTextLengthW(m_edit);
    // One extra character holds the terminator: a text of 3 needs a buffer of 4 and is then cut
    // back to 3.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(m_edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    HWND edit = m_edit;
    // Cleared before DestroyWindow, so that the WM_KILLFOCUS it causes no longer matches m_edit in
    // EditProc and does not commit again.
    m_edit = nullptr;
    m_editRow = -1;
    const bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    // The list takes the focus only if the edit still had it, so a click on another control keeps
    // the focus there.
    if (hadFocus) SetFocus(m_list);
    m_ending = false;
    if (!commit || row < 0) return;
    const std::wstring before = ListCellText(m_list, row, 1);
    // The type cell is not written here. The owner gets the number, so "7" for " 7 ", and
    // ApplyViewerNotify lays out all rows again.
    if (ListCellText(m_list, row, 0) == kTypeLabel) {
        const int type = TypeOfText(text);
        if (type == 0) return;  // neither a number nor a name of the table: the row keeps its type
        if (m_notify) m_notify(row, eMulLineTypeChanged, std::to_wstring(type));
        return;
    }
    SetListCell(m_list, row, 1, text);
    // Unchanged text raises no notification. The callback runs last, when the edit state is
    // already reset, so it may call SetRecords.
    if (m_notify && text != before) m_notify(row, eMulLineCellEdited, text);
}

LRESULT CALLBACK CRecordViewer::WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CRecordViewer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // There is no object once the destructor has cleared the pointer, and the default procedure
    // handles everything.
    if (self) {
        switch (m) {
            case kViewerEndEdit:
                self->EndEdit(w != 0 && l != 0);
                return 1;
            case WM_SIZE:
                if (self->m_list) MoveWindow(self->m_list, 0, 0, LOWORD(l), HIWORD(l), TRUE);
                return 0;
            case WM_NOTIFY: {
                auto* hdr = reinterpret_cast<NMHDR*>(l);
                if (hdr->hwndFrom == self->m_list && hdr->code == NM_CLICK && self->m_editable) {
                    auto* act = reinterpret_cast<NMITEMACTIVATE*>(l);
                    // A click beside the rows gives an item of -1, and a click in column 0 hits a
                    // label; neither opens an edit.
                    if (act->iItem >= 0 && act->iSubItem == 1) self->BeginEdit(act->iItem);
                }
                return 0;
            }
            default:
                break;
        }
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK CRecordViewer::EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CRecordViewer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self || !self->m_editProc) return DefWindowProcW(h, m, w, l);
    const WNDPROC base = self->m_editProc;
    switch (m) {
        case WM_GETDLGCODE:
            // Claims Enter and Esc for the edit; otherwise the dialog would take them as its
            // default button and cancel.
            return DLGC_WANTALLKEYS | CallWindowProcW(base, h, m, w, l);
        case WM_KEYDOWN:
            if (w == VK_RETURN || w == VK_ESCAPE) {
                // EndEdit destroys this window, so the base procedure must not be called with it
                // afterwards.
                self->EndEdit(w == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            // The characters that belong to Enter and Esc (27) are swallowed too, so the edit
            // control never sees them.
            if (w == L'\r' || w == 27) return 0;
            break;
        case WM_KILLFOCUS:
            if (h == self->m_edit) {
                // The control handles the loss of focus first, because EndEdit then destroys it.
                CallWindowProcW(base, h, m, w, l);
                self->EndEdit(true);
                return 0;
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(base, h, m, w, l);
}

int ApplyViewerNotify(CRecordViewer& viewer, const std::wstring& vunGuid, const std::shared_ptr<SLiteratureInfo>& record,
                      int row, int kind, const std::wstring& text) {
    if (kind == eMulLineTypeChanged) {
        record->sStyle = text;
        // Sets bit 4 (value 16), which marks sStyle as present in the record.
        record->nMask |= 1 << 4;
        // EndEdit sends the type as a plain number, so stoi can read it. The same record is laid
        // out again, and edits already applied to it remain.
        viewer.SetRecords(vunGuid, record, std::stoi(text));
    } else if (kind == eMulLineCellEdited) {
        std::wstring label;
        // The row number is turned into a label through the list itself, so this must run while
        // the rows are still those of the notification.
        viewer.GetCellText(label, row, 0);
        // A row the label table does not name (none of the viewer's layouts has one) writes nothing.
        ApplyFieldLabel(*record, label, text);
    }
    return 1;
}

}  // namespace citeforge
