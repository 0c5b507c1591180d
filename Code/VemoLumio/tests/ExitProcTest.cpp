// The exit procedure: what each exit setting ends, and the restart through the restarter
// (the report worker, which logs the command it was started with).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Entry/ExitProc.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Xml/Markup.h"
#include "Code/VemoLumio/tests/PercentDecode.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The companion calls in order: "download", program names, "restart <command>".
std::vector<std::wstring> Calls(const wchar_t* exitSetting, bool restartMark) {
    std::vector<std::wstring> calls;
    CompanionControl control;
    control.endDownloadService = [&] { calls.push_back(L"download"); };
    control.endProgram = [&](const std::wstring& name) { calls.push_back(name); };
    control.startRestarter = [&](const std::wstring& command) { calls.push_back(L"restart " + command); };
    RegWriteAppString(L"MainSetting", L"ExitProgramSet", exitSetting);
    CGlobalRes::Instance().SetExitAllProcess(restartMark ? 1 : 0);
    ExitProc(control);
    CGlobalRes::Instance().SetExitAllProcess(0);
    return calls;
}

TEST(ExitProc, TheExitSettingDecidesWhichCompanionsEnd) {
    const std::vector<std::wstring> all = {L"download", L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"};
    EXPECT_EQ(Calls(L"0", false), std::vector<std::wstring>{});
    EXPECT_EQ(Calls(nullptr, false), std::vector<std::wstring>{});  // missing: "0"
    EXPECT_EQ(Calls(L"abc", false), std::vector<std::wstring>{});
    EXPECT_EQ(Calls(L"3", false), std::vector<std::wstring>{});
    EXPECT_EQ(Calls(L"1", false), std::vector<std::wstring>{L"download"});
    EXPECT_EQ(Calls(L"2", false), all);
    // With the restart mark the setting is not read: everything ends, then the restart.
    std::vector<std::wstring> restart = all;
    restart.push_back(L"restart " + RestartCommand());
    EXPECT_EQ(Calls(L"0", true), restart);
    EXPECT_EQ(Calls(L"1", true), restart);
}

TEST(ExitProc, TheRestarterGetsTheEncodedRestartCommand) {
    // The command names this process, which the restarter waits for.
    const std::wstring command = RestartCommand();
    EXPECT_EQ(command.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::wstring::npos);
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(vemo::text::Utf8ToWide(PercentDecode(vemo::text::WideToUtf8(command))).c_str()));
    ASSERT_TRUE(xml.FindElem(L"DocBridge"));
    EXPECT_EQ(xml.GetAttrib(L"type"), L"RestartLumio");
    EXPECT_EQ(xml.GetAttrib(L"pid"), std::to_wstring(GetCurrentProcessId()));
    // The real restarter logs what it was started with (its step lines on).
    vemo::test::WriteFile(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\nNeedWriteDetailLog=1\n");
    ASSERT_TRUE(ProcessCompanionControl().startRestarter);
    ProcessCompanionControl().startRestarter(command);
    const std::string expected = "<DocBridge type=\"RestartLumio\" pid=\"" + std::to_string(GetCurrentProcessId()) + "\"/>";
    std::string log;
    const bool logged = recordvault_test::WaitUntil(8s, [&] {
        log.clear();
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(vemo::test::Root(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename().string().rfind("ProposalSmith", 0) == 0) log += vemo::test::ReadFile(it->path());
        return log.find(expected) != std::string::npos && log.find("重启Lumio") != std::string::npos;
    });
    // The restarter waits for this process: it is ended before it could end this one.
    vemo::test::EndProcessesOfRoot(vemo::test::Root());
    EXPECT_TRUE(logged) << log;
}

}  // namespace
