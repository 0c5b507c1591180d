#pragma once
// The plain text of a note body: what is stored as the note's txt_content beside its HTML
// every time a note window stores an edited body.
//
// NoteHtmlToText runs three passes in this order:
// 1. StripHtmlTags: every "<" with a later ">" starts a tag that is removed; a tag that names
//    script, noscript or style (any letter case) is removed with everything up to its closing
//    tag when there is one (only the tag when there is none, and the text after it is read
//    on); "<>" stays; a "<" without any later ">" ends the pass and the rest stays as it is.
// 2. The entity replacements of NoteHtml.h, pair by pair in their order (ReplaceAllText).
// 3. JoinTextLines: the lines are joined without their line feeds and a line that is exactly
//    one carriage return is dropped.
// None fails; empty input gives empty output. Each pass is linear in the text's length.

#include <string>

#include "Header/Marginalia/MarginaliaExport.h"

MARGINALIA_API std::wstring NoteHtmlToText(const std::wstring& html);
MARGINALIA_API std::wstring StripHtmlTags(const std::wstring& text);
// Every occurrence of `search` (exact case) replaced, searching on after each replacement;
// an empty `search` gives the text unchanged.
MARGINALIA_API std::wstring ReplaceAllText(const std::wstring& text, const std::wstring& search,
                                           const std::wstring& replacement);
MARGINALIA_API std::wstring JoinTextLines(const std::wstring& text);
// The text without leading and trailing spaces, tabs, vertical tabs, form feeds, line feeds
// and carriage returns; a text made only of those (or empty) comes back unchanged.
MARGINALIA_API std::wstring TrimWhitespace(const std::wstring& text);
