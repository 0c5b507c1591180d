// The proxy and download pages.
//
// Proxy (SyncroSet\<user>\ProxySetting): 1037 "ProxyType" (items at fixed places, the place
// is the type: 0 "HTTP代理", 1 "SOCKS5代理", 2 "SOCKS4代理"; a stored number outside 0..2 shows
// item 0), 1046 "ProxyIP", 1043 "ProxyPort" (digits only: a stored port of other characters
// is not shown and stays stored until the control is changed), 1006 "ProxyUserName", 1005
// "ProxyPassword" (protected in the store), 1038 "ProxyUse". Picking another type than the
// stored one empties the four texts. Apply writes the type and the texts that differ from the
// stored ones, "ProxyUse" always, and reports SYSOPT_PROXY.
//
// Download (SyncroSet\<user>\DownloadSetting): 1006/1005 the download account, 1010
// "UseIPAccount", 1008 "DownState" (PDF), 1009 "AutoDownload", 1031 the global
// "AutoIgnoreDownload", 1002/1003 "DownPathState" 0/1 with 1007 "DownPath" and "..." (206),
// 1012/1011 "DownCloseSet" 0/1. Apply asks CloudGate to log a changed account in, stores every
// value and reports SYSOPT_DOWNLOAD; the account is compared with the one loaded.
#include "Code/SystemOptions/Options/NetworkPages.h"

#include <memory>

#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ChooseFolder.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"

namespace {

constexpr const wchar_t* kProxyTypes[] = {L"HTTP代理", L"SOCKS5代理", L"SOCKS4代理"};

void SetItemText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

int ProxyTypeOfText(const std::wstring& text) {
    for (int i = 0; i < 3; ++i)
        if (text == kProxyTypes[i]) return i;
    return 0;
}

bool AllDigits(const std::wstring& text) { return text.find_first_not_of(L"0123456789") == std::wstring::npos; }

}  // namespace

// ---- proxy ---------------------------------------------------------------------------------

void CProxySettingDlg::LoadValues() {
    HWND box = GetDlgItem(m_hWnd, 1037);
    for (int i = 0; i < 3; ++i) SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(kProxyTypes[i]));
    m_user = GetSyncroName();
    const int stored = GetProxyType(m_user);
    m_type = stored == 1 || stored == 2 ? stored : 0;
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(m_type), 0);
    m_address = GetProxyIP(m_user);
    SetItemText(m_hWnd, 1046, m_address);
    const std::wstring port = GetProxyPort(m_user);
    m_port = AllDigits(port) ? port : std::wstring();
    SetItemText(m_hWnd, 1043, m_port);
    m_name = GetProxyUserName(m_user);
    SetItemText(m_hWnd, 1006, m_name);
    m_password = GetProxyPassword(m_user);
    SetItemText(m_hWnd, 1005, m_password);
    m_use = GetProxyUse(m_user, 0);
    Check(1038, m_use != 0);
}

std::wstring* CProxySettingDlg::StoredText(int id) {
    switch (id) {
        case 1046: return &m_address;
        case 1043: return &m_port;
        case 1006: return &m_name;
        case 1005: return &m_password;
        default: return nullptr;
    }
}

LRESULT CProxySettingDlg::OnTypeChange(WORD, WORD, HWND, BOOL&) {
    HWND box = GetDlgItem(m_hWnd, 1037);
    const int picked = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (picked < 0 || picked > 2) return 0;
    if (picked != m_type) {
        MarkChanged();
        for (int id : {1046, 1043, 1006, 1005}) SetItemText(m_hWnd, id, L"");
    }
    return 0;
}

LRESULT CProxySettingDlg::OnTextChange(WORD, WORD id, HWND, BOOL& handled) {
    const std::wstring* stored = StoredText(id);
    if (!stored) {
        handled = FALSE;
        return 0;
    }
    // Filling the controls in LoadValues is no change of the user's.
    if (Text(id) != *stored) MarkChanged();
    return 0;
}

LRESULT CProxySettingDlg::OnUse(WORD, WORD, HWND, BOOL&) {
    MarkChanged();
    return 0;
}

BOOL CProxySettingDlg::Apply() {
    if (!m_dirty) return TRUE;
    wchar_t item[64] = {};
    HWND box = GetDlgItem(m_hWnd, 1037);
    const int sel = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (sel >= 0) SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
    const int type = ProxyTypeOfText(item);
    if (type != m_type || GetProxyType(m_user) != type) {
        // A stored number outside the three is written back as the type shown.
        m_type = type;
        SetProxyType(type, m_user);
    }
    struct SField {
        int id;
        std::wstring* stored;
        void (*setter)(const std::wstring&, const std::wstring&);
    };
    const SField fields[] = {{1046, &m_address, SetProxyIP},
                             {1043, &m_port, SetProxyPort},
                             {1006, &m_name, SetProxyUserName},
                             {1005, &m_password, SetProxyPassword}};
    for (const SField& f : fields) {
        const std::wstring text = Text(f.id);
        if (text == *f.stored) continue;
        *f.stored = text;
        f.setter(text, m_user);
    }
    m_use = Checked(1038) ? 1 : 0;
    SetProxyUse(m_use, m_user);
    m_dirty = 0;
    Notify(SYSOPT_PROXY);
    return TRUE;
}

