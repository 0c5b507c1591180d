// The property dialog (host-inspector-options property) over the real data server: a unit as the
// server stores it, a record with its full text (the registered type, the size, the file's
// times in the zone of the process, the last reading time, the folder path), a saved web page
// completed under the user's folder only while it stays there, a record the server does not
// know, and any file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/FileIcons.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/System/Path.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"

namespace {

using namespace inspector_test;
namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

struct SDialog {
    std::string caption;
    SRun run;
    const SControl& at(int id) const { return run.dialog.at(id); }
};

SDialog Property(std::vector<std::string> args, const std::string& env = "TZ=Asia/Shanghai") {
    args.insert(args.begin(), "property");
    args.push_back("--dump");
    const fs::path file = vemo::test::Root() / "property-script.txt";
    vemo::test::WriteFile(file, "wait 20\n");
    std::string command = env + " VEMO_HEADLESS=1 VEMO_UI_SCRIPT='" + file.string() + "' '" +
                          (vemo::test::TestBinDir() / "host-inspector-options").string() + "'";
    for (const auto& a : args) command += " '" + a + "'";
    int status = -1;
    SDialog d;
    std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", command}, &status);
    d.run = ParseRun(std::move(out), status);
    const size_t at = d.run.out.find("caption ");
    if (at != std::string::npos) d.caption = d.run.out.substr(at + 8, d.run.out.find('\n', at) - at - 8);
    return d;
}

// Sets a file's modification and access times (seconds since 1970, UTC).
void SetTimes(const fs::path& file, time_t modified, time_t accessed) {
    timespec times[2] = {{accessed, 0}, {modified, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// A time stored by the data server ("2026-03-04 05:06:07") as the dialog shows every time
// ("2026年3月4日, 5:06:07").
std::string ShownTime(const std::wstring& stored) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::swscanf(stored.c_str(), L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return "unreadable";
    char text[64];
    std::snprintf(text, sizeof text, "%d年%d月%d日, %d:%02d:%02d", y, mo, d, h, mi, s);
    return text;
}

// The gap from one control's foot to the next one's head.
int Gap(const SControl& above, const SControl& below) { return below.top - above.bottom; }

// 2025-12-31 23:30:00 UTC and 2024-07-01 10:00:00 UTC.
constexpr time_t kNewYearsEve = 1767223800, kSummer = 1719828000;

class PropertyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        SetSyncroName(L"alice");
        std::string why;
        ASSERT_TRUE(vault.Start(root.string(), &why)) << why;
        const fs::path files = root / "files";
        vemo::test::WriteFile(files / "a.pdf", std::string(1234567, 'a'));
        vemo::test::WriteFile(files / "b.pdf", std::string(512, 'b'));
        int status = -1;
        const std::string seeded = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", "alice", "--records", "3", "--files", files.string()}, &status);
        ASSERT_EQ(status, 0) << seeded;
        std::istringstream in(seeded);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << seeded;
        unit = seed["units"][0]["guid"].asString();
        for (const Json::Value& r : seed["units"][0]["folders"][0]["records"]) records.push_back(r);
        ASSERT_EQ(records.size(), 3u);
        // The type description of ".pdf" as the desktop's type database names it.
        SHFILEINFOW info{};
        SHGetFileInfoW(L"x.pdf", 0, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME);
        description = info.szTypeName;
        SetClass(L".pdf", L"Lumio.pdf");
        SetClass(L"Lumio.pdf", description);
    }
    static void SetClass(const std::wstring& key, const std::wstring& value) {
        HKEY k = nullptr;
        RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    std::wstring W(const std::string& s) { return Utf8ToWide(s); }
    // The record's reading record with a file type and a last reading time.
    void SetRelate(const std::string& literature, int fileType, const std::wstring& lastRead) {
        auto relate = std::make_shared<SLiteratureRelate>();
        relate->sLiterGuid = W(literature);
        relate->nFileType = fileType;
        relate->sLastReadTime = lastRead;
        relate->nMask = 1 << 2;
        ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(relate, W(unit), L"alice", L"", 0), 0);
    }
    void SetPath(const std::string& literature, const std::wstring& path) {
        auto record = std::make_shared<SLiteratureInfo>();
        record->sLiterGuid = W(literature);
        record->sVunGuid = W(unit);
        record->sPath = path;
        record->nMask = 512;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(record, W(unit), L"alice", W(seed["units"][0]["folders"][0]["guid"].asString())),
                  0);
    }

    fs::path root;
    recordvault_test::VaultWithSwitchboard vault;
    Json::Value seed;
    std::string unit;
    std::vector<Json::Value> records;
    std::wstring description;
};

TEST_F(PropertyDialog, AUnitShowsItsNameIdAndStoredTimesWithoutSizeOrPaths) {
    std::shared_ptr<SVunInfo> stored;
    ASSERT_EQ(vault.sb().GetVun(stored, W(unit), L"alice", -1, 0), 0);
    const fs::path png = root / "unit.png";
    const SDialog d = Property({"unit", "--unit", unit, "--png", png.string()});
    EXPECT_EQ(d.run.status, 0);
    EXPECT_EQ(d.caption, "学习单元属性") << d.run.out;
    ASSERT_TRUE(d.run.dialog.count(211)) << d.run.out;
    EXPECT_EQ(d.at(211).text, "单元1");
    EXPECT_EQ(d.at(208).text, "学习单元ID：");
    EXPECT_EQ(d.at(217).text, unit);
    // The stored times in the one form every time of the dialog has.
    EXPECT_EQ(d.at(212).text, ShownTime(stored->sCreateTime)) << WideToUtf8(stored->sCreateTime);
    EXPECT_EQ(d.at(213).text, ShownTime(stored->sLocalModifyTime)) << WideToUtf8(stored->sLocalModifyTime);
    EXPECT_FALSE(d.at(212).text.empty());
    for (int id : {209, 218, 205, 206, 207}) EXPECT_FALSE(d.at(id).visible) << id;
    // No empty band: the rows a unit has not (size, paths) are left out with the second rule,
    // and no gap between the rows left, the rule and the button is wider than the widest of a
    // record's dialog, whose rows are all shown.
    for (int id : {214, 215, 204}) EXPECT_FALSE(d.at(id).visible) << id;
    ASSERT_TRUE(d.run.dialog.count(200)) << d.run.out;
    EXPECT_TRUE(d.at(200).visible);
    const SDialog record =
        Property({"record", "--unit", unit, "--literature", records[0]["guid"].asString(), "--folder-path"});
    ASSERT_TRUE(record.run.dialog.count(204)) << record.run.out;
    int widest = 0;
    const int column[] = {211, 217, 218, 200, 214, 215, 204, 212, 213, 216, 1};
    for (size_t i = 1; i < std::size(column); ++i) widest = std::max(widest, Gap(record.at(column[i - 1]), record.at(column[i])));
    for (auto [above, below] : {std::pair{211, 217}, {217, 200}, {200, 212}, {212, 213}, {213, 1}})
        EXPECT_LE(Gap(d.at(above), d.at(below)), widest) << above << " to " << below;
    // The fields are read-only: the focus is on the button, so that no field shows a caret.
    EXPECT_EQ(d.run.focus, 1) << d.run.out;
    EXPECT_EQ(record.run.focus, 1) << record.run.out;
    // The labels and fields at the template's places: labels left of their fields, rows
    // from top to bottom, and drawn.
    for (auto [label, field] : {std::pair{208, 217}, {202, 212}, {203, 213}}) {
        EXPECT_LT(d.at(label).left, d.at(field).left) << label;
        EXPECT_LT(d.at(label).top, d.at(field).bottom) << label;
    }
    EXPECT_LT(d.at(217).top, d.at(212).top);
    EXPECT_LT(d.at(212).top, d.at(213).top);
    for (int id : {208, 217, 211, 202, 212, 1}) EXPECT_GT(DarkPixels(png, d.at(id)), 10) << id;
}

TEST_F(PropertyDialog, ARecordShowsItsFullTextsTypeSizeTimesAndFolder) {
    const std::string a = records[0]["guid"].asString(), b = records[1]["guid"].asString();
    const fs::path fileA = vemo::platform::NativePath(W(records[0]["file"].asString()));
    ASSERT_TRUE(fs::exists(fileA)) << fileA;
    SetTimes(fileA, kNewYearsEve, kSummer);
    SetRelate(a, 0, L"2026-03-04 05:06:07");
    const SDialog d = Property({"record", "--unit", unit, "--literature", a, "--folder-path"});
    EXPECT_EQ(d.caption, "文献属性") << d.run.out;
    ASSERT_TRUE(d.run.dialog.count(211)) << d.run.out;
    EXPECT_EQ(d.at(211).text, fileA.stem().string());
    EXPECT_TRUE(d.at(211).readOnly);
    EXPECT_EQ(d.at(217).text, WideToUtf8(description) + " (.pdf)");
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(d.at(218).text, "1,205.63KB");
    // The stored path ("\" between its parts) as the user reads it, with "/" only.
    EXPECT_EQ(d.at(214).text, fileA.string());
    // The file's times in the zone of the process (Asia/Shanghai, UTC+8): the modification at
    // 23:30 UTC on New Year's Eve is 07:30 on the first of January.
    EXPECT_EQ(d.at(213).text, "2026年1月1日, 7:30:00");
    // The full text was copied into the data folder (made now) and then given an older last
    // change: its content was made no later than that change.
    EXPECT_EQ(d.at(212).text, d.at(213).text);
    // A full text (file type 0): the third time is the last reading time, in the same form.
    EXPECT_EQ(d.at(207).text, "上次学习时间：");
    EXPECT_TRUE(d.at(207).visible);
    EXPECT_EQ(d.at(216).text, "2026年3月4日, 5:06:07");
    EXPECT_TRUE(d.at(206).visible);
    EXPECT_EQ(d.at(215).text, "单元1\\文献夹1\\");

    // Without the folder row; the small full text; the times in another zone.
    const SDialog small = Property({"record", "--unit", unit, "--literature", b}, "TZ=Europe/Berlin");
    EXPECT_EQ(small.at(218).text, "0.50KB");
    EXPECT_FALSE(small.at(206).visible);
    EXPECT_FALSE(small.at(215).enabled);
    EXPECT_EQ(small.at(215).text, "");

    // No program registered for ".pdf" (a fresh machine): the desktop's type database names
    // the type.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L".pdf");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Lumio.pdf");
    const SDialog fresh = Property({"record", "--unit", unit, "--literature", a});
    EXPECT_EQ(fresh.at(217).text, WideToUtf8(description) + " (.pdf)");
}

TEST_F(PropertyDialog, ASavedWebPageIsCompletedUnderTheUsersFolderOnlyWhileItStaysThere) {
    const std::string page = records[2]["guid"].asString();
    std::wstring folder;
    ASSERT_EQ(vault.sb().GetSyncRootPath(folder, W(unit), L"alice"), 0);
    const std::wstring stored = L"webpage\\" + W(page) + L"\\index.html";
    vemo::test::WriteFile(vemo::platform::NativePath(folder + stored), "<html>saved</html>");
    SetPath(page, stored);
    SetRelate(page, 1, L"2026-01-02 03:04:05");
    const SDialog d = Property({"record", "--unit", unit, "--literature", page});
    ASSERT_TRUE(d.run.dialog.count(214)) << d.run.out;
    EXPECT_EQ(d.at(214).text, WideToUtf8(vemo::platform::ShownPath(folder + stored)));
    EXPECT_EQ(d.at(211).text, "index");
    EXPECT_EQ(d.at(218).text, "0.02KB");
    EXPECT_EQ(d.at(216).text, "2026年1月2日, 3:04:05");  // file type 1: the last reading time

    // A stored path that would climb out of the user's folder never leads out of it.
    SetPath(page, L"webpage\\..\\..\\..\\outside.html");
    const SDialog out = Property({"record", "--unit", unit, "--literature", page});
    ASSERT_TRUE(out.run.dialog.count(214)) << out.run.out;
    EXPECT_EQ(out.at(214).text.find(".."), std::string::npos) << out.at(214).text;
    EXPECT_EQ(out.at(214).text.rfind(WideToUtf8(vemo::platform::ShownPath(folder)), 0), 0u) << out.at(214).text;
}

TEST_F(PropertyDialog, ARecordWithoutAUsableFullTextShowsWhatItHas) {
    const std::string guid = records[2]["guid"].asString();
    SetRelate(guid, 0, L"2026-05-06 07:08:09");
    const fs::path folder = root / "a-folder.pdf";
    fs::create_directories(folder);
    struct SCase {
        const char* name;
        std::wstring path;
        const char *shownName, *type, *size;
    };
    const SCase cases[] = {
        {"no full text", L"", "记录1-1-3", "", "没有全文文件"},
        {"missing on disk", Utf8ToWide((root / "gone.pdf").string()), "gone", "", "全文文件不存在"},
        {"a folder", Utf8ToWide(folder.string()), "a-folder", "", "全文文件不存在"},
        {"past 260 characters", Utf8ToWide((root / (std::string(300, 'x') + ".pdf")).string()), "", "", "全文文件不存在"},
    };
    for (const SCase& c : cases) {
        SetPath(guid, c.path);
        const SDialog d = Property({"record", "--unit", unit, "--literature", guid});
        ASSERT_TRUE(d.run.dialog.count(211)) << c.name << d.run.out;
        if (*c.shownName) EXPECT_EQ(d.at(211).text, c.shownName) << c.name;
        EXPECT_EQ(d.at(218).text, c.size) << c.name;
        EXPECT_EQ(d.at(212).text, "") << c.name;
        EXPECT_EQ(d.at(213).text, "") << c.name;
        EXPECT_EQ(d.at(216).text, "2026年5月6日, 7:08:09") << c.name;
        if (c.path.empty()) {
            EXPECT_EQ(d.at(217).text, "") << c.name;
            EXPECT_EQ(d.at(214).text, "") << c.name;
        }
    }
}

// A path longer than its field is shown whole on as many lines as it needs, the rows below it
// moved down and the dialog grown by as much; a short one keeps one line.
TEST_F(PropertyDialog, ALongPathIsShownWholeOnTheLinesItNeeds) {
    const fs::path deep = root / "报告" / std::string(60, 'd') / "第二层文件夹" / std::string(40, 'e') / "report.pdf";
    vemo::test::WriteFile(deep, "x");
    const fs::path shortOne = root / "r.pdf";
    vemo::test::WriteFile(shortOne, "x");
    const fs::path png = root / "long.png";
    const SDialog d = Property({"file", deep.string(), "--png", png.string()});
    const SDialog one = Property({"file", shortOne.string()});
    ASSERT_TRUE(d.run.dialog.count(214) && one.run.dialog.count(214)) << d.run.out << one.run.out;
    EXPECT_EQ(d.at(214).text, deep.string());
    const int line = one.at(214).bottom - one.at(214).top;
    const int grown = (d.at(214).bottom - d.at(214).top) - line;
    EXPECT_GT(grown, line / 2) << "the path keeps one line";
    // The rows below keep their places relative to the path's foot, and the dialog grew.
    EXPECT_EQ(d.at(212).top - d.at(214).bottom, one.at(212).top - one.at(214).bottom);
    EXPECT_EQ(d.at(1).top - one.at(1).top, grown);
    // Its first line and its last are drawn.
    SControl last = d.at(214);
    last.top = last.bottom - line;
    EXPECT_GT(DarkPixels(png, last), 10);
    SControl first = d.at(214);
    first.bottom = first.top + line;
    EXPECT_GT(DarkPixels(png, first), 10);
}

TEST_F(PropertyDialog, ARecordOrUnitTheServerDoesNotKnowShowsNoDialog) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"record", "--unit", unit, "--literature", "{00000000-0000-0000-0000-000000000000}"},
          std::vector<std::string>{"unit", "--unit", "not-a-guid"}}) {
        const SDialog d = Property(args);
        EXPECT_EQ(d.run.status, 0) << d.run.out;
        EXPECT_EQ(d.run.out.find("caption"), std::string::npos) << d.run.out;
        EXPECT_TRUE(d.run.dialog.empty()) << d.run.out;
    }
}

