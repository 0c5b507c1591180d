#pragma once
// Inside the controls library: the tree view's window object, shared by its parts (not a public
// header): the messages (TreeView.cpp), the item store, selection and expansion
// (TreeViewItems.cpp), the layout, hit tests and painting (TreeViewDraw.cpp), and the mouse,
// keys and label editing (TreeViewInput.cpp).
//
// The "SysTreeView32" class: items in levels under the root, expanded and collapsed through
// TVN_ITEMEXPANDINGW (a non-zero answer refuses) and TVN_ITEMEXPANDEDW, one selected item
// through TVN_SELCHANGINGW (a non-zero answer refuses) and TVN_SELCHANGEDW, label editing in
// an "Edit" child, custom draw, drag starts, the keys, the wheel and the scroll bars (RowScrollBar.h):
// down an item a step (a press on the bar ends a label edit, keeping its text), across 8 pixels a
// step while the widest shown item's label reaches past the client area (the label being edited
// moves with the items; TVS_NOHSCROLL keeps this bar away).
//
// TVS_CHECKBOXES: every item shows a check box (its state image, TVIS_STATEIMAGEMASK: 1
// unchecked, 2 checked; new items start at 1) in a 16-pixel column between the indent and the
// image, hit as TVHT_ONITEMSTATEICON; a press on it, or the space key on the selected item,
// turns 1 into 2 and back.
//
// A press on an item's button expands or collapses it; on the item it selects it; its release
// sends NM_CLICK (NM_RCLICK, then WM_CONTEXTMENU to the parent when that is not answered),
// unless the mouse moved away first (TVN_BEGINDRAGW). A click on the label of the item that
// was already selected starts its label editing (TVS_EDITLABELS).

#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/Controls/ControlBase.h"

struct _TREEITEM {
    std::wstring text;
    bool textCallback = false;
    int image = 0, selectedImage = 0;
    int children = 0;  // cChildren as given (1 or I_CHILDRENCALLBACK make a button without items)
    bool childrenGiven = false;
    UINT state = 0;
    LPARAM lParam = 0;
    _TREEITEM* parent = nullptr;
    _TREEITEM* first = nullptr;
    _TREEITEM* last = nullptr;
    _TREEITEM* next = nullptr;
    _TREEITEM* prev = nullptr;
};

