// The download manager as a user meets it after a crash: a download finished, one cut in the
// middle when the service was killed, one waiting behind it. The restarted service's window
// shows the three rows (drawn headless and on a display) with the cut one's part removed, and a
// start with "AutoDownload" 1 completes the unfinished ones from the host-publisher-double program,
// through a real CloudGate.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "Code/FetchHub/DownloadTask.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Notify/DownloadTask.h"
#include "tests/support/DisplayedRun.h"
#include "tests/webservice/PublisherDouble.h"

namespace fetchhub_test {

namespace {

using fetchhub::kDownloading;
using fetchhub::kStopped;
using fetchhub::kSucceeded;
using fetchhub::kWaiting;


int CountNot(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += p != colour;
    return n;
}

fs::path Native(const std::wstring& path) {
    std::string p = U8(path);
    for (auto& c : p)
        if (c == '\\') c = '/';
    return p;
}

}  // namespace

class ResumeAtStart : public PublisherTest {
protected:
    // The "row ID SEQ STATE" lines of the trace after line `from`, by row id (the last of each).
    std::map<std::string, std::string> Rows(size_t from) {
        std::map<std::string, std::string> rows;
        const auto lines = TraceLines();
        for (size_t i = from; i < lines.size(); ++i) {
            const auto f = TabFields(lines[i]);
            if (f.size() >= 4 && f[0] == "row") rows[f[1]] = f[3];
        }
        return rows;
    }
};

TEST_F(ResumeAtStart, AfterACrashTheRowsShowAndAutoDownloadCompletesTheUnfinished) {
    const std::string requests = (vemo::test::Root() / "double-requests.txt").string();
    StartPublisher({"--log", requests, "--answer", "p-done=pdf:done.pdf", "--answer", "p-cut=cut-once:cut.pdf",
                    "--answer", "p-wait=pdf:wait.pdf"});
    if (HasFatalFailure()) return;
    SetAutoDownload(0);
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring done = AddLinkedRecord(unit, L"已下完", "p-done");
    const std::wstring cut = AddLinkedRecord(unit, L"下到一半", "p-cut");
    const std::wstring waiting = AddLinkedRecord(unit, L"排队等候", "p-wait");
    auto state = [&](const std::wstring& literature) {
        auto e = Stored(unit, literature);
        return e ? e->nStatus : -1;
    };
    auto task = [&](const std::wstring& literature) {
        return U8(DownloadLiterature::ConstructCmdTxt(unit, kUser, {literature}));
    };

    // The first download completes; the second is cut in the middle (the publisher sends half
    // the file and then nothing), the third waits behind it; then the service is killed.
    ChildProcess& first = Start({task(done)});
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return state(done) == kSucceeded; }))
        << vemo::test::ReadFile(m_trace);
    ASSERT_TRUE(SendPieces(task(cut)));
    // Data has come (the watchdog reports progress only then).
    ASSERT_TRUE(WaitCount("progress\t", 1)) << vemo::test::ReadFile(m_trace);
    ASSERT_TRUE(SendPieces(task(waiting)));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return state(waiting) == kWaiting; }));
    first.Kill();
    // Its half is on disk, the stored entry still unfinished.
    fs::path partial;
    for (const auto& l : TraceLines())
        if (l.rfind("file\t", 0) == 0) partial = Native(vemo::text::Utf8ToWide(TabFields(l)[1]));
    EXPECT_EQ(vemo::test::ReadFile(partial).size(), vemo::test::PublisherDouble::kCutOnceBytes / 2) << partial;
    EXPECT_TRUE(state(cut) == kWaiting || state(cut) == kDownloading) << state(cut);

    // Started again with "AutoDownload" 0: three rows in id order, the finished one with its
    // size, the two others stopped; drawn with their icons, none below them.
    const fs::path snap = vemo::test::Root() / "rows.png";
    const fs::path script = vemo::test::Root() / "rows-script.txt";
    vemo::test::WriteFile(script, "click 50 55\nsnap " + snap.string() + "\n");
    setenv("VEMO_UI_SCRIPT", script.string().c_str(), 1);
    const size_t before = TraceLines().size();
    ChildProcess& second = Start({});
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(snap) && Rows(before).size() == 3; }))
        << vemo::test::ReadFile(m_trace);
    std::multiset<std::string> states;
    for (const auto& [id, rowState] : Rows(before)) states.insert(rowState);
    EXPECT_EQ(states, (std::multiset<std::string>{"1", "3", "3"}));
    EXPECT_EQ(state(cut), kStopped);
    EXPECT_EQ(state(waiting), kStopped);
    // The part the killed service wrote is gone.
    EXPECT_FALSE(fs::exists(partial));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return !vemo::test::displayed::Rgb(snap, 0, 0, 1, 1).empty();
    }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CountNot(vemo::test::displayed::Rgb(snap, 48, 88 + 52 * i, 26, 26), RGB(255, 255, 255)) > 300, i < 3)
            << i;
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(second.Wait(kDeadline), 0);

    // The same window on a display: the screen holds what was drawn headless.
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, ServiceFolder() / "FetchHub", {},
                                                  "click 50 55\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::displayed::FindPicture(shown / "root.png", snap, 120).first, -1)
        << vemo::test::ReadFile(shown / "stderr");

    // With "AutoDownload" 1 the stopped ones come back as waiting and complete without a click;
    // the finished one is not fetched again.
    SetAutoDownload(1);
    ChildProcess& third = Start({});
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return state(cut) == kSucceeded && state(waiting) == kSucceeded;
    })) << vemo::test::ReadFile(m_trace);
    EXPECT_EQ(state(done), kSucceeded);
    for (const std::wstring& literature : {done, cut, waiting}) {
        std::shared_ptr<SLiteratureInfo> record;
        ASSERT_EQ(sb().GetLiteratureInfo(record, unit, kUser, literature, -1, -1), 0);
        const std::string whole = literature == cut
                                      ? vemo::test::PublisherDouble::GeneratedPdf(vemo::test::PublisherDouble::kCutOnceBytes)
                                      : vemo::test::PublisherDouble::SmallPdf();
        EXPECT_TRUE(vemo::test::ReadFile(Native(record->sPath)) == whole) << U8(record->sPath);
        // The cut one under its own name again, no second copy beside it.
        if (literature == cut) EXPECT_EQ(Native(record->sPath), partial);
    }
    int doneRequests = 0;
    {
        std::istringstream in(vemo::test::ReadFile(requests));
        for (std::string l; std::getline(in, l);) doneRequests += l.find("p-done") != std::string::npos && l[0] != '\t';
    }
    EXPECT_EQ(doneRequests, 1);
    ASSERT_TRUE(OrderExit());
    EXPECT_EQ(third.Wait(kDeadline), 0);
}

}  // namespace fetchhub_test
