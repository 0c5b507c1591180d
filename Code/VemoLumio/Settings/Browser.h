#pragma once
// Web pages the program opens for the user go to the desktop's default handler.

#include <functional>
#include <string>

#include "Platform/Base/WinTypes.h"

// Opens an http or https address (the scheme in any letter case) with the shell's default
// verb, the address also as the parameters, shown the default way. When the shell answers 2
// (file not found), 3 (path not found) or 5 (access denied), "iexplore.exe" is run with the
// verb "Open", the address as its parameters, shown normally. Other failures are ignored.
// Any other address (file:, a path, javascript:, ...) is refused with a log line and opened
// by nothing. Answers whether the address was handed to the shell.
bool OpenUrlInBrowser(const std::wstring& url);

// The same with the shell call given (verb, file, parameters, show command) -> its answer.
using ShellOpenFunction =
    std::function<INT_PTR(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters, int show)>;
bool OpenUrlInBrowser(const std::wstring& url, const ShellOpenFunction& shell);

// True for "http://" or "https://" followed by something, compared without case.
bool IsWebAddress(const std::wstring& url);
