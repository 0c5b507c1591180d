/*
 * Takes the body and the source URL out of clipboard HTML. The clipboard block is first copied
 * into a string and the clipboard closed; all parsing then works on that copy. The header lines
 * are read first, their offsets are checked against the data, and only then is the body located by
 * its tags and decoded. The outer split function clears both outputs before and after a failed
 * attempt, so the inner one may return at any point.
 */
#include "Common/Markup/ClipboardHtml.h"

#include <cstring>

#include "Platform/Controls/Clipboard.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace {

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

// A header value: a decimal count, or -1; false for anything else.
bool ParseOffset(std::string_view value, long long& out) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // The only negative value accepted; any other minus sign fails the digit test below.
    if (value == "-1") {
        out = -1;
        return true;
    }
    // Twelve digits stay far below the range of long long, so the sum cannot overflow. Zero
    // padding is fine: "0000000105" gives 105.
    if (value.empty() || value.size() > 12) return false;
    long long n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

// An offset of -1 means not given. sourceUrl points into the data passed to ReadHeader, so the
// header must not outlive that data.
struct SHeader {
    size_t end = 0;  // where the lines of the header end
    bool any = false;
    long long startHtml = -1, endHtml = -1, startFragment = -1, endFragment = -1;
    bool valid = true;
    std::string_view sourceUrl;
    bool hasSourceUrl = false;
};

// The lines "Key:value" at the start of the data whose key is one of the format's.
SHeader ReadHeader(std::string_view data) {
    static const char* const kKeys[] = {"Version:",     "StartHTML:",      "EndHTML:",     "StartFragment:",
                                        "EndFragment:", "StartSelection:", "EndSelection:", "SourceURL:"};
    SHeader h;
    size_t at = 0;
    while (at < data.size()) {
        size_t eol = data.find_first_of("\r\n", at);
        if (eol == std::string_view::npos) eol = data.size();
        const std::string_view line = data.substr(at, eol - at);
        const char* key = nullptr;
        for (const char* k : kKeys) {
            if (line.substr(0, std::strlen(k)) == k) key = k;
        }
        // The first line without a known key, a blank one included, ends the header. For
        // "Version:0.9\r\n<html>" end is 13, the position of "<html>".
        if (!key) break;
        h.any = true;
        const std::string_view value = line.substr(std::strlen(key));
        long long* target = nullptr;
        if (std::strcmp(key, "StartHTML:") == 0) target = &h.startHtml;
        else if (std::strcmp(key, "EndHTML:") == 0) target = &h.endHtml;
        else if (std::strcmp(key, "StartFragment:") == 0) target = &h.startFragment;
        else if (std::strcmp(key, "EndFragment:") == 0) target = &h.endFragment;
        else if (std::strcmp(key, "SourceURL:") == 0 && !h.hasSourceUrl) {
            h.sourceUrl = value;
            h.hasSourceUrl = true;
        }
        // One bad offset marks the whole header invalid, even if the same key comes again with a
        // good value. Keys without a target, such as "Version:", are not checked.
        if (target && !ParseOffset(value, *target)) h.valid = false;
        at = eol;
        if (at < data.size() && data[at] == '\r') ++at;
        if (at < data.size() && data[at] == '\n') ++at;
        h.end = at;
    }
    return h;
}

bool SplitData(std::string_view data, std::wstring& body, std::string* sourceUrl) {
    // Done before anything else, so the offsets are measured against the shortened data.
    if (const size_t nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
    const SHeader h = ReadHeader(data);
    if (!h.valid) return false;
    const long long size = static_cast<long long>(data.size());
    size_t from = h.end, to = data.size();
    if (h.startHtml != -1 || h.endHtml != -1) {
        // A missing bound falls back to the end of the header or of the data. After the check
        // below, 0 <= s <= e <= size holds, which the casts and the substr further down need.
        const long long s = h.startHtml == -1 ? static_cast<long long>(h.end) : h.startHtml;
        const long long e = h.endHtml == -1 ? size : h.endHtml;
        if (s > e || e > size) return false;
        from = static_cast<size_t>(s);
        to = static_cast<size_t>(e);
    }
    // The fragment's offsets must come as a pair and lie within the HTML, but they are only
    // checked; the body is not cut by them.
    if (h.startFragment != -1 || h.endFragment != -1) {
        if (h.startFragment == -1 || h.endFragment == -1 || h.startFragment > h.endFragment ||
            h.startFragment < static_cast<long long>(from) || h.endFragment > static_cast<long long>(to))
            return false;
    }
    if (sourceUrl) {
        if (h.hasSourceUrl) {
            *sourceUrl = std::string(h.sourceUrl);
        } else if (!h.any) {
            const size_t at = data.find("SourceURL:");
            if (at != std::string_view::npos) {
                // 10 is the length of "SourceURL:".
                const size_t start = at + 10;
                const size_t eol = data.find_first_of("\r\n", start);
                *sourceUrl = std::string(data.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start));
            }
        }
    }
    const std::string_view html = data.substr(from, to - from);
    const std::string lower = AsciiLower(std::string(html));
    const size_t tag = lower.find("<body");
    if (tag == std::string::npos) return false;
    const size_t gt = lower.find('>', tag);
    if (gt == std::string::npos) return false;
    const size_t endBody = lower.find("</body>", gt + 1);
    // For "<BODY>hi</BODY>" gt is 5 and endBody 8, so the length is 8 - 6 = 2.
    const size_t length = (endBody == std::string::npos ? html.size() : endBody) - (gt + 1);
    // Checked in bytes, before the conversion allocates the wide string.
    if (length > kMaxClipboardBody) return false;
    body = vemo::text::Utf8ToWide(std::string(html.substr(gt + 1, length)));
    return true;
}

}  // namespace

bool SplitClipboardHtml(std::string_view data, std::wstring& body, std::string* rawSourceUrl) {
    body.clear();
    if (rawSourceUrl) rawSourceUrl->clear();
    if (SplitData(data, body, rawSourceUrl)) return true;
    body.clear();
    if (rawSourceUrl) rawSourceUrl->clear();
    return false;
}

bool ReadClipboardHtml(std::wstring& body, std::string* rawSourceUrl) {
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    body.clear();
    if (rawSourceUrl) rawSourceUrl->clear();
    // Without a format the clipboard is not opened at all, so there is nothing to close on this
    // return.
    if (!format || !OpenClipboard(GetActiveWindow())) return false;
    std::string bytes;
    bool have = false;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* p = GlobalLock(data)) {
            const size_t size = GlobalSize(data);
            const char* chars = static_cast<const char*>(p);
            // Copied while locked, since the block may not be used after CloseClipboard.
            // GlobalSize can exceed the text's length, so strnlen stops at the first NUL or at the
            // block's end.
            bytes.assign(chars, strnlen(chars, size));
            have = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return have && SplitClipboardHtml(bytes, body, rawSourceUrl);
}
