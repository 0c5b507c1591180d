/*
 * Lays out a literature record as labelled rows and writes them through IRecordSheet. Three types
 * have a complete row table of their own; the others start from the general table, which a list of
 * changes for the type then removes from, relabels or extends. ShowRecordFields decides between
 * building the sheet anew and refreshing it, and SFill carries that choice through each step. A
 * row is recognised by its label alone, so the labels in the tables are keys as well as display
 * text. The remaining functions turn type and language numbers into names, and type names back
 * into numbers.
 */
#include "Code/GridView/RecordFields.h"

#include <cwctype>

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/SourceDatabases.h"

namespace GridView {

namespace {

using Field = std::wstring SLiteratureInfo::*;

// A value other than none makes SFill::Value compute the text and ignore the field pointer.
enum class EDerived { none, container, database, summary, standardNumber };
// Which placeholder a row gets; none leaves the row's hint untouched.
enum class EHint { none, date, digits, pages };

// Where a row's value comes from: a field, or a value made from several.
struct SSource {
    Field field = nullptr;
    EDerived derived = EDerived::none;
};
constexpr SSource F(Field f) { return SSource{f, EDerived::none}; }
constexpr SSource kContainer{nullptr, EDerived::container};
constexpr SSource kDatabase{nullptr, EDerived::database};
constexpr SSource kSummary{nullptr, EDerived::summary};
constexpr SSource kStandardNumber{nullptr, EDerived::standardNumber};

// One row of a layout. The limit is handed to InsertRow and so matters only on a rebuild, while
// the flags go with the value cell on each filling.
struct SRowSpec {
    const wchar_t* label;
    SSource source;
    int limit;
    int flags;
    EHint hint;
};

using I = SLiteratureInfo;

// The general layout, in its order below "文献类型".
const SRowSpec kCommonRows[] = {
    {L"标题", F(&I::sTitle), 400, 0, EHint::none},
    {L"作者", F(&I::sAuthors), 200, kCellMultiValue, EHint::none},
    {L"发表时间", F(&I::sPubTime), 50, 0, EHint::date},
    {L"出版年", F(&I::sYear), 10, 0, EHint::digits},
    {L"刊名", kContainer, 200, 0, EHint::none},
    {L"关键词", F(&I::sKeyWord), 200, 0, EHint::none},
    {L"摘要", kSummary, 2000, kCellCollapseBlankLines, EHint::none},
    {L"来源数据库", kDatabase, 200, 0, EHint::none},
    {L"获取和访问路径", F(&I::sLink), 200, 0, EHint::none},
    {L"出版地", F(&I::sPubLocate), 100, 0, EHint::none},
    {L"出版者", F(&I::sPublisher), 100, 0, EHint::none},
    {L"卷", F(&I::sVolume), 10, 0, EHint::none},
    {L"期", F(&I::sPeriod), 10, 0, EHint::none},
    {L"页数", F(&I::sPageCount), 10, 0, EHint::digits},
    {L"页码范围", F(&I::sPage), 100, 0, EHint::pages},
    {L"国家和地区", F(&I::sCountry), 100, 0, EHint::none},
    {L"ISBN", F(&I::sISSN), 50, 0, EHint::none},
    {L"版本", F(&I::sVersions), 50, 0, EHint::none},
    {L"印次", F(&I::sPrints), 50, 0, EHint::none},
    {L"标题英译", F(&I::sETitle), 200, 0, EHint::none},
    {L"作者英译", F(&I::sEAuthor), 200, kCellMultiValue, EHint::none},
    {L"出版地英译", F(&I::sEPubLocate), 200, 0, EHint::none},
    {L"出版者英译", F(&I::sEPublisher), 200, 0, EHint::none},
    {L"国家英译", F(&I::sCountryEn), 200, 0, EHint::none},
    {L"版本英译", F(&I::sVersionEn), 200, 0, EHint::none},
    {L"引用日期", F(&I::sAccessedTime), 200, 0, EHint::date},
};

// Standards reuse members that mean something else in other layouts: sTeacher holds the issuing
// department, sCity the place of issue and sApplicationNum the status. The number of the standard
// comes from sVolume, with sSource as the fallback, so this layout has no separate volume row.
const SRowSpec kStandardRows[] = {
    {L"标准名称", F(&I::sTitle), 200, 0, EHint::none},
    {L"制定机构", F(&I::sAuthors), 200, kCellMultiValue, EHint::none},
    {L"出版年", F(&I::sYear), 10, 0, EHint::digits},
    {L"标准编号", kStandardNumber, 200, 0, EHint::none},
    {L"关键词", F(&I::sKeyWord), 200, 0, EHint::none},
    {L"摘要", kSummary, 2000, kCellCollapseBlankLines, EHint::none},
    {L"来源数据库", kDatabase, 200, 0, EHint::none},
    {L"获取和访问路径", F(&I::sLink), 200, 0, EHint::none},
    {L"发布日期", F(&I::sPubTime), 50, 0, EHint::date},
    {L"出版地", F(&I::sPubLocate), 100, 0, EHint::none},
    {L"出版者", F(&I::sPublisher), 100, 0, EHint::none},
    {L"页数", F(&I::sPageCount), 10, 0, EHint::digits},
    {L"页码范围", F(&I::sPage), 100, 0, EHint::pages},
    {L"国家和地区", F(&I::sCountry), 100, 0, EHint::none},
    {L"ISBN", F(&I::sISSN), 50, 0, EHint::none},
    {L"版本", F(&I::sVersions), 50, 0, EHint::none},
    {L"标准名称英译", F(&I::sETitle), 200, 0, EHint::none},
    {L"出版地英译", F(&I::sEPubLocate), 200, 0, EHint::none},
    {L"出版者英译", F(&I::sEPublisher), 200, 0, EHint::none},
    {L"国家英译", F(&I::sCountryEn), 200, 0, EHint::none},
    {L"版本英译", F(&I::sVersionEn), 200, 0, EHint::none},
    {L"引用日期", F(&I::sAccessedTime), 200, 0, EHint::date},
    {L"发布部门", F(&I::sTeacher), 200, 0, EHint::none},
    {L"发行地点", F(&I::sCity), 200, 0, EHint::none},
    {L"标准状态", F(&I::sApplicationNum), 200, 0, EHint::none},
};

// Patents reuse members too: sPeriod is the announcement date, sISSN the patent number and
// sTeacher the applicant. Here sApplicationNum really is an application number, unlike in the
// layout for standards.
const SRowSpec kPatentRows[] = {
    {L"专利名称", F(&I::sTitle), 200, 0, EHint::none},
    {L"所有者", F(&I::sAuthors), 200, kCellMultiValue, EHint::none},
    {L"申请日期", F(&I::sPubTime), 10, 0, EHint::date},
    {L"专利类型", kContainer, 200, 0, EHint::none},
    {L"关键词", F(&I::sKeyWord), 200, 0, EHint::none},
    {L"摘要", kSummary, 2000, kCellCollapseBlankLines, EHint::none},
    {L"来源数据库", kDatabase, 200, 0, EHint::none},
    {L"获取和访问路径", F(&I::sLink), 200, 0, EHint::none},
    {L"公告日期", F(&I::sPeriod), 10, 0, EHint::date},
    {L"页数", F(&I::sPageCount), 10, 0, EHint::digits},
    {L"页码范围", F(&I::sPage), 100, 0, EHint::pages},
    {L"国别", F(&I::sCountry), 100, 0, EHint::none},
    {L"专利号", F(&I::sISSN), 50, 0, EHint::none},
    {L"专利名称英译", F(&I::sETitle), 200, 0, EHint::none},
    {L"所有者英译", F(&I::sEAuthor), 200, kCellMultiValue, EHint::none},
    {L"国别英译", F(&I::sCountryEn), 200, 0, EHint::none},
    {L"引用日期", F(&I::sAccessedTime), 200, 0, EHint::date},
    {L"申请者", F(&I::sTeacher), 200, 0, EHint::none},
    {L"申请号", F(&I::sApplicationNum), 200, 0, EHint::none},
    {L"公开日期", F(&I::sPublicationDate), 200, 0, EHint::date},
    {L"国际专利分类号", F(&I::sInternationalClassification), 200, 0, EHint::none},
    {L"申请者英译", F(&I::sDutyPersonEn), 200, 0, EHint::none},
};

// The picture's file is the record's own file (sPath).
const SRowSpec kPictureRows[] = {
    {L"标题", F(&I::sTitle), 400, 0, EHint::none},
    {L"作者", F(&I::sAuthors), 200, kCellMultiValue, EHint::none},
    {L"时间", F(&I::sPubTime), 10, 0, EHint::date},
    {L"地点", F(&I::sPubLocate), 100, 0, EHint::none},
    {L"主题", F(&I::sKeyWord), 200, 0, EHint::none},
    {L"图片说明", kSummary, 2000, kCellCollapseBlankLines, EHint::none},
    {L"图片路径", F(&I::sPath), 200, kCellReadOnly, EHint::none},
};

// A change of the general layout for a type.
enum class EOp { remove, relabel, add, value };
// For relabel, label is the general row's name and newLabel the one shown; the other operations
// use label alone. The source is not read for remove.
struct SChange {
    EOp op;
    const wchar_t* label;
    const wchar_t* newLabel;
    SSource source;
};

struct STypeChanges {
    int type;
    std::vector<SChange> changes;
};

// Built once, on the first call. The changes of a type run in the order listed, and each add
// appends, so their order is the order of the rows on the sheet. Labels to remove or relabel must
// match kCommonRows exactly, or the change does nothing. Type 1, for example, drops one of the 26
// general rows and adds two, which with the type row and the language row makes 29. A type without
// an entry, such as 12, shows the general layout unchanged.
const std::vector<STypeChanges>& TypeChanges() {
    static const std::vector<STypeChanges> table = {
        {1,
         {{EOp::remove, L"期", nullptr, {}},
          {EOp::add, L"译者", nullptr, F(&I::sTeacher)},
          {EOp::relabel, L"刊名", L"图书题名", kContainer},
          {EOp::add, L"图书题名英译", nullptr, F(&I::sMediaEn)}}},
        {2,
         {{EOp::relabel, L"标题", L"文章标题", F(&I::sTitle)},
          {EOp::remove, L"期", nullptr, {}},
          {EOp::remove, L"国家和地区", nullptr, {}},
          {EOp::relabel, L"刊名", L"论文集篇名", kContainer},
          {EOp::add, L"编者", nullptr, F(&I::sTeacher)},
          {EOp::remove, L"国家英译", nullptr, {}},
          {EOp::add, L"篇名英译", nullptr, F(&I::sMediaEn)}}},
        {3,
         {{EOp::remove, L"卷", nullptr, {}},
          {EOp::remove, L"期", nullptr, {}},
          {EOp::remove, L"国家和地区", nullptr, {}},
          {EOp::remove, L"印次", nullptr, {}},
          {EOp::relabel, L"刊名", L"学位授予单位", kContainer},
          {EOp::add, L"导师", nullptr, F(&I::sTeacher)},
          {EOp::remove, L"国家英译", nullptr, {}},
          {EOp::add, L"论文类型", nullptr, F(&I::sDegreeType)},
          {EOp::add, L"院系", nullptr, F(&I::sDepartment)},
          {EOp::add, L"大学", nullptr, F(&I::sSchool)},
          {EOp::add, L"城市", nullptr, F(&I::sCity)},
          {EOp::add, L"学位", nullptr, F(&I::sDegree)}}},
        {4,
         {{EOp::relabel, L"期", L"会议地点", F(&I::sPeriod)},
          {EOp::remove, L"印次", nullptr, {}},
          {EOp::relabel, L"刊名", L"会议/论文集", kContainer},
          {EOp::add, L"会议名称英译", nullptr, F(&I::sMediaEn)},
          {EOp::add, L"会议地点英译", nullptr, F(&I::sMediaAddressEn)}}},
        {5, {{EOp::relabel, L"ISBN", L"ISSN", F(&I::sISSN)}, {EOp::add, L"刊名英译", nullptr, F(&I::sMediaEn)}}},
        {6,
         {{EOp::value, L"出版者", nullptr, F(&I::sPublisher)},
          {EOp::remove, L"出版年", nullptr, {}},
          {EOp::relabel, L"ISBN", L"ISSN/ISBN", F(&I::sISSN)},
          {EOp::remove, L"印次", nullptr, {}},
          {EOp::relabel, L"刊名", L"媒体类型", kContainer},
          {EOp::add, L"更新/修订日期", nullptr, F(&I::sModifiedDate)}}},
        {7,
         {{EOp::relabel, L"ISBN", L"ISSN/ISBN", F(&I::sISSN)},
          {EOp::add, L"第二责任人", nullptr, F(&I::sTeacher)},
          {EOp::remove, L"刊名", nullptr, {}}}},
        {9,
         {{EOp::add, L"报纸名称英译", nullptr, F(&I::sMediaEn)},
          {EOp::remove, L"出版者", nullptr, {}},
          {EOp::remove, L"出版地", nullptr, {}},
          {EOp::remove, L"卷", nullptr, {}},
          {EOp::remove, L"国家和地区", nullptr, {}},
          {EOp::relabel, L"ISBN", L"ISSN", F(&I::sISSN)},
          {EOp::relabel, L"发表时间", L"出版日期", F(&I::sPubTime)},
          {EOp::relabel, L"刊名", L"报纸名称", kContainer},
          {EOp::remove, L"出版地英译", nullptr, {}},
          {EOp::remove, L"出版者英译", nullptr, {}},
          {EOp::remove, L"国家英译", nullptr, {}}}},
        {10,
         {{EOp::remove, L"期", nullptr, {}},
          {EOp::relabel, L"刊名", L"报告编号", kContainer},
          {EOp::add, L"组织/研究所", nullptr, F(&I::sTeacher)}}},
    };
    return table;
}

// One showing of a record on the sheet.
struct SFill {
    IRecordSheet& sheet;
    const SLiteratureInfo& record;
    const std::wstring& dateHint;
    bool rebuild;

