// The literature search and update server behind the real command server: commands 1 and 3
// on the command port, look-ups in a loopback scholar query service with the title
// fallbacks, candidates filtered against the stored record, notification 2, and the compare
// dialog's silent and interactive saves with the update report.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/LiteratureFilter.h"
#include "Code/CloudGate/Services/LiteratureServer.h"
#include "Code/CloudGate/UpdateCitationDlg.h"
#include "Code/CloudGate/tests/NotBuiltServices.h"
#include "tests/harness/CloudGateProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/ScholarQueryDouble.h"

using namespace cloudgate::test;
using vemo::test::ScholarQueryDouble;

namespace {

// Builds stored records and candidates alike. The record's keys stay empty; MemoryStore::Put fills
// them in for stored ones.
std::shared_ptr<SLiteratureInfo> Record(const std::wstring& title, const std::wstring& authors = L"",
                                        const std::wstring& source = L"", const std::wstring& time = L"") {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = title;
    r->sAuthors = authors;
    r->sSource = source;
    r->sPubTime = time;
    return r;
}

// Takes the next string from the buffer and moves past it. The fields must be read in the order
// they were written, so some tests call this only to skip one.
std::wstring ReadS(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

// ---- filter rules -----------------------------------------------------------------------

TEST(LiteratureFilterTest, AuthorListsNormaliseBothScripts) {
    // With a comma, the part before the first one is the surname and later commas become blanks.
    // Without a comma the last word is the surname, so "John Ronald Smith" turns round, and a
    // single word stays as it is.
    EXPECT_EQ(NormalizeLatinAuthor(L"Smith,John,Jr"), L"Smith, John Jr");
    EXPECT_EQ(NormalizeLatinAuthor(L"John Ronald Smith"), L"Smith, John Ronald");
    EXPECT_EQ(NormalizeLatinAuthor(L"Plato"), L"Plato");
    std::wstring joined;
    EXPECT_EQ(SplitAuthorList(L"张三，李四", &joined), (std::vector<std::wstring>{L"张三", L"李四"}));
    EXPECT_EQ(joined, L"张三;李四");
    // The result grades the match: 2 for the same authors in any order, 1 for a partial overlap, 0
    // for none. Two empty lists count as equal, but one empty list matches nothing.
    EXPECT_EQ(CompareAuthorLists(SplitAuthorList(L"张三，李四"), SplitAuthorList(L"李四;张三")), 2);
    // Both sides normalise to "surname, given name", and case is ignored in the comparison, so
    // "jane doe" meets "Doe, Jane".
    EXPECT_EQ(CompareAuthorLists(SplitAuthorList(L"Smith, John; Doe, Jane"),
                                 SplitAuthorList(L"jane doe;JOHN SMITH")),
              2);
    EXPECT_EQ(CompareAuthorLists(SplitAuthorList(L"张三;王五"), SplitAuthorList(L"张三")), 1);
    EXPECT_EQ(CompareAuthorLists({}, {}), 2);
    EXPECT_EQ(CompareAuthorLists({L"a"}, {}), 0);
    EXPECT_EQ(CompareAuthorLists({L"a"}, {L"b"}), 0);
    // A Chinese piece with a Latin name in two comma parts and a mixed run of words.
    EXPECT_EQ(SplitAuthorList(L"张三,Smith,John;李 四 Wang"),
              (std::vector<std::wstring>{L"张三", L"Smith, John", L"李 四", L"Wang"}));
}

TEST(LiteratureFilterTest, CandidatesNarrowedAgainstTheStoredRecord) {
    // The blanks around the stored title are deliberate: "deep nets" in the first case still
    // counts as equal, so the comparison trims and ignores case.
    auto stored = Record(L" Deep Nets ", L"张三;李四", L"期刊A", L"2020");
    struct Case {
        const char* name;
        LiteratureList in;
        std::vector<std::wstring> keptTitles;
    } cases[] = {
        {"one equal title wins whatever its authors",
         {Record(L"deep nets", L"x"), Record(L"Deep Nets Again", L"张三;李四", L"期刊A", L"2020")},
         {L"deep nets"}},
        {"best score stays",
         {Record(L"Deep Nets", L"王五"), Record(L"Deep Nets", L"李四，张三", L"期刊A", L"2019"),
          Record(L"Deep Nets", L"张三"), Record(L"Deep Nets", L"张三;李四", L"期刊B")},
         {L"Deep Nets"}},
        {"a lone candidate without title goes", {Record(L"")}, {}},
        {"a lone candidate stays", {Record(L"Other")}, {L"Other"}},
    };
    for (auto& c : cases) {
        // Filtering changes the list in place. The copy keeps the case's own input whole, which is
        // needed again below for the score check.
        LiteratureList list = c.in;
        // True means that the filter ran, not that something is left: the case without a title
        // ends with an empty list.
        EXPECT_TRUE(FilterCandidates(list, stored)) << c.name;
        std::vector<std::wstring> titles;
        for (auto& r : list) titles.push_back(r->sTitle);
        EXPECT_EQ(titles, c.keptTitles) << c.name;
    }
    // The best-score case keeps the one candidate that differs only in its time (score 4).
    LiteratureList scored = cases[1].in;
    FilterCandidates(scored, stored);
    ASSERT_EQ(scored.size(), 1u);
    EXPECT_EQ(scored[0]->sPubTime, L"2019");

    // Without stored authors, source and time every candidate scores 5; two that are one
    // publication merge: the one with a DOI stays, else the second.
    auto bare = Record(L"T");
    // Equal title and authors make the two one publication. Their title differs from the stored
    // "T", so the rule of the one equal title does not decide here.
    auto a = Record(L"X", L"A"), b = Record(L"X", L"A");
    LiteratureList two = {a, b};
    FilterCandidates(two, bare);
    ASSERT_EQ(two.size(), 1u);
    // Compares pointers, because the two records have equal contents and only identity shows which
    // one stayed.
    EXPECT_EQ(two[0], b);
    a->sDOI = L"10.1/x";
    // The first run shrank the list to one entry, so it is built again with the same two records,
    // now with a DOI on the first.
    two = {a, b};
    FilterCandidates(two, bare);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], a);
    // Neither the same title with other authors nor another title is a repeat, and the scores tie,
    // so all three stay.
    LiteratureList three = {Record(L"X", L"A"), Record(L"X", L"B"), Record(L"Y")};
    FilterCandidates(three, bare);
    EXPECT_EQ(three.size(), 3u);
    // A stored record that cannot be read leaves the list as it is.
    LiteratureList kept = {Record(L"1"), Record(L"2")};
    EXPECT_FALSE(FilterCandidates(kept, nullptr));
    EXPECT_EQ(kept.size(), 2u);
}

