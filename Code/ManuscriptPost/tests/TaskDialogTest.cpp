// The task dialog: its answers as the callback drives it from inside, its drawn layout and
// colours, and the service's forms shown by host-manuscriptpost-probe (headless and on a display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// What a callback saw and what it does: `react` runs for every notification and answers it.
struct Driver {
    // Kept in order of arrival, so front() is the first notification of a run and back() the last.
    std::vector<std::vector<long long>> seen;  // notification, wParam, lParam
    std::function<HRESULT(HWND, UINT, WPARAM, LPARAM)> react;
    // The dialog takes a plain function pointer, so the Driver travels in the reference data that
    // Config sets to its address. A notification is recorded before `react` runs, so `react`
    // already finds it in `seen`. With no `react` set, every notification is answered S_OK.
    static HRESULT CALLBACK Callback(HWND h, UINT n, WPARAM w, LPARAM l, LONG_PTR data) {
        auto* d = reinterpret_cast<Driver*>(data);
        d->seen.push_back({static_cast<long long>(n), static_cast<long long>(w), static_cast<long long>(l)});
        return d->react ? d->react(h, n, w, l) : S_OK;
    }
    int Count(UINT n) const {
        int c = 0;
        for (const auto& s : seen) c += s[0] == static_cast<long long>(n);
        return c;
    }
};

// Owns what the TASKDIALOGCONFIG points at: the button arrays and the driver. `c` holds the
// address of this object's own `driver`, so a Config has to stay where it was built until Show
// returns; a copy would still report to the driver of its source.
struct Config {
    TASKDIALOGCONFIG c{};
    std::vector<TASKDIALOG_BUTTON> buttons, radios;
    Driver driver;
    Config() {
        c.cbSize = sizeof c;
        c.pszWindowTitle = L"提示";
        c.pszMainIcon = TD_WARNING_ICON;
        c.pszContent = L"期刊已经存在，是否替换？";
        c.pfCallback = &Driver::Callback;
        c.lpCallbackData = reinterpret_cast<LONG_PTR>(&driver);
    }
    // The vector is moved into the member before its data pointer is taken, so the array lives as
    // long as the Config. The captions are held as pointers only, which is why callers pass
    // literals.
    void Buttons(std::vector<TASKDIALOG_BUTTON> b) {
        buttons = std::move(b);
        c.cButtons = static_cast<UINT>(buttons.size());
        c.pButtons = buttons.data();
    }
    void Radios(std::vector<TASKDIALOG_BUTTON> r) {
        radios = std::move(r);
        c.cRadioButtons = static_cast<UINT>(radios.size());
        c.pRadioButtons = radios.data();
    }
    struct Result {
        HRESULT hr;
        int button, radio;
        BOOL verify;
    };
    // The starting values are ones no test expects, so an output that ShowTaskDialog leaves
    // unwritten fails its check: a radio still at -7, for instance, does not pass for the -1 of a
    // dialog without radio buttons.
    Result Show() {
        Result r{E_FAIL, -7, -7, 7};
        r.hr = ShowTaskDialog(&c, &r.button, &r.radio, &r.verify);
        return r;
    }
};

// Posts messages to the dialog once it is created, one after the other.
std::function<HRESULT(HWND, UINT, WPARAM, LPARAM)> PostOnCreated(std::vector<MSG> messages) {
    // The messages are captured by value because the returned function runs after the parameter is
    // gone. They are posted rather than sent, so they wait in the queue until the callback has
    // returned and are then handled in the order given.
    return [messages](HWND h, UINT n, WPARAM, LPARAM) {
        if (n == TDN_CREATED)
            for (const MSG& m : messages) PostMessageW(h, m.message, m.wParam, m.lParam);
        return S_OK;
    };
}
// The window is left null here; PostOnCreated supplies the dialog's handle and takes only the
// message and its two parameters from the MSG.
MSG Click(int id) { return MSG{nullptr, TDM_CLICK_BUTTON, static_cast<WPARAM>(id), 0, 0, {}}; }
// A dialog's keyboard handling turns Esc into this command, so the case needs no key event.
MSG Escape() { return MSG{nullptr, WM_COMMAND, IDCANCEL, 0, 0, {}}; }
MSG Close() { return MSG{nullptr, WM_CLOSE, 0, 0, 0, {}}; }

