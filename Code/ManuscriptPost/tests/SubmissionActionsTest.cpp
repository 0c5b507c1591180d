// The journal actions over real journal files: template archives fetched from a loopback
// download root and unpacked (one table of answers), the word-processor steps through a
// recording bridge, the style editor registered in the test's root, the submission routes as
// the shell log records them and the template question with "user.xml" read back.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"
#include "Code/ManuscriptPost/Dialogs/SubmitCentreLoginDlg.h"
#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Code/ManuscriptPost/tests/StyleEditorPlaces.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Gdi/AtlImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

void Exec(const fs::path& file, const std::string& sql) {
    vemo::db::CipherDb db;
    ASSERT_TRUE(db.Open(file.wstring(), ""));
    ASSERT_TRUE(db.Exec(sql)) << db.Error();
}

// A zip of the given files (name -> bytes) made by Python's zipfile, as another program makes it.
std::string Zip(const std::map<std::string, std::string>& files) {
    const fs::path dir = Root() / "zip-src";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n";
    int i = 0;
    for (const auto& [name, bytes] : files) {
        const fs::path f = dir / std::to_string(i++);
        WriteFile(f, bytes);
        script += "z.write('" + f.string() + "','" + name + "')\n";
    }
    script += "z.close()\n";
    WriteFile(dir / "mkzip.py", script);
    const fs::path out = dir / "out.zip";
    EXPECT_EQ(RunProgram("/usr/bin/python3", {(dir / "mkzip.py").string(), out.string()}), 0);
    return ReadFile(out);
}

// One message box as the actions showed it.
struct Shown {
    std::string caption, text;
    UINT type;
    HWND owner;
};

// The bridge as a recording double: "command|path|caption" per Execute; a COM error when asked.
class RecordingBridge : public IDocBridge {
public:
    explicit RecordingBridge(std::vector<std::string>* log, bool fail) : m_log(log), m_fail(fail) {}
    int Execute(const std::wstring&, EWordOperaType op, const std::wstring& text, const std::wstring& caption) override {
        if (m_fail) {
            platform::com::SetThreadError(L"文档打不开", L"DocBridge", GUID{});
            _com_issue_error(0x80004005);
        }
        m_log->push_back(std::to_string(op) + "|" + WideToUtf8(text) + "|" + WideToUtf8(caption));
        return 1;
    }

private:
    std::vector<std::string>* m_log;
    bool m_fail;
};

const char kCatalogue[] =
    "create table detail(p_id text, p_ename text, p_cname text, p_post_type text, p_contributors_address text,"
    " p_com_template_c text, p_template_remark text, p_stytle text);"
    "insert into detail values"
    "('1','JA','重庆大学学报','2','www.x.org','[模板]a.dot','rm.doc','s.els'),"
    "('2','JB','北京学报','2','','b.dot','',''),"
    "('3','JC','厦门学报','0','','c.dot','rm.doc',''),"
    "('4','JD','Alpha','2','ftp://evil.example/x','','',''),"
    "('5','JE','Beta','3','','','',''),"
    "('6','JF','Gamma','1','http://should.not/open','','',''),"
    "('7','JG','Delta','2','file:///etc/passwd','','','');";
const char kPersonal[] =
    "create table local(p_id text, p_cname text, p_refEname text, p_submitURL text);"
    "insert into local values('1','','',''),('2','','','https://p.example/s?a=1'),('3','','','http://'),"
    "('4','','',''),('5','','',''),('6','','','http://neither.this'),('7','','','');";

// The configuration of a table view "mine" over the fixture's two tables (the probe's tool).
const char kToolView[] = R"(<root><UpdateCfgUrl checkState="0"/>
<DatabaseTables>
<DatabaseTable id="detail" filename="j.db" tablename="detail"/>
<DatabaseTable id="local" filename="u.db" tablename="local"/>
</DatabaseTables>
<tables><table id="mine" db1="detail" db2="local" fillType="0"/></tables></root>)";

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(ProductDir() / "config.xml",
                  "<root><UpdateCfgUrl checkState=\"0\"/><downloadUrl root=\"" + server.Url("/tpl/") +
                      "\" timeout=\"5000\"/><defaultStyle name=\"Vemo标准样式.els\"/></root>");
        Exec(ProductDir() / "j.db", kCatalogue);
        Exec(ProductDir() / "u.db", kPersonal);
        catalogue = std::make_shared<CDBTableData>((ProductDir() / "j.db").string(), "detail");
        personal = std::make_shared<CDBTableData>((ProductDir() / "u.db").string(), "local");
        ASSERT_TRUE(catalogue->Load());
        ASSERT_TRUE(personal->Load());
        tool.Bind(catalogue, personal);
        platform::window::SetMessageBoxResponder([this](HWND owner, const std::wstring& text,
                                                        const std::wstring& caption, UINT type) {
            boxes.push_back({WideToUtf8(caption), WideToUtf8(text), type, owner});
            if (answers.empty()) return IDOK;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        manuscript::SetDocBridgeFactoryForTests([this] { return std::make_shared<RecordingBridge>(&bridgeLog, bridgeFails); });
    }
    void TearDown() override {
        platform::window::SetMessageBoxResponder({});
        manuscript::SetDocBridgeFactoryForTests({});
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.caption + "|" + b.text);
        boxes.clear();
        return out;
    }
    std::vector<std::string> ShellOpens() { return ShellLogOpens(); }
    std::string Unpacked(const std::string& abbr, const std::string& code, const std::string& name) {
        return (ProductDir() / "unzip" / abbr / code / name).string();
    }

    LoopbackHttpServer server;
    std::shared_ptr<CDBTableData> catalogue, personal;
    CHtmlTableDataTool tool{"mine"};
    std::vector<Shown> boxes;
    std::vector<int> answers;
    std::vector<std::string> bridgeLog;
    bool bridgeFails = false;
};

