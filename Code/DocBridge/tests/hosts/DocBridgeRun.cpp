// host-docbridge-run: a host for the bridge's tests, the bridge as its callers use it.
//
//   host-docbridge-run --op N [--unit GUID] [--text TEXT | --text-file FILE] [--caption TEXT]
//                 [--user NAME] [--snap FILE.png] [--progress-log FILE]
//       Initialises the data middle layer (for the user NAME), shows a small top-level window
//       "host-docbridge-run" and calls IDocBridge::Execute on its thread; prints the result (1 or
//       0). --progress-log writes each progress value the window shows, one a line; --snap the
//       progress window's client area as PNG when it first shows a value above 0.
//   host-docbridge-run --encode FILE      the command line of the XML command in FILE (UTF-8)
//   host-docbridge-run --decode TEXT      the text of a command line, as the worker decodes it
//   host-docbridge-run --report-data UNIT [--user NAME]
//       The report-data XML of that unit's labelled notes, as operation 0 sends it.
// Exit 0; 2 on bad arguments or an unreadable file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Code/DocBridge/ProgressDlg.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Header/DocBridge/IDocBridge.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

int Usage() {
    std::fputs("usage: host-docbridge-run --op N [--unit GUID] [--text TEXT | --text-file FILE] [--caption TEXT]\n"
               "                     [--user NAME] [--snap FILE.png] [--progress-log FILE]\n"
               "       host-docbridge-run --encode FILE | --decode TEXT | --report-data UNIT [--user NAME]\n",
               stderr);
    return 2;
}

bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND MakeOwner() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DocBridgeRunOwner";
    RegisterClassExW(&wc);
    HWND owner = CreateWindowExW(0, L"DocBridgeRunOwner", L"host-docbridge-run", WS_OVERLAPPEDWINDOW, 100, 100, 480, 320,
                                 nullptr, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    UpdateWindow(owner);
    SetActiveWindow(owner);
    return owner;
}

}  // namespace

int main(int argc, char** argv) {
    FILE* out = vemo::console::ResultOutput();
    std::string op, unit, text, caption = "Progress", user, snap, progressLog, encode, decode, reportUnit;
    bool haveText = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--op") ok = value(&op);
        else if (a == "--unit") ok = value(&unit);
        else if (a == "--text") ok = value(&text), haveText = true;
        else if (a == "--text-file") {
            std::string path;
            ok = value(&path) && ReadText(path, &text);
            haveText = true;
        } else if (a == "--caption") ok = value(&caption);
        else if (a == "--user") ok = value(&user);
        else if (a == "--snap") ok = value(&snap);
        else if (a == "--progress-log") ok = value(&progressLog);
        else if (a == "--encode") ok = value(&encode);
        else if (a == "--decode") ok = value(&decode);
        else if (a == "--report-data") ok = value(&reportUnit);
        else ok = false;
        if (!ok) return Usage();
    }
    (void)haveText;
    if (!encode.empty()) {
        std::string xml;
        if (!ReadText(encode, &xml)) return Usage();
        std::fprintf(out, "%s\n", WideToUtf8(docbridge::EncodeCommand(Utf8ToWide(xml))).c_str());
        return 0;
    }
    if (!decode.empty()) {
        std::fprintf(out, "%s\n", WideToUtf8(docbridge::DecodeCommandLine(Utf8ToWide(decode))).c_str());
        return 0;
    }
    if (op.empty() && reportUnit.empty()) return Usage();
    if (!user.empty()) SetSyncroName(Utf8ToWide(user));
    ISwitchboard::Initialize(-1);
    if (!reportUnit.empty()) {
        std::fprintf(out, "%s", WideToUtf8(docbridge::ReportDataOfUnit(Utf8ToWide(reportUnit))).c_str());
        std::fflush(out);
        ISwitchboard::Uninitialize();
        return 0;
    }
    char* end = nullptr;
    const long operation = std::strtol(op.c_str(), &end, 10);
    if (!end || *end) return Usage();

    FILE* log = progressLog.empty() ? nullptr : std::fopen(progressLog.c_str(), "w");
    bool snapped = false;
    docbridge::SetProgressObserver([&](HWND window, int percent) {
        if (percent < 0) return;
        if (log) {
            std::fprintf(log, "%d\n", percent);
            std::fflush(log);
        }
        if (!snap.empty() && !snapped && percent > 0) {
            snapped = true;
            vemo::platform::gdi::SaveWindowSurfacePng(window, Utf8ToWide(snap));
        }
    });
    MakeOwner();
    std::shared_ptr<IDocBridge> bridge = IDocBridge::NewObj();
    const int result = bridge->Execute(Utf8ToWide(unit), static_cast<EWordOperaType>(operation), Utf8ToWide(text),
                                       Utf8ToWide(caption));
    docbridge::SetProgressObserver(nullptr);
    if (log) std::fclose(log);
    std::fprintf(out, "%d\n", result);
    std::fflush(out);
    ISwitchboard::Uninitialize();
    return 0;
}
