// The journal table tool over a 10,000-row catalogue. Targets: filter plus sort <= 30 ms;
// the table HTML of a 100-row, 10-column page <= 2 ms; that text parsed <= 10 ms; 100 look-ups
// of row ids on the parsed page <= 0.1 ms each; pinyin initials >= 5 MB/s; the service's
// question (title, warning icon, content, four buttons) laid out and first drawn <= 30 ms; a
// journal file link already unpacked made present <= 1 ms; a 5 MB template archive downloaded
// from loopback and unpacked <= 500 ms; a library page of 100 rows after a letter or a search
// over 10,000 journals <= 50 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/JournalLibraryDlg.h"
#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "bench/BenchInRoot.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
// Both the detail catalogue and the library catalogue get this many rows, and the checks after the
// library benchmarks derive their lower bounds from it, so a new value moves them all together.
constexpr int kRows = 10000;
std::shared_ptr<CDBTableData> g_catalogue;

// Rows take these names in turn by i % 6 with the row number appended. The benchmarks depend on
// the mix: three names contain 学报, one contains Nature, none contains both, and only 北京学报 has the
// initial B. Changing a name changes the counts the letter and search checks expect.
const char* const kNames[] = {"重庆大学学报", "北京学报", "厦门大学学报", "Nature 中国", "中国科学", "计算机研究"};
const char* const kCycles[] = {"月刊", "双月", "季刊", "周刊"};

// Kept at namespace scope because the written configuration holds this server's URL, so it has to
// go on answering until the last benchmark has run.
std::unique_ptr<vemo::test::LoopbackHttpServer> g_downloads;

