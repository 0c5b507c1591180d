#pragma once
// The clipboard: formats by number, data as global memory blocks that the clipboard owns
// once set. In-process: every thread of the process sees the same contents; one thread at a
// time has it open (OpenClipboard fails while another thread holds it).

#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/Window.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Frees the blocks of every format; the clipboard must be open.
BOOL EmptyClipboard();
// The clipboard takes hMem (a GlobalAlloc block) and frees the one it had for the format;
// NULL when the clipboard is not open by this thread.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's block (still owned by it), NULL when absent or not open.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

namespace vemo::platform::controls {

// The CF_UNICODETEXT text of the clipboard (up to its NUL), empty when there is none; and
// text put there (replacing everything). For the layer's controls and tests.
std::wstring ClipboardText();
bool SetClipboardText(const std::wstring& text);

}  // namespace vemo::platform::controls
