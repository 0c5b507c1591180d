// wordctl: documents of the word processor stand-in without a window.
//
//   wordctl dump FILE.docx [--text]     one JSON line per field, bookmark (and paragraph)
//   wordctl new OUT.docx [--text TEXT]  a new document ("\n" in TEXT: paragraph breaks)
//   wordctl roundtrip IN OUT            load and save
//
// Exit 0 on success, 1 when a call failed, 2 when a file cannot be read or the arguments are
// bad (the reason on stderr).

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Word/Word.h"

namespace {

std::wstring Wide(const char* s) {
    std::wstring out;
    std::string in = s;
    for (std::size_t i = 0; i < in.size();) {
        unsigned char c = in[i];
        char32_t cp = c;
        int n = 1;
        if (c >= 0xF0) { cp = c & 7; n = 4; }
        else if (c >= 0xE0) { cp = c & 15; n = 3; }
        else if (c >= 0xC0) { cp = c & 31; n = 2; }
        for (int k = 1; k < n && i + k < in.size(); ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
        out += static_cast<wchar_t>(cp);
        i += n;
    }
    return out;
}

int Usage() {
    std::fprintf(stderr, "usage: wordctl dump FILE.docx [--text] | new OUT.docx [--text TEXT] | roundtrip IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vemo::platform::word;
    if (argc < 2) return Usage();
    std::string verb = argv[1];
    std::string error;
    if (verb == "dump" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--text"))) {
        std::vector<std::string> lines;
        if (!DumpFile(Wide(argv[2]), argc == 4, &lines, &error)) {
            std::fprintf(stderr, "wordctl: %s\n", error.c_str());
            return 2;
        }
        for (const std::string& l : lines) std::printf("%s\n", l.c_str());
        return 0;
    }
    if (verb == "new" && (argc == 3 || (argc == 5 && std::string(argv[3]) == "--text"))) {
        std::wstring text = argc == 5 ? Wide(argv[4]) : L"";
        std::wstring cooked;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
                cooked += L'\r';
                ++i;
            } else {
                cooked += text[i];
            }
        }
        if (!WriteNewFile(Wide(argv[2]), cooked, &error)) {
            std::fprintf(stderr, "wordctl: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (verb == "roundtrip" && argc == 4) {
        if (!RoundTripFile(Wide(argv[2]), Wide(argv[3]), &error)) {
            std::fprintf(stderr, "wordctl: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    return Usage();
}