// The product folder as the service writes it (no closing separator).
std::string Product() {
    const std::string p = WideToUtf8(GetProductDocumentsPathW());
    return p.substr(0, p.size() - 1);
}

// The archive answers of the download root, one journal template link each time.
TEST_F(Actions, TemplateArchivesAreFetchedUnpackedAndRetriedOnce) {
    const std::string good = Zip({{"[模板]a.dot", "template"}, {"../../escape.txt", "out"}});
    const std::string lacking = Zip({{"other.dot", "x"}});
    HttpResponse dropped;
    dropped.drop = true;
    HttpResponse loop = HttpResponse::Answer(302, "", "text/plain");
    loop.headers = {{"Location", server.Url("/tpl/JA/C.zip")}};
    struct Case {
        const char* name;
        std::vector<HttpResponse> answers;  // one per request, the last repeated
        const char* zipOnDisk;              // planted before the click (nullptr: none)
        bool unpackedBefore;
        int requests;
        bool present;
        std::vector<std::string> boxes;
    } cases[] = {
        {"missing archive: fetched, unpacked, opened", {HttpResponse::Answer(200, good, "application/zip")}, nullptr,
         false, 1, true, {}},
        {"already unpacked: nothing fetched", {HttpResponse::Answer(200, good, "application/zip")}, nullptr, true, 0,
         true, {}},
        {"broken archive on disk: fetched once more", {HttpResponse::Answer(200, good, "application/zip")}, "PK\3\4junk",
         false, 1, true, {}},
        {"corrupt archive: fetched twice, then the problem",
         {HttpResponse::Answer(200, "PK\3\4 not a zip at all", "application/zip")}, nullptr, false, 2, false,
         {"错误|下载的文件出现问题"}},
        {"corrupt once, good the second time",
         {HttpResponse::Answer(200, "garbage", "application/zip"), HttpResponse::Answer(200, good, "application/zip")},
         nullptr, false, 2, true, {}},
        {"archive lacking the file: fetched twice, then the update text",
         {HttpResponse::Answer(200, lacking, "application/zip")}, nullptr, false, 2, false,
         {"错误|网络数据已更新，无法找到指定文件"}},
        {"404: the download failure", {HttpResponse::Answer(404, "404 Not Found", "text/html")}, nullptr, false, 1,
         false, {"错误|下载失败"}},
        {"a dropped connection", {dropped}, nullptr, false, 1, false, {"错误|下载失败"}},
        {"a redirect loop ends after ten redirects", {loop}, nullptr, false, 11, false, {"错误|下载失败"}},
    };
    const std::string id = MakeLinkId("1", "C", "a.dot", "[模板]");
    for (const auto& c : cases) {
        fs::remove_all(ProductDir() / "unzip");
        fs::remove_all(ProductDir() / "download");
        const size_t before = server.Requests().size();
        size_t served = 0;
        server.Route("/tpl/JA/C.zip", [&](const HttpRequest&) {
            const size_t i = std::min(served++, c.answers.size() - 1);
            return c.answers[i];
        });
        if (c.zipOnDisk) Put(ProductDir(), {{"download/JA/C.zip", c.zipOnDisk}});
        if (c.unpackedBefore) Put(ProductDir(), {{"unzip/JA/C/[模板]a.dot", "template"}});
        bridgeLog.clear();
        tool.OnLinkClick(id, {});
        EXPECT_EQ(server.Requests().size() - before, static_cast<size_t>(c.requests)) << c.name;
        EXPECT_EQ(fs::exists(Unpacked("JA", "C", "[模板]a.dot")), c.present) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
        // Opened from the template, then the journal's first style (not on disk: still named).
        const std::vector<std::string> opened = {
            "6|" + Product() + "\\unzip\\JA\\C\\[模板]a.dot|打开文档...",
            "7|" + Product() + "\\unzip\\JA\\ST\\s.els|设置参考文献样式..."};
        EXPECT_EQ(bridgeLog, c.present ? opened : std::vector<std::string>{}) << c.name;
        // The member that would leave the unpack folder is nowhere.
        EXPECT_FALSE(fs::exists(ProductDir() / "unzip" / "escape.txt")) << c.name;
        EXPECT_FALSE(fs::exists(ProductDir() / "escape.txt")) << c.name;
    }
    // The 404's box is owned by the active window.
    boxes.clear();
    fs::remove_all(ProductDir() / "download");
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"ActionsOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, L"ActionsOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    SetActiveWindow(owner);
    std::string path, code;
    EXPECT_FALSE(tool.EnsureLocalFile(id, path, code));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, GetActiveWindow());
    EXPECT_NE(boxes[0].owner, nullptr);
    EXPECT_EQ(code, "C");
    DestroyWindow(owner);
}

