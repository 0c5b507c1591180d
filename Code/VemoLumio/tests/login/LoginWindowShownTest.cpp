// The login window as a process (host-vemolumio-login window, headless and under Xvfb): its page
// laid out and drawn, the error line in its colour, typing with the Ctrl keys, the password
// never shown, local use remembered for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct SBox {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

struct SRun {
    std::map<std::string, SBox> elements;
    std::string focus, out, trace;
    int result = -1;
    bool mutexLogin = false;
};

class LoginWindowShownTest : public ::testing::Test {
protected:
    SRun Run(const std::string& script, const std::string& args = "") {
        vemo::test::WriteFile(work.path() / "script.txt", script);
        fs::remove(work.path() / "trace.txt");
        const std::string cmd = "cd '" + work.path().string() +
                                "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt '" +
                                (vemo::test::TestBinDir() / "host-vemolumio-login").string() + "' window " + args +
                                " >out.txt 2>stderr";
        vemo::test::RunProgram("/bin/sh", {"-c", cmd});
        SRun r;
        r.out = vemo::test::ReadFile(work.path() / "out.txt");
        r.trace = vemo::test::ReadFile(work.path() / "trace.txt");
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::string kind, id;
            w >> kind;
            if (kind == "result") w >> r.result;
            if (kind == "focus") w >> r.focus;
            if (kind == "mutex-login") r.mutexLogin = line.find("yes") != std::string::npos;
            if (kind != "element") continue;
            SBox b;
            w >> id >> b.x >> b.y >> b.w >> b.h;
            std::getline(w >> std::ws, b.text);
            r.elements[id] = b;
        }
        return r;
    }
    // How many pixels of the box are near the colour.
    int Count(const fs::path& png, const SBox& b, COLORREF colour, int tolerance = 40) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, b.x, b.y, b.w, b.h))
            n += std::abs(GetRValue(c) - GetRValue(colour)) < tolerance &&
                 std::abs(GetGValue(c) - GetGValue(colour)) < tolerance &&
                 std::abs(GetBValue(c) - GetBValue(colour)) < tolerance;
        return n;
    }
    std::string Recall() {
        vemo::test::RunProgram("/bin/sh", {"-c", "'" + (vemo::test::TestBinDir() / "host-vemolumio-login").string() +
                                                     "' recall >'" + (work.path() / "recall.txt").string() + "'"});
        return vemo::test::ReadFile(work.path() / "recall.txt");
    }
    vemo::test::TempDir work{"login-window"};
};

TEST_F(LoginWindowShownTest, ThePageIsLaidOutAndTheErrorLineIsDrawnInRed) {
    const fs::path png = work.path() / "page.png";
    const SRun r = Run("wait 100\nclose\n", "--tip '登录失败，系统没有此用户名' --kind 1 --png '" + png.string() + "'");
    ASSERT_EQ(r.result, 2) << r.out;
    const std::map<std::string, std::string> places = {
        {"Errbox", "220 192 360 40"},    {"tipbox", "220 192 360 40"},    {"username", "260 244 280 36"},
        {"password", "260 296 280 36"},  {"userlogin", "260 356 280 40"}, {"localuse", "260 420 80 24"},
        {"fogetpsw", "380 420 70 24"},   {"regist", "470 420 70 24"}};
    for (const auto& [id, place] : places) {
        ASSERT_TRUE(r.elements.count(id)) << id << "\n" << r.out;
        const SBox& b = r.elements.at(id);
        EXPECT_EQ(std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.w) + " " + std::to_string(b.h),
                  place)
            << id;
    }
    EXPECT_EQ(r.elements.at("Errbox").text, "登录失败，系统没有此用户名");
    EXPECT_EQ(r.elements.at("tipbox").text, "");
    // The error line holds red text, the fields are white, the button blue.
    EXPECT_GT(Count(png, r.elements.at("Errbox"), RGB(255, 90, 90)), 30);
    EXPECT_GT(Count(png, r.elements.at("username"), RGB(255, 255, 255), 8), 280 * 30);
    EXPECT_GT(Count(png, r.elements.at("userlogin"), RGB(45, 140, 240), 8), 280 * 30);
    // The placeholders are drawn grey in the empty fields.
    EXPECT_GT(Count(png, r.elements.at("password"), RGB(150, 150, 150)), 20);
}

