// Names of the reference-list formatter: author and editor lists, Chinese, pinyin and Western
// names, family-name capitalisation and initials (the rules are listed in LiteralDataHanding.h).

#include <algorithm>

#include "Code/CiteForge/Style/FieldTables.h"
#include "Code/CiteForge/Style/FormatterText.h"
#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/PinyinName.h"
#include "Code/CiteForge/Style/StyleText.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Locale.h"

namespace citeforge {

using detail::IsBlank;
using detail::Lower;
using detail::Split;
using detail::Trim;
using detail::Upper;
using vemo::text::ToLowerChar;
using vemo::text::ToUpperChar;

namespace {

// A piece of an author list that is only blanks is no name.
bool IsBlankName(const std::wstring& n) { return std::all_of(n.begin(), n.end(), IsBlank); }

bool HasUpper(const std::wstring& s) {
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return ToLowerChar(c) != c; });
}

bool HasLower(const std::wstring& s) {
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return ToUpperChar(c) != c; });
}

bool StartsNamePart(wchar_t c) { return c == L'\'' || c == 0x2019 || c == L'-' || c == 0x2010; }

// The particles of family names that stay in lower case where they were typed so and more of
// the name follows ("van der Berg", "de la Cruz", "von Neumann").
bool IsLowerParticle(const std::wstring& word) {
    static const wchar_t* const kParticles[] = {L"van", L"von", L"der", L"den", L"de", L"del", L"della", L"di",
                                                L"da", L"du", L"des", L"la", L"le", L"ten", L"ter", L"dos",
                                                L"das", L"do", L"zu", L"af"};
    for (const wchar_t* p : kParticles) {
        if (word == p) return true;
    }
    return false;
}

// A family name capitalised word by word: a capital at the start of every word and after every
// apostrophe or hyphen ("o'brien" -> "O'Brien", "WILLIAMS-ELLIS" -> "Williams-Ellis"); the
// other letters of a word typed in one case, or with only its first letter a capital, go to
// lower case ("O'brien" -> "O'Brien"). A word with a capital after its first letter and lower
// case letters stays as typed, its first letter too ("McDonald", "d'Angelo", "DeWitt").
std::wstring CapitalizeFamilyName(const std::wstring& name) {
    std::wstring out;
    const std::vector<std::wstring> words = Split(name, L' ');
    for (size_t i = 0; i < words.size(); ++i) {
        const std::wstring& word = words[i];
        if (i + 1 < words.size() && IsLowerParticle(word)) {
            if (!out.empty()) out += L' ';
            out += word;
            continue;
        }
        if (HasUpper(word.substr(1)) && HasLower(word)) {
            if (!out.empty()) out += L' ';
            out += word;
            continue;
        }
        std::wstring w = Lower(word);
        bool start = true;
        for (auto& c : w) {
            if (start) c = ToUpperChar(c);
            start = StartsNamePart(c);
        }
        if (!out.empty()) out += L' ';
        out += w;
    }
    return out;
}

// Initials of a given name. The words (cut at blanks and points, so "J.R." is two) give one
// initial each; with points a hyphenated word gives one per part ("Jean-Paul" -> "J.-P.") and
// the initials are spaced ("J. R."); with blanks they are "J R", without either "JR".
std::wstring SpacedInitials(const std::wstring& given, int form) {
    std::wstring words = given;
    std::replace(words.begin(), words.end(), L'.', L' ');
    std::wstring out;
    for (const std::wstring& word : Split(Trim(words), L' ')) {
        std::wstring initial;
        if (form == literalstyle::FNSF_CAP_POINT) {
            for (const std::wstring& part : Split(word, L'-')) {
                if (!initial.empty()) initial += L'-';
                initial += ToUpperChar(part[0]);
                initial += L'.';
            }
            if (initial.empty()) continue;
        } else {
            initial = std::wstring(1, ToUpperChar(word[0]));
        }
        if (!out.empty() && form != literalstyle::FNSF_FIRST_CAP) out += L' ';
        out += initial;
    }
    return out;
}

}  // namespace

std::wstring MakeInitials(const std::wstring& givenName, const std::wstring& suffix) {
    const std::wstring trimmed = Trim(givenName);
    std::wstring initials;
    for (const std::wstring& word : Split(trimmed, L' ')) {
        initials += ToUpperChar(word[0]);
        initials += suffix;
    }
    return initials;
}

