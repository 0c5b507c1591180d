// The title search answered from memory: the character classes of the title column's
// collation, the titles as classes, the links of recent scopes, and the match.

#include "Code/RecordVault/Storage/TitleMatch.h"

#include <mysql.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Unicode.h"

namespace storage_detail {

namespace {

// Changes seen so far; a read tagged with an older count is stale.
std::atomic<uint64_t> g_changes{0};

constexpr char32_t kLastCodePoint = 0x10FFFF;
// Scopes kept at once (a user searching one unit, all units, with and without the bin).
constexpr size_t kScopesKept = 4;
// Characters classified by one statement.
constexpr size_t kCharactersAStatement = 500;

bool IsScalar(char32_t c) { return c <= kLastCodePoint && (c < 0xD800 || c > 0xDFFF); }

// LIKE's own characters stand for themselves behind a backslash.
std::wstring LikeLiteral(wchar_t c) {
    std::wstring s;
    if (c == L'\\' || c == L'%' || c == L'_') s += L'\\';
    return s + c;
}

// A record key as the join of a link to its record compares it: letters of either case alike
// and trailing spaces dropped. False for a key of other characters than printable ASCII, whose
// comparison is the collation's alone.
bool RecordKey(std::string_view id, std::string& key) {
    key.assign(id);
    for (char& c : key) {
        if (c < 0x20 || c > 0x7E) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return true;
}

// Appends the code points of UTF-8 text as the database gives it (well formed); false at a
// byte that starts no character.
bool AppendCodePoints(std::string_view text, std::vector<uint32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || end - p <= extra) return false;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3Fu);
        }
        if (!IsScalar(c)) return false;
        out.push_back(c);
        p += extra + 1;
    }
    return true;
}

class Library {
public:
    bool Match(MYSQL* conn, const std::wstring& scopeKey, const std::function<Sql()>& linksStatement,
               const std::vector<TitleTerm>& terms, std::vector<std::string>& links);

private:
    struct Scope {
        std::wstring key;
        uint64_t changes = 0;
        uint64_t used = 0;
        bool usable = true;  // every link's record key could be compared here
        std::vector<std::string> linkIds;
        std::vector<uint32_t> records;  // each link's record among the titles; kNoRecord if none
    };
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
    static constexpr uint32_t kPending = 0xFFFFFFFFu;  // a class asked for while the titles are read

    bool ReadTitles(MYSQL* conn);
    Scope* ReadScope(MYSQL* conn, const std::wstring& key, const Sql& statement, uint64_t changes);
    bool Classify(MYSQL* conn, std::vector<char32_t> fresh);
    bool ClassesOf(MYSQL* conn, const std::wstring& value, std::vector<uint32_t>& out);
    std::vector<uint8_t> Meets(const std::vector<std::vector<uint32_t>>& values, const std::vector<TitleTerm>& terms) const;

    std::mutex m_lock;
    // The collation the classes were made under, and each code point's class (0: none yet).
    std::string m_collation;
    std::vector<uint32_t> m_classOf;
    std::vector<char32_t> m_representative;  // a code point of each class, by class - 1
    // The titles.
    bool m_titlesRead = false;
    bool m_haveTitles = false;
    uint64_t m_titlesChanges = 0;
    std::unordered_map<std::string, uint32_t> m_recordOf;
    std::vector<uint32_t> m_titleStart;  // record r: m_classes[m_titleStart[r], m_titleStart[r + 1])
    std::vector<uint8_t> m_hasTitle;
    std::vector<uint32_t> m_classes;  // code points while the titles are read
    std::vector<Scope> m_scopes;
    uint64_t m_uses = 0;
};

// The collation of litera_info.title, checked to be a plain name.
std::string TitleCollation(MYSQL* conn) {
    auto rs = Select(conn, Sql(L"select collation_name from information_schema.columns where table_schema = "
                               L"database() and table_name = 'litera_info' and column_name = 'title'"));
    if (!rs || !rs->Next() || rs->IsNull(0)) return std::string();
    std::string name = rs->Bytes(0);
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::string();
    return name;
}

