// The exit procedure: what each exit setting ends, and the restart through the restarter
// (the ProposalSmith sleeper of tests/sleepers records its command line).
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
    ProcessCompanionControl().startRestarter(RestartCommand());
    fs::path dir = vemo::test::Root() / "sleepers";
    fs::path record;
    ASSERT_TRUE(recordvault_test::WaitUntil(10s, [&] {
        if (!fs::exists(dir)) return false;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.rfind("ProposalSmith.", 0) == 0 && n.size() > 6 && n.compare(n.size() - 6, 6, ".ready") == 0) {
                record = dir / n.substr(0, n.size() - 6);
                return true;
            }
        }
        return false;
    }));
    CGlobalRes::Instance().TerminateProcessByName(L"ProposalSmith.exe");
    std::string text = vemo::test::ReadFile(record);
    ASSERT_EQ(text.rfind("line ", 0), 0u) << text;
    std::string line = text.substr(5, text.find('\n') - 5);
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(vemo::text::Utf8ToWide(PercentDecode(line)).c_str())) << line;
    ASSERT_TRUE(xml.FindElem(L"DocBridge"));
    EXPECT_EQ(xml.GetAttrib(L"type"), L"RestartLumio");
    EXPECT_EQ(line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::string::npos);
}

}  // namespace
