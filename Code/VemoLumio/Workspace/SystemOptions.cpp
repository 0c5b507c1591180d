#include "Code/VemoLumio/Workspace/SystemOptions.h"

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

void SetSysOptionMakerForTests(std::function<std::shared_ptr<ISysOption>()> maker) { SysOptionMaker() = std::move(maker); }

}  // namespace vemo::lumio
