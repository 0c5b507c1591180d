#include "Platform/Text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Text/LastError.h"
#include "Platform/Text/Utf8.h"

using vemo::platform::SetLastErrorValue;

namespace vemo::text {

namespace {

UINT ResolveCodePage(UINT cp) {
    switch (cp) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
        return AnsiCodePage();
    case CP_MACCP:
        return 10000;
    default:
        return cp;
    }
}

// iconv name of a code page; empty for UTF-8 (converted here) and for the UTF-16/32 code
// pages, which are not byte code pages.
std::string IconvName(UINT cp) {
    switch (cp) {
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 20936: return "GB2312";
    case 950: return "CP950";
    case 932: return "CP932";
    case 949: return "CP949";
    case 20127: return "ASCII";
    case 10000: return "MACINTOSH";
    case 20932: return "EUC-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 10007: return "MAC-CYRILLIC";
    case 50220: return "ISO-2022-JP";
    case 65000: return "UTF-7";
    case 1200: case 1201: case 12000: case 12001: case 65001: return "";
    default:
        if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
        return "CP" + std::to_string(cp);
    }
}

// Conversion descriptors are costly to open: each thread keeps the ones it used.
struct IconvCache {
    struct Item {
        UINT cp;
        bool toWide;
        iconv_t cd;
    };
    std::vector<Item> items;
    ~IconvCache() {
        for (auto& i : items) iconv_close(i.cd);
    }
    iconv_t Get(UINT cp, bool toWide) {
        for (auto& i : items) {
            if (i.cp == cp && i.toWide == toWide) {
                iconv(i.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
                return i.cd;
            }
        }
        std::string name = IconvName(cp);
        if (name.empty()) return reinterpret_cast<iconv_t>(-1);
        iconv_t cd = toWide ? iconv_open("WCHAR_T", name.c_str()) : iconv_open(name.c_str(), "WCHAR_T");
        if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
        items.push_back({cp, toWide, cd});
        return cd;
    }
};
thread_local IconvCache t_iconv;

enum class Result { Ok, Lossy, BadCodePage };

// Bytes of a resolved code page to wide text; invalid bytes become U+FFFD.
Result Decode(UINT cp, std::string_view in, std::wstring& out) {
    if (cp == CP_UTF8) return AppendWideFromUtf8(in, out, Utf8Surrogates::Replace) ? Result::Ok : Result::Lossy;
    iconv_t cd = t_iconv.Get(cp, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return Result::BadCodePage;
    Result r = Result::Ok;
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    wchar_t buf[512];
    while (il > 0) {
        char* op = reinterpret_cast<char*>(buf);
        size_t ol = sizeof(buf);
        size_t rc = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, reinterpret_cast<wchar_t*>(op) - buf);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or cut sequence: one replacement character, then go on after its
            // first byte.
            r = Result::Lossy;
            out.push_back(0xFFFD);
            ++ip;
            --il;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* op = reinterpret_cast<char*>(buf);
    size_t ol = sizeof(buf);
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buf, reinterpret_cast<wchar_t*>(op) - buf);
    return r;
}

// Wide text to a resolved code page; characters it lacks become `replacement`.
Result Encode(UINT cp, std::wstring_view in, std::string& out, std::string_view replacement) {
    if (cp == CP_UTF8) return AppendUtf8(in, out, Utf8Surrogates::Replace) ? Result::Ok : Result::Lossy;
    iconv_t cd = t_iconv.Get(cp, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return Result::BadCodePage;
    Result r = Result::Ok;
    char* ip = reinterpret_cast<char*>(const_cast<wchar_t*>(in.data()));
    size_t il = in.size() * sizeof(wchar_t);
    char buf[1024];
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof(buf);
        size_t rc = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, op - buf);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            r = Result::Lossy;
            out.append(replacement);
            ip += sizeof(wchar_t);
            il -= il >= sizeof(wchar_t) ? sizeof(wchar_t) : il;
        }
    }
    char* op = buf;
    size_t ol = sizeof(buf);
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buf, op - buf);
    return r;
}

bool IsUtf(UINT cp) { return cp == CP_UTF8 || cp == CP_UTF7 || cp == 54936; }

}  // namespace