bool Library::Classify(MYSQL* conn, std::vector<char32_t> fresh) {
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    for (char32_t c : fresh) m_classOf[c] = 0;
    const Sql collate = Sql::Unchecked(L" collate " + vemo::text::Utf8ToWide(m_collation));
    for (size_t from = 0; from < fresh.size(); from += kCharactersAStatement) {
        const size_t to = std::min(fresh.size(), from + kCharactersAStatement);
        // The new characters beside one of each known class: those equal under the collation
        // (followed by a letter, so that a space is not cut as trailing) come out in one
        // partition, with the first of it; only they can be taken for one another in LIKE.
        std::vector<char32_t> members(m_representative.begin(), m_representative.end());
        members.insert(members.end(), fresh.begin() + static_cast<std::ptrdiff_t>(from),
                       fresh.begin() + static_cast<std::ptrdiff_t>(to));
        std::vector<Sql> rows;
        for (size_t i = 0; i < members.size(); ++i)
            rows.push_back(Sql(L"(") + Sql::Number(static_cast<long long>(i)) + L", " +
                           Sql::Text(conn, std::wstring(1, static_cast<wchar_t>(members[i]))) + L")");
        auto groups = Select(conn, Sql(L"with t (n, c) as (values ") + Sql::Join(rows, L", ") +
                                       L") select n, min(n) over (partition by concat(c" + collate +
                                       L", 'a')) from t");
        if (!groups) return false;
        std::map<int, std::vector<int>> partitions;  // by first member, members in order
        while (groups->Next()) {
            int n = 0, first = 0;
            if (!groups->Int(0, n) || !groups->Int(1, first)) return false;
            partitions[first].push_back(n);
        }
        // Within a partition, LIKE itself says which of its members stand for one another.
        std::vector<Sql> pairs;
        std::vector<std::pair<int, int>> pairOf;
        for (auto& [first, list] : partitions) {
            std::sort(list.begin(), list.end());
            for (size_t a = 1; a < list.size(); ++a)
                for (size_t b = 0; b < a; ++b) {
                    if (static_cast<size_t>(list[a]) < m_representative.size()) continue;  // both known
                    pairs.push_back(Sql(L"(") + Sql::Number(static_cast<long long>(pairOf.size())) + L", " +
                                    Sql::Text(conn, std::wstring(1, static_cast<wchar_t>(members[list[a]]))) + L", " +
                                    Sql::Text(conn, LikeLiteral(static_cast<wchar_t>(members[list[b]]))) + L")");
                    pairOf.push_back({list[a], list[b]});
                }
        }
        std::vector<uint8_t> alike(pairOf.size(), 0);
        if (!pairs.empty()) {
            auto like = Select(conn, Sql(L"with t (n, c, p) as (values ") + Sql::Join(pairs, L", ") +
                                         L") select n from t where c" + collate + L" like p");
            if (!like) return false;
            while (like->Next()) {
                int n = 0;
                if (!like->Int(0, n) || n < 0 || static_cast<size_t>(n) >= alike.size()) return false;
                alike[static_cast<size_t>(n)] = 1;
            }
        }
        // Each new member takes the class of the first earlier member it stands for, or a new one.
        std::map<std::pair<int, int>, bool> isAlike;
        for (size_t i = 0; i < pairOf.size(); ++i) isAlike[pairOf[i]] = alike[i] != 0;
        for (auto& [first, list] : partitions) {
            for (size_t a = 0; a < list.size(); ++a) {
                const char32_t c = members[list[a]];
                if (m_classOf[c] != 0) continue;
                for (size_t b = 0; b < a && m_classOf[c] == 0; ++b)
                    if (isAlike[{list[a], list[b]}]) m_classOf[c] = m_classOf[members[list[b]]];
                if (m_classOf[c] == 0) {
                    m_representative.push_back(c);
                    m_classOf[c] = static_cast<uint32_t>(m_representative.size());
                }
            }
        }
    }
    return true;
}

