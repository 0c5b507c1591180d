// The note-side requests of port 7995 against the real data server and its database: every
// reply layout, notices reaching a client of the other kind after the requester's reply,
// grouped note lists in GBK order, deletion by position key and the note recycle bin, labels,
// conflicts, and the upload tasks the changes leave in the task table.

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "tests/harness/RequestArgs.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

using namespace recordvault_test;

namespace {

const std::wstring kUser = L"tester";
const std::wstring kUnit = L"5EED0000000000000000000000000001";
const std::wstring kLabel = L"标签一";
const std::wstring kFrom = L"2000-01-01 00:00:00", kTo = L"2100-01-01 00:00:00";

// Literature of the fixture, with Chinese titles.
struct SSeedLiterature {
    const wchar_t* id;
    const wchar_t* title;
};
const SSeedLiterature kLiterature[] = {
    {L"11111111111111111111111111111111", L"中国文学史"},
    {L"22222222222222222222222222222222", L"阿拉伯数字"},
    {L"33333333333333333333333333333333", L"北京地理"},
};

constexpr int32_t kNotFound = 0x20001F7F, kBadKind = 0x20001F78, kAdjunctExists = 0x20001F56,
                  kDownloadExists = 0x20001F58;

std::string Seed(DBClient* db) {
    auto vun = std::make_shared<SVunInfo>();
    vun->sVunGuid = kUnit;
    vun->sVunName = L"笔记单元";
    vun->sUserId = kUser;
    std::wstring vunId;
    if (db->AddVun(vun, kUser, vunId) != 0 || vunId != kUnit) return "no unit";
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"文献夹";
    folder->sVunGuid = kUnit;
    folder->sUserId = kUser;
    if (db->AddCategory(folder, kUnit, kUser) != 0) return "no folder";
    for (const SSeedLiterature& l : kLiterature) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLiterGuid = l.id;
        rec->sTitle = l.title;
        rec->sDOI = std::wstring(L"10.1000/") + l.id;
        std::wstring link;
        if (int rc = db->AddLiterature(rec, kUnit, kUser, folder->sCategoryGuid, link, 0); rc != 0)
            return "no literature: " + std::to_string(rc);
    }
    auto transfer = std::make_shared<SFileTransferInfo>();
    transfer->sUserId = kUser;
    transfer->sFilePath = L"/tmp/失败.pdf";
    transfer->sTransferTime = L"2024-01-01 10:00:00";
    transfer->sErrorMsg = L"上传失败";
    if (db->AddFileTransferInfo(transfer) != 0) return "no transfer row";
    // The fixture's own rows leave no upload tasks behind.
    return QueryLines(db, "delete from task") == "failed" ? "no task cleanup" : "seeded";
}

CMsgBuffer BodyStream(const std::string& bytes) {
    CMsgBuffer b;
    b.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    b.SetCursor(0);
    return b;
}

SNoteInfo Note(const std::wstring& id, const std::wstring& title, const std::wstring& literature,
               const std::wstring& pos = L"", int32_t type = 1) {
    SNoteInfo n;
    n.nMask = -1;
    n.sNoteGuid = id;
    n.sTitle = title;
    n.sLiterGuid = literature;
    n.sPosID = pos;
    n.nTypeId = type;
    n.sHtmlContent = L"<p>" + title + L"</p>";
    n.sTxtContent = title;
    n.nImportance = 3;
    return n;
}

// The label map of a grouped reply.
using LabelMap = std::map<std::wstring, std::set<std::wstring>>;

struct SGrouped {
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    LabelMap labels;
    std::map<std::wstring, std::wstring> titles;
};

// Reads the elements a layout names and fails unless they fill the body exactly:
//   n note, N notes, G groups, M label map, T title map, i i32, s ws, l label, L labels,
//   a attachment, r literature, R literature list, d download entry, D download entries,
//   F file-transfer errors, P pushes, o sort node.
::testing::AssertionResult HasLayout(const std::string& body, const std::string& layout, SGrouped* grouped = nullptr) {
    CMsgBuffer b = BodyStream(body);
    SGrouped local;
    SGrouped& g = grouped ? *grouped : local;
    try {
        for (char c : layout) {
            switch (c) {
            case 'n': { SNoteInfo r; ReadNoteInfo(b, r); break; }
            case 'N': { std::vector<std::shared_ptr<SNoteInfo>> v; ReadRecordVector(b, v); break; }
            case 'G': ReadRecordVector(b, g.groups); break;
            case 'M': {
                int32_t n = b.ReadInt32();
                for (int32_t i = 0; i < n; ++i) {
                    std::wstring key;
                    b.ReadString(key);
                    ReadStringMap(b, g.labels[key]);
                }
                break;
            }
            case 'T': {
                int32_t n = b.ReadInt32();
                for (int32_t i = 0; i < n; ++i) {
                    std::wstring key, value;
                    b.ReadString(key).ReadString(value);
                    g.titles[key] = value;
                }
                break;
            }
            case 'i': b.ReadInt32(); break;
            case 's': { std::wstring s; b.ReadString(s); break; }
            case 'l': { SLabelInfo r; ReadLabelInfo(b, r); break; }
            case 'L': { std::vector<std::shared_ptr<SLabelInfo>> v; ReadRecordVector(b, v); break; }
            case 'a': { SAdjunctInfo r; ReadAdjunctInfo(b, r); break; }
            case 'r': { SLiteratureInfo r; ReadLiteratureInfo(b, r); break; }
            case 'R': { std::vector<std::shared_ptr<SLiteratureInfo>> v; ReadRecordVector(b, v); break; }
            case 'd': { SDownloadInfo r; ReadDownloadInfo(b, r); break; }
            case 'D': { std::vector<std::shared_ptr<SDownloadInfo>> v; ReadRecordVector(b, v); break; }
            case 'F': { std::vector<std::shared_ptr<SFileTransferInfo>> v; ReadRecordVector(b, v); break; }
            case 'P': { std::vector<std::shared_ptr<SPushLiterature>> v; ReadRecordVector(b, v); break; }
            case 'o': { SNoteSortInfo r; ReadNoteSortInfo(b, r); break; }
            default: return ::testing::AssertionFailure() << "unknown layout element " << c;
            }
        }
    } catch (const CMsgBufferError& e) {
        return ::testing::AssertionFailure() << "body of " << body.size() << " bytes ends inside layout " << layout
                                             << " (" << e.Code() << ")";
    }
    if (b.GetRemaining() != 0)
        return ::testing::AssertionFailure() << b.GetRemaining() << " bytes left after layout " << layout;
    return ::testing::AssertionSuccess();
}

