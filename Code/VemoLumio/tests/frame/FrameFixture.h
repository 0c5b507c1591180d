#pragma once
// What the frame's scenario tests share: the data server under the test's root with the data
// middle layer attached, and the frame's test host.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace frame_test {

namespace rv = recordvault_test;

inline const std::wstring kUser = L"locallumio";
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The --dump-layout lines "KIND NAME VALUE" as NAME -> VALUE per kind ("region", "pane", "tab").
inline std::map<std::string, std::string> Dumped(const std::string& text, const std::string& kind) {
    std::map<std::string, std::string> out;
    for (const std::string& l : Lines(text)) {
        std::istringstream in(l);
        std::string k, name, value;
        in >> k >> name;
        std::getline(in, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (k == kind) out[name] = value;
    }
    return out;
}

// A plain top-level popup at (0, 0), shown, for windows a test makes in its own process; gone
// with the object.
struct SOwnerWindow {
    SOwnerWindow(const wchar_t* className, int width, int height) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
        wnd = CreateWindowExW(0, className, L"owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                              nullptr, nullptr, nullptr, nullptr);
    }
    ~SOwnerWindow() {
        if (wnd) DestroyWindow(wnd);
    }
    SOwnerWindow(const SOwnerWindow&) = delete;
    SOwnerWindow& operator=(const SOwnerWindow&) = delete;
    HWND wnd = nullptr;
};

// The entries of a folder that `pick` takes.
inline std::vector<std::filesystem::path> Entries(const std::filesystem::path& dir,
                                                  const std::function<bool(const std::filesystem::path&)>& pick) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (pick(e.path())) found.push_back(e.path());
    return found;
}

// Copies the entries of `from` that `pick` takes into `to`, its `stale` entries removed first,
// again until a pass copies everything that is there: the data server's helpers may still be
// removing their temporary files as they end, also from folders a copy has just made.
inline bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::function<bool(const std::filesystem::path&)>& pick,
                      const std::function<std::vector<std::filesystem::path>()>& stale) {
    namespace fs = std::filesystem;
    for (int pass = 0; pass < 50; ++pass) {
        if (pass > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::error_code ec;
        for (const fs::path& p : stale()) fs::remove_all(p, ec);
        bool whole = true;
        for (const auto& e : fs::directory_iterator(from)) {
            if (!pick(e.path())) continue;
            fs::copy(e.path(), to / e.path().filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     ec);
            whole = whole && !ec;
        }
        if (whole) return true;
    }
    return false;
}

class FrameVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    ISwitchboard& sb() { return vault.sb(); }
    std::string Host(const std::vector<std::string>& args, int* status) {
        return vemo::test::ProgramOutput("host-vemolumio-frame", args, status);
    }
    rv::VaultWithSwitchboard vault;
};

}  // namespace frame_test
