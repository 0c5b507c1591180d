// The note editor's labels between two processes over the data server: the editor follows
// labels another client adds and removes, a label removed in its label list is gone for the
// other client, a narrow strip hides exactly its tail, the add-label window's rules, a new
// note's labels kept by the caller (with the usage record reaching the web-access program),
// and the conflict form.

#include <algorithm>
#include <fstream>

#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace noteedit_test {
namespace {

std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> out;
    std::stringstream in(joined);
    for (std::string item; std::getline(in, item, '|');) out.push_back(item);
    return out;
}

TEST_F(NoteEditVault, TheStripFollowsLabelsAnotherProcessAddsAndRemoves) {
    const std::wstring note = SeedNote(L"标签", L"<p>x</p>", L"x", {L"甲", L"乙"});
    const std::wstring other = SeedNote(L"另一条", L"<p>y</p>", L"y");
    const std::string ready = "NoteEditReady" + std::to_string(::getpid());
    const std::string output = (vemo::test::Root() / "editor-output.txt").string();
    rv::ChildProcess editor;
    ASSERT_TRUE(editor.Start(rv::Program("host-vemolumio-noteedit"),
                             HostArgs({"--note", U(note), "--ready", ready, "--wait-label", "+丙", "--wait-label", "-甲",
                                       "--close", "yes", "--dump"}),
                             output));
    ASSERT_TRUE(rv::WaitForMutex(W("Global\\" + ready), rv::kDeadline, &editor));
    // A label of another note changes nothing; this note's come and go with the notices.
    ASSERT_EQ(sb().AddLabel(L"丁", other, unit, kUser), 0);
    ASSERT_EQ(sb().AddLabel(L"丙", note, unit, kUser), 0);
    ASSERT_EQ(sb().DeleteLabel(L"甲", note, unit, kUser), 0);
    ASSERT_EQ(editor.Wait(rv::kDeadline), 0) << vemo::test::ReadFile(output);
    auto d = Dumped(vemo::test::ReadFile(output));
    EXPECT_EQ(d["labels"], "乙|丙");
    EXPECT_EQ(d["hidden"], "");
}

TEST_F(NoteEditVault, ANarrowStripHidesItsTailAndTheListRemovesForEveryone) {
    const std::vector<std::wstring> labels = {L"背景及意义", L"实验设计方法", L"国内发展现状", L"国外发展现状",
                                              L"结论", L"一"};
    const std::wstring note = SeedNote(L"窄", L"<p>x</p>", L"x", labels);
    auto all = Host({"--note", U(note), "--close", "yes", "--dump"});
    const auto order = Split(all["labels"]);
    ASSERT_EQ(order.size(), labels.size());
    EXPECT_EQ(all["hidden"], "");  // the editor's own width holds them all

    auto d = Host({"--note", U(note), "--width", "420", "--close", "yes", "--dump"});
    EXPECT_EQ(Split(d["labels"]), order);
    const auto hidden = Split(d["hidden"]);
    ASSERT_FALSE(hidden.empty());
    ASSERT_LT(hidden.size(), order.size());
    // Exactly the tail from the first label that does not fit, the short last one included.
    EXPECT_TRUE(std::equal(hidden.begin(), hidden.end(), order.end() - static_cast<long>(hidden.size())));
    EXPECT_EQ(hidden.back(), order.back());

    // One of the hidden labels removed in the label list is gone for this process's reads.
    const std::string removed = hidden.front();
    d = Host({"--note", U(note), "--width", "420", "--labels", "--delete-label", removed, "--wait-label", "-" + removed,
              "--close", "yes", "--dump"});
    const auto after = Texts(LabelsOf(note));
    EXPECT_EQ(after.count(removed), 0u);
    EXPECT_EQ(after.size(), labels.size() - 1);
    const auto shown = Split(d["labels"]);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), removed), 0);
}

TEST_F(NoteEditVault, AStoredNotesLabelClosedInTheStripGoesThroughTheServer) {
    const std::wstring note = SeedNote(L"关", L"<p>x</p>", L"x", {L"留", L"去"});
    auto d = Host({"--note", U(note), "--remove-label", "去", "--wait-label", "-去", "--close", "yes", "--dump"});
    EXPECT_EQ(d["labels"], "留");
    EXPECT_EQ(Texts(LabelsOf(note)), (std::set<std::string>{"留"}));
}

