// vemo-midl IDL OUT: compiles a type library's IDL-like text (Platform/Com/TypeLibData.h)
// into the resource form a module keeps as "TYPELIB" 1. Exit 0; 1 with "IDL:line N: reason" on
// standard error when the text does not compile or OUT cannot be written; 2 on bad arguments.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Com/TypeLibData.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vemo-midl IDL OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    vemo::platform::com::tlb::TypeLibrary lib;
    std::wstring error;
    if (!vemo::platform::com::tlb::ParseIdl(vemo::text::Utf8ToWide(text.str()), lib, &error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], vemo::text::WideToUtf8(error).c_str());
        return 1;
    }
    const auto bytes = vemo::platform::com::tlb::Write(lib);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
