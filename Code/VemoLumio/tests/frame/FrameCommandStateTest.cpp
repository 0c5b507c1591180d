// The frame's plain rules of its header: the command states per node kind against the table
// transcribed into data/command_states.json, the two menus, the caption buttons' mouse rules,
// the hit test, the task-bar rule and the sizes of the login-state strip.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <set>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/CaptionButtons.h"
#include "Code/VemoLumio/Frame/CommandState.h"
#include "Code/VemoLumio/Login/Loginstate.h"
#include "Platform/Controls/Menus.h"

namespace {

using namespace frame_commands;
using namespace frame_caption;

// A file that is absent or malformed is recorded here as a non-fatal failure and a value still
// comes back; the caller's ASSERT on the number of cases is what then stops the test.
Json::Value Golden() {
    std::ifstream in(FRAME_TEST_DATA "/command_states.json");
    Json::Value root;
    Json::CharReaderBuilder b;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(b, in, &root, &errors)) << errors;
    return root;
}

TEST(FrameCommandStates, EachNodeKindGivesTheTransscribedStates) {
    const Json::Value golden = Golden();
    // The floor keeps an empty or shortened data file from passing, since the loop below would
    // then check little or nothing.
    ASSERT_GE(golden["cases"].size(), 11u);
    for (const Json::Value& c : golden["cases"]) {
        SCOPED_TRACE(c["name"].asString());
        // Table and toolbar are new for each case, so a state set for one node kind cannot carry
        // over into the next.
        CCommandStateTable table;
        SToolbarButtons toolbar;
        const SUIStateResult r =
            ApplyNodeKind(table, toolbar, c["kind"].asInt(), c["special"].asInt(), L"reader01");
        EXPECT_EQ(r.menu, c["menu"].asUInt());
        EXPECT_EQ(r.sideSearch, c["sideSearch"].asBool());
        EXPECT_EQ(toolbar.reportButton, c["reportButton"].asBool());
        EXPECT_EQ(toolbar.searchButton, c["searchButton"].asBool());
        EXPECT_EQ(toolbar.syncButton, c["syncButton"].asBool());
        // Compared as sets, so the order of the ids in the data does not matter, but one id too
        // many or too few on either side fails.
        std::set<UINT> disabled, expected;
        for (const auto& e : table.Entries())
            if (!e.enabled) disabled.insert(e.id);
        for (const Json::Value& id : c["tableDisabled"]) expected.insert(id.asUInt());
        EXPECT_EQ(disabled, expected);
        for (const auto& e : table.Entries()) EXPECT_EQ(e.check, 0) << e.id;
        std::map<UINT, bool> buttons;
        // JSON member names are strings, hence the stoul; the map comparison then demands the same
        // button ids as well as the same states.
        for (const std::string& id : c["toolbar"].getMemberNames()) buttons[std::stoul(id)] = c["toolbar"][id].asBool();
        EXPECT_EQ(toolbar.enabled, buttons);
    }
}

