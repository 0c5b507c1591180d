// Files dropped on the main window from outside its process, as the window layer hands such
// drops over, through the frame's test host over the real data server: which target took
// them with which effect, and the documents read into the temporary unit.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"

using namespace frame_test;

TEST_F(FrameVault, FilesDroppedFromOutsideAreReadByTheTargetUnderThePoint) {
    rv::SeedUnit(sb(), kUser, L"单元甲");
    const auto dir = vemo::test::Root();
    const auto first = dir / "第一篇.pdf", second = dir / "second.pdf", folder = dir / "文件夹";
    ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(first.string(), 1, 300, 400, "first"));
    ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(second.string(), 1, 300, 400, "second"));
    std::filesystem::create_directories(folder);
    const struct {
        const char* on;
        const char* keys;
        std::string file;
        const char* printed;
        const char* logged;
        size_t read;  // records of the temporary unit afterwards
    } cases[] = {
        // The band has no target of its own: the frame takes the file; the folder is left alone.
        {"frame", "", first.string(), "drop move", "frame CF_HDROP move", 1},
        // The tree's own target, with the copy key.
        {"tree", "ctrl", second.string(), "drop copy", "tree CF_HDROP copy", 2},
        // A document read before is not read again.
        {"frame", "shift", first.string(), "drop move", "frame CF_HDROP move", 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on) + " " + c.keys);
        const auto log = dir / ("drops" + std::to_string(n++) + ".log");
        std::vector<std::string> args = {"--drop-log", log.string(), "--drop-on", c.on, "--drop-file", c.file,
                                         "--drop-file", folder.string()};
        if (*c.keys) args.insert(args.end(), {"--drop-keys", c.keys});
        int status = -1;
        const std::string out = Host(args, &status);
        ASSERT_EQ(status, 0) << out;
        const auto lines = Lines(out);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.printed), lines.end()) << out;
        EXPECT_EQ(Lines(vemo::test::ReadFile(log)), std::vector<std::string>({c.logged}));
        RecordList<SLiteratureInfo> records;
        ASSERT_EQ(sb().GetLiteratureOfCategory(records, L"TempRead", kUser, L"TempRead", -1, -1), 0);
        EXPECT_EQ(records.size(), c.read);
    }
}
