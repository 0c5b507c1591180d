#include "Code/CiteForge/Style/LiteralDataHanding.h"

#include <climits>
#include <set>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"

namespace citeforge {

using literalstyle::EditGroup;
using literalstyle::EditMember;
using vemo::text::FormatW;

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x3000;
}

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = vemo::text::ToUpperChar(c);
    return s;
}

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = vemo::text::ToLowerChar(c);
    return s;
}

// Pieces between separators, empty ones skipped.
std::vector<std::wstring> Split(const std::wstring& s, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(separator, start);
        if (end == std::wstring::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The leading integer of a text as the C runtime's _wtoi reads it (blanks, a sign, digits),
// held within the range of int.
int LeadingInt(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        v = v * 10 + (s[i] - L'0');
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return v > INT_MAX ? INT_MIN : static_cast<int>(-v);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// A page number: its leading digits; false when it has none.
bool PageNumber(const std::wstring& s, int& value) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    long long v = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i, ++digits) {
        if (v < INT_MAX) v = v * 10 + (s[i] - L'0');
    }
    value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    return digits > 0;
}

// The dashes of page ranges besides the hyphen: figure dash, en dash, em dash, minus sign and
// the non-breaking hyphens.
bool IsRangeDash(wchar_t c) {
    return c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2212 || c == 0xFF0D;
}

bool IsFieldMemberNoCase(const EditMember& m) { return EqualsNoCase(StyleText(m.type()), L"Field"); }

std::wstring Find(const LiteralFieldMap& map, const std::wstring& key) {
    auto it = map.find(key);
    return it == map.end() ? std::wstring() : it->second;
}

}  // namespace

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    // Characters beyond U+FFFF are surrogate pairs (0xD800...) in UTF-16: they order after
    // U+D7FF and before U+E000.
    auto unit = [](wchar_t c) -> unsigned {
        const unsigned u = static_cast<unsigned>(c);
        if (u >= 0x10000) return 0xD800 + ((u - 0x10000) >> 10);
        return u;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        const unsigned ua = unit(a[i]), ub = unit(b[i]);
        if (ua != ub) return ua < ub;
        // Two supplementary characters with the same high surrogate: the low surrogates decide.
        return (static_cast<unsigned>(a[i]) & 0x3FF) < (static_cast<unsigned>(b[i]) & 0x3FF);
    }
    return a.size() < b.size();
}

// ---- free rules -------------------------------------------------------------------------

void EnglishOrdinal(int number, std::wstring& out) {
    const long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    const wchar_t* suffix = L"th";
    if (magnitude % 100 < 11 || magnitude % 100 > 13) {
        switch (magnitude % 10) {
        case 1: suffix = L"st"; break;
        case 2: suffix = L"nd"; break;
        case 3: suffix = L"rd"; break;
        default: break;
        }
    }
    out = FormatW(L"%d%s", number, suffix);
}

void EnglishMonthName(int month, std::wstring& out) {
    static const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",
                                             L"May",     L"June",     L"July",      L"August",
                                             L"September", L"October", L"November", L"December"};
    out = (month >= 1 && month <= 12) ? kMonths[month - 1] : L"";
}

void AbbreviatePageRange(int first, int last, std::wstring& out) {
    const std::wstring a = FormatW(L"%d", first);
    const std::wstring b = FormatW(L"%d", last);
    if (a == b) {
        out = a;
        return;
    }
    if (a.size() != b.size()) {
        out = a + L"-" + b;
        return;
    }
    size_t equal = 0;
    while (equal < a.size() && a[equal] == b[equal]) ++equal;
    out = a + L"-" + b.substr(equal);
}

std::wstring CapitalizeWords(const std::wstring& text, bool sentenceOnly) {
    std::vector<std::wstring> words = Split(text, L' ');
    std::wstring result;
    for (size_t i = 0; i < words.size(); ++i) {
        std::wstring w = Lower(words[i]);
        if (!w.empty() && (i == 0 || (!sentenceOnly && !IsStopWord(w)))) w[0] = vemo::text::ToUpperChar(w[0]);
        if (i > 0) result += L' ';
        result += w;
    }
    return Trim(result);
}

