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
// - ParseClipboardHtml: the data read up to its first NUL. Its header ("Version:",
//   "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:", "SourceURL:" lines before
//   the HTML) is honoured: StartHTML and EndHTML (-1 meaning none) bound the part searched
//   for the body, and every offset given must be a decimal count of bytes inside the data,
//   each start at most its end and the fragment inside the HTML, else the data is refused.
//   The body is what lies between the first "<body" tag's ">" and the next "</body>" (to
//   the end of the HTML without one), decoded as UTF-8; no "<body" tag, or a body of more
//   than kMaxClipboardBody bytes, refuses the data. The source URL is the text after the
//   first "SourceURL:" of the header (of the whole data without one) up to its line end or
//   the header's end, percent-decoded and read in the ANSI code page; empty without one.
// - ReadClipboardHtml: ParseClipboardHtml over the clipboard's "HTML Format" block (the
//   format registered on the first call), the clipboard opened for the active window and
//   closed again on every path; false when it cannot be opened or holds no such data.
// - StripActiveHtml: the fragment with what a document reader would run taken out, all
//   else kept character for character: "<script" elements with everything up to their
//   "</script>" (to the end without one), stray "</script>" tags and comments (a comment
//   without its "-->" to the end); in every other tag each attribute whose name starts with
//   "on" and each whose value, its character references decoded and its blanks and control
//   characters dropped, starts with "javascript:". A tag without its ">" goes with the rest
//   of the text. Names are matched without regard to ASCII letter case; a "<" that opens no
//   tag is text. Linear in the fragment's length.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace citeforge {

// The entities replaced, in the order they are applied.
extern const std::pair<const wchar_t*, const wchar_t*> HtmlEntityTable[11];

constexpr size_t kMaxClipboardBody = size_t{16} << 20;

std::wstring HtmlToText(const std::wstring& html);
bool ParseClipboardHtml(std::string_view data, std::wstring& body, std::wstring* sourceUrl);
bool ReadClipboardHtml(std::wstring& body, std::wstring* sourceUrl);
std::wstring StripActiveHtml(const std::wstring& html);

}  // namespace citeforge
