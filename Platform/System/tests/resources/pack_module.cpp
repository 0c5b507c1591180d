// A test module whose constructor leaves a marker file in the root: built once with no
// functions (a resource pack) and once with one exported function (a code module).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void LeaveMarker() {
    const char* root = std::getenv("VEMO_ROOT");
    if (!root) return;
    const std::string path = std::string(root) + "/" + VEMO_MODULE_MARKER;
    if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

}  // namespace

#ifdef VEMO_MODULE_EXPORTS
extern "C" __attribute__((visibility("default"))) int VemoTestModuleAnswer() { return 42; }
#endif
