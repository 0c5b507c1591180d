// The worker's commands as their callers have them done: host-docbridge-run (the bridge and its
// progress window, as the main program uses them) starts the real worker beside it, which
// drives the word processor stand-in in a third process with the recording test add-in loaded,
// the notes read from the real data server; the documents are saved through the word
// processor's object model and read back by another reader (python-docx).
#include <json/json.h>

#include <algorithm>

#include "Code/ProposalSmith/WordSteps.h"
#include "Code/ProposalSmith/tests/WordFixtures.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "Platform/Windows.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/DocxReadBack.h"

using namespace worker_test;
using namespace proposalsmith;

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

using vemo::test::DocxParagraphs;
using vemo::test::NonEmpty;
using vemo::test::OfficeText;

// Whether the bridge's window can have shown `shown` of what the worker wrote: the window shows
// the latest value at each of its ticks, so values may be skipped, never reordered, and the
// last one written is the last shown (a 0 before the first is the empty bar).
bool ShownOf(const std::vector<int>& shown, const std::vector<int>& written) {
    std::size_t at = 0;
    int last = -1;
    for (int value : shown) {
        if (last < 0 && value == 0) continue;
        while (at < written.size() && written[at] != value) ++at;
        if (at == written.size()) return false;
        last = value;
    }
    return written.empty() ? last < 0 : last == written.back();
}

std::string Text(const std::vector<int>& values) {
    std::string all;
    for (int v : values) all += std::to_string(v) + " ";
    return all;
}

