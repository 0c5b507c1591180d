#include "Code/CloudGate/UpdateCitationDlg.h"

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/RecordCopiers.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/LiteratureFilter.h"
#include "Code/CloudGate/Services/LiteratureServer.h"
#include "Code/CloudGate/WebServiceProcess.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/AtlCtrls.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/Text/Format.h"
#include "Common/Log/DetailLog.h"

namespace {

// Holds LiteratureServer's recursive lock for a scope.
void CheckItem(HWND dialog, int id, bool checked) {
    ::SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

class CServerLock {
public:
    explicit CServerLock(LiteratureServer* server) : m_server(server) {
        if (m_server) m_server->Lock();
    }
    ~CServerLock() {
        if (m_server) m_server->Unlock();
    }
    CServerLock(const CServerLock&) = delete;
    CServerLock& operator=(const CServerLock&) = delete;

private:
    LiteratureServer* m_server;
};

}  // namespace

CUpdateCitationDlg::CUpdateCitationDlg(CWebServiceMgrSrv& server) : m_server(server) {
    m_server.AttachNotify(this);
}

CUpdateCitationDlg::~CUpdateCitationDlg() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (!m_detached) m_server.DetachNotify(this);
}

LiteratureServer* CUpdateCitationDlg::Server() {
    return dynamic_cast<LiteratureServer*>(m_server.GetLiteratureServer());
}

std::wstring CUpdateCitationDlg::FormatTitleLine(const std::wstring& title) {
    std::wstring shown = title.size() > 50 ? title.substr(0, 50) + L"..." : title;
    return vemo::text::FormatW(L"题名：%s \n与该题名相近的检索结果如下，请选择一篇进行更新。", shown.c_str());
}

void CUpdateCitationDlg::MergeCandidate(const std::shared_ptr<SLiteratureInfo>& candidate,
                                        const std::shared_ptr<SLiteratureInfo>& target, bool allFields) {
    if (!candidate || !target) return;
    if (!allFields) {
        UpdateEmptyLiteratureFields(candidate, target);
        return;
    }
    // Every field the candidate has replaces the stored one; an empty candidate field never
    // wipes a stored value.
    auto merged = std::make_shared<SLiteratureInfo>(*candidate);
    auto stored = std::make_shared<SLiteratureInfo>(*target);
    UpdateEmptyLiteratureFields(stored, merged);
    UpdateAllLiteratureFields(merged, target, false);
}

std::shared_ptr<SLiteratureInfo> CUpdateCitationDlg::ReadStored(const std::shared_ptr<LiteratureSearchTask>& task) {
    LiteratureServer* server = Server();
    std::shared_ptr<SLiteratureInfo> record;
    if (!server || !task) return record;
    int rc = server->Store().GetLiteratureInfo(record, task->sVunGuid, task->sUser, task->sLiterGuid);
    if (rc != 0)
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取题录信息sLiterGuid:%s失败，返回值为：%d",
                    task->sLiterGuid.c_str(), rc);
    return record;
}

bool CUpdateCitationDlg::SaveCandidate(const std::shared_ptr<LiteratureSearchTask>& task,
                                       const std::shared_ptr<SLiteratureInfo>& candidate,
                                       std::shared_ptr<SLiteratureInfo> stored, bool allFields) {
    LiteratureServer* server = Server();
    if (!server) return false;
    if (!stored) {
        // Nothing to merge into: the task ends as a failed update.
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"题录sLiterGuid:%s读取失败，不更新", task->sLiterGuid.c_str());
        server->DropFailedTask(task);
        return false;
    }
    MergeCandidate(candidate, stored, allFields);
    return server->SaveLiterature(task, stored) != 0;
}

int CUpdateCitationDlg::OnSearchFinish(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"检索任务为空");
        return 1;
    }
    LiteratureServer* server = Server();
    if (!server) return 1;
    if (task->mapUpdateClients.empty()) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"更新的客户端为空，删除该任务");
        server->DeleteTask(task);
        return 1;
    }
    std::shared_ptr<SLiteratureInfo> candidate;
    size_t count = 0;
    {
        CServerLock lock(server);
        count = task->vecResults.size();
        if (count == 1) candidate = task->vecResults[0];
    }
    if (count == 0) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"任务sLiterGuid: %s对应的检索结果为0, 删除该任务",
                    task->sLiterGuid.c_str());
        server->DeleteTask(task);
        ShowUpdateReport();
        return 1;
    }
    if (ReadShowCompareDlgSetting(0) == 0 || count > 1) {
        ::PostMessageW(m_hWnd, WM_USER_SELECTCITATIN, 0, 0);
        return 1;
    }
    std::shared_ptr<SLiteratureInfo> stored = ReadStored(task);
    // Only a candidate of the stored record's own title is written unasked.
    if (stored && !TitlesMatch(stored->sTitle, candidate->sTitle)) {
        VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"唯一的检索结果标题不同，显示对比窗口");
        ::PostMessageW(m_hWnd, WM_USER_SELECTCITATIN, 0, 0);
        return 1;
    }
    SaveCandidate(task, candidate, stored, ReadUpdateAllFieldsSetting(0) == 1);
    ShowUpdateReport();
    return 0;
}

