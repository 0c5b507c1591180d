#pragma once
// The text of captured HTML: the plain text of a fragment and the reader of the clipboard's
// "HTML Format" data that a page selection comes in.
//
// Contract:
// - HtmlToText: tags removed left to right ("<>" stays; a tag holding "<script",
//   "<noscript" or "<style" goes with everything up to its end tag, or alone without one;
//   a "<" without a later ">" ends the removal), then each pair of HtmlEntityTable replaced
//   everywhere in table order (so "&amp;lt;" ends as "<"), then the text cut at its line
//   feeds and joined again without them, lines of a lone carriage return dropped. Tag names
//   are matched without regard to ASCII letter case. Linear in the text's length.
// - ParseClipboardHtml: the body and the raw source URL of the data as SplitClipboardHtml
//   (Common/Markup/ClipboardHtml.h) reads them, the source URL percent-decoded and read in
//   the ANSI code page; empty without one.
// - ReadClipboardHtml: the same over the clipboard's "HTML Format" block (::ReadClipboardHtml);
//   false when the clipboard cannot be opened or holds no such data.
// - StripActiveHtml is Common/Markup/ActiveHtml.h's (scripts, comments, event attributes and
//   javascript: addresses taken out).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "Common/Markup/ActiveHtml.h"
#include "Common/Markup/ClipboardHtml.h"

namespace citeforge {

// The entities replaced, in the order they are applied.
extern const std::pair<const wchar_t*, const wchar_t*> HtmlEntityTable[11];

std::wstring HtmlToText(const std::wstring& html);
bool ParseClipboardHtml(std::string_view data, std::wstring& body, std::wstring* sourceUrl);
bool ReadClipboardHtml(std::wstring& body, std::wstring* sourceUrl);
using ::StripActiveHtml;

}  // namespace citeforge
