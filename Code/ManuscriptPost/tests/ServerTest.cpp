// The submission service across processes: ManuscriptPost registered once per test root and
// started by the activation when host-comcall (another process) creates its class; its windows
// answered by the UI script the server inherits from its first client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

constexpr char kProgId[] = "ManuscriptPost.PaperSubmitObj";
constexpr char kClsid[] = "{B99C49FE-C3C0-4BF4-A482-086C11BC518F}";

constexpr char kConfig[] = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <UpdateCfgUrl checkState="0"/>
  <log minLevel="0" bShowFuncName="1"/>
  <defaultStyle name="GB 7714.els"/>
  <windows>
    <window id="a" firstFocus="search" filename="a.html" type="0"/>
    <window id="b" filename="b.html" type="0"/>
    <window id="k" filename="k.html"/>
    <window id="lib" filename="lib.html" type="0"/>
    <window id="nostyle" filename="nostyle.html" type="0"/>
  </windows>
  <DatabaseTables><DatabaseTable id="journal" filename="j.db" tablename="journal"/></DatabaseTables>
  <tables><table id="AllJournals" db1="journal" db2="journal" fillType="5"/></tables>
</root>)";

std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body data-view=\"AllJournals\">" + body + "</body></html>";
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

class Server : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        Put(ProductDir(), {{"config.xml", kConfig},
                           {"投稿/a.html", Page("窗口甲", "<p>第一页</p><span id=\"handon\">from-a</span>")},
                           {"投稿/b.html", Page("窗口乙", "<p>第二页</p>")},
                           {"投稿/k.html", Page("窗口丙", "<p>第三页</p>")},
                           {"投稿/lib.html", Page("期刊库", "<table><tr id=\"row_1000000002\" class=\"selected\"><td>甲刊</td></tr></table>")},
                           {"投稿/nostyle.html", Page("无样式", "<table><tr id=\"row_1000000003\" class=\"selected\"><td>乙刊</td></tr></table>")}});
        {
            vemo::db::CipherDb db;
            ASSERT_TRUE(db.Open((ProductDir() / "j.db").wstring(), ""));
            ASSERT_TRUE(db.Exec("create table journal(p_id text, p_cname text, p_ename text, p_stytle text);"
                                "insert into journal values('1000000002','甲刊','JJ','x.els|y.els'),('1000000003','乙刊','JY','');"))
                << db.Error();
        }
        ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    }
    void TearDown() override {
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
            if (!ProcessEndsWithin(pid, 5000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
    }
    // Waits for the server of an earlier run to end (a server replays the UI script of the
    // client that started it, once).
    static void NoServer() {
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost")) EXPECT_TRUE(ProcessEndsWithin(pid, 5000));
    }
    // One host-comcall run with the calls, the windows answered by the script (a new server's).
    std::string Call(const std::vector<std::string>& calls, const std::string& script = "",
                     const std::vector<std::string>& options = {}) {
        if (!script.empty()) NoServer();
        WriteFile(Root() / "script.txt", script);
        setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
        setenv("VEMO_UI_TRACE", (Root() / "trace.txt").c_str(), 1);
        std::vector<std::string> args = {"--context", "local"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(kProgId);
        args.insert(args.end(), calls.begin(), calls.end());
        return ProgramOutput("host-comcall", args);
    }
    // The titles of the windows shown, in order.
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
    static std::string Log() {
        std::string all;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(ProductDir() / "Log", ec)) all += ReadFile(e.path());
        return all;
    }
};

TEST_F(Server, RegistrationWritesAndRemovesItsKeys) {
    auto dump = [](const std::string& key) { return ProgramOutput("vemo-reg", {"query", key, "/s"}); };
    const std::string clsid = dump("HKCR\\CLSID");
    for (const std::string& want :
         {std::string("HKCR\\CLSID\\") + kClsid + "\\LocalServer32", std::string("HKCR\\CLSID\\") + kClsid + "\\Programmable",
          std::string("HKCR\\CLSID\\") + kClsid + "\\TypeLib", std::string("PaperSubmitObj Class"),
          (BinDir() / "ManuscriptPost").string(), std::string("{288774B6-F832-4058-AB10-9B27E6D0A1EE}")})
        EXPECT_NE(clsid.find(want), std::string::npos) << want << "\n" << clsid;
    EXPECT_NE(dump("HKCR\\ManuscriptPost.PaperSubmitObj").find("ManuscriptPost.PaperSubmitObj.1"), std::string::npos);
    EXPECT_NE(dump("HKCR\\ManuscriptPost.PaperSubmitObj.1").find(kClsid), std::string::npos);
    const std::string appId = dump("HKCR\\AppID");
    EXPECT_NE(appId.find("{D0A808A0-6211-4E47-A58D-F98956478AC6}"), std::string::npos) << appId;
    EXPECT_NE(appId.find("ManuscriptPost.EXE"), std::string::npos) << appId;
    EXPECT_NE(dump("HKCR\\TypeLib\\{288774B6-F832-4058-AB10-9B27E6D0A1EE}").find("PaperSubmitLib 1.0 Type Library"),
              std::string::npos);

    EXPECT_EQ(RunProgram("ManuscriptPost", {"-UnregServer"}), 0);
    EXPECT_EQ(dump("HKCR\\CLSID").find(kClsid), std::string::npos);
    EXPECT_EQ(dump("HKCR\\ManuscriptPost.PaperSubmitObj"), "");
    EXPECT_EQ(dump("HKCR\\TypeLib").find("{288774B6"), std::string::npos);

    EXPECT_EQ(RunProgram("ManuscriptPost", {"/RegServerPerUser"}), 0);
    EXPECT_NE(dump("HKCU\\Software\\Classes\\CLSID").find(kClsid), std::string::npos);
    EXPECT_EQ(dump("HKLM\\Software\\Classes\\CLSID").find(kClsid), std::string::npos);
    EXPECT_EQ(RunProgram("ManuscriptPost", {"/UnregServerPerUser"}), 0);
    EXPECT_EQ(dump("HKCU\\Software\\Classes\\CLSID").find(kClsid), std::string::npos);
    EXPECT_NE(RunProgram("ManuscriptPost", {"-NoSuchSwitch"}), 0);
}

TEST_F(Server, ActivationStartsOneServerForTwoClientsThatEndsAfterTheLastRelease) {
    setenv("VEMO_UI_SCRIPT", "", 1);
    ChildProcess first("host-comcall", {"--context", "local", "--pid", "--hold-ms", "1000", kProgId, "GetNumContainID(s:,out:i)"});
    std::string line;
    ASSERT_TRUE(first.ReadLine(&line));
    ASSERT_EQ(line.rfind("pid ", 0), 0u) << line;
    const pid_t server = std::atoi(line.c_str() + 4);
    EXPECT_NE(server, first.pid());
    EXPECT_EQ(Call({"GetNumContainID(s:,out:i)"}, "", {"--pid"}),
              "pid " + std::to_string(server) + "\nGetNumContainID hr=0x00000000 ret= out=0\n");
    EXPECT_TRUE(ProcessRunning(server));
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_TRUE(ProcessEndsWithin(server, 5000));
    const std::string log = Log();
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("INetCourier::Initialize"), 2u) << log;
    EXPECT_EQ(count("INetCourier::Uninitialize"), 2u) << log;
}

