// Restyler started as the add-in starts it (its whole command line one text), aimed at the
// window of another process (a host-uiprobe window, whose end shows the WM_CLOSE): the chooser
// over the real data server of the test's root, scripted as a user would; the usage code
// through the real web-access program to its web double; the registered style editor.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/Restyler/CommandLine.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ChooserLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/support/NeededTools.h"

namespace {

namespace fs = std::filesystem;
namespace rv = recordvault_test;
using vemo::test::BinDir;
using vemo::test::ReadFile;
using vemo::test::Root;
using vemo::test::WriteFile;
using vemo::text::WideToUtf8;

TEST(RestylerCommandLine, SplitsAtTheFirstSeparatorOfEachKind) {
    struct Case {
        std::wstring text, operation, window, first, second;
    };
    const Case cases[] = {
        {L"插入引文@1234#/tmp/a.tmp|3", L"插入引文", L"1234", L"/tmp/a.tmp", L"3"},
        {L"SubmitOperation@77#WordAddin|105", L"SubmitOperation", L"77", L"WordAddin", L"105"},
        {L"no separators at all", L"", L"", L"", L""},
        {L"op@12|34", L"op", L"", L"12", L"34"},          // no "#": the window stays empty
        {L"op@12#no bar", L"op", L"12", L"", L""},        // no "|": first and second empty
        {L"a@b@c#d#e|f|g", L"a", L"b@c", L"d#e", L"f|g"},  // the first of each, in turn
        {L"@#|", L"", L"", L"", L""},
        {L"编辑样式@9#/x/@#y.els|0", L"编辑样式", L"9", L"/x/@#y.els", L"0"},
    };
    for (const Case& c : cases) {
        const auto s = restyler::SplitCommandLine(c.text);
        EXPECT_EQ(s.operation, c.operation) << WideToUtf8(c.text);
        EXPECT_EQ(s.window, c.window) << WideToUtf8(c.text);
        EXPECT_EQ(s.first, c.first) << WideToUtf8(c.text);
        EXPECT_EQ(s.second, c.second) << WideToUtf8(c.text);
    }
    using restyler::Job;
    const std::pair<std::wstring, Job> jobs[] = {
        {L"编辑样式", Job::EditStyle},        {L"xx编辑样式yy", Job::EditStyle},
        {L"插入引文", Job::InsertCitation},   {L"SubmitOperation", Job::SubmitOperation},
        {L"插入引文编辑样式", Job::EditStyle},  // in the order of the jobs, not of the text
        {L"submitoperation", Job::None},      {L"", Job::None},
    };
    for (const auto& [op, job] : jobs) EXPECT_EQ(restyler::JobOf(op), job) << WideToUtf8(op);
    const std::pair<std::wstring, uintptr_t> windows[] = {
        {L"1234", 1234}, {L"", 0}, {L"12ab", 0}, {L"-5", 0}, {L" 7", 0}, {L"0x10", 0}, {L"99999999999999999999999", 0}};
    for (const auto& [w, n] : windows) EXPECT_EQ(restyler::WindowNumber(w), n) << WideToUtf8(w);
    const std::pair<std::wstring, int32_t> seconds[] = {
        {L"3", 3}, {L"-2", -2}, {L"+7", 7}, {L"", 0}, {L"3x", 0}, {L"2147483648", 0}, {L"-2147483648", INT32_MIN}};
    for (const auto& [s, n] : seconds) EXPECT_EQ(restyler::SecondNumber(s), n) << WideToUtf8(s);
}

// A window of another process: host-uiprobe, which ends when WM_CLOSE reaches it.
class Probe {
public:
    Probe() : m_trace(Root() / ("probe-trace-" + std::to_string(++s_count) + ".txt")) {
        vemo::test::ChildOptions options;
        options.env["VEMO_UI_TRACE"] = m_trace.string();
        options.env["VEMO_UI_SCRIPT"] = "";
        m_child = std::make_unique<vemo::test::ChildProcess>("host-uiprobe", std::vector<std::string>{}, options);
    }
    // The window's number in decimal, once it is shown.
    std::string Window() {
        for (int i = 0; i < 2000; ++i) {
            std::istringstream lines(ReadFile(m_trace));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("shown\t#", 0) != 0) continue;
                const size_t start = 7, end = line.find('\t', start);
                return std::to_string(std::stoull(line.substr(start, end - start), nullptr, 16));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    // True when the window got WM_CLOSE (the probe ended with 0) within the deadline.
    bool Closed(std::chrono::seconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (Destroyed()) return m_child->Wait() == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool StillOpen() { return !Destroyed(); }
    ~Probe() { m_child->Kill(); }
    bool Destroyed() const {
        std::istringstream lines(ReadFile(m_trace));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("destroyed\t", 0) == 0) return true;
        return false;
    }

private:
    static inline int s_count = 0;
    fs::path m_trace;
    std::unique_ptr<vemo::test::ChildProcess> m_child;
};

// Restyler with its command line as one text and a UI script; its exit code.
int RunRestyler(const std::wstring& line, const std::string& script = "", const std::string& trace = "") {
    const auto scriptFile = Root() / "restyler-script.txt";
    WriteFile(scriptFile, script);
    std::string command = "cd '" + Root().string() + "' && ";
    if (!script.empty()) command += "VEMO_UI_SCRIPT='" + scriptFile.string() + "' ";
    if (!trace.empty()) command += "VEMO_UI_TRACE='" + trace + "' ";
    command += "'" + (BinDir() / "Restyler").string() + "' '" + WideToUtf8(line) + "'";
    return vemo::test::RunProgram("/bin/sh", {"-c", command});
}

const std::wstring kUser = L"引用者";

class RestylerCitation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_vault.Start(Root().string(), &why)) << why;
        // The root as tools/run installs it: the search field registered with the suite's
        // other servers.
        std::string installed;
        ASSERT_TRUE(vemo::test::InstallRoot(&installed)) << installed;
        SetSyncroName(kUser);
        ZySysUser::Instance().SetUser(kUser);
        ISwitchboard& sb = m_vault.sb();
        m_unit = rv::SeedUnit(sb, kUser, L"论文单元");
        const std::wstring folder = rv::SeedFolder(sb, kUser, m_unit, m_unit, L"引文");
        for (const wchar_t* t : {L"第一篇", L"第二篇", L"第三篇"}) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sTitle = t;
            m_records.push_back(rv::SeedRecord(sb, kUser, m_unit, folder, r));
        }
        std::sort(m_records.begin(), m_records.end());  // the chooser's order: unit, then id
        ASSERT_TRUE(vemo::test::chooser::Measure(&m_layout));
    }
    // Checks the unit (all three records) and confirms.
    // (A dialog that refused the choice is closed by the last line instead of staying up.)
    std::string ChooseAll() const {
        return "wait 50\n" + m_layout.Click(m_layout.CheckBox(0, 0)) + m_layout.Click(m_layout.Ok()) + "close\n";
    }

    rv::VaultWithSwitchboard m_vault;
    std::wstring m_unit;
    std::vector<std::wstring> m_records;
    vemo::test::chooser::Layout m_layout;
};

