/*
 * Turns a number into a fuzz input: it picks a seed by the number, then applies a random count of
 * small edits to a copy. The random numbers come from a generator made afresh for each case from
 * the run seed and the case number, so a case needs nothing from the ones before it. The order of
 * the draws is therefore part of the result: adding, dropping or moving one changes the bytes that
 * later case numbers give. The dictionary reader stands apart and only fills the token list that
 * one of the edits draws from.
 */
#include "tests/fuzz/Mutator.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vemo::fuzz {

// The state moves by a fixed odd step and the rest only mixes a copy of it, so the sequence
// depends on the seed alone. The arithmetic is unsigned and wraps modulo 2^64 by design.
uint64_t Rng::Next() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes what lies between the first and the last quote, so a name before them is dropped and an
// escaped quote inside does not end the token. On failure the token may hold the part read so far.
bool ParseToken(const std::string& line, std::string& token) {
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    token.clear();
    for (size_t i = open + 1; i < close; ++i) {
        char c = line[i];
        if (c != '\\') {
            token += c;
            continue;
        }
        // A backslash right before the closing quote has nothing to escape, so the line is
        // refused.
        if (++i >= close) return false;
        if (line[i] == 'x') {
            // Both hex digits must lie before the closing quote; i stands on the x here.
            if (i + 2 >= close) return false;
            int hi = HexDigit(line[i + 1]), lo = HexDigit(line[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // For \xff this is 15 * 16 + 15 = 255.
            token += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            token += line[i];  // \\ and \"
        }
    }
    return true;
}

// Numbers that find off-by-one, sign and overflow faults in lengths and counts.
const char* const kDecimals[] = {"0", "-1", "1", "255", "256", "32767", "32768", "65535",
                                 "65536", "2147483647", "2147483648", "-2147483648",
                                 "4294967295", "4294967296", "9223372036854775807",
                                 "18446744073709551616", "99999999999999999999999", "1e308",
                                 "-1e308", "NaN", "0x7fffffff"};
const uint32_t kBinary[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x10000,
                            0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};
const char kSpecialBytes[] = {'\0', '\xff', '\x7f', '\x80', '<', '>', '{', '}', '[', ']', '"',
                              '\'', '\\', '\n', '\r', '&', ';', '/', '=', ',', ':', '%'};

// Makes one of 13 edits in place. An edit that needs bytes the text lacks does nothing, so a call
// can leave the text as it was.
void Mutate(std::string& s, Rng& rng, const MutatorInput& in) {
    const std::vector<std::string>& seeds = *in.seeds;
    // With end true the result may be s.size(), a place to insert at; with end false it is the
    // index of a byte, valid only when the text is not empty.
    auto pos = [&](bool end) { return rng.Below(s.size() + (end ? 1 : 0)); };
    switch (rng.Below(13)) {
    case 0:  // flip a bit
        if (!s.empty()) s[pos(false)] ^= static_cast<char>(1u << rng.Below(8));
        break;
    case 1:  // any byte
        if (!s.empty()) s[pos(false)] = static_cast<char>(rng.Next());
        break;
    case 2:  // a byte that means something to most formats
        if (!s.empty()) s[pos(false)] = kSpecialBytes[rng.Below(sizeof kSpecialBytes)];
        break;
    case 3: {  // cut a range
        if (s.empty()) break;
        size_t at = pos(false);
        // Cuts 1 to 64 bytes; the min keeps the range inside the text.
        s.erase(at, 1 + rng.Below(std::min<size_t>(s.size() - at, 64)));
        break;
    }
    case 4: {  // insert a few random bytes
        std::string add(1 + rng.Below(8), '\0');
        for (char& c : add) c = static_cast<char>(rng.Next());
        s.insert(pos(true), add);
        break;
    }
    case 5: {  // copy a range elsewhere
        if (s.empty()) break;
        size_t from = pos(false);
        size_t len = 1 + rng.Below(std::min<size_t>(s.size() - from, 256));
        std::string part = s.substr(from, len);
        s.insert(pos(true), part);
        break;
    }
    case 6: {  // repeat a short range many times: deep nesting, long runs, huge counts
        if (s.empty()) break;
        size_t from = pos(false);
        size_t len = 1 + rng.Below(std::min<size_t>(s.size() - from, 16));
        std::string part = s.substr(from, len);
        size_t times = size_t{1} << (4 + rng.Below(14));  // 16 .. 128 Ki times
        std::string run;
        run.reserve(std::min(in.maxLength, part.size() * times));
        for (size_t i = 0; i < times && run.size() + part.size() <= in.maxLength; ++i) run += part;
        // The text can pass the limit here, until the resize at the end of the function.
        s.insert(from, run);
        break;
    }
    case 7:  // a dictionary token
        if (in.tokens && !in.tokens->empty()) {
            const std::string& t = (*in.tokens)[rng.Below(in.tokens->size())];
            if (rng.Below(2) || s.empty())
                s.insert(pos(true), t);
            else
                s.replace(pos(false), std::min(t.size(), s.size()), t);
        }
        break;
    case 8: {  // a decimal number in the text replaced by an interesting one
        const char* n = kDecimals[rng.Below(std::size(kDecimals))];
        // The search begins at a random place and wraps to the front, so numbers other than the
        // first get their turn. It may begin inside a number: in "[1, 255]" a start of 5 finds
        // "55" and leaves the 2 standing before the new value.
        size_t start = pos(true);
        size_t at = s.find_first_of("0123456789", start);
        if (at == std::string::npos) at = s.find_first_of("0123456789");
        if (at == std::string::npos) {
            s.insert(start, n);
            break;
        }
        size_t end = s.find_first_not_of("0123456789", at);
        if (end == std::string::npos) end = s.size();
        s.replace(at, end - at, n);
        break;
    }
    case 9: {  // an interesting binary integer, either byte order, 1, 2 or 4 bytes wide
        uint32_t v = kBinary[rng.Below(std::size(kBinary))];
        size_t width = size_t{1} << rng.Below(3);
        if (s.size() < width) break;
        // The last possible start is s.size() - width, so the integer fits without growing the
        // text.
        size_t at = rng.Below(s.size() - width + 1);
        bool big = rng.Below(2);
        for (size_t i = 0; i < width; ++i) {
            // For 0x7fff two bytes wide, big gives shifts 8 and 0 and so 7f ff; otherwise ff 7f. A
            // width below four keeps only the low bytes of the value.
            size_t shift = 8 * (big ? width - 1 - i : i);
            s[at + i] = static_cast<char>(v >> shift);
        }
        break;
    }
    case 10: {  // splice: this seed's head with another seed's tail
        const std::string& other = seeds[rng.Below(seeds.size())];
        size_t cut = pos(true);
        // The + 1 allows an empty tail, and keeps an empty seed valid here.
        size_t from = rng.Below(other.size() + 1);
        s = s.substr(0, cut) + other.substr(from);
        break;
    }
    case 11:  // truncate
        s.resize(pos(true));
        break;
    default: {  // swap two bytes
        if (s.size() < 2) break;
        // The two draws may be evaluated in either order, which does not matter because a swap is
        // symmetric. Both may name the same byte.
        std::swap(s[pos(false)], s[pos(false)]);
        break;
    }
    }
    // Done after each edit, so growth does not pile up over the edits of one case.
    if (s.size() > in.maxLength) s.resize(in.maxLength);
}

}  // namespace

// Adds to the tokens already in the list, and on a bad line keeps those read before it.
bool ReadDictionary(const std::string& path, std::vector<std::string>& tokens, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the dictionary " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        ++number;
        // Counting \r as blank lets files with CRLF line ends through; after a token it is
        // ignored, as ParseToken stops at the last quote.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string token;
        if (!ParseToken(line, token)) {
            error = path + ":" + std::to_string(number) + ": not a \"token\" line";
            return false;
        }
        tokens.push_back(token);
    }
    return true;
}

std::string MakeCase(const MutatorInput& in, uint64_t runSeed, uint64_t index, size_t* seedIndex) {
    const std::vector<std::string>& seeds = *in.seeds;
    // Needs at least one seed, or this divides by zero.
    size_t which = static_cast<size_t>(index % seeds.size());
    if (seedIndex) *seedIndex = which;
    std::string s = seeds[which];
    if (index < seeds.size()) return s;  // each seed once as it is
    // Mixing the index in through a large odd multiplier gives neighbouring cases widely different
    // generator states.
    Rng rng(runSeed ^ (index * 0xd1b54a32d192ed03ull));
    // Mostly a few changes; now and then many, which reaches further from the seed.
    size_t count = rng.Below(8) == 0 ? 8 + rng.Below(24) : 1 + rng.Below(4);
    // Each edit works on the result of the one before: 1 to 4 of them as a rule, 8 to 31 in about
    // one case of eight.
    for (size_t i = 0; i < count; ++i) Mutate(s, rng, in);
    return s;
}

}  // namespace vemo::fuzz
