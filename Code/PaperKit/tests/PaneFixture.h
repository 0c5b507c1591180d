#pragma once
// What the panes' tests over the real data server share: the server under the test's root
// with this process's middle layer attached, the records the seeding program made, the test
// host run with a UI script, and the dump lines split into fields.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace paperkit_test {

inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    if (!line.empty() && line.back() == '\t') f.emplace_back();
    return f;
}

// The dump lines whose first field is `kind`, split into fields.
inline std::vector<std::vector<std::string>> Items(const std::string& out, const std::string& kind) {
    std::vector<std::vector<std::string>> items;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        auto f = Fields(line);
        if (!f.empty() && f[0] == kind) items.push_back(f);
    }
    return items;
}

// Serves this thread's messages until `done` holds or `ms` have passed; whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = false;
    while (!(ok = done()) && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if ((ok = done())) break;
        WaitMessage();
    }
    KillTimer(nullptr, timer);
    return ok;
}

// host-paperkit-pane with those arguments; with a script, that VEMO_UI_SCRIPT on a fake clock.
// (A real clock for the wait window, whose picture comes from a thread of its own.)
inline std::string RunHost(const std::vector<std::string>& args, int* status, const std::string& script = "",
                           bool fakeClock = true) {
    const auto file = vemo::test::Root() / "pane-script.txt";
    if (!script.empty()) {
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        if (fakeClock) setenv("VEMO_FAKE_CLOCK", "1", 1);
    }
    const std::string out = vemo::test::ProgramOutput("host-paperkit-pane", args, status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_FAKE_CLOCK");
    return out;
}

class PaneVault : public ::testing::Test {
protected:
    static constexpr const char* kUser = "paneuser";

    // The server, and `units` units of `folders` folders of `records` records each.
    void Seed(int units, int folders, int records) {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(
            "host-vemolumio-seed",
            {"--user", kUser, "--units", std::to_string(units), "--folders", std::to_string(folders), "--records",
             std::to_string(records)},
            &status);
        ASSERT_EQ(status, 0);
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
    }
    std::string Unit(int u = 0) const { return seed["units"][u]["guid"].asString(); }
    std::string Folder(int u, int f) const { return seed["units"][u]["folders"][f]["guid"].asString(); }
    std::string Record(int u, int f, int r) const {
        return seed["units"][u]["folders"][f]["records"][r]["guid"].asString();
    }
    std::string Seeder(const std::vector<std::string>& args, int* status) {
        std::vector<std::string> all{"--user", kUser};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-seed", all, status);
    }
    ISwitchboard& sb() { return vault.sb(); }
    // Gives the record the knowledge id (the field alone is written).
    void SetKnowledgeId(const std::string& unit, const std::string& key, const std::wstring& kid) {
        std::shared_ptr<SLiteratureInfo> record;
        ASSERT_EQ(sb().GetLiteratureInfo(record, W(unit), W(kUser), W(key), -1, -1), 0);
        record->nMask = 0;
        record->nMask2 = 1 << 21;
        record->sKnowledgeID = kid;
        ASSERT_EQ(sb().UpdateLiteratureInfo(record, W(unit), W(kUser), L""), 0);
    }

    recordvault_test::VaultWithSwitchboard vault;
    Json::Value seed;
};

}  // namespace paperkit_test
