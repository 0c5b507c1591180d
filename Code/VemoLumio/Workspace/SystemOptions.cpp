#include "Code/VemoLumio/Neighbours/SystemOptions.h"

namespace {
std::function<std::shared_ptr<ISysOption>()>& SysOptionMaker() {
    static std::function<std::shared_ptr<ISysOption>()> maker;
    return maker;
}
}  // namespace

namespace vemo::lumio {

std::shared_ptr<ISysOption> NewSysOption() {
    if (SysOptionMaker()) return SysOptionMaker()();
    return ISysOption::NewObj();
}

void SetSysOptionMaker(std::function<std::shared_ptr<ISysOption>()> maker) { SysOptionMaker() = std::move(maker); }

}  // namespace vemo::lumio
