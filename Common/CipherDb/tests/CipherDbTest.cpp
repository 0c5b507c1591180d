/*
 * Writes real database files into temporary directories and opens them again through CipherDb, in
 * part with the sqlcipher command line as a second reader. The tests cover the round trip of text,
 * refusals at the open, errors of statements, the limits of OpenUntrusted and a damaged page.
 * Files are written and closed in an inner scope or in MakeFile before they are opened again or
 * edited as bytes. The sqlcipher program must be on the path for the first test.
 */
#include "Common/CipherDb/CipherDb.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/TestSupport.h"

using vemo::db::CipherDb;

namespace {

std::wstring Wide(const std::filesystem::path& p) { return p.wstring(); }

// The sqlite3 command line of SQLCipher, fed a script on standard input.
std::string SqlcipherCli(const std::filesystem::path& file, const std::string& script, int* status) {
    // The script stands between single quotes for the shell, so it must hold none itself; the
    // callers put the key in double quotes. Error output is joined in because the refusal looked
    // for below may arrive there.
    std::string cmd = "printf '%s' '" + script + "' | sqlcipher '" + file.string() + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (f && fgets(buf, sizeof buf, f)) out += buf;
    int rc = f ? pclose(f) : -1;
    // The exit status of a pipeline is that of its last command, here sqlcipher. A pipe that could
    // not be opened gives -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace

TEST(CipherDb, KeyedFileWrittenAndReadBackWithUtf16Text) {
    vemo::test::TempDir dir;
    auto file = dir.path() / "keyed.db";
    const std::wstring text = L"It's 学习单元 \U00020000 end";  // apostrophe, Han, beyond the BMP
    {
        CipherDb db;
        ASSERT_TRUE(db.Open(Wide(file), "K3Y")) << db.Error();
        ASSERT_TRUE(db.Exec("create table T (ID Integer primary key, Name Text, N Integer);"));
        ASSERT_TRUE(db.Begin());
        auto ins = db.Prepare("insert into T (Name, N) values (?1, ?2);");
        ASSERT_TRUE(ins.Valid()) << db.Error();
        for (int i = 0; i < 3; ++i) {
            ins.Bind(1, text).Bind(2, int64_t{i});
            ASSERT_TRUE(ins.Run()) << db.Error();
            // Needed before the next round binds again; it also forgets the old values.
            ins.Reset();
        }
        ASSERT_TRUE(db.Commit());
    }
    CipherDb db;
    ASSERT_TRUE(db.Open(Wide(file), "K3Y", true)) << db.Error();
    auto enc = db.Prepare("PRAGMA encoding;");
    ASSERT_TRUE(enc.Step());
    // The encoding is fixed when a file is created, so this shows the effect of the UTF-16 open
    // used by Open.
    EXPECT_EQ(enc.Text(0), L"UTF-16le");
    auto sel = db.Prepare("select Name, N from T where N = ?1;");
    sel.Bind(1, int64_t{2});
    ASSERT_TRUE(sel.Step());
    EXPECT_EQ(sel.Text(0), text);
    EXPECT_EQ(sel.Int(1), 2);
    // The rows hold N = 0, 1 and 2, so one matches. Done() then shows that the second step found
    // the end and did not fail.
    EXPECT_FALSE(sel.Step());
    EXPECT_TRUE(sel.Done());

    // The command line of the same library reads it with the key, and not without.
    int status = 0;
    std::string out = SqlcipherCli(file, "PRAGMA key = \"K3Y\";\nselect count(*) from T;\n", &status);
    EXPECT_NE(out.find("3"), std::string::npos) << out;
    out = SqlcipherCli(file, "select count(*) from T;\n", &status);
    EXPECT_NE(out.find("not a database"), std::string::npos) << out;
}

TEST(CipherDb, WrongKeyMissingOrForeignFileFailsAtOpen) {
    vemo::test::TempDir dir;
    auto file = dir.path() / "keyed.db";
    {
        CipherDb db;
        ASSERT_TRUE(db.Open(Wide(file), "right"));
        ASSERT_TRUE(db.Exec("create table T (A Text);"));
    }
    vemo::test::WriteFile(dir.path() / "junk.db", std::string(4096, 'x'));
    struct Case { std::filesystem::path path; const char* key; bool mustExist; };
    // An empty key skips the keying, so the encrypted file is read as a plain one. junk.db has the
    // size of a page but no valid content. missing.db is refused before the library is called.
    for (const Case& c : {Case{file, "wrong", true}, Case{file, "", true},
                          Case{dir.path() / "junk.db", "right", true},
                          Case{dir.path() / "missing.db", "right", true}}) {
        CipherDb db;
        EXPECT_FALSE(db.Open(Wide(c.path), c.key, c.mustExist)) << c.path << " " << c.key;
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(db.Error().empty());
    }
    // A plain sqlite3_open16 would have left a new file here; mustExist has to prevent that.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.db"));
}

TEST(CipherDb, BadSqlIsReportedNotRun) {
    vemo::test::TempDir dir;
    CipherDb db;
    ASSERT_TRUE(db.Open(Wide(dir.path() / "a.db"), "k"));
    EXPECT_FALSE(db.Prepare("selec nothing").Valid());
    EXPECT_NE(db.Error().find("syntax"), std::string::npos) << db.Error();
    ASSERT_TRUE(db.Exec("create table T (A Text UNIQUE);"));
    auto ins = db.Prepare("insert into T values (?1);");
    ins.Bind(1, std::wstring_view(L"x"));
    EXPECT_TRUE(ins.Run());
    ins.Reset();
    // The same value again breaks the UNIQUE rule when the statement runs, not when it is bound,
    // so the failure shows in Run.
    ins.Bind(1, std::wstring_view(L"x"));
    EXPECT_FALSE(ins.Run());
    EXPECT_NE(db.Error().find("UNIQUE"), std::string::npos) << db.Error();
}

// ---- a database from someone else ------------------------------------------------------------

namespace {

// A file with one table T of `rows` rows of text `width` characters long.
std::filesystem::path MakeFile(const vemo::test::TempDir& dir, const char* name, std::string_view key, int rows,
                               int width) {
    auto file = dir.path() / name;
    CipherDb db;
    // EXPECT and not ASSERT, because the fatal checks of GoogleTest return without a value and
    // this function returns a path.
    EXPECT_TRUE(db.Open(Wide(file), key)) << db.Error();
    EXPECT_TRUE(db.Exec("create table T (ID Integer primary key, A Text); create index TA on T(A);"));
    EXPECT_TRUE(db.Begin());
    auto ins = db.Prepare("insert into T (A) values (?1);");
    for (int i = 0; i < rows; ++i) {
        // The letters repeat after 26 rows: row 0 and row 26 both hold "aaa...". The index on A is
        // not unique, so that is allowed.
        ins.Bind(1, std::wstring(static_cast<size_t>(width), static_cast<wchar_t>(L'a' + i % 26)));
        EXPECT_TRUE(ins.Run()) << db.Error();
        ins.Reset();
    }
    EXPECT_TRUE(db.Commit());
    return file;
}

}  // namespace

TEST(CipherDb, UntrustedFileIsReadOnlyAndMustExist) {
    vemo::test::TempDir dir;
    auto file = MakeFile(dir, "u.db", "k", 3, 10);
    CipherDb db;
    ASSERT_TRUE(db.OpenUntrusted(Wide(file), "k")) << db.Error();
    auto count = db.Prepare("select count(*) from T;");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 3);
    // Reading has just worked, so these refusals come from the read-only open and query_only, not
    // from a bad key.
    EXPECT_FALSE(db.Exec("insert into T (A) values ('x');"));
    EXPECT_FALSE(db.Exec("create table U (A);"));
    // count is still alive here. Close allows that, and the same CipherDb is then used for two
    // more opens.
    db.Close();
    EXPECT_FALSE(db.OpenUntrusted(Wide(dir.path() / "none.db"), "k"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.db"));
    EXPECT_FALSE(db.OpenUntrusted(Wide(file), "wrong"));
}

TEST(CipherDb, UntrustedStatementsEndAtTheTimeAndLengthLimits) {
    vemo::test::TempDir dir;
    // Open makes the file UTF-16, so 5000 characters take 10000 bytes: within the limit of 20000
    // set below, while three of them joined are past it.
    auto file = MakeFile(dir, "u.db", "k", 2, 5000);
    CipherDb db;
    vemo::db::UntrustedLimits limits;
    limits.stepMilliseconds = 200;
    limits.maxValueBytes = 20000;
    ASSERT_TRUE(db.OpenUntrusted(Wide(file), "k", limits)) << db.Error();
    // A step without end (what a recursive view in a hostile file makes) is ended.
    auto endless = db.Prepare("with recursive r(x) as (select 1 union all select x + 1 from r) "
                              "select count(*) from r;");
    ASSERT_TRUE(endless.Valid()) << db.Error();
    // The count needs the last row of a recursion that has none, so the step yields nothing until
    // OnProgress ends it after about 200 ms.
    EXPECT_FALSE(endless.Step());
    EXPECT_FALSE(endless.Done());
    EXPECT_NE(db.Error().find("time limit of 200 ms"), std::string::npos) << db.Error();
    // A value past the length limit is refused, one within it is read; the connection goes on.
    auto big = db.Prepare("select A || A || A || A || A from T;");
    // Five copies would take 50000 bytes. The SQL itself is valid; the limit is met when the value
    // is built.
    EXPECT_FALSE(big.Step());
    EXPECT_NE(db.Error().find("longer than the limit"), std::string::npos) << db.Error();
    auto fits = db.Prepare("select length(A) from T;");
    ASSERT_TRUE(fits.Step()) << db.Error();
    EXPECT_EQ(fits.Int(0), 5000);
}

TEST(CipherDb, QuickCheckTellsADamagedPage) {
    vemo::test::TempDir dir;
    auto file = MakeFile(dir, "plain.db", "", 400, 40);  // no key: the pages can be edited
    {
        CipherDb db;
        ASSERT_TRUE(db.OpenUntrusted(Wide(file), "")) << db.Error();
        EXPECT_TRUE(db.QuickCheck()) << db.Error();
    }
    // The cell count of the table's root page (page 2, an interior page after 400 rows) is
    // made far larger than the page can hold.
    std::string bytes = vemo::test::ReadFile(file);
    // Bytes 16 and 17 of the file header hold the page size, high byte first: 0x10 0x00 gives
    // 4096.
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    ASSERT_GT(bytes.size(), 3 * pageSize);
    // Page 2 starts at offset pageSize, and bytes 3 and 4 of its header are the cell count, which
    // becomes 0x7FFF = 32767. At two bytes for each cell pointer, these alone would need 65534
    // bytes.
    bytes[pageSize + 3] = '\x7f';
    bytes[pageSize + 4] = '\xff';
    vemo::test::WriteFile(file, bytes);
    CipherDb db;
    // A refusal at the open is accepted as well. If the file opens, because the schema is on page
    // 1, QuickCheck must find the damage.
    if (db.OpenUntrusted(Wide(file), "")) {
        EXPECT_FALSE(db.QuickCheck());
        EXPECT_FALSE(db.Error().empty());
    }
}
