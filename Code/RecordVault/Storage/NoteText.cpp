// The plain text of notes: derived from their HTML bodies and filled where it is missing.

#include <string>
#include <string_view>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

namespace {

bool IsTrimmed(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t'; }

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace

int DBClient::CheckAndUpdateNoteEmptyTxtContent() {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // The statement text is sent as it stands (the backslash sequences and U+3000 included).
    static const Sql kSelect =
        L"select txt_content, content, nc.* from note_content as nc where (txt_content = '' or "
        L"ISNULL(txt_content)) And (content <> '' AND not content is  null and not content REGEXP "
        L"'^[ \u3000\\t\\v\\f\\r\\n]*<(i|I)(m|M)(g|G)[^>]+>[ \u3000\\t\\v\\f\\r\\n]*$') ";
    std::vector<std::pair<std::wstring, std::wstring>> fills;
    {
        auto rs = storage_detail::Select(conn, kSelect);
        if (!rs) return rs.Code();
        const int cId = rs->Column("note_id"), cContent = rs->Column("content"), cTxt = rs->Column("txt_content");
        while (rs->Next()) {
            std::wstring id = rs->Text(cId), content = rs->Text(cContent), txt = rs->Text(cTxt);
            if (!txt.empty() || content.empty() || id.empty()) continue;
            std::wstring plain = Trim(HtmlToPlainText(content));
            if (!plain.empty()) fills.emplace_back(std::move(id), std::move(plain));
        }
    }
    for (const auto& [id, plain] : fills) {
        // Neither is_modify nor local_modify_time changes: the filled text is no user change.
        Sql sql = L"update note_content set " + Sql::Equal(conn, L"txt_content", plain) + L" where " +
                  Sql::Equal(conn, L"note_id", id);
        int rc = ExecuteAll(conn, sql);
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, sql=%s, ret=%d", sql.Str().substr(0, 500).c_str(), rc);
            return rc;
        }
    }
    return 0;
}
