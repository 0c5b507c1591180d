#include "Code/VemoLumio/Frame/SimpleTab.h"

#include <algorithm>

#include "Code/VemoLumio/Frame/CommandLog.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Menus.h"
#include "Platform/System/Shell.h"

CSimpleTab::CSimpleTab() {
    ISwitchboard::Instance().AttachDataNotice(this);
    IZyMoudle::Instance().AttachNotice(this);
}

CSimpleTab::~CSimpleTab() {
    ISwitchboard::Instance().DetachDataNotice(this);
    IZyMoudle::Instance().DetachNotice(this);
}

std::wstring CSimpleTab::LiteratureTabText(const std::wstring& title) {
    return title.size() > 15 ? title.substr(0, 12) + L" ..." : title;
}

namespace {

std::unique_ptr<OwerDrawControl::CCtrlViewTabItem> Tab(const std::wstring& text, const std::wstring& tip, bool pinned,
                                                       std::shared_ptr<SItemData> item) {
    auto tab = std::make_unique<OwerDrawControl::CCtrlViewTabItem>();
    tab->text = text;
    tab->toolTip = tip;
    tab->pinned = pinned;
    tab->item = std::move(item);
    return tab;
}

}  // namespace

bool CSimpleTab::Kept(const SItemData* item) {
    return item && (item->nType == eItemGlobalSearch || item->nType == eItemMindMap);
}

void CSimpleTab::Create(HWND parent, const RECT& rect, int stripHeight, UINT id) {
    m_parent = parent;
    m_rect = rect;
    m_height = stripHeight;
    m_id = id;
    m_strip.Create(parent, RECT{rect.left, rect.top, rect.right, rect.top + stripHeight},
                   WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kStripStyle, id);
    ShowWindow(m_strip.m_hWnd, SW_SHOW);
    // The workspace view first: the first tab inserted is selected, with the notices that show
    // its view (the units' start page until a node is chosen), which needs the view's windows.
    RECT below = rect;
    below.top += stripHeight;
    m_view.Create(parent, below);
    auto navi = std::make_shared<SItemData>();
    navi->nType = eItemNaviTab;
    m_strip.InsertItem(-1, Tab(L"功能导航", L"功能导航", true, navi));
    auto search = std::make_shared<SItemData>();
    search->nType = eItemGlobalSearch;
    m_strip.InsertItem(-1, Tab(L"检索", L"检索", true, search));
}

void CSimpleTab::Layout(int left, int top, int right, int bottom) {
    m_rect = RECT{left, top, right, bottom};
    if (m_strip.m_hWnd) MoveWindow(m_strip.m_hWnd, left, top, right - left, m_height, TRUE);
    m_view.Layout(RECT{left, top + m_height, right, bottom});
    if (HWND compare = m_compare.GetHwnd(); compare && IsWindowVisible(compare)) {
        const RECT r = CompareArea();
        MoveWindow(compare, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
}

RECT CSimpleTab::CompareArea() const {
    RECT area{};
    GetClientRect(m_parent, &area);
    RECT strip{};
    if (m_strip.m_hWnd) {
        GetWindowRect(m_strip.m_hWnd, &strip);
        MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&strip), 2);
    } else {
        strip.top = m_rect.top;
    }
    area.top = std::min<LONG>(area.bottom, strip.top + m_height);
    return area;
}