// The order of the posted messages carries the proof. In the second case Esc and close come ahead
// of Click(102), so if either ended the dialog the result would be IDCANCEL and not 102. In the
// third, Click(101) waits behind Esc, so IDCANCEL shows that Esc ended the dialog first.
TEST(TaskDialog, EndsOnlyAsItsButtonsAndCancellationAllow) {
    struct {
        const char* name;
        int flags;
        int common;
        std::vector<MSG> posted;
        int button;
    } cases[] = {
        {"custom button", 0, 0, {Click(101)}, 101},
        {"esc without cancellation stays", 0, 0, {Escape(), Close(), Click(102)}, 102},
        {"esc with cancellation", TDF_ALLOW_DIALOG_CANCELLATION, 0, {Escape(), Click(101)}, IDCANCEL},
        {"close box with cancellation", TDF_ALLOW_DIALOG_CANCELLATION, 0, {Close()}, IDCANCEL},
        {"esc with a cancel button", 0, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON, {Escape()}, IDCANCEL},
        {"common button", 0, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON, {Click(IDOK)}, IDOK},
        {"an id the dialog lacks still ends it", 0, 0, {Click(4711)}, 4711},
    };
    for (const auto& k : cases) {
        Config cfg;
        // The same two custom buttons are present in each case; the common buttons of a case are
        // added to them. IDCANCEL is therefore a real button only where TDCBF_CANCEL_BUTTON is
        // set.
        cfg.Buttons({{101, L"替换"}, {102, L"全部保留"}});
        cfg.c.dwFlags = k.flags;
        cfg.c.dwCommonButtons = k.common;
        cfg.driver.react = PostOnCreated(k.posted);
        const auto r = cfg.Show();
        EXPECT_EQ(r.hr, S_OK) << k.name;
        EXPECT_EQ(r.button, k.button) << k.name;
        EXPECT_EQ(r.radio, -1) << k.name;
        EXPECT_EQ(r.verify, FALSE) << k.name;
        // Constructed, created, the clicks that counted, destroyed: in that order.
        ASSERT_GE(cfg.driver.seen.size(), 4u) << k.name;
        // The size check before this one is an ASSERT because the lines from here on index into
        // `seen`. Four is the least a run can give: constructed, created, one click, destroyed.
        EXPECT_EQ(cfg.driver.seen.front()[0], TDN_DIALOG_CONSTRUCTED) << k.name;
        EXPECT_EQ(cfg.driver.seen[1][0], TDN_CREATED) << k.name;
        EXPECT_EQ(cfg.driver.seen.back()[0], TDN_DESTROYED) << k.name;
        EXPECT_EQ(cfg.driver.Count(TDN_BUTTON_CLICKED), 1) << k.name;  // a refused Esc is no click
    }
}

// Two clicks are queued and the first is refused. The result 102 shows that the dialog was still
// open for the second, and the count of 2 that both reached the callback.
TEST(TaskDialog, ACallbackAnsweringSFalseKeepsItOpen) {
    Config cfg;
    cfg.Buttons({{101, L"替换"}, {102, L"全部保留"}});
    int clicks = 0;
    cfg.driver.react = [&](HWND h, UINT n, WPARAM w, LPARAM) -> HRESULT {
        if (n == TDN_CREATED) {
            PostMessageW(h, TDM_CLICK_BUTTON, 101, 0);
            PostMessageW(h, TDM_CLICK_BUTTON, 102, 0);
        }
        // The counter moves only for click notifications, since && skips the increment for all
        // others. Click 1 is answered S_FALSE, click 2 falls through to S_OK and ends the dialog.
        if (n == TDN_BUTTON_CLICKED && ++clicks == 1) {
            EXPECT_EQ(w, 101u);
            return S_FALSE;
        }
        return S_OK;
    };
    const auto r = cfg.Show();
    EXPECT_EQ(r.button, 102);
    EXPECT_EQ(clicks, 2);
}

