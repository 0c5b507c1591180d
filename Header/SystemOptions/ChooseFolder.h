#pragma once
// The option pages' folder chooser: the shell's folder browser, modal to the owner, titled
// "请选择保存路径", file-system folders only, in the new dialog style, opening at the start
// folder (selected and expanded). The chosen folder, or the empty text when cancelled.

#include <string>

#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Window/WindowTypes.h"

INSPECTOR_API std::wstring ChooseFolder(HWND owner, const std::wstring& startFolder);
