// The clipboard of the process.
#include "Platform/Controls/Clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <thread>

#include "Platform/Controls/DisplayClipboard.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiBitmap.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/System/Path.h"
#include "Platform/System/ShellText.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/RegisteredNames.h"
#include "Platform/Xml/Charset.h"

namespace {

struct Entry {
    UINT format;
    HGLOBAL mem;
    bool made;  // converted from another text format, not set
};

struct Board {
    std::mutex lock;
    std::vector<Entry> data;  // in the order set
    bool open = false;
    std::thread::id holder;
    HWND opener = nullptr;
    HWND owner = nullptr;
    DWORD sequence = 1;
    bool changed = false;  // by the current opener
    bool foreign = false;  // the contents are another program's, from the display
};

Board& B() {
    static Board* b = new Board;  // outlives static destruction
    return *b;
}

// A format's block goes: CF_BITMAP holds a GDI bitmap, every other format a memory block.
void FreeData(UINT format, HANDLE mem) {
    if (format == CF_BITMAP) DeleteObject(reinterpret_cast<HGDIOBJ>(mem));
    else GlobalFree(mem);
}

bool HeldByMe(Board& b) { return b.open && b.holder == std::this_thread::get_id(); }

bool IsText(UINT f) { return f == CF_UNICODETEXT || f == CF_TEXT || f == CF_OEMTEXT; }

Entry* Find(Board& b, UINT format) {
    for (auto& e : b.data)
        if (e.format == format) return &e;
    return nullptr;
}

// The text format that was set (the first one), if any.
Entry* SetText(Board& b) {
    for (auto& e : b.data)
        if (IsText(e.format) && !e.made) return &e;
    return nullptr;
}

std::string BlockBytes(HGLOBAL h) {
    std::string out;
    const SIZE_T n = GlobalSize(h);
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
        out.assign(p, n);
        GlobalUnlock(h);
    }
    return out;
}

HGLOBAL BlockOf(const void* bytes, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        if (n) std::memcpy(p, bytes, n);
        GlobalUnlock(h);
    }
    return h;
}

// The text of a text block up to its NUL (or the block's end).
std::wstring TextOfBlock(UINT format, HGLOBAL h) {
    const SIZE_T size = GlobalSize(h);
    const void* p = GlobalLock(h);
    if (!p) return {};
    std::wstring text;
    if (format == CF_UNICODETEXT) {
        // Up to the NUL, or the block's end when it has none.
        const auto* w = static_cast<const wchar_t*>(p);
        const size_t units = size / sizeof(wchar_t);
        const wchar_t* nul = std::wmemchr(w, 0, units);
        text.assign(w, nul ? static_cast<size_t>(nul - w) : units);
    } else {
        const auto* c = static_cast<const char*>(p);
        const std::string_view narrow(c, strnlen(c, size));
        text = format == CF_TEXT ? vemo::text::AnsiToWide(narrow) : vemo::text::ConvertCodePage(narrow, CP_OEMCP);
    }
    GlobalUnlock(h);
    return text;
}

HGLOBAL TextBlock(UINT format, const std::wstring& text) {
    if (format == CF_UNICODETEXT) return BlockOf(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    const std::string narrow =
        format == CF_TEXT ? vemo::text::WideToAnsi(text) : vemo::text::ConvertToCodePage(text, CP_OEMCP);
    return BlockOf(narrow.c_str(), narrow.size() + 1);
}

void Clear(Board& b) {
    for (auto& e : b.data) FreeData(e.format, e.mem);
    b.data.clear();
}

}  // namespace

namespace {

using vemo::platform::controls::detail::ClipContents;
using vemo::platform::controls::detail::TheDisplayClipboard;

// A GDI bitmap as PNG bytes (empty when it cannot be read).
std::string BitmapPng(HBITMAP bitmap) {
    BITMAP info{};
    if (GetObjectType(bitmap) != OBJ_BITMAP || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight == 0)
        return "";
    const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), bgra.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != h) return "";
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;  // a bitmap's pixels are opaque
    std::vector<unsigned char> png;
    if (!vemo::platform::gdi::detail::EncodePngBgra(bgra.data(), w, h, static_cast<size_t>(w) * 4, png)) return "";
    return std::string(png.begin(), png.end());
}

