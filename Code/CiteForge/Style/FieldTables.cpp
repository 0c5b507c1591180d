/*
 * Keeps the constant tables for reference types, field positions, labels, font sizes and HTML
 * entities, with the lookups over them. A type key and a position together select a label: the key
 * is turned into an index, the position picks a row, and the row's common label holds unless it
 * lists a difference for that type. Positions are shared between the label rows and the field
 * slots, so a slot found by key can be passed on to the label lookup. Searches run from the front
 * and stop at the first match, which makes row order matter. Unknown input yields a fallback value
 * instead of an error.
 */
#include "Code/CiteForge/Style/FieldTables.h"


namespace citeforge {

namespace {

struct TypeCode {
    const wchar_t* key;
    const wchar_t* code;
};

// Codes are not unique: conference and collection are both C, so a code cannot be turned back into
// one key.
const TypeCode kTypeCodes[] = {
    {L"general", L"Z"},   {L"journal", L"J"},   {L"conference", L"C"}, {L"degree", L"D"},
    {L"collection", L"C"}, {L"book", L"M"},     {L"newspaper", L"N"},  {L"eBulletin", L"EB"},
    {L"report", L"R"},    {L"software", L"CP"}, {L"reference", L"K"},  {L"database", L"DB"},
    {L"ancients", L"O"},  {L"archive", L"B"},   {L"patent", L"P"},     {L"standard", L"S"},
};

// Label tables in the order they are searched.
enum LabelType { kBook, kCollection, kDegree, kConference, kJournal, kEBulletin, kGeneral, kStandard,
                 // kLabelTypes must stay last because its value, 11, sizes the key table and
                 // bounds the search. Each value is one below the type's code in g_ReferenceTypes:
                 // kBook is 0, code 1.
                 kNewspaper, kReport, kPatent, kLabelTypes };

// Must follow the order of LabelType: FieldLabel uses the index found here as the enum value, so a
// swapped pair would exchange the labels of two types.
const wchar_t* const kLabelTypeKeys[kLabelTypes] = {
    L"book", L"collection", L"degree", L"conference", L"journal", L"eBulletin",
    L"general", L"standard", L"newspaper", L"report", L"patent",
};

// One row per position: the label most types share, then the types that differ.
struct Difference {
    int type;
    const wchar_t* label;
};

struct PositionLabels {
    const wchar_t* common;
    // With 11 types and one entry per type at most, 12 places leave at least one zero-filled
    // entry, whose null label ends the list.
    Difference differs[12];
};

// The row index is the field position and must agree with g_FieldSlots. An empty label means that
// the type has no such field: row 12 is empty except for degree, while row 3 applies to all label
// types but newspaper.
const PositionLabels kPositions[kFieldPositions] = {
    /* 0 DOI */ {L"DOI", {}},
    /* 1 Title */ {L"标题", {{kCollection, L"文章标题"}, {kStandard, L"标准名称"}, {kPatent, L"专利名称"}}},
    /* 2 Authors */ {L"作者", {{kStandard, L"制定机构"}, {kPatent, L"所有者"}}},
    /* 3 Press */ {L"出版者", {{kNewspaper, L""}}},
    /* 4 Type */ {L"题录类型", {}},
    /* 5 PrintDate */ {L"发表时间", {{kConference, L"会议日期"}, {kStandard, L"发布日期"}, {kNewspaper, L"出版日期"},
                                  {kPatent, L"申请日期"}}},
    /* 6 Url */ {L"获取和访问的路径", {}},
    /* 7 Year */ {L"出版年", {{kEBulletin, L"发布年度"}}},
    /* 8 Issue */ {L"", {{kBook, L"审校"}, {kConference, L"会议地点"}, {kJournal, L"期"}, {kEBulletin, L"期"},
                        {kGeneral, L"期"}, {kNewspaper, L"期"}, {kPatent, L"公告日期"}}},
    /* 9 PageScope */ {L"页码范围", {}},
    /* 10 Volume */ {L"卷", {{kDegree, L""}, {kNewspaper, L""}, {kPatent, L""}}},
    /* 11 City */ {L"", {{kDegree, L"城市"}, {kStandard, L"发行地点"}, {kPatent, L"印次"}}},
    /* 12 School */ {L"", {{kDegree, L"大学"}}},
    /* 13 Degree */ {L"", {{kDegree, L"学位"}}},
    /* 14 DutyPerson */ {L"", {{kBook, L"译者"}, {kCollection, L"编者"}, {kDegree, L"导师"}, {kConference, L"编辑"},
                             {kEBulletin, L"网站名称"}, {kGeneral, L"第二责任人"}, {kStandard, L"发布部门"},
                             {kReport, L"组织/研究所"}, {kPatent, L"申请者"}}},
    /* 15 MediaEn */ {L"", {{kBook, L"图书题名英译"}, {kCollection, L"篇名英译"}, {kDegree, L"学位授予单位外文名称"},
                          {kConference, L"会议名称英译"}, {kJournal, L"刊名音译"}, {kEBulletin, L"网站名称外文"},
                          {kGeneral, L"媒体外文"}, {kNewspaper, L"报纸名称英译"}}},
    /* 16 PublisherAddressEn */ {L"出版地英译", {{kNewspaper, L""}}},
    /* 17 PublisherEn */ {L"出版者英译", {{kNewspaper, L""}}},
    /* 18 ConferenceForeignTitle */ {L"标题英译", {{kStandard, L"标准名称英译"}, {kPatent, L"专利名称英译"}}},
    /* 19 Media */ {L"图书题名", {{kCollection, L"论文集篇名"}, {kDegree, L"学位授予单位"}, {kConference, L"会议/论文集"},
                               {kJournal, L"刊名"}, {kEBulletin, L"媒体类型"}, {kGeneral, L"媒体"},
                               {kStandard, L"标准编号"}, {kNewspaper, L"报纸名称"}, {kReport, L"报告编号"},
                               {kPatent, L"专利类型"}}},
    /* 20 ISSN */ {L"ISBN", {{kJournal, L"ISSN"}, {kNewspaper, L"ISSN"}, {kEBulletin, L"ISSN/ISBN"},
                           {kGeneral, L"ISSN/ISBN"}, {kPatent, L"专利号"}}},
    /* 21 Country */ {L"国家和地区", {{kCollection, L""}, {kDegree, L""}, {kNewspaper, L""}, {kPatent, L"国别"}}},
    /* 22 Version */ {L"版本", {}},
    /* 23 Prints */ {L"印次", {{kDegree, L""}, {kConference, L""}, {kEBulletin, L""}, {kStandard, L""}}},
    /* 24 Place */ {L"出版地", {{kNewspaper, L""}}},
    /* 25 AuthorEnglish */ {L"作者英译", {{kPatent, L"所有者英译"}}},
    /* 26 CountryEn */ {L"国家英译", {{kCollection, L""}, {kDegree, L""}, {kNewspaper, L""}, {kPatent, L"国别英译"}}},
    /* 27 VersionEn */ {L"版本英译", {}},
    /* 28 MediaAddressEn */ {L"", {{kConference, L"会议地点英译"}}},
    /* 29 DegreeType */ {L"", {{kDegree, L"论文类型"}}},
    /* 30 Department */ {L"", {{kDegree, L"院系"}}},
    /* 31 ApplicationNum */ {L"", {{kStandard, L"标准状态"}, {kPatent, L"申请号"}}},
    /* 32 PublicationDate */ {L"", {{kPatent, L"公开日期"}}},
    /* 33 InternationalClassification */ {L"", {{kPatent, L"国际专利分类号"}}},
    /* 34 DutyPersonEn */ {L"", {{kPatent, L"申请者英译"}}},
    /* 35 ModifiedDate */ {L"网络修改日期", {{kEBulletin, L"更新/修订日期"}}},
    /* 36 AccessedDate */ {L"引用日期", {}},
};

}  // namespace

const wchar_t* const g_StopWords[16] = {
    L"a", L"an", L"the", L"at", L"for", L"of", L"to", L"in",
    L"on", L"with", L"and", L"as", L"while", L"so", L"but", L"if",
};

// Paired by index with g_HtmlEntityTexts; an entry added to one needs its partner in the other,
// and the literal 11 in ReplaceHtmlEntities has to grow too.
const wchar_t* const g_HtmlEntities[11] = {
    L"&nbsp;", L"&#160;", L"&quot;", L"&#34;", L"&amp;", L"&#38;",
    L"&lt;", L"&#60;", L"&gt;", L"&#62;", L"&#12288;",
};

const wchar_t* const g_HtmlEntityTexts[11] = {
    L" ", L" ", L"\"", L"\"", L"&", L"&", L"<", L"<", L">", L">", L"  ",
};

// One character from U+4E00 to U+9FA5 is enough. Full-width punctuation such as U+FF0C lies
// outside the range, and empty text gives false.
bool ContainsChinese(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c >= 0x4E00 && c <= 0x9FA5) return true;
    }
    return false;
}

