#pragma once
// The clipboard's "HTML Format" data: a header of "Key:value" lines ("Version:",
// "StartHTML:", "EndHTML:", "StartFragment:", "EndFragment:", "StartSelection:",
// "EndSelection:", "SourceURL:") before the HTML, in UTF-8.
//
// Contract of SplitClipboardHtml:
// - The data is read up to its first NUL. StartHTML and EndHTML (-1 meaning none) bound the
//   part searched for the body, and every offset given must be a decimal count of bytes
//   inside the data, each start at most its end and the fragment inside the HTML; else the
//   data is refused (a negative, missing-valued, non-decimal or outside offset included).
// - The body is what lies between the first "<body" tag's ">" and the next "</body>" (to
//   the end of the HTML without one), the tag names matched in any ASCII letter case, decoded
//   as UTF-8; no "<body" tag, or a body of more than kMaxClipboardBody bytes, refuses the data.
// - The raw source URL is the text after the first "SourceURL:" of the header (of the whole
//   data when there is no header) up to its line end, as bytes; empty without one.
// - On a refusal the outputs are empty. Linear in the data's length; nothing is read outside
//   the data given.

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kMaxClipboardBody = size_t{16} << 20;

bool SplitClipboardHtml(std::string_view data, std::wstring& body, std::string* rawSourceUrl);
// SplitClipboardHtml over the clipboard's "HTML Format" block (the format registered on the
// first call; the block read within its own size), the clipboard opened for the active
// window and closed again on every path; false when it cannot be opened, holds no such data
// or the data is refused.
bool ReadClipboardHtml(std::wstring& body, std::string* rawSourceUrl);
