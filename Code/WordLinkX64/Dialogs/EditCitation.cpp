// The record editor: the type list, the label table and the rows of each reference type.

#include "Code/WordLinkX64/Dialogs/EditCitation.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "Header/CiteForge/ReferenceTypes.h"
#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using Field = std::wstring SLiteratureInfo::*;

// Ties a row label to a member of the record by pointer to member, so one lookup serves both
// reading and writing. Several labels may share a field, as 标题, 文章标题 and 专利名称 all name sTitle, but
// a label should occur once, because FieldOfLabel stops at the first match.
struct LabelField {
    const wchar_t* label;
    Field field;
};

// Every row label and the record field it shows and edits.
const LabelField kLabels[] = {
    // Shared by the types.
    {L"标题", &SLiteratureInfo::sTitle}, {L"作者", &SLiteratureInfo::sAuthors}, {L"发表时间", &SLiteratureInfo::sPubTime},
    {L"刊名", &SLiteratureInfo::sMedia}, {L"来源数据库", &SLiteratureInfo::sType}, {L"获取和访问路径", &SLiteratureInfo::sLink},
    {L"出版年", &SLiteratureInfo::sYear}, {L"出版地", &SLiteratureInfo::sPubLocate}, {L"出版者", &SLiteratureInfo::sPublisher},
    {L"卷", &SLiteratureInfo::sVolume}, {L"期", &SLiteratureInfo::sPeriod}, {L"页数", &SLiteratureInfo::sPageCount},
    {L"页码范围", &SLiteratureInfo::sPage}, {L"国家和地区", &SLiteratureInfo::sCountry}, {L"ISBN", &SLiteratureInfo::sISSN},
    {L"版本", &SLiteratureInfo::sVersions}, {L"印次", &SLiteratureInfo::sPrints}, {L"标题英译", &SLiteratureInfo::sETitle},
    {L"作者英译", &SLiteratureInfo::sEAuthor}, {L"出版地英译", &SLiteratureInfo::sEPubLocate},
    {L"出版者英译", &SLiteratureInfo::sEPublisher}, {L"国家英译", &SLiteratureInfo::sCountryEn},
    {L"版本英译", &SLiteratureInfo::sVersionEn}, {L"引用日期", &SLiteratureInfo::sAccessedTime}, {L"语言", &SLiteratureInfo::sLCID},
    // Book.
    {L"译者", &SLiteratureInfo::sTeacher}, {L"图书题名", &SLiteratureInfo::sMedia}, {L"图书题名英译", &SLiteratureInfo::sMediaEn},
    // Collection.
    {L"文章标题", &SLiteratureInfo::sTitle}, {L"论文集篇名", &SLiteratureInfo::sMedia}, {L"编者", &SLiteratureInfo::sTeacher},
    {L"篇名英译", &SLiteratureInfo::sMediaEn},
    // Thesis.
    {L"学位授予单位", &SLiteratureInfo::sMedia}, {L"导师", &SLiteratureInfo::sTeacher}, {L"论文类型", &SLiteratureInfo::sDegreeType},
    {L"院系", &SLiteratureInfo::sDepartment}, {L"大学", &SLiteratureInfo::sSchool}, {L"城市", &SLiteratureInfo::sCity},
    {L"学位", &SLiteratureInfo::sDegree},
    // Conference paper.
    {L"会议日期", &SLiteratureInfo::sPubTime}, {L"会议地点", &SLiteratureInfo::sPeriod}, {L"会议/论文集", &SLiteratureInfo::sMedia},
    {L"会议名称英译", &SLiteratureInfo::sMediaEn}, {L"会议地点英译", &SLiteratureInfo::sMediaAddressEn},
    // Journal.
    {L"ISSN", &SLiteratureInfo::sISSN}, {L"刊名英译", &SLiteratureInfo::sMediaEn},
    // Electronic.
    {L"ISSN/ISBN", &SLiteratureInfo::sISSN}, {L"媒体类型", &SLiteratureInfo::sMedia},
    {L"更新/修订日期", &SLiteratureInfo::sModifiedDate},
    // General.
    {L"第二责任人", &SLiteratureInfo::sTeacher},
    // Standard.
    {L"标准名称", &SLiteratureInfo::sTitle}, {L"制定机构", &SLiteratureInfo::sAuthors}, {L"发布日期", &SLiteratureInfo::sPubTime},
    {L"标准编号", &SLiteratureInfo::sMedia}, {L"发布部门", &SLiteratureInfo::sTeacher}, {L"标准名称英译", &SLiteratureInfo::sETitle},
    {L"发行地点", &SLiteratureInfo::sCity}, {L"标准状态", &SLiteratureInfo::sApplicationNum},
    // Newspaper.
    {L"报纸名称", &SLiteratureInfo::sMedia}, {L"报纸名称英译", &SLiteratureInfo::sMediaEn}, {L"出版日期", &SLiteratureInfo::sPubTime},
    // Report.
    {L"报告编号", &SLiteratureInfo::sMedia}, {L"组织/研究所", &SLiteratureInfo::sTeacher},
    // Patent.
    {L"所有者", &SLiteratureInfo::sAuthors}, {L"申请日期", &SLiteratureInfo::sPubTime}, {L"专利名称", &SLiteratureInfo::sTitle},
    {L"公告日期", &SLiteratureInfo::sPeriod}, {L"专利号", &SLiteratureInfo::sISSN}, {L"专利类型", &SLiteratureInfo::sMedia},
    {L"申请者", &SLiteratureInfo::sTeacher}, {L"专利名称英译", &SLiteratureInfo::sETitle}, {L"所有者英译", &SLiteratureInfo::sEAuthor},
    {L"申请号", &SLiteratureInfo::sApplicationNum}, {L"公开日期", &SLiteratureInfo::sPublicationDate},
    {L"国际专利分类号", &SLiteratureInfo::sInternationalClassification}, {L"申请者英译", &SLiteratureInfo::sDutyPersonEn},
    {L"国别", &SLiteratureInfo::sCountry}, {L"国别英译", &SLiteratureInfo::sCountryEn},
};

