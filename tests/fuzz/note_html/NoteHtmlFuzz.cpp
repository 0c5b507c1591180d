// Note bodies as the notes show them (`host-marginalia-notes for-display`): the pictures aligned and
// their sources made absolute; then as they are stored again and as plain text. Seeds: the
// note fixtures, and bodies whose elements are left open, misnested or closed by end tags the
// parser ignores by the thousand.
#include <string>

#include "Code/Marginalia/NoteHtml.h"
#include "Header/Marginalia/NoteText.h"
#include "Platform/Text/Unicode.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string image = "<img src=\"./Note/0123456789ABCDEF0123456789ABCDEF.bmp\" style=\"vertical-align: middle\">";
    for (const std::string& seed :
         {"<table><tr>" + repeat("<b>", 5000) + image, repeat("<div><font>", 300) + image,
          "<html><body><p>a" + image + "<p>b</body></html>", repeat("<a href=x>", 2000) + image,
         // End tags the parser ignores, misnested formatting, many attributes.
         "<html><head></head>" + repeat("<bod></head>", 2000) + image, repeat("<span><div></span>", 1000) + image,
         "<i>" + repeat("<em></i>", 1000) + image, "<p " + repeat(" a=1", 800) + ">" + image}) {
        add(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring html = vemo::text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    ImagePathsForDisplay(html, L"/data/user/", L"{KEY}");
    std::wstring stored = html;
    ImagePathsForStorage(stored, L"{KEY}");
    NoteHtmlToText(stored);
    return 0;
}
