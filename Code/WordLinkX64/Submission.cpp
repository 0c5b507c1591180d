// The submission commands: each opens its window of the submission service through HandIn
// ("show|NAME@111"; 111 tags every window the add-in opened, so that "closeAll|111" at the
// end closes them) and then reports its use. HandIn is not waited for, and a HandIn that
// cannot be started leaves the commands only reporting.

#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/ToolBridge.h"

namespace wordlink {

void CConnect::ShowSubmitWindow(const std::wstring& name) { StartHandIn(L"show|" + name + L"@111"); }

void CConnect::CloseSubmitWindow(const std::wstring& name) { StartHandIn(L"close|" + name + L"@111"); }

void CConnect::Contribute() {
    ShowSubmitWindow(L"投稿");
    ReportOperation(105);
}

void CConnect::Write() {
    ShowSubmitWindow(L"论文撰写");
    ReportOperation(108);
}

void CConnect::ContributionPlatform() {
    ShowSubmitWindow(L"Vemo投稿库");
    ReportOperation(109);
}

void CConnect::ManageMyLib() {
    ShowSubmitWindow(L"我的投稿库");
    ReportOperation(110);
}

}  // namespace wordlink
