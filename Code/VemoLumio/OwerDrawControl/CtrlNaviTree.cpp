/*
 * Subclasses a Win32 tree view, paints its rows from skin items and keeps one SItemData record per
 * tree item in m_items. Messages enter at WindowProc and pass to OnMessage; the parent has to
 * reflect WM_NOTIFY back as OCM_NOTIFY, from where OnNotify updates m_current and m_editing,
 * starts drags and calls m_sink. OnPaint lets the tree view paint into a bitmap, and its
 * custom-draw notices lead to DrawItem. Drops are planned first by reading the tree (PlanDrop,
 * PlanRecordsDrop) and then carried out by RunDrop through m_sb.
 */
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Gdi/FileIcons.h"
#include "Platform/Gdi/GdiBitmap.h"
#include "Platform/Gdi/Icons.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/Text/CodePage.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"

namespace OwerDrawControl {

namespace {

// Window property that leads from the HWND back to its object; Create sets it, WindowProc reads it
// and takes it away at WM_NCDESTROY.
constexpr wchar_t kObjectProp[] = L"VemoLumio.CtrlNaviTree";

// The skin numbers the control uses.
constexpr int kTreeFont = 30014, kFolderEditFont = 30000, kUnitEditFont = 30001, kTreeBackColour = 10011;

// The file-type icon cache: lower-case extension (with its dot) -> (icon, index).
struct IconCache {
    // Guards both the map and the counter below; hold it for the whole lookup-and-insert, or two
    // threads could give one extension two indices.
    std::mutex lock;
    std::map<std::wstring, std::pair<HICON, int>> byExtension;
    // Index for the next new extension. Entries are not removed, so an index once handed out, for
    // instance as a literature item's nCount, keeps its meaning.
    int next = 0;
};
IconCache& Icons() {
    static IconCache* cache = new IconCache;  // kept for the life of the process
    return *cache;
}

}  // namespace

// Cuts blanks, tabs, line ends and the ideographic space U+3000 from the end; leading blanks stay.
// A text of blanks alone becomes empty. Captions and typed names both pass through here, so they
// can be compared directly.
std::wstring TrimRight(const std::wstring& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\r' ||
                       text[end - 1] == L'\n' || text[end - 1] == 0x3000))
        --end;
    return text.substr(0, end);
}

// Splits a row by offsets from the caption's left edge: glyph and icon lie to its left and share
// the edge at kIconLeft. The count begins where the widened caption ends and takes the rest of the
// row, so a change to kTextWiden moves both.
CCtrlNaviTree::SRowLayout CCtrlNaviTree::LayoutRow(const RECT& row, const RECT& text) {
    SRowLayout l;
    l.text = text;
    l.text.right += kTextWiden;
    l.glyph = RECT{text.left - kGlyphLeft, text.top, text.left - kIconLeft, text.bottom};
    l.icon = RECT{text.left - kIconLeft, text.top, text.left - kIconRight, text.bottom};
    l.count = RECT{l.text.right, row.top, row.right, row.bottom};
    return l;
}

// The shell's drag-image helper sends this registered message to the drag window. Its number is
// known at run time, hence the member.
CCtrlNaviTree::CCtrlNaviTree() : m_dragImageMessage(RegisterWindowMessageW(L"ShellGetDragImage")) {}

// DestroyWindow comes first, while the object can still serve the messages it causes; WM_NCDESTROY
// passes through WindowProc and clears m_hWnd. The image list goes last because a tree view does
// not destroy the list it was given.
CCtrlNaviTree::~CCtrlNaviTree() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    if (m_images) ImageList_Destroy(m_images);
}

HWND CCtrlNaviTree::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
    HWND h = CreateWindowExW(0, WC_TREEVIEWW, L"NaviTree", kStyle | style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (!h) return nullptr;
    m_hWnd = h;
    // The property must be in place before the window procedure is swapped: WindowProc finds the
    // object through it and hands messages to DefWindowProcW without it.
    SetPropW(h, kObjectProp, reinterpret_cast<HANDLE>(this));
    m_super = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    // Room for a 16x16 icon before every caption; the icons themselves come from the skin.
    m_images = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 1);
    SendMessageW(h, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    // Without a factory the tree keeps the system font and colours, and Skin draws nothing, so
    // m_factory has to be set before Create for the skin's font and background.
    if (m_factory) {
        if (HFONT font = m_factory->GetFont(kTreeFont, 0)) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        SendMessageW(h, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(m_factory->GetColorRef(kTreeBackColour, 0)));
    }
    // Its own drop target: its items as CF_TEXT, files as CF_HDROP, records of any program's
    // list in the literature format.
    SetTargetWindow(h);
    // Registration fails on a thread without OleInitialize. Create then still returns the window,
    // which merely takes no drops and has no formats listed.
    if (SUCCEEDED(RegisterDragDrop(h, this)))
        for (CLIPFORMAT format : {static_cast<CLIPFORMAT>(CF_TEXT), static_cast<CLIPFORMAT>(CF_HDROP),
                                  static_cast<CLIPFORMAT>(LiteratureClipboardFormat())})
            AddSuportedFormat(FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return h;
}

LRESULT CALLBACK CCtrlNaviTree::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CCtrlNaviTree*>(GetPropW(hwnd, kObjectProp));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Last message of the window: undo the subclassing, drop all records and handles, then let the
    // tree view free its own data. Pointers from GetItemData lose their owner here.
    if (msg == WM_NCDESTROY) {
        // Copied first because the original procedure is still needed after the teardown below.
        const WNDPROC super = self->m_super;
        RemovePropW(hwnd, kObjectProp);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        self->m_items.clear();
        self->m_current = self->m_dragged = self->m_editing = nullptr;
        self->m_hWnd = nullptr;
        return CallWindowProcW(super, hwnd, msg, wParam, lParam);
    }
    return self->OnMessage(msg, wParam, lParam);
}