void CLiteralDataHanding::JoinNames(const std::vector<std::wstring>& names, std::wstring& out) const {
    const auto& listName = m_pRefList->ref_list_name();
    const std::wstring& separator = CachedStyleText(listName.separator_author());
    const std::wstring& lastSeparator = CachedStyleText(listName.separator_last_author());
    const std::wstring& replace = CachedStyleText(listName.author_replace());
    const size_t count = names.size();
    const size_t party = static_cast<size_t>(std::max(0, static_cast<int>(listName.author_party_limit())));
    std::wstring text;
    auto first = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) text += separator;
            text += names[i];
        }
    };
    const bool keepLast = !m_bLegacyAssembly && listName.author_omission() == literalstyle::AO_KEEP_LAST;
    if (keepLast && !listName.show_all_authors() &&
        count > static_cast<size_t>(std::max(0, static_cast<int>(listName.author_all_limit())))) {
        // The first names, the omission mark and the last name (which is never written twice).
        first(std::min(party, count - 1));
        text += replace;
        text += names.back();
    } else if (!keepLast && !listName.show_all_authors() && count > party) {
        first(party);
        text += replace;
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) text += (i + 1 == count) ? lastSeparator : separator;
            text += names[i];
        }
    }
    out = std::move(text);
}

void CLiteralDataHanding::FormatAuthorList(const std::wstring& authors, std::wstring& out, int listChoice,
                                           int pinyinChoice) {
    out = authors;
    std::vector<std::wstring> names = Split(authors, L';');
    FormatNames(names, pinyinChoice);
    const int form = listChoice == 0 ? m_nEnFirstNameFormat : m_nPyFirstNameFormat;
    if (!names.empty() && m_bAddIn) {
        // The template's punctuation follows the list: no point after the last initials, no
        // blank after any name.
        if (form == literalstyle::FNSF_CAP_POINT) {
            while (!names.back().empty() && names.back().back() == L'.') names.back().pop_back();
        } else if (form == literalstyle::FNSF_CAP_SPACE) {
            for (auto& name : names) {
                while (!name.empty() && name.back() == L' ') name.pop_back();
            }
        }
    } else if (!names.empty()) {
        if (form == literalstyle::FNSF_CAP_POINT) {
            // One point closes the list, also when the last initial already has one.
            if (names.back().empty() || names.back().back() != L'.') names.back() += L'.';
        } else if (form == literalstyle::FNSF_CAP_SPACE && m_bLegacyAssembly) {
            for (auto& name : names) name += L' ';
        }
    }
    if (!m_pRefList) return;
    if (m_pRefList->ref_list_name().author_name().use_chinese()) {
        for (auto& name : names) {
            if (name.size() == 2 && ContainsChinese(name)) name.insert(1, L" ");
        }
    }
    // Pieces that are only blanks are no names.
    if (!m_bLegacyAssembly) {
        names.erase(std::remove_if(names.begin(), names.end(), IsBlankName),
                    names.end());
    }
    JoinNames(names, out);
}

