// The list behaviour of the dialogs: the rows of the current table tool in the page, the
// selected row, the checked journals, the tab counts, switching tables, sorting by a column and
// the commands on rows.
#include <algorithm>
#include <cwchar>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;
using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The elements below `node` with exactly that tag, in document order.
std::vector<PageNode*> Tagged(PageNode* node, const wchar_t* tag) {
    std::vector<PageNode*> out;
    // A null node gives an empty list, so OnCheckAll can pass on what ById found without testing
    // it.
    if (!node) return out;
    for (PageNode* n : node->All())
        if (!n->IsText() && n->Tag() == tag) out.push_back(n);
    return out;
}

bool IsInput(const PageNode* n) { return n && !n->IsText() && n->Tag() == L"input"; }

// The presence of the attribute is the whole state: OnCheckBox and OnCheckAll test it with
// HasAttr, so unticking has to remove it rather than give it another value.
void SetChecked(PageNode* box, bool on) {
    if (!box) return;
    if (on) box->SetAttr(L"checked", L"checked");
    else box->RemoveAttr(L"checked");
}

}  // namespace

// ---- rendering ----

std::vector<TableColumn> CDlgHtmlOper::HeaderColumns(PageNode* header) const {
    // Columns come out in document order over all header rows, and BuildTableHtml writes its cells
    // in this same order.
    std::vector<TableColumn> columns;
    for (PageNode* row : Tagged(header, L"tr"))
        for (const auto& cell : row->Children()) {
            if (cell->IsText() || (cell->Tag() != L"td" && cell->Tag() != L"th")) continue;
            TableColumn c;
            c.width = cell->Attr(L"width");
            const std::wstring id = cell->Id();
            // The kind is the number after a four-character prefix of the cell's id, so an id
            // whose fifth and sixth characters are "12" gives kind 12. An id of one to four
            // characters gives kind 0, and a cell without an id gives -1, for which BuildCell
            // returns an empty cell.
            c.kind = id.empty() ? -1 : (id.size() > 4 ? static_cast<int32_t>(std::wcstol(id.c_str() + 4, nullptr, 10)) : 0);
            columns.push_back(c);
        }
    return columns;
}

// Draws positions from first up to but not including end, and does nothing while the tool has no
// redraw mark. Code that changes rows must therefore set m_nRefresh before it asks for a drawing.
// The exits that draw no table leave the mark set, so a later call tries again.
void CDlgHtmlOper::RenderRows(int first, int end) {
    if (!m_tool || !m_tool->m_nRefresh) return;
    m_autosizePending = 1;
    const std::string name = m_tool->GetName();
    const size_t colon = name.rfind(':');
    PageNode* data = ById(L"ID_TABLE_DATA");
    // The common end of each path below. New rows carry neither the highlight class nor ticks, so
    // the highlight is put back here and the rest is left to OnListTimer. Setting the timer again
    // under the same id restarts it, so drawings in quick succession share one tick.
    auto done = [&] {
        HighlightSelectedRow();
        SetTimer(kListTimer, 500);
        m_listTimerPending = true;
        PageChanged();
    };
    if (colon == std::string::npos) {
        if (data) data->SetInnerHTML(L"");
        return done();
    }
    // The suffix keeps its colon: a tool name ending in ":SDJ" looks for ID_TABLE_HEADER:SDJ first
    // and falls back to the plain ID_TABLE_HEADER.
    const std::wstring suffix = AnsiToWide(name.substr(colon));
    PageNode* header = ById(L"ID_TABLE_HEADER" + suffix);
    if (!header) header = ById(L"ID_TABLE_HEADER");
    if (!header) {
        if (data) data->SetInnerHTML(L"");
        return done();
    }
    // Only one header is shown at a time. The id is remembered rather than the node, so the old
    // header is looked up afresh when it has to be hidden.
    if (header->Id() != m_shownHeaderId) {
        SetClass(ById(m_shownHeaderId), L"table table-hide");
        SetClass(header, L"table");
        m_shownHeaderId = header->Id();
    }
    const std::vector<TableColumn> columns = HeaderColumns(header);
    if (data) {
        std::wstring html;
        m_tool->BuildTableHtml(html, columns, data->Attr(L"style"), first, end, true);
        data->SetInnerHTML(html);
    }
    done();
}

