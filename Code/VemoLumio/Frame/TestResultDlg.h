#pragma once
// The system environment check: which conditions on this computer would make a conversion of
// office documents to PDF fail, asked of the converter component (ConverterHelper.h).
//
// CEnvironmentCheck is the report's logic without windows. CheckApplication(kind) asks the
// component and adds the rows of one check: kinds 0 Word, 1 Excel, 2 PowerPoint (not
// installed; older than 2007; 2007 without the save-as-PDF add-in, whose remedy holds the
// add-in's download address and is marked as the download hint; for Excel and PowerPoint 2007
// with the add-in, and for both when newer than 2007, a stopped print spooler), 5 the
// NoteExpress Word add-in. It answers false when a call of the component failed; the rows
// found before stay. The dialog runs Word, Excel, PowerPoint and the add-in in that order and
// stops at the first failure.
//
// CTestResultDlg: dialog 209 ("环境检测报告"), modal over its owner and centred on it. On
// opening it inserts the columns "序号" (40, centred), "错误原因" (140) and "解决办法" (260)
// into the report list 1015 (double-buffered, full-row selection, a cell's text shown cut
// unfolded in a tip under the mouse), makes the component, runs
// the checks and adds a row per finding (the running number from 1, the reason, the remedy;
// the item data 1 for the download hint, else 0); then it shows text 1016 when there is a row,
// else text 1014. A component that cannot be made, lacks the interface or fails a call shows
// "转换文件组件创建失败，请修复后重试。" ("提示", error icon) over the dialog once and keeps
// the rows found. A click on the remedy of a row marked as the download hint opens the
// download page in the browser (OpenUrlInBrowser); OK, Cancel and the close box end it with
// IDOK.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Windows.h"

struct IConverterHelper;

// The download page of the save-as-PDF add-in of Office 2007.
inline constexpr wchar_t kPdfAddInDownloadUrl[] = L"https://www.microsoft.com/zh-cn/download/details.aspx?id=7";

struct SEnvironmentRow {
    std::wstring reason;
    std::wstring remedy;
    bool downloadHint = false;
    bool operator==(const SEnvironmentRow&) const = default;
};

class CEnvironmentCheck {
public:
    // kind, out state byte -> HRESULT of the component's call.
    using StateQuery = std::function<HRESULT(int kind, BYTE* state)>;
    explicit CEnvironmentCheck(StateQuery query) : m_query(std::move(query)) {}

    bool CheckApplication(int kind);
    // Word, Excel, PowerPoint and the add-in, stopping at the first failure; false after one.
    bool CheckAll();
    const std::vector<SEnvironmentRow>& Rows() const { return m_rows; }

    static constexpr int kCheckOrder[] = {0, 1, 2, 5};

private:
    bool Ask(int kind, BYTE& state);
    StateQuery m_query;
    std::vector<SEnvironmentRow> m_rows;
};

class CTestResultDlg {
public:
    enum { IDD = 209, kIdList = 1015, kIdProblemsText = 1016, kIdAllClearText = 1014 };
    static constexpr wchar_t kComponentFailed[] = L"转换文件组件创建失败，请修复后重试。";

    CTestResultDlg() = default;
    ~CTestResultDlg();
    CTestResultDlg(const CTestResultDlg&) = delete;
    CTestResultDlg& operator=(const CTestResultDlg&) = delete;

    INT_PTR DoModal(HWND owner);
    HWND GetHWND() const { return m_hWnd; }

    // Runs one check and adds its rows to the list.
    void CheckApplication(int kind);

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void OnInitDialog();
    void OnListClick(const NMHDR* hdr);
    void AddRows(size_t from);
    void Center();

    HWND m_hWnd = nullptr;
    HWND m_list = nullptr;
    IConverterHelper* m_helper = nullptr;
    CEnvironmentCheck m_check{nullptr};
    bool m_failed = false;
    int m_nRow = 0;
};
