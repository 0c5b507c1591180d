#include "Common/UnitLayout/UnitCommand.h"

#include "Platform/Text/Unicode.h"
#include "Platform/Text/Utf8.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::wstring UnitImportCommand(const std::wstring& path) {
    // The element written directly, as the XML writer writes it: one attribute, escaped.
    std::string utf8 = "<ImportVun path=\"";
    utf8 += vemo::text::WideToUtf8(CMarkup::EscapeText(path, CMarkup::MNF_ESCAPEQUOTES));
    utf8 += "\"/>";
    std::wstring out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            out.push_back(L'%');
            out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
            out.push_back(static_cast<wchar_t>(kHex[c & 15]));
        }
    }
    return out;
}

bool PercentDecodeCommand(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;  // cut short
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            bytes.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+') {
            bytes.push_back(' ');
        } else {
            bytes.push_back(c);
        }
    }
    return true;
}

std::optional<std::wstring> ReadUnitImportCommand(const std::wstring& commandLine) {
    // The command line is the encoded text: every character of it is ASCII.
    std::string ascii;
    ascii.reserve(commandLine.size());
    for (wchar_t c : commandLine) {
        if (c < 0 || c > 0x7F) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    std::string bytes;
    if (!PercentDecodeCommand(ascii, bytes)) return std::nullopt;
    std::wstring doc;
    if (!vemo::text::AppendWideFromUtf8(bytes, doc, vemo::text::Utf8Surrogates::Replace)) return std::nullopt;
    // No document type: nothing in the text may define entities or load anything.
    if (doc.find(L"<!") != std::wstring::npos) return std::nullopt;
    CMarkup xml;
    if (!xml.SetDoc(doc.c_str())) return std::nullopt;
    if (!xml.FindElem() || xml.GetTagName() != L"ImportVun") return std::nullopt;
    std::wstring path = xml.GetAttrib(L"path");
    if (xml.FindElem()) return std::nullopt;  // a second root element
    if (path.size() > kMaxUnitPathChars) return std::nullopt;
    return path;
}
