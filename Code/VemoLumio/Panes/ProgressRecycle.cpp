// The recycle-bin operations of the progress window (0, 2, 3, 4, 5, 8, 10, 11, 12).
#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

std::wstring User() { return ZySysUser::Instance().GetUser(); }

}  // namespace

int CProgressDlg::EmptyLiteratureRecycleBin(int code, HWND parent) {
    return EmptyLiteratureRecycleBin(code, AllUnitGuids(ISwitchboard::Instance(), User()), parent);
}

int CProgressDlg::EmptyLiteratureRecycleBin(int code, const std::vector<std::wstring>& units, HWND parent) {
    if (!ConfirmDeleteForGood(L"确实要删除资料回收站中的所有内容吗？")) return 0;
    // No unit, or nothing in any bin: no window and no message.
    int waiting = 0;
    for (const auto& vun : units) {
        int n = 0;
        if (ISwitchboard::Instance().GetTrashNum(n, vun, User()) == 0) waiting += n;
    }
    if (units.empty() || waiting == 0) return 0;
    m_code = code;
    SetBody([this, units] { m_outcome = DeleteAllLiteratureFromRecycle(Context(), units); });
    return Run(parent);
}

int CProgressDlg::DeleteFromRecycleBin(int code, const GridKeyMap& selection, int count, HWND parent) {
    if (SelectionEmpty(selection, count)) return 0;
    m_code = code;
    m_selection = selection;
    m_count = count;
    SetBody([this] { m_outcome = DeleteSelectLiterature(Context(), m_selection); });
    return Run(parent);
}

int CProgressDlg::RestoreAllLiterature(int code, HWND parent) {
    return RestoreAllLiterature(code, AllUnitGuids(ISwitchboard::Instance(), User()), parent);
}

int CProgressDlg::RestoreAllLiterature(int code, const std::vector<std::wstring>& units, HWND parent) {
    m_code = code;
    SetBody([this, units] {
        // The question is owned by the progress window; its cancel button stays visible.
        const AskFn ask = [this](const std::wstring& question) {
            ShowCancelButton(false);
            ShowCancelButton(true);
            return CGlobalRes::Instance().MessageBox(WindowHandle(), question.c_str(), L"还原状态提示",
                                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        // The units whose items come back; the window hands those still closed to the frame.
        const RestoringUnitFn restoring = [this](const std::wstring& vun) { CollectReactivatedVun(vun); };
        m_outcome = ::RestoreAllLiterature(Context(), units, ask, restoring);
    });
    return Run(parent);
}

bool CProgressDlg::SelectionEmpty(const GridKeyMap& selection, int count) {
    if (count <= 0) return true;
    for (const auto& [key, keys] : selection)
        if (!keys.empty()) return false;
    return true;
}

void CProgressDlg::CollectReactivatedVun(const std::wstring& vunGuid) {
    std::lock_guard<std::mutex> lock(m_reactivatedLock);
    m_reactivated.insert(vunGuid);
}

void CProgressDlg::HandReactivatedUnits() {
    // Every unit still marked closed is loaded by the navigation tree (WM_USER+1031); one that
    // is open (loaded already, or open all along) is left alone. The set is emptied.
    std::set<std::wstring> units;
    {
        std::lock_guard<std::mutex> lock(m_reactivatedLock);
        units.swap(m_reactivated);
    }
    for (const std::wstring& vun : units) {
        std::shared_ptr<SVunInfo> info;
        if (ISwitchboard::Instance().GetVun(info, vun, User(), -1, 0) == 0 && info && info->nIsClosed != 0)
            CGlobalRes::Instance().SendTextToFrame(vun, 1);
    }
}

int CProgressDlg::RestoreLiterature(int code, const GridKeyMap& selection, int count, HWND parent) {
    if (SelectionEmpty(selection, count)) return 0;
    m_code = code;
    m_selection = selection;
    m_count = count;
    SetBody([this] { m_outcome = RestoreSelected(Context(), m_selection); });
    return Run(parent);
}

int CProgressDlg::DeleteFolder(int code, const std::wstring& vunGuid, const std::wstring& folderGuid, HWND parent) {
    m_code = code;
    m_vunGuid = vunGuid;
    m_objGuid = folderGuid;
    SetBody([this] { m_outcome = DeleteFolderToRecycle(Context(), m_vunGuid, m_objGuid); });
    return Run(parent);
}

int CProgressDlg::DeleteLiterature(int code, const std::wstring& vunGuid, const std::wstring& literGuid,
                                   const std::wstring& folderGuid, HWND parent) {
    m_code = code;
    m_vunGuid = vunGuid;
    m_objGuid = folderGuid;
    SetBody([this, literGuid] { m_outcome = DeleteOneLiterature(Context(), m_vunGuid, literGuid, m_objGuid); });
    return Run(parent);
}

int CProgressDlg::RestoreAllVuns(int code, HWND parent) {
    m_code = code;
    const std::vector<std::wstring> units = RecycledUnitGuids(ISwitchboard::Instance(), User());
    SetBody([this, units] { m_outcome = RestoreAllVun(Context(), units); });
    return Run(parent);
}

int CProgressDlg::EmptyVunRecycleBin(int code, HWND parent) {
    if (!ConfirmDeleteForGood(L"确实要删除学习单元回收站中的所有内容吗？")) return 0;
    m_code = code;
    const std::vector<std::wstring> units = RecycledUnitGuids(ISwitchboard::Instance(), User());
    SetBody([this, units] { m_outcome = DeleteAllVunFromRecycle(Context(), units); });
    return Run(parent);
}

int CProgressDlg::DeleteRecycledVuns(int code, const GridKeyMap& selection, int count, HWND parent) {
    if (SelectionEmpty(selection, count)) return 0;
    m_code = code;
    m_selection = selection;
    m_count = count;
    SetBody([this] { m_outcome = DeleteSelectVun(Context(), m_selection); });
    return Run(parent);
}
