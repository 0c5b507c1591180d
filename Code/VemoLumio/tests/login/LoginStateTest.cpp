// The login-state strip drawn in its three looks with its used-space bar, its detail switches
// and its notices; and the switch of the program's user over the real web-access program and
// the real data server: the order of the requests, "MutexLogin", the sizes the strip asks for,
// and a failed switch that registers the previous account again.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/Loginstate.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/PrintedWindow.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Windows.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

namespace {

using namespace vemo::lumio;

constexpr COLORREF kBand = RGB(225, 234, 246), kBarBack = RGB(210, 220, 235), kPill = RGB(63, 150, 230);

struct FixedSizes : CLoginstate::ISizeSource {
    int used = 512, total = 1024, rc = 0;
    int asked = 0;
    int GetUserLoginTime(const std::wstring&, std::wstring& time) override {
        ++asked;
        time = L"2026-12-17 20:00:00";
        return rc;
    }
    int GetAdjunctFileSize(int& size, const std::wstring&) override {
        size = used;
        return 0;
    }
    int GetTotalSize(int32_t& t, const std::wstring&, const std::wstring&) override {
        t = total;
        return 0;
    }
};

struct BusCounter : IZyMoudleNotify {
    BusCounter() { IZyMoudle::Instance().AttachNotice(this); }
    ~BusCounter() { IZyMoudle::Instance().DetachNotice(this); }
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        auto v = std::dynamic_pointer_cast<SNotifyIntData>(data);
        if (type == ENotify_SysOptionChanged && v && v->nData == 11) ++options;
    }
    int options = 0;
};