    // Besides returning the text to show, a summary source also hands the full text to the sheet,
    // so evaluating it has an effect although the method is const.
    std::wstring Value(const SSource& s) const {
        switch (s.derived) {
            // sMedia wins and sSource is used only when it is empty.
            case EDerived::container: return record.sMedia.empty() ? record.sSource : record.sMedia;
            case EDerived::database: return LookupSourceDatabase(record.sType).chineseName;
            case EDerived::standardNumber: return record.sVolume.empty() ? record.sSource : record.sVolume;
            case EDerived::summary: {
                const std::wstring full = CollapseBlankLines(record.sSummary);
                sheet.SetFullSummary(full);
                // The cell gets a preview only: 100 units or fewer are shown whole, while a
                // summary of 250 becomes its first 100 plus three dots, 103 in all. The count is
                // in wchar_t units, not in lines or words.
                return full.size() <= 100 ? full : full.substr(0, 100) + L"...";
            }
            case EDerived::none: break;
        }
        return s.field ? record.*(s.field) : std::wstring();
    }
    std::wstring Hint(EHint h) const {
        switch (h) {
            case EHint::date: return dateHint;
            case EHint::digits: return L"只能输入数字";
            case EHint::pages: return L"如：10-20+5";
            case EHint::none: break;
        }
        return {};
    }
    // The row inserted (rebuild) or found (refresh); -1 when refresh finds none.
    int Row(const std::wstring& label, int limit, int kind) {
        // An index of -1 appends, so on a rebuild the order of the calls is the order of the rows.
        // On a refresh the limit and the kind are not applied again.
        return rebuild ? sheet.InsertRow(-1, label, limit, kind) : sheet.FindRow(label);
    }
    void Rows(const SRowSpec* begin, const SRowSpec* end) {
        for (const SRowSpec* r = begin; r != end; ++r) {
            const int row = Row(r->label, r->limit, kRowText);
            // Normal on a refresh: a general row that the type removed or renamed is no longer
            // found under its general label. Change later fills the renamed ones.
            if (row < 0) continue;
            sheet.SetCell(row, 1, Value(r->source), r->flags);
            if (r->hint != EHint::none) sheet.SetRowHint(row, Hint(r->hint));
        }
    }
    // Applies one change in either mode. It must run after Rows, which on a rebuild creates the
    // rows that remove, relabel and value look for.
    void Change(const SChange& c) {
        switch (c.op) {
            case EOp::remove:
                // On a refresh the row is already gone since the rebuild, so there is nothing to
                // delete.
                if (rebuild)
                    if (const int row = sheet.FindRow(c.label); row >= 0) sheet.DeleteRow(row);
                return;
            case EOp::relabel: {
                // The general label exists only until the rebuild renames it; from then on the row
                // is found under the new one. Type 5 looks for "ISBN" when building and for "ISSN"
                // when refreshing.
                const int row = sheet.FindRow(rebuild ? c.label : c.newLabel);
                if (row < 0) return;
                if (rebuild) sheet.SetCell(row, 0, c.newLabel, 0);
                // The value is written in both modes, because on a refresh Rows did not reach this
                // row under its general label.
                sheet.SetCell(row, 1, Value(c.source), c.source.field == &I::sAuthors ? kCellMultiValue : 0);
                return;
            }
            case EOp::add: {
                const int row = Row(c.label, 200, kRowText);
                if (row >= 0) sheet.SetCell(row, 1, Value(c.source), 0);
                // Added rows have no EHint, so the one date among them gets its placeholder here.
                if (row >= 0 && c.source.field == &I::sModifiedDate) sheet.SetRowHint(row, dateHint);
                return;
            }
            case EOp::value:
                if (const int row = sheet.FindRow(c.label); row >= 0) sheet.SetCell(row, 1, Value(c.source), 0);
                return;
        }
    }
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to maintain; a plain pointer would not compile. The result points one past the last row,
// as the loop in Rows expects.
template <size_t N>
const SRowSpec* End(const SRowSpec (&rows)[N]) {
    return rows + N;
}

// The types 13 and 14 count as unknown here even if the type table lists them.
bool InSheetTable(int type) { return type != 13 && type != 14 && GetRecordTypeTable().count(type) != 0; }

}  // namespace

// Writes the replacement number back into the caller's variable, so a caller that still needs its
// own number must pass a copy. The fallback 5 has to be in the type table, since at() throws for a
// missing key.
std::wstring GetLiteratureTypeName(int& type) {
    if (!InSheetTable(type)) type = 5;
    return GetRecordTypeTable().at(type);
}

std::wstring GetLiteratureTypeNameFromText(std::wstring& type) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(type.c_str(), &end, 10);
    // The whole text must be a number: "8" gives 8, while "8a", an empty text or a negative number
    // gives 0, which then falls back to 5. The bound of 1000 also catches the huge value wcstol
    // returns on overflow, before the cast to int.
    int n = type.empty() || *end || v < 0 || v > 1000 ? 0 : static_cast<int>(v);
    const std::wstring name = GetLiteratureTypeName(n);
    // Written back in plain decimal form, so " 8" or "08" also becomes "8".
    type = std::to_wstring(n);
    return name;
}

int GetLiteratureTypeNumber(const std::wstring& name) {
    const int n = GetRecordTypeCode(name);
    // Zero is also the answer for the names of types 13 and 14, which ShowRecordFields takes as a
    // reason to rebuild.
    return InSheetTable(n) ? n : 0;
}

const std::vector<int>& LoadLanguageList() { return GetLanguageIds(); }
int GetLanguageCount() { return static_cast<int>(LoadLanguageList().size()); }

std::wstring GetLanguageName(const std::wstring& lcid) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(lcid.c_str(), &end, 10);
    // Text without any digits is caught here as well, because wcstol then leaves end at the start
    // of the text.
    if (lcid.empty() || *end) return {};
    const auto& names = GetLanguageNames();
    const auto it = names.find(static_cast<int>(v));
    return it == names.end() ? std::wstring() : it->second;
}

