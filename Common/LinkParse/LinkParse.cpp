#include "Common/LinkParse/LinkParse.h"

#include <cwctype>
#include <unordered_map>


namespace {

struct CodeRange {
    const wchar_t* prefix;
    int from;  // a year suffix from..to; 0: the prefix alone
    int to;
};

struct TypeCodes {
    ELiteratureDbType type;
    const wchar_t* canonical;
    std::initializer_list<CodeRange> codes;
};

// The database codes by literature type. Year-suffixed codes name the yearly editions of a
// database; the first entry of each type is its canonical code.
const TypeCodes kTable[] = {
    {ELiteratureDbType::Journal, L"CJFQ",
     {{L"CJFQ", 0, 0},        {L"CJFD", 0, 0},        {L"CJFN", 0, 0},        {L"CAPJ", 0, 0},
      {L"CJFX", 0, 0},        {L"CJFY", 0, 0},        {L"CJFZ", 0, 0},        {L"CJZK", 0, 0},
      {L"SJES", 0, 0},        {L"SJPD", 0, 0},        {L"SJSS", 0, 0},        {L"SSJD", 0, 0},
      {L"CJTL", 0, 0},        {L"CJFU", 0, 0},        {L"Journal", 0, 0},     {L"CJFP", 0, 0},
      {L"CJFR", 0, 0},        {L"CJFS", 0, 0},        {L"CJFT", 0, 0},        {L"CJFV", 0, 0},
      {L"CJFW", 0, 0},        {L"CJFDTEMP", 0, 0},    {L"CJFDPREP", 0, 0},    {L"CJFDTOTAL", 0, 0},
      {L"CJFDAUTO", 0, 0},    {L"CJFDLAST", 1994, 2025}, {L"CJFD", 1915, 2025}, {L"CJFQ", 1979, 2025},
      {L"CAPJLAST", 2000, 2025}, {L"CJFN", 1900, 2025}}},
    {ELiteratureDbType::Newspaper, L"CCND",
     {{L"CCND", 0, 0}, {L"Newspaper", 0, 0}, {L"CCNDTEMP", 0, 0}, {L"CCNDLAST", 2005, 2025}}},
    {ELiteratureDbType::Yearbook, L"CYFD", {{L"CYFD", 0, 0}, {L"CYFDLAST", 2000, 2017}}},
    {ELiteratureDbType::Conference, L"CPFD",
     {{L"CPFD", 0, 0}, {L"Conference", 0, 0}, {L"IPFD", 0, 0}, {L"CPVD", 0, 0}, {L"CPFDLAST", 1980, 2023}}},
    {ELiteratureDbType::Master, L"CMFD", {{L"CMFD", 0, 0}, {L"CMFDLAST", 2003, 2024}}},
    {ELiteratureDbType::Doctoral, L"CDFD", {{L"CDFD", 0, 0}, {L"CDFDLAST", 2007, 2024}}},
};

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

const std::unordered_map<std::wstring, ELiteratureDbType>& CodeMap() {
    static const std::unordered_map<std::wstring, ELiteratureDbType> map = [] {
        std::unordered_map<std::wstring, ELiteratureDbType> m;
        for (const TypeCodes& t : kTable) {
            for (const CodeRange& r : t.codes) {
                if (r.from == 0) {
                    m.emplace(Upper(r.prefix), t.type);
                    continue;
                }
                for (int year = r.from; year <= r.to; ++year)
                    m.emplace(Upper(r.prefix) + std::to_wstring(year), t.type);
            }
        }
        return m;
    }();
    return map;
}

// The text after `key` up to the first "&" from the key's position, or the end.
std::wstring ValueAfter(const std::wstring& text, size_t keyPos, size_t keyLength) {
    size_t end = text.find(L'&', keyPos);
    size_t start = keyPos + keyLength;
    if (end == std::wstring::npos || end < start) end = text.size();
    return text.substr(start, end - start);
}

void EraseAll(std::wstring& text, const std::wstring& what) {
    if (what.empty()) return;
    for (size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p)) text.erase(p, what.size());
}

}  // namespace

bool LookupDbCodeType(const std::wstring& code, ELiteratureDbType& type) {
    const auto& map = CodeMap();
    auto it = map.find(Upper(code));
    if (it == map.end()) return false;
    type = it->second;
    return true;
}

const wchar_t* CanonicalDbCode(ELiteratureDbType type) {
    for (const TypeCodes& t : kTable)
        if (t.type == type) return t.canonical;
    return L"";
}

size_t DbCodeCount(ELiteratureDbType type) {
    size_t n = 0;
    for (const auto& entry : CodeMap())
        if (entry.second == type) ++n;
    return n;
}

void ParseFileNameAndDbCode(std::wstring text, std::wstring& dbCode, std::wstring& fileName, int truncate,
                            int keepUnmapped, const std::wstring& detailAddress) {
    text = Lower(std::move(text));
    static const std::wstring kFile = L"filename=";
    static const std::wstring kDb = L"dbname=";
    size_t filePos = text.find(kFile);
    size_t dbPos = text.find(kDb);
    if (filePos != std::wstring::npos && dbPos != std::wstring::npos) {
        fileName = ValueAfter(text, filePos, kFile.size());
        std::wstring code = ValueAfter(text, dbPos, kDb.size());
        if (truncate && code.size() > 4) code.resize(4);
        ELiteratureDbType type;
        if (!keepUnmapped && LookupDbCodeType(code, type)) code = CanonicalDbCode(type);
        dbCode = code;
        return;
    }
    std::wstring address = Lower(detailAddress);
    if (address.empty() || text.find(address) == std::wstring::npos) return;
    EraseAll(text, L"http://");
    EraseAll(text, address);
    size_t first = text.find(L'/');
    if (first == std::wstring::npos) return;
    size_t second = text.find(L'/', first + 1);
    if (second == std::wstring::npos) {
        dbCode = text.substr(first + 1);
        return;
    }
    dbCode = text.substr(first + 1, second - first - 1);
    size_t end = text.find(L'/', second + 1);
    fileName = text.substr(second + 1, end == std::wstring::npos ? std::wstring::npos : end - second - 1);
}
