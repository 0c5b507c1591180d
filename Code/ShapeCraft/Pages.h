#pragma once
// The pages built in this library, as the factory makes them.

#include "Code/ShapeCraft/PropInterface.h"

namespace shapecraft {

std::shared_ptr<IPropInterface> MakeGeneralPage();
std::shared_ptr<IPropInterface> MakeLostItemPage();

}  // namespace shapecraft
