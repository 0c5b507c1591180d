// Menus: items by command and position, states, item information, templates of the module's
// resources; popup menus in their loop (placement in the work area, notices to the owner in
// order, keys, the drawing of checked and grey items, scrolling, WM_QUIT passed on).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Menus.h"
#include "Platform/System/Error.h"
#include "Platform/System/SysInfo.h"

namespace {

// What the menu's owner window saw, and what it does while a menu is open. A test that opens a
// second menu assigns a fresh Owner{} first, which empties the log and arms onIdle again.
struct Owner {
    std::vector<std::string> log;
    std::function<void(HWND menu)> onIdle;  // run at the first WM_ENTERIDLE of each loop
    // Nothing but a fresh Owner{} resets this. With it still set, onIdle wouldn't run, no keys
    // would be posted and the next menu loop would go on waiting.
    bool idled = false;
    HWND menuShownAtInit = nullptr;
};
// Points at the fixture's member, so it stays right when a test assigns a new Owner to that
// member.
Owner* g_owner = nullptr;

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_ENTERMENULOOP: g_owner->log.push_back("enter"); return 0;
        case WM_EXITMENULOOP: g_owner->log.push_back("exit"); return 0;
        case WM_INITMENUPOPUP:
            g_owner->log.push_back("init " + std::to_string(LOWORD(l)));
            // #32768 is the window class of popup menus, so null here means that no menu is on the
            // screen yet.
            g_owner->menuShownAtInit = FindWindowW(L"#32768", nullptr);
            return 0;
        case WM_UNINITMENUPOPUP: g_owner->log.push_back("uninit"); return 0;
        case WM_MENUSELECT:
            // Flags of 0xFFFF without a menu handle say that the menu has closed; otherwise the
            // low word is the command selected.
            g_owner->log.push_back(HIWORD(w) == 0xFFFF && !l ? "select end" : "select " + std::to_string(LOWORD(w)));
            return 0;
        case WM_ENTERIDLE:
            // The loop sends this when it has no more messages, so the menu is up and waiting for
            // input. The mark is set before the call, so that an idle message during onIdle
            // doesn't run it again.
            if (w == MSGF_MENU && !g_owner->idled && g_owner->onIdle) {
                g_owner->idled = true;
                g_owner->onIdle(reinterpret_cast<HWND>(l));
            }
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        g_owner = &owner;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = L"MenuTestOwner";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, L"MenuTestOwner", L"owner", WS_POPUP, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        SetActiveWindow(top);
    }
    void TearDown() override {
        DestroyWindow(top);
        g_owner = nullptr;
    }
    // Posted, not sent: the menu loop takes the keys from the queue in the order of the calls,
    // after onIdle has returned.
    void Key(UINT vk) { PostMessageW(top, WM_KEYDOWN, vk, 0); }
    // A popup of items 100.. with the texts given ("-" a separator).
    static HMENU Popup(const std::vector<std::wstring>& texts) {
        HMENU m = CreatePopupMenu();
        // Separators use up no id: "one", "-", "two", "three" get 100, 101 and 102 for the three
        // texts.
        UINT id = 100;
        for (const std::wstring& t : texts) {
            if (t == L"-") AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            else AppendMenuW(m, MF_STRING, id++, t.c_str());
        }
        return m;
    }
    Owner owner;
    HWND top = nullptr;
};

// id is a command unless flags says MF_BYPOSITION. An item that isn't found leaves the zeroed
// buffer, an empty text.
std::wstring TextOf(HMENU m, UINT id, UINT flags = MF_BYCOMMAND) {
    wchar_t buf[64] = {};
    GetMenuStringW(m, id, buf, 64, flags);
    return buf;
}

}  // namespace

