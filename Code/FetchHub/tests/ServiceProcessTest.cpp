// The download service as a process: start with a task, the single instance, the port's
// texts, and the exit rules, each across processes under the test's root.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "Code/FetchHub/tests/ServiceFixture.h"
#include "Common/Notify/DownloadTask.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/support/MessageBoxLog.h"

namespace fetchhub_test {

namespace {

const char kTask[] = "<UserName sUserName=\"u\"><VunGuid sVunGuid=\"G\"><LiterGuid>A</LiterGuid></VunGuid></UserName>";

fs::path RecordPath() { return vemo::test::Root() / "Documents/Ostar/Vemo Lumio/FetchHub.exe.ini"; }

std::wstring RecordValue(const wchar_t* key) {
    wchar_t buffer[512] = {};
    GetPrivateProfileStringW(L"FetchHub.exe", key, L"", buffer, 512,
                             vemo::text::Utf8ToWide(RecordPath().string()).c_str());
    return buffer;
}

int RegisteredServices(ISwitchboard& sb) {
    RecordList<SClientInfo> clients;
    if (sb.GetRegistClients(clients, 4) != 0) return -1;
    return static_cast<int>(clients.size());
}

std::string Guids(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += vemo::text::WideToUtf8(vemo::text::FormatW(L"{%08d-0000-4000-8000-000000000000}", i)) + ",";
    if (!text.empty()) text.pop_back();
    return text;
}

// A program folder of the test's own: the service and, played by the Bulletin stand-in, the
// companions it may end.
fs::path OwnProgramFolder() {
    const fs::path dir = ServiceFolder();
    fs::create_directories(vemo::test::Root() / "sleepers");
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"vemo_standin_Bulletin", "Bulletin"},
                                   {"vemo_standin_Bulletin", "CloudGate"}, {"vemo_standin_Bulletin", "RecordVault"}})
        if (!fs::exists(dir / to)) fs::create_hard_link(vemo::test::ProgramPath(from), dir / to);
    return dir;
}

// A sleeper started from `program`, once it is ready.
std::unique_ptr<ChildProcess> StartSleeper(const fs::path& program) {
    auto p = std::make_unique<ChildProcess>();
    EXPECT_TRUE(p->Start(program.string(), {}, (vemo::test::Root() / "sleeper-output.txt").string()));
    const fs::path ready = vemo::test::Root() / "sleepers" / ("Bulletin." + std::to_string(p->Pid()) + ".ready");
    EXPECT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(ready); })) << program;
    return p;
}

HWND WaitFrame() {
    HWND frame = nullptr;
    recordvault_test::WaitUntil(kDeadline, [&] { return (frame = FindWindowW(L"CSimpleFrame", L"下载管理")) != nullptr; });
    return frame;
}

}  // namespace

TEST_F(ServiceTest, ClosingFollowsTheCloseSettingAndAnExitNotOrderedEndsThisFoldersCompanions) {
    const fs::path dir = OwnProgramFolder();
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"u1").c_str());
    RegWriteAppString(L"SyncroSet\\u1\\DownloadSetting", L"DownCloseSet", L"0");
    RegWriteAppString(L"MainSetting", L"ExitProgramSet", L"2");
    const std::string uiTrace = (vemo::test::Root() / "ui-trace.txt").string();
    setenv("VEMO_UI_TRACE", uiTrace.c_str(), 1);

    auto bulletin = StartSleeper(dir / "Bulletin");
    auto cloudGate = StartSleeper(dir / "CloudGate");
    auto recordVault = StartSleeper(dir / "RecordVault");
    const fs::path other = vemo::test::Root() / "elsewhere";  // same name, another folder
    fs::create_directories(other);
    if (!fs::exists(other / "Bulletin")) fs::create_hard_link(vemo::test::BinDir() / "vemo_standin_Bulletin", other / "Bulletin");
    auto elsewhere = StartSleeper(other / "Bulletin");
    ChildProcess& service = Start({}, (dir / "FetchHub").string());
    HWND frame = WaitFrame();
    ASSERT_NE(frame, nullptr);

    // Closing with "DownCloseSet" 0 only hides the frame; the tray icon stays.
    ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return vemo::test::ReadFile(uiTrace).find("hidden\t") != std::string::npos;
    }));
    EXPECT_TRUE(service.Running());
    EXPECT_EQ(Count("exit\t"), 0);
    EXPECT_EQ(vemo::test::ReadFile(uiTrace).find("tray\tdelete"), std::string::npos);

    // With 1 it exits; the exit was not ordered, so with "ExitProgramSet" 2 and no main program
    // the companions of this folder end, in order, and the one of another folder stays.
    RegWriteAppString(L"SyncroSet\\u1\\DownloadSetting", L"DownCloseSet", L"1");
    ASSERT_TRUE(PostMessageW(frame, WM_CLOSE, 0, 0));
    EXPECT_EQ(service.Wait(kDeadline), 0);
    EXPECT_TRUE(HasLine("exit\tclosed"));
    std::vector<std::string> ends;
    for (const auto& l : TraceLines())
        if (l.rfind("end\t", 0) == 0) ends.push_back(l);
    EXPECT_EQ(ends, (std::vector<std::string>{"end\tBulletin.exe\t" + std::to_string(bulletin->Pid()),
                                              "end\tCloudGate.exe\t" + std::to_string(cloudGate->Pid()),
                                              "end\tRecordVault.exe\t" + std::to_string(recordVault->Pid())}));
    for (auto* p : {bulletin.get(), cloudGate.get(), recordVault.get()}) EXPECT_NE(p->Wait(kDeadline), -1);
    EXPECT_TRUE(elsewhere->Running());

    // With the main program's mutex held nothing is ended.
    HANDLE mainProgram = CreateMutexW(nullptr, FALSE, L"Global\\MutexToProtect Vemo Lumio");
    bulletin = StartSleeper(dir / "Bulletin");
    ChildProcess& again = Start({}, (dir / "FetchHub").string());
    ASSERT_TRUE(WaitCount("start\t", 2));
    frame = nullptr;
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return (frame = FindWindowW(L"CSimpleFrame", L"下载管理")) != nullptr && PostMessageW(frame, WM_COMMAND, 32914, 0);
    }));
    EXPECT_EQ(again.Wait(kDeadline), 0);
    EXPECT_TRUE(HasLine("exit\ttray"));
    EXPECT_EQ(Count("end\t"), 3);
    EXPECT_TRUE(bulletin->Running());
    CloseHandle(mainProgram);
    for (auto* p : {bulletin.get(), elsewhere.get()}) p->Kill();
    unsetenv("VEMO_UI_TRACE");
}

