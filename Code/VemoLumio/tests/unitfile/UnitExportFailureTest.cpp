// The export host against the real data server, and the ways an export fails: a full disk, a
// folder that cannot be written, a cancel, a unit that goes away. A failed export leaves nothing
// under the target's name and an earlier file as it was.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Code/VemoLumio/tests/unitfile/VunTestSupport.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

using vun_test::SeedUnit;

struct HostRun {
    int status = -1;
    std::string out, err;
};

bool OnPath(const char* program) {
    return vemo::test::RunProgram("/bin/sh", {"-c", std::string("command -v ") + program + " >/dev/null"}) == 0;
}

// host-vemolumio-vun with `args` through the shell, `prefix` (shell text ending in what runs the
// program) before it.
HostRun Host(const std::vector<std::string>& args, const std::string& prefix = "exec ") {
    const fs::path out = vemo::test::Root() / "host.out", err = vemo::test::Root() / "host.err";
    std::string cmd = prefix + vun_test::ShellQuote((vemo::test::TestBinDir() / "host-vemolumio-vun").string());
    for (const auto& a : args) cmd += " " + vun_test::ShellQuote(a);
    cmd += " >" + vun_test::ShellQuote(out.string()) + " 2>" + vun_test::ShellQuote(err.string());
    HostRun run;
    run.status = vemo::test::RunProgram("/bin/sh", {"-c", cmd});
    run.out = vemo::test::ReadFile(out);
    run.err = vemo::test::ReadFile(err);
    return run;
}

using UnitExportHost = vun_test::VaultTest;

}  // namespace

TEST_F(UnitExportHost, ExportWritesTheUnitAndDumpReadsItBack) {
    const fs::path texts = vemo::test::Root() / "texts";
    fs::create_directories(texts);
    vemo::test::WriteFile(texts / "a.pdf", "%PDF-a");
    const std::string unit = SeedUnit({"--user", "hoster", "--units", "1", "--folders", "2", "--records", "2",
                                       "--notes", "2", "--labels", "3", "--files", texts.string()});
    const fs::path file = vemo::test::Root() / "out" / "单元 1.vun";
    fs::create_directories(file.parent_path());

    // The remembered login is the default user.
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"hoster").c_str());
    HostRun run = Host({"export", "--unit", unit, file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"12", "25", "37", "50", "62", "75", "87", "100",
                                                        "exported 4 records, 2 notes, 3 labels"}));

    run = Host({"dump", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> rows;
    for (const auto& line : Lines(run.out)) {
        Json::Value row;
        std::istringstream in(line);
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &row, &errors)) << line;
        ++rows[row["table"].asString()];
        if (row["table"].asString() == "VersionInfo") EXPECT_EQ(row["VunId"].asString(), unit);
        if (row["table"].asString() == "LiteraInfo" && !row["FilePath"].asString().empty())
            EXPECT_TRUE(fs::exists(row["FilePath"].asString())) << line;
    }
    EXPECT_EQ(rows["Category"], 2);
    EXPECT_EQ(rows["LiteraInfo"], 4);
    EXPECT_EQ(rows["CategoryLitera"], 4);
    EXPECT_EQ(rows["NoteContent"], 2);
    EXPECT_EQ(rows["Label"], 3);

    // Usage errors, and a unit the user does not have: nothing is written.
    EXPECT_EQ(Host({"export", file.string()}).status, 2);
    EXPECT_EQ(Host({"export", "--unit", unit, "--bogus", file.string()}).status, 2);
    const fs::path other = vemo::test::Root() / "out" / "none.vun";
    run = Host({"export", "--user", "hoster", "--unit", "{no-such-unit}", other.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("学习单元不存在"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "out" / "none_contents"));
}

