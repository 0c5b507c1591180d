// The modules that format or store styles load into one process together (the main program
// holds CiteForge and loads the list's PaperKit, the word processor loads the add-in beside
// whatever else it holds): the style schema they share is registered once per process.

#include <gtest/gtest.h>

#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "tests/support/TestSupport.h"

TEST(StyleModules, AllLoadIntoOneProcess) {
    for (const char* module : {"libCiteForge.so", "libPaperKit.so", "libWordLinkX64.so"}) {
        const std::wstring path = vemo::platform::WidePath((vemo::test::BinDir() / module).string());
        EXPECT_NE(LoadLibraryW(path.c_str()), nullptr) << module;
    }
}
