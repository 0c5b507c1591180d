/*
 * Makes the shared skin factory on first request and counts the skin loads for tests.
 */
#include "Code/PaperKit/UIFactoryHolder.h"

#include <atomic>

namespace paperkit {
namespace {

std::atomic<int> g_skinLoads{0};

}  // namespace

CUIFactoryHolder& CUIFactoryHolder::Instance() {
    static CUIFactoryHolder holder;
    return holder;
}

std::shared_ptr<Oru::IUIFactory> CUIFactoryHolder::GetUIFactory() {
    // A failed creation leaves the pointer empty, so the next call tries again.
    if (!m_factory) {
        m_factory = Oru::IUIFactory::NewUIFactory(0);
        if (m_factory) {
            m_factory->SetSkinFile(L"QRVUIDes.xml");
            ++g_skinLoads;
        }
    }
    return m_factory;
}

int CUIFactoryHolder::SkinLoadsForTests() { return g_skinLoads.load(); }

}  // namespace paperkit
