#pragma once
// What the two search views share: storing records found on the web into a learning unit and
// opening web addresses that came with them.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Platform/Windows.h"

namespace View {

// Adds the records to the folder of the unit for the current user (10042); afterwards they
// hold what was stored. A failure is told in the box "导入题录失败：<reason>\r\n请重新选择"
// owned by `owner`; false then.
bool AddSearchRecords(HWND owner, std::vector<std::shared_ptr<SLiteratureInfo>>& records, const std::wstring& vunGuid,
                      const std::wstring& folderGuid);
// Hands the stored records' literature GUIDs to the download service.
void QueueSearchDownloads(const std::vector<std::shared_ptr<SLiteratureInfo>>& records, const std::wstring& vunGuid);
// The box of an import's outcome (caption "导入题录", task-modal, information icon).
void ShowImportOutcome(HWND owner, const wchar_t* text);

// Opens an http, https or mailto address as the document to open (others are refused and
// logged; false then); `verb` as the shell takes it. With `browserFallback` the address goes
// to "iexplore.exe" when the shell answers 2, 3 or 5.
bool OpenWebAddress(const std::wstring& link, const wchar_t* verb, bool browserFallback);

}  // namespace View
