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
//     layouts and fonts are not, nor the sort list (a list of entries is ordered by
//     FormatEntryList of EntryList.h).
//
// Output: by default an entry is written with the template group its fields were formatted by
// (template_author_year for author-year styles, template_order for numeric ones); entries of
// numeric styles start with their number ("[3]", "[1]" for an index below 1), entries of
// author-year styles have none. Punctuation is classed with its blanks trimmed (", " is a
// comma, " (" an opening bracket), a bracket pair is written when a field inside it is, a comma
// with nothing written between it and an opening bracket ("(" or "[") goes, and of two
// separators with nothing written between them only the stronger ("." over ";" over ","; the
// later of equals; a member of another type, a prefix or a suffix whose text is such a mark
// counts too) is kept; a separator before anything written is dropped, a punctuation text
// starting with "." loses that point after a text that ends in ".", "?" or "!" ("ed." + ". "
// gives "ed. "), and the entry starts and ends without blanks. Members of type "Prefix" and
// "Suffix" are written only when the field after (Prefix) or before (Suffix) them is.
// Names: a family name capitalised by word also gets a capital after an apostrophe or hyphen,
// and one with a capital after its first letter stays as typed ("O'Brien", "Jean-Paul", "McDonald",
// "d'Angelo"); family
// and given name are joined by ", " when the style asks for a comma (name_separtor_name, for
// pinyin names that of the pinyin rule's full_name); initials with points are
// spaced ("A. S.", a hyphenated "Jean-Paul" gives "J.-P."), initials with spaces carry no
// trailing blank; a name of several words without a comma names a body and is written as typed;
// particles typed in lower case before the rest of a family name stay so ("van der Berg"); in a
// Chinese record a name in Latin letters takes the pinyin rule only when it is pinyin
// (PinyinName.h), a Western name the rule of Western names. A DOI is written only when it has
// the form of one ("10." ...); pages that are article numbers ("e0815") are written as they
// stand; a date of only a year, or a year and a month ("2014//"), is written without a day.
// A first edition is not written. Missing necessary authors of a list whose ref_List_author is
// MIT_FULL_TITLE_REPLACE are replaced by the title, which then is not written a second time. A
// necessary "Year" that is missing takes the list's
// ref_List_year text when it has one (the label's missing-field text otherwise).
//
// SetLegacyAssembly(true) restores the older output that documents made earlier were
// formatted with: entries are always assembled from template_order (an author-year style then
// loses the fields only its author-year group names) and always numbered, an index below 1
// gives "[1] " with a space, punctuation is classed by its exact text, separators are hidden
// only after an empty field with nothing written since the last separator, "Prefix" and
// "Suffix" are members like any other text, a family name is cased word by word, the comma
// between family and given name has no space, initials are "A.S." and "A S " and the names of
// a list with spaced initials each end in a blank, a body's name is cased as a family name,
// the author omission AO_KEEP_LAST counts as AO_REPLACE_REST, a first edition is written, the
// fields below are not made (they are keys like any other) and trailing blanks stay.
//
// The word-processor add-in's entry points (below) follow the older output too, with these
// differences: names are written by the current rules above (the name rules come from
// InitCitationNameRules / InitRefListNameRules), members are shown as in the current output
// (no entry starts with the stop of an empty first field), the
// initials of a list with points lose the points after the last name and those with spaces
// the blanks after every name (the template's punctuation follows them), a required field
// whose rule gives empty text takes the missing-field text (not only an empty field), the
// fields below are made when the record holds none of them, punctuation is classed with its
// blanks trimmed and a "Prefix" or "Suffix" is written only with its field, page
// text is read exactly as the add-in reads it (FormatPageScope), a page range of one page
// abbreviated keeps its separator ("45-"), the date form DFH_YEAR_COMMA_MONTH_DAY gives empty
// text, and the numbered text is appended to the caller's text. In every mode an issue is
// written without leading zeros only when it is all digits ("05" -> "5", "12-13" stays).
//
// Fields the caller does not hand over, made from those it does:
//   "Link"     the DOI as https://doi.org/<DOI> (a DOI given as a link or after "doi:" is
//              reduced to its name first), else the URL.
//   "Editors"  "DutyPerson" as a list of names in the list's editor form (editor_name of
//              ref_list_name, else the authors' form), every name written, the last separator
//              before the last of three or more and, for two, without its leading comma; then
//              editor_suffix after one name or editors_suffix after several.
//   "Dated"    "PrintDate" in the list's date form when it is a date with a month, else "Year",
//              else the list's ref_List_year text.
//   "Thesis"   "Degree" as the list names the kind of thesis: doctoral_thesis for a doctoral
//              degree ("博士", "D", "doctor...", "PhD", "DPhil"), master_thesis for a master's
//              ("硕士", "M", "master...", "MSc", "MA", "MPhil"); else, or without the list's
//              text, the degree as it stands.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace literalstyle {
class Style;
class ReferenceList;
class EditGroup;
class AuthorYearInText;
class RefListNameFormat;
class NameFormat;
}  // namespace literalstyle

