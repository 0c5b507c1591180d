#pragma once
// CVunProperty: IProperty over dialog 210. The fields are read before the dialog opens (from
// the data server for units and records, from the file itself), moved into the controls when
// it is made and back when "关闭" ends it; nothing is written anywhere.
//
// Controls: 211 name, 217 type (the unit id for a unit, "学习单元ID："), 218 size, 214 storage
// path, 215 folder path, 212/213/216 the creation, modification and third time (last reading
// time, or the file's access time), with the labels 202, 203, 207, 205, 206, 201 (name) and the rules 200 and 204.

#include <string>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Header/SystemOptions/IProperty.h"
#include "Platform/Controls/AxHost.h"

// A file time (UTC) as its local time by the time zone's rules for that date:
// "%d年%d月%d日, %d:%02d:%02d"; empty when it cannot be converted.
INSPECTOR_API std::wstring PropertyTimeText(const FILETIME& utc);

// A time as the data server stores it ("YYYY-MM-DD hh:mm:ss", local time) in the form of the
// file times, "%d年%d月%d日, %d:%02d:%02d"; any other text as it is.
INSPECTOR_API std::wstring PropertyStoredTimeText(const std::wstring& stored);

// The full path of a saved web page stored as `stored` (beginning with "webpage") under the
// user's data folder `folder`: the two joined when the result, normalised, stays below the
// folder; else empty (a ".." that leaves it).
INSPECTOR_API std::wstring CompletedWebPagePath(const std::wstring& folder, const std::wstring& stored);

class CVunProperty : public CAxDialogImpl<CVunProperty>, public IProperty {
public:
    enum { IDD = 210 };
    enum { KIND_VUN = 1, KIND_LITERATURE = 4, KIND_FILE = 33 };
    static HINSTANCE GetResourceInstance() { return inspector::ResourceModule(); }

    void ShowVunProperty(HWND owner, const std::wstring& vunGuid, int kind, const std::wstring& literGuid,
                         int folderPath) override;
    void ShowFileProperty(HWND owner, const std::wstring& path) override;

    BEGIN_MSG_MAP(CVunProperty)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnClose)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    void InitLabels();
    // The fields into the controls (true) or back.
    void DoDataExchange(bool toControls);
    // The three file times of `path` when the file exists.
    void ReadFileTimes(const std::wstring& path);
    // Leaves out the rows the kind hides (and a rule with no row on one side), moving the rows
    // below up, and gives each path the lines its text needs, moving the rows below down; the
    // dialog's height follows.
    void CloseUpRows();
    void Run(HWND owner);

    std::wstring m_name, m_type, m_size, m_created, m_modified, m_third, m_path;
    std::wstring m_createdLabel, m_modifiedLabel, m_thirdLabel, m_folderPath, m_pathLabel, m_folderLabel;
    int m_folderPathFlag = 0;
    int m_kind = KIND_VUN;
};
