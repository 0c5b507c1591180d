/*
 * Turns record labels, type codes and locale identifiers into keys and names, and rewrites
 * multi-value text into one uniform form. The lookup tables are function-local statics filled on
 * first call; the language map is filled separately, by the locale enumeration that GetLanguageIds
 * starts, so the name lookups go through GetLanguageIds before they read it. SplitMultiValue
 * normalises the text, cuts it into tokens and passes each to SSplitter, which works down from
 * comma groups to space groups. Every value ends in SSplitter::Emit, the one place where the value
 * list and the joined text grow.
 */
#include "Code/GridView/FieldTables.h"

#include <algorithm>
#include <cwctype>

#include "Code/GridView/ListCells.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Replace.h"

namespace GridView {

namespace {

// The 41 keys with their labels, in the order the table is filled.
struct SKeyLabels {
    const wchar_t* key;
    std::vector<const wchar_t*> labels;
};

// A row's position is its key number: Link is 0, Title is 6 and PageCount is 40. Inserting or
// moving a row renumbers the rows behind it, so a new key that must not disturb the others goes at
// the end.
const SKeyLabels kKeyLabels[] = {
    {L"Link", {L"获取和访问路径"}},
    {L"ModifiedDate", {L"更新/修订日期"}},
    {L"MediaEn", {L"篇名英译", L"会议名称英译", L"刊名英译", L"图书题名英译", L"报纸名称英译"}},
    {L"EPubLocate", {L"出版地英译"}},
    {L"EPublisher", {L"出版者英译"}},
    {L"DataType", {L"文献类型"}},
    {L"Title", {L"标题", L"文章标题", L"标准名称", L"专利名称"}},
    {L"ETitle", {L"标题英译", L"标准名称英译", L"专利名称英译"}},
    {L"Media", {L"论文集篇名", L"学位授予单位", L"会议/论文集", L"刊名", L"媒体类型", L"标准编号", L"报纸名称",
                L"报告编号", L"专利类型", L"图书题名"}},
    {L"ISSN", {L"ISBN", L"ISSN", L"ISSN/ISBN", L"专利号"}},
    {L"Pub_Year", {L"出版年"}},
    {L"Roll", {L"卷"}},
    {L"Period", {L"期", L"会议地点", L"公告日期"}},
    {L"Author", {L"作者", L"制定机构", L"所有者"}},
    {L"Teacher", {L"译者", L"编者", L"导师", L"第二责任人", L"发布部门", L"组织/研究所", L"申请者"}},
    {L"Country", {L"国家和地区", L"国别"}},
    {L"Version", {L"版本"}},
    {L"PubTime", {L"发表时间", L"会议日期", L"发布日期", L"申请日期", L"出版日期", L"时间"}},
    {L"Prints", {L"印次"}},
    {L"Page", {L"页码范围"}},
    {L"PubLocate", {L"出版地", L"地点"}},
    {L"Publisher", {L"出版者"}},
    {L"EAuthor", {L"作者英译", L"所有者英译"}},
    {L"CountryEn", {L"国家英译", L"国别英译"}},
    {L"VersionEn", {L"版本英译"}},
    {L"MediaAddressEn", {L"会议地点英译"}},
    {L"DegreeType", {L"论文类型"}},
    {L"Department", {L"院系"}},
    {L"Organ", {L"大学"}},
    {L"City", {L"城市", L"发行地点"}},
    {L"Degree", {L"学位"}},
    {L"ApplicationNum", {L"标准状态", L"申请号"}},
    {L"PublicationDate", {L"公开日期"}},
    {L"InternationalClassification", {L"国际专利分类号"}},
    {L"DutyPersonEn", {L"申请者英译"}},
    {L"SrcDatabase", {L"来源数据库"}},
    {L"Keyword", {L"关键词", L"主题"}},
    {L"Summary", {L"摘要", L"图片说明"}},
    {L"RecentReadTime", {L"引用日期"}},
    {L"LCID", {L"语言"}},
    {L"PageCount", {L"页数"}},
};

bool IsCjk(wchar_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

// One Chinese character is enough, so a mixed word such as "A张" is treated as Chinese as a whole.
bool HasCjk(const std::wstring& s) { return std::any_of(s.begin(), s.end(), IsCjk); }

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::wstring TrimChar(const std::wstring& s, wchar_t c) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == c) ++b;
    while (e > b && s[e - 1] == c) --e;
    return s.substr(b, e - b);
}

// The non-empty pieces of a text cut at a separator.
std::vector<std::wstring> Cut(const std::wstring& s, const std::wstring& separator) {
    std::vector<std::wstring> out;
    if (separator.empty()) {
        if (!s.empty()) out.push_back(s);
        return out;
    }
    size_t from = 0;
    // An empty separator was handled above, so each turn moves forward. A trailing separator
    // leaves from equal to the size; that last turn finds nothing, adds no piece and breaks.
    while (from <= s.size()) {
        const size_t at = s.find(separator, from);
        const size_t end = at == std::wstring::npos ? s.size() : at;
        if (end > from) out.push_back(s.substr(from, end - from));
        if (at == std::wstring::npos) break;
        from = at + separator.size();
    }
    return out;
}

// "John Paul Smith" -> "Smith, John Paul"; fewer than two words stay as they are.
std::wstring ReorderSpaceName(const std::wstring& text) {
    const std::vector<std::wstring> words = Cut(text, L" ");
    if (words.size() < 2) return text;
    std::wstring out = words.back() + L", ";
    for (size_t i = 0; i + 1 < words.size(); ++i) out += words[i] + L" ";
    while (!out.empty() && out.back() == L' ') out.pop_back();
    return out;
}

// Without a comma the last word is taken as the family name. With one, the first comma stays and
// later ones are removed: "Smith,John" becomes "Smith, John", and "Smith, John, Jr" becomes
// "Smith, John Jr". A name that ends at its comma, "Smith,", loses it in the final trim.
std::wstring FormatWesternName(const std::wstring& text) {
    if (text.find(L',') == std::wstring::npos) return ReorderSpaceName(text);
    std::wstring s = text;
    if (s.find(L", ") == std::wstring::npos) vemo::text::ReplaceAll(s, L",", L", ");
    const size_t comma = s.find(L',');
    std::wstring head = s.substr(0, comma + 1), rest = s.substr(comma + 1);
    rest.erase(std::remove(rest.begin(), rest.end(), L','), rest.end());
    return TrimChar(Trim(head + rest), L',');
}

// Holds references to the caller's separator and value list, so both must outlive it.
struct SSplitter {
    const std::wstring& separator;
    std::vector<std::wstring>& values;
    std::wstring out;

