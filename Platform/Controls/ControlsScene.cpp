// The controls scene: the standard controls in the probe's window.
#include "Platform/Controls/ControlsScene.h"

#include <cstdio>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::controls {
namespace {

struct Item {
    int id;
    LPCWSTR cls;
    LPCWSTR text;
    DWORD style;
    RECT rect;
};
const Item kItems[] = {
    {1, WC_BUTTONW, L"确定", BS_DEFPUSHBUTTON | WS_TABSTOP, {20, 20, 110, 48}},
    {2, WC_BUTTONW, L"自动保存", BS_AUTOCHECKBOX | WS_TABSTOP, {130, 22, 240, 46}},
    {3, WC_BUTTONW, L"列表", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {260, 22, 340, 46}},
    {4, WC_BUTTONW, L"卡片", BS_AUTORADIOBUTTON, {350, 22, 430, 46}},
    {5, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, {20, 60, 220, 260}},
    {8, PROGRESS_CLASSW, L"", 0, {240, 64, 440, 82}},
    {9, TRACKBAR_CLASSW, L"", TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, {450, 56, 620, 92}},
    {11, WC_STATICW, L"就绪", SS_LEFT | SS_ENDELLIPSIS, {20, 440, 300, 460}},
};

HFONT SceneFont() {
    static HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    return font;
}

std::string Number(long long v) { return std::to_string(v); }

}  // namespace

const SceneControl kControlsSceneRects[] = {
    {1, kItems[0].rect}, {2, kItems[1].rect}, {3, kItems[2].rect}, {4, kItems[3].rect},
    {5, kItems[4].rect}, {8, kItems[5].rect}, {9, kItems[6].rect}, {11, kItems[7].rect},
};
const int kControlsSceneCount = static_cast<int>(sizeof kControlsSceneRects / sizeof kControlsSceneRects[0]);

bool CreateControlsScene(HWND parent) {
    RegisterStandardControls();
    for (const Item& it : kItems) {
        HWND h = CreateWindowExW(0, it.cls, it.text, WS_CHILD | WS_VISIBLE | it.style, it.rect.left, it.rect.top,
                                 it.rect.right - it.rect.left, it.rect.bottom - it.rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), nullptr, nullptr);
        if (!h) return false;
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(SceneFont()), FALSE);
    }
    CheckDlgButton(parent, 3, BST_CHECKED);
    for (LPCWSTR item : {L"题录", L"全文", L"笔记"}) SendDlgItemMessageW(parent, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageW(parent, 5, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(parent, 8, PBM_SETPOS, 50, 0);
    SendDlgItemMessageW(parent, 9, TBM_SETRANGE, FALSE, MAKELPARAM(25, 500));
    SendDlgItemMessageW(parent, 9, TBM_SETTICFREQ, 25, 0);
    SendDlgItemMessageW(parent, 9, TBM_SETPOS, TRUE, 100);
    SetFocus(GetDlgItem(parent, 1));
    return true;
}

void DrawControlsSceneGround(HDC dc, const RECT& client) { FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE)); }

std::string ControlsSceneEvent(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (!lParam) return {};
            return "WM_COMMAND " + Number(LOWORD(wParam)) + " " + Number(static_cast<short>(HIWORD(wParam)));
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            if (!h || h->code == NM_CUSTOMDRAW) return {};
            return "WM_NOTIFY " + Number(static_cast<long long>(h->idFrom)) + " " + Number(static_cast<int>(h->code));
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (!lParam) return {};
            return std::string(message == WM_HSCROLL ? "WM_HSCROLL " : "WM_VSCROLL ") +
                   Number(GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) + " " + Number(LOWORD(wParam)) + " " +
                   Number(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        default:
            return {};
    }
}

std::string ControlsSceneDump(HWND parent) {
    std::string out;
    for (int id : {2, 3, 4}) out += Number(id) + "\t" + Number(IsDlgButtonChecked(parent, id)) + "\n";
    out += "5\t" + Number(SendDlgItemMessageW(parent, 5, CB_GETCURSEL, 0, 0)) + "\n";
    out += "8\t" + Number(SendDlgItemMessageW(parent, 8, PBM_GETPOS, 0, 0)) + "\n";
    out += "9\t" + Number(SendDlgItemMessageW(parent, 9, TBM_GETPOS, 0, 0)) + "\n";
    return out;
}

}  // namespace vemo::platform::controls
