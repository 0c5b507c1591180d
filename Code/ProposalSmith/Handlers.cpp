// The word-processor command this build does not carry (the HTML conversion): it logs that
// and fails, so the caller learns that nothing was done.
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WorkerLog.h"

namespace {

bool NotBuilt(const wchar_t* function) {
    PS_ALWAYS(function, L"此命令在本版本中不可用");
    return false;
}

}  // namespace

bool CProposalSmithApp::SaveAsDoc(const std::wstring&, std::wstring&) { return NotBuilt(L"CProposalSmithApp::SaveAsDoc"); }
