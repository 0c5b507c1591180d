#pragma once
// What a test runs beside the programs (Xvfb, ImageMagick, python-docx, LibreOffice, the web
// view on a display). Where the tools are required (CI=true, and tools/test, which exports
// VEMO_TESTS_NEED_TOOLS=1) one that is missing or does not start fails the test with the reason,
// instead of letting it skip or pass without the check it exists for; elsewhere (a developer's
// ctest run on a machine without them) the test skips.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vemo::test {

inline bool ToolsRequired() {
    auto is = [](const char* name, const char* value) {
        const char* v = std::getenv(name);
        return v && std::string(v) == value;
    };
    return is("CI", "true") || is("VEMO_TESTS_NEED_TOOLS", "1");
}

// `present`; when it is not and the tools are required, a failure that names `what`.
inline bool Needs(bool present, const std::string& what) {
    if (!present && ToolsRequired()) ADD_FAILURE() << what << " (tools/setup installs what the tests run)";
    return present;
}

}  // namespace vemo::test
