// Attachments: stored once per server id, read back newest first, found by digest within the
// user's rows, listed for the download sync per unit, and summed for the quota.

#include <gtest/gtest.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Code/RecordVault/Storage/tests/support/StorageHarness.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Unicode.h"

using namespace storage_test;

namespace {

// Exercises attachment storage through db(): single and listed reads, the download list, local
// paths and size totals. SetUp creates a user and two units; the helpers then add folders,
// literature and attachment rows under them, partly through the storage calls and partly by direct
// SQL where a test needs a state such as a recycled link or a hostile unit name. Server ids come
// from ServerId, which offsets a small number by a hash of the test user. The path tests compare
// results either with an exact text or with Escapes, which splits a path and reports the first
// component that breaks a rule.
class AttachmentsTest : public StorageTest {
protected:
    // `user` has to be set before Unit runs, because both units are stored under it.
    void SetUp() override {
        StorageTest::SetUp();
        user = TestUser();
        vunA = Unit(L"Alpha");
        vunB = Unit(L"Beta");
    }
    // Uses EXPECT rather than ASSERT because a gtest ASSERT can only return from a void function;
    // a failed AddVun is recorded and the id is returned as it stands.
    std::wstring Unit(const std::wstring& name) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = name;
        std::wstring id;
        EXPECT_EQ(db()->AddVun(v, user, id), 0);
        return id;
    }
    // The unit's id is also the parent, so the folder sits directly under the unit. Its guid is
    // read back from the object after AddCategory.
    std::wstring Folder(const std::wstring& vun) {
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"F";
        f->sParentGuid = vun;
        EXPECT_EQ(db()->AddCategory(f, vun, user), 0);
        return f->sCategoryGuid;
    }
    // `file` goes into the SQL literal unescaped, so a caller must write it as SQL text:
    // L"old\\\\paper.pdf" reaches the server with two backslashes and is stored as old\paper.pdf.
    std::wstring Literature(const std::wstring& file) {
        std::wstring id = CreateGuidString();
        EXPECT_EQ(Exec(L"insert into litera_info (literature_id, user_id, title, file_path) values ('" + id + L"', '" +
                       user + L"', 't', '" + file + L"')"),
                  0);
        return id;
    }
    // Returns the storage code so that the caller can assert it. An empty `owner` means the
    // fixture's user.
    int Add(int serverId, const std::wstring& lit, const std::wstring& note, int type, const std::wstring& md5,
            const std::wstring& time, int size, const std::wstring& owner = L"") {
        auto a = std::make_shared<SAdjunctInfo>();
        a->nServerId = serverId;
        // The guid and file name follow from the server id, so adding the same id twice offers the
        // same guid with other contents.
        a->sAdjunctGuid = L"adj" + std::to_wstring(serverId);
        a->sFileName = L"file" + std::to_wstring(serverId) + L".pdf";
        a->sLiteratureGuid = lit;
        a->sNoteGuid = note;
        a->nAdjunctType = type;
        a->sMd5 = md5;
        a->sServerModifyTime = time;
        a->nFileSize = size;
        return db()->AddAdjunctInfo(a, owner.empty() ? user : owner);
    }
    std::wstring user, vunA, vunB;
};

// The remainder (0 to 99999) times 100 leaves two digits for `base`: remainder 123 and base 30
// give 12330. `base` must stay below 100, and the largest result, just under ten million, fits an
// int.
int ServerId(int base) { return static_cast<int>(std::hash<std::wstring>{}(TestUser()) % 100000) * 100 + base; }

}  // namespace

