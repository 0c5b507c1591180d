#pragma once
// The clipboard: formats by number, data as global memory blocks that the clipboard owns
// once set. One clipboard per process: every thread sees the same contents; one thread at a
// time has it open (OpenClipboard fails with ERROR_ACCESS_DENIED while another thread holds
// it, as it does when another window has it open).
//
// While the process shows its windows on a display (GTK), the display's thread mirrors the
// display's clipboard: what it sets is offered to every program of the display when it
// closes the clipboard (text as UTF8_STRING and text/plain;charset=utf-8, files as
// text/uri-list and x-special/gnome-copied-files, a registered format as a target of its own
// name, and "HTML Format" also as text/html, its fragment) and stays available while the
// process runs; opening the clipboard while another program owns it takes that program's
// text, files (file: URIs only, decoded strictly), the targets named like registered formats
// (at most 256 MB each), and its text/html as "HTML Format" (the CF_HTML layout) when it
// offers no "HTML Format" of its own. GetClipboardOwner is NULL then.
//
// Text is kept as it was set and converted on demand: CF_UNICODETEXT, CF_TEXT (the ANSI code
// page) and CF_OEMTEXT (the OEM code page) each read as any of the three, through
// Platform/Text; a converted block is the clipboard's like the others. CF_BITMAP holds a GDI
// bitmap (HBITMAP) instead of a memory block, deleted by the clipboard when it is replaced
// or emptied; the display's programs are offered it as "image/png". CF_HDROP is a
// DROPFILES block (DragDrop.h reads it). Registered formats (RegisterClipboardFormatW, the
// table of RegisterWindowMessageW: the same name gives the same id 0xC000..0xFFFF in every
// process of the root) hold bytes, handed over as set with their size.

#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/Window.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Frees the blocks of every format and makes the opener's window the owner; the clipboard
// must be open.
BOOL EmptyClipboard();
// The clipboard takes hMem (a GlobalAlloc block) and frees the one it had for the format;
// NULL when the clipboard is not open by this thread or hMem is NULL (no delayed rendering).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's block (still owned by it), NULL when absent or not open.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
// The formats in the order they were set, then the text formats made from them; 0 at the end
// (last error ERROR_SUCCESS) or when the clipboard is not open by this thread.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
// Grows by one with every change of the contents.
DWORD GetClipboardSequenceNumber();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
UINT RegisterClipboardFormatW(LPCWSTR lpszFormat);
// The registered name (characters copied, cut to cchMaxCount - 1 with a NUL); 0 for the
// predefined formats and unknown ids.
int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount);

namespace vemo::platform::controls {

// The CF_UNICODETEXT text of the clipboard (up to its NUL), empty when there is none; and
// text put there (replacing everything, owner the clipboard's new owner). For the layer's
// controls and tests.
std::wstring ClipboardText();
bool SetClipboardText(const std::wstring& text, HWND owner = nullptr);
// The files of CF_HDROP (empty when none), and files put there (replacing everything).
std::vector<std::wstring> ClipboardFiles();
bool SetClipboardFiles(const std::vector<std::wstring>& paths, HWND owner = nullptr);
// The bytes of a format (false when absent), and bytes put there (replacing everything).
bool ClipboardBytes(UINT format, std::string* bytes);
bool SetClipboardBytes(UINT format, const std::string& bytes, HWND owner = nullptr);

// The "HTML Format" (CF_HTML) data of a fragment (UTF-8 markup): the "Version:0.9" header with
// StartHTML, EndHTML, StartFragment and EndFragment (ten-digit byte offsets from the start of
// the data) and SourceURL (line breaks made blanks), then "<html><body>",
// "<!--StartFragment-->", the fragment, "<!--EndFragment-->" and "</body></html>".
std::string ClipboardHtmlOf(const std::string& fragmentUtf8, const std::string& sourceUrl);
// The fragment of CF_HTML data (between StartFragment and EndFragment, else between StartHTML
// and EndHTML); false when the header's offsets are missing or lie outside the data.
bool ClipboardHtmlFragment(const std::string& data, std::string* fragment);

}  // namespace vemo::platform::controls
