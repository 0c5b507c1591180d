#pragma once
// Inside the text services: character formats as overrides of the default format, and what
// the RTF reader hands to the engine. Not a public header.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Controls/RichEdit.h"

namespace vemo::platform::controls {

// What a range sets on top of the default character format: only the fields whose CFM_ bit
// is in mask count (CFM_BOLD... stand for their CFE_ effects; CFM_COLOR with CFE_AUTOCOLOR in
// effects is the automatic colour).
struct CharOverride {
    DWORD mask = 0;
    DWORD effects = 0;
    LONG heightTwips = 0;
    LONG offsetTwips = 0;
    COLORREF color = 0;
    COLORREF backColor = 0;
    BYTE charset = 0;
    std::wstring face;

    bool operator==(const CharOverride&) const = default;
    // Sets the fields of the mask from another override (the union of both).
    void Merge(const CharOverride& o);
};

// The paragraph settings a document carries (one set for the whole text).
struct ParaSettings {
    DWORD mask = 0;  // PFM_ bits that were set
    WORD alignment = PFA_LEFT;
    LONG startIndent = 0, rightIndent = 0, offset = 0;  // twips
    LONG spaceBefore = 0, spaceAfter = 0;                // twips
    BYTE lineSpacingRule = 0;
    LONG lineSpacing = 0;
    std::vector<LONG> tabs;  // twips
};

// A document read from RTF: its text (paragraphs end in "\r") with one override per run.
struct RtfRun {
    size_t length;
    CharOverride format;
};
struct RtfDocument {
    std::wstring text;
    std::vector<RtfRun> runs;
    ParaSettings para;
};

// Reads RTF bytes (the whole stream so far). Malformed input never fails: what could be read
// is kept. Groups deeper than kMaxGroupDepth are skipped with their content; embedded
// objects, pictures and field instructions are skipped and nothing is opened or run.
constexpr int kMaxGroupDepth = 1000;
RtfDocument ReadRtf(std::string_view bytes);

// True when the bytes start like an RTF document ("{\rtf", after blanks).
bool LooksLikeRtf(std::string_view bytes);

// Whether a byte leads a two-byte character in a double-byte code page (936, 950, 949, 932).
bool IsLeadByteOf(UINT codePage, unsigned char b);

// The code page of an RTF \fcharset (0 when the charset names none).
UINT CodePageOfCharset(int charset);

}  // namespace vemo::platform::controls