// The delayed second half of RenderRows. The timer is killed first, which makes it fire once for
// each drawing.
void CDlgHtmlOper::OnListTimer() {
    KillTimer(kListTimer);
    m_listTimerPending = false;
    if (m_autosizePending) CallAutosize();
    SyncCheckAll();
    // Set by AddJournalFromStyle: the last row becomes the selected one, since AddRow appends new
    // keys at the end. With 5 rows position 4 is asked for; if fewer rows are shown, GetShownKey
    // returns an empty key and the selection stays as it was.
    if (m_personalChanged) {
        const int n = m_tool ? m_tool->GetRowCount() : 0;
        const std::string key = n > 0 ? m_tool->GetShownKey(n - 1) : std::string();
        if (!key.empty()) m_selectedRowId = L"row:" + AnsiToWide(key);
        m_personalChanged = 0;
        HighlightSelectedRow();
    }
    PageChanged();
}

// ---- the selected row ----

void CDlgHtmlOper::SelectRow(PageNode* row) {
    // The old row loses its class before the new one gets it, so choosing the selected row again
    // leaves it highlighted. The row must not be null.
    SetClass(ById(m_selectedRowId), L"");
    SetClass(row, L"tr-high");
    m_selectedRowId = row->Id();
    UpdateToolbar(!m_selectedRowId.empty());
    PageChanged();
}

// Puts the highlight back after the rows were rebuilt, going by the remembered id. If that row is
// no longer in the page the selection is dropped, so the row commands cannot act on a journal that
// is not drawn.
void CDlgHtmlOper::HighlightSelectedRow() {
    if (m_selectedRowId.empty()) {
        UpdateToolbar(false);
        return;
    }
    if (PageNode* row = ById(m_selectedRowId)) {
        SetClass(row, L"tr-high");
        UpdateToolbar(true);
    } else {
        m_selectedRowId.clear();
        UpdateToolbar(false);
    }
    PageChanged();
}

// Leaves the toolbar as it is; a caller that needs the edit entry switched off calls
// UpdateToolbar(false) itself.
void CDlgHtmlOper::ClearSelectedRow() {
    if (PageNode* row = ById(m_selectedRowId)) {
        SetClass(row, L"");
        m_selectedRowId.clear();
        PageChanged();
    }
}

std::string CDlgHtmlOper::GetSelectedKey() const {
    // Strips the four characters of "row:", so "row:17" gives "17". No selection, or a row drawn
    // without a key, gives an empty string.
    const std::string id = WideToAnsi(m_selectedRowId);
    return id.size() > 4 ? id.substr(4) : std::string();
}

void CDlgHtmlOper::UpdateToolbar(bool rowSelected) {
    // Editing needs a selected row and, when there is a tool, one whose name contains SDJ.
    // Deleting and exporting depend on the checked journals instead, whichever row is selected.
    const bool edit = rowSelected && (!m_tool || Contains(m_tool->GetName(), "SDJ"));
    const bool checked = !m_checked.empty();
    const std::pair<const wchar_t*, bool> entries[] = {{L"EDIT", edit}, {L"DELETE", checked}, {L"EXPORT", checked}};
    // Each entry is a pair of elements in the page, one for the enabled and one for the disabled
    // look, and exactly one of the two is shown.
    for (const auto& [name, on] : entries) {
        SetClass(ById(std::wstring(name) + L"_ENABLE"), on ? L"showLi" : L"hideLi");
        SetClass(ById(std::wstring(name) + L"_DISABLE"), on ? L"hideLi" : L"showLi");
    }
}

// ---- check boxes ----

