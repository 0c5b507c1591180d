/*
 * Renders collected columns and values as SQL text in two ways. CSqlBuilder gathers names, values
 * and conditions, and its kind decides only in ToSql how they are laid out, so the adding calls
 * come first and their order is the order in the statement. CInsertRow keeps run-time values in a
 * list of their own, to which its columns point by index. The same columns therefore yield either
 * a complete insert or a form with placeholders.
 */
#include "Code/RecordVault/Storage/SqlBuilder.h"

CSqlBuilder::CSqlBuilder(const Sql& table, int kind, int mask) : m_table(table), m_kind(kind), m_mask(mask) {}

CSqlBuilder::~CSqlBuilder() = default;

void CSqlBuilder::AddColumn(const Sql& name, const Sql& value, int bits) {
    if (name.empty()) return;
    // Every bit asked for must be in the mask: with mask 5, bits 4 is taken, but 6 is dropped
    // because 6 & 5 is 4. The default mask of -1 accepts all.
    if (bits != -1 && (bits & m_mask) != bits) return;
    m_columns.push_back({value, name});
}

void CSqlBuilder::AddColumn(const Sql& name, int value, int bits) { AddColumn(name, Sql::Number(value), bits); }

void CSqlBuilder::AddCondition(const Sql& name, const Sql& value) {
    if (name.empty()) return;
    m_conditions.push_back({value, name});
}

void CSqlBuilder::AddCondition(const Sql& name, int value) { AddCondition(name, Sql::Number(value)); }

void CSqlBuilder::AddSelectColumn(const Sql& name) {
    if (name.empty()) return;
    // The value stays empty because a select writes only the names.
    m_columns.push_back({Sql(), name});
}

void CSqlBuilder::Reset(const Sql& table, int kind) {
    m_columns.clear();
    m_conditions.clear();
    m_table = table;
    m_kind = kind;
}

Sql CSqlBuilder::JoinConditions(const Sql& separator) const {
    Sql out;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        if (i) out += separator;
        out += m_conditions[i].name + L"=" + m_conditions[i].value;
    }
    return out;
}

Sql CSqlBuilder::ToSql() const {
    // A kind outside the enum gives an empty statement, so the switch below needs no default.
    if (m_kind < kInsert || m_kind > kSelect) return Sql();
    if (m_columns.empty() && m_kind != kDelete) return Sql();
    Sql sql;
    switch (m_kind) {
    case kInsert: {
        sql = Sql(L"insert into ") + m_table + L" (";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L",";
            sql += m_columns[i].name;
        }
        sql += L") values (";
        // Names and values come from the same list in the same order, which keeps each value under
        // its column.
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L",";
            sql += m_columns[i].value;
        }
        sql += L")";
        // For an insert the conditions serve as assignments, hence the comma: column a = 1 with
        // condition b = 2 gives "insert into t (a) values (1) ON DUPLICATE KEY UPDATE b=2".
        Sql update = JoinConditions(L" , ");
        if (!update.empty()) sql += Sql(L" ON DUPLICATE KEY UPDATE ") + update;
        break;
    }
    case kUpdate: {
        Sql set;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) set += L",";
            set += m_columns[i].name + L"=" + m_columns[i].value;
        }
        sql = Sql(L"update ") + m_table + L" set " + set + L" where " + JoinConditions(L" and ");
        break;
    }
    case kDelete:
        sql = Sql(L"delete from ") + m_table + L" where " + JoinConditions(L" and ");
        break;
    case kSelect: {
        sql = Sql(L"select ");
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L", ";
            sql += m_columns[i].name;
        }
        sql += Sql(L" from ") + m_table + L" where " + JoinConditions(L" and ");
        break;
    }
    }
    return sql;
}

void CInsertRow::Text(const Sql& column, std::wstring value) {
    // The size is read before the push, so it is the index the value is about to take. Text,
    // Fixed, Number in turn get 0, -1 and 1.
    m_columns.push_back({column, Sql(), static_cast<int>(m_values.size())});
    m_values.push_back({false, std::move(value), 0});
}

void CInsertRow::Number(const Sql& column, long long value) {
    m_columns.push_back({column, Sql(), static_cast<int>(m_values.size())});
    m_values.push_back({true, std::wstring(), value});
}

// Nothing goes into m_values here, so Values() has exactly one entry per placeholder of Template.
void CInsertRow::Fixed(const Sql& column, const Sql& piece) { m_columns.push_back({column, piece, -1}); }

Sql CInsertRow::Form() const {
    Sql sql = Sql(L"insert into ") + m_table + L" (";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i) sql += L",";
        sql += m_columns[i].name;
    }
    return sql + L") values ";
}

Sql CInsertRow::Template() const {
    Sql sql(L"(");
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i) sql += L",";
        sql += m_columns[i].bound < 0 ? m_columns[i].fixed : Sql(L"?");
    }
    return sql + L")";
}

Sql CInsertRow::ToSql(MYSQL* conn) const {
    Sql sql = Form() + L"(";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i) sql += L",";
        const Column& c = m_columns[i];
        if (c.bound < 0) {
            sql += c.fixed;
        } else {
            // Values are reached through the column's index, since fixed pieces make the two lists
            // differ in length.
            const Value& v = m_values[static_cast<size_t>(c.bound)];
            sql += v.number ? Sql::Number(v.value) : Sql::Text(conn, v.text);
        }
    }
    return sql + L")";
}

// Bound values are not compared, nor whether they are text or number: both become "?" in the
// template. Column order counts, so (a,b) and (b,a) are different forms.
bool CInsertRow::SameForm(const CInsertRow& other) const {
    if (m_columns.size() != other.m_columns.size() || m_table.View() != other.m_table.View()) return false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column &a = m_columns[i], &b = other.m_columns[i];
        if ((a.bound < 0) != (b.bound < 0) || a.name.View() != b.name.View()) return false;
        // Fixed text is written into the template itself, so rows that differ in it cannot share
        // one.
        if (a.bound < 0 && a.fixed.View() != b.fixed.View()) return false;
    }
    return true;
}
