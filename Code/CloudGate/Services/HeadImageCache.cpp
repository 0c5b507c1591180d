#include "Code/CloudGate/Services/HeadImageCache.h"

#include "Common/Paths/UserImages.h"

#include <curl/curl.h>

#include <cstdio>
#include <cwctype>

#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

struct SDownload {
    FILE* file = nullptr;
    long long written = 0;
    long long maxBytes = 0;
    bool tooLarge = false;
};

size_t WriteImage(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<SDownload*>(user);
    const size_t n = size * count;
    if (d->written + static_cast<long long>(n) > d->maxBytes) {
        d->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, n, d->file) != n) return 0;
    d->written += static_cast<long long>(n);
    return n;
}

bool IsWebAddress(const std::wstring& url) {
    auto starts = [&](const wchar_t* prefix) {
        const std::wstring p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (static_cast<wchar_t>(std::towlower(url[i])) != p[i]) return false;
        }
        return true;
    };
    return starts(L"http://") || starts(L"https://");
}

}  // namespace

std::wstring GetUserImageFolder() { return UserImageFolder(); }

bool IsPlainUserName(const std::wstring& userName) {
    if (userName.empty() || userName == L"." || userName == L"..") return false;
    for (wchar_t c : userName) {
        if (c < 0x20 || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos) return false;
    }
    return true;
}

bool DownloadImageFile(const std::wstring& url, const std::wstring& path, long timeoutSeconds,
                       long long maxBytes) {
    if (!IsWebAddress(url)) return false;
    // The image comes whole or not at all: a refused or broken answer leaves the file as it was.
    const auto download = [&](const std::wstring& partial) {
        SDownload d;
        d.maxBytes = maxBytes;
        d.file = _wfopen(partial.c_str(), L"wb");
        if (!d.file) return false;
        CURL* curl = curl_easy_init();
        CURLcode rc = CURLE_FAILED_INIT;
        long status = 0;
        if (curl) {
            const std::string address = vemo::text::WideToUtf8(url);
            curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteImage);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
            rc = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_easy_cleanup(curl);
        }
        const bool closed = std::fclose(d.file) == 0;
        return closed && rc == CURLE_OK && status >= 200 && status < 300 && !d.tooLarge;
    };
    return !vemo::platform::ReplaceFileAtomicallyWith(path, download);
}

int FillHeadImageCache(const std::wstring& userName, SHeadImages& images) {
    if (!IsPlainUserName(userName)) return 0;
    const std::wstring folder = UserImageFolder();
    const SUserImagePaths paths = UserImagePaths(userName);
    images.sLargeImagePath = paths.large;
    images.sMediumImagePath = paths.medium;
    images.sSmallImagePath = paths.small;
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (PathFileExistsW(images.sSmallImagePath.c_str())) return 0;
    int downloaded = 0;
    if (!DownloadImageFile(images.sLargeImageUrl, images.sLargeImagePath)) return downloaded;
    ++downloaded;
    if (!DownloadImageFile(images.sMediumImageUrl, images.sMediumImagePath)) return downloaded;
    ++downloaded;
    if (!DownloadImageFile(images.sSmallImageUrl, images.sSmallImagePath)) return downloaded;
    return downloaded + 1;
}