// Must stay equal to the label in kLabels: OnCellSelChange recognises the row by it, and the value
// then finds sLCID through that table.
constexpr const wchar_t* kLanguageLabel = L"语言";
constexpr UINT kDateHintEntry = 120;

// Names the hint kinds that HintText turns into text; None leaves a base row without a SetRowHint
// call.
enum class Hint { None, Date, Digits, PageRange };

// One starting row: its label, the limit handed to InsertRow and its hint. The order of kBaseRows
// matters, because RelabelAt addresses rows by their index there.
struct BaseRow {
    const wchar_t* label;
    int limit;
    Hint hint;
};

// The rows every type starts from, in order, then the translated rows and the citing date.
const BaseRow kBaseRows[] = {
    {L"标题", 200, Hint::None},   {L"作者", 200, Hint::None},      {L"发表时间", 50, Hint::Date},
    {L"刊名", 200, Hint::None},   {L"来源数据库", 200, Hint::None}, {L"获取和访问路径", 200, Hint::None},
    {L"出版年", 10, Hint::Digits}, {L"出版地", 100, Hint::None},    {L"出版者", 100, Hint::None},
    {L"卷", 10, Hint::None},      {L"期", 10, Hint::None},          {L"页数", 10, Hint::Digits},
    {L"页码范围", 100, Hint::PageRange}, {L"国家和地区", 100, Hint::None}, {L"ISBN", 50, Hint::None},
    {L"版本", 50, Hint::None},    {L"印次", 50, Hint::None},        {L"标题英译", 200, Hint::None},
    {L"作者英译", 200, Hint::None}, {L"出版地英译", 200, Hint::None}, {L"出版者英译", 200, Hint::None},
    {L"国家英译", 200, Hint::None}, {L"版本英译", 200, Hint::None},   {L"引用日期", 200, Hint::Date},
};

// One change of a type's layout: delete a row, relabel a row found by its label or at a
// position, or append a row (limit 200, no hint). `fill` (append) first copies that field into
// the row's field when the row's field is empty; `takeValue` (relabel) shows the new label's
// field with plain text flags; `hint` (relabel) replaces the row's hint.
enum class Op { Delete, Relabel, RelabelAt, Append };
// The members an operation does not use keep their defaults. Without takeValue a relabelled row
// keeps the value it already shows, so the old and new label must name the same field: 刊名 to 图书题名
// is fine because both are sMedia. Where the field differs, takeValue has to be set.
struct Change {
    Op op;
    const wchar_t* label;  // the row (Delete, Relabel) or the new row (Append)
    const wchar_t* to = nullptr;
    int position = -1;
    Field fill = nullptr;
    bool takeValue = false;
    bool setHint = false;
    Hint hint = Hint::None;
};

