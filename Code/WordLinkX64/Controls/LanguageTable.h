#pragma once
// The add-in's table of languages by locale identifier: 2052 and 1033 first, then every other
// supported locale in ascending order, each with the system's name of its language
// (LOCALE_SLANGUAGE). The table is built once per process, on the first call of any of the
// readers below (or of BuildLanguageTable), on the user-interface thread, and never rebuilt.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wordlink {

// A locale string of the system's enumeration read as hexadecimal, lower-cased: "0" to "9"
// and "a" to "f" count with their values, any other character as 0.
int ParseLocaleHex(const std::wstring& text);

struct LanguageList {
    std::vector<int> ids;                // list order
    std::map<int, std::wstring> names;   // by identifier
};

// The table made of these locale strings, the name of each read by `name` (false: the locale
// is skipped). Identifiers up to 1024 and 2048, 3072, 4096, 5120 are skipped.
LanguageList MakeLanguageList(const std::vector<std::wstring>& locales,
                              const std::function<bool(int id, std::wstring& name)>& name);

// Fills the process's table from the system's supported locales (nothing once it is filled).
void BuildLanguageTable();
// The name of an identifier given as decimal text; "" when it is not in the table or the text
// is not a number.
std::wstring GetLanguageNameById(const std::wstring& id);
int GetLanguageCount();
// The name and identifier at an index of the list; "" and -1 outside it.
std::wstring GetLanguageName(int index);
int GetLanguageId(int index);

}  // namespace wordlink
