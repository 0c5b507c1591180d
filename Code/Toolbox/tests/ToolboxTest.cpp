/*
 * Uses the library's simple exports directly, then searches its dynamic symbol table for names
 * that must and must not be visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "Header/Toolbox/Toolbox.h"
#include "tests/support/TestSupport.h"

TEST(Toolbox, BasicToolsAndExportedSymbols) {
    EXPECT_EQ(fnToolbox(), 42);
    EXPECT_EQ(nToolbox, 0);
    CToolbox a, b;
    a = b;

    // The library exports its interface and nothing of its internals.
    const std::string lib = (vemo::test::BinDir() / "libToolbox.so").string();
    const std::string out = (vemo::test::Root() / "symbols.txt").string();
    // -C demangles, so the names below are matched in their C++ form.
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "nm -DC --defined-only '" + lib + "' > '" + out + "'"}), 0);
    const std::string symbols = vemo::test::ReadFile(out);
    // Entries without a parameter list match whatever the parameters are.
    for (const char* s : {"fnToolbox", "nToolbox", "CToolbox::CToolbox()", "CZipHelper::ZipFile()",
                          "CZipHelper::UnZip(int)", "CZipHelper::CheckZipFileValidate",
                          "CZipHelper::SetZipFilePath", "CZipHelper::AddFolder"}) {
        EXPECT_NE(symbols.find(s), std::string::npos) << s;
    }
    // Also fails when an exported signature mentions a type of that namespace.
    EXPECT_EQ(symbols.find("vemo::toolbox::"), std::string::npos);
}
