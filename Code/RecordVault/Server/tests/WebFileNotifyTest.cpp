// The ends of file transfers as the web-service client reports them, driven through the
// request server's IWebServiceNotify operations in the test process: `file_transfer` rows,
// attachment registration, package unpacking, suspending the sync on code 302, and the notices
// 10165, 10174 and 10211 on real connections.

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/tests/support/InProcessServer.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace recordvault_test;
using storage_test::Cell;
using storage_test::Exec;
using storage_test::OnWorker;
namespace fs = std::filesystem;

namespace {

// Table-free CRC-32 in the bit-reversed form that zip readers check. The register starts at all
// ones and is inverted at the end, so empty data gives ~0xFFFFFFFF = 0. A wrong value here would
// let an unpacker reject an entry as damaged.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // `0u - (crc & 1u)` is 0 when the low bit is clear and 0xFFFFFFFF when it is set, so the
        // polynomial is mixed in only if a 1 is shifted out. The unsigned wrap-around is well
        // defined.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of stored (uncompressed) entries with exactly these names.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Local headers with their data go to `out` while the matching directory records gather in
    // `central`. One pass can fill both because the directory is appended only after the last
    // entry.
    std::string out, central;
    // Zip numbers are little-endian whatever the host: the low byte goes first here, and `u32`
    // sends its low half first. 0x04034b50 therefore comes out as the bytes 50 4B 03 04, the "PK"
    // mark of a local header.
    auto u16 = [](std::string& s, uint16_t v) { s += {char(v & 0xFF), char(v >> 8)}; };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, static_cast<uint16_t>(v & 0xFFFF));
        u16(s, static_cast<uint16_t>(v >> 16));
    };
    for (const auto& [name, data] : entries) {
        // The offset must be taken before the header is written, since the directory points at the
        // header and not at the data. A first entry "a.txt" holding "first" takes 30 + 5 + 5
        // bytes, so the second one starts at offset 40.
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = Crc32(data);
        const auto size = static_cast<uint32_t>(data.size());
        const auto nameSize = static_cast<uint16_t>(name.size());
        u32(out, 0x04034b50);
        // 0x21 is day 1 of month 1 in the packed date (1 << 5 | 1) with year 0, meaning 1980. A
        // plain 0 would name month 0 and day 0, which is no date.
        for (uint16_t v : {20, 0, 0, 0, 0x21}) u16(out, v);  // version, flags, stored, time, date
        // Compressed and original size are the same number because the data is stored as it is.
        for (uint32_t v : {crc, size, size}) u32(out, v);
        u16(out, nameSize);
        u16(out, 0);
        // The name is written without any normalising, so "../" and absolute names reach the
        // unpacker just as the package test spells them.
        out += name + data;
        u32(central, 0x02014b50);
        // A directory record has one more version field in front than a local header (the version
        // that made it), hence six values against five.
        for (uint16_t v : {20, 20, 0, 0, 0, 0x21}) u16(central, v);
        for (uint32_t v : {crc, size, size}) u32(central, v);
        // After the name length come zero lengths for the extra field and comment, then disk
        // number and internal attributes. The 32-bit external attributes and the header offset
        // follow.
        for (uint16_t v : {nameSize, uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(0)}) u16(central, v);
        u32(central, 0);
        u32(central, offset);
        central += name;
    }
    // Taken before the directory is appended, so it is the place where the directory begins. The
    // end record needs it next to the directory's size.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    u32(out, 0x06054b50);
    for (uint16_t v : {0, 0}) u16(out, v);
    // The entry count is written twice, for this disk and for the whole archive; they agree
    // because there is a single disk.
    for (int i = 0; i < 2; ++i) u16(out, static_cast<uint16_t>(entries.size()));
    u32(out, static_cast<uint32_t>(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

// A text as a quoted SQL value.
std::wstring SqlText(const std::wstring& text) {
    std::wstring out = L"'";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'\'') out += L'\\';
        out += c;
    }
    return out + L"'";
}

// Fixture for tests that call the server object directly and then look at both results of a call:
// the rows left in the database and the frames that arrive at the two clients. Notices are read in
// order of arrival, so a test has to consume the expected ones before it can claim that nothing
// more is waiting.
class WebFileNotify : public InProcessServerTest {
protected:
    void SetUp() override {
        InProcessServerTest::SetUp();
        // A fatal failure in the base set-up only returns from that function. Without this check
        // the units would be added through a server and database that may not be there.
        if (HasFatalFailure()) return;
        unitA = Unit(L"Alpha");
        unitB = Unit(L"Beta");
    }

