// host-citeforge-notify [--bind HOST] [--host HOST] --port N TEXT...
// Sends each text with one notify client (one connection per text) to HOST:N (both hosts
// "localhost" unless given; N is a specified port, the layer's offset is added) and prints
// "sent" or "failed <last error>" per text. Exit status 0 only when every text was sent.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Notify/CNotifyClient.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-citeforge-notify [--bind HOST] [--host HOST] --port N TEXT...\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::wstring bindHost = L"localhost", host = L"localhost", port;
    std::vector<std::wstring> texts;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (i + 1 < argc && std::strcmp(a, "--bind") == 0) {
            bindHost = vemo::text::Utf8ToWide(argv[++i]);
        } else if (i + 1 < argc && std::strcmp(a, "--host") == 0) {
            host = vemo::text::Utf8ToWide(argv[++i]);
        } else if (i + 1 < argc && std::strcmp(a, "--port") == 0) {
            port = vemo::text::Utf8ToWide(argv[++i]);
        } else {
            texts.push_back(vemo::text::Utf8ToWide(a));
        }
    }
    if (port.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    CNotifyClient client;
    bool all = true;
    for (const auto& text : texts) {
        if (client.SendText(text, bindHost, host, port)) {
            std::printf("sent\n");
        } else {
            std::printf("failed %lu\n", static_cast<unsigned long>(GetLastError()));
            all = false;
        }
        std::fflush(stdout);
    }
    return all ? 0 : 1;
}
