// The main window's word-processor commands as a user has them done, in a root installed as
// tools/run installs one: the real bridge and its progress window, the report worker beside
// the program, the word processor stand-in started by activation with the citation add-in
// loaded, and the records and notes of the real data server. The document is saved through the
// word processor's object model and read back by python-docx and by LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Header/GridView/IGridView.h"
#include "Platform/Com/Activation.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "Platform/Word/Word.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/DocxReadBack.h"
#include "tests/support/MessageBoxLog.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// The running word processor's application object (null when none runs).
IDispatch* RunningWord() {
    CLSID clsid{};
    IUnknown* unk = nullptr;
    if (FAILED(CLSIDFromProgID(L"Word.Application", &clsid)) || FAILED(GetActiveObject(clsid, nullptr, &unk)) || !unk)
        return nullptr;
    IDispatch* app = nullptr;
    unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app));
    unk->Release();
    return app;
}

std::wstring PropertyText(IDispatch* app, const wchar_t* path) {
    _variant_t v;
    if (!app || FAILED(vemo::platform::word::GetPropertyPath(app, path, &v))) return L"<none>";
    if (v.vt == VT_BSTR) return v.bstrVal ? v.bstrVal : L"";
    if (v.vt == VT_BOOL) return v.boolVal ? L"true" : L"false";
    if (v.vt == VT_I4) return std::to_wstring(v.lVal);
    if (v.vt == VT_DISPATCH) return v.pdispVal ? L"<object>" : L"<null>";
    return L"<vt " + std::to_wstring(v.vt) + L">";
}

class WordJobs : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        std::string installed;
        ASSERT_TRUE(vemo::test::InstallRoot(&installed)) << installed;
        SetUsageRecorder([](int, const std::wstring&) {});
        unit = rv::SeedUnit(sb(), kUser, L"写作单元");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        const wchar_t* records[][4] = {{L"10.1000/first", L"图书馆学的基本问题", L"张三", L"2019"},
                                       {L"10.1000/second", L"文献计量与引文分析", L"李四", L"2021"}};
        for (const auto& r : records) {
            auto record = std::make_shared<SLiteratureInfo>();
            record->sDOI = r[0];
            record->sTitle = r[1];
            record->sAuthors = r[2];
            record->sYear = r[3];
            record->sSource = L"图书情报工作";
            record->sStyle = L"1";
            rv::SeedRecord(sb(), kUser, unit, folder, record);
        }
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit;
        note->sNoteGuid = L"0B5E7C1A2D3F4A5B8C9D000000000001";
        note->sPosID = L"0B5E7C1A2D3F4A5B8C9D000000000002";
        note->sTitle = L"读书笔记";
        note->sTxtContent = L"引文分析揭示了学科之间的联系。";
        note->sHtmlContent = L"<p>引文分析揭示了学科之间的联系。</p>";
        ASSERT_EQ(sb().AddNote(note, {}, unit, kUser, 0), 0);
        noteGuid = note->sNoteGuid;
        vemo::test::TakeMessageBoxes();
    }
    void TearDown() override {
        if (app) app->Release();
        app = nullptr;
        SetUsageRecorder(nullptr);
        MainWindow::TearDown();
        for (pid_t pid : vemo::test::ProgramsOfRoot("WINWORD.EXE")) kill(pid, SIGKILL);
    }
    // Dispatches what is queued; a bridge command runs its job to its end meanwhile.
    void Drain() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    IDispatch* Word() {
        if (!app) app = RunningWord();
        return app;
    }
    // The unit chosen in the tree, then its "生成开题报告" (32860), which shows no box.
    void MakeUnitsReport() {
        HTREEITEM node = tree().FindVunItem(CWndNaviTreePan::NormGuid(unit), TVI_ROOT);
        ASSERT_NE(node, nullptr);
        Choose(node);
        ASSERT_TRUE(Serve([&] { return Idle(); }));
        SendMessageW(frame->m_hWnd, WM_COMMAND, 32860, 0);
        EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    }
    // The active document saved and read back by python-docx: its non-empty paragraphs.
    std::vector<std::string> SavedParagraphs(const std::string& name) {
        const fs::path out = vemo::test::Root() / name;
        _variant_t document, file(vemo::text::Utf8ToWide(out.string()).c_str()), format(12L);
        if (!Word() || FAILED(vemo::platform::word::GetPropertyPath(Word(), L"ActiveDocument", &document)) ||
            FAILED(vemo::platform::word::InvokeByName(document.pdispVal, L"SaveAs", DISPATCH_METHOD, {file, format}, nullptr)))
            return {"<not saved>"};
        return vemo::test::NonEmpty(vemo::test::DocxParagraphs(out));
    }

    std::wstring unit, folder, noteGuid;
    IDispatch* app = nullptr;
};

