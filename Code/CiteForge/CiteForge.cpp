// The CiteForge library module: what it sets up when it is loaded.

#include <google/protobuf/stubs/common.h>

#include "Platform/Window/Window.h"

namespace {

struct ModuleLoad {
    ModuleLoad() {
        // The style classes compiled in must match the protobuf runtime the process loaded.
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        // Announced by the data server when it has started; only registered here.
        RegisterWindowMessageW(L"WMU_DATASRV_START");
    }
} g_moduleLoad;

}  // namespace