// Everything is done inside TDN_CREATED with SendMessageW, so each reply is there at once to be
// stored. The stored values are checked after Show has returned. Only the closing click is posted,
// so that it is handled after the callback is done.
TEST(TaskDialog, RadioVerificationAndElementMessagesAct) {
    Config cfg;
    cfg.c.dwCommonButtons = TDCBF_OK_BUTTON;
    cfg.c.pszVerificationText = L"不再提示！";
    cfg.c.pszFooter = nullptr;
    cfg.c.dwFlags = TDF_SHOW_PROGRESS_BAR;
    cfg.Radios({{201, L"第一项"}, {202, L"第二项"}, {203, L"第三项"}});
    // The middle button is the default, so a dialog that simply checked its first or last radio
    // button would be noticed.
    cfg.c.nDefaultRadioButton = 202;
    std::wstring content;
    // Starts at -1, which is none of the expected replies, so a message that was never sent cannot
    // pass as a 0 or a 1.
    LRESULT noFooter = -1, setContent = -1, position = -1, state = -1;
    int checkedAtStart = 0;
    cfg.driver.react = [&](HWND h, UINT n, WPARAM, LPARAM) -> HRESULT {
        if (n != TDN_CREATED) return S_OK;
        for (int id : {201, 202, 203})
            if (SendMessageW(GetDlgItem(h, id), BM_GETCHECK, 0, 0) == BST_CHECKED) checkedAtStart = id;
        setContent = SendMessageW(h, TDM_SET_ELEMENT_TEXT, TDE_CONTENT, reinterpret_cast<LPARAM>(L"新的内容"));
        noFooter = SendMessageW(h, TDM_UPDATE_ELEMENT_TEXT, TDE_FOOTER, reinterpret_cast<LPARAM>(L"x"));
        wchar_t buf[64] = {};
        GetWindowTextW(GetDlgItem(h, kTaskContentId), buf, 64);
        content = buf;
        // The range goes in before the position: low word 0, high word 50. The position 20 then
        // lies inside it and is read back unchanged.
        SendMessageW(h, TDM_SET_PROGRESS_BAR_RANGE, 0, MAKELPARAM(0, 50));
        SendMessageW(h, TDM_SET_PROGRESS_BAR_POS, 20, 0);
        SendMessageW(h, TDM_SET_PROGRESS_BAR_STATE, PBST_ERROR, 0);
        position = SendMessageW(GetDlgItem(h, kTaskProgressId), PBM_GETPOS, 0, 0);
        state = SendMessageW(GetDlgItem(h, kTaskProgressId), PBM_GETSTATE, 0, 0);
        // Differs from the default 202, so the 203 in the result can only come from this click.
        SendMessageW(h, TDM_CLICK_RADIO_BUTTON, 203, 0);
        SendMessageW(h, TDM_CLICK_VERIFICATION, TRUE, TRUE);
        PostMessageW(h, TDM_CLICK_BUTTON, IDOK, 0);
        return S_OK;
    };
    const auto r = cfg.Show();
    EXPECT_EQ(checkedAtStart, 202);
    EXPECT_EQ(setContent, 1);
    EXPECT_EQ(noFooter, 0);  // no footer control: nothing to set
    EXPECT_EQ(content, L"新的内容");
    EXPECT_EQ(position, 20);
    EXPECT_EQ(state, PBST_ERROR);
    EXPECT_EQ(r.button, IDOK);
    EXPECT_EQ(r.radio, 203);
    EXPECT_EQ(r.verify, TRUE);
}

// The clicks go to the controls themselves with BM_CLICK, not through the dialog's TDM messages,
// so this follows the way from a user's click to the notification and to the returned values.
TEST(TaskDialog, NotificationsOfRadioVerificationAndTimerCarryTheirValues) {
    Config cfg;
    cfg.c.dwCommonButtons = TDCBF_OK_BUTTON;
    cfg.c.pszVerificationText = L"不再提示！";
    cfg.c.dwFlags = TDF_CALLBACK_TIMER | TDF_NO_DEFAULT_RADIO_BUTTON;
    cfg.Radios({{201, L"第一项"}, {202, L"第二项"}});
    std::vector<long long> ticks;
    // Filled together with `ticks`, so the same index means the same tick. The difference of two
    // entries is taken as a DWORD and stays right when the 32-bit tick count wraps.
    std::vector<DWORD> at;  // when each tick came
    cfg.driver.react = [&](HWND h, UINT n, WPARAM w, LPARAM) -> HRESULT {
        if (n == TDN_CREATED) {
            EXPECT_EQ(SendMessageW(GetDlgItem(h, 201), BM_GETCHECK, 0, 0), BST_UNCHECKED);
            SendMessageW(GetDlgItem(h, 202), BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(h, kTaskVerificationId), BM_CLICK, 0, 0);
        }
        if (n == TDN_TIMER) {
            at.push_back(GetTickCount());
            ticks.push_back(static_cast<long long>(w));
            // The third tick ends the dialog: one to reset the count, one to show the reset, one
            // to show that the count then runs on.
            if (ticks.size() == 3) PostMessageW(h, TDM_CLICK_BUTTON, IDOK, 0);
            // The size is read after the push, so it is 1 during the first tick. If ticks come 200
            // ms apart, the second then reports about 200, below the limit of 200 + 100. Without
            // the reset it would report about 400 and fail.
            return ticks.size() == 1 ? S_FALSE : S_OK;  // the first answer resets the count
        }
        return S_OK;
    };
    const auto r = cfg.Show();
    EXPECT_EQ(r.radio, 202);
    EXPECT_EQ(r.verify, TRUE);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_GE(ticks[0], 200);
    // Counted from the reset: about the time between the two ticks, however late a loaded
    // machine delivers them; without the reset it would be that plus the first count.
    EXPECT_LT(ticks[1], static_cast<long long>(static_cast<DWORD>(at[1] - at[0])) + ticks[0] / 2);
    // The second tick was answered S_OK, so the count must not start again.
    EXPECT_GT(ticks[2], ticks[1]);
    const auto& seen = cfg.driver.seen;
    // Looks for the pair anywhere in the run. The order does not matter here, and lParam is not
    // compared.
    auto has = [&](UINT n, long long w) {
        for (const auto& s : seen)
            if (s[0] == n && s[1] == w) return true;
        return false;
    };
    EXPECT_TRUE(has(TDN_RADIO_BUTTON_CLICKED, 202));
    EXPECT_TRUE(has(TDN_VERIFICATION_CLICKED, 1));
}