// The calls a trace holds on the window, one a line: the function and its arguments (the
// placement's rectangle left out), blank separated.
std::string WindowCalls(const fs::path& trace, HWND window) {
    char id[32];
    std::snprintf(id, sizeof id, "#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    std::string calls;
    std::istringstream lines(vemo::test::ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        if (f.size() < 3 || f[0] != "call" || f[1] != id) continue;
        calls += f[2];
        if (f[2] == "SetWindowPlacement" && f.size() > 3) calls += " " + f[3] + " ";
        else
            for (std::size_t i = 3; i < f.size(); ++i) calls += " " + f[i];
        calls += "\n";
    }
    return calls;
}

struct BridgeResult {
    std::string result;     // what host-docbridge-run prints: "1" or "0"
    std::vector<int> shown;  // the values its progress window showed
};

// A unit of the data server with notes under the report labels: sourced ones (their records
// with DOIs, one holding the characters XML must escape) and plain ones, one stored without its
// plain text.
class BridgeJobs : public WordCommands {
protected:
    void SetUp() override {
        WordCommands::SetUp();
        setenv("VEMO_HEADLESS", "1", 1);
        SetSyncroName(kUser);
        int status = -1;
        const std::string fixture = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", WideToUtf8(kUser), "--units", "2", "--folders", "1", "--records", "2"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value root;
        ASSERT_TRUE(Json::Reader().parse(fixture, root)) << fixture;
        m_unit = Utf8ToWide(root["units"][0]["guid"].asString());
        m_emptyUnit = Utf8ToWide(root["units"][1]["guid"].asString());
        const Json::Value& records = root["units"][0]["folders"][0]["records"];
        const wchar_t* dois[] = {L"10.1000/a<b>&c", L"10.2000/国外.7"};
        for (int i = 0; i < 2; ++i) {
            auto rec = std::make_shared<SLiteratureInfo>();
            rec->sLiterGuid = Utf8ToWide(records[i]["guid"].asString());
            rec->sVunGuid = m_unit;
            rec->sDOI = dois[i];
            rec->nMask = 1;
            rec->nMask2 = 0;
            ASSERT_EQ(ISwitchboard::Instance().UpdateLiteratureInfo(rec, m_unit, kUser, L""), 0);
            m_records.push_back(rec->sLiterGuid);
        }
        m_notes.push_back(AddNote(L"国内发展现状", L"国内研究一。", L"", 0));
        m_notes.push_back(AddNote(L"国内发展现状", L"国内研究二。", L"", -1));
        m_notes.push_back(AddNote(L"国外发展现状", L"", L"<p>国外 &amp; <b>研究</b>。</p>", 1));
        m_notes.push_back(AddNote(L"背景及意义", L"背景。", L"", -1));
        const fs::path folder = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "DefaultTemplate";
        fs::create_directories(folder);
        const std::string name = "Vemo开题报告标准模板.dot";
        fs::copy_file(vemo::test::BinDir() / ".." / "share" / "DefaultTemplate" / name, folder / name);
    }

    // A note of the unit under the label, sourced by record `source` (-1: none); its GUID.
    std::wstring AddNote(const std::wstring& label, const std::wstring& text, const std::wstring& html, int source,
                         const std::wstring& unit = L"") {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit.empty() ? m_unit : unit;
        wchar_t guid[64];
        swprintf(guid, 64, L"{0B5E7C1A-2D3F-4A5B-8C9D-%012X}", static_cast<unsigned>(++m_made));
        note->sNoteGuid = guid;
        note->sTitle = L"笔记" + std::to_wstring(m_made);
        note->sTxtContent = text;
        note->sHtmlContent = html;
        if (source >= 0) note->sLiterGuid = m_records[static_cast<std::size_t>(source)];
        EXPECT_EQ(ISwitchboard::Instance().AddNote(note, {label}, note->sVunGuid, kUser, 1), 0);
        return note->sNoteGuid;
    }

    // host-docbridge-run --op N ARGS as the main program calls the bridge, to its end.
    BridgeResult Bridge(int op, const std::vector<std::string>& more = {},
                        const std::map<std::string, std::string>& env = {}) {
        const fs::path log = vemo::test::Root() / ("progress" + std::to_string(++m_bridgeRuns) + ".log");
        std::vector<std::string> args = {"--op", std::to_string(op), "--user", WideToUtf8(kUser), "--progress-log",
                                         log.string()};
        args.insert(args.end(), more.begin(), more.end());
        vemo::test::ChildOptions options;
        options.env = env;
        vemo::test::ChildProcess run("host-docbridge-run", args, options);
        BridgeResult r;
        // The result line comes when the job has ended, which a long report takes minutes for.
        for (std::string line; run.ReadLine(&line, std::chrono::minutes(5));) r.result += line;
        EXPECT_EQ(run.Wait(), 0);
        std::istringstream in(vemo::test::ReadFile(log));
        for (std::string line; std::getline(in, line);) r.shown.push_back(std::atoi(line.c_str()));
        return r;
    }
    BridgeResult BridgeText(int op, const std::string& text) {
        const fs::path file = vemo::test::Root() / ("data" + std::to_string(m_bridgeRuns + 1) + ".txt");
        vemo::test::WriteFile(file, text);
        return Bridge(op, {"--text-file", file.string()});
    }

    // The word processor the bridge will find: 32-bit (listed as a WOW64 program) or 64-bit.
    void WordBitness(int bits) {
        const fs::path list = vemo::test::Root() / "system" / "wow64-for-tests";
        fs::create_directories(list.parent_path());
        vemo::test::WriteFile(list, bits == 32 ? "WINWORD\n" : "");
    }

    // The unit's notes under a label in the data server's order.
    std::vector<std::wstring> Labelled(const wchar_t* label) {
        RecordList<SNoteInfo> notes;
        std::vector<std::wstring> ids;
        if (ISwitchboard::Instance().GetNoteInfoByLabel(notes, m_unit, kUser, label, -1) == 0)
            for (const auto& n : notes) ids.push_back(n->sNoteGuid);
        return ids;
    }

    std::string Citation(const std::string& progId, int record) const {
        const char* dois[] = {"10.1000/a&lt;b&gt;&amp;c", "10.2000/国外.7"};
        return progId + " InsertReferences <VunUuid id=\"" + WideToUtf8(m_unit) + "\"><DOI>" + dois[record] +
               "</DOI></VunUuid>\n";
    }

    static constexpr const wchar_t* kUser = L"bridge-user";
    std::wstring m_unit, m_emptyUnit;
    std::vector<std::wstring> m_records, m_notes;
    int m_made = 0;
    int m_bridgeRuns = 0;
};

TEST_F(BridgeJobs, TheReportFillsEachSectionWithItsNotesAndCitesTheSourcedOnesForEitherBitness) {
    // The texts each note reads as, by GUID.
    const std::map<std::wstring, std::string> texts = {
        {m_notes[0], "国内研究一。"}, {m_notes[1], "国内研究二。"}, {m_notes[2], "国外 & 研究。"}, {m_notes[3], "背景。"}};
    std::vector<std::string> expected = {"开题报告"};
    std::vector<int> citedRecords;
    for (const wchar_t* label : {L"国内发展现状", L"国外发展现状", L"背景及意义"}) {
        expected.push_back(WideToUtf8(label));
        for (const std::wstring& id : Labelled(label)) {
            expected.push_back(texts.at(id));
            if (id == m_notes[0]) citedRecords.push_back(0);
            if (id == m_notes[2]) citedRecords.push_back(1);
        }
    }
    ASSERT_EQ(expected.size(), 8u);
    struct Case {
        int bits;
        const char* progId;  // of the add-in the worker of that bitness reaches
    } cases[] = {{32, "VemoReferenceAddin.Connect"}, {64, "VemoReferenceAddinX64.Connect"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        WordBitness(c.bits);
        fs::remove(vemo::test::Root() / "docbridge-addin.log");
        StartWord();
        const long before = Count();
        const BridgeResult r = Bridge(0, {"--unit", WideToUtf8(m_unit)});
        EXPECT_EQ(r.result, "1");
        // Four notes in all, two sourced.
        EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6, 25, 50})) << Text(r.shown);
        std::string cited;
        for (int record : citedRecords) cited += Citation(c.progId, record);
        EXPECT_EQ(AddInCalls(), cited);
        ASSERT_EQ(Count(), before + 1);
        const fs::path out = vemo::test::Root() / ("report" + std::to_string(c.bits) + ".docx");
        ASSERT_TRUE(SaveDocument(before + 1, out));
        // Under each heading its notes in the data server's order, no placeholder left.
        EXPECT_EQ(NonEmpty(DocxParagraphs(out)), expected);
        EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
        m_app.Release();
        m_word.reset();
        ASSERT_TRUE(WaitWordGone());
    }
}

