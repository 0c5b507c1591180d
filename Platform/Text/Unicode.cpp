#include "Platform/Text/Unicode.h"

#include <cstring>

#include "Platform/Text/Utf8.h"

namespace vemo::text {

namespace {
inline uint32_t Clamp(wchar_t c) {
    uint32_t v = static_cast<uint32_t>(c);
    return v > 0x10FFFF ? 0xFFFD : v;
}
}  // namespace

size_t Utf16Units(std::wstring_view s) {
    size_t n = s.size();
    for (wchar_t c : s) {
        uint32_t v = Clamp(c);
        if (v >= 0x10000) ++n;
    }
    return n;
}

size_t EncodeUtf16LE(std::wstring_view s, uint8_t* out) {
    uint8_t* p = out;
    for (wchar_t c : s) {
        uint32_t v = Clamp(c);
        if (v < 0x10000) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p += 2;
        } else {
            v -= 0x10000;
            uint32_t hi = 0xD800 + (v >> 10), lo = 0xDC00 + (v & 0x3FF);
            p[0] = static_cast<uint8_t>(hi);
            p[1] = static_cast<uint8_t>(hi >> 8);
            p[2] = static_cast<uint8_t>(lo);
            p[3] = static_cast<uint8_t>(lo >> 8);
            p += 4;
        }
    }
    return static_cast<size_t>(p - out);
}

std::wstring DecodeUtf16LE(const uint8_t* p, size_t units, bool stopAtZero) {
    std::wstring out;
    out.resize(units);
    size_t o = 0;
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = static_cast<uint32_t>(p[2 * i]) | (static_cast<uint32_t>(p[2 * i + 1]) << 8);
        if (u == 0 && stopAtZero) break;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            uint32_t l = static_cast<uint32_t>(p[2 * i + 2]) | (static_cast<uint32_t>(p[2 * i + 3]) << 8);
            if (l >= 0xDC00 && l < 0xE000) {
                out[o++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
                ++i;
                continue;
            }
        }
        out[o++] = static_cast<wchar_t>(u);
    }
    out.resize(o);
    return out;
}

std::u16string WideToUtf16(std::wstring_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        uint32_t v = Clamp(c);
        if (v < 0x10000) {
            out.push_back(static_cast<char16_t>(v));
        } else {
            v -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t u = s[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

bool AppendUtf8(std::wstring_view s, std::string& out, Utf8Surrogates surrogates) {
    // The bytes first (a value above U+10FFFF becomes U+FFFD, three bytes like a surrogate in
    // either form), then the characters written in place: four plain characters at once, else
    // those four one by one.
    const wchar_t* const p = s.data();
    const size_t n = s.size();
    auto plain4 = [p](size_t i) {
        return ((static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) | static_cast<uint32_t>(p[i + 2]) |
                 static_cast<uint32_t>(p[i + 3])) & ~0x7Fu) == 0;
    };
    auto length = [](uint32_t v) -> size_t { return 1 + (v >= 0x80) + (v >= 0x800) + (v >= 0x10000 && v <= 0x10FFFF); };
    size_t bytes = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        if (plain4(i)) {
            bytes += 4;
        } else {
            for (size_t k = i; k < i + 4; ++k) bytes += length(static_cast<uint32_t>(p[k]));
        }
    }
    for (; i < n; ++i) bytes += length(static_cast<uint32_t>(p[i]));
    const size_t at = out.size();
    out.resize(at + bytes);
    char* d = out.data() + at;
    bool exact = true;
    auto put = [&](uint32_t v) {
        if (v < 0x80) {
            *d++ = static_cast<char>(v);
        } else if (v < 0x800) {
            *d++ = static_cast<char>(0xC0 | (v >> 6));
            *d++ = static_cast<char>(0x80 | (v & 0x3F));
        } else if (v < 0x10000 || v > 0x10FFFF) {
            if (v > 0x10FFFF || (surrogates == Utf8Surrogates::Replace && v >= 0xD800 && v < 0xE000)) {
                exact = false;
                v = 0xFFFD;
            }
            *d++ = static_cast<char>(0xE0 | (v >> 12));
            *d++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (v & 0x3F));
        } else {
            *d++ = static_cast<char>(0xF0 | (v >> 18));
            *d++ = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            *d++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (v & 0x3F));
        }
    };
    for (i = 0; i + 4 <= n; i += 4) {
        if (plain4(i)) {
            for (int k = 0; k < 4; ++k) d[k] = static_cast<char>(p[i + k]);
            d += 4;
        } else {
            for (size_t k = i; k < i + 4; ++k) put(static_cast<uint32_t>(p[k]));
        }
    }
    for (; i < n; ++i) put(static_cast<uint32_t>(p[i]));
    return exact;
}