constexpr wchar_t kHtmlFormat[] = L"HTML Format";
constexpr char kTextHtml[] = "text/html";

// What the board holds, for the display (a bitmap as "image/png", so that the display's
// clipboard is this process's while it holds one).
ClipContents ContentsOf(Board& b) {
    ClipContents c;
    for (const auto& e : b.data) {
        if (e.made) continue;
        if (e.format == CF_BITMAP) {
            std::string png = BitmapPng(reinterpret_cast<HBITMAP>(e.mem));
            if (!png.empty()) c.named.emplace_back("image/png", std::move(png));
            continue;
        }
        if (IsText(e.format) && !c.hasText) {
            c.hasText = true;
            c.text = vemo::text::WideToUtf8(TextOfBlock(e.format, e.mem));
        } else if (e.format == CF_HDROP) {
            for (const auto& f : vemo::platform::controls::ReadDropFiles(static_cast<HDROP>(e.mem)))
                c.files.push_back(vemo::platform::NativePath(f));
        } else if (e.format >= 0xC000) {
            const std::wstring name = vemo::platform::window::RegisteredMessageName(e.format);
            if (name.empty()) continue;
            c.named.emplace_back(vemo::text::WideToUtf8(name), BlockBytes(e.mem));
            std::string fragment;
            if (name == kHtmlFormat && vemo::platform::controls::ClipboardHtmlFragment(c.named.back().second, &fragment))
                c.named.emplace_back(kTextHtml, std::move(fragment));
        }
    }
    return c;
}

// Markup of a text/html target as UTF-8 (UTF-16 when it starts with a byte-order mark).
std::string HtmlTargetText(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string u;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            u += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return vemo::text::WideToUtf8(vemo::text::Utf16ToWide(u));
    }
    return bytes.substr(0, bytes.find('\0'));
}

bool SameContents(const ClipContents& a, const ClipContents& b) {
    return a.hasText == b.hasText && a.text == b.text && a.files == b.files && a.named == b.named;
}

// Another program's contents in the board's formats (the board's lock held).
void TakeForeign(Board& b, const ClipContents& c) {
    static ClipContents last;
    if (b.foreign && SameContents(last, c)) return;
    Clear(b);
    if (c.hasText) {
        if (HGLOBAL h = TextBlock(CF_UNICODETEXT, vemo::text::Utf8ToWide(c.text))) b.data.push_back({CF_UNICODETEXT, h, false});
    }
    if (!c.files.empty()) {
        std::vector<std::wstring> paths;
        for (const auto& f : c.files) paths.push_back(vemo::platform::WidePath(f));
        if (HDROP h = vemo::platform::controls::MakeDropFiles(paths, POINT{0, 0}, FALSE)) b.data.push_back({CF_HDROP, h, false});
    }
    bool hasHtmlFormat = false;
    for (const auto& item : c.named) hasHtmlFormat = hasHtmlFormat || item.first == "HTML Format";
    for (const auto& [name, bytes] : c.named) {
        if (name == kTextHtml) {
            if (hasHtmlFormat) continue;
            const std::string data = vemo::platform::controls::ClipboardHtmlOf(HtmlTargetText(bytes), "");
            const UINT f = RegisterWindowMessageW(L"HTML Format");
            if (HGLOBAL h = f ? BlockOf(data.data(), data.size()) : nullptr) b.data.push_back({f, h, false});
            continue;
        }
        const UINT f = RegisterWindowMessageW(vemo::text::Utf8ToWide(name).c_str());
        if (!f) continue;
        if (HGLOBAL h = BlockOf(bytes.data(), bytes.size())) b.data.push_back({f, h, false});
    }
    last = c;
    b.foreign = true;
    b.owner = nullptr;
    ++b.sequence;
}

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
    Board& b = B();
    {
        std::lock_guard<std::mutex> g(b.lock);
        if (b.open && b.holder != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        b.open = true;
        b.holder = std::this_thread::get_id();
        b.opener = hWndNewOwner;
        b.changed = false;
    }
    // On a display, what another program put there (its answers are awaited unlocked: the
    // board is ours by now).
    if (auto* display = TheDisplayClipboard(); display && !display->Owned()) {
        const ClipContents c = display->Fetch();
        std::lock_guard<std::mutex> g(b.lock);
        TakeForeign(b, c);
    }
    return TRUE;
}