void CLiteralDataHanding::FormatEditorList(const std::wstring& editors, std::wstring& out, int pinyinChoice) {
    out.clear();
    if (!m_pRefList || editors.empty()) return;
    const auto& listName = m_pRefList->ref_list_name();
    // The editors' name form stands in for the English and the pinyin settings while their
    // names are formatted.
    const int saved[] = {m_nEnOnlyFamilyName, m_nEnFamilyNameFirst, m_nEnNameSeparator, m_nEnLastNameFormat,
                         m_nEnFirstNameFormat, m_nPyOnlyFamilyName, m_nPyFamilyNameFirst, m_nPyNameSeparator,
                         m_nPyLastNameFormat, m_nPyFirstNameFormat};
    if (listName.has_editor_name() && listName.editor_name().IsInitialized()) {
        const auto& n = listName.editor_name();
        m_nEnOnlyFamilyName = m_nPyOnlyFamilyName = n.only_family_name() ? 1 : 0;
        m_nEnFamilyNameFirst = m_nPyFamilyNameFirst = n.family_name_first() ? 1 : 0;
        m_nEnNameSeparator = m_nPyNameSeparator = n.name_separtor_name() ? 1 : 0;
        m_nEnLastNameFormat = m_nPyLastNameFormat = n.lastname_format();
        m_nEnFirstNameFormat = m_nPyFirstNameFormat = n.firstname_format();
    }
    std::vector<std::wstring> names = Split(editors, L';');
    FormatNames(names, pinyinChoice);
    m_nEnOnlyFamilyName = saved[0], m_nEnFamilyNameFirst = saved[1], m_nEnNameSeparator = saved[2];
    m_nEnLastNameFormat = saved[3], m_nEnFirstNameFormat = saved[4], m_nPyOnlyFamilyName = saved[5];
    m_nPyFamilyNameFirst = saved[6], m_nPyNameSeparator = saved[7], m_nPyLastNameFormat = saved[8];
    m_nPyFirstNameFormat = saved[9];
    names.erase(std::remove_if(names.begin(), names.end(), IsBlankName),
                names.end());
    if (names.empty()) return;
    const std::wstring& separator = CachedStyleText(listName.separator_author());
    std::wstring lastSeparator = CachedStyleText(listName.separator_last_author());
    // Two names given name first take no serial comma: "A. Editor & B. Editor".
    if (names.size() == 2 && !lastSeparator.empty() && lastSeparator[0] == L',' &&
        !Trim(lastSeparator.substr(1)).empty())
        lastSeparator.erase(0, 1);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += (i + 1 == names.size()) ? lastSeparator : separator;
        out += names[i];
    }
    out += CachedStyleText(names.size() == 1 ? listName.editor_suffix() : listName.editors_suffix());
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
    // Several words without a comma name a body ("World Health Organization"): written as typed.
    if (!LegacyNames() && comma == std::wstring::npos && family.find(L' ') != std::wstring::npos) return family;
    // A name is formatted by its own script: in a Chinese record only a name in pinyin takes the
    // pinyin rule, a Western name ("Garcia, James") the rule of Western names.
    if (pinyinChoice && !LegacyNames() && !IsPinyinName(family, given)) pinyinChoice = 0;
    family = FormatFamilyName(family, pinyinChoice);
    given = FormatGivenName(given, pinyinChoice);
    if (pinyinChoice) {
        if (m_nPyOnlyFamilyName || given.empty()) return family;
        const wchar_t* separator = (!LegacyNames() && m_nPyNameSeparator) ? L", " : L" ";
        return m_nPyFamilyNameFirst ? family + separator + given : given + L" " + family;
    }
    if (m_nEnOnlyFamilyName || given.empty()) return family;
    const wchar_t* separator = m_nEnNameSeparator ? (LegacyNames() ? L"," : L", ") : L" ";
    if (m_nEnFamilyNameFirst) return family + separator + given;
    // Given name first needs no comma.
    return given + (LegacyNames() ? separator : L" ") + family;
}

std::wstring CLiteralDataHanding::FormatFamilyName(const std::wstring& familyName, int pinyinChoice) const {
    const int format = pinyinChoice ? m_nPyLastNameFormat : m_nEnLastNameFormat;
    if (!LegacyNames() && format == literalstyle::WSF_WORDS_FIRST_LETTER_CAP) return CapitalizeFamilyName(familyName);
    std::wstring out = familyName;
    ApplyWestSpellFormat(format, familyName, out);
    return out;
}

std::wstring CLiteralDataHanding::FormatGivenName(const std::wstring& givenName, int pinyinChoice) const {
    if (givenName.empty()) return givenName;
    std::wstring given = givenName;
    const int form = pinyinChoice ? m_nPyFirstNameFormat : m_nEnFirstNameFormat;
    const bool initials = form == literalstyle::FNSF_FIRST_CAP || form == literalstyle::FNSF_CAP_POINT ||
                          form == literalstyle::FNSF_CAP_SPACE;
    if (initials && !LegacyNames()) {
        // Initials are final: their spacing is not the pinyin syllables' below, except that a
        // pinyin rule's separator joins the initials of a given name's syllables ("S-F").
        std::wstring spaced = SpacedInitials(givenName, form);
        if (pinyinChoice && m_nPySeparatorExists && form == literalstyle::FNSF_CAP_SPACE) {
            std::wstring joined;
            for (wchar_t c : spaced) {
                if (c == L' ')
                    joined += m_strPySeparator;
                else
                    joined += c;
            }
            spaced = std::move(joined);
        }
        return spaced;
    }
    switch (form) {
    case literalstyle::FNSF_FIRST_CAP: given = MakeInitials(givenName, L""); break;
    case literalstyle::FNSF_CAP_POINT: given = MakeInitials(givenName, L"."); break;
    case literalstyle::FNSF_CAP_SPACE: given = MakeInitials(givenName, L" "); break;
    case literalstyle::FNSF_CAP_ALL: given = Upper(givenName); break;
    default: break;
    }
    if (pinyinChoice) {
        // Runs of spaces as one (in one pass: a given name may be long).
        std::wstring single;
        single.reserve(given.size());
        for (wchar_t c : given) {
            if (c == L' ' && !single.empty() && single.back() == L' ') continue;
            single += c;
        }
        given = Trim(single);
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

}  // namespace citeforge