// The download root serving "J2/C.zip" (5 MB, stored) and the configuration naming it.
bool PrepareDownloads(const std::string& product) {
    // The server comes first, since its URL goes into config.xml below.
    g_downloads = std::make_unique<vemo::test::LoopbackHttpServer>();
    const std::string zip = product + "bench-archive.zip";
    // The single entry b.doc is the name the download benchmark asks for. Random bytes keep the
    // archive near 5 MB however it is packed.
    const std::string make = "python3 -c \"import zipfile,os,sys; z=zipfile.ZipFile(sys.argv[1],'w');"
                             " z.writestr('b.doc', os.urandom(5*1024*1024)); z.close()\" '" + zip + "'";
    if (std::system(make.c_str()) != 0) return false;
    std::ifstream in(zip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The path is the download root /tpl/, then the p_ename of catalogue row 2 (J2), then the code
    // C. It is the only archive served, so a link to another journal cannot be fetched.
    g_downloads->Route("/tpl/J2/C.zip", vemo::test::HttpResponse::Answer(200, bytes, "application/zip"));
    // The list dialog's tables beside: a personal list of the catalogue (updated by key on import).
    std::ofstream(product + "config.xml")
        << "<root><UpdateCfgUrl checkState=\"0\"/><downloadUrl root=\"" << g_downloads->Url("/tpl/")
        << "\" timeout=\"5000\"/>"
        << "<DatabaseTables><DatabaseTable id=\"DB:detail:CAT\" filename=\"cat.db\" tablename=\"detail_cat\"/>"
        << "<DatabaseTable id=\"DB:local:CAT\" filename=\"catlocal.db\" tablename=\"local_cat\"/>"
        << "<DatabaseTable id=\"DB:detail:LIB\" filename=\"lib.db\" tablename=\"detail_lib\"/>"
        << "<DatabaseTable id=\"DB:local:LIB\" filename=\"liblocal.db\" tablename=\"local_lib\"/></DatabaseTables>"
        << "<tables><table id=\"classify:local:CAT\" db1=\"DB:detail:CAT\" db2=\"DB:local:CAT\" fillType=\"0\"/>"
        << "<table id=\"classify:detail:LIB\" db1=\"DB:detail:LIB\" db2=\"DB:detail:LIB\" fillType=\"5\"/></tables></root>";
    return true;
}

// Declared here because Prepare calls it ahead of its definition.
bool PrepareList(const std::string& product);

// Builds the data for all benchmarks and gives false at the first step that fails. The root
// argument goes unused because the product folder is asked for directly. PrepareDownloads writes
// config.xml before PrepareList creates the data manager, whose tables are named in that file.
bool Prepare(const std::string&) {
    const std::string product = vemo::platform::NativePath(GetProductDocumentsPathW());
    fs::create_directories(product);
    if (!PrepareDownloads(product)) return false;
    const std::string file = product + "detail.db";
    vemo::db::CipherDb db;
    if (!db.Open(vemo::platform::WidePath(file), "")) return false;
    db.Exec("create table detail(p_id text, p_ename text, p_cname text, p_main_org text, p_cycle text,"
            " p_impack_factor text, p_level text, p_com_template_c text, p_template_remark text, p_stytle text)");
    // One transaction around all the inserts avoids a commit for every row.
    db.Begin();
    for (int i = 0; i < kRows; ++i) {
        const std::string k = std::to_string(i + 1);
        // For i = 1 this writes p_id 2, J2, 北京学报2, 双月 and the factor 37 % 100 / 10.0 = 3.7; for i
        // = 3 the factor is 111 % 100 / 10.0 = 1.1. Factors therefore run from 0.0 to 9.9 in mixed
        // order. The link benchmarks use the two template names: a.dot with its prefix [模板] for
        // row 1 and b.doc for row 2.
        db.Exec("insert into detail values('" + k + "','J" + k + "','" + kNames[i % 6] + k + "','单位" + k + "','" +
                kCycles[i % 4] + "','" + std::to_string((i * 37) % 100 / 10.0) + "','SCI','[模板]a.dot|b.doc',"
                "'说明.doc','s.els')");
    }
    // The rows must be committed before CDBTableData reads the same file on its own, while this
    // connection is still open.
    db.Commit();
    g_catalogue = std::make_shared<CDBTableData>(file, "detail");
    if (!g_catalogue->Load()) return false;
    return PrepareList(product);
}

// ---- the list dialog ----

constexpr int kListRows = 100;
// Shared by both dialogs. PrepareList sets it once the databases of both are on disk, so neither
// dialog may be made before Prepare has succeeded.
std::shared_ptr<CDataManager> g_manager;

// The journal library's catalogue: 10,000 journals, an empty personal library.
bool PrepareLibrary(const std::string& product) {
    // Must run before the data manager is created, as PrepareList does, so that the library tables
    // exist when the manager loads.
    vemo::db::CipherDb lib, local;
    if (!lib.Open(vemo::platform::WidePath(product + "lib.db"), "") ||
        !local.Open(vemo::platform::WidePath(product + "liblocal.db"), ""))
        return false;
    lib.Exec("create table detail_lib(p_id text, p_ename text, p_cname text, p_main_org text, p_cycle text, p_level text)");
    local.Exec("create table local_lib(p_id text, p_cname text, p_ename text, p_refDBid text)");
    lib.Begin();
    for (int i = 1; i <= kRows; ++i) {
        const std::string k = std::to_string(i);
        // Here i starts at 1, so row 1 is 北京学报1, whereas p_id 1 of the detail table is 重庆大学学报1.
        // The letter and search counts below follow from this numbering.
        lib.Exec("insert into detail_lib values('" + k + "','L" + k + "','" + kNames[i % 6] + k + "','单位" + k + "','" +
                 kCycles[i % 4] + "','核心')");
    }
    lib.Commit();
    // The shipped page, its table header named for this catalogue.
    std::ifstream in(fs::path(VEMO_SOURCE_DIR) / "resources/manuscriptpost/投稿/Vemo投稿库.html", std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), {});
    const size_t header = page.find("ID_TABLE_HEADER:CAT");
    // A page that could not be opened reads as empty text and ends here too.
    if (header == std::string::npos) return false;
    // 19 is the length of ID_TABLE_HEADER:CAT. Only the first occurrence is renamed.
    page.replace(header, 19, "ID_TABLE_HEADER:LIB");
    fs::create_directories(product + "投稿");
    std::ofstream(product + "投稿/library.html", std::ios::binary) << page;
    return true;
}

