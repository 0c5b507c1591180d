// inspector-filetype EXTENSION PROGRAM: registers one file type of the options' association page
// for the program PROGRAM as the page's tick registers it for the program it runs in (the classes
// keys and the desktop's places, Options/FileTypes.h); the installer does so for the
// unit file ".vun" and the main program. EXTENSION is one of the page's six (".vun", ".pdf",
// ".dov", ...), in any letter case; PROGRAM a program file, made absolute. Prints nothing; exit 0
// when the type is registered, 1 when the keys or the desktop's places could not be written (the
// reason on standard error), 2 on bad arguments.

#include <cstdio>
#include <filesystem>
#include <string>

#include "Code/SystemOptions/Options/FileTypes.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: inspector-filetype EXTENSION PROGRAM\n");
        return 2;
    }
    const std::wstring extension = vemo::text::Utf8ToWide(argv[1]);
    int row = -1;
    for (int r = 0; r < 6 && row < 0; ++r)
        if (vemo::text::EqualsNoCaseInLocale(extension, kAssociationRows[r].extension)) row = r;
    if (row < 0) {
        std::fprintf(stderr, "inspector-filetype: %s is not a file type of the association page\n", argv[1]);
        return 2;
    }
    std::error_code ec;
    const fs::path program = fs::absolute(argv[2], ec);
    if (ec || !fs::is_regular_file(program, ec)) {
        std::fprintf(stderr, "inspector-filetype: %s is no program file\n", argv[2]);
        return 2;
    }
    const bool carried = AssociateFileTypeWith(row, vemo::text::Utf8ToWide(program.string()));
    if (!IsFileTypeAssociated(row)) {
        std::fprintf(stderr, "inspector-filetype: the classes keys of %s could not be written\n", argv[1]);
        return 1;
    }
    if (!carried) {
        std::fprintf(stderr, "inspector-filetype: the desktop's places of %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
