#pragma once
// CSystemOptionsDlg: the options host behind ISysOption (dialog 130): the tree of page names
// (1000) on the left, the current page inside the group box (1004) that carries its name, OK,
// Cancel and Apply (1003) below.
//
// - The full dialog lists, in this order, 40201, 40202 (not for the local accounts "vemolumio"
//   and "locallumio"), 40203, 40204, 40205, 40208, 40209 (named "数据库路径设置" for a local
//   account), 40210, 40211, 40212 and 40213; the download and proxy modes only 40203 and 40213.
//   A page is named by its skin string (its id when the skin has none); a page the factory
//   does not make is left out.
// - Apply applies every page in the ordinal order of their names and stops at the first that
//   refuses, which is then shown; the Apply button is disabled again only when all applied.
//   OK does the same and ends the dialog with 1 only when every page applied (it stays open
//   on a refusal); Cancel and the close box end it with 2 and apply nothing. A page that has
//   no window is skipped.
// - A page's change enables Apply. The notify callback is handed to each page (the host
//   itself never calls it).

#include <map>
#include <memory>
#include <string>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Platform/Controls/AxHost.h"

class CSystemOptionsDlg : public CAxDialogImpl<CSystemOptionsDlg>, public ISysOption {
public:
    enum { IDD = 130 };
    static HINSTANCE GetResourceInstance() { return inspector::ResourceModule(); }

    CSystemOptionsDlg();
    ~CSystemOptionsDlg() override;

    void SetNotifyCallback(SysOptionNotifyCallback callback) override;
    int ShowOptionDialog(const std::wstring& pageName) override;
    int ShowDownloadSetting() override;
    void GetDownloadAccount(std::wstring& userName, std::wstring& password) override;
    int ShowProxySetting() override;
    int GetUseIPAccount() override;
    int GetDownState() override;
    int GetAutoDownload() override;
    void GetKnowledgeSettings(std::vector<std::shared_ptr<SKnowledgeInfo>>& list) override;

    BEGIN_MSG_MAP(CSystemOptionsDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnOK)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        COMMAND_HANDLER(1003, BN_CLICKED, OnApply)
        NOTIFY_CODE_HANDLER(TVN_SELCHANGEDW, OnTreeSelChanged)
    END_MSG_MAP()

    // The display name of a page id: its skin text, or the id when the skin has none.
    std::wstring PageName(int pageId) const;
    // Shows the page of that name (nothing for a name of no page, or the page shown).
    void SelectPage(const std::wstring& name);
    // 1 when every page applied; 0 at the first refusal (that page shown, the rest not applied).
    int ApplyAll();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOK(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    LRESULT OnApply(WORD, WORD, HWND, BOOL&);
    LRESULT OnTreeSelChanged(int, NMHDR* header, BOOL&);
    void OnPageModified();
    void CreatePages();
    void AddPage(int pageId, const std::wstring& name);
    void LayoutPages();
    void End(int code);

    HWND m_tree = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    std::wstring m_startPage;
    int m_downloadMode = 0;
    int m_proxyMode = 0;
    RECT m_pageRect{};
    std::map<std::wstring, std::shared_ptr<ICommonSetPage>> m_pages;
    std::map<std::wstring, HTREEITEM> m_items;
    std::shared_ptr<ICommonSetPage> m_current;
    SysOptionNotifyCallback m_notify;
    HICON m_icon = nullptr;
    std::wstring m_user;
};
