#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"

#include <cstring>

#include "Platform/Text/CodePage.h"

namespace {

struct Threshold {
    int code;
    char letter;
};

// The first area-position code of each initial among the level-1 characters (16-01 to 55-89).
constexpr Threshold kLevel1[] = {
    {1601, 'A'}, {1637, 'B'}, {1833, 'C'}, {2078, 'D'}, {2274, 'E'}, {2302, 'F'}, {2433, 'G'},
    {2594, 'H'}, {2787, 'J'}, {3106, 'K'}, {3212, 'L'}, {3472, 'M'}, {3635, 'N'}, {3722, 'O'},
    {3730, 'P'}, {3858, 'Q'}, {4027, 'R'}, {4086, 'S'}, {4390, 'T'}, {4558, 'W'}, {4684, 'X'},
    {4925, 'Y'}, {5249, 'Z'},
};

const char kChongqing[] = "\xD6\xD8\xC7\xEC";  // 重庆 in GBK
const char kXiamen[] = "\xCF\xC3\xC3\xC5";     // 厦门 in GBK

}  // namespace

std::string GetPinyinInitials(const std::string& gbk) {
    std::string out;
    out.reserve(gbk.size());
    size_t i = 0;
    if (gbk.compare(0, 4, kChongqing) == 0) {
        out = "CQ";
        i = 4;
    } else if (gbk.compare(0, 4, kXiamen) == 0) {
        out = "XM";
        i = 4;
    }
    const size_t n = gbk.size();
    while (i < n) {
        const unsigned char hi = static_cast<unsigned char>(gbk[i]);
        if (hi < 0x81 || i + 1 >= n) {
            out += gbk[i++];
            continue;
        }
        const unsigned char lo = static_cast<unsigned char>(gbk[i + 1]);
        if (hi >= 0xA1 && lo >= 0xA1) {
            const int code = (hi - 160) * 100 + (lo - 160);
            if (code >= 1601 && code <= 5589) {
                char letter = 'A';
                for (const Threshold& t : kLevel1)
                    if (t.code <= code) letter = t.letter;
                out += letter;
                i += 2;
                continue;
            }
            const int index = (hi - 0xD8) * 94 + (lo - 0xA1);
            if (index >= 0 && index < 3008) {
                out += kPinyinLevel2Initials[index];
                i += 2;
                continue;
            }
        }
        // A two-byte character without an initial (symbols, GBK beyond GB2312): copied whole.
        out.append(gbk, i, 2);
        i += 2;
    }
    return out;
}

void SplitWideString(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& delimiters) {
    out.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(delimiters, start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void ToLowerAscii(std::wstring& text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
}

std::string PinyinInitialsOfAnsi(const std::string& text) {
    const std::string gbk = vemo::text::ConvertToCodePage(vemo::text::AnsiToWide(text), 936);
    return vemo::text::WideToAnsi(vemo::text::ConvertCodePage(GetPinyinInitials(gbk), 936));
}
