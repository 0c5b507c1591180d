// The worker's document commands and the insertion of references, each run as DocBridge runs
// it (the worker in its own process, the progress pipe served by host-pipeprobe) against the
// word processor stand-in in a third process with the recording test add-in; the documents are
// read back by saving them from the stand-in and reading the file with host-wordctl.
#include <json/json.h>

#include "Code/ProposalSmith/tests/WordFixtures.h"
#include "Platform/Word/Package.h"
#include "tests/webservice/LoopbackHttpServer.h"

using namespace worker_test;
using namespace proposalsmith;

namespace {

TEST_F(WordCommands, ShowWordStartsAWordProcessorWithABlankDocumentOrShowsTheRunningOne) {
    std::string progress;
    EXPECT_EQ(Run(L"ShowWord", L"", &progress), 0);
    EXPECT_EQ(progress, Steps({"2", "20", "35", "65", "80"}));
    ASSERT_TRUE(WordRuns());
    EXPECT_EQ(Count(), 1);
    _variant_t visible;
    // Visibility is read from the application object itself: a processor started through
    // automation can run hidden, and a count of one document would not show that.
    ASSERT_EQ(App().Invoke(dispid::kVisible, DISPATCH_PROPERTYGET, {}, &visible), S_OK);
    EXPECT_EQ(visible.boolVal, VARIANT_TRUE);
    // Again, with that document open: none added.
    EXPECT_EQ(Run(L"ShowWord", L"", &progress), 0);
    EXPECT_EQ(progress, Steps({"2", "20", "35", "65", "80"}));
    // Both runs report the same steps, so progress cannot tell starting from finding. The document
    // count can: a second blank document would make it 2.
    EXPECT_EQ(Count(), 1);
    QuitWord(App());
    // The fixture's own reference is dropped before the wait, so the test holds nothing of the
    // process whose end it waits for.
    m_app.Release();
    EXPECT_TRUE(WaitWordGone());
}

TEST_F(WordCommands, OpenDocumentOpensALocalDocumentAndRefusesOtherPaths) {
    // The file name carries a space, an ampersand and Chinese characters, so the path has to
    // survive both the conversion to wide characters and the hand-over to the worker. The
    // backslash and n in the text are two characters that separate paragraphs.
    const fs::path paper = NewDocx("论文 & 草稿.docx", "第一章 绪论\\n研究背景");
    StartWord();
    std::string progress;
    EXPECT_EQ(Run(L"OpenDocument", vemo::text::Utf8ToWide(paper.string()), &progress), 0);
    EXPECT_EQ(progress, Steps({"20", "35", "60", "95"}));
    // The count is taken rather than fixed at 1, since the running processor may hold a document
    // already. The opened one is the last, so its index equals the count.
    const long opened = Count();
    ASSERT_GE(opened, 1);
    const std::string text = SavedText(opened, "opened.docx");
    EXPECT_NE(text.find("第一章 绪论"), std::string::npos) << text;
    EXPECT_NE(text.find("研究背景"), std::string::npos) << text;

    // A folder with a document's extension: a check of the name, or of mere existence, would let
    // it through.
    fs::create_directories(vemo::test::Root() / "folder.docx");
    const std::string refused[] = {
        "http://example.com/paper.docx", "file:///etc/passwd", "\\\\server\\share\\paper.docx",
        "//server/share/paper.docx", "\\\\.\\pipe\\x", "CON", "C:\\dir\\lpt1.docx", "/dev/zero",
        (vemo::test::Root() / "missing.docx").string(), (vemo::test::Root() / "folder.docx").string(), ""};
    for (const std::string& path : refused) {
        // Empties the list of boxes, so that the one counted below belongs to this path alone.
        vemo::test::TakeMessageBoxes();
        EXPECT_EQ(Run(L"OpenDocument", vemo::text::Utf8ToWide(path), &progress), 1) << path;
        // Empty progress shows that the path is turned down before the first step (20) is
        // reported, not after an attempt to open it.
        EXPECT_EQ(progress, "") << path;
        const auto boxes = vemo::test::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << path;
        // A box is recorded as caption, a bar, then text. A search backwards from position 0 that
        // returns 0 means "starts with", which leaves the rest of the message, after the fixed
        // words, free to differ by path.
        EXPECT_EQ(boxes[0].rfind("打开文档|无法打开文档：", 0), 0u) << boxes[0];
        EXPECT_EQ(Count(), opened) << path;
    }
}

TEST_F(WordCommands, NewDocumentFromATemplateOrBlankWhenThePathIsNoLocalFile) {
    const fs::path templ = NewDocx("模板.dot", "开题报告模板正文");
    StartWord();
    const long before = Count();
    // A missing template and a web address are not errors here: both fall back to a blank document
    // and report the steps ShowWord reports (2, 20, 35, 65, 80). Just the real template gives the
    // shorter 20, 40, 80.
    struct Case {
        std::string path;
        std::string progress;
        const char* text;  // in the new document
    } cases[] = {
        {templ.string(), Steps({"20", "40", "80"}), "开题报告模板正文"},
        {(vemo::test::Root() / "gone.dot").string(), Steps({"2", "20", "35", "65", "80"}), nullptr},
        {"http://example.com/模板.dot", Steps({"2", "20", "35", "65", "80"}), nullptr},
    };
    long expected = before;
    int n = 0;
    for (const auto& c : cases) {
        std::string progress;
        EXPECT_EQ(Run(L"NewDocumentByTemplate", vemo::text::Utf8ToWide(c.path), &progress), 0) << c.path;
        EXPECT_EQ(progress, c.progress) << c.path;
        // Each case has to add exactly one document. The raised count is also the index of the new
        // document, which the next line saves and reads, so a wrong count ends the test here.
        ASSERT_EQ(Count(), ++expected) << c.path;
        const std::string text = SavedText(expected, "new" + std::to_string(++n) + ".docx");
        if (c.text) EXPECT_NE(text.find(c.text), std::string::npos) << text;
        else EXPECT_EQ(text.find("开题报告模板正文"), std::string::npos) << text;
    }
    // The template itself was not opened for editing: it reads as before.
    vemo::test::ChildProcess dump("host-wordctl", {"dump", templ.string(), "--text"});
    std::string all;
    for (const std::string& line : dump.RemainingLines()) all += line;
    dump.Wait();
    EXPECT_NE(all.find("开题报告模板正文"), std::string::npos);
}

TEST_F(WordCommands, SetReferenceStyleNeedsARunningWordProcessorAndTheAddIn) {
    // The style path holds a space, an ampersand and angle brackets. It is passed as plain text,
    // not XML, and the add-in's log must show it unchanged.
    const std::wstring style = L"/styles/国标7714-2005 & <新>.els";
    std::string progress;
    // Closed: message 105, nothing started.
    EXPECT_EQ(Run(L"SetReferenceStyle", style, &progress), 1);
    EXPECT_EQ(progress, Steps({"5", "20"}));
    auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "设置参考文献样式|抱歉，请先运行Microsoft Word，并打开要撰写的论文。");
    EXPECT_FALSE(WordRuns());
    // Looks for the process as well as the running object, so a processor that was started but had
    // not yet registered itself would be noticed too.
    EXPECT_TRUE(vemo::test::ProgramsOfRoot("WINWORD").empty());

