#pragma once
// The text transformations of note HTML between the stored form and the form shown in a
// note page, and the addresses of the library's two note pages.
//
// A note picture is a file "<data folder>Notes\<key>\Note\<name>.bmp" under the user's data
// folder (ISwitchboard::GetSyncRootPath), the key being the folder key of the note's window.
// Stored content points at it relatively (src="./Note/<name>.bmp"); shown content absolutely
// (src="file:///<data folder with forward slashes>Notes/<key>/Note/<name>.bmp").
//
// Note HTML comes from other machines (sync, unit files, clipped pages): it is treated as
// text only, nothing in it is fetched or run, and a relative source is made absolute only
// when the file it names stays inside the data folder (see ImagePathsForDisplay).

#include <string>

#include "Header/Marginalia/MarginaliaExport.h"

// "<P align=center>", "<P align=right>", "<P align=left>" become "<P>"; then the first "<P>"
// is dropped when no second "<P>" follows before the first "</P>" (or there is no second
// one), or when an "<HR>" lies between the first "<P>" and the first "</P>". Case-sensitive:
// a lower-case <p> is left alone.
MARGINALIA_API std::wstring NormaliseParagraphs(std::wstring text);

// The eleven replacements applied in this order to stored content (each over the whole text
// before the next): &nbsp; &#160; -> space, &quot; &#34; -> ", &amp; &#38; -> &, &lt; &#60;
// -> <, &gt; &#62; -> >, &#12288; -> two spaces.
struct NoteEntityPair {
    const wchar_t* search;
    const wchar_t* replacement;
};
inline constexpr int kNoteEntityCount = 11;
MARGINALIA_API extern const NoteEntityPair kNoteEntityReplacements[kNoteEntityCount];

// AlignImagesTextBottom, then every src="./Note and every src="Note becomes
// src="file:///<dataFolder, backslashes as "/">Notes/<key>/Note. A source whose file would
// lie outside the data folder once "." and ".." (also written as %2e or as character
// references) are resolved is kept as stored. A data folder beginning with "/" gives
// "file:///" followed by the folder without that first "/".
MARGINALIA_API void ImagePathsForDisplay(std::wstring& html, const std::wstring& dataFolder, const std::wstring& key);
// Every src="file:///... whose value contains "/Notes/<key>/Note" becomes src="./Note...:
// the text from src="file:/// through the first such marker of that value is replaced.
// Sources pointing anywhere else stay as they are.
MARGINALIA_API void ImagePathsForStorage(std::wstring& html, const std::wstring& key);
// The html becomes the inner HTML of its document's body (a fragment stays as written; a
// whole page loses its head and its html and body tags), with every image element's style
// holding "vertical-align: text-bottom" once (an earlier vertical-align is replaced).
MARGINALIA_API void AlignImagesTextBottom(std::wstring& html);

// "res://<this library's file>/201" and ".../103": the note item page and the literature-note
// list page. Made once (thread-safe); empty, and tried again on the next call, while the
// library's own file cannot be read.
MARGINALIA_API const std::wstring& NoteItemPageUrl();
MARGINALIA_API const std::wstring& NoteListPageUrl();

// Note HTML made safe to go into a note page: script, style, iframe, frame, frameset, object,
// embed, applet, link, meta and base elements are dropped with their content, and so is every
// attribute whose name starts with "on", every href, src, action, background, lowsrc, dynsrc
// or formaction whose value is a javascript:, vbscript: or data: address other than a picture
// (blanks and control characters inside the scheme ignored, any letter case) and every style
// holding expression(, behavior: or a script address. The rest comes back as markup of the
// page engine (lower-case tags, quoted attributes). Every insertion of stored note HTML into
// a page goes through it.
MARGINALIA_API std::wstring SanitiseNoteHtml(const std::wstring& html);
