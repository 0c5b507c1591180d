#pragma once
// Log lines of the web sync objects (source name "IWebSyncModel") and of the transfer
// notifications.

#include <string>

#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Common/Log/DetailLog.h"

// A line under the given source name (detail lines: VEMO_DETAIL under the same names).
#define SOURCE_LOG(source, ...) VEMO_LOG_FROM(source, CXLOG_LEVEL_MESSAGE, __VA_ARGS__)

#define SYNC_LOG(...) SOURCE_LOG("IWebSyncModel", __VA_ARGS__)

// A task GUID as 32 upper-case hexadecimal digits.
std::wstring SyncGuidText(const GUID& g);
