// The clipper's hand-over: Param text, main window, notify send, JotPad start.
#include "Code/WebClipX64/HandOver.h"

#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/Window.h"
#include "Platform/Xml/Markup.h"

namespace webclip {
namespace {

// The text without what XML cannot hold.
std::wstring XmlSafe(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') continue;
        // A high surrogate is kept only with its low half, and ++i steps over that half so the
        // next round does not take it for a lone one. D83D DE00 stays; D800 before "y" becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                out += c;
                out += s[++i];
            } else {
                out += L'\xFFFD';
            }
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            out += L'\xFFFD';
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF) continue;
        out += c;
    }
    return out;
}

// The first n characters, one less when that would split a surrogate pair.
std::wstring Cut(const std::wstring& s, size_t n) {
    // A pair cut at n = 1 gives an empty string rather than half a character.
    if (n >= s.size()) return s;
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
    return s.substr(0, n);
}

// Expects text already passed through XmlSafe; the writer only escapes markup.
std::wstring Written(const std::wstring& title, int type, const std::wstring& url) {
    CMarkup xml;
    xml.AddElem(L"Param");
    xml.AddChildElem(L"Title", title);
    xml.AddChildElem(L"Type", type);
    xml.AddChildElem(L"Url", url);
    return xml.GetDoc();
}

}  // namespace

std::wstring ParamText(const std::wstring& title, int type, const std::wstring& url) {
    return Written(XmlSafe(title), type, XmlSafe(url));
}

std::wstring CappedParamText(const std::wstring& rawTitle, int type, const std::wstring& rawUrl) {
    // Cleaning comes before measuring and cutting, so the lengths compared are those of the final
    // text.
    std::wstring title = XmlSafe(rawTitle), url = XmlSafe(rawUrl);
    std::wstring text = Written(title, type, url);
    if (text.size() <= kMaxParamChars) return text;
    // The longest start of the text that keeps the whole within the cap (escapes make the
    // written text longer than what it holds): the title's, else, without a title, the URL's.
    auto longest = [&](const std::wstring& s, auto write) {
        // Binary search: the text written for low characters is known or taken to fit, and more
        // than high cannot. Each character writes at least one, hence the cap on high; "&" writes
        // five, so fewer than 6400 of them fit in 32000.
        size_t low = 0, high = std::min(s.size(), kMaxParamChars);
        while (low < high) {
            // Rounded up so the loop ends: with low 3 and high 4, mid is 4, while rounding down
            // would give 3 again and again.
            const size_t mid = (low + high + 1) / 2;
            if (write(Cut(s, mid)).size() <= kMaxParamChars) low = mid;
            else high = mid - 1;
        }
        return write(Cut(s, low));
    };
    // Even an empty title must fit beside the URL before cutting the title can help; otherwise the
    // title is dropped and the URL cut.
    if (Written(L"", type, url).size() <= kMaxParamChars)
        return longest(title, [&](const std::wstring& t) { return Written(t, type, url); });
    return longest(url, [&](const std::wstring& u) { return Written(L"", type, u); });
}

HWND FindMainWindow() {
    // Window class and title play no part, and the property's value only has to be non-null.
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (GetPropW(h, L"Vemo Lumio")) return h;
    return nullptr;
}

bool SendToMain(const std::wstring& param) {
    CNotifyClient client;
    return client.SendText(param, L"localhost", L"localhost", L"9526");
}

bool StartJotPad(const wchar_t* moduleName, const std::wstring& param) {
    // Asks for the clipper's own module, since the process's program is the browser and lies in
    // another folder. The handle adds no reference, so there is nothing to free.
    HMODULE module = GetModuleHandleW(moduleName);
    if (!module) return false;
    wchar_t path[4096] = {};
    if (!GetModuleFileNameW(module, path, 4096)) return false;
    std::wstring folder(path);
    // Either separator ends the folder: C:\clip\WebClipX64.dll gives C:\clip\JotPad.exe.
    const size_t slash = folder.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    wchar_t program[4200] = {};
    swprintf(program, 4200, L"%ls\\JotPad.exe", folder.c_str());
    CxLog::Instance().SetModuleName(moduleName);
    VEMO_LOG_AS(L"GatherNote", L"CGatherNote::SaveIEData", CXLOG_LEVEL_MESSAGE,
                                  L"JotPad路径:%s", program);
    // ShellExecuteW reports success as a value above 32; smaller ones are error codes, not
    // handles.
    const HINSTANCE r = ShellExecuteW(GetActiveWindow(), L"open", program, param.c_str(), nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace webclip
