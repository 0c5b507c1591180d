#pragma once
// CMFCTransferList: an owner-drawn, vertically scrolling list of numbered items (window class
// "TransferList", control id 111). Each item is one row, 24 pixels high (40 with its progress
// bar), drawn as its icon, "%d、%s" (number and title; "%d、[无标题]" for an empty title) and,
// when shown, a progress bar over the track. The owner hears of the list by messages sent
// to it: WM_TRANSFERLIST_SELECT (index, state) when the selection changes or an item's action
// square (22 x 22, 3 pixels from the right edge) is clicked, WM_TRANSFERLIST_RCLICK (index or
// -1, screen point) on the right button, and WM_LIST_ENDEDIT (index, const wchar_t* title)
// when an in-place rename is committed with a changed title: a non-zero answer takes it.
//
// Scrolling: the content is the items' total height; it is set on every change, with the
// position clamped to it (the range shrinks when items go, and an add keeps the position).
//
// Indexes outside the list read as empty and change nothing. User-interface thread only.

#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/InPlaceEditors.h"
#include "Header/GridView/MFCScroll.h"
#include "Header/PaneWorks/UIFactory.h"

namespace GridView {

constexpr UINT WM_TRANSFERLIST_SELECT = WM_USER + 160;  // 0x4A0
constexpr UINT WM_TRANSFERLIST_RCLICK = WM_USER + 162;  // 0x4A2
constexpr UINT kTransferListId = 111;

constexpr int kTransferRunning = 0xF000;
constexpr int kTransferOpen = 0xF001;
constexpr int kTransferUpload = 0xF002;
constexpr int kTransferDownload = 0xF004;
constexpr int kTransferDownloadAgain = 0xF008;

struct STransferItem {
    std::wstring title;
    std::wstring spare;
    std::wstring tip;
    HICON icon = nullptr;
    int value = 0;
    int state = kTransferOpen;
    int progress = 0;
    int progressShown = 0;
};

class CMFCTransferList : public CMFCScroll<CWnd> {
public:
    CMFCTransferList();
    ~CMFCTransferList() override;
    CMFCTransferList(const CMFCTransferList&) = delete;
    CMFCTransferList& operator=(const CMFCTransferList&) = delete;

    BOOL Create(CWnd* owner, int spare1, const RECT* rect, int spare2);
    int AddItem(int spare, const wchar_t* title, int value, int spare2 = 0, int spare3 = 0, int spare4 = 0);
    // The selected index afterwards (-1 when the list became empty).
    int RemoveItem(int index);
    void SelectItem(int index);
    void ClearItems();
    std::wstring GetItemTitle(int index) const;
    BOOL SetItemTitle(int index, const wchar_t* title);
    BOOL SetItemTip(int index, const wchar_t* tip);
    // The item's progress (0 to 100) and whether its bar shows (the row is then 40 high).
    BOOL SetItemProgress(int index, int percent, int shown);
    void SetToolTip(HWND toolTip) { m_hToolTip = toolTip; }
    void BeginRename();
    int HitTest(int x, int y) const;
    RECT* GetItemRect(int index, RECT* rect) const;
    void UpdateScrollRange();

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const STransferItem* Item(int index) const;
    int GetSelected() const { return m_nSelected; }
    int GetItemValue(int index) const { const auto* i = Item(index); return i ? i->value : 0; }
    // The open rename box (null when none is shown).
    HWND RenameBox() const;
    // The hint of the item's state: the short one for the action-hover item, else the long one.
    std::wstring ActionHint(int index) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int ItemTop(int index) const;
    static int ItemHeight(const STransferItem& item) { return item.progressShown ? 40 : 24; }
    RECT ActionRect(int index) const;
    void InvalidateItem(int index);
    void Paint(HDC dc);
    void EndRename(int commit);
    void PlaceRenameBox();
    void OnMouseMove(int x, int y);
    void OnLeftDown(int x, int y);
    void OnRightDown(int x, int y);
    void OnHover(int x, int y);
    void Notify(UINT message, WPARAM w, LPARAM l);

    ULONG_PTR m_gdiplusToken = 0;
    std::vector<STransferItem> m_items;
    HICON m_hDefaultIcon = nullptr;
    int m_nActionHover = -1;
    int m_nTipIndex = -1;
    int m_bTracking = 0;
    int m_nSelected = -1;
    HWND m_hOwner = nullptr;
    HFONT m_hFont = nullptr;
    HWND m_hToolTip = nullptr;
    CInEdit m_rename;
    std::shared_ptr<Oru::IUIFactory> m_factory;
};

}  // namespace GridView
