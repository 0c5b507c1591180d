// RTF into the text services: the input as a document streamed in (read as far as it goes,
// never a crash or a hang), and the input as UTF-8 text highlighted the way a rich edit
// highlights a keyword, whose document must give every character back.
#include <cstring>
#include <string>

#include "Code/PaneWorks/CtrlRichEdit.h"
#include "Platform/Controls/tests/FakeHost.h"
#include "Platform/Text/Unicode.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Paragraph ends as the text services give them back.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            out += L"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vemo::test::FakeHost host;
    host.bits |= TXTBIT_MULTILINE;
    host.maxLength = 0x7FFFFFFE;
    {
        vemo::test::Engine e(host);
        e.StreamIn(bytes, SF_RTF, nullptr, 4096);
        e.Text();
    }

    // Highlighting only colours: the text comes back whole.
    std::wstring text = vemo::text::Utf8ToWide(bytes);
    // Control characters aside, and what is no character (a lone surrogate) as the layer holds it.
    for (wchar_t& c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x20 && c != L'\t' && c != L'\r' && c != L'\n') c = L' ';
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) c = 0xFFFD;
    }
    if (text.size() < 2) return 0;
    const std::wstring keyword = text.substr(text.size() / 2, 2);
    const std::string doc = Oru::BuildHighlightRtf(text, keyword, RGB(255, 0, 0), TRUE, L"微软雅黑", FALSE, FALSE, -12);
    if (doc.empty()) return 0;
    vemo::test::Engine e(host);
    e.StreamIn(doc, SF_RTF, nullptr, 4096);
    if (e.Text() != WithCrLf(text)) __builtin_trap();
    return 0;
}

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    const char* const seeds[] = {
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0\\fs18 a \\cf1 key\\cf0  \\'ce\\'c4 \\u-10916?\\par\n}",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22 Plain \\cf1\\b red\\cf0\\b0  caf\\'e9\\par\r\n}",
        "{\\rtf1 \\u20320?\\u-10176?\\u-9216?!{\\*\\unknown x}{\\pict\\bin4 abcd}\\tab\\line\\emdash}",
        "{\\rtf1\\uc2{\\fonttbl{\\f0 \\u47569\\'c4\\'e3;}}\\f0 \\u47569\\'c4\\'e3y}",
        "검색 결과의 키워드 줄 文献 café € 😀 a\\b{c}d\r\nline two\nthree",
    };
    for (const char* s : seeds) add(reinterpret_cast<const uint8_t*>(s), std::strlen(s));
}
