// Dialogs from templates: DLGTEMPLATE and DLGTEMPLATEEX read into the dialog and its items
// (classes by name and atom, texts, ids, styles, the font, dialog units), WM_INITDIALOG and
// its focus rule, the default button, and the modal loop (owner disabled, EndDialog,
// Enter, Esc, WM_QUIT passed on).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowImpl.h"

namespace {

// Builds a template word by word.
struct Template {
    // The template as 16-bit words, the unit both template forms are laid out in. An even count of
    // words means the next one lands on a DWORD boundary, counted from the buffer's start.
    std::vector<WORD> w;
    void Dword(DWORD v) {
        // Low word first, as a little-endian DWORD lies in memory: 0x00010002 goes in as 0x0002,
        // then 0x0001.
        w.push_back(static_cast<WORD>(v & 0xFFFF));
        w.push_back(static_cast<WORD>(v >> 16));
    }
    void Text(const std::wstring& s) {
        for (wchar_t c : s) w.push_back(static_cast<WORD>(c));
        w.push_back(0);
    }
    void Align() {
        // Items start on DWORD boundaries: 27 words get one zero word of padding, 28 get none.
        if (w.size() % 2) w.push_back(0);
    }
    void Header(bool ex, DWORD style, WORD count, short x, short y, short cx, short cy, const std::wstring& title) {
        // The extended form opens with version 1 and the mark 0xFFFF, then help id, extended style
        // and style. The plain form has the style first, then the extended style.
        if (ex) {
            w.push_back(1);
            w.push_back(0xFFFF);
            Dword(0);
            Dword(0);
            // DS_SETFONT is forced in because the point size and face name are written below in
            // both forms; without the flag a reader would take those words for the first item.
            Dword(style | DS_SETFONT);
        } else {
            Dword(style | DS_SETFONT);
            Dword(0);
        }
        // Must equal the number of Item calls that follow, since the reader has no other end mark.
        w.push_back(count);
        for (short v : {x, y, cx, cy}) w.push_back(static_cast<WORD>(v));
        w.push_back(0);  // no menu
        w.push_back(0);  // the dialog class
        Text(title);
        w.push_back(9);  // points
        // The extended form carries two more words between size and face: the weight, then italic
        // and character set as one byte apiece.
        if (ex) {
            w.push_back(FW_NORMAL);
            w.push_back(0);
        }
        Text(L"Noto Sans CJK SC");
    }
    // Appends one item. A non-zero atom is written as 0xFFFF and the atom, and cls is then
    // ignored; with atom 0 the class goes in by name.
    void Item(bool ex, DWORD style, short x, short y, short cx, short cy, DWORD id, WORD atom, const std::wstring& cls,
              const std::wstring& text) {
        Align();
        if (ex) {
            Dword(0);
            Dword(0);
            Dword(style | WS_CHILD | WS_VISIBLE);
        } else {
            Dword(style | WS_CHILD | WS_VISIBLE);
            Dword(0);
        }
        for (short v : {x, y, cx, cy}) w.push_back(static_cast<WORD>(v));
        // The id is a DWORD in the extended form but a WORD in the plain one, so a plain template
        // keeps just its low 16 bits.
        if (ex) Dword(id);
        else w.push_back(static_cast<WORD>(id));
        if (atom) {
            w.push_back(0xFFFF);
            w.push_back(atom);
        } else {
            Text(cls);
        }
        Text(text);
        w.push_back(0);  // no creation data
    }
    // Points into w, so it holds as long as this Template lives and nothing more is appended.
    LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(w.data()); }
};

// A dialog of a label, a check box, the buttons OK (default) and Cancel, a progress bar.
Template Sample(bool ex, DWORD style = DS_MODALFRAME | WS_CAPTION | WS_SYSMENU) {
    Template t;
    t.Header(ex, style, 5, 10, 10, 200, 100, L"导入");
    // The label comes first but has no WS_TABSTOP, so the first tab stop is the check box 101.
    t.Item(ex, SS_LEFT, 7, 7, 180, 10, 100, 0x82, L"", L"选择导入的格式：");
    t.Item(ex, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 22, 100, 12, 101, 0x80, L"", L"去除重复");
    // The one item with atom 0, which takes the path of a class given by name.
    t.Item(ex, 0, 7, 40, 180, 10, 102, 0, L"msctls_progress32", L"");
    t.Item(ex, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 78, 50, 14, IDOK, 0x80, L"", L"确定");
    t.Item(ex, BS_PUSHBUTTON | WS_TABSTOP, 145, 78, 50, 14, IDCANCEL, 0x80, L"", L"取消");
    return t;
}