// ---- the server behind the command port ---------------------------------------------------

// The user's stored records, in memory; writes can be refused.
class MemoryStore : public ILiteratureRecordStore {
public:
    // Returns 0 and a copy of the record, so a caller's edits reach the store only through
    // UpdateLiteratureInfo. An unknown key gives a nonzero code and leaves the output alone.
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid, const std::wstring&,
                          const std::wstring& literGuid) override {
        std::lock_guard<std::mutex> g(lock);
        auto it = records.find(vunGuid + L"/" + literGuid);
        if (it == records.end()) return 0x20001F49;
        record = std::make_shared<SLiteratureInfo>(*it->second);
        return 0;
    }
    // A refused write returns before anything is recorded, so written lists successful saves only.
    int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                             const std::wstring&) override {
        std::lock_guard<std::mutex> g(lock);
        if (refuseWrites) return 0x20001F41;
        // Two separate copies are made, one for the log of saves and one as the new stored record.
        // Later changes to the caller's object touch neither, and a later search reads the updated
        // values.
        written.push_back(std::make_shared<SLiteratureInfo>(*record));
        records[vunGuid + L"/" + record->sLiterGuid] = std::make_shared<SLiteratureInfo>(*record);
        return 0;
    }
    // Writes the keys into the record as well as into the map, because an update finds its entry
    // by the record's own sLiterGuid. The passed object itself is stored, not a copy.
    void Put(const std::wstring& unit, const std::wstring& guid, std::shared_ptr<SLiteratureInfo> r) {
        std::lock_guard<std::mutex> g(lock);
        r->sVunGuid = unit;
        r->sLiterGuid = guid;
        records[unit + L"/" + guid] = r;
    }
    size_t Written() {
        std::lock_guard<std::mutex> g(lock);
        return written.size();
    }
    // Each method of the store takes this lock before it touches the containers, as server threads
    // and the test thread both use them.
    std::mutex lock;
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> records;
    std::vector<std::shared_ptr<SLiteratureInfo>> written;
    bool refuseWrites = false;
};

