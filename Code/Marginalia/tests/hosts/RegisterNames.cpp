// Registers each name of the command line as a window message in this process and prints
// "NAME NUMBER" per name (hexadecimal), as another program of the root would see them.
#include <cstdio>

#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const UINT id = RegisterWindowMessageW(vemo::text::Utf8ToWide(argv[i]).c_str());
        std::printf("%s %04X\n", argv[i], id);
    }
    return 0;
}
