// The options host's rules with pages of the test's own (in this process): a page that
// refuses to apply keeps the dialog open on it, with OK as with Apply, and the pages after it
// in name order are not applied; a page without a window is listed, never shown or applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Code/SystemOptions/Options/SetPage.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Controls/CommCtrl.h"

namespace {

// A page that answers Apply as told and counts the calls; with `window` false it has none.
class TestPage : public ICommonSetPage {
public:
    TestPage(HWND parent, bool window, int& applies, bool& accept) : m_applies(applies), m_accept(accept) {
        if (window)
            m_hWnd = CreateWindowExW(0, L"Static", L"test page", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    }
    HWND GetHwnd() override { return m_hWnd; }
    BOOL Apply() override {
        ++m_applies;
        return m_accept ? TRUE : FALSE;
    }
    HWND Create(HWND) override { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
    int& m_applies;
    bool& m_accept;
};

// Steps run one after the other from the dialog's own loop (each a posted message).
std::vector<std::function<void(HWND)>> g_steps;

void Next() {
    static HWND messenger = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m != WM_APP) return DefWindowProcW(w, m, wp, lp);
            if (g_steps.empty()) return 0;
            auto step = g_steps.front();
            g_steps.erase(g_steps.begin());
            step(GetActiveWindow());
            Next();
            return 0;
        };
        wc.lpszClassName = L"OptionsHostRulesMessenger";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    PostMessageW(messenger, WM_APP, 0, 0);
}

std::wstring GroupText(HWND dialog) {
    wchar_t buf[128] = {};
    GetDlgItemTextW(dialog, 1004, buf, 128);
    return buf;
}

TEST(OptionsHost, ARefusingPageKeepsTheDialogOpenOnItAndThePagesAfterItUnapplied) {
    setenv("VEMO_HEADLESS", "1", 1);
    // 40203 ("下载设置") refuses; 40213 ("代理设置") sorts after it, 40205 ("文件关联") has no window.
    int refusing = 0, after = 0, windowless = 0;
    bool accept = false, yes = true;
    SetPageMakerForTests([&](HWND parent, int id) -> std::shared_ptr<ICommonSetPage> {
        if (id == 40203) return std::make_shared<TestPage>(parent, true, refusing, accept);
        if (id == 40213) return std::make_shared<TestPage>(parent, true, after, yes);
        if (id == 40205) return std::make_shared<TestPage>(parent, false, windowless, yes);
        return nullptr;
    });
    std::vector<std::wstring> groups;
    bool applyEnabled = false;
    g_steps = {
        [&](HWND d) { SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },  // refused: stays
        [&](HWND d) {
            groups.push_back(GroupText(d));
            EnableWindow(GetDlgItem(d, 1003), TRUE);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
            applyEnabled = IsWindowEnabled(GetDlgItem(d, 1003)) != FALSE;
            accept = true;
        },
        [&](HWND d) { SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },  // now it ends
        [&](HWND d) { SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); },  // if it did not
    };
    Next();
    const int result = ISysOption::NewObj()->ShowOptionDialog(L"");
    SetPageMakerForTests({});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(groups, std::vector<std::wstring>{L"下载设置"});  // the refusing page is shown
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(refusing, 3);  // OK, Apply, OK
    EXPECT_EQ(after, 1);     // only on the OK that every page accepted
    EXPECT_EQ(windowless, 0);
}

}  // namespace