void CSimpleTab::OnReadCompare() {
    frame_log::CLogged log(L"CSimpleTab::OnReadCompare", L"对比阅读");
    LiteratureStructList chosen;
    if (!::View::CReadCompareSplit::ChooseLiterature(nullptr, chosen)) {
        log.Quiet();
        return;
    }
    const RECT r = CompareArea();
    if (HWND compare = m_compare.GetHwnd())
        SetWindowPos(compare, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    else
        m_compare.CreateWindowIn(m_parent, r);
    std::wstring titles;
    for (const auto& entry : chosen)
        titles += (entry && entry->spLiterature ? entry->spLiterature->sTitle : std::wstring()) + L"|";
    CollectOperation(83, titles);
    m_compare.CompareLiterature(chosen);
    if (HWND compare = m_compare.GetHwnd()) InvalidateRect(compare, nullptr, TRUE);
    auto item = std::make_shared<SItemData>();
    item->nType = eItemCompareRead;
    CGlobalRes::Instance().SendNotifyToFrame(item, 1, true);
}

int CSimpleTab::FindTab(const SItemData& item) {
    for (int i = 0; i < m_strip.GetItemCount(); ++i) {
        const auto* t = m_strip.GetItem(i);
        if (t && t->item && t->item->nType == item.nType && t->item->sVunGuid == item.sVunGuid &&
            t->item->sObjGuid == item.sObjGuid)
            return i;
    }
    return -1;
}

int CSimpleTab::AddOrSelectTab(const std::shared_ptr<SItemData>& item, const std::wstring& text,
                               const std::wstring& tip, bool mayAdd) {
    int index = FindTab(*item);
    if (index < 0) {
        if (!mayAdd) return -1;
        index = m_strip.InsertItem(-1, Tab(text, tip, false, item));
    } else if (auto* t = m_strip.GetItem(index)) {
        t->item->sTarget = item->sTarget;
    }
    if (m_strip.GetCurSel() == index) {
        m_strip.EnsureVisible(index);
        return index;
    }
    m_strip.SetCurSel(index, false);
    m_strip.EnsureVisible(index);
    m_strip.UpdateLayout();
    return index;
}

int CSimpleTab::ShowItem(const std::shared_ptr<SItemData>& item, int mode) {
    if (!item) return 1;
    HWND compare = m_compare.GetHwnd();
    if (compare) ShowWindow(compare, SW_HIDE);
    switch (item->nType) {
        case eItemLiterature: {
            std::shared_ptr<SLiteratureInfo> record;
            if (ISwitchboard::Instance().GetLiteratureInfo(record, item->sVunGuid, ZySysUser::Instance().GetUser(),
                                                           item->sObjGuid, -1, -1) != 0 ||
                !record) {
                m_view.ShowEmptyView();
                m_strip.SetCurSel(0, false);
                return 1;
            }
            AddOrSelectTab(item, LiteratureTabText(record->sTitle), record->sTitle, true);
            return m_view.ShowView(item, mode);
        }
        case eItemCompareRead:
        case eItemGlobalSearch:
        case eItemMindMap: {
            const wchar_t* text = item->nType == eItemCompareRead ? L"对比阅读"
                                  : item->nType == eItemGlobalSearch ? L"检索"
                                                                     : L"思维导图";
            const bool mayAdd = item->nType == eItemCompareRead ? mode == 1 : true;
            if (AddOrSelectTab(item, text, text, mayAdd) < 0) return 1;
            if (item->nType == eItemCompareRead && compare) {
                // Placed again: the frame may have been resized while the view was hidden.
                const RECT r = CompareArea();
                SetWindowPos(compare, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            }
            CGlobalRes::Instance().PostUpdateUIState(static_cast<WPARAM>(item->nType), -1);
            return m_view.ShowView(item, mode);
        }
        default:
            m_strip.SetCurSel(0, false);
            m_strip.EnsureVisible(0);
            return m_view.ShowView(item, mode);
    }
}

void CSimpleTab::CloseTab(int index) {
    auto* t = m_strip.GetItem(index);
    if (!t) return;
    // The compare tab shows no reading view: its empty GUIDs would name every one of them.
    if (t->item && t->item->nType != eItemCompareRead) m_view.CloseReadingViews(t->item->sObjGuid, t->item->sVunGuid);
    if (index >= 2) {
        auto* left = m_strip.GetItem(index - 1);
        if (left && Kept(left->item.get())) m_strip.SetCurSel(0, true);
    }
    m_strip.DeleteItem(index, true);
}

void CSimpleTab::CloseTabs(const std::wstring& vunGuid, const std::wstring& literGuid) {
    for (int i = m_strip.GetItemCount() - 1; i >= 1; --i) {
        auto* t = m_strip.GetItem(i);
        if (!t || !t->item || Kept(t->item.get())) continue;
        if (!vunGuid.empty() && t->item->sVunGuid != vunGuid) continue;
        if (!literGuid.empty() && t->item->sObjGuid != literGuid) continue;
        CloseTab(i);
    }
}

void CSimpleTab::SaveExitState() {
    auto* t = m_strip.GetItem(m_strip.GetCurSel());
    if (t && Kept(t->item.get())) t = m_strip.GetItem(0);
    if (t && t->item) m_view.SaveExitState(t->item);
}

void CSimpleTab::OnTabCloseCommand(UINT id) {
    const int cur = m_strip.GetCurSel();
    auto closable = [&](int i) {
        auto* t = m_strip.GetItem(i);
        return t && !Kept(t->item.get());
    };
    switch (id) {
        case kCloseCurrent:
            if (cur > 0 && closable(cur)) CloseTab(cur);
            break;
        case kCloseOthers:
            for (int i = m_strip.GetItemCount() - 1; i > cur; --i)
                if (closable(i)) CloseTab(i);
            for (int i = cur - 1; i >= 1; --i)
                if (closable(i)) CloseTab(i);
            break;
        case kCloseAll:
            CloseTabs(L"", L"");
            break;
        case kCloseLeft:
            for (int i = cur - 1; i >= 1; --i)
                if (closable(i)) CloseTab(i);
            break;
        case kCloseRight:
            for (int i = m_strip.GetItemCount() - 1; i > cur; --i)
                if (closable(i)) CloseTab(i);
            break;
        default:
            break;
    }
}

LRESULT CSimpleTab::OnNotify(NMHDR* hdr) {
    auto* nm = reinterpret_cast<NMCTCITEM*>(hdr);
    switch (hdr->code) {
        case CTCN_CLOSE:
            if (nm->iItem >= 0) CloseTab(nm->iItem);
            return 0;
        case CTCN_SELCHANGING:
            return 0;
        case CTCN_SELCHANGE: {
            auto* t = m_strip.GetItem(m_strip.GetCurSel());
            if (!t || !t->item) return 0;
            CGlobalRes::Instance().SendNotifyToFrame(t->item, 0, t->item->nType != eItemCompareRead);
            return 0;
        }
        case NM_RCLICK: {
            const int cur = m_strip.GetCurSel();
            auto* t = m_strip.GetItem(cur);
            if (cur <= 0 || !t || Kept(t->item.get())) return 0;
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, kCloseCurrent, L"关闭当前");
            AppendMenuW(menu, MF_STRING, kCloseOthers, L"关闭其他所有");
            AppendMenuW(menu, MF_STRING, kCloseAll, L"关闭所有");
            AppendMenuW(menu, MF_STRING, kCloseLeft, L"关闭左侧所有");
            AppendMenuW(menu, MF_STRING, kCloseRight, L"关闭右侧所有");
            POINT pt = nm->pt;
            ClientToScreen(m_strip.m_hWnd, &pt);
            CGlobalRes::Instance().TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x, pt.y, nullptr);
            DestroyMenu(menu);
            return 0;
        }
        case NM_DBLCLK: {
            const int cur = m_strip.GetCurSel();
            auto* t = m_strip.GetItem(cur);
            if (cur > 0 && t && !Kept(t->item.get())) CloseTab(cur);
            return 0;
        }
        default:
            return 0;
    }
}