UINT AnsiCodePage() {
    const char* v = std::getenv("VEMO_ANSI_CODEPAGE");
    if (!v || !*v) return CP_UTF8;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    if (end == v || n == 0 || n > 65535 || n == CP_OEMCP || n == CP_MACCP || n == CP_THREAD_ACP) return CP_UTF8;
    return static_cast<UINT>(n);
}

std::wstring ConvertCodePage(std::string_view bytes, UINT fromCodePage, bool* valid) {
    std::wstring out;
    Result r = Decode(ResolveCodePage(fromCodePage), bytes, out);
    if (r == Result::BadCodePage) {
        // Unknown code page: keep what is ASCII, replace the rest.
        out.clear();
        for (unsigned char c : bytes) out.push_back(c < 0x80 ? static_cast<wchar_t>(c) : 0xFFFD);
    }
    if (valid) *valid = r == Result::Ok;
    return out;
}

std::string ConvertToCodePage(std::wstring_view text, UINT toCodePage, bool* lossless) {
    std::string out;
    Result r = Encode(ResolveCodePage(toCodePage), text, out, "?");
    if (r == Result::BadCodePage) {
        out.clear();
        for (wchar_t c : text) out.push_back(static_cast<uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
    }
    if (lossless) *lossless = r == Result::Ok;
    return out;
}

std::wstring AnsiToWide(std::string_view s) { return ConvertCodePage(s, CP_ACP); }
std::string WideToAnsi(std::wstring_view s) { return ConvertToCodePage(s, CP_ACP); }

}  // namespace vemo::text

using namespace vemo::text;

UINT GetACP() { return AnsiCodePage(); }
UINT GetOEMCP() { return AnsiCodePage(); }

BOOL IsValidCodePage(UINT codePage) {
    if (codePage == CP_UTF8) return TRUE;
    if (codePage <= CP_THREAD_ACP) return FALSE;
    if (IconvName(codePage).empty()) return FALSE;
    std::wstring out;
    return Decode(codePage, "", out) != Result::BadCodePage;
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars) {
    if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0 || (dstChars > 0 && !dst)) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = ResolveCodePage(codePage);
    DWORD allowed = IsUtf(cp) ? MB_ERR_INVALID_CHARS
                              : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
        SetLastErrorValue(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t len = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
    std::wstring out;
    Result r = Decode(cp, std::string_view(src, len), out);
    if (r == Result::BadCodePage) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (r == Result::Lossy && (flags & MB_ERR_INVALID_CHARS)) {
        SetLastErrorValue(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (out.size() > 0x7FFFFFFF) {
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    int n = static_cast<int>(out.size());
    if (dstChars == 0) return n;
    if (n > dstChars) {
        std::memcpy(dst, out.data(), static_cast<size_t>(dstChars) * sizeof(wchar_t));
        SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), static_cast<size_t>(n) * sizeof(wchar_t));
    return n;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
    if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || (dstBytes > 0 && !dst)) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT cp = ResolveCodePage(codePage);
    if (IsUtf(cp)) {
        if (defaultChar || usedDefaultChar) {
            SetLastErrorValue(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
            SetLastErrorValue(ERROR_INVALID_FLAGS);
            return 0;
        }
    } else if (flags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                           WC_NO_BEST_FIT_CHARS)) {
        SetLastErrorValue(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t len = srcChars == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcChars);
    std::string replacement = "?";
    if (defaultChar && *defaultChar) replacement.assign(defaultChar, defaultChar[1] ? 2 : 1);
    std::string out;
    Result r = Encode(cp, std::wstring_view(src, len), out, replacement);
    if (r == Result::BadCodePage) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (r == Result::Lossy && (flags & WC_ERR_INVALID_CHARS)) {
        SetLastErrorValue(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (usedDefaultChar) *usedDefaultChar = r == Result::Lossy ? TRUE : FALSE;
    if (out.size() > 0x7FFFFFFF) {
        SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    int n = static_cast<int>(out.size());
    if (dstBytes == 0) return n;
    if (n > dstBytes) {
        std::memcpy(dst, out.data(), static_cast<size_t>(dstBytes));
        SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), static_cast<size_t>(n));
    return n;
}