TEST(FrameCommandStates, LocalUseGetsMenu207WithoutTheTransferRecordsAndNoSyncButton) {
    for (const wchar_t* user : {L"locallumio", L"vemolumio", L"reader01"}) {
        CCommandStateTable table;
        SToolbarButtons toolbar;
        const bool local = std::wstring(user) != L"reader01";
        // Node kind and special value stay fixed, so the user name alone decides between menus 207
        // and 128.
        EXPECT_EQ(ApplyNodeKind(table, toolbar, 3, -1, user).menu, local ? 207u : 128u);
        EXPECT_EQ(toolbar.syncButton, !local);
    }
    // The comma expression makes Init run once, on the first pass through this line, and before
    // the module's resource instance is used to load the menus.
    static bool init = (_Module.Init(nullptr, nullptr), true);
    (void)init;
    HMENU normal = LoadMenuW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(128));
    HMENU local = LoadMenuW(_Module.GetResourceInstance(), MAKEINTRESOURCEW(207));
    ASSERT_TRUE(normal && local);
    ASSERT_EQ(GetMenuItemCount(normal), 9);
    ASSERT_EQ(GetMenuItemCount(local), 9);
    wchar_t text[64] = {};
    GetMenuStringW(local, 7, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"工具");
    // Both bars have nine entries, so position 7 is the same popup in each; the normal one begins
    // with 32898, while the local one holds 32897 and 32880 alone.
    HMENU toolsNormal = GetSubMenu(normal, 7), toolsLocal = GetSubMenu(local, 7);
    EXPECT_EQ(GetMenuItemID(toolsNormal, 0), 32898u);
    ASSERT_EQ(GetMenuItemCount(toolsLocal), 2);
    EXPECT_EQ(GetMenuItemID(toolsLocal, 0), 32897u);
    EXPECT_EQ(GetMenuItemID(toolsLocal, 1), 32880u);
    // A text with a backslash and a nested popup come through as written.
    HMENU reading = GetSubMenu(normal, 2);
    GetMenuStringW(reading, 32836, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"显示\\隐藏 目录");
    GetMenuStringW(GetSubMenu(reading, 10), 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"首页");

    // The popups take the table's states as they open; ids outside the table are left alone.
    CCommandStateTable table;
    // One id is disabled, one checked and one is foreign to the table; the menu is read back below
    // for all three.
    table.Enable(32777, false);
    table.SetCheck(32829, 1);
    table.Enable(32880, false);  // not in the table: not kept
    EXPECT_FALSE(table.Has(32880));
    EXPECT_TRUE(table.IsEnabled(32895));
    // Only the bar is passed in, yet 32829 sits in a popup inside a popup (entry 11 of the reading
    // menu), so the states have to reach nested levels too.
    table.ApplyToMenu(normal);
    EXPECT_EQ(GetMenuState(GetSubMenu(normal, 0), 32777, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    EXPECT_EQ(GetMenuState(GetSubMenu(normal, 0), 32782, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(GetSubMenu(reading, 11), 32829, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(GetMenuState(GetSubMenu(normal, 7), 32880, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The force flag marks an entry that keeps its state.
    table.ClearChanged();
    // The check is already 1 from above, so setting 1 again is no change; the same call with the
    // force argument marks the entry although its value stays the same.
    table.SetCheck(32829, 1);
    EXPECT_FALSE(table.Changed(32829));
    table.SetCheck(32829, 1, true);
    EXPECT_TRUE(table.Changed(32829));
    // Destroying a bar also destroys its popups, so the handles taken with GetSubMenu are not
    // freed separately and must not be used after this.
    DestroyMenu(normal);
    DestroyMenu(local);
}

TEST(FrameCommandStates, BackAndForwardFollowTheirLists) {
    CCommandStateTable table;
    SToolbarButtons toolbar;
    UpdateHistoryStates(table, toolbar, 0, 2);
    EXPECT_FALSE(table.IsEnabled(kCmdBack));
    EXPECT_TRUE(table.IsEnabled(kCmdForward));
    EXPECT_FALSE(toolbar.IsEnabled(kCmdBack));
    // The same table and toolbar are used again, so this call must switch Back on as well as
    // Forward off.
    UpdateHistoryStates(table, toolbar, 10, 0);
    EXPECT_TRUE(table.IsEnabled(kCmdBack));
    EXPECT_FALSE(toolbar.IsEnabled(kCmdForward));
}

TEST(FrameCaption, PressAndReleaseDecideByThePointOfRelease) {
    // The index in this array is the button's number in State(), and bit 1 << index stands for it
    // in the returned change masks: 1 minimise, 2 maximise, 4 close.
    const RECT b[3] = {{100, 2, 128, 24}, {128, 2, 156, 24}, {156, 2, 184, 24}};
    const POINT onMin{110, 10}, onMax{140, 10}, onClose{170, 10}, away{50, 60};
    struct Case {
        POINT down, up;
        int frameSet;
        bool maximized;
        UINT command;
    } cases[] = {
        {onClose, away, 0, false, 0},              // pressed a button, let go elsewhere
        {away, onClose, 0, false, SC_CLOSE},       // pressed elsewhere, let go over close
        {onMin, onMin, 0, false, SC_MINIMIZE},     //
        {onMax, onMax, 0, false, SC_MAXIMIZE},     //
        {onMax, onMax, 0, true, SC_RESTORE},       //
        {onClose, onClose, 1, false, 0},           // the system title bar: nothing is posted
    };
    for (const Case& c : cases) {
        CCaptionButtons buttons;
        bool askLeave = false;
        // The first move asks for a leave notice; the second, at the same point, must not, as
        // tracking is already on.
        buttons.OnMouseMove(c.down, b, &askLeave);
        EXPECT_TRUE(askLeave);
        buttons.OnMouseMove(c.down, b, &askLeave);
        EXPECT_FALSE(askLeave);
        buttons.OnLButtonDown(c.down, b);
        // Starts at 1, which no case expects, so a result of 0 shows that OnLButtonUp wrote it.
        UINT command = 1;
        const int changed = buttons.OnLButtonUp(c.up, b, c.frameSet, c.maximized, &command);
        EXPECT_EQ(command, c.command);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buttons.State(i), kNormal);
        // A press at `away` leaves all three buttons normal, so its release over close gives
        // SC_CLOSE yet changes no state; the other cases have a pressed button to reset, even
        // where the command is 0.
        EXPECT_EQ(changed != 0, c.down.x != away.x);
    }
    // Hot follows the pointer; a pressed button stays pressed while the pointer leaves it.
    CCaptionButtons buttons;
    EXPECT_EQ(buttons.OnMouseMove(onMin, b, nullptr), 1);
    EXPECT_EQ(buttons.State(0), kHot);
    // Two bits, because minimise goes back to normal while close becomes hot.
    EXPECT_EQ(buttons.OnMouseMove(onClose, b, nullptr), 1 | 4);
    EXPECT_EQ(buttons.OnLButtonDown(onClose, b), 4);
    EXPECT_EQ(buttons.State(2), kPressed);
    // Only minimise changes here: close is held down and keeps its pressed look.
    EXPECT_EQ(buttons.OnMouseMove(onMin, b, nullptr), 1);
    EXPECT_EQ(buttons.State(2), kPressed);
    // Leaving resets the hot minimise and the pressed close together, hence both bits.
    EXPECT_EQ(buttons.OnMouseLeave(), 1 | 4);
    EXPECT_FALSE(buttons.Tracking());
}

TEST(FrameCaption, HitTestTaskbarAndMaximisedSize) {
    const RECT drag{487, 0, 1193, 32};
    EXPECT_EQ(CaptionHitTest(POINT{600, 10}, drag, 0), HTCAPTION);
    EXPECT_EQ(CaptionHitTest(POINT{600, 40}, drag, 0), 0);
    EXPECT_EQ(CaptionHitTest(POINT{300, 10}, drag, 0), 0);  // the menu bar
    EXPECT_EQ(CaptionHitTest(POINT{600, 10}, drag, 1), 0);  // the system's title bar answers
    POINT to{};
    ASSERT_TRUE(PlaceBesideTaskbar(RECT{0, 0, 1920, 40}, &to));
    EXPECT_EQ(to.x, 0);
    EXPECT_EQ(to.y, 40);
    // The bar reaches two pixels off the screen, so x is its width, 60 - (-2) = 62, and not its
    // right edge at 60.
    ASSERT_TRUE(PlaceBesideTaskbar(RECT{-2, -2, 60, 1082}, &to));
    EXPECT_EQ(to.x, 62);
    EXPECT_EQ(to.y, 0);
    EXPECT_FALSE(PlaceBesideTaskbar(RECT{0, 1040, 1920, 1080}, &to));  // bottom
    EXPECT_FALSE(PlaceBesideTaskbar(RECT{1860, 0, 1920, 1080}, &to));  // right
    // Both start values are deliberate: x must be overwritten with 0, while y must keep its 5. The
    // height is that of the work area, 1080 - 40 = 1040.
    POINT size{}, pos{-8, 5};
    DrawnCaptionMinMax(RECT{0, 40, 1920, 1080}, &size, &pos);
    EXPECT_EQ(size.x, 1920);
    EXPECT_EQ(size.y, 1040);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 5);
}

TEST(LoginStateSizes, TextsAndShares) {
    // Units step by 1024: 1023 is still whole KB, 1536 / 1024 gives 1.50MB, and 3145728 / 1024 /
    // 1024 gives 3.00GB.
    EXPECT_EQ(FormatSizeKB(500), L"500KB");
    EXPECT_EQ(FormatSizeKB(1023), L"1023KB");
    EXPECT_EQ(FormatSizeKB(1536), L"1.50MB");
    EXPECT_EQ(FormatSizeKB(3145728), L"3.00GB");
    struct Case {
        uint32_t total, used;
        int percent, bar;
        std::wstring used_text;
    } cases[] = {
        {1000, 100, 10, 13, L"100KB"},     // 7 to 13 per cent drawn as 13
        {1000, 60, 6, 6, L"60KB"},          //
        {1000, 140, 14, 14, L"140KB"},      //
        {2048, 4096, 100, 100, L"2.00MB"},  // above the total: the total twice
        {0, 0, 0, 0, L"0KB"},               // no storage: an empty bar, no division
        {0, 500, 0, 0, L"0KB"},
        {4194304000u, 4194304000u, 100, 100, L"4000.00GB"},  // no overflow of used * 100
    };
    for (const Case& c : cases) {
        // The used size is capped at the total first: 4096 of 2048 reads 2.00MB and 100 per cent,
        // and 500 of 0 reads 0KB. In the last case used * 100 is 419430400000, beyond 32 bits.
        const SUsedShare s = ComputeUsedShare(c.total, c.used);
        EXPECT_EQ(s.percent, c.percent) << c.total << " " << c.used;
        EXPECT_EQ(s.barValue, c.bar) << c.total << " " << c.used;
        EXPECT_EQ(s.usedText, c.used_text);
    }
}

}  // namespace
