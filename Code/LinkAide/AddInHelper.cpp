// The library's service object (ILinkAide) and its application object.

#include "Header/LinkAide/ILinkAide.h"

#include "Code/LinkAide/FolderWalk.h"
#include "Code/LinkAide/SelectDlg.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Afx.h"

namespace {

// Registers the common controls, enables ActiveX hosting in dialogs and checks that RichEdit
// 2.0 is there: the library loads only with it.
class CLinkAide : public CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        INITCOMMONCONTROLSEX icc{8, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        AfxEnableControlContainer();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // GetClassInfoExW finds the class only if it is already registered; a miss returns FALSE
        // from here.
        m_bRichEdit = ::GetClassInfoExW(nullptr, RICHEDIT_CLASSW, &wc) != FALSE;
        return m_bRichEdit;
    }
    BOOL m_bRichEdit = FALSE;
};

CLinkAide theApp;
AFX_LIBRARY_APP(theApp)

class CAddInHelper : public ILinkAide {
public:
    CAddInHelper() {
        ISwitchboard::Initialize(-1);
        // A first contact with the data server; the list itself is not used.
        RecordList<SVunInfo> units;
        const std::wstring user = ZySysUser::Instance().GetUser();
        // A non-zero result counts as a failure: its text is read before the second call, which
        // could replace it, and the request is made once more. The second result does not stop the
        // construction.
        if (ISwitchboard::Instance().GetAllOpenedVun(units, user, -1) != 0) {
            const std::wstring text = ISwitchboard::Instance().GetLastErrorText();
            ::CxLog::WriteTextNoThrow(L"AddInHelper", L"CAddInHelper::CAddInHelper", 15, CXLOG_LEVEL_MESSAGE, text.c_str());
            units.clear();
            ISwitchboard::Instance().GetAllOpenedVun(units, user, -1);
        }
    }
    // Balances the Initialize call of the constructor, one pair for each object.
    ~CAddInHelper() override { ISwitchboard::Uninitialize(); }

    int SelectLiterature(LiteratureStructList& out, HWND parent, const std::wstring& title, int maxCount) override {
        // Switches MFC to this library's module state, so that the dialog's resources are looked
        // up here and not in the calling program.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CWnd* owner = parent ? CWnd::FromHandle(parent) : nullptr;
        linkaide::CSelectDlg dlg(owner);
        dlg.m_strCaption = title;
        dlg.m_nMaxCount = maxCount;
        const int result = static_cast<short>(dlg.DoModal());
        // Runs whatever DoModal returned. The chosen records go in front of what the caller's list
        // already holds: a list of A with B and C chosen becomes B, C, A.
        out.insert(out.begin(), dlg.m_vecResult.begin(), dlg.m_vecResult.end());
        return result;
    }

    // Replaces the caller's list with one flat entry for each record of each folder; a record
    // returned for two folders gives two entries.
    void GetAllLiterature(LiteratureStructList& out) override {
        out.clear();
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::wstring user = ZySysUser::Instance().GetUser();
        RecordList<SVunInfo> units;
        sb.GetAllVun(units, user, -1);
        for (const auto& unit : units) {
            if (!unit) continue;
            linkaide::WalkUnitFolders(
                sb, user, *unit, nullptr,
                [&](const SLiteratureFolder& folder, const std::wstring& path, void*) -> void* {
                    RecordList<SLiteratureInfo> records;
                    sb.GetLiteratureOfCategory(records, unit->sVunGuid, user, folder.sCategoryGuid, -1, -1);
                    for (const auto& r : records) {
                        auto s = std::make_shared<SLiteratureStruct>();
                        s->sVunGuid = unit->sVunGuid;
                        s->sFolderPath = path;
                        s->spLiterature = r;
                        out.push_back(s);
                    }
                    // The token would reach the visits of the child folders; a flat list needs no
                    // parent, so none is passed on. The empty keepGoing after it lets the walk run
                    // to its end.
                    return nullptr;
                },
                nullptr);
        }
    }
};

}  // namespace

ILinkAide::~ILinkAide() = default;

std::shared_ptr<ILinkAide> ILinkAide::NewObj() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return std::make_shared<CAddInHelper>();
}
