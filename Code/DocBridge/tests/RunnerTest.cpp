// The bridge's runner as its callers run it (host-docbridge-run, a program of the test's folder),
// with the worker double in the worker's place and the real data server.
#include <gtest/gtest.h>

#include <json/json.h>

#include "Code/DocBridge/tests/BridgeSupport.h"
#include "Common/WordJob/ReportData.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace bridge_test;

namespace {

// Each test gets a running data server, a filled program folder and an empty record of worker
// starts, so the counts of starts in a test begin at zero. The server is a member of the fixture
// and so lives until the test's body is done.
class BridgeRunner : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
        RunFolder();
        ClearStarts();
    }
    // Splits the log at its newlines: "2\n35\n" gives "2" and "35". A newline at the end adds no
    // empty entry, so back() is the last value logged, and a last line without a newline is still
    // kept.
    std::vector<std::string> ProgressLog() {
        std::vector<std::string> lines;
        std::string text = vemo::test::ReadFile(vemo::test::Root() / "progress.log");
        for (std::size_t at = 0; at < text.size();) {
            std::size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            lines.push_back(text.substr(at, nl - at));
            at = nl + 1;
        }
        return lines;
    }
    // Returns the runner's standard output, which the tests compare as a whole: "1\n" for success,
    // "0\n" for failure. The environment steers the worker double; the extra arguments follow the
    // fixed ones.
    std::string RunOp(int op, std::map<std::string, std::string> env, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--op", std::to_string(op), "--progress-log",
                                         (vemo::test::Root() / "progress.log").string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunBridge(args, env);
    }
    recordvault_test::VaultWithSwitchboard m_vault;
};

TEST_F(BridgeRunner, TheWorkersExitCodeIsTheResult) {
    // The result inverts the exit code's sense: 0 becomes 1, and a non-zero code such as 21 or 1
    // becomes 0.
    struct Case {
        const char* exit;
        const char* result;
    } cases[] = {{"0", "1\n"}, {"21", "0\n"}, {"1", "0\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RunOp(9, {{"VEMO_TEST_PROGRESS", "2,20,35"}, {"VEMO_TEST_EXIT", c.exit}}), c.result) << c.exit;
        const auto log = ProgressLog();
        ASSERT_FALSE(log.empty());
        // Holds for the failing exit codes too: the last number written is shown however the
        // worker ends.
        EXPECT_EQ(log.back(), "35");
    }
    // A worker that never opens the pipe: the window still ends with it, and the next call's
    // window shows its own worker's progress (no reader of the first call is left behind).
    EXPECT_EQ(RunOp(9, {}), "1\n");
    // 80 differs from the 35 of the earlier runs, so a value left over from them cannot satisfy
    // the check.
    EXPECT_EQ(RunOp(9, {{"VEMO_TEST_PROGRESS", "80"}}), "1\n");
    EXPECT_EQ(ProgressLog().back(), "80");
    // A writer that floods the pipe: the numbers are capped, the last complete one counts.
    EXPECT_EQ(RunOp(9, {{"VEMO_TEST_FLOOD", "3000000"}, {"VEMO_TEST_PROGRESS", "2,20,35"}}), "1\n");
    EXPECT_EQ(ProgressLog().back(), "35");
    // No worker beside the program: nothing runs, the result is 0.
    const fs::path worker = RunFolder() / "ProposalSmith";
    // Operation 9 runs no bitness test and uses ProposalSmith, so removing this one link is
    // enough, although ProposalSmithX64 stays in the folder.
    fs::remove(worker);
    // Drops the starts of the runs above; without this the check for no starts would find theirs.
    ClearStarts();
    EXPECT_EQ(RunOp(9, {}), "0\n");
    EXPECT_TRUE(Starts().empty());
}

TEST_F(BridgeRunner, PipeWordsAndCommandWords) {
    struct Case {
        int op;
        const char* type;  // "" for none
        const char* pipeWord;
    } cases[] = {
        {8, "SaveAsWord", "SaveAsToWord"}, {10, "SaveAsPdf", "Default"}, {9, "ShowWord", "ShowWord"},
        {4, "OpenDocument", "OpenDocument"}, {42, "", "Default"},
    };
    // Collects the pipe name of each case for the comparison after the loop.
    std::vector<std::string> pipes;
    for (const auto& c : cases) {
        ClearStarts();
        EXPECT_EQ(RunOp(c.op, {}, {"--text", "C:\\a & b\\论文 1+1.docx"}), "1\n") << c.op;
        const auto starts = WorkStarts();
        ASSERT_EQ(starts.size(), 1u) << c.op;
        const std::string& command = starts[0].command;
        // Operation 42 has no type word: the first check then expects no empty type attribute, and
        // the second expects no type attribute whatsoever.
        EXPECT_EQ(command.find(std::string("type=\"") + c.type + "\"") != std::string::npos, *c.type != 0) << command;
        EXPECT_EQ(command.find("type=") != std::string::npos, *c.type != 0) << command;
        const std::string pipe = Between(command, "<PipeName>", "</PipeName>");
        // rfind with position 0 matches only at the start, so this is a prefix test; what follows
        // the underscore differs from call to call.
        EXPECT_EQ(pipe.rfind(std::string("\\\\.\\pipe\\") + c.pipeWord + "_", 0), 0u) << pipe;
        pipes.push_back(pipe);
        // The text must come back unchanged. The plus sign matters here: the decoder turns a bare
        // "+" into a space, so "1+1" would arrive as "1 1" if it were sent unescaped.
        EXPECT_EQ(Between(command, "<Datas>", "</Datas>"), "C:\\a & b\\论文 1+1.docx");
    }
    // Every call has a pipe of its own.
    std::sort(pipes.begin(), pipes.end());
    // After sorting, equal names would be neighbours, and unique would then return an iterator
    // before the end.
    EXPECT_EQ(std::unique(pipes.begin(), pipes.end()), pipes.end());
}

TEST_F(BridgeRunner, TheWordProcessorsBitnessChoosesTheWorker) {
    for (const char* bits : {"64", "32"}) {
        for (int op = 0; op <= 10; ++op) {
            ClearStarts();
            EXPECT_EQ(RunOp(op, {{"VEMO_TEST_BITNESS", bits}}, {"--unit", "{00000000-0000-0000-0000-000000000001}"}),
                      "1\n");
            // Operations 0 to 3 and 7 ask for the bitness first, which is a worker start of its
            // own: two starts in all, against one for the others.
            const bool tested = op <= 3 || op == 7;
            const auto starts = Starts();
            EXPECT_EQ(starts.size(), tested ? 2u : 1u) << op;
            const auto work = WorkStarts();
            ASSERT_EQ(work.size(), 1u) << op;
            // Without a test the 32-bit worker is taken: operation 8 starts ProposalSmith even
            // when the double would answer 64.
            const bool x64 = tested && std::string(bits) == "64";
            EXPECT_EQ(work[0].program, x64 ? "ProposalSmithX64" : "ProposalSmith") << op << " " << bits;
        }
    }
    // A bitness test that fails runs no worker.
    ClearStarts();
    EXPECT_EQ(RunOp(1, {{"VEMO_TEST_BITNESS", "2"}}, {"--text", "<VunUuids/>"}), "0\n");
    // Starts() would still list the bitness test itself, so only the work starts are expected to
    // be empty.
    EXPECT_TRUE(WorkStarts().empty());
    std::string logs;
    // Joins the .log files found anywhere below the root, so the check for the message does not
    // depend on which log it went to.
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().extension() == ".log") logs += vemo::test::ReadFile(e.path());
    EXPECT_NE(logs.find("获取word位数失败。"), std::string::npos);
}

