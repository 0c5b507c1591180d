// Inserting citations through wordhost against the real data server: the records chosen in
// the record chooser (the tool double's answer file) become a citation field with their data,
// every mark is renumbered and the reference list at the end rebuilt with one bookmark per
// entry; the saved document is read back from its file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/CiteForge/StyleFile.h"
#include "tests/harness/VaultSeed.h"
#include "Platform/System/Path.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;
namespace rv = recordvault_test;

TEST_F(Citations, FirstInsertionWritesTheFieldItsMarkAndTheReferenceList) {
    const fs::path doc = NewDocument("first.docx", "");
    const fs::path out = vemo::test::Root() / "first-out.docx";
    Choose({0, 1});
    HostRun r = Host({doc.string(), "--press", "InsertRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    const Dump d = DumpOf(out);
    ASSERT_EQ(d.fields.size(), 3u) << r.out << r.err << AddInLog() << ReadFile(vemo::test::Root() / "tooldouble.log");
    EXPECT_EQ(Value(d.fields[0], "code"), "ADDIN VemoSM.UserStyle");
    EXPECT_EQ(Value(d.fields[0], "begin"), "0");
    const std::string code = Value(d.fields[1], "code");
    EXPECT_TRUE(std::regex_match(code, std::regex("ADDIN VemoSM\\.Ref\\.\\{[0-9A-F]{8}[0-9A-F]{4}[0-9a-f]{4}[0-9A-F]{16}\\}")))
        << code;
    EXPECT_EQ(Value(d.fields[1], "result"), "[1-2]");
    const std::wstring data = vemo::text::Utf8ToWide(Value(d.fields[1], "data"));
    wordlink::CitationKeys keys;
    wordlink::CitationEntries entries;
    ASSERT_TRUE(wordlink::ParseCitationXml(data, keys, entries).ok) << vemo::text::WideToUtf8(data);
    EXPECT_EQ(keys, (wordlink::CitationKeys{records[0], records[1]}));
    EXPECT_EQ(entries[records[0]].record->sTitle, L"Alpha study");
    EXPECT_EQ(entries[records[0]].record->sVunGuid, unit);
    EXPECT_EQ(entries[records[1]].record->sDOI, L"10.1000/183");

    EXPECT_EQ(Value(d.fields[2], "code"), "ADDIN VemoSM.Bib");
    const std::string list = Value(d.fields[2], "result");
    EXPECT_NE(list.find("[1] "), std::string::npos) << list;
    EXPECT_NE(list.find("[2] "), std::string::npos) << list;
    EXPECT_LT(list.find("Alpha study"), list.find("Beta study")) << list;
    ASSERT_EQ(d.bookmarks.size(), 2u);
    std::vector<std::string> names;
    for (const auto& b : d.bookmarks) names.push_back(Value(b, "bookmark"));
    std::sort(names.begin(), names.end());
    std::vector<std::string> want{vemo::text::WideToUtf8(wordlink::BookmarkNameOf(records[0])),
                                  vemo::text::WideToUtf8(wordlink::BookmarkNameOf(records[1]))};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);

    // The chooser was asked for 20 records, the use reported, the answer file is gone. The
    // report's tool runs on its own; its line comes when it has started.
    const auto tools = ToolLinesWith("SubmitOperation@", 1);
    bool reported = false;
    for (const auto& l : tools)
        reported |= l.rfind("SubmitOperation@", 0) == 0 && l.size() > 16 && l.substr(l.find('#')) == "#WordAddin|100";
    EXPECT_TRUE(reported) << ReadFile(vemo::test::Root() / "tooldouble.log");
    ASSERT_GE(tools.size(), 1u);
    std::string chooser;
    for (const auto& l : tools)
        if (l.rfind("插入引文@", 0) == 0) chooser = l;
    ASSERT_FALSE(chooser.empty()) << ReadFile(vemo::test::Root() / "tooldouble.log");
    EXPECT_EQ(chooser.substr(chooser.size() - 3), "|20");
    const std::string answer = chooser.substr(chooser.find('#') + 1, chooser.rfind('|') - chooser.find('#') - 1);
    EXPECT_FALSE(fs::exists(vemo::platform::NativePath(vemo::text::Utf8ToWide(answer))));
}

// Where the cursor stands decides the group: right after a field's end mark it joins that
// field, two characters on it makes a new one; records are numbered by first citation.
TEST_F(CitationsWithFixture, TheCursorDecidesTheGroupAndMarksAreNumberedByFirstCitation) {
    const Fixture f = Make("groups.docx", {{0, 1}, {2}, {1}});
    const fs::path joined = vemo::test::Root() / "joined.docx";
    HostRun r = Insert(f.file, std::to_string(f.ends[2] + 1), {3}, joined);
    ASSERT_EQ(r.status, 0) << r.err;
    Dump d = DumpOf(joined);
    EXPECT_EQ(Marks(d), (std::vector<std::string>{"[1-2]", "[3]", "[2,4]"}));
    const std::string list = ListOf(d);
    size_t last = 0;
    for (const char* title : {"[1] SMITH J. Alpha", "[2] DOE J. Beta", "[3] ROE R. Gamma", "[4] POE E. Delta"}) {
        const size_t at = list.find(title);
        EXPECT_NE(at, std::string::npos) << title << "\n" << list;
        EXPECT_GE(at, last) << title;
        last = at;
    }
    EXPECT_EQ(d.bookmarks.size(), 4u);

    // Right before a field's begin mark: the records join that field.
    const fs::path front = vemo::test::Root() / "front.docx";
    r = Insert(f.file, std::to_string(f.ends[0] + 2), {3}, front);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Marks(DumpOf(front)), (std::vector<std::string>{"[1-2]", "[3-4]", "[2]"}));

    // Two characters after the end mark: a field of its own.
    const fs::path apart = vemo::test::Root() / "apart.docx";
    r = Insert(f.file, std::to_string(f.ends[2] + 2), {3}, apart);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Marks(DumpOf(apart)), (std::vector<std::string>{"[1-2]", "[3]", "[2]", "[4]"}));

    // Reopened, a second insertion renumbers across the fields read back; data and bookmarks
    // stay.
    const fs::path again = vemo::test::Root() / "again.docx";
    r = Insert(joined, "25", {2}, again);
    ASSERT_EQ(r.status, 0) << r.err;
    d = DumpOf(again);
    EXPECT_EQ(Marks(d), (std::vector<std::string>{"[1]", "[2-3]", "[1]", "[3-4]"}));
    EXPECT_EQ(d.bookmarks.size(), 4u);
}

