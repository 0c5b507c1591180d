#pragma once
// The question an import asks for a journal whose name the personal list has already: the
// answers are the task dialog's button ids.

#include <string>

#include "Platform/Window/WindowTypes.h"

enum : int { kImportReplace = 100, kImportReplaceAll = 101, kImportKeep = 102, kImportKeepAll = 103 };

// "替换", "保留" and, with offerAll, "全部替换" and "全部保留"; 0 when no answer was given.
int AskImportReplace(HWND owner, const std::wstring& name, bool offerAll);