TEST_F(ServiceTest, AStartWithATaskShowsTheFrameRegistersAndHandsTheTaskOverOnce) {
    ChildProcess& first = Start({kTask});
    ASSERT_TRUE(WaitLine("task\tu\tG\tA"));
    EXPECT_EQ(Count("start\t"), 1);
    // The frame other programs look for, found from this process.
    EXPECT_NE(FindWindowW(L"CSimpleFrame", L"下载管理"), nullptr);
    EXPECT_EQ(RecordValue(L"ProcessName"), L"FetchHub.exe");
    EXPECT_EQ(RecordValue(L"ProcessId"), std::to_wstring(first.Pid()));
    EXPECT_FALSE(RecordValue(L"UserName").empty());
    EXPECT_EQ(RecordValue(L"Time").size(), 19u);
    EXPECT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return RegisteredServices(sb()) >= 1; }));

    // A second start under the same root hands nothing over and ends with 0, silently.
    ChildProcess& second = Start({"<UserName sUserName=\"x\"><VunGuid sVunGuid=\"H\"/></UserName>"});
    EXPECT_EQ(second.Wait(kDeadline), 0);
    EXPECT_TRUE(HasLine("already-running\t" + std::to_string(first.Pid())));
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // The running instance is recorded for another account: the box, then 0.
    WritePrivateProfileStringW(L"FetchHub.exe", L"UserName", L"someone-else",
                               vemo::text::Utf8ToWide(RecordPath().string()).c_str());
    ChildProcess& third = Start({kTask});
    EXPECT_EQ(third.Wait(kDeadline), 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"提示|Vemo下载进程已经在别的账号系统中启动，请先到之前的账号系统中退出所有Vemo进程。"});
    // The same account in other letters counts as this one.
    WritePrivateProfileStringW(L"FetchHub.exe", L"UserName", vemo::text::Utf8ToWide(getenv("USER") ? getenv("USER") : "root").c_str(),
                               vemo::text::Utf8ToWide(RecordPath().string()).c_str());

    EXPECT_EQ(Count("task\t"), 1);
    ASSERT_TRUE(SendPieces("ExitDownload"));
    EXPECT_EQ(first.Wait(kDeadline), 0);
    EXPECT_TRUE(HasLine("exit\tordered"));
}

