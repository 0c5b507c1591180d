// JotPad: carries out one save request of the browser clipper while the main program is not
// running. Its command line, after the program's own name, is the clipper's Param text
// (<Param><Title/><Type/><Url/></Param>), handed over raw. A Type of exactly "1" shows the
// web capture's save-page dialog preset with the title and URL; anything else (no Param, text
// that is not XML included) opens the note window over the page selection the clipper copied
// to the clipboard. The unit and folder are left to the dialog; the program ends with 0 once
// the dialog is done.
#include <string>

#include "Header/CiteForge/ISaveHtml.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Process.h"
#include "Platform/Xml/Markup.h"

namespace {

// The command line after the program's name (quoted or not) and the blanks after it.
std::wstring Parameters(const std::wstring& line) {
    size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        i = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
    }
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    return line.substr(i);
}

struct Request {
    std::wstring type, title, url;
};

// Type, then Title and Url, each looked for from the first child of the top-level Param.
Request ReadRequest(const std::wstring& text) {
    Request r;
    CMarkup xml;
    if (!xml.SetDoc(text) || !xml.FindElem(L"Param")) return r;
    if (xml.FindChildElem(L"Type")) r.type = xml.GetChildData();
    xml.ResetChildPos();
    if (xml.FindChildElem(L"Title")) r.title = xml.GetChildData();
    xml.ResetChildPos();
    if (xml.FindChildElem(L"Url")) r.url = xml.GetChildData();
    return r;
}

}  // namespace

int main() {
    ISwitchboard::Initialize(-1);
    const Request request = ReadRequest(Parameters(GetCommandLineW()));
    {
        std::shared_ptr<ISaveHtml> save = ISaveHtml::NewObj();
        if (save) {
            if (request.type == L"1") save->SaveHtmlToVun(nullptr, L"", L"", request.title, request.url);
            else save->SaveHtmlToNote(nullptr, L"", request.title, request.url);
        }
        ISwitchboard::Uninitialize();
    }
    return 0;
}