    StartWord();
    EXPECT_EQ(Run(L"SetReferenceStyle", style, &progress), 0);
    // The step 80 comes after the add-in has done its work: the failing run below stops at 50.
    EXPECT_EQ(progress, Steps({"5", "20", "30", "40", "50", "80"}));
    EXPECT_NE(AddInLog().find("VemoReferenceAddin.Connect UpdateStyle " + vemo::text::WideToUtf8(style)),
              std::string::npos)
        << AddInLog();
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // The add-in fails: its description in the message, a failed command.
    vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", "80004005 样式文件无法读取");
    EXPECT_EQ(Run(L"SetReferenceStyle", style, &progress), 1);
    EXPECT_EQ(progress, Steps({"5", "20", "30", "40", "50"}));
    boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The first word of the fail file comes back as the error code and the remainder as the
    // description, here 80004005 and the sentence after it.
    EXPECT_EQ(boxes[0], "设置参考文献样式|ErrorCode:80004005。描述：样式文件无法读取");
}

TEST_F(WordCommands, SetReferenceStyleWithoutTheAddInLoaded) {
    // Switched off before the processor starts, so that it comes up without the add-in.
    RegisterTestAddIns(0);
    StartWord();
    std::string progress;
    EXPECT_EQ(Run(L"SetReferenceStyle", L"/styles/a.els", &progress), 1);
    // The same steps as when the add-in is there but fails: a missing add-in is noticed after 50,
    // and just the message tells the two apart.
    EXPECT_EQ(progress, Steps({"5", "20", "30", "40", "50"}));
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("设置参考文献样式|抱歉，您的Microsoft Word没有启用Vemo Lumio加载项", 0), 0u) << boxes[0];
    EXPECT_TRUE(WordRuns());
}

// The references XML of a caller: longer than a log line may show.
std::wstring ReferencesXml() {
    std::wstring xml = L"<VunUuids><VunUuid id=\"{6F1C2A3B-0000-4000-8000-000000000001}\">";
    // Sixty entries of 29 or 30 characters make 1790. With 63 characters of opening tags and 21 of
    // closing ones the XML has 1874, well past the 1024 that are logged. The escaped ampersand in
    // each entry must reach the add-in still escaped.
    for (int i = 0; i < 60; ++i) xml += L"<DOI>10.1000/论文." + std::to_wstring(i) + L"&amp;x</DOI>";
    return xml + L"</VunUuid></VunUuids>";
}