// What Proc records, and the script it plays: one entry of steps per timer tick, which lets a test
// act from inside a modal loop that has not yet returned.
struct Seen {
    LPARAM initParam = 0;
    HWND initFocus = nullptr;
    std::vector<int> commands;
    // Starts true, so a test that expects false also proves that its step ran.
    bool ownerEnabled = true;
    int step = 0;
    std::vector<std::function<void(HWND)>> steps;
};
// Proc's way to the running test's record. It must be set whenever a dialog using Proc exists, as
// Proc reads it without a null check.
Seen* g_seen = nullptr;

INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_INITDIALOG:
            g_seen->initParam = l;
            g_seen->initFocus = reinterpret_cast<HWND>(w);
            // The timer runs just for scripted dialogs; its ticks reach Proc through whichever
            // loop is dispatching at the time.
            if (!g_seen->steps.empty()) SetTimer(h, 1, 10, nullptr);
            return TRUE;
        case WM_TIMER:
            // step is advanced before the call, so a tick arriving while a step runs takes the
            // next entry. Ticks after the last entry do nothing.
            if (g_seen->step < static_cast<int>(g_seen->steps.size())) g_seen->steps[g_seen->step++](h);
            return TRUE;
        case WM_COMMAND:
            g_seen->commands.push_back(LOWORD(w));
            // 42 and 43 differ from the button ids, so a test can tell EndDialog's result from a
            // command id. Other commands, such as 101 from the check box, are just recorded.
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(h, LOWORD(w) == IDOK ? 42 : 43);
            return TRUE;
        default:
            return FALSE;
    }
}

std::wstring Text(HWND h) {
    wchar_t buf[128] = {};
    GetWindowTextW(h, buf, 128);
    return buf;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = &seen;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"DialogTestOwner";
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, L"DialogTestOwner", L"owner", WS_POPUP, 100, 100, 800, 600, nullptr, nullptr, nullptr,
                                nullptr);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override {
        // The owner goes first, while g_seen is still set, because dialogs destroyed along with it
        // may still send messages to Proc.
        DestroyWindow(owner);
        g_seen = nullptr;
    }
    HWND owner = nullptr;
    Seen seen;
};

TEST_F(Dialogs, TemplatesOfBothFormsMakeTheDialogAndItsItems) {
    for (bool ex : {false, true}) {
        Template t = Sample(ex);
        HWND h = CreateDialogIndirectParamW(nullptr, t.Get(), owner, Proc, 77);
        ASSERT_TRUE(h) << ex;
        EXPECT_EQ(Text(h), L"导入");
        EXPECT_EQ(seen.initParam, 77);
        EXPECT_EQ(seen.initFocus, GetDlgItem(h, 101)) << "the first tab stop";
        EXPECT_EQ(GetFocus(), GetDlgItem(h, 101));
        EXPECT_EQ(Text(GetDlgItem(h, 100)), L"选择导入的格式：");
        EXPECT_EQ(Text(GetDlgItem(h, IDOK)), L"确定");
        wchar_t cls[64] = {};
        GetClassNameW(GetDlgItem(h, 102), cls, 64);
        EXPECT_EQ(std::wstring(cls), L"msctls_progress32");
        GetClassNameW(GetDlgItem(h, 101), cls, 64);
        EXPECT_EQ(std::wstring(cls), L"Button");
        // Dialog units: the item's rectangle is MapDialogRect of the template's.
        RECT units{90, 78, 140, 92};
        ASSERT_TRUE(MapDialogRect(h, &units));
        RECT r;
        GetWindowRect(GetDlgItem(h, IDOK), &r);
        POINT o{0, 0};
        // GetWindowRect answers in screen coordinates while the template counts from the client
        // area, so the client origin is subtracted.
        ClientToScreen(h, &o);
        EXPECT_EQ(r.left - o.x, units.left);
        EXPECT_EQ(r.top - o.y, units.top);
        // The size is mapped from 0 rather than taken from the mapped corners, as rounding could
        // differ. With 7 pixels to 4 units, 90 and 140 map to 158 and 245, which are 87 apart,
        // while 50 maps to 88.
        RECT extent{0, 0, 50, 14};  // the item's width and height, in units
        MapDialogRect(h, &extent);
        EXPECT_EQ(r.right - r.left, extent.right);
        EXPECT_EQ(r.bottom - r.top, extent.bottom);
        RECT client;
        GetClientRect(h, &client);
        // The template's 200 by 100 is the client area; caption and frame lie outside it.
        RECT size{0, 0, 200, 100};
        MapDialogRect(h, &size);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        // The font went to every item; not shown (no WS_VISIBLE).
        EXPECT_TRUE(SendMessageW(GetDlgItem(h, 101), WM_GETFONT, 0, 0));
        EXPECT_FALSE(IsWindowVisible(h));
        // The default button.
        EXPECT_EQ(SendMessageW(h, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        // Moving the default must also swap the two buttons' styles, which the next checks read
        // from the low four bits, where the button type is kept.
        SendMessageW(h, DM_SETDEFID, IDCANCEL, 0);
        EXPECT_EQ(LOWORD(SendMessageW(h, DM_GETDEFID, 0, 0)), IDCANCEL);
        EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(h, IDCANCEL), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
        EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(h, IDOK), GWL_STYLE) & 0xF, BS_PUSHBUTTON);
        DestroyWindow(h);
        // Once destroyed, the handle is no dialog any more and there are no units to map by.
        EXPECT_FALSE(MapDialogRect(h, &units));
    }
}

