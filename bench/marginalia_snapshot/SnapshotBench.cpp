// Pictures for picture notes and notes from selections (targets): RenderPageAreaToBmp of a
// 600 x 400 area of an A4 page <= 300 ms, the engine's libraries loaded and freed and the
// document opened and closed in every call, with Poppler's drawing of the same page alone as
// the floor; a note added from a two-piece selection (the pieces reported, the note built,
// stored and shown) <= 20 ms without the data server's time, reported beside the data
// server's own requests of an add as their floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/tests/helpers/ScriptedReader.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Marginalia/PageSnapshot.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"
#include "bench/BuildFolders.h"

namespace rv = recordvault_test;
namespace fs = std::filesystem;
using marginalia_test::ScriptedReader;

namespace {

const std::wstring kUser = L"读者";
std::wstring g_unit, g_literature;
std::string g_pdf, g_root;

bool Prepare(rv::VaultWithSwitchboard& vault) {
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    g_root = getenv("VEMO_ROOT");
    const fs::path bin = vemo::bench::ProductBin();
    const fs::path engine = fs::path(g_root) / "Program Files" / "Common Files" / "Ostar" / "Bin";
    std::error_code ec;
    fs::create_directories(engine, ec);
    for (const char* lib : {"Leafscan.so", "Pixmill.so"}) fs::create_symlink(bin / lib, engine / lib, ec);
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元";
    if (vault.sb().AddVun(unit, kUser, 0, 1) != 0) return false;
    g_unit = unit->sVunGuid;
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"文献夹";
    f->sParentGuid = g_unit;
    f->sVunGuid = g_unit;
    if (vault.sb().AddCategory(f, g_unit, kUser, 1) != 0) return false;
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"A4";
    const std::string source = g_root + "/source.pdf";
    if (FILE* s = std::fopen(source.c_str(), "w")) std::fclose(s);
    record->sPath = vemo::text::Utf8ToWide(source);
    if (vault.sb().AddLiterature(record, g_unit, kUser, f->sCategoryGuid, 0, 1) != 0) return false;
    g_literature = record->sLiterGuid;
    std::shared_ptr<SLiteratureInfo> stored;
    if (vault.sb().GetLiteratureInfo(stored, g_unit, kUser, g_literature, 512, 0) != 0) return false;
    g_pdf = vemo::text::WideToUtf8(stored->sPath);
    std::replace(g_pdf.begin(), g_pdf.end(), '\\', '/');
    fs::create_directories(fs::path(g_pdf).parent_path(), ec);
    return vemo::platform::reader::testing::WriteTextPdf(g_pdf, 4, 595, 842, "a line of text on the page");
}

void BM_RenderPageAreaToBmp600x400(benchmark::State& state) {
    const std::wstring out = vemo::text::Utf8ToWide(g_root + "/area.bmp");
    for (auto _ : state)
        if (RenderPageAreaToBmp(vemo::text::Utf8ToWide(g_pdf), out, 1, 0, 0, 600, 400) != 1 || !fs::exists(g_root + "/area.bmp")) {
            state.SkipWithError("no picture was written");
            return;
        }
    state.counters["bytes"] = static_cast<double>(fs::file_size(g_root + "/area.bmp"));
}

// The floor: Poppler alone, opening the document and drawing its page at 100 %.
void BM_PopplerPageAlone(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(g_pdf));
        HBITMAP bmp = doc ? doc->RenderPage(1, 96.0 / 72.0, RGB(255, 255, 255)) : nullptr;
        if (!bmp) {
            state.SkipWithError("Poppler did not draw the page");
            return;
        }
        DeleteObject(bmp);
    }
}

std::wstring Item(const std::wstring& id, int page, int top) {
    const auto n = [](int v) { return std::to_wstring(v); };
    return L"<Item id=\"" + id + L"\" Type=\"Highlight\" Color=\"00FF8000\" IsComment=\"0\" Page=\"" + n(page) +
           L"\" Time=\"2026-12-19 10:00:00\"><RC l=\"1000\" t=\"" + n(top) + L"\" r=\"30000\" b=\"" + n(top + 1200) +
           L"\"/></Item>";
}

void BM_AddNoteFromTwoPieces(benchmark::State& state) {
    auto* reader = new ScriptedReader;
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr, nullptr, nullptr);
    auto pane = std::make_shared<CNotePane>();
    MoveWindow(pane->CreateMarginalia(top), 540, 0, 260, 800, TRUE);
    IDispatch* r = reader;
    pane->AttachReader(r);
    pane->LoadNotes(g_unit, g_literature);
    pane->SetActive(1);
    pane->SyncWithReader();
    int n = 0;
    for (auto _ : state) {
        // Every add at a place of its own.
        const int at = 100 * (n % 500), page = 1 + (n / 500) % 2;
        const std::wstring a = L"{A" + std::to_wstring(n) + L"}", b = L"{B" + std::to_wstring(n) + L"}";
        ++n;
        pane->BeginNoteSelection(1);
        auto* first = reader->Make(a, page, pane_reader::kNoteObjectKind, Item(a, page, at), L"前一页的文字");
        auto* second = reader->Make(b, page + 2, pane_reader::kNoteObjectKind, Item(b, page + 2, at), L"后一页的文字");
        second->box = RECT{20, 30, 200, 42};
        pane->OnReaderObjectChanged(0, first);
        pane->OnReaderObjectChanged(0, second);
        if (pane->AddNoteFromSelection(first, L"KnowledgePoint", nullptr) != 1) {
            state.SkipWithError("the note was not added");
            break;
        }
    }
    state.counters["notes"] = n;
    pane.reset();
    DestroyWindow(top);
    reader->Release();
}

// The data server's requests of one add (the note stored, then the two queries of its location
// number), as a second client makes them: the floor the add's own work comes on top of.
void BM_DataServerRequestsOfAnAdd(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    int n = 0;
    for (auto _ : state) {
        RecordList<SNoteInfo> notes, bin;
        sb.GetNoteInfoByLiterGuid(notes, g_unit, kUser, L"", -1);
        sb.GetMultiRecycleNoteInfo(bin, g_unit, kUser, -1);
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = g_unit;
        note->sLiterGuid = g_literature;
        note->sPosID = L"{D" + std::to_wstring(n++) + L"}";
        note->nTypeId = 1;
        note->sComments = L"<Comments><Note-Package><NoteItems>" + Item(note->sPosID, 4, 60000) + L"</NoteItems></Note-Package></Comments>";
        if (sb.AddNote(note, {}, g_unit, kUser, 1) != 0) {
            state.SkipWithError("the data server did not store the note");
            break;
        }
    }
}

BENCHMARK(BM_PopplerPageAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPageAreaToBmp600x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataServerRequestsOfAnAdd)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_AddNoteFromTwoPieces)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("marginalia_snapshot", argc, argv, Prepare); }
