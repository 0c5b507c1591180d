// Unit files changed the way an attacker would change them (tables replaced by views without end
// or of huge results, triggers, virtual tables, missing columns, huge texts), each made from a
// fresh unit file by a few statements, and read by `host-vemolumio-vun dump`: refused with the file
// and the reason, at once, or read whole when the change is harmless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Code/VemoLumio/tests/unitfile/VunTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Dumped {
    int status = -1;
    std::string err;
    size_t outBytes = 0;
};

Dumped Dump(const fs::path& file) {
    const std::string cmd = vun_test::ShellQuote((vemo::test::TestBinDir() / "host-vemolumio-vun").string()) + " dump " +
                            vun_test::ShellQuote(file.string()) + " 2>&1 >/dev/null";
    Dumped d;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) d.err.append(buf, n);
    const int st = p ? pclose(p) : -1;
    d.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return d;
}

// A fresh unit file changed by `script` (run by the sqlcipher command line with the key).
fs::path Changed(const vemo::test::TempDir& dir, const std::string& name, const std::string& script) {
    const fs::path file = dir.path() / (name + ".vun");
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-vun", {"new", file.string(), "--guid", "G"}), 0);
    const std::string out = vun_test::Sqlcipher(file, "PRAGMA key = 'C07F2B64E1DA';\n" + script, dir.path());
    EXPECT_EQ(out, "") << name;
    return file;
}

std::string CrossJoin(int tables) {
    std::string from;
    for (int i = 0; i < tables; ++i) from += (i ? ", NoteSort t" : "NoteSort t") + std::to_string(i);
    return from;
}

}  // namespace

TEST(HostileUnitFile, ViewsTriggersVirtualTablesAndMissingColumnsRefuseTheFile) {
    struct Case {
        const char* name;
        std::string script;
        const char* why;
    } cases[] = {
        {"endless-view",
         "drop table Label; create view Label as with recursive r(x) as (select 1 union all select x + 1 from r) "
         "select x as LabelText, x as NoteID, x as NoteGuid from r;",
         "Label is a view, not a table"},
        {"huge-view",
         "drop table NoteType; create view NoteType as select 1 as ID, "
         "replace(hex(zeroblob(100000000)), '0', 'ab') as Type, 1 as TypeRemarks;",
         "NoteType is a view, not a table"},
        {"cross-join-view",
         "drop table LiteraStyles; create view literastyles as select t0.ID as DataType, t1.NodeText as StyleName, "
         "t2.NodeText as Format from " + CrossJoin(8) + ";",
         "LiteraStyles is a view, not a table"},
        {"trigger", "create trigger Spy after insert on Label begin delete from Category; end;",
         "it holds a trigger (Spy)"},
        {"virtual-table", "drop table Trash; create virtual table Trash using fts4(Path, DOI);",
         "Trash is a virtual table, not a table"},
        {"missing-column", "drop table Category; create table Category (Name Text not null);",
         "the table Category has no column CategoryId"},
        {"missing-table", "drop table WebPage_Trash;", "the table WebPage_Trash is missing"},
        {"foreign-type", "update VersionInfo set FileType = 'qrk';", "no identity row (the file type is not vun)"},
        {"text-version", "update VersionInfo set VersionNum = 'sixteen';",
         "the layout version sixteen is not a layout version"},
        {"old-version-view",
         "update VersionInfo set VersionNum = 12; drop table Label; create view Label as select 1 as LabelText;",
         "Label is a view, not a table"},
    };
    vemo::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Changed(dir, c.name, c.script);
        const Dumped d = Dump(file);
        EXPECT_EQ(d.status, 1);
        EXPECT_EQ(d.err, "not a unit file: " + file.string() + ": " + c.why + "\n");
    }
}

TEST(HostileUnitFile, TextsPastTheLimitEndTheDumpAndAnOlderLayoutIsRead) {
    vemo::test::TempDir dir;
    // 40 MB of text in one note: refused when it is read, with the file named.
    const fs::path huge =
        Changed(dir, "huge-text", "insert into NoteContent (PosID, Content) values ('p', hex(zeroblob(20000000)));");
    const Dumped big = Dump(huge);
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err.rfind("damaged unit file: " + huge.string() + ": a value is longer than the limit", 0), 0u)
        << big.err;

    // An older layout may lack tables and columns (the updater completes them).
    const fs::path old = Changed(dir, "older",
                                 "update VersionInfo set VersionNum = 12; drop table WebPage_Trash; "
                                 "drop table Category; create table Category (CategoryId Integer primary key, Name Text);");
    const Dumped d = Dump(old);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "");
}
