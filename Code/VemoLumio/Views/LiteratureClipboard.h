#pragma once
// The clipboard of copied literature: the registered format "VemoClipbrdData", a block of
// UTF-16 text with its terminating zero (2 x length + 2 bytes) holding an XML document
// without declaration:
//   <ClipBoardData><CopyItem id="..." foderid="..." type="4" vunuuid="..." bCut="0"/>...</ClipBoardData>
// one CopyItem per entry in entry order, the attributes in that order, the integers in
// decimal, the document followed by CR LF as the DOM writes it.
//
// The data may come from any program: the reader takes at most kMaxClipboardBytes, stops at
// the first zero, parses the text with the XML parser and keeps only entries whose literature,
// folder and unit ids have the form of an id of this system (a GUID, or "TempRead" and
// "BroswerImport" for folder and unit); a missing attribute reads as an empty text or 0.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Windows.h"

struct SClipBrdData {
    std::wstring sLiterGuid;   // "id"
    std::wstring sFolderGuid;  // "foderid"
    int nType = 4;             // "type"
    std::wstring sVunGuid;     // "vunuuid"
    int bCut = 0;              // "bCut"
};
using ClipBrdItems = std::vector<std::shared_ptr<SClipBrdData>>;

inline constexpr wchar_t kClipboardFormatName[] = L"VemoClipbrdData";
inline constexpr size_t kMaxClipboardBytes = 16u << 20;

// The format's number (registered by name).
UINT LiteratureClipboardFormat();
// An id of this system: 32 hexadecimal digits, or the 8-4-4-4-12 form with or without braces;
// `builtIn` also admits the built-in units' names.
bool IsIdText(const std::wstring& text, bool builtIn);

// The XML text of the entries ("" when the document cannot be made).
std::wstring BuildClipboardXml(const ClipBrdItems& items);
// The entries of an XML text, appended to `items`; false when it does not parse.
bool ParseClipboardXml(const std::wstring& xml, ClipBrdItems& items);
// A block of the format holding the entries (GlobalAlloc, the caller's); null when it cannot
// be made. The entries of such a block from anywhere (a drop, the clipboard): read within the
// block's size and kMaxClipboardBytes, up to its first zero; false when it does not parse.
HGLOBAL MakeItemsBlock(const ClipBrdItems& items);
bool ReadItemsFromBlock(HGLOBAL block, ClipBrdItems& items);
// Replaces the clipboard with the entries; false when the clipboard cannot be opened or the
// data cannot be set (the clipboard is then empty).
BOOL CopyLiteratureToClipboard(HWND owner, const ClipBrdItems& items);
// The entries of the clipboard: false (entries untouched) when it cannot be opened or holds
// no data of the format, or its text does not parse.
BOOL ReadClipboardItems(HWND owner, ClipBrdItems& items);
