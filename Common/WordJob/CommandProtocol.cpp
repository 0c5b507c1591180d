/*
 * Builds, encodes, decodes and parses the XML commands that start the worker, and reads the
 * progress numbers it sends back. On the way out, WordsOf supplies the words of an operation,
 * BuildOperationXml or BuildBareCommandXml makes the text, and EncodeCommand makes the command
 * line. On the way in, DecodeCommandLine restores the text and ParseCommand splits it into a
 * WorkerCommand. Both directions have to agree on the alphabet of the escapes and on the raw,
 * unescaped data between the "Datas" tags. The functions share only constant tables, so they keep
 * no state between calls.
 */
#include "Common/WordJob/CommandProtocol.h"

#include <cwctype>

#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace docbridge {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// WordsOf searches by the number in the first column, not by position. The command word and the
// pipe word are separate columns because they differ in rows 8 and 10.
constexpr OperationWords kOperations[] = {
    {0, L"ProposalSmith", L"ProposalSmith", true},
    {1, L"InsertReferences", L"InsertReferences", true},
    {2, L"InsertNotes", L"InsertNotes", true},
    {3, L"OpenReportDot", L"OpenReportDot", true},
    {4, L"OpenDocument", L"OpenDocument", false},
    {5, L"NewBlankDocument", L"NewBlankDocument", false},
    {6, L"NewDocumentByTemplate", L"NewDocumentByTemplate", false},
    {7, L"SetReferenceStyle", L"SetReferenceStyle", true},
    {8, L"SaveAsWord", L"SaveAsToWord", false},
    {9, L"ShowWord", L"ShowWord", false},
    {10, L"SaveAsPdf", L"Default", false},
};
// The null command word makes BuildOperationXml leave out the "type" attribute.
constexpr OperationWords kOutside = {-1, nullptr, L"Default", false};

// A result of -1 tells UrlDecode that the "%" starts no escape and has to be copied as it stands.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are not the writer's
}

