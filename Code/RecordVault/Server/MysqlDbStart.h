#pragma once
// CMysqlDbStart: the start of the data server's database. Starts the embedded server on the
// data folder, opens the connection pool and creates or upgrades the schema to the newest
// version in place.

class CMysqlDbStart {
public:
    // True when the database is ready to serve at the newest schema version.
    static bool Start();
};
