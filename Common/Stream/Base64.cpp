#include "Common/Stream/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline unsigned Value(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

}  // namespace

std::string Base64Encode(const BYTE* bytes, size_t n) {
    std::string out;
    size_t groups = n / 3;
    out.reserve((groups + 1) * 4 + (groups / 19 + 1) * 2);
    size_t i = 0;
    for (size_t g = 0; g < groups; ++g, i += 3) {
        unsigned v = (static_cast<unsigned>(bytes[i]) << 16) | (static_cast<unsigned>(bytes[i + 1]) << 8) |
                     bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
        if ((g + 1) % 19 == 0) out.append("\r\n");  // 19 groups = 76 characters
    }
    size_t rest = n - i;
    if (rest == 1) {
        unsigned v = static_cast<unsigned>(bytes[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        unsigned v = (static_cast<unsigned>(bytes[i]) << 16) | (static_cast<unsigned>(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string Base64Decode(const char* text, size_t length, size_t& count) {
    std::string out;
    out.reserve(length / 4 * 3 + 3);
    size_t i = 0;
    while (i < length) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++i;
            continue;
        }
        size_t avail = length - i < 4 ? length - i : 4;
        if (avail < 2) break;  // one character holds no whole byte
        unsigned v = 0;
        int produced = 3;
        for (size_t k = 0; k < 4; ++k) {
            char c = k < avail ? text[i + k] : '=';
            if (k >= 2 && c == '=') {
                produced = static_cast<int>(k) - 1;
                break;
            }
            v |= Value(c) << (18 - 6 * k);
        }
        out.push_back(static_cast<char>((v >> 16) & 0xFF));
        if (produced >= 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
        if (produced >= 3) out.push_back(static_cast<char>(v & 0xFF));
        i += avail;
    }
    count += out.size();
    return out;
}
