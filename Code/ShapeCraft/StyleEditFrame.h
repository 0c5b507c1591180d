#pragma once
// The modal editor window of one style (template 104): the page tree on the left (control
// 201), one page at a time on the place of control 202, and the buttons "保存为文件" (217),
// "应用" (238, hidden), "确定" (218) and "取消" (1, the OK command, the default button).
//
// The frame keeps every page for its run; a page's window is made, placed and filled the first
// time it is shown. Leaving a page saves it into the style first; a page that refuses its
// input keeps the user on it with the focus back where it was. The tree follows the reference
// system (WMU_BUILD_TREE from the general page). The frame writes nothing itself: "确定" and
// "保存为文件" call the save operation it was given (mode 1: the opened path; mode 0: a new
// file); a failed write on "确定" is shown and keeps the editor open.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Code/ShapeCraft/PropInterface.h"

namespace shapecraft {

// Writes the style: mode 0 as a new file chosen by the user, mode 1 to the path. False when
// nothing was written; `why` (when given) then says why, empty for a refusal or a cancel that
// the user needs no message for.
using SaveOperation = std::function<bool(literalstyle::Style& style, const std::wstring& path, int mode, std::wstring* why)>;

class CStytleEditFrame : public CDialog {
public:
    explicit CStytleEditFrame(CWnd* owner = nullptr) : CDialog(104, owner) {}

    void SetStyle(literalstyle::Style* style) { m_style = style; }
    void SetSaveOperation(SaveOperation save) { m_save = std::move(save); }
    void SetShowParam(long param) { m_showParam = param; }
    void SetPath(const std::wstring& path) { m_path = path; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void SelectPage(const std::wstring& label, int position);
    void BuildTree(int system);
    int GetTreeBranch(HTREEITEM item);

    DECLARE_MESSAGE_MAP()

private:
    LRESULT OnBuildTree(WPARAM system, LPARAM);
    LRESULT OnSetFocusTo(WPARAM window, LPARAM);
    void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    void OnConfirm();
    void OnSaveAs();
    void OnApply();
    bool CheckCurrentPage();
    HTREEITEM Insert(const std::wstring& label, HTREEITEM parent);

    literalstyle::Style* m_style = nullptr;
    SaveOperation m_save;
    long m_showParam = 0;
    std::wstring m_path;

    std::map<std::wstring, std::shared_ptr<IPropInterface>> m_pages;
    std::map<std::wstring, HTREEITEM> m_items;
    bool m_selecting = false;
    std::wstring m_label;
    int m_position = -1;
};

}  // namespace shapecraft