TEST_F(AttachmentsTest, RowsAreStoredOnceAndReadNewestFirst) {
    std::wstring lit = Literature(L"paper.pdf");
    // Ids and times run against each other: id 1 carries the 2021 stamp and id 2 the 2020 one. A
    // read that answers id 2 therefore went by server id, not by time.
    ASSERT_EQ(Add(ServerId(1), lit, L"", 0, L"m1", L"2021-01-01 00:00:00", 10), 0);
    ASSERT_EQ(Add(ServerId(2), lit, L"", 0, L"m2", L"2020-01-01 00:00:00", 20), 0);
    ASSERT_EQ(Add(ServerId(3), lit, L"note", 1, L"m3", L"2022-01-01 00:00:00", 30), 0);
    // The same server id again: the stored row stays.
    ASSERT_EQ(Add(ServerId(1), lit, L"", 0, L"changed", L"2023-01-01 00:00:00", 99), 0);
    // The repeated add answered 0, so only the stored digest tells that it was ignored: "m1" and
    // not "changed".
    EXPECT_EQ(Cell(L"select md5 from adjunct_info where server_id = " + std::to_wstring(ServerId(1))), "m1");

    auto one = std::make_shared<SAdjunctInfo>();
    ASSERT_EQ(db()->GetAdjunctInfo(one, lit, L""), 0);
    EXPECT_EQ(one->nServerId, ServerId(2));  // highest server id, not the note's
    EXPECT_EQ(one->sUserId, user);
    EXPECT_EQ(one->sServerModifyTime, L"2020-01-01 00:00:00");
    auto none = std::make_shared<SAdjunctInfo>();
    EXPECT_EQ(db()->GetAdjunctInfo(none, L"missing", L""), DB_ERR_NO_ADJUNCT);
    // A miss leaves the caller's object equal to a default one, besides answering
    // DB_ERR_NO_ADJUNCT.
    EXPECT_EQ(*none, SAdjunctInfo());

    std::vector<std::shared_ptr<SAdjunctInfo>> list;
    // Type 0 selects by literature id. The row with id 3 belongs to the same literature but has
    // type 1, so two rows are left.
    ASSERT_EQ(db()->GetAdjunctInfo(list, user, lit, 0), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->nServerId, ServerId(2));
    // Types 0 and 1 are accepted here; 2 is refused with an error instead of giving an empty list.
    EXPECT_EQ(db()->GetAdjunctInfo(list, user, lit, 2), DB_ERR_BAD_STATEMENT);
    list.clear();
    // With type 1 the same parameter is matched against the note's guid instead of the literature
    // id.
    ASSERT_EQ(db()->GetAdjunctInfo(list, user, L"note", 1), 0);
    ASSERT_EQ(list.size(), 1u);

    // By digest: only the user's own rows.
    std::wstring other = TestUser(L"other");
    // The other user's row hangs on the same literature id, so only the user condition can keep it
    // out of the first digest search.
    ASSERT_EQ(Add(ServerId(4), lit, L"", 0, L"shared", L"2020-01-01 00:00:00", 1, other), 0);
    list.clear();
    // No match is an error code here, not 0 with an empty list.
    EXPECT_EQ(db()->GetAdjunctInfoByMD5(list, L"shared", user), DB_ERR_NO_ADJUNCT);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(db()->GetAdjunctInfoByMD5(list, L"shared", other), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->sUserId, other);
}