std::wstring ReferenceTypeCode(std::wstring_view typeKey) {
    for (const auto& t : kTypeCodes) {
        if (EqualsNoCase(typeKey, t.key)) return t.code;
    }
    // Unknown and empty keys get the same code as general.
    return L"Z";
}

// A field the type does not have yields an empty string, never the bare suffix: journal at
// position 8 gives 期缺失, book at position 12 gives nothing.
std::wstring MissingFieldLabel(std::wstring_view typeKey, int position) {
    std::wstring label = FieldLabel(typeKey, position);
    if (label.empty()) return {};
    return label + L"缺失";
}

// For patent and position 2 the type index is 10; row 2 starts with 作者, passes over the kStandard
// entry and ends with 所有者. An empty result can mean a bad position, an unknown type or a field
// that the type lacks.
std::wstring FieldLabel(std::wstring_view typeKey, int position) {
    if (typeKey.empty() || position < 0 || position >= kFieldPositions) return {};
    int type = -1;
    for (int i = 0; i < kLabelTypes; ++i) {
        if (EqualsNoCase(typeKey, kLabelTypeKeys[i])) {
            type = i;
            break;
        }
    }
    // Keys such as software or archive have a type code but no labels, and leave here.
    if (type < 0) return {};
    const PositionLabels& row = kPositions[position];
    std::wstring label = row.common;
    for (const Difference& d : row.differs) {
        // This test has to come before the type comparison: a zero-filled entry has type 0, which
        // is kBook, and would otherwise match a book and assign a null pointer to the string.
        if (!d.label) break;
        if (d.type == type) {
            label = d.label;
            break;
        }
    }
    return label;
}

