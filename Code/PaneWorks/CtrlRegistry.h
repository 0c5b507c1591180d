#pragma once
// The control type registry: skin element names ("CtrlUnit", "CtrlContainer", ...) to the
// creators of their classes. Each control kind registers itself from its own source's
// load-time set-up (a function-local static, so no order between files matters); the map is
// only read afterwards. Names are compared exactly (letter case counts); the first
// registration of a name wins.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Header/PaneWorks/PaneWorksExport.h"

namespace Oru {

class CCtrlUnit;

class PANEWORKS_API CCtrlRegistry {
public:
    typedef std::function<std::shared_ptr<CCtrlUnit>()> Creator;

    static CCtrlRegistry& Instance();
    // False (the first creator stays) when the name is registered already.
    bool Register(const std::wstring& name, Creator creator);
    // A new control from the class's pool; empty for an unknown name or an empty creator.
    std::shared_ptr<CCtrlUnit> Create(const std::wstring& name) const;

private:
    CCtrlRegistry() = default;
    mutable std::mutex m_lock;
    std::map<std::wstring, Creator> m_creators;
};

// Registers the engine's own control kinds (idempotent); the loader calls it before it
// builds controls, so the names are in place whatever the order of load-time set-up.
PANEWORKS_API void RegisterEngineControls();

}  // namespace Oru