TEST_F(Menus, ItemsByCommandAndPositionWithTheirStates) {
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 110, L"inner");
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 100, L"a");
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"sub");
    InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 99, L"first");
    // By command the new item goes before the one named, here 100. The order is now 99, 98, 100
    // and the submenu at position 3, which the positions below rely on.
    InsertMenuW(m, 100, MF_BYCOMMAND | MF_STRING, 98, L"before a");
    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 99u);
    EXPECT_EQ(GetMenuItemID(m, 1), 98u);
    EXPECT_EQ(GetMenuItemID(m, 3), static_cast<UINT>(-1)) << "a submenu has no id";
    EXPECT_EQ(GetSubMenu(m, 3), sub);
    // Commands are found inside submenus too.
    EXPECT_EQ(TextOf(m, 110), L"inner");
    // Returns the state before the call. The item is found from the outer menu although it belongs
    // to the submenu.
    EXPECT_EQ(CheckMenuItem(m, 110, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(sub, 110, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 999, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(m, 100, MF_GRAYED), MF_ENABLED);
    // The answer is again the earlier state, so it confirms that the call before it greyed the
    // item.
    EXPECT_EQ(EnableMenuItem(m, 100, MF_ENABLED), MF_GRAYED);
    // For a submenu the high byte holds its number of items, here 1.
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (1 << 8)));
    // Replaces id and text together, so the item is 101 from here on.
    ModifyMenuW(m, 100, MF_BYCOMMAND | MF_STRING, 101, L"b");
    EXPECT_EQ(TextOf(m, 101), L"b");
    // The group is positions 0 to 2, and position 1, command 98, gets the mark.
    EXPECT_TRUE(CheckMenuRadioItem(m, 0, 2, 1, MF_BYPOSITION));
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE;
    GetMenuItemInfoW(m, 1, TRUE, &mi);
    EXPECT_TRUE(mi.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(mi.fState & MFS_CHECKED);
    // Item bitmaps are kept.
    HBITMAP bmp = CreateBitmap(16, 16, 1, 32, nullptr);
    mi.fMask = MIIM_BITMAP;
    mi.hbmpItem = bmp;
    EXPECT_TRUE(SetMenuItemInfoW(m, 101, FALSE, &mi));
    // Cleared first, so that the handle compared below must have come from the menu.
    mi.hbmpItem = nullptr;
    GetMenuItemInfoW(m, 101, FALSE, &mi);
    EXPECT_EQ(mi.hbmpItem, bmp);
    EXPECT_TRUE(SetMenuDefaultItem(m, 99, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 99u);
    // RemoveMenu keeps the submenu, DeleteMenu destroys it.
    EXPECT_TRUE(RemoveMenu(m, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    // After RemoveMenu the submenu belongs to no menu. It is appended again at position 3, so that
    // DeleteMenu can be seen to destroy it.
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"sub");
    EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // The menu kept just the handle; the bitmap remains the test's to delete, after the menu that
    // used it is gone.
    DeleteObject(bmp);
}

TEST_F(Menus, TemplatesOfTheModulesResources) {
    // The menu with the id 128 must be in the test program's own resources, with the texts and
    // states checked below.
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(TextOf(bar, 0, MF_BYPOSITION), L"&File");
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(TextOf(file, 100), L"&Open\tCtrl+O");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(file, 103, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // The bar's second entry is a plain command, not a submenu, so it has an id.
    EXPECT_EQ(GetMenuItemID(bar, 1), 102u);
    EXPECT_EQ(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(999)), nullptr);
    // A template begins with a 16-bit version, here 2 with its low byte first.
    const unsigned char unknown[] = {2, 0, 0, 0, 0, 0, 0, 0};  // no template version we know
    EXPECT_EQ(LoadMenuIndirectW(unknown), nullptr);
    DestroyMenu(bar);
}

TEST_F(Menus, PopupNotifiesItsOwnerInOrderAndReturnsTheChoice) {
    // The ids are 100, 101 and 102; the separator has none.
    HMENU m = Popup({L"one", L"-", L"two", L"three"});
    EnableMenuItem(m, 102, MF_GRAYED);  // "three"
    owner.onIdle = [this](HWND menu) {
        EXPECT_NE(menu, nullptr);
        Key(VK_DOWN);
        Key(VK_DOWN);   // skips the separator
        Key(VK_RETURN);
    };
    // The return value is the command itself, so no WM_COMMAND is needed to learn the choice.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 300, 300, top, nullptr), 101);
    EXPECT_EQ(owner.menuShownAtInit, nullptr) << "WM_INITMENUPOPUP comes before the menu shows";
    EXPECT_EQ(owner.log, (std::vector<std::string>{"enter", "init 0", "select 100", "select 101", "uninit", "select end", "exit"}));
    // A grey item is not chosen by Enter; Esc dismisses with 0.
    owner = Owner{};
    owner.onIdle = [this](HWND) {
        // End selects the last item, the grey "three". Enter leaves the menu open, so it takes the
        // Escape after it to end the loop, with 0.
        Key(VK_END);
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    };
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 300, 300, top, nullptr), 0);
    // Without TPM_RETURNCMD the choice is posted to the owner as WM_COMMAND.
    owner = Owner{};
    owner.onIdle = [this](HWND) {
        Key(VK_HOME);
        Key(VK_RETURN);
    };
    // Here the result just says that the call succeeded; the command waits in the owner's queue
    // until it is fetched below.
    EXPECT_TRUE(TrackPopupMenu(m, 0, 300, 300, 0, top, nullptr));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, top, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), 100);
    DestroyMenu(m);
}

