#include "Code/CiteForge/Style/LiteralDataHanding.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"
#include "Code/CiteForge/Style/FormatterText.h"

namespace citeforge {

using literalstyle::EditGroup;
using literalstyle::EditMember;
using vemo::text::FormatW;
using detail::Lower;
using detail::Split;
using detail::Trim;
using detail::Upper;
using detail::IsBlank;
using detail::LeadingInt;
using detail::ArticleNumberPages;
using detail::DoiText;
using detail::PartialDate;
using detail::HasTexMarkup;
using detail::WithoutTexMarkup;
using detail::KeepProtectedCase;

namespace {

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

// An issue that is all digits (blanks around them allowed) without its leading zeros ("05" ->
// "5"); any other text, and an issue of zeros, as it stands.
std::wstring IssueNumber(const std::wstring& issue) {
    size_t b = 0, e = issue.size();
    while (b < e && IsBlank(issue[b])) ++b;
    while (e > b && IsBlank(issue[e - 1])) --e;
    if (b == e) return issue;
    for (size_t i = b; i < e; ++i) {
        if (issue[i] < L'0' || issue[i] > L'9') return issue;
    }
    while (b < e && issue[b] == L'0') ++b;
    return b == e ? issue : issue.substr(b, e - b);
}

// The dashes of page ranges besides the hyphen: figure dash, en dash, em dash, minus sign and
// the non-breaking hyphens.
bool IsRangeDash(wchar_t c) {
    return c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 || c == 0x2014 || c == 0x2212 || c == 0xFF0D;
}

// Member types are ASCII words, which every ANSI code page holds as the same bytes: a type in
// ASCII is compared as it is stored, any other after conversion.
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool TypeIs(const EditMember& m, const char* word) {
    return IsAscii(m.type()) ? m.type() == word : StyleText(m.type()) == vemo::text::Utf8ToWide(word);
}

bool IsFieldMemberNoCase(const EditMember& m) {
    const std::string& type = m.type();
    if (!IsAscii(type)) return EqualsNoCase(StyleText(type), L"Field");
    return type.size() == 5 && std::equal(type.begin(), type.end(), "field", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

std::wstring Find(const LiteralFieldMap& map, std::wstring_view key) {
    auto it = map.find(key);
    return it == map.end() ? std::wstring() : it->second;
}

enum class MemberKind { kField, kSeparator, kJoiner, kOpen, kClose, kPlain, kOther, kPrefix, kSuffix };

bool IsPunctuation(MemberKind k) {
    return k == MemberKind::kSeparator || k == MemberKind::kJoiner || k == MemberKind::kOpen ||
           k == MemberKind::kClose || k == MemberKind::kPlain;
}

// Punctuation by its text with the blanks around it trimmed.
MemberKind PunctuationKind(const std::wstring& trimmed) {
    if (trimmed == L"," || trimmed == L"." || trimmed == L";") return MemberKind::kSeparator;
    if (trimmed == L":" || trimmed == L"//" || trimmed == L"/") return MemberKind::kJoiner;
    if (trimmed == L"(" || trimmed == L"[") return MemberKind::kOpen;
    if (trimmed == L")" || trimmed == L"]") return MemberKind::kClose;
    return MemberKind::kPlain;
}

int SeparatorStrength(const std::wstring& trimmed) { return trimmed == L"." ? 3 : (trimmed == L";" ? 2 : 1); }

// Decimal text of a number, at least `width` characters: blanks before it ("%4d") or zeros
// after its sign ("%02d"), as the C library writes them.
std::wstring Decimal(long long value, int width = 0, bool zeros = false) {
    wchar_t digits[24];
    int n = 0;
    unsigned long long m = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + m % 10);
        m /= 10;
    } while (m);
    const int length = n + (value < 0 ? 1 : 0);
    const size_t pad = width > length ? static_cast<size_t>(width - length) : 0;
    std::wstring out;
    out.reserve(pad + static_cast<size_t>(length));
    if (!zeros) out.append(pad, L' ');
    if (value < 0) out += L'-';
    if (zeros) out.append(pad, L'0');
    while (n) out += digits[--n];
    return out;
}

// An indexing read by a literal key: the value, inserted empty when the key is missing.
std::wstring& Slot(LiteralFieldMap& map, std::wstring_view key) {
    auto it = map.find(key);
    if (it == map.end()) it = map.emplace(key, std::wstring()).first;
    return it->second;
}

// Whether a key of the formatted map holds no text (missing or empty).
bool EmptyIn(const LiteralFieldMap& map, std::wstring_view key) {
    auto it = map.find(key);
    return it == map.end() || it->second.empty();
}

}  // namespace

bool Utf16Less::UnitLess(wchar_t a, wchar_t b) {
    // Characters beyond U+FFFF are surrogate pairs (0xD800...) in UTF-16: they order after
    // U+D7FF and before U+E000.
    auto unit = [](wchar_t c) -> unsigned {
        const unsigned u = static_cast<unsigned>(c);
        if (u >= 0x10000) return 0xD800 + ((u - 0x10000) >> 10);
        return u;
    };
    const unsigned ua = unit(a), ub = unit(b);
    if (ua != ub) return ua < ub;
    // Two supplementary characters with the same high surrogate: the low surrogates decide.
    return (static_cast<unsigned>(a) & 0x3FF) < (static_cast<unsigned>(b) & 0x3FF);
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
    const std::wstring a = Decimal(first);
    const std::wstring b = Decimal(last);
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

void AbbreviatePageRangeKeepingDash(int first, int last, std::wstring& out) {
    if (first == last) {
        out = FormatW(L"%d-", first);
        return;
    }
    AbbreviatePageRange(first, last, out);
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

// ---- the formatter ----------------------------------------------------------------------

struct CLiteralDataHanding::GroupPlan {
    struct Member {
        bool field = false;              // of type "Field", ignoring case (the field rules, the entry)
        int kind = 0;                    // MemberKind of the visibility pass (types compared exactly)
        std::wstring context;            // the context as wide text (a field's key)
        std::wstring trimmed;            // punctuation and other types: the context trimmed
        const FieldRule* rule = nullptr;  // fields: the rule of the key
        std::wstring missing;            // fields with a rule: the missing-field text for the group
        int partner = -1;                // prefixes and suffixes: the field after or before them
        bool derived = false;            // fields: a key the style makes from others ("Link" ...)
    };
    std::wstring groupType;
    std::vector<Member> members;
    std::vector<int> seq;  // the members other than prefixes and suffixes
};

struct CLiteralDataHanding::PlanCache {
    std::mutex lock;
    std::unordered_map<const EditGroup*, std::unique_ptr<GroupPlan>> plans;
    // Texts of the style (list languages, group types) as wide text, by where the style holds them.
    std::unordered_map<const std::string*, std::wstring> texts;

    // Nodes of formatted-field maps no longer needed, kept for the next record's fields: a node
    // taken again keeps the room of its key and its text, so that a list's records are
    // formatted without allocating their fields anew. At most kSpareNodes are kept.
    static constexpr size_t kSpareNodes = 256;
    std::vector<LiteralFieldMap::node_type> spare;

    // The groups of a template with their types as wide text, in the template's order.
    using GroupTypes = std::vector<std::pair<std::wstring, const EditGroup*>>;
    std::unordered_map<const literalstyle::Template*, GroupTypes> groupTypes;

    const GroupTypes& GroupsOf(const literalstyle::Template& tmpl) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = groupTypes.find(&tmpl);
        if (it == groupTypes.end()) {
            GroupTypes types;
            for (const auto& g : tmpl.edit_group_member()) types.emplace_back(StyleText(g.group_type()), &g);
            it = groupTypes.emplace(&tmpl, std::move(types)).first;
        }
        return it->second;
    }

    const std::wstring& Text(const std::string& stored) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = texts.find(&stored);
        if (it == texts.end()) it = texts.emplace(&stored, StyleText(stored)).first;
        return it->second;
    }

    // The spare nodes, for one use (given back with Return).
    std::vector<LiteralFieldMap::node_type> Take() {
        std::vector<LiteralFieldMap::node_type> nodes;
        std::lock_guard<std::mutex> hold(lock);
        nodes.swap(spare);
        return nodes;
    }
    void Return(std::vector<LiteralFieldMap::node_type>& nodes) {
        if (nodes.empty()) return;
        std::lock_guard<std::mutex> hold(lock);
        if (spare.empty()) {
            spare.swap(nodes);
        } else {
            for (auto& node : nodes) {
                if (spare.size() >= kSpareNodes) break;
                spare.push_back(std::move(node));
            }
        }
        if (spare.size() > kSpareNodes) spare.resize(kSpareNodes);
        nodes.clear();
    }
    // Every node of the map, which is left empty.
    void Return(LiteralFieldMap& map) {
        if (map.empty()) return;
        std::vector<LiteralFieldMap::node_type> nodes;
        nodes.reserve(map.size());
        while (!map.empty() && nodes.size() < kSpareNodes) nodes.push_back(map.extract(map.begin()));
        map.clear();
        Return(nodes);
    }
};

CLiteralDataHanding::CLiteralDataHanding(const literalstyle::Style* style)
    : m_pStyle(style), m_plans(std::make_shared<PlanCache>()) {}

void CLiteralDataHanding::SetStyle(const literalstyle::Style* style) {
    m_pStyle = style;
    m_plans = std::make_shared<PlanCache>();
}


const std::wstring& CLiteralDataHanding::CachedStyleText(const std::string& stored) const { return m_plans->Text(stored); }

CLiteralDataHanding::~CLiteralDataHanding() {
    if (m_plans) m_plans->Return(m_formatted);
}

void CLiteralDataHanding::LoadNameSettings() {
    if (!m_pStyle) return;
    LoadRefListNameRules();
    const auto& rule = m_pStyle->common_rule().reflist_pinyin_rule();
    if (m_pStyle->has_common_rule() && m_pStyle->common_rule().IsInitialized() && rule.full_name().IsInitialized())
        m_nPyNameSeparator = rule.full_name().name_separtor_name() ? 1 : 0;
}

int CLiteralDataHanding::FormatReference(LiteralFieldMap& fields, std::wstring& entry, int index) {
    LiteralFieldMap formatted;
    if (!PrepareFields(fields, formatted)) return 0;
    const EditGroup* group = nullptr;
    const int system = GetReferenceSystem();
    const int numbered = m_bLegacyAssembly ? 1 : system;
    if (!SelectEditGroup(group, numbered, Slot(fields, L"Type"))) return 0;
    std::vector<int> visible;
    ComputeVisibility(formatted, *group, visible);
    std::wstring text;
    if (m_bLegacyAssembly)
        text = index >= 1 ? L"[" + Decimal(index) + L"]" : entry + L"[1] ";
    else if (system != literalstyle::RS_AUTHORS_PUBLISHING_YEAR)
        text = L"[" + Decimal(index >= 1 ? index : 1) + L"]";
    const size_t start = text.size();
    const GroupPlan& plan = PlanOf(*group);
    for (int i = 0; i < group->member_size(); ++i) {
        if (!visible[i]) continue;
        const GroupPlan::Member& m = plan.members[static_cast<size_t>(i)];
        if (m.field) {
            auto it = formatted.find(m.context);
            if (it != formatted.end()) text += it->second;
            continue;
        }
        // No second point after a text that ends in one (or in a question or exclamation mark).
        const std::wstring& context = m.context;
        if (!m_bLegacyAssembly && !context.empty() && context[0] == L'.' && text.size() > start) {
            const wchar_t last = text.back();
            if (last == L'.' || last == L'?' || last == L'!') {
                text.append(context, 1, std::wstring::npos);
                continue;
            }
        }
        text += context;
    }
    if (!m_bLegacyAssembly) {
        while (text.size() > start && IsBlank(text.back())) text.pop_back();
        size_t first = start;
        while (first < text.size() && IsBlank(text[first])) ++first;
        text.erase(start, first - start);
    }
    entry = std::move(text);
    m_plans->Return(m_formatted);
    m_formatted = std::move(formatted);
    return 1;
}

int CLiteralDataHanding::PrepareFields(LiteralFieldMap& fields, LiteralFieldMap& formatted) {
    if (!m_pStyle) return 0;
    std::wstring& type = Slot(fields, L"Type");
    if (type.empty()) type = L"general";
    std::wstring& language = Slot(fields, L"Language");
    language = NormalizeLanguage(language);
    if (language.empty()) language = L"zh-CHS";
    const int system = GetReferenceSystem();
    SelectReferenceList(Slot(fields, L"Language"));
    const EditGroup* group = nullptr;
    if (SelectEditGroup(group, system, Slot(fields, L"Type"))) ApplyEditGroup(*group, fields, formatted);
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
        if (EqualsNoCase(m_plans->Text(list.language()), language)) {
            m_pRefList = &list;
            return true;
        }
    }
    if (m_pStyle->has_common_info() && m_pStyle->common_info().has_default_language()) {
        const std::wstring& fallback = m_plans->Text(m_pStyle->common_info().default_language());
        for (const auto& list : m_pStyle->reference_list()) {
            if (EqualsNoCase(m_plans->Text(list.language()), fallback)) {
                m_pRefList = &list;
                return true;
            }
        }
    }
    return false;
}