TEST_F(Actions, InstructionsOpenAndBridgeErrorsAreShown) {
    Put(ProductDir(), {{"unzip/JA/RM/rm.doc", "instructions"}, {"unzip/JB/C/b.dot", "t"}});
    tool.OnLinkClick(MakeLinkId("1", "RM", "rm.doc", ""), {});
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"4|" + Product() + "\\unzip\\JA\\RM\\rm.doc|打开文档..."}));
    // A journal without style files gets the configured default style.
    bridgeLog.clear();
    tool.OnLinkClick(MakeLinkId("2", "C", "b.dot", ""), {});
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"6|" + Product() + "\\unzip\\JB\\C\\b.dot|打开文档...",
                                                    "7|" + Product() + "\\DefaultStyle\\Vemo标准样式.els|设置参考文献样式..."}));
    EXPECT_TRUE(Boxes().empty());
    bridgeFails = true;
    tool.OnLinkClick(MakeLinkId("1", "RM", "rm.doc", ""), {});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"打开失败|错误码:0x80004005\r\n错误信息:文档打不开"}));
    // Links naming a place outside the unpack folder are refused before anything is fetched.
    const size_t before = server.Requests().size();
    std::string path, code;
    EXPECT_FALSE(tool.EnsureLocalFile(MakeLinkId("1", "C", "../../x.dot", ""), path, code));
    EXPECT_EQ(server.Requests().size(), before);
}

// A download root that accepts the connection and never answers: the configured time-out
// (here 1 s) ends the download with its failure box.
TEST_F(Actions, AStalledDownloadRootEndsInTheDownloadFailure) {
    WriteFile(ProductDir() / "config.xml",
              "<root><UpdateCfgUrl checkState=\"0\"/><downloadUrl root=\"" + server.Url("/tpl/") +
                  "\" timeout=\"1000\"/></root>");
    server.Route("/tpl/JA/C.zip", HttpResponse::Hang());
    std::string path, code;
    EXPECT_FALSE(tool.EnsureLocalFile(MakeLinkId("1", "C", "a.dot", "[模板]"), path, code));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"错误|下载失败"}));
    EXPECT_FALSE(fs::exists(ProductDir() / "download" / "JA" / "C.zip"));
}

TEST_F(Actions, DeleteAsksAndRemovesTheRow) {
    tool.FillFromPersonalList();
    ASSERT_NE(std::find(tool.Shown().begin(), tool.Shown().end(), "2"), tool.Shown().end());
    answers = {IDCANCEL, IDOK};
    tool.OnLinkClick("delete:2", {});
    EXPECT_GE(personal->GetRowIndex("2"), 0);
    tool.OnLinkClick("delete:2", {});
    EXPECT_LT(personal->GetRowIndex("2"), 0);
    EXPECT_EQ(std::find(tool.Shown().begin(), tool.Shown().end(), "2"), tool.Shown().end());  // the row left the list
    EXPECT_EQ(tool.m_nRefresh, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|确实要删除这条记录吗?", "提示|确实要删除这条记录吗?"}));
    CDBTableData again((ProductDir() / "u.db").string(), "local");
    ASSERT_TRUE(again.Load());
    EXPECT_LT(again.GetRowIndex("2"), 0);
}

TEST_F(Actions, SubmissionRoutesOpenOnlyWebAddresses) {
    const std::string none = "提示|该出版物没有设置投稿地址";
    struct {
        const char* key;
        int result;
        std::vector<std::string> opened;
        std::vector<std::string> boxes;
    } cases[] = {
        {"1", 1, {"open http://www.x.org"}, {}},            // the catalogue's address, "http://" put in front
        {"2", 1, {"open https://p.example/s?a=1"}, {}},     // type 2 without one: the personal list's
        {"3", 0, {}, {none}},                               // exactly "http://" is none
        {"4", 0, {}, {none}},                               // ftp is refused (and the list has none)
        {"5", 0, {}, {none}},                               // another type with an empty address
        {"7", 0, {}, {none}},                               // file: is refused
        {"99", 0, {}, {none}},                              // an unknown journal
    };
    ShellOpens();
    for (const auto& c : cases) {
        EXPECT_EQ(tool.OpenSubmissionPage(c.key), c.result) << c.key;
        EXPECT_EQ(ShellOpens(), c.opened) << c.key;
        EXPECT_EQ(Boxes(), c.boxes) << c.key;
    }
    // Through the click: "submit:" and the key.
    tool.OnLinkClick("submit:1", {});
    EXPECT_EQ(ShellOpens(), (std::vector<std::string>{"open http://www.x.org"}));
    struct {
        const char* stored;
        const char* address;
    } forms[] = {
        {"www.x.org", "http://www.x.org"}, {"HTTPS://A.example", "HTTPS://A.example"}, {"http://", ""}, {"", ""},
        {"https://", ""}, {"#", ""}, {"javascript://alert(1)", ""}, {"http://a b", ""}, {"mailto:x@y", "http://mailto:x@y"},
    };
    for (const auto& f : forms) EXPECT_EQ(WideToUtf8(manuscript::SubmissionAddress(f.stored)), f.address) << f.stored;
}

TEST_F(Actions, WritingWithoutATemplate) {
    Put(ProductDir(), {{"unzip/JC/RM/rm.doc", "instructions"}});
    const std::string question = "提示|该出版物没有提供模板，请查看投稿说明。\r\n点确定继续按投稿要求撰写，点取消重新选择出版物。";
    answers = {IDCANCEL};
    EXPECT_EQ(tool.WriteFromTemplate("3", 0, 0), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{question}));
    EXPECT_TRUE(bridgeLog.empty());
    EXPECT_EQ(tool.WriteFromTemplate("3", 0, 0), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{question}));
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"4|" + Product() + "\\unzip\\JC\\RM\\rm.doc|打开文档..."}));
    // Neither template nor instructions: a blank document with the default style.
    bridgeLog.clear();
    EXPECT_EQ(tool.WriteFromTemplate("5", 0, 0), 1);
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"5||新建文档...",
                                                    "7|" + Product() + "\\DefaultStyle\\Vemo标准样式.els|设置参考文献样式..."}));
    EXPECT_TRUE(Boxes().empty());
    bridgeFails = true;
    EXPECT_EQ(tool.WriteFromTemplate("5", 0, 0), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"打开失败|错误码:0x80004005\r\n错误信息:文档打不开"}));
}