    // Returns the id that `AddVun` fills in. The check is EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    std::wstring Unit(const std::wstring& name) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = name;
        std::wstring id;
        EXPECT_EQ(db()->AddVun(v, user, id), 0);
        return id;
    }
    // A literature with the file "paper.pdf", linked into the given units.
    std::wstring Literature(const std::vector<std::wstring>& units) {
        const std::wstring id = CreateGuidString();
        Exec(L"insert into litera_info (literature_id, user_id, title, file_path) values ('" + id + L"', '" + user +
             L"', 'Title', 'paper.pdf')");
        for (const auto& unit : units) {
            // The unit's id serves as category and as unit, and both flags are 0, so the link
            // counts as neither recycled nor removed. Units named here need not come from `Unit`:
            // the tests also pass built-in names such as "TempRead".
            Exec(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, "
                 L"is_recycled, is_removed) values ('" +
                 CreateGuidString() + L"', '" + unit + L"', '" + unit + L"', '" + user + L"', '" + id + L"', 0, 0)");
        }
        return id;
    }
    // An empty `owner` means the fixture's own user; the tests pass another one to play a transfer
    // that belongs to somebody else.
    std::shared_ptr<SAdjunctInfo> Adjunct(const std::wstring& literature, int type, const std::wstring& guid,
                                          const std::wstring& owner = L"") {
        auto a = std::make_shared<SAdjunctInfo>();
        a->sUserId = owner.empty() ? user : owner;
        a->sLiteratureGuid = literature;
        a->sAdjunctGuid = guid;
        a->nAdjunctType = type;
        // Derived from the guid so that equal guids get equal numbers within a run. The modulus
        // keeps the value below 1,000,000,000, which fits a signed 32-bit field.
        a->nServerId = static_cast<int32_t>(std::hash<std::wstring>{}(guid) % 1000000000);
        a->sFileName = L"paper.pdf";
        return a;
    }
    static std::shared_ptr<SWebApiResult> Result(int success, int code = 0, const std::wstring& message = L"") {
        auto r = std::make_shared<SWebApiResult>();
        r->nIsSuccess = success;
        r->nErrorCode = code;
        r->sErrorMessage = message;
        return r;
    }
    // Plants a row with error 3 before a transfer ends, so that a later "none" from `Row` proves a
    // deletion and not merely that nothing was ever written.
    void TransferRow(const std::wstring& path, const std::wstring& owner = L"") {
        auto info = std::make_shared<SFileTransferInfo>();
        info->sUserId = owner.empty() ? user : owner;
        info->sFilePath = path;
        info->nErrorId = 3;
        ASSERT_EQ(db()->AddFileTransferInfo(info), 0);
    }
    // "error_id" of the row of that file, "none" without one.
    std::string Row(const std::wstring& path, const std::wstring& owner = L"") {
        // Counting first keeps a missing row apart from one whose error_id is 0, a value that code
        // 1002 really stores.
        std::string n = Cell(L"select count(*) from file_transfer where user_id = '" + (owner.empty() ? user : owner) +
                             L"' and file_path = " + SqlText(path));
        if (n == "0") return "none";
        return Cell(L"select error_id from file_transfer where user_id = '" + (owner.empty() ? user : owner) +
                    L"' and file_path = " + SqlText(path));
    }
    void Upload(const std::wstring& path, std::shared_ptr<SAdjunctInfo> a, std::shared_ptr<SWebApiResult> r) {
        OnWorker([&] { server->OnUploadFileNotify(path, a, r); });
    }
    void Download(const std::wstring& path, std::shared_ptr<SAdjunctInfo> a, std::shared_ptr<SWebApiResult> r) {
        OnWorker([&] { server->OnDownloadFileNotify(path, a, r); });
    }
    ::testing::AssertionResult TransferNotice(int32_t code, const std::wstring& path) {
        SFrame f;
        auto r = NextNotice(mainProgram, 10211, &f);
        if (!r) return r;
        CMsgBuffer b = BodyStream(f);
        int32_t got = b.ReadInt32();
        std::wstring gotPath;
        b.ReadString(gotPath);
        // The cursor must also have reached the end of the body, so extra trailing fields fail the
        // check as much as a wrong code or path.
        if (got != code || gotPath != path || b.GetCursor() != b.GetLength())
            return ::testing::AssertionFailure() << "10211 carries " << got << " and a path of " << gotPath.size()
                                                 << " characters";
        return ::testing::AssertionSuccess();
    }
    // Expects the list to be the last thing in the body. Whatever precedes it, such as the message
    // of notice 10174, must be read from the same buffer first.
    std::vector<std::shared_ptr<SLiteratureInfo>> ReadCopies(CMsgBuffer& b) {
        std::vector<std::shared_ptr<SLiteratureInfo>> copies;
        ReadVector(b, copies);
        EXPECT_EQ(b.GetCursor(), b.GetLength());
        return copies;
    }
    std::wstring UnitFile(const std::wstring& unit) {
        std::wstring path;
        db()->GetLocalFilePath(L"paper.pdf", user, unit, path);
        return path;
    }

    std::wstring unitA, unitB;
};

