// A journal of the submission centre submitted from the personal list as the service shows it:
// the list opened by another program through the service (host-comcall's asking window) or by
// the dialog host, the centre's status query and sign-in sent by the service through CloudGate
// (started on demand) to the web-service double, the login dialog driven by the UI script as a
// user would, and the address the centre answers opened (VEMO_ROOT/shell.log).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "Code/ManuscriptPost/Dialogs/SubmitCentreLoginDlg.h"
#include "Code/ManuscriptPost/tests/DialogHostRun.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/ChildProcess.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;
using vemo::text::WideToUtf8;

constexpr char kList[] = "我的投稿库";
const std::string kUser = "wang@x.org", kPassword = "s3cret-pw";

std::string Center(const RECT& r) {
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

// The places of the login page's elements in the dialog's client area, as the dialog lays the
// shipped page out (shown once in this process and closed).
class LoginLayout : public CDlgHtmlOper::Observer {
public:
    std::map<std::string, RECT> boxes;
    void DocumentReady(CDlgHtmlOper& dialog) override {
        for (const char* id : {"UserName", "Password", "login"}) {
            const std::wstring wide(id, id + std::char_traits<char>::length(id));
            if (dialog.ById(wide)) boxes[id] = dialog.Page()->BoxOf(dialog.ById(wide));
        }
        // After a refused sign-in the tip's line pushes the button down.
        if (dialog.ById(L"Tip") && dialog.ById(L"login")) {
            dialog.ById(L"Tip")->SetInnerHTML(L"E-mail、姓名或密码错误，请重新输入！");
            dialog.Page()->Changed();
            boxes["login after a tip"] = dialog.Page()->BoxOf(dialog.ById(L"login"));
        }
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    }
    void Ended(CDlgHtmlOper&, unsigned) override {}
};

class CentreRoute : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        unsetenv("VEMO_UI_SCRIPT");
        InstallShippedSubmissionFiles({"我的投稿库.html", "登录.html"});
        // A catalogue journal that takes its submissions through the centre, in the list.
        EditJournalTable("DB:detail:CAT",
                         "insert p_id=50;p_ename=JF;p_cname=中华外科杂志;p_post_type=1;p_contributors_address=http://not.this\n");
        EditJournalTable("DB:local:CAT", "insert p_id=50;p_cname=中华外科杂志;p_submitURL=http://nor.this\n");
        accounts.SetJournal("JF", "OPEN", "http://pic.example/jf.jpg");
        accounts.AddAccount(kUser, kPassword, 7);
        web.Install(accounts.Configuration());
        // Where a user clicks: the catalogue tab, then the journal's row and the list's "投稿"
        // command; on the login page, the two fields and the button.
        const std::vector<PageDump> dumps = PageDumps(RunDialogHost(kList, {"--dump", "--click", "classify:local:CAT"}, "close\n"));
        ASSERT_FALSE(dumps.empty());
        for (const char* id : {"classify:local:CAT", "row:50", "ID_BEGIN_SUBMIT"}) {
            ASSERT_TRUE(dumps.back().count(id)) << id;
            RECT r = dumps.back().at(id).box;
            if (std::string(id) == "row:50") r.right = r.left + (r.right - r.left) / 2;  // its name, not a link
            at[id] = Center(r);
        }
        LoginLayout login;
        CDlgHtmlOper::SetObserver(&login);
        {
            CSubmitCentreLoginDlg dialog;
            dialog.m_name = L"中华外科杂志";
            dialog.m_abbreviation = L"JF";
            dialog.DoModal(nullptr);
        }
        CDlgHtmlOper::SetObserver(nullptr);
        for (const char* id : {"UserName", "Password", "login", "login after a tip"}) {
            ASSERT_TRUE(login.boxes.count(id)) << id;
            at[id] = Center(login.boxes.at(id));
        }
        ShellLogOpens();
    }
    void TearDown() override {
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
            if (!ProcessEndsWithin(pid, 10000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
        for (pid_t pid : ProgramsOfRoot("CloudGate")) kill(pid, SIGTERM);  // started on demand for this root
    }
    // The script of a sign-in on the login page.
    std::string SignIn(const std::string& password) const {
        return "click " + at.at("UserName") + "\ntype " + kUser + "\nclick " + at.at("Password") + "\ntype " + password +
               "\nclick " + at.at("login") + "\n";
    }
    // The sign-ins the centre got: "user|password" each.
    std::vector<std::string> CentreLogins() {
        std::vector<std::string> out;
        for (const HttpRequest& r : accounts.RequestsTo("/journal")) {
            if (r.body.find("<Login ") == std::string::npos) continue;
            auto between = [&](const char* a, const char* b) {
                const size_t from = r.body.find(a), to = r.body.find(b);
                return from == std::string::npos || to == std::string::npos
                           ? std::string()
                           : r.body.substr(from + std::char_traits<char>::length(a),
                                           to - from - std::char_traits<char>::length(a));
            };
            out.push_back(between("<username>", "</username>") + "|" + between("<password>", "</password>"));
        }
        return out;
    }

    CloudGateWebDouble web;
    AccountDouble accounts;
    std::map<std::string, std::string> at;
};

// Another program asks the service for the list with its window as the asking window; the UI
// script the service replays submits the centre's journal and signs in.
TEST_F(CentreRoute, TheServiceSignsInAtTheCentreForTheAskingProgram) {
    ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    const std::string select = "click " + at["classify:local:CAT"] + "\nclick " + at["row:50"] + "\n";
    const std::string submit = "click " + at["ID_BEGIN_SUBMIT"] + "\n";
    const std::string reasons = "投稿失败，失败原因可能有以下几点：";
    struct Case {
        const char* what;
        const char* status;  // the centre's status of the journal
        std::string script;
        std::vector<std::string> logins;  // what the centre got
        std::string result;               // of ClosePaperSubmitWnd
        std::vector<std::string> opened;
        bool loginShown, reasonsShown;
    } cases[] = {
        {"a wrong password, then the right one (the rest typed on): the centre's address opens and the list ends with OK", "OPEN",
         select + submit + SignIn("s3cret") + "click " + at["Password"] + "\ntype -pw\nclick " + at["login after a tip"] + "\n",
         {kUser + "|s3cret", kUser + "|" + kPassword}, "1", {"open http://journal.example/JF"}, true, false},
        {"the login dialog closed: nothing opens and the list stays until closed", "OPEN",
         select + submit + "close\nclose\n", {}, "2", {}, true, false},
        {"a journal the centre does not serve: the three reasons, no login and no other address", "Closed",
         select + "answer IDOK\n" + submit + "close\n", {}, "2", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (pid_t pid : ProgramsOfRoot("ManuscriptPost")) EXPECT_TRUE(ProcessEndsWithin(pid, 10000));
        accounts.SetJournal("JF", c.status, "http://pic.example/jf.jpg");
        const size_t loginsBefore = CentreLogins().size();
        fs::remove(Root() / "messagebox.log");
        fs::remove(Root() / "trace.txt");
        WriteFile(Root() / "script.txt", c.script);
        // Only host-comcall is waited for: the web-access process the service started may hold
        // its output open.
        ChildProcess call("host-comcall",
                          {"--context", "local", "--caller-window", "--hold-ms", "300", "ManuscriptPost.PaperSubmitObj",
                           "ShowWindow(s:" + std::string(kList) + "@{hwnd}#7,b:1,out:b)"},
                          {{{"VEMO_UI_SCRIPT", (Root() / "script.txt").string()},
                            {"VEMO_UI_TRACE", (Root() / "trace.txt").string()}}});
        std::vector<std::string> messages;
        std::string all;
        // The close notice may come after the call's line, while the object is held.
        bool returned = false, closed = false;
        for (std::string line; !(returned && closed) && call.ReadLine(&line, std::chrono::seconds(120));) {
            all += line + "\n";
            if (line.rfind("message ", 0) == 0) messages.push_back(line);
            returned = returned || line.rfind("ShowWindow ", 0) == 0;
            closed = closed || line.rfind("message ClosePaperSubmitWnd ", 0) == 0;
        }
        EXPECT_EQ(call.Wait(), 0);
        ASSERT_EQ(messages.size(), 2u) << all << ReadFile(Root() / "trace.txt") << ReadFile(Root() / "messagebox.log");
        EXPECT_EQ(messages[0].rfind("message InitPaperSubmitWnd 7 ", 0), 0u) << messages[0];
        EXPECT_EQ(messages[1], "message ClosePaperSubmitWnd 7 " + c.result);
        std::vector<std::string> logins = CentreLogins();
        logins.erase(logins.begin(), logins.begin() + static_cast<long>(loginsBefore));
        EXPECT_EQ(logins, c.logins);
        EXPECT_EQ(ShellLogOpens(), c.opened);
        const std::string trace = ReadFile(Root() / "trace.txt");
        EXPECT_EQ(trace.find("\t投稿中心登录\t") != std::string::npos, c.loginShown) << trace;
        const std::string boxes = ReadFile(Root() / "messagebox.log");
        EXPECT_EQ(boxes.find(reasons) != std::string::npos, c.reasonsShown) << boxes;
    }
    // The password went to the centre only: no log of the root holds it.
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            EXPECT_EQ(ReadFile(entry.path()).find(kPassword), std::string::npos) << entry.path();
        }
    }
}