TEST_F(Menus, PopupStaysInsideTheWorkAreaAndDrawsItsMarks) {
    HMENU m = Popup({L"checked", L"grey", L"plain"});
    CheckMenuItem(m, 100, MF_CHECKED);
    EnableMenuItem(m, 101, MF_GRAYED);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT shown{};
    // -1 stays if onIdle doesn't run, and then the checks at the end fail.
    int markPixels = -1, greyPixels = -1;
    COLORREF ground = 0;
    owner.onIdle = [&](HWND menu) {
        GetWindowRect(menu, &shown);
        HDC dc = GetDC(menu);
        // A point above the letters of the first item, which gives the menu's plain background.
        ground = GetPixel(dc, 60, 4);
        markPixels = greyPixels = 0;
        // The first item covers y 3 to 24, and its mark stands in the column left of the texts, x
        // 3 to 30.
        for (int y = 3; y < 25; ++y)
            for (int x = 3; x < 31; ++x) markPixels += GetPixel(dc, x, y) == RGB(0, 0, 0);
        // The grey item's glyphs are grey, never near black.
        int black = 0;
        // The second item follows at y 25 to 46, with its text from x = 31.
        for (int y = 25; y < 47; ++y)
            for (int x = 31; x < 100; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                greyPixels += GetRValue(c) >= 100 && GetRValue(c) < 200 && GetRValue(c) == GetBValue(c);
                black += GetRValue(c) < 90;
            }
        // One near-black pixel turns the count negative, so text drawn dark fails the same check
        // as text not drawn at all.
        if (black) greyPixels = -black;
        ReleaseDC(menu, dc);
        Key(VK_ESCAPE);
    };
    // At the screen's bottom-right corner the menu opens to the left and above the point.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, work.right - 5, work.bottom - 5, top, nullptr), 0);
    EXPECT_LE(shown.right, work.right);
    EXPECT_LE(shown.bottom, work.bottom);
    // The menu's right edge is on the point asked for: it was opened to the left of it, not merely
    // pushed back into the work area.
    EXPECT_EQ(shown.right, work.right - 5);
    EXPECT_EQ(ground, RGB(0xF0, 0xF0, 0xF0));
    EXPECT_GT(markPixels, 6) << "the check mark";
    EXPECT_GT(greyPixels, 6) << "the grey text";
    DestroyMenu(m);
}

TEST_F(Menus, LongMenusScrollAndQuitIsPassedOn) {
    HMENU m = CreatePopupMenu();
    // Commands 1000 to 5999, far more rows than a screen holds. End has to scroll to the last one
    // for Enter to return 5999.
    for (UINT i = 0; i < 5000; ++i) AppendMenuW(m, MF_STRING, 1000 + i, (L"item " + std::to_wstring(i)).c_str());
    RECT work{}, shown{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    owner.onIdle = [&](HWND menu) {
        GetWindowRect(menu, &shown);
        Key(VK_END);
        Key(VK_RETURN);
    };
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 10, 10, top, nullptr), 5999);
    // The height is held to the whole work area, although the menu was asked for at y = 10.
    EXPECT_EQ(shown.bottom - shown.top, work.bottom - work.top);
    // A WM_QUIT during the menu ends it and reaches the program's loop afterwards.
    owner = Owner{};
    // Posts the quit message while the menu's loop is running, which then has to end without a
    // choice.
    owner.onIdle = [](HWND) { PostQuitMessage(7); };
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 10, 10, top, nullptr), 0);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT. ASSERT, because msg is read for the exit code next.
    ASSERT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 7u);
    // A value that is no menu handle fails at once with 0 and an error code, not like a dismissed
    // menu.
    EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), TPM_RETURNCMD, 0, 0, top, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    DestroyMenu(m);
}
