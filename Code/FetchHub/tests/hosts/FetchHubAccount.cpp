// host-fetchhub-account: the account balance window of the download service on its own, for tests.
//
//   host-fetchhub-account [--enough 0|1] [--field NAME=TEXT]... [--png FILE]
//
// Shows the window modally over a small owner window with the given fields (sample texts by
// default; NAME one of sBalance, sTicketBalance, sTitle, sSource, sBilling, sPages, sPrice,
// sDownloadTime, sHotline), answers VEMO_UI_SCRIPT, writes the client picture to FILE when the
// window ends, then prints "shell open URL" for each page it opened and "result N" (1000, 1001
// or 2). Exit 0, 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Code/FetchHub/AccountInfoDlg.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace {

const char kUsage[] = "usage: host-fetchhub-account [--enough 0|1] [--field NAME=TEXT]... [--png FILE]\n";

int Usage(const char* why) {
    std::fprintf(stderr, "host-fetchhub-account: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    fetchhub::SAccountInfo info;
    info.sBalance = L"12.50元";
    info.sTicketBalance = L"3.00元";
    info.sTitle = L"基于深度学习的文献检索方法研究";
    info.sSource = L"计算机学报";
    info.sBilling = L"按页计费";
    info.sPages = L"8";
    info.sPrice = L"4.00元";
    info.sDownloadTime = L"1秒";
    info.sHotline = L"400-000-0000";
    info.bEnough = 1;
    std::map<std::string, std::wstring fetchhub::SAccountInfo::*> fields = {
        {"sBalance", &fetchhub::SAccountInfo::sBalance},       {"sTicketBalance", &fetchhub::SAccountInfo::sTicketBalance},
        {"sTitle", &fetchhub::SAccountInfo::sTitle},           {"sSource", &fetchhub::SAccountInfo::sSource},
        {"sBilling", &fetchhub::SAccountInfo::sBilling},       {"sPages", &fetchhub::SAccountInfo::sPages},
        {"sPrice", &fetchhub::SAccountInfo::sPrice},           {"sDownloadTime", &fetchhub::SAccountInfo::sDownloadTime},
        {"sHotline", &fetchhub::SAccountInfo::sHotline},
    };
    std::string png;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--enough") {
            if (value != "0" && value != "1") return Usage("--enough needs 0 or 1");
            info.bEnough = value == "1" ? 1 : 0;
        } else if (arg == "--field") {
            const size_t eq = value.find('=');
            auto it = eq == std::string::npos ? fields.end() : fields.find(value.substr(0, eq));
            if (it == fields.end()) return Usage("--field needs NAME=TEXT with a field name");
            info.*(it->second) = vemo::text::Utf8ToWide(value.substr(eq + 1));
        } else if (arg == "--png") {
            png = value;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    HWND owner = CreateWindowExW(0, L"Static", L"下载管理", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    fetchhub::CAccountInfoDlg dialog;
    dialog.m_info = info;
    dialog.m_pngAtEnd = vemo::text::Utf8ToWide(png);
    const INT_PTR result = dialog.DoModal(owner);
    for (const auto& url : dialog.m_opened) std::printf("shell open %s\n", vemo::text::WideToUtf8(url).c_str());
    std::printf("result %d\n", static_cast<int>(result));
    std::fflush(stdout);
    if (owner) DestroyWindow(owner);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
