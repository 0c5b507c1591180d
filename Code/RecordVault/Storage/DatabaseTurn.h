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

    // For a thread that waits, holding its turn, for work another thread does at the database
    // (an add joined to a batch that another runs): StepAside gives back every turn the
    // thread holds without waiting and says how many; StepBack takes them back, waiting as a
    // new turn does. Meanwhile the thread uses no connection of the database.
    static int StepAside();
    static void StepBack(int held);
    // Takes them back without waiting, past the limit if need be: for a thread whose work at
    // the database another thread has done (its joined item stored), so that the little left of
    // its request does not wait behind the requests that came meanwhile.
    static void StepBackAtOnce(int held);
    // The turns held now, by all threads (a thread's operations inside its turn count too).
    static int Held();
    // A turn taken and given back by hand: a connection borrowed from the pool holds one
    // from the borrowing to the giving back.
    static void Take();
    static void GiveBack();
};
