// host-wordlink-dialog: the add-in's dialogs and list controls, one at a time, in a window of their
// own (docs/test-hosts.md describes the commands).
//
//   host-wordlink-dialog grid --rows FILE.json [--line-height N] [--width W] [--height H]
//                        [--value-width N] [--editable] [--snap FILE.png] [--dump] [--events FILE]
//   host-wordlink-dialog listview --items FILE.json [--item-height N] [--select N] [--snap FILE.png]
//   host-wordlink-dialog languages
//   host-wordlink-dialog edit-citation|select-citation|select-literature ... (CitationDialogCommand.cpp)
//   host-wordlink-dialog changestyle|citations|location|candidates|record|format|style ... (AddinDialogCommand.cpp)
//
// Exit 0, 2 for bad arguments, 3 for an input file that cannot be read or is malformed (or a
// picture that cannot be written), 4 when the window cannot be made.

#include <cstdio>
#include <string>

#include "Code/WordLinkX64/tests/hosts/Commands.h"

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::string what = argv[1];
        if (what == "grid") return wordlink_dialog::GridCommand(argc - 2, argv + 2);
        if (what == "listview") return wordlink_dialog::ListViewCommand(argc - 2, argv + 2);
        if (what == "languages") return wordlink_dialog::LanguagesCommand(argc - 2, argv + 2);
        if (what == "edit-citation") return wordlink_dialog::EditCitationCommand(argc - 2, argv + 2);
        if (what == "select-citation") return wordlink_dialog::SelectCitationCommand(argc - 2, argv + 2);
        if (what == "select-literature") return wordlink_dialog::SelectLiteratureCommand(argc - 2, argv + 2);
        for (const char* dialog : {"changestyle", "citations", "location", "candidates", "record", "format", "style"})
            if (what == dialog) return wordlink_dialog::AddinDialogCommand(what, argc - 2, argv + 2);
    }
    std::fprintf(stderr, "usage: host-wordlink-dialog grid|listview|languages|edit-citation|select-citation|select-literature|changestyle|citations|location|candidates|record|format|style ...\n");
    return 2;
}