TEST_F(AttachmentsTest, DownloadListGivesTheNewestFilePerUnit) {
    std::wstring fa = Folder(vunA), fb = Folder(vunB);
    // Three cases: `lit` has three files and links in both units, `bare` has a link but no file,
    // and `binned` has only a recycled link.
    std::wstring lit = Literature(L"old\\\\paper.pdf"), bare = Literature(L"bare.pdf"), binned = Literature(L"b.pdf");
    // The newest by server time comes first whatever the insertion order.
    ASSERT_EQ(Add(ServerId(10), lit, L"", 0, L"older", L"2019-01-01 00:00:00", 5), 0);
    // The newest stamp sits on the middle id, so choosing by lowest or highest server id, or by
    // insertion order, would give the wrong digest.
    ASSERT_EQ(Add(ServerId(11), lit, L"", 0, L"newest", L"2024-01-01 00:00:00", 7), 0);
    ASSERT_EQ(Add(ServerId(12), lit, L"", 0, L"middle", L"2021-01-01 00:00:00", 6), 0);
    std::wstring link;
    ASSERT_EQ(db()->AddCategoryLitera(link, vunA, fa, user, lit), 0);
    ASSERT_EQ(db()->AddCategoryLitera(link, vunB, fb, user, lit), 0);
    ASSERT_EQ(db()->AddCategoryLitera(link, vunA, fa, user, bare), 0);
    // This must stay the last link added: `link` is reused by each call, and the update below
    // recycles whichever link it holds.
    ASSERT_EQ(db()->AddCategoryLitera(link, vunA, fa, user, binned), 0);
    Exec(L"update category_litera set is_recycled = 1 where category_litera_id = '" + link + L"'");

    std::vector<std::shared_ptr<SDataAjunct>> out;
    ASSERT_EQ(db()->GetAllLiterAdjunctByUserId(out, user), 0);
    std::vector<std::shared_ptr<SDataAjunct>> ofLit, ofBare;
    for (auto& d : out) {
        if (d->sOwnerGuid == lit) ofLit.push_back(d);
        if (d->sOwnerGuid == bare) ofBare.push_back(d);
        EXPECT_NE(d->sOwnerGuid, binned);
    }
    // One entry per unit, not per file: three files and two units give two entries.
    ASSERT_EQ(ofLit.size(), 2u);
    // The entries come in order of unit id, and the ids are generated, so which unit is first is
    // worked out at run time. If vunA sorts lower, index 0 is the Alpha path.
    const bool aFirst = vunA < vunB;
    const std::wstring sync = GetSyncPathIni();
    // Only the last component of the stored name is used: the "old" directory is dropped, and the
    // unit's folder is its name and id joined by an underscore.
    EXPECT_EQ(ofLit[aFirst ? 0 : 1]->sLocalPath, sync + user + L"\\Literature\\Alpha_" + vunA + L"\\paper.pdf");
    EXPECT_EQ(ofLit[aFirst ? 1 : 0]->sLocalPath, sync + user + L"\\Literature\\Beta_" + vunB + L"\\paper.pdf");
    for (auto& d : ofLit) {
        EXPECT_EQ(d->sMd5, L"newest");
        EXPECT_EQ(d->nFileSize, 7);
        EXPECT_EQ(d->nType, 0);
    }
    // A linked literature without any file is still listed, with an empty guid and size 0.
    ASSERT_EQ(ofBare.size(), 1u);
    EXPECT_TRUE(ofBare[0]->sAdjunctGuid.empty());
    EXPECT_EQ(ofBare[0]->nFileSize, 0);
}

TEST_F(AttachmentsTest, LocalPathsStayInsideTheUserFolder) {
    const std::wstring sync = GetSyncPathIni();
    // Two rounds of escaping, C++ and then SQL, leave ..\..\evil as the stored name.
    Exec(L"update vun_info set vun_name = '..\\\\..\\\\evil' where vun_id = '" + vunA + L"'");
    std::wstring path;
    EXPECT_EQ(db()->GetLocalFilePath(L"x\\\\y.pdf", user, vunA, path), 0);
    // Separators inside a unit name become underscores, so the name stays one component:
    // ..\..\evil turns into .._.._evil, which no longer climbs.
    EXPECT_EQ(path, sync + user + L"\\Literature\\.._.._evil_" + vunA + L"\\y.pdf");
    // The user name is cleaned in the same way, and kTempReadVun leads to a fixed TempRead folder
    // without a unit name or id.
    EXPECT_EQ(db()->GetLocalFilePath(L"a.pdf", L"..\\up", kTempReadVun, path), 0);
    EXPECT_EQ(path, sync + L".._up\\Literature\\TempRead\\a.pdf");
    // For a webpage path the call answers 3, not 0, and still fills `path`. The directories are
    // kept, each ".." becomes "_", and the unit plays no part.
    EXPECT_EQ(db()->GetLocalFilePath(L"webpage\\..\\..\\x.html", user, vunA, path), 3);
    EXPECT_EQ(path, sync + user + L"\\webpage\\_\\_\\x.html");
}

TEST_F(AttachmentsTest, ListedFullPathsAgreeWithLocalFilePaths) {
    const std::wstring sync = GetSyncPathIni();
    Exec(L"update vun_info set vun_name = '..\\\\..\\\\evil' where vun_id = '" + vunA + L"'");
    // `vunName` must equal the name the update above stored: GetLocalFilePath is given only the
    // unit's id, while LiteratureFullPath is handed the name.
    struct Case {
        std::wstring stored, user, vunName;
    } cases[] = {{L"x\\y.pdf", user, L"..\\..\\evil"},
                 {L"webpage\\..\\..\\x.html", user, L"..\\..\\evil"},
                 {L"a.pdf", L"..\\up", L"..\\..\\evil"}};
    for (const Case& c : cases) {
        std::wstring local;
        // The return code is not checked, since the webpage case answers nonzero with a valid
        // path.
        db()->GetLocalFilePath(c.stored, c.user, vunA, local);
        EXPECT_EQ(storage_detail::LiteratureFullPath(c.stored, sync, c.user, vunA, c.vunName, vunA), local) << c.stored;
    }
}

