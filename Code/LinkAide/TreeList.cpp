/*
 * Builds a tree with columns from two native controls, a header and a tree view, inside one
 * container window. CTreeListView creates both, turns header notices into column widths and
 * sorting, and passes the tree's notices on to its own parent. CTreeList keeps one heap record per
 * item with the column texts and a user pointer; the item's lParam holds the record's address,
 * which is checked against m_records under a lock. The native tree is not scrolled sideways, so
 * painting, hit tests and header placement apply m_nPosX themselves. Records are freed when the
 * container hands TVN_DELETEITEMW back to the tree.
 */
#include "Code/LinkAide/TreeList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Platform/Text/Collation.h"

namespace linkaide {
namespace {

constexpr wchar_t kViewClass[] = L"TreeList";
constexpr int kGlyphSide = 18;

// One height serves the header, the tree's rows and the grid, which keeps them aligned: with a
// menu height of 20, the third row starts at 40.
int SystemRowHeight() { return ::GetSystemMetrics(SM_CYMENU); }

// The order of the user's locale (Chinese: pinyin), shared by every sort.
const vemo::text::ChineseCollator& Collator() {
    // The function-local static is built at the first sort, and only once even when two threads
    // arrive together.
    static const vemo::text::ChineseCollator collator;
    return collator;
}

// TVM_GETITEMRECT's argument: the rectangle holding the item's handle in its first bytes.
RECT ItemRectQuery(HTREEITEM item) {
    RECT r{};
    // A handle takes 4 or 8 bytes depending on the platform, so it fills left alone or left and
    // top. Copying the bytes avoids writing through a mistyped pointer.
    std::memcpy(&r, &item, sizeof item);
    return r;
}

struct SortContext {
    std::unordered_map<LPARAM, std::string>* keys;
    bool ascending;
};

// The tree passes the lParams of two siblings, which are the record addresses used as map keys.
// Descending order flips the sign, so equal keys give 0 in both directions.
int CALLBACK CompareRecords(LPARAM a, LPARAM b, LPARAM context) {
    const auto* c = reinterpret_cast<const SortContext*>(context);
    const auto ia = c->keys->find(a), ib = c->keys->find(b);
    if (ia == c->keys->end() || ib == c->keys->end()) return 0;  // items without record are equal
    const int r = ia->second.compare(ib->second);
    const int sign = r < 0 ? -1 : (r > 0 ? 1 : 0);
    return c->ascending ? sign : -sign;
}

}  // namespace

// ---- CTreeList --------------------------------------------------------------------------------

CTreeList::CTreeList() : m_nHeaderHeight(SystemRowHeight()) {
    // The helper scrolls horizontally only (0x40) and leaves the vertical bar alone (0x10): the
    // vertical scrolling is the native tree's.
    m_nOptions = 0x52;
    // GDI+ counts its startups, so each control holds its own token and gives it back in the
    // destructor.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

// The window goes first, because its destruction can still send delete notices that look into
// m_records. The glyph strip draws through GDI+ and must therefore be released before
// GdiplusShutdown.
CTreeList::~CTreeList() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    for (STreeItemRecord* r : m_records) delete r;
    m_records.clear();
    m_glyphs.reset();
    if (m_hGridPen) ::DeleteObject(m_hGridPen);
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

BOOL CTreeList::CreateTree(CWnd* parent, const RECT& rect, UINT id) {
    const DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES |
                        TVS_FULLROWSELECT;
    if (!CreateEx(0, WC_TREEVIEWW, L"", style, rect, parent, id)) return FALSE;
    m_hGridPen = ::CreatePen(PS_SOLID, 1, RGB(198, 198, 198));
    m_glyphs = GlyphStrip::TreeGlyphs();
    // PaintRow and the grid compute with m_nHeaderHeight, so the native rows are given that height
    // too; otherwise hit tests and drawing would drift apart further down the tree.
    SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(m_nHeaderHeight));
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    m_nClientWidth = c.right;
    m_nClientHeight = c.bottom;
    return TRUE;
}

// Turns an item into its record, or null when there is no window, no item or no matching record.
// An lParam is dereferenced by callers only after it was found in m_records, so an address whose
// record is already gone yields null.
STreeItemRecord* CTreeList::Record(HTREEITEM item) const {
    if (!item || !m_hWnd) return nullptr;
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    auto* r = reinterpret_cast<STreeItemRecord*>(tv.lParam);
    // The lock covers the lookup alone. The returned pointer is used without it and stays valid
    // only until the item is deleted.
    std::lock_guard<std::mutex> g(m_recordsLock);
    return m_records.count(r) ? r : nullptr;
}

int CTreeList::ColumnCount() const {
    return m_hHeader ? static_cast<int>(::SendMessageW(m_hHeader, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

RECT CTreeList::ColumnRect(int column) const {
    RECT r{};
    if (m_hHeader) ::SendMessageW(m_hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    return r;
}

// Header rectangles are in the header's own, unscrolled coordinates, so the last column's right
// edge is the full content width: columns of 200, 100 and 80 give 380. Without columns it is 0.
int CTreeList::ContentRightOfColumns() const {
    const int n = ColumnCount();
    return n > 0 ? ColumnRect(n - 1).right : 0;
}

HTREEITEM CTreeList::InsertItem(const wchar_t* text, int image, HTREEITEM parent) {
    return InsertItem(text, image, parent, {}, nullptr);
}

// The record is registered before the native insertion, since a paint or notice during that call
// may already ask for it. Its number of texts is fixed here by m_nColumns, so the columns must be
// added before the items.
HTREEITEM CTreeList::InsertItem(const wchar_t* text, int image, HTREEITEM parent,
                                const std::vector<std::wstring>& columns, void* user) {
    auto* record = new STreeItemRecord();
    record->texts.assign(static_cast<size_t>(std::max(1, m_nColumns)), CString());
    record->texts[0] = text ? text : L"";
    // The extra texts start at column 1. With three columns, two extras fill columns 1 and 2 and a
    // third is dropped; missing ones stay empty.
    for (size_t i = 0; i < columns.size() && i + 1 < record->texts.size(); ++i) record->texts[i + 1] = columns[i];
    record->pUser = user;
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The native tree copies the label while inserting and does not write to it, which is why the
    // const_cast is acceptable.
    ins.item.pszText = const_cast<LPWSTR>(record->texts[0].c_str());
    ins.item.iImage = image;
    ins.item.iSelectedImage = image;
    ins.item.lParam = reinterpret_cast<LPARAM>(record);
    {
        // The lock must be released before SendMessage. A loader thread would otherwise wait for
        // the window's thread while that thread waits for the lock in Record.
        std::lock_guard<std::mutex> g(m_recordsLock);
        m_records.insert(record);
    }
    auto* item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // A failed insertion leaves no item that could ever trigger ItemDeleted, so the record is
    // taken back here.
    if (!item) {
        std::lock_guard<std::mutex> g(m_recordsLock);
        m_records.erase(record);
        delete record;
    }
    return item;
}

// Changes only the record, from which the cells are painted. The native label keeps the text given
// at insertion, and no repaint is requested here.
BOOL CTreeList::SetItemText(HTREEITEM item, int column, const wchar_t* text) {
    STreeItemRecord* r = Record(item);
    if (!r || column < 0 || static_cast<size_t>(column) >= r->texts.size()) return FALSE;
    r->texts[static_cast<size_t>(column)] = text ? text : L"";
    return TRUE;
}

CString CTreeList::GetItemText(HTREEITEM item, int column) const {
    const STreeItemRecord* r = Record(item);
    if (!r || column < 0 || static_cast<size_t>(column) >= r->texts.size()) return CString();
    return r->texts[static_cast<size_t>(column)];
}

// -1 means that the item has no record, while an item stored with a null user pointer gives 0.
// Callers must tell the two apart before casting the result to a pointer.
INT_PTR CTreeList::GetItemUser(HTREEITEM item) const {
    const STreeItemRecord* r = Record(item);
    return r ? reinterpret_cast<INT_PTR>(r->pUser) : -1;
}

BOOL CTreeList::SetItemUser(HTREEITEM item, void* user) {
    STreeItemRecord* r = Record(item);
    if (!r) return FALSE;
    r->pUser = user;
    return TRUE;
}

// The record is not freed here: the native tree sends TVN_DELETEITEMW for the item and its
// descendants, and the container answers each by calling ItemDeleted.
BOOL CTreeList::DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

void CTreeList::ItemDeleted(LPARAM itemData) {
    auto* r = reinterpret_cast<STreeItemRecord*>(itemData);
    std::lock_guard<std::mutex> g(m_recordsLock);
    // Erasing first makes the set decide: an address that is unknown or was already removed is
    // ignored, so no record is deleted twice.
    if (m_records.erase(r)) delete r;
}

void CTreeList::DeleteAllItems() {
    // Redrawing is off during the mass deletion, so the tree does not repaint after every removed
    // item.
    SendMessage(WM_SETREDRAW, FALSE);
    SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    {
        // The lock is taken only after the native deletion, because ItemDeleted locks the same
        // non-recursive mutex while that message runs. The loop then frees records that no delete
        // notice reached.
        std::lock_guard<std::mutex> g(m_recordsLock);
        for (STreeItemRecord* r : m_records) delete r;
        m_records.clear();
    }
    SendMessage(WM_SETREDRAW, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL CTreeList::GetCheck(HTREEITEM item) const {
    const UINT state = static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK));
    // The check mark is the state image index in bits 12 to 15: 0x2000 shifted by 12 gives 2,
    // checked, and 0x1000 gives 1, unchecked. Index 0, no box, counts as unchecked.
    return ((state & TVIS_STATEIMAGEMASK) >> 12) == 2;
}

void CTreeList::SetCheck(HTREEITEM item, BOOL checked) {
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = TVIS_STATEIMAGEMASK;
    tv.state = (checked ? 2u : 1u) << 12;
    SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Sets the item and its whole subtree to one value, collapsed branches included. It neither
// repaints nor notifies; LeftDown does both once after the call.
void CTreeList::SetCheckDeep(HTREEITEM item, BOOL checked) {
    // Without recursion: deep trees of imported data stay within the stack.
    std::vector<HTREEITEM> stack{item};
    while (!stack.empty()) {
        HTREEITEM i = stack.back();
        stack.pop_back();
        SetCheck(i, checked);
        for (HTREEITEM c = GetChild(i); c; c = GetNextSibling(c)) stack.push_back(c);
    }
}

void CTreeList::SortChildren(HTREEITEM parent, int column, bool ascending) {
    // Each item's text of the column becomes a sort key once; the callback compares the keys.
    std::unordered_map<LPARAM, std::string> keys;
    // The list grows while it is walked: every item with children is appended, so all levels below
    // the start are visited and each parent is later sorted on its own. Indexing is needed because
    // push_back may move the storage.
    std::vector<HTREEITEM> parents{parent};
    for (size_t k = 0; k < parents.size(); ++k) {
        for (HTREEITEM c = parents[k] == TVI_ROOT ? GetRoot() : GetChild(parents[k]); c; c = GetNextSibling(c)) {
            if (STreeItemRecord* r = Record(c)) {
                const std::wstring text = static_cast<size_t>(column) < r->texts.size()
                                              ? std::wstring(r->texts[static_cast<size_t>(column)])
                                              : std::wstring();
                // An item whose record lacks this column gets no key, and CompareRecords then
                // treats it as equal to any sibling.
                if (static_cast<size_t>(column) < r->texts.size())
                    keys.emplace(reinterpret_cast<LPARAM>(r), Collator().SortKey(text));
            }
            if (GetChild(c)) parents.push_back(c);
        }
    }
    // The context and the keys live on this stack frame. That suffices because TVM_SORTCHILDRENCB
    // finishes sorting before SendMessage returns.
    SortContext context{&keys, ascending};
    for (HTREEITEM p : parents) {
        TVSORTCB cb{};
        cb.hParent = p;
        cb.lpfnCompare = CompareRecords;
        cb.lParam = reinterpret_cast<LPARAM>(&context);
        SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
    }
}

void CTreeList::SortByColumn(int column, bool ascending) { SortChildren(TVI_ROOT, column, ascending); }

void CTreeList::SetContentSize(int width, int height) { SetScrollSizes(width, height, 0, false); }

// The header is a sibling of the tree, so it does not follow the tree's sideways scrolling and is
// shifted left by m_nPosX instead.
void CTreeList::PlaceHeader(int width) {
    if (!m_hHeader) return;
    ::MoveWindow(m_hHeader, -m_nPosX, 0, width, m_nHeaderHeight, TRUE);
}

void CTreeList::PaintRow(HDC dc, void* graphicsPtr, HTREEITEM item, const RECT& line, int clientWidth,
                         HIMAGELIST images) {
    auto& g = *static_cast<Gdiplus::Graphics*>(graphicsPtr);
    const int dx = -m_nPosX;
    const UINT state = static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF));
    if (state & TVIS_SELECTED) {
        Gdiplus::SolidBrush selected{Gdiplus::Color(0xFFFFF0C9)};
        // The fill starts one pixel higher to cover the grid line above the row. With 20-pixel
        // rows, the row at 20 fills 19 to 38 and leaves the line at 39 visible.
        g.FillRectangle(&selected, 0, static_cast<INT>(line.top - 1), std::max(clientWidth, m_nContentWidth) - 1,
                        m_nHeaderHeight);
    }
    RECT text = ItemRectQuery(item);
    SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text));
    const DWORD style = GetStyle();
    // Goes back from the native label's left edge to where the glyphs begin. With a label at 80
    // and button, check box and image present, origin is 80 - 54 = 26. The button is drawn at 30,
    // the box at 46 and the image at 63, and the text starts at 80 again.
    int origin = text.left - (images ? kGlyphSide : 0) - ((style & TVS_CHECKBOXES) ? kGlyphSide : 0) -
                 ((style & TVS_HASBUTTONS) ? kGlyphSide : 0);
    const RECT col0 = ColumnRect(0);
    const int col0Width = col0.right - col0.left;
    const int left = line.left + col0.left + dx;  // column 0's left edge on the screen
    const int clipRight = line.left + dx + col0Width - 2;
    // Keeps the glyphs inside column 0 when it is narrower than the indentation. A column narrowed
    // to nothing gives width 0, not a negative one.
    g.SetClip(Gdiplus::Rect(left, line.top, std::max(0, clipRight - left), m_nHeaderHeight));
    if (GetChild(item)) {
        m_glyphs->Draw(g, (state & TVIS_EXPANDED) ? kGlyphExpanded : kGlyphCollapsed,
                       Gdiplus::Rect(left + origin + 4, line.top, kGlyphSide, kGlyphSide));
    }
    origin += 20;
    if (style & TVS_CHECKBOXES) {
        m_glyphs->Draw(g, GetCheck(item) ? kGlyphChecked : kGlyphUnchecked,
                       Gdiplus::Rect(left + origin, line.top + 2, kGlyphSide, kGlyphSide));
        origin += 16;
    }
    g.ResetClip();
    // The GDI+ clip does not bind ImageList_DrawEx, which draws on the device context, so the same
    // limit is set there as a region. The context works on a copy, so the region can be deleted
    // afterwards.
    HRGN clip = ::CreateRectRgn(left, line.top, std::max(left, clipRight), line.top + m_nHeaderHeight);
    ::SelectClipRgn(dc, clip);
    if (images) {
        TVITEMW tv{};
        tv.mask = TVIF_HANDLE | TVIF_IMAGE;
        tv.hItem = item;
        SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
        if (tv.iImage >= 0 && tv.iImage < ImageList_GetImageCount(images)) {
            const int x = left + origin + 1;
            // An image cut by the column edge is drawn narrower: with x at 180 and the edge at
            // 190, 10 of its 16 pixels remain. Past the edge the width is 0 and nothing is drawn.
            const int w = std::clamp(clipRight - x, 0, 16);
            if (w > 0) ImageList_DrawEx(images, tv.iImage, dc, x, line.top + 1, w, 16, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
        }
        origin += 18;
    }
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);
    const STreeItemRecord* r = Record(item);
    if (!r) return;
    int columnLeft = line.left + dx;
    // A record keeps the number of texts it was created with, so columns added later stay blank
    // for it instead of being read past the end.
    const int n = std::min(ColumnCount(), static_cast<int>(r->texts.size()));
    for (int i = 0; i < n; ++i) {
        const RECT c = ColumnRect(i);
        const int width = c.right - c.left;
        RECT cell{columnLeft + (i == 0 ? origin + col0.left : 0), line.top, columnLeft + width - 2, line.top + m_nHeaderHeight};
        if (i == 0) cell.left = left + origin;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
        // Columns from 1 on follow the alignment of their header item. Column 0 stays left-aligned
        // because its text must follow the glyphs.
        if (i > 0) {
            HDITEMW hd{};
            hd.mask = HDI_FORMAT;
            ::SendMessageW(m_hHeader, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
            if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
            else if ((hd.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
        }
        const CString& t = r->texts[static_cast<size_t>(i)];
        if (cell.right > cell.left && !t.empty()) ::DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &cell, format);
        columnLeft += width;
    }
}

// Draws background, sort tint, grid and rows in that order into a memory context, each layer over
// the one before.
void CTreeList::Paint(HDC target, const RECT& update) {
    if (update.right <= update.left || update.bottom <= update.top) return;
    CDC screen;
    screen.Attach(target);
    {
        // The inner block ends mem's life while screen still holds the target; detaching earlier
        // would leave mem with a context that has lost its handle.
        MFC::CMemDC mem(screen, CRect(update));
        HDC dc = mem.GetSafeHdc();
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const int clientWidth = client.right, clientHeight = client.bottom;
        RECT all{0, 0, clientWidth + ::GetSystemMetrics(SM_CXVSCROLL), clientHeight};
        CDC::FromHandle(dc)->FillSolidRect(&all, RGB(255, 255, 255));
        if (m_nSortedColumn >= 0 && m_nSortedColumn < ColumnCount()) {
            RECT c = ColumnRect(m_nSortedColumn);
            RECT tint{c.left - m_nPosX, 0, c.right - m_nPosX, clientHeight};
            CDC::FromHandle(dc)->FillSolidRect(&tint, RGB(245, 245, 245));
        }
        if (m_bGridLines) {
            HGDIOBJ oldPen = ::SelectObject(dc, m_hGridPen);
            const int right = std::max(m_nContentWidth, clientWidth);
            // The loop runs until a row would start below the client area. With height 50 and rows
            // of 20 it draws lines at 19, 39 and 59, the last one falling outside.
            for (int k = 1; (k - 1) * m_nHeaderHeight < clientHeight; ++k) {
                const int y = k * m_nHeaderHeight - 1;
                ::MoveToEx(dc, 0, y, nullptr);
                ::LineTo(dc, right, y);
            }
            for (int i = 0, n = ColumnCount(); i < n; ++i) {
                const int x = ColumnRect(i).right - m_nPosX - 1;
                ::MoveToEx(dc, x, 0, nullptr);
                ::LineTo(dc, x, clientHeight);
            }
            ::SelectObject(dc, oldPen);
        }
        HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        auto images = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL));
        {
            Gdiplus::Graphics g(dc);
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            // TVGN_NEXTVISIBLE walks on through expanded items below the window, so the test
            // against clientHeight is what ends the loop early in a long tree. Rows outside the
            // update band are skipped, not drawn.
            for (HTREEITEM i = Next(nullptr, TVGN_FIRSTVISIBLE); i; i = Next(i, TVGN_NEXTVISIBLE)) {
                RECT line = ItemRectQuery(i);
                if (!SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&line))) break;
                if (line.top >= clientHeight) break;
                if (line.bottom <= update.top || line.top >= update.bottom) continue;
                PaintRow(dc, &g, i, line, clientWidth, images);
            }
        }
        ::SelectObject(dc, oldFont);
    }
    screen.Detach();
}

