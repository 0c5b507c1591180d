/*
 * Carries traffic in two directions between the navigation tree and the worker thread. Operations
 * such as InitTree, AddVunNode and RefreshNoteNodes fill a heap request and pass it to Queue.
 * Results come back as window messages through WindowProc and OnMessage to handlers that take over
 * the heap record, bring its GUIDs to one spelling, find the node with FindItem and change the
 * tree. m_ctx.cancel is shared by both directions: once it is set, Queue refuses requests and the
 * handlers only free what they were given. m_pending rises with each accepted request and falls
 * with each requestDone message.
 */
#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Common/Log/DetailLog.h"

namespace {

constexpr wchar_t kClass[] = L"VemoNaviTreePan";
constexpr wchar_t kLogSource[] = L"WndNaviTreePan.cpp";

// The skin texts the pane and its worker use as captions.
constexpr int kCaptionIds[] = {40076, 40077, 40079, 40081, 40082, 40084, 40085, 40087, 40092,
                               40093, 40094, 40095, 40096, 40097, 40098, 40099, 40108};

// Three refusals in OnTreeItemInsert write this same line: a null record, a kind that may not be
// inserted, and a folder that already has a node. The log line alone does not tell them apart.
void LogInsertRefused() {
    VEMO_LOG_AS(kLogSource, L"CWndNaviTreePan::OnTreeItemInsert", CXLOG_LEVEL_MESSAGE,
                                  L"ERROR Add Foleder");
}

// The comparison is exact, so a built-in name in another case counts as an ordinary GUID and
// NormGuid upper-cases it.
bool IsBuiltInUnit(const std::wstring& guid) { return guid == kTempReadGuid || guid == kBrowserImportGuid; }

}  // namespace

// Only the letters a to z change, whatever the locale, so "{3f-ab}" becomes "{3F-AB}". Normalising
// twice gives the same result, so callers need not know whether a GUID has already been through
// here.
std::wstring CWndNaviTreePan::NormGuid(const std::wstring& guid) {
    if (IsBuiltInUnit(guid)) return guid;
    std::wstring g = guid;
    for (wchar_t& c : g)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return g;
}

CWndNaviTreePan::CWndNaviTreePan(ISwitchboard* sb) : m_sb(sb) {
    m_factory = CGlobalRes::Instance().GetUIFactory();
    m_tree.SetUIFactory(m_factory);
    m_tree.SetEventSink(this);
    // Files dropped from other programs open as the program opens any file.
    m_tree.SetFileOpener([](const std::wstring& path) { CGlobalRes::Instance().OpenFile(path); });
    // The context is filled before Initialize hands its address to the worker thread, so the
    // captions are complete when that thread starts. Caption in turn needs m_factory, which is set
    // above.
    m_ctx.sb = sb;
    for (int id : kCaptionIds) m_ctx.captions[id] = Caption(id);
    if (m_sb) m_sb->AttachDataNotice(this);
    // The web-service client's notices, when the process runs one.
    m_courier = INetCourier::Running();
    if (m_courier) m_courier->AttachNotify(this);
    // One worker thread: requests run one at a time in queueing order. A pool that does not
    // start leaves the pane without workers.
    m_poolRunning = SUCCEEDED(m_pool.Initialize(&m_ctx, 1));
}

