#pragma once
// CCtrlNaviTree: the navigation pane's tree view. Every row is painted from skin draw objects
// through one off-screen bitmap per paint of the area being repainted (the tree view's own
// painting goes into the bitmap, then each row of the area is painted over at its post-paint
// stage by DrawItem; rows outside the area are left alone). The control owns one
// SItemData per item (the map below; the item parameter holds the raw pointer) and reports
// selection, context-menu and rename events to one receiver, INaviTreeEvent.
//
// Its parent must reflect notifications (REFLECT_NOTIFICATIONS): the control reacts to its
// own TVN_/NM_ notices as OCM_NOTIFY. Everything runs on the thread that owns the window,
// except the file-type icon cache (GetFileIconIndex, GetCachedFileIcon), which is
// process-wide and guarded by one mutex.
//
// Drag and drop: the control is its own OLE drop target (CF_TEXT for its own items, CF_HDROP
// for files). Dragging an item offers its caption as CF_TEXT (ANSI code page); while a unit
// is dragged nothing expands. Over the control, every 12th DragOver scrolls near the edges
// and expands an item hovered for 200 ms. A drop of one of its items follows the drop rules
// (PlanDrop) and goes to the data middle layer (SetDataLayer); the tree itself is changed by
// the data server's notices, not by the drop. Dropped files go one by one, in the order the
// data object lists them, to the file opener (SetFileOpener); a name longer than 520
// characters is skipped, never cut. Text dropped from other programs is never read. Records
// dropped in the literature format ("VemoClipbrdData", from this program's lists or another
// program's) go into the folder under the point (PlanRecordsDrop); a block that does not parse,
// names no valid record or lands elsewhere is refused (no effect).

#include <map>
#include <memory>
#include <string>

#include <functional>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Panes/DragDropHelper.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Windows.h"

namespace OwerDrawControl {

class INaviTreeEvent {
public:
    virtual void OnEndLabelEdit(HTREEITEM, const std::wstring&) {}
    virtual void OnContextMenu(HTREEITEM, int, int) {}
    virtual void OnSelectItem(HTREEITEM) {}
    virtual void OnSelChanged(HTREEITEM) {}

protected:
    ~INaviTreeEvent() = default;
};

class CCtrlNaviTree : public DragDropHelper::CIDropTarget {
public:
    // The window styles of the control; the pane adds the tree-view styles it wants.
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Layout of a row relative to its text rectangle (see DrawItem).
    static constexpr int kGlyphLeft = 36, kIconLeft = 20, kIconRight = 4, kTextWiden = 2;

    // The rectangles DrawItem paints in, from the row and the tree's text rectangle.
    struct SRowLayout {
        RECT text, glyph, icon, count;
    };
    static SRowLayout LayoutRow(const RECT& row, const RECT& text);

    CCtrlNaviTree();
    ~CCtrlNaviTree();
    CCtrlNaviTree(const CCtrlNaviTree&) = delete;
    CCtrlNaviTree& operator=(const CCtrlNaviTree&) = delete;

    // The skin the rows are drawn from (set before Create; not owned beyond the pointer).
    void SetUIFactory(std::shared_ptr<Oru::IUIFactory> factory) { m_factory = std::move(factory); }
    // Makes the tree-view window (kStyle plus `style`) and sets it up: an empty 16x16 image
    // list (room for the icon), skin font 30014, background colour 10011.
    HWND Create(HWND parent, const RECT& rect, DWORD style, UINT id = 0);
    HWND GetHWND() const { return m_hWnd; }

    void SetEventSink(INaviTreeEvent* sink) { m_sink = sink; }

    HTREEITEM InsertItem(const std::wstring& text, HTREEITEM parent, int type, const std::wstring& vunGuid, int count,
                         const std::wstring& objGuid, HTREEITEM after);
    BOOL DeleteItem(HTREEITEM item, bool selectNeighbour);
    // Drops every item and record.
    void DeleteAllItems();
    SItemData* GetItemData(HTREEITEM item);
    void GetItemText(HTREEITEM item, std::wstring& text);
    BOOL SetItemCaption(HTREEITEM item, const std::wstring& text);
    HTREEITEM GetCurrentItem() const { return m_current; }
    BOOL SelectItemQuiet(HTREEITEM item);

    HTREEITEM FindVunItem(const std::wstring& vunGuid, HTREEITEM parent);
    HTREEITEM FindFolderItem(const std::wstring& objGuid, const std::wstring& vunGuid, HTREEITEM parent);
    HTREEITEM FindLiteratureItem(const std::wstring& objGuid, const std::wstring& vunGuid, HTREEITEM parent);
    HTREEITEM FindChildLiterature(const std::wstring& objGuid, const std::wstring& vunGuid, HTREEITEM parent);
    HTREEITEM GetLastFolderChild(HTREEITEM parent);