TEST_F(LoginWindowShownTest, TheCtrlKeysEditOnlyTheFieldsAndThePasswordIsNeverShown) {
    const fs::path png = work.path() / "typed.png";
    const SRun r = Run("click 300 262\ntype 张三abc\nkey ctrl+a\nkey ctrl+x\nkey Tab\nkey ctrl+v\ntype 9\n"
                       "key Tab\nkey Tab\nkey ctrl+v\nkey ctrl+a\nclose\n",
                       "--png '" + png.string() + "'");
    ASSERT_EQ(r.result, 2) << r.out;
    EXPECT_EQ(r.elements.at("username").text, "");
    EXPECT_EQ(r.elements.at("password").text, "6") << "the cut name pasted into the password, then one more";
    EXPECT_EQ(r.focus, "localuse");
    EXPECT_EQ(r.out.find("张三abc"), std::string::npos);
    EXPECT_EQ(r.trace.find("张三abc"), std::string::npos);
    // The password field shows six bullets in black, no text in another colour.
    SBox field = r.elements.at("password");
    EXPECT_GT(Count(png, field, RGB(0, 0, 0), 60), 30);
}

TEST_F(LoginWindowShownTest, LocalUseEndsTheWindowWithOneAndIsRememberedForTheNextStart) {
    const SRun r = Run("click 300 432\n");
    EXPECT_EQ(r.result, 1) << r.out;
    EXPECT_FALSE(r.mutexLogin);
    EXPECT_EQ(Recall(), "locallumio\npassword: no\n");
    // An empty login is answered with a tip, and the window stays.
    const SRun empty = Run("click 400 376\nclose\n");
    EXPECT_EQ(empty.result, 2);
    EXPECT_EQ(empty.elements.at("tipbox").text, "请您输入Vemo个人账号后再登录");
}

// The companions look ready and running (their mutexes held), so the program starts none.
struct ReadyCompanions {
    std::vector<HANDLE> held;
    ReadyCompanions() {
        for (const wchar_t* name : {L"Global\\WebServerStart", L"Global\\DataSrvDBStart", L"Global\\CloudGate.exe",
                                    L"Global\\RecordVault.exe", L"Global\\FetchHub.exe", L"Bulletin"})
            held.push_back(CreateMutexW(nullptr, FALSE, name));
    }
    ~ReadyCompanions() {
        for (HANDLE h : held) CloseHandle(h);
    }
};

TEST_F(LoginWindowShownTest, ANewUserChoosesLocalUseAndTheNextStartGoesStraightToTheMainWindow) {
    ReadyCompanions ready;
    // The program from a folder of its own, with stand-ins of the companions it starts at its
    // end (the backup program and the submission windows' closer).
    const fs::path bin = OwnProgramFolder({{"VemoLumio", "VemoLumio"},
                                           {"vemo_standin_FetchHub", "FetchHub"},
                                           {"vemo_standin_Bulletin", "Bulletin"},
                                           {"vemo_standin_SafeKeep", "SafeKeep"},
                                           {"vemo_standin_HandIn", "HandIn"},
                                           {"QRVUIDes.xml", "QRVUIDes.xml"}});
    auto start = [&](const std::string& script) {
        vemo::test::WriteFile(work.path() / "script.txt", script);
        fs::remove(work.path() / "trace.txt");
        vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + work.path().string() +
                                                     "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt "
                                                     "VEMO_UI_TRACE=trace.txt '" + (bin / "VemoLumio").string() +
                                                     "' 2>stderr"});
        return vemo::test::ReadFile(work.path() / "trace.txt");
    };
    // The start-up dialog passes at once; the login window follows; 单机使用, then the main
    // window, which the script closes.
    const std::string first = start("wait 5000\nclick 300 432\nwait 5000\nclose\n");
    const size_t dialog = first.find("Vemo Lumio3.3数据初始化"), login = first.find("\tCUIWindow\tVemo Lumio\t"),
                 frame = first.find("\tCSimpleFrame\t");
    ASSERT_NE(dialog, std::string::npos) << first;
    ASSERT_NE(login, std::string::npos) << first;
    ASSERT_NE(frame, std::string::npos) << first << vemo::test::ReadFile(work.path() / "stderr");
    EXPECT_LT(dialog, login);
    EXPECT_LT(login, frame);
    EXPECT_EQ(Recall(), "locallumio\npassword: no\n");
    // The next start goes straight to the main window.
    const std::string second = start("wait 5000\nclose\n");
    EXPECT_EQ(second.find("\tCUIWindow\tVemo Lumio\t"), std::string::npos) << second;
    EXPECT_NE(second.find("\tCSimpleFrame\t"), std::string::npos) << second;
}

TEST_F(LoginWindowShownTest, TheWindowIsShownOnTheDisplayAsDrawn) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path dir = work.path() / "shown";
    fs::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-login", {"window"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(dir / "trace.txt").find("shown"), std::string::npos);
    EXPECT_NE(vemo::test::displayed::FindPicture(dir / "root.png", dir / "done.png", 600).first, -1)
        << vemo::test::ReadFile(dir / "stderr");
}

}  // namespace
