#pragma once
// The texts of the note editor that need no window: escaping typed text, link addresses, the
// colour pop-up's table, pasted web HTML, picture file names and the body as it is stored.
//
// Contract:
// - EscapeHtmlText: "&", "<", ">", '"' and "'" become "&amp;", "&lt;", "&gt;", "&quot;" and
//   "&#39;", in one pass; everything else (square brackets included) stays as typed. Notes
//   stored earlier are read as they are: nothing here unescapes.
// - LinkHtml: the link dialog's result as markup. Both texts are escaped; an address that is
//   exactly "http://" counts as none, and so does one naming another scheme ("javascript:",
//   "ftp:"...); one that neither contains "http" nor starts with "mailto:" gets "http://" in
//   front; the text defaults to the address. Only an address
//   starting with "http://", "https://" or "mailto:" (any letter case) becomes a link
//   (<a href="ADDRESS">TEXT</a>); any other (a "javascript:" one included) gives the text
//   alone, as does an empty address.
// - PickedColour: the colour pop-up's result id 900100 + n as the colour command's value: n 0
//   the default ("#000000" for the text colour, "FFFFFF" for the background), 1 to 40 the
//   table, 41 the empty value; false for any other id.
// - SanitizePastedHtml: a clipboard body without script, iframe, object and embed elements,
//   comments, event attributes ("on...") and javascript: addresses (Common/Markup/ActiveHtml.h).
// - IsNotePosId: the note's position id is a folder name only when it is 32 hexadecimal
//   digits.
// - PictureSource: "./Note/" and the file name percent-encoded as UTF-8 (letters, digits and
//   "-._~" stay), as an inserted picture's src.
// - UniquePictureName: the file name itself when the folder holds no file of that name,
//   else "stem(2).ext", "stem(3).ext"... the first that is free (never replacing a picture).
// - StoredBody: what the editor's kept body makes of the note's content and plain text (see
//   the .cpp); false when the body equals the stored content (nothing changes).

#include <string>

namespace noteedit {

std::wstring EscapeHtmlText(const std::wstring& text);
std::wstring LinkHtml(const std::wstring& address, const std::wstring& text);
bool PickedColour(int resultId, bool background, std::wstring* value);
std::wstring SanitizePastedHtml(const std::wstring& body);
bool IsNotePosId(const std::wstring& posId);
std::wstring PictureSource(const std::wstring& fileName);
std::wstring UniquePictureName(const std::wstring& folder, const std::wstring& fileName);
bool StoredBody(const std::wstring& keptHtml, const std::wstring& currentText, const std::wstring& storedContent,
                std::wstring* content, std::wstring* text);
// A new GUID as 32 upper-case hexadecimal digits ("%08X%04X%04X%02X..."), as picture files and
// note ids are named.
std::wstring NewGuidText();
// Trims blanks, tabs, carriage returns and line feeds at both ends.
std::wstring TrimBlank(const std::wstring& text);

// The colour table of the pop-up (ids 900100 to 900141).
inline constexpr int kColourFirstId = 900100;
inline constexpr int kColourLastId = 900141;

}  // namespace noteedit
