// The word-processor commands this build does not carry (the report and the HTML conversion):
// each logs that and fails, so the caller learns that nothing was done.
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WorkerLog.h"

namespace {

bool NotBuilt(const wchar_t* function) {
    PS_ALWAYS(function, L"此命令在本版本中不可用");
    return false;
}

}  // namespace

bool CProposalSmithApp::SaveAsDoc(const std::wstring&, std::wstring&) { return NotBuilt(L"CProposalSmithApp::SaveAsDoc"); }
bool CProposalSmithApp::ProposalSmith(const docbridge::ReportData&, std::wstring&) {
    return NotBuilt(L"CProposalSmithApp::ProposalSmith");
}
