// What a new user meets first: tools/run on a fresh root without a display (every path it
// prints exists, and a SIGTERM ends every program it started, the main program's helpers
// included; with --main-only, a start that is cancelled leaves nothing running); the picture of the main window that tools/screenshots makes under Xvfb; the tools
// that talk to the data server, whose standard output holds their documented lines and nothing
// else (the data middle layer's start lines go to standard error); every tool's --help.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The programs of build/bin running under this test's root, this test process aside: pid and
// program.
std::vector<std::string> ProgramsOfRoot() {
    const std::string mark = "VEMO_ROOT=" + vemo::test::Root().string();
    const fs::path bin = fs::canonical(vemo::test::BinDir());
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string pid = e.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit) || pid == std::to_string(getpid())) continue;
        const std::string env = vemo::test::ReadFile(e.path() / "environ");
        bool ours = false;
        for (size_t at = 0; at < env.size();) {
            size_t end = env.find('\0', at);
            if (end == std::string::npos) end = env.size();
            if (env.compare(at, end - at, mark) == 0) ours = true;
            at = end + 1;
        }
        if (!ours) continue;
        const fs::path exe = fs::read_symlink(e.path() / "exe", ec);
        if (!ec && exe.string().rfind(bin.string() + "/", 0) == 0) found.push_back(pid + " " + exe.string());
    }
    return found;
}

// Bulletin holds its mutex "Bulletin" from its start on.
bool BulletinRuns() {
    HANDLE h = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Bulletin");
    if (h) CloseHandle(h);
    return h != nullptr;
}

TEST(ToolsRun, HeadlessOnAFreshRootPrintsFoldersThatExistAndSigtermLeavesNoProgramBehind) {
    unsetenv("DISPLAY");
    setenv("VEMO_BUILD_DIR", vemo::test::BinDir().parent_path().c_str(), 1);
    const fs::path output = vemo::test::Root() / "tools-run.txt";
    rv::ChildProcess run;
    ASSERT_TRUE(run.Start("/bin/sh", {std::string(VEMO_SOURCE_DIR) + "/tools/run"}, output.string()));

    // Up once the main program's start-up dialog has the servers ready (the run has printed its
    // folders) and the program has started its helper Bulletin (a process group of its own),
    // which the stop must reach too.
    const bool up = rv::WaitUntil(rv::kStartDeadline, [&] {
        return !run.Running() || (vemo::test::ReadFile(output).find("run: Ctrl+C stops them\n") != std::string::npos &&
                                  BulletinRuns());
    });
    const std::string printed = vemo::test::ReadFile(output);
    ASSERT_TRUE(up && run.Running()) << printed;

    // Every folder and file it names is there, named as this machine names it.
    const std::regex labelled(R"(^run: (VEMO_ROOT|database|logs|settings) +(.+)$)");
    const std::regex outputIn(R"(output in (.+)\)$)");
    std::set<std::string> labels;
    std::string database;
    int paths = 0;
    for (const std::string& line : Lines(printed)) {
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return c == '\\' || (c > 0 && c < ' '); }))
            << line;
        std::smatch m;
        std::string path;
        if (std::regex_match(line, m, labelled)) {
            labels.insert(m[1]);
            path = m[2];
            if (m[1] == "database") database = path;
        } else if (std::regex_search(line, m, outputIn)) {
            path = m[1];
        }
        if (path.empty()) continue;
        ++paths;
        EXPECT_TRUE(fs::exists(path)) << line;
    }
    EXPECT_EQ(labels, (std::set<std::string>{"VEMO_ROOT", "database", "logs", "settings"})) << printed;
    EXPECT_GE(paths, 7) << printed;  // and the output files of CloudGate, RecordVault and VemoLumio
    EXPECT_EQ(database, (vemo::test::Root() / "User/Documents/Vemo Lumio/vunlibrary/data").string());

    // What the installation lays down is there: every shipped style in the product folder
    // (the word processor add-in's choices read them there), and the suite's servers and the
    // word processor registered, each said once.
    const auto names = [](const fs::path& dir) {
        std::set<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
        return out;
    };
    const std::set<std::string> shipped = names(vemo::test::BinDir() / ".." / "share" / "DefaultStyle");
    EXPECT_GE(shipped.size(), 3u);
    EXPECT_EQ(names(vemo::test::Root() / "Documents/Ostar/Vemo Lumio/DefaultStyle"), shipped);
    for (const char* name : {"QueryField", "WebClipX64", "Folio", "WordLinkX64", "ShapeCraft", "Quobex", "ManuscriptPost",
                             "wordhost"})
        EXPECT_NE(printed.find(std::string("run: ") + name + " registered\n"), std::string::npos) << name << "\n" << printed;
    for (const char* key : {"HKCR\\QueryField.QueryField", "HKCR\\WebClipX64.GatherNoteX64", "HKCR\\Folio.ConverterHelper",
                            "HKCR\\VemoReferenceAddinX64.Connect", "HKCR\\Word.Application",
                            "HKCU\\Software\\Microsoft\\Office\\Word\\Addins\\VemoReferenceAddinX64.Connect"})
        EXPECT_EQ(vemo::test::RunProgram("vemo-reg", {"query", key}), 0) << key;

    ASSERT_FALSE(ProgramsOfRoot().empty());
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(150000)), 143) << vemo::test::ReadFile(output);
    std::vector<std::string> left;
    rv::WaitUntil(std::chrono::milliseconds(5000), [&] { return (left = ProgramsOfRoot()).empty(); });
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left) << "\n" << vemo::test::ReadFile(output);
    EXPECT_NE(vemo::test::ReadFile(output).find("run: stopped"), std::string::npos);
}

