// The file pane over the real data server: the seven lines of records whose full texts are
// files of the test's root (sizes from empty to 30 GB, times in the host's time zone, the
// reading state's last-read time), of a record without a full text and of one whose file is
// gone, as the host shows and draws them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>

#include "Code/PaperKit/tests/PaneFixture.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

using namespace paperkit_test;

namespace {

class FilePropertyVault : public PaneVault {
protected:
    void SetUp() override {
        Seed(1, 1, 6);
        if (HasFatalFailure()) return;
        dir = vemo::test::Root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { unsetenv("TZ"); }
    // The record's full text becomes `path`; the stored path comes back.
    std::string SetPath(const std::string& key, const std::string& path) {
        std::shared_ptr<SLiteratureInfo> record;
        EXPECT_EQ(sb().GetLiteratureInfo(record, W(Unit()), W(kUser), W(key), -1, -1), 0);
        record->sPath = W(path);
        EXPECT_EQ(sb().UpdateLiteratureInfo(record, W(Unit()), W(kUser), L""), 0);
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, W(Unit()), W(kUser), W(key), -1, -1), 0);
        return stored ? U(stored->sPath) : "";
    }
    void SetReading(const std::string& key, int fileType, const std::string& lastRead) {
        std::shared_ptr<SLiteratureRelate> relate;
        ASSERT_EQ(sb().GetLiteratureAppendix(relate, W(Unit()), W(kUser), W(key), -1), 0);
        relate->nFileType = fileType;
        relate->sLastReadTime = W(lastRead);
        relate->nMask = -1;
        ASSERT_EQ(sb().UpdateLiteratureAppendix(relate, W(Unit()), W(kUser), L"", 1), 0);
    }
    // The host's lines of the record: control id -> text.
    std::map<int, std::string> Lines(const std::string& key, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"fileprop", "--user", kUser, "--unit", Unit(), "--literature", key, "--dump"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = RunHost(args, &status);
        EXPECT_EQ(status, 0) << out;
        std::map<int, std::string> lines;
        for (const auto& item : Items(out, "ctrl")) lines[std::stoi(item[1])] = item.size() > 2 ? item[2] : "";
        return lines;
    }
    std::filesystem::path dir;
};

// A file of that size (sparse past its first byte).
void MakeFile(const std::filesystem::path& path, uint64_t size) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

}  // namespace

TEST_F(FilePropertyVault, TheSizeLineOfFilesFromEmptyTo30GB) {
    const struct {
        uint64_t bytes;
        const char* size;
    } cases[] = {{0, "0.00KB"}, {1536, "1.50KB"}, {1024000, "1,000.00KB"}, {1024125952, "1,000,123.00KB"},
                 {30ull << 30, "31,457,280.00KB"}};
    int r = 0;
    for (const auto& c : cases) {
        // The data server files a full text in the unit's folder of the user's data; the file is
        // put where it says.
        const std::string key = Record(0, 0, r++);
        const std::string stored = SetPath(key, (dir / ("size" + std::to_string(c.bytes) + ".pdf")).string());
        const std::filesystem::path file = vemo::platform::NativePath(W(stored));
        std::filesystem::create_directories(file.parent_path());
        MakeFile(file, c.bytes);
        auto lines = Lines(key);
        EXPECT_EQ(lines[900117], std::string("大小：") + c.size) << c.bytes;
        EXPECT_EQ(lines[900115], "名称：size" + std::to_string(c.bytes)) << c.bytes;
        EXPECT_EQ(lines[900116], "类型：PDF document (.pdf)");
        EXPECT_EQ(lines[900121], "保存路径：" + stored);
    }
}

TEST_F(FilePropertyVault, TimesInTheLocalTimeZoneAndTheLastReadTimeOfAReadingState) {
    const std::string key = Record(0, 0, 0);
    const std::filesystem::path file = vemo::platform::NativePath(W(SetPath(key, (dir / "late.txt").string())));
    std::filesystem::create_directories(file.parent_path());
    vemo::test::WriteFile(file, "x");
    // 2026-03-01 23:30:00 UTC: in Shanghai (UTC+8) the next day at 7:30.
    const time_t late = 1772407800;
    const timespec times[2] = {{late, 0}, {late, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    SetReading(key, 2, "2025-12-31 10:00:00");
    setenv("TZ", "Asia/Shanghai", 1);
    auto lines = Lines(key);
    EXPECT_EQ(lines[900119], "修改时间：2026-3-2 7:30:00");
    EXPECT_EQ(lines[900120], "上次学习时间：2026-3-2 7:30:00");  // the file's last access
    EXPECT_EQ(lines[900116], "类型：" + std::string("plain text document (.txt)"));
    // A reading state of file type 1 shows its own last-read time.
    SetReading(key, 1, "2025-12-31 10:00:00");
    lines = Lines(key);
    EXPECT_EQ(lines[900120], "上次学习时间：2025-12-31 10:00:00");
    EXPECT_EQ(lines[900119], "修改时间：2026-3-2 7:30:00");
}

TEST_F(FilePropertyVault, WithoutAFullTextOrWithItsFileGone) {
    // No full text: the title as the name, an empty type, 0.00KB, labels only.
    const std::string plain = Record(0, 0, 1);
    SetReading(plain, 2, "");
    auto lines = Lines(plain, {"--snap", (dir / "file.png").string()});
    const std::string title = seed["units"][0]["folders"][0]["records"][1]["title"].asString();
    EXPECT_EQ(lines[900115], "名称：" + title);
    EXPECT_EQ(lines[900116], "类型：");
    EXPECT_EQ(lines[900117], "大小：0.00KB");
    EXPECT_EQ(lines[900118], "创建时间：");
    EXPECT_EQ(lines[900119], "修改时间：");
    EXPECT_EQ(lines[900120], "上次学习时间：");
    EXPECT_EQ(lines[900121], "保存路径：");
    // Drawn: seven lines of dark text, 22 pixels apart from 10 pixels down.
    const auto px = vemo::test::displayed::Rgb(dir / "file.png", 0, 0, 600, 400);
    ASSERT_EQ(px.size(), 600u * 400u);
    for (int line = 0; line < 7; ++line) {
        int dark = 0;
        for (int y = 10 + 22 * line; y < 32 + 22 * line; ++y)
            for (int x = 10; x < 300; ++x) dark += GetRValue(px[static_cast<size_t>(y) * 600 + x]) < 110;
        EXPECT_GT(dark, 20) << line;
    }
    // The file of another record is gone.
    const std::string gone = Record(0, 0, 2);
    const std::string stored = SetPath(gone, (dir / "gone.pdf").string());
    lines = Lines(gone);
    EXPECT_EQ(lines[900115], "名称：gone");
    EXPECT_EQ(lines[900117], "大小：0.00KB");
    EXPECT_EQ(lines[900118], "创建时间：");
    EXPECT_EQ(lines[900121], "保存路径：" + stored);
    // A record that does not exist leaves the lines empty.
    EXPECT_TRUE(Lines("0123456789ABCDEF0123456789ABCDEF").empty());
}
