#pragma once
// CPreviewDlg: the record-fields page of the literature detail panel (dialog 202). It shows
// every field of one record of one learning unit on a multi-line list view in place of the
// placeholder 204, writes each committed edit to the data server at once (one field per
// request 10036; "刊名" and the other Media labels write sMedia and sSource together), and
// shows and switches the record's lock in box 207 (request 10035, SLiteratureRelate bit 7).
//
// A commit writes only a changed value, and only when the title stays non-blank ("标题不能为空"
// otherwise); a written change clears the lock, a link change then deletes the record's push
// rows (10129). A failed write shows the data server's error text, reloads the row from the
// data server and leaves the lock as it was. It follows notices 10162 (record: the rows are
// refilled, rebuilt for another type) and 10165 (reading state: the lock box) for its own
// record only. Enter and Escape never close it. User-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "Code/GridView/MultiLineListView.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

class CPreviewDlg : public CDialog, public IZyDataNotice {
public:
    enum { IDD = 202, IDC_PLACEHOLDER = 204, IDC_LOCK = 207 };

    CPreviewDlg();
    ~CPreviewDlg() override;

    // The page as a child of `parent` (from template 202).
    BOOL CreatePage(HWND parent);
    // Shows that record; a non-zero endEdit first commits an open edit for the record shown so
    // far. The result is ignored by callers (0 when shown, else the data server's code).
    int SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey, int endEdit);

    // The view's callback: a committed value is written.
    int OnListNotify(unsigned int row, EMulLineListCtrlNotify code, std::wstring text);
    void CommitFieldEdit(const std::wstring& text, unsigned int row);
    void SetLocked(int locked);
    void OnLockClicked();

    CMultiLineListView& View() { return m_view; }
    bool LockChecked() const;
    // Every callback of the view, after the page handled it (for test hosts).
    void SetEventObserver(std::function<void(unsigned, EMulLineListCtrlNotify, const std::wstring&)> observer) {
        m_observer = std::move(observer);
    }

    void OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> relate) override;
    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int cx, int cy);
    void ReloadRow(unsigned int row);

    int m_nInitialLock = 0;
    int m_nListTop = 0;
    std::wstring m_sVunGuid;
    std::wstring m_sLiterGuid;
    CMultiLineListView m_view;
    bool m_attached = false;
    std::function<void(unsigned, EMulLineListCtrlNotify, const std::wstring&)> m_observer;
};

}  // namespace GridView
