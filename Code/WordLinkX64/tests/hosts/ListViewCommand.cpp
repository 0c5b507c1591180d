// host-wordlink-dialog listview: the owner-drawn list view with two columns of texts; and
// host-wordlink-dialog languages: the language table.

#include <json/json.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Code/WordLinkX64/Controls/LanguageTable.h"
#include "Code/WordLinkX64/Controls/MultiLineListViewCtrl.h"
#include "Code/WordLinkX64/tests/hosts/Commands.h"
#include "Code/WordLinkX64/tests/hosts/HostSupport.h"

namespace wordlink_dialog {

namespace {

// Child window ID of the list. CreateWindowExW takes it in its menu argument.
constexpr int kListId = 1001;

int ListUsage() {
    std::fprintf(stderr,
                 "usage: host-wordlink-dialog listview --items FILE.json [--item-height N] [--select N] [--width W] "
                 "[--height H] [--snap FILE.png]\n");
    return 2;
}

// Returns an exit status, 0 or 3, and not a flag. It stops at the first bad row and leaves the
// rows before it in items, so the caller must drop them on a non-zero result.
int ReadItems(const std::string& path, std::vector<std::pair<std::wstring, std::wstring>>& items) {
    Json::Value root;
    if (!ReadJsonList(path, root)) return 3;
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& r = root[i];
        // The order of the tests matters: r[0] and r[1] are reached once r is known to be an array
        // of two. A row of three texts is refused just like a row with one.
        if (!r.isArray() || r.size() != 2 || !r[0].isString() || !r[1].isString()) {
            std::fprintf(stderr, "host-wordlink-dialog: %s: row %u: not a list of two texts\n", path.c_str(), static_cast<unsigned>(i));
            return 3;
        }
        items.emplace_back(Wide(r[0].asString()), Wide(r[1].asString()));
    }
    return 0;
}

}  // namespace

// argv starts after the command's name, so i = 0 is the first option. The options and the item
// file are checked before a window is made: bad arguments end with 2 and a bad file with 3, with
// nothing on the screen.
int ListViewCommand(int argc, char** argv) {
    std::string itemsFile, snap;
    int itemHeight = 0, select = -1, width = 520, height = 360;
    bool haveHeight = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value matches no branch and ends in the usage text.
        const bool more = i + 1 < argc;
        if (a == "--items" && more) itemsFile = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--item-height" && more) {
            if (!ToInt(argv[++i], itemHeight)) return ListUsage();
            // Kept apart from the number so that "--item-height 0" still reaches SetItemHeight,
            // while leaving the option out does not.
            haveHeight = true;
        } else if (a == "--select" && more) {
            if (!ToInt(argv[++i], select)) return ListUsage();
        } else if (a == "--width" && more) {
            if (!ToInt(argv[++i], width) || width < 50 || width > 4000) return ListUsage();
        } else if (a == "--height" && more) {
            if (!ToInt(argv[++i], height) || height < 50 || height > 4000) return ListUsage();
        } else return ListUsage();
    }
    if (itemsFile.empty()) return ListUsage();
    std::vector<std::pair<std::wstring, std::wstring>> items;
    if (const int r = ReadItems(itemsFile, items); r) return r;
    (void)Out();

    // The window reflects the owner-drawing notices to the list, as its dialog does.
    HWND top = CreateTopWindow(width, height, [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* result) {
        // Windows sends these four to the parent of an owner-drawn control, not to the control
        // itself. They must be turned back to the list, or its own drawing and measuring code is
        // never asked.
        if (m != WM_DRAWITEM && m != WM_MEASUREITEM && m != WM_COMPAREITEM && m != WM_DELETEITEM) return false;
        BOOL handled = FALSE;
        *result = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
        return handled != FALSE;
    });
    RECT client{};
    GetClientRect(top, &client);
    HWND list = top ? CreateWindowExW(0, WC_LISTVIEWW, nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                          LVS_OWNERDRAWFIXED,
                                      0, 0, client.right, client.bottom, top,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr, nullptr)
                    : nullptr;
    wordlink::CMultiLineListViewCtrl control;
    if (!list || !control.SubclassWindow(list)) {
        std::fprintf(stderr, "host-wordlink-dialog: the window cannot be made\n");
        return 4;
    }
    if (haveHeight) control.SetItemHeight(itemHeight);
    control.InsertColumn(0, L"路径", LVCFMT_LEFT, 200);
    // The second column takes what the first leaves, less 5 pixels: a client width of 520 gives
    // 315. Below 205 the difference is negative and the width becomes 0.
    control.InsertColumn(1, L"题录", LVCFMT_LEFT, std::max(0, static_cast<int>(client.right) - 205));
    for (size_t i = 0; i < items.size(); ++i) {
        const int at = control.InsertItem(static_cast<int>(i), items[i].first.c_str());
        control.SetItemText(at, 1, items[i].second.c_str());
    }
    // -1, the default, selects nothing, and so does any other negative number.
    if (select >= 0) control.SelectItem(select);
    // The items are measured again with the height now stored.
    SetWindowPos(list, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (select >= 0) SetFocus(list);

    int status = 0;
    const bool shown = ShowAndRun(top);
    std::fprintf(Out(), "item-height\t%d\n", control.GetItemHeight());
    // Without --snap a window that was not shown leaves the status at 0. With it, a failed showing
    // skips the picture and gives 3.
    if (!snap.empty() && (!shown || !Snap(top, snap))) status = 3;
    std::fflush(Out());
    // The window may have been closed during the run. It is destroyed here, while control, which
    // is attached to its child, still exists.
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}

// Prints a line for each language: index, ID and name, parted by tabs. Any argument after the
// command is refused with 2.
int LanguagesCommand(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: host-wordlink-dialog languages\n");
        return 2;
    }
    for (int i = 0, n = wordlink::GetLanguageCount(); i < n; ++i)
        std::fprintf(Out(), "%d\t%d\t%s\n", i, wordlink::GetLanguageId(i), Field(wordlink::GetLanguageName(i)).c_str());
    return 0;
}

}  // namespace wordlink_dialog
