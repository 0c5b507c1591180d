// Without WebKitGTK in the build every view is the stand-in's.
#ifndef VEMO_WITH_WEBKIT
#include "Platform/Browser/Internal.h"

namespace vemo::platform::browser::detail {

bool WebKitAvailable() { return false; }
std::shared_ptr<ViewBase> MakeWebKitView(const ViewOptions&, std::shared_ptr<RequestContext>) { return nullptr; }

}  // namespace vemo::platform::browser::detail
#endif
