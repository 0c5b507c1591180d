#pragma once
// What the two push panes' imports share: the target the location chooser gives and the end of
// an import.
//
// Contract:
// - ChooseImportTarget opens the chooser on the shown record's first folder (else on the
//   remembered folder) of the pane's unit. The chosen unit and folder are the import's only:
//   the pane's unit never changes; the remembered folder follows the choice within the pane's
//   unit. False (nothing changed but the remembered folder) when cancelled or no folder came.
// - FinishImport shows how the import went; with the chooser's download choice the new
//   records' GUIDs go to the download service in one task first.

#include <set>
#include <string>

#include "Platform/Windows.h"

namespace paperkit {

struct SImportTarget {
    std::wstring unit, folder;
    bool download = false;
};

bool ChooseImportTarget(const std::wstring& vunGuid, const std::wstring& literGuid, std::wstring& rememberedFolder,
                        HWND owner, const wchar_t* title, SImportTarget& target);

void FinishImport(HWND owner, const SImportTarget& target, const std::set<std::wstring>& imported);

}  // namespace paperkit