HWND CUpdateCitationDlg::MakeViewInPlaceOf(int id, const std::shared_ptr<IMultiLineListViewer>& view, int first,
                                           int second) {
    HWND placeholder = ::GetDlgItem(m_hWnd, id);
    if (!placeholder || !view) return nullptr;
    RECT rect{};
    ::GetWindowRect(placeholder, &rect);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect) + 1);
    RECT client{};
    ::GetClientRect(placeholder, &client);
    ::DestroyWindow(placeholder);
    HWND made = view->Create(m_hWnd, &rect, id);
    if (!made) return nullptr;
    view->InsertColumn(0, L"字段", 0, first >= 0 ? first : client.right / 3);
    view->InsertColumn(1, L"内容", 0, second >= 0 ? second : client.right * 2 / 3);
    view->AddLinkToolTip();
    view->SetEditable(1);
    return made;
}

void CUpdateCitationDlg::MakeViews() {
    if (!m_spMyRecordView) m_spMyRecordView = IMultiLineListViewer::NewObj();
    if (!m_spCandidateView) m_spCandidateView = IMultiLineListViewer::NewObj();
    m_hMyRecordView = MakeViewInPlaceOf(IDC_MY_RECORD, m_spMyRecordView, 100, 218);
    m_hCandidateView = MakeViewInPlaceOf(IDC_CANDIDATE_RECORD, m_spCandidateView, -1, -1);
    // The views report committed values with their row; the row's label names the field.
    if (m_hMyRecordView)
        m_spMyRecordView->SetNotifyCallback([this](unsigned row, EMulLineListCtrlNotify kind, std::wstring text) {
            if (kind == MLN_VALUECHANGED)
                OnMyRecordEdit(m_spMyRecordView->GetCellText(static_cast<int>(row), 0), text);
            return 1;
        });
    if (m_hCandidateView)
        m_spCandidateView->SetNotifyCallback([this](unsigned row, EMulLineListCtrlNotify kind, std::wstring text) {
            if (kind == MLN_VALUECHANGED)
                OnCandidateEdit(m_spCandidateView->GetCellText(static_cast<int>(row), 0), text);
            return 1;
        });
}

void CUpdateCitationDlg::ShowInView(IMultiLineListViewer* view, const std::shared_ptr<SLiteratureInfo>& record) {
    if (!view || !record) return;
    // The view writes its type into what it shows: it gets a copy, and edits come back by label.
    auto shown = std::make_shared<SLiteratureInfo>(*record);
    const int type = static_cast<int>(std::wcstol(record->sStyle.c_str(), nullptr, 10));
    view->ShowRecord(nullptr, &shown, type);
}

void CUpdateCitationDlg::ShowCandidate(int index) {
    if (index < 0 || index >= static_cast<int>(m_candidates.size())) return;
    if (m_spCandidateView) m_spCandidateView->EndEdit(1, 1);
    ShowInView(m_spCandidateView.get(), m_candidates[static_cast<size_t>(index)]);
}

void CUpdateCitationDlg::EndViewEdits(int commit) {
    if (m_spMyRecordView) m_spMyRecordView->EndEdit(commit, commit);
    if (m_spCandidateView) m_spCandidateView->EndEdit(commit, commit);
}

void CUpdateCitationDlg::FillControls() {
    if (!m_hWnd) return;
    ::SetDlgItemTextW(m_hWnd, IDC_TITLE_LINE, m_titleLine.c_str());
    WTL::CListViewCtrl list(::GetDlgItem(m_hWnd, IDC_CANDIDATES));
    list.DeleteAllItems();
    int row = 0;
    for (const auto& c : m_candidates) {
        if (!c) continue;
        const int at = list.InsertItem(row++, c->sTitle.c_str());
        list.SetItemText(at, 1, c->sAuthors.c_str());
        list.SetItemText(at, 2, c->sPubTime.c_str());
        list.SetItemText(at, 3, c->sSource.c_str());
    }
    if (!m_candidates.empty()) {
        list.SelectItem(0);
        list.SendMessage(LVM_SETSELECTIONMARK, 0, 0);
    }
    ShowInView(m_spMyRecordView.get(), m_spStoredRecord);
    ShowCandidate(0);
    CheckItem(m_hWnd, IDC_UPDATE_ALL, m_bUpdateAllFields != 0);
    CheckItem(m_hWnd, IDC_UPDATE_EMPTY, m_bUpdateAllFields == 0);
    CheckItem(m_hWnd, IDC_NO_REMIND, m_bRemind == 0);
}