// Shorthands for the common cases; a change that needs takeValue or setHint is written out in full
// in the table.
Change Del(const wchar_t* l) { return {Op::Delete, l}; }
Change Rel(const wchar_t* l, const wchar_t* to) { return {Op::Relabel, l, to}; }
Change At(int p, const wchar_t* to) { return {Op::RelabelAt, nullptr, to, p}; }
Change App(const wchar_t* l, Field fill = nullptr) { return {Op::Append, l, nullptr, -1, fill}; }

// Maps a type code to its changes, built on the first call and shared after that. The changes run
// in the listed order, each on the rows the previous ones left. Positional relabels therefore
// stand before any Delete of their type, which could shift the index. In type 11 the first three
// rows change field as well as label: row 0 goes from 标题 (sTitle) to 所有者 (sAuthors), so they take
// their value anew, and row 2 also loses its date hint.
const std::map<int, std::vector<Change>>& TypeChanges() {
    static const std::map<int, std::vector<Change>> changes = {
        {1, {Del(L"期"), App(L"译者", &SLiteratureInfo::sAuthors), Rel(L"刊名", L"图书题名"),
             App(L"图书题名英译", &SLiteratureInfo::sETitle)}},
        {2, {Rel(L"标题", L"文章标题"), Del(L"期"), Del(L"国家和地区"), Rel(L"刊名", L"论文集篇名"), App(L"编者"),
             Del(L"国家英译"), App(L"篇名英译")}},
        {3, {Del(L"卷"), Del(L"期"), Del(L"国家和地区"), Del(L"印次"), Rel(L"刊名", L"学位授予单位"), App(L"导师"),
             Del(L"国家英译"), App(L"论文类型"), App(L"院系"), App(L"大学"), App(L"城市"), App(L"学位")}},
        {4, {At(2, L"会议日期"), Rel(L"期", L"会议地点"), Del(L"印次"), Rel(L"刊名", L"会议/论文集"), App(L"会议名称英译"),
             App(L"会议地点英译")}},
        {5, {Rel(L"ISBN", L"ISSN"), App(L"刊名英译")}},
        {6, {Del(L"出版年"), Rel(L"ISBN", L"ISSN/ISBN"), Del(L"印次"), Rel(L"刊名", L"媒体类型"), App(L"更新/修订日期")}},
        {7, {Rel(L"ISBN", L"ISSN/ISBN"), App(L"第二责任人"), Del(L"刊名")}},
        {8, {Rel(L"标题", L"标准名称"), Rel(L"作者", L"制定机构"), At(2, L"发布日期"), Del(L"卷"), Del(L"期"), Del(L"印次"),
             Rel(L"刊名", L"标准编号"), App(L"发布部门"), Rel(L"标题英译", L"标准名称英译"), Del(L"作者英译"), App(L"发行地点"),
             App(L"标准状态")}},
        {9, {App(L"报纸名称英译"), Del(L"出版者"), Del(L"出版地"), Del(L"卷"), Del(L"国家和地区"), Rel(L"ISBN", L"ISSN"),
             Rel(L"刊名", L"报纸名称"), Del(L"出版地英译"), Del(L"出版者英译"), Del(L"国家英译"), Rel(L"发表时间", L"出版日期")}},
        {10, {Del(L"期"), Rel(L"刊名", L"报告编号"), App(L"组织/研究所")}},
        {11,
         {
             {Op::RelabelAt, nullptr, L"所有者", 0, nullptr, true},
             {Op::RelabelAt, nullptr, L"申请日期", 1, nullptr, true},
             {Op::RelabelAt, nullptr, L"专利名称", 2, nullptr, true, true, Hint::None},
             Del(L"出版者"), Del(L"出版地"), Del(L"卷"),
             {Op::Relabel, L"期", L"公告日期", -1, nullptr, false, true, Hint::Date},
             Rel(L"ISBN", L"专利号"), Del(L"版本"), Del(L"印次"), Rel(L"刊名", L"专利类型"), App(L"申请者"),
             Rel(L"标题英译", L"专利名称英译"), Rel(L"作者英译", L"所有者英译"), Del(L"出版地英译"), Del(L"出版者英译"),
             Del(L"版本英译"), App(L"申请号"), App(L"公开日期"), App(L"国际专利分类号"), App(L"申请者英译"),
             Rel(L"国家和地区", L"国别"), Rel(L"国家英译", L"国别英译"),
         }},
    };
    return changes;
}