TEST_F(PropertyDialog, AFileShowsItsPlaceAsGivenAndItsAccessTime) {
    const fs::path report = root / "报告" / "report.pdf";
    vemo::test::WriteFile(report, std::string(1234567, 'r'));
    SetTimes(report, kSummer, kNewYearsEve);
    const SDialog d = Property({"file", report.string()}, "TZ=Europe/Berlin");
    EXPECT_EQ(d.caption, "文档属性") << d.run.out;
    ASSERT_TRUE(d.run.dialog.count(214)) << d.run.out;
    EXPECT_EQ(d.at(211).text, "report.pdf");
    EXPECT_EQ(d.at(217).text, WideToUtf8(description) + " (.pdf)");
    EXPECT_EQ(d.at(205).text, "位置：");
    EXPECT_EQ(d.at(214).text, report.string());
    EXPECT_EQ(d.at(207).text, "访问时间：");
    EXPECT_EQ(d.at(213).text, "2024年7月1日, 12:00:00");  // summer time, UTC+2
    EXPECT_EQ(d.at(216).text, "2026年1月1日, 0:30:00");   // winter time, UTC+1
    EXPECT_EQ(d.at(218).text, "1,205.63KB");

    // A file that is gone says so.
    const SDialog gone = Property({"file", (root / "报告" / "gone.pdf").string()});
    ASSERT_TRUE(gone.run.dialog.count(218)) << gone.run.out;
    EXPECT_EQ(gone.at(218).text, "文件不存在");
    EXPECT_EQ(gone.at(212).text, "");

    // An empty path shows nothing; missing arguments end with 2.
    const SDialog empty = Property({"file", ""});
    EXPECT_EQ(empty.run.out.find("caption"), std::string::npos) << empty.run.out;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"file"}, std::vector<std::string>{"unit"},
          std::vector<std::string>{"record", "--unit", unit}, std::vector<std::string>{"folder"}}) {
        int status = -1;
        std::vector<std::string> full{"property"};
        full.insert(full.end(), args.begin(), args.end());
        vemo::test::ProgramOutput("host-inspector-options", full, &status);
        EXPECT_EQ(status, 2) << args.size();
    }
}

}  // namespace