// The archive of a journal the personal list refers to another catalogue name ("p_refEname")
// comes from that name's address and is unpacked under the journal's own abbreviation; a
// reference name that is no plain folder name is refused before anything is fetched.
TEST_F(Actions, AReferredJournalsArchiveComesFromItsReferenceName) {
    Exec(ProductDir() / "u.db", "update local set p_refEname='RB' where p_id='2';"
                                "update local set p_refEname='../up' where p_id='3';");
    auto referring = std::make_shared<CDBTableData>((ProductDir() / "u.db").string(), "local");
    ASSERT_TRUE(referring->Load());
    tool.Bind(catalogue, referring);
    server.Route("/tpl/RB/C.zip", HttpResponse::Answer(200, Zip({{"b.dot", "referred"}}), "application/zip"));
    tool.OnLinkClick(MakeLinkId("2", "C", "b.dot", ""), {});
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/tpl/RB/C.zip");
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "JB" / "C" / "b.dot"), "referred");
    EXPECT_TRUE(fs::exists(ProductDir() / "download" / "JB" / "C.zip"));
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"6|" + Product() + "\\unzip\\JB\\C\\b.dot|打开文档...",
                                                    "7|" + Product() + "\\DefaultStyle\\Vemo标准样式.els|设置参考文献样式..."}));
    bridgeLog.clear();
    std::string path, code;
    EXPECT_FALSE(tool.EnsureLocalFile(MakeLinkId("3", "C", "c.dot", ""), path, code));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
}

