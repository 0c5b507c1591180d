// host-vemolumio-links: the nine link-search addresses of a text, built as the frame's search
// commands build them (Workspace/SearchLinks.h) from the program's server configuration.
//
//   host-vemolumio-links TEXT
//
// One line per link search, in the table's order: the drop-down's name of the target, a tab,
// the address (UTF-8). An empty TEXT gives the services' start pages. Exit 0; 2 on usage
// errors.

#include <cstdio>
#include <cstring>
#include <string>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Platform/Text/Unicode.h"

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-links TEXT\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::wstring text = vemo::text::Utf8ToWide(argv[1]);
    const auto config = [](const std::wstring& key) { return CGlobalRes::Instance().GetHostBookValue(key); };
    for (const search_links::SLinkSearch& s : search_links::kLinkSearches)
        std::printf("%s\t%s\n", vemo::text::WideToUtf8(s.menuText).c_str(),
                    vemo::text::WideToUtf8(search_links::LinkSearchAddress(s, text, config)).c_str());
    return 0;
}
