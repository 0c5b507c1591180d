#pragma once
// The clipper's hand-over of one request: the Param text, the main program's window, the send
// to its notify port and the start of JotPad.
//
// Contract:
// - ParamText writes <Param><Title>…</Title><Type>0|1</Type><Url>…</Url></Param> with the XML
//   writer (no declaration, no attributes, character data escaped, empty values as empty
//   elements). Characters XML cannot carry are not written: NUL and the other C0 controls
//   but tab, line feed and carriage return are left out, a lone surrogate becomes U+FFFD.
// - CappedParamText is the same, at most kMaxParamChars characters: the title is cut (never
//   inside a surrogate pair), then, when the URL alone is too long, the URL.
// - FindMainWindow: the first top-level window (desktop children, Z order) that carries the
//   window property "Vemo Lumio"; null when there is none.
// - SendToMain: the text to loopback 9526 (plus the port offset) over a notify client made
//   for it alone; false when it could not be sent.
// - StartJotPad: "<folder of the module>\JotPad.exe" shell-opened with the text as its whole
//   parameter string (handed over raw, never through a shell), owner the active window; the
//   path is logged first ("JotPad路径:%s"). False when the module or the start failed.

#include <string>

#include "Platform/Windows.h"

namespace webclip {

constexpr size_t kMaxParamChars = 32000;

std::wstring ParamText(const std::wstring& title, int type, const std::wstring& url);
std::wstring CappedParamText(const std::wstring& title, int type, const std::wstring& url);
HWND FindMainWindow();
bool SendToMain(const std::wstring& param);
bool StartJotPad(const wchar_t* moduleName, const std::wstring& param);

}  // namespace webclip
