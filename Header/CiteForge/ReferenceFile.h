#pragma once
// Reference files on disk: loading a file as wide text in a code page, telling the code page
// of a file, recognising the format of a text or a file, and reading a file's records, whole
// or, for a file of any size, piece by piece.
//
// Files larger than kMaxReferenceFileBytes are not loaded whole: LoadTextFile gives the empty
// text for them and CheckReferenceFile tells them apart; ReadReferenceFile and
// ReadReferenceFileInPieces read them, in every format, a piece at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Header/CiteForge/ReferenceParser.h"

constexpr int64_t kMaxReferenceFileBytes = 10485760;
// A file larger than kMaxReferenceFileBytes is recognised by its first lines, up to this many bytes.
constexpr size_t kFormatHeadBytes = 1u << 20;
// The bytes ReadReferenceFileInPieces reads at a time.
constexpr size_t kReferencePieceBytes = 1u << 20;

enum class EReferenceFileState {
    Readable,
    Missing,    // cannot be opened for reading (missing, a folder, no permission)
    TooLarge,   // above kMaxReferenceFileBytes
};

// Whether the file can be read by the readers; *size (when given) gets its size in bytes.
EReferenceFileState CheckReferenceFile(const std::wstring& path, int64_t* size = nullptr);

// The whole file as wide text: 1200 UTF-16LE, 1201 UTF-16BE, any other code page through
// the platform's conversion (invalid bytes become U+FFFD). A byte-order mark is kept as
// U+FEFF. A file that cannot be opened, or is larger than `maxBytes`, gives the empty text.
std::wstring LoadTextFile(const std::wstring& path, unsigned codePage, int64_t maxBytes = kMaxReferenceFileBytes);

// The file's first lines as wide text, up to `bytes` (all of a smaller file); with
// `wholeLines` false the first `bytes` as they stand (a character cut at their end converts as
// an invalid one).
std::wstring LoadTextHead(const std::wstring& path, unsigned codePage, size_t bytes = kFormatHeadBytes,
                          bool wholeLines = true);

// Byte-order marks first (EF BB BF 65001, FF FE 1200, FE FF 1201), then UTF-8 when the
// whole file is UTF-8 with at least one byte above 7F; otherwise the ANSI code page (also
// for a file that cannot be read, and an empty one).
unsigned DetectFileCodePage(const std::wstring& path);

// Well-formed UTF-8 sequences with at least one byte of 80 or more (pure ASCII is false).
bool IsUtf8Text(const void* bytes, size_t length);

// The format index of a text; tests in this order: the XML reference file (a "VEMONOTE"
// element), RIS ("TY  - "), EndNote ("%0 " at a line start), NoteExpress, BibTeX; 0 when
// none holds (which reads as one failed record).
int DetectTextFormat(const std::wstring& text);

// -1 when the file cannot be opened for reading; else the format of its text loaded in
// the code page DetectFileCodePage gives (of its first kFormatHeadBytes when it is larger
// than kMaxReferenceFileBytes: then markup first and a "VEMONOTE" start tag make it the XML
// file, as its first lines alone are no document).
int DetectReferenceFormat(const std::wstring& path);

// Reads the file's records in the given code page and format (0 to 4; other indexes read
// nothing); a file larger than kMaxReferenceFileBytes piece by piece (its text is never held
// whole, its records are). Always 0.
int ReadReferenceFile(const std::wstring& path, unsigned codePage, int format, SReferenceReadResult& result);

// The records of a text in a format (what ReadReferenceFile does after loading).
void ReadReferenceText(const std::wstring& text, int format, SReferenceReadResult& result);

// Whether files of the format can be read piece by piece: every format that is read (0 to 4).
bool CanReadInPieces(int format);

// Reads a file of any size in the code page and format in pieces of about `pieceBytes`, in
// memory bounded by the piece, the longest record and what the format gathers over the whole
// file (BibTeX's macros and the entries "crossref" fields name). Each piece ends where a
// record ends (RIS before a "TY" line; EndNote, NoteExpress and BibTeX where their record loop
// looks for the next record; XML after a record element, everything around the records
// dropped), is converted and read alone, and `piece` gets its records, with the rejected ones
// numbered by their place and line in the whole file (false from it ends the reading).
// Together the pieces give what reading the file whole gives. BibTeX files are read once more
// before (twice when entries cross-reference others) for their macros and named entries, XML
// files once more for where their records lie and whether the document is well formed (one
// that is not gives one failed record, as it does whole). `progress` (when set) gets a share
// of the file's size that never goes back, over all the passes, and the size. A piece ends
// only after a line feed (XML also after ">"), so a file without them is read whole. False
// when the file cannot be opened or the format is not read.
bool ReadReferenceFileInPieces(const std::wstring& path, unsigned codePage, int format,
                               const std::function<bool(SReferenceReadResult&)>& piece,
                               const std::function<void(int64_t, int64_t)>& progress = {},
                               size_t pieceBytes = kReferencePieceBytes);
