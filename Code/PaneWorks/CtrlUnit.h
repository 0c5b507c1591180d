#pragma once
// CCtrlUnit: the windowless control every element of a skinned window is. It owns a layout
// rectangle inside its window, paints itself through its draw set by its draw state, turns
// the mouse and key messages its window routes to it into events, and reads the common skin
// attributes ("text", "tooltip", "id", "draw", "statemask", "event", "autotooltip", "pos",
// "hide", "cursor", "return").
//
// Contract:
// - Controls come from their kind's pool (CUIObjPool) and go back to it with their last
//   shared pointer; PoolReset gives the defaults back (id, draw parameter, scroll offset and
//   the layout caches stay; a shared position is replaced by one of the control's own, so a
//   reused control never changes a template's position).
// - State 0 static, 1 normal, 2 hot, 3 pushed, 4 disabled, 5 follows the parent. A disabled
//   control paints DRAWSTATE_DISABLED alone; events from messages are raised only when
//   state AND 4 is 0.
// - Repainting is requested only by adding to the window state's dirty rectangle.
// - Layout is cached: unchanged parent and previous rectangles and a clean layout flag give
//   the old rectangle back without any event.
// - A GIF member animates on the window's own thread: PlayGif arms a control timer of the
//   window, each tick selects the next frame, invalidates the control and re-arms with the
//   frame's wait; pausing shows the first frame. Nothing runs once the control left its
//   window or was reset.
// - The overlay image file is decoded once per path and file time.

#include <memory>
#include <string>

#include "Code/PaneWorks/DrawObjects.h"
#include "Code/PaneWorks/ObjPool.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Code/PaneWorks/WndInfo.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Header/PaneWorks/UIFactory.h"

namespace Oru {

class CUIResMgr;
class CCtrlUnit;

// The message's event: key down/up, mouse move, left/right button down/up, left double click.
PANEWORKS_API EVENTTYPE MessageToEvent(UINT msg);

// The control timer id the GIF animation uses (kinds use small ids of their own).
constexpr int kGifTimerId = 0x7FFF0001;

struct SGifAnimation {
    BOOL running = FALSE;
    BOOL paused = FALSE;
    UINT frame = 0;
};

class PANEWORKS_API CCtrlUnit : public std::enable_shared_from_this<CCtrlUnit>,
                                public ICtrlUnit,
                                public ISkinCtrl,
                                public CUIObjPoolSupport<CCtrlUnit> {
public:
    CCtrlUnit();
    ~CCtrlUnit() override;
    CCtrlUnit(const CCtrlUnit&) = delete;
    CCtrlUnit& operator=(const CCtrlUnit&) = delete;

    // ICtrlUnit
    int GetID() override { return m_id; }
    std::wstring GetName() override { return m_name; }
    int GetIndex() override;
    const wchar_t* GetText() override;
    void Enable(BOOL enable) override;
    BOOL IsEnabled() override { return m_enabled; }
    BOOL SetPos(const wchar_t* position) override;
    BOOL Show(BOOL show, BOOL redraw, BOOL relayoutParent) override;
    BOOL IsVisible() override { return !m_hidden; }
    int GetState() override { return m_state; }
    BOOL SetState(int state) override;
    void SetTextRes(int stringId) override;
    void SetText(const wchar_t* text) override;
    RECT* GetRect(RECT* out, int kind) override;
    void SetToolTip(const wchar_t* text) override;
    BOOL SetFocus() override;
    void AddDraw(int drawId) override;
    void ClearDraws() override;
    void SetDrawParam(int param) override { m_drawParam = param; }
    int GetDrawParam() override { return m_drawParam; }
    int SetImageFile(const wchar_t* path) override;
    void SetHeight(int height) override;
    void GetParent(std::shared_ptr<ICtrlUnit>& out) override;

    // The engine's own operations.
    virtual BOOL HitTest(int x, int y, UINT msg);
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual RECT Layout(RECT parent, RECT previous, RECT bounds);
    virtual RECT GetContentSize();
    virtual void DrawContent(HDC hdc, RECT rect, int drawState);
    virtual void AttachWindow(const std::shared_ptr<CUIWndInfo>& window);
    virtual int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled);
    virtual void KillFocus() { m_focused = FALSE; }
    virtual void OnTimer(UINT controlTimerId);
    virtual BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window);
    virtual void SetScrollOffset(int x, int y);
    virtual const wchar_t* GetDrawText() { return GetText(); }
    virtual void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window);
    virtual void SetTextObject(std::shared_ptr<CResString> text);
    virtual void PlayGif(BOOL pause, int controlId);
    virtual int GetExtraState() { return 0; }
    // A child's state changed (after its own repaint was asked): a container whose look
    // follows its children's states repaints itself.
    virtual void ChildStateChanged(CCtrlUnit*) {}
    // Leaving a window: stops the control's timers and animation, unregisters the subtree,
    // gives up the roles it holds and forgets the window state (containers pass it on).
    virtual void DetachWindow();

    // ISkinCtrl: the loader's side.
    std::wstring TypeName() const override { return L"CtrlUnit"; }
    void ReadSkinElement(CMarkup& doc, CUIResMgr* mgr) override { InitFromXml(doc, mgr, nullptr); }
    std::shared_ptr<ICtrlUnit> CloneCtrl() override;

    void Paint(HDC hdc, int parentDrawState);
    // A paint that does not reach the control (outside the clip): nothing of it was painted.
    void SkipPaint() { m_visible = {0, 0, 0, 0}; }
    void Invalidate(BOOL onlyIfStateDependent);
    BOOL MarkLayoutDirty(BOOL dirty);
    BOOL IsLayoutDirty() const { return m_layoutDirty; }
    BOOL IsFocused() const { return m_focused; }
    BOOL IsHidden() const { return m_hidden; }
    const std::shared_ptr<CUIWndInfo>& GetWndInfo() const { return m_wnd; }
    void SetID(int id) { m_id = id; }
    void SetName(const std::wstring& name) { m_name = name; }
    void SetStateMask(UINT mask) { m_stateMask = mask; }
    void SetReturnValue(int value) { m_return = value; }
    int GetReturnValue() const { return m_return; }
    void SetHidden(BOOL hidden);
    void SetParent(const std::shared_ptr<CCtrlUnit>& parent) { m_parent = parent; }
    std::shared_ptr<CCtrlUnit> GetParentCtrl() const { return m_parent.lock(); }
    void SetEventFunction(UIEventFunction function, UINT eventMask);
    UINT GetEventMask() const { return m_eventMask; }
    void SetDrawSet(const std::shared_ptr<CUIDrawSet>& set) { m_drawSet = set; }
    const std::shared_ptr<CUIDrawSet>& GetDrawSet() const { return m_drawSet; }
    void SetPosition(const std::shared_ptr<CUIPositionEx>& pos) { m_pos = pos; }
    const std::shared_ptr<CUIPositionEx>& GetPosition() const { return m_pos; }
    void SetTooltipObject(const std::shared_ptr<CResString>& tip) { m_tooltip = tip; }
    BOOL ParsePosition(const wchar_t* text);
    BOOL TrackState(UINT msg, WPARAM wParam, LPARAM lParam);
    std::shared_ptr<CResString> GetTooltipText();
    int GetVisibility() const;
    static BOOL IsHiddenInTree(const CCtrlUnit* ctrl);
    int SetTimer(int controlTimerId, UINT elapseMs);
    void KillTimer(int controlTimerId);
    CUIResMgr* GetResMgr() const { return m_mgr; }
    const SGifAnimation& Animation() const { return m_gif; }
    // The draw state Paint hands the draw set for a parent draw state.
    int ComputeDrawState(int parentDrawState);

    virtual void PoolReset();