void Pump() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A top-level window holding the strip at (0, 0, 255, 20), painted and read back.
class StripHost : public ::testing::Test {
protected:
    void SetUp() override {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        host = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 40, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        strip.reset();
        DestroyWindow(host);
    }
    void Make() {
        strip = std::make_unique<CLoginstate>(sizes);
        ASSERT_TRUE(strip->Create(host, RECT{0, 0, 255, 20}, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    }
    COLORREF At(int x, int y) {
        Pump();
        return vemo::lumio::test::PrintedWindow(strip->GetHWND()).At(x, y);
    }
    int Count(COLORREF colour, int left, int right, int top, int bottom) {
        Pump();
        return vemo::lumio::test::PrintedWindow(strip->GetHWND()).Count(colour, left, right, top, bottom);
    }
    // The current user as this process (not the main program) reads it: the remembered name.
    static void BeUser(const wchar_t* name) {
        SaveLoginName(name);
        ZySysUser::Instance().SetUser(name);
    }
    // Pixels of the link's rectangle that are not the band's ground: its text.
    int Inked(const RECT& r) {
        Pump();
        vemo::lumio::test::PrintedWindow p(strip->GetHWND());
        return (r.right - r.left) * 20 - p.Count(kBand, r.left, r.right, 0, 20);
    }
    // The bar's pixels on row y that are not its empty ground.
    int Filled(const RECT& bar, int y) { return (bar.right - bar.left) - Count(kBarBack, bar.left, bar.right, y, y + 1); }
    std::string Row(int left, int right, int y) {
        vemo::lumio::test::PrintedWindow p(strip->GetHWND());
        std::string s;
        char b[16];
        for (int x = left; x < right; ++x) { snprintf(b, sizeof b, "%06x ", unsigned(p.At(x, y))); s += b; }
        return s;
    }
    RECT RectOf(int id) {
        RECT r{};
        strip->Ctrl(id)->GetRect(&r, 0);
        return r;
    }
    std::wstring Text(int id) { return strip->Ctrl(id)->GetText(); }
    void Click(int id) {
        const RECT r = RectOf(id);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(strip->GetHWND(), WM_MOUSEMOVE, 0, at);
        SendMessageW(strip->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(strip->GetHWND(), WM_LBUTTONUP, 0, at);
        Pump();
    }

    HWND host = nullptr;
    FixedSizes sizes;
    std::unique_ptr<CLoginstate> strip;
};

TEST_F(StripHost, ThreeLooksOfTheLinkAndTheUsedSpaceBar) {
    BeUser(L"alice");
    Make();
    // An account: its name as the link, the sizes asked once, 50 % of the 40-pixel bar filled.
    EXPECT_EQ(Text(CLoginstate::kNameLink), L"alice");
    EXPECT_EQ(sizes.asked, 1);
    EXPECT_EQ(Text(CLoginstate::kPercent), L"50%");
    const RECT bar = RectOf(CLoginstate::kBar);
    EXPECT_EQ(bar.right - bar.left, 40);
    const int mid = (bar.top + bar.bottom) / 2;
    // 20 filled pixels: the fill with its edge at both ends.
    EXPECT_EQ(Filled(bar, mid), 20) << Row(bar.left, bar.right, mid);
    EXPECT_EQ(Count(kPill, bar.left, bar.right, mid, mid + 1), 18);
    const RECT link = RectOf(CLoginstate::kNameLink);
    EXPECT_EQ(link.right - link.left, 110);
    const int online = Inked(link);
    EXPECT_GT(online, 10);
    EXPECT_TRUE(strip->IsShowingCurrentUser());

    // Off line: "离线 alice", wider in the same colour; the bar stays.
    strip->ShowState(L"alice", 0);
    EXPECT_EQ(Text(CLoginstate::kNameLink), L"离线 alice");
    EXPECT_GT(Inked(link), online + 10);
    EXPECT_FALSE(strip->IsShowingCurrentUser());
    EXPECT_EQ(Filled(bar, mid), 20);

    // Local use: the pill "点击登录" 90 pixels in, the used-space controls gone.
    strip->ShowState(L"locallumio", 1);
    EXPECT_EQ(Text(CLoginstate::kNameLink), L"点击登录");
    const RECT pill = RectOf(CLoginstate::kNameLink);
    EXPECT_EQ(pill.left, 90);
    EXPECT_EQ(pill.right - pill.left, 60);
    EXPECT_EQ(At(pill.left + 3, 10), kPill);
    EXPECT_FALSE(strip->Ctrl(CLoginstate::kBar)->IsVisible());
    EXPECT_EQ(At(240, 10), kBand);
    // A notice of sizes while working locally changes nothing.
    BeUser(L"locallumio");
    auto total = std::make_shared<SNotifyTotalSizeData>();
    total->nUsedSize = 10;
    total->nTotalSize = 100;
    IZyMoudle::Instance().Notify(ENotify_TotalSize, total);
    Pump();
    EXPECT_EQ(Text(CLoginstate::kPercent), L"50%");

    // SetUser brings the account back with its controls; a notice of sizes now shows 10 % as 13.
    BeUser(L"alice");
    strip->SetUser(L"alice");
    EXPECT_TRUE(strip->Ctrl(CLoginstate::kBar)->IsVisible());
    EXPECT_EQ(RectOf(CLoginstate::kNameLink).right - RectOf(CLoginstate::kNameLink).left, 110);
    IZyMoudle::Instance().Notify(ENotify_TotalSize, total);
    Pump();
    EXPECT_EQ(Text(CLoginstate::kPercent), L"10%");
    // The bar holds 13; a fill of 5 pixels is too narrow for the bar to draw.
    EXPECT_EQ(std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(strip->Ctrl(CLoginstate::kBar))->GetPercent(), 13);
    EXPECT_EQ(Filled(bar, mid), 0) << Row(bar.left, bar.right, mid);
    // An empty name empties the link and nothing else.
    strip->ShowState(L"", 1);
    EXPECT_EQ(Text(CLoginstate::kNameLink), L"");
    EXPECT_TRUE(strip->Ctrl(CLoginstate::kBar)->IsVisible());
    // A storage of 0: an empty bar, "0%".
    strip->ShowUsedSize(0, 0, strip->Ctrl(CLoginstate::kBar), strip->Ctrl(CLoginstate::kPercent));
    EXPECT_EQ(Text(CLoginstate::kPercent), L"0%");
    EXPECT_EQ(std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(strip->Ctrl(CLoginstate::kBar))->GetPercent(), 0);
    EXPECT_EQ(Filled(bar, mid), 0);
}

TEST_F(StripHost, TheDetailSwitchesWriteTheSettingOnceAndFollowTheBus) {
    SaveLoginName(L"locallumio");
    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L"0");
    Make();
    BusCounter bus;
    auto check = [&](int id) {
        return std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(strip->Ctrl(id))->GetCheck();
    };
    EXPECT_EQ(check(CLoginstate::kDetailBelow), 1);
    Click(CLoginstate::kDetailBelow);  // already 0: nothing changes, nothing is told
    EXPECT_EQ(bus.options, 0);
    Click(CLoginstate::kDetailRight);
    EXPECT_EQ(bus.options, 1);
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"UIDetailShowSet", L""), L"1");
    EXPECT_EQ(check(CLoginstate::kDetailRight), 1);
    EXPECT_EQ(check(CLoginstate::kDetailBelow), 0);
    // Switched elsewhere: the strip follows the setting.
    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L"0");
    auto option = std::make_shared<SNotifyIntData>();
    option->nData = 11;
    IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, option);
    EXPECT_EQ(strip->DetailDisplay(), 0);
    EXPECT_EQ(check(CLoginstate::kDetailBelow), 1);
}

// ---- the switch over the real programs --------------------------------------------------------