// Where a path built from names leads: "" when it stays inside `root` with components a file
// system takes, else what is wrong with it.
std::string Escapes(const std::wstring& root, const std::wstring& path) {
    // A path shorter than the root, an empty one included, also compares unequal and is reported.
    if (path.compare(0, root.size(), root) != 0) return "outside the root";
    std::wstring rest = path.substr(root.size());
    size_t start = 0;
    // `start` may equal the length, so a trailing separator yields one last empty part, which
    // passes. For a\..\b the parts are "a" and then "..", where the check stops.
    while (start <= rest.size()) {
        // Both separators split, whatever the platform, so a backslash cannot hide a ".." inside
        // one part.
        size_t end = rest.find_first_of(L"\\/", start);
        std::wstring part = rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part == L"." || part == L"..") return "a component climbs";
        if (part.find(L'\0') != std::wstring::npos || part.find(L':') != std::wstring::npos)
            return "a NUL or drive in a component";
        // Measured in UTF-8 bytes, not characters: 100 CJK characters of three bytes each make 300
        // and would fail.
        if (vemo::text::WideToUtf8(part).size() > 255) return "a component too long for a file name";
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return "";
}

TEST_F(AttachmentsTest, EveryPathFromNamesStaysInsideTheSyncFolder) {
    const std::wstring sync = GetSyncPathIni();
    // The entry with a NUL is built with an explicit length of 9, as construction from the literal
    // alone would stop after the "a". The last entry is long both in characters and, at three
    // bytes each, even more in bytes.
    const std::wstring hostile[] = {
        L"..",
        L"../../../../../../../etc",
        L"..\\..\\..\\Windows",
        L"/etc/passwd",
        L"\\\\server\\share",
        L"C:\\Windows\\x",
        L"D:",
        std::wstring(L"a\0b/../..", 9),
        std::wstring(300, L'n'),
        std::wstring(300, L'文') + L".pdf",
    };
    for (const std::wstring& name : hostile) {
        SCOPED_TRACE(vemo::text::WideToUtf8(name).substr(0, 40));
        // The name takes the place of the user, then of unit id and unit name together, then of
        // the name beside the fixed TempRead unit.
        EXPECT_EQ(Escapes(sync, UnitLiteratureFolder(sync, name, vunA, L"Alpha")), "");
        EXPECT_EQ(Escapes(sync, UnitLiteratureFolder(sync, user, name, name)), "");
        EXPECT_EQ(Escapes(sync, UnitLiteratureFolder(sync, user, kTempReadVun, name)), "");
        EXPECT_EQ(Escapes(sync, sync + SafeRelativePath(name)), "");
        EXPECT_EQ(Escapes(sync, sync + SafeComponent(name)), "");
        // A stored file name, a saved page, a user and a unit name read from the records.
        std::wstring path;
        db()->GetLocalFilePath(name, user, vunA, path);
        EXPECT_EQ(Escapes(sync, path), "");
        // The webpage prefix takes the branch that keeps directories, so each component of the
        // name has to be cleaned, not just the last.
        db()->GetLocalFilePath(L"webpage\\" + name, user, vunA, path);
        EXPECT_EQ(Escapes(sync, path), "");
        db()->GetLocalFilePath(L"a.pdf", name, kBrowserImportVun, path);
        EXPECT_EQ(Escapes(sync, path), "");
        EXPECT_EQ(Escapes(sync, storage_detail::LiteratureFullPath(name, sync, name, vunA, name, name)), "");
        EXPECT_EQ(Escapes(sync, storage_detail::LiteratureFullPath(L"webpage/" + name, sync, name, vunA, name, vunA)), "");
    }
    // A unit's name in the records is read back from the database too.
    for (const std::wstring& name : hostile) {
        if (name.find(L'\0') != std::wstring::npos) continue;  // not storable as text
        std::wstring escaped;
        for (wchar_t c : name) escaped += c == L'\\' ? std::wstring(L"\\\\") : c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
        Exec(L"update vun_info set vun_name = '" + escaped + L"' where vun_id = '" + vunA + L"'");
        std::wstring path;
        EXPECT_EQ(db()->GetLocalFilePath(L"a.pdf", user, vunA, path), 0);
        EXPECT_EQ(Escapes(sync, path), "") << vemo::text::WideToUtf8(name).substr(0, 40);
    }
    // Long names keep a short extension.
    EXPECT_EQ(SafeComponent(std::wstring(300, L'n') + L".pdf"), std::wstring(196, L'n') + L".pdf");
}

