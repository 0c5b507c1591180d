// The word-processor connection: the bitness test as the worker runs it against the word
// processor stand-in in its own process, and the add-in lookup and calls from this process.
#include <gtest/gtest.h>

#include <chrono>

#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WordSteps.h"
#include "Code/ProposalSmith/tests/RunningWord.h"
#include "Code/ProposalSmith/tests/WorkerSupport.h"
#include "Platform/Com/Remoting.h"
#include "tests/harness/RecordVaultProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/MessageBoxLog.h"

using namespace worker_test;
using namespace proposalsmith;
using namespace std::chrono_literals;

namespace {

// Collects what the worker wrote to the pipe, one string per read. Reads also reports whether the
// pipe was closed, which the tests here don't use.
std::vector<std::string> Progress(PipeServer& pipe) {
    bool closed = false;
    return pipe.Reads(&closed);
}

class WordBitness : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
        m_word = InstallWord();
    }
    // The bitness test run as DocBridge runs it, with a pipe of the test's.
    int Check(std::vector<std::string>* progress) {
        PipeServer pipe("CheckWordBit");
        // A value none of the tests expects (they want 2, 32 or 64), so a pipe that could not be
        // made shows up as a wrong exit code.
        if (!pipe.ready()) return -100;
        std::wstring xml = L"<DocBridge type=\"CheckWordBit\"><PipeName>" + pipe.FullName() + L"</PipeName></DocBridge>";
        // The pipe has to exist before this, since the XML tells the worker its name. The progress
        // is read after the worker has returned its code.
        int code = RunWorker(xml);
        *progress = Progress(pipe);
        return code;
    }
    recordvault_test::VaultWithSwitchboard m_vault;
    fs::path m_word;
};

TEST_F(WordBitness, WithoutARunningWordOneIsStartedAskedAndQuit) {
    const std::vector<std::string> steps = {"2\\n", "20\\n", "35\\n"};
    for (bool listed32 : {false, true}) {
        // The file lists the programs to be taken as 32-bit: with "winword" in it the answer is
        // 32, with only "other" it is 64.
        WriteText(vemo::test::Root() / "system" / "wow64-for-tests", listed32 ? "winword\n" : "other\n");
        std::vector<std::string> progress;
        EXPECT_EQ(Check(&progress), listed32 ? 32 : 64);
        // Each number in a write of its own (reads may join them).
        std::string all;
        for (const std::string& r : progress) all += r;
        // The worker sends a backslash and the letter n after each number, not a line break.
        EXPECT_EQ(all, "2\\n20\\n35\\n");
        // The word processor it started has quit.
        IUnknown* unk = nullptr;
        // Quitting takes time, so the registration is polled until it is gone. The wait also lets
        // the second round begin without a running word processor. While it is still found, the
        // reference is given back on each poll.
        EXPECT_TRUE(recordvault_test::WaitUntil(10s, [&] {
            HRESULT hr = GetActiveObject(RunningWord::kWordClsid(), nullptr, &unk);
            if (unk) unk->Release();
            return FAILED(hr);
        }));
    }
    (void)steps;
}

TEST_F(WordBitness, ARunningWordIsUsedAndLeftRunning) {
    RunningWord word(m_word);
    ASSERT_TRUE(word.WaitReady());
    // Spelled with capitals and an extension, unlike the "winword" of the test above, and still
    // expected to give 32.
    WriteText(vemo::test::Root() / "system" / "wow64-for-tests", "WINWORD.exe\n");
    std::vector<std::string> progress;
    EXPECT_EQ(Check(&progress), 32);
    // Two checks: the process is alive, and below, it is still registered for automation.
    EXPECT_TRUE(word.Running());
    IUnknown* unk = nullptr;
    EXPECT_EQ(GetActiveObject(RunningWord::kWordClsid(), nullptr, &unk), S_OK);
    if (unk) unk->Release();
}