namespace vemo::platform::controls::detail {

constexpr int kTreeEditId = 1;

using TreeItem = _TREEITEM;

class TreeView {
public:
    TreeView(HWND h, const CREATESTRUCTW&) : h_(h) {}
    ~TreeView();
    LRESULT Proc(UINT m, WPARAM w, LPARAM l);
private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(h_, GWL_STYLE)); }
    HFONT Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    bool Valid(const TreeItem* i) const { return i && live_.count(const_cast<TreeItem*>(i)) != 0; }

    // ---- Structure ---------------------------------------------------------------------------
    TreeItem* Insert(const TVINSERTSTRUCTW* ins);
    static void Link(TreeItem* parent, TreeItem* after, TreeItem* item);
    static void Unlink(TreeItem* item);
    // Deletes the item and its descendants, each with TVN_DELETEITEMW (children first), without
    // recursion so that deep trees go as well.
    void Delete(TreeItem* item);
    static bool IsAncestor(const TreeItem* a, const TreeItem* i);
    bool HasChildren(const TreeItem* i) const;
    // I_CHILDRENCALLBACK: the parent tells whether the item has children (TVN_GETDISPINFOW
    // with TVIF_CHILDREN; it may insert them, or set the item's count, meanwhile). A parent
    // that does not answer leaves the button.
    bool AskChildren(const TreeItem* i) const;
    int Level(const TreeItem* i) const;
    // All ancestors expanded.
    bool IsShown(const TreeItem* i) const;
    const std::vector<TreeItem*>& Rows();
    int RowOf(const TreeItem* i);
    TreeItem* Next(TreeItem* i, UINT code);

    // ---- Items' fields -----------------------------------------------------------------------
    static void SetText(TreeItem* i, LPCWSTR text);
    std::wstring TextOf(TreeItem* i);
    void Describe(TreeItem* i, TVITEMW* out);
    bool GetItem(TVITEMW* item);
    bool SetItem(const TVITEMW* item);

    // ---- Selection and expansion -------------------------------------------------------------
    bool Select(TreeItem* i, UINT action);
    LRESULT Expand(TreeItem* i, UINT code, UINT action);
    void EnsureVisible(TreeItem* i);
    void Sort(TreeItem* parent, PFNTVCOMPARE compare, LPARAM data, bool recurse);

    // ---- Geometry ------------------------------------------------------------------------------
    int ItemHeight();
    int PerPage();
    // The bar follows every move of the top row here; items inserted meanwhile reach it at the
    // next paint or move.
    void SetTop(int top);
    // The left edge scrolled to (clamped to the widest label); the bar across follows at once.
    void SetLeft(int left);
    // The right edge of the widest shown item's label as it is with nothing scrolled across,
    // measured again after the rows, a text, the font, the indent or the images changed.
    int Widest();
    int ClientWidth();
    RECT RowRect(int row);
    int IndentOf(const TreeItem* i) const;
    int ImageWidth() const;
    int StateWidth() const { return (Style() & TVS_CHECKBOXES) ? 16 : 0; }
    int TextWidth(TreeItem* i);
    RECT LabelRect(TreeItem* i, int row);
    RECT ButtonRect(TreeItem* i, int row);
    void HitTest(TVHITTESTINFO* hit);

    // ---- Input ------------------------------------------------------------------------------------
    void Press(bool right, POINT p);
    void ToggleCheck(TreeItem* i);
    void Release(bool right, POINT);
    void Key(UINT vk);

    // ---- Label editing -----------------------------------------------------------------------------
    static LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM w, LPARAM l);
    HWND BeginEdit(TreeItem* i);
    // Ends the label editing: the new text (or NULL when abandoned) to the parent, which
    // answers whether the item takes it.
    bool EndEdit(bool keep);

    // ---- Painting ---------------------------------------------------------------------------------
    void Paint(HDC dc);
    void PaintItem(HDC dc, TreeItem* i, int row, COLORREF textColor, COLORREF textBack, bool marked, COLORREF back);

    // ---- State -----------------------------------------------------------------------------------
    HWND h_;
    HFONT font_ = nullptr;
    TreeItem root_;
    std::unordered_set<TreeItem*> live_;
    std::vector<TreeItem*> rows_;
    bool rowsDirty_ = true;
    TreeItem* selected_ = nullptr;
    TreeItem* drop_ = nullptr;
    TreeItem* rightTarget_ = nullptr;
    HIMAGELIST images_[2] = {nullptr, nullptr};
    int indent_ = 19, itemHeight_ = 0, top_ = 0;
    int left_ = 0;      // pixels scrolled across
    int widest_ = -1;   // Widest(), below 0 while it is to be measured
    // What SetLeft last asked of the bar across.
    struct BarAsked {
        bool off = false;
        int count = -1, page = -1, pos = -1;
        bool operator==(const BarAsked&) const = default;
    };
    BarAsked acrossAsked_;
    bool customHeight_ = false;
    COLORREF back_ = CLR_DEFAULT, text_ = CLR_DEFAULT, line_ = CLR_DEFAULT;
    DWORD exStyle_ = 0;
    // The press being followed.
    bool pressing_ = false, pressRight_ = false, dragged_ = false, wasSelected_ = false;
    POINT pressAt_{0, 0};
    TreeItem* pressItem_ = nullptr;
    UINT pressFlags_ = 0;
    // Label editing.
    HWND edit_ = nullptr;
    TreeItem* editing_ = nullptr;
    WNDPROC editProc_ = nullptr;
    bool ending_ = false;
};

}  // namespace vemo::platform::controls::detail