std::wstring HintText(Hint hint) {
    switch (hint) {
    case Hint::Date: return LoadText(kDateHintEntry);
    case Hint::Digits: return L"只能输入数字";
    case Hint::PageRange: return L"如：10-20+5";
    case Hint::None: break;
    }
    return {};
}

// The author rows hold lists (one name a line, stored joined by ";").
int ValueFlags(const std::wstring& label) { return label == L"作者" || label == L"作者英译" ? MLC_LIST : 0; }

}  // namespace

CEditCitation::CEditCitation() : m_pLiterature(std::make_shared<SLiteratureInfo>()) {}

// A null pointer gives a fresh empty record, so m_pLiterature is never null and the other methods
// use it without a check.
void CEditCitation::SetLiterature(const std::shared_ptr<SLiteratureInfo>& record) {
    m_pLiterature = record ? std::make_shared<SLiteratureInfo>(*record) : std::make_shared<SLiteratureInfo>();
}

void CEditCitation::SetLiterature(const SLiteratureInfo& record) { m_pLiterature = std::make_shared<SLiteratureInfo>(record); }

// Compares the whole label, so 标题 does not match 标题英译. The null result is a null pointer to
// member, which callers must test before applying it to a record.
std::wstring SLiteratureInfo::*CEditCitation::FieldOfLabel(const std::wstring& label) {
    for (const LabelField& l : kLabels)
        if (label == l.label) return l.field;
    return nullptr;
}

int CEditCitation::CodeAtPosition(int position) const {
    const auto it = m_mapPos.find(position);
    // 0 is no reference type and has no entry in TypeChanges, so it leads to the plain base rows.
    return it == m_mapPos.end() ? 0 : it->second;
}

void CEditCitation::FillTypeList() {
    m_mapTypeName.clear();
    m_mapPos.clear();
    // Relies on ReferenceTypeOfCode knowing every code from 1 to kReferenceTypeCount, as its
    // result is used directly.
    for (int code = 1; code <= citeforge::kReferenceTypeCount; ++code)
        m_mapTypeName[code] = citeforge::ReferenceTypeOfCode(code)->displayName;
    // The list order differs from the code order: positions 0 to 6 show codes 7 down to 1, and
    // positions 7 to 10 show codes 8 to 11. Position 0 is thus code 7, position 6 code 1 and
    // position 7 code 8.
    for (int position = 0; position <= 6; ++position) m_mapPos[position] = 7 - position;
    for (int position = 7; position <= 10; ++position) m_mapPos[position] = position + 1;
    HWND types = ::GetDlgItem(m_hWnd, kTypeListId);
    // The map runs in ascending position, so each insert lands at the current end of the list.
    // CB_INSERTSTRING does not sort, which keeps list positions equal to the map's keys.
    for (const auto& [position, code] : m_mapPos)
        ::SendMessageW(types, CB_INSERTSTRING, static_cast<WPARAM>(position),
                       reinterpret_cast<LPARAM>(m_mapTypeName[code].c_str()));
}

