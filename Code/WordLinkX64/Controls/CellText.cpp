// Cell texts of the field grid.

#include "Code/WordLinkX64/Controls/CellText.h"

#include <cwctype>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Replace.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

bool IsDigit(wchar_t c) { return std::iswdigit(static_cast<wint_t>(c)) != 0; }

// The extent of text[start, start + count) in the default GUI font on a screen context.
class GuiFontMeasure {
public:
    // The default GUI font is a stock object, so the destructor selects the old font back and
    // releases the context but deletes nothing.
    GuiFontMeasure() : dc_(::GetDC(nullptr)) {
        if (dc_) old_ = ::SelectObject(dc_, ::GetStockObject(DEFAULT_GUI_FONT));
    }
    ~GuiFontMeasure() {
        if (!dc_) return;
        ::SelectObject(dc_, old_);
        ::ReleaseDC(nullptr, dc_);
    }
    int Width(const wchar_t* text, size_t count) const {
        SIZE size{};
        // A failed measurement counts as width 0. In BreakAt every prefix then fits a width of 0
        // or more, and the whole rest of the text becomes one piece.
        if (!dc_ || !::GetTextExtentPoint32W(dc_, text, static_cast<int>(count), &size)) return 0;
        return size.cx;
    }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Returns the end position of the piece, not its length. The search starts at one character, so a
// piece is never empty even when that character is wider than the width; the loop in CountLines
// needs this to come to an end.
size_t BreakAt(const GuiFontMeasure& measure, const std::wstring& text, size_t start, int width) {
    if (start >= text.size()) return text.size();
    // The longest prefix that fits, found by halving (extents grow with the length).
    size_t lo = 1, hi = text.size() - start;
    while (lo < hi) {
        // Rounded up, so that lo = mid makes progress: with lo 3 and hi 4, mid is 4. Rounded down
        // it would stay 3 and the loop would not end.
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (measure.Width(text.c_str() + start, mid) <= width) lo = mid;
        else hi = mid - 1;
    }
    return start + lo;
}

}  // namespace

std::wstring NormalizeLineBreaks(const std::wstring& text) {
    std::wstring s = text;
    // Starting from size + 1 forces a first pass. Each replacement shortens the text, so an
    // unchanged length means that nothing was replaced.
    for (size_t before = s.size() + 1; before != s.size();) {
        before = s.size();
        vemo::text::ReplaceAll(s, L"\r\n\r\n", L"\r\n");
        vemo::text::ReplaceAll(s, L"\n\r\n\r", L"\n\r");
        vemo::text::ReplaceAll(s, L"\n\n", L"\n");
        vemo::text::ReplaceAll(s, L"\r\r", L"\r");
    }
    return s;
}

std::wstring BreakLine(const std::wstring& text, size_t start, int width, size_t* next) {
    const GuiFontMeasure measure;
    const size_t end = BreakAt(measure, text, start, width);
    if (next) *next = end;
    return start < text.size() ? text.substr(start, end - start) : std::wstring();
}

int CountLines(const std::wstring& text, int width) {
    const GuiFontMeasure measure;
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) at = BreakAt(measure, text, at, width);
    return lines;
}

bool IsAllDigits(const std::wstring& text) {
    for (wchar_t c : text)
        if (!IsDigit(c)) return false;
    return true;
}

bool IsPageRange(const std::wstring& text) {
    // The emptiness test comes first because front() and back() need at least one character.
    // "12-15+18" passes, while "-5", "12-" and "12--15" do not.
    if (text.empty() || !IsDigit(text.front()) || !IsDigit(text.back())) return false;
    bool previousSign = false;
    for (wchar_t c : text) {
        const bool sign = c == L'+' || c == L'-';
        if (!sign && !IsDigit(c)) return false;
        if (sign && previousSign) return false;
        previousSign = sign;
    }
    return true;
}

std::wstring TrimLineEnd(const std::wstring& text) {
    size_t e = text.size();
    while (e > 0 && (text[e - 1] == L'\n' || text[e - 1] == L'\r' || text[e - 1] == L' ')) --e;
    return text.substr(0, e);
}

bool IsAcceptedFieldValue(const std::wstring& field, const std::wstring& value) {
    static const wchar_t* const kTitles[] = {L"标题", L"文章标题", L"标准名称", L"专利名称"};
    // Title fields are decided before the general rule below that accepts an empty value.
    for (const wchar_t* title : kTitles)
        if (field == title) return !value.empty();
    if (value.empty()) return true;
    static const wchar_t* const kDates[] = {L"发表时间", L"会议日期", L"发布日期", L"申请日期", L"引用日期", L"公告日期"};
    for (const wchar_t* date : kDates)
        if (field == date) {
            DATE parsed = 0;
            // The date is read by the user's locale, so the same text can pass on one system and
            // fail on another. Only success counts; the parsed date is dropped.
            return SUCCEEDED(VarDateFromStr(value.c_str(), LOCALE_USER_DEFAULT, 0, &parsed));
        }
    if (field == L"出版年") {
        if (!IsAllDigits(value)) return false;
        // Digits beyond the ninth make a number too large for an int: above 9999 in any case.
        size_t lead = 0;
        while (lead + 1 < value.size() && value[lead] == L'0') ++lead;
        // Leading zeros are not counted: "0002024" has lead 3 and four digits left, so it goes on
        // to the comparison.
        if (value.size() - lead > 9) return false;
        // At most nine significant digits fit a 32-bit long, so the conversion cannot overflow:
        // "9999" passes and "10000" fails.
        return std::wcstol(value.c_str(), nullptr, 10) <= 9999;
    }
    if (field == L"页数") return IsAllDigits(value);
    if (field == L"页码范围") return IsPageRange(value);
    return true;
}

}  // namespace wordlink