void ApplyWestSpellFormat(int format, const std::wstring& text, std::wstring& out) {
    switch (format) {
    case literalstyle::WSF_KEEPOLD: out = text; break;
    case literalstyle::WSF_ALL_LETTER_CAP: out = Upper(text); break;
    case literalstyle::WSF_ALL_LETTER_LOWCASE: out = Lower(text); break;
    case literalstyle::WSF_WORDS_FIRST_LETTER_CAP: out = CapitalizeWords(text, false); break;
    case literalstyle::WSF_SENTENCE_FIRST_LETTER_CAP: out = CapitalizeWords(text, true); break;
    default: break;
    }
}

std::wstring MakeInitials(const std::wstring& givenName, const std::wstring& suffix) {
    const std::wstring trimmed = Trim(givenName);
    std::wstring initials;
    for (const std::wstring& word : Split(trimmed, L' ')) {
        initials += vemo::text::ToUpperChar(word[0]);
        initials += suffix;
    }
    return initials;
}

// ---- the formatter ----------------------------------------------------------------------

CLiteralDataHanding::CLiteralDataHanding(const literalstyle::Style* style) : m_pStyle(style) {}

CLiteralDataHanding::~CLiteralDataHanding() = default;

void CLiteralDataHanding::LoadNameSettings() {
    if (!m_pStyle) return;
    if (m_pStyle->has_common_rule() && m_pStyle->common_rule().IsInitialized()) {
        const auto& rule = m_pStyle->common_rule().reflist_pinyin_rule();
        if (rule.has_rule_work() && rule.has_full_name() && rule.full_name().IsInitialized()) {
            m_nPySeparatorExists = rule.separator_exist_rule() ? 1 : 0;
            m_strPySeparator = StyleText(rule.separate_string());
            const auto& name = rule.full_name();
            m_nPyOnlyFamilyName = name.only_family_name() ? 1 : 0;
            m_nPyFamilyNameFirst = name.family_name_first() ? 1 : 0;
            m_nPyLastNameFormat = name.lastname_format();
            m_nPyFirstNameFormat = name.firstname_format();
        }
    }
    for (const auto& list : m_pStyle->reference_list()) {
        if (!list.IsInitialized()) continue;
        const std::wstring language = StyleText(list.language());
        const auto& name = list.ref_list_name().author_name();
        if (language == L"en") {
            m_nEnOnlyFamilyName = name.only_family_name() ? 1 : 0;
            m_nEnFamilyNameFirst = name.family_name_first() ? 1 : 0;
            m_nEnNameSeparator = name.name_separtor_name() ? 1 : 0;
            m_nEnLastNameFormat = name.lastname_format();
            m_nEnFirstNameFormat = name.firstname_format();
        } else if (language == L"zh-CHS") {
            m_nZhUseChinese = name.use_chinese() ? 1 : 0;
        }
    }
}

int CLiteralDataHanding::FormatReference(LiteralFieldMap& fields, std::wstring& entry, int index) {
    LiteralFieldMap formatted;
    if (!PrepareFields(fields, formatted)) return 0;
    const EditGroup* group = nullptr;
    const int numbered = m_bLegacyAssembly ? 1 : GetReferenceSystem();
    if (!SelectEditGroup(group, numbered, fields[L"Type"])) return 0;
    std::vector<int> visible;
    ComputeVisibility(formatted, *group, visible);
    std::wstring text;
    if (index >= 1)
        text = FormatW(L"[%d]", index);
    else
        text = m_bLegacyAssembly ? entry + L"[1] " : std::wstring(L"[1]");
    for (int i = 0; i < group->member_size(); ++i) {
        if (!visible[i]) continue;
        const EditMember& m = group->member(i);
        const std::wstring context = StyleText(m.context());
        if (IsFieldMemberNoCase(m)) {
            auto it = formatted.find(context);
            if (it != formatted.end()) text += it->second;
        } else {
            text += context;
        }
    }
    entry = std::move(text);
    return 1;
}

