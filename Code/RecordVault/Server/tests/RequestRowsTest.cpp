// Requests answered by rows of the request table, through the real data server and its database:
// each reply carries the bytes of its storage call made with the request's arguments in their
// places (reordered, skipped or fixed as the row has them) and written as the record stream
// writes its outputs, and a call that fails answers its code with no bytes. The bytes the
// storage gives are made in the database of the test's root before the server starts on it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"
#include "tests/harness/RequestArgs.h"

using namespace recordvault_test;

// A namespace of its own: the unity build compiles this file with the other request tests.
namespace wire_rows {

const std::wstring kUser = L"wire-reader";
const std::wstring kUnit = L"5EED0000000000000000000000000002";
const std::wstring kRecords[] = {L"44444444444444444444444444444444", L"55555555555555555555555555555555"};
const std::wstring kNote = L"NOTE0000000000000000000000000009";
constexpr int32_t kFolderNotFound = 0x20001F41;

// The keys the database makes while it is seeded.
struct SKeys {
    std::wstring folder, link;  // the unit's folder, the link of the first record in it
};

struct SWireRow {
    const char* what;
    int32_t id;
    Args args;
    int32_t result;
    // The storage call with the arguments in their places; writes its outputs into `out` when it
    // succeeds and returns its result.
    std::function<int(DBClient&, CMsgBuffer& out)> stored;
};

template <class T>
int Record(int rc, const std::shared_ptr<T>& record, CMsgBuffer& out) {
    if (rc == 0 && record) WriteRecord(out, *record);
    return rc;
}

template <class T>
int Records(int rc, const std::vector<std::shared_ptr<T>>& records, CMsgBuffer& out) {
    if (rc == 0) WriteRecordVector(out, records);
    return rc;
}

std::vector<SWireRow> Rows(const SKeys& k) {
    const std::wstring& lit = kRecords[0];
    return {
        {"a text", 10008, Args().Ws(kUnit), 0,
         [](DBClient&, CMsgBuffer& out) {
             out.WriteString(kUser);
             return 0;
         }},
        {"a count", 10019, Args().Ws(kUser).Ws(k.folder), 0,
         [](DBClient&, CMsgBuffer& out) {
             out.WriteInt32(2);
             return 0;
         }},
        {"a record", 10012, Args().Ws(kUnit).Ws(kUser).I32(-1).I32(0), 0,
         [](DBClient& db, CMsgBuffer& out) {
             auto unit = std::make_shared<SVunInfo>();
             return Record(db.GetVun(unit, kUnit, kUser, -1, 0), unit, out);
         }},
        {"records, the first two arguments swapped for the call", 10017, Args().Ws(kUnit).Ws(L"").Ws(kUnit).I32(-1), 0,
         [](DBClient& db, CMsgBuffer& out) {
             std::vector<std::shared_ptr<SLiteratureFolder>> folders;
             int rc = db.GetLiteratureFolder(folders, L"", kUnit, kUnit, -1);
             if (folders.size() != 1) return -1;  // the seeded folder is the unit's only one
             return Records(rc, folders, out);
         }},
        {"a record, the first argument unread and a fixed one behind the rest", 10018,
         Args().Ws(L"unused").Ws(kUser).Ws(k.folder).I32(-1), 0,
         [k](DBClient& db, CMsgBuffer& out) {
             auto folder = std::make_shared<SLiteratureFolder>();
             return Record(db.GetCategoryInfo(folder, kUser, k.folder, -1, 1), folder, out);
         }},
        {"a failed call", 10018, Args().Ws(L"").Ws(kUser).Ws(L"no such folder").I32(-1), kFolderNotFound,
         [](DBClient& db, CMsgBuffer& out) {
             auto folder = std::make_shared<SLiteratureFolder>();
             return Record(db.GetCategoryInfo(folder, kUser, L"no such folder", -1, 1), folder, out);
         }},
        {"texts, the first two arguments swapped", 10026, Args().Ws(lit).Ws(kUser).I32(0), 0,
         [k](DBClient&, CMsgBuffer& out) {
             out.WriteInt32(1).WriteString(k.folder);
             return 0;
         }},
        {"a map, the first two arguments swapped", 10034, Args().Ws(kUnit).Ws(kUser).Ws(k.folder).I32(-1), 0,
         [k](DBClient& db, CMsgBuffer& out) {
             std::map<std::wstring, std::shared_ptr<SLiteratureRelate>> states;
             int rc = db.GetMultiLiteratureAppendixMap(states, kUser, kUnit, k.folder, -1);
             if (states.size() != 2) return -1;
             if (rc == 0) WriteMap(out, states);
             return rc;
         }},
        {"a record, the arguments reversed", 10044, Args().Ws(k.folder).Ws(lit).Ws(kUser), 0,
         [k, lit](DBClient& db, CMsgBuffer& out) {
             auto link = std::make_shared<SCategoryLiteraInfo>();
             return Record(db.GetCategoryLitera(link, kUser, lit, k.folder), link, out);
         }},
        {"a record of the other form of the call", 10045, Args().Ws(kUser).Ws(k.link), 0,
         [k](DBClient& db, CMsgBuffer& out) {
             auto link = std::make_shared<SCategoryLiteraInfo>();
             return Record(db.GetCategoryLitera(link, kUser, k.link), link, out);
         }},
        {"a note the call makes, a fixed flag behind the arguments", 10062,
         Args().Ws(kUnit).Ws(kUser).Ws(kNote).I32(0).I32(-1), 0,
         [](DBClient& db, CMsgBuffer& out) {
             std::shared_ptr<SNoteInfo> note;
             return Record(db.GetNoteInfo(note, kUnit, kUser, kNote, 0, -1, 0), note, out);
         }},
        {"notes", 10063, Args().Ws(kUnit).Ws(kUser).Ws(lit).I32(-1), 0,
         [lit](DBClient& db, CMsgBuffer& out) {
             std::vector<std::shared_ptr<SNoteInfo>> notes;
             int rc = db.GetNoteInfoByLiterGuid(notes, kUnit, kUser, lit, -1);
             if (notes.size() != 1) return -1;
             return Records(rc, notes, out);
         }},
        {"an unsigned count", 10107, Args().Ws(kUser), 0,
         [](DBClient& db, CMsgBuffer& out) {
             unsigned size = 0;
             int rc = db.GetAdjunctFileSize(size, kUser);
             if (rc == 0) out.WriteInt32(static_cast<int32_t>(size));
             return rc;
         }},
        {"nothing", 10126, Args().Ws(L"unused").Ws(kUser).I32(0), 0,
         [](DBClient& db, CMsgBuffer&) { return db.ResetDownloadStatus(kUser, 0); }},
    };
}

// Seeds the unit, its folder, two records in it and a note on the first record, then gives the
// keys made and, row by row, the result and bytes of each row's storage call.
std::string SeedAndStore(DBClient* db) {
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunGuid = kUnit;
    unit->sVunName = L"线上单元";
    unit->sUserId = kUser;
    std::wstring unitId;
    if (db->AddVun(unit, kUser, unitId) != 0 || unitId != kUnit) return "no unit";
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"文献夹";
    folder->sParentGuid = kUnit;
    if (db->AddCategory(folder, kUnit, kUser) != 0) return "no folder";
    SKeys keys{folder->sCategoryGuid, L""};
    for (const std::wstring& id : kRecords) {
        auto record = std::make_shared<SLiteratureInfo>();
        record->sLiterGuid = id;
        record->sTitle = L"题名" + id.substr(0, 1);
        record->sDOI = L"10.1000/" + id;
        std::wstring link;
        if (db->AddLiterature(record, kUnit, kUser, keys.folder, link, 0) != 0) return "no record";
        if (keys.link.empty()) keys.link = link;
    }
    auto note = std::make_shared<SNoteInfo>();
    note->nMask = -1;
    note->sNoteGuid = kNote;
    note->sTitle = L"笔记";
    note->sLiterGuid = kRecords[0];
    note->nTypeId = 1;
    note->sTxtContent = L"笔记";
    if (db->AddNote(note, {}, kUnit, kUser) != 0) return "no note";

    CMsgBuffer out;
    out.WriteString(keys.folder).WriteString(keys.link);
    for (const SWireRow& row : Rows(keys)) {
        CMsgBuffer bytes;
        int rc = row.stored(*db, bytes);
        out.WriteInt32(rc).WriteInt32(static_cast<int32_t>(bytes.GetLength()));
        out.WriteBytes(bytes.GetData(), bytes.GetLength());
    }
    return Bytes(out);
}

class RequestRows : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        // The data server makes the database; the rows go in while it is down.
        ASSERT_TRUE(StartReady(server));
        server.Kill();
        stored = InDatabase(SeedAndStore);
        ASSERT_GT(stored.size(), 8u) << stored;
        ASSERT_TRUE(StartReady(server));
        ASSERT_TRUE(Connect(client));
    }

    std::string stored;
    ChildProcess server;
    FrameClient client;
};

