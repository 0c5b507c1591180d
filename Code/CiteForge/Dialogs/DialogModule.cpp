/*
 * Finds the module containing this very function by its address, once, and keeps the handle.
 */
#include "Code/CiteForge/Dialogs/DialogModule.h"

#include "Platform/System/SysInfo.h"

namespace citeforge {

HINSTANCE DialogModule() {
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&DialogModule));
    return module;
}

}  // namespace citeforge