// Only directly adjacent line breaks are joined; a line holding a space or a tab keeps the breaks
// around it.
std::wstring CollapseBlankLines(const std::wstring& text) {
    if (text.empty()) return text;
    std::wstring s = text;
    static const std::pair<const wchar_t*, const wchar_t*> kPairs[] = {
        {L"\r\n\r\n", L"\r\n"}, {L"\n\r\n\r", L"\n\r"}, {L"\n\n", L"\n"}, {L"\r\r", L"\r"}};
    // One pass does not look again at what it has just written, so long runs need several rounds.
    // With "a\n\n\n\nb" the length goes from 6 to 4, then to 3, and a last round finds it
    // unchanged. Each replacement shortens the text, so an equal length proves that nothing was
    // replaced, and the loop must end.
    for (;;) {
        const size_t before = s.size();
        for (const auto& [from, to] : kPairs) {
            const std::wstring f = from, t = to;
            std::wstring out;
            out.reserve(s.size());
            for (size_t at = 0;;) {
                const size_t hit = s.find(f, at);
                if (hit == std::wstring::npos) {
                    out.append(s, at, std::wstring::npos);
                    break;
                }
                out.append(s, at, hit - at);
                out += t;
                // Continues behind the matched pair, not behind its replacement, so pairs do not
                // overlap.
                at = hit + f.size();
            }
            s = std::move(out);
        }
        if (s.size() == before) return s;
    }
}

