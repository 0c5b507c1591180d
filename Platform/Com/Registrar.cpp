// The registrar's parser and its two runs over the registry.
#include "Platform/Com/Registrar.h"

#include <atomic>
#include <cstdio>
#include <cwctype>
#include <memory>

#include "Platform/Com/Dispatch.h"
#include "Platform/System/Error.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"

namespace {

// Set when a script does not parse and cleared when one does, so a failure of the registry itself
// leaves it empty. It must be read on the thread that ran the script.
thread_local std::wstring t_lastError;
// Redirects HKCR blocks to the current user's Software\Classes; blocks under the other roots are
// not affected.
std::atomic<bool> g_perUser{false};

// One node of the parsed script. For a named value, name and data are the value's; for a key, data
// is its default value and children holds what its braces enclose.
struct Item {
    bool isValue = false;
    std::wstring name;
    bool noRemove = false, forceRemove = false, remove = false;
    bool hasData = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    std::vector<Item> children;
};

// The key is a predefined one and is not closed.
struct Root {
    HKEY key;
    std::vector<Item> items;
};

// Thrown by Parser::Fail and turned into DISP_E_EXCEPTION by RunRegistryScript.
struct ParseError {
    int line;
    std::wstring what;
};

// Compares without regard to case. The lengths must agree too: "val" against "value" stops after
// three characters with b not at its end, so it gives false.
bool Same(std::wstring_view a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// Recursive descent over a single current token (m_kind, m_token). It keeps a view of the text and
// a reference to the replacements, so both must outlive it.
class Parser {
public:
    Parser(std::wstring_view text, const std::vector<vemo::platform::com::Replacement>& replacements)
        : m_text(text), m_replacements(replacements) {}

    std::vector<Root> Script() {
        std::vector<Root> roots;
        while (Next()) {
            Root root{RootKey(m_token), {}};
            if (!root.key) Fail(L"unknown root \"" + m_token + L"\"");
            Expect(L"{");
            root.items = Items();
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    enum Kind { kEnd, kWord, kText, kOpen, kClose, kEquals };

    // The line is the one the lexer has reached, so an error should be raised before further
    // tokens are read.
    [[noreturn]] void Fail(const std::wstring& what) const { throw ParseError{m_line, what}; }

    static HKEY RootKey(const std::wstring& w) {
        if (Same(w, L"HKCR") || Same(w, L"HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
        if (Same(w, L"HKCU") || Same(w, L"HKEY_CURRENT_USER")) return HKEY_CURRENT_USER;
        if (Same(w, L"HKLM") || Same(w, L"HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
        if (Same(w, L"HKU") || Same(w, L"HKEY_USERS")) return HKEY_USERS;
        return nullptr;
    }

    // Reads the next token into m_kind / m_token; false at the end.
    bool Next() {
        Lex();
        return m_kind != kEnd;
    }

    void Lex() {
        while (m_pos < m_text.size() && std::iswspace(static_cast<wint_t>(m_text[m_pos]))) {
            if (m_text[m_pos] == L'\n') ++m_line;
            ++m_pos;
        }
        m_token.clear();
        if (m_pos >= m_text.size()) {
            m_kind = kEnd;
            return;
        }
        const wchar_t c = m_text[m_pos];
        // A "{" directly followed by something other than white space or a brace starts a name, as
        // in {0000-11}, rather than a block. The brace that opens a block therefore needs white
        // space after it: "{ val" opens one, while "{val" is read as a name up to the next "}".
        const bool braceWord = c == L'{' && m_pos + 1 < m_text.size() &&
                               !std::iswspace(static_cast<wint_t>(m_text[m_pos + 1])) && m_text[m_pos + 1] != L'{' &&
                               m_text[m_pos + 1] != L'}';
        if ((c == L'{' && !braceWord) || c == L'}' || c == L'=') {
            m_kind = c == L'{' ? kOpen : c == L'}' ? kClose : kEquals;
            m_token = c;
            ++m_pos;
            return;
        }
        std::wstring raw;
        if (c == L'\'') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) Fail(L"a text in quotes does not end");
                wchar_t d = m_text[m_pos++];
                if (d == L'\'') {
                    // A doubled quote stands for one quote: 'it''s' gives it's. Line breaks may
                    // occur inside the quotes.
                    if (m_pos < m_text.size() && m_text[m_pos] == L'\'') {
                        raw += L'\'';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                if (d == L'\n') ++m_line;
                raw += d;
            }
            m_kind = kText;
        } else {
            if (braceWord) {
                // The name runs to the closing brace even across spaces, and characters that
                // follow directly are joined to it by the loop below.
                const size_t close = m_text.find(L'}', m_pos);
                if (close == std::wstring_view::npos) Fail(L"a name in braces does not end");
                raw.assign(m_text.substr(m_pos, close + 1 - m_pos));
                m_pos = close + 1;
            }
            while (m_pos < m_text.size()) {
                wchar_t d = m_text[m_pos];
                // These characters end a word without being consumed, so "a=s" gives three tokens
                // with no spaces needed.
                if (std::iswspace(static_cast<wint_t>(d)) || d == L'{' || d == L'}' || d == L'=' || d == L'\'') break;
                raw += d;
                ++m_pos;
            }
            m_kind = kWord;
        }
        // Replacing comes after the token's limits are found, so a value with spaces, quotes or
        // braces stays one token. The kind is kept as well: a quoted text stays kText whatever it
        // contains.
        m_token = Replace(raw);
    }

    // Expands %name% and turns %% into a single "%". Inserted values are not scanned again, so a
    // "%" inside one is harmless.
    std::wstring Replace(const std::wstring& raw) const {
        std::wstring out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != L'%') {
                out += raw[i];
                continue;
            }
            const size_t end = raw.find(L'%', i + 1);
            if (end == std::wstring::npos) Fail(L"a \"%\" without its closing \"%\"");
            const std::wstring name = raw.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out += L'%';
            } else {
                const vemo::platform::com::Replacement* found = nullptr;
                // There is no early exit, so of two replacements with the same name the later one
                // wins.
                for (const auto& r : m_replacements)
                    if (Same(name, r.name.c_str())) found = &r;
                if (!found) Fail(L"no replacement for \"%" + name + L"%\"");
                out += found->value;
            }
            i = end;
        }
        return out;
    }

    void Expect(const wchar_t* what) {
        Lex();
        // The kind is tested besides the text because a quoted '{' has the same token text as the
        // brace.
        if (m_token != what || (m_kind != kOpen && m_kind != kClose && m_kind != kEquals))
            Fail(std::wstring(L"\"") + what + L"\" expected" + (m_kind == kEnd ? L" before the end" : L""));
    }

    std::wstring Name() {
        Lex();
        if (m_kind != kWord && m_kind != kText) Fail(L"a name expected");
        return m_token;
    }

    // Reads the type letter and the value after an "=". The letter must be an unquoted word; the
    // value may be either.
    void Data(Item& item) {
        Lex();
        if (m_kind != kWord || m_token.size() != 1) Fail(L"a value type (s, e, d, b or m) expected");
        const wchar_t type = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(m_token[0])));
        Lex();
        if (m_kind != kWord && m_kind != kText) Fail(L"a value expected");
        // An alias of the current token, so nothing may call Lex until the value has been
        // converted.
        const std::wstring& v = m_token;
        item.hasData = true;
        auto text = [&](const std::wstring& s) {
            // The terminating null is stored as part of the data, as registry strings expect.
            const auto* b = reinterpret_cast<const BYTE*>(s.c_str());
            item.data.assign(b, b + (s.size() + 1) * sizeof(wchar_t));
        };
        switch (type) {
            case L's':
            case L'e':
                item.type = type == L's' ? REG_SZ : REG_EXPAND_SZ;
                text(v);
                break;
            case L'd': {
                wchar_t* end = nullptr;
                // The base is chosen here rather than by wcstoull, so 0x1F gives 31 while 010
                // gives ten, not eight. A bare "0x" is read as decimal, stops at the "x" and
                // fails; "-1" wraps to a number above the limit and fails too.
                const bool hex = v.size() > 2 && v[0] == L'0' && (v[1] == L'x' || v[1] == L'X');
                const unsigned long long n = std::wcstoull(v.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
                if (v.empty() || !end || *end || n > 0xFFFFFFFFull) Fail(L"\"" + v + L"\" is not a number");
                item.type = REG_DWORD;
                const DWORD d = static_cast<DWORD>(n);
                item.data.assign(reinterpret_cast<const BYTE*>(&d), reinterpret_cast<const BYTE*>(&d) + 4);
                break;
            }
            case L'b':
                item.type = REG_BINARY;
                if (v.size() % 2) Fail(L"binary data of an odd number of digits");
                // Two digits make a byte: 01ff gives the bytes 01 and FF. An empty value gives no
                // bytes.
                for (size_t i = 0; i < v.size(); i += 2) {
                    wchar_t* end = nullptr;
                    const std::wstring pair = v.substr(i, 2);
                    const unsigned long b = std::wcstoul(pair.c_str(), &end, 16);
                    if (*end) Fail(L"\"" + v + L"\" is not hex data");
                    item.data.push_back(static_cast<BYTE>(b));
                }
                break;
            case L'm': {
                item.type = REG_MULTI_SZ;
                std::wstring all;
                size_t start = 0;
                for (;;) {
                    // The separator is the two characters backslash and 0 as written in the
                    // script. a\0b becomes "a", null, "b", null, and the null added after the loop
                    // ends the list.
                    const size_t sep = v.find(L"\\0", start);
                    all += v.substr(start, sep == std::wstring::npos ? sep : sep - start);
                    all += L'\0';
                    if (sep == std::wstring::npos) break;
                    start = sep + 2;
                }
                all += L'\0';
                const auto* b = reinterpret_cast<const BYTE*>(all.data());
                item.data.assign(b, b + all.size() * sizeof(wchar_t));
                break;
            }
            default:
                Fail(L"unknown value type \"" + std::wstring(1, type) + L"\"");
        }
    }

    // Items up to the closing brace of their block.
    std::vector<Item> Items() {
        // Called with the opening brace already consumed. It returns with the closing brace as the
        // current token, so a caller that goes on in the same block has to call Lex first.
        // Likewise, each turn of the loop starts with its token already read.
        std::vector<Item> items;
        Lex();
        for (;;) {
            if (m_kind == kClose) return items;
            if (m_kind == kEnd) Fail(L"\"}\" expected before the end");
            if (m_kind != kWord && m_kind != kText) Fail(L"a key name expected, not \"" + m_token + L"\"");
            Item item;
            // The word counts as a keyword when it is not in quotes, so a key of that name is
            // written 'val'. The same holds for the three modifiers below.
            if (m_kind == kWord && Same(m_token, L"val")) {
                item.isValue = true;
                item.name = Name();
                Expect(L"=");
                Data(item);
                items.push_back(std::move(item));
                Lex();
                continue;
            }
            // Modifiers may be combined in any order; Register and Unregister decide which one
            // prevails.
            while (m_kind == kWord && (Same(m_token, L"NoRemove") || Same(m_token, L"ForceRemove") || Same(m_token, L"Delete"))) {
                if (Same(m_token, L"NoRemove")) item.noRemove = true;
                else if (Same(m_token, L"ForceRemove")) item.forceRemove = true;
                else item.remove = true;
                Lex();
            }
            if (m_kind != kWord && m_kind != kText) Fail(L"a key name expected");
            item.name = m_token;
            // The token after the name decides: "=" brings the default value, "{" the children,
            // and anything else already belongs to the next item. Foo = s 'Bar' { val X = d 1 }
            // uses both parts.
            Lex();
            if (m_kind == kEquals) {
                Data(item);
                Lex();
            }
            if (m_kind == kOpen) {
                item.children = Items();
                Lex();
            }
            items.push_back(std::move(item));
        }
    }

    std::wstring_view m_text;
    const std::vector<vemo::platform::com::Replacement>& m_replacements;
    size_t m_pos = 0;
    int m_line = 1;
    Kind m_kind = kEnd;
    std::wstring m_token;
};

HRESULT FromStatus(LSTATUS s) { return s == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(s); }

// Writes an item and then its children, parents first because a child needs the open key. It stops
// at the first failure and does not undo what has been written.
HRESULT Register(HKEY parent, const Item& item) {
    if (item.isValue)
        return FromStatus(RegSetValueExW(parent, item.name.c_str(), 0, item.type, item.data.data(),
                                         static_cast<DWORD>(item.data.size())));
    // ForceRemove clears the old tree and goes on to create the key afresh, while Delete ends
    // there. A tree that does not exist is no error.
    if (item.remove || item.forceRemove) {
        const LSTATUS s = RegDeleteTreeW(parent, item.name.c_str());
        if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) return FromStatus(s);
        if (item.remove) return S_OK;
    }
    HKEY key = nullptr;
    // Opens the key when it exists already, so what others keep under a shared key stays in place.
    LSTATUS s = RegCreateKeyExW(parent, item.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (s != ERROR_SUCCESS) return FromStatus(s);
    HRESULT hr = S_OK;
    if (item.hasData)
        hr = FromStatus(RegSetValueExW(key, nullptr, 0, item.type, item.data.data(), static_cast<DWORD>(item.data.size())));
    for (size_t i = 0; SUCCEEDED(hr) && i < item.children.size(); ++i) hr = Register(key, item.children[i]);
    RegCloseKey(key);
    return hr;
}

// Undoes an item, children first, and treats whatever is already gone as success, so it can be run
// again after a partial run.
HRESULT Unregister(HKEY parent, const Item& item) {
    if (item.isValue) {
        const LSTATUS s = RegDeleteValueW(parent, item.name.c_str());
        return s == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(s);
    }
    // Registering a Delete item wrote nothing, so there is nothing to undo.
    if (item.remove) return S_OK;
    // A ForceRemove key belongs to the script as a whole and goes with all its contents, including
    // what was added later. NoRemove prevails when both are given.
    if (item.forceRemove && !item.noRemove) {
        const LSTATUS s = RegDeleteTreeW(parent, item.name.c_str());
        return s == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(s);
    }
    HKEY key = nullptr;
    LSTATUS s = RegOpenKeyExW(parent, item.name.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (s == ERROR_FILE_NOT_FOUND) return S_OK;
    if (s != ERROR_SUCCESS) return FromStatus(s);
    HRESULT hr = S_OK;
    for (size_t i = 0; SUCCEEDED(hr) && i < item.children.size(); ++i) hr = Unregister(key, item.children[i]);
    // NoRemove protects the key and its default value, but the children above have still been
    // undone.
    if (SUCCEEDED(hr) && !item.noRemove && item.hasData) {
        s = RegDeleteValueW(key, nullptr);
        if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) hr = FromStatus(s);
    }
    DWORD subkeys = 0, values = 0;
    // Counted after the children are gone and while the key is still open. A key that still holds
    // subkeys or values of others is kept, and so is one whose query fails.
    const bool empty = SUCCEEDED(hr) &&
                       RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                        nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                       !subkeys && !values;
    RegCloseKey(key);
    if (SUCCEEDED(hr) && !item.noRemove && empty) {
        s = RegDeleteKeyW(parent, item.name.c_str());
        if (s != ERROR_SUCCESS && s != ERROR_FILE_NOT_FOUND) hr = FromStatus(s);
    }
    return hr;
}

}  // namespace

namespace vemo::platform::com {

HRESULT RunRegistryScript(std::wstring_view script, bool doRegister, const std::vector<Replacement>& replacements) {
    std::vector<Root> roots;
    try {
        // The whole script is parsed before the registry is touched, so a syntax error changes
        // nothing.
        roots = Parser(script, replacements).Script();
    } catch (const ParseError& e) {
        t_lastError = L"line " + std::to_wstring(e.line) + L": " + e.what;
        std::fprintf(stderr, "registrar: %s\n", vemo::text::WideToUtf8(t_lastError).c_str());
        return DISP_E_EXCEPTION;
    }
    t_lastError.clear();
    for (const Root& root : roots) {
        HKEY key = root.key;
        if (key == HKEY_CLASSES_ROOT && g_perUser) {
            // The user's classes, made when a registration needs them.
            const LSTATUS s = doRegister ? RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0,
                                                           KEY_ALL_ACCESS, nullptr, &key, nullptr)
                                         : RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_ALL_ACCESS, &key);
            // No per-user classes exist, so this block has nothing to undo; the remaining roots
            // are still processed.
            if (s == ERROR_FILE_NOT_FOUND && !doRegister) continue;
            if (s != ERROR_SUCCESS) return FromStatus(s);
        }
        HRESULT hr = S_OK;
        for (size_t i = 0; SUCCEEDED(hr) && i < root.items.size(); ++i)
            hr = doRegister ? Register(key, root.items[i]) : Unregister(key, root.items[i]);
        // Differs from the root when Software\Classes was opened above; a predefined key is left
        // alone.
        if (key != root.key) RegCloseKey(key);
        // Later roots are skipped, and the changes made so far remain.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT RunRegistryResource(HMODULE module, UINT id, bool doRegister, const std::vector<Replacement>& replacements) {
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    if (!bytes) {
        const DWORD error = GetLastError();
        // An error code of 0 would turn into S_OK and report success, hence the substitute.
        return HRESULT_FROM_WIN32(error ? error : ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    // The length comes from the resource's size, because resource data need not end in a null.
    std::string_view text(bytes, SizeofResource(module, res));
    // A UTF-8 byte order mark would otherwise become part of the first root's name, which would
    // then be unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return RunRegistryScript(vemo::text::Utf8ToWide(text), doRegister, replacements);
}

std::wstring LastRegistrarError() { return t_lastError; }

}  // namespace vemo::platform::com

HRESULT AtlSetPerUserRegistration(bool bEnable) {
    // Takes effect for HKCR blocks that a script reaches from now on, in whatever thread.
    // Unregistering needs the same setting as registering did, or it looks in the other place.
    g_perUser = bEnable;
    return S_OK;
}

HRESULT AtlGetPerUserRegistration(bool* pbEnabled) {
    if (!pbEnabled) return E_POINTER;
    *pbEnabled = g_perUser;
    return S_OK;
}
