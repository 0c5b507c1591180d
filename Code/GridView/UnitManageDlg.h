#pragma once
// ErrorInfoDlg: the panel shown instead of the detail pages while no record is selected
// (template 2019): the skin's icon 20041 and one line of text, "没有选中文献" as its owner
// sets it.
//
// UnitManageDlg: the modal chooser of one folder of one learning unit (template 2020, caption
// "Dialog"): the tree 3002 holds the unit as its root and the unit's folders that are not in
// the recycle bin below it, depth first, oldest first, each with the folder icon 20008; the
// folder to preselect is selected at any depth. "确认" takes the selected folder (its key and
// its unit's) and ends with IDOK; without a folder selected it shows "请选择一个有效的文献夹"
// and stays open. "取消" ends with IDCANCEL. User-interface thread only.

#include <list>
#include <string>

#include "Platform/Controls/Afx.h"

namespace GridView {

class ErrorInfoDlg : public CDialog {
public:
    enum { IDD = 2019 };
    ErrorInfoDlg() : CDialog(IDD) {}
    ~ErrorInfoDlg() override;
    BOOL CreatePanel(HWND parent);
    void SetText(const std::wstring& text);
    HWND IconStatic() const { return m_hIcon; }
    HWND TextStatic() const { return m_hText; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_hIcon = nullptr;
    HWND m_hText = nullptr;
};

struct FolderItemData {
    std::wstring folderKey;
    std::wstring unitKey;
};

class UnitManageDlg : public CDialog {
public:
    enum { IDD = 2020, IDC_TREE = 3002 };
    UnitManageDlg(const std::wstring& unitKey, const std::wstring& folderKey, CWnd* owner);
    ~UnitManageDlg() override;

    INT_PTR DoModal() override;
    const std::wstring& ResultFolder() const { return m_sResultFolder; }
    const std::wstring& ResultUnit() const { return m_sResultVun; }
    HWND Tree() const { return m_hTree; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void FillTree();
    void AddFolders(HTREEITEM parent, const std::wstring& parentKey, int depth);

    std::wstring m_sVunGuid;
    std::wstring m_sFolderGuid;
    HWND m_hTree = nullptr;
    HIMAGELIST m_hImages = nullptr;
    std::list<FolderItemData> m_items;
    HWND m_hLabel = nullptr;
    std::wstring m_sResultFolder;
    std::wstring m_sResultVun;
};

}  // namespace GridView