// The metadata service by file name: one record for file "F1" of database "CJFD".
class MetadataLogin : public cloudgate_test::NotBuiltLoginService {
public:
    // The return value is the number of records found, so here 0 means nothing found, the reverse
    // of the store above, where 0 is success.
    int GetLiteratureByFilename(const std::wstring& fileName, const std::wstring& dbCode,
                                std::shared_ptr<SLiteratureInfo>& out) override {
        std::lock_guard<std::mutex> g(lock);
        // Noted before the check, so that requests that find nothing are seen by the tests too.
        asked.push_back(dbCode + L":" + fileName);
        if (fileName != L"F1" || dbCode != L"CJFD") return 0;
        out = Record(L"From Metadata", L"", L"Metadata Source");
        return 1;
    }
    std::mutex lock;
    std::vector<std::wstring> asked;
};

// Runs the real command server, with the store in memory and the metadata and scholar services
// replaced by doubles. Tests send commands through client and see the effects in the frames that
// come back, in store, in boxes and in the dialog.
class LiteratureUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseLogFolder();
        web.Install();
        store = std::make_shared<MemoryStore>();
        server = std::make_unique<CWebServiceMgrSrv>();
        // The server owns both services; login and literature are plain pointers into it, valid
        // until TearDown resets the server.
        server->Services().login = std::make_unique<MetadataLogin>();
        login = static_cast<MetadataLogin*>(server->Services().login.get());
        CWebServiceMgrSrv* s = server.get();
        // The literature server gets three things: the store, a way to look up the login service
        // at the time of use, and a callback that passes a finished task to the command server for
        // notification. The callbacks hold a plain pointer, which works because the server owns
        // the object that holds them.
        server->Services().literature = std::make_unique<LiteratureServer>(
            store, [s] { return s->Services().login.get(); },
            [s](const std::shared_ptr<LiteratureSearchTask>& t) { s->NotifyTaskFinished(t); });
        literature = static_cast<LiteratureServer*>(server->Services().literature.get());
        // Answers each message box with OK without showing it, so no test blocks on one, and keeps
        // its text for the checks.
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring&, UINT) {
                std::lock_guard<std::mutex> g(boxLock);
                boxes.push_back(text);
                return IDOK;
            });
    }
    // The dialog goes first because it was built on a reference to the server. The responder is
    // removed last: it still answers a box raised during the teardown, and it must not outlive the
    // fixture it points to.
    void TearDown() override {
        dialog.reset();
        server.reset();
        vemo::platform::window::SetMessageBoxResponder({});
    }
    // Port 0 lets the system pick a free port, so the client has to ask the server which one it
    // got.
    void Start() {
        ASSERT_TRUE(server->Start(L"127.0.0.1", L"0", AF_INET, SOCK_STREAM, 0));
        ASSERT_TRUE(client.Connect(server->ListeningPort()));
    }
    // The settings are written before the dialog is created, so they are in place whenever it
    // reads them.
    void OpenDialog(int showCompareDlg, int updateAll) {
        WriteShowCompareDlgSetting(showCompareDlg);
        WriteUpdateAllFieldsSetting(updateAll);
        dialog = std::make_unique<CUpdateCitationDlg>(*server);
        ASSERT_TRUE(dialog->Create(nullptr));
    }
    // The dialog lives on the test's thread and gets its posted messages and timer ticks only
    // while this runs, so tests that wait for the dialog call it inside Eventually.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Sends unit, record and user, in that order, with request number 1, which comes back as the
    // sequence of the reply. With no reply the test is marked failed and an empty frame is
    // returned, so the caller's checks still run.
    Frame Search(const std::wstring& unit, const std::wstring& guid) {
        CMsgBuffer args;
        args.WriteString(unit).WriteString(guid).WriteString(L"user");
        EXPECT_TRUE(client.SendRequest(1, WebCommandId(WebCommand::SearchLiterature), &args));
        auto f = client.ReadFrame();
        EXPECT_TRUE(f);
        return f ? std::move(*f) : Frame();
    }
    // A search's reply, which says the search is under way, then its notification, both naming
    // the unit and the record: the notification with the rest (0, then the records) left to
    // read, or nothing when either frame is not the one that should come.
    std::optional<Frame> SearchThenNotification(const std::wstring& unit, const std::wstring& guid) {
        Frame reply = Search(unit, guid);
        if (reply.status != 1 || reply.sequence != 1 || reply.command != WebCommandId(WebCommand::SearchLiterature)) {
            ADD_FAILURE() << "the reply: status " << reply.status << ", sequence " << reply.sequence << ", command "
                          << reply.command;
            return std::nullopt;
        }
        EXPECT_EQ(ReadS(reply.rest), unit);
        EXPECT_EQ(ReadS(reply.rest), guid);
        // 1001 stands where a finished search has 0 followed by its records.
        EXPECT_EQ(reply.rest.ReadInt32(), 1001);
        auto note = client.ReadFrame();
        // The notification is told from a reply by its sequence 100 and command 2. Any other frame
        // here means that the order was broken, so nothing is read from it.
        if (!note || note->sequence != 100 || note->command != 2) {
            ADD_FAILURE() << "no notification of the search came next";
            return std::nullopt;
        }
        EXPECT_EQ(ReadS(note->rest), unit);
        EXPECT_EQ(ReadS(note->rest), guid);
        return note;
    }
    // The ids are in a std::set, so repeats are merged before sending. The count goes before the
    // ids, then the flag and the user.
    Frame Update(const std::wstring& unit, const std::set<std::wstring>& guids, int flag = 0) {
        CMsgBuffer args;
        args.WriteString(unit);
        args.WriteInt32(static_cast<int32_t>(guids.size()));
        for (auto& g : guids) args.WriteString(g);
        args.WriteInt32(flag).WriteString(L"user");
        EXPECT_TRUE(client.SendRequest(3, WebCommandId(WebCommand::UpdateLiteratureTask), &args));
        auto f = client.ReadFrame();
        EXPECT_TRUE(f);
        return f ? std::move(*f) : Frame();
    }
    // Returns a copy made under the lock, so the caller can look at it while more boxes are being
    // added.
    std::vector<std::wstring> Boxes() {
        std::lock_guard<std::mutex> g(boxLock);
        return boxes;
    }

    vemo::test::CloudGateWebDouble web;
    // Must be declared after web, since its initialiser uses web's server.
    ScholarQueryDouble scholar{web.Server(), "/QueryService"};
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<CWebServiceMgrSrv> server;
    LiteratureServer* literature = nullptr;
    MetadataLogin* login = nullptr;
    std::unique_ptr<CUpdateCitationDlg> dialog;
    CommandClient client;
    std::mutex boxLock;
    std::vector<std::wstring> boxes;
};

