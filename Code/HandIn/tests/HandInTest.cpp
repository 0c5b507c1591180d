// HandIn against the real submission service: ManuscriptPost registered in the test's root and
// started by the activation when the first HandIn creates its object. The service's windows
// stay open (its UI script, inherited from the first HandIn, only waits) and are seen in its UI
// trace and through host-comcall from a third process.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Common/CipherDb/CipherDb.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OwnWindowManager.h"
#include "tests/support/TestSupport.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// The service's product folder below the test's root.
fs::path ProductDir() {
    const fs::path p = Root() / "Documents" / "Ostar" / "Vemo Lumio";
    fs::create_directories(p);
    return p;
}

constexpr char kProgId[] = "ManuscriptPost.PaperSubmitObj";

constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <UpdateCfgUrl checkState="0"/>
  <log minLevel="0" bShowFuncName="1"/>
  <windows>
    <window id="论文撰写" filename="write.html" type="0"/>
    <window id="投稿" filename="submit.html" type="0"/>
    <window id="Vemo投稿库" filename="library.html" type="0"/>
    <window id="我的投稿库" filename="mine.html" type="0"/>
  </windows>
  <DatabaseTables><DatabaseTable id="journal" filename="j.db" tablename="journal"/></DatabaseTables>
  <tables><table id="AllJournals" db1="journal" db2="journal" fillType="5"/></tables>
</root>)";

std::string Page(const std::string& title) {
    return "<html><head><title>" + title + "</title></head><body data-view=\"AllJournals\"><p>" + title +
           "</p></body></html>";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class HandIn : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        fs::create_directories(ProductDir() / "投稿");
        WriteFile(ProductDir() / "config.xml", kConfig);
        for (const auto& [file, title] : {std::pair<const char*, const char*>{"write", "撰写页"}, {"submit", "投稿页"},
                                          {"library", "投稿库页"}, {"mine", "我的库页"}})
            WriteFile(ProductDir() / "投稿" / (std::string(file) + ".html"), Page(title));
        {
            vemo::db::CipherDb db;
            ASSERT_TRUE(db.Open((ProductDir() / "j.db").wstring(), ""));
            ASSERT_TRUE(db.Exec("create table if not exists journal(p_id text, p_cname text, p_style text);")) << db.Error();
        }
        ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
        for (const char* left : {"trace.txt", "messagebox.log"}) fs::remove(Root() / left);
        // The service's windows stay until the test closes them.
        WriteFile(Root() / "script.txt", "wait 600000\n");
        setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
        setenv("VEMO_UI_TRACE", (Root() / "trace.txt").c_str(), 1);
    }
    void TearDown() override {
        setenv("VEMO_UI_SCRIPT", "", 1);
        RunProgram("host-comcall", {kProgId, "CloseWindowContainID(s:,s:)"});
        for (auto& run : m_runs)
            if (!ProcessEndsWithin(run->pid(), 10000)) ADD_FAILURE() << "HandIn left running", run->Kill();
        m_runs.clear();
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
            if (!ProcessEndsWithin(pid, 10000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
    }
    // A HandIn that shows a window stays while it is open: started, not waited for.
    ChildProcess& Start(const std::string& commandLine) {
        m_runs.push_back(std::make_unique<ChildProcess>("HandIn", std::vector<std::string>{commandLine}));
        return *m_runs.back();
    }
    // The page titles of the service's windows shown so far, in order.
    static std::vector<std::string> Shown() {
        std::vector<std::string> titles;
        for (const std::string& line : Lines(ReadFile(Root() / "trace.txt"))) {
            std::vector<std::string> f;
            for (size_t at = 0, end; at <= line.size(); at = end + 1) {
                end = line.find('\t', at);
                if (end == std::string::npos) end = line.size();
                f.push_back(line.substr(at, end - at));
            }
            if (f.size() > 3 && f[0] == "shown" && f[2] == "VemoManuscriptDialog") titles.push_back(f[3]);
        }
        return titles;
    }
    // Waits until the trace shows that many windows.
    static bool ShownCount(size_t n) {
        for (int i = 0; i < 3000 && Shown().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Shown().size() == n;
    }
    // Which of the entries the service has open, asked from another process, "1"/"0" each.
    static std::string Open(const std::vector<std::string>& entries) {
        std::vector<std::string> args = {kProgId};
        for (const std::string& e : entries) args.push_back("IsWindowExist(s:" + e + ",out:b)");
        std::string flags;
        for (const std::string& line : Lines(ProgramOutput("host-comcall", args)))
            if (line.rfind("IsWindowExist", 0) == 0) flags += line.substr(line.size() - 1);
        return flags;
    }
    static std::string Logs() {
        std::string all;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(Root(), ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().extension() == ".log" && it->path().filename() != "messagebox.log") all += ReadFile(it->path());
        return all;
    }
    std::vector<std::unique_ptr<ChildProcess>> m_runs;
};

TEST_F(HandIn, AShowClosesTheOwnersOtherWindowsFirstAndBringsUpTheOneAlreadyOpen) {
    ChildProcess& writing = Start("show|论文撰写@4711");
    ASSERT_TRUE(ShownCount(1));
    EXPECT_EQ(Logs().find("closes the owner's other windows"), std::string::npos);

    // Another window of the owner: the second run closes the first window, then this one opens.
    ChildProcess& submit = Start("show|投稿@4711");
    ASSERT_TRUE(ShownCount(2));
    EXPECT_TRUE(ProcessEndsWithin(writing.pid(), 10000));
    EXPECT_EQ(writing.Wait(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"撰写页", "投稿页"}));
    EXPECT_EQ(Open({"论文撰写@4711", "投稿@4711"}), "01");
    EXPECT_EQ(Count(Logs(), "closes the owner's other windows: closeAll|投稿@4711"), 1u) << Logs();

    // Exactly that window open: brought up, no second run, nothing new shown.
    EXPECT_EQ(RunProgram("HandIn", {"reshow|投稿@4711"}), 0);
    EXPECT_EQ(Count(Logs(), "closes the owner's other windows"), 1u);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Open({"投稿@4711"}), "1");

    // The journal library asks for both of its windows in one request.
    Start("show|Vemo投稿库@4711");
    ASSERT_TRUE(ShownCount(3));
    EXPECT_TRUE(ProcessEndsWithin(submit.pid(), 10000)) << Logs() << ReadFile(Root() / "trace.txt");
    EXPECT_EQ(Shown().back(), "投稿库页");
    EXPECT_EQ(Count(Logs(), "shows Vemo投稿库@4711 我的投稿库@4711"), 1u) << Logs();
    EXPECT_EQ(Open({"投稿@4711", "Vemo投稿库@4711"}), "01");

    // A window the service does not know: the owner's windows are closed, then the message.
    EXPECT_EQ(RunProgram("HandIn", {"show|无此窗口@4711"}), 0);
    EXPECT_NE(ReadFile(Root() / "messagebox.log").find("打开投稿库失败，请重试"), std::string::npos);
    EXPECT_EQ(Open({"Vemo投稿库@4711"}), "0");
}

