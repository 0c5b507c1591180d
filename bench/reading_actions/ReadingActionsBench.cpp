// The reading view's actions whose cost grows with their input, headless. Targets:
//   UrlEncodeA of a 10,000-character search text (its UTF-8 bytes): at most 1 ms;
//   showing a record whose reading information holds 1,000 annotation items of an older
//   client, until they are notes (one data-server request each, after one read of the
//   literature's annotation notes) and `mark_pos` is
//   empty: at most 2 s, over the real data server;
//   reading a text attachment of 10 MB of UTF-16 whole: at most 50 ms.
//
// The server runs under a temporary VEMO_ROOT with a port offset of its own.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "bench/BenchOverVault.h"
#include "bench/ReadingRecords.h"
#include "tests/harness/VaultWithSwitchboard.h"

using namespace recordvault_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

constexpr int kItems = 1000;
const std::wstring kUser = L"bench";
std::wstring g_unit, g_record;
std::string g_textFile;
ISwitchboard* g_sb = nullptr;

void BM_UrlEncodeSearchText(benchmark::State& state) {
    std::wstring text;
    for (int i = 0; i < 10000; ++i) text += i % 3 ? static_cast<wchar_t>(L'神' + i % 50) : L"a b-._~"[i % 7];
    const std::string utf8 = vemo::text::WideToUtf8(text);
    for (auto _ : state) benchmark::DoNotOptimize(UrlEncodeA(utf8));
    state.SetLabel("10000 characters");
}
BENCHMARK(BM_UrlEncodeSearchText)->Unit(benchmark::kMicrosecond);

// Each round stores 1,000 fresh items as the record's `mark_pos` (not timed; the column holds
// 64 KB, so the items are short), then shows the record in a new reading view, which converts
// them.
void BM_MigrateThousandStoredItems(benchmark::State& state) {
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::wstring xml = L"<Note-Package><NoteItems>";
        for (int i = 0; i < kItems; ++i)
            xml += L"<Item id=\"R" + std::to_wstring(round) + L"-" + std::to_wstring(i) + L"\" Type=\"Highlight\" Page=\"1\"/>";
        xml += L"</NoteItems></Note-Package>";
        ++round;
        auto relate = std::make_shared<SLiteratureRelate>();
        relate->sLiterGuid = g_record;
        relate->sMarkPos = xml;
        relate->nMask = 0x20;
        if (g_sb->UpdateLiteratureAppendix(relate, g_unit, kUser, L"", 1) != 0) {
            state.SkipWithError("mark_pos not stored");
            return;
        }
        state.ResumeTiming();
        auto split = std::make_unique<View::CViewSplitLiterature>();
        HWND h = split->Create(ReadingBenchWindow());
        MoveWindow(h, 0, 0, 900, 600, TRUE);
        auto item = std::make_shared<SItemData>();
        item->nType = eItemLiterature;
        item->sVunGuid = g_unit;
        item->sObjGuid = g_record;
        split->ShowItem(item, 0);
        state.PauseTiming();
        std::shared_ptr<SLiteratureRelate> after;
        if (g_sb->GetLiteratureAppendix(after, g_unit, kUser, g_record, -1) != 0 || !after || !after->sMarkPos.empty())
            state.SkipWithError("the items were not all converted");
        split.reset();
        state.ResumeTiming();
    }
    state.SetLabel("1000 items");
}
BENCHMARK(BM_MigrateThousandStoredItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTenMegabyteTextAttachment(benchmark::State& state) {
    for (auto _ : state) {
        View::STextAttachment file;
        if (!View::ReadTextAttachment(vemo::text::Utf8ToWide(g_textFile), &file) || !file.whole) {
            state.SkipWithError("not read whole");
            return;
        }
        benchmark::DoNotOptimize(file.text.data());
    }
    state.SetLabel("10 MB UTF-16LE");
}
BENCHMARK(BM_ReadTenMegabyteTextAttachment)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    const int rc = RunBenchmarksOverVault(
        "reading_actions", argc, argv,
        [](VaultWithSwitchboard& vault) {
            g_sb = &vault.sb();
            ZySysUser::Instance().SetUser(kUser);
            RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
            ReadingRecords records;
            const std::string root = getenv("VEMO_ROOT");
            if (records.Begin(vault.sb(), kUser)) {
                g_unit = records.unit;
                g_record = records.Add(vault.sb(), L"旧标注", root + "/marks.pdf", [](const std::string& p) {
                    return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height);
                });
            }
            if (g_record.empty()) {
                std::fprintf(stderr, "the record could not be stored\n");
                return false;
            }
            // 5,242,880 characters of UTF-16LE after the mark.
            g_textFile = root + "/big.txt";
            std::ofstream out(g_textFile, std::ios::binary);
            out.write("\xFF\xFE", 2);
            std::string chunk;
            for (int i = 0; i < 4096; ++i) chunk += i % 64 == 63 ? std::string("\n\0", 2) : std::string("\x87\x65", 2);
            for (int i = 0; i < 1280; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            if (!out) return false;
            out.close();
            INetCourier::Initialize();
            vemo::lumio::InstallReaderEngine();
            return true;
        },
        [] { INetCourier::Uninitialize(); });
    _Module.RemoveMessageLoop();
    return rc;
}
