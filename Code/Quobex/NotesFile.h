#pragma once
// What the note-saving control does with a page's records and its registry question.
//
// Contract:
// - PelagoInstalled: the default value of HKCR\Pelago.vun\shell\open\command (at most 511
//   characters); cut just before the first "\"%1\"" when it stands after the first character;
//   the rest tested as a path unchanged (blanks ending it are no part of a path, quotes are).
// - SiteAllowed: a page may hand records over when it is local (no address, "about:", or a
//   file: URL) or an https page of a host that HostBook names (the host of one of its values);
//   hostOut is the host to name in the question (the program's own container: "本机").
// - RecordCount: the root element's child elements.
// - SaveNotesFile: `xml` must be well-formed (one root element, no structural error); its text
//   is written unchanged, encoded as its XML declaration names (UTF-8 when it names none; a
//   name the code pages do not know fails), without a byte-order mark, into
//   `folder`\SaveNotes_YYYYMMDDhhmmss.zyn (the local time), or ..._N.zyn (N from 1) when that
//   name exists. The folder is not made. The bytes go to a temporary file in the folder first,
//   which then takes the free name: a file of that name is always whole. The path, or empty.

#include <string>

namespace quobex {

bool PelagoInstalled();
bool SiteAllowed(const std::wstring& pageUrl, std::wstring* hostOut);
int RecordCount(const std::wstring& xml);
std::wstring SaveNotesFile(const std::wstring& xml, const std::wstring& folder);

}  // namespace quobex