void CEditCitation::SelectRecordType() {
    // Empty or non-numeric text parses as 0, which matches no type.
    const int code = static_cast<int>(std::wcstol(m_pLiterature->sStyle.c_str(), nullptr, 10));
    // Stays 0 when no position has the code, so the list shows its first entry while the rows
    // below are still built for the parsed code.
    int position = 0;
    for (const auto& [p, c] : m_mapPos)
        if (c == code) {
            position = p;
            break;
        }
    ::SendMessageW(::GetDlgItem(m_hWnd, kTypeListId), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so OnTypeChange does not run and the rows are built
    // here.
    BuildFieldRows(code);
    m_list.RecalcLayout();
    if (m_list.m_hWnd) m_list.Invalidate();
}

// Lays out the grid in three passes: the base rows, then the type's changes, then the language
// row. It also writes to the record, since a book's empty sMedia and the empty fields of Append
// changes with a fill are filled from other fields. Those values stay in the record when another
// type is picked later.
void CEditCitation::BuildFieldRows(int code) {
    SLiteratureInfo& record = *m_pLiterature;
    m_list.DeleteAllRows();
    // Has to come before the base rows, because the 刊名 row, later relabelled 图书题名, reads sMedia
    // when it is inserted.
    if (code == 1 && record.sMedia.empty()) record.sMedia = record.sTitle;
    // Reads the record at the time of the call, so a field filled by an Append shows its new
    // value.
    auto valueOf = [&](const std::wstring& label) -> std::wstring {
        const Field f = FieldOfLabel(label);
        return f ? record.*f : std::wstring();
    };
    for (const BaseRow& b : kBaseRows) {
        const int row = m_list.InsertRow(-1, b.label, b.limit, 0, MLC_EDIT);
        if (row < 0) continue;
        // The flags come from the base label. A later relabel without takeValue leaves this cell
        // alone, so 所有者英译 still shows the value as the list it was under 作者英译.
        m_list.SetCellText(row, 1, valueOf(b.label).c_str(), ValueFlags(b.label));
        if (b.hint != Hint::None) m_list.SetRowHint(row, HintText(b.hint));
    }
    const auto changes = TypeChanges().find(code);
    if (changes != TypeChanges().end()) {
        CMultiLineListCtrl& grid = m_list.List();
        for (const Change& c : changes->second) {
            switch (c.op) {
            case Op::Delete: {
                const int row = m_list.FindRow(0, c.label);
                // A row that is not found is skipped, here and in the relabel case, so a change
                // without a matching row does nothing.
                if (row >= 0) m_list.DeleteRow(row);
                break;
            }
            case Op::Relabel:
            case Op::RelabelAt: {
                // A position past the last row counts as not found, like a label that FindRow does
                // not know.
                const int row = c.op == Op::RelabelAt ? (c.position < m_list.GetRowCount() ? c.position : -1)
                                                      : m_list.FindRow(0, c.label);
                if (row < 0) break;
                // Passes the label cell's present flags back in, so only its text changes.
                m_list.SetCellText(row, 0, c.to, grid.GetCellFlags(row, 0));
                // Flags 0 also drop the list form that row 1 of a patent had as 作者, now that it
                // holds a date.
                if (c.takeValue) m_list.SetCellText(row, 1, valueOf(c.to).c_str(), 0);
                if (c.setHint) m_list.SetRowHint(row, HintText(c.hint));
                break;
            }
            case Op::Append: {
                const Field f = FieldOfLabel(c.label);
                // Fills only an empty field, so text the record already has is never overwritten.
                // For type 1 an empty sTeacher takes sAuthors, and the new row below then shows
                // it.
                if (c.fill && f && (record.*f).empty()) record.*f = record.*(c.fill);
                const int row = m_list.InsertRow(-1, c.label, 200, 0, MLC_EDIT);
                if (row >= 0) m_list.SetCellText(row, 1, valueOf(c.label).c_str(), 0);
                break;
            }
            }
        }
    }
    // Added after all the changes, so it is the last row for every type. It is a combo cell, so a
    // pick arrives through OnCellSelChange.
    const int language = m_list.InsertRow(-1, kLanguageLabel, -1, 0, MLC_COMBO);
    // The record stores the language id, while the cell shows the name that belongs to it.
    if (language >= 0) m_list.SetCellText(language, 1, GetLanguageNameById(record.sLCID).c_str(), 0);
}

LRESULT CEditCitation::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    // Must run before SelectRecordType, which searches the position map filled here.
    FillTypeList();
    HWND placeholder = ::GetDlgItem(m_hWnd, kGridId);
    RECT area{};
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // The template's control 250 only marks the place. Its size and placement are read before it
    // is destroyed, and it is gone before the grid is created under the same id.
    if (placeholder) {
        ::GetClientRect(placeholder, &area);
        ::GetWindowPlacement(placeholder, &placement);
        ::DestroyWindow(placeholder);
    }
    m_list.Create(m_hWnd, area, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 0,
                  static_cast<UINT>(kGridId));
    // The client rectangle used for Create starts at 0,0, so the saved placement is what moves the
    // grid to its spot in the dialog.
    if (placeholder && m_list.m_hWnd) ::SetWindowPlacement(m_list.m_hWnd, &placement);
    // Both columns have to exist before SelectRecordType adds rows, since column 0 holds the label
    // by which a row is found and column 1 the value.
    m_list.InsertColumn(0, L"字段", HDF_LEFT, 100);
    m_list.InsertColumn(1, L"内容", HDF_LEFT, 700);
    m_list.SetEditable(1);
    SelectRecordType();
    return TRUE;
}