bool Library::ClassesOf(MYSQL* conn, const std::wstring& value, std::vector<uint32_t>& out) {
    std::vector<char32_t> fresh;
    for (wchar_t w : value) {
        const char32_t c = static_cast<char32_t>(w);
        if (!IsScalar(c)) return false;
        if (m_classOf[c] == 0) {
            m_classOf[c] = kPending;
            fresh.push_back(c);
        }
    }
    if (!fresh.empty() && !Classify(conn, fresh)) return false;
    out.clear();
    for (wchar_t w : value) out.push_back(m_classOf[static_cast<char32_t>(w)]);
    return true;
}

bool Library::ReadTitles(MYSQL* conn) {
    const std::string collation = TitleCollation(conn);
    if (collation.empty()) return false;
    if (collation != m_collation) {
        m_collation = collation;
        m_classOf.assign(kLastCodePoint + 1, 0);
        m_representative.clear();
    }
    auto rs = Select(conn, Sql(L"select literature_id, title from litera_info"));
    if (!rs) return false;
    m_recordOf.clear();
    m_titleStart.assign(1, 0);
    m_hasTitle.clear();
    m_classes.clear();
    m_recordOf.reserve(static_cast<size_t>(rs->Rows()));
    m_hasTitle.reserve(static_cast<size_t>(rs->Rows()));
    m_titleStart.reserve(static_cast<size_t>(rs->Rows()) + 1);
    std::vector<char32_t> fresh;
    std::string key;
    while (rs->Next()) {
        if (!RecordKey(rs->View(0), key)) return false;
        m_recordOf.emplace(key, static_cast<uint32_t>(m_hasTitle.size()));
        m_hasTitle.push_back(!rs->IsNull(1));
        const size_t from = m_classes.size();
        if (!AppendCodePoints(rs->View(1), m_classes)) return false;
        for (size_t i = from; i < m_classes.size(); ++i)
            if (m_classOf[m_classes[i]] == 0) {
                m_classOf[m_classes[i]] = kPending;
                fresh.push_back(m_classes[i]);
            }
        m_titleStart.push_back(static_cast<uint32_t>(m_classes.size()));
    }
    if (!fresh.empty() && !Classify(conn, fresh)) return false;
    for (uint32_t& c : m_classes) c = m_classOf[c];
    return true;
}

// Tagged with the changes seen before the titles were read, which it is matched against.
Library::Scope* Library::ReadScope(MYSQL* conn, const std::wstring& key, const Sql& statement, uint64_t changes) {
    auto rs = Select(conn, statement);
    if (!rs) return nullptr;
    Scope fresh;
    fresh.key = key;
    fresh.changes = changes;
    fresh.linkIds.reserve(static_cast<size_t>(rs->Rows()));
    fresh.records.reserve(static_cast<size_t>(rs->Rows()));
    std::string record;
    while (fresh.usable && rs->Next()) {
        fresh.linkIds.emplace_back(rs->View(0));
        fresh.usable = RecordKey(rs->View(1), record);
        auto it = m_recordOf.find(record);
        fresh.records.push_back(it == m_recordOf.end() ? kNoRecord : it->second);
    }
    if (!fresh.usable) fresh.linkIds.clear(), fresh.records.clear();
    auto same = std::find_if(m_scopes.begin(), m_scopes.end(), [&](const Scope& s) { return s.key == key; });
    if (same == m_scopes.end() && m_scopes.size() < kScopesKept) same = m_scopes.insert(m_scopes.end(), Scope());
    if (same == m_scopes.end())
        same = std::min_element(m_scopes.begin(), m_scopes.end(),
                                [](const Scope& a, const Scope& b) { return a.used < b.used; });
    *same = std::move(fresh);
    return &*same;
}

