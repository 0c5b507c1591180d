#pragma once
// The reference-file reader framework: the base class of the readers with its eight virtual
// operations, the generic record and line loops, and the clean-up every imported record
// passes before it is accepted.
//
// Contract:
// - A reader fills SLiteratureInfo records and nothing else (no GUID, unit or folder); it
//   keeps no state between operations and is made on the stack for one operation.
// - ReadRecords appends accepted records to SReferenceReadResult::vecLiterature in file order
//   and counts each record it found but rejected in nFailed, listing it with its reason in
//   vecRejected (one entry per count); the caller owns and zeroes the result. Any text, however damaged, is read in time linear in its length, without a
//   crash, and what can be read is returned.
// - `sStyle` holds the reference type as decimal text "1" (book) to "11" (patent), see
//   GetTypeName; `sLCID` "2052" (Chinese) or "1033" (English). Authors and keywords gathered
//   from several items are joined with ";" after each ("a;b;c;").
//
// Format indexes (combo items of the import and export dialogs carry them): 0 the XML
// reference file, 1 EndNote, 2 NoteExpress, 3 RIS, 4 BibTeX, 5 citation text (written only).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

enum EReferenceFormat {
    eRefFormatXml = 0,
    eRefFormatEndNote = 1,
    eRefFormatNoteExpress = 2,
    eRefFormatRis = 3,
    eRefFormatBibTex = 4,
    eRefFormatCitationText = 5,
};

// A record's text (as its format cuts it: RIS from its "TY" line to its end, the tagged
// formats and BibTeX as their record loop cuts them, without the blank lines after it; the
// XML file its record element as written again) and each field read of it may be at most this long: a longer one is refused
// with its reason and the reading goes on, so that a file of any records is read in memory
// that does not grow with it.
constexpr size_t kMaxReferenceRecordChars = size_t{1} << 20;
constexpr size_t kMaxReferenceFieldChars = size_t{1} << 18;

// Why a record found in a file was not taken.
enum class EReferenceRejection {
    NoTitle,        // every record needs a title; the other fields were read
    Unreadable,     // the record's text could not be cut into fields
    RecordTooLong,  // its text is longer than kMaxReferenceRecordChars (nothing of it is read)
    FieldTooLong,   // one of its fields is longer than kMaxReferenceFieldChars
};

// Whether a field of the record is longer than kMaxReferenceFieldChars.
bool HasTooLongField(const SLiteratureInfo& rec);
// The length of a record's text as the record bound counts it: without the blank lines (and
// line breaks) it ends with, which lie between it and the next.
size_t RecordLength(std::wstring_view record);

// One record found but not taken: where it is and what was read of it, so that the user
// can find it in the file.
struct SReferenceRejection {
    int32_t nRecord = 0;     // its place among the records found, from 1
    int32_t nLine = 0;       // the line it begins on, from 1 (0: not known)
    EReferenceRejection eReason = EReferenceRejection::NoTitle;
    std::wstring sWhat;      // type, authors, year and source as read (may be empty)
};

struct SReferenceReadResult {
    std::vector<std::shared_ptr<SLiteratureInfo>> vecLiterature;
    int32_t nFailed = 0;
    std::vector<SReferenceRejection> vecRejected;
};

// Counts a rejected record: nFailed and an entry of vecRejected. `found` is the number of
// records found so far, this one included; `line` the line it begins on (0: not known).
void RejectRecord(SReferenceReadResult& result, int32_t found, int32_t line, EReferenceRejection reason,
                  const SLiteratureInfo& read);

// The reason in the user's words: "没有标题" ... (chinese) or "no title" ... (for the tools).
const wchar_t* RejectionText(EReferenceRejection reason, bool chinese);

// One line for a rejected record: "record 3 (line 17): no title: Journal Article; Li, Si; 2010".
std::wstring DescribeRejection(const SReferenceRejection& r, bool chinese);

// Line numbers of offsets in a text, for offsets given in ascending order (each line break
// counted once: CR LF, CR or LF); linear over the whole text.
class CLineCounter {
public:
    explicit CLineCounter(const std::wstring& text) : m_text(text) {}
    int32_t LineAt(size_t offset);

private:
    const std::wstring& m_text;
    size_t m_at = 0;
    int32_t m_line = 1;
};