TEST_F(WordCommands, InsertReferencesStartsTheWordProcessorAndHandsTheAddInTheWholeXml) {
    const std::wstring xml = ReferencesXml();
    // Guards the test itself: with a shorter XML the cut in the log would never happen and the
    // check below would prove nothing.
    ASSERT_GT(xml.size(), 1024u);
    DetailLogOn();
    std::string progress;
    EXPECT_EQ(Run(L"InsertReferences", xml, &progress), 0);
    // Logged cut to its first 1024 characters, handed to the add-in whole (below).
    const std::string log = WorkerLog(), logged = "before InsertReferences " + vemo::text::WideToUtf8(xml.substr(0, 1024));
    // The expected text is cut at 1024 wide characters and then converted, so the limit counts
    // characters and not UTF-8 bytes, of which the Chinese ones take three each.
    const std::size_t at = log.find(logged);
    ASSERT_NE(at, std::string::npos) << log;
    // Finding the first 1024 characters would also succeed if the whole XML were logged. A line
    // end right behind them shows that the log really stops there.
    EXPECT_TRUE(log[at + logged.size()] == '\r' || log[at + logged.size()] == '\n') << log.substr(at, 2000);
    EXPECT_EQ(progress, Steps({"2", "4", "10", "15", "20", "30", "60", "80", "100"}));
    // The line end belongs to the searched text: it shows that the XML ends where it should, with
    // nothing lost or added at its tail.
    EXPECT_NE(AddInLog().find("VemoReferenceAddin.Connect InsertReferences " + vemo::text::WideToUtf8(xml) + "\n"),
              std::string::npos)
        << AddInLog();
    // The word processor it started stays, with the document it added.
    ASSERT_TRUE(WordRuns());
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

TEST_F(WordCommands, InsertReferencesQuitsOnlyAWordProcessorItStarted) {
    std::string progress;
    // Started here, the add-in not loaded: quit again without saving, the failure in the exit.
    RegisterTestAddIns(0);
    EXPECT_EQ(Run(L"InsertReferences", L"<VunUuids/>", &progress), 1);
    // Progress ends at 20 when the add-in is not found. In the second half the add-in is reached
    // and fails, so 30 and 60 are reported as well; 80 and 100 belong to success.
    EXPECT_EQ(progress, Steps({"2", "4", "10", "15", "20"}));
    auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示|没有找到“Vemo Lumio”的Word插件。");
    EXPECT_TRUE(WaitWordGone());

    // Running with the user's paper open: nothing added, never quit, whatever fails.
    RegisterTestAddIns(3);
    const fs::path paper = NewDocx("paper.docx", "正文");
    StartWord({paper.string()});
    // Remembered so that the failed command can be shown to have neither added a document nor
    // closed the user's.
    const long open = Count();
    ASSERT_GE(open, 1);
    vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", "80004005 插入引文域失败");
    EXPECT_EQ(Run(L"InsertReferences", L"<VunUuids/>", &progress), 1);
    EXPECT_EQ(progress, Steps({"2", "4", "10", "15", "20", "30", "60"}));
    boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // This box has an empty caption, so the recorded text begins with the bar.
    EXPECT_EQ(boxes[0], "|ErrorCode:80004005。描述：插入引文域失败");
    EXPECT_TRUE(m_word->Running());
    EXPECT_EQ(Count(), open);
    // The user's paper must still be the first document, with its text in place, after the
    // failure.
    const std::string text = SavedText(1, "paper-after.docx");
    EXPECT_NE(text.find("正文"), std::string::npos) << text;
}

}  // namespace

namespace {

// Notes of one unit in the data server, the second with a source record that has a DOI.
class NoteCommands : public WordCommands {
protected:
    // Prepares one unit with one source record and three notes. The ids come from what the seeding
    // program prints, so the tests have to build their XML from m_unit and m_notes and not from
    // fixed values.
    void SetUp() override {
        WordCommands::SetUp();
        SetSyncroName(kUser);
        int status = -1;
        const std::string fixture = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", vemo::text::WideToUtf8(kUser), "--folders", "1", "--records", "1"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value root;
        ASSERT_TRUE(Json::Reader().parse(fixture, root)) << fixture;
        m_unit = vemo::text::Utf8ToWide(root["units"][0]["guid"].asString());
        const std::wstring record = vemo::text::Utf8ToWide(root["units"][0]["folders"][0]["records"][0]["guid"].asString());
        // The seeded record is written again with a DOI. That DOI is what a citation is made of,
        // so the note that points to this record is the one the add-in is called for.
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sLiterGuid = record;
        rec->sVunGuid = m_unit;
        rec->sDOI = kDoi;
        rec->nMask = 1;
        rec->nMask2 = 0;
        ASSERT_EQ(ISwitchboard::Instance().UpdateLiteratureInfo(rec, m_unit, kUser, L""), 0);
        // The second note is stored without its plain text: its body's text is typed.
        const std::wstring texts[] = {L"第一条笔记。", L"", L"第三条笔记。"};
        for (int i = 0; i < 3; ++i) {
            auto note = std::make_shared<SNoteInfo>();
            note->sVunGuid = m_unit;
            // Eleven zeros and one digit fill the last group of the GUID, so this way of numbering
            // holds for up to nine notes.
            note->sNoteGuid = L"{0B5E7C1A-2D3F-4A5B-8C9D-00000000000" + std::to_wstring(i + 1) + L"}";
            note->sTitle = L"笔记" + std::to_wstring(i + 1);
            note->sTxtContent = texts[i];
            // Just the second note gets an HTML body and a source. Its plain text stays empty, so
            // what appears in the document can only come from the HTML.
            if (i == 1) {
                note->sHtmlContent = L"<p>第二条 &amp; <b>有来源</b>的笔记。</p>";
                note->sLiterGuid = record;
            }
            ASSERT_EQ(ISwitchboard::Instance().AddNote(note, {}, m_unit, kUser, 1), 0);
            m_notes.push_back(note->sNoteGuid);
        }
    }
    // Builds the request for all stored notes plus an id that no note has, which the command must
    // pass over without failing. The flag chooses between a lone unit element and one wrapped in a
    // root, since callers may send either.
    std::wstring NotesXml(bool rootElement) const {
        std::wstring xml = L"<VunUuid id=\"" + m_unit + L"\">";
        for (const std::wstring& id : m_notes) xml += L"<NoteId>" + id + L"</NoteId>";
        xml += L"<NoteId>{00000000-0000-0000-0000-00000000DEAD}</NoteId></VunUuid>";
        return rootElement ? L"<VunUuids>" + xml + L"</VunUuids>" : xml;
    }

