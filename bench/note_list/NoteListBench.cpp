// The note lists' costs, headless, over a data server of its own. Targets:
//   ShowItem of a list of 1,000 notes from the local data server: at most 150 ms, of which
//   building the cards (the skin engine's widgets) at most 100 ms;
//   SortAndGroup of 1,000 cards: at most 30 ms; SearchNotes over 1,000 cards: at most 30 ms;
//   NoteHtmlToText of 1 MB holding 50,000 tags: at most 10 ms (one linear pass);
//   a burst of 100 notices: one regrouping;
//   emptying a bin of 500 notes: at most 5 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Text/Format.h"
#include "bench/BenchOverVault.h"

namespace {

const std::wstring kUser = L"benchnotelist";
std::wstring g_unit, g_binUnit;
HWND g_top = nullptr;

std::shared_ptr<SItemData> Item(int kind, const std::wstring& unit) {
    auto item = std::make_shared<SItemData>();
    item->nType = kind;
    item->sVunGuid = unit;
    return item;
}

struct ShownList {
    ShownList() {
        hwnd = view.Create(g_top);
        MoveWindow(hwnd, 0, 0, 900, 600, TRUE);
        ShowWindow(hwnd, SW_SHOW);
    }
    View::CViewNoteList view;
    HWND hwnd = nullptr;
};

void BM_ShowItem1000(benchmark::State& state) {
    ShownList list;
    for (auto _ : state) list.view.ShowItem(Item(5, g_unit), 0);
    state.counters["cards"] = static_cast<double>(list.view.Items().size());
}
BENCHMARK(BM_ShowItem1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The request alone (what ShowItem waits for): ShowItem less this is building the cards.
void BM_ListRequest1000(benchmark::State& state) {
    RecordList<SLiteratureNotes> groups;
    NoteLabelMap labels;
    LiteratureTitleMap titles;
    for (auto _ : state)
        ISwitchboard::Instance().GetSortNoteInfoByLiterGuid(groups, labels, titles, g_unit, kUser, L"", 4, 0, -1);
    state.counters["groups"] = static_cast<double>(groups.size());
}
BENCHMARK(BM_ListRequest1000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SortAndGroup1000(benchmark::State& state) {
    ShownList list;
    list.view.ShowItem(Item(5, g_unit), 0);
    list.view.ApplySortChoice(101);
    for (auto _ : state) list.view.SortAndGroup();
    state.counters["groups"] = static_cast<double>(list.view.Groups().size());
}
BENCHMARK(BM_SortAndGroup1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SearchNotes1000(benchmark::State& state) {
    ShownList list;
    list.view.ShowItem(Item(5, g_unit), 0);
    int round = 0;
    for (auto _ : state) list.view.SearchNotes(round++ % 2 ? L"第7" : L"正文");
}
BENCHMARK(BM_SearchNotes1000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_NoteHtmlToText1MB(benchmark::State& state) {
    std::wstring html;
    for (int i = 0; i < 25000; ++i) html += L"<p>段落的文字&nbsp;内容</p>";
    while (html.size() * sizeof(char16_t) < (1u << 20)) html += L"正文";
    size_t size = 0;
    for (auto _ : state) size = View::NoteHtmlToText(html).size();
    state.counters["tags"] = 50000;
    state.counters["out_chars"] = static_cast<double>(size);
}
BENCHMARK(BM_NoteHtmlToText1MB)->Unit(benchmark::kMillisecond);

// 100 notices handed to the list as the data server's notice window hands them, then the
// queue served once: how often the list regrouped.
void BM_NoticeBurst100(benchmark::State& state) {
    ShownList list;
    list.view.ShowItem(Item(5, g_unit), 0);
    int regroups = 0;
    for (auto _ : state) {
        const int before = list.view.Regroups();
        for (int i = 0; i < 100; ++i) {
            auto note = std::make_shared<SNoteInfo>(*list.view.Items().begin()->second->note);
            note->sHtmlContent = L"<p>改过的正文" + std::to_wstring(i) + L"</p>";
            note->sTxtContent.clear();
            list.view.OnAddNoteNotice(note, {}, g_unit, kUser);
        }
        for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
        regroups = list.view.Regroups() - before;
    }
    state.counters["regroups"] = regroups;
}
BENCHMARK(BM_NoticeBurst100)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EmptyBin500(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ISwitchboard& sb = ISwitchboard::Instance();
        ForEachInParallel(500, [&](int i) {
            auto n = std::make_shared<SNoteInfo>();
            n->sNoteGuid = vemo::text::FormatW(L"%08X%08X%016X", 0xB1Bu, static_cast<unsigned>(i), 0u);
            n->sVunGuid = g_binUnit;
            n->sTitle = L"回收的笔记" + std::to_wstring(i);
            n->nRecycled = 1;
            return sb.AddNote(n, {}, g_binUnit, kUser, 0) == 0 && sb.DelNote(n->sNoteGuid, g_binUnit, kUser, 0) == 0;
        });
        vemo::platform::window::SetMessageBoxResponder([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
        ShownList list;
        list.view.ShowItem(Item(20, g_binUnit), 0);
        state.ResumeTiming();
        list.view.EmptyNoteBin();
        state.PauseTiming();
        vemo::platform::window::SetMessageBoxResponder({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmptyBin500)->Unit(benchmark::kMillisecond)->Iterations(1);

bool Prepare(ISwitchboard& sb) {
    demohost::SignIn(kUser);
    auto unit = [&](const wchar_t* name, std::wstring& out) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = name;
        if (sb.AddVun(v, kUser, 0, 1) != 0) return false;
        out = v->sVunGuid;
        return true;
    };
    if (!unit(L"基准单元", g_unit) || !unit(L"回收单元", g_binUnit)) return false;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"文献夹";
    folder->sVunGuid = g_unit;
    folder->sParentGuid = g_unit;
    if (sb.AddCategory(folder, g_unit, kUser, 0) != 0) return false;
    RecordList<SLiteratureInfo> records;
    for (int r = 0; r < 40; ++r) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sTitle = L"文献" + std::to_wstring(r);
        records.push_back(rec);
    }
    if (sb.AddMultiLiterature(records, g_unit, kUser, folder->sCategoryGuid, 0) != 0) return false;
    return ForEachInParallel(1000, [&](int i) {
        auto n = std::make_shared<SNoteInfo>();
        n->sNoteGuid = vemo::text::FormatW(L"%08X%08X%016X", 0xBE7u, static_cast<unsigned>(i), 0u);
        n->sVunGuid = g_unit;
        n->sTitle = L"笔记第" + std::to_wstring(i) + L"条的标题";
        n->sHtmlContent = L"<p>第" + std::to_wstring(i) + L"条笔记的<b>正文</b>&nbsp;内容</p>";
        n->sModifyTime = vemo::text::FormatW(L"2026-%02d-%02d 10:%02d:00", 1 + i % 12, 1 + i % 28, i % 60);
        n->sCreateTime = n->sModifyTime;
        if (i % 3 && records[static_cast<size_t>(i % 40)]) n->sLiterGuid = records[static_cast<size_t>(i % 40)]->sLiterGuid;
        std::vector<std::wstring> labels{L"标签" + std::to_wstring(i % 9)};
        return sb.AddNote(n, labels, g_unit, kUser, 0) == 0;
    });
}

}  // namespace

int main(int argc, char** argv) {
    INetCourier::Initialize();
    CMessageLoop loop;
    _Module.Init(nullptr, nullptr);
    _Module.AddMessageLoop(&loop);
    const int rc = RunBenchmarksOverVault("note_list", argc, argv, [](recordvault_test::VaultWithSwitchboard& v) {
        if (!Prepare(v.sb())) return false;
        g_top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr, nullptr,
                                nullptr);
        ShowWindow(g_top, SW_SHOW);
        return true;
    }, [] {
        DestroyWindow(g_top);
        if (auto f = Oru::IUIFactory::NewUIFactory(0)) f->UnloadSkins();
    });
    _Module.RemoveMessageLoop();
    INetCourier::Uninitialize();
    return rc;
}