// ---- download ------------------------------------------------------------------------------

void CLiteratureDownloadDlg::UpdatePathControls() {
    const bool custom = m_folderState == 1;
    Check(1002, !custom);
    Check(1003, custom);
    EnableWindow(GetDlgItem(m_hWnd, 1007), custom);
    EnableWindow(GetDlgItem(m_hWnd, 206), custom);
    // The custom folder is kept while the edit shows nothing.
    const std::wstring folder = m_folder;
    SetItemText(m_hWnd, 1007, custom ? folder : std::wstring());
    m_folder = folder;
}

void CLiteratureDownloadDlg::LoadValues() {
    m_user = GetSyncroName();
    m_name = GetDownUserName(m_user);
    m_password = GetDownPassword(m_user);
    SetItemText(m_hWnd, 1006, m_name);
    SetItemText(m_hWnd, 1005, m_password);
    Check(1008, GetDownState(m_user) == 1);
    Check(1010, GetUseIPAccount(m_user) != 0);
    Check(1009, GetAutoDownload(m_user) != 0);
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
    const std::wstring defaultFolder = vemo::text::FormatW(L"%s\\%s\\ContentFiles\\", documents, SkinText(40090).c_str());
    m_folderState = 0;
    m_folder = GetDownPath(m_folderState, defaultFolder, m_user);
    UpdatePathControls();
    m_closeMode = GetDownCloseSet(m_user) != 0 ? 1 : 0;
    Check(m_closeMode ? 1011 : 1012, true);
    Check(1031, GetAutoIgnoreDownload() != 0);
}

LRESULT CLiteratureDownloadDlg::OnTextChange(WORD, WORD id, HWND, BOOL& handled) {
    const std::wstring text = Text(id);
    switch (id) {
        case 1006:
            if (text != m_name) MarkChanged();
            break;
        case 1005:
            if (text != m_password) MarkChanged();
            break;
        case 1007:
            if (text != m_folder && m_folderState == 1) {
                m_folder = text;
                MarkChanged();
            }
            break;
        default: handled = FALSE; break;
    }
    return 0;
}

LRESULT CLiteratureDownloadDlg::OnChooseFolder(WORD, WORD, HWND, BOOL&) {
    // The last folder chosen here, for the whole process.
    static std::wstring lastChosen;
    std::wstring folder = ChooseFolder(GetActiveWindow(), lastChosen);
    if (folder.empty()) return 0;
    lastChosen = folder;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    folder += L'\\';
    SetItemText(m_hWnd, 1007, folder);
    return 0;
}

LRESULT CLiteratureDownloadDlg::OnClicked(WORD, WORD id, HWND, BOOL& handled) {
    switch (id) {
        case 1008:
        case 1009:
        case 1010:
        case 1031:
            if (!m_dirty) MarkChanged();
            break;
        case 1012: PickRadio(m_closeMode, 0); break;
        case 1011: PickRadio(m_closeMode, 1); break;
        case 1002:
            PickRadio(m_folderState, 0);
            UpdatePathControls();
            break;
        case 1003:
            PickRadio(m_folderState, 1);
            UpdatePathControls();
            break;
        default: handled = FALSE; break;
    }
    return 0;
}

BOOL CLiteratureDownloadDlg::Apply() {
    if (!m_dirty) return TRUE;
    const std::wstring name = Text(1006);
    const std::wstring password = Text(1005);
    if (name != m_name || password != m_password) {
        // CloudGate logs the account in and keeps its user information; its answer changes
        // nothing here.
        INetCourier::Initialize();
        std::shared_ptr<SUserInfo> info = std::make_shared<SUserInfo>();
        INetCourier::ResultPtr result = std::make_shared<SWebApiResult>();
        const int rc = INetCourier::Instance().GetOdataUserInfo(info, name, password, result, -1);
        if (rc != 0) CXLOG_MSG(L"the download account's check failed (0x%X)", static_cast<unsigned>(rc));
        INetCourier::Uninitialize();
    }
    SetDownUserName(name, m_user);
    SetDownPassword(password, m_user);
    SetDownPath(m_folderState, m_folder, m_user);
    SetDownState(Checked(1008) ? 1 : 0, m_user);
    SetUseIPAccount(Checked(1010) ? 1 : 0, m_user);
    SetAutoDownload(Checked(1009) ? 1 : 0, m_user);
    SetDownCloseSet(m_closeMode != 0 ? 1 : 0, m_user);
    SetAutoIgnoreDownload(Checked(1031) ? 1 : 0);
    m_dirty = 0;
    Notify(SYSOPT_DOWNLOAD);
    return TRUE;
}