TEST_F(WebFileNotify, UploadsThatSucceedRegisterTheAttachmentAndForgetTheTransferRow) {
    const std::wstring lit = Literature({unitA});
    struct Case {
        std::wstring attachment;
        bool registered;
    };
    // With an empty attachment id nothing is registered, yet the transfer row still goes and the
    // notices are the same as for a normal upload.
    for (const Case& c : {Case{L"adj-" + CreateGuidString(), true}, Case{L"", false}}) {
        const std::wstring path = L"D:\\up\\" + CreateGuidString() + L".pdf";
        TransferRow(path);
        Upload(path, Adjunct(lit, 0, c.attachment), Result(1));
        EXPECT_EQ(Row(path), "none");
        EXPECT_EQ(Cell(L"select count(*) from adjunct_info where literature_id = '" + lit + L"' and adjunct_id = '" +
                       c.attachment + L"'"),
                  c.registered ? "1" : "0");
        // 10200 arrives ahead of 10211 and has to be taken off the connection first; the Word
        // add-in gets neither.
        EXPECT_TRUE(NextNotice(mainProgram, 10200));
        EXPECT_TRUE(TransferNotice(1004, path));
        EXPECT_TRUE(NothingWaiting(mainProgram, 1));
        EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
    }
}

TEST_F(WebFileNotify, FailedUploadsLeaveTheirRowAndTellTheMainProgramOfCodes1000To1002) {
    const std::wstring lit = Literature({unitA});
    struct Case {
        int code;
        const char* errorId;
        bool notice;
    };
    // Each code maps to a stored error: 1000 gives 4, 1001 gives 1, 1002 gives 0. The last two
    // cases, 1003 and 500, both end as 3 and send no 10211.
    for (const Case& c : {Case{1000, "4", true}, Case{1001, "1", true}, Case{1002, "0", true},
                          Case{1003, "3", false}, Case{500, "3", false}}) {
        SCOPED_TRACE(c.code);
        const std::wstring path = L"D:\\up\\" + CreateGuidString() + L".pdf";
        // No row is planted here, so the one found below was created by the failure itself.
        Upload(path, Adjunct(lit, 1, L"adj"), Result(0, c.code, L"失败了"));
        EXPECT_EQ(Row(path), c.errorId);
        // Codes 1003 and 500 both leave error 3 for this user, so several rows can match; the
        // newest is the one this pass wrote.
        EXPECT_EQ(Cell(L"select error_msg from file_transfer where user_id = '" + user + L"' and error_id = " +
                       vemo::text::Utf8ToWide(c.errorId) + L" order by transfer_time desc limit 1"),
                  "失败了");
        EXPECT_TRUE(NextNotice(mainProgram, 10200));
        if (c.notice) EXPECT_TRUE(TransferNotice(c.code, path));
        EXPECT_TRUE(NothingWaiting(mainProgram, 1));
    }
    // Another user's failure is recorded without a notice.
    const std::wstring other = user + L"-other";
    const std::wstring path = L"D:\\up\\other.pdf";
    Upload(path, Adjunct(lit, 0, L"adj", other), Result(0, 1000));
    EXPECT_EQ(Row(path, other), "4");
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
}

