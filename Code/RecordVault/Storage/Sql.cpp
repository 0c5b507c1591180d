#include "Code/RecordVault/Storage/Sql.h"

#include "Code/RecordVault/Storage/DBClient.h"

Sql Sql::Text(MYSQL* conn, const std::wstring& value) {
    return Made(L"'" + DBClient::Instance()->EscapeString(conn, value) + L"'");
}

Sql Sql::Escaped(MYSQL* conn, const std::wstring& value) {
    return Made(DBClient::Instance()->EscapeString(conn, value));
}

Sql Sql::Number(long long value) { return Made(std::to_wstring(value)); }

Sql Sql::QuotedNumber(long long value) { return Made(L"'" + std::to_wstring(value) + L"'"); }

Sql Sql::Equal(MYSQL* conn, const Sql& column, const std::wstring& value) {
    return Sql(L" ") + column + L" = " + Text(conn, value) + L" ";
}

Sql Sql::EqualNumber(const Sql& column, long long value) {
    return Sql(L" ") + column + L" = " + QuotedNumber(value) + L" ";
}

Sql Sql::OneOf(const std::wstring& name, std::initializer_list<Sql> allowed) {
    for (const Sql& a : allowed)
        if (a.Str() == name) return a;
    return Sql();
}

Sql Sql::Unchecked(const std::wstring& statement) { return Made(statement); }

Sql Sql::Join(const std::vector<Sql>& pieces, const Sql& separator) {
    Sql out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += separator;
        out += pieces[i];
    }
    return out;
}

Sql& Sql::operator+=(const Sql& more) {
    if (!m_text) {
        m_text = Str();
        m_literal = nullptr;
        m_literalSize = 0;
    }
    if (more.m_text)
        *m_text += *more.m_text;
    else if (more.m_literal)
        m_text->append(more.m_literal, more.m_literalSize);
    return *this;
}