// Goes straight to the tree view's own procedure. SendMessageW in its place would come back
// through OnMessage and, for painting, recurse without end.
LRESULT CCtrlNaviTree::CallSuper(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return CallWindowProcW(m_super, m_hWnd, msg, wParam, lParam);
}

LRESULT CCtrlNaviTree::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
            // The skin backgrounds span whole rows: scrolling repaints everything.
            InvalidateRect(m_hWnd, nullptr, FALSE);
            return CallSuper(msg, wParam, lParam);
        // The tree's own WM_NOTIFY, reflected by the parent; the value returned here is the answer
        // to the notice.
        case OCM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(lParam));
        // Claims the background is erased. OnPaint does the erasing in its bitmap, so the screen
        // does not flash between erase and paint.
        case WM_ERASEBKGND:
            return 1;
        // WM_PRINTCLIENT carries a DC in wParam and WM_PAINT normally carries 0; OnPaint tells the
        // two cases apart by that.
        case WM_PAINT:
        case WM_PRINTCLIENT:
            OnPaint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            // A registered message number is no compile-time constant, so it cannot be a case
            // label.
            if (msg == m_dragImageMessage) return OnGetDragImage(reinterpret_cast<SHDRAGIMAGE*>(lParam));
            // Other reflected notices get what the original message would have got.
            if (msg >= OCM__BASE && msg <= OCM__LAST) return DefWindowProcW(m_hWnd, msg - OCM__BASE, wParam, lParam);
            return CallSuper(msg, wParam, lParam);
    }
}