// 100 journals of the catalogue in the personal list, each with three template files of 100 KB
// unpacked, and the list page.
bool PrepareList(const std::string& product) {
    vemo::db::CipherDb cat, local;
    if (!cat.Open(vemo::platform::WidePath(product + "cat.db"), "") ||
        !local.Open(vemo::platform::WidePath(product + "catlocal.db"), ""))
        return false;
    cat.Exec("create table detail_cat(p_id text, p_ename text, p_cname text, p_cycle text, p_level text,"
             " p_com_template_c text, p_template_remark text, p_stytle text)");
    local.Exec("create table local_cat(p_id text, p_cname text)");
    const std::string block(100 * 1024, 'x');
    cat.Begin();
    local.Begin();
    for (int i = 1; i <= kListRows; ++i) {
        const std::string k = std::to_string(i), e = "C" + k;
        cat.Exec("insert into detail_cat values('" + k + "','" + e + "','期刊" + k + "','月刊','SCI','t.dot','r.doc','s.els')");
        local.Exec("insert into local_cat values('" + k + "','期刊" + k + "')");
        // The codes C, RM and ST are folder names under unzip/<p_ename>/, and the file names
        // repeat the three cells inserted above, giving for example unzip/C1/RM/r.doc. In all that
        // is 300 files, about 30 MB. The first pair spells out its type because the bare braces
        // after it give the compiler none to deduce.
        for (const auto& [code, name] : {std::pair<const char*, const char*>{"C", "t.dot"}, {"RM", "r.doc"}, {"ST", "s.els"}}) {
            fs::create_directories(product + "unzip/" + e + "/" + code);
            std::ofstream(product + "unzip/" + e + "/" + code + "/" + name, std::ios::binary) << block;
        }
    }
    // Both tables are committed before the data manager below loads them.
    cat.Commit();
    local.Commit();
    if (!PrepareLibrary(product)) return false;
    fs::create_directories(product + "投稿");
    fs::copy_file(fs::path(VEMO_SOURCE_DIR) / "resources/manuscriptpost/投稿/我的投稿库.html",
                  product + "投稿/list.html", fs::copy_options::overwrite_existing);
    // The order matters: the load is started and waited for before the table tools are asked for,
    // because the row count checked at the end comes from the loaded data.
    g_manager = CreateDataManager();
    g_manager->Start();
    g_manager->WaitLoaded();
    g_manager->EnsureTableTools();
    // Exactly 100 rows shows that the configuration, the catalogue and the personal list fit
    // together, so a mistake in the set-up ends here and not as a misleading time.
    return g_manager->GetTableTool("classify:local:CAT")->GetRowCount() == kListRows;
}

// The list dialog shown once over the catalogue's personal list, every row checked.
CDlgHtmlOper& ListDialog() {
    // The lambda runs on the first call only, so the benchmarks of this dialog share one instance
    // and its checked rows. It is never deleted and lives until the process ends.
    static CDlgHtmlOper* dialog = [] {
        auto* d = new CDlgHtmlOper(GetProductDocumentsPathW() + L"投稿\\list.html", "classify:local:CAT");
        d->SetDataManager(g_manager);
        d->ShowModeless();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        // Setting the attribute alone does not run the dialog's handler, so the event is passed on
        // by hand as a click would do. If the box is missing nothing gets checked, which the
        // benchmark notices from the number of checked keys.
        if (auto* all = d->ById(L"idCheckAll")) {
            all->SetAttr(L"checked", L"checked");
            d->OnHtmlEvent(all);
        }
        return d;
    }();
    return *dialog;
}

// The rows into the page: the table text, its markup parsed into the page, the 100 check-box
// look-ups of the check-all state, the tab counts, and the page laid out again.
void BM_ListRenderedIntoTheDialog(benchmark::State& state) {
    // Fetched before the loop, so creating and showing the dialog is not timed.
    CDlgHtmlOper& dialog = ListDialog();
    if (dialog.CheckedKeys().size() != kListRows) state.SkipWithError("the rows were not all checked");
    for (auto _ : state) {
        // Set again in every pass so that each ShowRows starts from the same value.
        dialog.CurrentTool()->m_nRefresh = 1;
        dialog.ShowRows();
        dialog.SyncCheckAll();
        dialog.UpdateCounts();
        // Asking for the content height brings the layout into the measured time.
        benchmark::DoNotOptimize(dialog.Page()->ContentHeight());
    }
}
BENCHMARK(BM_ListRenderedIntoTheDialog)->Unit(benchmark::kMillisecond);

