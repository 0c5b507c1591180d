/*
 * Makes statement text from program literals, driver-escaped values and decimal numbers. Factories
 * that compute their text hand it to Made, while Join and the two conditions grow a piece through
 * operator+=, which turns a literal into owned text at its first append. Escaping runs on UTF-8,
 * and a value that cannot be escaped comes out empty.
 */
#include "Code/RecordVault/Storage/Sql.h"

#include <mysql.h>

#include <exception>
#include <string>

#include "Common/Log/CxLog.h"
#include "Platform/Text/Unicode.h"

namespace {

// The value escaped by the driver for the connection's character set; empty for an empty value
// or without a connection.
std::wstring EscapeValue(MYSQL* conn, const std::wstring& value) {
    if (value.empty() || !conn) return L"";
    std::string utf8 = vemo::text::WideToUtf8(value);
    std::string buf;
    try {
        // Escaping can double every byte and the driver adds a terminating zero, so 2n + 1 bytes
        // are needed; O'Neil has 6, gets 62 and comes back as 7.
        buf.assign(utf8.size() * 2 + 50, '\0');
    } catch (const std::exception& e) {
        CXLOG_ERR(L"a text of %u bytes cannot be escaped: %hs", static_cast<unsigned>(utf8.size()), e.what());
        return L"";
    }
    unsigned long n = mysql_real_escape_string(conn, buf.data(), utf8.data(), utf8.size());
    if (n == static_cast<unsigned long>(-1)) return L"";
    buf.resize(n);
    return vemo::text::Utf8ToWide(buf);
}

}  // namespace

Sql Sql::Text(MYSQL* conn, const std::wstring& value) { return Made(L"'" + EscapeValue(conn, value) + L"'"); }

Sql Sql::Escaped(MYSQL* conn, const std::wstring& value) { return Made(EscapeValue(conn, value)); }

Sql Sql::Number(long long value) { return Made(std::to_wstring(value)); }

Sql Sql::QuotedNumber(long long value) { return Made(L"'" + std::to_wstring(value) + L"'"); }

Sql Sql::Equal(MYSQL* conn, const Sql& column, const std::wstring& value) {
    return Sql(L" ") + column + L" = " + Text(conn, value) + L" ";
}

Sql Sql::EqualNumber(const Sql& column, long long value) {
    return Sql(L" ") + column + L" = " + QuotedNumber(value) + L" ";
}

Sql Sql::OneOf(const std::wstring& name, std::initializer_list<Sql> allowed) {
    // The match is exact, case included, and the listed piece is returned rather than `name`, so
    // run-time text stays out of the statement.
    for (const Sql& a : allowed)
        if (a.Str() == name) return a;
    return Sql();
}

Sql Sql::Unchecked(const std::wstring& statement) { return Made(statement); }

Sql Sql::Join(const std::vector<Sql>& pieces, const Sql& separator) {
    Sql out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // An empty piece still gets its separator: a, nothing and b joined by a comma give "a,,b".
        if (i) out += separator;
        out += pieces[i];
    }
    return out;
}

Sql& Sql::operator+=(const Sql& more) {
    // `more` is read only after this conversion, so adding an object to itself doubles its text.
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
