#pragma once
// A turn of the calling thread at the database, held for the scope: while many threads want
// the database at once, they are let in a few at a time (about one per processor) in the order
// they came, and the operations of a thread that holds a turn never wait for one. A request
// takes one turn for all its operations. Waiting is bounded: a thread that has waited 100 ms
// goes in anyway, so a turn held for long delays others without stopping them.

class DatabaseTurn {
public:
    DatabaseTurn();
    ~DatabaseTurn();
    DatabaseTurn(const DatabaseTurn&) = delete;
    DatabaseTurn& operator=(const DatabaseTurn&) = delete;
};
