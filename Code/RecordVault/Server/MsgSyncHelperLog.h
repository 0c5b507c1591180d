#pragma once
// Log lines of the web sync objects and of the transfer notifications: VEMO_LOG_FROM and
// VEMO_DETAIL under the source names "IWebSyncModel", "SyncTask", "SyncDownloadWork" and
// "MysqlLocalSrv".

#include <string>

#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Common/Log/DetailLog.h"

// A task GUID as 32 upper-case hexadecimal digits.
std::wstring SyncGuidText(const GUID& g);