TEST_F(Dialogs, ChildTemplateMakesAPaneOfItsParent) {
    Template t = Sample(true, DS_CONTROL | WS_CHILD | WS_VISIBLE);
    HWND h = CreateDialogIndirectParamW(nullptr, t.Get(), owner, Proc, 5);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetParent(h), owner);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(seen.initParam, 5);
    // At the template's place in the parent's client area, with its items.
    RECT units{10, 10, 210, 110};
    // The corners are the template's x, y and x + cx, y + cy: 10 + 200 = 210 and 10 + 100 = 110.
    ASSERT_TRUE(MapDialogRect(h, &units));
    RECT r;
    GetWindowRect(h, &r);
    // The RECT is passed as two POINTs, so both corners go from screen to owner coordinates.
    MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, units.left);
    EXPECT_EQ(r.top, units.top);
    EXPECT_EQ(r.right - r.left, units.right - units.left);
    EXPECT_EQ(Text(GetDlgItem(h, IDOK)), L"确定");
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(h));
    // The owner is already gone, and the pane with it; null keeps TearDown from destroying the old
    // handle again.
    owner = nullptr;
}

TEST_F(Dialogs, ModalDialogEndsWithItsResultAndTheOwnerIsDisabledMeanwhile) {
    Template t = Sample(true, DS_MODALFRAME | DS_CENTER | WS_CAPTION);
    // The first step samples the owner from inside the modal loop and sends the click, so command
    // 101 is recorded before the next tick. The second posts Enter rather than sending it, since
    // the loop handles dialog keys on messages it takes from the queue.
    seen.steps = {[&](HWND h) {
                      seen.ownerEnabled = IsWindowEnabled(owner) != FALSE;
                      SendMessageW(GetDlgItem(h, 101), BM_CLICK, 0, 0);
                  },
                  [](HWND h) { PostMessageW(GetFocus() ? GetFocus() : h, WM_KEYDOWN, VK_RETURN, 0); }};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, Proc, 0), 42);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(seen.commands, (std::vector<int>{101, IDOK}));
    // Esc answers Cancel.
    seen = Seen{};
    // Esc is posted to the OK button, yet the answer expected is Cancel's 43.
    seen.steps = {[](HWND h) { PostMessageW(GetDlgItem(h, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); }};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, Proc, 0), 43);
    EXPECT_FALSE(FindWindowW(L"#32770", L"导入"));
}

TEST_F(Dialogs, QuitEndsTheModalLoopAndIsPassedOn) {
    Template t = Sample(false);
    seen.steps = {[](HWND) { PostQuitMessage(5); }};
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), owner, Proc, 0), 0);
    MSG m;
    // Taking WM_QUIT off the queue proves it was posted again, and keeps it from ending a later
    // test's loop.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(Dialogs, ShownDialogIsDrawnOnTheButtonFace) {
    Template t = Sample(false, DS_MODALFRAME | WS_CAPTION | WS_VISIBLE);
    HWND h = CreateDialogIndirectParamW(nullptr, t.Get(), owner, Proc, 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(IsWindowVisible(h));
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    RECT label{7, 7, 187, 17};
    MapDialogRect(h, &label);
    HDC dc = GetDC(h);
    RECT c;
    GetClientRect(h, &c);
    // A spot clear of items: at half height the progress bar ends at unit 187 of 200, and the
    // Cancel button, lower down, at 195.
    EXPECT_EQ(GetPixel(dc, c.right - 3, c.bottom / 2), RGB(240, 240, 240));
    int dark = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            const COLORREF p = GetPixel(dc, x, y);
            // Adds 1 for a pixel whose three channels are all below 100, which the grey ground of
            // 240 is not.
            dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100;
        }
    ReleaseDC(h, dc);
    EXPECT_GT(dark, 20) << "the label's text";
    DestroyWindow(h);
}

// The compiled templates of this program (dialogs.vrc): the modal dialog 300 through
// DialogBoxParamW, its radio group walked by GetNextDlgGroupItem, the page 301 made inside it
// by CreateDialogParamW as a child, and a window object's dialog made from the same page.
struct Compiled {
    std::vector<std::string> notes;
    HWND page = nullptr;
};
Compiled* g_compiled = nullptr;