// The library shown once over its 10,000 journals.
CDlgJournallibrary& LibraryDialog() {
    // Made once like the list dialog and over the same data manager, but with the page that
    // PrepareLibrary wrote, whose header names LIB.
    static CDlgJournallibrary* dialog = [] {
        auto* d = new CDlgJournallibrary(GetProductDocumentsPathW() + L"投稿\\library.html", "classify:detail:LIB");
        d->SetDataManager(g_manager);
        d->ShowModeless();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return d;
    }();
    return *dialog;
}

// A letter of the letter bar: the 10,000 names filtered by their pinyin initial, the first page
// of 100 rows built, parsed into the page and laid out, the check boxes brought in line.
void BM_LibraryLetterPage(benchmark::State& state) {
    CDlgJournallibrary& dialog = LibraryDialog();
    // The node is looked up once and used in every pass, so showing new rows must leave the letter
    // bar in place. An error set before the loop keeps its body from running, so a null letter is
    // never passed on.
    vemo::platform::html::PageNode* letter = dialog.ById(L"Nav_B");
    if (!letter) state.SkipWithError("the page has no letter bar");
    for (auto _ : state) {
        dialog.OnLetter(letter);
        benchmark::DoNotOptimize(dialog.Page()->ContentHeight());
    }
    // The names with initial B are those with i % 6 == 1, that is i = 1, 7, ... 9997, or 1667
    // rows, against a bound of 10000 / 6 = 1666. The row:1 element must also have reached the
    // page.
    if (dialog.CurrentTool()->GetShownCount() < kRows / 6 || !dialog.ById(L"row:1"))
        state.SkipWithError(("the letter did not keep its names: " + std::to_string(dialog.CurrentTool()->GetShownCount()) +
                             (dialog.ById(L"row:1") ? " row:1" : " no row:1")).c_str());
}
BENCHMARK(BM_LibraryLetterPage)->Unit(benchmark::kMillisecond);

// Two words typed into the search box and Return: the names filtered by the words, the first page
// of 100 rows (the words marked) built, parsed and laid out.
void BM_LibrarySearchPage(benchmark::State& state) {
    CDlgJournallibrary& dialog = LibraryDialog();
    vemo::platform::html::PageNode* box = dialog.ById(L"idSearchVal");
    if (!box) state.SkipWithError("the page has no search box");
    for (auto _ : state) {
        // Stands in for typing: the value is set, the dialog is told of the change, and only then
        // comes the Return key that starts the search.
        box->SetAttr(L"value", L"学报 NATURE");
        dialog.OnHtmlEvent(box);
        dialog.OnEnterKey();
        benchmark::DoNotOptimize(dialog.Page()->ContentHeight());
    }
    // The names with 学报 number 1666 + 1667 + 1667 = 5000, exactly the bound; those with Nature add
    // 1667 more. No name holds both words, so the bound is met only when one matching word is
    // enough.
    if (dialog.CurrentTool()->GetShownCount() < kRows / 2) state.SkipWithError("the search did not keep its names");
}
BENCHMARK(BM_LibrarySearchPage)->Unit(benchmark::kMillisecond);

// Argument 0 times the export, which rewrites the same file in each pass. Argument 1 times the
// import of a file exported once before the loop, so that export stays out of the time. The
// imported journals are already in the list.
void BM_ExportAndImport100Journals(benchmark::State& state) {
    CDlgHtmlOper& dialog = ListDialog();
    std::vector<std::string> keys(dialog.CheckedKeys().begin(), dialog.CheckedKeys().end());
    const std::string archive = GetProductDocumentsPathA() + "bench.zyp";
    const bool import = state.range(0) == 1;
    if (import && !dialog.ExportItem(keys, archive)) state.SkipWithError("the export failed");
    for (auto _ : state) {
        const bool ok = import ? dialog.ImportItem(archive) : dialog.ExportItem(keys, archive);
        if (!ok) state.SkipWithError("the file was not written or read");
    }
    state.SetLabel(import ? "import" : "export");
}
BENCHMARK(BM_ExportAndImport100Journals)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Gives each benchmark its own tool, so filters and sorting do not carry over, while the loaded
// catalogue is shared. No second table is bound. The key is dereferenced unchecked, which holds
// because Prepare writes a p_id in every row.
std::shared_ptr<CHtmlTableDataTool> FullTool() {
    auto tool = std::make_shared<CHtmlTableDataTool>("bench");
    tool->Bind(g_catalogue, nullptr);
    for (int i = 0; i < g_catalogue->GetRowCount(); ++i) tool->AppendKey(*g_catalogue->DataByColumnName(i, "p_id"));
    return tool;
}

