// The batch-operation progress window: its operations run by the workspace host over the real
// data server (cancel, counts, failures, empty selections, unknown codes, the units the
// restore of the whole bin hands to the frame), and, in this process, the timer-driven search
// over a reader double whose search is held until the bar has stood at its cap.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Com/ComSupport.h"

using namespace views_test;

namespace {

class ProgressOperations : public ViewsVault {
protected:
    // `n` records of folder A, moved into the unit's bin.
    void FillBin(int n) {
        std::vector<std::wstring> guids;
        for (int i = 0; i < n; ++i) guids.push_back(Seed(folderA, L"条目" + std::to_wstring(i)));
        ASSERT_EQ(sb().DeleteMultiLiterature(guids, unit, kUser, folderA, 1), 0);
    }
    int BinSize() {
        RecordList<STrash> bin;
        EXPECT_EQ(sb().GetMultiRecycleInfo(bin, unit, kUser, -1), 0);
        return static_cast<int>(bin.size());
    }
    std::vector<std::string> Progress(std::vector<std::string> args, int* status = nullptr) {
        args.insert(args.begin(), {"--user", U(kUser), "progress"});
        int rc = -1;
        const auto out = Lines(vemo::test::ProgramOutput("host-vemolumio-workspace", args, &rc));
        if (status) *status = rc;
        return out;
    }
};

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

struct SDeleteCase {
    const char* name;
    int items;
    int cancelAfter;
    const char* fail;
    std::vector<std::string> messages;
    int left;  // bin entries left of 5
};

const std::vector<SDeleteCase> kDeleteCases = {
    {"cancelled after the first of five", 5, 1, "", {"message 取消删除"}, 4},
    {"cancelled after the third", 5, 3, "", {"message 已删除3项资料。"}, 2},
    {"all five", 5, 0, "", {"message 已删除5项资料。"}, 0},
    {"a single item reports 99", 1, 0, "", {"message 已删除1项资料。"}, 4},
    {"an item the server does not hold is named with its reason; the others go on", 3, 0, "1", {}, 3},
};

}  // namespace

TEST_F(ProgressOperations, DeletingFromTheBinEndsWithTheCountOrTheCancelText) {
    for (const SDeleteCase& c : kDeleteCases) {
        FillBin(5);
        std::vector<std::string> args{"2", "--unit", U(unit), "--items", std::to_string(c.items)};
        if (c.cancelAfter) args.insert(args.end(), {"--cancel-after", std::to_string(c.cancelAfter)});
        if (*c.fail) args.insert(args.end(), {"--fail", c.fail});
        int status = -1;
        const auto out = Progress(args, &status);
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(out.back(), "result 0") << c.name;
        const auto messages = Starting(out, "message ");
        if (*c.fail) {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0].rfind("message 已删除2项资料。\\r\\n1项未能完成：", 0), 0u) << messages[0];
        } else {
            EXPECT_EQ(messages, c.messages) << c.name;
        }
        // The reports shown: the operation's text with a percentage that never falls.
        const auto reports = Starting(out, "progress ");
        ASSERT_FALSE(reports.empty()) << c.name;
        int last = -1;
        for (const auto& r : reports) {
            std::istringstream in(r.substr(9));
            int percent = -1, count = -1;
            std::string text;
            in >> percent >> count >> text;
            EXPECT_GE(percent, last) << r;
            last = percent;
            EXPECT_EQ(text, "已删除" + std::to_string(count) + "项资料，进度" + std::to_string(percent) + "%。") << r;
        }
        EXPECT_EQ(BinSize(), c.left) << c.name;
        // Empty the bin for the next case.
        Progress({"2", "--unit", U(unit)});
        ASSERT_EQ(BinSize(), 0) << c.name;
    }
}

