#pragma once
// Statement text that can hold only two kinds of pieces: the program's own text (string
// literals, checked when the program is compiled) and values escaped by the driver for the
// connection that runs the statement. A value read at run time cannot become statement text
// any other way, so a value that was not escaped does not compile:
//
//     ExecuteAll(conn, Sql(L"update vun set vun_name = ") + Sql::Text(conn, name) +
//                      L" where vun_id = " + Sql::Text(conn, id));
//
// Names of tables and columns are literals too; a name chosen at run time is picked from a
// fixed list of literals (OneOf). Sql::Unchecked is the single way in for a text that is a
// statement by its nature (a statement the user asked to run, a script the program carries),
// and each of its uses says why.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct st_mysql MYSQL;

class Sql {
public:
    Sql() = default;

    // The program's own text: a string literal or a constexpr array only (the text is read
    // while compiling, which a run-time buffer cannot be).
    template <std::size_t N>
    consteval Sql(const wchar_t (&text)[N]) {
        if (text[N - 1] != L'\0') throw "statement text must be a string literal";
        m_literal = text;
        m_literalSize = N - 1;
    }

    // 'value' with the value escaped by the driver for `conn` (no connection: '').
    static Sql Text(MYSQL* conn, const std::wstring& value);
    // The escaped value without the quotes, for a literal that surrounds it ('%...%').
    static Sql Escaped(MYSQL* conn, const std::wstring& value);
    // A number in decimal.
    static Sql Number(long long value);
    // A number in decimal between single quotes, as some statements compare text columns.
    static Sql QuotedNumber(long long value);
    // " column = 'value' " (the condition of the operations: blanks on both sides).
    static Sql Equal(MYSQL* conn, const Sql& column, const std::wstring& value);
    // " column = 'number' ".
    static Sql EqualNumber(const Sql& column, long long value);
    // The literal of `allowed` equal to `name`; empty when none is.
    static Sql OneOf(const std::wstring& name, std::initializer_list<Sql> allowed);
    // A text that is a whole statement by its nature; the caller says why it may run as given.
    static Sql Unchecked(const std::wstring& statement);

    // The pieces with `separator` between them.
    static Sql Join(const std::vector<Sql>& pieces, const Sql& separator);

    Sql& operator+=(const Sql& more);
    friend Sql operator+(Sql left, const Sql& right) { return left += right; }

    bool empty() const { return m_text ? m_text->empty() : m_literalSize == 0; }
    // The statement as it goes to the driver (and into log lines).
    std::wstring Str() const { return m_text ? *m_text : std::wstring(m_literal ? m_literal : L"", m_literalSize); }

    // The text without a copy, valid while the object is.
    std::wstring_view View() const {
        return m_text ? std::wstring_view(*m_text) : std::wstring_view(m_literal ? m_literal : L"", m_literalSize);
    }

    friend bool operator==(const Sql& a, const Sql& b) { return a.View() == b.View(); }

private:
    static Sql Made(std::wstring text) {
        Sql s;
        s.m_text = std::move(text);
        return s;
    }
    // A literal stays a pointer to its text until something is joined to it (a text held in
    // the object could not be made while compiling).
    const wchar_t* m_literal = nullptr;
    std::size_t m_literalSize = 0;
    std::optional<std::wstring> m_text;
};
