// The page-note pane where the reader waits on it (targets): LayoutNotes of 200 notes on 10
// shown pages <= 2 ms once spare windows can be taken, with no note window made when the same
// pages are shown again (the layout of a literature without notes beside it, as the floor);
// DoPaint of 50 frames <= 1 ms; the mark sequence of a note with 50 objects <= 5 ms (one
// request and one reader call per object).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/tests/hosts/PaneSide.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"

namespace rv = recordvault_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

const std::wstring kUser = L"读者";
std::wstring g_unit, g_many, g_none, g_marked, g_frames;

// A reader beside a pane, both in one top-level window, showing one record.
struct Side : PaneSide {
    bool Open(const std::wstring& literature, int height = 800) {
        std::string why;
        if (!PaneSide::Open(g_unit, literature, kUser, 1100, height, 260, nullptr, &why)) return false;
        ShowWindow(top, SW_SHOW);
        pane->SyncWithReader();
        return true;
    }
};

std::wstring Item(const std::wstring& id, int page, int top) {
    const auto n = [](int v) { return std::to_wstring(v); };
    return L"<Item id=\"" + id + L"\" Type=\"Highlight\" Color=\"0000FFFF\" IsComment=\"1\" Page=\"" + n(page) +
           L"\" Rects=\"10," + n(top) + L",150," + n(top + 2) + L"\"/>";
}

std::wstring AddNote(const std::wstring& literature, const std::wstring& posId, const std::wstring& items) {
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = g_unit;
    note->sLiterGuid = literature;
    note->sUserId = kUser;
    note->sTitle = L"笔记";
    note->sHtmlContent = L"<P>正文</P>";
    note->sPosID = posId;
    note->nTypeId = 1;
    note->sComments = L"<Comments><Note-Package><NoteItems>" + items + L"</NoteItems></Note-Package></Comments>";
    return ISwitchboard::Instance().AddNote(note, {}, g_unit, kUser, 0) == 0 ? posId : L"";
}

// A record with a full text of `pages` pages of 200 x `height` points.
std::wstring Record(rv::VaultWithSwitchboard& vault, const std::wstring& folder, const std::wstring& title, int pages,
                    double height = 50) {
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = title;
    const std::string source = std::string(getenv("VEMO_ROOT")) + "/" + vemo::text::WideToUtf8(title) + ".pdf";
    FILE* f = std::fopen(source.c_str(), "w");
    if (f) std::fclose(f);
    record->sPath = vemo::text::Utf8ToWide(source);
    if (vault.sb().AddLiterature(record, g_unit, kUser, folder, 0, 1) != 0) return L"";
    const std::wstring guid = record->sLiterGuid;
    std::shared_ptr<SLiteratureInfo> stored;
    if (guid.empty() || vault.sb().GetLiteratureInfo(stored, g_unit, kUser, guid, 512, 0) != 0) return L"";
    std::string path = vemo::text::WideToUtf8(stored->sPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return pdf::WriteTextPdf(path, pages, 200, height) ? guid : L"";
}

bool Prepare(rv::VaultWithSwitchboard& vault) {
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    docreader::RegisterReaderControl();
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"单元";
    if (vault.sb().AddVun(unit, kUser, 0, 1) != 0) return false;
    g_unit = unit->sVunGuid;
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"文献夹";
    f->sParentGuid = g_unit;
    f->sVunGuid = g_unit;
    if (vault.sb().AddCategory(f, g_unit, kUser, 1) != 0) return false;
    const std::wstring folder = f->sCategoryGuid;
    g_many = Record(vault, folder, L"多", 12);
    g_none = Record(vault, folder, L"无", 12);
    g_marked = Record(vault, folder, L"标", 2);
    // Ten pages of 267 pixels, five notes each: all 50 windows shown in a window of 3000.
    g_frames = Record(vault, folder, L"框", 10, 200);
    if (g_many.empty() || g_none.empty() || g_marked.empty() || g_frames.empty()) return false;
    for (int i = 0; i < 50; ++i) {
        const std::wstring id = L"{F" + std::to_wstring(i) + L"}";
        if (AddNote(g_frames, id, Item(id, 1 + i / 5, 10 + (i % 5) * 30)).empty()) return false;
    }
    for (int i = 0; i < 200; ++i) {
        const std::wstring id = L"{P" + std::to_wstring(i) + L"}";
        if (AddNote(g_many, id, Item(id, 1 + i / 20, 2 + (i % 20) * 2)).empty()) return false;
    }
    std::wstring items = Item(L"{M0}", 1, 10);
    for (int i = 1; i < 50; ++i) items += Item(L"{M" + std::to_wstring(i) + L"}", 1 + i % 2, 2 + i % 20);
    return !AddNote(g_marked, L"{M0}", items).empty();
}

void Layout(benchmark::State& state, const std::wstring& literature) {
    Side side;
    if (!side.Open(literature)) {
        state.SkipWithError("the record cannot be shown");
        return;
    }
    side.pane->LayoutNotes();
    const int made = side.pane->ItemsCreated();
    for (auto _ : state) side.pane->LayoutNotes();
    if (side.pane->ItemsCreated() != made) state.SkipWithError("a layout of the same pages made note windows");
    state.counters["windows"] = static_cast<double>(side.pane->ItemsInUse().size());
    state.counters["pages"] = static_cast<double>(side.pane->PageBands().size());
}

void BM_LayoutNotes200On10Pages(benchmark::State& state) { Layout(state, g_many); }
void BM_LayoutNoNotes(benchmark::State& state) { Layout(state, g_none); }

void BM_DoPaint50Frames(benchmark::State& state) {
    Side side;
    if (!side.Open(g_frames, 3000)) {
        state.SkipWithError("the record cannot be shown");
        return;
    }
    HDC screen = GetDC(side.pane->Window());
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 260, 3000);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (auto _ : state) side.pane->DoPaint(mem);
    state.counters["frames"] = static_cast<double>(side.pane->ItemsInUse().size());
    state.counters["target_ms"] = 1;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(side.pane->Window(), screen);
}

void BM_MarkSequence50Objects(benchmark::State& state) {
    Side side;
    if (!side.Open(g_marked)) {
        state.SkipWithError("the record cannot be shown");
        return;
    }
    // Picking the note's object again and again: its colours are given back, then all 50 marked.
    IDispatch* object = side.pane->FindReaderObject(L"{M0}");
    if (!object) {
        state.SkipWithError("the note's object is not in the reader");
        return;
    }
    side.pane->OnReaderObjectSelected(object);
    for (auto _ : state) side.pane->OnReaderObjectSelected(object);
    state.counters["objects"] = static_cast<double>(side.pane->ColoursSet().size());
}

BENCHMARK(BM_LayoutNoNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutNotes200On10Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoPaint50Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkSequence50Objects)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("marginalia_pane", argc, argv, Prepare); }