void CDlgHtmlOper::OnCheckBox(PageNode* box) {
    const std::string id = WideToAnsi(box->Id());
    // The key follows the eight characters of "checkID:", the prefix BuildCell writes into the
    // box's id.
    const std::string key = id.size() > 8 ? id.substr(8) : std::string();
    if (box->HasAttr(L"checked")) {
        if (!m_checked.count(key)) {
            // At the limit the tick is taken back at once, so that the page and m_checked keep
            // agreeing.
            if (CanCheckMore()) m_checked.insert(key);
            else SetChecked(box, false);
        }
        // A ticked box chooses its journal too: the row commands (write, submit, edit) act on
        // the journal the user ticked, as on a row clicked beside the box.
        PageNode* cell = box->Parent();
        PageNode* row = cell ? cell->Parent() : nullptr;
        // The attribute is read again because the limit may have just cleared it. Header boxes and
        // other layouts fail the "row:" test and select nothing.
        if (box->HasAttr(L"checked") && row && row->Tag() == L"tr" && row->Id().rfind(L"row:", 0) == 0) SelectRow(row);
    } else {
        m_checked.erase(key);
    }
    SyncCheckAll();
    HighlightSelectedRow();
    PageChanged();
}

void CDlgHtmlOper::OnCheckAll(PageNode* box) {
    const bool on = box->HasAttr(L"checked");
    if (on && !CanCheckMore()) {
        SetChecked(box, false);
        PageChanged();
        return;
    }
    PageNode* table = ById(L"idDataTable");
    // The box is expected as the first element of a row's first cell, which is how BuildCell
    // writes kind 1. Rows built otherwise are passed over.
    for (PageNode* row : Tagged(table, L"tr")) {
        PageNode* cell = nullptr;
        for (const auto& k : row->Children())
            if (!k->IsText()) {
                cell = k.get();
                break;
            }
        PageNode* input = nullptr;
        if (cell)
            for (const auto& k : cell->Children())
                if (!k->IsText()) {
                    input = k.get();
                    break;
                }
        if (!IsInput(input)) continue;
        const std::string id = WideToAnsi(input->Id());
        const std::string key = id.size() > 8 ? id.substr(8) : std::string();
        if (on) {
            if (!m_checked.count(key)) {
                // The limit can be reached halfway: the rows ticked so far stay ticked, the later
                // ones are left alone and the header box is cleared, since not all rows are
                // checked.
                if (!CanCheckMore()) {
                    SetChecked(box, false);
                    break;
                }
                m_checked.insert(key);
            }
        } else {
            m_checked.erase(key);
        }
        SetChecked(input, on);
    }
    HighlightSelectedRow();
    PageChanged();
}

// Carries m_checked over to freshly drawn boxes, which come without ticks, then derives the state
// of the header box from how many were found.
void CDlgHtmlOper::SyncCheckAll() {
    int found = 0;
    for (const std::string& key : m_checked)
        if (PageNode* box = ById(L"checkID:" + AnsiToWide(key))) {
            SetChecked(box, true);
            ++found;
        }
    const int shown = m_tool ? m_tool->GetShownCount() : 0;
    // The count is compared with all rows the tool shows, not just those drawn. With 3 rows shown,
    // 3 found boxes tick the header box and 2 do not; exactly 100 found boxes tick it as well. An
    // empty table leaves it clear.
    const bool on = found > 0 && (found == 100 || found >= shown);
    if (PageView* view = Page(); view && view->Body())
        for (PageNode* n : view->Body()->All())
            if (!n->IsText() && n->Id() == L"idCheckAll") SetChecked(n, on);
    PageChanged();
}

void CDlgHtmlOper::ClearChecked() {
    m_checked.clear();
    m_firstLoad = 1;
}

// ---- counts and tabs ----

HRESULT CDlgHtmlOper::UpdateCounts() {
    // Writes the row count on each tab whose tool name contains the prefix of m_firstFocus, that
    // is, the part before its last colon. On the first successful pass it also subscribes to the
    // tools.
    PageView* view = Page();
    if (!view || !view->Body()) return E_FAIL;
    const size_t colon = m_firstFocus.rfind(':');
    const std::string prefix = colon == std::string::npos ? m_firstFocus : m_firstFocus.substr(0, colon);
    const size_t from = colon == std::string::npos ? 0 : colon + 1;
    // Read once before the loop, because m_connected grows inside it; tested there, only the first
    // tool would be connected.
    const bool connect = m_connected.empty();
    m_totalCount = 0;
    if (m_manager)
        for (const auto& [name, tool] : m_manager->TableTools()) {
            if (name.find(prefix) == std::string::npos) continue;
            PageNode* tab = ById(AnsiToWide(name));
            if (!tab) continue;
            const int rows = tool ? tool->GetRowCount() : 0;
            // Names with a comma at or after the end of the prefix get their own tab count but
            // stay out of the total.
            if (name.find(',', from) == std::string::npos) m_totalCount += rows;
            std::wstring text = tab->InnerText();
            // The former count is cut off first, so "Name(3)" becomes "Name(5)" and not
            // "Name(3)(5)".
            const size_t paren = text.find(L'(');
            if (paren != std::wstring::npos) text.erase(paren);
            SetText(tab, text + L"(" + std::to_wstring(rows) + L")");
            if (connect && tool) {
                // The callback holds a bare this, so it has to be taken back before the dialog
                // goes away. m_connected records which tools hold it.
                tool->SetChangeCallback([this](const std::string& changed) { OnToolChanged(changed); });
                m_connected.push_back(tool);
            }
        }
    SetText(ById(L"ID_TOTAL_COUNT"), L"出版物总数: " + std::to_wstring(m_totalCount));
    PageChanged();
    return S_OK;
}