TEST_F(BridgeJobs, AReportWithoutNotesIsTheTemplateAndAMissingAddInStopsTheReport) {
    StartWord();
    struct Case {
        int op;
        std::wstring unit;
    } cases[] = {{0, m_emptyUnit}, {3, m_unit}};
    long documents = Count();
    const HWND window = FindWindowW(L"OpusApp", nullptr);
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        const fs::path trace = vemo::test::Root() / ("trace" + std::to_string(c.op) + ".txt");
        const BridgeResult r = Bridge(c.op, {"--unit", WideToUtf8(c.unit)}, {{"VEMO_UI_TRACE", trace.string()}});
        EXPECT_EQ(r.result, "1");
        EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6})) << Text(r.shown);
        // Shown and raised: its placement shown, made the foreground, brought to the top, then
        // topmost, not topmost and top.
        const std::string calls = WindowCalls(trace, window);
        EXPECT_NE(calls.find("SetWindowPlacement 5 \nSetForegroundWindow\nBringWindowToTop TOP 0x0003\n"
                             "SetWindowPos TOPMOST 0x0043\nSetWindowPos NOTOPMOST 0x0043\nSetWindowPos TOP 0x0043\n"),
                  std::string::npos)
            << calls;
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        ASSERT_EQ(Count(), ++documents);
        const fs::path out = vemo::test::Root() / ("template" + std::to_string(c.op) + ".docx");
        ASSERT_TRUE(SaveDocument(documents, out));
        EXPECT_EQ(NonEmpty(DocxParagraphs(out)),
                  (std::vector<std::string>{"开题报告", "国内发展现状", "（在此填写）", "国外发展现状", "（在此填写）",
                                            "背景及意义", "（在此填写）"}));
    }
    EXPECT_EQ(AddInCalls(), "");

    // The add-in not loaded: the message, a failed job, the template document left as it is.
    m_app.Release();
    m_word.reset();
    ASSERT_TRUE(WaitWordGone());
    RegisterTestAddIns(0);
    StartWord();
    documents = Count();
    const BridgeResult r = Bridge(0, {"--unit", WideToUtf8(m_unit)});
    EXPECT_EQ(r.result, "0");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6})) << Text(r.shown);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示|没有找到“Vemo Lumio”的Word插件。");
    EXPECT_EQ(Count(), documents + 1);
}

