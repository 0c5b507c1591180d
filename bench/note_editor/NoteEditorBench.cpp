// The note editor's costs, headless, over a data server of its own. Targets:
//   LayoutLabelStrip over 200 labels: at most 1 ms (the items' widths are their measured
//   content sizes, kept by the skin engine; the walk is linear in the labels);
//   EscapeHtmlText of 1 MB of typed text and the paste sanitiser over 1 MB of web HTML: at
//   most 20 ms each;
//   opening a stored note until its body is shown and tracked (EditNoteById to the first
//   state update): at most 200 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Reading/NoteEditText.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "bench/BenchOverVault.h"

namespace {

const std::wstring kUser = L"benchnotes";
std::wstring g_unit, g_note;

void BM_LayoutLabelStrip200(benchmark::State& state) {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    auto window = factory ? factory->CreateUIWindow(CWndNoteEdit::kEditorWindow, nullptr, TRUE) : nullptr;
    if (!window) {
        state.SkipWithError("no skin window");
        return;
    }
    const RECT at{0, 0, 820, 580};
    window->Create(nullptr, WS_POPUP, 0, &at);
    std::shared_ptr<Oru::ICtrlUnit> unit;
    window->FindCtrl(unit, CWndNoteEdit::kStrip);
    auto strip = std::dynamic_pointer_cast<Oru::ICtrlContainer>(unit);
    std::set<std::wstring> labels;
    for (int i = 0; i < 200; ++i) labels.insert(L"标签" + std::to_wstring(1000 + i));
    FillLabelItems(strip, labels, false);
    std::set<std::wstring> overflow;
    LayoutLabelStrip(strip, &overflow);  // the widths measured once
    for (auto _ : state) LayoutLabelStrip(strip, &overflow);
    state.counters["hidden"] = static_cast<double>(overflow.size());
    DestroyWindow(window->GetHWND());
}
BENCHMARK(BM_LayoutLabelStrip200)->Unit(benchmark::kMicrosecond);

std::wstring MegabyteOf(const std::wstring& piece) {
    std::wstring out;
    while (out.size() * sizeof(char16_t) < (1u << 20)) out += piece;
    return out;
}

void BM_EscapeHtmlText1MB(benchmark::State& state) {
    const std::wstring typed = MegabyteOf(L"a < b & c > d \"quoted\" it's [1] 中文 ");
    size_t size = 0;
    for (auto _ : state) size = noteedit::EscapeHtmlText(typed).size();
    state.counters["out_chars"] = static_cast<double>(size);
}
BENCHMARK(BM_EscapeHtmlText1MB)->Unit(benchmark::kMillisecond);

void BM_SanitizePaste1MB(benchmark::State& state) {
    const std::wstring page = MegabyteOf(
        L"<p class=\"x\" onclick=\"a()\">段落 <a href=\"javascript:x()\">l</a> <b>t</b></p><script>x()</script>"
        L"<iframe src=\"http://e\"></iframe><img src=\"a.png\" onerror=\"x\"><!-- c -->");
    size_t size = 0;
    for (auto _ : state) size = noteedit::SanitizePastedHtml(page).size();
    state.counters["out_chars"] = static_cast<double>(size);
}
BENCHMARK(BM_SanitizePaste1MB)->Unit(benchmark::kMillisecond);

CWndNoteEdit* g_opening = nullptr;
std::chrono::steady_clock::time_point g_shown;

void CALLBACK WatchOpening(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_opening || !g_opening->Tracking() || !g_opening->Window()) return;
    g_shown = std::chrono::steady_clock::now();
    g_opening->Window()->EndModal(0, 2, 0, nullptr);
    g_opening = nullptr;
}

void BM_OpenStoredNote(benchmark::State& state) {
    for (auto _ : state) {
        CWndNoteEdit editor;
        g_opening = &editor;
        const UINT_PTR timer = SetTimer(nullptr, 0, 1, &WatchOpening);
        const auto start = std::chrono::steady_clock::now();
        editor.EditNoteById(nullptr, g_note, g_unit);
        KillTimer(nullptr, timer);
        g_opening = nullptr;
        state.SetIterationTime(std::chrono::duration<double>(g_shown - start).count());
    }
}
BENCHMARK(BM_OpenStoredNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

bool Prepare(ISwitchboard& sb) {
    demohost::SignIn(kUser);
    auto v = std::make_shared<SVunInfo>();
    v->sVunName = L"基准单元";
    if (sb.AddVun(v, kUser, 0, 1) != 0) return false;
    g_unit = v->sVunGuid;
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = g_unit;
    note->sNoteGuid = L"0000000000000000000000000000BE01";
    note->sPosID = L"0000000000000000000000000000BE02";
    note->sTitle = L"基准笔记";
    std::wstring body;
    for (int i = 0; i < 200; ++i) body += L"<p>第" + std::to_wstring(i) + L"段：笔记的正文，带<b>粗体</b>和<a href=\"http://e\">链接</a>。</p>";
    note->sHtmlContent = body;
    note->sTxtContent = L"正文";
    std::vector<std::wstring> labels;
    for (int i = 0; i < 12; ++i) labels.push_back(L"标签" + std::to_wstring(i));
    if (sb.AddNote(note, labels, g_unit, kUser, 0) != 0) return false;
    g_note = note->sNoteGuid;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    INetCourier::Initialize();
    const int rc = RunBenchmarksOverVault("note_editor", argc, argv, [](recordvault_test::VaultWithSwitchboard& v) {
        return Prepare(v.sb());
    }, [] {
        if (auto f = Oru::IUIFactory::NewUIFactory(0)) f->UnloadSkins();
    });
    INetCourier::Uninitialize();
    return rc;
}