    // Tree navigation (thin wrappers of TVM_GETNEXTITEM and friends).
    HTREEITEM GetChildItem(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return Next(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return Next(item, TVGN_PARENT); }
    HTREEITEM GetRootItem() const { return Next(nullptr, TVGN_ROOT); }
    HTREEITEM GetSelectedItem() const { return Next(nullptr, TVGN_CARET); }
    BOOL Expand(HTREEITEM item, UINT how = TVE_EXPAND);
    bool GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const;
    // Marks the item's row for repainting; nothing while the row is not shown (a collapsed
    // parent) or outside the client area. A paint draws only the rows of the area it repaints.
    void InvalidateItem(HTREEITEM item);

    // The process-wide icon cache of file types: -1 for an empty path or a missing file.
    static int GetFileIconIndex(const std::wstring& path);
    static HICON GetCachedFileIcon(int index);

    // Paints one row (the custom-draw post-paint stage calls it).
    void DrawItem(HTREEITEM item, HDC dc, const RECT& row, const RECT& text);

    bool IsUnitDragging() const { return m_unitDrag; }

    // Where drops of items go: the data middle layer and the user (not owned).
    void SetDataLayer(ISwitchboard* sb, const std::wstring& user) {
        m_sb = sb;
        m_user = user;
    }
    // Receives each dropped file path.
    void SetFileOpener(std::function<void(const std::wstring&)> open) { m_openFile = std::move(open); }

    // What dropping `dragged` on `target` does (copy: the copy key was held).
    struct SDropPlan {
        enum EAction {
            eRefused,         // the drop answers false
            eNothing,         // accepted, nothing to do
            eUnitOrder,       // UpdateVunPos(vun, newBefore) unless the stored predecessor is expectedBefore
            eCopyLiterature,  // CopyLiterature(user, obj, srcFolder, dstFolder, srcVun, dstVun, 1, 1)
            eMoveLiterature,
            eCopyCategory,    // CopyCategory(user, 1, 1, obj, srcFolder, dstFolder, srcVun, dstVun, 1)
            eMoveCategory,
        } action = eRefused;
        std::wstring vun, expectedBefore, newBefore;
        std::wstring obj, srcFolder, dstFolder, srcVun, dstVun;
    };
    SDropPlan PlanDrop(HTREEITEM dragged, HTREEITEM target, bool copy);
    // What dropping records of a list on `target` does, one plan each: only a folder of a unit
    // that is not built in takes them (else none); records already in it stay, the built-in
    // units' records and those dropped with the copy key are copied, the others moved.
    std::vector<SDropPlan> PlanRecordsDrop(const ClipBrdItems& records, HTREEITEM target, bool copy);

    // The drop-target hooks.
    bool QueryDrop(FORMATETC*, IDataObject*) override { return true; }
    bool OnDragOver(POINTL screenPoint) override;
    bool OnDrop(POINTL screenPoint, FORMATETC* format, STGMEDIUM& medium, DWORD* effect) override;
    HTREEITEM GetDraggedItem() const { return m_dragged; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(NMHDR* header);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
    void OnPaint(HDC given);
    LRESULT CallSuper(UINT msg, WPARAM wParam, LPARAM lParam) const;
    HTREEITEM Next(HTREEITEM item, UINT code) const;
    HTREEITEM ItemUnderCursor() const;
    void DropRecords(HTREEITEM item);
    int Skin(const wchar_t* drawList, HDC dc, const RECT& rect, const wchar_t* text = nullptr);
    void BeginDrag(HTREEITEM item, POINT start);
    LRESULT OnGetDragImage(SHDRAGIMAGE* image);
    bool RunDrop(const SDropPlan& plan);

    HWND m_hWnd = nullptr;
    WNDPROC m_super = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_factory;

    HTREEITEM m_current = nullptr;
    bool m_unitDrag = false;
    bool m_reportSelection = true;
    std::map<HTREEITEM, std::shared_ptr<SItemData>> m_items;
    HTREEITEM m_dragged = nullptr;
    HTREEITEM m_editing = nullptr;
    UINT m_dragImageMessage = 0;
    INaviTreeEvent* m_sink = nullptr;
    HIMAGELIST m_images = nullptr;

    ISwitchboard* m_sb = nullptr;
    std::wstring m_user;
    std::function<void(const std::wstring&)> m_openFile;
    HTREEITEM m_hoverItem = nullptr;
    DWORD m_hoverSince = 0;
    // The client area the paint under way draws (empty between paints).
    RECT m_paintArea{};
};

// Trailing blanks removed (captions and edited names).
std::wstring TrimRight(const std::wstring& text);

}  // namespace OwerDrawControl