TEST_F(HandIn, CloseAllClosesTheWindowsOfExactlyThatOwner) {
    // Each show is served inside the modal loop of the one before, so the windows are closed
    // innermost first (an outer one ends once the loops inside it have).
    Start("show|投稿@4711");
    ASSERT_TRUE(ShownCount(1));
    Start("show|论文撰写@111");
    ASSERT_TRUE(ShownCount(2));
    Start("show|论文撰写@11");
    ASSERT_TRUE(ShownCount(3));
    const std::vector<std::string> entries = {"论文撰写@11", "论文撰写@111", "投稿@4711"};
    struct {
        const char* line;
        const char* open;
    } cases[] = {
        {"closeAll", "111"},                // no "|": nothing
        {"", "111"},                        // nothing to do
        {"CLOSEALL|11", "111"},             // the verb in another case is no verb
        {"|", "111"},
        {"closeAll|", "111"},               // no owner is nobody's windows
        {"closeAll|1", "111"},              // owners are whole
        {"close|论文撰写@1", "111"},        // so are entries
        {"closeAll|11", "011"},             // not 111, not 4711
        {" closeAll|论文撰写@111", "011"},  // the one to keep stays
        {"closeAll|111", "001"},
        {"close|投稿@4711", "000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunProgram("HandIn", {c.line}), 0) << c.line;
        EXPECT_EQ(Open(entries), c.open) << c.line;
    }
    EXPECT_EQ(Shown().size(), 3u);
}

// The owner's dialog shown first and another owner's shown during its modal loop: that one is
// owned by the first (the active window), yet it is not the first's to close.
TEST_F(HandIn, CloseAllLeavesAnotherOwnersDialogShownOverTheOwnersOne) {
    Start("show|论文撰写@11");
    ASSERT_TRUE(ShownCount(1));
    Start("show|论文撰写@111");
    ASSERT_TRUE(ShownCount(2));
    const std::vector<std::string> entries = {"论文撰写@11", "论文撰写@111"};
    EXPECT_EQ(RunProgram("HandIn", {"closeAll|11"}), 0);
    EXPECT_EQ(Open(entries), "01");
    EXPECT_EQ(RunProgram("HandIn", {"closeAll|111"}), 0);
    EXPECT_EQ(Open(entries), "00");
}

TEST_F(HandIn, BadCommandLinesShowNothingAndEnd) {
    const std::string longId = "投稿@" + std::string(64 * 1024, '7');
    for (const std::string& line : {std::string("show|"), std::string("show"), std::string("SHOW|投稿@4711"),
                                    std::string("|"), "show|" + longId})
        EXPECT_EQ(RunProgram("HandIn", {line}), 0) << line.substr(0, 40);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(fs::exists(Root() / "messagebox.log"));
    // Only the first "|" splits: the rest is the entry as it stands.
    Start("show|投稿@abc|x@y");
    ASSERT_TRUE(ShownCount(1));
    EXPECT_EQ(Open({"投稿@abc|x@y"}), "1");
}

// The add-in's entries carry a request code after the owner ("NAME@OWNER#N"): the owner is the
// text up to "#", for the show's count and for the close.
TEST_F(HandIn, AnEntryWithARequestCodeBelongsToItsOwner) {
    ChildProcess& first = Start("show|投稿@77#5");
    ASSERT_TRUE(ShownCount(1));
    Start("show|论文撰写@77#6");
    ASSERT_TRUE(ShownCount(2));
    EXPECT_TRUE(ProcessEndsWithin(first.pid(), 10000));
    EXPECT_EQ(Open({"投稿@77#5", "论文撰写@77#6"}), "01");
    EXPECT_EQ(RunProgram("HandIn", {"closeAll|7"}), 0);
    EXPECT_EQ(Open({"论文撰写@77#6"}), "1");
    EXPECT_EQ(RunProgram("HandIn", {"closeAll|77"}), 0);
    EXPECT_EQ(Open({"论文撰写@77#6"}), "0");
}

TEST_F(HandIn, WithoutTheServiceNothingHappens) {
    ASSERT_EQ(RunProgram("ManuscriptPost", {"-UnregServer"}), 0);
    for (const char* line : {"show|投稿@4711", "closeAll|4711", "close|投稿@4711"}) EXPECT_EQ(RunProgram("HandIn", {line}), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(fs::exists(Root() / "messagebox.log"));
    EXPECT_TRUE(ProgramsOfRoot("ManuscriptPost").empty());
}

// On a display under a window manager the failure box is drawn in front of the window that has
// the focus (another program's, filling the screen), takes the focus, and ends with Return.
TEST_F(HandIn, TheFailureBoxIsInFrontOfEveryWindowWithTheFocus) {
    ASSERT_TRUE(displayed::WindowManagerAvailable());
    const fs::path record = Root() / "record.txt";
    const std::string steps =
        "unset VEMO_HEADLESS VEMO_UI_SCRIPT\n"
        "cd '" + Root().string() + "'\n"
        "note() { echo \"$*\" >> record.txt; }\n"
        "waitfor() { _end=$(($(date +%s) + 60)); while ! \"$@\" >/dev/null 2>&1; do [ \"$(date +%s)\" -ge $_end ] && return 1; sleep 0.1; done; }\n"
        "active() { xdotool getwindowname \"$(xdotool getactivewindow)\" 2>/dev/null; }\n"
        "infront() { [ \"$(active)\" = \"$1\" ] && [ \"$(xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}')\" = "
        "\"$(printf 0x%x $(xdotool getactivewindow))\" ]; }\n"
        // The other program's window is given the focus as a user's click gives it (a request
        // to the manager), not left to the manager's choice for a new window, which is not
        // always that window when the manager has only just started on a loaded machine.
        "focused() { infront other || { wmctrl -F -a other; false; }; }\n"
        "xmessage -name other -title other -geometry 1600x1000+0+0 other & m=$!\n"
        "waitfor focused && note 'other in front'\n"
        "'" + ProgramPath("HandIn").string() + "' 'show|无此窗口@4711' & h=$!\n"
        "waitfor infront 提示 && note 'box in front'\n"
        "xdotool key Return; n=0; while kill -0 $h 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n"
        "kill -0 $h 2>/dev/null && kill $h || note 'ended'\n"
        "kill $m\n";
    int status = -1;
    const std::string out = ProgramOutput(
        "/bin/sh", {"-c", "timeout 300 /bin/sh -c \"$0\" 2>&1", displayed::OnOwnXServerUnderWindowManager(steps)}, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(ReadFile(record), "other in front\nbox in front\nended\n") << out << Logs();
    EXPECT_NE(ReadFile(Root() / "messagebox.log").find("打开投稿库失败，请重试"), std::string::npos);
}

}  // namespace
}  // namespace vemo::test