// A first visible item other than the root means that the tree is already scrolled down. Otherwise
// the last expanded item decides: six rows of 20 end at 120 and overflow a client height of 100.
bool CTreeList::RowsOverflow() const {
    HTREEITEM first = Next(nullptr, TVGN_FIRSTVISIBLE);
    if (!first) return false;
    if (first != GetRoot()) return true;
    HTREEITEM last = Next(nullptr, TVGN_LASTVISIBLE);
    RECT r = ItemRectQuery(last);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return last && SendMessage(TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r)) && r.bottom > client.bottom;
}

// Does the whole work of a click: focus, selection, then check box or expand button. With notify
// false the parent is not told of a changed check mark.
void CTreeList::LeftDown(POINT p, bool notify) {
    TVHITTESTINFO hit{};
    // The native tree knows nothing of the sideways shift, so the point is moved into its
    // coordinates: with m_nPosX at 50, a click at 30 is tested at 80. If nothing is there, the
    // unshifted point is tried.
    hit.pt = POINT{p.x + m_nPosX, p.y};
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item) {
        hit = TVHITTESTINFO{};
        hit.pt = p;
        item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    }
    if (!item) return;
    if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
    SelectItem(item);
    if (hit.flags & TVHT_ONITEMSTATEICON) {
        const BOOL was = GetCheck(item);
        // Unchecking an item also clears its direct parent, which would otherwise stay marked with
        // an unchecked child. Checking leaves the parent as it is.
        if (was) {
            if (HTREEITEM parent = GetParentItem(item)) SetCheck(parent, FALSE);
        }
        SetCheckDeep(item, !was);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        if (notify) {
            // The notice goes to the container, whose WindowProc passes it on to its own parent.
            NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kTreeListCheckChanged};
            ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        }
    } else if (hit.flags & TVHT_ONITEMBUTTON) {
        const UINT state = static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED));
        Expand(item, (state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND);
        SetContentSize(ContentRightOfColumns(), m_nClientHeight);
    }
}

