#pragma once
// The text rules of the HTML editor window that do not need a browser: the first-paragraph
// fix applied to a note's body markup, the link target of a selection that is one anchor, and
// which link targets a click in a read-only note may hand to the shell.

#include <string>

namespace HtmlEditText {

// With P the first "<P>" (exact case), N the next "<P>" after it and C the first "</P>":
// the first "<P>" is removed when there is no N or N comes before C; otherwise, and without
// any "<P>", the markup is returned unchanged.
std::wstring FixFirstParagraph(const std::wstring& markup);

// The href of a selection whose HTML is exactly one anchor ("<a" ... "</a>", any case): the
// text between the first two double quotes after "href=", with its case kept. Empty otherwise.
std::wstring SelectedLinkHref(const std::wstring& selectionHtml);

// Whether a clicked link may be opened: only http, https and mailto targets (any case), so a
// "file:" URL or a local program path in a synced note never runs.
bool IsOpenableLink(const std::wstring& href);

}  // namespace HtmlEditText