TEST(ToolsRun, MainOnlyEndsWhatItStartedWhenTheStartIsCancelled) {
    unsetenv("DISPLAY");
    setenv("VEMO_BUILD_DIR", vemo::test::BinDir().parent_path().c_str(), 1);
    // The start-up dialog (the first window) cancelled with Escape once it has started the
    // web-access program and waits for the data server.
    const fs::path script = vemo::test::Root() / "cancel.txt", trace = vemo::test::Root() / "cancel-trace.txt";
    vemo::test::WriteFile(script, "wait 4000\nkey Escape\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    const fs::path output = vemo::test::Root() / "tools-run.txt";
    rv::ChildProcess run;
    const bool started = run.Start("/bin/sh", {std::string(VEMO_SOURCE_DIR) + "/tools/run", "--main-only"}, output.string());
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    ASSERT_TRUE(started);
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(150000)), 0) << vemo::test::ReadFile(output);
    const std::string shown = vemo::test::ReadFile(trace);
    EXPECT_NE(shown.find("WebService服务启动成功..."), std::string::npos) << shown;
    const std::string printed = vemo::test::ReadFile(output);
    EXPECT_NE(printed.find("run: VemoLumio ended (exit code 0)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("run: stopped\n"), std::string::npos) << printed;
    // Nothing it started (the web-access program, the data server if it came, Bulletin) is left.
    std::vector<std::string> left;
    rv::WaitUntil(std::chrono::milliseconds(5000), [&] { return (left = ProgramsOfRoot()).empty(); });
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left) << "\n" << printed;
}

// The number of colours in a part of a picture: a blank or one-colour part has one or two.
size_t Colours(const fs::path& png, int x, int y, int width, int height) {
    const auto pixels = vemo::test::displayed::Rgb(png, x, y, width, height);
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

TEST(Screenshots, MainWindowPictureShowsTheTreeAndTheList) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or ImageMagick's import is missing";
    setenv("VEMO_BUILD_DIR", vemo::test::BinDir().parent_path().c_str(), 1);
    setenv("TMPDIR", vemo::test::Root().c_str(), 1);
    const fs::path picture = vemo::test::Root() / "main-window.png";
    const std::string screenshots = std::string(VEMO_SOURCE_DIR) + "/tools/screenshots";
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {screenshots, picture.string()}), 0);
    // The tree on the left (its units, folders and the selected folder's row) and the list of
    // that folder's six records on the right, each drawn with text and lines of several colours.
    EXPECT_GE(Colours(picture, 0, 110, 195, 220), 20u);
    EXPECT_GE(Colours(picture, 205, 150, 900, 180), 20u);
    EXPECT_EQ(Colours(picture, 205, 340, 900, 100), 1u);  // below the six rows: the list's ground only
}

// Every tool's --help: its usage on standard output, and success.
TEST(ToolHelp, EveryToolPrintsItsUsage) {
    for (const char* tool : {
        "citeforge-cite", "host-citeforge-dialog", "citeforge-exchange", "host-citeforge-notify", "host-citeforge-settings",
        "host-docreader-demo", "host-paneworks-demo", "host-paneworks-render", "host-paneworks-skindump", "recordvault-merge",
        "host-imgprobe", "vemo-loading-gif", "host-pipeprobe", "host-rsrc", "host-shellprobe", "host-uiprobe",
        "host-vemolumio-settings", "vemo_wait_mutex", "host-vemolumio-account", "host-vemolumio-annotlist",
        "host-vemolumio-frame", "host-vemolumio-htmledit", "host-vemolumio-import", "host-vemolumio-links", "host-vemolumio-login",
        "host-vemolumio-navitree", "host-vemolumio-ping", "host-vemolumio-reportlist", "host-vemolumio-seed", "host-vemolumio-startup",
        "host-vemolumio-views", "host-vemolumio-viewtab", "host-vemolumio-vun", "host-vemolumio-vunexport", "host-vemolumio-workspace",
        "host-webservice-double"}) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(tool, {"--help"}, &status);
        EXPECT_EQ(status, 0) << tool;
        EXPECT_EQ(out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << tool << ": " << out;
    }
}