bool CLiteralDataHanding::SelectEditGroup(const EditGroup*& group, int numbered, const std::wstring& type) const {
    if (!m_pRefList) return false;
    const auto& groups = m_plans->GroupsOf(numbered ? m_pRefList->template_order() : m_pRefList->template_author_year());
    for (const auto& [groupType, g] : groups) {
        if (EqualsNoCase(groupType, type)) {
            group = g;
            return true;
        }
    }
    for (const auto& [groupType, g] : groups) {
        if (EqualsNoCase(groupType, L"general")) {
            group = g;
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
constexpr int kYearPosition = 7;
constexpr int kDoiPosition = 0;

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
    // Looked up by the key in lower case (ASCII keys); a rule of exact case matches only so.
    static const std::unordered_map<std::wstring, const FieldRule*> kByKey = [] {
        std::unordered_map<std::wstring, const FieldRule*> map;
        for (const FieldRule& r : kRules) map.emplace(Lower(r.key), &r);
        return map;
    }();
    auto it = kByKey.find(Lower(key));
    if (it == kByKey.end()) return nullptr;
    const FieldRule& r = *it->second;
    return (r.exactCase ? key == r.key : EqualsNoCase(key, r.key)) ? &r : nullptr;
}

const CLiteralDataHanding::GroupPlan& CLiteralDataHanding::PlanOf(const EditGroup& group) const {
    std::lock_guard<std::mutex> hold(m_plans->lock);
    std::unique_ptr<GroupPlan>& slot = m_plans->plans[&group];
    if (slot) return *slot;
    using K = MemberKind;
    auto plan = std::make_unique<GroupPlan>();
    plan->groupType = StyleText(group.group_type());
    const int n = group.member_size();
    plan->members.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const EditMember& m = group.member(i);
        GroupPlan::Member& pm = plan->members[static_cast<size_t>(i)];
        pm.field = IsFieldMemberNoCase(m);
        pm.context = StyleText(m.context());
        K kind;
        if (TypeIs(m, "Field")) {
            kind = K::kField;
        } else if (TypeIs(m, "Punctuation")) {
            pm.trimmed = Trim(pm.context);
            kind = PunctuationKind(pm.trimmed);
        } else {
            kind = TypeIs(m, "Prefix") ? K::kPrefix : (TypeIs(m, "Suffix") ? K::kSuffix : K::kOther);
            pm.trimmed = Trim(pm.context);
        }
        pm.kind = static_cast<int>(kind);
        if (kind != K::kPrefix && kind != K::kSuffix) plan->seq.push_back(i);
        if (pm.field) {
            pm.derived = pm.context == L"Link" || pm.context == L"Editors" || pm.context == L"Thesis" ||
                         pm.context == L"Dated";
            pm.rule = FindFieldRule(pm.context);
            if (pm.rule) pm.missing = MissingFieldLabel(plan->groupType, pm.rule->position);
        }
    }
    for (int i = 0; i < n; ++i) {
        GroupPlan::Member& pm = plan->members[static_cast<size_t>(i)];
        if (pm.kind == static_cast<int>(K::kPrefix)) {
            for (int k = i + 1; k < n && pm.partner < 0; ++k)
                if (plan->members[static_cast<size_t>(k)].field) pm.partner = k;
        } else if (pm.kind == static_cast<int>(K::kSuffix)) {
            for (int k = i - 1; k >= 0 && pm.partner < 0; --k)
                if (plan->members[static_cast<size_t>(k)].field) pm.partner = k;
        }
    }
    slot = std::move(plan);
    return *slot;
}

void CLiteralDataHanding::ApplyEditGroup(const EditGroup& group, LiteralFieldMap& fields, LiteralFieldMap& formatted) {
    const GroupPlan& plan = PlanOf(group);
    const std::wstring& groupType = plan.groupType;
    auto language = fields.find(L"Language");
    const bool chinese = EqualsNoCase(language == fields.end() ? std::wstring(L"zh-CHS") : language->second, L"zh-CHS");
    bool typeFlag = false, urlFlag = false, titleForAuthors = false;
    // The style's replacement text of a missing item, when the style says to replace it.
    auto replacement = [this](const literalstyle::MissingItemFormat& item) {
        return item.type() == literalstyle::MIT_REPLACE_TEXT ? StyleText(item.value()) : std::wstring();
    };
    // Read once, at the first field with a rule (an indexing read).
    int englishRecord = -1;
    const std::wstring noText;
    // Each field's text is made in a node of its own, taken from those spare when there are.
    std::vector<LiteralFieldMap::node_type> nodes = m_plans->Take();
    LiteralFieldMap fresh;
    for (int i = 0; i < group.member_size(); ++i) {
        const GroupPlan::Member& pm = plan.members[static_cast<size_t>(i)];
        if (!pm.field) continue;
        const EditMember& member = group.member(i);
        const std::wstring& key = pm.context;
        const bool necessary = member.is_necessary();
        const auto found = fields.find(key);
        const std::wstring& stored = found == fields.end() ? noText : found->second;
        const FieldRule* rule = pm.rule;
        LiteralFieldMap::node_type node;
        if (!nodes.empty()) {
            node = std::move(nodes.back());
            nodes.pop_back();
            node.key() = key;
            node.mapped().clear();
        } else {
            node = fresh.extract(fresh.emplace(key, std::wstring()).first);
        }
        std::wstring& value = node.mapped();
        // Titles from BibTeX files: their braces and TeX are not printed, and what the braces
        // protect keeps its case through the spelling rules.
        std::vector<bool> caseKept;
        const bool texTitle = !LegacyNames() && rule &&
                              (rule->spellKind == kTitleRule || rule->spellKind == kJournalRule) &&
                              (rule->kind == FieldRule::kSpellEnglish || rule->kind == FieldRule::kSpellAlways ||
                               rule->kind == FieldRule::kMedia) &&
                              HasTexMarkup(stored);
        std::wstring untexed;
        if (texTitle) untexed = WithoutTexMarkup(stored, caseKept);
        const std::wstring& field = texTitle ? untexed : stored;
        // The fields a style makes from others; the add-in makes them when the record has none.
        if (pm.derived && (!m_bLegacyAssembly || (m_bAddIn && field.empty())) && DerivedField(key, fields, value)) {
            // made from other fields
        } else if (!rule) {
            value = field;
        } else {
            if (englishRecord < 0) englishRecord = EqualsNoCase(Slot(fields, L"Language"), L"en") ? 1 : 0;
            const bool english = englishRecord == 1;
            const std::wstring& missing = necessary ? pm.missing : noText;
            switch (rule->kind) {
            case FieldRule::kCopy:
                value = field.empty() ? missing : field;
                // A DOI is printed only when it is one (a key made up for a record is not).
                if (rule->position == kDoiPosition && !field.empty() && !LegacyNames()) {
                    value = DoiText(field);
                    if (value.empty()) value = missing;
                }
                if (field.empty() && necessary && rule->position == kYearPosition) {
                    const std::wstring year = MissingYear();
                    if (!year.empty()) value = year;
                }
                break;
            case FieldRule::kSpellEnglish:
                value = field;
                if (!field.empty() && english) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty() || (m_bAddIn && value.empty())) value = missing;
                break;
            case FieldRule::kSpellAlways:
                value = field;
                if (!field.empty()) ApplyStyleSpellRule(rule->spellKind, field, value);
                if (field.empty() || (m_bAddIn && value.empty())) value = missing;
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
                else if (necessary && m_pRefList && !m_bLegacyAssembly &&
                         m_pRefList->ref_list_author().type() == literalstyle::MIT_FULL_TITLE_REPLACE)
                    titleForAuthors = true;  // the title takes the authors' place (below)
                else if (necessary && m_pRefList)
                    value = replacement(m_pRefList->ref_list_author());
                break;
            case FieldRule::kAuthorsEnglish:
                if (!field.empty()) FormatAuthorList(field, value, 1, chinese ? 1 : 0);
                if (field.empty() || (m_bAddIn && value.empty())) value = missing;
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
                    // An issue number loses its leading zeros; other issue texts stay.
                    if (!field.empty()) value = IssueNumber(field);
                }
                break;
            case FieldRule::kPages:
                if (m_bAddIn)
                    FormatPageScope(field, value);
                else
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
                if (field.empty() || (m_bAddIn && value.empty())) value = missing;
                break;
            }
            case FieldRule::kEdition: {
                value = field;
                const int edition = LeadingInt(field);
                if (edition == 1 && !m_bLegacyAssembly)
                    value.clear();  // a first edition is not written
                else if (edition > 0)
                    FormatEdition(value, edition, rule->spellKind);
                if (field.empty() || (m_bAddIn && value.empty())) value = missing;
                break;
            }
            }
        }
        if (texTitle) value = KeepProtectedCase(field, caseKept, value);
        // As formatted[key] = value: a key formatted twice keeps the later text.
        auto placed = formatted.insert(std::move(node));
        if (!placed.inserted) {
            placed.position->second.swap(placed.node.mapped());
            nodes.push_back(std::move(placed.node));
        }
    }
    m_plans->Return(nodes);
    if (typeFlag && urlFlag && !Find(fields, L"Url").empty()) formatted[L"Type"] += L"/OL";
    if (titleForAuthors) {
        // Moved, so written once: in the authors' place.
        std::wstring title = Find(fields, L"Title");
        std::vector<bool> kept;
        if (HasTexMarkup(title)) title = WithoutTexMarkup(title, kept);
        if (!title.empty() && EqualsNoCase(fields[L"Language"], L"en")) {
            std::wstring spelled;
            ApplyStyleSpellRule(kTitleRule, title, spelled);
            title = std::move(spelled);
        }
        formatted[L"Authors"] = title;
        if (!title.empty() && formatted.count(L"Title")) formatted[L"Title"].clear();
    }
}


