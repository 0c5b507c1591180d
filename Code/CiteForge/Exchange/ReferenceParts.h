#pragma once
// How a reference file is read in parts (ReadReferenceFileInPieces): the reader of each
// format's parts, and that of the XML file (XmlParts.cpp).

#include <cstdint>
#include <memory>
#include <string>

#include "Header/CiteForge/ReferenceParser.h"

namespace citeforge::exchange {

// How a format's file is read in parts: where a part may end, what is gathered over the whole
// file before the reading pass (for BibTeX its macros and cross-referenced entries, for XML
// where its records lie), and how a part is read.
class CPartReader {
public:
    virtual ~CPartReader() = default;
    // Whether gathering pass `pass` (0, 1, ...) is needed before the reading pass; asked in
    // turn until the answer is false.
    virtual bool NeedsPass(int /*pass*/) { return false; }
    // A pass begins (gathering pass `pass`, or the reading pass: -1).
    virtual void BeginPass(int /*pass*/, int64_t /*fileBytes*/) {}
    // How much of the text's start is a whole number of records that read alone as they read
    // in the whole file (0: none yet); `from` is where the text converted last begins, and
    // `atEnd` says the file has no more (what is not handed on then is dropped). The reader
    // may drop text it has no use for from the text's start (the caller then hands on the
    // returned length of what is left).
    virtual size_t Cut(std::wstring& text, size_t from, bool atEnd) = 0;
    virtual void Gather(int /*pass*/, const std::wstring& /*part*/) {}
    virtual void Read(const std::wstring& part, SReferenceReadResult& result) = 0;
    // After the reading pass, with the number of records found in all parts.
    virtual void Finish(int32_t /*found*/, SReferenceReadResult& /*result*/) {}
    // Whether a part may end after ">" as after a line feed.
    virtual bool EndsAtMarkup() const { return false; }
    // Records longer than a record may be, measured by the pass (every format but XML, whose
    // reader measures its own): where the first record of the text begins (npos: none, the
    // text lies between records), and where the record beginning at `start` ends, read alone
    // as in the whole file (npos: not in the text; `atEnd`: the file has no more).
    virtual bool PassMeasuresRecords() const { return true; }
    virtual size_t FirstRecordStart(const std::wstring& /*text*/) { return std::wstring::npos; }
    virtual size_t RecordEnd(const std::wstring& /*text*/, size_t /*start*/, bool /*atEnd*/) { return std::wstring::npos; }
};

// The parts of the XML reference file, which measures its own records.
std::unique_ptr<CPartReader> NewXmlParts();

// White space as XML has it.
inline bool IsXmlBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace citeforge::exchange
