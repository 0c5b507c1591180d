#include "Code/GridView/SourceDatabases.h"

#include <string_view>

#include "Code/GridView/GridViewModule.h"
#include "Platform/Text/Unicode.h"

namespace GridView {

void BuildSourceDatabaseTable(std::map<std::wstring, SDatabaseInfo>& table) {
    const HMODULE module = ResourceModule() ? ResourceModule() : GridViewModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(3000), L"TSV");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) return;
    const std::wstring text = vemo::text::Utf8ToWide(std::string(bytes, size));
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        std::wstring fields[5];
        int n = 0;
        for (size_t from = 0; n < 5; ++n) {
            const size_t tab = line.find(L'\t', from);
            fields[n] = std::wstring(line.substr(from, tab == std::wstring_view::npos ? std::wstring_view::npos : tab - from));
            if (tab == std::wstring_view::npos) {
                ++n;
                break;
            }
            from = tab + 1;
        }
        if (n != 5 || fields[0].empty()) continue;
        table.try_emplace(fields[0], SDatabaseInfo{fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
}

const std::map<std::wstring, SDatabaseInfo>& SourceDatabaseTable() {
    static const std::map<std::wstring, SDatabaseInfo> table = [] {
        std::map<std::wstring, SDatabaseInfo> t;
        BuildSourceDatabaseTable(t);
        return t;
    }();
    return table;
}

SDatabaseInfo LookupSourceDatabase(const std::wstring& code) {
    std::wstring key = code.substr(0, 4);
    for (wchar_t& c : key)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    const auto& table = SourceDatabaseTable();
    const auto it = table.find(key);
    if (it != table.end()) return it->second;
    return SDatabaseInfo{code, code, code, L"7", L"2052"};
}

}  // namespace GridView