TEST_F(BridgeJobs, AFailingCitationStopsTheReportAtItsNoteAndKeepsWhatWasTyped) {
    WordBitness(32);
    StartWord();
    const long before = Count();
    vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", "80004005 引文插入失败");
    const BridgeResult r = Bridge(0, {"--unit", WideToUtf8(m_unit)});
    EXPECT_EQ(r.result, "0");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6})) << Text(r.shown);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "|ErrorCode:80004005。描述：引文插入失败");
    // One citation asked for, of the first sourced note: the notes of the section up to it are
    // typed, the later sections keep their placeholders.
    EXPECT_EQ(AddInCalls(), Citation("VemoReferenceAddin.Connect", 0));
    std::string typed;
    for (const std::wstring& id : Labelled(L"国内发展现状")) {
        typed += id == m_notes[0] ? "国内研究一。" : "国内研究二。";
        if (id == m_notes[0]) break;
        typed += "|";
    }
    ASSERT_EQ(Count(), before + 1);
    const fs::path out = vemo::test::Root() / "stopped.docx";
    ASSERT_TRUE(SaveDocument(before + 1, out));
    std::string all;
    for (const std::string& p : NonEmpty(DocxParagraphs(out))) all += p + "|";
    EXPECT_EQ(all, "开题报告|国内发展现状|" + typed + "|国外发展现状|（在此填写）|背景及意义|（在此填写）|");
}

TEST_F(BridgeJobs, InsertReferencesStartsQuitsOrKeepsTheWordProcessorAsItFoundIt) {
    WordBitness(32);
    std::string xml = "<VunUuids><VunUuid id=\"" + WideToUtf8(m_unit) + "\">";
    for (int i = 0; i < 60; ++i) xml += "<DOI>10.1000/论文." + std::to_string(i) + "&amp;x</DOI>";
    xml += "</VunUuid></VunUuids>";
    ASSERT_GT(xml.size(), 1024u);

    // Not running: started, a document added, the add-in handed the whole XML; it stays.
    BridgeResult r = BridgeText(1, xml);
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 10, 15, 20, 30, 60, 80, 100})) << Text(r.shown);
    EXPECT_EQ(AddInCalls(), "VemoReferenceAddin.Connect InsertReferences " + xml + "\n");
    ASSERT_TRUE(WordRuns());
    EXPECT_EQ(Count(), 1);
    QuitWord(App());
    m_app.Release();
    ASSERT_TRUE(WaitWordGone());

    // Not running and the add-in missing: the one it started is quit again, unsaved.
    RegisterTestAddIns(0);
    r = BridgeText(1, xml);
    EXPECT_EQ(r.result, "0");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 10, 15, 20})) << Text(r.shown);
    auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示|没有找到“Vemo Lumio”的Word插件。");
    EXPECT_TRUE(WaitWordGone());

    // Running with the user's paper, the add-in failing: nothing added, never quit.
    RegisterTestAddIns(3);
    const fs::path paper = NewDocx("paper.docx", "正文");
    StartWord({paper.string()});
    vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", "80004005 插入引文域失败");
    r = BridgeText(1, xml);
    EXPECT_EQ(r.result, "0");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 10, 15, 20, 30, 60})) << Text(r.shown);
    boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "|ErrorCode:80004005。描述：插入引文域失败");
    EXPECT_TRUE(m_word->Running());
    EXPECT_EQ(Count(), 1);
}

TEST_F(BridgeJobs, InsertNotesTypesAtTheCursorAndCitesTheSourcedNote) {
    WordBitness(64);
    const fs::path paper = NewDocx("paper.docx", "开头");
    StartWord({paper.string()});
    const std::string unit = WideToUtf8(m_unit);
    struct Case {
        std::string xml;
        std::string result;
        std::vector<int> written;
    } cases[] = {
        // Only the middle one of three has a source.
        {"<VunUuid id=\"" + unit + "\"><NoteId>" + WideToUtf8(m_notes[3]) + "</NoteId><NoteId>" +
             WideToUtf8(m_notes[0]) + "</NoteId><NoteId>" + WideToUtf8(m_notes[1]) + "</NoteId></VunUuid>",
         "1", {2, 4, 6, 8, 10, 12, 33}},
        // No note in any unit.
        {"<VunUuids><VunUuid id=\"" + unit + "\"/><NoteId>x</NoteId></VunUuids>", "1", {2, 4, 6, 8, 10, 100}},
        // Not XML: a failed job, nothing typed.
        {"<VunUuid id=\"" + unit + "\"><NoteId>" + WideToUtf8(m_notes[3]) + "</NoteId>", "0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const BridgeResult r = BridgeText(2, c.xml);
        EXPECT_EQ(r.result, c.result);
        EXPECT_TRUE(ShownOf(r.shown, c.written)) << Text(r.shown);
    }
    EXPECT_EQ(AddInCalls(), Citation("VemoReferenceAddinX64.Connect", 0));
    ASSERT_EQ(Count(), 1);
    const fs::path out = vemo::test::Root() / "notes.docx";
    ASSERT_TRUE(SaveDocument(1, out));
    EXPECT_EQ(NonEmpty(DocxParagraphs(out)), std::vector<std::string>{"背景。国内研究一。国内研究二。开头"});

    // The add-in failing: each citation's failure told, every note still typed, the job done.
    vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", "80004005 引文插入失败");
    vemo::test::TakeMessageBoxes();
    const BridgeResult r = BridgeText(2, "<VunUuid id=\"" + unit + "\"><NoteId>" + WideToUtf8(m_notes[0]) +
                                             "</NoteId><NoteId>" + WideToUtf8(m_notes[2]) + "</NoteId></VunUuid>");
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6, 8, 10, 12, 50, 100})) << Text(r.shown);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>(2, "|ErrorCode:80004005。描述：引文插入失败"));
    ASSERT_TRUE(SaveDocument(1, out));
    EXPECT_EQ(NonEmpty(DocxParagraphs(out)), std::vector<std::string>{"背景。国内研究一。国内研究二。国内研究一。国外 & 研究。开头"});
}

