#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Platform/Controls/DragDrop.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace View {

namespace {

constexpr wchar_t kClassName[] = L"CViewLiteratureList";
constexpr wchar_t kTempReadHint[] =
    L"临时阅读中的题录需要先添加到学习单元中才能进行同步。添加方法：在临时阅文献列表中，选中要添加的文献，右键复制后粘贴到某个学习单元的某个文献夹中";
constexpr wchar_t kBrowserImportHint[] =
    L"浏览器导入的题录需要先添加到学习单元中才能进行同步。添加方法：在浏览器导入的文献列表中，选中要添加的文献，右键复制后粘贴到某个学习单元的某个文献夹中";

int SkinNumber(const std::shared_ptr<Oru::IUIFactory>& f, int id, int fallback) {
    const wchar_t* s = f ? f->GetStringText(id, 0) : nullptr;
    if (!s || !*s) return fallback;
    return static_cast<int>(std::wcstol(s, nullptr, 10));
}

CMessageLoop* ThreadLoop() { return _Module.GetMessageLoop(); }

}  // namespace

CViewLiteratureList::CViewLiteratureList() {
    m_spUIFactory = CGlobalRes::Instance().GetUIFactory();
    m_nHeaderHeight = SkinNumber(m_spUIFactory, 40007, 35);
    m_nLeftMargin = SkinNumber(m_spUIFactory, 40008, 10);
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
    INetCourier::Instance().AttachNotify(this);
    m_courier = true;
}

CViewLiteratureList::~CViewLiteratureList() {
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_courier) INetCourier::Instance().DetachNotify(this);
    if (CMessageLoop* loop = ThreadLoop()) loop->RemoveMessageFilter(this);
    m_spGridView.reset();
    m_spSearchBar.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewLiteratureList::Create(HWND parent) {
    static const bool registered =
        RegisterObjectClass<CViewLiteratureList>(kClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                                 reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, this);
    return m_hWnd;
}

std::shared_ptr<Oru::ICtrlUnit> CViewLiteratureList::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_spSearchBar && m_hSearchBar) m_spSearchBar->FindCtrl(c, id);
    return c;
}

std::wstring CViewLiteratureList::FolderArgument() const {
    return m_nItemType == eItemVunOpened ? std::wstring() : m_sObjGuid;
}

int CViewLiteratureList::OnCreate() {
    if (m_spUIFactory) m_spSearchBar = m_spUIFactory->CreateUIWindow(kSearchBarWindow, nullptr, TRUE);
    if (m_spSearchBar) {
        m_spSearchBar->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT w, LPARAM l) {
            return OnSearchBarEvent(e, c, w, l);
        });
        RECT r{0, 0, 10, 10};
        m_hSearchBar = m_spSearchBar->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &r);
    }
    m_spGridView = IGridView::NewObj();
    if (m_spGridView) {
        m_spGridView->EnableToolTips(TRUE);
        const wchar_t* name = m_spUIFactory ? m_spUIFactory->GetStringText(40061, 0) : nullptr;
        m_hGridWnd = m_spGridView->Create(m_hWnd, name ? name : L"");
        m_spGridView->SetNotifyCallback([this](std::wstring key, EListCtrlNotify kind, unsigned a, int b) {
            return OnListNotify(std::move(key), kind, a, b);
        });
        m_spGridView->SetUsageCallback([](int code, const std::wstring& text) { CollectOperation(code, text); });
        m_spGridView->SetListFlag(1);
        ListenForRowDrags();
        if (m_hGridWnd) {
            RECT rc;
            GetClientRect(m_hWnd, &rc);
            MoveWindow(m_hGridWnd, 0, 0, rc.right, rc.bottom, FALSE);
            ShowWindow(m_hGridWnd, SW_SHOW);
        }
    }
    if (CMessageLoop* loop = ThreadLoop()) loop->AddMessageFilter(this);
    return 0;
}

void CViewLiteratureList::OnSize() {
    if (!m_hGridWnd) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const int h = m_nHeaderHeight;
    MoveWindow(m_hGridWnd, rc.left, rc.top + h, rc.right - rc.left, rc.bottom - rc.top - h, FALSE);
    if (m_hSearchBar) {
        // The bar is centred on the strip by its height before the move; a bar whose height
        // changed by the move is centred again with its new height.
        for (int pass = 0; pass < 2; ++pass) {
            RECT bar;
            GetClientRect(m_hSearchBar, &bar);
            const int before = bar.bottom - bar.top;
            MoveWindow(m_hSearchBar, rc.left, rc.top + (h - before) / 2, rc.right, h, FALSE);
            if (before == h) break;
        }
    }
    ShowWindow(m_hGridWnd, SW_SHOW);
}

