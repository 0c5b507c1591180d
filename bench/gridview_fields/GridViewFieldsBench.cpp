// The record-field pieces: the attachment and remark store (reading a document of 1,000
// entries; a delete that lowers a LastID of 2147483647 over a few entries, one pass over the
// entries rather than one look-up per lower number), the source database names, the paint
// of a skinned header and the record sheet's rows shown again (refresh) or for another type
// (rebuild).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/RecordFields.h"
#include "Code/GridView/RecordingSheet.h"
#include "Code/GridView/SourceDatabases.h"
#include "Platform/Windows.h"
#include "Code/GridView/XmlItemStore.h"

namespace {

std::wstring Document(int entries) {
    std::wstring xml = L"<AdjunctInfo LastID=\"0\"></AdjunctInfo>";
    int id = 0;
    for (int i = 0; i < entries; ++i)
        xml = GridView::AppendXmlDataItem(L"Adjunct", xml, L"附件 " + std::to_wstring(i),
                                          L"C:\\data\\files\\" + std::to_wstring(i) + L".pdf", i % 4, id);
    return xml;
}

void BM_ParseXmlDataItems1000(benchmark::State& state) {
    const std::wstring xml = Document(1000);
    for (auto _ : state) {
        GridView::XmlDataItems items;
        int last = 0;
        benchmark::DoNotOptimize(GridView::ParseXmlDataItems(L"Adjunct", xml, items, last));
    }
}
BENCHMARK(BM_ParseXmlDataItems1000)->Unit(benchmark::kMillisecond);

void BM_DeleteWithHugeLastId(benchmark::State& state) {
    const std::wstring xml = L"<AdjunctInfo LastID=\"2147483647\"><AdjunctData ID=\"3\" Title=\"a\" Type=\"0\">x"
                             L"</AdjunctData><AdjunctData ID=\"2147483647\" Title=\"b\" Type=\"1\">y</AdjunctData>"
                             L"</AdjunctInfo>";
    for (auto _ : state) {
        int last = 0;
        benchmark::DoNotOptimize(GridView::DeleteXmlDataItem(L"Adjunct", xml, 2147483647, last));
    }
}
BENCHMARK(BM_DeleteWithHugeLastId)->Unit(benchmark::kMicrosecond);

// A record's database code shown as its name (a code with a year suffix, in lower case).
void BM_LookupSourceDatabase(benchmark::State& state) {
    const std::wstring code = L"cdfd2019";
    GridView::LookupSourceDatabase(code);  // the table is read on first use
    for (auto _ : state) benchmark::DoNotOptimize(GridView::LookupSourceDatabase(code));
}
BENCHMARK(BM_LookupSourceDatabase)->Unit(benchmark::kNanosecond);

// One paint of a skinned header of 30 columns (the program's skin beside the benchmark) into
// a memory picture.
void BM_HeaderPaint30Columns(benchmark::State& state) {
    vemo::platform::controls::RegisterStandardControls();
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 3000, 300, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 3000, 300, top, nullptr,
                                nullptr, nullptr);
    GridView::CHeaderCtrlEx header;
    header.SubclassWindow(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));
    for (int i = 0; i < 30; ++i) {
        const std::wstring caption = L"列 " + std::to_wstring(i);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.fmt = i % 3 == 0 ? LVCFMT_LEFT : i % 3 == 1 ? LVCFMT_CENTER : LVCFMT_RIGHT;
        c.cx = 90;
        c.pszText = const_cast<LPWSTR>(caption.c_str());
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3000, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) header.Paint(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    header.UnsubclassWindow();
    DestroyWindow(top);
}
BENCHMARK(BM_HeaderPaint30Columns)->Unit(benchmark::kMicrosecond);

std::shared_ptr<SLiteratureInfo> BenchRecord() {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"一篇期刊论文的题名";
    r->sAuthors = L"张三;李四;王五";
    r->sMedia = L"某某学报";
    r->sType = L"CJFD2020";
    r->sSummary = std::wstring(400, L'摘') + L"\r\n\r\n" + std::wstring(200, L'要');
    r->sLCID = L"2052";
    return r;
}

// The same journal shown again: values and hints only.
void BM_ShowRecordFieldsRefresh(benchmark::State& state) {
    GridView::CRecordingSheet sheet;
    auto record = BenchRecord();
    GridView::ShowRecordFields(L"YYYY-MM-DD", sheet, record, 5);
    for (auto _ : state) GridView::ShowRecordFields(L"YYYY-MM-DD", sheet, record, 5);
}
BENCHMARK(BM_ShowRecordFieldsRefresh)->Unit(benchmark::kMicrosecond);

// A journal and a book in turn: every showing rebuilds.
void BM_ShowRecordFieldsRebuild(benchmark::State& state) {
    GridView::CRecordingSheet sheet;
    auto record = BenchRecord();
    int type = 5;
    for (auto _ : state) {
        GridView::ShowRecordFields(L"YYYY-MM-DD", sheet, record, type);
        type = type == 5 ? 1 : 5;
    }
}
BENCHMARK(BM_ShowRecordFieldsRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
