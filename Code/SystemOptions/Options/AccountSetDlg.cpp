// Account page. Controls: 1006 saved user name, 1005 its password (masked), 1021 "更换账号",
// 1023 "登录" (shown in place of the account line while no login is saved), 1032 storage use as
// text, 1033 as a bar, 1034 as a percentage.
#include "Code/SystemOptions/Options/AccountSetDlg.h"

#include <memory>

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Text/Format.h"

SAccountUsage AccountUsage(int64_t usedKb, int64_t totalKb) {
    SAccountUsage usage;
    if (totalKb <= 0) return usage;
    if (usedKb > totalKb) usedKb = totalKb;
    if (usedKb < 0) usedKb = 0;
    usage.known = true;
    usage.text = vemo::text::FormatW(L"您当前使用了 %s / %s", FormatSizeText(usedKb).c_str(), FormatSizeText(totalKb).c_str());
    usage.percent = static_cast<int>(usedKb * 100 / totalKb);
    return usage;
}

namespace {

void Log(const wchar_t* text) { CXLOG_MSG(L"CAccountSetDlg::OnInitDialog %s", text); }

}  // namespace

void CAccountSetDlg::LoadValues() {
    m_name = GetSyncroName();
    m_password = GetSyncroPassword();
    if (m_name.empty()) {
        for (int id : {1024, 1006, 1021, 1025}) ::ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
        ::ShowWindow(GetDlgItem(m_hWnd, 1023), SW_SHOW);
        return;
    }
    SetDlgItemTextW(m_hWnd, 1006, m_name.c_str());
    SetDlgItemTextW(m_hWnd, 1005, m_password.c_str());
    LoadUsage();
}

void CAccountSetDlg::LoadUsage() {
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::wstring loginTime;
    int used = 0;
    ISwitchboard::Initialize(-1);
    const int timeRc = ISwitchboard::Instance().GetUserLoginTime(user, loginTime);
    const int sizeRc = timeRc == 0 ? ISwitchboard::Instance().GetAdjunctFileSize(used, user) : 0;
    ISwitchboard::Uninitialize();
    if (timeRc != 0) return Log(L"ISwitchboard::Instance().GetUserLoginTime()\r\n");
    if (sizeRc != 0) return Log(L"ISwitchboard::Instance().GetAdjunctFileSize()\r\n");

    // If the web service gives no total we report 0, and the size notice is sent regardless.
    int32_t total = 0;
    INetCourier::ResultPtr result = std::make_shared<SWebApiResult>();
    INetCourier::Initialize();
    const int rc = INetCourier::Instance().GetTotalSize(total, user, 0, loginTime, result);
    INetCourier::Uninitialize();
    if (rc != 0) total = 0;
    auto notice = std::make_shared<SNotifyTotalSizeData>();
    notice->nUsedSize = used;
    notice->nTotalSize = total;
    IZyMoudle::Instance().Notify(ENotify_TotalSize, notice);
    if (rc != 0) return Log(L"INetCourier::Instance().GetTotalSize()\r\n");

    // Sizes are unsigned; without a total the texts from the resources show 0 %.
    const SAccountUsage usage = AccountUsage(static_cast<uint32_t>(used), static_cast<uint32_t>(total));
    if (usage.known) SetDlgItemTextW(m_hWnd, 1032, usage.text.c_str());
    SetDlgItemTextW(m_hWnd, 1034, vemo::text::FormatW(L"%d%%", usage.percent).c_str());
    HWND bar = GetDlgItem(m_hWnd, 1033);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(usage.percent), 0);
}

LRESULT CAccountSetDlg::OnTextChange(WORD, WORD id, HWND, BOOL& handled) {
    if (id != 1006 && id != 1005) {
        handled = FALSE;
        return 0;
    }
    if (Text(id) != (id == 1006 ? m_name : m_password)) MarkChanged();
    return 0;
}

LRESULT CAccountSetDlg::OnAccountButton(WORD, WORD, HWND, BOOL&) {
    if (m_owner) PostMessageW(m_owner, WM_CLOSE, 0, 0);
    Notify(SYSOPT_ACCOUNT);
    return 0;
}

BOOL CAccountSetDlg::Apply() {
    if (!m_dirty) return TRUE;
    const std::wstring name = Text(1006), password = Text(1005);
    if (name != m_name || password != m_password) {
        // Sign-in goes through CloudGate, which keeps the account's details; the values are
        // stored even when it fails.
        INetCourier::Initialize();
        auto info = std::make_shared<SUserInfo>();
        INetCourier::ResultPtr result = std::make_shared<SWebApiResult>();
        const int rc = INetCourier::Instance().GetOdataUserInfo(info, name, password, result, -1);
        if (rc != 0) CXLOG_MSG(L"the account check failed (0x%X)", static_cast<unsigned>(rc));
        INetCourier::Uninitialize();
    }
    SetSyncroName(name);
    SetSyncroPassword(password);
    m_name = name;
    m_password = password;
    m_dirty = 0;
    Notify(SYSOPT_ACCOUNT);
    return TRUE;
}
