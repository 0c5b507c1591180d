/*
 * Formats printf-style text for wide and narrow characters with one template, Run. Run walks the
 * format, gathers flags, width, precision and size into a Spec, takes the matching argument from
 * the va_list and hands both to an Append function that adds the padded result to a growing
 * string. Numbers go through to_chars or the C library; text crosses between wide and narrow
 * through the ANSI code page. The buffer functions format the whole text first and then cut it
 * with CopyCut. Since an argument list carries no types, each conversion must read the type the
 * caller passed.
 */
#include "Platform/Text/Format.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

#include "Platform/Text/CodePage.h"

namespace vemo::text {

namespace {

// Length prefixes after parsing. For integers, ll, L, I64 and Ptr read 64 bits and the rest read
// an int.
enum class Size { None, hh, h, l, ll, L, w, I32, I64, Ptr };

// One parsed conversion. A width or precision of -1 means none was given, which differs from an
// explicit precision of 0: "%.0s" prints nothing.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int prec = -1;
    Size size = Size::None;
};

// Numbers never need more; a larger width or precision from "*" would only waste memory.
constexpr int kMaxNumberField = 4096;

template <class Ch>
void AppendAscii(std::basic_string<Ch>& out, const char* s, size_t n) {
    // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended in a
    // wide Ch.
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<Ch>(static_cast<unsigned char>(s[i])));
}

// Runs the C library's formatting for one numeric conversion, with a sanitised spec.
template <class Ch, class T>
void AppendNumber(std::basic_string<Ch>& out, const Spec& sp, const char* lengthMod, char conv, T value) {
    if constexpr (std::is_integral_v<T>) {
        // The plain "%d", "%u", "%x", "%X" of most formats, without the C library.
        if (!sp.left && !sp.plus && !sp.space && !sp.alt && !sp.zero && sp.width < 0 && sp.prec < 0 && conv != 'o') {
            // A 64-bit value takes at most 20 characters, sign included, so to_chars cannot run
            // out of room. Octal is kept out of this branch because only base 10 or 16 is chosen
            // here.
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof(buf), value, conv == 'x' || conv == 'X' ? 16 : 10);
            if (conv == 'X') {
                for (char* c = buf; c != r.ptr; ++c) {
                    if (*c >= 'a' && *c <= 'f') *c = static_cast<char>(*c - 'a' + 'A');
                }
            }
            AppendAscii(out, buf, static_cast<size_t>(r.ptr - buf));
            return;
        }
    }
    // Rebuilds the conversion in narrow characters, so one snprintf serves both wide and narrow
    // output. Five flags, four digits each for width and precision and a two-letter length stay
    // well under 48 bytes.
    char spec[48];
    char* p = spec;
    *p++ = '%';
    if (sp.left) *p++ = '-';
    if (sp.plus) *p++ = '+';
    if (sp.space) *p++ = ' ';
    if (sp.alt) *p++ = '#';
    if (sp.zero) *p++ = '0';
    int width = sp.width > kMaxNumberField ? kMaxNumberField : sp.width;
    int prec = sp.prec > kMaxNumberField ? kMaxNumberField : sp.prec;
    if (width >= 0) p += std::snprintf(p, 12, "%d", width);
    if (prec >= 0) p += std::snprintf(p, 13, ".%d", prec);
    for (const char* m = lengthMod; *m;) *p++ = *m++;
    *p++ = conv;
    *p = 0;
    char buf[512];
    int n = std::snprintf(buf, sizeof(buf), spec, value);
    if (n < 0) return;
    // snprintf returns the length of the full text even when it was cut. A "%f" of a huge double
    // or a long precision can pass 511 characters and is then formatted again at its exact size.
    if (static_cast<size_t>(n) < sizeof(buf)) {
        AppendAscii(out, buf, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec, value);
    AppendAscii(out, big.data(), static_cast<size_t>(n));
}

// The width counts units of the output string, so in UTF-8 output it counts bytes, not characters.
// Text longer than the width is not cut. The "-" flag wins over "0"; "%05s" with "ab" gives
// "000ab".
template <class Ch>
void AppendPadded(std::basic_string<Ch>& out, const Spec& sp, const Ch* s, size_t n) {
    size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
    size_t pad = width > n ? width - n : 0;
    Ch fill = sp.zero && !sp.left ? Ch('0') : Ch(' ');
    if (!sp.left) out.append(pad, fill);
    out.append(s, n);
    if (sp.left) out.append(pad, Ch(' '));
}

// With a precision the text need not be terminated, because no more than prec units are looked at.
size_t BoundedLength(const char* s, int prec) {
    return prec >= 0 ? strnlen(s, static_cast<size_t>(prec)) : std::strlen(s);
}
size_t BoundedLength(const wchar_t* s, int prec) {
    return prec >= 0 ? wcsnlen(s, static_cast<size_t>(prec)) : std::wcslen(s);
}