TEST_F(LiteratureUpdateTest, SearchIsNotifiedFilteredThenAnsweredFromTheCache) {
    store->Put(L"U", L"L1", Record(L"Graph Theory", L"张三"));
    // The second candidate has the stored author but a longer title. It has to go all the same,
    // because a single equal title wins whatever its authors.
    scholar.Answer("title", "Graph Theory",
                   {{{"title", "Graph Theory"}, {"author", "王五"}},
                    {{"title", "Graph Theory Notes"}, {"author", "张三"}}});
    Start();

    auto note = SearchThenNotification(L"U", L"L1");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    RecordList<SLiteratureInfo> found;
    ReadLiteratureListWeb(note->rest, found);
    ASSERT_EQ(found.size(), 1u);  // only the equal title
    EXPECT_EQ(found[0]->sTitle, L"Graph Theory");

    // The finished task answers a second search at once; nothing more is asked.
    Frame cached = Search(L"U", L"L1");
    ASSERT_EQ(cached.status, 1);
    ReadS(cached.rest);
    ReadS(cached.rest);
    EXPECT_EQ(cached.rest.ReadInt32(), 0);
    RecordList<SLiteratureInfo> again;
    ReadLiteratureListWeb(cached.rest, again);
    ASSERT_EQ(again.size(), 1u);
    // Two searches but only one query in the log, which proves that the second answer came from
    // the finished task.
    EXPECT_EQ(scholar.Texts("title"), (std::vector<std::string>{"Graph Theory"}));
    for (const auto& q : scholar.Log()) {
        EXPECT_TRUE(q.headersOk);
        EXPECT_EQ(q.pageSize, 50);
    }

    // A changed record drops the finished result.
    auto changed = Record(L"x");
    changed->sVunGuid = L"U";
    changed->sLiterGuid = L"L1";
    // The notice finds the task by the unit and record keys set just above, so the next search
    // would have to ask again.
    literature->OnUpdateLiteratureInfoNotice(changed);
    EXPECT_FALSE(literature->GetTask(L"U", L"L1"));
}