BOOL CSimpleTab::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    if (uMsg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->idFrom == m_id && hdr->hwndFrom == m_strip.m_hWnd) {
            lResult = OnNotify(hdr);
            return TRUE;
        }
    }
    if (uMsg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        if (id >= kCloseOthers && id <= kCloseCurrent) {
            OnTabCloseCommand(id);
            lResult = 0;
            return TRUE;
        }
        if (id == kReadCompare) {
            OnReadCompare();
            lResult = 0;
            return TRUE;
        }
        if (id == kCloseVun) {
            const std::wstring unit = m_view.GetCurSelUUid();
            if (!unit.empty()) {
                m_view.CloseVun(unit);
                CloseTabs(unit, L"");
            }
            lResult = 0;
            return TRUE;
        }
    }
    return m_view.ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult);
}

void CSimpleTab::ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) {
    if (type == ENotify_Reserved9) {
        for (int i = 1; i < m_strip.GetItemCount(); ++i) {
            auto* t = m_strip.GetItem(i);
            if (t && t->item && t->item->nType == eItemCompareRead) {
                CloseTab(i);
                break;
            }
        }
        return;
    }
    if (type == ENotify_VunRenamed) {
        auto* d = dynamic_cast<SNotifyTreeLiteraData*>(data.get());
        if (!d) return;
        std::wstring folder;
        if (ISwitchboard::Instance().GetLiteratureFileFolder(folder, d->sVunGuid, ZySysUser::Instance().GetUser()) != 0)
            return;
        CloseTabs(d->sVunGuid, L"");
        std::wstring from = d->sObjGuid + L'\0', to = folder + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_RENAME;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
        if (SHFileOperationW(&op) == 32)
            VEMO_LOG_AS(L"SimpleTab", L"CSimpleTab::ZyMoudleNotifyFunc", CXLOG_LEVEL_MESSAGE,
                                          L"学习单元文件夹重命名失败（%s）", folder.c_str());
    }
}

void CSimpleTab::OnDeleteVunNotice(const std::wstring& vunGuid, const std::wstring&) {
    m_view.OnVunRemoved(vunGuid);
    CloseTabs(vunGuid, L"");
}

void CSimpleTab::OnNotice10154(const std::wstring& vunGuid, const std::wstring& user) { OnDeleteVunNotice(vunGuid, user); }

void CSimpleTab::OnVunChangedNotice(const std::wstring& vunGuid, const std::wstring& user) {
    m_view.ReloadVun(vunGuid, user);
    CloseTabs(vunGuid, L"");
}

void CSimpleTab::OnDeleteCategoryNotice(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                        const std::wstring&, const std::wstring&) {
    for (int i = m_strip.GetItemCount() - 1; i >= 1; --i) {
        auto* t = m_strip.GetItem(i);
        if (!t || !t->item || t->item->sVunGuid != vunGuid) continue;
        if (m_view.DeleteLiterature(t->item->sObjGuid, vunGuid, folderGuid)) CloseTab(i);
    }
}

void CSimpleTab::OnDeleteLiteratureNotice(const std::wstring& literGuid, const std::wstring& vunGuid,
                                          const std::wstring& folderGuid, const std::wstring&) {
    if (m_view.DeleteLiterature(literGuid, vunGuid, folderGuid)) CloseTabs(vunGuid, literGuid);
}