BOOL CloseClipboard() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    b.open = false;
    b.opener = nullptr;
    if (b.changed) {
        b.changed = false;
        b.foreign = false;
        if (auto* display = TheDisplayClipboard()) display->Publish(ContentsOf(b));
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    Clear(b);
    b.owner = b.opener;
    ++b.sequence;
    b.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!hMem || !uFormat) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Text set anew: what was converted from the old text goes.
    if (IsText(uFormat)) {
        b.data.erase(std::remove_if(b.data.begin(), b.data.end(),
                                    [&](const Entry& e) {
                                        if (!e.made || e.mem == hMem) return false;
                                        GlobalFree(e.mem);
                                        return true;
                                    }),
                     b.data.end());
    }
    if (Entry* e = Find(b, uFormat)) {
        if (e->mem != hMem) FreeData(e->format, e->mem);
        e->mem = hMem;
        e->made = false;
    } else {
        b.data.push_back({uFormat, hMem, false});
    }
    ++b.sequence;
    b.changed = true;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (Entry* e = Find(b, uFormat)) return e->mem;
    if (IsText(uFormat)) {
        if (Entry* t = SetText(b)) {
            HGLOBAL h = TextBlock(uFormat, TextOfBlock(t->format, t->mem));
            if (h) b.data.push_back({uFormat, h, true});
            return h;
        }
    }
    return nullptr;
}

namespace {

// Outside an opening: another program's contents of the display, when it has any (nothing
// while a thread has the clipboard open).
void RefreshFromDisplay(Board& b) {
    auto* display = TheDisplayClipboard();
    if (!display || display->Owned()) return;
    {
        std::lock_guard<std::mutex> g(b.lock);
        if (b.open) return;
        b.open = true;  // held while the display answers
        b.holder = std::this_thread::get_id();
    }
    const ClipContents c = display->Fetch();
    std::lock_guard<std::mutex> g(b.lock);
    TakeForeign(b, c);
    b.open = false;
}

}  // namespace

BOOL IsClipboardFormatAvailable(UINT format) {
    Board& b = B();
    RefreshFromDisplay(b);
    std::lock_guard<std::mutex> g(b.lock);
    if (Find(b, format)) return TRUE;
    return IsText(format) && SetText(b) ? TRUE : FALSE;
}

namespace {

// The formats as enumerated: those set, then the text formats that can be made.
std::vector<UINT> Formats(Board& b) {
    std::vector<UINT> out;
    for (const auto& e : b.data)
        if (!e.made) out.push_back(e.format);
    if (SetText(b)) {
        for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    return out;
}

}  // namespace

UINT EnumClipboardFormats(UINT format) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    const std::vector<UINT> all = Formats(b);
    SetLastError(ERROR_SUCCESS);
    if (format == 0) return all.empty() ? 0 : all.front();
    auto it = std::find(all.begin(), all.end(), format);
    return it == all.end() || it + 1 == all.end() ? 0 : *(it + 1);
}

int CountClipboardFormats() {
    Board& b = B();
    RefreshFromDisplay(b);
    std::lock_guard<std::mutex> g(b.lock);
    return static_cast<int>(Formats(b).size());
}

DWORD GetClipboardSequenceNumber() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    return b.sequence;
}

HWND GetClipboardOwner() {
    Board& b = B();
    if (auto* display = TheDisplayClipboard(); display && !display->Owned() && !b.foreign) return nullptr;
    std::lock_guard<std::mutex> g(b.lock);
    return b.foreign ? nullptr : b.owner;
}

HWND GetOpenClipboardWindow() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    return b.open ? b.opener : nullptr;
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat) { return RegisterWindowMessageW(lpszFormat); }