TEST_F(Server, AModalChainGoesOnAfterOkWithTheHandOnText) {
    struct {
        const char* script;
        std::vector<std::string> shown;
        const char* incoming;
        const char* result;
    } cases[] = {
        {"key Return\ndump 1002 incoming.txt\nkey Escape\n", {"窗口甲", "窗口乙"}, "from-a", "1"},
        {"key Escape\n", {"窗口甲"}, "", "2"},
        {"close\n", {"窗口甲"}, "", "2"},
    };
    for (const auto& c : cases) {
        fs::remove(Root() / "trace.txt");
        fs::remove(Root() / "incoming.txt");
        const std::string script = std::string(c.script);
        std::string withDump = script;
        for (size_t at = withDump.find("incoming.txt"); at != std::string::npos; at = std::string::npos)
            withDump.replace(at, 12, (Root() / "incoming.txt").string());
        const auto out = Lines(Call({"ShowWindow(s:a@{hwnd}#2 b,b:1,out:b)"}, withDump, {"--caller-window", "--hold-ms", "300"}));
        ASSERT_EQ(out.size(), 3u) << script;
        const std::string init = "message InitPaperSubmitWnd 2 ", close = "message ClosePaperSubmitWnd 2 ";
        EXPECT_EQ(out[0].rfind(init, 0), 0u) << out[0];
        std::vector<std::string> rest = {out[1], out[2]};
        std::sort(rest.begin(), rest.end());  // the end message and the answer cross
        EXPECT_EQ(rest[0], "ShowWindow hr=0x00000000 ret= out=0");
        EXPECT_EQ(rest[1], close + c.result);  // the dialog's result
        EXPECT_EQ(Shown(), c.shown) << script;
        EXPECT_EQ(ReadFile(Root() / "incoming.txt"), c.incoming) << script;
    }
}