LRESULT CTreeList::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        // The native painting is not called at all, so whatever should be visible in the tree must
        // be drawn by Paint.
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            Paint(dc, ps.rcPaint);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Paint fills the whole background in memory; erasing beforehand would only flicker.
            return TRUE;
        case WM_LBUTTONDOWN:
            // The message ends here, because the native tree would toggle the check box a second
            // time on its own.
            LeftDown(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}, true);
            return 0;
        case WM_LBUTTONDBLCLK: {
            // A double click on a row expands or collapses it, as the native tree does.
            TVHITTESTINFO hit{};
            hit.pt = POINT{GET_X_LPARAM(l) + m_nPosX, GET_Y_LPARAM(l)};
            auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            // On the check box or the expand button the second click of a double click does
            // nothing, so the toggle made by the first one stands.
            if (item && (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMRIGHT))) Expand(item, TVE_TOGGLE);
            return 0;
        }
        case WM_RBUTTONDOWN: {
            TVHITTESTINFO hit{};
            hit.pt = POINT{GET_X_LPARAM(l) + m_nPosX, GET_Y_LPARAM(l)};
            auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            // The row under the pointer is selected before the native handling runs. A right click
            // on the check box leaves the selection alone.
            if (item && !(hit.flags & TVHT_ONITEMSTATEICON)) SelectItem(item);
            return DefWindowProc(m, w, l);
        }
        case WM_HSCROLL:
        case WM_MOUSEWHEEL: {
            LRESULT r = 0;
            // With m a wheel turn, OnScrollWheel is asked only when all rows fit; if it declines,
            // the native tree gets the message.
            if (m == WM_HSCROLL) {
                OnScrollBar(SB_HORZ, LOWORD(w));
            } else if (RowsOverflow() || !OnScrollWheel(static_cast<short>(HIWORD(w)))) {
                // Rows past the client area: the wheel scrolls them, as the native tree's
                // vertical bar does.
                r = DefWindowProc(m, w, l);
            }
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            if (m_hHeader) {
                // The header moves left by the scroll offset and is widened by the same amount.
                // With an offset of 50, a content width of 400 and a bar of 17, it spans -50 to
                // 417.
                PlaceHeader(m_nPosX + m_nContentWidth + ::GetSystemMetrics(SM_CXVSCROLL));
                ::InvalidateRect(m_hHeader, nullptr, TRUE);
            }
            return r;
        }
        case WM_SIZE: {
            const LRESULT r = DefWindowProc(m, w, l);
            OnScrollSize(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        case OCM__BASE + WM_NOTIFY: {
            // A click the native tree reports itself: the same work, without the notice.
            const auto* hdr = reinterpret_cast<const NMHDR*>(l);
            if (hdr && hdr->code == static_cast<UINT>(NM_CLICK)) {
                POINT p{};
                ::GetCursorPos(&p);
                ::ScreenToClient(m_hWnd, &p);
                LeftDown(p, false);
            }
            break;
        }
        default:
            break;
    }
    return CTreeCtrl::WindowProc(m, w, l);
}

