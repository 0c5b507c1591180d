// The word-processor command handlers of the worker. This build carries the chain up to the
// dispatch (protocol, start-up, pipe, connection, add-in lookup); the handlers that do the work
// in the word processor are not part of it: each logs that and fails, so the caller learns
// that nothing was done.
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WorkerLog.h"

namespace {

bool NotBuilt(const wchar_t* function) {
    PS_ALWAYS(function, L"此命令在本版本中不可用");
    return false;
}

}  // namespace

bool CProposalSmithApp::OpenDocument(const std::wstring&, std::wstring&) {
    return NotBuilt(L"CProposalSmithApp::OpenDocument");
}
bool CProposalSmithApp::SaveAsDoc(const std::wstring&, std::wstring&) { return NotBuilt(L"CProposalSmithApp::SaveAsDoc"); }
bool CProposalSmithApp::ShowWord(std::wstring&) { return NotBuilt(L"CProposalSmithApp::ShowWord"); }
bool CProposalSmithApp::NewBlankDocument(std::wstring&) { return NotBuilt(L"CProposalSmithApp::NewBlankDocument"); }
bool CProposalSmithApp::NewDocumentByTemplate(const std::wstring&, std::wstring&) {
    return NotBuilt(L"CProposalSmithApp::NewDocumentByTemplate");
}
bool CProposalSmithApp::SetReferenceStyle(const std::wstring&, std::wstring&) {
    return NotBuilt(L"CProposalSmithApp::SetReferenceStyle");
}
bool CProposalSmithApp::ProposalSmith(const docbridge::ReportData&, std::wstring&) {
    return NotBuilt(L"CProposalSmithApp::ProposalSmith");
}
bool CProposalSmithApp::InsertNotes(const std::wstring&) { return NotBuilt(L"CProposalSmithApp::InsertNotes"); }
bool CProposalSmithApp::InsertReferences(const std::wstring&, bool, bool) {
    return NotBuilt(L"CProposalSmithApp::InsertReferences");
}
