// host-viewerplus-catalogue --entries FILE [--lie N] [--refill] [--select-page N] [--click N] [--dump]:
// a window "目录" (300 x 400 client area at 100,100) holding the catalogue tree of ViewerPlus,
// filled from a catalogue object whose entries are FILE's lines "LEVEL<TAB>PAGE<TAB>TITLE"
// (UTF-8; a PAGE of "P@LEFT,TOP" gives the entry that place on its page);
// with --lie the entry list claims N entries more than it has (asking for those fails);
// with --refill the tree is cleared (Clear) and filled again before anything else.
// Runs until WM_CLOSE or the end of its UI script. Prints on standard output:
//   "error 0xHRESULT" when SetCatalog threw (the tree keeps what it holds);
//   "page PAGE" for each call of the page callback, as it comes, and "place PAGE LEFT TOP" for
//   each call of the place callback (after the dump's walk: none);
//   with --select-page, SelectPage(N) once the tree is filled; with --click, a click of the
//   mouse on the middle of the Nth item in tree order (from 0) after that;
//   with --dump, before the window shows, one line per tree item in tree order,
//   "DEPTH<TAB>PAGE<TAB>TITLE" (DEPTH from 0; PAGE the one the callback reports when the item
//   is selected, 0 for "空目录"), then "selected PAGE<TAB>TITLE" or "selected none".
// Exit 0; 1 when the tree cannot be made, 2 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ViewerPlus/tests/support/CatalogObjects.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

using viewerplus_testing::CatalogObject;
using viewerplus_testing::Line;

std::vector<Line> ReadEntries(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        const size_t a = text.find('\t'), b = a == std::string::npos ? a : text.find('\t', a + 1);
        if (b == std::string::npos) continue;
        Line l;
        l.level = std::atol(text.substr(0, a).c_str());
        const std::string page = text.substr(a + 1, b - a - 1);
        l.page = std::atol(page.c_str());
        if (const size_t at = page.find('@'); at != std::string::npos) {
            l.placed = true;
            l.left = std::atol(page.c_str() + at + 1);
            const size_t comma = page.find(',', at);
            if (comma != std::string::npos) l.top = std::atol(page.c_str() + comma + 1);
        }
        l.title = vemo::text::Utf8ToWide(text.substr(b + 1));
        lines.push_back(std::move(l));
    }
    return lines;
}

HTREEITEM Next(HWND tree, UINT how, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}
std::string Text(HWND tree, HTREEITEM item) {
    std::vector<wchar_t> buf(8192, L'\0');
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buf.data();
    tv.cchTextMax = static_cast<int>(buf.size());
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return vemo::text::WideToUtf8(buf.data());
}

// Every item, depth first, each before its children, with its depth from 0.
std::vector<std::pair<HTREEITEM, int>> TreeOrder(HWND tree) {
    std::vector<std::pair<HTREEITEM, int>> roots, order;
    for (HTREEITEM r = Next(tree, TVGN_ROOT, nullptr); r; r = Next(tree, TVGN_NEXT, r)) roots.emplace_back(r, 0);
    std::vector<std::pair<HTREEITEM, int>> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        auto [item, depth] = pending.back();
        pending.pop_back();
        order.emplace_back(item, depth);
        std::vector<HTREEITEM> children;
        for (HTREEITEM c = Next(tree, TVGN_CHILD, item); c; c = Next(tree, TVGN_NEXT, c)) children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
    }
    return order;
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        if (HWND dialog = GetWindow(h, GW_CHILD)) MoveWindow(dialog, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    const char* entries = nullptr;
    LONG lie = 0;
    bool dump = false, select = false, refill = false;
    int selectPage = 0, click = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--entries") && i + 1 < argc) entries = argv[++i];
        else if (!std::strcmp(argv[i], "--lie") && i + 1 < argc) lie = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--select-page") && i + 1 < argc) {
            select = true;
            selectPage = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--click") && i + 1 < argc) {
            click = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--dump")) dump = true;
        else if (!std::strcmp(argv[i], "--refill")) refill = true;
        else entries = nullptr, i = argc;
    }
    if (!entries) {
        std::fprintf(stderr, "usage: host-viewerplus-catalogue --entries FILE [--lie N] [--refill] [--select-page N] [--click N] [--dump]\n");
        return 2;
    }
    const std::vector<Line> lines = ReadEntries(entries);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VemoCatalogHost";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"VemoCatalogHost", L"目录", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 300, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    if (!frame) return 1;
    vemo::platform::window::SetUiScriptEndHandler([frame](bool) { PostMessageW(frame, WM_CLOSE, 0, 0); });
    auto viewer = IViewerPlus::NewObj();
    HWND dialog = reinterpret_cast<HWND>(viewer->Create(frame));
    if (!dialog) return 1;
    MoveWindow(dialog, 0, 0, 300, 400, TRUE);
    HWND tree = GetDlgItem(dialog, 1);
    unsigned int lastPage = 0;
    bool quiet = false;
    viewer->SetPageCallback([&](unsigned int page, ECatalogTreeCtrlNotify reason) {
        lastPage = page;
        if (!quiet) std::printf("page %u %d\n", page, static_cast<int>(reason));
        std::fflush(stdout);
        return 0;
    });
    viewer->SetPlaceCallback([&](unsigned int page, int left, int top) {
        if (!quiet) std::printf("place %u %d %d\n", page, left, top);
        std::fflush(stdout);
        return 0;
    });
    auto* catalog = new CatalogObject(&lines, lie);
    for (int round = refill ? 2 : 1; round > 0; --round) {
        if (round == 1 && refill) viewer->Clear();
        try {
            viewer->SetCatalog(static_cast<IDispatch*>(catalog));
        } catch (const _com_error& e) {
            std::printf("error 0x%08X\n", static_cast<unsigned>(e.Error()));
        }
    }
    catalog->Release();
    if (select) viewer->SelectPage(selectPage);
    if (click >= 0) {
        const auto order = TreeOrder(tree);
        if (static_cast<size_t>(click) < order.size()) {
            RECT r{};
            std::memcpy(&r, &order[static_cast<size_t>(click)].first, sizeof(HTREEITEM));
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(tree, WM_LBUTTONUP, 0, at);
        }
    }
    if (dump) {
        quiet = true;
        const HTREEITEM selected = Next(tree, TVGN_CARET, nullptr);
        std::string selectedLine = "selected none";
        if (selected) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
            lastPage = 0;
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected));
            selectedLine = "selected " + std::to_string(lastPage) + "\t" + Text(tree, selected);
        }
        const auto order = TreeOrder(tree);
        for (const auto& [item, depth] : order) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
            lastPage = 0;
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            std::printf("%d\t%u\t%s\n", depth, lastPage, Text(tree, item).c_str());
        }
        std::printf("%s\n", selectedLine.c_str());
        std::fflush(stdout);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected));
        quiet = false;
    }
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    viewer.reset();
    return 0;
}
