// host-fetchhub-errors: the download error details window on its own, for tests.
//
//   host-fetchhub-errors --user USER [--title TITLE] [--select-guid UNIT,LITERATURE] [--png FILE] [--dump]
//
// Opens the window over the running data server as the task list does: InitTree with TITLE
// for the user's downloads, then, with --select-guid, SetTree for that download (its record's
// title). It answers VEMO_UI_SCRIPT; once the script has ended (at once without one) it writes
// the window's client picture to FILE and, with --dump, prints one line per tree item
// "item<TAB>TEXT<TAB>0|1<TAB>URL" (1: selected) in tree order and then "page URL" for the page
// shown. Exit 0; 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <string>

#include "Code/FetchHub/DetailErrWnd.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

const char kUsage[] =
    "usage: host-fetchhub-errors --user USER [--title TITLE] [--select-guid UNIT,LITERATURE] [--png FILE] [--dump]\n";

int Usage(const char* why) {
    std::fprintf(stderr, "host-fetchhub-errors: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

std::string U8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::wstring user, title, unit, literature, png;
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump") {
            dump = true;
            continue;
        }
        if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
        const std::wstring value = vemo::text::Utf8ToWide(argv[++i]);
        if (arg == "--user") {
            user = value;
        } else if (arg == "--title") {
            title = value;
        } else if (arg == "--select-guid") {
            const size_t comma = value.find(L',');
            if (comma == std::wstring::npos) return Usage("--select-guid needs UNIT,LITERATURE");
            unit = value.substr(0, comma);
            literature = value.substr(comma + 1);
        } else if (arg == "--png") {
            png = value;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (user.empty()) return Usage("--user is needed");
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    ISwitchboard::Initialize(-1);
    int rc = 0;
    {
        fetchhub::CDetailErrWnd window;
        window.SetUser(user);
        RECT r{0, 0, 800, 800};
        window.Create(nullptr, r, L"详细错误", WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION);
        if (!window.IsWindow()) {
            std::fputs("host-fetchhub-errors: the window cannot be made\n", stderr);
            rc = 1;
        } else {
            window.InitTree(title);
            window.ShowWindow(SW_SHOWNORMAL);
            if (!literature.empty()) {
                std::shared_ptr<SLiteratureInfo> record;
                std::wstring selected;
                if (ISwitchboard::Instance().GetLiteratureInfo(record, unit, user, literature, -1, -1) == 0 && record)
                    selected = record->sTitle;
                window.SetTree(selected, unit, user, literature);
                window.ShowWindow(SW_SHOWNORMAL);
            }
            auto finish = [&] {
                if (!png.empty()) {
                    RedrawWindow(window.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                    vemo::platform::gdi::SaveWindowSurfacePng(window.m_hWnd, png);
                }
                if (dump) {
                    for (const auto& item : window.Items())
                        std::printf("item\t%s\t%d\t%s\n", U8(item.text).c_str(), item.selected ? 1 : 0, U8(item.url).c_str());
                    std::printf("page %s\n", U8(window.Page().LastUrl()).c_str());
                    std::fflush(stdout);
                }
                PostQuitMessage(0);
            };
            if (std::getenv("VEMO_UI_SCRIPT")) {
                vemo::platform::window::SetUiScriptEndHandler([&](bool) { finish(); });
            } else {
                finish();
            }
            MSG m;
            while (GetMessageW(&m, nullptr, 0, 0) > 0) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
    }
    ISwitchboard::Uninitialize();
    return rc;
}
