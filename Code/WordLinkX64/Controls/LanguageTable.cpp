// The language table, filled from the system's locale enumeration.

#include "Code/WordLinkX64/Controls/LanguageTable.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

#include "Platform/Text/Locale.h"

namespace wordlink {

namespace {

// The local static is created on the first call, so its use does not depend on the order in which
// globals are initialised.
LanguageList& Table() {
    static LanguageList table;
    return table;
}

// The enumeration callback takes no context argument, so this pointer tells it where to collect.
// It is set only while BuildLanguageTable enumerates, and points to a local vector there.
std::vector<std::wstring>* g_enumerated = nullptr;

// TRUE asks the system to go on with the next locale.
BOOL Collect(LPWSTR locale) {
    if (g_enumerated && locale) g_enumerated->push_back(locale);
    return TRUE;
}

void EnsureBuilt() {
    // An empty id list means "not built yet". MakeLanguageList puts in two ids whatever the
    // enumeration yields, so a finished build is not repeated.
    if (Table().ids.empty()) BuildLanguageTable();
}

}  // namespace

// "00000804" gives 8 * 256 + 4 = 2052. The unsigned sum wraps when more than eight digits are
// significant.
int ParseLocaleHex(const std::wstring& text) {
    unsigned value = 0;
    for (wchar_t c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
        unsigned digit = 0;
        if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
        else if (c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a' + 10);
        value = value * 16 + digit;
    }
    return static_cast<int>(value);
}

LanguageList MakeLanguageList(const std::vector<std::wstring>& locales,
                              const std::function<bool(int id, std::wstring& name)>& name) {
    std::map<int, std::wstring> collected;  // ascending identifiers, one entry each
    for (const std::wstring& locale : locales) {
        const int id = ParseLocaleHex(locale);
        if (id <= 1024 || id == 2048 || id == 3072 || id == 4096 || id == 5120) continue;
        if (collected.count(id)) continue;
        std::wstring text;
        if (!name(id, text)) continue;
        collected.emplace(id, text);
    }
    LanguageList list;
    // These two are listed even when no name was collected for them; GetLanguageName then returns
    // an empty text for their index.
    list.ids = {2052, 1033};
    for (const auto& [id, text] : collected) {
        list.names[id] = text;
        // Both already head the list, so adding them again would show them twice. Their names are
        // still stored above.
        if (id != 1033 && id != 2052) list.ids.push_back(id);
    }
    return list;
}

void BuildLanguageTable() {
    if (!Table().ids.empty()) return;
    std::vector<std::wstring> locales;
    g_enumerated = &locales;
    EnumSystemLocalesW(Collect, LCID_SUPPORTED);
    g_enumerated = nullptr;
    Table() = MakeLanguageList(locales, [](int id, std::wstring& text) {
        wchar_t buffer[256] = {};
        if (GetLocaleInfoW(static_cast<LCID>(id), LOCALE_SLANGUAGE, buffer, 256) == 0) return false;
        text = buffer;
        return true;
    });
}

std::wstring GetLanguageNameById(const std::wstring& id) {
    EnsureBuilt();
    // Only a whole decimal number names a locale.
    if (id.empty()) return L"";
    wchar_t* end = nullptr;
    errno = 0;
    const long long n = std::wcstoll(id.c_str(), &end, 10);
    // Refuses "1033x" (the end pointer stops at the x), numbers too large for long long (errno),
    // negative ones, and those the cast to int would change.
    if (!end || *end || errno || n < 0 || n > 0x7FFFFFFF) return L"";
    const auto it = Table().names.find(static_cast<int>(n));
    return it == Table().names.end() ? L"" : it->second;
}

int GetLanguageCount() {
    EnsureBuilt();
    return static_cast<int>(Table().ids.size());
}

std::wstring GetLanguageName(int index) {
    EnsureBuilt();
    const auto& t = Table();
    // The index is checked while signed, since a negative one would become huge in the cast to
    // size_t.
    if (index < 0 || index >= static_cast<int>(t.ids.size())) return L"";
    const auto it = t.names.find(t.ids[static_cast<size_t>(index)]);
    return it == t.names.end() ? L"" : it->second;
}

int GetLanguageId(int index) {
    EnsureBuilt();
    const auto& t = Table();
    if (index < 0 || index >= static_cast<int>(t.ids.size())) return -1;
    return t.ids[static_cast<size_t>(index)];
}

}  // namespace wordlink