TEST_F(WebFileNotify, Code302SuspendsTheSyncOnlyForTheSyncUser) {
    const std::wstring lit = Literature({unitA});
    MsgSyncHelper& sync = server->SyncHelper();
    for (bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        // The upload pass ends with both directions suspended. Without this reset the download
        // pass would fail its first two checks.
        sync.SuspendWork(0);
        const std::wstring path = L"D:\\t\\" + CreateGuidString() + L".pdf";
        auto fail = [&](const std::wstring& owner) {
            if (upload)
                Upload(path, Adjunct(lit, 1, L"adj", owner), Result(0, 302, L"logged out"));
            else
                Download(path, Adjunct(lit, 1, L"adj", owner), Result(0, 302, L"logged out"));
        };
        // The other user's failure has to come first: once the sync user's own 302 has suspended
        // the work, a wrongly handled foreign one could no longer be noticed.
        fail(user + L"-earlier");
        EXPECT_FALSE(sync.Download().IsSuspended());
        EXPECT_FALSE(sync.Upload().IsSuspended());
        fail(L"");
        EXPECT_TRUE(sync.Download().IsSuspended());
        EXPECT_TRUE(sync.Upload().IsSuspended());
        // The same code is stored as 3 for an upload and as 7 for a download. Both calls of `fail`
        // send a 10200, so two are read; 302 brings no 10211, and type 1 no 10174.
        EXPECT_EQ(Row(path), upload ? "3" : "7");
        EXPECT_TRUE(NextNotice(mainProgram, 10200));
        EXPECT_TRUE(NextNotice(mainProgram, 10200));
        EXPECT_TRUE(NothingWaiting(mainProgram, 1));
    }
}

TEST_F(WebFileNotify, DownloadedFilesTellEveryClientKindOfTheUnitsThatHoldTheLiterature) {
    // Three links but two expected copies: the built-in "TempRead" is left out of the notice.
    const std::wstring lit = Literature({unitA, unitB, L"TempRead"});
    const std::wstring path = L"D:\\down\\paper.pdf";
    TransferRow(path);
    Download(path, Adjunct(lit, 0, L"adj"), Result(1, 0, L"ok"));
    EXPECT_EQ(Row(path), "none");
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    for (FrameClient* c : {&mainProgram, &wordAddIn}) {
        SFrame f;
        ASSERT_TRUE(NextNotice(*c, 10165, &f));
        CMsgBuffer b = BodyStream(f);
        auto copies = ReadCopies(b);
        ASSERT_EQ(copies.size(), 2u);
        // Keyed by unit so that the order of the copies in the notice does not matter.
        std::map<std::wstring, std::wstring> paths;
        for (const auto& r : copies) {
            EXPECT_EQ(r->sLiterGuid, lit);
            EXPECT_EQ(r->sTitle, L"Title");
            paths[r->sVunGuid] = r->sPath;
        }
        EXPECT_EQ(paths, (std::map<std::wstring, std::wstring>{{unitA, UnitFile(unitA)}, {unitB, UnitFile(unitB)}}));
        // Guards the comparison above: if both units resolved to one path, it could not show that
        // each copy carries the path of its own unit.
        EXPECT_NE(UnitFile(unitA), UnitFile(unitB));
    }

    // Only in the built-in units: an empty list.
    const std::wstring builtIn = Literature({L"TempRead", L"BroswerImport"});
    Download(path, Adjunct(builtIn, 0, L"adj"), Result(1));
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    // The main program's copy is read as well, or it would still be waiting when the next case
    // expects silence there.
    EXPECT_TRUE(NextNotice(mainProgram, 10165));
    SFrame f;
    ASSERT_TRUE(NextNotice(wordAddIn, 10165, &f));
    CMsgBuffer b = BodyStream(f);
    EXPECT_TRUE(ReadCopies(b).empty());

    // Another type: the row goes, nobody hears of it.
    TransferRow(path);
    Download(path, Adjunct(lit, 1, L"adj"), Result(1));
    EXPECT_EQ(Row(path), "none");
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    EXPECT_TRUE(NothingWaiting(mainProgram, 1));
    EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
    // Another user's download: no notice either.
    Download(path, Adjunct(lit, 0, L"adj", user + L"-other"), Result(1));
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
}