LRESULT CUpdateCitationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_bUpdateAllFields = ReadUpdateAllFieldsSetting(0) == 1 ? 1 : 0;
    m_bRemind = ReadShowCompareDlgSetting(0) == 0 ? 1 : 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int w = client.right - client.left;
    if (HWND candidates = ::GetDlgItem(m_hWnd, IDC_CANDIDATES)) {
        WTL::CListViewCtrl list(candidates);
        list.SetExtendedListViewStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                                      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        list.InsertColumn(0, L"标题", LVCFMT_LEFT, w / 3);
        list.InsertColumn(1, L"作者", LVCFMT_LEFT, w / 3);
        list.InsertColumn(2, L"发表时间", LVCFMT_LEFT, w / 6);
        list.InsertColumn(3, L"来源", LVCFMT_LEFT, w / 6);
    }
    MakeViews();
    CheckItem(m_hWnd, IDC_UPDATE_ALL, m_bUpdateAllFields != 0);
    CheckItem(m_hWnd, IDC_UPDATE_EMPTY, m_bUpdateAllFields == 0);
    // In the middle of the full-screen area.
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    ::SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - fw) / 2, (GetSystemMetrics(SM_CYFULLSCREEN) - fh) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_HIDE);
    SetTimer(kReadyTimer, kReadyTimerMs);
    return TRUE;
}

LRESULT CUpdateCitationDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != kReadyTimer) {
        bHandled = FALSE;
        return 0;
    }
    if (!CWebServiceMgrSrv::IsStarted() || !CWebServiceMgrSrv::IsListening()) return 0;
    if (++m_readyTicks < 2) return 0;
    cloudgate::CreateGlobalMutex(L"WebServerStart", true);
    VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"创建全局互斥量 WEB_SERVER_START");
    KillTimer(kReadyTimer);
    return 0;
}

LRESULT CUpdateCitationDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_server.DetachNotify(this);
    m_detached = true;
    m_server.Stop();
    bHandled = FALSE;
    return 0;
}

LRESULT CUpdateCitationDlg::OnUserSelect(UINT, WPARAM, LPARAM, BOOL&) {
    // A visible dialog, or a hidden one with a current task, already shows what is next.
    if (!IsWindowVisible() && !m_spTask) ShowNextUpdateInfo();
    return 0;
}

void CUpdateCitationDlg::HideDialog() { ShowWindow(SW_HIDE); }

void CUpdateCitationDlg::ShowNextUpdateInfo() {
    LiteratureServer* server = Server();
    if (!server) return;
    CServerLock lock(server);
    for (;;) {
        std::shared_ptr<LiteratureSearchTask> next = server->GetNextUpdateDBTask();
        if (next == m_spTask) {
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"获取到任务为空");
            m_spTask.reset();
            HideDialog();
            if (!next) ShowUpdateReport();
            return;
        }
        m_spTask = next;
        if (!next) {
            HideDialog();
            ShowUpdateReport();
            return;
        }
        m_spStoredRecord = ReadStored(next);
        const bool single = next->vecResults.size() == 1;
        if (ReadShowCompareDlgSetting(0) == 0 || !single ||
            (m_spStoredRecord && !TitlesMatch(m_spStoredRecord->sTitle, next->vecResults[0]->sTitle))) {
            RefreshUi();
            ShowWindow(SW_SHOW);
            // The first candidate is chosen: the list has the focus, so that it shows so.
            if (!m_candidates.empty()) ::SetFocus(::GetDlgItem(m_hWnd, IDC_CANDIDATES));
            return;
        }
        SaveCandidate(next, next->vecResults[0], m_spStoredRecord, ReadUpdateAllFieldsSetting(0) == 1);
    }
}

int CUpdateCitationDlg::RefreshUi() {
    int all = ReadUpdateAllFieldsSetting(0);
    if (all == 1 && !m_bUpdateAllFields) m_bUpdateAllFields = 1;
    if (all == 0 && m_bUpdateAllFields) m_bUpdateAllFields = 0;
    int show = ReadShowCompareDlgSetting(0);
    if (show == 0 && m_bRemind == 0) m_bRemind = 1;
    if (show == 1 && m_bRemind == 1) m_bRemind = 0;

    LiteratureServer* server = Server();
    CServerLock lock(server);
    if (!m_spTask) return 1;
    if (!m_spStoredRecord) m_spStoredRecord = ReadStored(m_spTask);
    if (!m_spStoredRecord) return 0;
    m_titleLine = FormatTitleLine(m_spStoredRecord->sTitle);
    m_candidates = m_spTask->vecResults;
    m_nSelection = m_candidates.empty() ? -1 : 0;
    FillControls();
    return 1;
}