// GBK bytes of a text, converted by iconv from UTF-8.
std::string Gbk(const std::wstring& text) {
    std::string utf8 = WideToUtf8(text);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "";
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

class NoteRequests : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        // The data server makes the database; the fixture goes in while it is down.
        ASSERT_TRUE(StartReady(server));
        server.Kill();
        ASSERT_EQ(InDatabase(Seed), "seeded");
        ASSERT_TRUE(StartReady(server));
        ASSERT_TRUE(Connect(main));
        ASSERT_TRUE(main.Ping(1, 1));
        ASSERT_TRUE(Connect(addin));
        ASSERT_TRUE(addin.Ping(2, 2));
    }

    // Sends a request from the main program (kind 1) and returns its reply.
    SFrame Call(int32_t id, const Args& args) {
        const int32_t seq = ++m_seq;
        SFrame f;
        if (!main.Send(id, seq, 1, args.Bytes()) || !main.Read(f)) {
            ADD_FAILURE() << "no reply to " << id;
            return f;
        }
        EXPECT_EQ(f.id, id) << "a frame " << f.id << " came before the reply to " << id;
        EXPECT_EQ(f.sequence, seq);
        return f;
    }

    // The notice that follows the reply of the latest request: on the requester's connection
    // and on the Word add-in's, with the same bytes; its payload.
    std::string Notice(int32_t id, int32_t result = 0) {
        SFrame mine, other;
        if (!main.Read(mine) || !addin.Read(other)) {
            ADD_FAILURE() << "notice " << id << " did not come";
            return "";
        }
        EXPECT_EQ(mine.id, id);
        EXPECT_EQ(mine.result, result);
        EXPECT_EQ(mine.sequence, m_seq) << "the notice carries the request's sequence number";
        EXPECT_EQ(other.id, mine.id);
        EXPECT_EQ(other.result, mine.result);
        EXPECT_EQ(other.sequence, mine.sequence);
        EXPECT_EQ(other.body, mine.body);
        return mine.body;
    }

    // No notice waits on either connection.
    ::testing::AssertionResult NoNotice() {
        for (FrameClient* c : {&main, &addin}) {
            const int32_t seq = ++m_seq;
            if (!c->Send(10001, seq, c == &main ? 1 : 2)) return ::testing::AssertionFailure() << "send failed";
            SFrame f;
            if (!c->Read(f)) return ::testing::AssertionFailure() << "no frame";
            if (f.id != 10001 || f.sequence != seq)
                return ::testing::AssertionFailure() << "frame " << f.id << " was waiting";
        }
        return ::testing::AssertionSuccess();
    }

    // Stops the server and answers a query on its database.
    std::string StopAndQuery(const std::string& sql) {
        main.Close();
        addin.Close();
        server.Kill();
        return InDatabase([&](DBClient* db) { return QueryLines(db, sql); });
    }

    void AddNote(const SNoteInfo& n, const std::vector<std::wstring>& labels = {}) {
        SFrame f = Call(10058, Args().Rec(n).List(labels).Ws(kUnit).Ws(kUser).I32(1));
        ASSERT_EQ(f.result, 0);
        Notice(10175);
    }

    SGrouped Grouped(int32_t id, const Args& args) {
        SGrouped g;
        SFrame f = Call(id, args);
        EXPECT_EQ(f.result, 0);
        EXPECT_TRUE(HasLayout(f.body, "GMT", &g));
        return g;
    }

    ChildProcess server;
    FrameClient main, addin;
    int32_t m_seq = 100;
};