TEST_F(CitationsWithFixture, TheStylesMarkRulesDecideTheMarkText) {
    struct Case {
        const char* what;
        std::function<void(literalstyle::Style&)> edit;
        std::vector<std::string> marks;
    } cases[] = {
        {"runs", nullptr, {"[1-2]", "[1-3]"}},
        {"no runs", [](literalstyle::Style& s) { s.mutable_citation_format()->set_format_num_limit(0); }, {"[1,2]", "[1,2,3]"}},
        {"no brackets", [](literalstyle::Style& s) { s.mutable_citation_format()->set_format_bracket(false); }, {"1-2", "1-3"}},
    };
    for (const auto& c : cases) {
        const Fixture f = Make(std::string(c.what) + ".docx", {{0, 1}}, c.edit);
        const fs::path out = vemo::test::Root() / (std::string(c.what) + "-out.docx");
        HostRun r = Insert(f.file, std::to_string(f.ends[0] + 2), {0, 1, 2}, out);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Marks(DumpOf(out)), c.marks) << c.what;
    }
}

// An author-year style: marks from the formatter without superscript, entries without numbers
// in the order of the style's three sort keys when it names three.
TEST_F(CitationsWithFixture, AuthorYearStylesMarkByTheFormatterAndSortTheList) {
    const Fixture f = Make("apa.docx", {{2}}, nullptr, L"APA.els");
    const fs::path out = vemo::test::Root() / "apa-out.docx";
    HostRun r = Insert(f.file, std::to_string(f.ends[0] + 2), {1, 0}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(out);
    const auto marks = Marks(d);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NE(marks[0].find("Roe"), std::string::npos) << marks[0];
    EXPECT_NE(marks[0].find("2003"), std::string::npos) << marks[0];
    EXPECT_EQ(marks[1].front(), '(') << marks[1];
    EXPECT_NE(marks[1].find("Doe"), std::string::npos) << marks[1];
    EXPECT_NE(marks[1].find("Smith"), std::string::npos) << marks[1];
    for (const auto& p : d.paragraphs)
        if (p.find("ADDIN VemoSM.Ref.") != std::string::npos) {
            EXPECT_NE(p.find("\"superscript\":false"), std::string::npos) << p;
        }
    const std::string list = ListOf(d);
    EXPECT_EQ(list.find("[1]"), std::string::npos) << list;
    literalstyle::Style apa;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"APA.els"), apa));
    if (apa.common_rule().sort_list_size() == 3) {
        // Authors first: Doe, Roe, Smith.
        EXPECT_LT(list.find("Doe"), list.find("Roe")) << list;
        EXPECT_LT(list.find("Roe"), list.find("Smith")) << list;
    }
}

