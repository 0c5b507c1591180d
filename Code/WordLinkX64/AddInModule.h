#pragma once
// The module object of the add-in library: its lock count, its object map (Connect, then
// the task-pane control), its global interface table and the registrar replacements every
// script gets ("APPID", empty; the scripts do not use it).

#include "Platform/Com/AtlCom.h"

namespace wordlink {

class CAddInModule : public CAtlDllModuleT<CAddInModule> {
public:
    LONG Lock() override { return CAtlDllModuleT<CAddInModule>::Lock(); }
    LONG Unlock() override { return CAtlDllModuleT<CAddInModule>::Unlock(); }
    LONG GetLockCount() override { return CAtlDllModuleT<CAddInModule>::GetLockCount(); }
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", L"");
    }
};

}  // namespace wordlink

extern wordlink::CAddInModule _AtlModule;
