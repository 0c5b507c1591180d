#include "Code/CloudGate/Services/LinkParse.h"

#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"

namespace {

// "host/detail" of the scholar detail address in HostBook, lower case.
std::wstring DetailAddressSetting() {
    std::wstring url = CGlobalRes::Instance().GetHostBookValue(L"ScholarDetailUrl");
    for (wchar_t& c : url) c = static_cast<wchar_t>(std::towlower(c));
    size_t scheme = url.find(L"://");
    if (scheme != std::wstring::npos) url.erase(0, scheme + 3);
    size_t detail = url.find(L"/detail");
    if (detail == std::wstring::npos) return std::wstring();
    return url.substr(0, detail + 7);
}

}  // namespace

void ParseFileNameAndDbCode(std::wstring text, std::wstring& dbCode, std::wstring& fileName, int truncate,
                            int keepUnmapped) {
    ParseFileNameAndDbCode(std::move(text), dbCode, fileName, truncate, keepUnmapped, DetailAddressSetting());
}
