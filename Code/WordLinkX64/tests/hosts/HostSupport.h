#pragma once
// What the commands of host-wordlink-dialog share: output fields, the top-level window and the
// message loop around a scripted run.

#include <json/json.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Platform/Windows.h"

namespace wordlink_dialog {

// One field of an output line: tabs, line breaks and backslashes written as \t, \r, \n, \\.
std::string Field(const std::wstring& text);
std::wstring Wide(const std::string& text);
bool ToInt(const std::string& text, int& value);
FILE* Out();

// Reads a JSON file; false (the reason on stderr, "no WHAT (...)" when it does not parse) when it
// cannot be read or parsed.
bool ReadJson(const std::string& path, Json::Value& root, const char* what = "JSON");
// Reads a JSON file that must hold a list; false (the reason on stderr) when it cannot be read
// or holds something else.
bool ReadJsonList(const std::string& path, Json::Value& root);

// The top-level window "host-wordlink-dialog" (a pop-up at 100, 100 whose client area is
// width x height); `handler` sees its messages first (true: handled, with *result).
using MessageHandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;
HWND CreateTopWindow(int width, int height, MessageHandler handler);

// Shows the window and, with a VEMO_UI_SCRIPT, serves it until the script has ended; then
// paints what is pending. Returns whether the window is still there.
bool ShowAndRun(HWND top);

// The window's client surface as PNG; false when it cannot be written.
bool Snap(HWND top, const std::string& path);

}  // namespace wordlink_dialog