// A search the scholar service answers at once is told to its asker after the reply that says
// it is under way, whichever thread is first: searches of a hundred records in a row, each reply
// read before its notification.
TEST_F(LiteratureUpdateTest, EachSearchsReplyComesBeforeItsNotification) {
    // Each round needs a record of its own: a second search of a finished one would be answered in
    // the reply and bring no notification.
    for (int i = 0; i < 100; ++i) store->Put(L"U", L"R" + std::to_wstring(i), Record(L"Fast " + std::to_wstring(i)));
    Start();
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // Stops at the first failure, because after one frame out of order the later reads would
        // no longer pair replies with their notifications.
        ASSERT_TRUE(SearchThenNotification(L"U", L"R" + std::to_wstring(i)));
    }
}

TEST_F(LiteratureUpdateTest, TitleFallbacksThenMetadataByFileName) {
    // No answer is set up for any form of this title, so the search runs through all fallbacks.
    // The underscore form has one blank; with it replaced there are two, and cutting gives "neural
    // net", then "neural", which has no blank left and ends the row.
    auto stored = Record(L"neural_net \"model\"");
    stored->sOdataCode = L"CJFD";
    stored->sFileName = L"F1";
    store->Put(L"U", L"L2", stored);
    auto linked = Record(L"one two three four");
    // This record has no file name or code of its own, so both come from the link: "CJFD2001" is
    // cut to "CJFD" and mapped to "CJFQ", and "F9" becomes "f9".
    linked->sLink = L"http://x/detail.aspx?dbname=CJFD2001&filename=F9";
    store->Put(L"U", L"L3", linked);
    Start();

    Search(L"U", L"L2");
    auto note = client.ReadFrame();
    ASSERT_TRUE(note);
    ReadS(note->rest);
    ReadS(note->rest);
    // Skips the 0 that precedes the records.
    note->rest.ReadInt32();
    RecordList<SLiteratureInfo> found;
    ReadLiteratureListWeb(note->rest, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->sTitle, L"From Metadata");
    // Underscores become spaces, then the text is cut at its last space while it has one or
    // two; quotes travel inside the quoted text.
    EXPECT_EQ(scholar.Texts("title"),
              (std::vector<std::string>{"neural_net \"model\"", "neural net \"model\"", "neural net", "neural"}));

    // Four words: asked once; the link's keys (cut and mapped code) go to the metadata service.
    Search(L"U", L"L3");
    // The notification comes once the search is over, so by then both services have been asked and
    // their logs can be checked.
    ASSERT_TRUE(client.ReadFrame());
    EXPECT_EQ(scholar.Texts("title").back(), "one two three four");
    // Three blanks are too many for cutting and there is no underscore to replace, so this title
    // adds one query to the four before.
    EXPECT_EQ(scholar.Texts("title").size(), 5u);
    // Held while the list is compared, because the server's threads add to it.
    std::lock_guard<std::mutex> g(login->lock);
    EXPECT_EQ(login->asked, (std::vector<std::wstring>{L"CJFD:F1", L"CJFQ:f9"}));
}

TEST_F(LiteratureUpdateTest, SilentSaveFillsOnlyEmptyFieldsAndReportsOnce) {
    store->Put(L"U", L"A", Record(L"Same Title", L"张三"));
    store->Put(L"U", L"B", Record(L"Other Title"));
    // The candidate's title differs from the stored one only in case, its author differs, and its
    // source is missing in the stored record. So this one answer shows both what is kept and what
    // is filled in.
    scholar.Answer("title", "Same Title", {{{"title", "same title"}, {"author", "李四"}, {"ds", "Journal X"}}});
    scholar.Answer("title", "Other Title", {{{"title", "Other Title"}}});
    store->refuseWrites = false;
    // With 0 as the second setting, a save fills empty fields only; the dialog test below uses 1
    // to replace stored values too.
    OpenDialog(1, 0);
    Start();

    Frame reply = Update(L"U", {L"A", L"A"});
    ASSERT_EQ(reply.status, 1);
    EXPECT_EQ(ReadS(reply.rest), L"U");
    EXPECT_EQ(reply.rest.ReadInt32(), 1);  // the set, duplicates merged
    EXPECT_EQ(ReadS(reply.rest), L"A");
    EXPECT_EQ(reply.rest.ReadInt32(), 1001);

    // The report box serves as the end marker: it comes after the save, so the written records can
    // be checked straight away. Pumping inside the wait is what lets the dialog work at all.
    ASSERT_TRUE(Eventually([&] {
        Pump();
        return !Boxes().empty();
    }));
    ASSERT_EQ(store->Written(), 1u);
    auto saved = store->written[0];
    EXPECT_EQ(saved->sTitle, L"Same Title");  // stored values stay
    EXPECT_EQ(saved->sAuthors, L"张三");
    EXPECT_EQ(saved->sSource, L"Journal X");  // empty fields are filled
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"更新题录：成功 1 条，失败 0 条。"}));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
    // A saved task is removed, so a later search of the record starts afresh.
    EXPECT_FALSE(literature->GetTask(L"U", L"A"));

    // A refused write counts as a failure.
    store->refuseWrites = true;
    Update(L"U", {L"B"});
    // Waits for the second box. Its text below counts 0 saved and 1 failed, so the success of the
    // first round is not carried over into the new report.
    ASSERT_TRUE(Eventually([&] {
        Pump();
        return Boxes().size() == 2;
    }));
    EXPECT_EQ(Boxes()[1], L"更新题录：成功 0 条，失败 1 条。");
}