// Looks only at the last cell, which is p_cname when that is the one column asked for. A cell
// without a value does not match. The list must not be empty, since back() needs an element.
bool Contains(const std::vector<DBCell>& cells, int, const std::string& text) {
    return cells.back() && cells.back()->find(text) != std::string::npos;
}

void BM_FilterAndSort(benchmark::State& state) {
    auto tool = FullTool();
    const int column = tool->CatalogueColumn(kColCname);
    for (auto _ : state) {
        // Three of the six names contain the word. With i counted from 0 that makes 3 × 1667 =
        // 5001 of the 10,000 rows.
        tool->Filter({"p_cname"}, 0, "学报", Contains, std::nullopt);
        tool->Sort(column, 0, true);
        benchmark::DoNotOptimize(tool->GetShownCount());
    }
}
BENCHMARK(BM_FilterAndSort)->Unit(benchmark::kMillisecond);

// Ten entries, for the page of 10 columns in the target. Their texts are left empty.
const std::vector<TableColumn> kColumns = {{L"", 1}, {L"", 2}, {L"", 3}, {L"", 4}, {L"", 6},
                                           {L"", 7}, {L"", 9}, {L"", 10}, {L"", 13}, {L"", 16}};

// Builds the first 100 rows into a new string on each call, so the allocation counts in
// BM_BuildTableHtml. The parsing benchmarks call it before their loops.
std::wstring Page(CHtmlTableDataTool& tool) {
    std::wstring text;
    tool.BuildTableHtml(text, kColumns, L"", 0, 100, true);
    return text;
}

void BM_BuildTableHtml(benchmark::State& state) {
    auto tool = FullTool();
    for (auto _ : state) benchmark::DoNotOptimize(Page(*tool));
}
BENCHMARK(BM_BuildTableHtml)->Unit(benchmark::kMillisecond);

void BM_ParseTableHtml(benchmark::State& state) {
    auto tool = FullTool();
    const std::wstring page = L"<html><body>" + Page(*tool) + L"</body></html>";
    for (auto _ : state) {
        // A new document in each pass, so the time covers its creation and destruction as well as
        // the parsing.
        CHtmlDocument doc;
        benchmark::DoNotOptimize(doc.write(page));
    }
}
BENCHMARK(BM_ParseTableHtml)->Unit(benchmark::kMillisecond);