// Paints through a memory bitmap the size of the area. With a given DC the whole client area is
// drawn and BeginPaint is left out; otherwise the update rectangle is used.
void CCtrlNaviTree::OnPaint(HDC given) {
    PAINTSTRUCT ps{};
    RECT area{};
    HDC target = given;
    if (given) {
        GetClientRect(m_hWnd, &area);
    } else {
        target = BeginPaint(m_hWnd, &ps);
        area = ps.rcPaint;
    }
    // An empty area skips the drawing, but EndPaint below must still run to close the BeginPaint.
    if (target && area.right > area.left && area.bottom > area.top) {
        HDC mem = CreateCompatibleDC(target);
        const int w = area.right - area.left, h = area.bottom - area.top;
        HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
        HGDIOBJ old = SelectObject(mem, bitmap);
        SetWindowOrgEx(mem, area.left, area.top, nullptr);
        // OnCustomDraw tests rows against m_paintArea. The outer value is put back afterwards so
        // that a nested paint does not spoil the one around it.
        const RECT outer = m_paintArea;
        m_paintArea = area;
        // Both calls bypass OnMessage, which would swallow the erase and send the paint back here.
        // The tree view paints into the DC given in wParam.
        CallSuper(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
        CallSuper(WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
        m_paintArea = outer;
        // Back to the plain origin, because the BitBlt reads its source from 0,0 in the memory
        // DC's coordinates.
        SetWindowOrgEx(mem, 0, 0, nullptr);
        BitBlt(target, area.left, area.top, w, h, mem, 0, 0, SRCCOPY);
        // The bitmap must be out of the DC before DeleteObject can free it.
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    if (!given) EndPaint(m_hWnd, &ps);
}

LRESULT CCtrlNaviTree::OnNotify(NMHDR* header) {
    switch (header->code) {
        case NM_CUSTOMDRAW:
            return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
        // An answer of 1 forbids the edit. Folders and opened units can be renamed; other kinds
        // and items without a record are turned away.
        case TVN_BEGINLABELEDITW: {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            SItemData* data = GetItemData(info->item.hItem);
            if (!data || (data->nType != eItemFolder && data->nType != eItemVunOpened)) return 1;
            if (HWND edit = reinterpret_cast<HWND>(SendMessageW(m_hWnd, TVM_GETEDITCONTROL, 0, 0))) {
                // Editing starts from the stored text, which SetItemCaption keeps in step with the
                // caption.
                SetWindowTextW(edit, data->sText.c_str());
                if (m_factory) {
                    HFONT font = m_factory->GetFont(data->nType == eItemFolder ? kFolderEditFont : kUnitEditFont, 0);
                    if (font) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
                }
            }
            // DrawItem leaves out the caption and count of this item, so that they do not show
            // around the edit box.
            m_editing = info->item.hItem;
            return 0;
        }
        // Each path answers 0, which makes the tree view reject the typed text. The caption
        // changes when SetItemCaption is called, so a refused rename needs no undoing.
        case TVN_ENDLABELEDITW: {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            const HTREEITEM item = m_editing ? m_editing : info->item.hItem;
            // Cleared before the sink is called, so a repaint during the callback draws the
            // caption again.
            m_editing = nullptr;
            if (!m_sink) return 0;
            std::wstring old;
            GetItemText(item, old);
            old = TrimRight(old);
            SItemData* data = GetItemData(item);
            // Editing cancelled (Escape): the name stays as it was; a node that has no object
            // yet is still reported, with the name it has.
            if (!info->item.pszText) {
                if (data && data->sObjGuid.empty()) m_sink->OnEndLabelEdit(item, old);
                return 0;
            }
            std::wstring typed;
            if (HWND edit = reinterpret_cast<HWND>(SendMessageW(m_hWnd, TVM_GETEDITCONTROL, 0, 0))) {
                const int n = GetWindowTextLengthW(edit);
                // One more character for the terminator, then cut to what was really copied: for
                // "abc" n is 3, the buffer 4 long and the result 3.
                typed.resize(static_cast<size_t>(n) + 1);
                typed.resize(static_cast<size_t>(GetWindowTextW(edit, typed.data(), n + 1)));
            } else if (info->item.pszText) {
                typed = info->item.pszText;
            }
            typed = TrimRight(typed);
            // Trailing blanks do not count as a change: "Notes " against "Notes" is not reported,
            // unless the node has no object GUID yet.
            if (typed != old || (data && data->sObjGuid.empty())) m_sink->OnEndLabelEdit(item, typed);
            return 0;
        }
        case TVN_BEGINDRAGW: {
            auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
            // Returns when the drag has ended, since BeginDrag runs the whole drag loop. Items
            // without a record are not dragged.
            if (GetItemData(info->itemNew.hItem)) BeginDrag(info->itemNew.hItem, info->ptDrag);
            return 0;
        }
        case TVN_ITEMEXPANDINGW:
        case TVN_ITEMEXPANDEDW:
            // To TVN_ITEMEXPANDING a 1 refuses the change, so nodes do not open or close through
            // this notice while a unit is dragged. After the fact, at TVN_ITEMEXPANDED, the answer
            // has no effect.
            return m_unitDrag ? 1 : 0;
        case TVN_SELCHANGEDW: {
            if (!m_sink) return 0;
            const HTREEITEM selected = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
            // OnSelectItem follows each selection change, even those the code makes itself;
            // OnSelChanged is held back while m_reportSelection is false.
            m_sink->OnSelectItem(selected);
            if (m_reportSelection) {
                m_sink->OnSelChanged(selected);
                // The current row has a skin of its own, so the old and the new row are both
                // repainted. m_current still names the old item while the sink runs.
                InvalidateItem(m_current);
                InvalidateItem(selected);
                m_current = selected;
            }
            return 0;
        }
        case NM_CLICK: {
            if (!m_sink) return 0;
            const HTREEITEM hit = ItemUnderCursor();
            // A right click can select an item without making it current. Clicking it later brings
            // no TVN_SELCHANGED, since the selection stays, so the change is reported here.
            if (hit && hit == GetSelectedItem() && hit != m_current) {
                m_sink->OnSelChanged(hit);
                InvalidateItem(m_current);
                InvalidateItem(hit);
                m_current = hit;
            }
            return 0;
        }
        case NM_DBLCLK:
            // Reported even when the item is already current, unlike a single click.
            if (m_sink) m_sink->OnSelChanged(GetSelectedItem());
            return 0;
        case NM_RCLICK: {
            if (!m_sink) return 0;
            const HTREEITEM hit = ItemUnderCursor();
            // Off until the sink has returned, so neither the selection below nor one made during
            // the menu raises OnSelChanged. The item is then selected but m_current stays.
            m_reportSelection = false;
            if (hit) SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit));
            const DWORD pos = GetMessagePos();
            // The casts to short keep the sign: left of the primary monitor a coordinate can be
            // negative, and 0xFFF6 must become -10, not 65526. A click on empty space passes a
            // null item.
            m_sink->OnContextMenu(hit, static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
            m_reportSelection = true;
            return 1;  // handled: no WM_CONTEXTMENU follows
        }
        default:
            return 0;
    }
}

// Each stage asks for the next: the answer to the control's prepaint brings the item notices, the
// answer to an item's prepaint brings its postpaint. DrawItem runs in postpaint and so covers what
// the tree view drew by itself.
LRESULT CCtrlNaviTree::OnCustomDraw(NMTVCUSTOMDRAW* draw) {
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            // Rows outside the area being repainted would only be drawn off the bitmap.
            RECT shown{};
            if (!IntersectRect(&shown, &draw->nmcd.rc, &m_paintArea)) return CDRF_SKIPDEFAULT;
            return CDRF_NOTIFYPOSTPAINT;
        }
        case CDDS_ITEMPOSTPAINT: {
            const auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
            RECT text{}, row{};
            // TVM_GETITEMRECT fails for an item that is not visible, and there is then nothing to
            // draw.
            if (!GetItemRect(item, &text, true) || !GetItemRect(item, &row, false)) return CDRF_SKIPDEFAULT;
            DrawItem(item, draw->nmcd.hdc, row, text);
            return CDRF_SKIPDEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
    }
}

// Answers -1 without drawing when there is no factory or no draw list; DrawItem goes on to its
// next part regardless.
int CCtrlNaviTree::Skin(const wchar_t* drawList, HDC dc, const RECT& rect, const wchar_t* text) {
    if (!m_factory || !drawList) return -1;
    return m_factory->DrawSkinItem(drawList, dc, rect, Oru::DRAWSTATE_NORMAL, text, 0, 0);
}

// Draws background, glyph, caption, icon and count in that order, each over the row background.
// The DC state is saved and restored around it, so nothing selected here reaches the tree view's
// painting of the next row.
void CCtrlNaviTree::DrawItem(HTREEITEM item, HDC dc, const RECT& row, const RECT& textRect) {
    const int saved = SaveDC(dc);
    const SRowLayout l = LayoutRow(row, textRect);
    std::wstring label;
    GetItemText(item, label);
    const UINT state = static_cast<UINT>(
        SendMessageW(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED | TVIS_DROPHILITED | TVIS_EXPANDED));
    // A drop target is drawn like the selection, so the row under a drag stands out without being
    // selected.
    const bool marked = (state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    const bool expanded = (state & TVIS_EXPANDED) != 0;
    const bool topLevel = GetParentItem(item) == nullptr;
    SItemData* data = GetItemData(item);
    const bool hasChildren = GetChildItem(item) != nullptr;
    // The item last made current, which after a right click is not the selected one. Its
    // background wins over the marked one.
    const bool current = item == m_current;
    const bool editing = item == m_editing;

    Skin(current ? L"@50074" : marked ? L"@50016" : L"@50022", dc, row);
    if (hasChildren) {
        const bool strong = current || marked;
        Skin(strong ? (expanded ? L"@50021" : L"@50019") : (expanded ? L"@50020" : L"@50018"), dc, l.glyph);
    }
    if (!editing) Skin(topLevel ? L"@50015" : L"@50014", dc, l.text, label.c_str());
    if (data) {
        switch (data->nType) {
            case eItemVunOpened:
                Skin(data->nState == 2 ? L"@52104" : L"@52102", dc, l.icon);
                break;
            case eItemLiterature:
                // For literature nCount is no count but an index from GetFileIconIndex. A negative
                // or unknown index, or a type whose icon could not be had, gets the general icon.
                // The file icon is centred: in a row 22 high it starts 3 below the top.
                if (HICON icon = data->nCount >= 0 ? GetCachedFileIcon(data->nCount) : nullptr)
                    DrawIconEx(dc, l.icon.left, l.icon.top + (l.icon.bottom - l.icon.top - 16) / 2, icon, 16, 16, 0,
                               nullptr, DI_NORMAL);
                else
                    Skin(L"@50030", dc, l.icon);
                break;
            case eItemNoteImportant: {
                RECT r = l.icon;
                r.bottom -= 2;
                Skin(L"@50094", dc, r);
                break;
            }
            case eItemRecycleRoot:
                // The count picks the picture here (below 1 or not) and is not written out.
                Skin(data->nCount < 1 ? L"@50028" : L"@50029", dc, l.icon);
                break;
            default:
                // The remaining kinds take their icon from the kind table; a kind without an entry
                // or icon shows none.
                if (const SItemKind* k = ItemKindOf(data->nType); k && k->icon) Skin(k->icon, dc, l.icon);
                break;
        }
        // -1 stands for no count, while 0 is drawn as "(0)". Literature is left out because its
        // nCount is an icon index, which would otherwise appear as a number.
        if (data->nCount != -1 && data->nType != eItemRecycleRoot && data->nType != eItemLiterature && !editing) {
            const std::wstring count = L"(" + std::to_wstring(data->nCount) + L")";
            Skin(L"@50017", dc, l.count, count.c_str());
        }
    }
    RestoreDC(dc, saved);
}

// ---- Items -------------------------------------------------------------------------------------

HTREEITEM CCtrlNaviTree::Next(HTREEITEM item, UINT code) const {
    // Also the guard for calls without a window: they get null.
    if (!m_hWnd) return nullptr;
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CCtrlNaviTree::InsertItem(const std::wstring& text, HTREEITEM parent, int type, const std::wstring& vunGuid,
                                    int count, const std::wstring& objGuid, HTREEITEM after) {
    // The record exists before the item so that its address can go into lParam. If the insertion
    // fails, the shared pointer frees it on return.
    auto data = std::make_shared<SItemData>();
    data->nType = type;
    data->nCount = count;
    data->sObjGuid = objGuid;
    data->sVunGuid = vunGuid;
    data->sText = text;
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    ins.item.lParam = reinterpret_cast<LPARAM>(data.get());
    auto h = reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!h) return nullptr;
    data->hItem = h;
    // From here m_items owns the record and GetItemData can find it. A notice sent during the
    // insertion itself still finds none.
    m_items[h] = std::move(data);
    return h;
}

// Walks the subtree through the tree view, so it has to run before the items are deleted. The
// handles kept in members are cleared along with the records, since a later item may get the same
// handle value.
void CCtrlNaviTree::DropRecords(HTREEITEM item) {
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) DropRecords(c);
    if (item == m_current) m_current = nullptr;
    if (item == m_editing) m_editing = nullptr;
    if (item == m_dragged) m_dragged = nullptr;
    m_items.erase(item);
}

BOOL CCtrlNaviTree::DeleteItem(HTREEITEM item, bool selectNeighbour) {
    if (!item) return FALSE;
    DropRecords(item);
    // Looked up before the deletion, when the item's links still exist. Of siblings A, B, C,
    // deleting B leads to C and deleting C leads to the parent.
    HTREEITEM neighbour = GetNextSiblingItem(item);
    if (!neighbour) neighbour = GetParentItem(item);
    // The selection the tree view moves off a deleted item is no choice of the user's.
    m_reportSelection = false;
    const BOOL done = static_cast<BOOL>(SendMessageW(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
    m_reportSelection = true;
    // Reporting is on again, so a selection change made here does reach OnSelChanged.
    if (done && selectNeighbour && neighbour)
        SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(neighbour));
    return done;
}

// The items go before the records here, so notices sent during the deletion can still look up
// their data.
void CCtrlNaviTree::DeleteAllItems() {
    SendMessageW(m_hWnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    m_items.clear();
    m_current = m_editing = m_dragged = nullptr;
}

// Null for a null or unknown handle, TVI_ROOT included. The pointer belongs to m_items and ends
// with the item's record, so do not keep it across a deletion.
SItemData* CCtrlNaviTree::GetItemData(HTREEITEM item) {
    if (!item) return nullptr;
    auto it = m_items.find(item);
    if (it == m_items.end()) return nullptr;
    it->second->hItem = item;
    return it->second.get();
}

// Leaves text empty when the item cannot be read, and returns it without trailing blanks, so it
// can differ from the stored sText.
void CCtrlNaviTree::GetItemText(HTREEITEM item, std::wstring& text) {
    text.clear();
    if (!item) return;
    for (size_t size = 256;; size *= 2) {
        std::wstring buffer(size, L'\0');
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = buffer.data();
        tv.cchTextMax = static_cast<int>(size);
        if (!SendMessageW(m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return;
        const size_t length = std::wcslen(buffer.c_str());
        // A text that fills the buffer may have been cut, so the buffer doubles until there is
        // room to spare: with 256, a length of 254 is accepted and 255 tries again with 512. At
        // 1,048,576 characters the text is taken as it is.
        if (length + 1 < size || size >= (1u << 20)) {
            buffer.resize(length);
            text = TrimRight(buffer);
            return;
        }
    }
}

BOOL CCtrlNaviTree::SetItemCaption(HTREEITEM item, const std::wstring& text) {
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = const_cast<LPWSTR>(text.c_str());
    const BOOL done = static_cast<BOOL>(SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv)));
    // The stored text follows a successful change, because the next label edit starts from it.
    if (done)
        if (SItemData* data = GetItemData(item)) data->sText = text;
    return done;
}

// Selects without OnSelChanged, though OnSelectItem is still called. An item that is already
// selected counts as success. The parent is expanded and drawing stays off until both steps are
// done.
BOOL CCtrlNaviTree::SelectItemQuiet(HTREEITEM item) {
    if (!item) return FALSE;
    BOOL done = TRUE;
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    if (item != GetSelectedItem()) {
        m_reportSelection = false;
        done = static_cast<BOOL>(SendMessageW(m_hWnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
        m_reportSelection = true;
    }
    if (HTREEITEM parent = GetParentItem(item)) Expand(parent);
    // Set by hand, since the TVN_SELCHANGED branch that normally does so is switched off above.
    m_current = item;
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    // Nothing was drawn while redraw was off, so the whole window is repainted.
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return done;
}

BOOL CCtrlNaviTree::Expand(HTREEITEM item, UINT how) {
    return static_cast<BOOL>(SendMessageW(m_hWnd, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item)));
}

// The message takes its item handle from the first bytes of the rectangle it then fills, which is
// why the handle is written there first. False means the item is not visible, for example under a
// collapsed parent.
bool CCtrlNaviTree::GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const {
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return SendMessageW(m_hWnd, TVM_GETITEMRECT, textOnly ? TRUE : FALSE, reinterpret_cast<LPARAM>(rect)) != 0;
}

// Uses the position of the message being handled, not where the cursor is by now. Coordinates keep
// their sign, as in the NM_RCLICK branch; null when no item is hit.
HTREEITEM CCtrlNaviTree::ItemUnderCursor() const {
    const DWORD pos = GetMessagePos();
    TVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ScreenToClient(m_hWnd, &hit.pt);
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Null and invisible items are ignored, so callers may pass m_current without checking it.
void CCtrlNaviTree::InvalidateItem(HTREEITEM item) {
    RECT r{};
    if (item && GetItemRect(item, &r, false)) InvalidateRect(m_hWnd, &r, FALSE);
}

// ---- Lookups -----------------------------------------------------------------------------------

HTREEITEM CCtrlNaviTree::FindVunItem(const std::wstring& vunGuid, HTREEITEM parent) {
    // TVI_ROOT stands for the first root item, so the units are looked for among that item's
    // children and not among the top-level items.
    const HTREEITEM under = parent == TVI_ROOT ? GetRootItem() : parent;
    for (HTREEITEM c = GetChildItem(under); c; c = GetNextSiblingItem(c)) {
        SItemData* d = GetItemData(c);
        // A child without a record ends the search; the siblings after it are not looked at.
        if (!d) return nullptr;
        if ((d->nType == eItemVunOpened || d->nType == eItemVunClosed) && d->sVunGuid == vunGuid) return c;
    }
    return nullptr;
}

HTREEITEM CCtrlNaviTree::FindFolderItem(const std::wstring& objGuid, const std::wstring& vunGuid, HTREEITEM parent) {
    const HTREEITEM under = parent == TVI_ROOT ? GetRootItem() : parent;
    for (HTREEITEM c = GetChildItem(under); c; c = GetNextSiblingItem(c)) {
        SItemData* d = GetItemData(c);
        if (!d) return nullptr;
        // A closed unit is passed over without looking inside, and the search goes on with its
        // next sibling.
        if (d->nType == eItemVunClosed) continue;
        // Another kind ends this level, which relies on units and folders standing before
        // literature and notes among siblings. The null ends this call alone: a caller further up
        // goes on with its next child.
        if (d->nType != eItemVunOpened && d->nType != eItemFolder) return nullptr;
        // An opened unit can match as well as a folder, and a node is tested before its children.
        if (d->sObjGuid == objGuid && d->sVunGuid == vunGuid) return c;
        if (HTREEITEM found = FindFolderItem(objGuid, vunGuid, c)) return found;
    }
    return nullptr;
}

HTREEITEM CCtrlNaviTree::FindLiteratureItem(const std::wstring& objGuid, const std::wstring& vunGuid,
                                            HTREEITEM parent) {
    // TVI_ROOT becomes null here, not the root item as in FindVunItem.
    for (HTREEITEM c = GetChildItem(parent == TVI_ROOT ? nullptr : parent); c; c = GetNextSiblingItem(c)) {
        SItemData* d = GetItemData(c);
        if (!d) return nullptr;
        // Depth first, children before the node itself, and through nodes of any kind, closed
        // units included. When a record occurs twice, the deeper one within a branch is found
        // first.
        if (GetChildItem(c))
            if (HTREEITEM found = FindLiteratureItem(objGuid, vunGuid, c)) return found;
        if (d->nType == eItemLiterature && d->sObjGuid == objGuid && d->sVunGuid == vunGuid) return c;
    }
    return nullptr;
}

HTREEITEM CCtrlNaviTree::FindChildLiterature(const std::wstring& objGuid, const std::wstring& vunGuid,
                                             HTREEITEM parent) {
    // Looks at direct children alone, for asking whether this very folder holds the record;
    // FindLiteratureItem searches the whole subtree.
    for (HTREEITEM c = GetChildItem(parent == TVI_ROOT ? nullptr : parent); c; c = GetNextSiblingItem(c)) {
        SItemData* d = GetItemData(c);
        if (!d) return nullptr;
        if (d->nType == eItemLiterature && d->sObjGuid == objGuid && d->sVunGuid == vunGuid) return c;
    }
    return nullptr;
}

HTREEITEM CCtrlNaviTree::GetLastFolderChild(HTREEITEM parent) {
    // The result can serve as InsertItem's `after`. Children F1, F2, L1, where L1 is literature,
    // give F2; without a leading folder TVI_FIRST puts the new item at the top, ahead of the
    // literature. This keeps the order FindFolderItem counts on.
    HTREEITEM last = TVI_FIRST;
    for (HTREEITEM c = GetChildItem(parent); c; c = GetNextSiblingItem(c)) {
        SItemData* d = GetItemData(c);
        if (!d || d->nType != eItemFolder) break;
        last = c;
    }
    return last;
}

// ---- File-type icons -----------------------------------------------------------------------------

int CCtrlNaviTree::GetFileIconIndex(const std::wstring& path) {
    if (path.empty()) return -1;
    std::error_code ec;
    // The error_code form does not throw on a file-system error; such a path gets -1 like a
    // missing file.
    if (!std::filesystem::exists(std::filesystem::path(path), ec)) return -1;
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"/\\");
    // A dot before the last slash belongs to a directory. In C:\a.b\readme the dot is at 4 and the
    // slash at 6, so the extension is empty; C:\a.b\x.PDF gives ".PDF", which the next step lowers
    // so that both spellings share one entry.
    std::wstring ext = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? L"" : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    IconCache& cache = Icons();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.byExtension.find(ext);
    if (it != cache.byExtension.end()) return it->second.second;
    SHFILEINFOW info{};
    // With SHGFI_USEFILEATTRIBUTES the icon comes from the name's type and not from the file
    // itself, which is what allows one entry per extension. On failure hIcon stays null and is
    // cached like that, so the shell is not asked again.
    SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    const int index = cache.next++;
    cache.byExtension.emplace(ext, std::make_pair(info.hIcon, index));
    return index;
}

// Null for an index that was not handed out. The cache keeps the icon for every later paint, so
// the caller must not destroy it.
HICON CCtrlNaviTree::GetCachedFileIcon(int index) {
    IconCache& cache = Icons();
    std::lock_guard<std::mutex> guard(cache.lock);
    for (const auto& [ext, entry] : cache.byExtension)
        if (entry.second == index) return entry.first;
    return nullptr;
}

// ---- Drag and drop -------------------------------------------------------------------------------

void CCtrlNaviTree::BeginDrag(HTREEITEM item, POINT start) {
    SItemData* d = GetItemData(item);
    if (!d) return;
    // Makes OnNotify refuse expansion notices until the drop or the end of the drag.
    if (d->nType == eItemVunOpened || d->nType == eItemVunClosed) m_unitDrag = true;
    auto* source = new DragDropHelper::CIDropSource;
    auto* data = new DragDropHelper::CIDataObject(source);
    std::wstring label;
    GetItemText(item, label);
    const std::string ansi = vemo::text::WideToAnsi(label);
    // The text is there to offer CF_TEXT; when the drop lands on this tree, OnDrop goes by
    // m_dragged and does not read it. The extra byte holds the terminator.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1)) {
        if (auto* p = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(p, ansi.c_str(), ansi.size() + 1);
            GlobalUnlock(block);
        }
        FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        // TRUE hands the block over to the data object. If SetData fails, the block is still ours
        // and has to be freed here.
        if (data->SetData(&format, &medium, TRUE) != S_OK) GlobalFree(block);
    }
    // Must be set before InitializeFromWindow, which sends the drag-image message: OnGetDragImage
    // draws nothing without a dragged item.
    m_dragged = item;
    {
        DragDropHelper::CDragSourceHelper image;
        POINT at = start;
        image.InitializeFromWindow(m_hWnd, &at, data);
        SetCapture(GetParent(m_hWnd));
        SetFocus(m_hWnd);
        DWORD effect = DROPEFFECT_NONE;
        // Runs its own message loop until the drop or a cancel. OnDragOver and OnDrop of this same
        // object can be called inside it, so m_dragged is cleared afterwards and not before.
        DoDragDrop(data, source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
        // The capture may have passed to another window during the drag; it is released when the
        // parent still has it.
        if (GetCapture() == GetParent(m_hWnd)) ReleaseCapture();
        data->Release();
        source->Release();
        m_dragged = nullptr;
        m_unitDrag = false;
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// Draws the caption of the dragged item on a grey ground as the picture under the cursor. It
// answers 1, handled, even when there is nothing to draw.
LRESULT CCtrlNaviTree::OnGetDragImage(SHDRAGIMAGE* image) {
    if (!image || !m_dragged) return 1;
    // Made once and kept for later drags, so it is selected out of the DC below but not deleted.
    static HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
    if (image->sizeDragImage.cx <= 0 || image->sizeDragImage.cy <= 0) image->sizeDragImage = SIZE{200, 22};
    HDC screen = GetDC(nullptr);
    // A bitmap that came with the request is drawn on as it is; a new one is left in the structure
    // for the caller.
    if (!image->hbmpDragImage)
        image->hbmpDragImage = CreateCompatibleBitmap(screen, image->sizeDragImage.cx, image->sizeDragImage.cy);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(mem, image->hbmpDragImage);
    RECT all{0, 0, image->sizeDragImage.cx, image->sizeDragImage.cy};
    HBRUSH ground = CreateSolidBrush(0xDCDCDC);
    FillRect(mem, &all, ground);
    DeleteObject(ground);
    std::wstring label;
    GetItemText(m_dragged, label);
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, 0x404040);
    SetBkColor(mem, 0xDCDCDC);
    RECT text{21, 0, all.right, all.bottom};
    DrawTextW(mem, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(mem, oldFont);
    // The caller needs the bitmap free, and a bitmap can be selected into one DC at a time.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    return 1;
}

// Scrolls near the edges and opens the item the pointer rests on. It returns true in every case,
// so whether a target fits is decided at the drop.
bool CCtrlNaviTree::OnDragOver(POINTL screenPoint) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{screenPoint.x, screenPoint.y};
    ScreenToClient(m_hWnd, &hit.pt);
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item) return true;
    static std::atomic<int> calls{0};
    // One call in twelve does the work (the 1st, 13th, 25th), which slows down the scrolling. The
    // counter is shared by all trees, and calls over empty space do not count.
    if (calls.fetch_add(1) % 12 != 0) return true;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    HTREEITEM hover = item;
    SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    // Within 22 pixels of an edge one more row is brought into view. With a client bottom of 400,
    // y 379 scrolls and 378 does not. The row brought in then becomes the hover item.
    if (hit.pt.y > client.bottom - 22) {
        if (HTREEITEM next = Next(item, TVGN_NEXTVISIBLE)) {
            SendMessageW(m_hWnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(next));
            hover = next;
        }
    } else if (hit.pt.y < client.top + 22) {
        if (HTREEITEM prev = Next(item, TVGN_PREVIOUSVISIBLE)) {
            SendMessageW(m_hWnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(prev));
            hover = prev;
        }
    }
    SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    if (hover != item) InvalidateRect(m_hWnd, nullptr, FALSE);
    const DWORD now = timeGetTime();
    if (hover == m_hoverItem) {
        // The same item on sampled calls at least 200 ms apart is opened. The unsigned difference
        // stays right when the millisecond counter wraps.
        if (now - m_hoverSince >= 200) {
            SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
            Expand(hover);
            SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
    } else {
        // Another item starts the waiting time again.
        m_hoverItem = hover;
        m_hoverSince = now;
    }
    return true;
}

// Decides what a drop would do and changes nothing. An early return hands back the plan as
// constructed, with no action chosen.
CCtrlNaviTree::SDropPlan CCtrlNaviTree::PlanDrop(HTREEITEM dragged, HTREEITEM target, bool copy) {
    SDropPlan plan;
    if (!target || !dragged || target == dragged) return plan;
    for (HTREEITEM up = GetParentItem(target); up; up = GetParentItem(up))
        if (up == dragged) return plan;  // into its own descendants
    const HTREEITEM parent = GetParentItem(dragged);
    SItemData* T = GetItemData(target);
    SItemData* D = GetItemData(dragged);
    SItemData* P = GetItemData(parent);
    // All three records are needed. A top-level item has no parent record, so it cannot be dragged
    // anywhere.
    if (!T || !D || !P) return plan;
    // Which kind may land where: literature on folders, folders on folders or opened units, closed
    // units on each other, opened units on the unit root or each other. Other kinds pass this
    // check and end as eNothing further down.
    switch (D->nType) {
        case eItemLiterature:
            if (T->nType != eItemFolder) return plan;
            break;
        case eItemFolder:
            if (T->nType != eItemFolder && T->nType != eItemVunOpened) return plan;
            break;
        case eItemVunClosed:
            if (T->nType != eItemVunClosed) return plan;
            break;
        case eItemVunOpened:
            if (T->nType != eItemVunRoot && T->nType != eItemVunOpened) return plan;
            break;
        default:
            break;
    }
    if (D->nType == eItemVunOpened || D->nType == eItemVunClosed) {
        // The chain of units: each names the one before it, the first "Unit".
        const HTREEITEM prev = T->nType == eItemVunRoot ? nullptr : GetPrevSiblingItem(target);
        SItemData* before = GetItemData(prev);
        plan.action = SDropPlan::eUnitOrder;
        plan.vun = D->sVunGuid;
        plan.expectedBefore = before ? before->sVunGuid : L"Unit";
        // With units A, B, C, dropping C on B finds A above the target, so C is to follow A and
        // stands before B. Dropping A on B finds A itself above the target; A cannot follow
        // itself, so it is to follow B. On the unit root the result is "Unit", the first place.
        plan.newBefore = prev == dragged ? T->sObjGuid : plan.expectedBefore;
        return plan;
    }
    auto builtIn = [](const std::wstring& vun) { return vun == kTempReadGuid || vun == kBrowserImportGuid; };
    if (builtIn(T->sVunGuid)) return plan;  // nothing goes into the built-in units
    plan.obj = D->sObjGuid;
    plan.dstFolder = T->sObjGuid;
    plan.srcVun = D->sVunGuid;
    plan.dstVun = T->sVunGuid;
    if (builtIn(D->sVunGuid)) {
        // Out of a built-in unit a record is always copied; the unit stands for its folder.
        plan.action = D->nType == eItemLiterature ? SDropPlan::eCopyLiterature : SDropPlan::eNothing;
        plan.srcFolder = D->sVunGuid;
        return plan;
    }
    // The parent's object GUID tells which folder the item is taken out of.
    plan.srcFolder = P->sObjGuid;
    if (D->nType == eItemLiterature)
        plan.action = copy ? SDropPlan::eCopyLiterature : SDropPlan::eMoveLiterature;
    else if (D->nType == eItemFolder)
        plan.action = copy ? SDropPlan::eCopyCategory : SDropPlan::eMoveCategory;
    else
        plan.action = SDropPlan::eNothing;
    return plan;
}

// Makes one plan per record, skipping null entries. An empty result means the target or the list
// does not fit, and OnDrop then refuses the drop.
std::vector<CCtrlNaviTree::SDropPlan> CCtrlNaviTree::PlanRecordsDrop(const ClipBrdItems& records, HTREEITEM target,
                                                                      bool copy) {
    std::vector<SDropPlan> plans;
    SItemData* T = GetItemData(target);
    auto builtIn = [](const std::wstring& vun) { return vun == kTempReadGuid || vun == kBrowserImportGuid; };
    // Records go into a folder of a unit of the user's own.
    if (!T || T->nType != eItemFolder || builtIn(T->sVunGuid) || records.empty()) return plans;
    for (const auto& r : records) {
        if (!r) continue;
        SDropPlan plan;
        plan.obj = r->sLiterGuid;
        plan.srcFolder = r->sFolderGuid;
        plan.srcVun = r->sVunGuid;
        plan.dstFolder = T->sObjGuid;
        plan.dstVun = T->sVunGuid;
        // A record dropped on its own folder stays where it is, even when copying. Its plan is
        // still listed, so the drop counts as accepted.
        if (r->sVunGuid == T->sVunGuid && r->sFolderGuid == T->sObjGuid) plan.action = SDropPlan::eNothing;
        else if (builtIn(r->sVunGuid) || copy) plan.action = SDropPlan::eCopyLiterature;
        else plan.action = SDropPlan::eMoveLiterature;
        plans.push_back(plan);
    }
    return plans;
}

// False tells the caller that the drop was refused or changes nothing. True means it was dealt
// with, which includes a service error that was shown to the user and the case of no m_sb.
bool CCtrlNaviTree::RunDrop(const SDropPlan& p) {
    if (p.action == SDropPlan::eRefused) return false;
    if (p.action == SDropPlan::eNothing || !m_sb) return true;
    int result = 0;
    bool report = true;
    switch (p.action) {
        case SDropPlan::eUnitOrder: {
            std::shared_ptr<SVunInfo> unit;
            // The unit already follows the one it would be put after. If the unit cannot be read,
            // the check is passed over and the update is tried.
            if (m_sb->GetVun(unit, p.vun, m_user, -1, 0) == 0 && unit && unit->sParentId == p.expectedBefore)
                return false;  // nothing would change
            m_sb->UpdateVunPos(p.vun, p.newBefore, m_user, 1, 1);
            return true;
        }
        case SDropPlan::eCopyLiterature:
            result = m_sb->CopyLiterature(m_user, p.obj, p.srcFolder, p.dstFolder, p.srcVun, p.dstVun, 1, 1);
            break;
        case SDropPlan::eMoveLiterature:
            m_sb->MoveLiterature(m_user, p.obj, p.srcFolder, p.dstFolder, p.srcVun, p.dstVun, 1, 1);
            report = false;
            break;
        case SDropPlan::eCopyCategory:
            result = m_sb->CopyCategory(m_user, 1, 1, p.obj, p.srcFolder, p.dstFolder, p.srcVun, p.dstVun, 1);
            break;
        case SDropPlan::eMoveCategory:
            result = m_sb->MoveCategory(m_user, 1, 1, p.obj, p.srcFolder, p.dstFolder, p.srcVun, p.dstVun, 1);
            break;
        default:
            break;
    }
    // A result other than 0 is turned into the service's own text and shown in a message box.
    if (report && result != 0) {
        const std::wstring text = m_sb->GetErrorText(static_cast<uint32_t>(result));
        CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), nullptr, MB_ICONINFORMATION | MB_TASKMODAL);
    }
    return true;
}

bool CCtrlNaviTree::OnDrop(POINTL screenPoint, FORMATETC* format, STGMEDIUM& medium, DWORD* effect) {
    // The drag is over for this tree, so nodes can expand again while the drop is carried out.
    m_unitDrag = false;
    const bool copy = effect && (*effect & DROPEFFECT_COPY);
    // Drops without a format or in another medium are accepted but nothing is done with them.
    if (!format || medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) return true;
    if (format->cfFormat == CF_HDROP) {
        // The names as the block holds them, each within the block; over-long names are skipped.
        // A damaged block or one without names is refused.
        const auto paths = vemo::platform::controls::ReadDropFiles(static_cast<HDROP>(medium.hGlobal));
        if (paths.empty()) return false;
        for (const std::wstring& path : paths)
            if (path.size() < 520 && m_openFile) m_openFile(path);
        return true;
    }
    if (format->cfFormat == LiteratureClipboardFormat()) {
        // Records of a list, of this program or another: read within the block, ids checked.
        ClipBrdItems records;
        if (!ReadItemsFromBlock(medium.hGlobal, records) || records.empty()) return false;
        TVHITTESTINFO hit{};
        hit.pt = POINT{screenPoint.x, screenPoint.y};
        ScreenToClient(m_hWnd, &hit.pt);
        const auto target =
            reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        const std::vector<SDropPlan> plans = PlanRecordsDrop(records, target, copy);
        if (plans.empty()) return false;
        // Each record is carried out by itself: one that fails does not stop those after it, and
        // the drop still counts as done.
        for (const SDropPlan& plan : plans) RunDrop(plan);
        return true;
    }
    if (format->cfFormat != CF_TEXT) return true;
    // One of this tree's items is being dragged: the text itself is not read.
    TVHITTESTINFO hit{};
    hit.pt = POINT{screenPoint.x, screenPoint.y};
    ScreenToClient(m_hWnd, &hit.pt);
    const auto target = reinterpret_cast<HTREEITEM>(SendMessageW(m_hWnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Text dragged in from elsewhere finds m_dragged null, and PlanDrop then returns its plan
    // without an action.
    return RunDrop(PlanDrop(m_dragged, target, copy));
}

}  // namespace OwerDrawControl
