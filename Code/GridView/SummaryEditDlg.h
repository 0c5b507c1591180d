#pragma once
// CSummaryEditDlg: the summary page of the detail panel (template 2022). The summary of one
// record shows read-only ("只读" ticked, grey F5F5F5); unticked, it can be edited (FBFBFB,
// "保存" shown), and ticking the box again, "保存", or showing another record writes it back.
//
// A save writes the summary alone (sSummary, presence bit 0x100 of the first mask, request
// 10036) to the record that was being edited, so other fields changed meanwhile by anyone
// (the full-text path among them) stay as they were written; a refused save shows the data
// server's error text. When a record cannot be read the editor is emptied and the page holds
// no record, so nothing is saved under that key. While editing, a change notice for the shown
// record that carries its summary replaces the text. User-interface thread only.

#include <memory>
#include <string>

#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

class CSummaryEditDlg : public CDialog, public IZyDataNotice {
public:
    enum { IDD = 2022, IDC_READONLY = 2006, IDC_TEXT = 2007, IDC_SAVE = 2008 };

    CSummaryEditDlg();
    ~CSummaryEditDlg() override;

    BOOL CreatePage(HWND parent);
    void SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey);
    // 0 when written (or nothing to write), else the data server's code.
    int SaveSummary(const std::wstring& unitKey, const std::wstring& literatureKey);
    void OnReadOnlyClicked();
    void OnSaveClicked();
    bool Editing() const { return m_bEditing != 0; }
    std::wstring Text() const;

    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetEditing(bool on);
    void Layout(int w, int h);

    std::shared_ptr<SLiteratureInfo> m_pLiterature;
    int m_bEditing = 0;
    std::wstring m_sVunGuid;
    std::wstring m_sLiterGuid;
    RECT m_rcFrame{};
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    bool m_attached = false;
    HBRUSH m_hReadOnlyBrush = nullptr;
    HBRUSH m_hEditBrush = nullptr;
};

}  // namespace GridView