// Without --close the window ends unsaved after the last action, also when that action left a
// pop-up open (the label list, the add-label window).
TEST_F(NoteEditVault, AnOpenPopUpDoesNotKeepTheWindowUpAfterTheLastAction) {
    const std::wstring note = SeedNote(L"弹", L"<p>x</p>", L"x", {L"甲"});
    for (const std::vector<std::string>& last : {std::vector<std::string>{"--labels"}, {"--add-labels", "乙"}}) {
        SCOPED_TRACE(last.front());
        const std::string output = (vemo::test::Root() / "popup-output.txt").string();
        std::filesystem::remove(output);
        std::vector<std::string> args = {"--note", U(note)};
        args.insert(args.end(), last.begin(), last.end());
        args.push_back("--dump");
        rv::ChildProcess editor;
        ASSERT_TRUE(editor.Start(rv::Program("host-vemolumio-noteedit"), HostArgs(args), output));
        EXPECT_EQ(editor.Wait(rv::kDeadline), 0) << vemo::test::ReadFile(output);
        const auto d = Dumped(vemo::test::ReadFile(output));
        EXPECT_EQ(d.count("result"), 1u) << vemo::test::ReadFile(output);
        EXPECT_EQ(d.count("saved"), 1u);
        editor.Kill();
    }
}

TEST_F(NoteEditVault, TypedLabelsAreTrimmedCutAndAddedOnce) {
    const std::wstring note = SeedNote(L"加", L"<p>x</p>", L"x", {L"已有"});
    auto d = Host({"--note", U(note), "--add-labels", "  abc  ,abcdefghijklmn,abc,\t ,已有", "--wait-label", "+abcdefghij",
                   "--close", "yes", "--dump"});
    const std::vector<std::wstring> stored = LabelsOf(note);
    EXPECT_EQ(Texts(stored), (std::set<std::string>{"已有", "abc", "abcdefghij"}));
    EXPECT_EQ(stored.size(), 3u);  // none twice
    const auto shown = Split(d["labels"]);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), (std::set<std::string>{"已有", "abc", "abcdefghij"}));
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(NoteEditVault, ANewNotesLabelsStayWithTheCallerAndAreStillCounted) {
    vemo::test::CloudGateWebDouble web;
    web.Install();
    vault.ReleaseCloudGateStandIn();
    cloudgate::test::CloudGateProgram gate;
    ASSERT_TRUE(gate.Started());
    ASSERT_TRUE(gate.WaitReady());

    // Closed without saving: the caller's set changed, nothing reached the data server.
    auto d = Host({"--new", U(literature), "--add-labels", "新标签", "--close", "no", "--dump"});
    EXPECT_EQ(d["note_labels"], "新标签");
    EXPECT_EQ(d["labels"], "新标签");
    EXPECT_EQ(d["saved"], "0");
    RecordList<SLabelInfo> unitLabels;
    ASSERT_EQ(sb().GetAllLabelInfo(unitLabels, unit, kUser, -1), 0);
    for (const auto& l : unitLabels) EXPECT_NE(U(l->sLabelText), "新标签");
    // The usage record of the attach still went to the web-access program.
    EXPECT_TRUE(cloudgate::test::Eventually([&] {
        for (const auto& r : web.RequestsTo("/PelagoAction"))
            if (r.body.find("opr=604&obj=新标签") != std::string::npos) return true;
        return false;
    }));

    // Saved: the note is added with the labels its caller kept; a label closed in the strip
    // left both the strip and the caller's set.
    d = Host({"--new", U(literature), "--set-title", "新笔记", "--add-labels", "一,二,三", "--remove-label", "三", "--close",
              "yes", "--dump"});
    EXPECT_EQ(d["saved"], "1");
    EXPECT_EQ(d["labels"], "一|二");
    EXPECT_EQ(d["note_labels"], "一|二");
    EXPECT_EQ(Texts(LabelsOf(W(d["note"]))), (std::set<std::string>{"一", "二"}));
    EXPECT_EQ(d["title"], "新笔记");
}

TEST_F(NoteEditVault, KeepingThisOneResolvesTheConflict) {
    const std::wstring note = SeedNote(L"冲突", L"<p>服务器上的</p>", L"服务器上的");
    auto copy = std::make_shared<SNoteInfo>(*Stored(note));
    copy->sHtmlContent = L"<p>本地的</p>";
    copy->sTxtContent = L"本地的";
    ASSERT_EQ(sb().AddNoteConflict(copy), 0);
    int count = 0;
    ASSERT_EQ(sb().GetNoteConflictCount(count, unit), 0);
    ASSERT_EQ(count, 1);
    const auto page = NoteFolder(note).parent_path() / "note_conflict.html";

    auto d = Host({"--conflict", U(note), "--set-body", "<p>合并后的</p>", "--close", "yes", "--answer", "yes", "--dump"});
    EXPECT_EQ(d["returned"], "1");
    EXPECT_EQ(d["body"], "<p>合并后的</p>");
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    EXPECT_EQ(U(stored->sHtmlContent), "<p>合并后的</p>");
    ASSERT_EQ(sb().GetNoteConflictCount(count, unit), 0);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(std::filesystem::exists(page)) << page;
}

}  // namespace
}  // namespace noteedit_test