    static constexpr const wchar_t* kUser = L"notes-user";
    // Holds angle brackets and an ampersand, so a citation XML built without escaping would be
    // malformed and would not match the expected call.
    static constexpr const wchar_t* kDoi = L"10.1000/a<b>&c";
    std::wstring m_unit;
    std::vector<std::wstring> m_notes;
};

TEST_F(NoteCommands, TheNotesAreTypedAtTheCursorAndTheSourcedOneCited) {
    const fs::path paper = NewDocx("paper.docx", "开头");
    for (bool rootElement : {true, false}) {
        SCOPED_TRACE(rootElement);
        // The add-in's log outlives a pass. Without removing it, the second pass would read the
        // first one's citation too and see two calls.
        fs::remove(vemo::test::Root() / "docbridge-addin.log");
        StartWord({paper.string()});
        std::string progress;
        EXPECT_EQ(Run(L"InsertNotes", NotesXml(rootElement), &progress), 0);
        // Progress after each sourced note, of all four (the missing one skipped).
        EXPECT_EQ(progress, Steps({"2", "4", "6", "8", "10", "12", "25"}));
        // One citation, of the second note's record, escaped.
        EXPECT_EQ(AddInCalls(), "VemoReferenceAddin.Connect InsertReferences <VunUuid id=\"" + vemo::text::WideToUtf8(m_unit) +
                           "\"><DOI>10.1000/a&lt;b&gt;&amp;c</DOI></VunUuid>\n");
        // Typed at the cursor (the start of the paper), in order, the HTML note as its text.
        const std::string text = SavedText(1, "notes.docx");
        // The notes follow one another with no paragraph break, and the paper's own opening word
        // comes last because the cursor stood before it. The entity in the HTML has become a plain
        // ampersand and the bold tags are gone.
        EXPECT_NE(text.find("第一条笔记。第二条 & 有来源的笔记。第三条笔记。开头"), std::string::npos) << text;
        EXPECT_EQ(text.find("<p>"), std::string::npos) << text;
        // Lets go of the application and then of its process, so that the next pass starts a
        // processor of its own with an untouched paper.
        m_app.Release();
        m_word.reset();
    }
}

TEST_F(NoteCommands, NoNotesOrBadXmlTypeNothing) {
    const fs::path paper = NewDocx("paper.docx", "正文");
    StartWord({paper.string()});
    // In the first case the note id stands beside the unit, not inside it: the command runs to its
    // end at 100 but finds nothing to type. The second leaves the unit element unclosed and fails;
    // the third has no note id at all and succeeds without reporting a step.
    struct Case {
        std::wstring xml;
        int exit;
        std::string progress;
    } cases[] = {
        {L"<VunUuids><VunUuid id=\"" + m_unit + L"\"/><NoteId>x</NoteId></VunUuids>", 0,
         Steps({"2", "4", "6", "8", "10", "100"})},
        // Not well formed: a failed command, nothing run.
        {L"<VunUuids><VunUuid id=\"u\"><NoteId>x</NoteId></VunUuids>", 1, ""},
        // Well formed without a note: nothing run.
        {L"<VunUuids><VunUuid id=\"u\"/></VunUuids>", 0, ""},
    };
    for (const auto& c : cases) {
        std::string progress;
        EXPECT_EQ(Run(L"InsertNotes", c.xml, &progress), c.exit);
        EXPECT_EQ(progress, c.progress);
    }
    const std::string text = SavedText(1, "untouched.docx");
    // The quotation marks are part of the search, so the paragraph must consist of exactly this
    // text. A single character typed in front of it would make the search fail.
    EXPECT_NE(text.find("\"text\":\"正文\""), std::string::npos) << text;
    EXPECT_EQ(AddInCalls(), "");
}

}  // namespace