// FALSE for every message leaves them all to the dialog's own handling, which is why the page can
// still answer DM_GETDEFID.
INT_PTR CALLBACK PageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

INT_PTR CALLBACK CompiledProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m != WM_INITDIALOG) return FALSE;
    Compiled& c = *g_compiled;
    // Turns a window into its id as text, with "none" for null, so a failed lookup shows up in the
    // notes.
    auto id = [](HWND x) { return x ? std::to_string(GetDlgCtrlID(x)) : std::string("none"); };
    c.notes.push_back("focus " + id(reinterpret_cast<HWND>(w)));
    HWND first = GetDlgItem(h, 10);
    // Expected "next 11 13 10 13 2": 10 goes to 11, 11 skips 12 to 13, 13 wraps to 10, 10
    // backwards wraps to 13, and button 1 goes to 2.
    c.notes.push_back("next " + id(GetNextDlgGroupItem(h, first, FALSE)) + " " +
                      id(GetNextDlgGroupItem(h, GetDlgItem(h, 11), FALSE)) + " " +  // 12 is disabled
                      id(GetNextDlgGroupItem(h, GetDlgItem(h, 13), FALSE)) + " " +  // wraps to the group's first
                      id(GetNextDlgGroupItem(h, first, TRUE)) + " " + id(GetNextDlgGroupItem(h, GetDlgItem(h, 1), FALSE)));
    c.page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(301), h, PageProc, 0);
    if (c.page) {
        RECT r{};
        GetWindowRect(c.page, &r);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        RECT units{10, 20, 110, 60};
        MapDialogRect(c.page, &units);
        c.notes.push_back(std::string("page ") + ((GetWindowLongW(c.page, GWL_STYLE) & WS_CHILD) ? "child" : "popup") +
                          (GetParent(c.page) == h ? " of the dialog" : " elsewhere") +
                          (r.left - o.x == units.left && r.top - o.y == units.top ? " at its place" : " misplaced") +
                          (GetDlgItem(c.page, 21) ? " with its edit" : " empty"));
        const LRESULT def = SendMessageW(c.page, DM_GETDEFID, 0, 0);
        c.notes.push_back("page default " + std::to_string(LOWORD(def)));
    }
    // Ending the dialog during its own WM_INITDIALOG makes DialogBoxParamW return 7 without any
    // input. The page is a child and goes with it.
    EndDialog(h, 7);
    return TRUE;
}

class CPage : public CDialogImpl<CPage> {
public:
    // CDialogImpl takes the template's resource id from IDD.
    enum { IDD = 301 };
    BEGIN_MSG_MAP(CPage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInit)
    END_MSG_MAP()
    LRESULT OnInit(UINT, WPARAM, LPARAM, BOOL&) {
        initialised = true;
        return TRUE;
    }
    bool initialised = false;
};

TEST_F(Dialogs, CompiledTemplatesMakeModalDialogsAndChildPages) {
    Compiled c;
    g_compiled = &c;
    EXPECT_EQ(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(300), owner, CompiledProc, 0), 7);
    // Cleared before c goes out of scope; CompiledProc reads it just at WM_INITDIALOG, which is
    // over by now.
    g_compiled = nullptr;
    EXPECT_EQ(c.notes, (std::vector<std::string>{"focus 10", "next 11 13 10 13 2", "page child of the dialog at its place with its edit",
                                                 "page default 22"}));

    // A window object's modeless dialog of the same template: its map sees WM_INITDIALOG and
    // the dialog keeps its own handling (the template's default button).
    CPage page;
    ASSERT_TRUE(page.Create(owner));
    EXPECT_TRUE(page.initialised);
    EXPECT_EQ(GetParent(page.m_hWnd), owner);
    EXPECT_TRUE(GetDlgItem(page.m_hWnd, 21));
    EXPECT_EQ(LOWORD(SendMessageW(page.m_hWnd, DM_GETDEFID, 0, 0)), 22);
    // The window must go before the object, because its messages are delivered to page.
    page.DestroyWindow();
    // A name the module lacks still gives the plain dialog.
    HWND plain = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(4711), owner, PageProc, 0);
    EXPECT_TRUE(plain);
    DestroyWindow(plain);
}

TEST_F(Dialogs, MissingTemplatesFail) {
    // The modal call answers -1 for a template it cannot find, which no EndDialog value used in
    // these tests can be mistaken for.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(4711), owner, Proc, 0), -1);
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, Proc, 0), -1);
    // The owner is an ordinary window, not a dialog, so there is nothing to end.
    EXPECT_FALSE(EndDialog(owner, 1));
}

}  // namespace