TEST_F(AttachmentsTest, NoteFilesAndSizesCountOnlyWhatIsKept) {
    std::wstring f = Folder(vunA);
    std::wstring lit = Literature(L"p.pdf"), onlyBin = Literature(L"q.pdf");
    std::wstring link;
    ASSERT_EQ(db()->AddCategoryLitera(link, vunA, f, user, lit), 0);
    ASSERT_EQ(db()->AddCategoryLitera(link, vunA, f, user, onlyBin), 0);
    Exec(L"update category_litera set is_recycled = 1 where category_litera_id = '" + link + L"'");
    ASSERT_EQ(Add(ServerId(20), lit, L"", 0, L"a", L"2020-01-01 00:00:00", 100), 0);
    // A row of size 0 and another type; the literature total below stays 100 + 0 + 50 = 150.
    ASSERT_EQ(Add(ServerId(21), lit, L"", 3, L"b", L"2020-01-01 00:00:00", 0), 0);
    ASSERT_EQ(Add(ServerId(22), onlyBin, L"", 0, L"c", L"2020-01-01 00:00:00", 50), 0);

    // Creates a note in vunA and then sets its pos_id by SQL. `pos` is pasted in unescaped, so it
    // must be plain text.
    auto note = [&](const std::wstring& pos) {
        auto n = std::make_shared<SNoteInfo>();
        n->sTitle = L"n";
        n->nTypeId = 1;
        EXPECT_EQ(db()->AddNote(n, {}, vunA, user), 0);
        Exec(L"update note_content set pos_id = '" + pos + L"' where note_id = '" + n->sNoteGuid + L"'");
        return n->sNoteGuid;
    };
    std::wstring kept = note(L"pos1"), noPos = note(L""), removed = note(L"pos3");
    Exec(L"update note_content set is_removed = 1 where note_id = '" + removed + L"'");
    ASSERT_EQ(Add(ServerId(30), L"", kept, 1, L"n1", L"2020-01-01 00:00:00", 3), 0);
    ASSERT_EQ(Add(ServerId(31), L"", noPos, 1, L"n2", L"2020-01-01 00:00:00", 4), 0);
    // The large size makes a mistake plain: counting the removed note would give 1007 instead of
    // 7.
    ASSERT_EQ(Add(ServerId(32), L"", removed, 1, L"n3", L"2020-01-01 00:00:00", 1000), 0);

    std::vector<std::shared_ptr<SDataAjunct>> notes;
    ASSERT_EQ(db()->GetNoteAdjunctInfo(notes, user, vunA), 0);
    std::vector<std::wstring> owners;
    for (auto& d : notes) owners.push_back(d->sOwnerGuid);
    // A note with an empty pos_id is left out of this list, though its 4 bytes still count in the
    // note total below (3 + 4).
    EXPECT_EQ(std::count(owners.begin(), owners.end(), noPos), 0);
    EXPECT_EQ(std::count(owners.begin(), owners.end(), kept), 1);

    // Starting at -1 shows that the calls really write their results.
    int literature = -1, noteSize = -1;
    ASSERT_EQ(db()->GetLiteraFileSize(literature, user), 0);
    EXPECT_EQ(literature, 150);  // the literature only in the bin still counts
    ASSERT_EQ(db()->GetNoteFileSize(noteSize, user), 0);
    EXPECT_EQ(noteSize, 7);  // the removed note does not
    unsigned total = 0;
    ASSERT_EQ(db()->GetAdjunctFileSize(total, user), 0);
    // The overall total is the sum of the other two: 150 + 7.
    EXPECT_EQ(total, 157u);
}
