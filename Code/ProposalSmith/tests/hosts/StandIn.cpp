// host-docbridge-standin: plays the main program ("Vemo Lumio", linked under that name) and a
// progress-only worker ("ProposalSmith", "ProposalSmithX64") in the tests of the worker and
// the bridge.
//
// At start it writes its command line to VEMO_ROOT/standin/<program name>.<pid> and then:
// - with VEMO_TEST_HOLD_MUTEX=1 it holds "Global\MutexToProtect Vemo Lumio" and waits until it
//   is ended;
// - started with the bitness test ("CheckWordBit") it exits with VEMO_TEST_BITNESS (32
//   without);
// - with VEMO_TEST_WAIT_FILE=PATH it first waits until that file exists;
// - with VEMO_TEST_PROGRESS="2,20,35" it opens the pipe named by the command's "PipeName"
//   (decoded as the worker does), writes each number ended by "\n" with one write, and
//   exits with VEMO_TEST_EXIT (0 without), after waiting for VEMO_TEST_WAIT_AFTER_FILE to
//   exist when that is set;
// - with VEMO_TEST_FLOOD=N it first writes N bytes of "9" without a line break into the pipe;
// - otherwise it exits with VEMO_TEST_EXIT at once.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string ProgramName() {
    wchar_t path[4096] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    std::string full = vemo::text::WideToUtf8(std::wstring(path, n));
    return full.substr(full.find_last_of('/') + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decoded(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
            text.push_back(static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2])));
            i += 2;
        } else {
            text.push_back(line[i]);
        }
    }
    return text;
}

// The pipe name of an encoded command.
std::string PipeName(const std::string& line) {
    const std::string text = Decoded(line);
    const std::size_t open = text.find("<PipeName>"), close = text.find("</PipeName>");
    if (open == std::string::npos || close == std::string::npos) return "";
    return text.substr(open + 10, close - open - 10);
}

}  // namespace

int main() {
    const std::string line = vemo::text::WideToUtf8(GetCommandLineW());
    const std::string root = Env("VEMO_ROOT");
    const std::string folder = root + "/standin";
    CreateDirectoryW(vemo::text::Utf8ToWide(folder).c_str(), nullptr);
    const std::string record = folder + "/" + ProgramName() + "." + std::to_string(GetCurrentProcessId());
    if (FILE* f = std::fopen((record + ".part").c_str(), "w")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
        std::rename((record + ".part").c_str(), record.c_str());
    }
    if (Decoded(line).find("type=\"CheckWordBit\"") != std::string::npos) {
        const std::string bits = Env("VEMO_TEST_BITNESS");
        return bits.empty() ? 32 : std::atoi(bits.c_str());
    }
    const int code = std::atoi(Env("VEMO_TEST_EXIT").c_str());
    if (Env("VEMO_TEST_HOLD_MUTEX") == "1") {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Global\\MutexToProtect Vemo Lumio");
        (void)mutex;
        for (;;) Sleep(1000);
    }
    const std::string waitFile = Env("VEMO_TEST_WAIT_FILE");
    while (!waitFile.empty() && GetFileAttributesW(vemo::text::Utf8ToWide(waitFile).c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(20);
    const std::string progress = Env("VEMO_TEST_PROGRESS");
    if (!progress.empty()) {
        HANDLE pipe = CreateFileA(PipeName(line).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) return 99;
        const long flood = std::atol(Env("VEMO_TEST_FLOOD").c_str());
        if (flood > 0) {
            const std::string nines(static_cast<std::size_t>(flood), '9');
            DWORD written = 0;
            WriteFile(pipe, nines.data(), static_cast<DWORD>(nines.size()), &written, nullptr);
        }
        std::size_t start = 0;
        while (start <= progress.size()) {
            std::size_t end = progress.find(',', start);
            if (end == std::string::npos) end = progress.size();
            const std::string number = progress.substr(start, end - start) + "\n";
            DWORD written = 0;
            WriteFile(pipe, number.data(), static_cast<DWORD>(number.size()), &written, nullptr);
            start = end + 1;
        }
        const std::string after = Env("VEMO_TEST_WAIT_AFTER_FILE");
        while (!after.empty() && GetFileAttributesW(vemo::text::Utf8ToWide(after).c_str()) == INVALID_FILE_ATTRIBUTES)
            Sleep(20);
        CloseHandle(pipe);
    }
    return code;
}