// Rows must stay in code order without gaps, since ReferenceTypeOfCode computes the index from the
// code.
const ReferenceType g_ReferenceTypes[kReferenceTypeCount] = {
    {1, L"book", 103, L"图书"},        {2, L"collection", 105, L"论文集"}, {3, L"degree", 106, L"学位论文"},
    {4, L"conference", 118, L"会议论文"}, {5, L"journal", 102, L"期刊"},    {6, L"eBulletin", 110, L"电子文献"},
    {7, L"general", 101, L"通用"},     {8, L"standard", 109, L"标准"},     {9, L"newspaper", 104, L"报纸"},
    {10, L"report", 107, L"研究报告"},  {11, L"patent", 108, L"专利"},
};

// Code 1 is row 0 and code 11 is the patent row; 0 and negative codes give null. The pointer
// refers to the static table, so the caller must not free it.
const ReferenceType* ReferenceTypeOfCode(int code) {
    return code >= 1 && code <= kReferenceTypeCount ? &g_ReferenceTypes[code - 1] : nullptr;
}

// Sorted by position, not by the number beside the key. Moving a row here without moving its row
// in kPositions would give fields the wrong labels.
const FieldSlot g_FieldSlots[kFieldPositions] = {
    {L"DOI", 130},         {L"Title", 126},          {L"Authors", 121},
    {L"Press", 125},       {L"Type", 122},           {L"PrintDate", 142},
    {L"Url", 135},         {L"Year", 123},           {L"Issue", 128},
    {L"PageScope", 129},   {L"Volume", 127},         {L"City", 171},
    {L"School", 144},      {L"Degree", 145},         {L"DutyPerson", 146},
    {L"MediaEn", 167},     {L"PublisherAddressEn", 138}, {L"PublisherEn", 139},
    {L"ConferenceForeignTitle", 137}, {L"Media", 143}, {L"ISSN", 133},
    {L"Country", 131},     {L"Version", 132},        {L"Prints", 134},
    {L"Place", 124},       {L"AuthorEnglish", 136},  {L"CountryEn", 140},
    {L"VersionEn", 141},   {L"MediaAddressEn", 168}, {L"DegreeType", 169},
    {L"Department", 170},  {L"ApplicationNum", 172}, {L"PublicationDate", 173},
    {L"InternationalClassification", 174}, {L"DutyPersonEn", 175}, {L"ModifiedDate", 166},
    {L"AccessedDate", 119},
};

