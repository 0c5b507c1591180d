#pragma once
// CUIFactoryHolder: the library's one holder of its skin factory and of the assembly page's
// configuration.
//
// Contract:
// - Instance() is built on first use (a thread-safe static) and lives until the library
//   unloads.
// - GetUIFactory makes the factory on its first call and hands it the skin description
//   "QRVUIDes.xml" once; every call returns a copy of that pointer (empty when the skin engine
//   could not make one). It takes no lock: it is called on the user-interface thread only.
// - The assembly configuration lives in a store of its own, written and read under its lock;
//   the thread that loads it holds the store through a shared pointer, so the store outlives
//   the holder while the thread still runs.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Code/PaperKit/AssemblyConfig.h"
#include "Header/PaneWorks/UIFactory.h"

namespace paperkit {

class CUIFactoryHolder {
public:
    static CUIFactoryHolder& Instance();

    std::shared_ptr<Oru::IUIFactory> GetUIFactory();

    // What the assembly page hides and where its detail pages are.
    using SAssemblyConfig = paperkit::SAssemblyConfig;
    void SetAssemblyIni(SAssemblyConfig config) { m_assembly->Set(std::move(config)); }
    SAssemblyConfig AssemblyConfig() { return m_assembly->Get(); }
    const std::shared_ptr<CAssemblyStore>& AssemblyStore() const { return m_assembly; }

    // How many times the skin description was handed to a factory in this process.
    static int SkinLoadsForTests();

    CUIFactoryHolder(const CUIFactoryHolder&) = delete;
    CUIFactoryHolder& operator=(const CUIFactoryHolder&) = delete;

private:
    CUIFactoryHolder() = default;

    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::shared_ptr<CAssemblyStore> m_assembly = std::make_shared<CAssemblyStore>();
};

}  // namespace paperkit