TEST_F(LiteratureUpdateTest, DialogSavesTheChosenCandidateAndCancelWritesNothing) {
    store->Put(L"U", L"A", Record(L"Topic", L"", L"Old Source"));
    store->Put(L"U", L"B", Record(L"Lone"));
    // Both candidates have the stored title, and neither has the stored source. The stored record
    // has no authors or time to decide between them, so both stay and the user has to choose.
    scholar.Answer("title", "Topic",
                   {{{"title", "Topic"}, {"ds", "Source One"}, {"pub_date", "2001"}},
                    {{"title", "Topic"}, {"ds", "Source Two"}, {"pub_date", "2002"}, {"author", ""}}});
    // One candidate of another title: shown, never written unasked.
    scholar.Answer("title", "Lone", {{{"title", "A Different Paper"}}});
    OpenDialog(1, 1);
    Start();

    Update(L"U", {L"A"});
    // The window stays hidden until there is something to choose, so its becoming visible shows
    // that the search ended and its candidates were taken up.
    ASSERT_TRUE(Eventually([&] {
        Pump();
        return ::IsWindowVisible(dialog->m_hWnd) != FALSE;
    }));
    ASSERT_TRUE(dialog->CurrentTask());
    EXPECT_EQ(dialog->CurrentTask()->sLiterGuid, L"A");
    EXPECT_EQ(dialog->TitleLine(), L"题名：Topic \n与该题名相近的检索结果如下，请选择一篇进行更新。");
    // The user picks the second row and saves (all-fields mode).
    NMITEMACTIVATE click{};
    // A hand-built list view click, in the form the control would send it. Rows count from 0, so 1
    // is the second candidate.
    click.hdr.code = NM_CLICK;
    click.hdr.idFrom = CUpdateCitationDlg::IDC_CANDIDATES;
    click.iItem = 1;
    ::SendMessageW(dialog->m_hWnd, WM_NOTIFY, CUpdateCitationDlg::IDC_CANDIDATES, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(dialog->Selection(), 1);
    // There are only two rows, so 7 is out of range; the earlier selection must stay, as the save
    // below uses it.
    click.iItem = 7;  // a stale row changes nothing
    ::SendMessageW(dialog->m_hWnd, WM_NOTIFY, CUpdateCitationDlg::IDC_CANDIDATES, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(dialog->Selection(), 1);
    // Edits in both views are part of the saved record.
    dialog->OnMyRecordEdit(L"大学", L"某大学");
    // The first edit goes to the view of the stored record, this one to the view of the chosen
    // candidate. The save takes both into the one record it writes.
    dialog->OnCandidateEdit(L"版本", L"第二版");
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDOK, 0);
    // SendMessageW returns only after the dialog has handled the click on OK, so the write can be
    // checked without waiting.
    ASSERT_EQ(store->Written(), 1u);
    EXPECT_EQ(store->written[0]->sSchool, L"某大学");
    EXPECT_EQ(store->written[0]->sVersions, L"第二版");
    // In all-fields mode the candidate's source replaces the stored "Old Source"; the save that
    // fills empty fields only would have kept it.
    EXPECT_EQ(store->written[0]->sSource, L"Source Two");
    EXPECT_EQ(store->written[0]->sPubTime, L"2002");
    EXPECT_EQ(store->written[0]->sTitle, L"Topic");

    Update(L"U", {L"B"});
    // Waits for the task of record B and not just for a visible window, which would not tell B's
    // turn from A's.
    ASSERT_TRUE(Eventually([&] {
        Pump();
        return dialog->CurrentTask() && dialog->CurrentTask()->sLiterGuid == L"B";
    }));
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // Still the one write made for record A. Cancelling also removes the task, so no finished
    // result for B stays behind.
    EXPECT_EQ(store->Written(), 1u);
    EXPECT_FALSE(literature->GetTask(L"U", L"B"));
    EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd));
}

