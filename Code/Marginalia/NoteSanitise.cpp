// Note HTML made safe for the note pages (NoteHtml.h).
#include <cwctype>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteHtml.h"
#include "Platform/Html/PageDom.h"

namespace {

using vemo::platform::html::PageNode;


// The value without blanks and control characters, lower case: what a browser reads as the
// address's scheme.
std::wstring Squeezed(const std::wstring& value) {
    std::wstring out;
    // Dropping these characters joins a scheme that was split or padded: " Java\tScript:x" comes
    // out as "javascript:x", so the callers can test for fixed lower-case words.
    for (wchar_t c : value)
        if (c > 0x20 && c != 0x7F && c != 0xA0 && c != 0x3000) out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// The match is exact, so the tag must already be in lower case.
bool DroppedElement(const std::wstring& tag) {
    static const wchar_t* const kTags[] = {L"script", L"style",  L"iframe", L"frame", L"frameset", L"object",
                                           L"embed",  L"applet", L"link",   L"meta",  L"base",     L"noscript"};
    for (const wchar_t* t : kTags)
        if (tag == t) return true;
    return false;
}

bool AddressAttribute(const std::wstring& name) {
    static const wchar_t* const kNames[] = {L"href",  L"src",    L"action",     L"background", L"lowsrc",
                                            L"dynsrc", L"poster", L"formaction", L"xlink:href", L"data"};
    for (const wchar_t* n : kNames)
        if (name == n) return true;
    return false;
}

bool ScriptAddress(const std::wstring& value) {
    const std::wstring v = Squeezed(value);
    if (v.rfind(L"javascript:", 0) == 0 || v.rfind(L"vbscript:", 0) == 0 || v.rfind(L"livescript:", 0) == 0)
        return true;
    // A data: address passes only as a picture: "data:image/png,..." gives false here,
    // "data:text/html,..." gives true.
    return v.rfind(L"data:", 0) == 0 && v.rfind(L"data:image/", 0) != 0;
}

void Clean(PageNode& node) {
    // Children to remove are only noted during the loop, since removing one would disturb the list
    // being walked. They go at the end with all that is below them, so they are not cleaned first.
    std::vector<const PageNode*> drop;
    for (const auto& kid : node.Children()) {
        if (kid->IsText()) continue;
        if (DroppedElement(kid->Tag())) {
            drop.push_back(kid.get());
            continue;
        }
        std::vector<std::wstring> bad;
        for (const auto& [name, value] : kid->Attrs()) {
            // Matched by prefix: onclick and onload go whatever their value.
            if (name.size() >= 2 && name[0] == L'o' && name[1] == L'n') bad.push_back(name);
            else if (AddressAttribute(name) && ScriptAddress(value)) bad.push_back(name);
            else if (name == L"style") {
                // A declaration can stand anywhere in a style, hence the search through the whole
                // text. "expression (" is squeezed to "expression(" first, and one hit costs the
                // whole attribute.
                const std::wstring v = Squeezed(value);
                if (v.find(L"expression(") != std::wstring::npos || v.find(L"behavior:") != std::wstring::npos ||
                    v.find(L"javascript:") != std::wstring::npos || v.find(L"vbscript:") != std::wstring::npos ||
                    v.find(L"-moz-binding") != std::wstring::npos)
                    bad.push_back(name);
            }
        }
        for (const std::wstring& name : bad) kid->RemoveAttr(name);
        Clean(*kid);
    }
    for (const PageNode* d : drop) node.RemoveChild(d);
}

}  // namespace

std::wstring SanitiseNoteHtml(const std::wstring& html) {
    if (html.empty()) return html;
    // Clean treats the children of a node and not the node itself, so the parsed top-level nodes
    // need a parent. InnerHTML then writes them without this div.
    auto holder = PageNode::Element(L"div");
    for (auto& n : vemo::platform::html::ParseFragment(html)) holder->AppendChild(std::move(n));
    Clean(*holder);
    return holder->InnerHTML();
}
