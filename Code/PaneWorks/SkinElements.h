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

    // A new draw object of the kind, in its initial state; empty (and logged) for a name that
    // is no kind.
    static std::shared_ptr<IUIDraw> NewUIDraw(const std::wstring& kind);
};

typedef std::shared_ptr<IUIDraw> (*DrawKindMaker)();
PANEWORKS_API void RegisterDrawKind(const std::wstring& name, DrawKindMaker maker);

// The draw objects that paint one control, in order.
class PANEWORKS_API CUIDrawSet : public CUIObjPoolSupport<CUIDrawSet> {
public:
    void Add(const std::shared_ptr<IUIDraw>& draw) { m_draws.push_back(draw); }
    const std::vector<std::shared_ptr<IUIDraw>>& Draws() const { return m_draws; }
    // 0 after every draw object had its turn.
    int Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param);
    // Whether any draw object measured.
    BOOL Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param);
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
    // Reads the element's attributes and children, with no parent.
    virtual void InitFromXml(CMarkup& doc, CUIResMgr* mgr) = 0;
    // A copy of the control and its children, with no parent.
    virtual std::shared_ptr<ICtrlUnit> CloneCtrl() = 0;
};

typedef std::shared_ptr<ICtrlUnit> (*CtrlTypeMaker)();
PANEWORKS_API void RegisterCtrlType(const std::wstring& name, CtrlTypeMaker maker);
// A new control of the type (names compared exactly); empty for an unknown name.
PANEWORKS_API std::shared_ptr<ICtrlUnit> NewCtrlOfType(const std::wstring& name);

// The loader's side of a window (windows derive from IUIWindow and this).
class PANEWORKS_API ISkinWindow {
public:
    virtual ~ISkinWindow() = default;
    virtual void InitFromXml(CMarkup& doc, CUIResMgr* mgr) = 0;
    // A new window with this one's attributes and a copy of its controls.
    virtual std::shared_ptr<IUIWindow> CloneWindow() = 0;
};

typedef std::shared_ptr<IUIWindow> (*WindowMaker)();
PANEWORKS_API void RegisterWindowMaker(WindowMaker maker);
PANEWORKS_API std::shared_ptr<IUIWindow> NewSkinWindow();

}  // namespace Oru
