#pragma once
// What a document reader would run, taken out of an HTML fragment, all else kept character
// for character:
// - "<script" elements with everything up to their "</script>" (to the end without one),
//   stray "</script>" tags and comments (a comment without its "-->" to the end);
// - with embedded set, also the "<iframe" and "<object" elements with everything up to their
//   end tags (to the end without one), "<embed" tags, and stray end tags of the three;
// - in every other tag each attribute whose name starts with "on" and each whose value, its
//   character references decoded and its blanks and control characters dropped, starts with
//   "javascript:".
// A tag without its ">" goes with the rest of the text. Names are matched without regard to
// ASCII letter case; a "<" that opens no tag is text. Linear in the fragment's length.

#include <string>

std::wstring StripActiveHtml(const std::wstring& html, bool embedded = false);
