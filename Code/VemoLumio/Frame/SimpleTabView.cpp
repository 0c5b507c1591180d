#include "Code/VemoLumio/Frame/SimpleTabView.h"

#include "Code/VemoLumio/Frame/NotifySrv.h"
#include "Code/VemoLumio/Frame/TreeCommands.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/ISaveHtml.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

constexpr COLORREF kBarColour = RGB(213, 213, 213);
constexpr int kOpenDetailsRoom = 300;

std::function<void(const std::wstring&)>& FileOpener() {
    static std::function<void(const std::wstring&)> opener;
    return opener;
}

int ReadInt(const std::wstring& text) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(text.c_str(), &end, 10);
    return end == text.c_str() ? 0 : static_cast<int>(v);
}

}  // namespace

UINT CSimpleTabView::DataServerStartMessage() {
    static const UINT message = RegisterWindowMessageW(L"WMU_DATASRV_START");
    return message;
}

CSimpleTabView::PageSaver& SavedPageSaver() {
    static CSimpleTabView::PageSaver saver;
    return saver;
}

void CSimpleTabView::SetPageSaver(PageSaver saver) { SavedPageSaver() = std::move(saver); }

void CSimpleTabView::SetFileOpener(std::function<void(const std::wstring&)> opener) {
    FileOpener() = std::move(opener);
}

CSimpleTabView::CSimpleTabView() : m_tree(&ISwitchboard::Instance()) { IZyMoudle::Instance().AttachNotice(this); }

CSimpleTabView::~CSimpleTabView() {
    CGlobalRes::Instance().SetLiteratureShower({});
    CGlobalRes::Instance().SetFileImportRunner({});
    IZyMoudle::Instance().DetachNotice(this);
    m_tree.Shutdown();
}

int CSimpleTabView::Create(HWND parent, const RECT& rect) {
    m_parent = parent;
    CGlobalRes::Instance().SetLiteratureShower(
        [this](const std::wstring& vunGuid, const std::wstring& literGuid) { ShowLiterature(vunGuid, literGuid); });
    CGlobalRes::Instance().SetFileImportRunner([](const std::list<std::wstring>& files, const std::wstring& vunGuid,
                                                  const std::wstring& folderGuid, int copy, int open, HWND owner) {
        CProgressDlg progress;
        progress.RunFileImport(eProgressFileImport, files, vunGuid, folderGuid, copy, open, owner);
    });
    m_detailLayout = ReadInt(RegReadAppString(L"MainSetting", L"UIDetailShowSet", L"0"));
    m_outer.CreateIn(parent, rect);
    if (m_detailLayout == 0) m_outer.SetOrientation(false);
    m_outer.SetBarColour(kBarColour);
    m_outer.SetBarWidth(6);
    m_outer.SetMinPane(0);
    m_outer.SetProportional(true);
    m_outer.SetProportionalPos(CMySplitterWindow::kPropMax);
    m_outer.SetFullDrag(false);
    m_outer.SetArrow(m_outer.IsVertical() ? 2 : 3, false);

    m_inner.CreateIn(m_outer.m_hWnd, RECT{0, 0, 0, 0});
    m_inner.SetBarColour(kBarColour);
    m_inner.SetBarWidth(2);
    m_inner.SetMinPane(200);
    m_inner.SetProportional(true);
    m_inner.SetProportionalPos(0);
    m_inner.SetFullDrag(false);

    m_prop.CreateIn(m_outer.m_hWnd);
    m_outer.SetPanes(m_inner.m_hWnd, m_prop.m_hWnd);
    m_treeCommands = std::make_unique<CTreeCommands>(
        m_tree, [] { return CGlobalRes::Instance().GetMainWnd(); }, &CSimpleTabView::NodeBibliography);
    m_tree.SetCommandHandler([this](UINT id, const SItemData& node) { return m_treeCommands->Run(id, node); });
    m_tree.SetCommandEnabled([this](UINT id) { return m_treeCommands->Enabled(id); });
    m_tree.Create(m_inner.m_hWnd, RECT{0, 0, 0, 0});
    m_host.Create(m_inner.m_hWnd, RECT{0, 0, 0, 0});
    m_inner.SetPanes(m_tree.GetHWND(), m_host.GetHWND());
    Layout(rect);
    return 1;
}

