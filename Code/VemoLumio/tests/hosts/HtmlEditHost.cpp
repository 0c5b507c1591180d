// host-vemolumio-htmledit: loads one HTML file into the HTML editor window (CHtmlEditWnd) in a
// top-level window, prints what is asked and exits.
//
//   host-vemolumio-htmledit FILE.html [--design] [--print] [--out FILE] [--stay] ACTION... [--state] [--snap FILE.png]
//
// --design switches the editor to design mode before loading; --print loads the file for
// printing (the print preview opens once it has loaded, where there is one). The actions run in their order:
// --body-html prints GetBodyHtml's markup, --text GetBodyText's text (each followed by a line
// feed); --click-link HREF hands the link to the editor as a click in the document does and
// prints "HREF<TAB>1" when it went to the shell (0 otherwise); --exec NAME[=VALUE] runs the
// editing command (ExecCommandValue with the text value when one is given) and prints
// "exec NAME<TAB>answer"; --query NAME prints "query NAME<TAB>state<TAB>enabled"; --value NAME
// prints "value NAME<TAB>VALUE" (QueryCommandValue; "(none)" without one); --insert HTML
// runs InsertHtml; --selected prints "selected=TEXT" and "href=" GetSelectedLinkHref. --state
// prints engine= ("web view" or "stand-in"), ready=, design= (the document's mode), wrap= (the
// body's word-wrap style), bold= (the
// Bold command's answer), after_destroy_html= (the body markup the editor keeps once its window
// is gone). --snap writes the window. --stay keeps the window up until it is closed (a UI
// script's "close") and then prints the body markup once more as "closed_html=". --out writes
// what is printed to FILE instead of the standard output. Texts are printed on one line each
// (a line feed as "\n"). A missing or empty file loads as an empty document. Exit 1 on bad
// arguments.

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Reading/HtmlEditWnd.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-htmledit FILE.html [--design] [--print] [--out FILE] [--stay] [--body-html] [--text]\n"
    "                          [--click-link HREF] [--exec NAME[=VALUE]] [--query NAME] [--value NAME] [--insert HTML]\n"
    "                          [--selected]... [--state] [--snap FILE.png]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

bool UsesWebView(HWND editor) {
    IUnknown* unk = nullptr;
    if (FAILED(AtlAxGetControl(editor, &unk)) || !unk) return false;
    IWebBrowser2* browser = nullptr;
    unk->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    unk->Release();
    const bool web = vemo::platform::html::ShowsWebView(browser);
    if (browser) browser->Release();
    return web;
}

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string file, snap, outFile;
    std::vector<std::pair<std::string, std::string>> actions;
    bool design = false, state = false, stay = false, print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--design") design = true;
        else if (a == "--print") print = true;
        else if (a == "--state") state = true;
        else if (a == "--stay") stay = true;
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--out" && more) outFile = argv[++i];
        else if (a == "--body-html" || a == "--text" || a == "--selected") actions.emplace_back(a, "");
        else if ((a == "--click-link" || a == "--exec" || a == "--query" || a == "--value" || a == "--insert") && more)
            actions.emplace_back(a, argv[++i]);
        else if (!a.empty() && a[0] != '-' && file.empty()) file = a;
        else return Usage();
    }
    if (file.empty()) return Usage();
    FILE* out = outFile.empty() ? stdout : std::fopen(outFile.c_str(), "w");
    if (!out) return Usage();

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioHtmlEditHost";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"CHtmlEditWnd", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 600, 400,
                               nullptr, nullptr, nullptr, nullptr);
    int status = 0;
    {
        CHtmlEditWnd editor;
        editor.CreateIn(top, RECT{0, 0, 600, 400});
        editor.SetEditMode(design);
        editor.Navigate(W(file), print);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
        demohost::PumpAndPaint(top);
        for (const auto& [action, arg] : actions) {
            std::wstring text;
            if (action == "--body-html") {
                std::fprintf(out, "%s\n", editor.GetBodyHtml(text) ? demohost::OneLine(text).c_str() : "");
            } else if (action == "--text") {
                std::fprintf(out, "%s\n", editor.GetBodyText(text) ? demohost::OneLine(text).c_str() : "");
            } else if (action == "--click-link") {
                std::fprintf(out, "%s\t%d\n", arg.c_str(), editor.OpenLink(W(arg)) ? 1 : 0);
            } else if (action == "--exec") {
                const size_t eq = arg.find('=');
                bool done = false;
                if (eq == std::string::npos) {
                    done = editor.ExecCommand(W(arg));
                } else {
                    VARIANT value = vemo::platform::com::TextVariant(W(arg.substr(eq + 1)));
                    done = editor.ExecCommandValue(W(arg.substr(0, eq)), false, value);
                    VariantClear(&value);
                }
                std::fprintf(out, "exec %s\t%d\n", arg.substr(0, eq).c_str(), done ? 1 : 0);
            } else if (action == "--value") {
                std::wstring value;
                const bool known = editor.QueryCommandValue(W(arg), value);
                std::fprintf(out, "value %s\t%s\n", arg.c_str(), known ? demohost::OneLine(value).c_str() : "(none)");
            } else if (action == "--query") {
                std::fprintf(out, "query %s\t%d\t%d\n", arg.c_str(), editor.QueryCommandState(W(arg)) ? 1 : 0,
                             editor.QueryCommandEnabled(W(arg)) ? 1 : 0);
            } else if (action == "--insert") {
                editor.InsertHtml(W(arg));
            } else if (action == "--selected") {
                std::fprintf(out, "selected=%s\nhref=%s\n", demohost::OneLine(editor.GetSelectedText()).c_str(),
                             demohost::OneLine(editor.GetSelectedLinkHref()).c_str());
            }
        }
        if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
        if (state) {
            std::wstring mode = L"none", wrap = L"none";
            if (IHTMLDocument2* doc = editor.GetDocument()) {
                BSTR m = nullptr;
                if (SUCCEEDED(doc->get_designMode(&m)) && m) mode = m;
                SysFreeString(m);
                IHTMLElement* body = nullptr;
                IHTMLStyle* style = nullptr;
                if (SUCCEEDED(doc->get_body(&body)) && body && SUCCEEDED(body->get_style(&style)) && style) {
                    BSTR w = nullptr;
                    if (SUCCEEDED(style->get_wordWrap(&w)) && w) wrap = w;
                    SysFreeString(w);
                    style->Release();
                }
                if (body) body->Release();
                doc->Release();
            }
            std::fprintf(out, "engine=%s\nready=%d\ndesign=%s\nwrap=%s\n",
                         UsesWebView(editor.m_hWnd) ? "web view" : "stand-in", editor.m_bDocReady, U(mode).c_str(),
                         U(wrap).c_str());
            std::fprintf(out, "bold=%d\n", editor.ExecCommand(L"Bold") ? 1 : 0);
        }
        std::fflush(out);
        if (stay) {
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            std::wstring html;
            std::fprintf(out, "closed_html=%s\n", editor.GetBodyHtml(html) ? demohost::OneLine(html).c_str() : "");
        }
        if (state) {
            editor.DestroyWindow();
            std::wstring kept;
            std::fprintf(out, "after_destroy_html=%s\n", editor.GetBodyHtml(kept) ? demohost::OneLine(kept).c_str() : "(none)");
        }
        std::fflush(out);
    }
    DestroyWindow(top);
    if (out != stdout) std::fclose(out);
    return status;
}
