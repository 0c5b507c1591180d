// The program's entry as a process: refusals beside another account's program or companions,
// and the hand-over of a file to the running instance (played here by the test: its mutex,
// its window with the property "Vemo Lumio" and its notify port 9526).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "Code/VemoLumio/Entry/ProgramEntry.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/ProgramToItsEnd.h"
#include "Code/VemoLumio/tests/OwnProgramFolder.h"
#include "Code/VemoLumio/tests/StartSleeper.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::wstring CurrentUser() {
    wchar_t user[261] = {};
    DWORD n = 261;
    GetUserNameW(user, &n);
    return user;
}

// From a program folder of the test's own holding only the program: the companions it would
// start on its way (Bulletin, the download service) are not there to outlive the test.
int RunLumio(const std::vector<std::string>& args) {
    setenv("VEMO_HEADLESS", "1", 1);
    std::vector<std::wstring> wide;
    for (const std::string& a : args) wide.push_back(vemo::text::Utf8ToWide(a));
    const fs::path program = ::OwnProgramFolder({{"VemoLumio", "VemoLumio"}}) / "VemoLumio";
    return RunProgramToItsEnd(vemo::text::Utf8ToWide(program.string()), wide);
}

std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }

struct HeldMutex {
    explicit HeldMutex(const std::wstring& name) : h(CreateMutexW(nullptr, FALSE, name.c_str())) {}
    ~HeldMutex() { CloseHandle(h); }
    HANDLE h;
};

// A program that gets past the start sends its usage records to the web-access program, whose
// client starts CloudGate when it is not running: held, these two mutexes make it look as if
// CloudGate ran but did not listen, so nothing is started. The data server's readiness lets
// the start-up dialog pass without starting one.
struct NoWebAccess {
    HeldMutex instance{L"Global\\CloudGate.exe"};
    HeldMutex ready{L"Global\\WebServerStart"};
    HeldMutex data{L"Global\\DataSrvDBStart"};
};

TEST(ProgramEntry, CompanionsOfAnotherAccountStopTheStartCaseAside) {
    HeldMutex vault(L"Global\\RecordVault.exe");
    WriteProcessRecord(L"RecordVault.exe", 4242, L"someone-else");
    EXPECT_EQ(RunLumio({"-c"}), 0);
    EXPECT_NE(MessageBoxes().find("Vemo后台数据服务进程已经在别的账号系统中启动"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), L"");  // it never got as far as its record

    // The same account in other letters passes; so does a companion that does not run.
    std::wstring upper = CurrentUser();
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    WriteProcessRecord(L"RecordVault.exe", 4242, upper);
    WriteProcessRecord(L"CloudGate.exe", 4243, CurrentUser());
    WriteProcessRecord(L"FetchHub.exe", 4244, L"someone-else");
    NoWebAccess web;
    EXPECT_EQ(RunLumio({}), 0);
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), CurrentUser());
    EXPECT_EQ(MessageBoxes().find("Vemo下载进程"), std::string::npos);
}

TEST(ProgramEntry, AnotherAccountsRunningInstanceStopsTheStartItsOldRecordDoesNot) {
    WriteProcessRecord(L"VemoLumio.exe", 4242, L"someone-else");
    {
        NoWebAccess web;
        EXPECT_EQ(RunLumio({}), 0);  // that account's instance is not running
    }
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), CurrentUser());

    WriteProcessRecord(L"VemoLumio.exe", 4242, L"someone-else");
    {
        HeldMutex other(SingleInstanceMutexName(L"someone-else"));
        EXPECT_EQ(RunLumio({}), 0);
    }
    EXPECT_NE(MessageBoxes().find("Vemo Lumio已经在别的账号系统中启动"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), L"someone-else");
}

// Accepts connections on 9526 and keeps the texts.
class NotifyPort {
public:
    NotifyPort() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9526)));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        m_ok = bind(m_socket, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(m_socket, 4) == 0;
        m_thread = std::thread([this] {
            for (;;) {
                SOCKET c = accept(m_socket, nullptr, nullptr);
                if (c == INVALID_SOCKET) return;
                std::string text;
                char buf[512];
                for (int n; (n = recv(c, buf, sizeof(buf), 0)) > 0;) text.append(buf, static_cast<size_t>(n));
                closesocket(c);
                std::lock_guard<std::mutex> lock(m_lock);
                m_texts.push_back(text);
            }
        });
    }
    ~NotifyPort() {
        shutdown(m_socket, SD_BOTH);
        closesocket(m_socket);
        m_thread.join();
    }
    bool ok() const { return m_ok; }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }

private:
    SOCKET m_socket;
    bool m_ok = false;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_texts;
};

