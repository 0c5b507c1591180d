#pragma once
// The worker's log lines: level 0, source "ProposalSmith", the writer's function name. Step
// lines are VEMO_DETAIL's (written only while the site settings ask for the detail log); error
// lines VEMO_LOG_AS's (written in every case).

#include <string>

#include "Common/Log/DetailLog.h"

namespace proposalsmith {

// The text cut to its first 1024 characters (what a log line may show of command data).
std::wstring LogCut(const std::wstring& text);
// Waits until every line so far is on disk (before the process ends at once).
void FlushLog();

}  // namespace proposalsmith