// The comparison is exact, unlike that of type keys: "doi" does not find DOI. The -1 for an
// unknown key can go to FieldLabel, which answers it with an empty label.
int FieldSlotOfKey(std::wstring_view key) {
    for (int i = 0; i < kFieldPositions; ++i) {
        if (key == g_FieldSlots[i].key) return i;
    }
    return -1;
}

// Several sizes occur twice, first under a Chinese name and later as a numeral. Because searches
// take the first match, this order decides which name a size gets.
const FontSize g_FontSizes[kFontSizeCount] = {
    {42, L"初号"}, {36, L"小初"}, {26, L"一号"}, {24, L"小一"}, {22, L"二号"}, {18, L"小二"},
    {16, L"三号"}, {15, L"小三"}, {14, L"四号"}, {12, L"小四"}, {10.5f, L"五号"}, {9, L"小五"},
    {7.5f, L"六号"}, {6.5f, L"小六"}, {5.5f, L"七号"}, {5, L"八号"}, {9, L"9"}, {10, L"10"},
    {11, L"11"}, {12, L"12"}, {14, L"14"}, {16, L"16"}, {18, L"18"}, {20, L"20"},
    {22, L"22"}, {24, L"24"}, {26, L"26"}, {28, L"28"}, {36, L"36"}, {48, L"48"},
    {72, L"72"},
};

std::wstring FontSizeName(int index) {
    return index >= 0 && index < kFontSizeCount ? g_FontSizes[index].name : L"";
}

float FontSizeFromName(std::wstring_view name) {
    for (const FontSize& s : g_FontSizes) {
        if (name == s.name) return s.points;
    }
    // Names are looked up, not parsed, so a numeral missing from the table, such as "13", also
    // gives 10.
    return 10.0f;
}

std::wstring FontNameFromSize(float points) {
    for (const FontSize& s : g_FontSizes) {
        // Exact comparison works for the listed sizes because whole and half points have exact
        // float values. 12 gives 小四, not "12", so a numeral may come back as a Chinese name; an
        // unlisted 10.4 falls through to "10".
        if (s.points == points) return s.name;
    }
    return L"10";
}

// Expects a single bare word: "the" matches, "the," does not.
bool IsStopWord(std::wstring_view word) {
    if (word.empty()) return false;
    for (const wchar_t* w : g_StopWords) {
        if (EqualsNoCase(word, w)) return true;
    }
    return false;
}

std::wstring ReplaceHtmlEntities(std::wstring text) {
    for (size_t i = 0; i < 11; ++i) {
        const std::wstring_view entity = g_HtmlEntities[i];
        const std::wstring_view replacement = g_HtmlEntityTexts[i];
        size_t pos = 0;
        while ((pos = text.find(entity, pos)) != std::wstring::npos) {
            text.replace(pos, entity.size(), replacement);
            // Continues behind the inserted text, so one pass does not read its own output:
            // "&amp;amp;" becomes "&amp;" and the search goes on after the new "&", leaving the
            // rest as it is.
            pos += replacement.size();
        }
    }
    return text;
}

}  // namespace citeforge
