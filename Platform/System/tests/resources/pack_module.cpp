// A test module whose constructor leaves a marker file in the root: built once with no
// functions (a resource pack) and once with one exported function (a code module).
// The constructor uses C calls only: a template of the standard library that is not inlined
// (at -O0) would be a function the module exports, and the pack would not be a pack.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveMarker() {
    const char* root = std::getenv("VEMO_ROOT");
    if (!root) return;
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s/%s", root, VEMO_MODULE_MARKER) >= static_cast<int>(sizeof path)) return;
    if (FILE* f = std::fopen(path, "w")) std::fclose(f);
}

}  // namespace

#ifdef VEMO_MODULE_EXPORTS
extern "C" __attribute__((visibility("default"))) int VemoTestModuleAnswer() { return 42; }
#endif
