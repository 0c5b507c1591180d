// host-vemolumio-annotlist: one top-level window holding the annotation list (ListCtrl) with the
// columns type, page and description.
//
//   host-vemolumio-annotlist --rows "kind|page|text,..." [--select N] [--width W] [--height H]
//                       [--snap FILE.png]
//
// kind is one of highlight, underline, line, note, rectangle, curve, ellipse (its skin icon);
// another kind gives the row no icon. --snap writes the painted window and exits; otherwise
// the window stays until it is closed (or a VEMO_UI_SCRIPT ends). Exit 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/OwerDrawControl/ListCtrl.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// The comparison is exact and case-sensitive, and nullptr for an unlisted kind is a normal answer:
// main then leaves the row without an icon.
const wchar_t* IconOf(const std::string& kind) {
    static const struct {
        const char* kind;
        const wchar_t* icon;
    } kKinds[] = {{"highlight", L"@50462"}, {"underline", L"@50463"}, {"line", L"@50464"}, {"note", L"@50465"},
                  {"rectangle", L"@50466"}, {"curve", L"@50467"},     {"ellipse", L"@50468"}};
    for (const auto& k : kKinds)
        if (kind == k.kind) return k.icon;
    return nullptr;
}

// The list sends its notifications to its parent, so they arrive here and are reflected first; one
// that is not handled falls through to DefWindowProcW. Closing runs in two steps, WM_CLOSE
// destroying the window and WM_DESTROY posting the quit message that ends the loop in main.
LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) {
        BOOL handled = FALSE;
        const LRESULT answer = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
        if (handled) return answer;
    }
    if (m == WM_CLOSE) {
        DestroyWindow(h);
        return 0;
    }
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-annotlist --rows \"kind|page|text,...\" [--select N] [--width W] [--height H] [--snap FILE.png]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Help counts only as the sole argument; next to others it is an unknown option and ends in
    // Usage with exit 1.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string rows, snap;
    int select = -1, width = 400, height = 200;
    bool haveRows = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its value, matches no branch below and ends in Usage.
        const bool more = i + 1 < argc;
        if (a == "--rows" && more) rows = argv[++i], haveRows = true;
        else if (a == "--select" && more) select = std::atoi(argv[++i]);
        else if (a == "--width" && more) width = std::atoi(argv[++i]);
        else if (a == "--height" && more) height = std::atoi(argv[++i]);
        else if (a == "--snap" && more) snap = argv[++i];
        else return Usage();
    }
    // An empty --rows value is accepted and shows an empty list. atoi turns a width or height that
    // is no number into 0, which is refused here.
    if (!haveRows || width <= 0 || height <= 0) return Usage();

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioAnnotListHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    RegisterClassExW(&wc);
    // A bare WS_POPUP has no frame, so the client area is exactly width by height and the list's
    // rectangle fills it.
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"ListCtrl", WS_POPUP, 40, 40, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    ListCtrl list;
    RECT rc{0, 0, width, height};
    list.Create(top, rc, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 1001U);
    SendMessageW(list.m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // The widths add up to the window's: at the default 400 the description gets 310 beside 40 and
    // 50.
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"类型", 40}, {L"页码", 50}, {L"描述", width - 90}};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPWSTR>(columns[c].title);
        col.cx = columns[c].width;
        SendMessageW(list.m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    }
    size_t start = 0;
    int row = 0;
    // Without the empty check, an empty value would still give one blank row. Because start may
    // equal the size, a trailing comma adds a blank last row. Commas always separate rows, so a
    // text cannot contain one.
    while (!rows.empty() && start <= rows.size()) {
        size_t end = rows.find(',', start);
        if (end == std::string::npos) end = rows.size();
        const std::string one = rows.substr(start, end - start);
        start = end + 1;
        // Only the first two bars separate fields: "note|3|a|b" has a = 4 and b = 6, giving page 3
        // and the text "a|b". With no bar the whole entry is the kind, the page is 0 and the text
        // empty.
        const size_t a = one.find('|'), b = a == std::string::npos ? a : one.find('|', a + 1);
        auto record = std::make_shared<SAnnotationRow>();
        record->sKind = W(one.substr(0, a));
        record->nPage = a == std::string::npos ? 0 : std::atoi(one.c_str() + a + 1);
        record->sText = b == std::string::npos ? L"" : W(one.substr(b + 1));
        if (const wchar_t* icon = IconOf(one.substr(0, a))) record->sIcon = icon;
        const int key = 100 + row;  // the row's item data, as the owner gives it
        // The map is keyed by the item data and not by the row index, so this key and item.lParam
        // below must stay the same: row 0 has 100, row 1 has 101.
        if (!record->sIcon.empty()) list.m_mapRowIcon[key] = record;
        const std::wstring page = std::to_wstring(record->nPage);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(record->sKind.c_str());
        item.lParam = key;
        // Inserting fills column 0 only; the index it returns is where the page and the text are
        // then set as sub-items 1 and 2.
        const int at = static_cast<int>(SendMessageW(list.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::wstring* texts[] = {&page, &record->sText};
        for (int sub = 1; sub <= 2; ++sub) {
            LVITEMW cell{};
            cell.iSubItem = sub;
            cell.pszText = const_cast<LPWSTR>(texts[sub - 1]->c_str());
            SendMessageW(list.m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&cell));
        }
        ++row;
    }
    // The default -1 must not reach LVM_SETITEMSTATE, which takes that index to mean all items.
    if (select >= 0) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(select), reinterpret_cast<LPARAM>(&state));
    }
    int status = 0;
    const char* script = std::getenv("VEMO_UI_SCRIPT");
    // Posting WM_CLOSE lets the window close through TopProc, so the message loop below ends in
    // the same way as when a user closes it.
    if (script && *script) vemo::platform::window::SetUiScriptEndHandler([top](bool) { PostMessageW(top, WM_CLOSE, 0, 0); });
    ShowWindow(top, SW_SHOW);
    SetFocus(list.m_hWnd);
    UpdateWindow(top);
    // A UI script takes precedence over --snap: with both given, the loop runs and no picture is
    // written.
    if (!snap.empty() && !(script && *script)) {
        demohost::PumpAndPaint(top);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
    } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // After the loop the window is normally gone already; after a snapshot it still exists and is
    // destroyed here, while list is still alive.
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}