// ---- CTreeListView ----------------------------------------------------------------------------

CTreeListView::~CTreeListView() {
    // Destroying the window here, while m_tree is still alive, lets notices sent during the
    // destruction reach a working object; members are destroyed only after this body.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CTreeListView::Create(CWnd* parent, const RECT& rect, UINT id) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kViewClass;
    // AfxRegisterClass also succeeds when the class is already registered, so further views can be
    // created.
    if (!AfxRegisterClass(&wc)) return FALSE;
    if (!CreateEx(0, kViewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, rect,
                  parent, id))
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(GetExStyle() | WS_EX_STATICEDGE | WS_EX_NOPARENTNOTIFY));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    const int rowHeight = SystemRowHeight();
    m_hHeader = ::CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HOTTRACK | HDS_FULLDRAG | HDS_FLAT,
                                  0, 0, c.right, rowHeight, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTreeListHeaderId)), nullptr, nullptr);
    if (!m_hHeader) return FALSE;
    // The tree starts right below the header and stays one pixel short on the right and bottom: a
    // client area of 300 x 200 with 20-pixel rows gives it 299 x 179.
    const RECT treeRect{0, rowHeight, c.right - 1, c.bottom - 1};
    if (!m_tree.CreateTree(this, treeRect, kTreeListTreeId)) return FALSE;
    HFONT font = parent ? parent->GetFont() : nullptr;
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::SendMessageW(m_hHeader, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    m_tree.SetFont(font, FALSE);
    // Until the tree has the header, it reports no columns and an empty content width, so
    // AddColumn may be called only after Create has succeeded.
    m_tree.SetHeader(m_hHeader);
    return TRUE;
}

