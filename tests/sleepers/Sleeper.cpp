// A companion stand-in. At start it writes VEMO_ROOT/sleepers/<name>.<pid>: its command line
// as the platform gives it (GetCommandLineW), then each argument, then each environment
// variable, one per line, in UTF-8, the lines "argv " / "env " prefixed; the file appears
// whole (written beside and renamed). Then it waits until it is ended, or until its root is
// gone: the test or benchmark that started it (maybe through another program, as the data
// server starts SafeKeep when it is ended) has ended and removed its root.
//
// FetchHub also behaves as the download service does towards the main program: it holds the
// mutex "Global\FetchHub.exe", shows its window (class "CSimpleFrame", title "下载管理") and
// reads texts on its notify port 9530 (appended to <name>.<pid>.texts, one a line);
// "ExitDownload" ends it with exit code 0. Any sleeper holds the mutexes its .hold file names
// (see main); started as "Bulletin" it holds the mutex "Bulletin", and the Veerlift stand-in
// the updater's "Global\MutexToProtect QRVVeerlift".

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Files.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

extern char** environ;

namespace {

const std::wstring kName = VEMO_SLEEPER_NAME;

void WriteRecord(int argc, char** argv) {
    std::string dir = vemo::platform::RootDir() + "/sleepers";
    CreateDirectoryW(vemo::text::Utf8ToWide(dir).c_str(), nullptr);
    std::string path = dir + "/" + vemo::text::WideToUtf8(kName) + "." + std::to_string(GetCurrentProcessId());
    {
        std::ofstream out(path + ".part", std::ios::binary);
        out << "line " << vemo::text::WideToUtf8(GetCommandLineW()) << "\n";
        for (int i = 0; i < argc; ++i) out << "argv " << argv[i] << "\n";
        for (char** e = environ; e && *e; ++e) out << "env " << *e << "\n";
    }
    MoveFileExW(vemo::text::Utf8ToWide(path + ".part").c_str(), vemo::text::Utf8ToWide(path).c_str(),
                MOVEFILE_REPLACE_EXISTING);
}

std::string TextsPath() {
    return vemo::platform::RootDir() + "/sleepers/" + vemo::text::WideToUtf8(kName) + "." +
           std::to_string(GetCurrentProcessId()) + ".texts";
}

// Reads texts on 9530 (each appended to <name>.<pid>.texts) until "ExitDownload" arrives,
// then ends the process.
void ServeNotifyPort(SOCKET listening) {
    for (;;) {
        SOCKET c = accept(listening, nullptr, nullptr);
        if (c == INVALID_SOCKET) return;
        std::string text;
        char buf[512];
        for (int n; (n = recv(c, buf, sizeof(buf), 0)) > 0;) text.append(buf, static_cast<size_t>(n));
        closesocket(c);
        std::ofstream(TextsPath(), std::ios::app) << text << "\n";
        if (text == "ExitDownload") ExitProcess(0);
    }
}

// Ends the process once the root folder no longer exists, or is another folder of that name
// (a program that ended late made it again after the test removed its root).
void EndWithTheRoot() {
    const std::string root = vemo::platform::RootDir();
    struct stat first;
    const bool known = stat(root.c_str(), &first) == 0;
    std::thread([root, known, first] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            struct stat now;
            if (stat(root.c_str(), &now) != 0 && errno == ENOENT) ExitProcess(0);
            if (known && (now.st_ino != first.st_ino || now.st_dev != first.st_dev)) ExitProcess(0);
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    WriteRecord(argc, argv);
    EndWithTheRoot();
    if (kName == L"FetchHub") {
        HANDLE single = CreateMutexW(nullptr, FALSE, L"Global\\FetchHub.exe");
        (void)single;
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET listening = socket(AF_INET, SOCK_STREAM, 0);
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9530)));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        if (bind(listening, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(listening, 8) == 0)
            std::thread(ServeNotifyPort, listening).detach();
        if (!std::getenv("VEMO_SLEEPER_NO_WINDOW")) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = L"CSimpleFrame";
            RegisterClassExW(&wc);
            CreateWindowExW(0, L"CSimpleFrame", L"下载管理", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // The mutexes named in VEMO_ROOT/sleepers/<program file name>.hold (one a line) are made
    // and held: a companion's readiness as the main program sees it.
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const std::filesystem::path hold = std::filesystem::path(vemo::platform::RootDir()) / "sleepers" /
                                       (std::filesystem::path(vemo::text::WideToUtf8(self)).filename().string() + ".hold");
    std::ifstream names(hold);
    for (std::string name; std::getline(names, name);)
        if (!name.empty()) (void)CreateMutexW(nullptr, FALSE, vemo::text::Utf8ToWide(name).c_str());
    // Started as Bulletin, it holds the push program's single-instance mutex as that does.
    if (std::filesystem::path(vemo::text::WideToUtf8(self)).filename() == "Bulletin")
        (void)CreateMutexW(nullptr, FALSE, L"Bulletin");
    if (kName == L"Veerlift") (void)CreateMutexW(nullptr, FALSE, L"Global\\MutexToProtect QRVVeerlift");
    // Ready: the record is there, and for FetchHub its mutex, window and port.
    std::string ready = vemo::platform::RootDir() + "/sleepers/" + vemo::text::WideToUtf8(kName) + "." +
                        std::to_string(GetCurrentProcessId()) + ".ready";
    std::ofstream(ready).put('1');
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
