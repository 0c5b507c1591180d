#include "Code/PaneWorks/CtrlRegistry.h"

#include "Code/PaneWorks/CheckItems.h"
#include "Code/PaneWorks/CtrlCombox.h"
#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/CtrlOutWnd.h"
#include "Code/PaneWorks/CtrlProcessBar.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/CtrlUnit.h"

namespace Oru {

CCtrlRegistry& CCtrlRegistry::Instance() {
    // Never destroyed: controls may still be made while the process exits.
    static CCtrlRegistry* r = new CCtrlRegistry;
    return *r;
}

bool CCtrlRegistry::Register(const std::wstring& name, Creator creator) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_creators.emplace(name, std::move(creator)).second;
}

std::shared_ptr<CCtrlUnit> CCtrlRegistry::Create(const std::wstring& name) const {
    Creator creator;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_creators.find(name);
        if (it == m_creators.end() || !it->second) return nullptr;
        creator = it->second;
    }
    return creator();
}

namespace {

template <class T>
std::shared_ptr<CCtrlUnit> Make() {
    return CUIObjPool<T>::Create();
}

}  // namespace

void RegisterEngineControls() {
    static const bool once = [] {
        CCtrlRegistry& r = CCtrlRegistry::Instance();
        r.Register(L"CtrlCheckContainer", &Make<CCtrlCheckContainer>);
        r.Register(L"CtrlCheckUnit", &Make<CCtrlCheckUnit>);
        r.Register(L"CtrlContainerEx", &Make<CCtrlContainerEx>);
        r.Register(L"CtrlButton", &Make<CCtrlButton>);
        r.Register(L"CtrlContainer", &Make<CCtrlContainer>);
        r.Register(L"CtrlScrollbar", &Make<CCtrlScrollbar>);
        r.Register(L"CtrlProcessBar", &Make<CCtrlProcessBar>);
        r.Register(L"CtrlCombox", &Make<CCtrlCombox>);
        r.Register(L"CtrlOutWnd", &Make<::CCtrlOutWnd>);
        r.Register(L"CtrlUnit", &Make<CCtrlUnit>);
        r.Register(L"CtrlRichText", &Make<CCtrlRichText>);
        r.Register(L"CtrlRichEdit", &Make<CCtrlRichEdit>);
        return true;
    }();
    (void)once;
}

namespace {
// Load-time registration of the library.
const bool kRegistered = (RegisterEngineControls(), true);
}  // namespace

}  // namespace Oru
