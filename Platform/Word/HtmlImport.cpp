// Documents.Open with Format 7: an HTML page read by the HTML document object (nothing of the
// page runs and nothing it names is fetched) and made a new document of its shown text, one
// paragraph per line the page shows (headings, paragraphs, list items, table rows...).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word {

DocumentObj* ApplicationObj::ImportHtml(const std::string& path) {
    const std::string native = NativePath(vemo::text::Utf8ToWide(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        Fail(E_FAIL, u"The file could not be found.");
        return nullptr;
    }
    std::ifstream in(native, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A package or a binary file is no page.
    if (bytes.find('\0') != std::string::npos || bytes.rfind("PK", 0) == 0) {
        Fail(E_FAIL, u"The file is not a web page.");
        return nullptr;
    }
    CHtmlDocument page;
    if (!page.writeUtf8(bytes) || !page.body().IsValid()) {
        Fail(E_FAIL, u"The web page could not be read.");
        return nullptr;
    }
    std::u16string text;
    for (const char16_t c : ToU16(page.body().shownText())) {
        if (c == u'\n') {
            if (!text.empty() && text.back() != u'\r') text.push_back(u'\r');
        } else if (c != u'\r') {
            text.push_back(c);
        }
    }
    while (!text.empty() && text.back() == u'\r') text.pop_back();
    DocumentObj* doc = AddDocument("");
    if (!doc) return nullptr;
    if (!text.empty()) PutText(doc->story(), 0, 0, text);
    return doc;
}

}  // namespace vemo::platform::word