// Without a catalogue table the file actions end silently, writing falls through to a blank
// document, and the submission route has the personal list's address alone (even for a
// journal the catalogue would send to the centre); a template code past the last one or a
// file index past the list writes a blank document as well.
TEST_F(Actions, WithoutTheCatalogueOrTheTemplateEverythingFallsThroughQuietly) {
    Put(ProductDir(), {{"unzip/JB/C/b.dot", "template"}});
    CHtmlTableDataTool bare{"mine"};
    bare.Bind(nullptr, personal);
    std::string path, code;
    EXPECT_FALSE(bare.EnsureLocalFile(MakeLinkId("2", "C", "b.dot", ""), path, code));
    EXPECT_EQ(code, "C");
    bare.OnLinkClick(MakeLinkId("2", "C", "b.dot", ""), {});
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(bridgeLog.empty());
    const std::vector<std::string> blank = {"5||新建文档...",
                                            "7|" + Product() + "\\DefaultStyle\\Vemo标准样式.els|设置参考文献样式..."};
    EXPECT_EQ(bare.WriteFromTemplate("2", 0, 0), 1);
    EXPECT_EQ(bridgeLog, blank);
    ShellOpens();
    EXPECT_EQ(bare.OpenSubmissionPage("2"), 1);
    EXPECT_EQ(bare.OpenSubmissionPage("6"), 1);
    EXPECT_EQ(ShellOpens(), (std::vector<std::string>{"open https://p.example/s?a=1", "open http://neither.this"}));
    EXPECT_TRUE(Boxes().empty());
    // With the catalogue: a code past the file codes, a file index past the list, a negative one.
    CGlobalConfig::Instance().m_nNotifyWritting = 0;
    for (const auto& [c, f] : {std::pair{6, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        bridgeLog.clear();
        EXPECT_EQ(tool.WriteFromTemplate("2", c, f), 1) << c << " " << f;
        EXPECT_EQ(bridgeLog, blank) << c << " " << f;
    }
    EXPECT_TRUE(Boxes().empty());
    CGlobalConfig::Instance().m_nNotifyWritting = 1;
}

// Plays a UI script into this process's next windows (its first top-level window starts it).
void PlayScript(const std::string& script) {
    const fs::path file = Root() / "script.txt";
    WriteFile(file, script);
    setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
}

// The style editor: first not registered, then registered in the root's registry and made by
// its ProgID; its refusals reach the "打开失败" box, a real style opens the editor.
TEST_F(Actions, StyleChoicesGoToTheRegisteredStyleEditor) {
    tool.OnLinkClick("ID_STYLE_2", {});
    Put(ProductDir(), {{"unzip/JA/ST/s.els", "not a style"}});
    tool.OnLinkClick(MakeLinkId("1", "ST", "s.els", ""), {});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"打开失败|ShapeCraft.dll 没注册！", "打开失败|ShapeCraft.dll 没注册！"}));
    int status = -1;
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {(BinDir() / "libShapeCraft.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    int calls = 0;
    const LinkResultCallback result = [&](std::shared_ptr<std::string>, std::shared_ptr<std::string>) {
        return ++calls;
    };
    tool.OnLinkClick(MakeLinkId("1", "ST", "s.els", ""), result);  // the editor refuses the file
    tool.OnLinkClick("ID_STYLE_2", result);                        // the shipped style is not there yet
    tool.OnLinkClick("ID_STYLE_X", result);                        // no path at all
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"打开失败|不是正确的样式文件!", "打开失败|文件不存在", "打开失败|文件不存在"}));
    // With the shipped style in place the editor runs modally on it; closed unsaved, it answers
    // nothing and the callback is not called.
    fs::create_directories(ProductDir() / "DefaultStyle");
    fs::copy_file(BinDir().parent_path() / "share" / "DefaultStyle" / "国标7714-2005.els",
                  ProductDir() / "DefaultStyle" / "国标7714-2005.els");
    const fs::path trace = Root() / "trace.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    // One script for the process: the first run is closed, the second saves under a new name.
    const fs::path saved = Root() / "新样式.els";
    PlayScript("close\n" + EditorSaveAs("新样式") + "answer " + saved.string() + "\n");
    tool.OnLinkClick("ID_STYLE_2", result);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(calls, 0);
    EXPECT_NE(ReadFile(trace).find("\t#32770\t样式编辑器\t"), std::string::npos) << ReadFile(trace);
    // Saved under a new name, the editor answers "path|name" and the callback gets both parts.
    std::vector<std::string> given;
    const LinkResultCallback keep = [&](std::shared_ptr<std::string> a, std::shared_ptr<std::string> b) {
        given = {*a, *b};
        return 1;
    };
    tool.OnLinkClick("ID_STYLE_2", keep);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(given, (std::vector<std::string>{saved.string(), "新样式"}));
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_TRUE(Boxes().empty());
    // The editor object is the process's one: the next call finds it again.
    IStyleEditObj* a = GetStyleEditor();
    IStyleEditObj* b = GetStyleEditor();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
}

// The question before a template opens: ticked and cancelled leaves it on; ticked and
// confirmed turns it off in "user.xml", and the next template opens without it.
TEST_F(Actions, TheTemplateQuestionIsAskedUntilTurnedOff) {
    Put(ProductDir(), {{"unzip/JB/C/b.dot", "template"}});
    manuscript::TemplatePrompt prompt(L"北京学报");
    CXTaskDialog layout;
    ASSERT_EQ(layout.Prepare(&prompt.config), S_OK);
    auto middle = [&](int id) {
        for (const auto& item : layout.Items())
            if (item.id == id)
                return std::to_string((item.rect.left + item.rect.right) / 2) + " " +
                       std::to_string((item.rect.top + item.rect.bottom) / 2);
        ADD_FAILURE() << "no control " << id;
        return std::string("0 0");
    };
    const fs::path texts = Root() / "prompt-text.txt";
    const fs::path picture = Root() / "prompt.png";
    PlayScript("snap " + picture.string() + "\ndump " + std::to_string(kTaskContentId) + " " + texts.string() + "\nclick " +
               middle(kTaskVerificationId) + "\nclick " + middle(IDCANCEL) + "\nclick " + middle(kTaskVerificationId) +
               "\nclick " + middle(IDOK) + "\n");
    EXPECT_EQ(tool.WriteFromTemplate("2", 0, 0), 0);
    EXPECT_TRUE(bridgeLog.empty());
    EXPECT_EQ(ReadFile(texts), "将打开《北京学报》的投稿模板，请按模板格式\r\n撰写或粘贴您的稿件内容！");
    EXPECT_EQ(CGlobalConfig::Instance().m_nNotifyWritting, 1);
    // Drawn at its laid-out size.
    int status = -1;
    const std::string info = ProgramOutput("host-imgprobe", {picture.string(), "--info"}, &status);
    EXPECT_EQ(info.substr(0, info.find(' ', 4)), "PNG " + std::to_string(layout.ClientSize().cx)) << info;
    EXPECT_EQ(tool.WriteFromTemplate("2", 0, 0), 1);
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"6|" + Product() + "\\unzip\\JB\\C\\b.dot|打开文档...",
                                                    "7|" + Product() + "\\DefaultStyle\\Vemo标准样式.els|设置参考文献样式..."}));
    EXPECT_NE(ReadFile(ProductDir() / "user.xml").find("<NotifyWritting check=\"0\""), std::string::npos)
        << ReadFile(ProductDir() / "user.xml");
    unsetenv("VEMO_UI_SCRIPT");
    // No script is left: a question now would wait for ever, so this returning shows none.
    bridgeLog.clear();
    EXPECT_EQ(tool.WriteFromTemplate("2", 0, 0), 1);
    EXPECT_EQ(bridgeLog.size(), 2u);
    EXPECT_TRUE(Boxes().empty());
}

