#pragma once
// The frame's searches as tables, and the addresses of the link searches.
//
// Retrieval searches show the in-program retrieval page (navigation kind 25) with a search
// type; link searches open a reference service's page in the user's browser. A link search
// has two configuration keys: the search key, whose address ends in its query parameter and
// takes the encoded text appended, and the home key, the service's start page, used when the
// text is empty. The configuration is read through the lookup the caller gives (the frame's
// HostBook); an address that is not http or https is not opened by the frame (Browser.h).

#include <array>
#include <functional>
#include <string>

#include "Platform/Base/WinTypes.h"

namespace search_links {

struct SRetrievalSearch {
    UINT id;
    int searchType;
    int usageCode;  // 0: no usage record
    const wchar_t* action;
};

struct SLinkSearch {
    UINT id;
    const wchar_t* menuText;  // the drop-down's text
    const wchar_t* searchKey;
    const wchar_t* homeKey;
    int usageCode;
    const wchar_t* action;
};

inline constexpr std::array<SRetrievalSearch, 4> kRetrievalSearches = {{
    {0x8020, 3, 630, L"学术检索"},
    {0x8021, 4, 631, L"总库检索初始化"},
    {0x80C3, 0, 0, L"百度检索"},
    {0x80C4, 2, 0, L"Pubmed检索"},
}};

inline constexpr std::array<SLinkSearch, 9> kLinkSearches = {{
    {0x8022, L"Google Scholar", L"GoogleScholar", L"Google", 632, L"Google Scholar检索初始化"},
    {0x8023, L"工具书检索", L"VemoRefbook", L"ToolBook", 633, L"工具书检索初始化"},
    {0x8024, L"翻译助手", L"VemoDict", L"Translator", 634, L"翻译助手初始化"},
    {0x8025, L"学术概念检索", L"VemoDefine", L"ConceptSearch", 635, L"学术概念检索初始化"},
    {0x8026, L"学者检索", L"VemoScholarSearch", L"ScholarSearch", 636, L"学者检索初始化"},
    {0x8027, L"统计指标检索", L"VemoNumber", L"SearchNumber", 637, L"统一指标初始化"},
    {0x8028, L"学术图形检索", L"VemoImage", L"GraphSearch", 638, L"学术图片检索初始化"},
    {0x8029, L"学术表格检索", L"VemoTable", L"TableSearch", 639, L"学术表格检索初始化"},
    {0x802A, L"科研项目检索", L"ResearchSearch", L"VemoResearchSearch", 640, L"科研项目检索初始化"},
}};

// The drop-down's entries in their order; 0 is the separator.
inline constexpr std::array<UINT, 10> kDropDownOrder = {0x8026, 0x802A, 0x8023, 0x8025, 0x8024,
                                                        0x8027, 0x8028, 0x8029, 0,      0x8022};

// The reading view's search bar offers the maker's two searches of the frame's retrieval page
// (0x8020, 0x8021) as link searches of their own configuration keys, one key each (the
// encoded text appended, the bare address for an empty text), before the engines.
inline constexpr std::array<SLinkSearch, 2> kReadingSiteSearches = {{
    {0x8020, L"Vemo学术检索", L"VemoAcademicSearch", L"VemoAcademicSearch", 630, L"学术检索"},
    {0x8021, L"Vemo总库检索", L"VemoTotalSearch", L"VemoTotalSearch", 631, L"总库检索"},
}};
// The reading view's drop-down: the two site searches, a separator, then the frame's list.
inline constexpr std::array<UINT, 13> kReadingDropDownOrder = {0x8020, 0x8021, 0,      0x8026, 0x802A, 0x8023, 0x8025,
                                                               0x8024, 0x8027, 0x8028, 0x8029, 0,      0x8022};

// The searches of a text selected in a document: the selected text always appended.
struct SSelectionSearch {
    UINT id;
    const wchar_t* menuText;
    const wchar_t* key;
    int usageCode;
};
inline constexpr std::array<SSelectionSearch, 5> kSelectionSearches = {{
    {32901, L"检索工具书", L"VemoRefbook", 633},
    {32902, L"检索文献", L"VemoLiter", 630},
    {32903, L"词组翻译", L"VemoDict", 634},
    {32904, L"检索定义", L"VemoDefine", 635},
    {32905, L"Google Scholar检索", L"GoogleScholar", 632},
}};

// The row of the id; null outside the table.
const SRetrievalSearch* FindRetrievalSearch(UINT id);
const SLinkSearch* FindLinkSearch(UINT id);
// A link search of the reading view: the frame's engines and the two site searches.
const SLinkSearch* FindReadingLinkSearch(UINT id);
const SSelectionSearch* FindSelectionSearch(UINT id);

// The text as an address part: its UTF-8 bytes percent-encoded (UrlEncodeA: ASCII letters and
// digits stay, every other byte is "%" and two upper-case hexadecimal digits).
std::wstring EncodeSearchText(const std::wstring& text);

using ConfigLookup = std::function<std::wstring(const std::wstring& key)>;

// The address of the link search: the search key's value followed by the encoded text, or the
// home key's value when the text is empty.
std::wstring LinkSearchAddress(const SLinkSearch& search, const std::wstring& text, const ConfigLookup& config);
// The key's value followed by the encoded text (the bare value for an empty text); empty when
// the configuration lacks the key.
std::wstring SelectionSearchAddress(const SSelectionSearch& search, const std::wstring& text, const ConfigLookup& config);

}  // namespace search_links