CWndNaviTreePan::~CWndNaviTreePan() {
    // No notice reaches the pane while it is torn down.
    if (m_sb) m_sb->DetachDataNotice(this);
    // The client may have ended or been replaced since the constructor ran, so the stored pointer
    // is used only if it is still the running one.
    if (m_courier && m_courier == INetCourier::Running()) m_courier->DetachNotify(this);
    // This comes before DestroyWindow because the worker may be waiting for an answer from the
    // window. The WM_DESTROY that follows calls Shutdown again, which then returns early. If the
    // window went first, WM_NCDESTROY has already cleared m_hWnd.
    Shutdown();
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

// A missing factory or a missing text gives an empty string, so callers never see a null pointer.
std::wstring CWndNaviTreePan::Caption(int id) const {
    const wchar_t* s = m_factory ? m_factory->GetStringText(id, 0) : nullptr;
    return s ? s : L"";
}

std::wstring CWndNaviTreePan::User() const { return m_user.empty() ? ZySysUser::Instance().GetUser() : m_user; }

// May be called repeatedly: each call sets the cancel flag, but only the first one with a running
// pool waits. m_poolRunning is cleared before the wait because messages handled during it can lead
// back here or into Queue, and both must find the pool stopped.
void CWndNaviTreePan::Shutdown() {
    m_ctx.cancel = true;
    if (!m_poolRunning) return;
    m_poolRunning = false;
    // The pool is shut down on a thread of its own while this one goes on serving what the
    // worker sends it (its sends are answered at once now that the cancel flag is set).
    std::atomic<bool> done{false};
    // The thread writes to `done` on this stack frame, so the join at the end must stay: it keeps
    // the variable alive until the thread has finished.
    std::thread stopper([this, &done] {
        m_pool.Shutdown();
        done = true;
    });
    MSG msg;
    while (!done) {
        // Sleeps until another thread sends a message, or for 20 ms at most. Nothing signals
        // `done` to this wait, so the timeout limits how late the loop notices it.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        // The peek is what delivers the waiting sent messages to the window procedure. With
        // PM_NOREMOVE, posted messages stay in the queue for the normal message loop.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    stopper.join();
}

// ---- Window --------------------------------------------------------------------------------------

HWND CWndNaviTreePan::Create(HWND parent, const RECT& rect, UINT id) {
    // The local static registers the class on the first call only. Its result is not used further;
    // CreateWindowExW returns null for a class it does not know.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CWndNaviTreePan::WindowProc;
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, this);
}

LRESULT CALLBACK CWndNaviTreePan::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CWndNaviTreePan*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The object pointer given to CreateWindowExW arrives here. m_hWnd is set now because
    // WM_CREATE comes while CreateWindowExW is still running and already needs the handle. A
    // message that arrives earlier finds no object and gets default handling.
    if (msg == WM_NCCREATE) {
        self = static_cast<CWndNaviTreePan*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
    }
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // This is the last message of the window. Clearing both links keeps later code from reaching
    // the object through the window, and the destructor from destroying the window a second time.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CWndNaviTreePan::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The registered messages get their numbers at run time, so they are compared one by one after
    // the switch, whose cases must be constants.
    const STreeMessages& m = TreeMessages();
    switch (msg) {
        case WM_CREATE: {
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            m_tree.Create(m_hWnd, rc, TVS_FULLROWSELECT | TVS_EDITLABELS | TVS_LINESATROOT | TVS_HASBUTTONS);
            return 0;
        }
        case WM_SIZE:
            if (m_tree.GetHWND()) MoveWindow(m_tree.GetHWND(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        case WM_DESTROY:
            // The handle is still valid at this point, so the worker's outstanding sends can be
            // answered before the window is gone.
            Shutdown();
            return 0;
        default:
            break;
    }
    if (msg == m.insert) return OnTreeItemInsert(reinterpret_cast<STreeInsertData*>(wParam), lParam);
    if (msg == m.update) {
        OnTreeItemUpdate(reinterpret_cast<STreeUpdateData*>(wParam));
        return 0;
    }
    if (msg == m.getItem)
        return reinterpret_cast<LRESULT>(OnGetTreeItem(static_cast<int>(wParam), reinterpret_cast<STreeItemKey*>(lParam)));
    if (msg == m.expand) {
        if (wParam && !m_ctx.cancel) m_tree.Expand(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    }
    if (msg == m.editLabel) {
        if (!m_ctx.cancel) OnEditLabel(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    }
    if (msg == m.deleteVun) {
        // Passed on even after a cancel, because OnDeleteVun owns the string and has to free it.
        // The expand and editLabel messages carry only a node handle and can simply be dropped.
        OnDeleteVun(reinterpret_cast<std::wstring*>(lParam));
        return 0;
    }
    if (msg == m.openLastRead) {
        if (m_reopenExitState && !m_ctx.cancel) OnOpenLastRead();
        return 0;
    }
    if (msg == m.requestDone) {
        // Balances the increment in Queue; the test keeps the count from going below zero.
        if (m_pending > 0) --m_pending;
        return 0;
    }
    BOOL handled = FALSE;
    // Control notifications are first offered back to the control that sent them. A WM_NOTIFY that
    // is not handled there goes on to the parent window, and everything else gets default
    // handling.
    const LRESULT r = vemo::platform::controls::ReflectNotification(m_hWnd, msg, wParam, lParam, &handled);
    if (handled) return r;
    if (msg == WM_NOTIFY) return SendMessageW(GetParent(m_hWnd), msg, wParam, lParam);
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

// ---- Registered messages -----------------------------------------------------------------------

LRESULT CWndNaviTreePan::OnTreeItemInsert(STreeInsertData* data, LPARAM lParam) {
    // The result is the new node's handle, the handle of a folder that was already there, or 0
    // when nothing was inserted. The sender gets it as the result of its send.
    if (!data) {
        LogInsertRefused();
        return 0;
    }
    // Ownership is taken before the checks below, so each later return frees the record.
    std::unique_ptr<STreeInsertData> own(data);
    if (m_ctx.cancel || !m_tree.GetHWND()) return 0;
    if (data->nType == eItemLiterature || !ItemKindOf(data->nType)) {
        LogInsertRefused();
        return 0;
    }
    const std::wstring vun = NormGuid(data->sVunGuid), obj = NormGuid(data->sObjGuid);
    HTREEITEM after = data->hInsertAfter;
    // With lParam 1 a folder goes behind the last folder of its parent, and the position named in
    // the record is ignored.
    if (lParam == 1 && data->nType == eItemFolder) after = m_tree.GetLastFolderChild(data->hParent);
    if (data->nType == eItemFolder) {
        VEMO_DETAIL(kLogSource, L"CWndNaviTreePan::OnTreeItemInsert", L"pData->sVunGuid: %s, pData->sObjGuid: %s",
                    vun.c_str(), obj.c_str());
        // Folders are the one kind checked for duplicates. The existing handle is returned rather
        // than 0, so the sender still has a node to work with.
        if (HTREEITEM existing = FindItem(vun, eItemFolder, obj)) {
            LogInsertRefused();
            return reinterpret_cast<LRESULT>(existing);
        }
    }
    VEMO_DETAIL(kLogSource, L"CWndNaviTreePan::OnTreeItemInsert", L"插入名称: %s, 所属学习单元ID: %s",
                data->sName.c_str(), vun.c_str());
    HTREEITEM item = m_tree.InsertItem(data->sName, data->hParent, data->nType, vun, data->nCount, obj, after);
    // A pending selection waits for its own unit's node (other insertions leave it).
    if (item && (data->nType == eItemVunOpened || data->nType == eItemVunClosed) && !m_sSelectVunGuid.empty() &&
        vun == m_sSelectVunGuid) {
        // Cleared before the selection because TVM_SELECTITEM raises the selection notifications
        // before it returns, and code run from them must not find the request still pending.
        m_sSelectVunGuid.clear();
        SendMessageW(m_tree.GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    return reinterpret_cast<LRESULT>(item);
}

void CWndNaviTreePan::OnTreeItemUpdate(STreeUpdateData* data) {
    std::unique_ptr<STreeUpdateData> own(data);
    if (!data || data->nType == 0 || m_ctx.cancel) return;
    // For a label this field holds its caption, not a GUID, so changing the case would make the
    // lookup miss it. The unit GUID needs no treatment here because FindItem normalises it.
    const std::wstring obj = data->nType == eItemNoteLabel ? data->sObjGuid : NormGuid(data->sObjGuid);
    HTREEITEM item = FindItem(data->sVunGuid, data->nType, obj);
    SItemData* d = m_tree.GetItemData(item);
    if (!d) return;
    // Operations 1, 3 and 4 change only the count and return after repainting one row. Operations
    // 0, 2 and 5 change the caption or state and leave the switch for the full repaint. An unknown
    // operation changes nothing.
    switch (data->nOperation) {
        case 0:
            m_tree.SetItemCaption(item, data->sText);
            break;
        case 1:
            d->nCount = data->nValue;
            m_tree.InvalidateItem(item);  // a count changes its own row only
            return;
        case 2:
            d->nCount = data->nValue;
            m_tree.SetItemCaption(item, data->sText);
            break;
        case 3:
            d->nCount += data->nValue;
            m_tree.InvalidateItem(item);
            return;
        case 4:
            // The count stops at zero: 5 less 2 gives 3, while 2 less 5 gives 0 and not -3.
            d->nCount = std::max(0, d->nCount - data->nValue);
            m_tree.InvalidateItem(item);
            return;
        case 5:
            d->nState = data->nValue;
            break;
        default:
            return;
    }
    InvalidateRect(m_tree.GetHWND(), nullptr, FALSE);
}

HTREEITEM CWndNaviTreePan::OnGetTreeItem(int kind, STreeItemKey* key) {
    if (!key) return nullptr;
    const std::wstring vun = NormGuid(key->sVunGuid);
    const std::wstring obj = kind == eItemNoteLabel ? key->sObjGuid : NormGuid(key->sObjGuid);
    // The key is copied and freed before the cancel check, so it is released whether or not a
    // lookup follows.
    delete key;
    if (m_ctx.cancel) return nullptr;
    if (kind == eItemFolder && obj == vun) kind = eItemVunOpened;  // a folder's parent that is the unit itself
    return FindItem(vun, kind, obj);
}

void CWndNaviTreePan::OnEditLabel(HTREEITEM item) {
    // The order matters: a tree view must have the focus before it accepts TVM_EDITLABELW, and the
    // node is selected and scrolled into view before its edit box opens. Without an item only the
    // focus moves.
    SetFocus(m_tree.GetHWND());
    if (!item) return;
    SendMessageW(m_tree.GetHWND(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SendMessageW(m_tree.GetHWND(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(m_tree.GetHWND(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item));
}

void CWndNaviTreePan::OnDeleteVun(std::wstring* guidText) {
    if (!guidText) return;
    const std::wstring guid = NormGuid(*guidText);
    delete guidText;
    if (m_ctx.cancel) return;
    if (HTREEITEM unit = m_tree.FindVunItem(guid, TVI_ROOT)) {
        // The node to show next has to be chosen while the unit still has its neighbours: the next
        // sibling, else the previous one, else the parent. It is chosen only if the current node
        // is the unit or carries its GUID, as its folders do; otherwise `show` stays null and the
        // frame hears nothing.
        HTREEITEM show = nullptr;
        const HTREEITEM current = m_tree.GetCurrentItem();
        SItemData* cur = m_tree.GetItemData(current);
        if (current == unit || (cur && cur->sVunGuid == guid)) {
            show = m_tree.GetNextSiblingItem(unit);
            if (!show) show = m_tree.GetPrevSiblingItem(unit);
            if (!show) show = m_tree.GetParentItem(unit);
        }
        HWND tree = m_tree.GetHWND();
        // Drawing is off while the unit and everything below it goes, so the tree repaints once at
        // the end.
        SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
        m_tree.DeleteItem(unit, false);
        SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(tree, nullptr, FALSE);
        if (SItemData* s = m_tree.GetItemData(show)) {
            // The frame gets a new record with only the unit GUID, tag, type and handle, whereas
            // OnSelChanged hands over the node's own record.
            auto item = std::make_shared<SItemData>();
            item->sVunGuid = s->sVunGuid;
            item->nTag = s->nTag;
            item->nType = s->nType;
            item->hItem = show;
            CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        }
    }
    // Runs even when the unit had no node, so the list forgets it in any case.
    auto it = std::find(m_vecVunGuid.begin(), m_vecVunGuid.end(), guid);
    if (it != m_vecVunGuid.end()) m_vecVunGuid.erase(it);
}

// ---- Operations ----------------------------------------------------------------------------------

bool CWndNaviTreePan::Queue(SRefreshRequest* request) {
    // Queue owns the request from here on: it goes to the pool or is deleted, so callers must not
    // touch it after the call.
    request->hWnd = m_hWnd;
    if (!m_poolRunning || m_ctx.cancel || !m_pool.QueueRequest(request)) {
        delete request;  // a refused request is dropped
        return false;
    }
    // Counting after queueing cannot miss a quick finish, because the requestDone message is
    // handled on this same thread and so not before this function has returned.
    ++m_pending;
    return true;
}

void CWndNaviTreePan::SetVunList(const std::vector<std::wstring>& guids) {
    m_vecVunGuid.clear();
    // IsKnownVun, AddVunNode and OnDeleteVun compare entries with ==, so the list must hold the
    // normalised spelling.
    for (const auto& g : guids) m_vecVunGuid.push_back(NormGuid(g));
}

void CWndNaviTreePan::InitTree(bool openLastRead) {
    if (!m_tree.GetHWND()) return;
    SendMessageW(m_tree.GetHWND(), TVM_SETITEMHEIGHT, 22, 0);
    // Each top node is appended last, so the order of these calls is the order on screen. Nothing
    // here empties the tree: calling this again without DeleteAllItems adds a second set. The
    // root's handle travels in the request below, so the node must exist before queueing.
    HTREEITEM root = m_tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_LAST);
    m_tree.InsertItem(Caption(40084), TVI_ROOT, eItemTempRead, kTempReadGuid, -1, kTempReadGuid, TVI_LAST);
    m_tree.InsertItem(Caption(40087), TVI_ROOT, eItemBrowserImport, kBrowserImportGuid, -1, kBrowserImportGuid,
                      TVI_LAST);
    if (HTREEITEM bin = m_tree.InsertItem(L"回收站", TVI_ROOT, eItemRecycleRoot, L"", -1, L"", TVI_LAST)) {
        m_tree.InsertItem(Caption(40108), bin, eItemRecycleVun, L"", 0, L"", TVI_LAST);
        m_tree.InsertItem(Caption(40082), bin, eItemRecycleLiterature, L"", 0, L"", TVI_LAST);
        m_tree.InsertItem(Caption(40079), bin, eItemRecycleNote, L"", 0, L"", TVI_LAST);
    }
    if (root) m_tree.Expand(root);
    m_tree.SetDataLayer(m_sb, User());
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshInitTree;
    r->openLastRead = openLastRead ? 1 : 0;
    r->root = root;
    r->user = User();
    Queue(r);
}

void CWndNaviTreePan::DeleteAllItems() {
    m_tree.DeleteAllItems();
    m_vecVunGuid.clear();
}

SItemData* CWndNaviTreePan::GetItemData(HTREEITEM& item) {
    if (!item) item = GetCurrentItem();
    return m_tree.GetItemData(item);
}

// GetItemData follows the same choice when it is given an empty handle, so a handler that asks for
// item 0 during a menu command gets the right-clicked node.
HTREEITEM CWndNaviTreePan::GetCurrentItem() {
    return m_bMenuCommand ? m_tree.GetSelectedItem() : m_tree.GetCurrentItem();
}

HTREEITEM CWndNaviTreePan::GetParentItem(HTREEITEM item) { return item ? m_tree.GetParentItem(item) : nullptr; }

HTREEITEM CWndNaviTreePan::RootOfKind(int kind) {
    for (HTREEITEM c = m_tree.GetRootItem(); c; c = m_tree.GetNextSiblingItem(c))
        if (SItemData* d = m_tree.GetItemData(c); d && d->nType == kind) return c;
    return nullptr;
}

// Looks at direct children only. A null parent gives null, which lets FindItem nest these calls
// without checking each level. A null `vun` accepts any unit, as the recycle bins need, since
// their nodes carry no unit GUID.
HTREEITEM CWndNaviTreePan::ChildOfKind(HTREEITEM parent, int kind, const std::wstring* vun) {
    if (!parent) return nullptr;
    for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c))
        if (SItemData* d = m_tree.GetItemData(c); d && d->nType == kind && (!vun || d->sVunGuid == *vun)) return c;
    return nullptr;
}

HTREEITEM CWndNaviTreePan::FindItem(const std::wstring& vunGuid, int kind, const std::wstring& objGuid) {
    // The kind fixes the path to walk, so the tree is not searched as a whole. For eItemNoteToday
    // the path is unit root, open unit, note root, by-time group, then the child of that kind. A
    // missing level anywhere gives null.
    if (!m_tree.GetHWND() || kind < 0 || kind > 30 || kind == 27 || kind == 29) return nullptr;
    const std::wstring vun = NormGuid(vunGuid);
    const std::wstring obj = kind == eItemNoteLabel ? objGuid : NormGuid(objGuid);
    // Only an open unit is found this way, so literature and note lookups below a closed unit give
    // null. eItemVunClosed uses FindUnitNode instead, which accepts either state.
    auto unitNode = [&] { return ChildOfKind(RootOfKind(eItemVunRoot), eItemVunOpened, &vun); };
    switch (kind) {
        case eItemVunOpened:
            return unitNode();
        case eItemVunClosed:
            return FindUnitNode(vun);
        case eItemFolder:
            return FindFolderNode(vun, obj);
        case eItemLiterature: {
            HTREEITEM unit = unitNode();
            return unit ? m_tree.FindLiteratureItem(obj, vun, unit) : nullptr;
        }
        case eItemNoteRoot:
        case eItemNoteConflict:
            return ChildOfKind(unitNode(), kind, &vun);
        case eItemNoteThesis:
        case eItemNoteLabels:
        case eItemNoteByTime:
        case eItemNoteImportant:
            return ChildOfKind(ChildOfKind(unitNode(), eItemNoteRoot, &vun), kind, &vun);
        case eItemNoteDomestic:
        case eItemNoteForeign:
        case eItemNoteBackground: {
            HTREEITEM group = FindItem(vun, eItemNoteThesis, L"");
            if (!group) return nullptr;
            const int caption = kind == eItemNoteDomestic  ? kThesisDomesticText
                                : kind == eItemNoteForeign ? kThesisForeignText
                                                           : kThesisBackgroundText;
            // A child of the thesis group may carry the wanted kind itself or be a label node with
            // the matching skin caption; either is accepted. If the lookup by caption finds
            // nothing, the loop goes on to the next child.
            for (HTREEITEM c = m_tree.GetChildItem(group); c; c = m_tree.GetNextSiblingItem(c)) {
                SItemData* d = m_tree.GetItemData(c);
                if (!d || d->sVunGuid != vun) continue;
                if (d->nType == kind) return c;
                if (d->nType == eItemNoteLabel)
                    if (HTREEITEM label = FindItem(vun, eItemNoteLabel, Caption(caption))) return label;
            }
            return nullptr;
        }
        case eItemNoteLabel: {
            // A skin without the thesis texts gives empty captions, and an empty name would equal
            // them and be taken for a thesis label.
            if (obj.empty()) return nullptr;
            // The text decides the group: the three thesis captions are looked up only under the
            // thesis group, any other label only under the labels group.
            const bool thesis = obj == Caption(kThesisDomesticText) || obj == Caption(kThesisForeignText) ||
                                obj == Caption(kThesisBackgroundText);
            HTREEITEM group = FindItem(vun, thesis ? eItemNoteThesis : eItemNoteLabels, L"");
            if (!group) return nullptr;
            for (HTREEITEM c = m_tree.GetChildItem(group); c; c = m_tree.GetNextSiblingItem(c))
                if (SItemData* d = m_tree.GetItemData(c);
                    d && d->nType == eItemNoteLabel && d->sVunGuid == vun && d->sText == obj)
                    return c;
            return nullptr;
        }
        case eItemNoteToday:
        case eItemNoteWeek:
        case eItemNoteMonth:
        case 16:
        case eItemNoteByDate:
            return ChildOfKind(FindItem(vun, eItemNoteByTime, L""), kind, &vun);
        case eItemRecycleNote:
        case eItemRecycleVun:
        case eItemRecycleLiterature:
            return ChildOfKind(RootOfKind(eItemRecycleRoot), kind, nullptr);
        default:  // 0, 19, 23, 24, 25, 26, 30
            return RootOfKind(kind);
    }
}

void CWndNaviTreePan::SelectItemOf(SItemData* record) {
    if (!record) return;
    // hItem is both input and result. A handle already there is used without a lookup; otherwise
    // the record's kind decides whether unit and kind, label text, unit GUID or folder GUID
    // identifies the node.
    if (!record->hItem) {
        const int k = record->nType;
        HTREEITEM found = nullptr;
        if (k == eItemVunRoot || (k >= eItemRecycleRoot && k <= eItemTempRead) || k == eItemScholarSearch || k == 26 ||
            k == eItemBrowserImport || k == eItemNoteRoot || k == eItemNoteThesis || k == eItemNoteLabels ||
            (k >= eItemNoteByTime && k <= eItemNoteMonth) || k == eItemNoteByDate || k == eItemNoteImportant ||
            k == eItemThesisReport)
            found = FindItem(record->sVunGuid, k, L"");
        else if (k == eItemNoteLabel)
            found = FindItem(record->sVunGuid, k, record->sText);
        else if (k == eItemVunOpened || k == eItemVunClosed)
            found = m_tree.FindVunItem(NormGuid(record->sVunGuid), TVI_ROOT);
        else if (k == eItemFolder)
            found = m_tree.FindFolderItem(NormGuid(record->sObjGuid), NormGuid(record->sVunGuid), TVI_ROOT);
        // Records (kind 4 and anything else) have no nodes in this tree.
        record->hItem = found;
    }
    if (!record->hItem) return;
    // A node that is already current is not selected again. If the selection fails, the handle is
    // cleared so the caller can tell.
    if (record->hItem != m_tree.GetCurrentItem() && !m_tree.SelectItemQuiet(record->hItem)) record->hItem = nullptr;
}

void CWndNaviTreePan::AddVunNode(const std::shared_ptr<SVunInfo>& unit, int value, int mode) {
    if (!unit) return;
    const std::wstring guid = NormGuid(unit->sVunGuid);
    // An empty tree gets its unit root here, so that RootOfKind below has a parent to put in the
    // request.
    if (!m_tree.GetRootItem()) m_tree.InsertItem(L"学习单元", TVI_ROOT, eItemVunRoot, L"", -1, L"", TVI_FIRST);
    if (mode == 2) {
        if (m_sb) {
            RecordList<SVunInfo> units;
            m_sb->GetAllVun(units, User(), -1);
            // Chooses the neighbour passed to UpdateVunPos so that open units stay ahead of closed
            // ones. A closed unit takes the last unit in the list, an open one the unit just ahead
            // of the first closed one; "Unit" stands when there is no such unit.
            std::wstring before = L"Unit";
            if (units.size() == 1) {
                before = unit->sVunGuid;
            } else if (!units.empty()) {
                if (unit->nIsClosed == 1) {
                    before = units.back()->sVunGuid;
                } else {
                    size_t firstClosed = units.size();
                    for (size_t i = 0; i < units.size(); ++i)
                        if (units[i] && units[i]->nIsClosed == 1) {
                            firstClosed = i;
                            break;
                        }
                    // With A and B open and C closed, firstClosed is 2 and B is chosen. With no
                    // closed unit it keeps the list's size, which selects the last unit.
                    before = firstClosed == 0 ? L"Unit" : units[firstClosed - 1]->sVunGuid;
                }
            }
            // The data layer gets the GUID as the record spells it; the normalised form is for the
            // pane's list and the requests.
            m_sb->UpdateVunPos(unit->sVunGuid, before, User(), value, 1);
        }
    } else if (mode >= 0 && mode <= 4) {
        auto* r = new SRefreshRequest;
        r->nRequest = eRefreshAddVun;
        r->vunName = unit->sVunName;
        r->vunGuid = guid;
        r->user = unit->sUserId.empty() ? User() : unit->sUserId;
        r->root = RootOfKind(eItemVunRoot);
        r->mode = value;
        r->closed = unit->nIsClosed == 1 ? 1 : 0;
        r->sync = unit->nIsSync;
        Queue(r);
    }
    // Searching first keeps a unit that is added again from getting a second entry, which matters
    // because OnDeleteVun erases only one.
    if (std::find(m_vecVunGuid.begin(), m_vecVunGuid.end(), guid) == m_vecVunGuid.end()) m_vecVunGuid.push_back(guid);
}

void CWndNaviTreePan::RemoveVun(const std::wstring& vunGuid, bool reload) {
    if (reload) {
        auto* r = new SRefreshRequest;
        r->nRequest = eRefreshReloadVun;
        r->vunGuid = NormGuid(vunGuid);
        r->user = User();
        Queue(r);
    } else if (m_hWnd) {
        // The message is sent, not posted, so the node and the list entry are gone when this
        // returns; OnDeleteVun frees the string. Without a window nothing is allocated or removed.
        SendMessageW(m_hWnd, TreeMessages().deleteVun, 1, reinterpret_cast<LPARAM>(new std::wstring(vunGuid)));
    }
}

void CWndNaviTreePan::RefreshNoteNodes(const std::wstring& vunGuid, const std::wstring& user) {
    SItemData* d = m_tree.GetItemData(FindUnitNode(vunGuid));
    // Note nodes hang below open units only, so a closed or unknown unit queues no work.
    if (!d || d->nType != eItemVunOpened) return;
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshNoteNodes;
    r->vunGuid = NormGuid(vunGuid);
    r->user = user;
    Queue(r);
}

void CWndNaviTreePan::RefreshRecycleBin(const std::wstring& user, int binKind) {
    auto* r = new SRefreshRequest;
    r->nRequest = eRefreshRecycleCounts;
    r->binKind = binKind;
    r->user = user;
    Queue(r);
}

bool CWndNaviTreePan::IsKnownVun(const std::wstring& guid) const {
    return std::find(m_vecVunGuid.begin(), m_vecVunGuid.end(), NormGuid(guid)) != m_vecVunGuid.end();
}

bool CWndNaviTreePan::IsVunClosed(const std::wstring& vunGuid) {
    SItemData* d = m_tree.GetItemData(FindUnitNode(vunGuid));
    // A unit without a node counts as closed too, so true does not prove that the unit exists.
    return !d || d->nType != eItemVunOpened;
}

// Stored normalised because OnTreeItemInsert compares it with ==. An empty GUID withdraws a
// pending selection.
void CWndNaviTreePan::SetSelectVunGuid(const std::wstring& guid) { m_sSelectVunGuid = NormGuid(guid); }

void CWndNaviTreePan::OnSelChanged(HTREEITEM item) {
    SItemData* d = m_tree.GetItemData(item);
    if (!d) return;
    // The frame shares ownership of the node's own record, which therefore stays valid for it even
    // if the node is deleted meanwhile.
    CGlobalRes::Instance().SendNotifyToFrame(d->shared_from_this(), 0, true);
}
