// The note windows where the user waits on them (targets): one key release in a 10 KB body
// (reading the note, its plain text and the UpdateNote round trip) <= 16 ms of UI-thread
// time, with the request pair alone p50 <= 2 ms on loopback beside the data server's echo
// request (the floor); filling the list page with 1,000 notes <= 1 s; measuring one note
// item's content height <= 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Code/Marginalia/LiteratureNoteWin.h"
#include "Code/Marginalia/NoteItem.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Dispatch.h"
#include "bench/BenchOverVault.h"

namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"读者";
std::wstring g_unit, g_many, g_one, g_bigPos;
HWND g_top = nullptr;

std::wstring NewId() {
    GUID g{};
    CoCreateGuid(&g);
    wchar_t text[64];
    StringFromGUID2(g, text, 64);
    std::wstring id;
    for (wchar_t c : std::wstring(text))
        if (c != L'{' && c != L'}') id += c;
    return id;
}

std::shared_ptr<SNoteInfo> Note(const std::wstring& literature, int n, const std::wstring& content) {
    auto note = std::make_shared<SNoteInfo>();
    note->sNoteGuid = NewId();
    note->sPosID = NewId();
    note->sVunGuid = g_unit;
    note->sLiterGuid = literature;
    note->sUserId = kUser;
    note->sTitle = L"笔记 " + std::to_wstring(n);
    note->sHtmlContent = content;
    note->sTxtContent = NoteHtmlToText(content);
    note->nTypeId = 1;
    note->sCreateTime = L"2024-03-01 10:00:00";
    note->sComments = L"<Comments><Note-Package><NoteItems><Item id=\"" + note->sPosID + L"\" Page=\"" +
                      std::to_wstring(1 + n / 20) + L"\"><RC l=\"0\" t=\"" + std::to_wstring(n % 20 * 300) +
                      L"\" r=\"100\" b=\"" + std::to_wstring(n % 20 * 300 + 200) + L"\"/></Item></NoteItems></Note-Package></Comments>";
    return note;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool Prepare(rv::VaultWithSwitchboard& vault) {
    ISwitchboard& sb = vault.sb();
    SetSyncroName(kUser);
    ZySysUser::Instance().SetUser(kUser);
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = L"单元";
    auto f = std::make_shared<SLiteratureFolder>();
    f->sCategoryName = L"文献夹";
    auto a = std::make_shared<SLiteratureInfo>();
    a->sTitle = L"千条笔记";
    auto b = std::make_shared<SLiteratureInfo>();
    b->sTitle = L"一条长笔记";
    if (sb.AddVun(v, kUser, 0, 1) != 0) return false;
    g_unit = v->sVunGuid;
    f->sParentGuid = g_unit;
    f->sVunGuid = g_unit;
    if (sb.AddCategory(f, g_unit, kUser, 1) != 0 || sb.AddLiterature(a, g_unit, kUser, f->sCategoryGuid, 0, 1) != 0 ||
        sb.AddLiterature(b, g_unit, kUser, f->sCategoryGuid, 0, 1) != 0) {
        std::fprintf(stderr, "the unit cannot be seeded\n");
        return false;
    }
    g_many = a->sLiterGuid;
    g_one = b->sLiterGuid;
    if (!ForEachInParallel(1000, [&](int i) {
            return sb.AddNote(Note(g_many, i, L"<p>第" + std::to_wstring(i) + L"条的内容 text</p>"), {}, g_unit, kUser, 0) == 0;
        })) {
        std::fprintf(stderr, "the notes cannot be added\n");
        return false;
    }
    std::wstring big;
    while (big.size() < 10 * 1024) big += L"<p>一段正文 with <b>bold</b> words &amp; 实体</p>";
    auto note = Note(g_one, 0, big);
    g_bigPos = note->sPosID;
    if (sb.AddNote(note, {}, g_unit, kUser, 0) != 0) return false;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"PagesBenchHost";
    RegisterClassExW(&wc);
    g_top = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 360, 600, nullptr, nullptr,
                            nullptr, nullptr);
    return g_top != nullptr;
}

void BM_KeyRelease10KB(benchmark::State& state) {
    auto notes = std::make_shared<CLiteratureNoteWin>();
    notes->CreateLiteratureNote(g_top);
    notes->InsertNotes(g_unit, g_one);
    auto* view = notes->View();
    auto* item = view ? view->ById(g_bigPos) : nullptr;
    vemo::platform::html::PageNode* content = nullptr;
    if (item)
        for (auto* n : item->All())
            if (n->Id() == L"content") content = n;
    if (!content) {
        state.SkipWithError("no item");
        return;
    }
    view->Focus(content);
    for (auto _ : state) {
        view->InsertText(L"a");
        SendMessageW(view->Window(), WM_KEYUP, 'A', 0);
        Pump();  // the own update notice
    }
}
BENCHMARK(BM_KeyRelease10KB)->Unit(benchmark::kMillisecond)->Iterations(200);

void Percentiles(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_RequestPair(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::shared_ptr<SNoteInfo> note;
        if (sb.GetNoteInfo(note, g_unit, kUser, g_bigPos, 1, -1) != 0 || !note) {
            state.SkipWithError("read failed");
            break;
        }
        note->sHtmlContent += L"b";
        note->sTxtContent = NoteHtmlToText(note->sHtmlContent);
        note->sModifyTime = L"2024-03-02 10:00:0" + std::to_wstring(++n % 10);
        note->nMask = 0x460;
        if (sb.UpdateNote(note, g_unit, kUser, 0) != 0) {
            state.SkipWithError("update failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        Pump();
    }
    Percentiles(state, us);
}
BENCHMARK(BM_RequestPair)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_EchoFloor(benchmark::State& state) {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sb.TestConnect());
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    Percentiles(state, us);
}
BENCHMARK(BM_EchoFloor)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_FillList1000(benchmark::State& state) {
    for (auto _ : state) {
        auto notes = std::make_shared<CLiteratureNoteWin>();
        notes->CreateLiteratureNote(g_top);
        notes->InsertNotes(g_unit, g_many);
        benchmark::DoNotOptimize(notes->View()->ContentHeight());
        state.PauseTiming();
        notes.reset();
        Pump();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillList1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ContentHeight(benchmark::State& state) {
    auto* item = new CNoteItem;
    std::shared_ptr<SNoteInfo> info;
    ISwitchboard::Instance().GetNoteInfo(info, g_unit, kUser, g_bigPos, 1, -1);
    SNoteInfoToNoteStruct(info, item->note);
    HWND window = item->Create(g_top, RECT{0, 0, 240, 200});
    for (auto _ : state) benchmark::DoNotOptimize(item->GetContentHeight());
    DestroyWindow(window);
}
BENCHMARK(BM_ContentHeight)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOverVault("marginalia_pages", argc, argv, Prepare); }
