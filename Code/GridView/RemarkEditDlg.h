#pragma once
// CRemarkEditDlg: the remarks page of the detail panel, the split page with the editor and
// the numbered list of one record's remarks. The remarks are one XML text in the record's
// reading state (SLiteratureRelate::sRemark, presence bit 0x10: <RemarkInfo LastID> of
// <RemarkData ID Title Type>content</RemarkData>); every change writes that text whole
// (request 10035, the remark field alone) and memory follows only a write that succeeded.
//
// Saving: no remark open and a title or content given adds one (ID LastID + 1); the open
// remark is rewritten only when its title or content changed. "新建备注" saves the open one
// and adds "<LastID + 1><the record's title>" (or "新建备注" when the title cannot be read).
// Deleting the remark holding LastID lowers LastID, so the next new one reuses the number.
// A rename to an empty title while the content is empty is refused with "重命名备注失败，标题
// 和内容不能都为空！". Remarks of Type 0 hold HTML and are shown as plain text.
//
// Stored text that does not parse is never written over: the page then shows no remarks,
// takes no edits and says so in the editor. No write is made whose new text would be empty
// or unchanged. The page does not follow other clients' changes; the next SetLiterature
// shows them. User-interface thread only.

#include <map>
#include <memory>
#include <string>

#include "Code/GridView/VerticalSplitDlg.h"
#include "Header/PaneWorks/UIFactory.h"

namespace GridView {

struct RemarkItem {
    std::wstring Title;
    std::wstring Content;
    int Type = 1;
};

// The note shown in place of the remarks when their stored text cannot be read.
extern const wchar_t kUnreadableRemarks[];

class CRemarkEditDlg : public CVerticalSplitDlg {
public:
    CRemarkEditDlg();
    ~CRemarkEditDlg() override;

    int SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey);

    void SelectRemark(int index);
    void SaveRemark(const std::wstring& title, const std::wstring& content);
    void ShowRemarkMenu(int index, POINT screen);
    void OnRemarkCommand(UINT id);
    BOOL RenameRemark(int index, const std::wstring& title);

    CRemarkEditorDlg& Editor() { return m_editor; }
    CMFCTransferList& List() { return m_list; }
    const std::wstring& RemarkXml() const { return m_strRemarkXml; }
    int LastId() const { return m_nLastID; }
    bool ReadOnly() const { return m_bUnreadable; }

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Writes the text as the record's remarks; true when the data server took it.
    bool WriteRemarks(const std::wstring& xml);
    std::wstring ShownContent(const RemarkItem& item) const;

    std::wstring m_sLiterGuid;
    std::map<int, RemarkItem> m_mapRemark;
    std::wstring m_strRemarkXml;
    int m_nCurRemark = -1;
    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::wstring m_strDefaultTitle = L"新建备注";
    int m_nLastID = 0;
    std::wstring m_sVunGuid;
    HWND m_hListTip = nullptr;
    bool m_bUnreadable = false;
};

}  // namespace GridView
