#pragma once
// The record-update compare dialog of the web-access program, kept hidden on the main thread
// for the life of the message loop.
//
// Readiness: its timer 1 (50 ms) creates the mutex "Global\WebServerStart" on the second tick
// after the command server has started and listens.
// Record update: it observes every finished literature task. An update task (command 3) with
// one candidate whose title matches the stored one is written at once when the user asked
// not to be reminded (ShowCompareDlg); otherwise the dialog shows the candidates beside the
// stored record and saves the one chosen (all fields, or only the empty ones). When no
// update task is pending any more it shows the counts of updated and failed records.
// Drawn from template 201: the candidate list 1007 (title, authors, time, source), the title
// line 1014, the stored record and the chosen candidate in two multi-line views of the list
// library made in place of 1009 and 1010 (values edited there go into the record they show),
// the mode radios 1011/1012, the reminder box 1013 and the buttons. Record values are shown
// as text only; only the stored record of the shown task is written.
// Destroying it detaches it and stops the command server's pools.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Header/GridView/IMultiLineListViewer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Window/WindowImpl.h"

class CWebServiceMgrSrv;
class LiteratureServer;

// A label of the record views: the field's key and the id that selects its record field.
struct SFieldLabel {
    std::wstring sKey;
    int nId = 0;
};

class CUpdateCitationDlg : public CDialogImpl<CUpdateCitationDlg>, public IServerNotify {
public:
    enum { IDD = 201 };
    static constexpr UINT_PTR kReadyTimer = 1;
    static constexpr UINT kReadyTimerMs = 50;
    static constexpr UINT WM_USER_UPDATEREPORT = WM_USER + 110;   // wParam succeeded, lParam failed
    static constexpr UINT WM_USER_SELECTCITATIN = WM_USER + 111;  // bring the dialog up
    enum {
        IDC_CANDIDATES = 1007,
        IDC_MY_RECORD = 1009,
        IDC_CANDIDATE_RECORD = 1010,
        IDC_UPDATE_ALL = 1011,
        IDC_UPDATE_EMPTY = 1012,
        IDC_NO_REMIND = 1013,
        IDC_TITLE_LINE = 1014,
    };

    // Attaches itself as an observer of the command server.
    explicit CUpdateCitationDlg(CWebServiceMgrSrv& server);
    ~CUpdateCitationDlg() override;
    CUpdateCitationDlg(const CUpdateCitationDlg&) = delete;
    CUpdateCitationDlg& operator=(const CUpdateCitationDlg&) = delete;

    BEGIN_MSG_MAP(CUpdateCitationDlg)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_USER_SELECTCITATIN, OnUserSelect)
        MESSAGE_HANDLER(WM_USER_UPDATEREPORT, OnUpdateReport)
        COMMAND_HANDLER(IDCANCEL, 0, OnBnClickedCancel)
        COMMAND_HANDLER(IDOK, 0, OnBnClickedOk)
        COMMAND_HANDLER(IDC_NO_REMIND, 0, OnBnClickedNoRemind)
        COMMAND_HANDLER(IDC_UPDATE_ALL, 0, OnBnClickedUpdateAll)
        COMMAND_HANDLER(IDC_UPDATE_EMPTY, 0, OnBnClickedUpdateEmpty)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    // A finished task, on the worker thread that finished it: 0 when it was written at once,
    // else 1.
    int OnSearchFinish(const std::shared_ptr<LiteratureSearchTask>& task) override;

    // Qualifying ticks seen so far (both readiness flags set).
    int ReadyTicks() const { return m_readyTicks; }
    // What the dialog shows (for its owner thread).
    const std::shared_ptr<LiteratureSearchTask>& CurrentTask() const { return m_spTask; }
    const std::shared_ptr<SLiteratureInfo>& StoredRecord() const { return m_spStoredRecord; }
    const std::wstring& TitleLine() const { return m_titleLine; }
    int Selection() const { return m_nSelection; }
    bool UpdatesAllFields() const { return m_bUpdateAllFields != 0; }
    bool NoRemindChecked() const { return m_bRemind == 0; }

    // Copies the candidate into the target: all of its non-empty fields, or only into the
    // target's empty fields. Nothing without either record.
    static void MergeCandidate(const std::shared_ptr<SLiteratureInfo>& candidate,
                               const std::shared_ptr<SLiteratureInfo>& target, bool allFields);
    // The labels of the record views (85, built once).
    static const std::map<std::wstring, SFieldLabel>& GetFieldLabelTable();
    // Stores an edited value in the field of its label and sets the field's presence bit
    // (the two fields of id 8); false for a label not in the table.
    static bool ApplyEditedField(SLiteratureInfo& record, const std::wstring& label, const std::wstring& text);
    // A value committed in the stored-record view (only while a task is shown) or in the
    // candidate view (to the selected candidate), with the label of its row.
    int OnMyRecordEdit(const std::wstring& label, const std::wstring& text);
    int OnCandidateEdit(const std::wstring& label, const std::wstring& text);

    // The two record views (null before the window exists).
    IMultiLineListViewer* MyRecordView() const { return m_spMyRecordView.get(); }
    IMultiLineListViewer* CandidateView() const { return m_spCandidateView.get(); }
    const std::vector<std::shared_ptr<SLiteratureInfo>>& Candidates() const { return m_candidates; }

    // The title line above the candidates (a title of more than 50 characters is cut).
    static std::wstring FormatTitleLine(const std::wstring& title);