bool AppendWideFromUtf8(std::string_view s, std::wstring& out, Utf8Surrogates surrogates) {
    bool exact = true;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    // One character per byte that does not continue a sequence: reserving by bytes would hold
    // up to four times the memory the text needs. (A stray continuation byte gives a character
    // of its own: the room then grows.) Counted eight bytes at a time: a continuation byte has
    // its high bit set and the one below it clear.
    size_t chars = 0, k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, 8);
        const uint64_t continuing = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
        chars += 8 - static_cast<size_t>((continuing * 0x0101010101010101ULL) >> 56);
    }
    for (; k < n; ++k) chars += (p[k] & 0xC0) != 0x80;
    // The room left is never less than the bytes left that do not continue a sequence: each
    // character read takes one of them, but for the replacement of a stray continuation byte,
    // for which the room grows by one.
    const size_t at = out.size();
    out.resize(at + chars);
    wchar_t* d = out.data() + at;
    while (i < n) {
        // Plain bytes eight at a time.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL) break;
            for (int b = 0; b < 8; ++b) d[b] = p[i + b];
            i += 8;
            d += 8;
        }
        if (i >= n) break;
        unsigned char c = p[i];
        if (c < 0x80) {
            *d++ = c;
            ++i;
            continue;
        }
        // The common sequences of three bytes (CJK text) at once.
        if (c >= 0xE0 && c < 0xF0 && i + 3 <= n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            const uint32_t v = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
            if (v >= 0x800 && (v < 0xD800 || v >= 0xE000 || surrogates == Utf8Surrogates::Keep)) {
                *d++ = static_cast<wchar_t>(v);
                i += 3;
                continue;
            }
        }
        int len = (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3 : (c >= 0xF0 && c < 0xF5) ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        uint32_t v = 0;
        if (ok) {
            v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (int b = 1; b < len; ++b) {
                if ((p[i + b] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = (v << 6) | (p[i + b] & 0x3F);
            }
        }
        if (ok && len == 3 &&
            (v < 0x800 || (surrogates == Utf8Surrogates::Replace && v >= 0xD800 && v < 0xE000)))
            ok = false;
        if (ok && len == 4 && (v < 0x10000 || v > 0x10FFFF)) ok = false;
        if (!ok) {
            // An invalid or cut sequence: one replacement character, then on after its first byte.
            exact = false;
            if ((c & 0xC0) == 0x80) {
                const size_t written = static_cast<size_t>(d - out.data());
                out.resize(out.size() + 1);
                d = out.data() + written;
            }
            *d++ = 0xFFFD;
            ++i;
            continue;
        }
        *d++ = static_cast<wchar_t>(v);
        i += len;
    }
    out.resize(static_cast<size_t>(d - out.data()));
    return exact;
}

std::string WideToUtf8(std::wstring_view s) {
    std::string out;
    AppendUtf8(s, out);
    return out;
}

std::wstring Utf8ToWide(std::string_view s) {
    std::wstring out;
    AppendWideFromUtf8(s, out);
    return out;
}

}  // namespace vemo::text
