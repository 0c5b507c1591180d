// host-vemolumio-login: the remembered login, stored and read through the same functions as the
// login window.
//   host-vemolumio-login remember NAME [PASSWORD]   stores the name and the password (none: empty)
//   host-vemolumio-login recall                     prints the name, then "password: yes" or "no"
//   host-vemolumio-login window [--tip TEXT] [--kind N] [--png FILE]
//                                              the login window as the start shows it (tip
//                                              and kind as the login check gives them); when
//                                              it closes, its page is printed ("element ID X
//                                              Y W H TEXT" in the window's client
//                                              coordinates, the text of a field or line;
//                                              the password field gives only its length),
//                                              "focus ID", and with --png its picture is
//                                              written; then "result N" and "mutex-login
//                                              yes|no"
// The password itself is never printed. Exit 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/VemoLumio/Login/LoginDlg.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Common/Console/ResultOutput.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

const wchar_t* const kElements[] = {L"Errbox", L"tipbox", L"username", L"password", L"userlogin",
                                    L"localuse", L"fogetpsw", L"regist"};

std::string Line(const std::wstring& text) {
    std::string out;
    for (char c : vemo::text::WideToUtf8(text)) out += c == '\n' ? ' ' : c;
    return out;
}

// The login window that prints its page as it closes.
class CPrintingLoginDlg : public CLoginHtmlDlg {
public:
    std::wstring png;
    BOOL OnClose(int* result) override {
        CLoginHtmlWnd& page = Page();
        for (const wchar_t* id : kElements) {
            if (!page.HasElement(id)) continue;
            RECT r = page.ElementRect(id);
            const std::wstring id_ = id;
            std::string text = id_ == L"password" ? std::to_string(page.Value(id).size())
                               : id_ == L"username" ? Line(page.Value(id))
                                                    : Line(page.InnerText(id));
            std::fprintf(vemo::console::ResultOutput(), "element %s %d %d %d %d %s\n", vemo::text::WideToUtf8(id).c_str(), static_cast<int>(r.left),
                        static_cast<int>(r.top), static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                        text.c_str());
        }
        std::fprintf(vemo::console::ResultOutput(), "focus %s\n", vemo::text::WideToUtf8(page.ActiveElement()).c_str());
        if (!png.empty() && Window()) {
            RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            if (!vemo::platform::gdi::SaveWindowSurfacePng(Window(), png)) std::fprintf(stderr, "cannot write the picture\n");
        }
        std::fflush(vemo::console::ResultOutput());
        return CLoginHtmlDlg::OnClose(result);
    }
};

int Window(int argc, char** argv) {
    std::wstring tip = vemo::lumio::kDefaultLoginTip;
    int kind = 0;
    CPrintingLoginDlg dialog;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tip" && i + 1 < argc) tip = vemo::text::Utf8ToWide(argv[++i]);
        else if (a == "--kind" && i + 1 < argc) kind = std::atoi(argv[++i]);
        else if (a == "--png" && i + 1 < argc) dialog.png = vemo::text::Utf8ToWide(argv[++i]);
        else return -1;
    }
    // The clients of the web-access program and of the data server, as the program has them.
    INetCourier::Initialize();
    ISwitchboard::Initialize(-1);
    const int result = dialog.DoModal(nullptr, tip, kind);
    HANDLE login = OpenMutexW(SYNCHRONIZE, FALSE, L"MutexLogin");
    if (login) CloseHandle(login);
    std::fprintf(vemo::console::ResultOutput(), "result %d\nmutex-login %s\n", result, login ? "yes" : "no");
    return 0;
}

}  // namespace

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-login remember NAME [PASSWORD]\n"
    "       host-vemolumio-login recall\n"
    "       host-vemolumio-login window [--tip TEXT] [--kind 0|1] [--png FILE]\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    using namespace vemo::lumio;
    if (argc == 2 && std::strcmp(argv[1], "recall") == 0) {
        std::string name = vemo::text::WideToUtf8(ReadSavedLoginName());
        bool password = !ReadSavedLoginPassword().empty();
        std::fprintf(vemo::console::ResultOutput(), "%s\npassword: %s\n", name.c_str(), password ? "yes" : "no");
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "remember") == 0) {
        std::wstring name = vemo::text::Utf8ToWide(argv[2]);
        std::wstring password = argc == 4 ? vemo::text::Utf8ToWide(argv[3]) : std::wstring();
        SaveLoginName(name);
        SaveLoginPassword(password);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "window") == 0) {
        const int rc = Window(argc, argv);
        if (rc >= 0) return rc;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
