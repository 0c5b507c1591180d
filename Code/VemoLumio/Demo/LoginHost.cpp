// vemolumio-login: the remembered login, stored and read through the same functions as the
// login window.
//   vemolumio-login remember NAME [PASSWORD]   stores the name and the password (none: empty)
//   vemolumio-login recall                     prints the name, then "password: yes" or "no"
// The password itself is never printed. Exit 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Platform/Text/Unicode.h"

int main(int argc, char** argv) {
    using namespace vemo::lumio;
    if (argc == 2 && std::strcmp(argv[1], "recall") == 0) {
        std::string name = vemo::text::WideToUtf8(ReadSavedLoginName());
        bool password = !ReadSavedLoginPassword().empty();
        std::printf("%s\npassword: %s\n", name.c_str(), password ? "yes" : "no");
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "remember") == 0) {
        std::wstring name = vemo::text::Utf8ToWide(argv[2]);
        std::wstring password = argc == 4 ? vemo::text::Utf8ToWide(argv[3]) : std::wstring();
        SaveLoginName(name);
        SaveLoginPassword(password);
        return 0;
    }
    std::fprintf(stderr, "usage: vemolumio-login remember NAME [PASSWORD] | recall\n");
    return 2;
}