TEST_F(BridgeJobs, DocumentCommandsOpenMakeShowAndStyleInTheRunningWordProcessor) {
    WordBitness(32);
    // Closed: the style needs a running word processor and starts none.
    const std::string style = (vemo::test::Root() / "国标7714-2005 & <新>.els").string();
    BridgeResult r = Bridge(7, {"--text", style});
    EXPECT_EQ(r.result, "0");
    auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "设置参考文献样式|抱歉，请先运行Microsoft Word，并打开要撰写的论文。");
    EXPECT_TRUE(WaitWordGone());  // the bitness test started one and quit it again
    // ShowWord starts one with a blank document.
    r = Bridge(9);
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(ShownOf(r.shown, {2, 20, 35, 65, 80})) << Text(r.shown);
    ASSERT_TRUE(WordRuns());
    ASSERT_EQ(Count(), 1);

    const fs::path paper = NewDocx("论文 & 草稿.docx", "第一章 绪论");
    const fs::path templ = NewDocx("模板.dot", "模板正文");
    struct Case {
        int op;
        std::string text;
        std::string result;
        std::vector<int> written;
        long added;                 // documents the job adds
        const char* firstParagraph;  // of the document added, if any
    } cases[] = {
        {9, "", "1", {2, 20, 35, 65, 80}, 0, nullptr},
        {4, paper.string(), "1", {20, 35, 60, 95}, 1, "第一章 绪论"},
        {4, "http://example.com/paper.docx", "0", {}, 0, nullptr},
        {6, templ.string(), "1", {20, 40, 80}, 1, "模板正文"},
        {6, (vemo::test::Root() / "gone.dot").string(), "1", {2, 20, 35, 65, 80}, 1, ""},
        {5, "", "1", {2, 20, 35, 65, 80}, 1, ""},
        {7, style, "1", {5, 20, 30, 40, 50, 80}, 0, nullptr},
    };
    long documents = Count();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.text);
        vemo::test::TakeMessageBoxes();
        r = c.text.empty() ? Bridge(c.op) : Bridge(c.op, {"--text", c.text});
        EXPECT_EQ(r.result, c.result);
        EXPECT_TRUE(ShownOf(r.shown, c.written)) << Text(r.shown);
        documents += c.added;
        ASSERT_EQ(Count(), documents);
        EXPECT_EQ(vemo::test::TakeMessageBoxes().size(), c.result == "1" ? 0u : 1u);
        if (c.firstParagraph) {
            const fs::path out = vemo::test::Root() / ("doc" + std::to_string(++n) + ".docx");
            ASSERT_TRUE(SaveDocument(documents, out));
            const auto paragraphs = DocxParagraphs(out);
            ASSERT_FALSE(paragraphs.empty());
            EXPECT_EQ(paragraphs[0], c.firstParagraph);
        }
    }
    EXPECT_EQ(AddInCalls(), "VemoReferenceAddin.Connect UpdateStyle " + style + "\n");
}