int CLiteralDataHanding::PrepareFields(LiteralFieldMap& fields, LiteralFieldMap& formatted) {
    if (!m_pStyle) return 0;
    std::wstring& type = fields[L"Type"];
    if (type.empty()) type = L"general";
    std::wstring& language = fields[L"Language"];
    language = NormalizeLanguage(language);
    if (language.empty()) language = L"zh-CHS";
    const int system = GetReferenceSystem();
    SelectReferenceList(fields[L"Language"]);
    const EditGroup* group = nullptr;
    if (SelectEditGroup(group, system, fields[L"Type"])) ApplyEditGroup(*group, fields, formatted);
    return 1;
}

int CLiteralDataHanding::GetReferenceSystem() const {
    // A style that does not say which system it follows is formatted as numbered.
    if (m_pStyle && m_pStyle->has_common_info() && m_pStyle->common_info().has_reference_type())
        return m_pStyle->common_info().reference_type();
    return literalstyle::RS_NUMERIC_REFERENCES_METHOD;
}

std::wstring CLiteralDataHanding::NormalizeLanguage(const std::wstring& language) {
    if (language == L"zh-CHS" || language == L"en" || language.empty()) return language;
    wchar_t codePage[10] = {};
    if (GetLocaleInfoW(static_cast<LCID>(LeadingInt(language)), LOCALE_IDEFAULTANSICODEPAGE, codePage, 10) > 0) {
        const std::wstring answer = codePage;
        if (answer == L"950" || answer == L"936") return L"zh-CHS";
    }
    return L"en";
}

bool CLiteralDataHanding::SelectReferenceList(const std::wstring& language) {
    if (!m_pStyle) return false;
    for (const auto& list : m_pStyle->reference_list()) {
        if (EqualsNoCase(StyleText(list.language()), language)) {
            m_pRefList = &list;
            return true;
        }
    }
    if (m_pStyle->has_common_info() && m_pStyle->common_info().has_default_language()) {
        const std::wstring fallback = StyleText(m_pStyle->common_info().default_language());
        for (const auto& list : m_pStyle->reference_list()) {
            if (EqualsNoCase(StyleText(list.language()), fallback)) {
                m_pRefList = &list;
                return true;
            }
        }
    }
    return false;
}

bool CLiteralDataHanding::SelectEditGroup(const EditGroup*& group, int numbered, const std::wstring& type) const {
    if (!m_pRefList) return false;
    const auto& tmpl = numbered ? m_pRefList->template_order() : m_pRefList->template_author_year();
    for (const auto& g : tmpl.edit_group_member()) {
        if (EqualsNoCase(StyleText(g.group_type()), type)) {
            group = &g;
            return true;
        }
    }
    for (const auto& g : tmpl.edit_group_member()) {
        if (EqualsNoCase(StyleText(g.group_type()), L"general")) {
            group = &g;
            return true;
        }
    }
    return false;
}

std::wstring CLiteralDataHanding::CopyField(const LiteralFieldMap& fields, const std::wstring& key, bool necessary,
                                            const std::wstring& groupType, int position) const {
    std::wstring value = Find(fields, key);
    if (value.empty() && necessary) value = MissingFieldLabel(groupType, position);
    return value;
}

// What a template field becomes, by its key (the first row that matches).
struct CLiteralDataHanding::FieldRule {
    enum Kind {
        kCopy,            // the field; the missing-field text when empty and necessary
        kSpellEnglish,    // spelling rule in English records; missing-field text
        kSpellAlways,     // spelling rule whenever there is text; missing-field text
        kSpellReplace,    // spelling rule in English records; the style's replacement text
        kAuthors,         // the author list; the style's replacement text
        kAuthorsEnglish,  // the author list of Latin-script names; missing-field text
        kType,            // the type code
        kDate,            // a date; missing-field text when it comes out empty
        kUrl,             // copied; marks the entry as one with a link
        kIssue,           // patents: a date; others: copied without leading zeros
        kPages,           // the page range; missing-field text when it comes out empty
        kMedia,           // spelling rule for English records of six types; missing-field text
        kEdition,         // "Version" (Chinese forms) or "VersionEn" (English forms)
    };
    const wchar_t* key;
    bool exactCase;
    int position;
    Kind kind;
    int spellKind;  // ApplyStyleSpellRule kind, or the English flag of editions
};

