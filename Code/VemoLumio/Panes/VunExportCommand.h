#pragma once
// The unit export command of the navigation tree ("导出学习单元"): the save dialog for the
// target, the export in the progress window, the outcome in a message box.
//
// Contract:
//  - AskVunExportPath shows the system's save dialog (title "导出学习单元", the one filter
//    "vun 文件(*.vun)" of "*.vun", default extension "vun", the read-only box hidden, the
//    overwrite question asked) owned by `owner` (the active window when null), with
//    "<unit name>.vun" as its name when the unit can be looked up and none otherwise. False
//    when cancelled.
//  - ExportVunFile (owner, unit) runs the whole command for the current user: a cancelled
//    dialog ends it (1) with nothing changed; otherwise the export runs in the progress window
//    (operation 14, over the main frame, else the owner) and its outcome is shown without an
//    owner, caption "提示", task-modal and on top: "学习单元导出完成。" (information) or the
//    failure with its reason (warning), so a failed export is never reported as done. 1 when
//    cancelled or exported, 0 when the export failed.

#include <string>

#include "Platform/Windows.h"

class ISwitchboard;

bool AskVunExportPath(HWND owner, ISwitchboard& sb, const std::wstring& vunGuid, const std::wstring& user,
                      std::wstring& chosen);

BOOL ExportVunFile(HWND owner, const std::wstring& vunGuid);