namespace citeforge {

// Keys ordered as UTF-16 code units compare (case-sensitive); a key is looked up by any text
// (a literal makes no string of its own).
struct Utf16Less {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            if (a[i] == b[i]) continue;
            const unsigned ua = static_cast<unsigned>(a[i]), ub = static_cast<unsigned>(b[i]);
            return ua < 0xD800 && ub < 0xD800 ? ua < ub : UnitLess(a[i], b[i]);
        }
        return a.size() < b.size();
    }
    // Two different characters in the order of their UTF-16 code units.
    static bool UnitLess(wchar_t a, wchar_t b);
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
// The add-in's form: a single page (100-100) keeps the dash ("100-").
void AbbreviatePageRangeKeepingDash(int first, int last, std::wstring& out);
// Words put in lower case, then the first word's first letter in upper case and, in word
// mode, that of every further word that is not a stop word; words joined by one space.
std::wstring CapitalizeWords(const std::wstring& text, bool sentenceOnly);
// The spelling rule of a WestSpellFormat value; an unknown value leaves `out` as it was.
void ApplyWestSpellFormat(int format, const std::wstring& text, std::wstring& out);
// Initials of the words of a given name, each followed by the suffix ("John Robert" -> "J.R.").
std::wstring MakeInitials(const std::wstring& givenName, const std::wstring& suffix);

class CLiteralDataHanding {
public:
    explicit CLiteralDataHanding(const literalstyle::Style* style = nullptr);
    virtual ~CLiteralDataHanding();

    // The style (not owned), for a formatter made without one.
    void SetStyle(const literalstyle::Style* style);