namespace {

// The report template the build made, laid down as the installation does.
class ReportCommand : public NoteCommands {
protected:
    void SetUp() override {
        NoteCommands::SetUp();
        const fs::path folder = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "DefaultTemplate";
        // The folder has to exist first, since copying a file does not create the folders above
        // it.
        fs::create_directories(folder);
        const std::string name = "Vemo开题报告标准模板.dot";
        // The copy throws if the target exists already, so each test must begin with a root that
        // has no template in it.
        fs::copy_file(vemo::test::BinDir() / ".." / "share" / "DefaultTemplate" / name, folder / name);
    }
    // The report data XML as the bridge writes it, with a section of a label the template has
    // no bookmark of.
    std::wstring ReportXml(bool withNotes) const {
        if (!withNotes) return L"<WordOperations><ProposalSmiths/></WordOperations>";
        // Notes one and two go under the domestic section and note three under the background.
        // Note one is used again under a label without a bookmark, so four note ids are sent
        // although three notes exist.
        const std::wstring vun = L"<VunUuid id=\"" + m_unit + L"\">";
        return L"<WordOperations><ProposalSmiths><DomesticDevelopStatus ShowLabel=\"国内发展现状\">" + vun +
               L"<NoteId>" + m_notes[0] + L"</NoteId><NoteId>" + m_notes[1] +
               L"</NoteId></VunUuid></DomesticDevelopStatus><BackGroundsAndSignificance ShowLabel=\"背景及意义\">" + vun +
               L"<NoteId>" + m_notes[2] + L"</NoteId></VunUuid></BackGroundsAndSignificance><Other ShowLabel=\"其他\">" +
               vun + L"<NoteId>" + m_notes[0] + L"</NoteId></VunUuid></Other></ProposalSmiths></WordOperations>";
    }
};

TEST_F(ReportCommand, EachLabelsNotesStandUnderItsSectionAndTheSourcedOneIsCited) {
    std::string progress;
    EXPECT_EQ(Run(L"ProposalSmith", ReportXml(true), &progress), 0);
    // Four notes in all (the unmatched label's included); one sourced.
    EXPECT_EQ(progress, Steps({"2", "4", "6", "25"}));
    EXPECT_EQ(AddInCalls(), "VemoReferenceAddin.Connect InsertReferences <VunUuid id=\"" + vemo::text::WideToUtf8(m_unit) +
                                "\"><DOI>10.1000/a&lt;b&gt;&amp;c</DOI></VunUuid>\n");
    ASSERT_TRUE(WordRuns());
    ASSERT_EQ(Count(), 1);
    const std::string text = SavedText(1, "report.docx");
    std::size_t at = 0;
    // Only the section without notes keeps its placeholder.
    for (const char* paragraph : {"国内发展现状", "第一条笔记。", "第二条 & 有来源的笔记。", "国外发展现状", "（在此填写）",
                                  "背景及意义", "第三条笔记。"}) {
        // Each search starts where the last one hit, which proves the order as well as the
        // presence. The quotation marks demand whole paragraphs: a note added next to its
        // placeholder, instead of replacing it, would not match.
        const std::size_t found = text.find("\"text\":\"" + std::string(paragraph) + "\"", at);
        ASSERT_NE(found, std::string::npos) << paragraph << "\n" << text;
        at = found;
    }
    // First and last position are equal only if the placeholder stands there once; that it stands
    // there at all was shown by the loop.
    EXPECT_EQ(text.find("（在此填写）"), text.rfind("（在此填写）")) << text;
}

TEST_F(ReportCommand, WithoutNotesTheTemplateIsOpenedAndWithoutTheAddInNothingIsTyped) {
    std::string progress;
    EXPECT_EQ(Run(L"ProposalSmith", ReportXml(false), &progress), 0);
    // The run ends at 6 although it succeeds: with no notes in the data there is nothing to type
    // or cite, and the opened template is the result.
    EXPECT_EQ(progress, Steps({"2", "4", "6"}));
    ASSERT_EQ(Count(), 1);
    EXPECT_NE(SavedText(1, "template.docx").find("\"text\":\"（在此填写）\""), std::string::npos);

    // The processor of the first half is still running and had the add-in. It is quit after the
    // change, so that the next command has to start a new one without it.
    RegisterTestAddIns(0);
    m_app.Release();
    QuitWord(App());
    m_app.Release();
    ASSERT_TRUE(WaitWordGone());
    EXPECT_EQ(Run(L"ProposalSmith", ReportXml(true), &progress), 1);
    EXPECT_EQ(progress, Steps({"2", "4", "6"}));
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "提示|没有找到“Vemo Lumio”的Word插件。");
    // The log covers both halves: neither the report without notes nor the one without the add-in
    // made a call.
    EXPECT_EQ(AddInCalls(), "");
}

}  // namespace

namespace {

// The paths go into the XML as they are, without escaping, so callers must pick names free of
// ampersands and angle brackets.
std::wstring SaveAsXml(const fs::path& source, const fs::path& target) {
    return L"<SaveAsDocs><SaveSrcPath>" + vemo::text::Utf8ToWide(source.string()) + L"</SaveSrcPath><SaveDstPath>" +
           vemo::text::Utf8ToWide(target.string()) + L"</SaveDstPath></SaveAsDocs>";
}

class SaveAsWord : public WordCommands {
protected:
    void SetUp() override {
        WordCommands::SetUp();
        SetText(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, L"Word.Application.16");
        m_page = vemo::test::Root() / "投稿 页面.html";
        // The page mixes what must arrive (heading, bold and italic text, table, link, local
        // picture) with what must not: text written by a script, and a picture the server does not
        // have. The local picture is named relative to the page, so it has to lie in the same
        // folder.
        WriteText(m_page,
                  "<html><head><title>t</title><script>document.write('脚本')</script></head><body>"
                  "<h1>开题报告</h1><p>第一段 <b>加粗</b> 与 <i>斜体</i>。</p><img src=\"" + m_site.Url("/x.png") + "\">"
                  "<table><tr><td>作者</td><td>年份</td></tr><tr><td>张三</td><td>2020</td></tr></table>"
                  "<p>见 <a href=\"https://example.org/paper\">链接</a> 与图 <img src=\"图.png\" alt=\"图一\"></p>"
                  "<p>结尾 &amp; 致谢</p></body></html>");
        // A 3 x 2 picture beside the page.
        WriteText(vemo::test::Root() / "图.png",
                  std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 29) +
                      std::string(40, '\0'));
    }
    fs::path m_page;
    vemo::test::LoopbackHttpServer m_site;  // which has no picture
};

