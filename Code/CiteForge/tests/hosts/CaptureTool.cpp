// host-citeforge-capture: the page capture's pieces on their own, for tests and for looking at
// what a save makes of a page.
//
//   host-citeforge-capture page URL DIR NAME [--browser] [--page-ms N] [--resource-ms N] [--browser-ms N]
//   host-citeforge-capture parse FILE URL NAME
//   host-citeforge-capture detect FILE
//   host-citeforge-capture page-text FILE
//   host-citeforge-capture write-page FILE CHARSET OUT
//   host-citeforge-capture resolve BASE REF
//   host-citeforge-capture urldecode TEXT
//   host-citeforge-capture guid
//   host-citeforge-capture time
//
// `page` saves URL into DIR as NAME.html with its resources in DIR/NAME and prints
// "result N" (1 all saved, 2 page saved with failed resources, 0 nothing saved),
// "resources total N failed M" and one "saved LOCAL SOURCE" line per saved resource;
// --browser takes the page from the hidden browser (the window thread runs its message loop
// while a worker saves); the -ms options bound the page fetch, each resource and the browser
// wait. `parse` prints the page ParsePage makes of FILE's bytes (as if fetched from URL and
// saved as NAME) and one "ref SOURCE LOCAL" line per resource, fetching nothing. `detect`
// prints DetectEncode's charset, `page-text` BytesToPageText as UTF-8, `write-page` writes
// Change2OwnEncode of FILE's UTF-8 text (CHARSET "-" for the page's own declaration) to OUT
// and prints the declaration it used; `resolve` prints ResolveUrl of REF on a page at BASE,
// `urldecode` the decoded bytes, `guid` MakeGuidText, `time` GetLocalTimeText.
// Exit status 0 on success, 1 when the operation failed, 2 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Code/CiteForge/Capture/CaptureFiles.h"
#include "Code/CiteForge/Capture/HTMLDownloader.h"
#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

const char kUsage[] =
    "usage: host-citeforge-capture page URL DIR NAME [--browser] [--page-ms N] [--resource-ms N] [--browser-ms N]\n"
    "       host-citeforge-capture parse FILE URL NAME\n"
    "       host-citeforge-capture detect FILE\n"
    "       host-citeforge-capture page-text FILE\n"
    "       host-citeforge-capture write-page FILE CHARSET OUT\n"
    "       host-citeforge-capture resolve BASE REF\n"
    "       host-citeforge-capture urldecode TEXT\n"
    "       host-citeforge-capture guid\n"
    "       host-citeforge-capture time\n";

[[noreturn]] void Usage() {
    std::fputs(kUsage, stderr);
    std::exit(2);
}

void Print(const std::string& line) {
    std::fputs(line.c_str(), vemo::console::ResultOutput());
    std::fputc('\n', vemo::console::ResultOutput());
}

