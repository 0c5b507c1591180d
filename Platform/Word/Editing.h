#pragma once
// The edits the object model's members make on a story, in one place: text put over a
// range (in a field code it is code, in a field result it takes the result's format), fields
// added, deleted and unlinked, formats applied, bookmarks added, cut and paste.

#include <string>
#include <vector>

#include "Platform/Word/Format.h"
#include "Platform/Word/Story.h"

namespace vemo::platform::word {

// The process's clipboard of the word processor (runs, paragraph marks, fields, bookmarks).
std::vector<Atom>& WordClipboard();

// Replaces [a, b) with text; answers the new text's length.
int PutText(Story& story, int a, int b, const std::u16string& text, pugi::xml_node pending = {});
// A field at pos with that code and an empty result; false (with the reason) inside another
// field's code or when [a, b) holds a field mark.
bool AddField(Story& story, int a, int b, const std::u16string& code, std::uint64_t* id, std::string* why);
void DeleteField(Story& story, std::uint64_t id);
void UnlinkField(Story& story, std::uint64_t id);
std::u16string FieldCode(const Story& story, const FieldSpan& f);
// The type of a field from the first keyword of its code.
long FieldTypeOfCode(const std::u16string& code);
Atom* FieldBeginAtom(Story& story, std::uint64_t id);

// Character format over [a, b) (split at the edges).
void ApplyFont(Story& story, int a, int b, const std::string& property, const FormatValue& value);
// The value over [a, b): the common value of its text, kUndefined / "" when mixed; for an
// empty range the format at a.
FormatValue ReadFont(const Story& story, int a, int b, const std::string& property);
void ApplyParagraph(Story& story, int a, int b, const std::string& property, const FormatValue& value);
FormatValue ReadParagraph(const Story& story, int a, int b, const std::string& property);
// Drops w:numPr from the paragraphs that [a, b) touches.
void RemoveNumbers(Story& story, int a, int b);

// Bookmarks: names of up to 40 letters, digits and "_" (not starting with a digit).
bool ValidBookmarkName(const std::u16string& name);
// Adds (or moves) a bookmark over [a, b); answers its id.
std::uint64_t AddBookmark(Story& story, const std::u16string& name, int a, int b);
void DeleteBookmark(Story& story, std::uint64_t id);

// The text [a, b) shows (field results, not codes or marks), paragraphs ending in "\r\n".
std::u16string VisibleText(const Story& story, int a, int b);
// Copy: the stretch onto the clipboard (its plain text onto the system's as well).
void CopyToClipboard(const Story& story, int a, int b);
// Cut: the stretch onto the clipboard, then removed. Paste: the clipboard's copy over [a, b),
// answering its length.
void CutToClipboard(Story& story, int a, int b);
int PasteAtoms(Story& story, int a, int b, const std::vector<Atom>& atoms);

}  // namespace vemo::platform::word
