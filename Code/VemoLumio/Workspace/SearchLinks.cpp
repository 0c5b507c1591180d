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

const SLinkSearch* FindReadingLinkSearch(UINT id) {
    for (const SLinkSearch& s : kReadingSiteSearches)
        if (s.id == id) return &s;
    return FindLinkSearch(id);
}

const SSelectionSearch* FindSelectionSearch(UINT id) {
    for (const SSelectionSearch& s : kSelectionSearches)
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
    const std::wstring address = config(search.searchKey);
    return address.empty() ? address : address + EncodeSearchText(text);
}

std::wstring SelectionSearchAddress(const SSelectionSearch& search, const std::wstring& text, const ConfigLookup& config) {
    const std::wstring address = config(search.key);
    return address.empty() ? address : address + EncodeSearchText(text);
}

}  // namespace search_links
