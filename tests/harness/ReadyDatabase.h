#pragma once
// A database the data server made at its first start, laid into a test's root before the test
// starts the server there, so that the server finds its data folder ready rather than creating
// it (system tablespace, redo log, the suite's schema: seconds of processor time per test).
//
// The folder is made once per build and option file and kept in the build's test cache
// (build/test-cache/ready-database-*): vemo_ready_database starts the real RecordVault in an
// empty root of its own holding only the test root's option file, waits until it is ready and
// ends it with SIGTERM, as a user's first session ends; its data folder is kept. Each test gets
// a copy of its own (the server writes its files) where its server looks for it; the server's
// lock and error log of that first session are left out, and so is the marks file
// ("SyncroSet.ini", naming the data folder by the full path in the root that made it), which the
// test's server writes as at its first start. A test that checks what a first start does (a
// fresh root, an upgrade, a damaged folder, a failing start) does not call this.

#include <string>

namespace recordvault_test {

// Lays the ready database into `root` for the option file the root holds (or none: the
// options the server ships with), where the root's server looks for it: below the sync path
// the root's marks file names when it names one inside the root and nothing else, else where
// the server of an empty root put it. Does nothing and answers false when the root already has
// a data folder or a marks file with more in it (the test arranged its own), when the drives
// are given (the data folder's place follows them), or when no ready database could be made
// (the program that makes it is not built, the server did not start): the server then creates
// its database itself, as on a first start. `why` gets the reason when given.
// With VEMO_TEST_FRESH_DATABASES set (not empty, not 0) nothing is laid: every test's server creates its database
// (to compare the costs, or to run every test over a first start).
bool PlaceReadyDatabase(const std::string& root, std::string* why = nullptr);

}  // namespace recordvault_test