TEST_F(SaveAsWord, ThePageBecomesADocumentWithItsTextAndAStartedWordProcessorQuits) {
    const fs::path target = vemo::test::Root() / "out" / "报告.docx";
    // The command does not create the target's folder; a later test expects a failure when it is
    // missing.
    fs::create_directories(target.parent_path());
    std::string progress;
    EXPECT_EQ(Run(L"SaveAsWord", SaveAsXml(m_page, target), &progress), 0);
    EXPECT_EQ(progress, Steps({"2", "20", "35", "55", "60", "65", "70", "75", "80", "90"}));
    EXPECT_TRUE(WaitWordGone());
    vemo::test::ChildProcess dump("host-wordctl", {"dump", target.string(), "--text"});
    std::string text;
    for (const std::string& line : dump.RemainingLines()) text += line + "\n";
    EXPECT_EQ(dump.Wait(), 0);
    std::size_t at = 0;
    for (const char* piece : {"开题报告", "第一段 加粗 与 斜体。", "作者", "年份", "张三", "2020", "结尾 & 致谢"}) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
    // The script's text must be absent both as source and as output, so the script is neither run
    // nor copied into the document.
    EXPECT_EQ(text.find("脚本"), std::string::npos) << text;
    EXPECT_EQ(text.find("x.png"), std::string::npos) << text;
    // The page's look comes along: the heading's style, bold and italic text, the table, the
    // link and the local picture (the remote one, which the server does not have, is left out).
    vemo::platform::word::Package package;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(target.string(), &package, &error)) << error;
    const std::string xml = package.Find("word/document.xml")->bytes;
    EXPECT_NE(xml.find("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">开题报告"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:b/></w:rPr><w:t xml:space=\"preserve\">加粗"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:i/></w:rPr><w:t xml:space=\"preserve\">斜体"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:tbl>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:hyperlink r:id="), std::string::npos) << xml;
    // Sizes are in EMU, 9525 to a pixel at 96 dots per inch: 3 pixels give 28575 and 2 give 19050.
    EXPECT_NE(xml.find("<wp:extent cx=\"28575\" cy=\"19050\"/>"), std::string::npos) << xml;
    EXPECT_NE(package.Find("word/media/page1.png"), nullptr);
    // The document part refers to a link by relationship id only. The address is kept in the
    // relationships part and must be marked external there.
    EXPECT_NE(package.Find("word/_rels/document.xml.rels")->bytes.find("Target=\"https://example.org/paper\" TargetMode=\"External\""),
              std::string::npos);
    // Another reader sees the heading style and the table.
    const std::string read = vemo::test::ProgramOutput(
        "/usr/bin/python3", {"-c", "import docx, sys\nd = docx.Document(sys.argv[1])\n"
                                   "print(d.paragraphs[0].style.name, len(d.tables), d.tables[0].cell(1, 0).text)",
                             target.string()});
    // The words are the style name "Heading 1", the number of tables, 1, and the cell in row 1,
    // column 0. Both indexes count from zero, so that is the first author below the header row.
    EXPECT_EQ(read, "Heading 1 1 张三\n");
}

// A page whose style sheet and picture are on a web server: the document holds the picture the
// server gave and the text in the sheet's look; the picture of a server that stalls is given up
// on at the page's bound, and the page is saved without it.
TEST_F(SaveAsWord, ThePagesStyleSheetAndPictureComeFromTheWebServer) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/look.css", vemo::test::HttpResponse::Answer(200, "p.note { color: #ff0000; font-weight: bold }", "text/css"));
    // The length 29 is given because the bytes contain zeros, at which a plain C string would end.
    // The size is 5 by 4, unlike the 3 by 2 picture of the fixture, so the two cannot be confused.
    server.Route("/figure.png",
                 vemo::test::HttpResponse::Answer(
                     200, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x05\0\0\0\x04\x08\x02\0\0\0", 29) + std::string(40, '\1'),
                     "image/png"));
    server.Route("/slow.png", vemo::test::HttpResponse::Hang());
    const fs::path page = vemo::test::Root() / "网页.html";
    WriteText(page, "<html><head><link rel=\"stylesheet\" href=\"" + server.Url("/look.css") +
                        "\"></head><body><p class=\"note\">远程样式</p><p><img src=\"" + server.Url("/slow.png") +
                        "\"><img src=\"" + server.Url("/figure.png") + "\"></p></body></html>");
    const fs::path target = vemo::test::Root() / "网页.docx";
    // Set in the test's environment for the worker to inherit, so it has to come before the run.
    // The exit code is stored and checked only after the variable is removed again, which keeps
    // the setting out of later tests.
    setenv("VEMO_PAGE_FETCH_MS", "4000", 1);
    std::string progress;
    const int code = Run(L"SaveAsWord", SaveAsXml(page, target), &progress);
    unsetenv("VEMO_PAGE_FETCH_MS");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(WaitWordGone());
    vemo::platform::word::Package package;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(target.string(), &package, &error)) << error;
    const std::string xml = package.Find("word/document.xml")->bytes;
    // The sheet's lower-case colour with its hash sign arrives as bare upper-case FF0000, and the
    // bold weight as a property of the run, so the text no longer depends on the sheet.
    EXPECT_NE(xml.find("<w:b/><w:color w:val=\"FF0000\"/></w:rPr><w:t xml:space=\"preserve\">远程样式"), std::string::npos) << xml;
    // The stalled picture comes first on the page, yet the other one is page1: numbers go to the
    // pictures that arrived, not to the tags. A page2 would mean that something was stored for the
    // stalled one.
    ASSERT_NE(package.Find("word/media/page1.png"), nullptr);
    // In a PNG, width and height follow the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk name, hence offset 16. Each takes four bytes, highest first: 5, then 4.
    EXPECT_EQ(package.Find("word/media/page1.png")->bytes.substr(16, 8), std::string("\0\0\0\x05\0\0\0\x04", 8));
    EXPECT_EQ(package.Find("word/media/page2.png"), nullptr);
    // Another reader sees the picture in the paragraph after the styled one.
    const std::string read = vemo::test::ProgramOutput(
        "/usr/bin/python3", {"-c", "import docx, sys\nd = docx.Document(sys.argv[1])\n"
                                   "print(d.paragraphs[0].text, d.paragraphs[0].runs[0].bold, len(d.inline_shapes))",
                             target.string()});
    EXPECT_EQ(read, "远程样式 True 1\n");
}

