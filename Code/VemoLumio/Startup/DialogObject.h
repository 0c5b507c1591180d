// The object a dialog of the program was made with (Platform/Controls/DialogObject.h).
#pragma once

#include "Platform/Controls/DialogObject.h"

namespace vemolumio {

using vemo::platform::DialogObject;

}  // namespace vemolumio