// Gives a control's rectangle in the dialog's client coordinates, so that places can be compared
// whatever the dialog's position on the screen. The RECT is mapped as two points, its top left and
// bottom right corners. The id must name an existing control, as no failure is reported.
RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The callback drives three stages. On creation it measures the collapsed dialog and clicks the
// expando; the notification with 1 measures the expanded state and clicks again; the one with 0
// measures the collapsed state once more and ends the dialog.
TEST(TaskDialog, ExpandingMovesWhatIsBelowByTheTextsHeightAndTen) {
    Config cfg;
    cfg.c.dwCommonButtons = TDCBF_OK_BUTTON;
    cfg.c.pszVerificationText = L"不再提示！";
    cfg.c.pszExpandedInformation = L"第一行说明\n第二行说明";
    cfg.c.pszFooter = L"页脚";
    RECT okBefore{}, okAfter{}, footerBefore{}, footerAfter{}, okBack{}, clientBefore{}, clientAfter{};
    int expandedHeight = 0;
    bool shownAfter = false, hiddenBefore = false;
    std::wstring expandoText;
    cfg.driver.react = [&](HWND h, UINT n, WPARAM w, LPARAM) -> HRESULT {
        if (n == TDN_CREATED) {
            okBefore = Place(h, IDOK);
            footerBefore = Place(h, kTaskFooterId);
            GetClientRect(h, &clientBefore);
            // The style bit is read instead of calling IsWindowVisible, which would also answer
            // false for a control whose parent is not shown yet.
            hiddenBefore = !(GetWindowLongW(GetDlgItem(h, kTaskExpandedId), GWL_STYLE) & WS_VISIBLE);
            const RECT e = Place(h, kTaskExpandedId);
            // Taken while the text is still hidden, so its control must already have its full
            // height at creation. The expected shift is computed from this value.
            expandedHeight = e.bottom - e.top;
            // This is the message a button sends to its parent when clicked: id and BN_CLICKED in
            // wParam, the control's handle in lParam.
            SendMessageW(h, WM_COMMAND, MAKEWPARAM(kTaskExpandoId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(h, kTaskExpandoId)));
        }
        if (n == TDN_EXPANDO_BUTTON_CLICKED && w == 1) {
            okAfter = Place(h, IDOK);
            footerAfter = Place(h, kTaskFooterId);
            GetClientRect(h, &clientAfter);
            shownAfter = GetWindowLongW(GetDlgItem(h, kTaskExpandedId), GWL_STYLE) & WS_VISIBLE;
            wchar_t buf[64] = {};
            GetWindowTextW(GetDlgItem(h, kTaskExpandoId), buf, 64);
            expandoText = buf;
            PostMessageW(h, WM_COMMAND, MAKEWPARAM(kTaskExpandoId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(h, kTaskExpandoId)));
        }
        if (n == TDN_EXPANDO_BUTTON_CLICKED && w == 0) {
            okBack = Place(h, IDOK);
            PostMessageW(h, TDM_CLICK_BUTTON, IDOK, 0);
        }
        return S_OK;
    };
    cfg.Show();
    // Rules out an empty text, for which a shift of only 10 would meet the checks that follow.
    ASSERT_GT(expandedHeight, 20);
    EXPECT_TRUE(hiddenBefore);
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(expandoText, L"Hide &details <<");
    // With a text 30 high, for example, the OK button, the footer and the client area's bottom
    // edge must all move down by 40.
    EXPECT_EQ(okAfter.top - okBefore.top, expandedHeight + 10);
    EXPECT_EQ(footerAfter.top - footerBefore.top, expandedHeight + 10);
    EXPECT_EQ(clientAfter.bottom - clientBefore.bottom, expandedHeight + 10);
    // Collapsing must undo the shift completely, or the layout would creep with every toggle.
    EXPECT_EQ(okBack.top, okBefore.top);
}

