#pragma once
// Inside the window facility: trace files of tab-separated lines (not a public header).
//
// A field has its backslashes, tabs and line breaks escaped (\\, \t, \n, \r); a line is
// written with one write to a file opened for appending, so the lines of several processes
// stay whole. messagebox.log (under the root) and VEMO_UI_TRACE are written this way.

#include <string>
#include <vector>

#include "Platform/Window/Window.h"

namespace vemo::platform::window::detail {

std::string TraceField(const std::wstring& text);
// Appends the fields, tab separated, and a line break. False when the file cannot be written.
bool AppendTraceLine(const std::string& path, const std::vector<std::string>& fields);

// VEMO_UI_TRACE (nothing when it is not set): a top-level window "shown", "hidden" or
// "destroyed" (#HWND in hexadecimal, class, title, window rectangle L,T,R,B on the screen),
// its first frame "painted" where TraceFirstFrame asked for it (the same fields), and each
// message box (caption, text, type in hexadecimal, answer, rectangle).
void TraceTopLevel(const char* event, HWND hwnd, const std::wstring& cls, const std::wstring& title,
                   const RECT& rect);
struct Window;
void TraceWindow(const char* event, const Window& w);  // takes S().lock shared
void TraceMessageBox(const std::wstring& caption, const std::wstring& text, UINT type, int answer,
                     const RECT& rect);
std::string HwndText(HWND hwnd);  // "#1A2B"

}  // namespace vemo::platform::window::detail