// The dialog host shows the list as the service does; the journal's "投稿" link in the table
// (a page whose catalogue table has the submission column) runs the same route, and the host
// follows the login dialog it opens: a wrong password leaves the tip, the right one signs in.
TEST_F(CentreRoute, TheSubmitLinkOfTheTableSignsInFromTheDialogHost) {
    std::string page = ReadFile(ProductDir() / "投稿" / "我的投稿库.html");
    const std::string header = "<th id=\"col_11\" width=\"110\">";
    ASSERT_NE(page.find(header), std::string::npos);
    page.replace(page.find(header), 0, "<th id=\"col_6\" width=\"60\">投稿</th>");
    WriteFile(ProductDir() / "投稿" / "我的投稿库.html", page);
    const std::vector<std::string> lines =
        RunDialogHost(kList,
                      {"--click", "classify:local:CAT", "--click", "submit:50", "--set", "UserName", kUser, "--set",
                       "Password", "wrong", "--click", "login", "--dump", "--set", "Password", kPassword, "--click",
                       "login"},
                      "close\n");
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> ends;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("missing ", 0), std::string::npos) << l;
        if (l.rfind("closed ", 0) == 0) ends.push_back(l);
    }
    // The login dialog ended signed in; the list, whose link does not end it, by the script.
    EXPECT_EQ(ends, (std::vector<std::string>{"closed 1", "closed 2"}));
    // The login page's states (--dump after each click): the tip after the wrong password only.
    std::vector<std::string> tips;
    for (const PageDump& d : PageDumps(lines)) {
        if (!d.count("Tip")) continue;
        tips.push_back(d.at("Tip").text);
        EXPECT_EQ(d.at("Title").text, "《中华外科杂志》");
    }
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips.front(), "");
    EXPECT_NE(std::find(tips.begin(), tips.end(), "E-mail、姓名或密码错误，请重新输入！"), tips.end());
    EXPECT_EQ(CentreLogins(), (std::vector<std::string>{kUser + "|wrong", kUser + "|" + kPassword}));
    EXPECT_EQ(ShellLogOpens(), (std::vector<std::string>{"open http://journal.example/JF"}));
    EXPECT_NE(ReadFile(Root() / "host-trace.txt").find("\t投稿中心登录\t"), std::string::npos);
}

