// Search and statement requests.

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/HandlersLibrarySearch.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;
using namespace request_rows;

namespace {

constexpr int kEmptyStatement = 1;

bool IsWordChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'$' || c > 0x7f; }

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

}  // namespace

bool IsSingleReadOnlyStatement(const std::wstring& sql) {
    std::vector<std::wstring> words;  // the words outside literals and comments, upper-cased
    bool ended = false;               // a ";" was met: only blanks, comments and ";" may follow
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        wchar_t c = sql[i];
        if (std::iswspace(c)) {
            ++i;
        } else if (c == L';') {
            ended = true;
            ++i;
        } else if (c == L'#' || (c == L'-' && i + 1 < n && sql[i + 1] == L'-' &&
                                 (i + 2 == n || std::iswspace(sql[i + 2])))) {
            while (i < n && sql[i] != L'\n') ++i;
        } else if (c == L'/' && i + 1 < n && sql[i + 1] == L'*') {
            // Executable comments (/*! ... */, /*M! ... */) are statement text to the server.
            if (i + 2 < n && (sql[i + 2] == L'!' || sql[i + 2] == L'M')) return false;
            size_t close = sql.find(L"*/", i + 2);
            if (close == std::wstring::npos) return false;
            i = close + 2;
        } else if (ended) {
            return false;
        } else if (c == L'\'' || c == L'"' || c == L'`') {
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= n) return false;
                if (sql[j] == L'\\' && c != L'`') {
                    ++j;
                } else if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        ++j;
                    } else {
                        break;
                    }
                }
            }
            // A quoted name is still a name: `LOAD_FILE` is checked like LOAD_FILE.
            if (c == L'`') words.push_back(Upper(sql.substr(i + 1, j - i - 1)));
            i = j + 1;
        } else if (IsWordChar(c)) {
            size_t j = i;
            while (j < n && IsWordChar(sql[j])) ++j;
            words.push_back(Upper(sql.substr(i, j - i)));
            i = j;
        } else {
            ++i;
        }
    }
    if (words.empty() || (words[0] != L"SELECT" && words[0] != L"SHOW")) return false;
    for (const std::wstring& w : words) {
        // Results written to files or variables, locks taken for later writes, and files of the
        // server's account read into a statement.
        if (w == L"INTO" || w == L"OUTFILE" || w == L"DUMPFILE" || w == L"UPDATE" || w == L"LOCK" ||
            w == L"LOAD_FILE")
            return false;
    }
    return true;
}

namespace {

// Runs one read-only statement a client sends; anything else is refused unrun.
int Querry(CRequestContext& rq) {
    std::wstring sql = rq.Ws();
    if (sql.empty()) return kEmptyStatement;
    if (!IsSingleReadOnlyStatement(sql)) return DB_ERR_BAD_PARAMETER;
    return DBClient::Instance()->QuerryReadOnly(sql);
}

}  // namespace

namespace library_handlers {

bool PlugSearchRequests(CRequestTable& t) {
    using D = DBClient;
    // A search of one page: user, unit, conditions, then the page's start and size before the
    // recycle flag, which the storage call takes before them.
    using PageOrder = Order<0, 1, 2, 5, 3, 4>;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::Querry, Querry},
        {VaultRequest::ResearchLiterature,
         ShapedAs<&D::ResearchLiterature, PageOrder, WsArg, WsArg, WsListArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::ResearchLiteratureTotalCount,
         Shaped<&D::ResearchLiteratureTotalCount, WsArg, WsArg, WsListArg, I32Arg>},
        {VaultRequest::ResearchNote,
         ShapedAs<&D::ResearchNote, PageOrder, WsArg, WsArg, WsListArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::ResearchNoteTotalCount, Shaped<&D::ResearchNoteTotalCount, WsArg, WsArg, WsListArg, I32Arg>},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