void CSimpleTabView::Layout(const RECT& rect) {
    if (!m_outer.m_hWnd) return;
    MoveWindow(m_outer.m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CSimpleTabView::Show(bool shown) {
    if (m_outer.m_hWnd) ShowWindow(m_outer.m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

void CSimpleTabView::OuterPanes(bool both) {
    m_outer.SetSinglePaneMode(both ? CMySplitterWindow::kPaneNone : CMySplitterWindow::kPane0);
}

void CSimpleTabView::InnerPanes(bool both) {
    m_inner.SetSinglePaneMode(both ? CMySplitterWindow::kPaneNone : CMySplitterWindow::kPane1);
}

void CSimpleTabView::SyncTree(SItemData* item) { m_tree.SelectItemOf(item); }

int CSimpleTabView::ShowView(const std::shared_ptr<SItemData>& shown, int mode) {
    (void)mode;
    if (!shown) return 1;
    if (shown->nType == eItemCompareRead) {
        Show(false);
        return 0;
    }
    Show(true);
    std::shared_ptr<SItemData> item = ShownNode(shown);
    if (!item) return ShowEmptyView();
    switch (item->nType) {
        case eItemLiterature:
            InnerPanes(false);
            OuterPanes(true);
            m_prop.SetLiterature(item->sVunGuid, item->sObjGuid);
            break;
        case eItemGlobalSearch:
        case eItemMindMap:
            InnerPanes(false);
            OuterPanes(false);
            break;
        case eItemVunOpened:
        case eItemTempRead:
        case eItemFolder:
        case eItemBrowserImport:
            OuterPanes(true);
            m_prop.SetLiterature(L"", L"");
            InnerPanes(true);
            SyncTree(item.get());
            if (!item->hItem) {
                ShowEmptyView();
                return 1;
            }
            break;
        default:
            OuterPanes(false);
            InnerPanes(true);
            SyncTree(item.get());
            if (!item->hItem) {
                ShowEmptyView();
                return 1;
            }
            break;
    }
    m_host.ShowView(item.get(), nullptr);
    return 0;
}

std::shared_ptr<SItemData> CSimpleTabView::ShownNode(const std::shared_ptr<SItemData>& item) {
    if (!item || item->nType != eItemNaviTab) return item;
    HTREEITEM node = nullptr;
    SItemData* selected = m_tree.GetItemData(node);
    if (!selected) return nullptr;
    std::shared_ptr<SItemData> shown = selected->shared_from_this();
    shown->hItem = node;
    return shown;
}

int CSimpleTabView::ShowEmptyView() {
    auto empty = std::make_shared<SItemData>();
    empty->nType = eItemVunRoot;
    OuterPanes(false);
    InnerPanes(true);
    SyncTree(empty.get());
    m_host.ShowView(empty.get(), nullptr);
    return 0;
}

void CSimpleTabView::SaveExitState(const std::shared_ptr<SItemData>& item) {
    std::shared_ptr<SItemData> node;
    if (item && (item->nType == eItemCompareRead || item->nType == eItemNaviTab)) {
        HTREEITEM h = nullptr;
        if (SItemData* d = m_tree.GetItemData(h)) node = d->shared_from_this();
    } else if (item && (item->nType == eItemLiterature || item->nType == eItemGlobalSearch ||
                        item->nType == eItemMindMap)) {
        node = item;
    }
    if (node) {
        SExitState state;
        state.vunGuid = node->sVunGuid;
        state.type = node->nType;
        state.objGuid = node->sObjGuid;
        state.text = node->sText;
        SaveExitStateText(ZySysUser::Instance().GetUser(), EncodeExitState(state));
    }
    m_host.SaveAllReadingStates();
}

int CSimpleTabView::LoadVuns(int startMode) {
    m_startMode = startMode;
    const std::wstring user = ZySysUser::Instance().GetUser();
    RecordList<SVunInfo> units;
    const int r = ISwitchboard::Instance().GetAllVun(units, user, -1);
    m_pendingStartMode = (r == SWB_ERR_NO_CONNECTION || units.empty()) ? startMode : -1;
    std::vector<std::wstring> guids;
    for (const auto& u : units)
        if (u) guids.push_back(u->sVunGuid);
    // A tree loaded before (a start mode asked again) is built anew, never twice over.
    if (m_tree.Tree().GetRootItem()) m_tree.DeleteAllItems();
    m_tree.SetVunList(guids);
    m_tree.InitTree(startMode == 0);
    m_restore.reset();
    if (startMode == 0) {
        auto state = std::make_unique<SExitState>();
        if (DecodeExitState(ReadExitStateText(user), *state)) m_restore = std::move(state);
    }
    if (!user.empty()) RegWriteAppString(L"MainSetting", L"FirstLogin", L"0");
    return 1;
}

void CSimpleTabView::TryRestoreExitState() {
    if (!m_restore) return;
    const SExitState& s = *m_restore;
    auto item = std::make_shared<SItemData>();
    item->nType = s.type;
    item->sVunGuid = s.vunGuid;
    item->sObjGuid = s.objGuid;
    item->sText = s.text;
    if (s.type == eItemLiterature || s.type == eItemGlobalSearch || s.type == eItemMindMap) {
        if (m_tree.PendingRequests() > 0) return;
        m_restore.reset();
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        return;
    }
    HTREEITEM found = nullptr;
    if (s.type == eItemVunOpened || s.type == eItemVunClosed)
        found = m_tree.Tree().FindVunItem(CWndNaviTreePan::NormGuid(s.vunGuid), TVI_ROOT);
    else if (s.type == eItemFolder)
        found = m_tree.Tree().FindFolderItem(CWndNaviTreePan::NormGuid(s.objGuid), CWndNaviTreePan::NormGuid(s.vunGuid),
                                             TVI_ROOT);
    else
        found = m_tree.FindItem(s.vunGuid, s.type, s.type == eItemNoteLabel ? s.text : s.objGuid);
    if (!found) {
        // Gone (or not loaded after everything the tree asked has come): tab 0 stays as it is.
        if (m_tree.PendingRequests() == 0) {
            CXLOG_MSG(L"the exit state's node (kind %d) is no longer in the tree", s.type);
            m_restore.reset();
        }
        return;
    }
    m_restore.reset();
    if (SItemData* d = m_tree.Tree().GetItemData(found)) {
        m_tree.Tree().SelectItemQuiet(found);
        m_tree.OnSelChanged(found);
        (void)d;
    }
}

LRESULT CSimpleTabView::OnDataServerStart() {
    // Only a load that found no unit is run again.
    if (m_pendingStartMode < 0) return 0;
    m_tree.DeleteAllItems();
    m_startMode = m_pendingStartMode;
    CGlobalRes::Instance().PostStartMode(static_cast<WPARAM>(m_startMode));
    return 0;
}

int CSimpleTabView::CloseVun(const std::wstring& vunGuid) {
    if (vunGuid.empty()) return 0;
    m_tree.RemoveVun(vunGuid, false);
    m_host.CloseReadingViews(L"", vunGuid);
    return 0;
}

void CSimpleTabView::CloseReadingViews(const std::wstring& literGuid, const std::wstring& vunGuid) {
    m_host.CloseReadingViews(literGuid, vunGuid);
}

void CSimpleTabView::OnVunRemoved(const std::wstring& vunGuid) {
    m_tree.RemoveVun(vunGuid, false);
    m_host.CloseReadingViews(L"", vunGuid);
}

int CSimpleTabView::ReloadVun(const std::wstring& vunGuid, const std::wstring& user) {
    VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::ReloadVun", 0, L"Lumio 重新读取学习单元消息(开始)");
    m_tree.RemoveVun(vunGuid, false);
    m_host.CloseReadingViews(L"", vunGuid);
    std::shared_ptr<SVunInfo> unit;
    if (ISwitchboard::Instance().GetVun(unit, vunGuid, user, -1, 0) == 0 && unit) m_tree.AddVunNode(unit, 1, 0);
    VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::ReloadVun", 0, L"Lumio 重新读取学习单元消息(完毕)");
    return 0;
}

bool CSimpleTabView::DeleteLiterature(const std::wstring& literGuid, const std::wstring& vunGuid,
                                      const std::wstring& folderGuid) {
    (void)folderGuid;
    VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::DeleteLiterature", 0, L"Lumio 删除文献的消息处理(开始)");
    if (vunGuid == kTempReadGuid || vunGuid == kBrowserImportGuid) {
        m_host.CloseReadingViews(literGuid, vunGuid);
        return true;
    }
    if (!m_tree.IsKnownVun(vunGuid)) return false;
    std::vector<std::wstring> folders;
    bool gone = false;
    if (ISwitchboard::Instance().GetVunAllContainedCategory(folders, vunGuid, ZySysUser::Instance().GetUser(), literGuid,
                                                            0) == 0 &&
        folders.empty()) {
        m_host.CloseReadingViews(literGuid, vunGuid);
        gone = true;
    }
    VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::DeleteLiterature", 0, L"Lumio 删除文献的消息处理(完毕)");
    return gone;
}

std::wstring CSimpleTabView::GetCurSelUUid() {
    HTREEITEM h = nullptr;
    SItemData* d = m_tree.GetItemData(h);
    return d ? d->sVunGuid : std::wstring();
}

void CSimpleTabView::SetDetailOrientation(int layout) {
    m_outer.SetOrientation(layout != 0);
    m_outer.SetBarWidth(6);
    m_outer.SetFullDrag(false);
    m_detailLayout = layout;
}

void CSimpleTabView::OpenDetails() {
    const int room = m_outer.Room();
    const int remembered = m_outer.RememberedPos();
    m_outer.SetSplitterPos(remembered >= 0 ? remembered : room - kOpenDetailsRoom);
    m_outer.SetArrow(m_outer.IsVertical() ? 1 : 4, true);
}

void CSimpleTabView::ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) {
    switch (static_cast<int>(type)) {
        case 0:
            if (m_autoOpenDetails) OpenDetails();
            break;
        case 2:
            OuterPanes(false);
            break;
        case 3:
            OuterPanes(true);
            break;
        case 4: {
            auto* d = dynamic_cast<SNotifyIntData*>(data.get());
            if (d && d->nData == 11) {
                const int layout = ReadInt(RegReadAppString(L"MainSetting", L"UIDetailShowSet", L"0"));
                if (layout != m_detailLayout) SetDetailOrientation(layout);
            }
            break;
        }
        case 6:
            m_tree.DeleteAllItems();
            break;
        case 8: {
            auto* d = dynamic_cast<SNotifyIntData*>(data.get());
            if (m_autoOpenDetails && d && d->nData == static_cast<int>(reinterpret_cast<intptr_t>(m_outer.m_hWnd)))
                m_autoOpenDetails = false;
            break;
        }
        default:
            break;
    }
}

BOOL CSimpleTabView::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    if (uMsg == CNotifySrv::TextMessage()) {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam);
        std::wstring text;
        if (buffer && wParam > 0) text.assign(buffer, wParam - 1);
        delete[] buffer;
        m_dispatcher.OnText(std::move(text));
        lResult = 0;
        return TRUE;
    }
    if (uMsg == DataServerStartMessage()) {
        lResult = OnDataServerStart();
        return TRUE;
    }
    // A command sent back up while the view host handles one is not taken again.
    if ((uMsg != WM_COMMAND || !m_forwarding) && ProcessNodeCommand(uMsg, wParam, lParam, lResult)) return TRUE;
    if (uMsg == WM_COMMAND && !m_forwarding && m_tree.ProcessCommand(LOWORD(wParam), lResult)) return TRUE;
    if (uMsg == WM_COMMAND && !m_forwarding && m_host.GetHWND()) {
        m_forwarding = true;
        lResult = SendMessageW(m_host.GetHWND(), uMsg, wParam, lParam);
        m_forwarding = false;
        return TRUE;
    }
    return FALSE;
}

// ---- The notify port's texts ---------------------------------------------------------------

std::wstring CSimpleTabView::CurrentUser() { return ZySysUser::Instance().GetUser(); }

std::wstring CSimpleTabView::RememberedLoginName() { return vemo::lumio::ReadSavedLoginName(); }

int CSimpleTabView::ReadLiterature(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid,
                                   std::shared_ptr<SLiteratureInfo>& record) {
    return ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, user, literGuid, -1, -1);
}

