// The start-up dialog as a process (host-vemolumio-startup and the program itself, headless, from
// a program folder of the test's own where the Bulletin stand-in plays CloudGate and
// RecordVault): the companions started once or not at all, the step texts in order, the
// drawn lines and bar, the data server that never comes up (fake clock), its messages posted
// by title from this process, cancel and the skip of the login wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Platform/Windows.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kTitle[] = "Vemo Lumio3.3数据初始化";

struct SBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = false;
    std::string text;
};

struct SResult {
    int result = -1;
    std::string login;
    std::map<int, SBox> controls;
    std::vector<SBox> statics;  // the controls without an id (-1), in creation order
    std::string out;
};

SResult Parse(const std::string& out) {
    SResult r;
    r.out = out;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kind;
        w >> kind;
        if (kind == "result") w >> r.result;
        if (kind == "login") w >> r.login;
        if (kind != "control") continue;
        int id = 0, visible = 0;
        std::string cls;
        SBox b;
        w >> id >> cls >> b.x >> b.y >> b.w >> b.h >> visible;
        b.visible = visible != 0;
        std::getline(w >> std::ws, b.text);
        if (id == -1) r.statics.push_back(b);
        else r.controls[id] = b;
    }
    return r;
}

struct HeldMutex {
    explicit HeldMutex(const wchar_t* name) : h(CreateMutexW(nullptr, FALSE, name)) {}
    ~HeldMutex() { CloseHandle(h); }
    HANDLE h;
};

class StartupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        bin = OwnProgramFolder({{"VemoLumio", "VemoLumio"},
                                {"host-vemolumio-startup", "host-vemolumio-startup"},
                                {"vemo_standin_Bulletin", "CloudGate"},
                                {"vemo_standin_Bulletin", "RecordVault"}});
        for (const char* name : {"CloudGate", "RecordVault"}) fs::remove(root / "sleepers" / (std::string(name) + ".hold"));
        setenv("VEMO_HEADLESS", "1", 1);
    }
    void TearDown() override {
        for (DWORD pid : Started("CloudGate")) End(pid);
        for (DWORD pid : Started("RecordVault")) End(pid);
        fs::remove_all(root / "sleepers");
    }
    static void End(DWORD pid) {
        if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(h, 0);
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
    }
    // The companion readiness a sleeper of that name makes when it starts.
    void Ready(const char* program, const char* mutex) {
        vemo::test::WriteFile(root / "sleepers" / (std::string(program) + ".hold"), std::string(mutex) + "\n");
    }
    // The processes of the sleeper started as `program` from the test's folder.
    std::vector<DWORD> Started(const std::string& program) {
        std::vector<DWORD> pids;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / "sleepers", ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("Bulletin.", 0) != 0 || name.find('.', 9) != std::string::npos) continue;
            const std::string record = vemo::test::ReadFile(e.path());
            if (record.find("line " + (bin / program).string()) != std::string::npos ||
                record.find("argv " + (bin / program).string()) != std::string::npos)
                pids.push_back(static_cast<DWORD>(std::stoul(name.substr(9))));
        }
        return pids;
    }
    SResult Host(const std::vector<std::string>& args, const std::string& script, bool fakeClock) {
        vemo::test::WriteFile(work.path() / "script.txt", script);
        std::string cmd = "cd '" + work.path().string() + "' && " + (fakeClock ? "VEMO_FAKE_CLOCK=1 " : "") +
                          "VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" + (bin / "host-vemolumio-startup").string() + "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        fs::remove(work.path() / "trace.txt");
        // Into a file: the companions it starts keep its standard output.
        vemo::test::RunProgram("/bin/sh", {"-c", cmd + " >out.txt 2>stderr"});
        return Parse(vemo::test::ReadFile(work.path() / "out.txt"));
    }
    // The texts line 1018 took, in order.
    std::vector<std::string> StepTexts() {
        std::vector<std::string> texts;
        std::istringstream in(vemo::test::ReadFile(work.path() / "trace.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("text\t1018\t", 0) == 0) texts.push_back(line.substr(10));
        return texts;
    }
    std::string Trace() { return vemo::test::ReadFile(work.path() / "trace.txt"); }
    // The columns of a PNG's box holding dark (text) pixels: first and last, -1 when none.
    static std::pair<int, int> DarkColumns(const fs::path& png, const SBox& b) {
        const std::vector<uint32_t> px = vemo::test::displayed::Rgb(png, b.x, b.y, b.w, b.h);
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(px.size()); ++i) {
            const uint32_t c = px[static_cast<size_t>(i)];
            if (GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110) {
                const int x = i % b.w;
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
        return {first, last};
    }

    fs::path root, bin;
    vemo::test::TempDir work{"startup-dialog"};
};

TEST_F(StartupDialogTest, AColdStartStartsEachCompanionOnceAndDrawsTheSteps) {
    Ready("CloudGate", "Global\\WebServerStart");
    Ready("RecordVault", "Global\\DataSrvDBStart");
    const fs::path png = work.path() / "end.png";
    const SResult r = Host({"init", "--dump", "--png", png.string()}, "", false);
    ASSERT_EQ(r.result, 1) << r.out << vemo::test::ReadFile(work.path() / "stderr");
    recordvault_test::WaitUntil(10s, [&] { return Started("CloudGate").size() + Started("RecordVault").size() >= 2; });
    EXPECT_EQ(StepTexts(), (std::vector<std::string>{
                               "启动中...", "正在启动后台WebService服务...", "WebService服务启动成功...",
                               "正在启动后台数据服务...", "后台数据服务启动成功...", "正在加载阅读插件...",
                               "加载阅读插件完毕...", "正在加载配置文件...", "配置文件加载成功...",
                               "正在校验用户信息...", "校验用户信息完成..."}));
    EXPECT_EQ(Started("CloudGate").size(), 1u);
    EXPECT_EQ(Started("RecordVault").size(), 1u);
    const std::string trace = Trace();
    const size_t shown = trace.find(std::string("shown\t"));
    ASSERT_NE(shown, std::string::npos) << trace;
    EXPECT_NE(trace.find(kTitle, shown), std::string::npos);
    EXPECT_NE(trace.find("destroyed\t", shown), std::string::npos);

    // The lines where the dialog table puts them (74 dialog units in, at 7, 22, 38, 55 and the
    // bar at 69), each drawn; the bar filled to its last report, 96 of 100.
    ASSERT_EQ(r.statics.size(), 2u) << r.out;
    const SBox& head = r.statics[0];
    EXPECT_EQ(head.text, "Vemo Lumio3.3正在加载数据，请稍后...");
    const SBox &step = r.controls.at(1018), &start = r.controls.at(1019), &now = r.controls.at(1020),
               &bar = r.controls.at(1017);
    EXPECT_EQ(step.text, "校验用户信息完成...");
    EXPECT_EQ(start.text.rfind("开始时间：", 0), 0u);
    EXPECT_EQ(now.text.rfind("当前时间：", 0), 0u);
    for (const SBox* b : {&step, &start, &now, &bar}) EXPECT_EQ(b->x, head.x);
    const double unit = bar.y / 69.0;  // pixels per vertical dialog unit
    EXPECT_NEAR(head.y, 7 * unit, 2);
    EXPECT_NEAR(step.y, 22 * unit, 2);
    EXPECT_NEAR(start.y, 38 * unit, 2);
    EXPECT_NEAR(now.y, 55 * unit, 2);
    EXPECT_TRUE(r.controls.at(2).visible);
    EXPECT_FALSE(r.controls.at(1030).visible);
    EXPECT_EQ(r.controls.at(2).text, "取消");
    for (const SBox* b : {&head, &step, &start, &now, &r.controls.at(2)})
        EXPECT_GE(DarkColumns(png, *b).first, 0) << b->text;
    // The bar: the row through its middle, the fill being neither the ground nor the frame.
    const std::vector<uint32_t> row = vemo::test::displayed::Rgb(png, bar.x + 1, bar.y + bar.h / 2, bar.w - 2, 1);
    ASSERT_FALSE(row.empty());
    const uint32_t fill = row[2];
    const size_t filled = static_cast<size_t>(std::count(row.begin(), row.end(), fill));
    EXPECT_NE(fill, row.back());
    EXPECT_NEAR(static_cast<double>(filled) / static_cast<double>(row.size()), 0.96, 0.03);
    // The picture on the left.
    const SBox& picture = r.statics[1];
    EXPECT_EQ(picture.x, 0);
    EXPECT_GT(picture.w, 0);
    size_t blue = 0;
    const std::vector<uint32_t> pictured = vemo::test::displayed::Rgb(png, 0, 0, picture.w, picture.h);
    for (uint32_t c : pictured) blue += GetBValue(c) > GetRValue(c) + 80;
    EXPECT_GT(blue, pictured.size() / 2);

    // Both running and ready: nothing more is started.
    HeldMutex web(L"Global\\WebServerStart"), data(L"Global\\DataSrvDBStart");
    EXPECT_EQ(Host({"init"}, "", false).result, 1);
    EXPECT_EQ(Started("CloudGate").size(), 1u);
    EXPECT_EQ(Started("RecordVault").size(), 1u);
}

TEST_F(StartupDialogTest, ADataServerThatNeverComesUpIsStartedElevenTimesThenTheProgramEnds) {
    HeldMutex web(L"Global\\WebServerStart");
    // The program itself: 11 attempts of about 10 s each pass in one jump of the fake clock.
    vemo::test::WriteFile(work.path() / "script.txt", "wait 200000\n");
    const std::string cmd = "cd '" + work.path().string() +
                            "' && VEMO_FAKE_CLOCK=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" +
                            (bin / "VemoLumio").string() + "' 2>stderr";
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", cmd}), 0);
    EXPECT_TRUE(recordvault_test::WaitUntil(10s, [&] { return Started("RecordVault").size() >= 11; }));
    EXPECT_EQ(Started("RecordVault").size(), 11u);
    EXPECT_TRUE(Started("CloudGate").empty());
    const std::string boxes = vemo::test::ReadFile(root / "messagebox.log");
    EXPECT_NE(boxes.find("数据服务启动失败，程序将退出，请稍后重试或与我们联系。"), std::string::npos) << boxes;
    const std::string trace = Trace();
    EXPECT_NE(trace.find(kTitle), std::string::npos) << trace;
    EXPECT_EQ(trace.find("CSimpleFrame"), std::string::npos) << trace;
}

TEST_F(StartupDialogTest, TheDataServersMessagesPostedByTitleChangeTheStepLine) {
    HeldMutex web(L"Global\\WebServerStart");  // the data server (a sleeper) never gets ready
    struct Case {
        WPARAM kind;
        LPARAM detail;
        const char* text;
    } cases[] = {
        {2, 0, "正在升级本地数据,预计40秒左右，请耐心等待..."},
        {3, 0, "正在恢复本地数据,预计40秒左右，请耐心等待..."},
        {3, 9, "数据库文件缺失！"},
    };
    std::map<std::string, std::pair<int, int>> columns;
    for (const Case& c : cases) {
        const fs::path png = work.path() / ("kind" + std::to_string(c.kind) + "-" + std::to_string(c.detail) + ".png");
        SResult r;
        std::thread host([&] { r = Host({"init", "--dump", "--png", png.string()}, "", false); });
        HWND dialog = nullptr;
        const std::wstring title = vemo::text::Utf8ToWide(kTitle);
        recordvault_test::WaitUntil(20s, [&] {
            dialog = FindWindowW(nullptr, title.c_str());
            return dialog != nullptr && !Started("RecordVault").empty();
        });
        ASSERT_TRUE(dialog);
        PostMessageW(dialog, WM_USER + 1035, c.kind, c.detail);
        PostMessageW(dialog, WM_USER + 1035, 4, 0);  // an unknown kind changes nothing
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        host.join();
        EXPECT_EQ(r.result, 2) << r.out;
        ASSERT_EQ(r.controls.count(1018), 1u) << r.out;
        EXPECT_EQ(r.controls.at(1018).text, c.text);
        EXPECT_EQ(StepTexts().back(), c.text);
        columns[c.text] = DarkColumns(png, r.controls.at(1018));
        for (DWORD pid : Started("RecordVault")) End(pid);
        fs::remove_all(root / "sleepers");
        fs::create_directories(root / "sleepers");
    }
    // Drawn: the short text ends well before the long ones.
    EXPECT_GE(columns["数据库文件缺失！"].first, 0);
    EXPECT_LT(columns["数据库文件缺失！"].second + 50, columns["正在升级本地数据,预计40秒左右，请耐心等待..."].second);
}

TEST_F(StartupDialogTest, CancelEndsTheWaitForTheWebAccessProgramAndSkipAbandonsTheLoginWait) {
    // CloudGate never gets ready: "取消" (and Enter) end the dialog with 2.
    const std::string cancel = "wait 1000\nkey Escape\n";
    SResult r = Host({"init"}, cancel, true);
    EXPECT_EQ(r.result, 2) << r.out;
    EXPECT_TRUE(recordvault_test::WaitUntil(10s, [&] { return !Started("CloudGate").empty(); }));
    EXPECT_EQ(Started("CloudGate").size(), 1u);
    EXPECT_TRUE(Started("RecordVault").empty());
    EXPECT_EQ(Host({"init"}, "wait 1000\nkey Return\n", true).result, 2);

    // Both ready, a login check that does not end: "跳过" appears 29 s into the wait (not before)
    // and ends the dialog with 1, abandoning the check.
    HeldMutex web(L"Global\\WebServerStart"), data(L"Global\\DataSrvDBStart");
    const fs::path early = work.path() / "early.png";
    const std::string skip = "wait 20000\nsnap " + early.string() + "\nwait 10000\nsnap " +
                             (work.path() / "late.png").string() + "\n";
    r = Host({"init", "--login-wait", "--dump"}, skip + "click 459 168\n", true);
    EXPECT_EQ(r.result, 1) << r.out;
    EXPECT_EQ(r.login, "abandoned");
    ASSERT_EQ(r.controls.count(1030), 1u);
    EXPECT_TRUE(r.controls.at(1030).visible);
    const SBox& button = r.controls.at(1030);
    EXPECT_EQ(DarkColumns(early, button).first, -1);
    EXPECT_GE(DarkColumns(work.path() / "late.png", button).first, 0);
    EXPECT_EQ(StepTexts().back(), "正在校验用户信息...");

    // A login check that ends 10 s into the wait ends the dialog with 1 and its outcome kept;
    // "跳过" never shows.
    r = Host({"init", "--login-wait", "10000", "--dump"}, "wait 40000\n", true);
    EXPECT_EQ(r.result, 1) << r.out;
    EXPECT_EQ(r.login, "kept");
    ASSERT_EQ(r.controls.count(1030), 1u);
    EXPECT_FALSE(r.controls.at(1030).visible);

    // "取消" during the login wait also abandons it, with 2.
    r = Host({"init", "--login-wait"}, "wait 1000\nkey Escape\n", true);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.login, "abandoned");
}

TEST_F(StartupDialogTest, BothDialogsAreShownOnTheDisplayAsDrawn) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // The program waits for a web-access program that never gets ready.
    const fs::path init = work.path() / "init";
    fs::create_directories(init);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(init, bin / "VemoLumio", {}, "wait 1500\nsnap done.png\nwait 600000\n"), 0);
    EXPECT_NE(vemo::test::ReadFile(init / "trace.txt").find("text\t1018\t正在启动后台WebService服务..."), std::string::npos);
    EXPECT_NE(vemo::test::displayed::FindPicture(init / "root.png", init / "done.png", 60).first, -1) << vemo::test::ReadFile(init / "stderr");

    const fs::path sync = work.path() / "sync";
    fs::create_directories(sync);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(sync, bin / "host-vemolumio-startup", {"syncset"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(sync / "trace.txt").find("Vemo Lumio3.3数据同步路径设置"), std::string::npos);
    EXPECT_NE(vemo::test::displayed::FindPicture(sync / "root.png", sync / "done.png", 1000).first, -1) << vemo::test::ReadFile(sync / "stderr");
}

}  // namespace
