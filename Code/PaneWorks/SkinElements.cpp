#include "Code/PaneWorks/SkinElements.h"

#include <map>
#include <mutex>

#include "Code/PaneWorks/CtrlRegistry.h"
#include "Code/PaneWorks/CtrlUnit.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/UIWindow.h"

namespace Oru {

namespace {

struct SKinds {
    std::mutex lock;
    std::map<std::wstring, DrawKindMaker> draws;
    std::map<std::wstring, CtrlTypeMaker> ctrls;
    WindowMaker window = nullptr;
};

SKinds& Kinds() {
    static SKinds* k = new SKinds;
    return *k;
}

}  // namespace

void RegisterDrawKind(const std::wstring& name, DrawKindMaker maker) {
    std::lock_guard<std::mutex> g(Kinds().lock);
    if (maker)
        Kinds().draws[name] = maker;
    else
        Kinds().draws.erase(name);
}

std::shared_ptr<IUIDraw> IUIDraw::NewUIDraw(const std::wstring& kind) {
    DrawKindMaker maker = nullptr;
    {
        std::lock_guard<std::mutex> g(Kinds().lock);
        auto it = Kinds().draws.find(kind);
        if (it != Kinds().draws.end()) maker = it->second;
    }
    std::shared_ptr<IUIDraw> draw = maker ? maker() : NewBuiltinDraw(kind);
    if (!draw) EngineLog(L"UIDraw", L"Oru::IUIDraw::NewUIDraw", __LINE__, 3, L"new %s failed", kind.c_str());
    return draw;
}

int CUIDrawSet::Draw(HDC hdc, const RECT& rect, int state, const wchar_t* text, int param) {
    for (const auto& d : m_draws)
        if (d && (d->GetStateMask() & static_cast<UINT>(state)) != 0) d->Draw(hdc, rect, state, text, param);
    return 0;
}

BOOL CUIDrawSet::Measure(HDC hdc, RECT* rect, int state, const wchar_t* text, int param) {
    if (!rect) return FALSE;
    RECT work = *rect;
    *rect = {0, 0, 0, 0};
    BOOL any = FALSE;
    for (const auto& d : m_draws) {
        if (!d || !d->Measure(hdc, &work, state, text, param)) continue;
        const RECT m = d->GetMargin();
        work = {0, 0, work.right - work.left + m.left + m.right, work.bottom - work.top + m.top + m.bottom};
        RECT joined;
        UnionRect(&joined, rect, &work);
        *rect = joined;
        any = TRUE;
    }
    return any;
}

BOOL CUIDrawSet::HasAnimation() const {
    for (const auto& d : m_draws)
        if (d && d->IsAnimated()) return TRUE;
    return FALSE;
}

int CUIDrawSet::DrawNextFrame(HWND window, HDC hdc, const RECT& rect, UINT* frameCursor) {
    for (const auto& d : m_draws)
        if (d && d->IsAnimated()) return d->NextFrame(window, hdc, rect, frameCursor);
    return 500;
}

BOOL CUIDrawSet::IsStateDependent() const {
    if (m_draws.empty()) return FALSE;
    UINT all = 0xFFFFFFFF;
    for (const auto& d : m_draws)
        if (d) all &= d->GetStateMask();
    return all != 0xFFFFFFFF;
}

BOOL CUIDrawSet::HasCutText() const {
    for (const auto& d : m_draws)
        if (d && d->IsTextCut()) return TRUE;
    return FALSE;
}

std::shared_ptr<CUIDrawSet> NewDrawSet() { return CUIObjPool<CUIDrawSet>::Create(); }

void RegisterCtrlType(const std::wstring& name, CtrlTypeMaker maker) {
    std::lock_guard<std::mutex> g(Kinds().lock);
    if (maker)
        Kinds().ctrls[name] = maker;
    else
        Kinds().ctrls.erase(name);
}

std::shared_ptr<ICtrlUnit> NewCtrlOfType(const std::wstring& name) {
    CtrlTypeMaker maker = nullptr;
    {
        std::lock_guard<std::mutex> g(Kinds().lock);
        auto it = Kinds().ctrls.find(name);
        if (it != Kinds().ctrls.end()) maker = it->second;
    }
    if (maker) return maker();
    RegisterEngineControls();
    return CCtrlRegistry::Instance().Create(name);
}

void RegisterWindowMaker(WindowMaker maker) {
    std::lock_guard<std::mutex> g(Kinds().lock);
    Kinds().window = maker;
}

std::shared_ptr<IUIWindow> NewSkinWindow() {
    WindowMaker maker;
    {
        std::lock_guard<std::mutex> g(Kinds().lock);
        maker = Kinds().window;
    }
    return maker ? maker() : NewUIWindow();
}

}  // namespace Oru
