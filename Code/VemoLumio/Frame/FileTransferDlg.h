#pragma once
// CFileTransferDlg: the file transfer window (dialog 217, "文件同步失败信息"), the user's
// attachment transfers that the data server recorded in `file_transfer`, one row each:
// "序号", "文件名", "同步状态" (the error type's text and the record's message), "时间",
// "文件大小" (of the file on disk now), "文件路径"; check boxes, grid lines, full-row select.
//
// Contract:
// - Opening reads the current user's records in the order the data server gives them; a
//   failed read leaves the list empty. A record whose file is missing shows 0.00KB.
// - "全选" is checked exactly when every row is; clicking it checks or unchecks all rows.
// - "重试勾选" retries every checked row (RetryTransfer names the request and the row's text);
//   "清空列表" deletes every record of the user ("删除失败!" when refused).
// - Upload and download notices (159, 161) and the data server's upload-failure notice
//   (10211) update the row of the path (compared without case): the time becomes now, the
//   error type follows the answer's code (UploadErrorOf, DownloadErrorOf). A failed
//   download always reads as a download failure.
// Everything runs on the user-interface thread; the notices reach it there.

#include <map>
#include <memory>
#include <string>

#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Windows.h"

namespace file_transfer {

inline constexpr int kOffLine = 0x20001F87;

// The error type of a finished transfer's answer code.
int UploadErrorOf(int code);    // 1000 -> 4, 1001 -> 1, 1002 -> 0, 1003 -> 10, 1004 -> 9, else 3
int DownloadErrorOf(int code);  // 1000 -> 8, 1002 -> 5, 1004 -> 9, else 7

// The size column: bytes / 1024 as "%.2fKB", from 1024 KB "%.2fMB", from 1048576 KB "%.2fGB".
std::wstring FormatTransferSize(int64_t bytes);
// The file's size on disk (0 when missing).
int64_t FileSizeOnDisk(const std::wstring& path);

// Retries one record through the data server's requests (the program's ISwitchboard unless
// given) and answers the row's new "同步状态" text:
// - uploads (types 0 to 4): the file must exist unless it is a saved web page (3); type 1
//   queues "adjunct_info"/"note" with the note's unit, 3 "webpage" with the first unit that
//   holds the literature, 0 "literature" with the unit whose folder holds the file; 2 and 4
//   have no retry. "正在同步...", "处于离线状态无法上传", "上传失败，请重试" or
//   "本地文件不存在无法上传...".
// - downloads (types 5 to 8): the download is queued again; "正在同步...",
//   "处于离线状态无法下载" or "下载失败，请重试".
std::wstring RetryTransfer(const SFileTransferInfo& record, const std::wstring& user, ISwitchboard& sb);

}  // namespace file_transfer

class CFileTransferDlg : public IWebServiceNotify, public IZyDataNotice {
public:
    enum : int {
        IDD = 217,
        kIdList = 1024,
        kIdAll = 32973,
        kIdRetry = 1027,
        kIdClear = 1028,
        kRefreshAll = WM_USER + 2001,
    };

    explicit CFileTransferDlg(ISwitchboard& sb = ISwitchboard::Instance());
    ~CFileTransferDlg();
    CFileTransferDlg(const CFileTransferDlg&) = delete;
    CFileTransferDlg& operator=(const CFileTransferDlg&) = delete;

    INT_PTR DoModal(HWND owner);
    // The same window without a modal run (the caller's loop serves it); null on failure.
    HWND Create(HWND owner);
    HWND Window() const { return m_hWnd; }
    HWND List() const { return m_list; }
    int RowCount() const;
    // Empties the list and shows these records, one row each in their order.
    void ShowRecords(const RecordList<SFileTransferInfo>& records);
    std::wstring CellText(int row, int column) const;

    // IWebServiceNotify
    void OnUploadFileNotify(const std::wstring& path, std::shared_ptr<SAdjunctInfo>& adjunct,
                            std::shared_ptr<SWebApiResult>& result) override;
    void OnDownloadFileNotify(const std::wstring& path, std::shared_ptr<SAdjunctInfo>& adjunct,
                              std::shared_ptr<SWebApiResult>& result) override;
    // IZyDataNotice
    void OnUploadFailedNotice(int code, const std::wstring& path) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void LoadList();
    void Layout();
    void OnRetry();
    void OnClear();
    void OnAll();
    void RefreshAll();
    int RowOfPath(const std::wstring& path) const;
    void Finished(const std::wstring& path, bool success, int errorType, const std::wstring& message, bool keepMessage);
    void SetCell(int row, int column, const std::wstring& text);
    bool Checked(int row) const;

    ISwitchboard& m_sb;
    HWND m_hWnd = nullptr;
    HWND m_list = nullptr;
    std::map<int, std::shared_ptr<SFileTransferInfo>> m_records;
};