TEST_F(ServiceTest, EachTextOnThePortIsActedOnWholeAndOnce) {
    RegWriteAppString(L"MainSetting", L"ExitProgramSet", L"2");
    ChildProcess& service = Start({});
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [] { return FindWindowW(L"CSimpleFrame", L"下载管理") != nullptr; }));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return RegisteredServices(sb()) >= 1; }));

    std::set<std::wstring> guids30;
    for (int i = 0; i < 30; ++i) guids30.insert(vemo::text::FormatW(L"{%08d-0000-4000-8000-000000000000}", i));
    const std::wstring longUser(200, L'n');
    const std::string big = vemo::text::WideToUtf8(DownloadLiterature::ConstructCmdTxt(L"G30", longUser, guids30));
    ASSERT_GT(big.size(), 2048u);

    struct Case {
        std::string text;
        size_t pieces;
        int pauseMs;
        std::string expect;  // the trace line the text gives
    } cases[] = {
        {"FetchHub Regist", 1, 0, "received\tregist\t15"},
        {kTask, 1, 0, "task\tu\tG\tA"},
        {big, 5, 100, "task\t" + std::string(200, 'n') + "\tG30\t" + Guids(30)},
        {"not xml at all", 1, 0, "received\tbad\t14"},
        {"exitdownload", 1, 0, "received\tbad\t12"},
    };
    int bad = 0, tasks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect.substr(0, 60));
        // The frame can be found a moment before its port listens: a refused connection is
        // tried again (it sent nothing).
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return SendPieces(c.text, c.pieces, c.pauseMs); }));
        bad += c.expect.rfind("received\tbad", 0) == 0;
        tasks += c.expect.rfind("task", 0) == 0;
        EXPECT_TRUE(WaitLine(c.expect));
    }
    EXPECT_EQ(Count("received\tbad"), bad);
    EXPECT_EQ(Count("task\t"), tasks);
    // "FetchHub Regist" registered the service again (on a connection of its own).
    EXPECT_TRUE(WaitLine("received\tregist\t15"));

    // Two texts on two connections at once are two tasks.
    std::thread a([] { SendPieces("<UserName sUserName=\"a\"><VunGuid sVunGuid=\"A1\"/></UserName>", 3, 50); });
    std::thread b([] { SendPieces("<UserName sUserName=\"b\"><VunGuid sVunGuid=\"B1\"/></UserName>", 3, 50); });
    a.join();
    b.join();
    EXPECT_TRUE(WaitLine("task\ta\tA1\t"));
    EXPECT_TRUE(WaitLine("task\tb\tB1\t"));

    // "ExitDownload" ends it as ordered: no companion is ended, whatever ExitProgramSet says.
    ASSERT_TRUE(SendPieces("ExitDownload", 2, 50));
    EXPECT_EQ(service.Wait(kDeadline), 0);
    EXPECT_TRUE(HasLine("exit\tordered"));
    EXPECT_EQ(Count("end\t"), 0);
}

TEST_F(ServiceTest, BadInputOnThePortIsRefusedWhileGoodTextsAreStillHandledOnce) {
    ChildProcess& service = Start({"<Other><VunGuid sVunGuid=\"G\"/></Other>"});  // no task
    ASSERT_NE(WaitFrame(), nullptr);

    // A connection that sends nothing and stays open, one that resets in mid-text, a text over
    // the limit, bytes that are no text: each refused, none holding up the others.
    ASSERT_TRUE(WinsockReady());
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(vemo::platform::LoopbackPort(9530)));
    a.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    SOCKET silent = INVALID_SOCKET;
    int error = 0;
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        if (silent != INVALID_SOCKET) closesocket(silent);
        silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (connect(silent, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0) return true;
        error = WSAGetLastError();
        return false;
    })) << error << "\n" << vemo::test::ReadFile(m_trace);
    {
        SOCKET reset = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_EQ(connect(reset, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), 0);
        const std::string half = std::string(kTask).substr(0, 40);
        send(reset, half.data(), static_cast<int>(half.size()), 0);
        LINGER abort{1, 0};
        setsockopt(reset, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
        closesocket(reset);
    }
    ASSERT_TRUE(SendPieces(std::string(10 << 20, 'x'), 10));
    ASSERT_TRUE(SendPieces("\xff\xfe\x80<UserName sUserName=\"\x81\"/>\xc3"));

    // 200 connections at once, each a task of its own.
    std::vector<std::thread> senders;
    for (int t = 0; t < 20; ++t)
        senders.emplace_back([t] {
            for (int i = 0; i < 10; ++i)
                SendPieces("<UserName sUserName=\"m\"><VunGuid sVunGuid=\"V" + std::to_string(t * 10 + i) +
                           "\"/></UserName>");
        });
    for (auto& t : senders) t.join();
    EXPECT_TRUE(WaitCount("task\tm\t", 200));
    std::set<std::string> units;
    for (const auto& l : TraceLines())
        if (l.rfind("task\tm\t", 0) == 0) units.insert(l);
    EXPECT_EQ(units.size(), 200u);

    // The oversized text is traced with the bytes read before it was dropped; the silent
    // connection is dropped at its time limit.
    EXPECT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        for (const auto& l : TraceLines())
            if (l.rfind("received\tbad\t", 0) == 0 && std::stoul(l.substr(13)) > (1u << 20)) return true;
        return false;
    }));
    EXPECT_TRUE(WaitLine("received\tbad\t0"));
    closesocket(silent);
    // Oversized, not text, silent; the reset one too when it was accepted before it went (a
    // connection whose peer is gone before its account can be read is closed unread).
    EXPECT_GE(Count("received\tbad\t"), 3);
    EXPECT_EQ(Count("task\t"), 200);
    EXPECT_TRUE(service.Running());
    ASSERT_TRUE(SendPieces("ExitDownload"));
    EXPECT_EQ(service.Wait(kDeadline), 0);
}

}  // namespace fetchhub_test