// The program's own services, each call noted in order. The current user is the one last set,
// as the main program's ZySysUser keeps it (this test process reads the remembered name).
struct Recorded : ILoginCheckServices {
    static inline std::wstring current;
    ILoginCheckServices& real = ProgramLoginCheckServices();
    std::vector<std::string> calls;
    std::string Joined() const {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
        return s;
    }
    bool ConnectionCheck() override { return real.ConnectionCheck(); }
    bool WaitWebServer(const CLoginCheckGate& g) override { return real.WaitWebServer(g); }
    bool WaitDataServer(const CLoginCheckGate& g) override { return real.WaitDataServer(g); }
    int GetUserInfo(std::shared_ptr<SUserInfo>& u, const std::wstring& n, const std::wstring& p,
                    std::shared_ptr<SWebApiResult>& r) override {
        return real.GetUserInfo(u, n, p, r);
    }
    std::wstring ReadSavedLoginName() override { return real.ReadSavedLoginName(); }
    int SuspendWork(const std::wstring& a) override {
        calls.push_back("10135");
        return real.SuspendWork(a);
    }
    int GetUserLoginInfo(const std::wstring& a, std::shared_ptr<SWebApiResult>& r) override {
        calls.push_back("155");
        return real.GetUserLoginInfo(a, r);
    }
    void SetUser(const std::wstring& a) override {
        calls.push_back("user:" + vemo::text::WideToUtf8(a));
        current = a;
        real.SetUser(a);
    }
    int RegistUser(const std::wstring& a, const std::wstring& t) override {
        const int rc = real.RegistUser(a, t);
        calls.push_back("10133:" + vemo::text::WideToUtf8(a) + (rc == 0 ? "" : ":failed"));
        return rc;
    }
    void CreateLoginMutex() override {
        calls.push_back("MutexLogin");
        real.CreateLoginMutex();
    }
    void ClearPictures() override { real.ClearPictures(); }
    std::wstring CurrentUser() override { return current; }
    int GetUserLoginTime(const std::wstring& u, std::wstring& t) override { return real.GetUserLoginTime(u, t); }
};

class UserSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
        api = std::make_unique<vemo::test::WebApiDouble>();
        accounts = std::make_unique<vemo::test::AccountDouble>();
        web = std::make_unique<vemo::test::CloudGateWebDouble>();
        auto config = accounts->Configuration();
        config["WebApiIp"] = api->BaseUrl();
        config["TotalSize"] = "2048";
        web->Install(config);
        program = std::make_unique<cloudgate::test::CloudGateProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->WaitReady());
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        INetCourier::Initialize();
    }
    void TearDown() override {
        INetCourier::Uninitialize();
        vault.Stop();
        program.reset();
    }
    std::unique_ptr<vemo::test::WebApiDouble> api;
    std::unique_ptr<vemo::test::AccountDouble> accounts;
    std::unique_ptr<vemo::test::CloudGateWebDouble> web;
    std::unique_ptr<cloudgate::test::CloudGateProgram> program;
    recordvault_test::VaultWithSwitchboard vault;
    vemo::lumio::test::RecordedBoxes recorded;
    std::vector<std::wstring>& boxes = recorded.texts;
};

TEST_F(UserSwitch, TheRequestsGoInOrderTheMutexFollowsAndAFailedSwitchKeepsThePreviousAccount) {
    ZySysUser::Instance().SetUser(L"");
    Recorded::current.clear();
    SaveLoginName(L"alice");
    Recorded s;
    ASSERT_TRUE(ReloadUser(s));
    EXPECT_EQ(s.Joined(), "10135 155 user:alice 10133:alice MutexLogin");
    EXPECT_EQ(ZySysUser::Instance().GetUser(), L"alice");
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"MutexLogin");
    EXPECT_TRUE(mutex);
    if (mutex) CloseHandle(mutex);
    // The data server took the login time the web service gave.
    std::wstring time;
    ASSERT_EQ(vault.sb().GetUserLoginTime(L"alice", time), 0);
    EXPECT_FALSE(time.empty());
    EXPECT_TRUE(boxes.empty());

    // The strip's sizes come from the data server (10107) and the web-access program (154).
    CLoginstate strip;
    int used = -1, total = -1;
    EXPECT_EQ(strip.GetUsedSize(used, total), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(total, 2048);

    // A second switch whose login record the web service refuses: "登录失败", and alice is
    // current and registered again, so her sync is not left suspended.
    api->SetFault(vemo::test::WebApiDouble::Fault::ServerError, "/api/UserInfo/UserLogin");
    SaveLoginName(L"bob");
    Recorded failed;
    EXPECT_FALSE(ReloadUser(failed));
    EXPECT_EQ(failed.Joined(), "10135 155 user:alice 10133:alice");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"登录|登录失败");
    EXPECT_EQ(Recorded::current, L"alice");
    EXPECT_EQ(vault.sb().GetUserLoginTime(L"alice", time), 0);

    // A third switch that works again creates the mutex once more without error.
    api->SetFault(vemo::test::WebApiDouble::Fault::None, "/api/UserInfo/UserLogin");
    Recorded again;
    EXPECT_TRUE(ReloadUser(again));
    EXPECT_EQ(again.Joined(), "10135 155 user:bob 10133:bob MutexLogin");
    EXPECT_EQ(Recorded::current, L"bob");
}

}  // namespace