TEST_F(WordJobs, GoToWordShowsTheWordProcessorWithTheAddIn) {
    Open();
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdGoToWord, 0);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    ASSERT_NE(Word(), nullptr) << "no word processor runs";
    EXPECT_EQ(PropertyText(Word(), L"Visible"), L"true");
    EXPECT_EQ(PropertyText(Word(), L"Documents.Count"), L"1");
    // Its window on the screen, and the citation add-in loaded into it (whose tab the ribbon
    // shows) with its object published.
    HWND shown = FindWindowW(L"OpusApp", nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(IsWindowVisible(shown));
    _variant_t progId(L"VemoReferenceAddinX64.Connect");
    _variant_t addIns, addIn, object;
    ASSERT_TRUE(SUCCEEDED(vemo::platform::word::GetPropertyPath(Word(), L"COMAddIns", &addIns)));
    ASSERT_TRUE(SUCCEEDED(vemo::platform::word::InvokeByName(addIns.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                                              {progId}, &addIn)));
    ASSERT_TRUE(SUCCEEDED(vemo::platform::word::InvokeByName(addIn.pdispVal, L"Object", DISPATCH_PROPERTYGET, {}, &object)));
    EXPECT_EQ(object.vt, VT_DISPATCH);
    EXPECT_NE(object.pdispVal, nullptr);
}