int GetClipboardFormatNameW(UINT format, LPWSTR lpszFormatName, int cchMaxCount) {
    if (!lpszFormatName || cchMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring name = vemo::platform::window::RegisteredMessageName(format);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = std::min(name.size(), static_cast<size_t>(cchMaxCount - 1));
    std::wmemcpy(lpszFormatName, name.data(), n);
    lpszFormatName[n] = 0;
    return static_cast<int>(n);
}

namespace vemo::platform::controls {

namespace {

// Replaces the clipboard's contents with one block.
bool PutOnly(UINT format, HGLOBAL h, HWND owner) {
    if (!h) return false;
    if (!OpenClipboard(owner)) {
        GlobalFree(h);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(format, h) != nullptr;
    if (!ok) GlobalFree(h);
    CloseClipboard();
    return ok;
}

}  // namespace

std::wstring ClipboardText() {
    if (!OpenClipboard(nullptr)) return {};
    std::wstring text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) text = TextOfBlock(CF_UNICODETEXT, h);
    CloseClipboard();
    return text;
}

bool SetClipboardText(const std::wstring& text, HWND owner) {
    return PutOnly(CF_UNICODETEXT, TextBlock(CF_UNICODETEXT, text), owner);
}

std::vector<std::wstring> ClipboardFiles() {
    if (!OpenClipboard(nullptr)) return {};
    std::vector<std::wstring> files;
    if (HANDLE h = GetClipboardData(CF_HDROP)) files = ReadDropFiles(static_cast<HDROP>(h));
    CloseClipboard();
    return files;
}

bool SetClipboardFiles(const std::vector<std::wstring>& paths, HWND owner) {
    return PutOnly(CF_HDROP, MakeDropFiles(paths, POINT{0, 0}, FALSE), owner);
}

bool ClipboardBytes(UINT format, std::string* bytes) {
    if (!OpenClipboard(nullptr)) return false;
    HANDLE h = GetClipboardData(format);
    if (h) *bytes = BlockBytes(h);
    CloseClipboard();
    return h != nullptr;
}

bool SetClipboardBytes(UINT format, const std::string& bytes, HWND owner) {
    return PutOnly(format, BlockOf(bytes.data(), bytes.size()), owner);
}

namespace {
std::string Offset10(size_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%010zu", n);
    return buffer;
}
// The decimal value after "KEY:" in the header (before the markup); npos when missing.
size_t HeaderValue(const std::string& data, const char* key, size_t headerEnd) {
    const std::string k = std::string(key) + ":";
    const size_t at = data.find(k);
    if (at == std::string::npos || at >= headerEnd) return std::string::npos;
    size_t v = 0, i = at + k.size();
    if (i >= data.size() || !std::isdigit(static_cast<unsigned char>(data[i]))) return std::string::npos;
    for (; i < data.size() && std::isdigit(static_cast<unsigned char>(data[i])); ++i) {
        if (v > (size_t{1} << 40)) return std::string::npos;
        v = v * 10 + static_cast<size_t>(data[i] - '0');
    }
    return v;
}
}  // namespace

std::string ClipboardHtmlOf(const std::string& fragment, const std::string& sourceUrl) {
    std::string url = sourceUrl;
    for (char& c : url)
        if (c == '\r' || c == '\n') c = ' ';
    std::string out = "Version:0.9\r\nStartHTML:AAAAAAAAAA\r\nEndHTML:BBBBBBBBBB\r\nStartFragment:CCCCCCCCCC\r\n"
                      "EndFragment:DDDDDDDDDD\r\nSourceURL:" + url + "\r\n";
    const size_t startHtml = out.size();
    out += "<html><body>\r\n<!--StartFragment-->";
    const size_t startFragment = out.size();
    out += fragment;
    const size_t endFragment = out.size();
    out += "<!--EndFragment-->\r\n</body></html>";
    const size_t endHtml = out.size();
    auto put = [&](const char* mark, size_t value) { out.replace(out.find(mark), 10, Offset10(value)); };
    put("AAAAAAAAAA", startHtml);
    put("BBBBBBBBBB", endHtml);
    put("CCCCCCCCCC", startFragment);
    put("DDDDDDDDDD", endFragment);
    return out;
}

bool ClipboardHtmlFragment(const std::string& data, std::string* fragment) {
    const size_t markup = data.find('<');
    const size_t headerEnd = markup == std::string::npos ? data.size() : markup;
    size_t start = HeaderValue(data, "StartFragment", headerEnd), end = HeaderValue(data, "EndFragment", headerEnd);
    if (start == std::string::npos || end == std::string::npos) {
        start = HeaderValue(data, "StartHTML", headerEnd);
        end = HeaderValue(data, "EndHTML", headerEnd);
    }
    if (start == std::string::npos || end == std::string::npos || start > end || end > data.size()) return false;
    *fragment = data.substr(start, end - start);
    return true;
}

}  // namespace vemo::platform::controls

namespace vemo::platform::controls::detail {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::string> PathsOfUriList(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string rest;
        if (line.rfind("file:///", 0) == 0) rest = line.substr(7);
        else if (line.rfind("file://localhost/", 0) == 0) rest = line.substr(16);
        else continue;  // another scheme, or a file on another host
        std::string path;
        bool ok = true;
        for (size_t i = 0; i < rest.size() && ok; ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            const bool whole = i + 2 < rest.size();
            const int hi = whole ? HexValue(rest[i + 1]) : -1;
            const int lo = whole ? HexValue(rest[i + 2]) : -1;
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) ok = false;
            else path += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (ok && !path.empty()) out.push_back(path);
    }
    return out;
}

std::string FileUriOf(const std::string& path) { return vemo::platform::FileUriOfPath(path); }

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The charset parameter of a MIME type ("text/plain; charset=\"GBK\"" -> "gbk"); "" when none.
std::string CharsetOfType(const std::string& type) {
    const std::string lower = LowerAscii(type);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string value = lower.substr(at + 8);
    value = value.substr(0, value.find(';'));
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '"' || c == ' '; }), value.end());
    return value;
}