void CDlgHtmlOper::SetTabActive(const std::string& toolName, bool on) {
    SetClass(ById(AnsiToWide(toolName)), on ? L"active" : L"");
    PageChanged();
}

// Reached when a tool reports a committed change and after a journal was made from the library. It
// switches to that table if another is shown.
void CDlgHtmlOper::OnToolChanged(const std::string& toolName) {
    const std::string current = m_tool ? m_tool->GetName() : std::string();
    if (toolName != current) {
        SetTabActive(current, false);
        SetTabActive(toolName, true);
        if (m_manager) m_tool = m_manager->GetTableTool(toolName);
    }
    // Without the mark RenderRows would return at once and keep the old rows, for example when
    // this call only switches tables.
    if (m_tool) m_tool->m_nRefresh = 1;
    ShowRows();
    UpdateCounts();
}

void CDlgHtmlOper::OnClassify(const std::string& id) {
    const std::string old = m_tool ? m_tool->GetName() : std::string();
    if (m_manager) m_tool = m_manager->GetTableTool(id);
    // Clearing the filter also sets the redraw mark and returns to the unsorted order, which is
    // why the sort mark is reset further down.
    if (m_tool) m_tool->ClearFilter();
    // The page's tabs follow the table shown.
    if (old != id) {
        SetTabActive(old, false);
        SetTabActive(id, true);
    }
    m_checked.clear();
    ResetSortMark();
    ShowRows();
}

// ---- sorting ----

void CDlgHtmlOper::ResetSortMark() {
    if (m_sortedHeaderId.empty()) return;
    SetClass(ById(m_sortedHeaderId), L"td-sort");
    m_sortedHeaderId.clear();
    PageChanged();
}

// Sorts by the header clicked, or turns the direction round if it is sorted already. The id ends
// in a colon and the parts column|mode|start, where start is optional.
void CDlgHtmlOper::OnSort(PageNode* header, const std::string& id) {
    if (!m_tool) return;
    if (!m_sortedHeaderId.empty() && m_sortedHeaderId != header->Id()) SetClass(ById(m_sortedHeaderId), L"td-sort");
    const size_t colon = id.rfind(':');
    if (colon == std::string::npos) return;
    std::vector<std::string> parts;
    // Cuts the text after the colon at each bar and skips empty pieces, so ":2|0|1" gives 2, 0 and
    // 1. Running up to at == id.size() lets the last piece end without a bar.
    for (size_t at = colon + 1; at <= id.size();) {
        size_t bar = id.find('|', at);
        if (bar == std::string::npos) bar = id.size();
        if (bar > at) parts.push_back(id.substr(at, bar - at));
        at = bar + 1;
    }
    if (parts.size() < 2) return;
    const std::wstring cls = header->Attr(L"class");
    // True if the column counts as ascending now, so the new order is the opposite. On an unsorted
    // header an odd positive third part makes the first click descending; with ":2|0" the first
    // click sorts ascending and the second descending.
    bool up;
    if (cls == L"td-sort") {
        const long third = parts.size() > 2 ? std::strtol(parts[2].c_str(), nullptr, 10) : 0;
        up = third > 0 && third % 2 == 1;
    } else {
        up = cls == L"td-sort td-sort-up";
    }
    const std::wstring next = up ? L"td-sort td-sort-down" : L"td-sort td-sort-up";
    m_tool->Sort(static_cast<int>(std::strtol(parts[0].c_str(), nullptr, 10)),
                 static_cast<int>(std::strtol(parts[1].c_str(), nullptr, 10)), !up);
    // Sorting reorders the whole list, so the view goes back to its beginning.
    m_pageStart = 0;
    ShowRows();
    SetClass(header, next);
    m_sortedHeaderId = header->Id();
    PageChanged();
}