void CViewLiteratureList::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    rc.left += m_nLeftMargin;
    rc.bottom = rc.top + m_nHeaderHeight;
    if (m_spUIFactory) {
        const wchar_t* caption = m_spUIFactory->GetStringText(40006, 0);
        m_spUIFactory->DrawSkinItem(L"@50066", dc, rc, -1, caption, 0, 0);
    }
    EndPaint(m_hWnd, &ps);
}

int CViewLiteratureList::OnSearchBarEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT,
                                          LPARAM) {
    if (event == Oru::UIEVENT_TEXTCHANGED) {
        SearchList(ctrl);
    } else if (event == Oru::UIEVENT_COMMAND && ctrl && ctrl->GetID() == kSearchClear) {
        if (auto edit = Ctrl(kSearchEdit)) {
            edit->SetText(L"");
            SearchList(edit);
        }
    } else if (event == Oru::UIEVENT_COMBO_SEL_CHANGE) {
        if (!m_strSearch.empty())
            if (auto edit = Ctrl(kSearchEdit)) SearchList(edit);
    }
    return 0;
}

void CViewLiteratureList::SearchList(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!ctrl) return;
    const wchar_t* raw = ctrl->GetText();
    const std::wstring text = raw ? raw : L"";
    if (auto clear = Ctrl(kSearchClear)) clear->Show(!text.empty(), TRUE, TRUE);
    if (auto mark = Ctrl(kSearchMark)) mark->Show(text.empty(), TRUE, TRUE);
    if (m_strSearch.empty() && text.empty()) return;
    m_strSearch = text;
    InvalidateRowCache();
    if (!m_strSearch.empty()) FilterList();
    else if (m_spGridView) m_spGridView->SetLiteratureList(m_sVunGuid, FolderArgument());
}

void CViewLiteratureList::FilterList() {
    if (!m_hSearchBar || !m_spGridView) return;
    int index = 0;
    if (auto combo = std::dynamic_pointer_cast<Oru::ICtrlComBox>(Ctrl(kSearchField))) index = combo->GetCurSel();
    m_spGridView->RefreshList(index, m_nSearchMode, m_strSearch, m_sVunGuid, FolderArgument());
}

void CViewLiteratureList::StoreState() {
    auto& inner = CGlobalRes::Instance().m_mapItemSort[m_sVunGuid];
    std::shared_ptr<SItemSortData>& entry = inner[m_sObjGuid];
    GridKeyMap keys;
    m_spGridView->GetSelectedKeys(keys);
    const std::set<std::wstring> sel = keys.count(m_sVunGuid) ? keys[m_sVunGuid] : std::set<std::wstring>();
    std::wstring focusUnit, focusGuid;
    m_spGridView->GetFocusedItem(focusUnit, focusGuid);
    int field = 0;
    if (m_hSearchBar)
        if (auto combo = std::dynamic_pointer_cast<Oru::ICtrlComBox>(Ctrl(kSearchField))) field = combo->GetCurSel();
    if (!entry) {
        entry = std::make_shared<SItemSortData>();
        entry->sVunGuid = m_sVunGuid;
        entry->sObjGuid = m_sObjGuid;
        entry->nType = m_nItemType;
        if (focusUnit == m_sVunGuid) entry->sFocusGuid = focusGuid;
    } else if (focusUnit == m_sVunGuid) {
        entry->sVunGuid = focusUnit;
        entry->sFocusGuid = focusGuid;
    }
    entry->setSelected = sel;
    entry->nScrollX = m_spGridView->GetScrollPos(0);
    entry->nScrollY = m_spGridView->GetScrollPos(1);
    entry->nSearchField = field;
    // Stored on every departure, the first one included.
    entry->sSearchText = m_strSearch;
}

void CViewLiteratureList::ResetSearchBar() {
    if (!m_hSearchBar) return;
    m_bSkipEditChange = TRUE;
    if (auto edit = Ctrl(kSearchEdit)) edit->SetText(L"");
    if (auto clear = Ctrl(kSearchClear)) clear->Show(FALSE, TRUE, TRUE);
    if (auto mark = Ctrl(kSearchMark)) mark->Show(TRUE, TRUE, TRUE);
    if (auto hint = Ctrl(kSearchHint))
        hint->SetText(m_sVunGuid == kTempReadGuid        ? kTempReadHint
                      : m_sVunGuid == kBrowserImportGuid ? kBrowserImportHint
                                                         : L"");
}

