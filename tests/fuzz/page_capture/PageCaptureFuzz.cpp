// Saved pages as `host-citeforge-capture` reads and writes them: the bytes' charset found and the
// text decoded (BytesToPageText), its resources registered and its references rewritten
// (ParsePage), then written back in its own charset (Change2OwnEncode).
#include <string>
#include <vector>

#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t*, size_t)) {
    std::string many = "<html><head>";
    for (int i = 0; i < 2000; ++i) many += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(200, 'x') + "\">";
    many += "</head><body><img src=\"a.png\"></body></html>";
    add(reinterpret_cast<const uint8_t*>(many.data()), many.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text = citeforge::BytesToPageText(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<citeforge::SPageResource> resources;
    citeforge::CUsedNames used;
    citeforge::ParsePage(text, L"http://example.org/dir/page.html", L"page", resources, used);
    citeforge::Change2OwnEncode(text, L"");
    return 0;
}