namespace {

constexpr int kPublisherRule = 0, kCityRule = 1, kTitleRule = 3, kJournalRule = 4;

}  // namespace

const CLiteralDataHanding::FieldRule* CLiteralDataHanding::FindFieldRule(const std::wstring& key) {
    using R = FieldRule;
    static const FieldRule kRules[] = {
        {L"DOI", false, 0, R::kCopy, 0},
        {L"Title", false, 1, R::kSpellEnglish, kTitleRule},
        {L"Authors", false, 2, R::kAuthors, 0},
        {L"Press", false, 3, R::kSpellReplace, kPublisherRule},
        {L"Type", false, 4, R::kType, 0},
        {L"PrintDate", false, 5, R::kDate, 0},
        {L"Url", false, 6, R::kUrl, 0},
        {L"Year", false, 7, R::kCopy, 0},
        {L"Issue", false, 8, R::kIssue, 0},
        {L"PageScope", false, 9, R::kPages, 0},
        {L"Volume", false, 10, R::kCopy, 0},
        {L"City", false, 11, R::kCopy, 0},
        {L"School", false, 12, R::kCopy, 0},
        {L"Degree", false, 13, R::kCopy, 0},
        {L"DutyPerson", false, 14, R::kCopy, 0},
        {L"MediaEn", false, 15, R::kSpellAlways, kJournalRule},
        {L"PublisherAddressEn", false, 16, R::kSpellAlways, kCityRule},
        {L"PublisherEn", false, 17, R::kSpellAlways, kPublisherRule},
        {L"ConferenceForeignTitle", false, 18, R::kSpellAlways, kTitleRule},
        {L"Media", false, 19, R::kMedia, kJournalRule},
        {L"ISSN", true, 20, R::kCopy, 0},
        {L"Country", true, 21, R::kCopy, 0},
        {L"Version", false, 22, R::kEdition, 0},
        {L"Prints", false, 23, R::kCopy, 0},
        {L"Place", false, 24, R::kSpellReplace, kCityRule},
        {L"AuthorEnglish", false, 25, R::kAuthorsEnglish, 0},
        {L"CountryEn", false, 26, R::kCopy, 0},
        {L"VersionEn", false, 27, R::kEdition, 1},
        {L"MediaAddressEn", false, 28, R::kCopy, 0},
        {L"DegreeType", false, 29, R::kCopy, 0},
        {L"Department", false, 30, R::kCopy, 0},
        {L"ApplicationNum", false, 31, R::kCopy, 0},
        {L"PublicationDate", false, 32, R::kDate, 0},
        {L"InternationalClassification", false, 33, R::kCopy, 0},
        {L"DutyPersonEn", false, 34, R::kCopy, 0},
        {L"ModifiedDate", false, 35, R::kDate, 0},
        {L"AccessedDate", false, 36, R::kDate, 0},
    };
    for (const FieldRule& r : kRules) {
        if (r.exactCase ? key == r.key : EqualsNoCase(key, r.key)) return &r;
    }
    return nullptr;
}