int RunPage(const std::vector<std::string>& args) {
    if (args.size() < 3) Usage();
    citeforge::SCaptureLimits limits;
    bool browser = false;
    for (size_t i = 3; i < args.size(); ++i) {
        auto number = [&]() -> std::chrono::milliseconds {
            if (i + 1 >= args.size()) Usage();
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            if (!end || *end || v <= 0) Usage();
            return std::chrono::milliseconds(v);
        };
        if (args[i] == "--browser") browser = true;
        else if (args[i] == "--page-ms") limits.pageTime = limits.connectTime = number();
        else if (args[i] == "--resource-ms") limits.resourceTime = number();
        else if (args[i] == "--browser-ms") limits.browserWait = number();
        else Usage();
    }
    // The browser belongs to this thread; the save runs on a worker while this one serves the
    // window's messages, as the progress window does.
    citeforge::CHTMLDownloader downloader(true);
    downloader.SetLimits(limits);
    downloader.SetForceBrowser(browser);
    int result = 0;
    const DWORD self = GetCurrentThreadId();
    std::thread worker([&] {
        result = downloader.DownloadPage(Utf8ToWide(args[0]), Utf8ToWide(args[1]), Utf8ToWide(args[2]));
        PostThreadMessageW(self, WM_QUIT, 0, 0);
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    worker.join();
    const auto outcomes = downloader.Outcomes();
    int failed = 0;
    for (const auto& o : outcomes) failed += o.saved ? 0 : 1;
    Print("result " + std::to_string(result));
    if (result == 0 && !downloader.Failure().empty()) std::fprintf(stderr, "%s\n", WideToUtf8(downloader.Failure()).c_str());
    Print("resources total " + std::to_string(outcomes.size()) + " failed " + std::to_string(failed));
    for (const auto& o : outcomes)
        if (o.saved) Print("saved " + WideToUtf8(o.name) + " " + WideToUtf8(o.source));
    return result == 0 ? 1 : 0;
}

int RunParse(const std::vector<std::string>& args) {
    if (args.size() != 3) Usage();
    std::string bytes;
    if (!citeforge::ReadWholeFile(Utf8ToWide(args[0]), bytes)) return 1;
    std::wstring text = citeforge::BytesToPageText(std::move(bytes));
    std::vector<citeforge::SPageResource> resources;
    citeforge::CUsedNames used;
    citeforge::ParsePage(text, Utf8ToWide(args[1]), Utf8ToWide(args[2]), resources, used);
    std::fputs(WideToUtf8(text).c_str(), vemo::console::ResultOutput());
    if (!text.empty() && text.back() != L'\n') std::fputc('\n', vemo::console::ResultOutput());
    for (const auto& r : resources) Print("ref " + WideToUtf8(r.source) + " " + WideToUtf8(r.name));
    return 0;
}

int RunWritePage(const std::vector<std::string>& args) {
    if (args.size() != 3) Usage();
    std::string bytes;
    if (!citeforge::ReadWholeFile(Utf8ToWide(args[0]), bytes)) return 1;
    std::wstring text = citeforge::Utf8Decode(bytes);
    std::string().swap(bytes);
    const std::wstring charset = args[1] == "-" ? L"" : Utf8ToWide(args[1]);
    std::wstring written;
    const std::string out = citeforge::Change2OwnEncode(text, charset, &written);
    if (!citeforge::WriteWholeFile(Utf8ToWide(args[2]), out)) return 1;
    Print("charset " + WideToUtf8(written));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    vemo::console::ResultOutput();
    if (argc < 2) Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "page") return RunPage(args);
    if (command == "parse") return RunParse(args);
    if (command == "write-page") return RunWritePage(args);
    if (command == "detect" || command == "page-text") {
        if (args.size() != 1) Usage();
        std::string bytes;
        if (!citeforge::ReadWholeFile(Utf8ToWide(args[0]), bytes)) return 1;
        if (command == "detect") {
            CCharDetector detector;
            Print(detector.DetectEncode(bytes.data(), static_cast<int>(bytes.size())));
        } else {
            std::fputs(WideToUtf8(citeforge::BytesToPageText(std::move(bytes))).c_str(), vemo::console::ResultOutput());
        }
        return 0;
    }
    if (command == "resolve") {
        if (args.size() != 2) Usage();
        const citeforge::SPageBase base = citeforge::PageBaseOf(Utf8ToWide(args[0]));
        Print(WideToUtf8(citeforge::ResolveUrl(Utf8ToWide(args[1]), base.root, base.folder, L"")));
        return 0;
    }
    if (command == "urldecode") {
        if (args.size() != 1) Usage();
        Print(citeforge::UrlDecode(args[0]));
        return 0;
    }
    if (command == "guid" || command == "time") {
        if (!args.empty()) Usage();
        Print(WideToUtf8(command == "guid" ? citeforge::MakeGuidText() : citeforge::GetLocalTimeText()));
        return 0;
    }
    Usage();
}