TEST_F(ProgressOperations, AnEmptySelectionAndAnUnknownCodeShowNoWindow) {
    FillBin(2);
    int status = -1;
    EXPECT_EQ(Progress({"2", "--unit", U(unit), "--items", "0"}, &status), std::vector<std::string>{"result 0"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Progress({"42", "--unit", U(unit)}, &status), std::vector<std::string>{"result -1"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(BinSize(), 2);
}

// The restore of every bin over a closed unit: the unit is handed to the frame once, when the
// operation has ended, and the set is empty afterwards.
TEST_F(ProgressOperations, RestoringEveryBinHandsAClosedUnitToTheFrameOnceAtTheEnd) {
    const std::wstring closed = rv::SeedUnit(sb(), kUser, L"关着的单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, closed, closed, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"回来的记录";
    const std::wstring guid = rv::SeedRecord(sb(), kUser, closed, folder, r);
    ASSERT_EQ(sb().DeleteMultiLiterature({guid}, closed, kUser, folder, 1), 0);
    rv::SetUnitClosed(sb(), kUser, closed, 1);
    const auto out = Progress({"3", "--unit", U(closed)});
    EXPECT_EQ(Starting(out, "load "), std::vector<std::string>{"load " + U(closed)});
    EXPECT_TRUE(Starting(out, "kept").empty());
    EXPECT_EQ(out.back(), "result 0");
    // Asked once, then the count.
    const auto messages = Starting(out, "message ");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "message 已还原1项资料。");
}

namespace {

// A reader whose search (method 30) waits until the test lets it answer; it answers with an
// object of its own, or nothing.
class CSearchingReader : public IDispatch {
public:
    std::mutex lock;
    std::condition_variable wake;
    bool answer = false;
    bool found = true;
    std::wstring keyword;
    std::atomic<DWORD> thread{0};

    HRESULT QueryInterface(REFIID, void** out) override {
        if (!out) return E_POINTER;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        // The keyword and the window's running flag (last first).
        if (id != 30 || !(flags & DISPATCH_METHOD) || !p || p->cArgs != 2 || p->rgvarg[1].vt != VT_BSTR ||
            p->rgvarg[0].vt != (VT_BYREF | VT_I4) || *p->rgvarg[0].plVal != 1)
            return DISP_E_MEMBERNOTFOUND;
        thread = GetCurrentThreadId();
        keyword = p->rgvarg[1].bstrVal;
        std::unique_lock<std::mutex> held(lock);
        wake.wait(held, [this] { return answer; });
        if (result && found) {
            result->vt = VT_UNKNOWN;
            result->punkVal = this;
            AddRef();
        }
        return S_OK;
    }
    std::atomic<ULONG> refs{1};
};

}  // namespace

TEST(ProgressTimer, TheSearchBarCreepsToItsCapAndTheFoundObjectComesBack) {
    CProgressDlg::SetTimerPeriodsForTests(2, 0);
    for (const bool found : {true, false}) {
        CSearchingReader reader;
        reader.found = found;
        // Let the search answer after the bar has stood at the cap for ten more turns.
        std::atomic<int> atCap{0};
        std::vector<int> turns;
        std::mutex turnsLock;
        CProgressDlg::SetTimerObserver([&](int code, int percent) {
            EXPECT_EQ(code, eProgressSearch);
            {
                std::lock_guard<std::mutex> g(turnsLock);
                turns.push_back(percent);
            }
            if (percent == 97 && ++atCap == 10) {
                std::lock_guard<std::mutex> g(reader.lock);
                reader.answer = true;
                reader.wake.notify_all();
            }
        });
        IUnknown* result = reinterpret_cast<IUnknown*>(1);
        std::vector<CProgressDlg::SShownReport> shown;
        {
            CProgressDlg dlg;
            EXPECT_EQ(dlg.SearchInDocument(&result, eProgressSearch, &reader, L"检索词", L"", nullptr), 0);
            shown = dlg.ShownReports();
        }
        CProgressDlg::SetTimerObserver({});
        EXPECT_EQ(reader.keyword, L"检索词");
        EXPECT_NE(reader.thread.load(), GetCurrentThreadId());  // the worker searched
        EXPECT_EQ(result, found ? static_cast<IUnknown*>(&reader) : nullptr);
        if (result) result->Release();
        EXPECT_EQ(reader.refs.load(), 1u);  // every reference given back
        // The timer's percentages rise by one to 97 and stay there; the window shows them with
        // its fixed text, never past the cap.
        ASSERT_GE(turns.size(), 106u);
        for (size_t i = 0; i < turns.size(); ++i) EXPECT_EQ(turns[i], std::min<int>(static_cast<int>(i) + 1, 97)) << i;
        ASSERT_FALSE(shown.empty());
        for (const auto& r : shown) {
            EXPECT_LE(r.percent, 97);
            EXPECT_EQ(r.count, 1);
            EXPECT_EQ(r.text, L"正在搜索...");
        }
        EXPECT_EQ(shown.back().percent, 97);
    }
    CProgressDlg::SetTimerPeriodsForTests(0, 0);
}

TEST(ProgressTimer, TheTimerThreadStopsAtOnceAndIsJoined) {
    struct CCounting : CTimer<CCounting> {
        std::atomic<int> turns{0};
        void OnTimer() override { ++turns; }
        ~CCounting() override { StopTimer(); }
    };
    CCounting timer;
    timer.StartTimer(1);
    while (timer.turns < 5) std::this_thread::yield();
    // A long period: stopping does not wait for the next turn.
    timer.StartTimer(60000);
    const auto before = std::chrono::steady_clock::now();
    timer.StopTimer();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    const int after = timer.turns;
    timer.StopTimer();  // again: nothing
    EXPECT_EQ(timer.turns.load(), after);
}

namespace {

// An operation of 50 items whose window is asked to close after the first item, and once
// more when it has answered: a window that agreed never sees the second request (it comes
// behind the end of its loop), so the second request's arrival shows that the first was
// refused.
class CCloseDuringRun : public CProgressDlg {
public:
    std::mutex lock;
    std::condition_variable closeAsked;
    int asked = 0;
    bool secondSeen = false;
    std::atomic<int> done{0};
    BOOL OnClose(int* result) override {
        const BOOL agree = CProgressDlg::OnClose(result);
        std::lock_guard<std::mutex> g(lock);
        ++asked;
        closeAsked.notify_all();
        return agree;
    }
    void RunFifty() {
        SetCode(eProgressDeleteFromRecycleBin);
        SetBody([this] {
            const SBatchContext ctx = Context();
            for (int i = 0; i < 50 && ctx.Running(); ++i) {
                ++done;
                ctx.progress((i + 1) * 99 / 50, i + 1);
                if (i != 0) continue;
                HWND w = WindowHandle();
                PostMessageW(w, WM_CLOSE, 0, 0);
                std::unique_lock<std::mutex> g(lock);
                closeAsked.wait(g, [this] { return asked >= 1; });
                // Behind the end of the loop, had the first been agreed to.
                PostMessageW(w, WM_CLOSE, 0, 0);
                secondSeen = closeAsked.wait_for(g, std::chrono::seconds(20), [this] { return asked >= 2; });
            }
        });
        Run(nullptr);
    }
};

}  // namespace

TEST(ProgressClose, TheWindowRefusesToCloseWhileItsWorkerRuns) {
    std::vector<std::wstring> boxes;
    vemo::platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    CCloseDuringRun run;
    run.RunFifty();
    vemo::platform::window::SetMessageBoxResponder({});
    EXPECT_TRUE(run.secondSeen);
    EXPECT_EQ(run.done.load(), 50);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"已删除50项资料。"});
}
