// Command lines: a line split into arguments and built from them as the platform quotes them,
// the whole line and show command a starter hands its child (taken out of the environment
// before main runs), GetCommandLineW, CommandLineToArgvW and GetStartupInfoW.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/ProcessInternal.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform {

namespace {

using process_internal::kRawLineVariable;
using process_internal::kShowVariable;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::vector<std::wstring> SplitCommandLineImpl(const std::wstring& line) {
    std::vector<std::wstring> args;
    size_t i = 0, n = line.size();
    // The program name: up to the next quote when quoted, else up to a blank; no escapes.
    std::wstring first;
    if (i < n && line[i] == L'"') {
        ++i;
        while (i < n && line[i] != L'"') first.push_back(line[i++]);
        if (i < n) ++i;
    } else {
        while (i < n && !IsBlank(line[i])) first.push_back(line[i++]);
    }
    args.push_back(first);
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n) {
            wchar_t c = line[i];
            if (c == L'\\') {
                size_t slashes = 0;
                while (i < n && line[i] == L'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == L'"') {
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2) {
                        arg.push_back(L'"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, L'\\');
                }
                continue;
            }
            if (c == L'"') {
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    arg.push_back(L'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (IsBlank(c) && !quoted) break;
            arg.push_back(c);
            ++i;
        }
        args.push_back(arg);
    }
    return args;
}

// The command line handed by the starter: taken out of the environment before main runs, and
// kept only when it is the one this process's arguments were split from (a grandchild started
// some other way may have inherited a stale one).
struct RawCommandLine {
    RawCommandLine() {
        const char* v = std::getenv(kRawLineVariable);
        if (!v) return;
        std::wstring line = Utf8ToWide(v);
        unsetenv(kRawLineVariable);
        std::ifstream f("/proc/self/cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::string expected;
        for (const auto& a : SplitCommandLineImpl(line)) {
            expected += WideToUtf8(a);
            expected.push_back('\0');
        }
        if (cmdline == expected) {
            present = true;
            text = std::move(line);
        }
    }
    bool present = false;
    std::wstring text;
};

RawCommandLine& TheRawCommandLine() {
    static RawCommandLine* raw = new RawCommandLine();
    return *raw;
}

// Taken before main, so that no thread of the program sees the variable.
[[maybe_unused]] const bool g_rawLineTaken = (TheRawCommandLine(), true);

// The show command of the starter, taken out of the environment before main runs (so that a
// child of this process does not inherit it); -1 when none was asked for.
int TakeStartShow() {
    const char* v = std::getenv(kShowVariable);
    int show = -1;
    if (v && *v) {
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        if (end && *end == 0 && n >= 0 && n <= 0xFFFF) show = static_cast<int>(n);
    }
    unsetenv(kShowVariable);
    return show;
}

const int g_startShow = TakeStartShow();

}  // namespace

namespace process_internal {

std::vector<std::wstring> SplitCommandLine(const std::wstring& line) { return SplitCommandLineImpl(line); }

}  // namespace process_internal

std::wstring QuoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"') {
            out.append(slashes * 2 + 1, L'\\');
        } else {
            out.append(slashes, L'\\');
        }
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring BuildCommandLine(const std::vector<std::wstring>& args) {
    std::wstring line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line.push_back(L' ');
        line += QuoteArgument(args[i]);
    }
    return line;
}

}  // namespace vemo::platform

using vemo::platform::TheRawCommandLine;
using vemo::platform::g_startShow;

bool vemo::platform::CommandLineIsRaw() { return TheRawCommandLine().present; }

void GetStartupInfoW(LPSTARTUPINFOW info) {
    if (!info) return;
    *info = STARTUPINFOW{};
    info->cb = sizeof(STARTUPINFOW);
    if (g_startShow >= 0) {
        info->dwFlags = STARTF_USESHOWWINDOW;
        info->wShowWindow = static_cast<WORD>(g_startShow);
    }
}

LPWSTR GetCommandLineW() {
    static std::wstring* line = [] {
        if (TheRawCommandLine().present) return new std::wstring(TheRawCommandLine().text);
        std::ifstream f("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<std::wstring> args;
        size_t start = 0;
        while (start < raw.size()) {
            size_t end = raw.find('\0', start);
            if (end == std::string::npos) end = raw.size();
            args.push_back(vemo::text::Utf8ToWide(raw.substr(start, end - start)));
            start = end + 1;
        }
        return new std::wstring(vemo::platform::BuildCommandLine(args));
    }();
    return line->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc) {
    if (!argc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!commandLine || !*commandLine) args.push_back(vemo::platform::ExecutablePath());
    else args = vemo::platform::process_internal::SplitCommandLine(commandLine);
    size_t chars = 0;
    for (const auto& a : args) chars += a.size() + 1;
    size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, pointers + chars * sizeof(wchar_t)));
    if (!block) return nullptr;
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + pointers);
    for (size_t i = 0; i < args.size(); ++i) {
        argv[i] = text;
        std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(wchar_t));
        text += args[i].size() + 1;
    }
    argv[args.size()] = nullptr;
    *argc = static_cast<int>(args.size());
    return argv;
}