TEST_F(SaveAsWord, ARunningWordProcessorWithAnotherDocumentKeepsItAndBadRequestsFail) {
    const fs::path paper = NewDocx("paper.docx", "用户的论文");
    StartWord({paper.string()});
    const long open = Count();
    std::string progress;
    const fs::path target = vemo::test::Root() / "converted.docx";
    EXPECT_EQ(Run(L"SaveAsWord", SaveAsXml(m_page, target), &progress), 0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(m_word->Running());
    // An equal count means that the page, if it was opened beside the paper, has been closed
    // again, while the user's document stayed.
    EXPECT_EQ(Count(), open);
    // Each case is a request that must fail alone, with exit code 20 and one box, and leave the
    // open documents as they were. The fourth gives an existing Word document as its source, so
    // the refusal is about its kind and not about a missing file.
    struct Case {
        std::wstring xml;
        const char* why;
    } cases[] = {
        {L"<SaveAsDocs><SaveDstPath>" + vemo::text::Utf8ToWide(target.string()) + L"</SaveDstPath></SaveAsDocs>",
         "no source"},
        {SaveAsXml(m_page, vemo::test::Root() / "missing" / "x.docx"), "no such folder"},
        {L"<SaveAsDocs><SaveSrcPath>" + vemo::text::Utf8ToWide(m_page.string()) + L"</SaveSrcPath></SaveAsDocs>",
         "no target"},
        {SaveAsXml(paper, vemo::test::Root() / "y.docx"), "not a page"},
        {SaveAsXml("http://example.com/page.html", vemo::test::Root() / "z.docx"), "a URL"},
    };
    for (const auto& c : cases) {
        vemo::test::TakeMessageBoxes();
        EXPECT_EQ(Run(L"SaveAsWord", c.xml, &progress), 20) << c.why;
        EXPECT_EQ(vemo::test::TakeMessageBoxes().size(), 1u) << c.why;
        EXPECT_EQ(Count(), open) << c.why;
    }
    // The refused source must not leave a target behind, not even an empty one.
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "y.docx"));
    EXPECT_NE(SavedText(1, "paper-kept.docx").find("用户的论文"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(WordCommands, WithoutAnInstalledWordProcessorEveryCommandFailsWithMessage104) {
    // A real document, so that OpenDocument cannot fail because of its path. It is made before the
    // registration is removed.
    const std::wstring paper = vemo::text::Utf8ToWide(NewDocx("paper.docx", "正文").string());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Word.Application");
    vemo::test::TakeMessageBoxes();
    // The exit codes differ by command: 21 for ShowWord, 20 for SaveAsWord, 1 for the others.
    // InsertNotes needs a note id in its data, because without one it would succeed without
    // running anything.
    struct Case {
        const wchar_t* type;
        std::wstring data;
        int exit;
        const char* caption;  // of the box; null: none (the report and the notes only log it)
    } cases[] = {
        {L"ShowWord", L"", 21, "启动Word"},
        {L"NewBlankDocument", L"", 1, "新建空白文档"},
        {L"OpenDocument", paper, 1, "打开文档"},
        {L"SaveAsWord", L"<SaveAsDocs><SaveSrcPath>/a.html</SaveSrcPath><SaveDstPath>/b.docx</SaveDstPath></SaveAsDocs>",
         20, "保存为Word文档"},
        {L"SetReferenceStyle", L"/s.els", 1, "设置参考文献样式"},
        {L"InsertReferences", L"<VunUuids/>", 1, "插入引文"},
        {L"InsertNotes", L"<VunUuid id=\"u\"><NoteId>n</NoteId></VunUuid>", 1, nullptr},
        {L"ProposalSmith", L"<WordOperations><ProposalSmiths/></WordOperations>", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vemo::text::WideToUtf8(c.type));
        std::string progress;
        EXPECT_EQ(Run(c.type, c.data, &progress), c.exit);
        const auto boxes = vemo::test::TakeMessageBoxes();
        if (!c.caption) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(std::string(c.caption) + "|抱歉，您没有安装Microsoft Word或安装不正确", 0), 0u) << boxes[0];
    }
    // Checked once after the loop: no command may have left a word processor process behind.
    EXPECT_TRUE(vemo::test::ProgramsOfRoot("WINWORD").empty());
}

}  // namespace

