/*
 * Checks that an address is http or https and hands it to the shell, trying a named browser when
 * the shell gives one of three failure codes. The shell call is a parameter, so the decision logic
 * runs without starting anything; the one-argument form supplies the real ShellExecuteW.
 */
#include "Code/VemoLumio/Settings/Browser.h"

#include <cwctype>

#include "Common/Log/CxLog.h"
#include "Platform/System/Process.h"
#include "Platform/Window/WindowStyles.h"

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::towlower(text[i]) != static_cast<wint_t>(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(const std::wstring& url) {
    if (StartsWithNoCase(url, L"http://")) return url.size() > 7;
    if (StartsWithNoCase(url, L"https://")) return url.size() > 8;
    return false;
}

bool OpenUrlInBrowser(const std::wstring& url, const ShellOpenFunction& shell) {
    if (!IsWebAddress(url)) {
        CXLOG_WARN(L"refused to open \"%s\": not an http or https address", url.c_str());
        return false;
    }
    INT_PTR rc = shell(nullptr, url.c_str(), url.c_str(), SW_SHOWDEFAULT);
    // The answer is true from here on, whatever the second attempt gives.
    if (rc == SE_ERR_FNF || rc == SE_ERR_PNF || rc == SE_ERR_ACCESSDENIED)
        shell(L"Open", L"iexplore.exe", url.c_str(), SW_SHOW);
    return true;
}

bool OpenUrlInBrowser(const std::wstring& url) {
    return OpenUrlInBrowser(url, [](const wchar_t* verb, const wchar_t* file, const wchar_t* parameters, int show) {
        return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file, parameters, nullptr, show));
    });
}