class ReferenceParser {
public:
    virtual ~ReferenceParser();
    // Whether the text is in this reader's format.
    virtual bool IsMyFormat(const std::wstring& text);
    // The generic record loop: FindNextRecord, a fresh record with an empty sLCID,
    // ParseRecord, then FinishRecord decides (accepted or counted in nFailed); a record whose
    // ParseRecord returns false is dropped without counting.
    virtual void ReadRecords(const std::wstring& text, SReferenceReadResult& result);
    // The name of a type code in vocabulary 1 (EndNote) or any other (NoteExpress).
    virtual std::wstring GetTypeName(int code, int vocabulary);
    // Start index of the next record at or after `start` (its text in `record`), or -1.
    virtual long FindNextRecord(const std::wstring& text, long start, std::wstring& record);
    // The generic line loop: SplitLine and SetField for each non-empty line; true.
    virtual bool ParseRecord(const std::wstring& record, SLiteratureInfo& rec);
    // Cuts a line into tag and value; the base leaves both untouched and answers false.
    virtual bool SplitLine(const std::wstring& line, std::wstring& tag, std::wstring& value);
    // Stores one tagged value; the base does nothing.
    virtual void SetField(const std::wstring& tag, const std::wstring& value, SLiteratureInfo& rec);
};

// Start index of the next line at or after `start` (CR and LF skipped; the line runs to the
// next CR or LF, other white space kept), or -1 when only line ends remain.
long NextLine(const std::wstring& text, long start, std::wstring& line);

// The acceptance step: false (nothing changed) for a record without title; otherwise the
// derived fields are filled (date from the year, language, source and media, page count).
bool FinishRecord(SLiteratureInfo& rec);

// Reads year Y and publication date P (P, or Y when P is empty, by ReadDateParts): P becomes
// the date as precise as the text gives it (DateText: "2010", "2010-05" or "2010-05-03"; no
// month or day is made up) and Y the year alone. A text in which no year can be read is left
// as it stands (a date derived from it stays empty).
void NormalizeDate(std::wstring& year, std::wstring& pubTime);

// The year, month and day a date text gives, 0 for each part it does not give: numbers from
// the start, year first, separated by "/", "-", "." or 年 and 月 ("2010", "2010///",
// "2010/05/03/", "2010-05-03T08:00", "2019/01/14/10:47:23", "2010年5月"), or an English month
// name or its abbreviation with a day and a year around it in any order ("May 3, 2020",
// "15 Oct 2019", "OCT 15", "Spring 2019" gives the year alone). A month above 12 or a day
// above 31 is no month or day. False when neither a year nor a month was read.
bool ReadDateParts(std::wstring_view text, int& year, int& month, int& day);

// "%d" of the year, "%d-%02d" with a month, "%d-%02d-%02d" with a month and a day (a day
// without a month is dropped); empty for a year below 1.
std::wstring DateText(int year, int month, int day);

// An access date as the record keeps it: the DateText of what ReadDateParts reads, or the
// trimmed text as written when it holds no year.
std::wstring AccessDateText(std::wstring_view text);

// An English month name anywhere in the text (names tried in alphabetical order): month,
// the year that follows the name (0 when none), day 1; false when there is no name.
bool ParseMonthName(const std::wstring& text, int& year, int& month, int& day);

// The number of pages of a range "a-b" ("a" alone is one page); empty when it has no
// positive first page or runs backwards.
std::wstring PageCountFromRange(const std::wstring& page);

// The type name of a code: vocabulary 1 the EndNote names, any other the NoteExpress ones;
// "General" for codes without a name.
std::wstring GetTypeName(int code, int vocabulary);

// The LCID of a language as files name it: "English", "en", "eng", "en-US" and "1033" give
// "1033"; Chinese "2052" (traditional "1028"); German, French, Japanese, Russian, Spanish,
// Italian, Portuguese, Korean, Dutch and a few more theirs. Empty for a language not known.
std::wstring LanguageLcid(std::wstring_view language);
// The name a file gives the language of an LCID ("1033" English, "2052" Chinese, ...), the
// text itself for any other: LanguageLcid reads each name back to its LCID.
std::wstring LanguageName(std::wstring_view lcid);

// Chinese text: at least one character in U+4E00..U+9FA5.
bool IsChineseText(std::wstring_view text);

// Format names of the exchange tools ("xml", "endnote", "noteexpress", "ris", "bibtex"), and
// back (-1 for an unknown name).
const wchar_t* ReferenceFormatName(int index);
int ReferenceFormatFromName(std::wstring_view name);