// Works in one pass, so the "&" of an inserted entity is not escaped again. An apostrophe can stay
// as it is because the builders here put attribute values in double quotes.
std::wstring EscapeXml(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Looks at every "<!" in the raw text without parsing, so a declaration inside a comment counts as
// well. Up to seven characters, the length of "DOCTYPE", are upper-cased and compared by prefix;
// "<!--" matches neither word and the search goes on behind it.
bool DeclaresDocumentType(const std::wstring& text) {
    for (std::size_t at = text.find(L"<!"); at != std::wstring::npos; at = text.find(L"<!", at + 2)) {
        std::wstring word;
        for (std::size_t i = at + 2; i < text.size() && word.size() < 7; ++i)
            word.push_back(static_cast<wchar_t>(std::towupper(text[i])));
        if (word.rfind(L"DOCTYPE", 0) == 0 || word.rfind(L"ENTITY", 0) == 0) return true;
    }
    return false;
}

namespace {

// The decimal number at the start of [b, e) as atoi reads it, within 0 to 100.
int LeadingNumber(const char* b, const char* e) {
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\v' || *b == '\f')) ++b;
    bool negative = false;
    if (b < e && (*b == '+' || *b == '-')) negative = *b++ == '-';
    long value = 0;
    // Digits stop adding up once the value is over 100, so it never exceeds 1009 and cannot
    // overflow: "2035" stops at 203 and is then capped to 100. The loop still walks over the
    // remaining digits.
    for (; b < e && *b >= '0' && *b <= '9'; ++b)
        if (value <= 100) value = value * 10 + (*b - '0');
    if (negative) return 0;
    return value > 100 ? 100 : static_cast<int>(value);
}

}  // namespace

// The reference points into a constant table, so it stays valid for the whole run and must not be
// freed.
const OperationWords& WordsOf(int operation) {
    for (const auto& o : kOperations)
        if (o.operation == operation) return o;
    return kOutside;
}

std::string UrlEncodeA(std::string_view bytes) {
    std::string out;
    // Three characters per byte is the worst case, so the string does not grow while it is filled.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text. When they are missing or invalid, only the "%" is
        // copied and the next character is examined afresh, so "%%41" gives "%A".
        if (c == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(c == '+' ? ' ' : c);
    }
    return out;
}

std::wstring EncodeCommand(const std::wstring& xml) {
    return vemo::text::Utf8ToWide(UrlEncodeA(vemo::text::WideToUtf8(xml)));
}

// The escapes stand for UTF-8 bytes, not characters, so all of them are decoded before the text is
// widened: "%E5%9B%BD" is one character.
std::wstring DecodeCommandLine(const std::wstring& commandLine) {
    return vemo::text::Utf8ToWide(UrlDecode(vemo::text::WideToUtf8(commandLine)));
}

bool BuildOperationXml(const wchar_t* commandWord, const std::wstring& pipeName, const std::wstring& data,
                       const std::wstring& dataFile, std::wstring* xml) {
    // The data go in unescaped and the reader ends them at the last closing tag, so a closing tag
    // of their own is refused before anything is written to xml.
    if (data.find(L"</Datas>") != std::wstring::npos) return false;
    std::wstring out = L"<DocBridge";
    if (commandWord) out += L" type=\"" + EscapeXml(commandWord) + L"\"";
    out += L">\r\n<PipeName>" + EscapeXml(pipeName) + L"</PipeName>\r\n";
    if (dataFile.empty()) out += L"<Datas>" + data + L"</Datas>\r\n";
    else out += L"<Datas></Datas>\r\n<DataFile>" + EscapeXml(dataFile) + L"</DataFile>\r\n";
    out += L"</DocBridge>";
    *xml = std::move(out);
    return true;
}

std::wstring BuildBareCommandXml(const wchar_t* commandWord, std::uint32_t pid) {
    std::wstring out = L"<DocBridge type=\"" + EscapeXml(commandWord) + L"\"";
    // Zero stands for "no process", which is also what ParseCommand reports when the attribute is
    // missing.
    if (pid) out += L" pid=\"" + std::to_wstring(pid) + L"\"";
    return out + L"/>";
}

bool ParseCommand(const std::wstring& text, WorkerCommand* command, std::wstring* why) {
    *command = WorkerCommand{};
    // The data are cut out first: they may hold text that is no XML (paths with "&").
    std::wstring skeleton = text;
    const std::size_t open = text.find(L"<Datas>");
    const std::size_t close = text.rfind(L"</Datas>");
    // The 7 and 8 are the lengths of the two tags, and the test makes sure that the closing tag
    // begins after the opening one ends. From "<Datas>a</Datas>b</Datas>" open is 0 and close is
    // 17, so the data are the ten characters "a</Datas>b".
    if (open != std::wstring::npos && close != std::wstring::npos && close >= open + 7) {
        command->data = text.substr(open + 7, close - open - 7);
        skeleton = text.substr(0, open) + L"<Datas/>" + text.substr(close + 8);
    }
    // Only the text around the data is tested here, so data that mention a document type do not
    // refuse the command.
    if (DeclaresDocumentType(skeleton)) {
        if (why) *why = L"the command declares a document type or entities";
        *command = WorkerCommand{};
        return false;
    }
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->loadXML(skeleton) != VARIANT_TRUE) {
        // The data were cut out before the XML was checked, so they are dropped again: a text that
        // is no command must not hand any on. The same holds for a wrong root below.
        command->data.clear();
        return true;
    }
    IXMLDOMElementPtr root = doc->documentElement();
    if (!root || root->nodeName() != L"DocBridge") {
        command->data.clear();
        return true;
    }
    command->isDocBridge = true;
    command->type = root->getAttribute(L"type");
    const std::wstring pid = root->getAttribute(L"pid");
    // At most ten digits keep std::stoull from throwing. Ten digits can still exceed 32 bits, so
    // 4294967295 is taken while 9999999999 leaves the pid at 0.
    if (!pid.empty() && pid.size() <= 10 && pid.find_first_not_of(L"0123456789") == std::wstring::npos) {
        unsigned long long value = std::stoull(pid);
        if (value <= 0xFFFFFFFFull) command->pid = static_cast<std::uint32_t>(value);
    }
    if (IXMLDOMNodeListPtr children = root->childNodes()) {
        // The first element of each name wins and later ones are ignored. Only direct children of
        // the root are looked at.
        bool havePipe = false, haveFile = false;
        for (long i = 0; i < children->length(); ++i) {
            IXMLDOMNodePtr child = children->item(i);
            if (!child || child->nodeType() != NODE_ELEMENT) continue;
            if (!havePipe && child->nodeName() == L"PipeName") {
                command->pipeName = child->text();
                havePipe = true;
            } else if (!haveFile && child->nodeName() == L"DataFile") {
                command->dataFile = child->text();
                haveFile = true;
            }
        }
    }
    return true;
}

int ProgressValue(const char* bytes, std::size_t count) {
    if (!bytes || !count) return 0;
    std::size_t last = std::string_view(bytes, count).rfind('\n');
    // In "20\n35\n" last is 5 and the newline before it is at 2, so the number starts at 3 and
    // reads 35. In "20\n35" last is 2, so 20 counts and the unfinished 35 is left out.
    if (last == std::string_view::npos) return LeadingNumber(bytes, bytes + count);
    std::size_t start = last == 0 ? std::string_view::npos : std::string_view(bytes, last).rfind('\n');
    start = start == std::string_view::npos ? 0 : start + 1;
    return LeadingNumber(bytes + start, bytes + last);
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring file(path, n);
    const std::size_t cut = file.find_last_of(L"/\\");
    // When the name cannot be fetched the length is 0, no separator is found and the result is
    // empty.
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

// The name is only as unique as its numbers: the caller must pass a fresh counter for every call
// within one process.
std::wstring UniquePipeName(const wchar_t* pipeWord, std::uint32_t processId, std::uint32_t counter) {
    return std::wstring(kPipePrefix) + pipeWord + L"_" + std::to_wstring(processId) + L"_" + std::to_wstring(counter);
}

}  // namespace docbridge
