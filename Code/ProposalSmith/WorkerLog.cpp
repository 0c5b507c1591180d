/*
 * Cuts text to a length fit for logging and forwards flushes to CxLog.
 */
#include "Code/ProposalSmith/WorkerLog.h"

#include "Common/Log/CxLog.h"

namespace proposalsmith {

std::wstring LogCut(const std::wstring& text) { return text.size() > 1024 ? text.substr(0, 1024) : text; }

void FlushLog() { CxLog::Instance().Flush(); }

}  // namespace proposalsmith