// On a display: the main program's "进入Word撰写" brings up the word processor's window with
// the add-in's tab, drawn as the word processor draws its new document headless.
TEST_F(WordJobs, GoToWordOnADisplayShowsTheWordProcessorAsDrawnHeadless) {
    namespace d = vemo::test::displayed;
    ASSERT_TRUE(d::Available()) << "xvfb-run or ImageMagick's import is missing";
    const fs::path dir = vemo::test::Root() / "shown";
    fs::create_directories(dir);
    const fs::path headless = dir / "headless.png";
    int status = -1;
    vemo::test::ProgramOutput("wordhost", {"--snap", headless.string(), "--quit"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(d::DarkPixels(headless, 100, 30, 830, 100), 300) << "the add-in's tab with its groups";
    const fs::path screen = dir / "screen";
    fs::create_directories(screen);
    ASSERT_EQ(d::RunDisplayed(screen, vemo::test::TestBinDir() / "host-vemolumio-frame",
                              {"--size", "1000x700", "--frame-command", std::to_string(CSimpleFrame::kCmdGoToWord)},
                              "wait 1\n"),
              0);
    EXPECT_GE(d::FindPicture(screen / "root.png", headless, 80).first, 0) << vemo::test::ReadFile(screen / "stderr");
}

// "打开开题报告模板" opens the installed template's three sections; the unit's "生成开题报告" fills
// them with its notes under the report labels.
TEST_F(WordJobs, TheReportTemplateAndTheUnitsReportOpenInTheWordProcessor) {
    auto labelled = std::make_shared<SNoteInfo>();
    labelled->sVunGuid = unit;
    labelled->sNoteGuid = L"0B5E7C1A2D3F4A5B8C9D000000000003";
    labelled->sPosID = L"0B5E7C1A2D3F4A5B8C9D000000000004";
    labelled->sTitle = L"背景";
    labelled->sTxtContent = L"研究背景的笔记。";
    ASSERT_EQ(sb().AddNote(labelled, {L"背景及意义"}, unit, kUser, 0), 0);
    Open();
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdReportTemplate, 0);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    ASSERT_NE(Word(), nullptr) << "no word processor runs";
    EXPECT_EQ(SavedParagraphs("模板.docx"), (std::vector<std::string>{"开题报告", "国内发展现状", "（在此填写）", "国外发展现状",
                                                                    "（在此填写）", "背景及意义", "（在此填写）"}));

    ASSERT_NO_FATAL_FAILURE(MakeUnitsReport());
    EXPECT_EQ(PropertyText(Word(), L"Documents.Count"), L"2");
    const auto report = SavedParagraphs("报告.docx");
    EXPECT_EQ(report, (std::vector<std::string>{"开题报告", "国内发展现状", "（在此填写）", "国外发展现状", "（在此填写）",
                                                 "背景及意义", "研究背景的笔记。"}));
}

// The unit's "生成开题报告" from the main window with one note under each of the three report
// labels (beside the unit's note of no label): each section of the saved report holds its own
// note's text, and the note of no label is in none.
TEST_F(WordJobs, TheUnitsReportFillsEachSectionWithTheNoteOfItsLabel) {
    const struct {
        const wchar_t* label;
        const wchar_t* text;
    } notes[] = {{L"背景及意义", L"选题的背景与意义。"}, {L"国内发展现状", L"国内的研究现状。"}, {L"国外发展现状", L"国外的研究现状。"}};
    int n = 10;
    for (const auto& labelled : notes) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit;
        note->sNoteGuid = L"0B5E7C1A2D3F4A5B8C9D0000000000" + std::to_wstring(n++);
        note->sPosID = L"0B5E7C1A2D3F4A5B8C9D0000000000" + std::to_wstring(n++);
        note->sTitle = labelled.label;
        note->sTxtContent = labelled.text;
        note->sHtmlContent = std::wstring(L"<p>") + labelled.text + L"</p>";
        ASSERT_EQ(sb().AddNote(note, {labelled.label}, unit, kUser, 0), 0);
    }
    Open();
    ASSERT_NO_FATAL_FAILURE(MakeUnitsReport());
    ASSERT_NE(Word(), nullptr) << "no word processor runs";
    EXPECT_EQ(SavedParagraphs("报告.docx"),
              (std::vector<std::string>{"开题报告", "国内发展现状", "国内的研究现状。", "国外发展现状", "国外的研究现状。",
                                        "背景及意义", "选题的背景与意义。"}));
}