// Every note-side id answered with its layout; the odd layouts with their bytes.
TEST_F(NoteRequests, EveryRequestAnswersWithTheLayoutOfItsPart) {
    const std::wstring lit = kLiterature[0].id;
    const std::wstring n1 = L"NOTE0000000000000000000000000001", n2 = L"NOTE0000000000000000000000000002",
                       c1 = L"COMMENT0000000000000000000000001";
    SNoteSortInfo node;
    node.nMask = -1;
    node.nNodeType = 1;
    node.sNodeText = L"节点";
    node.sSortName = L"排序";
    node.sVunGuid = kUnit;
    SAdjunctInfo adjunct;
    adjunct.nServerId = 77;
    adjunct.sAdjunctGuid = L"ADJ1";
    adjunct.sLiteratureGuid = lit;
    adjunct.sNoteGuid = n1;
    adjunct.sFileName = L"附件.pdf";
    adjunct.sMd5 = L"D41D8CD98F00B204E9800998ECF8427E";
    adjunct.nFileSize = 1234;
    SLiteratureInfo read;
    read.sLiterGuid = lit;
    read.sVunGuid = kUnit;
    read.sTitle = kLiterature[0].title;
    auto entry = std::make_shared<SDownloadInfo>();
    entry->nMask = 0x7FF;
    entry->sLiterGuid = lit;
    entry->sVunGuid = kUnit;
    entry->sTitle = kLiterature[0].title;
    entry->sLink = L"http://example.invalid/1";
    entry->nStatus = 3;
    auto push = std::make_shared<SPushLiterature>();
    push->sTitle = L"推荐文献";
    push->sFileName = L"push-1";
    SNoteInfo conflict = Note(n1, L"冲突版本", lit);
    conflict.sVunGuid = kUnit;
    SNoteInfo change;  // the title alone
    change.nMask = 0x10;
    change.sNoteGuid = n1;
    change.sTitle = L"改过的笔记";

    struct SRow {
        int32_t id;
        Args args;
        int32_t result;
        const char* layout;  // nullptr: compare with `golden`
        std::string golden;
        int32_t notice;      // notice after the reply, 0 none
        int32_t noticeResult;
    };
    std::vector<SRow> rows;
    auto row = [&](int32_t id, Args a, int32_t result, const char* layout, int32_t notice = 0,
                   int32_t noticeResult = 0) { rows.push_back({id, std::move(a), result, layout, "", notice, noticeResult}); };
    auto golden = [&](int32_t id, Args a, std::string bytes) {
        rows.push_back({id, std::move(a), 0, nullptr, std::move(bytes), 0, 0});
    };
    const std::string i0 = Int32Bytes(0), i1 = Int32Bytes(1);

    // Notes, sort nodes, lists and counts.
    row(10058, Args().Rec(Note(n1, L"笔记", lit, L"POS1")).List({kLabel}).Ws(kUnit).Ws(kUser).I32(1), 0, "", 10175);
    row(10058, Args().Rec(Note(n2, L"笔记二", lit, L"POS2")).List({}).Ws(kUnit).Ws(kUser).I32(0), 0, "");
    row(10058, Args().Rec(Note(c1, L"评论", lit, L"CPOS", 10)).List({}).Ws(kUnit).Ws(kUser).I32(0), 0, "");
    row(10062, Args().Ws(kUnit).Ws(kUser).Ws(n1).I32(0).I32(-1), 0, "n");
    row(10062, Args().Ws(kUnit).Ws(kUser).Ws(L"POS1").I32(1).I32(-1), 0, "n");
    row(10062, Args().Ws(kUnit).Ws(kUser).Ws(n1).I32(2).I32(-1), kBadKind, "");
    row(10062, Args().Ws(kUnit).Ws(kUser).Ws(c1).I32(0).I32(-1), kNotFound, "");  // comments are not notes here
    row(10063, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(-1), 0, "N");
    row(10064, Args().Ws(kUnit).Ws(kUser).Ws(lit).I32(-1), 0, "NMT");
    row(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(0).I32(0).I32(-1), 0, "GMT");
    row(10066, Args().Ws(kUnit).Ws(kUser).Ws(lit), 0, "i");
    row(10067, Args().Ws(kUnit).Ws(kUser).Ws(kLabel).I32(0), 0, "N");
    row(10068, Args().Ws(kUnit).Ws(kUser).Ws(kLabel).I32(5).I32(0).I32(-1), 0, "GMT");
    row(10069, Args().Ws(kUnit).Ws(kUser).Ws(kLabel), 0, "i");
    row(10070, Args().Ws(kUnit).Ws(kUser).I32(0).I32(0), 0, "N");
    row(10071, Args().Ws(kUnit).Ws(kUser).I32(0).I32(1).I32(1).I32(-1), 0, "GMT");
    row(10072, Args().Ws(kUnit).Ws(kUser).I32(0), 0, "i");
    row(10073, Args().Ws(kUnit).Ws(kUser).Ws(kFrom).Ws(kTo).I32(-1), 0, "N");
    row(10074, Args().Ws(kUnit).Ws(kUser).Ws(kFrom).Ws(kTo).I32(2).I32(0).I32(-1), 0, "GMT");
    row(10075, Args().Ws(kUnit).Ws(kUser).Ws(kFrom).Ws(kTo), 0, "i");
    row(10076, Args().Ws(kUnit).Ws(kUser).I32(3).I32(-1), 0, "N");
    row(10077, Args().Ws(kUnit).Ws(kUser).I32(3).I32(3).I32(0).I32(-1), 0, "GMT");
    row(10078, Args().Ws(kUnit).Ws(kUser).I32(3), 0, "i");
    golden(10092, Args().Ws(L"a").Ws(L"b").Ws(L"c").I32(9), i0);
    row(10083, Args().Ws(kUnit).Ws(L"").I32(1).Ws(L"节点"), 0, "o");
    row(10084, Args().Rec(node).Ws(kUnit).Ws(L"").I32(1).Ws(L"节点"), 0, "o");
    row(10085, Args().Rec(node).Ws(kUnit).Ws(L""), 0, "o");
    // Labels.
    row(10079, Args().Ws(n1).Ws(L"").Ws(kLabel).I32(0), 0, "l");
    row(10079, Args().Ws(L"POS1").Ws(L"").Ws(kLabel), 0, "l");  // the closing i32 is never read
    row(10080, Args().Ws(kUnit).Ws(kUser).I32(-1), 0, "L");
    row(10081, Args().Ws(kUnit).Ws(kUser).Ws(n1).I32(0), 0, "L");
    row(10082, Args().Ws(kUnit).Ws(kUser).Ws(n1).I32(0), 0, "L");
    golden(10091, Args().Ws(kUnit).Ws(kUser).Ws(kLabel), i1);
    golden(10091, Args().Ws(kUnit).Ws(kUser).Ws(L"没有的标签"), i0);
    row(10087, Args().Ws(L"标签二").Ws(n2).Ws(kUnit).Ws(kUser), 0, "", 10184);
    row(10088, Args().Ws(L"标签三").Ws(L"POS2").Ws(kUnit).Ws(kUser), 0, "", 10184);
    row(10089, Args().Ws(L"标签二").Ws(n2).Ws(kUnit).Ws(kUser), 0, "", 10186);
    // Comments and the note recycle bin.
    row(10093, Args().Ws(kUnit).Ws(kUser).Ws(L"CPOS").I32(1).I32(-1), 0, "n");
    row(10095, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(-1), 0, "N");
    row(10059, Args().Ws(n2).Ws(kUnit).Ws(kUser).I32(0), 0, "", 10180);
    row(10096, Args().Ws(kUnit).Ws(kUser).I32(-1), 0, "N");
    row(10097, Args().Ws(kUser).I32(0).I32(0).I32(-1), 0, "GMT");
    row(10098, Args().Ws(kUnit).Ws(kUser).Ws(n2).I32(-1), 0, "n");
    row(10101, Args().Ws(kUnit).Ws(kUser), 0, "i");
    row(10099, Args().Ws(n2).Ws(kUnit).Ws(kUser), 0, "", 10189);
    row(10060, Args().List({n2}).Ws(kUnit).Ws(kUser), 0, "", 10179);
    row(10100, Args().Ws(n2).Ws(kUnit).Ws(kUser), 0, "", 10190);
    row(10061, Args().Rec(change).Ws(kUnit).Ws(kUser).I32(0), 0, "", 10176);
    row(10094, Args().Ws(kUnit).Ws(kUser).Ws(L"CPOS"), 0, "");
    // Attachments and the last-read list.
    row(10104, Args().Rec(adjunct).Ws(kUser), 0, "a");
    golden(10105, Args().Ws(adjunct.sFileName).Ws(kUser).Ws(n1), Int32Bytes(kAdjunctExists));
    golden(10105, Args().Ws(adjunct.sMd5).Ws(kUser).Ws(L""), Int32Bytes(kAdjunctExists));
    golden(10105, Args().Ws(L"other.pdf").Ws(kUser).Ws(n1), i0);
    row(10106, Args().Ws(lit).Ws(n1), 0, "a");
    row(10107, Args().Ws(kUser), 0, "i");
    row(10109, Args().Rec(read).Ws(kUnit).Ws(kUser), 0, "r");
    row(10110, Args().Ws(kUser), 0, "R");
    // Conflicts.
    row(10115, Args().Rec(conflict), 0, "", 10177);
    row(10111, Args().Ws(n1).I32(0), 0, "n");
    row(10111, Args().Ws(n1).I32(2), kBadKind, "");
    row(10112, Args().Ws(kUnit), 0, "N");
    row(10113, Args().Ws(kUnit).Ws(kUser).I32(0).I32(0), 0, "GMT");
    golden(10116, Args().Ws(kUnit), i1);
    row(10114, Args().Ws(n1).Ws(L"second"), 0, "", 10223);
    golden(10116, Args().Ws(kUnit), i0);
    // Downloads and file transfers.
    row(10117, Args().Ws(kUser).I32(0), 0, "F");
    row(10118, Args().Ws(kUser).Ws(L"").I32(1), 0, "");
    row(10117, Args().Ws(kUser).I32(0), 0x20001F7E, "");  // none left
    row(10122, Args().Ws(kUnit).Ws(kUser).Recs(std::vector{*entry}), 0, "", 10203);
    row(10122, Args().Ws(kUnit).Ws(kUser).Recs(std::vector{*entry}), kDownloadExists, "");
    row(10119, Args().Ws(L"").Ws(kUser).Ws(lit).I32(-1), 0, "d");
    row(10120, Args().Ws(kUnit).Ws(kUser).I32(-1), 0, "D");
    SDownloadInfo update = *entry;
    update.nMask = 0x7FF & ~0x80;  // the stored time stays
    update.nStatus = 0;
    row(10121, Args().Ws(L"text").Ws(kUser).Rec(update), 0, "", 10202);
    row(10126, Args().Ws(L"").Ws(kUser).I32(1), 0, "");
    row(10123, Args().Ws(lit).Ws(kUnit).Ws(kUser), 0, "", 10204);
    row(10124, Args().List({}).Ws(kUnit).Ws(kUser), 0, "", 10205);
    golden(10125, Args().Ws(lit).Ws(kUnit).Ws(kUser), i1);  // the record has no file
    row(10125, Args().Ws(L"NO-SUCH-LITERATURE").Ws(kUnit).Ws(kUser), 0x20001F49, "");
    // Pushes.
    row(10130, Args().Ws(L"first").Ws(kUser).I32(1).Ws(lit).Recs(std::vector{*push}), 0, "", 10204);
    row(10127, Args().Ws(L"first").Ws(kUser).I32(1).Ws(lit), 0, "P");
    row(10128, Args().Ws(L"first").Ws(kUser).I32(1).Ws(lit), 0, "s");
    row(10129, Args().Ws(L"first").Ws(kUser).Ws(lit), 0, "", 10204);
    // Labels last: all of the unit's go.
    row(10090, Args().Ws(kUnit).Ws(kUser), 0, "", 10188);

    std::set<int32_t> served;
    for (SRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "request " << r.id);
        served.insert(r.id);
        SFrame f = Call(r.id, r.args);
        EXPECT_EQ(f.result, r.result);
        if (r.layout)
            EXPECT_TRUE(HasLayout(f.body, r.layout));
        else
            EXPECT_EQ(f.body, r.golden);
        if (r.notice) Notice(r.notice, r.noticeResult);
    }
    EXPECT_TRUE(NoNotice());
    // Every id of these requests has its handler.
    for (int32_t id = 10058; id <= 10130; ++id) {
        if (id == 10086 || (id >= 10102 && id <= 10103) || id == 10108) continue;
        EXPECT_TRUE(served.count(id)) << "request " << id << " not covered";
    }
}