TEST_F(BridgeJobs, SaveAsWordWritesADocumentAndQuitsOnlyAWordProcessorItStarted) {
    // A word processor of 2007 or later is registered: the page is saved in its package format
    // (an earlier one gets the binary format of its time).
    worker_test::SetText(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, L"Word.Application.16");
    vemo::test::LoopbackHttpServer site;  // which has no picture
    const fs::path page = vemo::test::Root() / "投稿 页面.html";
    WriteText(page,
              "<html><head><script>document.write('脚本')</script></head><body><h1>开题报告</h1>"
              "<p>第一段 <b>加粗</b> 与 <i>斜体</i>。</p><img src=\"" + site.Url("/x.png") + "\">"
              "<table><tr><td>作者</td><td>年份</td></tr><tr><td>张三</td><td>2020</td></tr></table>"
              "<p>结尾 &amp; 致谢</p></body></html>");
    const auto request = [&](const fs::path& target) {
        return "<SaveAsDocs><SaveSrcPath>" + page.string() + "</SaveSrcPath><SaveDstPath>" + target.string() +
               "</SaveDstPath></SaveAsDocs>";
    };
    const fs::path target = vemo::test::Root() / "报告.docx";
    BridgeResult r = BridgeText(8, request(target));
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(ShownOf(r.shown, {2, 20, 35, 55, 60, 65, 70, 75, 80, 90})) << Text(r.shown);
    EXPECT_TRUE(WaitWordGone());
    const auto paragraphs = NonEmpty(DocxParagraphs(target));
    std::string all;
    for (const std::string& p : paragraphs) all += p + "|";
    // python-docx lists the body's paragraphs (the table's cells are a table of their own).
    std::size_t at = 0;
    for (const char* piece : {"开题报告", "第一段 加粗 与 斜体。", "结尾 & 致谢"}) {
        const std::size_t found = all.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << all;
        at = found;
    }
    EXPECT_EQ(all.find("脚本"), std::string::npos) << all;
    // A word processor opens it with the same text.
    std::string office;
    for (const std::string& p : NonEmpty(OfficeText(target))) office += p + "|";
    at = 0;
    for (const char* piece : {"开题报告", "第一段 加粗 与 斜体。", "作者", "年份", "张三", "2020", "结尾 & 致谢"}) {
        const std::size_t found = office.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << office;
        at = found;
    }

    // With the user's paper open: it stays and so does the word processor; a target folder
    // that does not exist fails the job with the message.
    const fs::path paper = NewDocx("paper.docx", "用户的论文");
    StartWord({paper.string()});
    r = BridgeText(8, request(vemo::test::Root() / "again.docx"));
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(fs::exists(vemo::test::Root() / "again.docx"));
    vemo::test::TakeMessageBoxes();
    r = BridgeText(8, request(vemo::test::Root() / "missing" / "x.docx"));
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(vemo::test::TakeMessageBoxes().size(), 1u);
    EXPECT_TRUE(m_word->Running());
    EXPECT_EQ(Count(), 1);
}

}  // namespace

namespace {

TEST_F(BridgeJobs, AReportOfTwoThousandNotesTypesEveryNoteInItsSection) {
    // 2,000 notes in the three sections (the report data travel in the bridge's data file),
    // every twentieth with a source.
    const wchar_t* labels[] = {L"国内发展现状", L"国外发展现状", L"背景及意义"};
    std::map<std::wstring, std::string> texts;
    int sourced = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::wstring text = L"第" + std::to_wstring(i + 1) + L"条笔记 <&>";
        const bool withSource = i % 20 == 0;
        sourced += withSource;
        const std::wstring id = AddNote(labels[i % 3], text, L"", withSource ? i % 40 == 0 ? 0 : 1 : -1, m_emptyUnit);
        texts[id] = WideToUtf8(text);
    }
    std::vector<std::string> expected = {"开题报告"};
    for (const wchar_t* label : labels) {
        expected.push_back(WideToUtf8(label));
        RecordList<SNoteInfo> notes;
        ASSERT_EQ(ISwitchboard::Instance().GetNoteInfoByLabel(notes, m_emptyUnit, kUser, label, -1), 0);
        for (const auto& n : notes) expected.push_back(texts.at(n->sNoteGuid));
    }
    ASSERT_EQ(expected.size(), 2004u);
    WordBitness(32);
    StartWord();
    const long before = Count();
    const BridgeResult r = Bridge(0, {"--unit", WideToUtf8(m_emptyUnit)});
    EXPECT_EQ(r.result, "1");
    std::vector<int> written = {2, 4, 6};
    for (int done = 1; done <= sourced; ++done) written.push_back(NotePercent(done, 2000, 10));
    EXPECT_TRUE(ShownOf(r.shown, written)) << Text(r.shown);
    std::istringstream calls(AddInCalls());
    int cited = 0;
    for (std::string line; std::getline(calls, line);) ++cited;
    EXPECT_EQ(cited, sourced);
    ASSERT_EQ(Count(), before + 1);
    const fs::path out = vemo::test::Root() / "report2000.docx";
    ASSERT_TRUE(SaveDocument(before + 1, out));
    EXPECT_EQ(NonEmpty(DocxParagraphs(out)), expected);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

}  // namespace

