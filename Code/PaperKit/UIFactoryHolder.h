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
// - The assembly members are written and read under one lock of their own, since the thread
//   that loads the assembly configuration writes them beside the user-interface thread.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Header/PaneWorks/UIFactory.h"

namespace paperkit {

class CUIFactoryHolder {
public:
    static CUIFactoryHolder& Instance();

    std::shared_ptr<Oru::IUIFactory> GetUIFactory();

    // What the assembly page hides and where its detail pages are.
    struct SAssemblyConfig {
        std::wstring iniText;
        std::set<std::wstring> hideIds;
        std::set<std::wstring> hideClasses;
        std::wstring detailUrlFormat;
    };
    void SetAssemblyIni(SAssemblyConfig config);
    SAssemblyConfig AssemblyConfig();

    // How many times the skin description was handed to a factory in this process.
    static int SkinLoadsForTests();

    CUIFactoryHolder(const CUIFactoryHolder&) = delete;
    CUIFactoryHolder& operator=(const CUIFactoryHolder&) = delete;

private:
    CUIFactoryHolder() = default;

    std::shared_ptr<Oru::IUIFactory> m_factory;
    std::mutex m_assemblyLock;
    SAssemblyConfig m_assembly;
};

}  // namespace paperkit
