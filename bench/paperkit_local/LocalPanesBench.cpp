// The local record panes over a data server of their own: the preview of 500 records (one
// request each, the style's name rules read once per pass), 1,000 change notices of records
// that are not shown (no request at all), the location chooser opened on 50 units of 200
// folders each (the tree filled, then the dialog cancelled), and a wait window destroyed while
// its frame waits the longest delay.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Code/PaperKit/CitationPreview.h"
#include "Code/PaperKit/SelectPathDlg.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Code/PaperKit/WaitWnd.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

namespace fs = std::filesystem;

namespace {

// Set by the setup in main before the benchmarks use it. It holds the first GUID in the seeding
// program's output.
std::wstring g_unit;            // the unit of 500 records
// Distinct GUIDs of the seeded records. Being a set, it drops duplicates, so its size of 500 in
// the setup also proves that no GUID came twice.
std::set<std::wstring> g_records;
// The parent handed to the preview panes and wait windows. It is created without WS_VISIBLE and
// outlives the single benchmarks: the setup makes it, the teardown destroys it.
HWND g_host = nullptr;

fs::path Bin() { return vemo::bench::ProductBin(); }
// The test hosts' folder beside it (build/test-bin).
fs::path Hosts() { return Bin().parent_path() / "test-bin"; }

// Runs the command through the shell and returns what it wrote to standard output; status receives
// the wait status from pclose, 0 for a clean exit.
std::string Output(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    // The pipe is read to its end before pclose, which waits for the child: a child with more
    // output than the pipe holds would otherwise block on its write.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

// The GUIDs of "guid" members after `from` in the seeding program's JSON, up to `until`.
std::vector<std::string> Guids(const std::string& json, const std::string& key) {
    std::vector<std::string> out;
    // The match is textual, so it needs JSON without blanks around the colon, and it finds the key
    // at every depth, in the order of the text.
    const std::string marker = "\"" + key + "\":\"";
    for (size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1))
        out.push_back(json.substr(at + marker.size(), 32));
    return out;
}

// The request counter is process-wide, so each pass takes the difference around its own call; the
// reported figure is the sum divided by the iterations. Creating the pane stays outside the loop
// and is not timed.
void BM_Preview500(benchmark::State& state) {
    auto pane = std::make_shared<paperkit::CitationPreview>();
    pane->Create(g_host);
    uint64_t requests = 0;
    for (auto _ : state) {
        const uint64_t before = ISwitchboard::RequestsSent();
        pane->ShowCitation(g_unit, g_records);
        requests += ISwitchboard::RequestsSent() - before;
    }
    if (pane->Preparations() != pane->Passes()) state.SkipWithError("the style was prepared more than once a pass");
    // Entries are numbered in the text, so the presence of [500] shows that the last record was
    // reached and not just the first few.
    if (pane->Text().find(L"[500]") == std::wstring::npos) state.SkipWithError("not 500 entries");
    state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
    DestroyWindow(pane->Window());
}
BENCHMARK(BM_Preview500)->Unit(benchmark::kMillisecond);

void BM_ThousandNoticesOfRecordsNotShown(benchmark::State& state) {
    auto pane = std::make_shared<paperkit::CitationPreview>();
    pane->Create(g_host);
    // One record is shown before counting starts, so its own requests stay out of the figure.
    // Taking begin() relies on the setup having refused to go on without 500 records.
    pane->ShowCitation(g_unit, {*g_records.begin()});
    std::vector<std::shared_ptr<SLiteratureInfo>> notices;
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        char key[40];
        // Padded to the 32 digits of a GUID key: i = 0 gives 31 zeros and a 1, i = 999 ends in
        // 3E8. With the terminator that is 33 characters, within the 40 of the buffer.
        std::snprintf(key, sizeof key, "%032X", i + 1);
        r->sLiterGuid = vemo::text::Utf8ToWide(key);
        notices.push_back(r);
    }
    uint64_t requests = 0;
    for (auto _ : state) {
        const uint64_t before = ISwitchboard::RequestsSent();
        for (const auto& n : notices) pane->OnUpdateLiteratureInfoNotice(n);
        requests += ISwitchboard::RequestsSent() - before;
    }
    if (requests != 0) state.SkipWithError("a notice of a record not shown made a request");
    state.counters["requests"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kAvgIterations);
    DestroyWindow(pane->Window());
}
BENCHMARK(BM_ThousandNoticesOfRecordsNotShown)->Unit(benchmark::kMillisecond);