void CLiteralDataHanding::ComputeVisibility(const LiteralFieldMap& formatted, const EditGroup& group,
                                            std::vector<int>& visible) const {
    if (m_bLegacyAssembly)
        ComputeLegacyVisibility(formatted, group, visible);
    else
        ComputeCurrentVisibility(formatted, group, visible);
}

void CLiteralDataHanding::ComputeCurrentVisibility(const LiteralFieldMap& formatted, const EditGroup& group,
                                                   std::vector<int>& visible) const {
    using K = MemberKind;
    const int n = group.member_size();
    visible.assign(n, 1);
    const GroupPlan& plan = PlanOf(group);
    const auto kind = [&plan](int i) { return static_cast<K>(plan.members[static_cast<size_t>(i)].kind); };
    const auto text = [&plan](int i) -> const std::wstring& { return plan.members[static_cast<size_t>(i)].trimmed; };
    const std::vector<int>& seq = plan.seq;
    // Fields, joiners and brackets next to empty fields, and a comma with nothing written after
    // it before an opening bracket.
    int lastFlag = 1, lastComma = -1, before = -1;
    for (const int i : seq) {
        if (kind(i) == K::kField) {
            const bool hidden = EmptyIn(formatted, plan.members[static_cast<size_t>(i)].context);
            if (hidden) visible[i] = 0;
            if (before >= 0 && kind(before) == K::kJoiner) {
                if (lastFlag == 1 && hidden) visible[before] = 0;
            } else if (before >= 0 && kind(before) == K::kOpen) {
                if (lastFlag == 1 && hidden) visible[before] = 0;
                if (!hidden) visible[before] = 1;
                if (lastComma >= 0) {
                    bool anyVisible = false;
                    for (const int k : seq) anyVisible = anyVisible || (k > lastComma && k < before && visible[k]);
                    if (!anyVisible) visible[lastComma] = 0;
                    lastComma = -1;
                }
            }
        } else if (kind(i) == K::kSeparator) {
            if (text(i) == L",") lastComma = i;
        } else if (kind(i) == K::kJoiner || kind(i) == K::kClose) {
            if (lastFlag == 0 && before >= 0 && kind(before) == K::kField) visible[i] = 0;
        }
        lastFlag = kind(i) == K::kOther ? 1 : visible[i];
        before = i;
    }
    // A bracket pair is written when a field inside it is; inside, separators before the first
    // and after the last written field go, and everything goes with an empty pair.
    std::vector<int> open;
    for (size_t p = 0; p < seq.size(); ++p) {
        const int i = seq[p];
        if (kind(i) == K::kOpen) open.push_back(static_cast<int>(p));
        if (kind(i) != K::kClose || open.empty()) continue;
        const int o = seq[open.back()];
        if ((text(o) == L"(") != (text(i) == L")")) continue;
        const size_t from = open.back();
        open.pop_back();
        size_t firstField = p, lastField = from;
        for (size_t q = from + 1; q < p; ++q) {
            if (kind(seq[q]) == K::kField && visible[seq[q]]) {
                firstField = std::min(firstField, q);
                lastField = q;
            }
        }
        const bool any = firstField < p;
        visible[o] = visible[i] = any ? 1 : 0;
        for (size_t q = from + 1; q < p; ++q) {
            const int k = seq[q];
            if (!any && IsPunctuation(kind(k))) visible[k] = 0;
            if (any && kind(k) == K::kSeparator && (q < firstField || q > lastField)) visible[k] = 0;
        }
    }
    // Prefixes and suffixes follow their fields.
    for (int i = 0; i < n; ++i) {
        if (kind(i) != K::kPrefix && kind(i) != K::kSuffix) continue;
        const int field = plan.members[static_cast<size_t>(i)].partner;
        visible[i] = field >= 0 && visible[field];
    }
    // Separators: none before anything written, and of two with nothing written between them
    // the stronger (the later of equals). A member of another type, a prefix or a suffix whose
    // text is such a mark (the closing point written after everything, ". " before a link)
    // takes part in the second rule.
    bool content = false;
    int pending = -1;
    for (int i = 0; i < n; ++i) {
        if (!visible[i]) continue;
        const bool textMark = (kind(i) == K::kOther || kind(i) == K::kPrefix || kind(i) == K::kSuffix) &&
                              PunctuationKind(text(i)) == K::kSeparator;
        if (kind(i) != K::kSeparator && !textMark) {
            content = true;
            pending = -1;
            continue;
        }
        if (!content && !textMark) {
            visible[i] = 0;
        } else if (pending >= 0) {
            const bool keepEarlier = SeparatorStrength(text(pending)) > SeparatorStrength(text(i));
            visible[keepEarlier ? i : pending] = 0;
            if (!keepEarlier) pending = i;
        } else {
            pending = i;
        }
    }
}