// Records whose data would pass 32000 characters: the field keeps the whole records that fit
// and the user is told how many.
TEST_F(CitationsWithFixture, LongDataIsCutAtWholeRecords) {
    ISwitchboard& sb = *m_vault.get();
    std::vector<int> big;
    for (int i = 0; i < 5; ++i) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sTitle = L"Long " + std::to_wstring(i) + L" " + std::wstring(8000, L'x');
        rec->sAuthors = L"Long, Author";
        rec->sYear = L"2010";
        rec->sStyle = L"5";
        records.push_back(rv::SeedRecord(sb, kUser, unit, folder, rec));
        big.push_back(static_cast<int>(records.size() - 1));
    }
    const fs::path doc = NewDocument("long.docx", "");
    const fs::path out = vemo::test::Root() / "long-out.docx";
    std::string choice;
    for (int i : big) choice += (choice.empty() ? "" : ",") + Utf8(unit) + ":" + Utf8(records[i]);
    setenv("VEMO_TEST_CHOICE", choice.c_str(), 1);
    HostRun r = Host({doc.string(), "--press", "InsertRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("因此在该域只能插入3条引文"), std::string::npos) << boxes[0];
    const Dump d = DumpOf(out);
    for (const auto& f : d.fields) {
        if (Value(f, "code").rfind("ADDIN VemoSM.Ref.", 0) != 0) continue;
        const std::wstring data = vemo::text::Utf8ToWide(Value(f, "data"));
        EXPECT_LE(data.size(), 32000u);
        EXPECT_EQ(wordlink::CountCitationLiterals(data), 3);
        EXPECT_EQ(Value(f, "result"), "[1-3]");
    }
}

// The style's paragraph settings reach the list's paragraphs in the saved document; a typeface
// the word processor refuses keeps the old one and the list is still written.
TEST_F(CitationsWithFixture, ListParagraphsTakeTheStylesSettings) {
    auto edit = [](literalstyle::Style& s) {
        auto* p = s.mutable_ref_list_layout()->mutable_paragraph();
        p->set_hanging_indent_type(0);
        p->mutable_hanging_indent()->set_type(literalstyle::UT_CHAR);
        p->mutable_hanging_indent()->set_char_value(2);
        p->mutable_space_before()->set_type(literalstyle::UT_LINE);
        p->mutable_space_before()->set_line_value(0.5f);
        p->mutable_line_spacing()->set_type(literalstyle::LS_EXACTLY);
        p->mutable_line_spacing()->set_value(20);
    };
    const Fixture f = Make("para.docx", {{0}}, edit);
    const fs::path out = vemo::test::Root() / "para-out.docx";
    HostRun r = Insert(f.file, std::to_string(f.ends[0] + 2), {1}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string xml = ProgramOutput("/usr/bin/unzip", {"-p", out.string(), "word/document.xml"});
    const size_t entry = xml.find("[2] ");
    ASSERT_NE(entry, std::string::npos) << xml;
    const size_t para = xml.rfind("<w:p>", entry) == std::string::npos ? xml.rfind("<w:p ", entry) : xml.rfind("<w:p>", entry);
    const std::string props = xml.substr(para, entry - para);
    EXPECT_NE(props.find("w:hangingChars=\"200\""), std::string::npos) << props;
    EXPECT_NE(props.find("w:beforeLines=\"50\""), std::string::npos) << props;
    EXPECT_NE(props.find("w:line=\"400\""), std::string::npos) << props;
    EXPECT_NE(props.find("w:lineRule=\"exact\""), std::string::npos) << props;

    const fs::path refused = vemo::test::Root() / "refused-font.docx";
    Choose({1});
    r = Host({f.file.string(), "--refuse", "Font.Name", "--select", std::to_string(f.ends[0] + 2), "--press", "InsertRef",
              "--save", refused.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(refused);
    EXPECT_NE(ListOf(d).find("[2] DOE J. Beta study"), std::string::npos) << ListOf(d);
    EXPECT_EQ(d.bookmarks.size(), 2u);
}

// A cursor inside the result of a field nested in a citation field's result finds the outer
// field: the records join the citation.
TEST_F(CitationsWithFixture, InsideANestedFieldTheOuterCitationFieldIsFound) {
    const Fixture f = Make("nest.docx", {{0}});
    const fs::path nested = vemo::test::Root() / "nested.docx";
    // The outer result "[1]" ends at its end mark; the PAGE field goes in after "[".
    const long at = f.ends[0] - 2;
    HostRun r = Host({f.file.string(), "--no-addins", "--select", std::to_string(at), "--add-field", "PAGE", "1", "--save",
                      nested.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump before = DumpOf(nested);
    ASSERT_EQ(before.fields.size(), 3u);
    EXPECT_EQ(Value(before.fields[2], "code"), "PAGE");
    EXPECT_EQ(Value(before.fields[2], "nested"), "2");  // inside field 2, the citation field
    const fs::path out = vemo::test::Root() / "nested-out.docx";
    // Inside the PAGE field's result: its begin, "PAGE", its separator, then the result.
    r = Insert(nested, std::to_string(at + 1 + 4 + 1), {1}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    EXPECT_EQ(Marks(DumpOf(out)), (std::vector<std::string>{"[1-2]"}));
}

// A bookmark of an entry's name that stands elsewhere (left by an older list or copied text)
// ends on the new entry; the old list goes when the new one stands.
TEST_F(CitationsWithFixture, EntryBookmarksEndOnTheirEntries) {
    const Fixture f = Make("stale.docx", {{0}});
    const fs::path stale = vemo::test::Root() / "stale-marked.docx";
    const std::string name = Utf8(wordlink::BookmarkNameOf(records[0]));
    HostRun r = Host({f.file.string(), "--no-addins", "--bookmark", name, "25:27", "--save", stale.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path once = vemo::test::Root() / "stale-once.docx";
    r = Insert(stale, std::to_string(f.ends[0] + 2), {1}, once);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path twice = vemo::test::Root() / "stale-twice.docx";
    r = Insert(once, std::to_string(f.ends[0] + 2), {2}, twice);
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(twice);
    int lists = 0;
    long listBegin = -1, listEnd = -1;
    for (const auto& field : d.fields)
        if (Value(field, "code") == "ADDIN VemoSM.Bib") {
            ++lists;
            listBegin = std::stol(Value(field, "begin"));
            listEnd = std::stol(Value(field, "end"));
        }
    EXPECT_EQ(lists, 1);
    ASSERT_EQ(d.bookmarks.size(), 3u);
    for (const auto& b : d.bookmarks) {
        EXPECT_GT(std::stol(Value(b, "start")), listBegin) << b;
        EXPECT_LE(std::stol(Value(b, "end")), listEnd) << b;
    }
}

// Positions and answers that give no insertion: each shows its message and leaves the
// document as it was.
TEST_F(CitationsWithFixture, RefusalsLeaveTheDocumentAsItWas) {
    std::vector<int> twenty(20, 0);
    const Fixture full = Make("full.docx", {{0}}, nullptr, L"国标7714-2005.els", {[&] {
        wordlink::CitationKeys keys;
        wordlink::CitationEntries entries;
        for (int i = 0; i < 20; ++i) {
            const std::wstring k = L"10.1/" + std::to_wstring(i);
            keys.push_back(k);
            entries[k].record->sDOI = k;
        }
        return wordlink::CreateXML(entries, keys);
    }()});
    const Fixture unreadable = Make("unreadable.docx", {{0}}, nullptr, L"国标7714-2005.els", {L"<Other/>"});
    const Fixture plain = Make("plain.docx", {{0}});
    struct Case {
        const char* what;
        const Fixture* f;
        std::string select;
        const char* answerBytes;  // nullptr: records A and B chosen
        std::string message;
    } cases[] = {
        {"inside the style field", &plain, "3", nullptr, "154"},
        {"a selection holding a field", &plain, "26:" + std::to_string(plain.ends[0] + 1), nullptr, "154"},
        {"a full field", &full, std::to_string(full.ends[0] - 1), nullptr, "155"},
        {"an unreadable field", &unreadable, std::to_string(unreadable.ends[0] - 1), nullptr, "155"},
        {"an answer shorter than its count", &plain, "26", "\\x05\\x00\\x00\\x00", "155"},
        {"byte counts past the end", &plain, "26", "\\x01\\x00\\x00\\x00\\xff\\xff\\x00\\x00ab", "155"},
        {"nothing chosen", &plain, "26", "", ""},
    };
    const std::map<std::string, std::string> texts{{"154", "未获得插入引文的位置，请重新选择插入位置。"},
                                                   {"155", "未获得插入引文的题录信息，请重新尝试。"}};
    for (const auto& c : cases) {
        if (c.answerBytes) setenv("VEMO_TEST_ANSWER_BYTES", c.answerBytes, 1);
        const fs::path out = vemo::test::Root() / "refused.docx";
        HostRun r = Insert(c.f->file, c.select, {0, 1}, out);
        unsetenv("VEMO_TEST_ANSWER_BYTES");
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        const auto boxes = vemo::test::TakeMessageBoxes();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_NE(boxes[0].find(texts.at(c.message)), std::string::npos) << c.what << ": " << boxes[0];
        }
        const Dump before = DumpOf(c.f->file), after = DumpOf(out);
        EXPECT_EQ(after.fields, before.fields) << c.what;
        EXPECT_EQ(after.bookmarks, before.bookmarks) << c.what;
    }
}

// The chooser as a tool program that ends without answering, or that cannot be started: the
// hidden bridge dialog ends as after a cancel, the document stays as it was and the word
// processor goes on (its next command runs and it quits).
TEST_F(Citations, AChooserThatNeverAnswersEndsTheCommandAsACancel) {
    const fs::path doc = NewDocument("unanswered.docx", "");
    const fs::path restyler = AddInFolder() / "Restyler";
    struct Case {
        const char* what;
        const char* mode;   // VEMO_TEST_TOOL_MODE, or nullptr
        bool startable;
    } cases[] = {
        {"the tool ends without a message", "exit", true},
        {"the tool is missing", nullptr, false},
    };
    for (const Case& c : cases) {
        fs::remove(restyler);
        if (c.startable) fs::create_symlink(vemo::test::TestBinDir() / "host-wordlink-tooldouble", restyler);
        if (c.mode) setenv("VEMO_TEST_TOOL_MODE", c.mode, 1);
        Choose({0});
        const fs::path out = vemo::test::Root() / "unanswered-out.docx";
        HostRun r = Host({doc.string(), "--press", "InsertRef", "--press", "UpdateRef", "--save", out.string(), "--quit"});
        unsetenv("VEMO_TEST_TOOL_MODE");
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        const Dump d = DumpOf(out);
        ASSERT_EQ(d.fields.size(), 1u) << c.what;  // the style field alone
        EXPECT_EQ(Value(d.fields[0], "code"), "ADDIN VemoSM.UserStyle") << c.what;
        const std::string log = AddInLog();
        EXPECT_NE(log.find("command 3 UpdateRef"), std::string::npos) << c.what << log;
        vemo::test::TakeMessageBoxes();
    }
}

// Records seeded from a file (the citation XML's element names) for a user made the current
// one: the add-in fetches them for that user and cites them with their DOIs, authors and
// years. A line that is not such a record is refused with its number.
TEST_F(Citations, RecordsSeededFromAFileAreCitedForTheCurrentUser) {
    const fs::path lines = vemo::test::Root() / "records.jsonl";
    WriteFile(lines,
              "{\"Title\":\"Seeded study\",\"Authors\":\"Lee, Ann\",\"Year\":\"2019\",\"Media\":\"Journal S\","
              "\"DOI\":\"10.5555/777\",\"Style\":\"5\",\"Language\":\"1033\",\"Volume\":\"7\",\"Issue\":\"1\","
              "\"PageScope\":\"1-9\"}\n"
              "\n"
              "{\"Title\":\"图书\",\"Authors\":\"王, 五\",\"Year\":\"2020\",\"Press\":\"出版社\",\"Place\":\"北京\","
              "\"Style\":\"1\",\"Language\":\"2052\"}\n");
    const std::string seed = (vemo::test::TestBinDir() / "host-vemolumio-seed").string();
    int status = -1;
    const std::string out =
        ProgramOutput(seed, {"--user", "种子用户", "--records-from", lines.string(), "--current"}, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(vemo::text::WideToUtf8(GetSyncroName()), "种子用户");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\\{\"doi\":\"10\\.5555/777\",\"file\":\"\",\"guid\":\"([^\"]+)\""))) << out;
    const std::string record = m[1];
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\"guid\":\"([^\"]+)\",\"name\":\"单元1\""))) << out;
    const std::string seededUnit = m[1];
    EXPECT_NE(out.find("\"title\":\"图书\""), std::string::npos) << out;

    setenv("VEMO_TEST_CHOICE", (seededUnit + ":" + record).c_str(), 1);
    const fs::path doc = NewDocument("seeded.docx", "");
    const fs::path cited = vemo::test::Root() / "seeded-out.docx";
    HostRun r = Host({doc.string(), "--press", "InsertRef", "--save", cited.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(cited);
    EXPECT_EQ(Marks(d), (std::vector<std::string>{"[1]"})) << AddInLog();
    EXPECT_NE(ListOf(d).find("LEE A. Seeded study[J]. Journal S, 2019, 7(1): 1-9."), std::string::npos) << ListOf(d);
    bool withDoi = false;
    for (const auto& f : d.fields) withDoi |= Value(f, "data").find("10.5555/777") != std::string::npos;
    EXPECT_TRUE(withDoi);

    WriteFile(lines, "{\"Title\":\"ok\"}\n{\"Nonsense\":\"x\"}\n");
    const std::string refused = ProgramOutput("/bin/sh", {"-c", Quote(seed) + " --records-from " + Quote(lines.string()) + " 2>&1"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused.find("records.jsonl:2: \"Nonsense\""), std::string::npos) << refused;
}

}  // namespace