// Closes the chooser from inside its own modal loop. The message is posted before the dialog
// exists, so as long as no other window is active it posts itself again and retries on the next
// turn of the loop.
LRESULT CALLBACK CancelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP) {
        if (HWND dialog = GetActiveWindow(); dialog && dialog != h) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        else PostMessageW(h, WM_APP, 0, 0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

void BM_ChooserTree50Units200Folders(benchmark::State& state) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CancelProc;
    wc.lpszClassName = L"BenchChooserCancel";
    // The library may call this function several times to settle the iteration count; a repeated
    // registration fails and the class from the first call stays in use, so the result is not
    // checked.
    RegisterClassExW(&wc);
    HWND canceller = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The 50 units were seeded for this user, so both the setting and the signed-in user change
    // here. Both are put back at the end, because the other benchmarks work as bencher.
    SetSyncroName(L"chooser");
    ZySysUser::Instance().SetUser(L"chooser");
    const uint64_t before = ISwitchboard::RequestsSent();
    for (auto _ : state) {
        paperkit::CSelectPathDlg dialog;
        // Must come before DoModal, which does not return until the dialog has ended.
        PostMessageW(canceller, WM_APP, 0, 0);
        if (dialog.DoModal(nullptr) != IDCANCEL) state.SkipWithError("the dialog did not open");
    }
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(ISwitchboard::RequestsSent() - before), benchmark::Counter::kAvgIterations);
    DestroyWindow(canceller);
    SetSyncroName(L"bencher");
    ZySysUser::Instance().SetUser(L"bencher");
}
BENCHMARK(BM_ChooserTree50Units200Folders)->Unit(benchmark::kMillisecond);

// A two-frame GIF of one pixel whose frames each ask for 655.35 s.
HGLOBAL LongDelayGif() {
    static const unsigned char kFrame[] = {0x21, 0xF9, 4, 0, 0xFF, 0xFF, 0, 0,             // delay 65535
                                           0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    static const char kHead[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF";
    // The length is given explicitly because the header contains zero bytes, at which a plain C
    // string would stop; the 1 taken off is the literal's own terminator.
    std::string bytes(kHead, sizeof kHead - 1);
    for (int i = 0; i < 2; ++i) bytes.append(reinterpret_cast<const char*>(kFrame), sizeof kFrame);
    bytes += '\x3B';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Only the destruction is timed. If it waited for the current frame to run out, the result would
// be in minutes instead of a fraction of a second.
void BM_WaitWindowDestroyedDuringALongDelay(benchmark::State& state) {
    paperkit::WaitWnd::SetImageSourceForTests(LongDelayGif);
    const RECT all{0, 0, 600, 400};
    for (auto _ : state) {
        state.PauseTiming();
        auto wait = std::make_unique<paperkit::WaitWnd>();
        wait->Create(g_host, all, WS_CHILD | WS_VISIBLE);
        wait->Layout(all);
        // Checks that the animation is really running; without a pending frame delay the
        // measurement would say nothing.
        if (!wait->PauseAnimation(FALSE)) state.SkipWithError("the picture did not play");
        state.ResumeTiming();
        DestroyWindow(wait->GetHWND());
        wait.reset();
    }
    // Takes the test picture out again, so that wait windows created later do not get it.
    paperkit::WaitWnd::SetImageSourceForTests(nullptr);
}
BENCHMARK(BM_WaitWindowDestroyedDuringALongDelay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOverVault(
        "paperkit_local", argc, argv,
        [](recordvault_test::VaultWithSwitchboard&) {
            SetSyncroName(L"bencher");
            ZySysUser::Instance().SetUser(L"bencher");
            const std::string seed = "'" + (Hosts() / "host-vemolumio-seed").string() + "' --user bencher ";
            int status = -1;
            // One unit of 500 records, then 50 units of 200 folders each.
            const std::string records = Output(seed + "--units 1 --folders 1 --records 500 2>/dev/null", &status);
            // Collects the GUIDs of units, folders and records alike; the first is taken as the
            // unit's, which is why the records are cut out separately below.
            const auto units = Guids(records, "guid");
            if (status != 0 || units.empty()) {
                std::fprintf(stderr, "seeding the records failed\n");
                return false;
            }
            g_unit = vemo::text::Utf8ToWide(units[0]);
            const size_t list = records.find("\"records\":[");
            // A missing list carries npos through to the next test, leaving g_records empty, and
            // the count of 500 further down then fails the setup. The list is taken to end at the
            // first closing bracket.
            const size_t end = list == std::string::npos ? list : records.find(']', list);
            if (end != std::string::npos)
                for (const auto& r : Guids(records.substr(list, end - list), "guid"))
                    g_records.insert(vemo::text::Utf8ToWide(r));
            // (The chooser's units are another user's, whom its benchmark signs in.)
            Output("'" + (Hosts() / "host-vemolumio-seed").string() + "' --user chooser --units 50 --folders 200 --records 0 >/dev/null 2>&1",
                   &status);
            if (status != 0 || g_records.size() != 500) {
                std::fprintf(stderr, "seeding the folders failed (%zu records)\n", g_records.size());
                return false;
            }
            g_host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
            return true;
        },
        [] {
            if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
            DestroyWindow(g_host);
        });
}