    void Emit(const std::wstring& value) {
        values.push_back(value);
        out += value;
        out += separator;
    }
    void EmitWestern(const std::wstring& name) { Emit(FormatWesternName(name)); }

    // A comma part that holds Chinese: runs of Chinese and of Western words become values.
    void SpaceGroups(const std::wstring& part) {
        // At most one of the two runs is non-empty between words: a word of one kind emits the run
        // of the other, which keeps the values in text order. "张三 John Smith 李四" gives "张三",
        // "Smith, John" and "李四".
        std::wstring western, chinese;
        for (const std::wstring& raw : Cut(part, L" ")) {
            const std::wstring word = Trim(raw);
            if (word.empty()) continue;
            if (HasCjk(word)) {
                chinese += L" " + word;
                if (!western.empty()) EmitWestern(Trim(western));
                western.clear();
            } else {
                western += L" " + word;
                if (!chinese.empty()) Emit(Trim(chinese));
                chinese.clear();
            }
        }
        if (!western.empty()) EmitWestern(Trim(western));
        if (!chinese.empty()) Emit(Trim(chinese));
    }

    // A token that holds Chinese: its comma parts, Western ones paired as "Last, First".
    void CommaGroups(const std::wstring& token) {
        // Holds a Western part until the next part shows whether it is the first half of a pair.
        // "Smith, John, 张三" pairs the first two; in "John Smith, 张三" the Chinese part flushes the
        // waiting name alone, and it becomes "Smith, John".
        std::wstring pending;
        for (const std::wstring& raw : Cut(token, L",")) {
            const std::wstring part = Trim(raw);
            if (part.empty()) continue;
            if (HasCjk(part)) {
                if (!pending.empty()) EmitWestern(pending);
                pending.clear();
                SpaceGroups(part);
            } else if (pending.empty()) {
                pending = part;
            } else {
                EmitWestern(pending + L", " + part);
                pending.clear();
            }
        }
        if (!pending.empty()) EmitWestern(pending);
    }
};

std::map<int, std::wstring>& LanguageMap() {
    static std::map<int, std::wstring> languages;
    return languages;
}

}  // namespace

const std::map<std::wstring, SFieldKey>& GetFieldKeyTable() {
    static const std::map<std::wstring, SFieldKey> table = [] {
        std::map<std::wstring, SFieldKey> t;
        int number = 0;
        for (const auto& k : kKeyLabels) {
            // emplace keeps the first entry, so a label listed under two keys would belong to the
            // earlier row.
            for (const wchar_t* label : k.labels) t.emplace(label, SFieldKey{k.key, number});
            ++number;
        }
        return t;
    }();
    return table;
}

const std::map<int, std::wstring>& GetRecordTypeTable() {
    static const std::map<int, std::wstring> table = {
        {1, L"图书"},     {2, L"论文集"}, {3, L"学位论文"}, {4, L"会议论文"}, {5, L"期刊"},
        {6, L"电子文献"}, {7, L"通用"},   {8, L"标准"},     {9, L"报纸"},     {10, L"研究报告"},
        {11, L"专利"},    {12, L"年鉴"},  {13, L"引文库"},  {14, L"专注"},    {15, L"图片"}};
    return table;
}

std::wstring GetRecordTypeName(int& code) {
    const auto& table = GetRecordTypeTable();
    auto it = table.find(code);
    if (it == table.end()) {
        code = 5;
        // Type 5 has to stay in the table, because this second result is dereferenced unchecked.
        it = table.find(code);
    }
    return it->second;
}