std::wstring CLiteralDataHanding::MissingYear() const {
    if (m_bLegacyAssembly || !m_pRefList || !m_pRefList->has_ref_list_year()) return {};
    const auto& item = m_pRefList->ref_list_year();
    return item.type() == literalstyle::MIT_REPLACE_TEXT ? StyleText(item.value()) : std::wstring();
}

bool CLiteralDataHanding::DerivedField(const std::wstring& key, const LiteralFieldMap& fields, std::wstring& value) {
    if (key == L"Link") {
        // Only a DOI is made a link: a key made up for a record without one is no DOI.
        const std::wstring doi = DoiText(Find(fields, L"DOI"));
        value = doi.empty() ? Trim(Find(fields, L"Url")) : L"https://doi.org/" + doi;
        return true;
    }
    if (key == L"Editors") {
        auto language = fields.find(L"Language");
        const bool chinese = language == fields.end() || EqualsNoCase(language->second, L"zh-CHS");
        FormatEditorList(Find(fields, L"DutyPerson"), value, chinese ? 1 : 0);
        return true;
    }
    if (key == L"Thesis") {
        value = Trim(Find(fields, L"Degree"));
        if (!m_pRefList || value.empty()) return true;
        const std::wstring lower = Lower(value);
        auto has = [&lower](const wchar_t* word) { return lower.find(word) != std::wstring::npos; };
        const bool doctoral = lower == L"d" || has(L"博士") || has(L"doctor") || has(L"phd") || has(L"ph.d") ||
                              has(L"dphil");
        const bool master = lower == L"m" || has(L"硕士") || has(L"master") || has(L"msc") || has(L"m.sc") ||
                            has(L"mphil") || lower == L"ma" || lower == L"m.a.";
        const std::string& text = doctoral ? m_pRefList->doctoral_thesis()
                                           : (master ? m_pRefList->master_thesis() : std::string());
        if (!text.empty()) value = StyleText(text);
        return true;
    }
    if (key == L"Dated") {
        const std::wstring date = Trim(Find(fields, L"PrintDate"));
        const bool bareYear = std::all_of(date.begin(), date.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (!bareYear) FormatDate(date, value);
        if (value.empty()) value = Trim(Find(fields, L"Year"));
        if (value.empty()) value = date;
        if (value.empty()) value = MissingYear();
        return true;
    }
    return false;
}

void CLiteralDataHanding::ComputeLegacyVisibility(const LiteralFieldMap& formatted, const EditGroup& group,
                                                  std::vector<int>& visible) const {
    enum Prev { kNothing, kField, kPunctuation, kOther };
    const int n = group.member_size();
    visible.assign(n, 1);
    // The add-in's rules class punctuation with its blanks trimmed (", " is a comma) and write
    // a prefix or suffix only with its field; the walk passes over prefixes and suffixes.
    std::vector<int> seq;
    seq.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (m_bAddIn && (TypeIs(group.member(i), "Prefix") || TypeIs(group.member(i), "Suffix"))) continue;
        seq.push_back(i);
    }
    auto markOf = [this](const EditMember& m) {
        return m_bAddIn ? Trim(StyleText(m.context())) : StyleText(m.context());
    };
    int lastFlag = 1;
    bool content = true;
    Prev prev = kNothing;
    size_t lastComma = SIZE_MAX;  // position in seq
    for (size_t p = 0; p < seq.size(); ++p) {
        const int i = seq[p];
        const EditMember& m = group.member(i);
        const std::wstring type = StyleText(m.type());
        if (type == L"Field") {
            const bool hidden = Find(formatted, StyleText(m.context())).empty();
            if (hidden)
                visible[i] = 0;
            else
                content = true;
            if (prev == kPunctuation) {
                const int b = seq[p - 1];
                const std::wstring before = markOf(group.member(b));
                if (before == L":" || before == L"//" || before == L"/") {
                    if (lastFlag == 1 && hidden) visible[b] = 0;
                } else if (before == L"(" || before == L"[") {
                    if (lastFlag == 1 && hidden) visible[b] = 0;
                    if (!hidden) visible[b] = 1;
                    if (before == L"(" && lastComma != SIZE_MAX) {
                        bool anyVisible = false;
                        for (size_t k = lastComma + 1; k + 1 < p; ++k) anyVisible = anyVisible || visible[seq[k]];
                        if (!anyVisible) visible[seq[lastComma]] = 0;
                        lastComma = SIZE_MAX;
                    }
                }
            }
            lastFlag = visible[i];
            prev = kField;
        } else if (type == L"Punctuation") {
            const std::wstring mark = markOf(m);
            if (mark == L"," || mark == L"." || mark == L";") {
                if (lastFlag == 0 && !content) visible[i] = 0;
                content = false;
                if (mark == L",") lastComma = p;
            } else if (mark == L":" || mark == L"//" || mark == L"/" || mark == L")" || mark == L"]") {
                if (lastFlag == 0 && prev == kField) visible[i] = 0;
            }
            lastFlag = visible[i];
            prev = kPunctuation;
        } else {
            lastFlag = 1;
            prev = kOther;
        }
    }
    if (!m_bAddIn) return;
    // A prefix is written with the first field after it, a suffix with the last field before it.
    for (int i = 0; i < n; ++i) {
        const bool prefix = TypeIs(group.member(i), "Prefix");
        if (!prefix && !TypeIs(group.member(i), "Suffix")) continue;
        int field = -1;
        for (int k = prefix ? i + 1 : i - 1; k >= 0 && k < n && field < 0; k += prefix ? 1 : -1)
            if (TypeIs(group.member(k), "Field")) field = k;
        visible[i] = field >= 0 && visible[field];
    }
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
    int year = 0, month = 0;
    if (!LegacyNames() && PartialDate(date, year, month)) {
        // A year, or a year and a month: written without the parts the date does not have.
        std::wstring monthName;
        EnglishMonthName(month, monthName);
        switch (m_pRefList->data_foramt()) {
        case literalstyle::DFH_YEAR_MONTH_DAY: out = month ? Decimal(year, 4) + L"-" + Decimal(month, 2, true) : Decimal(year, 4); break;
        case literalstyle::DFH_YEAR_SIGNMONTH_SIGNDAY: out = month ? Decimal(year, 4) + L"-" + Decimal(month) : Decimal(year, 4); break;
        case literalstyle::DFH_YEAR_COMMA_MONTH_DAY:
            if (!m_bAddIn) out = month ? Decimal(year) + L", " + monthName : Decimal(year);
            break;
        case literalstyle::DFH_MONTH_DAY_YEAR: out = month ? monthName + L" " + Decimal(year) : Decimal(year); break;
        default: break;
        }
        return;
    }
    DATE parsed = 0;
    SYSTEMTIME st{};
    if (VarDateFromStr(date.c_str(), LOCALE_USER_DEFAULT, 0, &parsed) != S_OK || !VariantTimeToSystemTime(parsed, &st))
        return;
    switch (m_pRefList->data_foramt()) {
    case literalstyle::DFH_YEAR_MONTH_DAY: out = Decimal(st.wYear, 4) + L"-" + Decimal(st.wMonth, 2, true) + L"-" + Decimal(st.wDay, 2, true); break;
    case literalstyle::DFH_YEAR_SIGNMONTH_SIGNDAY: out = Decimal(st.wYear, 4) + L"-" + Decimal(st.wMonth) + L"-" + Decimal(st.wDay); break;
    case literalstyle::DFH_YEAR_COMMA_MONTH_DAY: {
        if (m_bAddIn) break;  // a form the add-in does not know
        std::wstring month;
        EnglishMonthName(st.wMonth, month);
        out = Decimal(st.wYear) + L", " + month + L" " + Decimal(st.wDay);
        break;
    }
    case literalstyle::DFH_MONTH_DAY_YEAR: {
        std::wstring month;
        EnglishMonthName(st.wMonth, month);
        out = month + L" " + Decimal(st.wDay, 2, true) + L" " + Decimal(st.wYear);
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
    if (!LegacyNames()) {
        const std::wstring& separator = CachedStyleText(m_pStyle->common_rule().page_num_separator());
        if (ArticleNumberPages(pages, separator.empty() ? std::wstring(L" ") : separator, out)) return;
    }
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
    std::wstring separator = CachedStyleText(m_pStyle->common_rule().page_num_separator());
    if (separator.empty()) separator = L" ";
    switch (m_pStyle->common_rule().page_num_show_format()) {
    case literalstyle::PNSF_SHOW_FIRST_PAGE:
        if (!parts.empty()) out = Decimal(parts.begin()->second.first);
        break;
    case literalstyle::PNSF_SHOW_FULL_PAGE: {
        std::wstring text;
        for (const auto& [first, part] : parts) {
            if (!text.empty()) text += L", ";
            text += Decimal(part.first);
            if (part.range) {
                text += separator;
                text += Decimal(part.last);
            }
        }
        out = text;
        break;
    }
    case literalstyle::PNSF_SHOW_PAGE_ABBREVIATE: {
        std::wstring text;
        for (const auto& [first, part] : parts) {
            if (!text.empty()) text += L", ";
            std::wstring piece = Decimal(part.first);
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