void CLiteralDataHanding::ApplyEditGroup(const EditGroup& group, LiteralFieldMap& fields, LiteralFieldMap& formatted) {
    const std::wstring groupType = StyleText(group.group_type());
    auto language = fields.find(L"Language");
    const bool chinese = EqualsNoCase(language == fields.end() ? std::wstring(L"zh-CHS") : language->second, L"zh-CHS");
    bool typeFlag = false, urlFlag = false;
    // The style's replacement text of a missing item, when the style says to replace it.
    auto replacement = [this](const literalstyle::MissingItemFormat& item) {
        return item.type() == literalstyle::MIT_REPLACE_TEXT ? StyleText(item.value()) : std::wstring();
    };
    for (const EditMember& member : group.member()) {
        if (!IsFieldMemberNoCase(member)) continue;
        const std::wstring key = StyleText(member.context());
        const bool necessary = member.is_necessary();
        const std::wstring field = Find(fields, key);
        const FieldRule* rule = FindFieldRule(key);
        std::wstring value;
        if (!rule) {
            value = field;
        } else {
            const bool english = EqualsNoCase(fields[L"Language"], L"en");
            const std::wstring missing = necessary ? MissingFieldLabel(groupType, rule->position) : std::wstring();
            switch (rule->kind) {
            case FieldRule::kCopy:
                value = field.empty() ? missing : field;
                break;
            case FieldRule::kSpellEnglish:
                value = field;
                if (!field.empty() && english) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty()) value = missing;
                break;
            case FieldRule::kSpellAlways:
                value = field;
                if (!field.empty()) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty()) value = missing;
                break;
            case FieldRule::kSpellReplace:
                value = field;
                if (!field.empty() && english) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty() && necessary && m_pRefList) {
                    value = replacement(rule->spellKind == kCityRule ? m_pRefList->ref_list_place_publish()
                                                                     : m_pRefList->ref_list_publisher());
                }
                break;
            case FieldRule::kAuthors:
                if (!field.empty())
                    FormatAuthorList(field, value, 0, chinese ? 1 : 0);
                else if (necessary && m_pRefList)
                    value = replacement(m_pRefList->ref_list_author());
                break;
            case FieldRule::kAuthorsEnglish:
                if (!field.empty())
                    FormatAuthorList(field, value, 1, chinese ? 1 : 0);
                else
                    value = missing;
                break;
            case FieldRule::kType:
                value = ReferenceTypeCode(groupType);
                typeFlag = true;
                break;
            case FieldRule::kDate:
                FormatDate(field, value);
                if (value.empty()) value = missing;
                break;
            case FieldRule::kUrl:
                value = field.empty() ? missing : field;
                urlFlag = true;
                break;
            case FieldRule::kIssue:
                if (EqualsNoCase(groupType, L"patent")) {
                    FormatDate(field, value);
                    if (value.empty()) value = missing;
                } else {
                    value = field.empty() ? missing : field;
                    if (!value.empty()) {
                        const int issue = LeadingInt(fields[L"Issue"]);
                        if (issue != 0) value = FormatW(L"%d", issue);
                    }
                }
                break;
            case FieldRule::kPages:
                FormatPageRange(field, value);
                if (value.empty()) value = missing;
                break;
            case FieldRule::kMedia: {
                static const wchar_t* const kSpelledTypes[] = {L"book", L"collection", L"degree",
                                                               L"conference", L"journal", L"newspaper"};
                bool spelled = false;
                for (const wchar_t* t : kSpelledTypes) spelled = spelled || groupType == t;
                value = field;
                if (!field.empty() && spelled && english) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty()) value = missing;
                break;
            }
            case FieldRule::kEdition: {
                value = field;
                const int edition = LeadingInt(field);
                if (edition > 0) FormatEdition(value, edition, rule->spellKind);
                if (field.empty()) value = missing;
                break;
            }
            }
        }
        formatted[key] = value;
    }
    if (typeFlag && urlFlag && !Find(fields, L"Url").empty()) formatted[L"Type"] += L"/OL";
}

