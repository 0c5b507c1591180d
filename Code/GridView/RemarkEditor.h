#pragma once
// CRemarkEditorDlg: the editor pane of the remarks page (template 158, a child): the title
// (271, at most 50 characters; Ctrl+A selects it all), the content (272, a rich edit in which
// Enter starts a new line, 9.5 points "微软雅黑") and the buttons "新建备注" (230) and "保存"
// (228). "保存" with an empty title and content shows "保存备注失败，标题和内容不能都为空！";
// otherwise it sends kRemarkSave (title, content: const std::wstring*) to the parent.
// "新建备注" sends kRemarkNew. Enter and Escape never close it. A read-only editor (the
// page's stored remarks could not be read) shows the note in 231 and takes no edits.

#include <string>

#include "Code/GridView/InPlaceEditors.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

constexpr UINT kRemarkSave = WM_USER + 84;  // 1108
constexpr UINT kRemarkNew = WM_USER + 85;   // 1109

class CRemarkEditorDlg : public CDialog {
public:
    enum { IDD = 158, IDC_LABEL = 229, IDC_TITLE = 271, IDC_CONTENT = 272, IDC_NOTE = 231, IDC_NEW = 230, IDC_SAVE = 228 };

    CRemarkEditorDlg() : CDialog(IDD) {}
    ~CRemarkEditorDlg() override;

    BOOL CreatePane(HWND parent);
    void Clear();
    std::wstring GetTitle() const;
    std::wstring GetContent() const;
    void SetTitle(const std::wstring& title);
    void SetContent(const std::wstring& content);
    void FocusTitle();
    // Read-only with a note, or editable again (an empty note).
    void SetReadOnly(const std::wstring& note);
    bool IsReadOnly() const { return m_bReadOnly; }

    void OnSave();
    void OnNew();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int w, int h);
    HWND Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }

    CInEdit m_title;
    bool m_bReadOnly = false;
};

}  // namespace GridView