// A narrow argument in a wide format, and the other way round, converted through the ANSI
// code page. Only `prec` units of the argument are read when a precision is given.
void AppendString(std::wstring& out, const Spec& sp, const wchar_t* s) {
    if (!s) s = L"(null)";
    AppendPadded(out, sp, s, BoundedLength(s, sp.prec));
}
void AppendString(std::wstring& out, const Spec& sp, const char* s) {
    if (!s) s = "(null)";
    // The precision limits the bytes read here and then the wide characters kept below.
    std::wstring w = AnsiToWide(std::string_view(s, BoundedLength(s, sp.prec)));
    if (sp.prec >= 0 && w.size() > static_cast<size_t>(sp.prec)) w.resize(static_cast<size_t>(sp.prec));
    AppendPadded(out, sp, w.data(), w.size());
}
void AppendString(std::string& out, const Spec& sp, const char* s) {
    if (!s) s = "(null)";
    AppendPadded(out, sp, s, BoundedLength(s, sp.prec));
}
void AppendString(std::string& out, const Spec& sp, const wchar_t* s) {
    if (!s) s = L"(null)";
    std::string a = WideToAnsi(std::wstring_view(s, BoundedLength(s, sp.prec)));
    if (sp.prec >= 0 && a.size() > static_cast<size_t>(sp.prec)) {
        // Cut at a character boundary of the encoded text.
        size_t keep = 0;
        std::wstring_view w(s, BoundedLength(s, sp.prec));
        // Grows the prefix one wide character at a time and keeps the last encoded length that
        // fits. With UTF-8 and "%.4S", two Chinese characters of 3 bytes each measure 3 and then
        // 6, so 3 bytes are kept and no character is split.
        for (size_t i = 1; i <= w.size(); ++i) {
            size_t len = WideToAnsi(w.substr(0, i)).size();
            if (len > static_cast<size_t>(sp.prec)) break;
            keep = len;
        }
        a.resize(keep);
    }
    AppendPadded(out, sp, a.data(), a.size());
}

void AppendChar(std::wstring& out, const Spec& sp, bool wideArg, int value) {
    wchar_t c;
    if (wideArg) {
        c = static_cast<wchar_t>(value);
    } else {
        // The argument is a single byte, so under UTF-8 a value of 0x80 or more is incomplete and
        // becomes U+FFFD.
        char b = static_cast<char>(value);
        std::wstring w = AnsiToWide(std::string_view(&b, 1));
        c = w.empty() ? L'?' : w[0];
    }
    AppendPadded(out, sp, &c, 1);
}
void AppendChar(std::string& out, const Spec& sp, bool wideArg, int value) {
    std::string a;
    if (wideArg) {
        wchar_t w = static_cast<wchar_t>(value);
        // The result may be several bytes: a Chinese character takes 3 in UTF-8, so "%5C" pads it
        // with 2 blanks.
        a = WideToAnsi(std::wstring_view(&w, 1));
    } else {
        a.assign(1, static_cast<char>(value));
    }
    AppendPadded(out, sp, a.data(), a.size());
}

template <class Ch>
bool IsDigit(Ch c) {
    return c >= Ch('0') && c <= Ch('9');
}