void CViewLiteratureList::RestoreState() {
    auto outer = CGlobalRes::Instance().m_mapItemSort.find(m_sVunGuid);
    if (outer == CGlobalRes::Instance().m_mapItemSort.end()) return;
    auto it = outer->second.find(m_sObjGuid);
    if (it == outer->second.end() || !it->second) return;
    const SItemSortData& e = *it->second;
    m_strSearch = e.sSearchText;
    if (m_hSearchBar) {
        if (auto combo = std::dynamic_pointer_cast<Oru::ICtrlComBox>(Ctrl(kSearchField)))
            combo->SetCurSel(e.nSearchField);
        if (auto edit = Ctrl(kSearchEdit)) edit->SetText(m_strSearch.c_str());
        if (auto clear = Ctrl(kSearchClear)) clear->Show(!m_strSearch.empty(), TRUE, TRUE);
        if (auto mark = Ctrl(kSearchMark)) mark->Show(m_strSearch.empty(), TRUE, TRUE);
    }
    if (!e.sSearchText.empty()) FilterList();
    m_spGridView->SetSortMark(e.nSortColumn, e.nSortOrder);
    if (!e.setSelected.empty()) m_spGridView->SelectKeys(e.setSelected, m_sVunGuid, FALSE);
    if (!e.sFocusGuid.empty()) m_spGridView->FocusItem(m_sVunGuid, FALSE, e.sFocusGuid);
    m_spGridView->ScrollRows(e.nScrollX, e.nScrollY);
}

int CViewLiteratureList::ShowItem(std::shared_ptr<SItemData> item, int) {
    if (!item) return 1;
    if (!m_sVunGuid.empty() && m_spGridView) StoreState();
    m_sVunGuid = item->sVunGuid;
    m_sObjGuid = item->sObjGuid;
    m_nItemType = item->nType;
    m_spItem = item;
    // The item shown now starts without a search unless its stored state has one.
    m_strSearch.clear();
    InvalidateRowCache();
    ResetSearchBar();
    if (m_spGridView) {
        m_spGridView->SetLiteratureList(item->sVunGuid, FolderArgument());
        RestoreState();
    }
    return 1;
}

void CViewLiteratureList::SetSearchText(const std::wstring& text) {
    if (auto edit = Ctrl(kSearchEdit)) {
        edit->SetText(text.c_str());
        SearchList(edit);
    }
}

void CViewLiteratureList::SelectLiterature(const wchar_t* literGuid) {
    if (!m_spGridView || !literGuid) return;
    const int row = m_spGridView->FindRowByKey(literGuid, m_sVunGuid, FALSE);
    if (row >= 0) m_spGridView->SelectRows({row});
}

BOOL CViewLiteratureList::PreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    HWND main = CGlobalRes::Instance().GetMainWnd();
    bool inside = false;
    for (HWND w = msg->hwnd; w && w != main; w = GetParent(w)) {
        if (w == m_hSearchBar && m_hSearchBar) return FALSE;
        if (w == m_hWnd) {
            inside = true;
            break;
        }
    }
    if (!inside) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if (ctrl && msg->wParam == 'A') {
            OnCommand(kCmdSelectAll);
            return TRUE;
        }
        if (ctrl && msg->wParam == 'C') {
            OnCommand(kCmdCopy);
            return TRUE;
        }
        if (ctrl && msg->wParam == 'V') {
            OnCommand(kCmdPaste);
            return TRUE;
        }
        if (!ctrl && msg->wParam == VK_DELETE) DeleteSelected();
    }
    return m_spGridView ? m_spGridView->PreTranslateMessage(msg) : FALSE;
}

LRESULT CViewLiteratureList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return OnCreate();
        case WM_DESTROY:
            if (CMessageLoop* loop = ThreadLoop()) loop->RemoveMessageFilter(this);
            return 0;
        case WM_SIZE:
            OnSize();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONDBLCLK:
            return 0;
        case kRowDragOver:
            return OnRowDragOver();
        case kRowDrop:
            return 0;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (HIWORD(wParam) == EN_CHANGE) {
                if (id == 121) {
                    if (m_bSkipEditChange) {
                        m_bSkipEditChange = FALSE;
                    } else if (!m_strSearch.empty()) {
                        m_strSearch.clear();
                        if (m_spGridView) m_spGridView->SetLiteratureList(m_sVunGuid, FolderArgument());
                    }
                }
                return 0;
            }
            if ((id >= 32920 && id <= 32934) || id == kCmdCut || id == kCmdExportNotes || id == kCmdDownloadFullText ||
                id == kCmdDuplicatesInUnit || id == kCmdDuplicatesAcrossUnits) {
                OnCommand(id);
                return 0;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        }
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            m_hGridWnd = nullptr;
            m_hSearchBar = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            if (msg == DragImageMessage()) return OnGetDragImage(reinterpret_cast<SHDRAGIMAGE*>(lParam));
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace View
