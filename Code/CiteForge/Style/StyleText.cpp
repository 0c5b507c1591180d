#include "Code/CiteForge/Style/StyleText.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "Platform/Text/CodePage.h"

namespace citeforge {

namespace {

struct Cache {
    std::shared_mutex lock;
    UINT codePage = 0;
    std::unordered_map<std::string, std::wstring> texts;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Styles hold a few hundred distinct texts; a cache beyond this is started afresh. Long texts
// (a style from outside may hold strings of megabytes) are converted each time, not kept.
constexpr size_t kMaxCachedTexts = 8192;
constexpr size_t kMaxCachedLength = 1024;

}  // namespace

std::wstring StyleText(const std::string& ansiBytes) {
    if (ansiBytes.empty()) return {};
    // ASCII is the same in every ANSI code page: widened as it stands.
    bool ascii = true;
    for (char c : ansiBytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::wstring(ansiBytes.begin(), ansiBytes.end());
    const UINT codePage = vemo::text::AnsiCodePage();
    if (ansiBytes.size() > kMaxCachedLength) return vemo::text::ConvertCodePage(ansiBytes, codePage);
    Cache& cache = TheCache();
    {
        std::shared_lock read(cache.lock);
        if (cache.codePage == codePage) {
            auto it = cache.texts.find(ansiBytes);
            if (it != cache.texts.end()) return it->second;
        }
    }
    std::wstring wide = vemo::text::ConvertCodePage(ansiBytes, codePage);
    std::unique_lock write(cache.lock);
    if (cache.codePage != codePage || cache.texts.size() >= kMaxCachedTexts) {
        cache.texts.clear();
        cache.codePage = codePage;
    }
    cache.texts.emplace(ansiBytes, wide);
    return wide;
}

std::string ToStyleText(const std::wstring& text) {
    return vemo::text::ConvertToCodePage(text, vemo::text::AnsiCodePage());
}

}  // namespace citeforge
