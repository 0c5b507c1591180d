#pragma once
// One SQL statement under construction: insert (with an optional ON DUPLICATE KEY UPDATE
// list), update, delete or select. Names are the program's own literals and values are Sql
// pieces (Sql::Text escapes a text for the connection), so nothing unescaped can be added.

#include <vector>

#include "Code/RecordVault/Storage/Sql.h"

class CSqlBuilder {
public:
    enum { kInsert = 0, kUpdate = 1, kDelete = 2, kSelect = 3 };

    CSqlBuilder(const Sql& table, int kind, int mask = -1);
    ~CSqlBuilder();

    // Taken when the name is not empty and `bits` is -1 or lies within the builder's mask.
    void AddColumn(const Sql& name, const Sql& value, int bits = -1);
    void AddColumn(const Sql& name, int value, int bits = -1);
    void AddCondition(const Sql& name, const Sql& value);
    void AddCondition(const Sql& name, int value);
    void AddSelectColumn(const Sql& name);

    // Empties both lists and starts another statement; the mask stays.
    void Reset(const Sql& table, int kind);

    Sql JoinConditions(const Sql& separator) const;
    // The statement; empty when it has no columns (a delete needs none).
    Sql ToSql() const;

private:
    struct Item {
        Sql value;
        Sql name;
    };
    std::vector<Item> m_columns;
    std::vector<Item> m_conditions;
    Sql m_table;
    int m_kind;
    int m_mask;
};

// One row of an insert whose values stay apart from its text: the statement as text with every
// value escaped for the connection (ToSql), or its form with a placeholder per bound value
// (Form, Template) and the values to bind in column order (Values), so that many rows of one
// form can be written by one prepared statement. A fixed piece is the program's own text
// (now(), a constant) and belongs to the form.
class CInsertRow {
public:
    struct Value {
        bool number = false;
        std::wstring text;
        long long value = 0;
    };

    explicit CInsertRow(const Sql& table) : m_table(table) {}
    // Room for `columns` columns, as many values among them, before they are added.
    void Reserve(size_t columns) {
        m_columns.reserve(columns);
        m_values.reserve(columns);
    }

    void Text(const Sql& column, std::wstring value);
    void Number(const Sql& column, long long value);
    void Fixed(const Sql& column, const Sql& piece);

    // "insert into t (a,b,c) values (...)", each value escaped for `conn`.
    Sql ToSql(MYSQL* conn) const;
    // "insert into t (a,b,c) values " and "(?,now(),?)": rows with equal forms and templates
    // join in one statement.
    Sql Form() const;
    Sql Template() const;
    const std::vector<Value>& Values() const { return m_values; }
    // Whether both rows have one form and template (without building either).
    bool SameForm(const CInsertRow& other) const;

private:
    struct Column {
        Sql name;
        Sql fixed;
        int bound = -1;  // index into m_values, or -1 for a fixed piece
    };
    Sql m_table;
    std::vector<Column> m_columns;
    std::vector<Value> m_values;
};