TEST_F(RestylerCitation, ThreeChosenRecordsAreWrittenInTheRecordStreamAndTheCallerClosed) {
    Probe probe;
    const std::string window = probe.Window();
    ASSERT_FALSE(window.empty());
    const fs::path file = Root() / "citation.tmp";
    EXPECT_EQ(RunRestyler(L"插入引文@" + vemo::text::Utf8ToWide(window) + L"#" + file.wstring() + L"|3", ChooseAll()), 0);
    EXPECT_TRUE(probe.Closed());
    const std::string bytes = ReadFile(file);
    size_t expected = 4;
    for (const auto& id : m_records) expected += (4 + 2 * m_unit.size() + 2) + (4 + 2 * id.size() + 2);
    ASSERT_EQ(bytes.size(), expected);
    CMsgBuffer in;
    in.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    in.SetCursor(0);
    int32_t count = 0;
    in.ReadInt32(count);
    ASSERT_EQ(count, 3);
    for (const auto& id : m_records) {
        std::wstring unit, literature;
        in.ReadString(unit);
        in.ReadString(literature);
        EXPECT_EQ(unit, m_unit);
        EXPECT_EQ(literature, id);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// "插入引文" as the add-in starts it: a title typed into the chooser's search field, the one hit
// checked in the search view (its unit's row), OK: the answer file holds that record alone.
TEST_F(RestylerCitation, ARecordFoundThroughTheSearchFieldIsTheChoice) {
    Probe probe;
    const std::string window = probe.Window();
    ASSERT_FALSE(window.empty());
    const fs::path file = Root() / "searched.tmp";
    const std::string script = "wait 50\n" + m_layout.Click(m_layout.SearchField()) + "type 第二\nkey Return\nwait 50\n" +
                               m_layout.Click(m_layout.CheckBox(0, 0)) + m_layout.Click(m_layout.Ok()) + "close\n";
    EXPECT_EQ(RunRestyler(L"插入引文@" + vemo::text::Utf8ToWide(window) + L"#" + file.wstring() + L"|3", script), 0);
    EXPECT_TRUE(probe.Closed());
    const std::string bytes = ReadFile(file);
    CMsgBuffer in;
    in.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    in.SetCursor(0);
    int32_t count = 0;
    in.ReadInt32(count);
    ASSERT_EQ(count, 1) << bytes.size();
    std::wstring unit, literature;
    in.ReadString(unit);
    in.ReadString(literature);
    EXPECT_EQ(unit, m_unit);
    std::shared_ptr<SLiteratureInfo> chosen;
    ASSERT_EQ(m_vault.sb().GetLiteratureInfo(chosen, m_unit, kUser, literature, -1, -1), 0);
    EXPECT_EQ(chosen->sTitle, L"第二篇");
}

TEST_F(RestylerCitation, NoFileWithoutAConfirmedChoiceOrASafePathAndTheCallerIsClosedAnyway) {
    struct Case {
        const char* name;
        std::string script;
        std::function<std::wstring()> prepare;  // the path given; may plant something there
        std::string before;                      // what the file held before (planted)
    };
    const fs::path elsewhere = Root() / "elsewhere.txt";
    WriteFile(elsewhere, "untouched");
    const std::vector<Case> cases = {
        {"cancelled", "wait 50\nclose\n", [] { return (Root() / "cancel.tmp").wstring(); }, ""},
        {"a planted file", ChooseAll(),
         [] {
             WriteFile(Root() / "planted.tmp", "planted");
             return (Root() / "planted.tmp").wstring();
         },
         "planted"},
        {"a planted link", ChooseAll(),
         [&] {
             fs::create_symlink(elsewhere, Root() / "link.tmp");
             return (Root() / "link.tmp").wstring();
         },
         "untouched"},
        {"a relative path", ChooseAll(), [] { return std::wstring(L"relative.tmp"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        const std::string window = probe.Window();
        ASSERT_FALSE(window.empty());
        const std::wstring path = c.prepare();
        EXPECT_EQ(RunRestyler(L"插入引文@" + vemo::text::Utf8ToWide(window) + L"#" + path + L"|3", c.script), 0);
        EXPECT_TRUE(probe.Closed());
        const fs::path native = fs::path(path).is_absolute() ? fs::path(path) : Root() / path;
        EXPECT_EQ(ReadFile(native), c.before);
    }
    EXPECT_EQ(ReadFile(elsewhere), "untouched");
}

TEST_F(RestylerCitation, AWindowThatIsNoNumberOrALineWithoutAtPostsNothing) {
    Probe probe;
    const std::string window = probe.Window();
    ASSERT_FALSE(window.empty());
    // No "@": no job at all, exit 0.
    EXPECT_EQ(RunRestyler(L"插入引文" + vemo::text::Utf8ToWide(window)), 0);
    // A window that is not a number: the chooser runs without owner, nothing is posted.
    const fs::path file = Root() / "unowned.tmp";
    EXPECT_EQ(RunRestyler(L"插入引文@" + vemo::text::Utf8ToWide(window) + L"x#" + file.wstring() + L"|3", ChooseAll()), 0);
    EXPECT_FALSE(ReadFile(file).empty());
    EXPECT_TRUE(probe.StillOpen());
    // Empty parts: nothing to run, nothing posted.
    for (const wchar_t* line : {L"@#|", L"@@@", L"|#@"}) EXPECT_EQ(RunRestyler(line), 0);
    EXPECT_TRUE(probe.StillOpen());
}

TEST(RestylerUsage, TheCodeReachesTheWebServiceAndTheCallerIsClosed) {
    if (!vemo::test::Needs(fs::exists(BinDir() / "CloudGate"), "CloudGate is not built")) GTEST_SKIP() << "CloudGate is not built";
    vemo::test::CloudGateWebDouble web;
    web.Install();
    Probe probe;
    const std::string window = probe.Window();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(RunRestyler(L"SubmitOperation@" + vemo::text::Utf8ToWide(window) + L"#WordAddin|105"), 0);
    EXPECT_TRUE(probe.Closed());
    ASSERT_TRUE(cloudgate::test::Eventually([&] { return !web.RequestsTo("/PelagoAction").empty(); }));
    std::string bodies;
    for (const auto& r : web.RequestsTo("/PelagoAction")) bodies += r.body + "\n";
    EXPECT_NE(bodies.find("&opr=105&"), std::string::npos) << bodies;
}

TEST(RestylerStyle, TheEditorShowsTheFileOverTheCallerAndTheCallerIsClosedAlsoWhenItFails) {
    int status = -1;
    ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(BinDir() / "libShapeCraft.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    std::string shipped = vemo::test::ProgramOutput("citeforge-cite", {"default-style"}, &status);
    while (!shipped.empty() && shipped.back() == '\n') shipped.pop_back();
    const fs::path style = Root() / "document.els";
    fs::copy_file(shipped, style);
    const std::string before = ReadFile(style);
    {
        // The editor's modal window, left with Escape (nothing saved).
        Probe probe;
        const std::string window = probe.Window();
        ASSERT_FALSE(window.empty());
        const fs::path trace = Root() / "editor-trace.txt";
        EXPECT_EQ(RunRestyler(L"xx编辑样式yy@" + vemo::text::Utf8ToWide(window) + L"#" + style.wstring() + L"|0",
                              "wait 100\nkey Escape\n", trace.string()),
                  0);
        EXPECT_TRUE(probe.Closed());
        const std::string shown = ReadFile(trace);
        EXPECT_EQ(shown.rfind("shown\t", 0), 0u) << shown;
        EXPECT_EQ(ReadFile(style), before);
    }
    {
        // A file that is not there: the editor refuses, the caller is closed all the same.
        Probe probe;
        const std::string window = probe.Window();
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(RunRestyler(L"编辑样式@" + vemo::text::Utf8ToWide(window) + L"#" + (Root() / "missing.els").wstring() + L"|0"), 0);
        EXPECT_TRUE(probe.Closed());
    }
}

}  // namespace