// Notices with odd payload orders, byte for byte; failures that still announce, and failures
// that do not.
TEST_F(NoteRequests, NoticePayloadsCarryTheirFieldsInOrder) {
    const std::wstring lit = kLiterature[1].id, n1 = L"NOTE00000000000000000000000000A1";
    SNoteInfo note = Note(n1, L"位置笔记", lit, L"POS-A");
    AddNote(note, {kLabel});

    // Deleting by position key: the notice repeats the key and kind as sent.
    SFrame f = Call(10059, Args().Ws(L"POS-NONE").Ws(kUnit).Ws(kUser).I32(1));
    EXPECT_EQ(f.result, kNotFound);
    EXPECT_TRUE(NoNotice());
    f = Call(10059, Args().Ws(L"POS-A").Ws(kUnit).Ws(kUser).I32(1));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10180), Args().Ws(L"POS-A").Ws(kUnit).Ws(kUser).I32(1).Bytes());

    // A label by position key is announced under the note key.
    Call(10099, Args().Ws(n1).Ws(kUnit).Ws(kUser));
    Notice(10189);
    f = Call(10088, Args().Ws(L"标签四").Ws(L"POS-A").Ws(kUnit).Ws(kUser));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10184), Args().Ws(L"标签四").Ws(n1).Ws(kUnit).Ws(kUser).Bytes());
    f = Call(10088, Args().Ws(L"标签四").Ws(L"POS-NONE").Ws(kUnit).Ws(kUser));
    EXPECT_NE(f.result, 0);
    EXPECT_TRUE(NoNotice());

    // Conflicts announce whatever the result; a second copy of a note replaces the first.
    SNoteInfo copy = Note(n1, L"网上的版本", lit);
    copy.sVunGuid = kUnit;
    f = Call(10115, Args().Rec(copy));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10177), Args().Rec(copy).Bytes());
    copy.sTitle = L"网上的第二版";
    Call(10115, Args().Rec(copy));
    Notice(10177);
    f = Call(10111, Args().Ws(n1).I32(0));
    ASSERT_EQ(f.result, 0);
    SNoteInfo stored;
    CMsgBuffer b = BodyStream(f.body);
    ReadNoteInfo(b, stored);
    EXPECT_EQ(stored.sTitle, L"网上的第二版");
    EXPECT_EQ(Call(10116, Args().Ws(kUnit)).body, Int32Bytes(1));
    f = Call(10114, Args().Ws(n1).Ws(L"附言"));
    EXPECT_EQ(Notice(10223), Args().Ws(n1).Ws(L"附言").Bytes());
    f = Call(10114, Args().Ws(L"NO-COPIES").Ws(L""));
    EXPECT_EQ(f.result, 0);
    Notice(10223);
    EXPECT_EQ(Call(10116, Args().Ws(kUnit)).body, Int32Bytes(0));
    f = Call(10113, Args().Ws(kUnit).Ws(kUser).I32(7).I32(0));
    EXPECT_EQ(f.result, 0);
    SGrouped g;
    EXPECT_TRUE(HasLayout(f.body, "GMT", &g));
    EXPECT_TRUE(g.groups.empty());
    EXPECT_EQ(g.labels[n1], (std::set<std::wstring>{kLabel, L"标签四"}));
    EXPECT_EQ(g.titles[lit], kLiterature[1].title);

    // Pushes: the long form of 10204; an empty list is stored and announced with count 0.
    auto push = std::make_shared<SPushLiterature>();
    push->sTitle = L"推荐";
    push->sFileName = L"p1";
    f = Call(10130, Args().Ws(L"t").Ws(kUser).I32(2).Ws(lit).Recs(std::vector{*push}));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10204), Args().Ws(L"t").Ws(kUser).I32(2).Ws(lit).Recs(std::vector{*push}).Bytes());
    f = Call(10130, Args().Ws(L"t").Ws(kUser).I32(2).Ws(lit).Recs(std::vector<SPushLiterature>{}));
    EXPECT_EQ(Notice(10204), Args().Ws(L"t").Ws(kUser).I32(2).Ws(lit).I32(0).Bytes());
    f = Call(10127, Args().Ws(L"t").Ws(kUser).I32(2).Ws(lit));
    EXPECT_EQ(f.body, Int32Bytes(0));
    f = Call(10129, Args().Ws(L"t").Ws(kUser).Ws(L"NO-PUSHES"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10204), Args().Ws(L"t").Ws(kUser).Ws(L"NO-PUSHES").Bytes());

    // Downloads: a duplicate stops the batch after the entries before it, without a notice.
    auto e1 = std::make_shared<SDownloadInfo>(), e2 = std::make_shared<SDownloadInfo>();
    e1->nMask = e2->nMask = 0x7FF;
    e1->sLiterGuid = kLiterature[0].id;
    e2->sLiterGuid = kLiterature[2].id;
    e1->sVunGuid = e2->sVunGuid = kUnit;
    f = Call(10122, Args().Ws(kUnit).Ws(kUser).Recs(std::vector{*e2}));
    Notice(10203);
    f = Call(10122, Args().Ws(kUnit).Ws(kUser).Recs(std::vector{*e1, *e2}));
    EXPECT_EQ(f.result, kDownloadExists);
    EXPECT_TRUE(NoNotice());
    f = Call(10120, Args().Ws(kUnit).Ws(kUser).I32(-1));
    b = BodyStream(f.body);
    EXPECT_EQ(b.ReadInt32(), 2);
    // The multi-deletion announces the keys in ascending order, missing ones included.
    f = Call(10124, Args().List({kLiterature[2].id, L"ABSENT", kLiterature[0].id}).Ws(kUnit).Ws(kUser));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Notice(10205), Args().List({kLiterature[0].id, kLiterature[2].id, L"ABSENT"}).Ws(kUnit).Ws(kUser).Bytes());
    EXPECT_EQ(Call(10120, Args().Ws(kUnit).Ws(kUser).I32(-1)).body, Int32Bytes(0));

    // A change the Word add-in asks for reaches the main program after the add-in's reply.
    const int32_t seq = ++m_seq;
    ASSERT_TRUE(addin.Send(10087, seq, 2, Args().Ws(L"插件标签").Ws(n1).Ws(kUnit).Ws(kUser).Bytes()));
    SFrame reply, mine, other;
    ASSERT_TRUE(addin.Read(reply));
    EXPECT_EQ(reply.id, 10087);
    EXPECT_EQ(reply.result, 0);
    ASSERT_TRUE(addin.Read(mine));
    ASSERT_TRUE(main.Read(other));
    EXPECT_EQ(other.id, 10184);
    EXPECT_EQ(other.sequence, seq);
    EXPECT_EQ(other.body, Args().Ws(L"插件标签").Ws(n1).Ws(kUnit).Ws(kUser).Bytes());
    EXPECT_EQ(mine.body, other.body);

    // A note with a report-template label and other labels counts in both label groups.
    Call(10087, Args().Ws(L"国内发展现状").Ws(n1).Ws(kUnit).Ws(kUser));
    Notice(10184);
    for (int32_t group : {1, 0}) {
        EXPECT_EQ(Call(10072, Args().Ws(kUnit).Ws(kUser).I32(group)).body, Int32Bytes(1)) << "group " << group;
        f = Call(10070, Args().Ws(kUnit).Ws(kUser).I32(group).I32(0));
        b = BodyStream(f.body);
        std::vector<std::shared_ptr<SNoteInfo>> notes;
        ReadRecordVector(b, notes);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->sNoteGuid, n1);
    }

    // The last-read list: a record read again keeps one entry.
    for (int i : {0, 1, 0}) {
        SLiteratureInfo read;
        read.sLiterGuid = kLiterature[i].id;
        read.sVunGuid = kUnit;
        f = Call(10109, Args().Rec(read).Ws(kUnit).Ws(kUser));
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.body, Args().Rec(read).Bytes()) << "the record comes back as received";
    }
    f = Call(10110, Args().Ws(kUser));
    b = BodyStream(f.body);
    std::vector<std::shared_ptr<SLiteratureInfo>> list;
    ReadRecordVector(b, list);
    std::map<std::wstring, std::wstring> titles;  // the times may tie within a second
    for (auto& r : list) titles[r->sLiterGuid] = r->sTitle;
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(titles, (std::map<std::wstring, std::wstring>{{kLiterature[0].id, kLiterature[0].title},
                                                            {kLiterature[1].id, kLiterature[1].title}}));
    EXPECT_TRUE(NoNotice());
}