// ---- commands on rows ----

void CDlgHtmlOper::OnTableLink(const std::string& id) {
    if (!m_tool) return;
    // The action's windows (the style editor) are modal over this dialog, which is active again
    // when they end.
    m_tool->m_hOwner = m_hWnd;
    // The hook is off while the action runs, since its windows take the keyboard, and comes back
    // before the rows are drawn again.
    RemoveKeyboardHook();
    m_tool->OnLinkClick(id, [this](std::shared_ptr<std::string> style, std::shared_ptr<std::string> name) {
        return AddJournalFromStyle(style, name);
    });
    InstallKeyboardHook();
    ShowRows();
    UpdateCounts();
}

// The return value is 0 in every case; the outcome travels through result, which stays untouched
// if no library operation is set. It is 2 unless the operation changes it, and 1 drops the
// selection.
int CDlgHtmlOper::OpenJournalLibrary(unsigned* result) {
    if (!m_libraryOperation) return 0;
    unsigned r = 2;
    const int shown = m_libraryOperation(r);
    KeepCopyNotices();  // a publication dialog opened from the library took them
    if (!shown) {
        Info(L"期刊库页面缺失，无法添加新期刊");
    } else if (r == 1) {
        SetClass(ById(m_selectedRowId), L"");
        m_selectedRowId.clear();
        UpdateToolbar(false);
        PageChanged();
        // A journal made from the library is shown in its table.
        const std::string next = m_takeNextClassify ? m_takeNextClassify() : std::string();
        if (!next.empty()) OnToolChanged(next);
    }
    if (result) *result = r;
    return 0;
}

// Works like OpenJournalLibrary, but starts the page with no values and an empty key, where
// OpenEditPage passes the selected journal's.
int CDlgHtmlOper::OpenNewPage(unsigned* result) {
    if (!m_itemOperation) return 0;
    int r = 2;
    std::map<std::string, DBCell> values;
    const bool shown = m_itemOperation(values, std::string(), r);
    KeepCopyNotices();
    if (!shown) {
        Info(L"新建期刊页面缺失，无法新建期刊");
    } else if (r == 1) {
        SetClass(ById(m_selectedRowId), L"");
        m_selectedRowId.clear();
        UpdateToolbar(false);
        PageChanged();
    }
    if (result) *result = static_cast<unsigned>(r);
    return 0;
}

int CDlgHtmlOper::OpenEditPage() {
    if (!m_itemOperation) return 0;
    int r = 2;
    const std::string key = GetSelectedKey();
    std::map<std::string, DBCell> values;
    // Mask 3 reads both tables, the personal one last, so its value wins where both have a column
    // of the same name.
    if (m_tool) m_tool->GetRowValues(key, values, 3);
    const bool shown = m_itemOperation(values, key, r);
    KeepCopyNotices();
    if (!shown) Info(L"修改期刊页面缺失，无法修改期刊");
    return 0;
}

int CDlgHtmlOper::AddJournalFromStyle(const DBCell& stylePath, const DBCell& journalName) {
    auto cell = [](const std::string& t) { return std::make_shared<std::string>(t); };
    std::map<std::string, DBCell> values = {
        {"p_localStylePath", stylePath ? stylePath : cell("")},
        {"p_cname", journalName ? journalName : cell("")},
        {"p_type", cell(WideToAnsi(L"中文期刊"))},
        {"p_cycle", cell(WideToAnsi(L"其它"))},
        {"p_level", cell(WideToAnsi(L"其它"))},
        {"p_submitURL", cell("http://")},
    };
    SavePersonalJournal(values, m_manager, std::string());
    // Tells OnListTimer to select the last row, where the new journal is expected.
    m_personalChanged = 1;
    return 1;
}
