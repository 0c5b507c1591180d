#include "Code/ManuscriptPost/Dialogs/ImportQuestion.h"

#include "Platform/Window/WindowFunctions.h"

int AskImportReplace(HWND owner, const std::wstring& name, bool) {
    const std::wstring text = L"即将导入的《" + name + L"》与期刊库的期刊具有相同名称\r\n是否需要替换？";
    const int answer = MessageBoxW(owner, text.c_str(), L"提示", MB_YESNO | MB_ICONWARNING);
    if (answer == IDYES) return kImportReplace;
    if (answer == IDNO) return kImportKeep;
    return 0;
}