namespace {

// The share of a picture's part that is the cover's red.
double RedShare(const fs::path& png, const RECT& r) {
    const auto pixels = vemo::test::displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (pixels.empty()) return -1;
    std::size_t red = 0;
    for (uint32_t c : pixels) red += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
    return static_cast<double>(red) / static_cast<double>(pixels.size());
}

TEST_F(BridgeJobs, OnTheDisplayShowWordRaisesTheWordProcessorAboveAnotherWindow) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "no xvfb-run or ImageMagick";
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    const fs::path paper = NewDocx("displayed/论文.docx", "第一章 绪论\\n研究的背景与意义");
    // The word processor with the paper on the display, another program's window (ImageMagick's
    // display of a red picture) put over it, then the bridge's ShowWord; the screen is taken
    // before and after the job.
    vemo::test::WriteFile(dir / "run.sh",
                          "cd '" + dir.string() + "'\n"
                          "unset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
                          "convert -size 1400x1000 xc:'#E01010' cover.png\n"
                          "VEMO_UI_TRACE=word-trace.txt '" + m_wordProgram.string() + "' '" + paper.string() +
                          "' --automation 2>word.err &\n"
                          "word=$!\n"
                          // A pixel of the screen as the server keeps it, and a wait of at most a minute
                          // for a pixel to become (or stop being) a colour.
                          "pixel() { convert \"xwd:$VEMO_TEST_XVFB_SCREEN\" -crop 1x1+${1%,*}+${1#*,} -format "
                          "'%[fx:int(255*r)],%[fx:int(255*g)]' info:; }\n"
                          "until_pixel() { end=$(( $(date +%s) + 60 )); while [ $(date +%s) -lt $end ]; do "
                          "p=$(pixel $1); if [ \"$2\" = is ]; then [ \"$p\" = \"$3\" ] && return; "
                          "else [ \"$p\" != \"$3\" ] && return; fi; sleep 0.05; done; }\n"
                          // Its window on the screen (drawn where the cover will lie), then the cover over it.
                          "until_pixel 500,400 not 0,0\n"
                          "display -geometry +0+0 -title cover cover.png &\n"
                          "cover=$!\n"
                          "until_pixel 500,400 is 224,16\n"
                          "import -window root before.png\n"
                          "'" + (vemo::test::TestBinDir() / "host-docbridge-run").string() + "' --op 9 --user " + WideToUtf8(kUser) +
                          " > result.txt 2>bridge.err\n"
                          // What the raised window shows once it has reached the screen.
                          "until_pixel 500,400 not 224,16\n"
                          "import -window root after.png\n"
                          "{ kill $cover; wait $cover; } 2>/dev/null\n"
                          "'" + (vemo::test::TestBinDir() / "host-wordctl").string() + "' get Documents.Count > count.txt\n"
                          "{ kill $word; wait $word; } 2>/dev/null\n"
                          "exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'")}),
              0);
    EXPECT_EQ(vemo::test::ReadFile(dir / "result.txt"), "1\n") << vemo::test::ReadFile(dir / "bridge.err");
    // The paper's window was shown there, and no document was added to it.
    RECT window{};
    std::istringstream trace(vemo::test::ReadFile(dir / "word-trace.txt"));
    for (std::string line; std::getline(trace, line);) {
        if (line.rfind("shown\t", 0) != 0 || line.find("\tOpusApp\t") == std::string::npos) continue;
        long l, t, r, b;
        if (std::sscanf(line.substr(line.rfind('\t') + 1).c_str(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b) == 4)
            window = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    }
    ASSERT_GT(window.right - window.left, 200) << vemo::test::ReadFile(dir / "word-trace.txt");
    EXPECT_EQ(vemo::test::ReadFile(dir / "count.txt"), "1\n");
    // Where the cover lay over the word processor's window: red before, the window after,
    // with the paper's text on its page.
    const RECT part{std::max<LONG>(window.left, 0) + 20, std::max<LONG>(window.top, 0) + 20,
                    std::min<LONG>(window.right, 1400) - 20, std::min<LONG>(window.bottom, 1000) - 20};
    ASSERT_GT(part.right - part.left, 100);
    ASSERT_GT(part.bottom - part.top, 100);
    EXPECT_GT(RedShare(dir / "before.png", part), 0.95);
    EXPECT_LT(RedShare(dir / "after.png", part), 0.05);
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "after.png", part.left, part.top, part.right, part.bottom), 200);
}

}  // namespace

