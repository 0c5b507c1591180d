// The subject-field chooser (template 106): thirteen fields as check boxes; OK with more than
// five ticked warns and stays open. The list text names each chosen field as
// <subject val="NAME"></subject>, in the list's order.

#include "Header/ViewerPlus/IKnowledgeList.h"
#include "Platform/Controls/Afx.h"

namespace {

constexpr UINT kTemplate = 106;
constexpr int kFirstField = 1100;
constexpr int kMostChosen = 5;
const wchar_t* const kFields[] = {L"哲学", L"经济学", L"法学", L"教育学", L"文学", L"历史学", L"理学",
                                  L"工学", L"农学", L"医学", L"军事学", L"管理学", L"艺术学"};
constexpr int kFieldCount = static_cast<int>(sizeof(kFields) / sizeof(kFields[0]));

class CSubjectDlg : public CDialog {
public:
    CSubjectDlg(const std::wstring& current, CWnd* owner) : CDialog(kTemplate, owner), m_current(current) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (int i = 0; i < kFieldCount; ++i) {
            const std::wstring mark = L"val=\"" + std::wstring(kFields[i]) + L"\"";
            if (m_current.find(mark) != std::wstring::npos) CheckDlgButton(m_hWnd, kFirstField + i, BST_CHECKED);
        }
        return TRUE;
    }

    void OnOK() override {
        std::wstring text;
        int chosen = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            if (IsDlgButtonChecked(m_hWnd, kFirstField + i) != BST_CHECKED) continue;
            ++chosen;
            text += L"<subject val=\"" + std::wstring(kFields[i]) + L"\"></subject>";
        }
        if (chosen > kMostChosen) {
            MessageBoxW(m_hWnd, L"选择关注的学科领域不能超过五个，请考虑后重选。", L"关注的学科领域", MB_OK | MB_ICONWARNING);
            return;
        }
        m_result = text;
        EndDialog(IDOK);
    }

    std::wstring m_current;
    std::wstring m_result;
};

class CListProc : public IKnowledgeList {
public:
    std::wstring ChooseSubjects(const std::wstring& current) override {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CSubjectDlg dlg(current, CWnd::FromHandle(GetActiveWindow()));
        if (dlg.DoModal() != IDOK) return current;
        return dlg.m_result;
    }
};

}  // namespace

std::shared_ptr<IKnowledgeList> IKnowledgeList::NewObj() { return std::make_shared<CListProc>(); }
