/*
 * Turns bytes into Base64 and back, with decoders that differ in how they meet bad input. The
 * strict one refuses it, the group and fixed ones count an unknown character as zero bits, and the
 * stream one skips it. They all rest on Value, whose ranges must agree with the order of
 * kAlphabet.
 */
#include "Platform/System/Base64.h"

namespace vemo::platform {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet character, -1 for any other.
inline int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

inline unsigned ValueOrZero(char c) {
    const int v = Value(c);
    return v < 0 ? 0u : static_cast<unsigned>(v);
}

// The range is tested before narrowing; otherwise U+0142 would be cut to 0x42 and pass for "B".
inline unsigned WideValueOrZero(wchar_t c) {
    return static_cast<unsigned long>(c) < 128 ? ValueOrZero(static_cast<char>(c)) : 0u;
}

// Without the unsigned step a byte such as 0xFF could widen to a negative number and spoil the
// other bytes when combined.
inline unsigned Byte(std::string_view bytes, size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

std::string Base64Encode(std::string_view bytes, Base64Lines lines) {
    const size_t n = bytes.size();
    const size_t groups = n / 3;
    std::string out;
    out.reserve((groups + 1) * 4 + (lines == Base64Lines::Mime ? (groups / 19 + 1) * 2 : 0));
    size_t i = 0;
    for (size_t g = 0; g < groups; ++g, i += 3) {
        const unsigned v = (Byte(bytes, i) << 16) | (Byte(bytes, i + 1) << 8) | Byte(bytes, i + 2);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
        // The break also follows a final full line: 57 bytes give 76 characters and a line break
        // with nothing after it.
        if (lines == Base64Lines::Mime && (g + 1) % 19 == 0) out.append("\r\n");  // 19 groups = 76 characters
    }
    const size_t rest = n - i;
    // The missing bytes count as zero bits and "=" shows how many are absent: "Ma" gives TWE= and
    // "M" gives TQ==.
    if (rest > 0) {
        unsigned v = Byte(bytes, i) << 16;
        if (rest == 2) v |= Byte(bytes, i + 1) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// The output is empty after any failure. It is cleared first, so text must not be a view of the
// same string.
bool Base64DecodeStrict(std::string_view text, std::string& bytes, bool skipWhiteSpace) {
    bytes.clear();
    std::string compact;
    if (skipWhiteSpace) {
        compact.reserve(text.size());
        for (char c : text) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact.push_back(c);
        }
        text = compact;
    }
    if (text.size() % 4 != 0) return false;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        size_t pad = 0;
        // Padding is accepted only at the end of the last group. Elsewhere "=" has no value, so
        // TQ==TWFu is refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int d = 0;
            if (k < 4 - pad) {
                d = Value(text[i + k]);
                if (d < 0) {
                    bytes.clear();
                    return false;
                }
            }
            v = (v << 6) | static_cast<unsigned>(d);
        }
        bytes.push_back(static_cast<char>((v >> 16) & 0xFF));
        if (pad < 2) bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (pad < 1) bytes.push_back(static_cast<char>(v & 0xFF));
    }
    return true;
}

std::string Base64DecodeGroups(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    char group[4];
    size_t n = 0;
    auto flush = [&] {
        if (n < 2) return;  // one character holds no whole byte
        for (size_t k = n; k < 4; ++k) group[k] = '=';
        unsigned v = 0;
        int produced = 3;
        for (size_t k = 0; k < 4; ++k) {
            // The place of the first "=" gives the byte count: at 2 one byte, at 3 two. It ends
            // only its own group, and decoding goes on with the next.
            if (k >= 2 && group[k] == '=') {
                produced = static_cast<int>(k) - 1;
                break;
            }
            v |= ValueOrZero(group[k]) << (18 - 6 * k);
        }
        out.push_back(static_cast<char>((v >> 16) & 0xFF));
        if (produced >= 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (produced >= 3) out.push_back(static_cast<char>(v & 0xFF));
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        group[n++] = c;
        if (n == 4) {
            flush();
            n = 0;
        }
    }
    // Handles an unfinished last group; after a full one n is 0 and nothing is added.
    flush();
    return out;
}

std::string Base64DecodeStream(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        const int d = Value(c);
        if (d < 0) continue;
        // Old bits may run off the top of v, since at most the low 12 are still needed. For TWE
        // the count goes 6, 12, 4, 10, 2: two bytes come out and the last two bits are dropped.
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((v >> bits) & 0xFF));
        }
    }
    return out;
}

// The buffer must hold three bytes for every group, even when padding makes the returned count
// smaller.
size_t Base64DecodeFixed(std::wstring_view text, unsigned char* bytes) {
    const size_t length = text.size();
    if (length < 3 || !bytes) return 0;
    // Adding 1 lets a final group lack one character, which counts as zero: lengths 3 and 4 give
    // one group, 7 gives two. At length 5 the fifth character is left out.
    const size_t groups = (length + 1) / 4;
    for (size_t g = 0; g < groups; ++g) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t at = 4 * g + k;
            v = (v << 6) | (at < length ? WideValueOrZero(text[at]) : 0u);
        }
        bytes[3 * g] = static_cast<unsigned char>(v >> 16);
        bytes[3 * g + 1] = static_cast<unsigned char>(v >> 8);
        bytes[3 * g + 2] = static_cast<unsigned char>(v);
    }
    size_t result = 3 * groups;
    if (text[length - 2] == L'=')
        result -= 2;
    else if (text[length - 1] == L'=')
        result -= 1;
    return result;
}

}  // namespace vemo::platform
