#pragma once
// The title search answered from memory (TitleMatch.cpp).
//
// What is kept: the titles of all records, each as the classes of its characters (two
// characters share a class when the title column's collation takes one for the other in LIKE,
// as the database itself answers for each character it meets), and for each of the last few
// search scopes its links in the order of their keys with their records. Both are read from
// the database on the first search that needs them and kept while the library is unchanged.
//
// When it is dropped: NoteLibraryChanged is called once a statement has ended outside a
// transaction having written (a change in autocommit mode, a commit); whatever was read before
// it is read again by the next search. A read is tagged with the count of changes seen before
// it started, so a change committed while it ran drops it too.
//
// What a search answers: the links of the scope, in the order of their keys, whose record's
// title meets the terms exactly as `title LIKE '%value%'` joined by the statement's words
// would: a title meets a term where the value's characters stand in a row, each of the class
// of the title's character there; a record without a title meets no term nor its negation.
//
// Not used (the caller runs its statements): on a connection inside a transaction (its reads
// would see changes not committed yet), against a database server of its own (other clients
// change it unseen) and for values holding no character (a code point outside Unicode).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/Sql.h"

typedef struct st_mysql MYSQL;

namespace storage_detail {

void NoteLibraryChanged();

// One condition on the title: its value and its word (upper case), in the order the
// conditions are joined (every NOT behind the others).
struct TitleTerm {
    std::wstring value;
    std::wstring word;
};

// The links of the scope `scopeKey` (user, unit and recycle state) whose records meet `terms`,
// in order. `linksStatement` gives the statement of the scope's links: the link key and the
// record key of each, in the order of the link keys; it is called only when they are to be
// read, and may run statements of its own. Answers false when memory cannot answer (see
// above, a read failed, or the library changed meanwhile): the caller then runs its statements.
bool MatchTitles(MYSQL* conn, bool remoteServer, const std::wstring& scopeKey,
                 const std::function<Sql()>& linksStatement, const std::vector<TitleTerm>& terms,
                 std::vector<std::string>& links);

}  // namespace storage_detail