TEST_F(WordJobs, RecordsAndANoteInsertedFromTheMainWindowAreInTheSavedDocument) {
    Open();
    // The folder's two records chosen in its list, then "插入题录到Word".
    Choose(Folder(unit, folder));
    ASSERT_TRUE(Serve([&] {
        auto* list = dynamic_cast<View::CViewLiteratureList*>(view().ViewHost().CurrentView().get());
        return list && list->GridView() && list->GridView()->GetItemCount() == 2;
    }));
    auto* list = dynamic_cast<View::CViewLiteratureList*>(view().ViewHost().CurrentView().get());
    list->GridView()->SelectAll();
    SendMessageW(frame->m_hWnd, WM_COMMAND, View::kCmdInsertToWord, 0);
    Drain();
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    ASSERT_NE(Word(), nullptr) << "no word processor runs";
    ASSERT_EQ(PropertyText(Word(), L"Documents.Count"), L"1");

    // The unit's note chosen in its note list, then "插入到Word".
    auto item = std::make_shared<SItemData>();
    item->nType = eItemNoteRoot;
    item->sVunGuid = unit;
    view().ViewHost().ShowView(item.get(), nullptr);
    auto* notes = dynamic_cast<View::CViewNoteList*>(view().ViewHost().CurrentView().get());
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(Serve([&] { return notes->ItemOfNote(noteGuid) != nullptr; }));
    notes->SelectItem(notes->ItemOfNote(noteGuid)->index);
    SendMessageW(frame->m_hWnd, WM_COMMAND, View::CViewNoteList::kCmdInsertWord, 0);
    Drain();
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // Saved as the user saves it, and read back by two other readers.
    const fs::path out = vemo::test::Root() / "论文.docx";
    _variant_t document, file(vemo::text::Utf8ToWide(out.string()).c_str()), format(12L);
    ASSERT_TRUE(SUCCEEDED(vemo::platform::word::GetPropertyPath(Word(), L"ActiveDocument", &document)));
    ASSERT_TRUE(SUCCEEDED(vemo::platform::word::InvokeByName(document.pdispVal, L"SaveAs", DISPATCH_METHOD, {file, format},
                                                              nullptr)));
    const auto paragraphs = vemo::test::NonEmpty(vemo::test::DocxParagraphs(out));
    const auto office = vemo::test::NonEmpty(vemo::test::OfficeText(out));
    for (const auto* read : {&paragraphs, &office}) {
        std::string all;
        for (const std::string& p : *read) all += p + "\n";
        // The citation mark of both records, the note's text behind it, the reference list.
        EXPECT_NE(all.find("[1-2]"), std::string::npos) << all;
        EXPECT_NE(all.find("引文分析揭示了学科之间的联系。"), std::string::npos) << all;
        EXPECT_NE(all.find("参考文献"), std::string::npos) << all;
        const auto entry = [&](const char* text) {
            return std::any_of(read->begin(), read->end(), [&](const std::string& p) {
                return p.find(text) != std::string::npos && p.rfind("[", 0) == 0;
            });
        };
        EXPECT_TRUE(entry("图书馆学的基本问题")) << all;
        EXPECT_TRUE(entry("文献计量与引文分析")) << all;
    }
}

// The reading view's "插入题录到Word" (its menu's 32912) on the record read in its tab: the
// word processor cites it, and the saved document holds its mark and its entry.
TEST_F(WordJobs, TheRecordReadInItsTabIsCitedInTheSavedDocument) {
    const fs::path pdf = vemo::test::Root() / "阅读.pdf";
    ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf(pdf.string(), 2, 595, 842, "reading view essay"));
    auto r = std::make_shared<SLiteratureInfo>();
    r->sDOI = L"10.1000/read";
    r->sTitle = L"正在阅读的论文";
    r->sAuthors = L"王五";
    r->sYear = L"2020";
    r->sSource = L"图书情报工作";
    r->sStyle = L"1";
    r->sPath = vemo::text::Utf8ToWide(pdf.string());
    const std::wstring record = rv::SeedRecord(sb(), kUser, unit, folder, r);
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, record, -1, -1), 0);
    const fs::path copy = vemo::platform::NativePath(stored->sPath);
    if (copy != pdf) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(pdf, copy, fs::copy_options::overwrite_existing);
    }
    // Started on the record: its tab reads it.
    Open([&](CSimpleFrame& f) { f.SetStartMode(3, L"", unit, record, kUser); });
    View::CViewSplitLiterature* split = nullptr;
    ASSERT_TRUE(Serve([&] {
        split = dynamic_cast<View::CViewSplitLiterature*>(view().ViewHost().CurrentView().get());
        return split && split->Reading().IsOpened();
    })) << "the record's full text is not read in its tab";
    SendMessageW(frame->m_hWnd, WM_COMMAND, 32912, 0);
    Drain();
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    ASSERT_NE(Word(), nullptr) << "no word processor runs";
    const auto paragraphs = SavedParagraphs("阅读.docx");
    std::string all;
    for (const std::string& p : paragraphs) all += p + "\n";
    EXPECT_NE(all.find("[1]"), std::string::npos) << all;
    EXPECT_NE(all.find("参考文献"), std::string::npos) << all;
    EXPECT_TRUE(std::any_of(paragraphs.begin(), paragraphs.end(), [](const std::string& p) {
        return p.rfind("[1]", 0) == 0 && p.find("正在阅读的论文") != std::string::npos && p.find("王五") != std::string::npos;
    })) << all;
}

}  // namespace