TEST_F(RequestRows, ReplyTheBytesOfTheirStorageCallAndNothingWhenItFails) {
    Body made(stored);
    SKeys keys;
    keys.folder = made.Ws();
    keys.link = made.Ws();
    int32_t sequence = 0;
    for (const SWireRow& row : Rows(keys)) {
        SCOPED_TRACE(row.what);
        const int32_t storedResult = made.I32();
        const DWORD size = static_cast<DWORD>(made.I32());
        const BYTE* at = made.Stream().ReadBytes(size);
        const std::string storedBytes(reinterpret_cast<const char*>(at), size);
        ASSERT_EQ(storedResult, row.result) << "the storage call of request " << row.id;

        SFrame reply;
        ASSERT_TRUE(client.Send(row.id, ++sequence, 1, row.args.Bytes()));
        ASSERT_TRUE(client.Read(reply));
        EXPECT_EQ(reply.id, row.id);
        EXPECT_EQ(reply.sequence, sequence);
        EXPECT_EQ(reply.result, row.result) << "request " << row.id;
        EXPECT_EQ(reply.body, storedBytes) << "request " << row.id;
        if (row.result != 0) EXPECT_TRUE(reply.body.empty()) << "a failed call leaves the reply without outputs";
    }
    EXPECT_TRUE(made.Done());
}

}  // namespace wire_rows
