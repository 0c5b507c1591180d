#pragma once
// The option pages of the remembered web account's network settings: the proxy (40213) and
// the full-text downloads (40203). CloudGate and FetchHub read what they store from the
// settings store; what each control stands for is in NetworkPages.cpp.

#include <string>

#include "Code/SystemOptions/Options/SetPage.h"

// The proxy CloudGate and the download service reach the web through: type, host, port, the
// account at the proxy and whether downloads use it. Unlike the other pages Apply refreshes the
// stored values, so a second Apply writes only what changed since the first.
class CProxySettingDlg : public CSetPage<CProxySettingDlg> {
public:
    enum { IDD = 106 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CProxySettingDlg)
        COMMAND_HANDLER(1037, CBN_SELCHANGE, OnTypeChange)
        COMMAND_CODE_HANDLER(EN_CHANGE, OnTextChange)
        COMMAND_HANDLER(1038, BN_CLICKED, OnUse)
        CHAIN_MSG_MAP(CSetPage<CProxySettingDlg>)
    END_MSG_MAP()

private:
    LRESULT OnTypeChange(WORD, WORD, HWND, BOOL&);
    LRESULT OnTextChange(WORD, WORD id, HWND, BOOL& handled);
    LRESULT OnUse(WORD, WORD, HWND, BOOL&);
    std::wstring* StoredText(int id);

    std::wstring m_user;
    int m_type = 0;
    std::wstring m_address, m_port, m_name, m_password;
    int m_use = 0;
};

// The download account, format, resuming, paid literature, the folder downloads are saved in
// and what closing the download manager does. A changed account is logged in by CloudGate
// (the account check) before it is stored.
class CLiteratureDownloadDlg : public CSetPage<CLiteratureDownloadDlg> {
public:
    enum { IDD = 219 };
    void LoadValues();
    BOOL Apply() override;
    // State 1: the custom folder in 1007, which and "..." are enabled; state 0: 1007 empty
    // and both disabled.
    void UpdatePathControls();

    BEGIN_MSG_MAP(CLiteratureDownloadDlg)
        COMMAND_CODE_HANDLER(EN_CHANGE, OnTextChange)
        COMMAND_HANDLER(206, BN_CLICKED, OnChooseFolder)
        COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
        CHAIN_MSG_MAP(CSetPage<CLiteratureDownloadDlg>)
    END_MSG_MAP()

private:
    LRESULT OnTextChange(WORD, WORD id, HWND, BOOL& handled);
    LRESULT OnChooseFolder(WORD, WORD, HWND, BOOL&);
    LRESULT OnClicked(WORD, WORD id, HWND, BOOL& handled);

    std::wstring m_user;
    std::wstring m_name, m_password;
    int m_folderState = 0;
    std::wstring m_folder;
    int m_closeMode = 0;
};
