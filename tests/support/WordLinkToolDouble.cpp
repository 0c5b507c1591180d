// host-wordlink-tooldouble: the add-in's two tool programs as the tests need them, linked as
// "Restyler" and "HandIn" into the add-in's folder. It appends its whole command line as one
// line to VEMO_ROOT/tooldouble.log, then answers as the peer would:
//   "插入引文@HWND#PATH|N"    writes the answer file from VEMO_TEST_CHOICE ("UNIT:LIT,UNIT:LIT";
//                            nothing when unset), or the bytes of VEMO_TEST_ANSWER_BYTES
//                            ("\xHH" escapes) when set, then posts WM_CLOSE to HWND;
//   "编辑样式@HWND#PATH|0"    changes the style file by VEMO_TEST_STYLE_EDIT, as the style
//                            editor's save would ("reference_type=N" sets that of its
//                            common_info; "copy=FILE" writes FILE's bytes over it; unset: the
//                            file is left as it is), then posts WM_CLOSE;
//   "SubmitOperation@HWND#WordAddin|CODE"  posts WM_CLOSE;
//   "show|NAME@HWND#WORD"    from a hidden window of its own: posts "InitPaperSubmitWnd"
//                            (WORD, its window), sends WM_COPYDATA with the ANSI path of
//                            VEMO_TEST_JOURNAL_STYLE (dwData WORD) and posts
//                            "ClosePaperSubmitWnd" (WORD, IDOK; IDCANCEL and no data when
//                            the variable is unset);
//   "closeAll|..." and anything else: nothing more.
// VEMO_TEST_TOOL_MODE=exit ends it before any message; =hang waits 60 s first.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowTypes.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void Note(const std::string& line) {
    const std::string path = Env("VEMO_ROOT") + "/tooldouble.log";
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// The record stream's wide string: byte count (2 x characters + 2), UTF-16LE, two zero bytes.
void PutText(std::string& out, const std::string& utf8) {
    const std::u16string text = vemo::text::WideToUtf16(vemo::text::Utf8ToWide(utf8));
    const uint32_t bytes = static_cast<uint32_t>(text.size() * 2 + 2);
    out.append(reinterpret_cast<const char*>(&bytes), 4);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    out.append(2, '\0');
}

void WriteAnswer(std::string path) {
    // The add-in names the file in its own form ("\" separators).
    for (char& c : path)
        if (c == '\\') c = '/';
    if (const char* bytes = std::getenv("VEMO_TEST_ANSWER_BYTES")) {
        // A given byte string instead ("\xHH" escapes), for answers that are not sound.
        std::string raw;
        for (const char* p = bytes; *p; ++p) {
            if (p[0] == '\\' && p[1] == 'x' && p[2] && p[3]) {
                raw.push_back(static_cast<char>(std::strtoul(std::string(p + 2, 2).c_str(), nullptr, 16)));
                p += 3;
            } else {
                raw.push_back(*p);
            }
        }
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(raw.data(), 1, raw.size(), f);
            std::fclose(f);
        }
        return;
    }
    const std::string choice = Env("VEMO_TEST_CHOICE");
    if (choice.empty()) return;
    std::string body;
    uint32_t count = 0;
    for (size_t at = 0; at <= choice.size();) {
        size_t end = choice.find(',', at);
        if (end == std::string::npos) end = choice.size();
        const std::string pair = choice.substr(at, end - at);
        const size_t colon = pair.find(':');
        if (colon != std::string::npos) {
            PutText(body, pair.substr(0, colon));
            PutText(body, pair.substr(colon + 1));
            ++count;
        }
        at = end + 1;
    }
    std::string file(reinterpret_cast<const char*>(&count), 4);
    file += body;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
}

// The style editor's save: the style file changed as VEMO_TEST_STYLE_EDIT says.
void EditStyle(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::string edit = Env("VEMO_TEST_STYLE_EDIT");
    if (edit.rfind("reference_type=", 0) == 0) {
        literalstyle::Style style;
        const std::wstring file = vemo::text::Utf8ToWide(path);
        if (!citeforge::ReadStyleFile(file, style)) return;
        style.mutable_common_info()->set_reference_type(
            static_cast<literalstyle::RefSystem>(std::atoi(edit.c_str() + std::strlen("reference_type="))));
        citeforge::WriteStyleFile(file, style);
    } else if (edit.rfind("copy=", 0) == 0) {
        std::string bytes;
        if (FILE* in = std::fopen(edit.c_str() + 5, "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
            std::fclose(in);
        }
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
}

HWND HandleOf(const std::string& text) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text.c_str(), nullptr, 10))); }

}  // namespace

int main() {
    const std::string line = vemo::text::WideToUtf8(GetCommandLineW());
    Note(line);
    const std::string mode = Env("VEMO_TEST_TOOL_MODE");
    if (mode == "exit") return 0;
    if (mode == "hang") std::this_thread::sleep_for(std::chrono::seconds(60));

    if (line.rfind("show|", 0) == 0) {
        // "show|NAME@HWND#WORD"
        const size_t at = line.find('@'), hash = line.find('#', at == std::string::npos ? 0 : at);
        if (at == std::string::npos || hash == std::string::npos) return 0;
        HWND asker = HandleOf(line.substr(at + 1, hash - at - 1));
        const unsigned long word = std::strtoul(line.substr(hash + 1).c_str(), nullptr, 10);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ToolDoubleWindow";
        RegisterClassExW(&wc);
        HWND own = CreateWindowExW(0, L"ToolDoubleWindow", L"ToolDouble", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   nullptr);
        PostMessageW(asker, RegisterWindowMessageW(L"InitPaperSubmitWnd"), word, reinterpret_cast<LPARAM>(own));
        const std::string path = Env("VEMO_TEST_JOURNAL_STYLE");
        if (!path.empty()) {
            COPYDATASTRUCT data{};
            data.dwData = word;
            data.cbData = static_cast<DWORD>(path.size() + 1);
            data.lpData = const_cast<char*>(path.c_str());
            SendMessageW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data));
        }
        PostMessageW(asker, RegisterWindowMessageW(L"ClosePaperSubmitWnd"), word, path.empty() ? IDCANCEL : IDOK);
        if (own) DestroyWindow(own);
        return 0;
    }
    // "OPERATION@HWND#ARGUMENT|CODE"
    const size_t at = line.find('@');
    if (at == std::string::npos) return 0;
    const size_t hash = line.find('#', at);
    if (hash == std::string::npos) return 0;
    const size_t bar = line.find('|', hash);
    const std::string operation = line.substr(0, at), argument = line.substr(hash + 1, bar == std::string::npos ? std::string::npos : bar - hash - 1);
    if (operation.find("插入引文") != std::string::npos) WriteAnswer(argument);
    if (operation.find("编辑样式") != std::string::npos) EditStyle(argument);
    PostMessageW(HandleOf(line.substr(at + 1, hash - at - 1)), WM_CLOSE, 0, 0);
    return 0;
}