int CTreeListView::AddColumn(int index, const wchar_t* text, int width) {
    HDITEMW hd{};
    hd.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    hd.pszText = const_cast<LPWSTR>(text);
    hd.cxy = width;
    hd.fmt = HDF_LEFT | HDF_STRING;
    const int at = static_cast<int>(::SendMessageW(m_hHeader, HDM_INSERTITEMW, static_cast<WPARAM>(index),
                                                   reinterpret_cast<LPARAM>(&hd)));
    // The tree's count must follow the header's, as InsertItem sizes new records by it. The
    // content width is then recomputed so that scrolling reaches the new column.
    m_tree.SetColumnCount(static_cast<int>(::SendMessageW(m_hHeader, HDM_GETITEMCOUNT, 0, 0)));
    RECT c{};
    ::GetClientRect(m_tree.m_hWnd, &c);
    m_tree.SetContentSize(m_tree.ContentRightOfColumns(), c.bottom);
    return at;
}

// The arrow flag in the header item is the only memory of the direction. A column without a down
// arrow is sorted descending, so the first click gives descending, the second ascending and the
// third descending again.
void CTreeListView::ClickColumn(int k) {
    const int previous = m_tree.SortedColumn();
    auto format = [this](int column) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        ::SendMessageW(m_hHeader, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        return hd.fmt;
    };
    auto setFormat = [this](int column, int fmt) {
        HDITEMW hd{};
        hd.mask = HDI_FORMAT;
        hd.fmt = fmt;
        ::SendMessageW(m_hHeader, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
    };
    // The old column loses its arrow, so coming back to it later starts with descending again.
    if (k != previous && previous >= 0) setFormat(previous, format(previous) & ~(HDF_SORTUP | HDF_SORTDOWN));
    m_tree.SetSortedColumn(k);
    const int fmt = format(k) & ~(HDF_SORTUP | HDF_SORTDOWN);
    if (format(k) & HDF_SORTDOWN) {
        m_tree.SortByColumn(k, true);
        setFormat(k, fmt | HDF_SORTUP);
    } else {
        m_tree.SortByColumn(k, false);
        setFormat(k, fmt | HDF_SORTDOWN);
    }
    if (k != previous) ::InvalidateRect(m_tree.m_hWnd, nullptr, FALSE);
    ::InvalidateRect(m_tree.m_hWnd, nullptr, FALSE);
}

LRESULT CTreeListView::OnHeaderNotify(NMHDR* hdr) {
    const auto* nm = reinterpret_cast<const NMHEADERW*>(hdr);
    HWND tree = m_tree.m_hWnd;
    switch (hdr->code) {
        case HDN_BEGINTRACKW:
            // While a divider is dragged, m_nTrackLine holds the x of the line drawn over the
            // rows. 1 marks a drag that has no line yet, and -1 that no drag is running.
            m_nTrackLine = 1;
            return 0;
        case HDN_TRACKW: {
            HDC dc = ::GetDC(tree);
            RECT c{};
            ::GetClientRect(tree, &c);
            // Inverting the same strip twice restores its pixels, so the previous line is removed
            // this way before the next one is drawn.
            if (m_nTrackLine != 1 && m_nTrackLine >= 0) ::PatBlt(dc, m_nTrackLine, 0, 2, c.bottom, DSTINVERT);
            POINT p{};
            ::GetCursorPos(&p);
            ::ScreenToClient(tree, &p);
            m_nTrackLine = p.x;
            ::PatBlt(dc, m_nTrackLine, 0, 2, c.bottom, DSTINVERT);
            ::ReleaseDC(tree, dc);
            return 0;
        }
        case HDN_ENDTRACKW:
            // The line left by the last move is wiped by repainting the rows.
            if (m_nTrackLine >= 0) ::InvalidateRect(tree, nullptr, FALSE);
            m_nTrackLine = -1;
            return 0;
        case HDN_ITEMCHANGEDW: {
            const int k = nm->iItem;
            RECT c{};
            ::GetClientRect(tree, &c);
            if (k <= 0) {
                ::InvalidateRect(tree, nullptr, FALSE);
            } else {
                RECT from{};
                ::SendMessageW(m_hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(k - 1), reinterpret_cast<LPARAM>(&from));
                // The header's coordinates are unscrolled and must be shifted into the tree's: a
                // column starting at 120 with a scroll offset of 50 is repainted from 70 on. The
                // repaint begins one column before the changed one.
                RECT r{from.left - m_tree.GetScrollX(), 0, c.right, c.bottom};
                ::InvalidateRect(tree, &r, TRUE);
            }
            m_tree.SetContentSize(m_tree.ContentRightOfColumns(), c.bottom);
            m_tree.PlaceHeader(SystemRowHeight() + m_tree.GetContentWidth());
            if (m_nTrackLine != 1 && m_nTrackLine >= 0) {
                // A divider dragged with the header's full drag: the column follows the
                // pointer, so the rows are drawn at their new widths now and the tracking line
                // drawn again over them (a later paint would wipe it, and the next move's
                // inversion of its old place would then leave a line behind).
                ::UpdateWindow(tree);
                HDC dc = ::GetDC(tree);
                ::PatBlt(dc, m_nTrackLine, 0, 2, c.bottom, DSTINVERT);
                ::ReleaseDC(tree, dc);
            }
            return TRUE;
        }
        case HDN_ITEMCLICKW:
            ClickColumn(nm->iItem);
            return 0;
        default:
            return 0;
    }
}

void CTreeListView::OnSize(int width, int height) {
    // WM_SIZE already arrives while CreateEx is running, before the header and tree exist.
    if (!m_hHeader) return;
    const int rowHeight = SystemRowHeight();
    ::SetWindowPos(m_tree.m_hWnd, nullptr, 0, 0, width, height - rowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int columns = static_cast<int>(::SendMessageW(m_hHeader, HDM_GETITEMCOUNT, 0, 0));
    const int right = m_tree.ContentRightOfColumns();
    // The header fills the window when the columns fit and otherwise reaches one row height past
    // them. At width 300, columns ending at 250 give 300, and columns ending at 420 with 20-pixel
    // rows give 440.
    const int headerWidth = (columns == 0 || right < width) ? width : right + rowHeight;
    ::MoveWindow(m_hHeader, -m_tree.GetScrollX(), 0, headerWidth, rowHeight, TRUE);
    if (width < right) m_tree.SetContentSize(right, height - rowHeight - 1);
}

LRESULT CTreeListView::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_ERASEBKGND:
            return TRUE;
        case WM_PAINT: {
            // The children draw everything, but the update region must still be validated, or
            // Windows would keep sending WM_PAINT.
            PAINTSTRUCT ps{};
            ::BeginPaint(m_hWnd, &ps);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_SIZE: {
            const LRESULT r = DefWindowProc(m, w, l);
            OnSize(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            if (!hdr) break;
            if (hdr->hwndFrom == m_hHeader) return OnHeaderNotify(hdr);
            if (hdr->hwndFrom == m_tree.m_hWnd && hdr->code == TVN_DELETEITEMW) {
                // The record goes with its item; the parent hears of it first.
                const LPARAM data = reinterpret_cast<NMTREEVIEWW*>(hdr)->itemOld.lParam;
                // The record is freed only after this call returns, so the parent's handler can
                // still read the item's texts and user pointer. It must not keep the record beyond
                // that.
                const LRESULT r = ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, w, l);
                m_tree.ItemDeleted(data);
                return r;
            }
            const LRESULT r = ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, w, l);
            LRESULT reflected = 0;
            // The notice is offered to the tree's message map first. NM_CLICK is handled in the
            // tree's WindowProc, outside that map, and so has to be passed there directly.
            if (m_tree.OnWndMsg(OCM__BASE + WM_NOTIFY, w, l, &reflected)) return reflected;
            if (hdr->hwndFrom == m_tree.m_hWnd && hdr->code == static_cast<UINT>(NM_CLICK))
                m_tree.WindowProc(OCM__BASE + WM_NOTIFY, w, l);
            return r;
        }
        default:
            break;
    }
    return CWnd::WindowProc(m, w, l);
}

}  // namespace linkaide