TEST(CompareDialogFieldsTest, EditedLabelsSetTheirFieldsAndPresenceBits) {
    EXPECT_EQ(CUpdateCitationDlg::GetFieldLabelTable().size(), 85u);
    SLiteratureInfo r;
    // Both masks start at 0, so each bit found later was set by an edit.
    r.nMask = 0;
    r.nMask2 = 0;
    EXPECT_TRUE(CUpdateCitationDlg::ApplyEditedField(r, L"大学", L"某大学"));
    EXPECT_EQ(r.sSchool, L"某大学");
    // This field's presence bit is in the second mask; nMask stays 0, which the exact comparison
    // after the next edit relies on.
    EXPECT_EQ(r.nMask2, 1 << 23);
    EXPECT_TRUE(CUpdateCitationDlg::ApplyEditedField(r, L"刊名", L"期刊"));
    EXPECT_EQ(r.sSource, L"期刊");
    // One label can stand for two fields: this edit fills the source and the medium and sets a bit
    // for each, 3 and 25.
    EXPECT_EQ(r.sMedia, L"期刊");
    EXPECT_EQ(r.nMask, (1 << 3) | (1 << 25));
    EXPECT_TRUE(CUpdateCitationDlg::ApplyEditedField(r, L"获取和访问路径", L"http://x"));
    EXPECT_EQ(r.sLink, L"http://x");
    // An unknown label is refused by the return value, so a caller can tell that nothing was set.
    EXPECT_FALSE(CUpdateCitationDlg::ApplyEditedField(r, L"无此字段", L"x"));
    // The limit is 50 characters: a title of exactly 50 is shown whole, one of 51 is cut to 50 and
    // gets three dots.
    EXPECT_EQ(CUpdateCitationDlg::FormatTitleLine(std::wstring(50, L'a')),
              L"题名：" + std::wstring(50, L'a') + L" \n与该题名相近的检索结果如下，请选择一篇进行更新。");
    EXPECT_EQ(CUpdateCitationDlg::FormatTitleLine(std::wstring(51, L'a')),
              L"题名：" + std::wstring(50, L'a') + L"... \n与该题名相近的检索结果如下，请选择一篇进行更新。");
}

TEST_F(LiteratureUpdateTest, StaleTaskNeverErasesANewerOne) {
    Start();
    ASSERT_EQ(literature->AddLiteratureSearchTask(L"U", L"u", {L"Z"}, 5, 3, 1), 1);
    // The same unit and record as the task just added, but another object. Deleting has to go by
    // the object and not by the keys, or a late finisher would remove the task that replaced it.
    auto stale = std::make_shared<LiteratureSearchTask>();
    stale->sVunGuid = L"U";
    stale->sLiterGuid = L"Z";
    EXPECT_EQ(literature->DeleteTask(stale), 0);
    EXPECT_TRUE(literature->GetTask(L"U", L"Z"));
    // Saving through the stale task is refused in the same way and returns 0.
    EXPECT_EQ(literature->SaveLiterature(stale, Record(L"t")), 0);
    // The return value follows the tasks added, so an empty set gives 0.
    EXPECT_EQ(literature->AddLiteratureSearchTask(L"U", L"u", {}, 5, 3, 0), 0);
    EXPECT_EQ(literature->AddLiteratureSearchTask(L"U", L"u", {L"Z"}, 5, 2, 0), 0);
    // Flagged tasks count neither as pending nor as total.
    SUpdateTaskReport report;
    literature->GetUpdateTaskReport(report);
    // Although the task for "Z" is still there, the report shows nothing pending, because it was
    // added with the last argument set to 1.
    EXPECT_EQ(report.nPending, 0);
    EXPECT_EQ(report.nFailed, 0);
}

}  // namespace
