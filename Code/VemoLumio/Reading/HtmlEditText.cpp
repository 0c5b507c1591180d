/*
 * Plain string rules on HTML markup and link addresses, with no window or browser involved. The
 * anchor and link tests compare against a lower-cased copy, made one character for one, so
 * positions found in the copy also index the original text.
 */
#include "Code/VemoLumio/Reading/HtmlEditText.h"

#include <cwctype>

namespace HtmlEditText {
namespace {

std::wstring Lower(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::wstring FixFirstParagraph(const std::wstring& markup) {
    const size_t p = markup.find(L"<P>");
    if (p == std::wstring::npos) return markup;
    const size_t nextOpen = markup.find(L"<P>", p + 3);
    const size_t close = markup.find(L"</P>");
    const long n = nextOpen == std::wstring::npos ? -1 : static_cast<long>(nextOpen);
    const long c = close == std::wstring::npos ? -1 : static_cast<long>(close);
    // A missing tag is -1 here. "<P>a</P>" has no second "<P>", so n is -1 and the result is
    // "a</P>"; "<P>a</P><P>b</P>" gives n = 8 and c = 4 and stays whole.
    if (n < c || n < 0) {
        std::wstring out(markup);
        out.erase(p, 3);
        return out;
    }
    return markup;
}

std::wstring SelectedLinkHref(const std::wstring& selectionHtml) {
    const std::wstring lower = Lower(selectionHtml);
    if (lower.size() < 4 || !StartsWith(lower, L"<a") || lower.compare(lower.size() - 4, 4, L"</a>") != 0) return {};
    const size_t href = lower.find(L"href=");
    if (href == std::wstring::npos) return {};
    const size_t open = lower.find(L'"', href);
    if (open == std::wstring::npos) return {};
    const size_t close = lower.find(L'"', open + 1);
    if (close == std::wstring::npos) return {};
    return selectionHtml.substr(open + 1, close - open - 1);
}

bool IsOpenableLink(const std::wstring& href) {
    std::wstring lower = Lower(href);
    const size_t start = lower.find_first_not_of(L" \t\r\n");
    if (start == std::wstring::npos) return false;
    // Leading blanks are dropped for the test only; the caller still holds the address as given.
    lower.erase(0, start);
    return StartsWith(lower, L"http://") || StartsWith(lower, L"https://") || StartsWith(lower, L"mailto:");
}

}  // namespace HtmlEditText