TEST_F(Server, RunningWindowsAreFoundCountedAndClosedByTheirEntries) {
    const std::string tooLong = "ShowWindow(s:" + std::string(64 * 1024 + 1, 'a') + ",b:0,out:b)";
    const auto out = Lines(Call({"ShowWindow(s:a,b:0,out:b)", "ShowWindow(s:b@{hwnd}#5,b:0,out:b)", "ShowWindow(s:k,b:0,out:b)",
                                 "GetNumContainID(s:,out:i)", "GetNumContainID(s:@{hwnd},out:i)",
                                 "GetNumContainID(s:@,out:i)", "GetNumContainID(s:{hwnd},out:i)",
                                 "ShowWindow(s:a,b:1,out:b)", "ShowWindow(s:   ,b:1,out:b)", "ShowWindow(s:,b:0,out:b)",
                                 "IsWindowExist(s:zz,out:b)", "CloseWindow(s:zz)", "IsWindowExist(s:a,out:b)",
                                 "CloseWindowContainID(s:,s:k)", "GetNumContainID(s:,out:i)", "IsWindowExist(s:k,out:b)",
                                 "IsWindowExist(s:a,out:b)", "CloseWindow(s:k)", "GetNumContainID(s:,out:i)",
                                 "ShowWindow(s:nope,b:0,out:b)", tooLong},
                                "", {"--caller-window", "--hold-ms", "300"}));
    std::vector<std::string> answers, messages;
    for (const std::string& l : out) (l.rfind("message ", 0) == 0 ? messages : answers).push_back(l);
    const std::vector<std::string> want = {
        "ShowWindow hr=0x00000000 ret= out=0",
        "ShowWindow hr=0x00000000 ret= out=0",
        "ShowWindow hr=0x00000000 ret= out=0",
        "GetNumContainID hr=0x00000000 ret= out=3",
        "GetNumContainID hr=0x00000000 ret= out=1",  // "@" and an owner: exactly that owner
        "GetNumContainID hr=0x00000000 ret= out=0",  // "@" alone: an empty owner, none here
        "GetNumContainID hr=0x00000000 ret= out=1",  // no "@": containment
        "ShowWindow hr=0x00000000 ret= out=1",  // open already: brought forward, also when modal
        "ShowWindow hr=0x00000000 ret= out=0",
        "ShowWindow hr=0x00000000 ret= out=0",
        "IsWindowExist hr=0x00000000 ret= out=0",
        "CloseWindow hr=0x00000000 ret= out=",
        "IsWindowExist hr=0x00000000 ret= out=1",
        "CloseWindowContainID hr=0x00000000 ret= out=",
        "GetNumContainID hr=0x00000000 ret= out=1",
        "IsWindowExist hr=0x00000000 ret= out=1",
        "IsWindowExist hr=0x00000000 ret= out=0",
        "CloseWindow hr=0x00000000 ret= out=",
        "GetNumContainID hr=0x00000000 ret= out=0",
        "ShowWindow hr=0x80020009 ret= out=0",
        "error source=ManuscriptPost.PaperSubmitObj.1 description=找不到对应窗口信息!",
        "ShowWindow hr=0x80070057 ret= out=0",
    };
    EXPECT_EQ(answers, want);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("message InitPaperSubmitWnd 5 ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("message ClosePaperSubmitWnd 5 ", 0), 0u) << messages[1];
    EXPECT_EQ(Shown(), (std::vector<std::string>{"窗口甲", "窗口乙", "窗口丙"}));
}

TEST_F(Server, ANewStyleIsTheFirstStyleFileOfTheChosenJournal) {
    const std::string style = GetProductDocumentsPathA() + "unzip\\JJ\\ST\\x.els";
    struct {
        const char* window;
        const char* script;
        std::string out;
        bool box;
    } cases[] = {
        {"lib", "key Return\n", style, false},
        {"lib", "key Escape\n", "", false},
        {"nostyle", "key Return\nkey Escape\n", "", true},  // no style: the box, and the dialog stays
    };
    for (const auto& c : cases) {
        fs::remove(Root() / "messagebox.log");
        EXPECT_EQ(Call({std::string("SelectNewStyle(s:") + c.window + ",b:1,out:s)"}, c.script),
                  "SelectNewStyle hr=0x00000000 ret= out=" + c.out + "\n")
            << c.window << " " << c.script;
        EXPECT_EQ(ReadFile(Root() / "messagebox.log").find("选择的期刊没有样式文件") != std::string::npos, c.box);
    }
    EXPECT_NE(Log().find(" 新样式路径 ->" + style), std::string::npos) << Log();
    EXPECT_EQ(Call({"SelectNewStyle(s:nope,b:1,out:s)", "GetDefaultStylePath()", "SetLocalCfgPath(s:/elsewhere)",
                    "CheckUpdate(s:1.2.3.4,s:80)", "GetDefaultStylePath()"}),
              "SelectNewStyle hr=0x80020009 ret= out=\n"
              "error source=ManuscriptPost.PaperSubmitObj.1 description=找不到对应窗口信息!\n"
              "GetDefaultStylePath hr=0x00000000 ret=" + GetProductDocumentsPathA() + "DefaultStyle\\GB 7714.els out=\n"
              "SetLocalCfgPath hr=0x00000000 ret= out=\n"
              "CheckUpdate hr=0x00000000 ret= out=\n"
              "GetDefaultStylePath hr=0x00000000 ret=" + GetProductDocumentsPathA() + "DefaultStyle\\GB 7714.els out=\n");
}

TEST_F(Server, TheStyleChooserIsNeverRegistered) {
    NoServer();
    WriteFile(Root() / "script.txt", "wait 4000\nkey Return\n");
    fs::remove(Root() / "trace.txt");
    ChildProcess chooser("host-comcall", {"--context", "local", kProgId, "SelectNewStyle(s:lib,b:1,out:s)"},
                         {{{"VEMO_UI_SCRIPT", (Root() / "script.txt").string()},
                           {"VEMO_UI_TRACE", (Root() / "trace.txt").string()}}});
    // The chooser is up once the trace shows it.
    for (int i = 0; i < 3000 && Shown().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Shown(), std::vector<std::string>{"期刊库"});
    setenv("VEMO_UI_SCRIPT", "", 1);
    EXPECT_EQ(ProgramOutput("host-comcall", {kProgId, "IsWindowExist(s:lib,out:b)", "GetNumContainID(s:,out:i)"}),
              "IsWindowExist hr=0x00000000 ret= out=0\nGetNumContainID hr=0x00000000 ret= out=0\n");
    std::string line;
    ASSERT_TRUE(chooser.ReadLine(&line, std::chrono::seconds(60)));
    EXPECT_EQ(line, "SelectNewStyle hr=0x00000000 ret= out=" + GetProductDocumentsPathA() + "unzip\\JJ\\ST\\x.els");
    EXPECT_EQ(chooser.Wait(), 0);
}

// A window asked for while the journal tables still load (their file is locked by this test)
// waits for them; the calls of another client are answered meanwhile.
TEST_F(Server, AShowWindowWaitsForTheTablesServingOtherCalls) {
    vemo::db::CipherDb holder;
    ASSERT_TRUE(holder.Open((ProductDir() / "j.db").wstring(), "", true));
    ASSERT_TRUE(holder.Exec("begin exclusive transaction;"));
    WriteFile(Root() / "script.txt", "key Escape\n");
    fs::remove(Root() / "trace.txt");
    ChildProcess waiting("host-comcall", {"--context", "local", "--pid", kProgId, "ShowWindow(s:a,b:1,out:b)"},
                         {{{"VEMO_UI_SCRIPT", (Root() / "script.txt").string()},
                           {"VEMO_UI_TRACE", (Root() / "trace.txt").string()}, {"VEMO_JOURNAL_BUSY_MS", "60000"}}});
    std::string line;
    ASSERT_TRUE(waiting.ReadLine(&line));
    ASSERT_EQ(line.rfind("pid ", 0), 0u) << line;
    setenv("VEMO_UI_SCRIPT", "", 1);
    EXPECT_EQ(ProgramOutput("host-comcall", {kProgId, "GetNumContainID(s:,out:i)", "IsWindowExist(s:a,out:b)"}),
              "GetNumContainID hr=0x00000000 ret= out=0\nIsWindowExist hr=0x00000000 ret= out=0\n");
    EXPECT_TRUE(Shown().empty());  // still waiting for the tables
    holder.Rollback();
    ASSERT_TRUE(waiting.ReadLine(&line, std::chrono::seconds(60)));
    EXPECT_EQ(line, "ShowWindow hr=0x00000000 ret= out=0");
    EXPECT_EQ(waiting.Wait(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"窗口甲"});
}

TEST_F(Server, OnADisplayTheDialogShowsAsDrawnHeadless) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown";
    fs::create_directories(shown);
    const std::string closer = "VEMO_UI_SCRIPT= '" + (TestBinDir() / "host-comcall").string() + "' " + kProgId +
                               " 'CloseWindowContainID(s:,s:)' >closer.txt";
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-comcall", {"--context", "local", kProgId, "ShowWindow(s:a,b:1,out:b)"},
                                      "wait 300\nsnap done.png\nwait 600000\n", closer),
              0);
    EXPECT_EQ(ReadFile(shown / "closer.txt"), "CloseWindowContainID hr=0x00000000 ret= out=\n");
    const auto at = displayed::FindPicture(shown / "root.png", shown / "done.png", 30);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    // The same dialog headless.
    const fs::path headless = Root() / "headless.png";
    EXPECT_EQ(Call({"ShowWindow(s:a,b:1,out:b)"}, "wait 300\nsnap " + headless.string() + "\nkey Escape\n"),
              "ShowWindow hr=0x00000000 ret= out=0\n");
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless, 480, 300), 480 * 300 / 50);
    EXPECT_GT(displayed::DarkPixels(headless), 100);  // the page's few words
}

}  // namespace
}  // namespace vemo::test
