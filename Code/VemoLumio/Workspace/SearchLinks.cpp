#include "Code/VemoLumio/Workspace/SearchLinks.h"

#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Platform/Text/Unicode.h"

namespace search_links {

const SRetrievalSearch* FindRetrievalSearch(UINT id) {
    for (const SRetrievalSearch& s : kRetrievalSearches)
        if (s.id == id) return &s;
    return nullptr;
}

const SLinkSearch* FindLinkSearch(UINT id) {
    for (const SLinkSearch& s : kLinkSearches)
        if (s.id == id) return &s;
    return nullptr;
}

std::wstring EncodeSearchText(const std::wstring& text) {
    // Every character of the encoding is ASCII.
    const std::string encoded = UrlEncodeA(vemo::text::WideToUtf8(text));
    return std::wstring(encoded.begin(), encoded.end());
}

std::wstring LinkSearchAddress(const SLinkSearch& search, const std::wstring& text, const ConfigLookup& config) {
    if (text.empty()) return config(search.homeKey);
    return config(search.searchKey) + EncodeSearchText(text);
}

}  // namespace search_links