LRESULT CUpdateCitationDlg::OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (static_cast<int>(wParam) != IDC_CANDIDATES || !header || header->code != NM_CLICK) {
        bHandled = FALSE;
        return 0;
    }
    m_nClickedItem = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
    if (m_nClickedItem >= 0 && m_nClickedItem < static_cast<int>(m_candidates.size())) {
        m_nSelection = m_nClickedItem;
        ShowCandidate(m_nSelection);
    }
    return 0;
}

void CUpdateCitationDlg::WriteModeSettings(bool alsoRemind) {
    if (m_bUpdateModeChanged) {
        WriteUpdateAllFieldsSetting(m_bUpdateAllFields ? 1 : 0);
        m_bUpdateModeChanged = 0;
    }
    if (alsoRemind && m_bRemindChanged) {
        WriteShowCompareDlgSetting(m_bRemind == 0 ? 1 : 0);
        m_bRemindChanged = 0;
    }
}

LRESULT CUpdateCitationDlg::OnBnClickedOk(WORD, WORD, HWND, BOOL&) {
    // An edit still open in a view is part of what is saved.
    EndViewEdits(1);
    const int s = m_nSelection;
    if (m_spTask && s >= 0 && s < static_cast<int>(m_candidates.size())) {
        std::shared_ptr<LiteratureSearchTask> task = m_spTask;
        bool saved = false;
        if (m_spStoredRecord) {
            MergeCandidate(m_candidates[s], m_spStoredRecord, m_bUpdateAllFields != 0);
            m_spStoredRecord->nMask = -1;
            m_spStoredRecord->nMask2 = -1;
            saved = Server() && Server()->SaveLiterature(task, m_spStoredRecord) != 0;
        } else if (Server()) {
            Server()->DropFailedTask(task);
        }
        HideDialog();
        if (!saved)
            ::MessageBoxW(nullptr, L"题录更新失败：该题录已被修改或删除。", L"提示",
                          MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
        ShowNextUpdateInfo();
    }
    WriteModeSettings(true);
    return 0;
}

LRESULT CUpdateCitationDlg::OnBnClickedCancel(WORD, WORD, HWND, BOOL&) {
    EndViewEdits(0);
    if (Server()) Server()->DeleteTask(m_spTask);
    WriteModeSettings(false);
    HideDialog();
    ShowNextUpdateInfo();
    return 0;
}

LRESULT CUpdateCitationDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    EndViewEdits(0);
    if (Server()) Server()->DeleteTask(m_spTask);
    HideDialog();
    ShowNextUpdateInfo();
    return 0;
}

LRESULT CUpdateCitationDlg::OnBnClickedNoRemind(WORD, WORD, HWND, BOOL&) {
    // The check box toggles: checked means "do not remind".
    const bool checked = m_bRemind != 0;
    m_bRemind = checked ? 0 : 1;
    WriteShowCompareDlgSetting(checked ? 1 : 0);
    m_bRemindChanged = 1;
    return 0;
}

LRESULT CUpdateCitationDlg::OnBnClickedUpdateAll(WORD, WORD, HWND, BOOL&) {
    if (!m_bUpdateAllFields) {
        m_bUpdateAllFields = 1;
        m_bUpdateModeChanged = 1;
    }
    return 0;
}

LRESULT CUpdateCitationDlg::OnBnClickedUpdateEmpty(WORD, WORD, HWND, BOOL&) {
    if (m_bUpdateAllFields) {
        m_bUpdateAllFields = 0;
        m_bUpdateModeChanged = 1;
    }
    return 0;
}

void CUpdateCitationDlg::ShowUpdateReport() {
    LiteratureServer* server = Server();
    if (!server) return;
    CServerLock lock(server);
    SUpdateTaskReport report;
    server->GetUpdateTaskReport(report);
    if (report.nPending == 0 && (report.nSucceeded > 0 || report.nFailed > 0)) {
        ::PostMessageW(m_hWnd, WM_USER_UPDATEREPORT, static_cast<WPARAM>(report.nSucceeded),
                       static_cast<LPARAM>(report.nFailed));
        server->ClearUpdateTaskReport();
    }
}

LRESULT CUpdateCitationDlg::OnUpdateReport(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (wParam != 0 || static_cast<int>(lParam) > 0) {
        std::wstring text = vemo::text::FormatW(L"更新题录：成功 %d 条，失败 %d 条。", static_cast<int>(wParam),
                                                static_cast<int>(lParam));
        ::MessageBoxW(nullptr, text.c_str(), L"提示", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
    }
    return 0;
}