namespace {

// An installed report template of the test's own: the text's paragraphs, the bookmarks over
// the given ranges (UTF-16 positions of the main story).
void InstallTemplate(const std::string& text, const std::vector<std::pair<std::string, std::string>>& bookmarks) {
    const fs::path source = vemo::test::Root() / "template-source.docx";
    vemo::test::ChildProcess make("host-wordctl", {"new", source.string(), "--text", text});
    ASSERT_EQ(make.Wait(), 0);
    // The very path to which SetUp copied the built template, so this replaces it and must run
    // after SetUp.
    const fs::path installed =
        vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "DefaultTemplate" / "Vemo开题报告标准模板.dot";
    std::vector<std::string> args = {source.string(), "--no-addins"};
    // Each pair becomes three arguments, for example --bookmark, Other, 6:9. They stand between
    // the source and the save, so the bookmarks are in the saved file.
    for (const auto& [name, range] : bookmarks) args.insert(args.end(), {"--bookmark", name, range});
    args.insert(args.end(), {"--save", installed.string()});
    vemo::test::ChildOptions options;
    options.env["DISPLAY"] = "";
    vemo::test::ChildProcess save("wordhost", args, options);
    ASSERT_EQ(save.Wait(), 0);
}

TEST_F(ReportCommand, BookmarksMatchTheirLabelExactlyAndATemplateWithoutBookmarksGetsNothing) {
    const std::wstring vun = L"<VunUuid id=\"" + m_unit + L"\">";
    // Notes one and two belong to "Background" and note three to "Other". The sourced note is
    // therefore under the label that no bookmark matches in either case, and no citation may be
    // made.
    const std::wstring xml = L"<WordOperations><ProposalSmiths><A ShowLabel=\"Background\">" + vun + L"<NoteId>" +
                             m_notes[0] + L"</NoteId><NoteId>" + m_notes[1] + L"</NoteId></VunUuid></A><B ShowLabel=\"Other\">" +
                             vun + L"<NoteId>" + m_notes[2] + L"</NoteId></VunUuid></B></ProposalSmiths></WordOperations>";
    struct Case {
        std::string text;
        // Ranges are start and end, the end not included, and a paragraph mark takes one position.
        // "Other" fills 0 to 4 and its mark 5, so the placeholder is 6:9; its mark is 9,
        // "background" fills 10 to 19 with its mark at 20, and the second placeholder is 21:24.
        std::vector<std::pair<std::string, std::string>> bookmarks;
        std::vector<std::string> paragraphs;  // of the report, in order
    } cases[] = {
        // "background" differs from its label in letter case only: left as it is.
        {"Other\\n（x）\\nbackground\\n（y）", {{"Other", "6:9"}, {"background", "21:24"}},
         {"Other", "第三条笔记。", "background", "（y）"}},
        {"Background\\n（x）", {}, {"Background", "（x）"}},
    };
    // The processor started by the first case stays open for the second, so the reports add up:
    // the first is document 1, the next document 2.
    long documents = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InstallTemplate(c.text, c.bookmarks);
        std::string progress;
        // Sections that find no bookmark are no failure: the command ends with 0 even when nothing
        // at all was typed.
        EXPECT_EQ(Run(L"ProposalSmith", xml, &progress), 0);
        // Three notes in all, the sourced one never reached.
        EXPECT_EQ(progress, Steps({"2", "4", "6"}));
        EXPECT_EQ(AddInCalls(), "");
        ASSERT_EQ(Count(), ++documents);
        const std::string text = SavedText(documents, "report" + std::to_string(documents) + ".docx");
        std::size_t at = 0;
        for (const std::string& paragraph : c.paragraphs) {
            const std::size_t found = text.find("\"text\":\"" + paragraph + "\"", at);
            ASSERT_NE(found, std::string::npos) << paragraph << "\n" << text;
            at = found;
        }
        // The first note is meant for "Background". Its absence shows that notes without a
        // matching bookmark are not typed somewhere else instead.
        EXPECT_EQ(text.find("第一条笔记。"), std::string::npos) << text;
    }
}

}  // namespace

namespace {

TEST_F(WordCommands, TheInstallationLaysDownTheReportTemplateAndTheReportOpensTheInstalledOne) {
    const fs::path installed =
        vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "DefaultTemplate" / "Vemo开题报告标准模板.dot";
    const fs::path shipped = fs::path(VEMO_SOURCE_DIR) / "resources" / "DefaultTemplate" / "Vemo开题报告标准模板.dot";
    std::string output;
    ASSERT_TRUE(vemo::test::InstallRoot(&output)) << output;
    ASSERT_TRUE(fs::exists(installed));
    // Compares the whole content, and does so before the installed file is overwritten below.
    EXPECT_EQ(vemo::test::ReadFile(installed), vemo::test::ReadFile(shipped));
    // The report opens the installed template, not the build's copy.
    NewDocx("Documents/Ostar/Vemo Lumio/DefaultTemplate/Vemo开题报告标准模板.dot", "本单位的模板");
    std::string progress;
    EXPECT_EQ(Run(L"OpenReportDot", L"<WordOperations><ProposalSmiths/></WordOperations>", &progress), 0);
    ASSERT_EQ(Count(), 1);
    // This text stands only in the file just written over the installed template, so finding it
    // proves which of the copies was opened.
    EXPECT_NE(SavedText(1, "own.docx").find("本单位的模板"), std::string::npos);
}

}  // namespace