// Grouped lists in every sort kind over Chinese titles, ordered as their GBK bytes.
TEST_F(NoteRequests, GroupedListsFollowTheGbkOrderOfTheirSortKind) {
    const std::vector<std::wstring> titles = {L"中文笔记", L"啊呀", L"北方", L"阿姨", L"测试", L"张三", L"汉字",
                                              L"数据", L"亍行", L"Apple"};
    std::map<std::wstring, std::wstring> literatureOf;  // note key -> literature key
    std::map<std::wstring, std::wstring> titleOf;
    for (size_t i = 0; i < titles.size(); ++i) {
        wchar_t key[40];
        swprintf(key, 40, L"GBK%029zu", i);
        const std::wstring lit = kLiterature[i % 3].id;
        SNoteInfo n = Note(key, titles[i], lit);
        n.sCreateTime = L"2024-01-0" + std::to_wstring(1 + i % 3) + L" 10:00:0" + std::to_wstring(i % 10);
        AddNote(n, {i % 2 ? L"单" : L"双"});
        literatureOf[key] = lit;
        titleOf[key] = titles[i];
    }
    auto gbkLess = [](const std::wstring& a, const std::wstring& b) { return Gbk(a) < Gbk(b); };
    for (const std::wstring& t : titles) ASSERT_FALSE(Gbk(t).empty()) << "iconv cannot convert a title";

    // Kind 0: one group in note-title order, both directions.
    for (int32_t desc : {0, 1}) {
        SGrouped g = Grouped(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(0).I32(desc).I32(-1));
        ASSERT_EQ(g.groups.size(), 1u);
        std::vector<std::wstring> got, want = titles;
        for (auto& n : g.groups[0]->vecNotes) got.push_back(n->sTitle);
        std::sort(want.begin(), want.end(), gbkLess);
        if (desc) std::reverse(want.begin(), want.end());
        EXPECT_EQ(got, want) << "descending " << desc;
        // The maps describe every stored note of the unit.
        EXPECT_EQ(g.labels.size(), titles.size());
        EXPECT_EQ(g.titles.size(), 3u);
        for (const SSeedLiterature& l : kLiterature) EXPECT_EQ(g.titles[l.id], l.title);
    }
    // Kinds 3 and 4: a group per literature in GBK order of the literature titles, its notes by
    // creation time.
    for (int32_t kind : {3, 4}) {
        SGrouped g = Grouped(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(kind).I32(0).I32(-1));
        std::vector<std::wstring> got, want;
        for (const SSeedLiterature& l : kLiterature) want.push_back(l.title);
        std::sort(want.begin(), want.end(), gbkLess);
        size_t notes = 0;
        for (auto& grp : g.groups) {
            got.push_back(grp->sLiterTitle);
            std::vector<std::wstring> times;
            for (auto& n : grp->vecNotes) {
                EXPECT_EQ(literatureOf[n->sNoteGuid], grp->sLiterGuid);
                times.push_back(n->sCreateTime);
            }
            EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
            notes += grp->vecNotes.size();
        }
        EXPECT_EQ(got, want) << "kind " << kind;
        EXPECT_EQ(notes, titles.size());
    }
    // Kind 2: a group per creation date, dates ascending.
    {
        SGrouped g = Grouped(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(2).I32(0).I32(-1));
        std::vector<std::wstring> dates;
        for (auto& grp : g.groups) dates.push_back(grp->sCreateDate);
        EXPECT_EQ(dates, (std::vector<std::wstring>{L"2024-01-01", L"2024-01-02", L"2024-01-03"}));
        // Kind 1 groups by the day of the change (one day, unless the test ran over midnight).
        g = Grouped(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(1).I32(0).I32(-1));
        size_t notes = 0;
        dates.clear();
        for (auto& grp : g.groups) {
            notes += grp->vecNotes.size();
            dates.push_back(grp->sModifyDate);
        }
        EXPECT_EQ(notes, titles.size());
        EXPECT_LE(g.groups.size(), 2u);
        EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    }
    // By label: only the notes that carry it, in title order; above kind 4 an empty list.
    {
        SGrouped g = Grouped(10068, Args().Ws(kUnit).Ws(kUser).Ws(L"单").I32(0).I32(0).I32(-1));
        ASSERT_EQ(g.groups.size(), 1u);
        std::vector<std::wstring> got, want;
        for (auto& n : g.groups[0]->vecNotes) got.push_back(n->sTitle);
        for (size_t i = 1; i < titles.size(); i += 2) want.push_back(titles[i]);
        std::sort(want.begin(), want.end(), gbkLess);
        EXPECT_EQ(got, want);
        EXPECT_EQ(Call(10069, Args().Ws(kUnit).Ws(kUser).Ws(L"单")).body, Int32Bytes(static_cast<int32_t>(want.size())));
        g = Grouped(10068, Args().Ws(kUnit).Ws(kUser).Ws(L"单").I32(5).I32(0).I32(-1));
        EXPECT_TRUE(g.groups.empty());
        EXPECT_EQ(g.labels.size(), titles.size());
    }
    // A recycled note leaves the lists and the counts.
    const std::wstring first = literatureOf.begin()->first;
    Call(10059, Args().Ws(first).Ws(kUnit).Ws(kUser).I32(0));
    Notice(10180);
    SGrouped g = Grouped(10065, Args().Ws(kUnit).Ws(kUser).Ws(L"").I32(0).I32(0).I32(-1));
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0]->vecNotes.size(), titles.size() - 1);
    EXPECT_EQ(Call(10066, Args().Ws(kUnit).Ws(kUser).Ws(L"")).body,
              Int32Bytes(static_cast<int32_t>(titles.size() - 1)));
    EXPECT_EQ(Call(10101, Args().Ws(kUnit).Ws(kUser)).body, Int32Bytes(1));
}