TEST(ProgramEntry, ASecondStartHandsItsFileToTheRunningInstanceAndEnds) {
    HeldMutex single(SingleInstanceMutexName(CurrentUser()));
    HWND frame = CreateWindowExW(0, L"#32770", L"Vemo Lumio", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(frame);
    SetPropW(frame, L"Vemo Lumio", reinterpret_cast<HANDLE>(1));
    NotifyPort port;
    ASSERT_TRUE(port.ok());

    fs::path file = vemo::test::Root() / "我的 文献" / "a b's.pdf";
    fs::create_directories(file.parent_path());
    vemo::test::WriteFile(file, "%PDF-1.4");
    EXPECT_EQ(RunLumio({"-o", file.string()}), 0);
    // Sent before the second process ended: one text, the whole path.
    EXPECT_EQ(port.Texts(), std::vector<std::string>{file.string()});

    // A missing file and no file: nothing is sent, the process still ends with 0.
    EXPECT_EQ(RunLumio({"-o", (vemo::test::Root() / "missing.pdf").string()}), 0);
    EXPECT_EQ(RunLumio({}), 0);
    EXPECT_EQ(port.Texts().size(), 1u);
    // It never wrote its own record: it was not the first instance.
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), L"");
    DestroyWindow(frame);
}

}  // namespace

namespace {

// A program folder of the test's own (hard links to build/bin), so that ending companions by
// program path reaches only the companions started from it. RecordVault and CloudGate are
// played by the Bulletin stand-in under their names.
fs::path OwnProgramFolder() {
    return ::OwnProgramFolder({{"VemoLumio", "VemoLumio"}, {"vemo_standin_FetchHub", "FetchHub"}, {"vemo_standin_Bulletin", "Bulletin"},
                               {"vemo_standin_Bulletin", "CloudGate"}, {"vemo_standin_Bulletin", "RecordVault"},
                               {"ProposalSmith", "ProposalSmith"}});
}

// On a first start the data server's option file is this program's, written before any server
// starts (the server unpacks its own copy only where it finds none); a file found is kept.
TEST(ProgramEntry, AFirstStartWritesTheDataServersOptionFileAndKeepsOneItFinds) {
    fs::path dir = OwnProgramFolder();
    setenv("VEMO_HEADLESS", "1", 1);
    NoWebAccess web;
    const fs::path options = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "vunsupport" / "my.ini";
    ASSERT_FALSE(fs::exists(options));
    EXPECT_EQ(RunProgramToItsEnd(vemo::text::Utf8ToWide((dir / "VemoLumio").string()), {}), 0);
    EXPECT_EQ(vemo::test::ReadFile(options), MyIniText(ReadSyncPath()));
    EXPECT_EQ(vemo::test::ReadFile(options).rfind("[RecordVault]\r\nport=3306\r\n", 0), 0u);
    vemo::test::WriteFile(options, "[RecordVault]\r\nport=3306\r\n");
    EXPECT_EQ(RunProgramToItsEnd(vemo::text::Utf8ToWide((dir / "VemoLumio").string()), {}), 0);
    EXPECT_EQ(vemo::test::ReadFile(options), "[RecordVault]\r\nport=3306\r\n");
}

TEST(ProgramEntry, TheExitSettingDecidesWhichRunningCompanionsOutliveTheProgram) {
    fs::path dir = OwnProgramFolder();
    setenv("VEMO_HEADLESS", "1", 1);
    NoWebAccess web;
    const char* names[] = {"FetchHub", "Bulletin", "CloudGate", "RecordVault"};
    struct Case {
        const wchar_t* setting;
        std::vector<bool> survive;
    } cases[] = {
        {L"0", {true, true, true, true}},
        {L"1", {false, true, true, true}},
        {L"2", {false, false, false, false}},
        {L"x", {true, true, true, true}},
    };
    for (const auto& c : cases) {
        std::vector<HANDLE> running;
        for (const char* name : names) {
            HANDLE h = StartSleeper(dir / name, std::string(name) == "FetchHub" ? "FetchHub" : "Bulletin").hProcess;
            ASSERT_TRUE(h) << name;
            running.push_back(h);
        }
        RegWriteAppString(L"MainSetting", L"ExitProgramSet", c.setting);
        EXPECT_EQ(RunProgramToItsEnd(vemo::text::Utf8ToWide((dir / "VemoLumio").string()), {}), 0);
        for (size_t i = 0; i < running.size(); ++i) {
            bool alive = WaitForSingleObject(running[i], c.survive[i] ? 0 : 10000) == WAIT_TIMEOUT;
            EXPECT_EQ(alive, c.survive[i]) << names[i] << " with ExitProgramSet " << vemo::text::WideToUtf8(c.setting);
        }
        for (HANDLE h : running) {
            TerminateProcess(h, 0);
            WaitForSingleObject(h, 10000);
            CloseHandle(h);
        }
    }
    // The program's own record was written and its mutex is gone with it: the next start is a
    // first instance again.
    EXPECT_EQ(ReadProcessRecordUser(L"VemoLumio.exe"), CurrentUser());
}

}  // namespace