// The service's question drawn: white main area, the icon at its place, the button band's
// line and colour, the buttons in their order right-aligned, texts in ink.
TEST(TaskDialog, IsDrawnInItsBandsWithTheButtonsInOrder) {
    for (const std::vector<TASKDIALOG_BUTTON>& buttons : {std::vector<TASKDIALOG_BUTTON>{{101, L"替换"}, {102, L"全部保留"}},
                                                          std::vector<TASKDIALOG_BUTTON>{{101, L"替换"},
                                                                                         {102, L"全部替换"},
                                                                                         {103, L"保留"},
                                                                                         {104, L"全部保留"}}}) {
        Config cfg;
        cfg.Buttons(buttons);
        cfg.c.dwFlags = TDF_CALLBACK_TIMER;  // the first tick comes when the dialog is shown
        // The number of buttons is part of the name, so the two rounds write question2.png and
        // question4.png and neither overwrites the other.
        const fs::path png = Root() / ("question" + std::to_string(buttons.size()) + ".png");
        std::vector<RECT> places;
        RECT content{}, icon{}, client{};
        cfg.driver.react = [&](HWND h, UINT n, WPARAM, LPARAM) -> HRESULT {
            // `places` is filled on the first tick, so later ticks that arrive before the posted
            // click is handled do not measure or save again.
            if (n != TDN_TIMER || !places.empty()) return S_OK;
            // Paints the dialog and all its children before the call returns; the picture saved
            // next would otherwise depend on which paint messages had already been handled.
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(h, png.wstring()));
            for (const auto& b : buttons) places.push_back(Place(h, b.nButtonID));
            content = Place(h, kTaskContentId);
            icon = Place(h, kTaskMainIconId);
            GetClientRect(h, &client);
            wchar_t title[32] = {};
            GetWindowTextW(h, title, 32);
            EXPECT_STREQ(title, L"提示");
            PostMessageW(h, TDM_CLICK_BUTTON, 101, 0);
            return S_OK;
        };
        EXPECT_EQ(cfg.Show().button, 101);
        // The icon is 32 by 32, from 10 to 42 across and from 14 to 46 down. The content starts 10
        // to the right of it, at 52.
        EXPECT_EQ(icon.left, 10);
        EXPECT_EQ(icon.top, 14);
        EXPECT_EQ(icon.right, 42);
        EXPECT_EQ(icon.bottom, 46);
        EXPECT_EQ(content.left, 52);
        EXPECT_EQ(content.top, 10);
        ASSERT_EQ(places.size(), buttons.size());
        for (size_t i = 1; i < places.size(); ++i) {
            EXPECT_EQ(places[i].top, places[0].top);
            EXPECT_EQ(places[i].left, places[i - 1].right + 8);  // in order, 8 apart, one width
            EXPECT_EQ(places[i].right - places[i].left, places[0].right - places[0].left);
        }
        // The last button keeps 10 to the right edge. Together with the fixed gaps of 8 this makes
        // the row right-aligned for two buttons as well as for four.
        EXPECT_EQ(places.back().right, client.right - 10);
        EXPECT_EQ(client.bottom, places[0].bottom + 10);
        // The band's line 10 below the main area (the icon's bottom), its content 10 below it.
        const int line = places[0].top - 10;
        // The icon's bottom at 46 plus 10 puts the line at 56, and so the tops of the buttons at
        // 66.
        EXPECT_EQ(line, 46 + 10);
        using displayed::Rgb;
        // Column 2 lies left of the icon and the text, which start at 10 and 52, so only the
        // ground is sampled. Going down from 55 the rows are white, grey 233 for the line at 56,
        // white again, then 240 for the band, which reaches to the bottom.
        EXPECT_EQ(Rgb(png, 2, line - 1, 1, 1), std::vector<uint32_t>{RGB(255, 255, 255)});
        EXPECT_EQ(Rgb(png, 2, line, 1, 1), std::vector<uint32_t>{RGB(233, 233, 233)});
        EXPECT_EQ(Rgb(png, 2, line + 1, 1, 1), std::vector<uint32_t>{RGB(255, 255, 255)});
        EXPECT_EQ(Rgb(png, 2, line + 2, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
        EXPECT_EQ(Rgb(png, 2, client.bottom - 2, 1, 1), std::vector<uint32_t>{RGB(240, 240, 240)});
        EXPECT_EQ(Rgb(png, client.right - 3, 3, 1, 1), std::vector<uint32_t>{RGB(255, 255, 255)});
        // The icon has colour where the white ground would be; the texts and buttons have ink.
        int coloured = 0;
        // The area holds 32 * 32 = 1024 pixels, of which more than 200 must differ from white.
        for (uint32_t c : Rgb(png, 10, 14, 32, 32)) coloured += c != RGB(255, 255, 255);
        EXPECT_GT(coloured, 200);
        EXPECT_GT(displayed::DarkPixels(png, content.left, content.top, content.right, content.bottom), 40);
        // Each side is drawn in by 3 so that the button's border does not count as ink of its
        // caption.
        for (const RECT& b : places) EXPECT_GT(displayed::DarkPixels(png, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3), 15);
    }
}

TEST(TaskDialog, BadConfigurationsGiveAClearResult) {
    EXPECT_EQ(ShowTaskDialog(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    TASKDIALOGCONFIG small{};
    // Smaller than the structure, so the size field alone must lead to the refusal.
    small.cbSize = 12;
    EXPECT_EQ(ShowTaskDialog(&small, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetTaskDialogApi().taskDialogIndirect, nullptr);  // the emulation always runs here

    // `set` changes a fresh Config before the dialog is shown, `check` looks at the live dialog on
    // creation, and `expectedButton` is both the id clicked to end it and the id expected back.
    struct {
        const char* name;
        std::function<void(Config&)> set;
        int expectedButton;
        std::function<void(HWND)> check;
    } cases[] = {
        {"no buttons: an OK button", [](Config& c) { c.c.pszContent = L"x"; }, IDOK,
         [](HWND h) {
             wchar_t buf[16] = {};
             GetWindowTextW(GetDlgItem(h, IDOK), buf, 16);
             EXPECT_STREQ(buf, L"OK");  // this test program has no string 11000
         }},
        {"200 custom buttons",
         [](Config& c) {
             std::vector<TASKDIALOG_BUTTON> many;
             // The ids run from 1000 to 1199, so the check for 1199 finds the last of the 200.
             for (int i = 0; i < 200; ++i) many.push_back({1000 + i, L"按钮"});
             c.Buttons(many);
         },
         1000, [](HWND h) { EXPECT_NE(GetDlgItem(h, 1199), nullptr); }},
        {"a text of 100,000 characters",
         [](Config& c) {
             // Static because the configuration keeps only the pointer, and the dialog is shown
             // after this function has returned.
             static const std::wstring longText(100000, L'字');
             c.c.pszContent = longText.c_str();
         },
         IDOK, [](HWND h) { EXPECT_EQ(GetWindowTextLengthW(GetDlgItem(h, kTaskContentId)), 100000); }},
        {"string ids that do not exist are empty texts",
         [](Config& c) {
             c.c.pszContent = MAKEINTRESOURCEW(60000);
             c.c.pszWindowTitle = MAKEINTRESOURCEW(60001);
         },
         IDOK,
         [](HWND h) {
             // An empty text gets no control at all, rather than a control without text.
             EXPECT_EQ(GetDlgItem(h, kTaskContentId), nullptr);
             wchar_t buf[256] = {};
             GetWindowTextW(h, buf, 256);
             EXPECT_STREQ(buf, L"ManuscriptPostDataTests");  // an empty title: the program's name
         }},
    };
    for (auto& k : cases) {
        Config cfg;
        k.set(cfg);
        cfg.driver.react = [&](HWND h, UINT n, WPARAM, LPARAM) -> HRESULT {
            if (n == TDN_CREATED) {
                // The check has to look at the controls itself: a click on an id the dialog lacks
                // ends it with that id too, so the returned button alone does not prove that the
                // button exists.
                k.check(h);
                PostMessageW(h, TDM_CLICK_BUTTON, static_cast<WPARAM>(k.expectedButton), 0);
            }
            return S_OK;
        };
        const auto r = cfg.Show();
        EXPECT_EQ(r.hr, S_OK) << k.name;
        EXPECT_EQ(r.button, k.expectedButton) << k.name;
    }
}

// ---- The probe: the service's forms in their own process --------------------------------------

struct ProbeRun {
    std::string out;
    int status = -1;
};

// Runs the probe once with its own directory for the two input files. With `log` set the probe is
// asked for its callback log, and the tests search for those TDN_ lines in the output.
ProbeRun RunProbe(const std::string& spec, const std::string& script, bool log = true) {
    const fs::path dir = Root() / ("probe" + std::to_string(std::rand()));
    fs::create_directories(dir);
    WriteFile(dir / "spec.json", spec);
    WriteFile(dir / "script.txt", script);
    // The child process inherits the script's path from this environment. The variable is removed
    // after the run so that a program started later does not pick up the same script.
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    ProbeRun r;
    std::vector<std::string> args = {"taskdialog", (dir / "spec.json").string()};
    if (log) args.push_back("--callback-log");
    r.out = ProgramOutput((TestBinDir() / "host-manuscriptpost-probe").string(), args, &r.status);
    unsetenv("VEMO_UI_SCRIPT");
    return r;
}

// Adjacent raw strings join into one JSON object. Each button is a pair of id and caption, the
// same two that the in-process tests use.
constexpr char kQuestion[] =
    R"({"title":"提示","mainIcon":"TD_WARNING_ICON","content":"期刊已经存在，是否替换？",)"
    R"("buttons":[[101,"替换"],[102,"全部保留"]]})";

// Esc and Return tell the first case apart: Return gives 101, while an Esc that was accepted would
// have given 2 before Return was reached.
TEST(TaskDialogProbe, TheServiceFormsAnswerAsClickedAndShowItsTexts) {
    const fs::path dump = Root() / "texts";
    fs::create_directories(dump);
    struct {
        const char* name;
        std::string spec;
        std::string script;
        std::string result;
    } cases[] = {
        {"Esc refused, then a click", kQuestion, "key Escape\nkey Return\n", "hr 0x00000000 button 101 radio -1 verify 0"},
        {"Esc allowed",
         R"({"title":"提示","mainIcon":"TD_WARNING_ICON","content":"x","buttons":[[101,"替换"],[102,"全部保留"]],)"
         R"("flags":["TDF_ALLOW_DIALOG_CANCELLATION"]})",
         "key Escape\n", "hr 0x00000000 button 2 radio -1 verify 0"},
        {"the common buttons' texts",
         R"({"title":"提示","content":"x","verificationText":"不再提示！","commonButtons":)"
         R"(["TDCBF_OK_BUTTON","TDCBF_YES_BUTTON","TDCBF_NO_BUTTON","TDCBF_RETRY_BUTTON","TDCBF_CANCEL_BUTTON","TDCBF_CLOSE_BUTTON"]})",
         "dump 1 " + (dump / "1").string() + "\ndump 6 " + (dump / "6").string() + "\ndump 7 " + (dump / "7").string() +
             "\ndump 4 " + (dump / "4").string() + "\ndump 2 " + (dump / "2").string() + "\ndump 8 " +
             (dump / "8").string() + "\nkey Escape\n",
         "hr 0x00000000 button 2 radio -1 verify 0"},
        {"a link's click",
         R"({"title":"提示","content":"<A HREF=\"https://example.org/a\">期刊主页</A>","flags":["TDF_ENABLE_HYPERLINKS"]})",
         "click 14 16\nkey Return\n", "hr 0x00000000 button 1 radio -1 verify 0"},
    };
    for (const auto& k : cases) {
        const ProbeRun r = RunProbe(k.spec, k.script);
        EXPECT_EQ(r.status, 0) << k.name;
        // The line end is part of the search, so the result must match up to its last character;
        // "verify 0" followed by anything else would not do.
        EXPECT_NE(r.out.find(k.result + "\n"), std::string::npos) << k.name << "\n" << r.out;
        EXPECT_NE(r.out.find("TDN_DESTROYED 0 0\n"), std::string::npos) << k.name;
    }
    // The third case dumps each button's text to a file named after the button's id, so these can
    // be read only after the loop. The ids are the standard ones: 1 OK, 6 Yes, 7 No, 4 Retry, 2
    // Cancel, 8 Close.
    const std::pair<const char*, const char*> texts[] = {{"1", "确认"}, {"6", "是(&Y)"}, {"7", "否(&N)"},
                                                         {"4", "重试(&R)"}, {"2", "取消"},  {"8", "关闭(&C)"}};
    for (const auto& [id, text] : texts) EXPECT_EQ(ReadFile(dump / id), text) << id;
    // The link case is run again for its notification. It is picked by position, so index 3 must
    // change if cases are added before it or reordered.
    const ProbeRun link = RunProbe(cases[3].spec, cases[3].script);
    EXPECT_NE(link.out.find("TDN_HYPERLINK_CLICKED 0 https://example.org/a\n"), std::string::npos) << link.out;
}

// Three ways to be wrong: no object at the top level, a flag name that is not known, and a button
// without its caption. Each must end with exit code 2, apart from the 0 of a dialog that ran.
TEST(TaskDialogProbe, ANullOrUnreadableSpecIsRefused) {
    EXPECT_EQ(RunProbe("[1,2]", "").status, 2);
    EXPECT_EQ(RunProbe(R"({"flags":["TDF_NOT_A_FLAG"]})", "").status, 2);
    EXPECT_EQ(RunProbe(R"({"buttons":[[1]]})", "").status, 2);
}

TEST(TaskDialogProbe, CommandLinksDrawTheirHoverState) {
    const fs::path dir = Root() / "links";
    fs::create_directories(dir);
    const std::string spec =
        R"({"title":"提示","mainIcon":"TD_WARNING_ICON","content":"请选择：","buttons":[[101,"替换\n用导入的期刊替换已有的期刊"],[102,"保留"]],)"
        R"("flags":["TDF_USE_COMMAND_LINKS"]})";
    // The first picture is taken before the pointer moves, the second with it at 100, 50. The
    // click at the same point returns 101, which proves that the point lies on the first link.
    const ProbeRun r = RunProbe(spec, "snap " + (dir / "cold.png").string() + "\nmove 100 50\nsnap " +
                                          (dir / "hot.png").string() + "\nclick 100 50\n");
    EXPECT_NE(r.out.find("button 101 "), std::string::npos) << r.out;
    // Hot: the link's text turns RGB(7, 75, 229) and a frame is drawn around it; cold: RGB(0, 51, 153) on white.
    auto count = [](const fs::path& png, uint32_t colour) {
        int n = 0;
        // Counts exact matches in the columns 52 to 251 and the rows 30 to 69. Pixels smoothed at
        // the edges of letters have other colours and are not counted, hence the low limit of 10.
        for (uint32_t c : displayed::Rgb(png, 52, 30, 200, 40)) n += c == colour;
        return n;
    };
    EXPECT_GT(count(dir / "cold.png", RGB(0, 51, 153)), 10);
    // Without this, a link drawn in its hover colour all the time could pass the check on the hot
    // picture.
    EXPECT_EQ(count(dir / "cold.png", RGB(7, 75, 229)), 0);
    EXPECT_GT(count(dir / "hot.png", RGB(7, 75, 229)), 10);
    EXPECT_GT(displayed::DifferingPixels(dir / "cold.png", dir / "hot.png", 200, 90), 100);
}

TEST(TaskDialogProbe, IsShownOnADisplayAsDrawnHeadless) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path headless = Root() / "headless", shown = Root() / "shown";
    fs::create_directories(headless);
    fs::create_directories(shown);
    // RunProbe writes its own copy of the spec; the run on the display needs one in its own
    // directory, where its pictures are read from as well.
    WriteFile(shown / "spec.json", kQuestion);
    const ProbeRun r = RunProbe(kQuestion, "snap " + (headless / "q.png").string() + "\nkey Return\n");
    ASSERT_NE(r.out.find("button 101"), std::string::npos);
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-probe", {"taskdialog", (shown / "spec.json").string()},
                                      "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    CImage picture;
    ASSERT_TRUE(SUCCEEDED(picture.Load((headless / "q.png").wstring().c_str())));
    // The headless picture sets the size of the compared area, so the whole dialog is covered.
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // No tolerance: a single pixel that differs between the two runs fails the test.
    EXPECT_EQ(displayed::DifferingPixels(headless / "q.png", shown / "snap.png", w, h), 0);
    // Equal pictures of the window do not show that it reached the screen, so the dialog is also
    // searched for in the picture of the whole display. A negative first value means it was not
    // found.
    const auto at = displayed::FindPicture(shown / "root.png", headless / "q.png", h);
    EXPECT_GE(at.first, 0) << "the dialog is not on the screen";
}

}  // namespace
}  // namespace vemo::test