    // ---- The word-processor add-in ------------------------------------------------------
    // One formatter per job: set the style, one initialisation, one entry operation.
    //   author-year citation:  InitCitationNameRules, FormatAuthorYearCitation (true)
    //   reference-list fields: InitRefListNameRules, FormatReferenceFields (1; 0 without style)
    //   numbered record text:  InitRefListNameRules, FormatReferenceText (false: text untouched)
    // Without a style the initialisations do nothing.
    void InitCitationNameRules();
    void InitRefListNameRules();
    // The pinyin rule of citations or of reference lists (only lists load its separator).
    void LoadPinyinRule(bool referenceList);
    // The four maps are keyed by literal id (authors ";"-separated, the language "zh-CHS", "en"
    // or empty). `text` is emptied and receives "(P, Y; ...)": entries in the code-unit order
    // of their author texts, years in order, literals of one author and year lettered a, b,
    // ... z, aa, ab ... in the order of their ids.
    bool FormatAuthorYearCitation(const LiteralFieldMap& authors, const LiteralFieldMap& years,
                                  const LiteralFieldMap& titles, const LiteralFieldMap& languages, std::wstring& text);
    // The author part of one literal and the separator before its year.
    void FormatCitationAuthors(const std::wstring& authors, const std::wstring& language, const std::wstring& title,
                               std::wstring& part, std::wstring& separator);
    // Writes "Type" (empty: "general") and the normalised "Language" (empty: "zh-CHS") into
    // `record` and one text into `fields` per "Field" member of the record's template group.
    int FormatReferenceFields(LiteralFieldMap& record, LiteralFieldMap& fields);
    // Appends "[1] " (number <= 0) or "[N]" and the shown members of the record's group of the
    // numbered template (a mark starting with "." loses that point after a text ending in ".",
    // "?" or "!").
    bool FormatReferenceText(LiteralFieldMap& record, std::wstring& text, int number);
    // A template's mark as written after `written`: one starting with "." loses that point
    // after a text ending in ".", "?" or "!" ("2nd ed." then ". ", a title ending in "?").
    static std::wstring MarkAfter(const std::wstring& written, const std::wstring& mark);
    // The in-text entry of a language (ignoring case), else that stored as the default language.
    const literalstyle::AuthorYearInText* FindAuthorYearInText(const std::wstring& language) const;
    // The group of a type (ignoring case), else "general", in the selected list's template of
    // the system (RS_AUTHORS_PUBLISHING_YEAR: template_author_year, else template_order).
    const literalstyle::EditGroup* FindTemplateGroup(int system, const std::wstring& type) const;
    // The first four characters of a Chinese title, else its first four words (one space apart).
    static std::wstring AbbreviateTitle(const std::wstring& title, bool chinese);
    // Which members of a group are shown (1) with these formatted fields; empty without group.
    std::vector<int> SelectTemplateMembers(const literalstyle::EditGroup* group, const LiteralFieldMap& fields) const;
    // The names of one literal joined by a citation's list rule.
    std::wstring JoinCitationAuthors(const literalstyle::RefListNameFormat& rule,
                                     const std::vector<std::wstring>& names) const;
    // Every "Field" member of the group formatted from the record into `out` (null: nothing).
    void FormatFields(const literalstyle::EditGroup* group, LiteralFieldMap& record, LiteralFieldMap& out);
    // The selected list's replacement text of a missing publisher (0), place (1) or author (2).
    std::wstring MissingItemText(int kind) const;
    // Page text as the add-in reads it: parts at "+", each a page or "first-last" (numbers
    // read as leading integers), in the order of their first pages, repeats of a first page
    // dropped, written by the style's page form.
    void FormatPageScope(const std::wstring& pages, std::wstring& out) const;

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
    // The formatted fields of the last FormatReference (template member context -> text).
    const LiteralFieldMap& Formatted() const { return m_formatted; }

private:
    struct FieldRule;
    static const FieldRule* FindFieldRule(const std::wstring& key);
    // What the style's texts of a template group give, worked out once per group and shared by
    // the copies of a formatter (a list's formatters are copies of one): the group type, each
    // member's key or trimmed text, kind, field rule and missing-field text.
    struct GroupPlan;
    struct PlanCache;
    const GroupPlan& PlanOf(const literalstyle::EditGroup& group) const;
    // A text of the style as wide text, converted once and shared by the copies of a formatter.
    const std::wstring& CachedStyleText(const std::string& stored) const;
    // The derived fields ("Link", "Editors", "Dated", "Thesis"); false for any other key.
    bool DerivedField(const std::wstring& key, const LiteralFieldMap& fields, std::wstring& value);
    void FormatEditorList(const std::wstring& editors, std::wstring& out, int pinyinChoice);
    void ComputeLegacyVisibility(const LiteralFieldMap& formatted, const literalstyle::EditGroup& group,
                                 std::vector<int>& visible) const;
    void ComputeCurrentVisibility(const LiteralFieldMap& formatted, const literalstyle::EditGroup& group,
                                  std::vector<int>& visible) const;
    // The add-in's rules: the older output with the differences listed above.
    void UseAddinRules() { m_bLegacyAssembly = m_bAddIn = true; }
    // The older name rules: those of the legacy output (the add-in uses the current ones).
    bool LegacyNames() const { return m_bLegacyAssembly && !m_bAddIn; }
    // The name rules of the reference lists (the pinyin rule, "en" and "zh-CHS" entries).
    void LoadRefListNameRules();
    void SetEnglishNameRule(const literalstyle::NameFormat& name);
    void JoinNames(const std::vector<std::wstring>& names, std::wstring& out) const;
    // The list's text for a missing year (ref_List_year), empty without one.
    std::wstring MissingYear() const;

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
    int m_nPyNameSeparator = 0;  // pinyin names: ", " between family and given name
    bool m_bLegacyAssembly = false;
    bool m_bAddIn = false;
    LiteralFieldMap m_formatted;
    std::shared_ptr<PlanCache> m_plans;
};

}  // namespace citeforge