// Deletion by position key, restore and final removal, and the tasks they queue.
TEST_F(NoteRequests, RecycleRestoreAndRemoveQueueTheirTasks) {
    const std::wstring lit = kLiterature[2].id, n1 = L"NOTE00000000000000000000000000B1";
    AddNote(Note(n1, L"回收笔记", lit, L"POS-B"), {kLabel});
    // A request without its key kind ends its connection and changes nothing.
    FrameClient shortOne;
    ASSERT_TRUE(Connect(shortOne));
    ASSERT_TRUE(shortOne.Send(10059, 1, 1, Args().Ws(L"POS-B").Ws(kUnit).Ws(kUser).Bytes()));
    EXPECT_TRUE(shortOne.ClosedWithoutData());
    EXPECT_EQ(Call(10101, Args().Ws(kUnit).Ws(kUser)).body, Int32Bytes(0));
    EXPECT_TRUE(NoNotice());
    Call(10059, Args().Ws(L"POS-B").Ws(kUnit).Ws(kUser).I32(1));
    Notice(10180);
    EXPECT_EQ(Call(10101, Args().Ws(L"").Ws(kUser)).body, Int32Bytes(1));
    SFrame f = Call(10096, Args().Ws(kUnit).Ws(kUser).I32(-1));
    CMsgBuffer b = BodyStream(f.body);
    std::vector<std::shared_ptr<SNoteInfo>> recycled;
    ReadRecordVector(b, recycled);
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0]->sNoteGuid, n1);
    // Restored, it is announced with its stored fields.
    f = Call(10099, Args().Ws(n1).Ws(kUnit).Ws(kUser));
    EXPECT_EQ(f.result, 0);
    b = BodyStream(Notice(10189));
    SNoteInfo restored;
    ReadNoteInfo(b, restored);
    EXPECT_EQ(restored.sTitle, L"回收笔记");
    EXPECT_EQ(restored.nIsRecycled, 0);
    EXPECT_EQ(Call(10101, Args().Ws(kUnit).Ws(kUser)).body, Int32Bytes(0));
    // Changing a live note announces the stored note under the request's unit.
    SNoteInfo change;
    change.nMask = 0x10;
    change.sNoteGuid = n1;
    change.sTitle = L"改名";
    f = Call(10061, Args().Rec(change).Ws(kUnit).Ws(kUser).I32(0));
    EXPECT_EQ(f.result, 0);
    b = BodyStream(Notice(10176));
    SNoteInfo changed;
    ReadNoteInfo(b, changed);
    std::wstring unit;
    b.ReadString(unit);
    EXPECT_EQ(changed.sTitle, L"改名");
    EXPECT_EQ(changed.sVunGuid, kUnit);
    EXPECT_EQ(unit, kUnit);
    // Recycled again and removed for good: gone from the bin.
    Call(10060, Args().List({n1}).Ws(kUnit).Ws(kUser));
    Notice(10179);
    f = Call(10100, Args().Ws(n1).Ws(kUnit).Ws(kUser));
    EXPECT_EQ(Notice(10190), Args().Ws(n1).Ws(kUnit).Ws(kUser).Bytes());
    EXPECT_EQ(Call(10096, Args().Ws(kUnit).Ws(kUser).I32(-1)).result, kNotFound);  // an empty bin
    // A label change leaves a task that carries the label; a removed label is listed only
    // with the removed ones, and comes back when it is added again.
    Call(10089, Args().Ws(kLabel).Ws(n1).Ws(kUnit).Ws(kUser));
    Notice(10186);
    auto labelsOf = [&](int32_t id) {
        CMsgBuffer body = BodyStream(Call(id, Args().Ws(kUnit).Ws(kUser).Ws(n1).I32(0)).body);
        std::vector<std::shared_ptr<SLabelInfo>> labels;
        ReadRecordVector(body, labels);
        std::vector<std::wstring> texts;
        for (auto& l : labels) texts.push_back(l->sLabelText);
        return texts;
    };
    EXPECT_EQ(labelsOf(10081), std::vector<std::wstring>{});
    EXPECT_EQ(labelsOf(10082), std::vector<std::wstring>{kLabel});
    Call(10087, Args().Ws(kLabel).Ws(n1).Ws(kUnit).Ws(kUser));
    EXPECT_EQ(Notice(10184), Args().Ws(kLabel).Ws(n1).Ws(kUnit).Ws(kUser).Bytes());
    EXPECT_EQ(labelsOf(10081), std::vector<std::wstring>{kLabel});
    EXPECT_TRUE(NoNotice());

    const std::string tasks = StopAndQuery(
        "select table_name, operation_type, guid, param, user_id, vunguid from task order by task_id");
    const std::string u = WideToUtf8(kUser), v = WideToUtf8(kUnit), k = WideToUtf8(n1), l = WideToUtf8(kLabel);
    // The add's label goes with the note; deletions of one note merge into the newest.
    EXPECT_EQ(tasks, "note_content|0|" + k + "||" + u + "|" + v + "\n" +      //
                         "note_content|3|" + k + "||" + u + "|" + v + "\n" +  //
                         "note_content|1|" + k + "||" + u + "|" + v + "\n" +  //
                         "note_content|2|" + k + "||" + u + "|" + v + "\n" +  //
                         "label_note|2|" + k + "|" + l + "|" + u + "|" + v + "\n" +  //
                         "label_note|0|" + k + "|" + l + "|" + u + "|" + v + "\n");
}