// A disk that fills up (a file-size limit on the host) while the database or an attached file
// is written, and a folder the export may not write: exit 1 with the reason; no file and no
// folder of the target's name stay, and an earlier export there is kept as it was.
TEST_F(UnitExportHost, FullDiskAndUnwritableFolderLeaveNoHalfFile) {
    const fs::path texts = vemo::test::Root() / "big";
    fs::create_directories(texts);
    vemo::test::WriteFile(texts / "big.pdf", "%PDF-" + std::string(3 << 20, 'x'));
    const std::string unit = SeedUnit({"--user", "filler", "--units", "1", "--folders", "1", "--records", "1",
                                       "--notes", "1", "--files", texts.string()});
    // Without the right to pass over permissions even as root, a read-only folder is read-only.
    const std::string unprivileged =
        geteuid() == 0 ? "exec setpriv --bounding-set=-dac_override,-dac_read_search -- " : "exec ";
    if (geteuid() == 0 && !OnPath("setpriv")) GTEST_SKIP() << "no setpriv";
    struct Case {
        const char* name;
        std::string prefix;
        bool readOnly;
        const char* reason;
    } cases[] = {
        // dash counts the limit in blocks of 512 bytes.
        {"database", "trap '' XFSZ; ulimit -f 40; exec ", false, "磁盘空间不足"},
        {"attachment", "trap '' XFSZ; ulimit -f 2048; exec ", false, "磁盘空间不足"},
        {"read-only", unprivileged, true, "权限"},
    };
    for (const Case& c : cases) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlier ? " over an earlier file" : ""));
            const fs::path dir = vemo::test::Root() / (std::string(c.name) + (earlier ? "-over" : ""));
            fs::create_directories(dir);
            if (earlier) {
                fs::create_directories(dir / "u_contents");
                vemo::test::WriteFile(dir / "u.vun", "the earlier export");
                vemo::test::WriteFile(dir / "u_contents" / "kept.pdf", "kept");
            }
            if (c.readOnly) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
            HostRun run = Host({"export", "--user", "filler", "--unit", unit, (dir / "u.vun").string()}, c.prefix);
            fs::permissions(dir, fs::perms::owner_all);
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find("exported"), std::string::npos);
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
            std::sort(left.begin(), left.end());
            if (earlier) {
                EXPECT_EQ(left, (std::vector<std::string>{"u.vun", "u_contents"}));
                EXPECT_EQ(vemo::test::ReadFile(dir / "u.vun"), "the earlier export");
                EXPECT_EQ(vemo::test::ReadFile(dir / "u_contents" / "kept.pdf"), "kept");
            } else {
                EXPECT_TRUE(left.empty()) << left.front();
            }
        }
    }
}

// A cancel at any step, and a unit deleted while it is read, end the export with its code and
// the reason; nothing of it stays, and an earlier file at the place is put back.
TEST_F(UnitExportHost, CancelAndVanishedUnitFailWithoutOutput) {
    const std::wstring unit = W(SeedUnit({"--user", "quitter", "--units", "1", "--folders", "2", "--records", "2",
                                          "--notes", "1", "--labels", "1"}));
    const fs::path dir = vemo::test::Root() / "stops";
    fs::create_directories(dir);
    for (int stopAt : {12, 25, 50, 87, 100}) {
        SCOPED_TRACE(stopAt);
        std::vector<int> seen;
        VunExportReport report;
        const uint32_t rc = ExportVun(vault.sb(), (dir / "c.vun").wstring(), unit, L"quitter",
                                      [&](int percent, int, const std::wstring&) {
                                          seen.push_back(percent);
                                          return percent == stopAt ? 1 : 0;
                                      },
                                      &report);
        EXPECT_EQ(rc, VUN_ERROR_CANCELLED);
        EXPECT_EQ(seen.back(), stopAt);
        EXPECT_EQ(report.reason, L"导出已取消");
        EXPECT_TRUE(fs::is_empty(dir));
    }

    vemo::test::WriteFile(dir / "c.vun", "earlier");
    VunExportReport report;
    const uint32_t rc = ExportVunFile(vault.sb(), (dir / "c").wstring(), unit, L"quitter",
                                      [&](int percent, int, const std::wstring&) {
                                          if (percent == 50) EXPECT_EQ(vault.sb().DeleteOpenedVun(unit, L"quitter"), 0);
                                          return 0;
                                      },
                                      nullptr, &report);
    EXPECT_EQ(rc, 0x20001F43u);
    EXPECT_EQ(report.reason, L"学习单元不存在");
    EXPECT_EQ(VunExportFailureText(report), L"学习单元导出失败。\r\n学习单元不存在");
    EXPECT_EQ(vemo::test::ReadFile(dir / "c.vun"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "c_contents"));
    EXPECT_FALSE(fs::exists(dir / "c.vun.old"));
}
