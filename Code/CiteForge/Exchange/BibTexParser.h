#pragma once
// BibTeX files: "@type{key, name = value, ...}" entries.
//
// A record runs from an entry line (a line whose first non-blank character is "@" with a
// "{" later on it) to the next entry line. Inside it one brace- and quote-aware tokenizer
// reads the pairs: values in braces (nested braces counted; braces around the whole value
// removed, inner ones kept: "{The {DNA} story}" gives "The {DNA} story"), in double quotes,
// or bare ("2010", "mar"), joined by "#"; several pairs may share a line and the last value
// needs no comma. A line break inside a value becomes one space. A pair that does not parse
// (no "=", a brace or quote left open) is skipped up to the next line that starts a pair.
// "@comment", "@string" and "@preamble" blocks hold no reference and are passed over
// without being counted. The values' LaTeX accents and special letters ("Schr{\"o}der",
// "{\v{S}}imi{\'c}") are decoded to Unicode; protective braces stay ("A {DNA} study").

#include <string>
#include <utility>
#include <vector>

#include "Code/CiteForge/Exchange/ReferenceParser.h"

// A line whose first non-blank character is "@" and that holds a "{" after it.
bool IsBibEntryLine(const std::wstring& line);
// A line that, trimmed, holds "=" after its first and before its last character.
bool IsBibFieldLine(const std::wstring& line);

class RefBibTexParser : public ReferenceParser {
public:
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

    // Some line of the text is an entry line.
    bool IsMyFormat(const std::wstring& text) override;
    long FindNextRecord(const std::wstring& text, long start, std::wstring& record) override;
    // The entry's pairs through SetBibField; the date from year and month, the language from
    // the title. False (not counted) for a record that is no reference.
    bool ParseRecord(const std::wstring& record, SLiteratureInfo& rec) override;

    // The next entry at or after `start`: from its "@" to its closing brace (or the end of
    // the record when it stays open); its start index, or -1.
    static long NextEntry(const std::wstring& record, long start, std::wstring& entry);
    // The entry's pairs in order: ("@", the entry type) first, then its fields.
    static Pairs EntryToMap(const std::wstring& entry);
    // One "key = value" from `start`: the index after it, or -1 when none is left. A pair
    // that does not parse comes back with an empty key and the index to go on from.
    static long NextKeyValue(const std::wstring& entry, long start, std::wstring& key, std::wstring& value);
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
};
