// Editing, refreshing and locating citations, and inserting them by automation, through
// wordhost against the real data server: the add-in's dialogs are driven by UI scripts, other
// programs call the add-in through host-wordctl, and the saved documents are read back.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Sync.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;

// The tool double's log once it holds `count` reports containing `what`, or as it is after 10 s:
// the reports are sent without waiting, so their tools may still be starting when the host
// that sent them has ended.
std::string ToolLogWith(const std::string& what, size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::string log = ReadFile(vemo::test::Root() / "tooldouble.log");
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        if (n >= count || std::chrono::steady_clock::now() >= deadline) return log;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A list row's point in the dialog: the row's rectangle is the list's client area.
std::string ClickRow(const Rects& l, int list, int row, const char* how = "") {
    const auto& box = l.at(list);
    const auto& r = l.at(-1000 - row);
    return "click " + std::to_string(box[0] + 2 + (r[0] + r[2]) / 4) + " " + std::to_string(box[1] + 2 + (r[1] + r[3]) / 2) +
           (*how ? std::string(" ") + how : std::string()) + "\n";
}

// A row of an owner-drawn list whose rows are `height` pixels high (the rows of the layout's
// own texts may be taller): below the header, whose height the layout's first row gives.
std::string ClickFixedRow(const Rects& l, int list, int row, int height) {
    const auto& box = l.at(list);
    const int header = l.at(-1000)[1];
    return "click " + std::to_string(box[0] + 60) + " " + std::to_string(box[1] + 2 + header + row * height + height / 2) + "\n";
}

// The first answer of an InsertReferences call once the word processor started for it serves
// the add-in's object (before that host-wordctl finds no word processor, or no add-in: E_FAIL).
std::string WhenServed(const std::function<std::string()>& call) {
    std::string out;
    for (int i = 0; i < 1500; ++i) {
        out = call();
        if (out.rfind("call InsertReferences 0x", 0) == 0 && out.rfind("call InsertReferences 0x80004005", 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the host serves
    }
    return out;
}

// The record dialog's title: the first row of its field grid (250), below the grid's header.
std::string ClickTitle(const Rects& record) {
    const std::vector<int>& grid = record.at(250);
    return "click " + std::to_string(grid[0] + 150) + " " + std::to_string(grid[1] + 30) + "\nkey ctrl+a\n";
}

// The running word processor saves its document to its file and ends.
void SaveAndEnd(vemo::test::ChildProcess& host) {
    int status = -1;
    vemo::test::ProgramOutput((vemo::test::TestBinDir() / "host-wordctl").string(), {"get", "ActiveDocument.Save"}, &status);
    EXPECT_EQ(status, 0);
    host.Kill();
}

class Editing : public CitationsWithFixture {
protected:
    // Citation data of the saved document's citation fields, in document order.
    std::vector<std::pair<wordlink::CitationKeys, wordlink::CitationEntries>> CitationsOf(const Dump& d) {
        std::vector<std::pair<wordlink::CitationKeys, wordlink::CitationEntries>> out;
        for (const auto& f : d.fields) {
            if (Value(f, "code").rfind("ADDIN VemoSM.Ref.", 0) != 0) continue;
            out.emplace_back();
            wordlink::ParseCitationXml(vemo::text::Utf8ToWide(Value(f, "data")), out.back().first, out.back().second);
        }
        return out;
    }
    // The data of a field citing record `i` as the document holds it.
    std::string FieldDataWith(const std::wstring& title, int locked, int i = 1,
                              const std::function<void(SLiteratureInfo&)>& edit = nullptr) {
        wordlink::CitationKeys keys{records[i]};
        wordlink::CitationEntries entries;
        std::shared_ptr<SLiteratureInfo> record;
        EXPECT_EQ(m_vault.get()->GetLiteratureInfo(record, unit, kUser, records[i], -1, -1), 0);
        *entries[records[i]].record = *record;
        if (!title.empty()) entries[records[i]].record->sTitle = title;
        entries[records[i]].nLocked = locked;
        if (edit) edit(*entries[records[i]].record);
        return Utf8(wordlink::CreateXML(entries, keys));
    }
    // The paragraphs of the reference list (its title first: "参考文献", or the author-date
    // style's "References"), as the saved document holds them.
    std::vector<std::string> ListParagraphs(const Dump& d) {
        std::vector<std::string> out;
        bool in = false;
        for (const auto& p : d.paragraphs) {
            const std::string text = Value(p, "text");
            if (text.find("参考文献") != std::string::npos || text.find("References") != std::string::npos) in = true;
            if (in) out.push_back(p);
        }
        return out;
    }
};

// Another program inserts by DOI into the running word processor: S_OK and true with both
// records in the order of their DOIs and the list written; XML that does not parse gives S_OK
// and false, XML without DOIs true and no change; a cursor in the list is refused with the box;
// without a document the caller gets DISP_E_EXCEPTION with the description and source.
TEST_F(Editing, OtherProgramsInsertCitationsByDoi) {
    const Fixture f = Make("auto.docx", {});
    const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    auto call = [&](const std::string& xml, std::string* err = nullptr) {
        const fs::path errFile = vemo::test::Root() / "host-wordctl.err";
        int status = -1;
        std::string out = vemo::test::ProgramOutput(
            "/bin/sh",
            {"-c", Quote(wordctl) + " call VemoReferenceAddinX64.Connect InsertReferences " + Quote(xml) + " 2>" + Quote(errFile.string())},
            &status);
        if (err) *err = ReadFile(errFile);
        return out;
    };
    const std::string u = Utf8(unit);
    {
        vemo::test::ChildProcess host("wordhost", {f.file.string(), "--select", "27", "--automation"});
        std::string out;
        out = WhenServed([&] { return call("<VunUuids/>"); });
        EXPECT_EQ(out, "call InsertReferences 0x00000000 true\n") << ReadFile(vemo::test::Root() / "host-wordctl.err");
        EXPECT_EQ(call("<VunUuids><VunUuid id=\"" + u + "\"><DOI>10.1000/184</DOI><DOI> 10.1000/182 </DOI>"
                       "<DOI>10.9999/unknown</DOI><DOI></DOI></VunUuid></VunUuids>"),
                  "call InsertReferences 0x00000000 true\n");
        EXPECT_EQ(call("not xml <"), "call InsertReferences 0x00000000 false\n");
        EXPECT_EQ(call("<VunUuid id=\"not-a-guid\"><DOI>10.1000/183</DOI></VunUuid>"), "call InsertReferences 0x00000000 true\n");
        SaveAndEnd(host);
    }
    const Dump d = DumpOf(f.file);
    const auto cited = CitationsOf(d);
    ASSERT_EQ(cited.size(), 1u) << AddInLog();
    EXPECT_EQ(cited[0].first, (wordlink::CitationKeys{records[2], records[0]}));
    EXPECT_EQ(Marks(d), std::vector<std::string>{"[1-2]"});
    EXPECT_NE(ListOf(d).find("[1] "), std::string::npos) << ListOf(d);
    EXPECT_NE(ListOf(d).find("Gamma study"), std::string::npos) << ListOf(d);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // A cursor inside the list: the box, S_OK and false; no document: the error object.
    long inList = -1;
    for (const auto& b : d.bookmarks) inList = std::max(inList, std::atol(Value(b, "start").c_str()) + 1);
    ASSERT_GT(inList, 0);
    {
        vemo::test::ChildProcess host("wordhost", {f.file.string(), "--select", std::to_string(inList), "--automation"});
        std::string out;
        out = WhenServed([&] { return call("<VunUuids/>"); });
        EXPECT_EQ(out, "call InsertReferences 0x00000000 false\n");
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"插入引文|当前选中位置不能插入引文。"});
        host.Kill();
    }
    {
        vemo::test::ChildProcess host("wordhost", {"--close", "--automation"});
        std::string out, err;
        out = WhenServed([&] { return call("<VunUuids/>", &err); });
        EXPECT_EQ(out, "call InsertReferences 0x80020009 \n");
        EXPECT_NE(err.find("文档不存在"), std::string::npos) << err;
        host.Kill();
    }
}

// UpdateRef takes the library's changes into every unlocked citation and keeps the locked one;
// with the data server gone the stored data stays and the list is rebuilt; a document whose
// citations were all deleted loses its list and the list's bookmarks.
TEST_F(Editing, UpdateRefRefreshesUnlockedRecordsAndKeepsTheRestWithoutTheServer) {
    // C has no DOI: the data server's key stands in its place, which its citation data leaves
    // out, so that C is found again by its literature GUID.
    {
        std::shared_ptr<SLiteratureInfo> c;
        ASSERT_EQ(m_vault.get()->GetLiteratureInfo(c, unit, kUser, records[2], -1, -1), 0);
        c->sDOI = L"59E9B19A24EEA1477333949F72C09782";
        ASSERT_EQ(m_vault.get()->UpdateLiteratureInfo(c, unit, kUser, L""), 0);
    }
    // A, B (locked, with the user's title) / C.
    const Fixture f = Make("update.docx", {{0}, {1}, {2}}, nullptr, L"国标7714-2005.els",
                           {L"", vemo::text::Utf8ToWide(FieldDataWith(L"用户的标题", 1)), L""});
    for (int i : {0, 1, 2}) {
        std::shared_ptr<SLiteratureInfo> r;
        ASSERT_EQ(m_vault.get()->GetLiteratureInfo(r, unit, kUser, records[i], -1, -1), 0);
        r->sTitle += L" revised";
        ASSERT_EQ(m_vault.get()->UpdateLiteratureInfo(r, unit, kUser, L""), 0);
    }
    const fs::path out = vemo::test::Root() / "update-out.docx";
    HostRun r = Host({f.file.string(), "--select", "26", "--press", "UpdateRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    Dump d = DumpOf(out);
    auto cited = CitationsOf(d);
    ASSERT_EQ(cited.size(), 3u);
    EXPECT_EQ(cited[0].second[records[0]].record->sTitle, L"Alpha study revised");
    EXPECT_EQ(cited[1].second[records[1]].record->sTitle, L"用户的标题");
    EXPECT_EQ(cited[2].second[records[2]].record->sTitle, L"Gamma study revised");
    EXPECT_EQ(cited[2].second[records[2]].record->sDOI, L"");
    for (const auto& field : d.fields) EXPECT_EQ(Value(field, "data").find("59E9B19A"), std::string::npos);
    EXPECT_NE(ListOf(d).find("Alpha study revised"), std::string::npos) << ListOf(d);
    EXPECT_NE(ListOf(d).find("用户的标题"), std::string::npos) << ListOf(d);
    EXPECT_EQ(d.bookmarks.size(), 3u);
    EXPECT_NE(ToolLogWith("SubmitOperation@").find("SubmitOperation@"), std::string::npos);

    // The data server gone (its readiness mark held, so none is started on demand): the stored
    // data stays, the list is rebuilt.
    m_vault.Stop();
    HANDLE ready = CreateMutexW(nullptr, TRUE, L"Global\\DataSrvDBStart");
    const fs::path gone = vemo::test::Root() / "update-gone.docx";
    r = Host({f.file.string(), "--press", "UpdateRef", "--save", gone.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    d = DumpOf(gone);
    cited = CitationsOf(d);
    ASSERT_EQ(cited.size(), 3u);
    EXPECT_EQ(cited[0].second[records[0]].record->sTitle, L"Alpha study");
    EXPECT_NE(ListOf(d).find("[3] "), std::string::npos) << ListOf(d);

    // Every citation deleted by hand: no list, no bookmarks.
    const fs::path bare = vemo::test::Root() / "update-bare.docx";
    const fs::path emptied = vemo::test::Root() / "update-emptied.docx";
    std::vector<std::string> args{out.string(), "--no-addins"};
    std::vector<std::pair<long, long>> spans;
    for (const auto& field : DumpOf(out).fields)
        if (Value(field, "code").rfind("ADDIN VemoSM.Ref.", 0) == 0)
            spans.emplace_back(std::atol(Value(field, "begin").c_str()), std::atol(Value(field, "end").c_str()) + 1);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        args.insert(args.end(), {"--select", std::to_string(it->first) + ":" + std::to_string(it->second), "--type", "x"});
    args.insert(args.end(), {"--save", bare.string(), "--quit"});
    ASSERT_EQ(Host(args).status, 0);
    r = Host({bare.string(), "--press", "UpdateRef", "--save", emptied.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    d = DumpOf(emptied);
    EXPECT_EQ(ListOf(d), "<none>");
    EXPECT_TRUE(d.bookmarks.empty());
    ReleaseMutex(ready);
    CloseHandle(ready);
}

// EditRef on the middle field of A,B / C / B,D: removing C renumbers (D becomes 3) and the list
// has three entries; removing every record of a field deletes it.
TEST_F(Editing, EditRefRemovingRecordsRenumbersMarksAndList) {
    const Fixture f = Make("edit.docx", {{0, 1}, {2}, {1, 3}});
    // The layout of the citation dialog on this field.
    const Rects l = DialogLayout({"citations", "--docx", f.file.string(), "--field", "3"});
    ASSERT_TRUE(l.count(249) && l.count(4) && l.count(1) && l.count(-1000)) << "no layout";
    const std::string script = ClickRow(l, 249, 0) + Click(l.at(4)) + "answer IDOK\n" + Click(l.at(1));
    const fs::path out = vemo::test::Root() / "edit-out.docx";
    const long inC = f.ends[1] - 1;
    HostRun r = Host({f.file.string(), "--select", std::to_string(inC), "--press", "EditRef", "--save", out.string(), "--quit"},
                     "# citation dialog\n" + script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"删除文中引文|您已选择了1条题录信息，确定要删除吗？"});
    const Dump d = DumpOf(out);
    EXPECT_EQ(Marks(d), (std::vector<std::string>{"[1-2]", "[2-3]"}));
    const std::string list = ListOf(d);
    EXPECT_NE(list.find("[3] "), std::string::npos) << list;
    EXPECT_EQ(list.find("[4] "), std::string::npos) << list;
    EXPECT_EQ(list.find("Gamma study"), std::string::npos) << list;
    EXPECT_EQ(d.bookmarks.size(), 3u);
    EXPECT_NE(ToolLogWith("WordAddin|101").find("WordAddin|101"), std::string::npos);
}

// LocateRef from a one-record citation selects its entry; from the entry, the first citation
// of that record; outside any field, text 177.
TEST_F(Editing, LocateRefJumpsBetweenMarkAndEntry) {
    const Fixture f = Make("locate.docx", {{0, 1}, {2}});
    const fs::path numbered = vemo::test::Root() / "locate-numbered.docx";
    ASSERT_EQ(Host({f.file.string(), "--press", "UpdateRef", "--save", numbered.string(), "--quit"}).status, 0);
    const Dump d = DumpOf(numbered);
    const std::string gamma = Utf8(wordlink::BookmarkNameOf(records[2]));
    std::string entry;
    for (const auto& b : d.bookmarks)
        if (Value(b, "bookmark") == gamma) entry = Value(b, "start") + ":" + Value(b, "end");
    ASSERT_FALSE(entry.empty());
    // What the command selected is typed over and read back.
    const fs::path typed = vemo::test::Root() / "locate-typed.docx";
    HostRun r = Host({numbered.string(), "--select", std::to_string(f.ends[1] - 1), "--press", "LocateRef", "--type", "ZZZ",
                      "--save", typed.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string list = ListOf(DumpOf(typed));
    EXPECT_NE(list.find("ZZZ"), std::string::npos) << list;
    EXPECT_EQ(list.find("Gamma study"), std::string::npos) << list;
    EXPECT_NE(list.find("Alpha study"), std::string::npos) << list;
    const long inEntry = std::atol(entry.c_str()) + 2;
    r = Host({numbered.string(), "--select", std::to_string(inEntry), "--press", "LocateRef", "--type", "ZZZ", "--save",
              typed.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump after = DumpOf(typed);
    // The second citation field (the first citing C) was selected and replaced.
    EXPECT_EQ(Marks(after), std::vector<std::string>{"[1-2]"});
    vemo::test::TakeMessageBoxes();
    r = Host({numbered.string(), "--select", "26", "--press", "LocateRef", "--quit"});
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"定位引文|请先选中要定位的文中引文域或文后参考文献域"});
}

// EditRef changing one record in a numeric style the add-in has numbered in this run: the
// record is rewritten, locked, in both fields citing it, and only its list entry is typed
// again, under its number in the citation order (the style's labels are not brackets) and
// with its bookmark over the new text; every other entry stays as it was.
TEST_F(Editing, EditRefInPlaceRewritesOnlyTheEditedRecordsEntry) {
    const Fixture f = Make("inplace.docx", {{0, 1}, {2}, {1, 3}}, [](literalstyle::Style& s) {
        s.mutable_ref_list_layout()->set_reference_index_prefix("No.");
        s.mutable_ref_list_layout()->set_reference_index_suffix(":");
    });
    const Rects cite = DialogLayout({"citations", "--docx", f.file.string(), "--field", "2"});
    const Rects record = DialogLayout({"record", "--docx", f.file.string(), "--field", "2"});
    ASSERT_TRUE(cite.count(-1001) && cite.count(3) && record.count(250) && record.count(1));
    // The record dialog's field grid (250): its first row, the title, below the 20-pixel header.
    const std::vector<int>& grid = record.at(250);
    const std::string title = "click " + std::to_string(grid[0] + 150) + " " + std::to_string(grid[1] + 30) + "\n";
    const std::string script = ClickRow(cite, 249, 1) + Click(cite.at(3)) + title + "key ctrl+a\ntype New B title\n" +
                               Click(record.at(1)) + Click(cite.at(1));
    const fs::path numbered = vemo::test::Root() / "inplace-numbered.docx";
    const fs::path out = vemo::test::Root() / "inplace-out.docx";
    HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", numbered.string(), "--select",
                      std::to_string(f.ends[0] - 1), "--press", "EditRef", "--save", out.string(), "--quit"},
                     script);
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump before = DumpOf(numbered), after = DumpOf(out);
    const auto cited = CitationsOf(after);
    ASSERT_EQ(cited.size(), 3u);
    for (int field : {0, 2}) {
        const auto& entry = cited[static_cast<size_t>(field)].second.at(records[1]);
        EXPECT_EQ(entry.record->sTitle, L"New B title") << field;
        EXPECT_EQ(entry.nLocked, 1) << field;
    }
    EXPECT_EQ(cited[0].second.at(records[0]).record->sTitle, L"Alpha study");
    EXPECT_EQ(Marks(after), Marks(before));
    const auto was = ListParagraphs(before), is = ListParagraphs(after);
    ASSERT_EQ(is.size(), 5u) << ListOf(after);
    ASSERT_EQ(was.size(), is.size());
    for (size_t i = 0; i < is.size(); ++i) {
        if (i == 2) continue;
        EXPECT_EQ(is[i], was[i]) << i;
    }
    const std::string entry = Value(is[2], "text");
    EXPECT_EQ(entry.rfind("No.2: ", 0), 0u) << entry;
    EXPECT_NE(entry.find("New B title"), std::string::npos) << entry;
    const std::string name = Utf8(wordlink::BookmarkNameOf(records[1]));
    int marks = 0;
    for (const auto& b : after.bookmarks) {
        if (Value(b, "bookmark") != name) continue;
        ++marks;
        EXPECT_EQ(std::atol(Value(b, "end").c_str()) - std::atol(Value(b, "start").c_str()),
                  static_cast<long>(vemo::text::Utf8ToWide(entry).size()));
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(after.bookmarks.size(), 4u);
}

// EditCommonFormat: OK with another font for the list's Western text stores the style in the
// document and rebuilds the list with it; Cancel changes nothing; both report 107.
TEST_F(Editing, EditCommonFormatStoresTheStyleOrNothing) {
    const Fixture f = Make("format.docx", {{0}, {1}});
    const Rects page = DialogLayout({"format", "--tab", "1"});
    ASSERT_TRUE(page.count(-2001) && page.count(204) && page.count(1) && page.count(2));
    const fs::path out = vemo::test::Root() / "format-out.docx";
    HostRun r = Host({f.file.string(), "--press", "EditCommonFormat", "--save", out.string(), "--quit"},
                     Click(page.at(-2001)) + Click(page.at(204)) + "key Down\nkey Return\n" + Click(page.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    auto styleOf = [](const Dump& d) {
        literalstyle::Style style;
        for (const auto& field : d.fields) {
            if (Value(field, "code") == "ADDIN VemoSM.UserStyle") {
                EXPECT_TRUE(citeforge::DecodeStyleFromDocument(Value(field, "data"), style));
            }
        }
        return style;
    };
    const Dump was = DumpOf(f.file), is = DumpOf(out);
    const std::string before = styleOf(was).ref_list_layout().english_font().name();
    const std::string now = styleOf(is).ref_list_layout().english_font().name();
    EXPECT_EQ(before, "Times New Roman");
    EXPECT_NE(now, before);
    EXPECT_FALSE(now.empty());
    const auto list = ListParagraphs(is);
    ASSERT_EQ(list.size(), 3u) << ListOf(is);
    EXPECT_NE(list[1].find("\"font\":\"" + now + "\""), std::string::npos) << list[1];

    const fs::path kept = vemo::test::Root() / "format-kept.docx";
    r = Host({out.string(), "--press", "EditCommonFormat", "--save", kept.string(), "--quit"}, Click(page.at(2)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DumpOf(kept).fields, is.fields);
    const std::string tools = ToolLogWith("WordAddin|107", 2);
    size_t reports = 0;
    for (size_t at = tools.find("WordAddin|107"); at != std::string::npos; at = tools.find("WordAddin|107", at + 1)) ++reports;
    EXPECT_EQ(reports, 2u) << tools;
}

// UpdateRef on a record that the library holds in two units: the candidate dialog asks, and the
// row chosen gives the record its unit; Cancel keeps the document's data.
TEST_F(Editing, UpdateRefAsksWhichCopyOfARecordInTwoUnits) {
    ISwitchboard& sb = *m_vault.get();
    const std::wstring second = rv::SeedUnit(sb, kUser, L"第二单元");
    const std::wstring folder2 = rv::SeedFolder(sb, kUser, second, second, L"另一文献夹");
    std::shared_ptr<SLiteratureInfo> copy;
    ASSERT_EQ(sb.GetLiteratureInfo(copy, unit, kUser, records[0], -1, -1), 0);
    copy->sLiterGuid.clear();
    copy->sDOI = L"10.1000/999";
    rv::SeedRecord(sb, kUser, second, folder2, copy);
    // The document's copy names no unit and another DOI: only title, authors, year and source match.
    const std::wstring data = vemo::text::Utf8ToWide(FieldDataWith(L"", 0, 0, [](SLiteratureInfo& r) {
        r.sVunGuid.clear();
        r.sDOI = L"10.1000/000";
    }));
    const Fixture f = Make("twice.docx", {{0}, {1, 2}}, nullptr, L"国标7714-2005.els", {data, L""});
    const Rects pick = DialogLayout({"candidates", "--docx", f.file.string(), "--field", "3"});
    ASSERT_TRUE(pick.count(-1001) && pick.count(1) && pick.count(2));
    std::set<std::wstring> units;
    for (int row : {0, 1}) {
        const fs::path out = vemo::test::Root() / ("twice-" + std::to_string(row) + ".docx");
        HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", out.string(), "--quit"},
                         ClickFixedRow(pick, 255, row, 50) + Click(pick.at(1)));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto cited = CitationsOf(DumpOf(out));
        ASSERT_EQ(cited.size(), 2u);
        units.insert(cited[0].second.begin()->second.record->sVunGuid);
    }
    EXPECT_EQ(units, (std::set<std::wstring>{unit, second}));
    const fs::path kept = vemo::test::Root() / "twice-kept.docx";
    HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", kept.string(), "--quit"}, Click(pick.at(2)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cited = CitationsOf(DumpOf(kept));
    ASSERT_EQ(cited.size(), 2u);
    EXPECT_EQ(cited[0].second.begin()->second.record->sDOI, L"10.1000/000");
}

// Texts another program may send: none of them crashes the word processor or changes the
// document but as the table says; a citation field whose data cannot be read is refused, not
// overwritten.
TEST_F(Editing, InsertReferencesTakesBadInputSafely) {
    const Fixture f = Make("bad.docx", {{0}}, nullptr, L"国标7714-2005.els", {L"garbage, no citation data"});
    const std::string u = Utf8(unit);
    std::string nested;
    for (int i = 0; i < 20000; ++i) nested += "<a>";
    std::string huge = "<VunUuids><VunUuid id=\"" + u + "\">";
    huge += "<DOI>10.1000/185</DOI>";
    while (huge.size() < 3u << 20) huge += "<DOI>10.9999/none</DOI><Other>" + std::string(200, 'x') + "</Other>";
    huge += "</VunUuid></VunUuids>";
    struct Case {
        const char* name;
        std::string xml;
        std::string answer;
    } cases[] = {
        {"empty", "", "call InsertReferences 0x00000000 false\n"},
        {"not XML", "\x01\x02 <<<", "call InsertReferences 0x00000000 false\n"},
        {"deeply nested", nested, "call InsertReferences 0x00000000 false\n"},
        // The entity is never resolved: its reference names no known DOI.
        {"a DTD with an entity", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><VunUuid id=\"" + u + "\"><DOI>&e;</DOI></VunUuid>",
         "call InsertReferences 0x00000000 true\n"},
        {"a unit without id", "<VunUuids><VunUuid><DOI>10.1000/183</DOI></VunUuid></VunUuids>", "call InsertReferences 0x00000000 true\n"},
        {"empty DOIs", "<VunUuid id=\"" + u + "\"><DOI></DOI><DOI>  </DOI></VunUuid>", "call InsertReferences 0x00000000 true\n"},
        {"unknown DOIs only", "<VunUuid id=\"" + u + "\"><DOI>10.9999/a</DOI></VunUuid>", "call InsertReferences 0x00000000 true\n"},
    };
    const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    const fs::path xmlFile = vemo::test::Root() / "refs.xml";
    auto call = [&](const std::string& xml, std::string* err) {
        WriteFile(xmlFile, xml);
        const fs::path errFile = vemo::test::Root() / "host-wordctl.err";
        const std::string out = vemo::test::ProgramOutput(
            "/bin/sh", {"-c", Quote(wordctl) + " call VemoReferenceAddinX64.Connect InsertReferences \"$(cat " + Quote(xmlFile.string()) +
                                  ")\" 2>" + Quote(errFile.string())});
        if (err) *err = ReadFile(errFile);
        return out;
    };
    // Inside the field whose data cannot be read: refused, the field untouched.
    {
        vemo::test::ChildProcess host("wordhost", {f.file.string(), "--select", std::to_string(f.ends[0] - 1), "--automation"});
        std::string out, err;
        out = WhenServed([&] { return call("<VunUuid id=\"" + u + "\"><DOI>10.1000/184</DOI></VunUuid>", &err); });
        EXPECT_EQ(out, "call InsertReferences 0x80020009 \n");
        EXPECT_NE(err.find("外部获取题录信息失败"), std::string::npos) << err;
        host.Kill();
    }
    // At a blank after the text, away from the field.
    {
        vemo::test::ChildProcess host("wordhost", {f.file.string(), "--select", "26", "--automation"});
        std::string out, err;
        out = WhenServed([&] { return call("<VunUuids/>", nullptr); });
        ASSERT_EQ(out, "call InsertReferences 0x00000000 true\n");
        for (const Case& c : cases) EXPECT_EQ(call(c.xml, nullptr), c.answer) << c.name;
        // Megabytes (more than a command line holds) straight through the automation boundary.
        CComPtr<IDispatch> app;
        ASSERT_TRUE(SUCCEEDED(vemo::platform::com::GetRunningObject(L"Word.Application", &app)) && app);
        CComVariant addIns, addIn, object, result;
        // HRESULT dropped: the assertion below checks what came back.
        (void)vemo::platform::word::InvokeByName(app, L"COMAddIns", DISPATCH_PROPERTYGET, {}, &addIns);
        (void)vemo::platform::word::InvokeByName(addIns.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                           {vemo::platform::com::TextVariant(L"VemoReferenceAddinX64.Connect")}, &addIn);
        (void)vemo::platform::word::InvokeByName(addIn.pdispVal, L"Object", DISPATCH_PROPERTYGET, {}, &object);
        ASSERT_EQ(object.vt, VT_DISPATCH);
        EXPECT_EQ(vemo::platform::word::InvokeByName(object.pdispVal, L"InsertReferences", DISPATCH_METHOD,
                                                     {vemo::platform::com::TextVariant(vemo::text::Utf8ToWide(huge))}, &result),
                  S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        EXPECT_EQ(result.boolVal, VARIANT_TRUE);
        // Let go while the host still serves.
        for (CComVariant* v : {&result, &object, &addIn, &addIns}) v->Clear();
        app.Release();
        SaveAndEnd(host);
    }
    const Dump d = DumpOf(f.file);
    const auto cited = CitationsOf(d);
    ASSERT_EQ(cited.size(), 2u) << ListOf(d);
    EXPECT_EQ(cited[0].first, wordlink::CitationKeys{records[3]});
    EXPECT_EQ(Value(d.fields[2], "data"), "garbage, no citation data");
}

// EditRef removing the only record of a field deletes the field and puts the cursor back.
TEST_F(Editing, EditRefRemovingEveryRecordDeletesTheField) {
    const Fixture f = Make("emptied.docx", {{0}, {1}});
    const Rects l = DialogLayout({"citations", "--docx", f.file.string(), "--field", "2"});
    const fs::path out = vemo::test::Root() / "emptied-out.docx";
    HostRun r = Host({f.file.string(), "--select", std::to_string(f.ends[0] - 1), "--press", "EditRef", "--type", "@", "--save",
                      out.string(), "--quit"},
                     ClickRow(l, 249, 0) + "answer IDOK\n" + Click(l.at(4)) + Click(l.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(out);
    EXPECT_EQ(Marks(d), std::vector<std::string>{"[1]"});
    const std::string list = ListOf(d);
    EXPECT_EQ(list.find("Alpha study"), std::string::npos) << list;
    EXPECT_NE(list.find("Beta study"), std::string::npos) << list;
    // The cursor went back where it was: what is typed stands where the field stood.
    bool typed = false;
    for (const auto& p : d.paragraphs) typed = typed || Value(p, "text").find("正文 @") != std::string::npos;
    EXPECT_TRUE(typed);
}

// In an author-year style the list is sorted by authors, year and title and the marks tell
// equal authors and years apart by that order: an edited title renumbers instead of rewriting
// only the list entry, so the list and the marks follow the new order.
TEST_F(Editing, EditRefInAnAuthorYearStyleRenumbers) {
    auto same = [](SLiteratureInfo& r) {
        r.sAuthors = L"Same, Author";
        r.sYear = L"2000";
    };
    const Fixture f = Make("apa.docx", {{0}, {1}}, nullptr, L"APA.els",
                           {vemo::text::Utf8ToWide(FieldDataWith(L"Alpha", 1, 0, same)),
                            vemo::text::Utf8ToWide(FieldDataWith(L"Beta", 1, 1, same))});
    const Rects cite = DialogLayout({"citations", "--docx", f.file.string(), "--field", "3"});
    const Rects record = DialogLayout({"record", "--docx", f.file.string(), "--field", "3"});
    ASSERT_TRUE(cite.count(-1000) && cite.count(3) && record.count(250) && record.count(1));
    const fs::path numbered = vemo::test::Root() / "apa-numbered.docx";
    const fs::path out = vemo::test::Root() / "apa-out.docx";
    HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", numbered.string(), "--select",
                      std::to_string(f.ends[1] - 1), "--press", "EditRef", "--save", out.string(), "--quit"},
                     ClickRow(cite, 249, 0) + Click(cite.at(3)) + ClickTitle(record) + "type Aardvark\n" + Click(record.at(1)) +
                         Click(cite.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = ListParagraphs(DumpOf(numbered)), after = ListParagraphs(DumpOf(out));
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(Value(before[1], "text").find("Alpha"), std::string::npos) << before[1];
    EXPECT_NE(Value(after[1], "text").find("Aardvark"), std::string::npos) << after[1];
    EXPECT_NE(Value(after[2], "text").find("Alpha"), std::string::npos) << after[2];
    const auto marksBefore = Marks(DumpOf(numbered)), marksAfter = Marks(DumpOf(out));
    ASSERT_EQ(marksAfter.size(), 2u);
    EXPECT_EQ(marksAfter[0], marksBefore[1]);
    EXPECT_EQ(marksAfter[1], marksBefore[0]);
}

// LocateRef from a citation of two records asks in the location dialog; the title chosen
// gives its entry. A list entry whose bookmark another program deleted is not found: nothing
// is written over another entry by an edit in place.
TEST_F(Editing, LocateRefAsksAmongSeveralRecords) {
    const Fixture f = Make("choose.docx", {{0, 1}, {2}});
    const Rects l = DialogLayout({"location", "--docx", f.file.string(), "--field", "2"});
    ASSERT_TRUE(l.count(-1001));
    const fs::path typed = vemo::test::Root() / "choose-typed.docx";
    // Titles in key order: the row of Beta's key is the one whose key sorts second.
    const int beta = records[1] < records[0] ? 0 : 1;
    HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--select", std::to_string(f.ends[0] - 1), "--press", "LocateRef",
                      "--type", "ZZZ", "--save", typed.string(), "--quit"},
                     ClickRow(l, 233, beta, "double"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string list = ListOf(DumpOf(typed));
    EXPECT_NE(list.find("ZZZ"), std::string::npos) << list;
    EXPECT_EQ(list.find("Beta study"), std::string::npos) << list;
    EXPECT_NE(list.find("Alpha study"), std::string::npos) << list;
}

// An entry bookmark that another program moved out of the list is not written over by an edit
// in place: the text it now covers and the list stay as they were, the fields get the edit.
TEST_F(Editing, EditRefInPlaceLeavesAMovedBookmarkAlone) {
    const Fixture f = Make("moved.docx", {{0, 1}, {2}});
    const Rects cite = DialogLayout({"citations", "--docx", f.file.string(), "--field", "2"});
    const Rects record = DialogLayout({"record", "--docx", f.file.string(), "--field", "2"});
    ASSERT_TRUE(cite.count(-1001) && cite.count(3) && cite.count(1) && record.count(250) && record.count(1));
    const std::string name = Utf8(wordlink::BookmarkNameOf(records[1]));
    const fs::path numbered = vemo::test::Root() / "moved-numbered.docx";
    const fs::path out = vemo::test::Root() / "moved-out.docx";
    // The bookmark of B's entry put over "正文" (positions 25 to 27).
    HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--bookmark", name, "25:27", "--save", numbered.string(),
                      "--select", std::to_string(f.ends[0] - 1), "--press", "EditRef", "--save", out.string(), "--quit"},
                     ClickRow(cite, 249, 1) + Click(cite.at(3)) + ClickTitle(record) + "type New B title\n" +
                         Click(record.at(1)) + Click(cite.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump before = DumpOf(numbered), after = DumpOf(out);
    const auto cited = CitationsOf(after);
    ASSERT_EQ(cited.size(), 2u);
    EXPECT_EQ(cited[0].second.at(records[1]).record->sTitle, L"New B title");
    EXPECT_EQ(ListOf(after), ListOf(before));
    EXPECT_EQ(before.paragraphs, after.paragraphs);
    for (const auto& b : after.bookmarks) {
        if (Value(b, "bookmark") == name) {
            EXPECT_EQ(Value(b, "start") + ":" + Value(b, "end"), "25:27");
        }
    }
}

}  // namespace