// Takes a pointer to the va_list so that each va_arg advances the caller's own list. Arguments are
// read strictly in format order: a "*" width, a "*" precision, then the value. A null format gives
// an empty text.
template <class Ch>
std::basic_string<Ch> Run(const Ch* fmt, va_list* ap) {
    constexpr bool kWide = sizeof(Ch) != 1;
    std::basic_string<Ch> out;
    if (!fmt) return out;
    out.reserve(std::char_traits<Ch>::length(fmt) + 48);
    const Ch* p = fmt;
    while (*p) {
        if (*p != Ch('%')) {
            const Ch* q = p;
            while (*q && *q != Ch('%')) ++q;
            out.append(p, static_cast<size_t>(q - p));
            p = q;
            continue;
        }
        // Remembers the "%" so that an unfinished or unknown conversion can be copied back
        // unchanged.
        const Ch* start = p++;
        Spec sp;
        // Flags may come in any order and may repeat. A leading 0 is taken here, so "%08d" gives
        // the zero flag and width 8.
        for (;; ++p) {
            if (*p == Ch('-')) sp.left = true;
            else if (*p == Ch('+')) sp.plus = true;
            else if (*p == Ch(' ')) sp.space = true;
            else if (*p == Ch('#')) sp.alt = true;
            else if (*p == Ch('0')) sp.zero = true;
            else break;
        }
        if (*p == Ch('*')) {
            int w = va_arg(*ap, int);
            // A negative width argument means left-aligned with its absolute value, so -8 acts
            // like "%-8d". INT32_MIN has no positive counterpart in an int and becomes INT32_MAX.
            if (w < 0) {
                sp.left = true;
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            sp.width = w;
            ++p;
        } else if (IsDigit(*p)) {
            long w = 0;
            while (IsDigit(*p)) {
                // Stops adding digits once the value reaches 100000000, so it is at most 999999999
                // and fits an int. Further digits are skipped: "12345678901" gives 123456789.
                if (w < 100000000) w = w * 10 + (*p - Ch('0'));
                ++p;
            }
            sp.width = static_cast<int>(w);
        }
        if (*p == Ch('.')) {
            ++p;
            if (*p == Ch('*')) {
                int pr = va_arg(*ap, int);
                // A negative precision argument counts as none given.
                sp.prec = pr < 0 ? -1 : pr;
                ++p;
            } else {
                // A dot without digits leaves the precision at 0.
                long pr = 0;
                while (IsDigit(*p)) {
                    if (pr < 100000000) pr = pr * 10 + (*p - Ch('0'));
                    ++p;
                }
                sp.prec = static_cast<int>(pr);
            }
        }
        switch (*p) {
        case Ch('h'):
            ++p;
            if (*p == Ch('h')) {
                ++p;
                sp.size = Size::hh;
            } else {
                sp.size = Size::h;
            }
            break;
        case Ch('l'):
            ++p;
            if (*p == Ch('l')) {
                ++p;
                sp.size = Size::ll;
            } else {
                sp.size = Size::l;
            }
            break;
        case Ch('L'): ++p; sp.size = Size::L; break;
        case Ch('q'): ++p; sp.size = Size::ll; break;
        case Ch('w'): ++p; sp.size = Size::w; break;
        case Ch('z'): case Ch('t'): case Ch('j'): ++p; sp.size = Size::Ptr; break;
        case Ch('I'):
            // The tests stop at the first mismatch, so p[2] is read only after p[1] has proved not
            // to be the terminator.
            if (p[1] == Ch('6') && p[2] == Ch('4')) {
                p += 3;
                sp.size = Size::I64;
            } else if (p[1] == Ch('3') && p[2] == Ch('2')) {
                p += 3;
                sp.size = Size::I32;
            } else {
                ++p;
                sp.size = Size::Ptr;
            }
            break;
        default: break;
        }
        Ch conv = *p;
        if (!conv) {
            out.append(start);  // a cut conversion at the end stands as it is
            break;
        }
        ++p;
        switch (conv) {
        case Ch('%'):
            out.push_back(Ch('%'));
            break;
        case Ch('d'):
        case Ch('i'): {
            // Short types arrive promoted to int and are cut back here: 300 under "%hhd" prints
            // 44. All sizes are then widened to long long, so one call with "ll" serves them all.
            long long v;
            switch (sp.size) {
            case Size::hh: v = static_cast<signed char>(va_arg(*ap, int)); break;
            case Size::h: v = static_cast<short>(va_arg(*ap, int)); break;
            case Size::ll: case Size::L: case Size::I64: case Size::Ptr: v = va_arg(*ap, long long); break;
            default: v = static_cast<int32_t>(va_arg(*ap, int)); break;  // "l" is 32 bits here too
            }
            AppendNumber(out, sp, "ll", 'd', v);
            break;
        }
        case Ch('u'):
        case Ch('o'):
        case Ch('x'):
        case Ch('X'): {
            // Widened without a sign after the cut to 32 bits, so -1 under "%x" prints ffffffff
            // and not sixteen digits.
            unsigned long long v;
            switch (sp.size) {
            case Size::hh: v = static_cast<unsigned char>(va_arg(*ap, unsigned)); break;
            case Size::h: v = static_cast<unsigned short>(va_arg(*ap, unsigned)); break;
            case Size::ll: case Size::L: case Size::I64: case Size::Ptr: v = va_arg(*ap, unsigned long long); break;
            default: v = static_cast<uint32_t>(va_arg(*ap, unsigned)); break;
            }
            AppendNumber(out, sp, "ll", static_cast<char>(conv), v);
            break;
        }
        case Ch('e'): case Ch('E'): case Ch('f'): case Ch('F'):
        case Ch('g'): case Ch('G'): case Ch('a'): case Ch('A'):
            // A float argument arrives as a double, and "l" changes nothing; only "L" reads a long
            // double.
            if (sp.size == Size::L) AppendNumber(out, sp, "L", static_cast<char>(conv), va_arg(*ap, long double));
            else AppendNumber(out, sp, "", static_cast<char>(conv), va_arg(*ap, double));
            break;
        case Ch('p'): {
            // Pointers print as 16 upper-case hex digits without "0x", so 0x10 gives
            // 0000000000000010. The precision is not applied, and a larger width pads with blanks
            // even under the "0" flag.
            auto v = reinterpret_cast<uintptr_t>(va_arg(*ap, void*));
            char buf[24];
            int n = std::snprintf(buf, sizeof(buf), "%016llX", static_cast<unsigned long long>(v));
            std::basic_string<Ch> s;
            AppendAscii(s, buf, static_cast<size_t>(n));
            Spec pad = sp;
            pad.zero = false;
            AppendPadded(out, pad, s.data(), s.size());
            break;
        }
        case Ch('c'):
        case Ch('C'): {
            // The comparison with kWide picks a wide argument for "%c" in a wide format and for
            // "%C" in a narrow one. An "h" forces narrow, while "l" and "w" force wide.
            bool wideArg = sp.size == Size::l || sp.size == Size::w ||
                           (sp.size != Size::h && ((conv == Ch('c')) == kWide));
            AppendChar(out, sp, wideArg, va_arg(*ap, int));
            break;
        }
        case Ch('s'):
        case Ch('S'): {
            // Same rule as for "%c". A wrong choice here would read the text through a pointer to
            // the other character type.
            bool wideArg = sp.size == Size::l || sp.size == Size::w ||
                           (sp.size != Size::h && ((conv == Ch('s')) == kWide));
            if (wideArg) AppendString(out, sp, va_arg(*ap, const wchar_t*));
            else AppendString(out, sp, va_arg(*ap, const char*));
            break;
        }
        // No value is taken from the argument list here, so the next conversion reads the one that
        // follows.
        default:
            // Unknown conversions (and "%n", which would write to memory) stand as they are.
            out.append(start, static_cast<size_t>(p - start));
            break;
        }
    }
    return out;
}

}  // namespace