// The word processor whose bitness is asked is one of this machine (this root): another root's,
// which may end before its program is read (and then reads as 64-bit), is not looked at.
TEST_F(WordBitness, OnlyAWordProcessorOfThisMachineIsFound) {
    const fs::path program = vemo::test::Root() / "elsewhere" / "WINWORD";
    fs::create_directories(program.parent_path());
    // A process of the right name is all this test needs, so sleep serves. It is copied, not
    // linked, because /proc/PID/exe shows the resolved file and a symbolic link would read as
    // sleep.
    fs::copy_file("/bin/sleep", program);
    const auto started = [](const vemo::test::ChildProcess& p) {
        // The exe link names WINWORD only once the child has executed the program; searching
        // earlier could miss it. With the error code a failed read gives an empty path, which just
        // means another try.
        return recordvault_test::WaitUntil(10s, [&] {
            std::error_code ec;
            return fs::read_symlink("/proc/" + std::to_string(p.pid()) + "/exe", ec).filename() == "WINWORD";
        });
    };
    // Both processes run the same file; only this one is given another VEMO_ROOT. The 60 seconds
    // of sleep outlast the two waits of up to 10 seconds.
    vemo::test::ChildProcess other(program.string(), {"60"}, {{{"VEMO_ROOT", (vemo::test::Root() / "elsewhere").string()}}});
    ASSERT_TRUE(started(other));
    // Searched first with only the foreign process running, then with both, where the process id
    // shows which one was picked.
    EXPECT_EQ(FindProcessByName(L"winword.exe"), nullptr);
    vemo::test::ChildProcess ours(program.string(), {"60"});
    ASSERT_TRUE(started(ours));
    HANDLE found = FindProcessByName(L"winword.exe");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(GetProcessId(found), static_cast<DWORD>(ours.pid()));
    CloseHandle(found);
    other.Kill();
    ours.Kill();
}

TEST_F(WordBitness, A32BitSystemAndAMissingWordProcessor) {
    WriteText(vemo::test::Root() / "system" / "arch-for-tests", "x86\n");
    std::vector<std::string> progress;
    EXPECT_EQ(Check(&progress), 32);
    // On a 32-bit system the answer comes without any progress being sent.
    EXPECT_TRUE(progress.empty());
    // Without this the check below would again answer 32 before it needed a word processor.
    fs::remove(vemo::test::Root() / "system" / "arch-for-tests");
    // Not installed: the message and a failed test.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Word.Application");
    // Empties the log of message boxes, so that the one counted below comes from the next check.
    vemo::test::TakeMessageBoxes();
    EXPECT_EQ(Check(&progress), 2);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 tests for a prefix; whatever follows in the box is not compared.
    EXPECT_EQ(boxes[0].rfind("启动Word|抱歉，您没有安装Microsoft Word", 0), 0u) << boxes[0];
}

// The version is the number after the last dot of CurVer: "Word.Application.16" gives 16, and
// "12", with no dot, gives 12. A program without CurVer and one without any key both give 0.
TEST(WordVersion, ReadFromCurVer) {
    SetText(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, L"Word.Application.16");
    EXPECT_EQ(GetWordVersion(L"Word.Application"), 16);
    SetText(HKEY_CLASSES_ROOT, L"Other.Application\\CLSID", nullptr, L"{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(GetWordVersion(L"Other.Application"), 0);
    EXPECT_EQ(GetWordVersion(L"Missing.Application"), 0);
    SetText(HKEY_CLASSES_ROOT, L"Plain.Application\\CurVer", nullptr, L"12");
    EXPECT_EQ(GetWordVersion(L"Plain.Application"), 12);
}

// The add-in as the worker reaches it: this process holds the word processor's application.
class AddInLookup : public ::testing::Test {
protected:
    bool Connect(DWORD loadBehavior) {
        RegisterTestAddIns(loadBehavior);
        m_word = std::make_unique<RunningWord>(InstallWord());
        if (!m_word->WaitReady()) return false;
        IUnknown* unk = nullptr;
        if (FAILED(GetActiveObject(RunningWord::kWordClsid(), nullptr, &unk)) || !unk) return false;
        bool ok = m_app.Attach(unk);
        // Gives back the reference from GetActiveObject whether or not Attach succeeded.
        unk->Release();
        return ok;
    }
    void TearDown() override {
        // Released while the process that serves the object is still alive; resetting m_word kills
        // it.
        m_app.Release();
        m_word.reset();
    }
    std::unique_ptr<RunningWord> m_word;
    CDispatchDriver m_app;
};

TEST_F(AddInLookup, EachBuildFindsItsAddInAndItsInterface) {
    ASSERT_TRUE(Connect(3));
    struct Case {
        WorkerBuild build;
        bool found;
        const char* logged;
    } cases[] = {
        {kBuild32, true, "VemoReferenceAddin.Connect InsertReferences <VunUuids/>"},
        {kBuild64, true, "VemoReferenceAddinX64.Connect InsertReferences <VunUuids/>"},
        // The 64-bit add-in does not answer the 32-bit interface id.
        {{L"VemoReferenceAddinX64.Connect", kCallbackIid32}, false, nullptr},
        {{L"Unregistered.Connect", kCallbackIid32}, false, nullptr},
    };
    for (const auto& c : cases) {
        // Drops the OnConnection lines and those of the previous case, so the searches below see
        // only this case's calls.
        fs::remove(vemo::test::Root() / "docbridge-addin.log");
        ICallbackInterface* callback = FindCallback(m_app, c.build);
        // Checks both directions: an expected callback must be there, and an unexpected one must
        // not. Cases without a callback end after it.
        ASSERT_EQ(callback != nullptr, c.found) << vemo::text::WideToUtf8(c.build.addInProgId);
        if (!callback) continue;
        EXPECT_TRUE(CallInsertReferences(callback, L"<VunUuids/>"));
        EXPECT_TRUE(CallUpdateStyle(callback, L"/styles/国标.els"));
        callback->Release();
        // The add-in runs in the word processor's process, so its log is the evidence of which
        // object was reached and what text arrived.
        const std::string log = vemo::test::ReadFile(vemo::test::Root() / "docbridge-addin.log");
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("UpdateStyle /styles/国标.els"), std::string::npos) << log;
    }
}

