#pragma once
// CMysqlDbStart: the start of the data server's database. Decides whether the embedded
// database can simply be started, must be created, or must be repaired because files of its
// data folder are missing, or must be upgraded through a new data folder, and runs the matching strategy. Strategies mark their progress in
// "SyncroSet.ini" so that an interrupted start resumes at the next one. With a database server
// named in "ZyClient.ini" none of this applies: the pool connects, and the schema is created or
// brought to the newest version on that server.

#include <string>

class CMysqlDbStart {
public:
    // True when the database is ready to serve at the newest schema version.
    static bool Start();

    static int InitDb();
    static int CreateDb();
    static int UpdateDb(int version, int marked, const std::wstring& oldPath);
    static int RecoverDb(int version, int marked, const std::wstring& oldPath);
};