std::wstring VFormatW(const wchar_t* fmt, va_list args) {
    // Works on a copy, so the caller's list is not advanced. The local is also needed for its
    // address: where va_list is an array type, the parameter has decayed to a pointer and &args
    // would have another type.
    va_list ap;
    va_copy(ap, args);
    std::wstring s = Run(fmt, &ap);
    va_end(ap);
    return s;
}

std::wstring FormatW(const wchar_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = Run(fmt, &ap);
    va_end(ap);
    return s;
}

std::string VFormatA(const char* fmt, va_list args) {
    va_list ap;
    va_copy(ap, args);
    std::string s = Run(fmt, &ap);
    va_end(ap);
    return s;
}

std::string FormatA(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = Run(fmt, &ap);
    va_end(ap);
    return s;
}

namespace {
// Needs count of at least 1, since count - 1 would wrap round for 0. Returns the characters
// stored, not the full length: "hello" into 4 characters stores "hel" and returns 3.
template <class Ch>
int CopyCut(Ch* buf, size_t count, const std::basic_string<Ch>& s) {
    size_t n = s.size() < count - 1 ? s.size() : count - 1;
    std::memcpy(buf, s.data(), n * sizeof(Ch));
    buf[n] = 0;
    return static_cast<int>(n);
}
}  // namespace

int FormatToBufferW(wchar_t* buf, size_t count, const wchar_t* fmt, ...) {
    // A null or zero-sized buffer gives 0 here, the same as an empty text, where swprintf_s gives
    // -1.
    if (!buf || count == 0) return 0;
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = Run(fmt, &ap);
    va_end(ap);
    return CopyCut(buf, count, s);
}

}  // namespace vemo::text

int wsprintfW(wchar_t* buf, const wchar_t* fmt, ...) {
    if (!buf) return 0;
    va_list ap;
    va_start(ap, fmt);
    std::wstring s = vemo::text::VFormatW(fmt, ap);
    va_end(ap);
    // The real buffer size is not known here, so the caller must provide room for the text and its
    // terminator, up to 1024 characters.
    return vemo::text::CopyCut(buf, 1024, s);
}

int vswprintf_s(wchar_t* buf, size_t count, const wchar_t* fmt, va_list args) {
    if (!buf || count == 0) return -1;
    return vemo::text::CopyCut(buf, count, vemo::text::VFormatW(fmt, args));
}

int swprintf_s(wchar_t* buf, size_t count, const wchar_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The null and zero-size checks are left to vswprintf_s, and va_end still runs when it returns
    // -1.
    int n = vswprintf_s(buf, count, fmt, ap);
    va_end(ap);
    return n;
}

int vsprintf_s(char* buf, size_t count, const char* fmt, va_list args) {
    if (!buf || count == 0) return -1;
    return vemo::text::CopyCut(buf, count, vemo::text::VFormatA(fmt, args));
}

int sprintf_s(char* buf, size_t count, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsprintf_s(buf, count, fmt, ap);
    va_end(ap);
    return n;
}
