// vemolumio-htmledit: loads one HTML file into the HTML editor window (CHtmlEditWnd) in a
// top-level window, prints what is asked and exits.
//
//   vemolumio-htmledit FILE.html [--design] [--body-html] [--text] [--click-link HREF]...
//                      [--state] [--snap FILE.png]
//
// --design switches the editor to design mode before loading; --body-html prints GetBodyHtml's
// markup, --text GetBodyText's text (each followed by a line feed); --click-link hands the link
// to the editor as a click in the document does and prints "HREF<TAB>1" when it went to the
// shell (0 otherwise); --state prints ready=, design= (the document's mode), bold= (the Bold
// command's answer), after_destroy_html= (the body markup the editor keeps once its window is
// gone). --snap writes the window. A missing or empty file loads as an empty document. Exit 1
// on bad arguments.

#include <cstdio>
#include <string>
#include <vector>

#include "Code/VemoLumio/Demo/DemoSupport.h"
#include "Code/VemoLumio/Reading/HtmlEditWnd.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string OneLine(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

int Usage() {
    std::fputs("usage: vemolumio-htmledit FILE.html [--design] [--body-html] [--text] [--click-link HREF]... "
               "[--state] [--snap FILE.png]\n",
               stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, snap;
    std::vector<std::string> links;
    bool design = false, bodyHtml = false, text = false, state = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--design") design = true;
        else if (a == "--body-html") bodyHtml = true;
        else if (a == "--text") text = true;
        else if (a == "--state") state = true;
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--click-link" && more) links.push_back(argv[++i]);
        else if (!a.empty() && a[0] != '-' && file.empty()) file = a;
        else return Usage();
    }
    if (file.empty()) return Usage();

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"VemoLumioHtmlEditHost";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"CHtmlEditWnd", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 600, 400,
                               nullptr, nullptr, nullptr, nullptr);
    int status = 0;
    {
        CHtmlEditWnd editor;
        editor.CreateIn(top, RECT{0, 0, 600, 400});
        editor.SetEditMode(design);
        editor.Navigate(W(file), false);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(top);
        demohost::PumpAndPaint(top);
        std::wstring out;
        if (bodyHtml) std::printf("%s\n", editor.GetBodyHtml(out) ? U(out).c_str() : "");
        out.clear();
        if (text) std::printf("%s\n", editor.GetBodyText(out) ? U(out).c_str() : "");
        for (const std::string& link : links) std::printf("%s\t%d\n", link.c_str(), editor.OpenLink(W(link)) ? 1 : 0);
        if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
        if (state) {
            std::wstring mode = L"none";
            if (IHTMLDocument2* doc = editor.GetDocument()) {
                BSTR m = nullptr;
                if (SUCCEEDED(doc->get_designMode(&m)) && m) mode = m;
                SysFreeString(m);
                doc->Release();
            }
            std::printf("ready=%d\ndesign=%s\nbold=%d\n", editor.m_bDocReady, U(mode).c_str(),
                        editor.ExecCommand(L"Bold") ? 1 : 0);
            editor.DestroyWindow();
            std::wstring kept;
            std::printf("after_destroy_html=%s\n", editor.GetBodyHtml(kept) ? OneLine(kept).c_str() : "(none)");
        }
        std::fflush(stdout);
    }
    DestroyWindow(top);
    return status;
}
