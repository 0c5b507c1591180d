// Stands in for JotPad beside a copy of the clipper module: appends its whole command line
// (UTF-8, as GetCommandLineW gives it, a backslash, CR and LF written as a backslash followed by
// a backslash, "r" or "n") and a line feed to VEMO_ROOT/jotpad-double.txt, after "raw " or
// "rebuilt " (whether the starter handed the command line over whole).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"

int main() {
    const char* root = std::getenv("VEMO_ROOT");
    if (!root) return 1;
    std::string line;
    for (char c : vemo::text::WideToUtf8(GetCommandLineW())) {
        if (c == '\\') line += "\\\\";
        else if (c == '\r') line += "\\r";
        else if (c == '\n') line += "\\n";
        else line += c;
    }
    FILE* f = std::fopen((std::string(root) + "/jotpad-double.txt").c_str(), "ab");
    if (!f) return 1;
    std::fprintf(f, "%s %s\n", vemo::platform::CommandLineIsRaw() ? "raw" : "rebuilt", line.c_str());
    std::fclose(f);
    return 0;
}
