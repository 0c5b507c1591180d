#pragma once
// The preview of a style: how it formats one built-in sample record, a Chinese journal article,
// by the "journal" group of its Chinese reference list, as runs of text with their effects.
//
// Contract:
//   - The text starts with "预览：" and two line ends ("\r" each, as the rich edit holds them).
//   - The template is the Chinese list's template_order for a numeric style, else its
//     template_author_year, created empty in the style when missing; its first "journal" group
//     is shown member by member. A member's key is its context made half-width; a key that is
//     not an item key is left out; a key the sample holds shows the formatter's text of it
//     (empty when the formatter gave none), any other key shows as itself ("\n" starts a new
//     line). Bold, italic and underline are the member font's.
//   - No Chinese list or no "journal" group: only the heading.
//   - The record reaches the formatter without "Language" (so it is formatted as Chinese).

#include <string>
#include <vector>

#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/CiteForge/LiteralStyle.h"

namespace shapecraft {

struct PreviewRun {
    std::wstring text;
    bool bold = false, italic = false, underline = false;
};

// The sample record as the formatter receives it.
const citeforge::LiteralFieldMap& SampleRecord();

// The runs of the style's preview; `style` may gain an empty template (see above).
std::vector<PreviewRun> BuildPreview(literalstyle::Style& style);

// Runs as the tools print them: "[b]", "[i]", "[u]" opened before and "[/u]", "[/i]", "[/b]"
// closed after a run with those effects; line ends as "\n".
std::string PreviewDump(const std::vector<PreviewRun>& runs);

}  // namespace shapecraft