// Only an unknown code rewrites the field. "3abc" reads as 3 and stays as written, while an empty
// field reads as 0 and becomes "5".
std::wstring NormalizeRecordType(std::wstring& typeField) {
    long value = 0;
    for (wchar_t c : typeField) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        // Stops long digit strings before the value can overflow; a number this large is no known
        // type anyway.
        if (value > 1000000) break;
    }
    int code = static_cast<int>(value);
    const int before = code;
    std::wstring name = GetRecordTypeName(code);
    if (code != before) typeField = std::to_wstring(code);
    return name;
}

int GetRecordTypeCode(const std::wstring& name) {
    for (const auto& [code, typeName] : GetRecordTypeTable())
        if (SameTextNoCase(typeName, name)) return code;
    return 0;
}

BOOL CollectSystemLanguage(LPWSTR localeText) {
    if (!localeText) return TRUE;
    unsigned long id = 0;
    for (const wchar_t* p = localeText; *p; ++p) {
        const wchar_t c = *p;
        const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10
                          : c >= L'A' && c <= L'F'                                   ? c - L'A' + 10
                                                                                     : 0;
        // Each digit shifts the earlier ones up by four bits: "00000804" ends as 0x0804, which is
        // 2052.
        id = (id << 4) | static_cast<unsigned long>(digit);
        id &= 0xFFFFFFFFul;
    }
    switch (id) {
        case 0x0C00: case 0x1400: case 0x1000: case 0x007F: case 0x0800: case 0: return TRUE;
        default: break;
    }
    if (id <= 0x0400) return TRUE;
    wchar_t name[256] = {};
    // The size passed is one less than the zeroed buffer, so the name stays terminated. An
    // identifier without a name is not recorded. Returning TRUE even then matters, since FALSE
    // would end the enumeration.
    if (GetLocaleInfoW(static_cast<LCID>(id), LOCALE_SLANGUAGE, name, 255) > 0)
        LanguageMap().emplace(static_cast<int>(id), name);
    return TRUE;
}

// The call to GetLanguageIds is made for its side effect: it fills the map on first use.
const std::map<int, std::wstring>& GetLanguageNames() {
    (void)GetLanguageIds();
    return LanguageMap();
}

const std::vector<int>& GetLanguageIds() {
    static const std::vector<int> ids = [] {
        // The enumeration callback takes no context argument, so its results arrive through the
        // shared LanguageMap. It must finish before the loop below copies the identifiers.
        EnumSystemLocalesW(&CollectSystemLanguage, LCID_SUPPORTED);
        // These two are listed even when the enumeration supplied no name for them;
        // GetLanguageNameAt then returns an empty text.
        std::vector<int> list{2052, 1033};
        for (const auto& [id, name] : LanguageMap())
            if (id != 2052 && id != 1033) list.push_back(id);
        return list;
    }();
    return ids;
}

std::wstring GetLanguageNameAt(int position) {
    const auto& ids = GetLanguageIds();
    if (position < 0 || position >= static_cast<int>(ids.size()) || ids[position] <= 0) return {};
    const auto it = LanguageMap().find(ids[position]);
    return it == LanguageMap().end() ? std::wstring() : it->second;
}

std::wstring TrimLineEnds(const std::wstring& text) {
    size_t e = text.size();
    while (e > 0 && (text[e - 1] == L'\n' || text[e - 1] == L'\r' || text[e - 1] == L' ')) --e;
    return text.substr(0, e);
}

// With ";" as separator, "张三，Smith，John； Mary Jones" yields "张三", "Smith, John" and "Jones, Mary",
// joined as "张三;Smith, John;Jones, Mary".
std::wstring SplitMultiValue(const std::wstring& text, const std::wstring& separator,
                             std::vector<std::wstring>& values) {
    std::wstring copy = text;
    // Has to run before the cut, so that a ";" separator also splits at the full-width form and
    // CommaGroups sees one kind of comma.
    vemo::text::ReplaceAll(copy, L"，", L",");
    vemo::text::ReplaceAll(copy, L"；", L";");
    // Runs of blanks become one (the same as replacing double blanks until nothing changes).
    copy.erase(std::unique(copy.begin(), copy.end(), [](wchar_t a, wchar_t b) { return a == L' ' && b == L' '; }),
               copy.end());
    SSplitter split{separator, values, {}};
    for (const std::wstring& raw : Cut(copy, separator)) {
        const std::wstring token = TrimLineEnds(raw);
        if (token.empty()) continue;
        if (HasCjk(token)) split.CommaGroups(token);
        else split.EmitWestern(token);
    }
    // The separator trimmed from the right end.
    std::wstring out = std::move(split.out);
    // Emit puts a separator behind every value, including the last. The test for an empty
    // separator is needed because an empty one would match forever.
    while (!separator.empty() && out.size() >= separator.size() &&
           out.compare(out.size() - separator.size(), separator.size(), separator) == 0)
        out.erase(out.size() - separator.size());
    return out;
}

}  // namespace GridView