// Journals of the submission centre: the status query goes to the centre through CloudGate
// (started on demand) and the web-service double; a refusal shows the three reasons and never
// falls back to the journal's addresses, an acceptance runs the login dialog with the answer.
TEST_F(Actions, SubmissionCentreJournalsAskTheCentreFirst) {
    CloudGateWebDouble web;
    AccountDouble accounts;
    accounts.SetJournal("JF", "OPEN", "http://pic.example/jf.jpg");
    web.Install(accounts.Configuration());
    std::vector<std::string> logins;
    manuscript::SetSubmitLoginRunner([&](const std::wstring& status, const std::wstring& name,
                                         const std::wstring& abbreviation, HWND) {
        logins.push_back(WideToUtf8(status + L"|" + name + L"|" + abbreviation));
        return static_cast<int>(logins.size());  // the first ends with 1 (signed in), the next not
    });
    ShellOpens();
    EXPECT_EQ(tool.OpenSubmissionPage("6"), 1);
    EXPECT_EQ(tool.OpenSubmissionPage("6"), 0);
    EXPECT_EQ(logins, (std::vector<std::string>{"http://pic.example/jf.jpg|Gamma|JF", "http://pic.example/jf.jpg|Gamma|JF"}));
    EXPECT_TRUE(Boxes().empty());
    accounts.SetJournal("JF", "Closed", "");
    EXPECT_EQ(tool.OpenSubmissionPage("6"), 0);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|投稿失败，失败原因可能有以下几点：\r\n1、期刊名称缩写不正确；\r\n2、"
                                                  "该期刊未开通投稿服务；\r\n3、网络质量差，请重试。"}));
    EXPECT_EQ(logins.size(), 2u);
    EXPECT_TRUE(ShellOpens().empty());
    manuscript::SetSubmitLoginRunner({});
}

// The centre's pages of a journal as a program of the service finds them: the template of
// "Vemo Lumio.ini" read as XML (one process per configuration, as the table is read once), its
// single "%s" replaced by the percent-encoded abbreviation; anything but http or https refused.
TEST(CentreAddresses, TemplatesComeFromTheSettingsFileAndOnlyWebAddressesOpen) {
    const std::string reg = "http://JF.tougao.vemolumio.cn/EditorAN/Validator.aspx";
    const std::string forget = "http://JF.tougao.vemolumio.cn/EditorAN/FindPassword/FindPasswordStep1.aspx";
    auto inRoot = [](const std::string& text) {
        return "<settings><web><KelnWebServiceRegister>" + text + "</KelnWebServiceRegister></web></settings>";
    };
    struct Case {
        const char* what;
        std::string file;  // "Vemo Lumio.ini"; empty: none
        std::string key, abbreviation, want;
    } cases[] = {
        {"no file", "", "KelnWebServiceRegister", "JF", reg},
        {"no file", "", "KelnWebServiceForgetPassword", "JF", forget},
        {"at any depth", inRoot("https://reg.example/%s/join"), "KelnWebServiceRegister", "北大 x&y",
         "https://reg.example/%E5%8C%97%E5%A4%A7%20x%26y/join"},
        {"the other key built in", inRoot("https://reg.example/%s/join"), "KelnWebServiceForgetPassword", "JF", forget},
        {"empty element", inRoot(""), "KelnWebServiceRegister", "JF", reg},
        {"replaced as text", inRoot("http://x.example/%s?a=%n%d"), "KelnWebServiceRegister", "JF",
         "http://x.example/JF?a=%n%d"},
        {"two %s", inRoot("http://%s.example/%s"), "KelnWebServiceRegister", "JF", reg},
        {"no %s", inRoot("http://fixed.example/"), "KelnWebServiceRegister", "JF", reg},
        {"a script", inRoot("javascript:alert('%s')"), "KelnWebServiceRegister", "JF", ""},
        {"a file address", inRoot("file:///etc/%s"), "KelnWebServiceRegister", "JF", ""},
        {"an abbreviation that would leave the host", "", "KelnWebServiceRegister", "a/b@evil.example#",
         "http://a%2Fb%40evil.example%23.tougao.vemolumio.cn/EditorAN/Validator.aspx"},
        {"not XML", "[web]\nKelnWebServiceRegister=http://x.example/%s\n", "KelnWebServiceRegister", "JF", reg},
        {"another key", "", "KelnWebServiceLogin", "JF", ""},
    };
    for (const Case& c : cases) {
        fs::remove(ProductDir() / "Vemo Lumio.ini");
        if (!c.file.empty()) WriteFile(ProductDir() / "Vemo Lumio.ini", c.file);
        int status = -1;
        EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"centre-address", c.key, c.abbreviation}, &status), c.want + "\n")
            << c.what;
        EXPECT_EQ(status, 0) << c.what;
    }
}

