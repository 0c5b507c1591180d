// The word-processor add-in's entry points of the formatter: its name-rule initialisations,
// author-year citations, reference-list fields, the numbered record text and the add-in's page
// reading (the rules they share with the reference-list path are in LiteralDataHanding.cpp and
// LiteralNames.cpp).

#include <algorithm>
#include <map>
#include <set>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/FormatterText.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/Text/Format.h"

namespace citeforge {

using detail::LeadingInt;
using detail::Split;
using detail::Trim;
using literalstyle::EditGroup;
using vemo::text::FormatW;

namespace {

// A missing key reads as empty text. The map is not changed, unlike an indexing read, so callers
// can pass const maps.
std::wstring Find(const LiteralFieldMap& map, const std::wstring& key) {
    auto it = map.find(key);
    return it == map.end() ? std::wstring() : it->second;
}

// Letters after the year of the n-th literal (from 0) of one author and year: a ... z, then
// aa, ab ... zz, aaa ...
std::wstring YearLetters(size_t n) {
    std::wstring letters;
    // Base 26 without a zero digit, hence the k - 1 in both places. For n = 27, k starts at 28: 27
    // % 26 = 1 gives "b", then k = 27 / 26 = 1 gives "a" in front of it, so the result is "ab".
    for (size_t k = n + 1; k > 0; k = (k - 1) / 26) letters.insert(letters.begin(), static_cast<wchar_t>(L'a' + (k - 1) % 26));
    return letters;
}

}  // namespace

// Copies the style's rule for names in pinyin into the members. Every early return leaves the
// members as they were, so values of an earlier load stay in force when the style has no complete
// rule.
void CLiteralDataHanding::LoadPinyinRule(bool referenceList) {
    if (!m_pStyle || !m_pStyle->has_common_rule() || !m_pStyle->common_rule().IsInitialized()) return;
    const auto& rule = referenceList ? m_pStyle->common_rule().reflist_pinyin_rule()
                                     : m_pStyle->common_rule().citation_pinyin_rule();
    // Only the reference list's rule sets the separator; a load for citations keeps the one
    // already held. It is stored before the check of full_name, so it takes effect even when the
    // name format is incomplete.
    if (referenceList) {
        m_nPySeparatorExists = rule.separator_exist_rule() ? 1 : 0;
        m_strPySeparator = StyleText(rule.separate_string());
    }
    if (!rule.full_name().IsInitialized()) return;
    const auto& name = rule.full_name();
    m_nPyOnlyFamilyName = name.only_family_name() ? 1 : 0;
    m_nPyFamilyNameFirst = name.family_name_first() ? 1 : 0;
    m_nPyNameSeparator = name.name_separtor_name() ? 1 : 0;
    m_nPyLastNameFormat = name.lastname_format();
    m_nPyFirstNameFormat = name.firstname_format();
}

void CLiteralDataHanding::SetEnglishNameRule(const literalstyle::NameFormat& name) {
    m_nEnOnlyFamilyName = name.only_family_name() ? 1 : 0;
    m_nEnFamilyNameFirst = name.family_name_first() ? 1 : 0;
    m_nEnNameSeparator = name.name_separtor_name() ? 1 : 0;
    m_nEnLastNameFormat = name.lastname_format();
    m_nEnFirstNameFormat = name.firstname_format();
}

// Loads the name rules for author-year citations. They go into the same members that the reference
// list's rules use, so whichever of the two initialisations ran last decides how names are
// written.
void CLiteralDataHanding::InitCitationNameRules() {
    if (!m_pStyle) return;
    UseAddinRules();
    LoadPinyinRule(false);
    for (const auto& entry : m_pStyle->author_year_in_text()) {
        // The language is compared exactly here, while FindAuthorYearInText ignores case. If
        // several entries are "en", the last one wins.
        if (!entry.IsInitialized() || entry.language() != "en") continue;
        const auto& name = entry.citation_name().citation_name().author_name();
        SetEnglishNameRule(name);
    }
}

void CLiteralDataHanding::InitRefListNameRules() {
    if (!m_pStyle) return;
    UseAddinRules();
    LoadRefListNameRules();
}

// Needs a style: the loop reads m_pStyle without a check, so callers test it first.
// LoadNameSettings uses this method too, which is why the switch to the add-in's rules stays in
// InitRefListNameRules.
void CLiteralDataHanding::LoadRefListNameRules() {
    LoadPinyinRule(true);
    for (const auto& list : m_pStyle->reference_list()) {
        if (!list.IsInitialized()) continue;
        const auto& name = list.ref_list_name().author_name();
        if (list.language() == "en") {
            SetEnglishNameRule(name);
        } else if (list.language() == "zh-CHS") {
            // The Chinese list contributes this one flag; its other name options are not read
            // here.
            m_nZhUseChinese = name.use_chinese() ? 1 : 0;
        }
    }
}

// Looks for the language first, ignoring case, and then for the style's default language, compared
// as stored. The result points into the style and must not outlive it; null means that neither was
// found.
const literalstyle::AuthorYearInText* CLiteralDataHanding::FindAuthorYearInText(const std::wstring& language) const {
    if (!m_pStyle) return nullptr;
    for (const auto& entry : m_pStyle->author_year_in_text()) {
        if (EqualsNoCase(StyleText(entry.language()), language)) return &entry;
    }
    const std::string& fallback = m_pStyle->common_info().default_language();
    for (const auto& entry : m_pStyle->author_year_in_text()) {
        if (entry.language() == fallback) return &entry;
    }
    return nullptr;
}

// Searches the list held in m_pRefList, so a reference list must have been selected before, as
// PrepareFields does. A type without a group of its own gets the "general" group, and null comes
// back when that is missing too.
const EditGroup* CLiteralDataHanding::FindTemplateGroup(int system, const std::wstring& type) const {
    const EditGroup* group = nullptr;
    const int numbered = system == literalstyle::RS_AUTHORS_PUBLISHING_YEAR ? 0 : 1;
    return SelectEditGroup(group, numbered, type) ? group : nullptr;
}

// Stands in for missing authors: the first four characters of a Chinese title, otherwise the first
// four words. Split skips empty pieces, so runs of spaces shrink to one: "On  the origin of
// species" gives "On the origin of".
std::wstring CLiteralDataHanding::AbbreviateTitle(const std::wstring& title, bool chinese) {
    const std::wstring trimmed = Trim(title);
    if (chinese) return trimmed.substr(0, 4);
    std::wstring out;
    int words = 0;
    for (const std::wstring& word : Split(trimmed, L' ')) {
        if (words++ == 4) break;
        if (!out.empty()) out += L' ';
        out += word;
    }
    return out;
}

// Up to author_all_limit names are written in full, the last one joined by its own separator;
// beyond that, a few names and the style's replacement text follow. With limits 3 and 1, five
// names give the first name and that text.
std::wstring CLiteralDataHanding::JoinCitationAuthors(const literalstyle::RefListNameFormat& rule,
                                                      const std::vector<std::wstring>& names) const {
    const std::wstring separator = StyleText(rule.separator_author());
    const std::wstring lastSeparator = StyleText(rule.separator_last_author());
    const long long n = static_cast<long long>(names.size());
    std::wstring text;
    if (n == 0) return text;
    if (n > rule.author_all_limit()) {
        // A shortened list must be shorter than the full one, so a party limit that is not below
        // the full limit counts as 1. The clamp below turns a negative limit into 0, which leaves
        // the replacement text alone.
        long long k = rule.author_party_limit() < rule.author_all_limit() ? rule.author_party_limit() : 1;
        k = std::max(0LL, std::min(k, n));
        for (long long i = 0; i < k; ++i) {
            if (i > 0) text += separator;
            text += names[static_cast<size_t>(i)];
        }
        return text + StyleText(rule.author_replace());
    }
    for (long long i = 0; i < n; ++i) {
        text += names[static_cast<size_t>(i)];
        if (i + 1 < n) text += (i + 2 == n) ? lastSeparator : separator;
    }
    return text;
}

void CLiteralDataHanding::FormatCitationAuthors(const std::wstring& authors, const std::wstring& language,
                                                const std::wstring& title, std::wstring& part,
                                                std::wstring& separator) {
    std::vector<std::wstring> names;
    if (!authors.empty()) names = Split(authors, L';');
    const literalstyle::AuthorYearInText* entry = FindAuthorYearInText(language);
    if (!entry) {
        // Without any entry for the language or the default, the authors are printed as stored,
        // semicolons included.
        separator = L",";
        part = authors;
        return;
    }
    const auto& nameFormat = entry->citation_name();
    separator = StyleText(nameFormat.separator_author_year());
    if (authors.empty()) {
        switch (entry->citation_author().type()) {
        case literalstyle::MIT_OMIT: part.clear(); break;
        // The found entry's language decides between characters and words, not the record's: after
        // a fallback to the default language the two can differ.
        case literalstyle::MIT_ABBR_TITLE_REPLACE: part = AbbreviateTitle(title, entry->language() == "zh-CHS"); break;
        case literalstyle::MIT_FULL_TITLE_REPLACE: part = title; break;
        default: part = StyleText(entry->citation_author().value()); break;
        }
        return;
    }
    // FormatNames rewrites the names in place, so it has to run before they are joined. Here the
    // record's own language counts.
    FormatNames(names, EqualsNoCase(language, L"zh-CHS") ? 1 : 0);
    part = names.size() == 1 ? names[0] : JoinCitationAuthors(nameFormat.citation_name(), names);
}

// Groups the records by their formatted author text, then by year, then by id. Two records of "Li"
// from 2010 and one from 2012, with ", " as separator, give "(Li, 2010a, 2010b, 2012)". The
// authors map drives the loop: an id found only in the other maps is not cited, and no authors at
// all give "()".
bool CLiteralDataHanding::FormatAuthorYearCitation(const LiteralFieldMap& authors, const LiteralFieldMap& years,
                                                   const LiteralFieldMap& titles, const LiteralFieldMap& languages,
                                                   std::wstring& text) {
    UseAddinRules();
    text.clear();
    struct Group {
        std::wstring separator;
        std::map<std::wstring, std::set<std::wstring, Utf16Less>, Utf16Less> years;
    };
    // Ordered maps fix the order of groups, years and ids, so the letters after a year depend on
    // the ids and not on the order of calls.
    std::map<std::wstring, Group, Utf16Less> groups;
    for (const auto& [id, authorText] : authors) {
        std::wstring part, separator;
        FormatCitationAuthors(authorText, Find(languages, id), Find(titles, id), part, separator);
        auto [it, added] = groups.try_emplace(part);
        // The first record of a group sets the separator for the whole group, even if a later one
        // has another language.
        if (added) it->second.separator = separator;
        it->second.years[Find(years, id)].insert(id);
    }
    const std::wstring between = m_pStyle ? StyleText(m_pStyle->citation_format().format_separator()) : std::wstring();
    std::wstring body;
    bool firstEntry = true;
    for (const auto& [part, group] : groups) {
        std::wstring dates;
        for (const auto& [year, ids] : group.years) {
            size_t n = 0;
            for (auto id = ids.begin(); id != ids.end(); ++id, ++n) {
                if (!dates.empty()) dates += group.separator;
                dates += year;
                // Letters are needed only where several ids share the author text and the year.
                if (ids.size() > 1) dates += YearLetters(n);
            }
        }
        if (!firstEntry) body += between;
        firstEntry = false;
        body += part + group.separator + dates;
    }
    text = L"(" + body + L")";
    return true;
}

// Changes the record as well: PrepareFields fills in an empty Type and normalises Language. It
// also selects the reference list that later calls rely on. The result is 0 without a style.
int CLiteralDataHanding::FormatReferenceFields(LiteralFieldMap& record, LiteralFieldMap& fields) {
    UseAddinRules();
    return PrepareFields(record, fields);
}

// Appends to text instead of replacing it. On a false return nothing has been appended.
bool CLiteralDataHanding::FormatReferenceText(LiteralFieldMap& record, std::wstring& text, int number) {
    LiteralFieldMap fields;
    if (!FormatReferenceFields(record, fields)) return false;
    // Must follow FormatReferenceFields, which selects the reference list and puts "general" into
    // an empty Type.
    const EditGroup* group = FindTemplateGroup(literalstyle::RS_NUMERIC_REFERENCES_METHOD, Find(record, L"Type"));
    if (!group) return false;
    const std::vector<int> shown = SelectTemplateMembers(group, fields);
    // A number of zero or less gives "[1] " with a blank; 7 gives "[7]" without one.
    text += number <= 0 ? std::wstring(L"[1] ") : FormatW(L"[%d]", number);
    for (int i = 0; i < group->member_size(); ++i) {
        if (!shown[i]) continue;
        const auto& member = group->member(i);
        const std::wstring context = StyleText(member.context());
        if (EqualsNoCase(StyleText(member.type()), L"Field")) {
            auto it = fields.find(context);
            if (it != fields.end()) text += it->second;
        } else {
            text += MarkAfter(text, context);
        }
    }
    return true;
}

// Avoids a doubled point: after "What is life?" the mark ". " is written as " ". Only the leading
// point goes; the rest of the mark stays.
std::wstring CLiteralDataHanding::MarkAfter(const std::wstring& written, const std::wstring& mark) {
    if (!mark.empty() && mark[0] == L'.' && !written.empty() &&
        (written.back() == L'.' || written.back() == L'?' || written.back() == L'!'))
        return mark.substr(1);
    return mark;
}

// Gives one flag per template member, in the template's order. It calls ComputeCurrentVisibility
// directly, since ComputeVisibility may choose the legacy rules. A null group gives an empty
// vector, which must not be indexed.
std::vector<int> CLiteralDataHanding::SelectTemplateMembers(const EditGroup* group, const LiteralFieldMap& fields) const {
    std::vector<int> shown;
    // The punctuation of fields that are not written goes with them as in the reference lists
    // of the bibliography tool ("Nature, e0815", never "Naturee0815").
    if (group) ComputeCurrentVisibility(fields, *group, shown);
    return shown;
}

void CLiteralDataHanding::FormatFields(const EditGroup* group, LiteralFieldMap& record, LiteralFieldMap& out) {
    UseAddinRules();
    if (group) ApplyEditGroup(*group, record, out);
}

// Kinds are 0 for the publisher, 1 for the place and 2 for the author. Text comes back only if the
// style asks for a replacement text; its other choices, such as using the title, give an empty
// result.
std::wstring CLiteralDataHanding::MissingItemText(int kind) const {
    if (!m_pRefList) return {};
    const literalstyle::MissingItemFormat* item = nullptr;
    switch (kind) {
    case 0: item = &m_pRefList->ref_list_publisher(); break;
    case 1: item = &m_pRefList->ref_list_place_publish(); break;
    case 2: item = &m_pRefList->ref_list_author(); break;
    default: return {};
    }
    return item->type() == literalstyle::MIT_REPLACE_TEXT ? StyleText(item->value()) : std::wstring();
}

// Splits the pages at "+", sorts the ranges and writes them in the style's form: "12+5-8" in the
// full form with "-" as separator becomes "5-8, 12".
void CLiteralDataHanding::FormatPageScope(const std::wstring& pages, std::wstring& out) const {
    out.clear();
    if (pages.empty() || !m_pRefList || !m_pStyle) return;
    {
        // Article numbers ("e0815") are pages as they stand, not page 0.
        std::wstring separator = StyleText(m_pStyle->common_rule().page_num_separator());
        if (detail::ArticleNumberPages(pages, separator.empty() ? std::wstring(L" ") : separator, out)) return;
    }
    struct Range {
        int first;
        int last;
        bool hasLast;
    };
    // Ordered by first page; a later range with a first page already held is dropped.
    std::map<int, Range> ranges;
    size_t pos = 0;
    while (pos < pages.size()) {
        const size_t plus = pages.find(L'+', pos);
        const std::wstring piece = pages.substr(pos, plus == std::wstring::npos ? std::wstring::npos : plus - pos);
        pos = plus == std::wstring::npos ? pages.size() : plus + 1;
        Range r{0, 0, false};
        const size_t dash = piece.find(L'-');
        if (dash == std::wstring::npos) {
            r.first = LeadingInt(piece);
        } else {
            r.first = LeadingInt(piece.substr(0, dash));
            std::wstring rest = piece.substr(dash + 1);
            const size_t again = rest.find(L'-', 1);
            // Whatever follows a second hyphen is dropped: "5-8-12" is read as 5 to 8.
            if (again != std::wstring::npos) rest.resize(again);
            r.last = LeadingInt(rest);
            r.hasLast = true;
            if (r.last < r.first) std::swap(r.first, r.last);
        }
        ranges.emplace(r.first, r);
    }
    std::wstring separator = StyleText(m_pStyle->common_rule().page_num_separator());
    if (separator.empty()) separator = L" ";
    const int form = m_pStyle->common_rule().page_num_show_format();
    if (form == literalstyle::PNSF_SHOW_FIRST_PAGE) {
        // begin() is valid here: pages is not empty, so the loop has stored at least one range.
        out = FormatW(L"%d", ranges.begin()->second.first);
        return;
    }
    // A form not handled below prints the pages unchanged.
    if (form != literalstyle::PNSF_SHOW_FULL_PAGE && form != literalstyle::PNSF_SHOW_PAGE_ABBREVIATE) {
        out = pages;
        return;
    }
    std::wstring text;
    for (const auto& [first, r] : ranges) {
        if (!text.empty()) text += L", ";
        if (!r.hasLast || r.last < 0) {
            text += FormatW(L"%d", r.first);
        } else if (form == literalstyle::PNSF_SHOW_FULL_PAGE) {
            text += FormatW(L"%d%s%d", r.first, separator.c_str(), r.last);
        } else {
            std::wstring piece;
            // Drops the leading digits both numbers share when they are equally long: 123 and 128
            // give "123-8", while 98 and 102 stay "98-102". Equal pages keep a dash, "123-".
            AbbreviatePageRangeKeepingDash(r.first, r.last, piece);
            text += piece;
        }
    }
    if (form == literalstyle::PNSF_SHOW_PAGE_ABBREVIATE) {
        // The helper writes a plain hyphen, so the style's separator is put in once the whole text
        // is assembled.
        for (wchar_t c : text) {
            if (c == L'-')
                out += separator;
            else
                out += c;
        }
    } else {
        out = std::move(text);
    }
}

}  // namespace citeforge
