// The literature list's property command over the real data server: with one record selected
// the views host opens the library's property dialog of that record (traced, snapped and closed
// by the UI script); with two selected it opens none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

class PropertyCommand : public ViewsVault {};

TEST_F(PropertyCommand, OneSelectedRecordOpensItsPropertyDialog) {
    const std::wstring record = Seed(folderA, L"甲", true), other = Seed(folderA, L"乙");
    const fs::path root = vemo::test::Root(), script = root / "script.txt", trace = root / "trace.txt",
                   snap = root / "property.png";
    vemo::test::WriteFile(script, "wait 300\nsnap " + snap.string() + " 文献属性\nkey Escape\nwait 50\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    const std::string out = Host({"--folder", U(folderA), "--select", U(record), "--command", "32932"}, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(vemo::test::ReadFile(trace).find("文献属性"), std::string::npos) << vemo::test::ReadFile(trace);
    EXPECT_GT(vemo::test::displayed::DarkPixels(snap), 200) << "the dialog's texts drawn";

    // Two records: no dialog.
    fs::remove(trace);
    const std::string two = Host({"--folder", U(folderA), "--select", U(record) + "," + U(other), "--command", "32932"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << two;
    EXPECT_EQ(vemo::test::ReadFile(trace).find("文献属性"), std::string::npos);
}

}  // namespace