private:
    LRESULT OnInitDialog(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnUserSelect(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnUpdateReport(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnBnClickedOk(WORD code, WORD id, HWND control, BOOL& bHandled);
    LRESULT OnBnClickedCancel(WORD code, WORD id, HWND control, BOOL& bHandled);
    LRESULT OnBnClickedNoRemind(WORD code, WORD id, HWND control, BOOL& bHandled);
    LRESULT OnBnClickedUpdateAll(WORD code, WORD id, HWND control, BOOL& bHandled);
    LRESULT OnBnClickedUpdateEmpty(WORD code, WORD id, HWND control, BOOL& bHandled);

    LiteratureServer* Server();
    void MakeViews();
    HWND MakeViewInPlaceOf(int id, const std::shared_ptr<IMultiLineListViewer>& view, int first, int second);
    void ShowInView(IMultiLineListViewer* view, const std::shared_ptr<SLiteratureInfo>& record);
    void ShowCandidate(int index);
    void FillControls();
    void EndViewEdits(int commit);
    std::shared_ptr<SLiteratureInfo> ReadStored(const std::shared_ptr<LiteratureSearchTask>& task);
    // Writes a candidate into the stored record of the task; false when nothing was written.
    bool SaveCandidate(const std::shared_ptr<LiteratureSearchTask>& task,
                       const std::shared_ptr<SLiteratureInfo>& candidate, std::shared_ptr<SLiteratureInfo> stored,
                       bool allFields);
    void ShowNextUpdateInfo();
    int RefreshUi();
    void ShowUpdateReport();
    void HideDialog();
    void WriteModeSettings(bool alsoRemind);

    CWebServiceMgrSrv& m_server;
    int m_readyTicks = 0;
    bool m_detached = false;

    std::shared_ptr<LiteratureSearchTask> m_spTask;
    std::shared_ptr<SLiteratureInfo> m_spStoredRecord;
    // The candidates shown, copied when the task is shown (the worker may refill the task's).
    std::vector<std::shared_ptr<SLiteratureInfo>> m_candidates;
    std::wstring m_titleLine;
    int m_nSelection = -1;  // the candidate list's selection mark
    int m_nClickedItem = -1;
    int m_bRemind = 1;
    int m_bUpdateAllFields = 0;
    int m_bUpdateModeChanged = 0;
    int m_bRemindChanged = 0;
    std::shared_ptr<IMultiLineListViewer> m_spMyRecordView;
    std::shared_ptr<IMultiLineListViewer> m_spCandidateView;
    HWND m_hMyRecordView = nullptr;
    HWND m_hCandidateView = nullptr;
};
