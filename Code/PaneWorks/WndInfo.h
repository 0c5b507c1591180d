#pragma once
// The state all controls of one skinned window share: the window handle, the controls that
// hold a role (under the cursor, hot, focused, receiving the mouse, default, tooltip), the
// dirty rectangle that batches repaint requests, the window lock, the controls' timers, the
// map from control ids to controls and a device context for measuring.
//
// Contract:
// - Used on the window's thread; the lock (re-entrant) is held by the mouse routing and by
//   containers while they add or clear children.
// - The id map keeps the first control registered under an id (-1 is never filed); a control
//   that leaves its window is unregistered (UnregisterTree), so FindCtrl never answers a
//   control that is no longer in the tree.
// - Timers are keyed by control and control timer id: setting the same pair again replaces
//   the system timer, KillTimer stops only that control's timer. System ids start at 1001.
// - Clear (at WM_DESTROY, and at reset) empties the maps and forgets every role, so that
//   controls and window state do not keep each other alive after the window is gone.

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Code/PaneWorks/ObjPool.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Header/PaneWorks/UIFactory.h"

namespace Oru {

class CCtrlUnit;

typedef std::function<int(EVENTTYPE, std::shared_ptr<CCtrlUnit>, UINT, LPARAM)> UIEventFunction;

class PANEWORKS_API CUIWndInfo : public CUIObjPoolSupport<CUIWndInfo> {
public:
    CUIWndInfo() = default;
    ~CUIWndInfo() override;
    CUIWndInfo(const CUIWndInfo&) = delete;
    CUIWndInfo& operator=(const CUIWndInfo&) = delete;

    BOOL RegisterCtrl(const std::shared_ptr<CCtrlUnit>& ctrl);
    // Removes the entries of that control and of its subtree (only where they name it).
    void UnregisterTree(CCtrlUnit* ctrl);
    // Removes the entry of that control alone.
    void Unregister(CCtrlUnit* ctrl);
    BOOL FindCtrl(int id, std::shared_ptr<CCtrlUnit>& out) const;

    // Answers controlTimerId; 0 without a window.
    int SetTimer(int controlTimerId, UINT elapseMs, const std::shared_ptr<CCtrlUnit>& ctrl);
    void KillTimer(int controlTimerId, const CCtrlUnit* ctrl);
    // Every timer of that control.
    void KillTimersOf(const CCtrlUnit* ctrl);
    void OnTimer(UINT_PTR systemTimerId);
    size_t TimerCount() const { return m_timers.size(); }

    HDC GetMeasureDC();
    // Adds a client rectangle to the dirty rectangle.
    void AddDirty(const RECT& r);
    // Invalidates the dirty rectangle of the window (no erase) when it is not empty.
    void FlushDirty();

    // Forgets the roles, empties the maps and timers (killing them) and releases the
    // measuring context; the handle and the event function stay.
    void Clear();
    void PoolReset();

    HWND hwnd = nullptr;
    std::shared_ptr<CCtrlUnit> hitCtrl;
    std::shared_ptr<CCtrlUnit> tooltipCtrl;
    std::shared_ptr<CCtrlUnit> hotCtrl;
    std::shared_ptr<CCtrlUnit> focusCtrl;
    std::shared_ptr<CCtrlUnit> targetCtrl;
    std::shared_ptr<CCtrlUnit> defaultCtrl;
    BOOL captured = FALSE;
    RECT dirty{0, 0, 0, 0};
    UIEventFunction eventFunction;
    std::recursive_mutex lock;

private:
    struct STimer {
        std::shared_ptr<CCtrlUnit> ctrl;
        int controlTimerId;
    };
    std::map<UINT_PTR, STimer> m_timers;
    int m_nextTimerId = 1000;
    std::map<int, std::shared_ptr<CCtrlUnit>> m_ids;
    HDC m_measureDC = nullptr;
    HWND m_measureWnd = nullptr;
};

// A window state from its pool (for code outside the library, whose own copy of the pool
// template would be a second pool).
PANEWORKS_API std::shared_ptr<CUIWndInfo> NewWndInfo();

}  // namespace Oru