// The data server under the test's root with a unit, a folder and two records in it.
class ToolOutput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = rv::SeedUnit(vault.sb(), user, L"单元甲");
        folder = rv::SeedFolder(vault.sb(), user, unit, unit, L"文献夹一");
        for (const wchar_t* title : {L"第一篇", L"第二篇"}) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = title;
            r->sYear = L"2020";
            records.insert(U(rv::SeedRecord(vault.sb(), user, unit, folder, r)));
        }
    }
    // Standard output alone, with the exit status checked.
    std::vector<std::string> Run(const std::string& tool, const std::vector<std::string>& args, int expected = 0) {
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(tool, args, &status);
        EXPECT_EQ(status, expected) << tool << "\n" << out;
        return Lines(out);
    }

    rv::VaultWithSwitchboard vault;
    const std::wstring user = L"firstrun";
    std::wstring unit, folder;
    std::set<std::string> records;
};

TEST_F(ToolOutput, DataServerToolsPrintTheirDocumentedLinesAlone) {
    const std::string u = U(user), un = U(unit), f = U(folder);

    // The list of a folder: one line per row, its record's GUID first.
    {
        const auto lines = Run("host-vemolumio-views", {"--user", u, "--unit", un, "--folder", f, "--dump-rows"});
        std::set<std::string> rows;
        for (const std::string& l : lines) {
            EXPECT_TRUE(l.size() > 33 && l[32] == '\t') << l;
            rows.insert(l.substr(0, 32));
        }
        EXPECT_EQ(lines.size(), records.size());
        EXPECT_EQ(rows, records);
    }

    // The report list: its file's path, an entry added, and the list view's one row.
    {
        const auto path = Run("host-vemolumio-reportlist", {"path", "--user", u});
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0], (vemo::test::Root() / "User/Documents/Vemo Lumio" / u / "ReportList.dat").string());
        const fs::path doc = vemo::test::Root() / "报告.docx";
        vemo::test::WriteFile(doc, std::string(1024, 'd'));
        EXPECT_TRUE(Run("host-vemolumio-reportlist", {"add", path[0], doc.string()}).empty());
        EXPECT_EQ(Run("host-vemolumio-reportlist", {"dump", path[0]}), std::vector<std::string>{"0\t" + doc.string()});
        const auto rows = Run("host-vemolumio-views", {"--user", u, "--kind", "24", "--dump-rows"});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(std::regex_search(rows[0], std::regex("^r[0-9]"))) << rows[0];
        EXPECT_NE(rows[0].find(doc.string()), std::string::npos) << rows[0];
    }

    // A reference file imported into the folder: the preview, the result message, the count.
    {
        const fs::path ris = vemo::test::Root() / "one.ris";
        vemo::test::WriteFile(ris, "TY  - JOUR\nTI  - A first title\nAU  - Smith, J\nPY  - 2021\nER  - \n");
        EXPECT_EQ(Run("citeforge-exchange", {"import", ris.string(), "--user", u, "--unit", un, "--folder", f}),
                  (std::vector<std::string>{"预览结果：成功1条，失败0条。（提示：若导入出现乱码，则尝试更改文件编码）",
                                            "导入题录完成，成功1条，已存在0条，失败0条。",
                                            "added 1 present 0 failed 0 unit " + un + " folder " + f}));
    }

    // A document filed in the folder: its record and copy (a native path that exists), the count.
    {
        const fs::path pdf = vemo::test::Root() / "paper.pdf";
        vemo::test::WriteFile(pdf, "%PDF-1.4\n%%EOF\n");
        const auto lines = Run("host-vemolumio-import", {"--user", u, "--unit", un, "--folder", f, pdf.string()});
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[0], m, std::regex("^ok ([0-9A-F]{32}) (/.+/paper\\.pdf)$"))) << lines[0];
        EXPECT_TRUE(fs::exists(std::string(m[2]))) << lines[0];
        EXPECT_EQ(lines[1], "imported 1 failed 0");
    }
}

}  // namespace
