#pragma once
// CWndToolbar: the main window's skinned toolbar (skin window 90001) with its narrow "more"
// button (window 900143, button 900100) at the right end.
//
// Contract:
// - One of the layout containers 900001 to 900010 shows, chosen by the kind of the node shown
//   (LayoutForKind); 900009 at the start. Each holds one row of tools whose ids are the frame's
//   command ids (a tool's click reaches the parent as WM_COMMAND); controls with an id below 1
//   are separators. Container 900011 holds the in-document search tool.
// - Every layout pass (Move with a new rectangle, SwitchLayout always) hides the tools from the
//   first one whose right edge lies beyond (right - 20) onwards, smaller ones after it too, and
//   a separator directly before the first hidden tool; the others show. The more button then
//   sits 2 pixels right of the last shown tool, shown only when a tool is hidden; its menu lists
//   the hidden commands in ascending id order (their texts from the frame's command captions,
//   else the tool's own) and sends the one chosen to the main window as a command.
// - A move to the rectangle of the last pass lays nothing out and leaves the more button where
//   that pass put it.
// - Missing skin windows or controls change nothing: the operations answer false (0 for Move).
// User-interface thread only. The frame owns one, creates it in its creation and destroys it
// with itself.

#include <memory>
#include <set>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Windows.h"

namespace Oru {
class IUIWindow;
class ICtrlUnit;
}  // namespace Oru

class CWndToolbar {
public:
    static constexpr int kWindowId = 90001, kMoreWindowId = 900143, kMoreButtonId = 900100;
    static constexpr int kFirstLayout = 900001, kLastSearched = 900010, kSearchContainer = 900011;
    static constexpr int kStartLayout = 900009;
    static constexpr int kMoreWidth = 18;

    CWndToolbar();
    ~CWndToolbar();
    CWndToolbar(const CWndToolbar&) = delete;
    CWndToolbar& operator=(const CWndToolbar&) = delete;

    HWND Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle);
    int Move(int left, int top, int right, int bottom);
    void SwitchLayout(const std::shared_ptr<SItemData>& item);
    void SwitchLayoutForKind(int kind);
    static int LayoutForKind(int kind);

    bool EnableItem(UINT id, bool enable);
    bool SetItemCheck(UINT id, int check);
    bool EnableItem32960(bool enable);
    bool EnableReportItem(bool enable);
    bool ShowItem32894(bool show);
    // The more button's event: the menu of the hidden tools at the button's bottom-left. 1.
    int OnMoreClick();

    HWND GetHWND() const { return m_hWnd; }
    HWND MoreHWND() const { return m_hMore; }
    int CurrentLayout() const { return m_layout; }
    const std::set<int>& Overflow() const { return m_overflow; }
    bool MoreShown() const;
    // Layout passes run so far (a move to the same rectangle runs none).
    int LayoutPasses() const { return m_passes; }
    // The tools of the shown container, in order: id, shown, layout rectangle.
    struct STool {
        int id = 0;
        bool shown = false;
        RECT rect{};
    };
    std::vector<STool> Tools() const;
    // The more menu's items as the last OnMoreClick built them (ids in order).
    const std::vector<int>& LastMenu() const { return m_lastMenu; }

private:
    void Layout(int left, int top, int right, int bottom, bool skipIfSame);
    void RaiseMore();
    std::shared_ptr<Oru::ICtrlUnit> Container(int id) const;
    std::shared_ptr<Oru::ICtrlUnit> ShownContainer() const;
    bool ForTool(int container, UINT id, void (*apply)(Oru::ICtrlUnit&, int), int value);

    std::shared_ptr<Oru::IUIWindow> m_toolbar, m_more;
    HWND m_hWnd = nullptr, m_hMore = nullptr, m_parent = nullptr;
    int m_layout = kStartLayout;
    RECT m_rect{0, 0, 0, 0};
    std::set<int> m_overflow;
    int m_passes = 0;
    int m_moreX = -1;  // where the last pass put the more button
    std::vector<int> m_lastMenu;
};
