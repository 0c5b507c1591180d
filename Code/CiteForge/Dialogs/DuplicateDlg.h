#pragma once
// CDuplicateDlg: the duplicate check (dialog 230) over one learning unit or all of the user's
// units.
//
// Contract:
// - "查重" builds the condition mask from the six check boxes and the folder option from
//   1017; with neither it shows "请设置查重条件再尝试" and does nothing else. Otherwise it
//   empties the list and the preview, disables the conditions, "查重" and "题录比较", and
//   runs the search (FindDuplicates over LoadVaultRecords) on one worker thread, which posts
//   WM_DUPLICATE_DONE to the dialog as its last action, also after a stop.
// - The results are listed one row per record (folder mode: one row per folder holding it,
//   its path in column 6), groups one after another; "总共检索到 %d 条相似题录" counts them. A
//   data server lost during the search ends it with what it found and a message box.
// - Selecting one row previews it; exactly two selected rows enable "题录比较", which opens
//   CCompareDlg on the first two. "删除" (context menu of the list) moves the selected
//   records to the recycle bin: in folder mode the row's folder only, else every folder of
//   the record's unit; failed requests show the middle layer's error and keep the row.
// - A changed record (OnUpdateLiteratureInfoNotice) rewrites columns 1 to 5 of its rows.
// - The busy animation (skin image 20024 in an IPictureEx window, 32 x 32 in the middle of the
//   client area) plays from the start and shows only while a search runs.
// - Closing sets the stop flag and joins the worker before the dialog ends, so nothing is
//   posted to a window that is gone.

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Header/CiteForge/IPictureEx.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/CommCtrl.h"
#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

constexpr UINT WM_DUPLICATE_DONE = WM_USER + 272;

struct SDuplicateRow {
    std::shared_ptr<SLiteratureInfo> record;
    std::wstring folderGuid;  // folder mode only
};

class CITEFORGE_DIALOG_API CDuplicateDlg : public IZyDataNotice {
public:
    enum { IDD = 230 };

    CDuplicateDlg(ISwitchboard& sb, std::wstring user);
    ~CDuplicateDlg();
    CDuplicateDlg(const CDuplicateDlg&) = delete;
    CDuplicateDlg& operator=(const CDuplicateDlg&) = delete;

    // Empty: all learning units.
    void SetUnit(const std::wstring& vunGuid) { m_vunGuid = vunGuid; }
    INT_PTR DoModal(HWND owner);

    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

    // The worker: the records of the unit (or of every unit), searched by the mask; the
    // results in m_results. `lostError` is the code that found the data server gone (0: none).
    static void FindDuplicates(CDuplicateDlg* self, HWND hwnd, std::wstring vunGuid, int32_t mask1, int32_t mask2,
                               bool folders);

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnSearch();
    void OnDone(bool folders);
    void OnItemChanged(const NMLISTVIEW& nm);
    void OnContextMenu(int x, int y);
    void OnCompare();
    void OnDelete();
    void OnClose(int id);
    void Preview(int item);
    void SetConditionsEnabled(bool enabled);
    std::vector<int> SelectedRows() const;
    void SetCountText();
    void JoinWorker();
    void CreateBusyAnimation();
    void ShowBusy(bool show);

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid;
    HWND m_hWnd = nullptr;
    HWND m_list = nullptr;
    bool m_folderMode = false;
    std::vector<std::shared_ptr<SLiteratureInfo>> m_results;
    int m_lostError = 0;
    std::map<int32_t, SDuplicateRow> m_rows;
    std::thread m_worker;
    std::shared_ptr<IPictureEx> m_busy;
    HWND m_busyWnd = nullptr;
    bool m_holding = false;  // the UI script waits for the search
};

}  // namespace citeforge
