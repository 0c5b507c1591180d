// The add-in's end with the exit setting: which of its folder's companions it asks to end,
// and when.

#include <gtest/gtest.h>

#include "Common/Settings/SettingsStore.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"
#include "Code/WordLinkX64/tests/HostSupport.h"

namespace {

using namespace wordlink_test;

// At its end, with the exit setting 2, the add-in asks this account's companions of its own
// folder to end, in order: only while neither the main program nor the download service of
// this machine (its root) runs, from any folder. With another setting nothing ends, and a
// companion of another folder (the running data server of the build's folder) never does; the
// main program of another machine (another root, as other tests run it beside this one) does
// not hold the companions back.
TEST_F(WordLinkHost, AtTheEndTheExitSettingEndsTheCompanionsOfItsFolder) {
    const fs::path elsewhere = vemo::test::Root() / "elsewhere";
    fs::create_directories(elsewhere);
    const vemo::test::TempDir otherMachine("vemo-other-machine");
    for (const char* name : {"Bulletin", "CloudGate", "RecordVault"})
        fs::create_hard_link(vemo::test::BinDir() / "vemo_standin_Bulletin", AddInFolder() / name);
    for (const char* name : {"Vemo Lumio", "FetchHub"})
        fs::create_hard_link(vemo::test::BinDir() / "vemo_standin_Bulletin", elsewhere / name);
    // The stand-in under a root (its VEMO_ROOT), once it has written that it is ready there.
    auto start = [](const fs::path& program, const fs::path& root) {
        auto p = std::make_unique<recordvault_test::ChildProcess>();
        EXPECT_TRUE(p->Start("/bin/sh", {"-c", "VEMO_ROOT=\"$0\" exec \"$1\"", root.string(), program.string()},
                             (vemo::test::Root() / "sleeper-output.txt").string()));
        const fs::path ready = root / "sleepers" / ("Bulletin." + std::to_string(p->Pid()) + ".ready");
        EXPECT_TRUE(recordvault_test::WaitUntil(recordvault_test::kDeadline, [&] { return fs::exists(ready); })) << program;
        return p;
    };
    struct Case {
        const char* setting;
        const char* running;  // the program of the other folder that runs meanwhile, or null
        bool ofThisMachine;   // ... under this root, else under another
        bool ends;
    } const cases[] = {{"2", nullptr, true, true},         {"2", "Vemo Lumio", true, false},
                       {"2", "FetchHub", true, false},     {"2", "Vemo Lumio", false, true},
                       {"2", "FetchHub", false, true},     {"1", nullptr, true, false},
                       {"0", nullptr, true, false}};
    const fs::path doc = NewDocument("ending.docx");
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + (c.running ? c.running : "-") + (c.ofThisMachine ? "" : " elsewhere"));
        RegWriteAppString(L"MainSetting", L"ExitProgramSet", vemo::text::Utf8ToWide(c.setting));
        std::unique_ptr<recordvault_test::ChildProcess> other;
        if (c.running) other = start(elsewhere / c.running, c.ofThisMachine ? vemo::test::Root() : otherMachine.path());
        std::vector<std::unique_ptr<recordvault_test::ChildProcess>> companions;
        for (const char* name : {"Bulletin", "CloudGate", "RecordVault"})
            companions.push_back(start(AddInFolder() / name, vemo::test::Root()));
        if (c.ends) expected += "Bulletin.exe CloudGate.exe RecordVault.exe ";
        HostRun r = Host({doc.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (auto& p : companions) {
            if (c.ends) {
                EXPECT_NE(p->Wait(recordvault_test::kDeadline), -1);
            } else {
                EXPECT_TRUE(p->Running());
                p->Kill();
            }
        }
        if (other) other->Kill();
        EXPECT_TRUE(m_vault.server().Running());
    }
    // The order of the requests, in the add-in's log.
    std::string ends;
    for (const std::string& line : Lines(AddInLog()))
        if (line.find("): ending ") != std::string::npos) ends += line.substr(line.find("): ending ") + 10, line.rfind(' ') - line.find("): ending ") - 10) + " ";
    EXPECT_EQ(ends, expected);
}

}  // namespace