// Without a record the sheet stays as it is. Otherwise the row with the type comes first, then the
// layout, then the changes for the type, and the language row last; on a rebuild this order of
// calls fixes the order of the rows.
void ShowRecordFields(const std::wstring& dateHint, IRecordSheet& sheet, const std::shared_ptr<SLiteratureInfo>& record,
                      int type) {
    if (!record) return;
    // The record itself is changed here, even when the sheet is only refreshed; no presence bit is
    // set for it.
    record->sStyle = std::to_wstring(type);
    // The type on show is not stored anywhere but read back from the name in row 0, so that cell
    // must keep a name GetLiteratureTypeNumber knows. Any other text gives 0 and leads to a
    // rebuild.
    const int shown = sheet.RowCount() > 0 ? GetLiteratureTypeNumber(sheet.GetCell(0, 1)) : 0;
    const bool rebuild = shown == 0 || shown != type;
    if (rebuild) {
        sheet.DeleteAllRows();
        // A copy, because GetLiteratureTypeName may overwrite its argument with 5 while the layout
        // below still goes by the type passed in.
        int name = type;
        const int row = sheet.InsertRow(0, L"文献类型", -1, kRowChoice);
        sheet.SetCell(row, 1, GetLiteratureTypeName(name), 0);
    }
    SFill fill{sheet, *record, dateHint, rebuild};
    switch (type) {
        case 8: fill.Rows(kStandardRows, End(kStandardRows)); break;
        case 11: fill.Rows(kPatentRows, End(kPatentRows)); break;
        case 15: fill.Rows(kPictureRows, End(kPictureRows)); break;
        default: {
            fill.Rows(kCommonRows, End(kCommonRows));
            if (type == 4) {
                // The conference layout names rows 2 and 3 by position.
                if (sheet.RowCount() > 3) {
                    sheet.SetCell(2, 0, L"作者", 0);
                    sheet.SetCell(2, 1, record->sAuthors, kCellMultiValue);
                    sheet.SetCell(3, 0, L"会议日期", 0);
                    // Needed on a refresh as well: row 3 no longer carries its general label then,
                    // so Rows passes it by.
                    sheet.SetCell(3, 1, record->sPubTime, 0);
                }
            }
            for (const STypeChanges& t : TypeChanges())
                if (t.type == type)
                    for (const SChange& c : t.changes) {
                        fill.Change(c);
                        // Compares with the general label, which the change entry keeps, but looks
                        // the row up by its new one, because Change has already renamed it.
                        if (type == 4 && c.op == EOp::relabel && std::wstring(c.label) == L"期")
                            if (const int row = sheet.FindRow(L"会议地点"); row >= 0) sheet.SetRowHint(row, L"");
                    }
            break;
        }
    }
    // Must follow the changes for the type, since their added rows are appended and would
    // otherwise end up below it.
    const int row = fill.Row(L"语言", -1, kRowChoice);
    if (row >= 0) sheet.SetCell(row, 1, GetLanguageName(record->sLCID), 0);
}

}  // namespace GridView