// The login page as its document completes, on pages that lack what the dialog expects: the
// picture goes into "JPic" only when that is an image, and then the title is written; without
// a picture the page keeps its own; a login whose fields are no inputs does nothing.
class LoginPageStates : public CDlgHtmlOper::Observer {
public:
    std::string title, picture, tip;
    bool clickLogin = false;
    void DocumentReady(CDlgHtmlOper& dialog) override {
        auto text = [&](const wchar_t* id) { return dialog.ById(id) ? WideToUtf8(dialog.ById(id)->InnerText()) : "-"; };
        title = text(L"Title");
        picture = dialog.ById(L"JPic") ? WideToUtf8(dialog.ById(L"JPic")->Attr(L"src")) : "-";
        if (clickLogin) {
            platform::html::PageEvent click{L"click", dialog.ById(L"login")};
            dialog.Page()->Raise(click);
        }
        tip = text(L"Tip");
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    }
    void Ended(CDlgHtmlOper&, unsigned) override {}
};

TEST(LoginPage, WritesThePictureAndTitleOnlyWhereThePageHasThem) {
    setenv("VEMO_HEADLESS", "1", 1);
    unsetenv("VEMO_UI_SCRIPT");
    const std::string fields =
        "<div id=\"Title\"></div><input type=\"text\" id=\"UserName\" value=\"wang\">"
        "<input type=\"password\" id=\"Password\" value=\"pw\"><div id=\"Tip\"></div><span id=\"login\">登录</span>";
    struct Case {
        const char* what;
        std::string body;
        const wchar_t* picture;
        bool clickLogin;
        std::string title, src, tip;
    } cases[] = {
        {"an image", "<img id=\"JPic\" src=\"own.png\">" + fields, L"http://pic.example/a.jpg", false, "《刊》",
         "http://pic.example/a.jpg", ""},
        {"no picture: the page's own", "<img id=\"JPic\" src=\"own.png\">" + fields, L"", false, "《刊》", "own.png", ""},
        {"no JPic", fields, L"http://pic.example/a.jpg", false, "", "-", ""},
        {"JPic no image", "<div id=\"JPic\"></div>" + fields, L"http://pic.example/a.jpg", false, "", "", ""},
        {"fields that are no inputs",
         "<div id=\"Title\"></div><div id=\"UserName\">wang</div><div id=\"Password\">pw</div><div id=\"Tip\"></div>"
         "<span id=\"login\">登录</span>",
         L"", true, "《刊》", "-", ""},
    };
    std::vector<std::string> boxes;
    platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(WideToUtf8(text));
        return IDOK;
    });
    for (const Case& c : cases) {
        Put(ProductDir(), {{"投稿/登录.html", "<html><head><title>登录</title></head><body>" + c.body + "</body></html>"}});
        LoginPageStates states;
        states.clickLogin = c.clickLogin;
        CDlgHtmlOper::SetObserver(&states);
        {
            CSubmitCentreLoginDlg dialog;
            dialog.m_picture = c.picture;
            dialog.m_name = L"刊";
            dialog.m_abbreviation = L"JK";
            EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL) << c.what;
        }
        CDlgHtmlOper::SetObserver(nullptr);
        EXPECT_EQ(states.title, c.title) << c.what;
        EXPECT_EQ(states.picture, c.src) << c.what;
        EXPECT_EQ(states.tip, c.tip) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
    platform::window::SetMessageBoxResponder({});
}

}  // namespace
}  // namespace vemo::test
