/*
 * IProperty::NewObj just logs and returns null. ISysOption::NewObj calls the maker that SetMaker
 * stored in a function-local static; while that maker is empty it logs and returns null as well.
 */
#include "Code/VemoLumio/Neighbours/Inspector.h"

#include "Common/Log/CxLog.h"

std::shared_ptr<IProperty> IProperty::NewObj() {
    CXLOG_MSG(L"the property dialogs are not in this program");
    return nullptr;
}

namespace {
std::function<std::shared_ptr<ISysOption>()>& SysOptionMaker() {
    static std::function<std::shared_ptr<ISysOption>()> maker;
    return maker;
}
}  // namespace

std::shared_ptr<ISysOption> ISysOption::NewObj() {
    if (SysOptionMaker()) return SysOptionMaker()();
    CXLOG_MSG(L"the system options dialog is not in this program");
    return nullptr;
}

void ISysOption::SetMaker(std::function<std::shared_ptr<ISysOption>()> maker) { SysOptionMaker() = std::move(maker); }