void CLiteralDataHanding::ComputeVisibility(const LiteralFieldMap& formatted, const EditGroup& group,
                                            std::vector<int>& visible) const {
    enum Prev { kNothing, kField, kPunctuation, kOther };
    const int n = group.member_size();
    visible.assign(n, 1);
    int lastFlag = 1;
    bool content = true;
    Prev prev = kNothing;
    int lastComma = -1;
    for (int i = 0; i < n; ++i) {
        const EditMember& m = group.member(i);
        const std::wstring type = StyleText(m.type());
        const std::wstring context = StyleText(m.context());
        if (type == L"Field") {
            const bool hidden = Find(formatted, context).empty();
            if (hidden)
                visible[i] = 0;
            else
                content = true;
            if (prev == kPunctuation) {
                const std::wstring before = StyleText(group.member(i - 1).context());
                if (before == L":" || before == L"//" || before == L"/") {
                    if (lastFlag == 1 && hidden) visible[i - 1] = 0;
                } else if (before == L"(" || before == L"[") {
                    if (lastFlag == 1 && hidden) visible[i - 1] = 0;
                    if (!hidden) visible[i - 1] = 1;
                    if (before == L"(" && lastComma >= 0) {
                        bool anyVisible = false;
                        for (int k = lastComma + 1; k < i - 1; ++k) anyVisible = anyVisible || visible[k];
                        if (!anyVisible) visible[lastComma] = 0;
                        lastComma = -1;
                    }
                }
            }
            lastFlag = visible[i];
            prev = kField;
        } else if (type == L"Punctuation") {
            if (context == L"," || context == L"." || context == L";") {
                if (lastFlag == 0 && !content) visible[i] = 0;
                content = false;
                if (context == L",") lastComma = i;
            } else if (context == L":" || context == L"//" || context == L"/" || context == L")" || context == L"]") {
                if (lastFlag == 0 && prev == kField) visible[i] = 0;
            }
            lastFlag = visible[i];
            prev = kPunctuation;
        } else {
            lastFlag = 1;
            prev = kOther;
        }
    }
}

// ---- names ------------------------------------------------------------------------------

void CLiteralDataHanding::FormatAuthorList(const std::wstring& authors, std::wstring& out, int listChoice,
                                           int pinyinChoice) {
    out = authors;
    std::vector<std::wstring> names = Split(authors, L';');
    FormatNames(names, pinyinChoice);
    const int form = listChoice == 0 ? m_nEnFirstNameFormat : m_nPyFirstNameFormat;
    if (!names.empty()) {
        if (form == literalstyle::FNSF_CAP_POINT) {
            // One point closes the list, also when the last initial already has one.
            if (names.back().empty() || names.back().back() != L'.') names.back() += L'.';
        } else if (form == literalstyle::FNSF_CAP_SPACE) {
            for (auto& name : names) name += L' ';
        }
    }
    if (!m_pRefList) return;
    const auto& listName = m_pRefList->ref_list_name();
    const std::wstring separator = StyleText(listName.separator_author());
    const std::wstring lastSeparator = StyleText(listName.separator_last_author());
    const std::wstring replace = StyleText(listName.author_replace());
    const int limit = std::max(0, static_cast<int>(listName.author_party_limit()));
    if (listName.author_name().use_chinese()) {
        for (auto& name : names) {
            if (name.size() == 2 && ContainsChinese(name)) name.insert(1, L" ");
        }
    }
    std::wstring text;
    if (!listName.show_all_authors() && names.size() > static_cast<size_t>(limit)) {
        for (int i = 0; i < limit; ++i) {
            if (i > 0) text += separator;
            text += names[i];
        }
        text += replace;
    } else {
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) text += (i + 1 == names.size()) ? lastSeparator : separator;
            text += names[i];
        }
    }
    out = std::move(text);
}

void CLiteralDataHanding::FormatNames(std::vector<std::wstring>& names, int pinyinChoice) {
    for (auto& name : names) {
        const std::wstring trimmed = Trim(name);
        if (trimmed.empty()) continue;
        name = ContainsChinese(trimmed) ? FormatChineseName(trimmed) : FormatWesternName(trimmed, pinyinChoice);
    }
}

std::wstring CLiteralDataHanding::FormatChineseName(const std::wstring& name) const {
    if (m_nZhUseChinese && name.size() == 2) return name.substr(0, 1) + L" " + name.substr(1);
    return name;
}

