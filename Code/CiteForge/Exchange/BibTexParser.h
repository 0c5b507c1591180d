#pragma once
// BibTeX files: "@type{key, name = value, ...}" entries (or "@type(key, ...)", as BibTeX
// allows).
//
// A record runs from an entry line (a line whose first non-blank character is "@" with a
// "{" later on it) to the next entry line. Inside it one brace- and quote-aware tokenizer
// reads the pairs: values in braces (nested braces counted; braces around the whole value
// removed, inner ones kept: "{The {DNA} story}" gives "The {DNA} story"), in double quotes,
// or bare ("2010", "mar"), joined by "#"; several pairs may share a line and the last value
// needs no comma. A line break inside a value becomes one space. A pair that does not parse
// (no "=", a brace or quote left open) is skipped up to the next line that starts a pair.
// "@comment", "@string" and "@preamble" blocks hold no reference and are passed over
// without being counted; the macros "@string" defines (and the month names jan ... dec)
// stand for their text wherever a bare word names them, also between "#".
// The values are decoded from LaTeX to text (LatexText.h, plain): accents and special
// letters ("Schr{\"o}der", "{\v{S}}imi{\'c}"), look-only commands ("{\em vivo}"), dashes
// and ties, and the braces that protect case go ("A {DNA} study": A DNA study); URLs and
// DOIs keep everything but escaped characters.
// Beyond the first table: biblatex's "date" (the year and the date when "year" is missing;
// the date when it is more precise), "subtitle" (after the title and ": "), "journaltitle"
// (the journal), "address" and "location" (the place), "pagetotal" (the page count), "eid"
// (the page when there are no pages), "institution" (the school when none is named),
// "language" and "langid" (the LCID), "urldate" (the access date); "crossref" gives an entry the fields of the entry it
// names that it lacks, the parent's title as its book title. "keywords" are split at "," and
// ";". A "pages" value that is no range and no number ("e0815") is an article number and
// stays the page. Dates are as precise as the entry gives them: a year alone, a year and its
// month, or biblatex's whole date; no day or month is made up. Editors and notes have no
// field in the record and are not kept.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

// A line whose first non-blank character is "@" and that holds a "{" after it, or whose
// "@type" is followed by "(".
bool IsBibEntryLine(const std::wstring& line);
// A line that, trimmed, holds "=" after its first and before its last character.
bool IsBibFieldLine(const std::wstring& line);

class RefBibTexParser : public ReferenceParser {
public:
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
    // Macro name (lower case) to its text, and how many characters of macro text (and of
    // fields a "crossref" lends) may still go into values: macros that double each other, or
    // many entries that borrow one long field, cannot make a read grow without bound. A macro
    // beyond the budget stands for its name.
    struct Macros {
        std::map<std::wstring, std::wstring> text;
        mutable size_t budget = SIZE_MAX;
    };

    // Some line of the text is an entry line.
    bool IsMyFormat(const std::wstring& text) override;
    // The macros and the entries a "crossref" may name are gathered from the whole text
    // first; then the generic record loop.
    void ReadRecords(const std::wstring& text, SReferenceReadResult& result) override;

    // The same gathering over a file read in parts (each a whole number of records, in file
    // order), so that no part needs the whole text: StartGathering before each pass (the
    // month names as the only macros, and a budget for a text of `chars` characters), then
    // GatherMacros over every part (the macros, and the keys that "crossref" fields name,
    // lower case, into `named`) and, when some are named, another pass of GatherEntries over
    // every part (the macros again, and the entries of those keys); then ReadGathered reads
    // each part with what was gathered, as ReadRecords reads the whole text.
    void StartGathering(size_t chars);
    void GatherMacros(const std::wstring& text, std::set<std::wstring>& named);
    void GatherEntries(const std::wstring& text, const std::set<std::wstring>& named);
    void ReadGathered(const std::wstring& text, SReferenceReadResult& result);
    long FindNextRecord(const std::wstring& text, long start, std::wstring& record) override;
    // The entry's pairs through SetBibField; the date from year and month, the language from
    // the title. False (not counted) for a record that is no reference.
    bool ParseRecord(const std::wstring& record, SLiteratureInfo& rec) override;

    // The next entry at or after `start`: from its "@" to its closing brace (or the end of
    // the record when it stays open); its start index, or -1.
    static long NextEntry(const std::wstring& record, long start, std::wstring& entry);
    // The entry's pairs in order: ("@", the entry type) first, then its fields (for an
    // "@string" the macros it defines); bare words that name a macro give its text.
    static Pairs EntryToMap(const std::wstring& entry, const Macros* macros = nullptr);
    // The citation key of an entry ("@article{key, ..."), empty when it has none.
    static std::wstring EntryKey(const std::wstring& entry);
    // One "key = value" from `start`: the index after it, or -1 when none is left. A pair
    // that does not parse comes back with an empty key and the index to go on from. With
    // `trim` false (a macro's text) the blanks at the ends of the value stay.
    static long NextKeyValue(const std::wstring& entry, long start, std::wstring& key, std::wstring& value,
                             const Macros* macros = nullptr, bool trim = true);
    // One pair into the record; every value but the entry type with its LaTeX letters and
    // escapes decoded first (LatexText.h).
    static void SetBibField(const std::wstring& key, const std::wstring& value, SLiteratureInfo& rec);

    static std::wstring TypeCodeFromEntryType(const std::wstring& type);
    // "3", "Mar", "mar.", "March" give 3; an empty or unknown text gives 1.
    static int MonthNumber(const std::wstring& month);
    // "12-15", "12--15", "12–15", "12-" with "p" after the dash (one page).
    static void ParsePageRange(const std::wstring& value, int& first, int& last);
    // Names separated by " and " outside braces, each followed by ";".
    static std::wstring SplitAuthors(const std::wstring& value);

private:
    Macros m_macros;
    std::map<std::wstring, Pairs> m_entries;  // by citation key (lower case), for "crossref"
};
