#pragma once
// What the skin loader builds besides resources, and how the kinds of them come in: draw
// objects (IUIDraw, by element name through RegisterDrawKind), controls (by type name
// through RegisterCtrlType) and windows (through RegisterWindowMaker). Each kind reads its
// own attributes and children from the element; the loader files what it built by id.
//
// Kinds register themselves from their own sources' load-time set-up; a name nobody
// registered builds nothing (the loader logs it).

#include <memory>
#include <string>
#include <vector>

#include "Code/PaneWorks/ObjPool.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Xml/Markup.h"

namespace Oru {

class CUIResMgr;

// A draw object: paints part of a control by its draw state.
class PANEWORKS_API IUIDraw {
public:
    virtual ~IUIDraw() = default;
    // The element name of its kind ("DrawRect" ...).
    virtual std::wstring KindName() const = 0;
    virtual int GetID() const = 0;
    // Reads the element's attributes (the document positioned on it).
    virtual void InitFromXml(CMarkup& doc, CUIResMgr* mgr) = 0;
    // Paints when its state mask shares a bit with `state`; measures into `rect`.
    virtual int Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param) = 0;
    virtual BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) = 0;
    // The draw states it paints in (a set hands it a state only when they share a bit).
    virtual UINT GetStateMask() const { return 0xFFFFFFFF; }
    // Insets from the rectangle it is given, left, top, right, bottom.
    virtual RECT GetMargin() const { return {0, 0, 0, 0}; }
    // Whether its text did not fit at its last drawing.
    virtual BOOL IsTextCut() { return FALSE; }
    // Whether it shows an animation (then NextFrame steps it).
    virtual BOOL IsAnimated() { return FALSE; }
    // Draws the next frame and answers the wait in milliseconds until the one after it.
    virtual int NextFrame(HWND window, HDC hdc, const RECT& rect, UINT* frameCursor) {
        (void)window, (void)hdc, (void)rect, (void)frameCursor;
        return 500;
    }

    // A new draw object of the kind (letter case ignored), in its initial state; empty (and
    // logged) for a name that is no kind. A kind registered under a name replaces the built-in
    // kind of that name until it is registered with no maker.
    static std::shared_ptr<IUIDraw> NewUIDraw(const std::wstring& kind);
};

// The built-in kind of that element name (letter case ignored); empty for any other name.
PANEWORKS_API std::shared_ptr<IUIDraw> NewBuiltinDraw(const std::wstring& kind);

typedef std::shared_ptr<IUIDraw> (*DrawKindMaker)();
PANEWORKS_API void RegisterDrawKind(const std::wstring& name, DrawKindMaker maker);

// The draw objects that paint one control, in order. A member can belong to many sets;
// members are never removed.
class PANEWORKS_API CUIDrawSet : public CUIObjPoolSupport<CUIDrawSet> {
public:
    void Add(const std::shared_ptr<IUIDraw>& draw) { m_draws.push_back(draw); }
    void AddShared(const std::shared_ptr<IUIDraw>& draw) { m_draws.push_back(draw); }
    const std::vector<std::shared_ptr<IUIDraw>>& Draws() const { return m_draws; }
    // Every member whose state mask shares a bit with `state` draws, in order; 0.
    int Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param);
    // The content extent: `rect` is each member's starting rectangle and becomes the union of
    // what the members measured, each grown by its margin and moved to (0, 0), the next
    // member starting from the last one measured. Whether any member measured (`rect` is
    // (0, 0, 0, 0) when none did).
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param);
    BOOL HasAnimation() const;
    // The first animated member draws its next frame; its wait, or 500 without one.
    int DrawNextFrame(HWND window, HDC hdc, const RECT& rect, UINT* frameCursor);
    // Whether some member does not paint in every state (never for an empty set).
    BOOL IsStateDependent() const;
    BOOL HasCutText() const;
    void PoolReset() { m_draws.clear(); }

private:
    std::vector<std::shared_ptr<IUIDraw>> m_draws;
};

PANEWORKS_API std::shared_ptr<CUIDrawSet> NewDrawSet();

// The loader's side of a control (controls derive from ICtrlUnit and this).
class PANEWORKS_API ISkinCtrl {
public:
    virtual ~ISkinCtrl() = default;
    virtual std::wstring TypeName() const = 0;
    // Reads the element's attributes and children, with no parent and no window.
    virtual void ReadSkinElement(CMarkup& doc, CUIResMgr* mgr) = 0;
    // A copy of the control and its children, with no parent.
    virtual std::shared_ptr<ICtrlUnit> CloneCtrl() = 0;
};

// A control kind registered here stands in for the registry's kind of that name until it is
// registered with no maker (tests use kinds of their own this way).
typedef std::shared_ptr<ICtrlUnit> (*CtrlTypeMaker)();
PANEWORKS_API void RegisterCtrlType(const std::wstring& name, CtrlTypeMaker maker);
// A new control of the type (names compared exactly): a stand-in kind, else the control type
// registry's; empty for an unknown name.
PANEWORKS_API std::shared_ptr<ICtrlUnit> NewCtrlOfType(const std::wstring& name);

// The loader's side of a window (windows derive from IUIWindow and this).
class PANEWORKS_API ISkinWindow {
public:
    virtual ~ISkinWindow() = default;
    virtual void InitFromXml(CMarkup& doc, CUIResMgr* mgr) = 0;
    // A new window with this one's attributes and a copy of its controls.
    virtual std::shared_ptr<IUIWindow> CloneWindow() = 0;
    // The host's callback object the factory hands the window with.
    virtual void SetNotifyCallback(IUINotifyEventCallback* callback) = 0;
    virtual IUINotifyEventCallback* GetNotifyCallback() = 0;
};

typedef std::shared_ptr<IUIWindow> (*WindowMaker)();
PANEWORKS_API void RegisterWindowMaker(WindowMaker maker);
PANEWORKS_API std::shared_ptr<IUIWindow> NewSkinWindow();

}  // namespace Oru
