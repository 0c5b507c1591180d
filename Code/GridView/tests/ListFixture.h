#pragma once
// What the list's tests share: a 900 x 400 top-level window holding one list made with the
// program's skin, the owner's events it reported, and the test host run with a UI script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/SortListCtrl.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace gridview_test {

struct SListEvent {
    std::wstring key;
    int kind;
    unsigned a;
    int b;
    bool operator==(const SListEvent&) const = default;
};

class ListFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ISwitchboard::Initialize(-1); }
    static void TearDownTestSuite() { ISwitchboard::Uninitialize(); }
    // The procedure of the window that holds the list.
    virtual WNDPROC HostProcedure() const { return DefWindowProcW; }
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProcedure();
        const std::wstring name = L"GridViewTestHost" + std::to_wstring(reinterpret_cast<uintptr_t>(wc.lpfnWndProc));
        wc.lpszClassName = name.c_str();
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, name.c_str(), L"", WS_POPUP, 0, 0, 900, 400, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(host, SW_SHOW);
    }
    void TearDown() override {
        list.reset();
        DestroyWindow(host);
    }
    // A list of that entry of the column file filling the window; its events go to `events`.
    void Make(const std::wstring& name = L"LiteratureList") {
        list = std::make_shared<GridView::CSortListCtrl>();
        HWND w = list->Create(host, name);
        ASSERT_NE(w, nullptr);
        MoveWindow(w, 0, 0, 900, 400, TRUE);
        list->SetNotifyCallback([this](std::wstring key, EListCtrlNotify kind, unsigned a, int b) {
            events.push_back({key, kind, a, b});
            return 0;
        });
    }

    HWND host = nullptr;
    std::shared_ptr<GridView::CSortListCtrl> list;
    std::vector<SListEvent> events;
};

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    if (!line.empty() && line.back() == '\t') f.emplace_back();
    return f;
}

// The lines of host-gridview-list's --dump-rows (a 32-digit key, then a tab), split into fields.
inline std::vector<std::vector<std::string>> RowLines(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& l : Lines(out))
        if (l.size() > 33 && l[32] == '\t') rows.push_back(Fields(l));
    return rows;
}

// host-gridview-list with those arguments; with a script, that VEMO_UI_SCRIPT on a fake clock.
inline std::string RunListHost(const std::vector<std::string>& args, int* status, const std::string& script = "") {
    const auto file = vemo::test::Root() / "list-script.txt";
    if (!script.empty()) {
        vemo::test::WriteFile(file, script);
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        setenv("VEMO_FAKE_CLOCK", "1", 1);
    }
    const std::string out = vemo::test::ProgramOutput("host-gridview-list", args, status);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_FAKE_CLOCK");
    return out;
}

}  // namespace gridview_test
