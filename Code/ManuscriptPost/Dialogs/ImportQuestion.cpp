/*
 * Builds the yes-or-keep question of an import as a task dialog and hands back the id of the
 * pressed button.
 */
#include "Code/ManuscriptPost/Dialogs/ImportQuestion.h"

#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"

int AskImportReplace(HWND owner, const std::wstring& name, bool offerAll) {
    const std::wstring text = L"即将导入的《" + name + L"》与期刊库的期刊具有相同名称\r\n是否需要替换？";
    const TASKDIALOG_BUTTON buttons[] = {
        {kImportReplace, L"替换"}, {kImportKeep, L"保留"}, {kImportReplaceAll, L"全部替换"}, {kImportKeepAll, L"全部保留"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.pszWindowTitle = L"提示";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = text.c_str();
    config.pButtons = buttons;
    // Without offerAll only the first two array entries are shown, so the two single answers must
    // stay in front.
    config.cButtons = offerAll ? 4 : 2;
    int button = 0;
    // Zero cannot collide with an answer, since the button ids start at 100.
    if (FAILED(ShowTaskDialog(&config, &button, nullptr, nullptr))) return 0;
    return button;
}