namespace {

// The word processor's own citation add-in (libWordLinkX64.so, registered by vemo-regsvr as the
// 64-bit add-in) in place of the recording one.
TEST_F(BridgeJobs, WithTheCitationAddInEachSourcedNoteOfTheReportGetsOneCitationField) {
    const fs::path sync = vemo::test::Root() / "User" / "Documents" / "Vemo Lumio";
    fs::create_directories(sync / "vunlibrary" / "data" / "lumio");
    // The default citation style, installed as the installation lays it down.
    const fs::path styles = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "DefaultStyle";
    fs::create_directories(styles);
    fs::copy_file(vemo::test::BinDir() / ".." / "share" / "DefaultStyle" / "国标7714-2005.els", styles / "国标7714-2005.els");
    const fs::path module = vemo::test::Root() / "addin" / "libWordLinkX64.so";
    fs::create_directories(module.parent_path());
    fs::create_symlink(vemo::test::BinDir() / "libWordLinkX64.so", module);
    int status = -1;
    const std::string registered = vemo::test::ProgramOutput("vemo-regsvr", {module.string()}, &status);
    ASSERT_EQ(status, 0) << registered;
    WordBitness(64);
    StartWord();
    const long before = Count();
    const BridgeResult r = Bridge(0, {"--unit", WideToUtf8(m_unit)});
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(ShownOf(r.shown, {2, 4, 6, 25, 50})) << Text(r.shown);
    const auto boxes = vemo::test::TakeMessageBoxes();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
    ASSERT_EQ(Count(), before + 1);
    const fs::path out = vemo::test::Root() / "cited.docx";
    ASSERT_TRUE(SaveDocument(before + 1, out));
    vemo::test::ChildProcess dump("host-wordctl", {"dump", out.string(), "--text"});
    std::string all;
    for (const std::string& line : dump.RemainingLines()) all += line + "\n";
    EXPECT_EQ(dump.Wait(), 0);
    // One citation field per sourced note, and the reference list the add-in keeps.
    int citations = 0;
    for (std::size_t at = 0; (at = all.find("\"code\":\"ADDIN VemoSM.Ref.", at)) != std::string::npos; ++at) ++citations;
    EXPECT_EQ(citations, 2) << all;
    EXPECT_NE(all.find("\"code\":\"ADDIN VemoSM.Bib\""), std::string::npos) << all;
    // Read by another reader: each sourced note followed by its citation mark, numbered in the
    // order of the document, then the list of the two records.
    std::vector<std::string> expected = {"开题报告"};
    int mark = 0;
    for (const wchar_t* label : {L"国内发展现状", L"国外发展现状", L"背景及意义"}) {
        expected.push_back(WideToUtf8(label));
        for (const std::wstring& id : Labelled(label)) {
            if (id == m_notes[0]) expected.push_back("国内研究一。[" + std::to_string(++mark) + "]");
            if (id == m_notes[1]) expected.push_back("国内研究二。");
            if (id == m_notes[2]) expected.push_back("国外 & 研究。[" + std::to_string(++mark) + "]");
            if (id == m_notes[3]) expected.push_back("背景。");
        }
    }
    expected.push_back("参考文献");
    auto paragraphs = NonEmpty(DocxParagraphs(out));
    ASSERT_EQ(paragraphs.size(), expected.size() + 2);
    for (int entry : {1, 2}) {
        EXPECT_EQ(paragraphs.back().rfind("[" + std::to_string(3 - entry) + "] ", 0), 0u) << paragraphs.back();
        paragraphs.pop_back();
    }
    EXPECT_EQ(paragraphs, expected);
    // A word processor opens it and reads the same.
    auto office = NonEmpty(OfficeText(out));
    ASSERT_EQ(office.size(), expected.size() + 2) << office[0];
    office.resize(expected.size());
    EXPECT_EQ(office, expected);
}

}  // namespace