TEST_F(AddInLookup, AnAddInThatIsNotLoadedGivesNothing) {
    ASSERT_TRUE(Connect(0));
    // The entry is there (its default property is its description), its object is not.
    CDispatchDriver addIns, addIn;
    ASSERT_EQ(m_app.GetChild(dispid::kComAddIns, &addIns), S_OK);
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = SysAllocString(L"VemoReferenceAddinX64.Connect");
    ASSERT_EQ(addIns.GetChild(dispid::kItem, &addIn, {&key}), S_OK);
    // Frees the string allocated for the key, which this test owns.
    VariantClear(&key);
    EXPECT_EQ(GetDefaultPropertyText(addIn), L"VemoReferenceAddinX64.Connect");
    EXPECT_EQ(FindCallback(m_app, kBuild32), nullptr);
    EXPECT_EQ(FindCallback(m_app, kBuild64), nullptr);
}

TEST_F(AddInLookup, FailingCallsGiveTheErrorTexts) {
    ASSERT_TRUE(Connect(3));
    ICallbackInterface* callback = FindCallback(m_app, kBuild64);
    ASSERT_NE(callback, nullptr);
    // With a description, that text is shown. Without one, _com_error makes the text from the
    // code: 80040205 is 5 above 80040200, hence "IDispatch error #5", while 80001234 lies outside
    // that range and is shown whole.
    struct Case {
        const char* failure;
        const wchar_t* text;
    } cases[] = {
        {"80004005 插入引文域失败", L"ErrorCode:80004005。描述：插入引文域失败"},
        {"80040205", L"ErrorCode:80040205。描述：IDispatch error #5"},
        {"80001234", L"ErrorCode:80001234。描述：Unknown error 0x80001234"},
    };
    for (const auto& c : cases) {
        // The add-in reads this file at each call, so one callback serves all three cases.
        vemo::test::WriteFile(vemo::test::Root() / "docbridge-addin.fail", c.failure);
        // Stays empty if the call does not throw, and then the comparison fails.
        std::wstring text;
        try {
            CallInsertReferences(callback, L"<VunUuids/>");
        } catch (const _com_error& e) {
            text = ComErrorText(e);
        }
        EXPECT_EQ(vemo::text::WideToUtf8(text), vemo::text::WideToUtf8(c.text)) << c.failure;
    }
    callback->Release();
}

}  // namespace

TEST(NotePercent, SinglePrecisionTruncatedAndRaised) {
    // A report of 50 sourced notes: 10 five times, then 2 more per note up to 100.
    std::vector<int> fifty;
    // Notes 1 to 5 come to 2, 4, 6, 8 and 10 percent and are raised to the floor of 10; note 6
    // gives 12. That makes 5 tens and 45 steps from 12 to 100, 50 values in all.
    for (long done = 1; done <= 50; ++done) fifty.push_back(NotePercent(done, 50, 10));
    std::vector<int> want = {10, 10, 10, 10, 10};
    for (int p = 12; p <= 100; p += 2) want.push_back(p);
    EXPECT_EQ(fifty, want);
    // In single precision 53/100 lies just below 0.53, so times 100 it truncates to 52, and 59/100
    // likewise to 58. 1/20 is 5 percent and is raised to its floor of 14, while 1/3 gives 33,
    // above it.
    struct Case {
        long done, total;
        int floor, percent;
    } cases[] = {
        {53, 100, 10, 52}, {59, 100, 10, 58}, {1, 3, 14, 33}, {1, 4, 14, 25}, {1, 20, 14, 14}, {3, 3, 14, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(NotePercent(c.done, c.total, c.floor), c.percent) << c.done << "/" << c.total;
}