bool IsPlainText(const std::string& target) {
    const std::string lower = LowerAscii(target);
    return lower == "text/plain" || lower.rfind("text/plain;", 0) == 0;
}

}  // namespace

int TextTargetRank(const std::string& target) {
    if (target == "UTF8_STRING") return 0;
    if (IsPlainText(target)) {
        const std::string charset = CharsetOfType(target);
        if (charset.empty()) return 3;
        return vemo::xml::IsUtf8Charset(charset) ? 1 : 2;
    }
    if (target == "STRING") return 4;
    if (target == "TEXT") return 5;
    if (target == "COMPOUND_TEXT") return 6;
    return -1;
}

bool TextOfTarget(const std::string& target, const std::string& bytes, std::string* utf8) {
    const auto latin1 = [&] { *utf8 = vemo::text::WideToUtf8(vemo::text::ConvertCodePage(bytes, 28591)); };
    const auto utf8OrLatin1 = [&] {
        bool valid = false;
        const std::wstring wide = vemo::text::ConvertCodePage(bytes, CP_UTF8, &valid);
        if (valid) *utf8 = vemo::text::WideToUtf8(wide);
        else latin1();
    };
    switch (TextTargetRank(target)) {
        case 0:
        case 1:
            *utf8 = vemo::text::WideToUtf8(vemo::text::ConvertCodePage(bytes, CP_UTF8));
            return true;
        case 2: {
            std::wstring wide;
            if (!vemo::xml::DecodeCharset(bytes, CharsetOfType(target), wide)) return false;
            *utf8 = vemo::text::WideToUtf8(wide);
            return true;
        }
        case 3:
        case 5:
            utf8OrLatin1();
            return true;
        case 4:
            latin1();
            return true;
        default:
            return false;
    }
}

// Under GTK the display's clipboard is in the display's library (Gtk/GtkClipboard.cpp).
DisplayClipboard* TheDisplayClipboard() {
    auto* entry = vemo::platform::window::DisplayEntryOf<DisplayClipboard*()>("vemo_gtk_clipboard");
    return entry ? entry() : nullptr;
}

}  // namespace vemo::platform::controls::detail