protected:
    // Copies the common fields into an existing target (the kinds' Clone ends with it).
    void CloneBase(const std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window);
    void DrawOverlay(HDC hdc, const RECT& rect);
    void StopGif();
    void ResetUnit();
    // The control's position to write to: its own, made from the pool while it has the blank
    // one that every new control starts with.
    CUIPositionEx* OwnPosition();

    int m_id = -1;
    std::wstring m_name;
    std::shared_ptr<CResString> m_text;
    std::shared_ptr<CResString> m_tooltip;
    BOOL m_autoTooltip = FALSE;
    BOOL m_enabled = TRUE;
    BOOL m_focused = FALSE;
    BOOL m_hidden = FALSE;
    BOOL m_layoutDirty = TRUE;
    std::weak_ptr<CCtrlUnit> m_parent;
    std::shared_ptr<CUIWndInfo> m_wnd;
    std::shared_ptr<CUIDrawSet> m_drawSet;
    std::shared_ptr<CUIPositionEx> m_pos;
    RECT m_rect{0, 0, 0, 0};
    RECT m_visible{0, 0, 0, 0};
    RECT m_content{0, 0, 0, 0};
    RECT m_lastParent{0, 0, 0, 0};
    RECT m_lastPrevious{0, 0, 0, 0};
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_state = 1;
    UINT m_stateMask = 0;
    UINT m_eventMask = 0;
    UIEventFunction m_event;
    HCURSOR m_cursor = nullptr;
    CUIResMgr* m_mgr = nullptr;
    int m_return = -1;
    int m_drawParam = 0;
    std::wstring m_imageFile;
    int m_fixedHeight = 0;
    SGifAnimation m_gif;
};

}  // namespace Oru