// The login dialog of the centre, driven on its page as the user would (each step once its
// document is complete): the field checks, a refused and an accepted sign-in through CloudGate
// and the web-service double, the registration and password pages; drawn headless.
class CentreLogin : public Actions, public CDlgHtmlOper::Observer {
protected:
    void SetUp() override {
        Actions::SetUp();
        fs::create_directories(ProductDir() / "投稿");
        fs::copy_file(fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost" / "投稿" / "登录.html",
                      ProductDir() / "投稿" / "登录.html", fs::copy_options::overwrite_existing);
        accounts.SetJournal("JF", "OPEN", "http://pic.example/jf.jpg");
        accounts.AddAccount("wang@x.org", "  ", 7);  // a password of spaces is a password
        web.Install(accounts.Configuration());
        manuscript::InstallSubmitCentreLogin();
        CDlgHtmlOper::SetObserver(this);
        ShellOpens();
    }
    void TearDown() override {
        CDlgHtmlOper::SetObserver(nullptr);
        manuscript::SetSubmitLoginRunner({});
        Actions::TearDown();
        for (pid_t pid : ProgramsOfRoot("CloudGate")) kill(pid, SIGTERM);  // started on demand for this root
    }
    void DocumentReady(CDlgHtmlOper& dialog) override {
        auto text = [&](const wchar_t* id) { return dialog.ById(id) ? WideToUtf8(dialog.ById(id)->InnerText()) : "?"; };
        auto click = [&](const wchar_t* id) {
            platform::html::PageEvent e{L"click", dialog.ById(id)};
            dialog.Page()->Raise(e);
        };
        auto type = [&](const wchar_t* id, const std::wstring& value) { dialog.ById(id)->SetAttr(L"value", value); };
        title = text(L"Title");
        picture = WideToUtf8(dialog.ById(L"JPic")->Attr(L"src"));
        RECT client{};
        GetClientRect(dialog.m_hWnd, &client);
        size = {client.right, client.bottom};
        RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        platform::gdi::SaveWindowSurfacePng(dialog.m_hWnd, (Root() / "login.png").wstring());
        for (const wchar_t* id : {L"Title", L"UserName", L"Password", L"login", L"Register"})
            placed[WideToUtf8(id)] = dialog.Page()->BoxOf(dialog.ById(id));
        click(L"login");
        focused.push_back(dialog.Page()->Focused() == dialog.ById(L"UserName"));
        type(L"UserName", L"wang@x.org");
        click(L"login");
        focused.push_back(dialog.Page()->Focused() == dialog.ById(L"Password"));
        type(L"Password", L"wrong");
        click(L"login");
        tips.push_back(text(L"Tip"));
        click(L"Register");
        click(L"ForgetPassword");
        opensBefore = ShellOpens();
        if (!signIn) return;
        type(L"Password", L"  ");
        click(L"login");
        if (!ended.empty()) return;
        tips.push_back(text(L"Tip"));  // still open: the user closes it
        PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
    }
    void Ended(CDlgHtmlOper&, unsigned result) override { ended.push_back(result); }

    CloudGateWebDouble web;
    AccountDouble accounts;
    bool signIn = true;
    std::string title, picture;
    SIZE size{};
    std::map<std::string, RECT> placed;
    std::vector<bool> focused;
    std::vector<std::string> tips, opensBefore;
    std::vector<unsigned> ended;
};

TEST_F(CentreLogin, SignsInAtTheCentreAndOpensTheReturnedAddress) {
    EXPECT_EQ(tool.OpenSubmissionPage("6"), 1);
    EXPECT_EQ(title, "《Gamma》");
    EXPECT_EQ(picture, "http://pic.example/jf.jpg");
    EXPECT_EQ(size.cx, 600);
    EXPECT_EQ(size.cy, 430);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"提示|姓名不能为空。", "提示|密码不能为空。"}));
    EXPECT_EQ(focused, (std::vector<bool>{true, true}));
    EXPECT_EQ(tips, (std::vector<std::string>{"E-mail、姓名或密码错误，请重新输入！"}));
    EXPECT_EQ(opensBefore, (std::vector<std::string>{
                               "open http://JF.tougao.vemolumio.cn/EditorAN/Validator.aspx",
                               "open http://JF.tougao.vemolumio.cn/EditorAN/FindPassword/FindPasswordStep1.aspx"}));
    EXPECT_EQ(ShellOpens(), (std::vector<std::string>{"open http://journal.example/JF"}));
    EXPECT_EQ(ended, (std::vector<unsigned>{1}));
    // The page is drawn: ink in the title, the fields' frames and the links; the button filled.
    const fs::path png = Root() / "login.png";
    for (const auto& [id, r] : placed) {
        int ink = 0;
        for (uint32_t px : displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top)) ink += px != 0xFFFFFFu;
        EXPECT_GT(ink, 30) << id;
    }
    const RECT b = placed["login"];
    const auto button = displayed::Rgb(png, b.left, b.top, b.right - b.left, b.bottom - b.top);
    EXPECT_GT(std::count(button.begin(), button.end(), static_cast<uint32_t>(RGB(0x2F, 0x7C, 0xC6))),
              static_cast<long>(button.size() / 2));
    // The password went to the centre only.
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
        if (entry.is_regular_file() && entry.path().extension() == ".log")
            EXPECT_EQ(ReadFile(entry.path()).find("wrong"), std::string::npos) << entry.path();
}