std::wstring CLiteralDataHanding::FormatWesternName(const std::wstring& name, int pinyinChoice) const {
    size_t start = 0;
    while (start < name.size() && name[start] == L',') ++start;
    const size_t comma = name.find(L',', start);
    std::wstring family = Trim(name.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    std::wstring given = comma == std::wstring::npos ? std::wstring() : Trim(name.substr(comma + 1));
    family = FormatFamilyName(family, pinyinChoice);
    given = FormatGivenName(given, pinyinChoice);
    if (pinyinChoice) {
        if (m_nPyOnlyFamilyName || given.empty()) return family;
        return m_nPyFamilyNameFirst ? FormatW(L"%s %s", family.c_str(), given.c_str())
                                    : FormatW(L"%s %s", given.c_str(), family.c_str());
    }
    if (m_nEnOnlyFamilyName || given.empty()) return family;
    const wchar_t* separator = m_nEnNameSeparator ? L"," : L" ";
    return m_nEnFamilyNameFirst ? FormatW(L"%s%s%s", family.c_str(), separator, given.c_str())
                                : FormatW(L"%s%s%s", given.c_str(), separator, family.c_str());
}

std::wstring CLiteralDataHanding::FormatFamilyName(const std::wstring& familyName, int pinyinChoice) const {
    std::wstring out = familyName;
    ApplyWestSpellFormat(pinyinChoice ? m_nPyLastNameFormat : m_nEnLastNameFormat, familyName, out);
    return out;
}

std::wstring CLiteralDataHanding::FormatGivenName(const std::wstring& givenName, int pinyinChoice) const {
    if (givenName.empty()) return givenName;
    std::wstring given = givenName;
    switch (pinyinChoice ? m_nPyFirstNameFormat : m_nEnFirstNameFormat) {
    case literalstyle::FNSF_FIRST_CAP: given = MakeInitials(givenName, L""); break;
    case literalstyle::FNSF_CAP_POINT: given = MakeInitials(givenName, L"."); break;
    case literalstyle::FNSF_CAP_SPACE: given = MakeInitials(givenName, L" "); break;
    case literalstyle::FNSF_CAP_ALL: given = Upper(givenName); break;
    default: break;
    }
    if (pinyinChoice) {
        size_t pos;
        while ((pos = given.find(L"  ")) != std::wstring::npos) given.erase(pos, 1);
        given = Trim(given);
        std::wstring joined;
        for (wchar_t c : given) {
            if (c == L' ') {
                if (m_nPySeparatorExists) joined += m_strPySeparator;
            } else {
                joined += c;
            }
        }
        given = std::move(joined);
    }
    return given;
}

// ---- spelling, dates, editions, pages -----------------------------------------------------

void CLiteralDataHanding::ApplyStyleSpellRule(int kind, const std::wstring& text, std::wstring& out) const {
    out.clear();
    if (!m_pStyle) return;
    const auto& rule = m_pStyle->common_rule();
    switch (kind) {
    case kPublisherRule: ApplyWestSpellFormat(rule.publisher_spell_rule(), text, out); break;
    case kCityRule: ApplyWestSpellFormat(rule.city_spell_rule(), text, out); break;
    case kTitleRule: ApplyWestSpellFormat(rule.title_spell_rule(), text, out); break;
    case kJournalRule: ApplyWestSpellFormat(rule.journal_spell_rule(), text, out); break;
    default: break;
    }
}

void CLiteralDataHanding::FormatDate(const std::wstring& date, std::wstring& out) const {
    out.clear();
    if (!m_pRefList) return;
    DATE parsed = 0;
    SYSTEMTIME st{};
    if (VarDateFromStr(date.c_str(), LOCALE_USER_DEFAULT, 0, &parsed) != S_OK || !VariantTimeToSystemTime(parsed, &st))
        return;
    switch (m_pRefList->data_foramt()) {
    case literalstyle::DFH_YEAR_MONTH_DAY: out = FormatW(L"%4d-%02d-%02d", st.wYear, st.wMonth, st.wDay); break;
    case literalstyle::DFH_YEAR_SIGNMONTH_SIGNDAY: out = FormatW(L"%4d-%d-%d", st.wYear, st.wMonth, st.wDay); break;
    case literalstyle::DFH_MONTH_DAY_YEAR: {
        std::wstring month;
        EnglishMonthName(st.wMonth, month);
        out = FormatW(L"%s %02d %d", month.c_str(), st.wDay, st.wYear);
        break;
    }
    default: break;
    }
}

void CLiteralDataHanding::FormatEdition(std::wstring& out, int edition, int english) const {
    out.clear();
    if (edition < 1 || !m_pRefList) return;
    std::wstring ordinal;
    EnglishOrdinal(edition, ordinal);
    switch (m_pRefList->edition_publish()) {
    case literalstyle::EF_CHINRESE_EDITION:
        out = english ? FormatW(L"edition %d", edition) : FormatW(L"%d版", edition);
        break;
    case literalstyle::EF_CHINESE_FULL_EDITION:
        out = english ? FormatW(L"%s ed.", ordinal.c_str()) : FormatW(L"第%d版", edition);
        break;
    case literalstyle::EF_ENGLISH_EDITION: out = FormatW(L"%s ed.", ordinal.c_str()); break;
    case literalstyle::EF_FULL_ENGLISH_EDITION: out = FormatW(L"edition %d", edition); break;
    default: break;
    }
}

void CLiteralDataHanding::FormatPageRange(const std::wstring& pages, std::wstring& out) const {
    if (pages.empty()) {
        out.clear();
        return;
    }
    if (!m_pRefList) return;
    struct Part {
        int first;
        int last;
        bool range;
    };
    // Ordered by first page; a later part with a first page already kept is dropped. Parts
    // without a page number are left out.
    // Ranges written with a typographic dash ("12–19", as files of other programs hold
    // them) or a doubled hyphen ("12--19") are ranges too.
    std::map<int, Part> parts;
    for (std::wstring piece : Split(pages, L'+')) {
        for (auto& c : piece) {
            if (IsRangeDash(c)) c = L'-';
        }
        Part part{0, 0, false};
        const size_t dash = piece.find(L'-');
        if (dash == std::wstring::npos) {
            if (!PageNumber(piece, part.first)) continue;
        } else {
            if (!PageNumber(piece.substr(0, dash), part.first)) continue;
            size_t from = dash + 1;
            while (from < piece.size() && (piece[from] == L'-' || IsBlank(piece[from]))) ++from;
            std::wstring rest = piece.substr(from);
            const size_t again = rest.find(L'-', 1);
            if (again != std::wstring::npos) rest = rest.substr(again + 1);
            part.range = PageNumber(rest, part.last);
            if (part.range && part.last < part.first) std::swap(part.first, part.last);
        }
        parts.emplace(part.first, part);
    }
    std::wstring separator = StyleText(m_pStyle->common_rule().page_num_separator());
    if (separator.empty()) separator = L" ";
    switch (m_pStyle->common_rule().page_num_show_format()) {
    case literalstyle::PNSF_SHOW_FIRST_PAGE:
        if (!parts.empty()) out = FormatW(L"%d", parts.begin()->second.first);
        break;
    case literalstyle::PNSF_SHOW_FULL_PAGE: {
        std::wstring text;
        for (const auto& [first, part] : parts) {
            if (!text.empty()) text += L", ";
            text += part.range ? FormatW(L"%d%s%d", part.first, separator.c_str(), part.last)
                               : FormatW(L"%d", part.first);
        }
        out = text;
        break;
    }
    case literalstyle::PNSF_SHOW_PAGE_ABBREVIATE: {
        std::wstring text;
        for (const auto& [first, part] : parts) {
            if (!text.empty()) text += L", ";
            std::wstring piece = FormatW(L"%d", part.first);
            if (part.range) AbbreviatePageRange(part.first, part.last, piece);
            text += piece;
        }
        std::wstring replaced;
        for (wchar_t c : text) {
            if (c == L'-')
                replaced += separator;
            else
                replaced += c;
        }
        out = replaced;
        break;
    }
    default: out = pages; break;
    }
}

}  // namespace citeforge