void CSimpleTabView::ShowLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) {
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = vunGuid;
    item->sObjGuid = literGuid;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
}

void CSimpleTabView::OpenFile(const std::wstring& path) {
    if (FileOpener()) {
        FileOpener()(path);
        return;
    }
    CGlobalRes::Instance().OpenFile(path);
}

void CSimpleTabView::BringToFront() {
    HWND frame = CGlobalRes::Instance().GetMainWnd();
    if (!frame) return;
    SetForegroundWindow(frame);
    ShowWindow(frame, SW_SHOW);
}

void CSimpleTabView::SelectedFolder(std::wstring& vunGuid, std::wstring& folderGuid, bool& haveNode) {
    HTREEITEM h = nullptr;
    SItemData* d = m_tree.GetItemData(h);
    haveNode = d != nullptr;
    if (!d) return;
    vunGuid = d->sVunGuid;
    if (d->nType == eItemFolder) {
        folderGuid = d->sObjGuid;
    } else if (d->nType == eItemLiterature) {
        HTREEITEM parent = m_tree.GetParentItem(h);
        if (SItemData* p = m_tree.Tree().GetItemData(parent); p && p->nType == eItemFolder) folderGuid = p->sObjGuid;
    }
}

void CSimpleTabView::SavePageAsLiterature(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                          const std::wstring& title, const std::wstring& url) {
    if (SavedPageSaver()) return SavedPageSaver()(1, vunGuid, folderGuid, title, url);
    if (auto save = ISaveHtml::NewObj()) save->SaveHtmlToVun(nullptr, vunGuid, folderGuid, title, url);
}

void CSimpleTabView::SaveSelectionAsNote(const std::wstring& vunGuid, const std::wstring& title,
                                         const std::wstring& url) {
    if (SavedPageSaver()) return SavedPageSaver()(0, vunGuid, L"", title, url);
    if (auto save = ISaveHtml::NewObj()) save->SaveHtmlToNote(nullptr, vunGuid, title, url);
}