TEST_F(WebFileNotify, FailedDownloadsOfTheSyncUserAreRecordedAndAnnouncedForFullTextsAndPackages) {
    const std::wstring lit = Literature({unitA});
    // Type 1 is the contrast to 0 and 3: its failure is recorded with the same error 7, but no
    // 10174 follows.
    for (int type : {0, 3, 1}) {
        SCOPED_TRACE(type);
        const std::wstring path = L"D:\\down\\" + CreateGuidString();
        Download(path, Adjunct(lit, type, L"adj"), Result(0, 404, L"没有文件"));
        EXPECT_EQ(Row(path), "7");
        EXPECT_EQ(Cell(L"select concat(adjunct_type, '|', literature_id, '|', error_msg, '|', adjunct_id) from "
                       L"file_transfer where user_id = '" + user + L"' and file_path = " + SqlText(path)),
                  std::to_string(type) + "|" + vemo::text::WideToUtf8(lit) + "|没有文件|adj");
        EXPECT_TRUE(NextNotice(mainProgram, 10200));
        if (type == 1) {
            EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
            continue;
        }
        SFrame f;
        ASSERT_TRUE(NextNotice(wordAddIn, 10174, &f));
        CMsgBuffer b = BodyStream(f);
        std::wstring message;
        b.ReadString(message);
        EXPECT_EQ(message, L"没有文件");
        auto copies = ReadCopies(b);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0]->sVunGuid, unitA);
        ASSERT_TRUE(NextNotice(mainProgram, 10174));
    }
    // Another user's failed download leaves nothing.
    const std::wstring other = user + L"-other";
    // Unlike a failed upload, which is stored under its owner whoever that is, another user's
    // failed download writes no row.
    Download(L"D:\\down\\x", Adjunct(lit, 0, L"adj", other), Result(0, 404));
    EXPECT_EQ(Row(L"D:\\down\\x", other), "none");
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    EXPECT_TRUE(NothingWaiting(wordAddIn, 2));
}

TEST_F(WebFileNotify, ADownloadedPackageUnpacksIntoItsFolderAndNothingEscapesIt) {
    vemo::test::TempDir dir("package");
    // The folder sits one level below the temporary directory, so "../outside.txt" would land
    // inside that directory, where the checks can see it and the clean-up is not left with a stray
    // file elsewhere.
    const fs::path folder = dir.path() / "Literature";
    fs::create_directories(folder);
    // The web service's package: two entries below the folder, one climbing out of it and one
    // with an absolute name.
    const fs::path package = folder / "pkg.dat";
    vemo::test::WriteFile(package, StoredZip({{"a.txt", "first"},
                                              {"sub/b.txt", "second"},
                                              {"../outside.txt", "escape"},
                                              {(dir.path() / "absolute.txt").string(), "escape"}}));
    // A copy left over from an earlier unpack is replaced, not unpacked.
    vemo::test::WriteFile(package.string() + ".zip", "stale");

    const std::wstring lit = Literature({unitA});
    const std::wstring path = vemo::text::Utf8ToWide(package.string());
    TransferRow(path);
    // The two escaping entries do not make the whole package fail: the good ones are unpacked, the
    // transfer row goes and 10165 is sent as for a full text.
    Download(path, Adjunct(lit, 3, L"adj"), Result(1));

    EXPECT_EQ(vemo::test::ReadFile((folder / "a.txt").string()), "first");
    EXPECT_EQ(vemo::test::ReadFile((folder / "sub" / "b.txt").string()), "second");
    EXPECT_FALSE(fs::exists(package));
    EXPECT_FALSE(fs::exists(package.string() + ".zip"));
    EXPECT_FALSE(fs::exists(dir.path() / "outside.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "absolute.txt"));
    // Catches an escape under a name the two checks above do not foresee: whatever lies below the
    // temporary directory must have the folder's path as its prefix, which the folder itself also
    // satisfies.
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().string().rfind(folder.string(), 0) == 0) << e.path();
    EXPECT_EQ(Row(path), "none");
    EXPECT_TRUE(NextNotice(mainProgram, 10200));
    SFrame f;
    ASSERT_TRUE(NextNotice(wordAddIn, 10165, &f));
    CMsgBuffer b = BodyStream(f);
    EXPECT_EQ(ReadCopies(b).size(), 1u);
}

}  // namespace