// Receives a committed cell as two string pointers, the value in w and the row's label in l. The
// assignment copies the text, so the sender's buffers need to last only for the call. A null value
// empties the field.
LRESULT CEditCitation::OnCellEdit(UINT, WPARAM w, LPARAM l, BOOL&) {
    const auto* value = reinterpret_cast<const wchar_t*>(w);
    const auto* label = reinterpret_cast<const wchar_t*>(l);
    if (!label) return 0;
    if (const Field f = FieldOfLabel(label)) (*m_pLiterature).*f = value ? value : L"";
    return 0;
}

LRESULT CEditCitation::OnCellSelChange(UINT, WPARAM w, LPARAM l, BOOL&) {
    // l is the row index and w the picked language's id. The row is identified by its label
    // because its index differs from type to type.
    const std::wstring label = m_list.GetCellText(static_cast<int>(l), 0);
    if (label != kLanguageLabel) return 0;
    const std::wstring id = std::to_wstring(static_cast<int>(w));
    // Sends the id as text through OnCellEdit, so an id of 1033 is stored in sLCID as "1033". It
    // has to be a synchronous send, because id and label are locals whose pointers die with this
    // call.
    SendMessage(WMU_CELLEDIT, reinterpret_cast<WPARAM>(id.c_str()), reinterpret_cast<LPARAM>(label.c_str()));
    return 0;
}

LRESULT CEditCitation::OnMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_list.m_hWnd) m_list.Invalidate();
    // Left unhandled so the default processing of the move still takes place.
    handled = FALSE;
    return 0;
}

LRESULT CEditCitation::OnTypeChange(WORD, WORD, HWND, BOOL&) {
    const int position = static_cast<int>(::SendMessageW(::GetDlgItem(m_hWnd, kTypeListId), CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL returns -1 when nothing is selected, and the record then keeps its type.
    if (position < 0) return 0;
    const int code = CodeAtPosition(position);
    const std::wstring text = std::to_wstring(code);
    // Picking the same type again skips the rebuild. The type is stored before the rows are built,
    // so record and grid agree.
    if (text != m_pLiterature->sStyle) {
        m_pLiterature->sStyle = text;
        BuildFieldRows(code);
        m_list.RecalcLayout();
        m_list.Invalidate();
    }
    // Runs whether or not the type changed, so the keyboard goes from the drop-down to the inner
    // list either way.
    if (m_list.List().m_hWnd) ::SetFocus(m_list.List().m_hWnd);
    return 0;
}

LRESULT CEditCitation::OnOK(WORD, WORD, HWND, BOOL&) {
    // Sent to the grid, this message carries a flag in w, 1 to commit and 0 to drop, unlike the
    // pointers OnCellEdit receives. The send is synchronous and stands before EndDialog, so a
    // committed value reaches the record before the dialog ends.
    if (m_list.m_hWnd) m_list.SendMessage(WMU_CELLEDIT, 1, 0);
    EndDialog(IDOK);
    return 0;
}

LRESULT CEditCitation::OnCancel(WORD, WORD, HWND, BOOL&) {
    // Closes an open editor without storing its text. Cells committed earlier stay in the dialog's
    // copy, so a caller should take that copy back only after IDOK.
    if (m_list.m_hWnd) m_list.SendMessage(WMU_CELLEDIT, 0, 0);
    EndDialog(IDCANCEL);
    return 0;
}

}  // namespace wordlink