TEST_F(CentreLogin, AnAnswerThatIsNoWebAddressIsARefusal) {
    for (const char* answer : {"javascript:alert(1)", "", "file:///etc/passwd", "http://journal.example/a b"}) {
        accounts.SetJournalLoginAddress("JF", answer);
        tips.clear();
        ended.clear();
        EXPECT_EQ(tool.OpenSubmissionPage("6"), 0) << answer;
        EXPECT_EQ(tips, (std::vector<std::string>(2, "E-mail、姓名或密码错误，请重新输入！"))) << answer;
        EXPECT_EQ(ended, (std::vector<unsigned>{2})) << answer;
        EXPECT_TRUE(ShellOpens().empty()) << answer;
    }
}

TEST_F(CentreLogin, ClosingWithoutASignInOpensNothing) {
    signIn = false;
    platform::window::SetMessageBoxResponder([](HWND owner, const std::wstring&, const std::wstring&, UINT) {
        PostMessageW(owner, WM_CLOSE, 0, 0);  // after the first check, the user closes the dialog
        return IDOK;
    });
    EXPECT_EQ(tool.OpenSubmissionPage("6"), 0);
    EXPECT_EQ(ended, (std::vector<unsigned>{2}));
    EXPECT_TRUE(ShellOpens().empty());
}

// As a program of the service shows it: the probe's submission route opens the dialog
// headless and on a display under xvfb-run, the same picture both times.
TEST_F(CentreLogin, ShownOnADisplayAsDrawnHeadless) {
    WriteFile(ProductDir() / "config.xml", kToolView);
    const fs::path headless = Root() / "headless", shown = Root() / "shown";
    fs::create_directories(headless);
    fs::create_directories(shown);
    PlayScript("snap " + (headless / "login.png").string() + "\nclose\n");
    int status = -1;
    const std::string out = ProgramOutput("host-manuscriptpost-probe", {"tool", "mine", "--submit", "6"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("submit 0\n"), std::string::npos) << out;  // closed: not signed in
    EXPECT_TRUE(ShellOpens().empty());
    {
        CImage picture;
        ASSERT_TRUE(SUCCEEDED(picture.Load((headless / "login.png").wstring().c_str())));
        EXPECT_EQ(picture.GetWidth(), 600);
        EXPECT_EQ(picture.GetHeight(), 430);
    }
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-probe", {"tool", "mine", "--submit", "6"},
                                      "snap done.png\nwait 600000\n"),
              0);
    const auto at = displayed::FindPicture(shown / "root.png", headless / "login.png", 40);
    EXPECT_GE(at.first, 0) << "the login dialog is not on the screen: " << ReadFile(shown / "stderr");
    EXPECT_NE(ReadFile(shown / "trace.txt").find("\t投稿中心登录\t"), std::string::npos) << ReadFile(shown / "trace.txt");
}

// The template question as a program shows it: the probe runs the action over the service's
// own tables, headless (answered by a click on Cancel) and on a display under xvfb-run.
TEST_F(Actions, TheTemplateQuestionIsShownOnADisplayAsDrawnHeadless) {
    WriteFile(ProductDir() / "config.xml", kToolView);
    Put(ProductDir(), {{"unzip/JB/C/b.dot", "template"}});
    manuscript::TemplatePrompt prompt(L"北京学报");
    CXTaskDialog layout;
    ASSERT_EQ(layout.Prepare(&prompt.config), S_OK);
    std::string cancel;
    for (const auto& item : layout.Items())
        if (item.id == IDCANCEL)
            cancel = std::to_string((item.rect.left + item.rect.right) / 2) + " " +
                     std::to_string((item.rect.top + item.rect.bottom) / 2);
    ASSERT_FALSE(cancel.empty());
    const fs::path headless = Root() / "headless", shown = Root() / "shown";
    fs::create_directories(headless);
    fs::create_directories(shown);
    PlayScript("snap " + (headless / "q.png").string() + "\nclick " + cancel + "\n");
    int status = -1;
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tool", "mine", "--write", "2"}, &status), "1\n2\n3\n4\n5\n6\n7\nwrite 0\n");
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    int w = 0;
    {
        CImage picture;
        ASSERT_TRUE(SUCCEEDED(picture.Load((headless / "q.png").wstring().c_str())));
        w = picture.GetWidth();
        EXPECT_EQ(w, layout.ClientSize().cx);
    }
    EXPECT_GT(displayed::DarkPixels(headless / "q.png"), 100);  // its texts are drawn
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-probe", {"tool", "mine", "--write", "2"},
                                      "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = displayed::FindPicture(shown / "root.png", headless / "q.png", 40);
    EXPECT_GE(at.first, 0) << "the question is not on the screen";
    EXPECT_NE(ReadFile(shown / "trace.txt").find("\t提示\t"), std::string::npos) << ReadFile(shown / "trace.txt");
}

}  // namespace
}  // namespace vemo::test