TEST_F(BridgeRunner, DataTheCommandLineCannotCarry) {
    // "</Datas>" inside the data: refused, nothing runs.
    EXPECT_EQ(RunOp(4, {}, {"--text", "/notes/</Datas>/x.docx"}), "0\n");
    EXPECT_TRUE(Starts().empty());
    // Data whose command would pass 32,767 characters go through a private file.
    std::string big;
    while (big.size() < 20000) big += "&路径 ";
    const fs::path file = vemo::test::Root() / "big.txt";
    vemo::test::WriteFile(file, big);
    // The text is 2,500 repeats of four characters, 10,000 in all and thus below the limit as it
    // stands; it is the length of the encoded command that sends it through a file.
    EXPECT_EQ(RunOp(4, {}, {"--text-file", file.string()}), "1\n");
    const auto starts = WorkStarts();
    ASSERT_EQ(starts.size(), 1u);
    const std::string path = Between(starts[0].command, "<DataFile>", "</DataFile>");
    ASSERT_FALSE(path.empty()) << starts[0].command.substr(0, 300);
    // The data travel one way only: with a DataFile element present, Datas is empty.
    EXPECT_EQ(Between(starts[0].command, "<Datas>", "</Datas>"), "");
    // The double does not take the file: it is there, the user's alone, with the data.
    EXPECT_EQ(vemo::test::ReadFile(path), big);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(BridgeRunner, EnterEscapeAndAltF4LeaveTheWindowOpen) {
    const fs::path go = vemo::test::Root() / "go.png";
    const fs::path script = vemo::test::Root() / "keys.txt";
    // The snap comes last and writes the very file the worker double waits for. The worker
    // therefore cannot finish, and so end the window, before the keys have been sent.
    vemo::test::WriteFile(script, "wait 300\nkey Return\nkey Escape\nkey alt+F4\nwait 300\nsnap " + go.string() + "\n");
    EXPECT_EQ(RunOp(9, {{"VEMO_UI_SCRIPT", script.string()}, {"VEMO_TEST_WAIT_FILE", go.string()},
                        {"VEMO_TEST_PROGRESS", "2,20,35"}}, {"--caption", "进入Word撰写..."}),
              "1\n");
    // The snap is of the progress window, still open after the keys; the worker ran to its end.
    ASSERT_TRUE(fs::exists(go));
    EXPECT_EQ(ProgressLog().back(), "35");
}

// The unit's notes under the report labels, as the data server holds them.
std::vector<std::wstring> NoteIds(const std::wstring& unit, const std::wstring& user, const wchar_t* label) {
    RecordList<SNoteInfo> notes;
    std::vector<std::wstring> ids;
    // A non-zero return leaves the list empty, which the size checks in the test below then catch.
    // The ids keep the server's order, on which the comparison with the report relies.
    if (ISwitchboard::Instance().GetNoteInfoByLabel(notes, unit, user, label, -1) == 0)
        for (const auto& n : notes) ids.push_back(n->sNoteGuid);
    return ids;
}

TEST_F(BridgeRunner, ReportDataOfTheUnitsLabelledNotes) {
    const std::string user = "report-user";
    int status = -1;
    const std::string fixture = vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", user, "--units", "2"}, &status);
    ASSERT_EQ(status, 0);
    Json::Value root;
    ASSERT_TRUE(Json::Reader().parse(fixture, root)) << fixture;
    const std::string withNotes = root["units"][0]["guid"].asString(), without = root["units"][1]["guid"].asString();
    // The first unit gets one label twice and another once, hence two notes and one note below.
    // The second unit gets only a label that the report does not use.
    ASSERT_EQ(vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", user, "--add-label", withNotes, "背景及意义",
                                                             "--add-label", withNotes, "国内发展现状", "--add-label",
                                                             withNotes, "背景及意义", "--add-label", without, "其他"},
                                        &status).empty(),
              false);
    ASSERT_EQ(status, 0);
    const std::wstring unit = vemo::text::Utf8ToWide(withNotes), wuser = vemo::text::Utf8ToWide(user);
    const auto domestic = NoteIds(unit, wuser, L"国内发展现状"), background = NoteIds(unit, wuser, L"背景及意义");
    ASSERT_EQ(domestic.size(), 1u);
    ASSERT_EQ(background.size(), 2u);

    const std::string xml = RunBridge({"--report-data", withNotes, "--user", user});
    // The expected text puts the DomesticDevelopStatus section first although the other label was
    // added first: the order of sections does not follow the order of labelling.
    std::string expected = "<WordOperations><ProposalSmiths><DomesticDevelopStatus ShowLabel=\"国内发展现状\"><VunUuid id=\"" +
                           withNotes + "\"><NoteId>" + vemo::text::WideToUtf8(domestic[0]) +
                           "</NoteId></VunUuid></DomesticDevelopStatus><BackGroundsAndSignificance ShowLabel=\"背景及意义\">"
                           "<VunUuid id=\"" + withNotes + "\">";
    for (const auto& id : background) expected += "<NoteId>" + vemo::text::WideToUtf8(id) + "</NoteId>";
    expected += "</VunUuid></BackGroundsAndSignificance></ProposalSmiths></WordOperations>\r\n";
    EXPECT_EQ(xml, expected);
    docbridge::ReportData data;
    ASSERT_TRUE(docbridge::ReadReportData(data, vemo::text::Utf8ToWide(xml)));
    docbridge::ReportData want;
    want[L"国内发展现状"][unit] = domestic;
    want[L"背景及意义"][unit] = background;
    EXPECT_EQ(data, want);

    // Operation 0 hands exactly that to the worker; a unit without such notes the empty
    // sections of operation 3.
    EXPECT_EQ(RunOp(0, {}, {"--unit", withNotes, "--user", user}), "1\n");
    // Nothing was cleared since SetUp, so a count of one also shows that the --report-data run
    // above started no worker.
    ASSERT_EQ(WorkStarts().size(), 1u);
    EXPECT_EQ(Between(WorkStarts()[0].command, "<Datas>", "</Datas>"), xml);
    const std::string empty = vemo::text::WideToUtf8(docbridge::BuildReportDataXml({}));
    EXPECT_EQ(RunBridge({"--report-data", without, "--user", user}), empty);
    // The two operations reach the same empty sections by different ways: 0 finds no matching
    // notes, 3 sends them empty. Clearing inside the loop keeps the count at one for each.
    for (int op : {0, 3}) {
        ClearStarts();
        EXPECT_EQ(RunOp(op, {}, {"--unit", without, "--user", user}), "1\n");
        ASSERT_EQ(WorkStarts().size(), 1u);
        EXPECT_EQ(Between(WorkStarts()[0].command, "<Datas>", "</Datas>"), empty) << op;
    }
}

TEST_F(BridgeRunner, EncodeAndDecode) {
    const fs::path file = vemo::test::Root() / "bit.xml";
    vemo::test::WriteFile(file, "<DocBridge type=\"CheckWordBit\"/>");
    EXPECT_EQ(RunBridge({"--encode", file.string()}), "%3CDocBridge%20type%3D%22CheckWordBit%22%2F%3E\n");
    // The plus sign decodes to a space, while "%e5", the first byte of a longer UTF-8 sequence
    // with nothing after it, stays as written.
    EXPECT_EQ(RunBridge({"--decode", "%3CDocBridge%20type%3D%22CheckWordBit%22%2F%3E+%e5"}),
              "<DocBridge type=\"CheckWordBit\"/> %e5\n");
}

}  // namespace
