#pragma once
// The reference-list formatter: one literature record, handed over as a field map, becomes one
// numbered reference-list entry (one line of plain text) by a citation style.
//
// Contract:
//   - The style is not owned and must outlive the formatter; it is only read.
//   - One formatter serves one record: construct, LoadNameSettings, FormatReference.
//   - FormatReference normalises "Language" and "Type" of the field map in place and its
//     indexing reads may add empty keys; it returns 1 with the entry, or 0 (entry untouched)
//     when the style has no reference list for the record's language (nor for its default
//     language) or no template group for the record's type (nor "general").
//   - The same style and field map always give the same entry, whatever the process locale.
//   - Only the reference-list rules are read: citation format, author-year in-text rules,
//     layouts, fonts and the sort list are not.
//
// Assembly: by default an entry is written with the template group its fields were formatted
// by (template_author_year for author-year styles, template_order for numeric ones), and an
// index below 1 is written as "[1]". SetLegacyAssembly(true) restores the older behaviour that
// documents made earlier were formatted with: entries are always assembled from
// template_order (an author-year style then loses the fields only its author-year group
// names), and an index below 1 gives "[1] " with a space.

#include <map>
#include <string>
#include <vector>

namespace literalstyle {
class Style;
class ReferenceList;
class EditGroup;
}  // namespace literalstyle

namespace citeforge {

// Keys ordered as UTF-16 code units compare (case-sensitive).
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Field key -> field text.
using LiteralFieldMap = std::map<std::wstring, std::wstring, Utf16Less>;

// The English ordinal of a number: "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st".
void EnglishOrdinal(int number, std::wstring& out);
// "January" ... "December"; empty for any other number.
void EnglishMonthName(int month, std::wstring& out);
// Page range with leading characters shared by both numbers left out of the last page:
// 123-128 gives "123-8", numbers of different lengths stay whole, a single page (100-100)
// gives "100".
void AbbreviatePageRange(int first, int last, std::wstring& out);
// Words put in lower case, then the first word's first letter in upper case and, in word
// mode, that of every further word that is not a stop word; words joined by one space.
std::wstring CapitalizeWords(const std::wstring& text, bool sentenceOnly);
// The spelling rule of a WestSpellFormat value; an unknown value leaves `out` as it was.
void ApplyWestSpellFormat(int format, const std::wstring& text, std::wstring& out);
// Initials of the words of a given name, each followed by the suffix ("John Robert" -> "J.R.").
std::wstring MakeInitials(const std::wstring& givenName, const std::wstring& suffix);

class CLiteralDataHanding {
public:
    explicit CLiteralDataHanding(const literalstyle::Style* style);
    virtual ~CLiteralDataHanding();

    void SetLegacyAssembly(bool legacy) { m_bLegacyAssembly = legacy; }

    // Fills the twelve name settings from the style; does nothing without a style.
    void LoadNameSettings();

    // 1 and the entry in `entry` when an entry was produced, else 0.
    int FormatReference(LiteralFieldMap& fields, std::wstring& entry, int index);

    // Steps of FormatReference.
    int PrepareFields(LiteralFieldMap& fields, LiteralFieldMap& formatted);
    int GetReferenceSystem() const;
    bool SelectReferenceList(const std::wstring& language);
    bool SelectEditGroup(const literalstyle::EditGroup*& group, int numbered, const std::wstring& type) const;
    void ApplyEditGroup(const literalstyle::EditGroup& group, LiteralFieldMap& fields, LiteralFieldMap& formatted);
    void ComputeVisibility(const LiteralFieldMap& formatted, const literalstyle::EditGroup& group,
                           std::vector<int>& visible) const;
    static std::wstring NormalizeLanguage(const std::wstring& language);
    std::wstring CopyField(const LiteralFieldMap& fields, const std::wstring& key, bool necessary,
                           const std::wstring& groupType, int position) const;

    // Rules for names, capitalisation, dates, editions and pages.
    void FormatAuthorList(const std::wstring& authors, std::wstring& out, int listChoice, int pinyinChoice);
    void FormatNames(std::vector<std::wstring>& names, int pinyinChoice);
    std::wstring FormatChineseName(const std::wstring& name) const;
    std::wstring FormatWesternName(const std::wstring& name, int pinyinChoice) const;
    std::wstring FormatFamilyName(const std::wstring& familyName, int pinyinChoice) const;
    std::wstring FormatGivenName(const std::wstring& givenName, int pinyinChoice) const;
    void ApplyStyleSpellRule(int kind, const std::wstring& text, std::wstring& out) const;
    void FormatDate(const std::wstring& date, std::wstring& out) const;
    void FormatEdition(std::wstring& out, int edition, int english) const;
    // Pages: parts joined by "+", each one page or a range of two joined by "-" (or by a
    // typographic dash or "--"); parts without a page number are left out.
    void FormatPageRange(const std::wstring& pages, std::wstring& out) const;

    const literalstyle::ReferenceList* ReferenceList() const { return m_pRefList; }

private:
    struct FieldRule;
    static const FieldRule* FindFieldRule(const std::wstring& key);

    const literalstyle::Style* m_pStyle;
    const literalstyle::ReferenceList* m_pRefList = nullptr;
    int m_nEnOnlyFamilyName = 0;
    int m_nEnFamilyNameFirst = 1;
    int m_nEnNameSeparator = 0;
    int m_nEnLastNameFormat = 3;
    int m_nEnFirstNameFormat = 1;
    int m_nZhUseChinese = 0;
    int m_nPyOnlyFamilyName = 0;
    int m_nPyFamilyNameFirst = 1;
    int m_nPySeparatorExists = 0;
    std::wstring m_strPySeparator;
    int m_nPyLastNameFormat = 3;
    int m_nPyFirstNameFormat = 1;
    bool m_bLegacyAssembly = false;
};

}  // namespace citeforge