// 100 row ids found on the parsed page: an index of the ids built once, then looked up.
void BM_RowIdLookups(benchmark::State& state) {
    auto tool = FullTool();
    CHtmlDocument doc;
    doc.write(L"<html><body>" + Page(*tool) + L"</body></html>");
    for (auto _ : state) {
        // The index is rebuilt in every pass, so its cost is spread over the 100 look-ups that
        // SetItemsProcessed reports. If an id occurs twice, emplace keeps the first element.
        std::map<std::wstring, CHtmlElement> byId;
        for (auto& e : doc.body().all())
            if (e.hasAttribute(L"id")) byId.emplace(e.id(), e);
        int found = 0;
        for (int i = 1; i <= 100; ++i) found += byId.count(L"row:" + std::to_wstring(i)) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RowIdLookups)->Unit(benchmark::kMicrosecond);

void BM_PinyinInitials(benchmark::State& state) {
    std::string text;
    // The names are converted to code page 936 before the loop, so the conversion is not timed.
    // The byte rate refers to that text, where a Chinese character takes two bytes: 重庆大学学报 counts
    // as 12, not the 18 of its UTF-8 form.
    for (int i = 0; i < 2000; ++i)
        text += vemo::text::ConvertToCodePage(vemo::text::Utf8ToWide(kNames[i % 6]), 936);
    for (auto _ : state) benchmark::DoNotOptimize(GetPinyinInitials(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PinyinInitials);

// From ShowTaskDialog until the dialog, shown, has painted every control, then closed by its
// first button.
HRESULT CALLBACK DrawnThenClicked(HWND h, UINT n, WPARAM, LPARAM, LONG_PTR) {
    // TDN_CREATED arrives before the dialog is displayed, so it is shown here first. RDW_UPDATENOW
    // with RDW_ALLCHILDREN paints the window and its controls before RedrawWindow returns. The
    // click is posted, not sent, so it is handled only after this callback has returned and the
    // drawing is done.
    if (n == TDN_CREATED) {
        ShowWindow(h, SW_SHOWNA);
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PostMessageW(h, TDM_CLICK_BUTTON, 101, 0);
    }
    return S_OK;
}

void BM_TaskDialogLaidOutAndDrawn(benchmark::State& state) {
    const TASKDIALOG_BUTTON buttons[] = {{101, L"替换"}, {102, L"全部替换"}, {103, L"保留"}, {104, L"全部保留"}};
    TASKDIALOGCONFIG c{};
    c.cbSize = sizeof c;
    c.pszWindowTitle = L"提示";
    c.pszMainIcon = TD_WARNING_ICON;
    c.pszContent = L"期刊“中国科学”已经存在，是否替换？";
    c.cButtons = 4;
    c.pButtons = buttons;
    c.pfCallback = DrawnThenClicked;
    for (auto _ : state) {
        // Reset in each pass, so a dialog that fails to open leaves 0 and cannot pass for button
        // 101.
        int button = 0;
        ShowTaskDialog(&c, &button, nullptr, nullptr);
        if (button != 101) state.SkipWithError("the dialog did not end with its button");
    }
}
BENCHMARK(BM_TaskDialogLaidOutAndDrawn)->Unit(benchmark::kMillisecond);

void BM_EnsureLocalFileUnpacked(benchmark::State& state) {
    auto tool = FullTool();
    const std::string product = vemo::platform::NativePath(GetProductDocumentsPathW());
    // J1 is the p_ename of p_id 1, and the file name is the link's prefix [模板] followed by a.dot.
    // With the file in place no download is needed, and none could succeed, since the server
    // offers only J2.
    fs::create_directories(product + "unzip/J1/C");
    std::ofstream(product + "unzip/J1/C/[模板]a.dot") << "template";  // names on disk are UTF-8
    const std::string id = MakeLinkId("1", "C", "a.dot", "[模板]");
    for (auto _ : state) {
        std::string path, code;
        if (!tool->EnsureLocalFile(id, path, code)) state.SkipWithError("the unpacked file was not found");
    }
}
BENCHMARK(BM_EnsureLocalFileUnpacked)->Unit(benchmark::kMicrosecond);

void BM_DownloadAndUnpack5MB(benchmark::State& state) {
    auto tool = FullTool();
    const std::string product = vemo::platform::NativePath(GetProductDocumentsPathW());
    // Row 2 leads to J2 and so to the one archive served. Its b.doc carries no prefix, hence the
    // empty last argument.
    const std::string id = MakeLinkId("2", "C", "b.doc", "");
    for (auto _ : state) {
        // Both the unpacked files and the downloaded archive are removed, so that each pass has to
        // fetch and unpack again. The deletion is kept out of the time, and remove_all accepts
        // folders that do not exist yet, as in the first pass.
        state.PauseTiming();
        fs::remove_all(product + "unzip/J2");
        fs::remove_all(product + "download/J2");
        state.ResumeTiming();
        std::string path, code;
        if (!tool->EnsureLocalFile(id, path, code)) state.SkipWithError("the archive was not fetched and unpacked");
    }
}
BENCHMARK(BM_DownloadAndUnpack5MB)->Unit(benchmark::kMillisecond);

}  // namespace

// No finishing step is passed: the server, the data manager and the two dialogs stay until the
// process ends.
int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare); }
