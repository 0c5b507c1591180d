#pragma once
// The property dialogs and the system options dialog of the Inspector library as the workspace
// uses them: the library's IProperty, and its ISysOption (NewSysOption gives the host the
// frame's commands open).

#include <functional>
#include <memory>
#include <string>

#include "Header/SystemOptions/IProperty.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Windows.h"

namespace vemo::lumio {

// A new options host: ISysOption::NewObj, or what a test gave to SetSysOptionMakerForTests.
std::shared_ptr<ISysOption> NewSysOption();
// Tests: what NewSysOption makes (empty: the library's host).
void SetSysOptionMakerForTests(std::function<std::shared_ptr<ISysOption>()> maker);

}  // namespace vemo::lumio
