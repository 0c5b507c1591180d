// The account balance window (AccountInfoDlg.h).
#include "Code/FetchHub/AccountInfoDlg.h"

#include "Common/Log/CxLog.h"

namespace fetchhub {

int ShowAccountInfo(HWND owner, const SAccountInfo& info) {
    (void)owner;
    CXLOG_MSG(L"paid document %s: the account window is closed", info.sTitle.c_str());
    return 2;
}

}  // namespace fetchhub