// For each record, whether its title meets the terms joined as the statement joins them: AND
// before OR, and each NOT (they come last) as "(all before) AND NOT (term)".
std::vector<uint8_t> Library::Meets(const std::vector<std::vector<uint32_t>>& values,
                                    const std::vector<TitleTerm>& terms) const {
    const size_t records = m_hasTitle.size();
    std::vector<std::vector<uint8_t>> contains(values.size(), std::vector<uint8_t>(records, 0));
    for (size_t v = 0; v < values.size(); ++v) {
        const std::vector<uint32_t>& q = values[v];
        for (size_t r = 0; r < records; ++r) {
            if (!m_hasTitle[r]) continue;
            const uint32_t* begin = m_classes.data() + m_titleStart[r];
            const uint32_t* end = m_classes.data() + m_titleStart[r + 1];
            contains[v][r] = std::search(begin, end, q.begin(), q.end()) != end;
        }
    }
    std::vector<uint8_t> meets(records, 0);
    for (size_t r = 0; r < records; ++r) {
        if (!m_hasTitle[r]) continue;  // NULL, whatever the words
        bool either = false, all = false, started = false;
        for (size_t t = 0; t < terms.size(); ++t) {
            const bool c = contains[t][r] != 0;
            if (!started) {
                all = terms[t].word == L"NOT" ? !c : c;
                started = true;
            } else if (terms[t].word == L"NOT") {
                all = (either || all) && !c;
                either = false;
            } else if (terms[t].word == L"AND") {
                all = all && c;
            } else if (terms[t].word == L"OR") {
                either = either || all;
                all = c;
            }
            // Any other word after the first adds nothing.
        }
        meets[r] = either || all;
    }
    return meets;
}

bool Library::Match(MYSQL* conn, const std::wstring& scopeKey, const std::function<Sql()>& linksStatement,
                    const std::vector<TitleTerm>& terms, std::vector<std::string>& links) {
    auto kept = [&](uint64_t changes) {
        auto it = std::find_if(m_scopes.begin(), m_scopes.end(), [&](const Scope& s) { return s.key == scopeKey; });
        return it != m_scopes.end() && it->changes == changes ? &*it : nullptr;
    };
    // The scope's statement reads folders on connections of its own: it is made outside the
    // lock (a search holding its connection while it waits for the lock would hold up the one
    // that needs a second), and only used when nothing changed since before it was made.
    const uint64_t before = g_changes.load(std::memory_order_acquire);
    bool scopeNeeded = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        scopeNeeded = !m_titlesRead || m_titlesChanges != before || !kept(before);
    }
    const Sql statement = scopeNeeded ? linksStatement() : Sql();
    std::lock_guard<std::mutex> lock(m_lock);
    const uint64_t now = g_changes.load(std::memory_order_acquire);
    if (now != before) return false;
    if (m_titlesChanges != now || !m_titlesRead) {
        // What cannot be read (or kept) now is not tried again before the next change.
        m_scopes.clear();  // their records are numbered among the old titles
        m_titlesRead = true;
        m_haveTitles = ReadTitles(conn);
        m_titlesChanges = now;
    }
    if (!m_haveTitles) return false;
    Scope* s = kept(now);
    if (!s && statement.empty()) return false;
    if (!s) s = ReadScope(conn, scopeKey, statement, now);
    if (!s || !s->usable) return false;
    s->used = ++m_uses;
    std::vector<std::vector<uint32_t>> values(terms.size());
    for (size_t t = 0; t < terms.size(); ++t)
        if (!ClassesOf(conn, terms[t].value, values[t])) return false;
    const std::vector<uint8_t> meets = Meets(values, terms);
    links.clear();
    for (size_t i = 0; i < s->records.size(); ++i)
        if (s->records[i] != kNoRecord && meets[s->records[i]]) links.push_back(s->linkIds[i]);
    return true;
}

Library& TheLibrary() {
    static Library* library = new Library();
    return *library;
}

}  // namespace

void NoteLibraryChanged() { g_changes.fetch_add(1, std::memory_order_acq_rel); }

bool MatchTitles(MYSQL* conn, bool remoteServer, const std::wstring& scopeKey,
                 const std::function<Sql()>& linksStatement, const std::vector<TitleTerm>& terms,
                 std::vector<std::string>& links) {
    if (!conn || remoteServer || terms.empty()) return false;
    if (conn->server_status & SERVER_STATUS_IN_TRANS) return false;
    return TheLibrary().Match(conn, scopeKey, linksStatement, terms, links);
}

}  // namespace storage_detail
