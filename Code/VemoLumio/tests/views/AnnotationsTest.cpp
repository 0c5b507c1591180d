// Stored marks and reading commands over the real data server and a real PDF: the note
// package drawn on its page, the private package file, the reading record's marks turned
// into notes, a note added by another client reaching the open view, the reader's context
// menus by selection kind and layout (listed, drawn headless and on a display), the tools,
// page steps and copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/VemoLumio/tests/RecordingMarginalia.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;
namespace com = vemo::platform::com;

namespace {

// The reading view makes the recording stand-in of the page-note pane in this process.
const bool g_recordingPane = (vemolumio_test::UseRecordingMarginalia(), true);


const wchar_t kHighlight[] =
    L"<Note-Package FileID=\"x\"><NoteItems Guid=\"G1\" Author=\"A\"><Item id=\"{A1}\" Type=\"highlight\" "
    L"Color=\"FF3366CC\" IsComment=\"0\" Page=\"1\" Rects=\"72,150,400,250\"/></NoteItems></Note-Package>";

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Near(const std::vector<uint32_t>& px, COLORREF c) {
    int n = 0;
    for (uint32_t p : px)
        n += std::abs(int(GetRValue(p)) - GetRValue(c)) < 4 && std::abs(int(GetGValue(p)) - GetGValue(c)) < 4 &&
             std::abs(int(GetBValue(p)) - GetBValue(c)) < 4;
    return n;
}

class Annotations : public ViewsVault {
protected:
    // A record of folder A with a real PDF of `pages` text pages where the server files it.
    std::wstring PdfRecord(const std::wstring& title, int pages = 7, const std::wstring& importance = L"",
                           const std::string& body = "") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sDOI = L"10.1000/annot";
        r->sImportant = importance;
        std::string path;
        const std::wstring guid = SeedFullText(unit, folderA, r, [&](const std::string& p) {
            return pdf::WriteTextPdf(p, pages, pdf::kA4Width, pdf::kA4Height, body);
        }, &path);
        m_fullText[guid] = path;
        return guid;
    }
    void AddNote(const std::wstring& liter, const std::wstring& xml, const std::wstring& posId, int type = 1) {
        auto n = std::make_shared<SNoteInfo>();
        n->sVunGuid = unit;
        n->sLiterGuid = liter;
        n->sUserId = kUser;
        n->sTitle = L"笔记";
        n->sComments = xml;
        n->sPosID = posId;
        n->nTypeId = type;
        ASSERT_EQ(sb().AddNote(n, {}, unit, kUser, 0), 0);
    }
    // The host's output with the package's temporary folder of its own.
    std::map<std::string, std::string> Open(const std::wstring& guid, std::vector<std::string> more = {}) {
        std::filesystem::create_directories(TempFolder());
        setenv("TMP", TempFolder().c_str(), 1);
        std::vector<std::string> args{"--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = Host(args, &status);
        unsetenv("TMP");
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> kv;
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        return kv;
    }
    std::filesystem::path TempFolder() { return vemo::test::Root() / "tmp"; }
    bool TempFolderEmpty() { return std::filesystem::is_empty(TempFolder()); }

    std::map<std::wstring, std::string> m_fullText;
};

// host-vemolumio-views holds the real page-note pane: with the note column on, the stored note of
// page 1 stands in the column in its frame, on its page's band.
TEST_F(Annotations, TheNoteColumnShowsTheNotesBesideThePages) {
    const auto g = PdfRecord(L"笔记栏");
    AddNote(g, kHighlight, L"{A1}");
    const auto png = vemo::test::Root() / "column.png";
    auto s = Open(g, {"--command", "32848", "--snap", png.string()});
    EXPECT_EQ(s["open_state"], "0");
    // The right quarter of the 900-pixel host holds the column.
    const auto column = vemo::test::displayed::Rgb(png, 680, 0, 220, 600);
    ASSERT_EQ(column.size(), 220u * 600u);
    EXPECT_GT(Near(column, RGB(244, 244, 244)), 5000);  // the page's band
    EXPECT_GT(Near(column, RGB(255, 162, 162)), 40);    // the note's frame
    const auto reader = vemo::test::displayed::Rgb(png, 0, 0, 600, 600);
    EXPECT_EQ(Near(reader, RGB(255, 162, 162)), 0);
}

TEST_F(Annotations, StoredHighlightIsDrawnOnItsPageFromAPrivatePackage) {
    const auto g = PdfRecord(L"七页");
    AddNote(g, kHighlight, L"{A1}");
    // A text comment of an older client, stored as a comment record.
    AddNote(g, L"<Item id=\"{C1}\" Type=\"NotationText\" Color=\"00FF0000\" Page=\"2\" Rects=\"72,150,300,200\"/>",
            L"{C1}", 10);
    // The user's own file beside the full text under the name the package once had.
    const std::string own = m_fullText[g] + ".xml";
    vemo::test::WriteFile(own, "mine");
    const auto png = vemo::test::Root() / "marked.png";
    const auto package = vemo::test::Root() / "package.xml";
    auto s = Open(g, {"--snap", png.string(), "--package-out", package.string()});
    EXPECT_EQ(s["open_state"], "0");
    const std::string p = ReadText(package);
    EXPECT_NE(p.find("<Note-Package FileID=\"x\"><NoteItems Guid=\"G1\" Author=\"A\"><Item id=\"{A1}\" Type=\"Highlight\" "
                     "Color=\"00CC6633\""),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("<Item id=\"{C1}\" Type=\"Highlight\" Color=\"00FF0000\" Page=\"2\" Rects=\"72,150,300,200\" "
                     "IsComment=\"1\"/>"),
              std::string::npos)
        << p;
    EXPECT_TRUE(TempFolderEmpty()) << "the package file is deleted after the load";
    EXPECT_EQ(ReadText(own), "mine");
    // The mark's colour (0x00CC6633: red 0x33, green 0x66, blue 0xCC) over its boxes on page 1.
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_GT(Near(px, RGB(0x33, 0x66, 0xCC)), 20000);
}

// The package a record opens with holds its notes every time, also with four hosts opening it
// at once twenty times over: a note request that fails is asked again, or no package is loaded.
TEST_F(Annotations, TheNotePackageHoldsTheNotesInEveryOneOfTwentyRunsFourAtATime) {
    const auto g = PdfRecord(L"二十次", 2);
    AddNote(g, kHighlight, L"{A1}");
    AddNote(g, L"<Item id=\"{C1}\" Type=\"NotationText\" Color=\"00FF0000\" Page=\"2\" Rects=\"72,150,300,200\"/>",
            L"{C1}", 10);
    constexpr int kRuns = 20, kAtOnce = 4;
    std::vector<std::string> packages(kRuns), outputs(kRuns);
    std::vector<int> statuses(kRuns, -1);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kAtOnce; ++w)
        workers.emplace_back([&] {
            for (int i; (i = next++) < kRuns;) {
                const auto package = vemo::test::Root() / ("package" + std::to_string(i) + ".xml");
                outputs[i] = vemo::test::ProgramOutput(
                    "host-vemolumio-views", {"--user", U(kUser), "--unit", U(unit), "--open", U(g), "--state",
                                        "--package-out", package.string()},
                    &statuses[i]);
                packages[i] = ReadText(package);
            }
        });
    for (auto& t : workers) t.join();
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(statuses[i], 0) << outputs[i];
        EXPECT_NE(outputs[i].find("open_state=0"), std::string::npos) << outputs[i];
        EXPECT_NE(packages[i].find("<Item id=\"{A1}\" Type=\"Highlight\""), std::string::npos) << packages[i];
        EXPECT_NE(packages[i].find("<Item id=\"{C1}\""), std::string::npos) << packages[i];
    }
}

TEST_F(Annotations, APackageTheReaderRefusesLeavesTheDocumentOpenWithoutMarks) {
    const auto g = PdfRecord(L"坏笔记");
    AddNote(g, L"not xml", L"{B1}");
    AddNote(g, L"<Item id=\"{B2}\"", L"{B2}");
    const auto png = vemo::test::Root() / "plain.png";
    const auto package = vemo::test::Root() / "empty.xml";
    auto s = Open(g, {"--snap", png.string(), "--package-out", package.string()});
    EXPECT_EQ(s["open_state"], "0");
    EXPECT_EQ(s["pages"], "7");
    EXPECT_EQ(ReadText(package), "");
    EXPECT_TRUE(TempFolderEmpty());
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(Near(px, RGB(0x33, 0x66, 0xCC)), 0);
    EXPECT_GT(Near(px, RGB(255, 255, 255)), 100000) << "page 1 is drawn";
}

TEST_F(Annotations, MarksOfTheReadingRecordWithoutANoteBecomeNotes) {
    const auto g = PdfRecord(L"旧标注");
    AddNote(g, kHighlight, L"{A1}");
    auto marks = std::make_shared<SLiteratureRelate>();
    marks->sLiterGuid = g;
    marks->sMarkPos = L"<Note-Package><NoteItems><Item id=\"{A1}\" Type=\"Highlight\"/>"
                      L"<Item id=\"{M1}\" Type=\"Underline\" Page=\"1\" Rects=\"72,90,200,110\"/></NoteItems></Note-Package>";
    marks->nMask = 0x20;
    ASSERT_EQ(sb().UpdateLiteratureAppendix(marks, unit, kUser, L"", 1), 0);
    Open(g);
    std::shared_ptr<SLiteratureRelate> relate;
    ASSERT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, g, -1), 0);
    EXPECT_EQ(relate->sMarkPos, L"");
    RecordList<SNoteInfo> notes, comments;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, g, -1), 0);
    ASSERT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, g, -1), 0);
    std::map<std::wstring, int> byId;
    for (const auto* list : {&notes, &comments})
        for (const auto& n : *list) ++byId[n->sPosID];
    EXPECT_EQ(byId[L"{A1}"], 1) << "a mark that has its note is not added again";
    ASSERT_EQ(byId[L"{M1}"], 1);
    for (const auto& n : comments)
        if (n->sPosID == L"{M1}") {
            EXPECT_EQ(n->nTypeId, 10);
            EXPECT_NE(n->sComments.find(L"Type=\"Underline\""), std::wstring::npos);
        }
    // Opened again: no marks left, nothing added.
    Open(g);
    RecordList<SNoteInfo> again;
    ASSERT_EQ(sb().GetCommentsByLiterGuid(again, unit, kUser, g, -1), 0);
    EXPECT_EQ(again.size(), comments.size());
}

TEST_F(Annotations, ReaderMenusBySelectionKindAndLayout) {
    const auto g = PdfRecord(L"菜单", 7, L"2");
    const std::string page =
        "32845\t文献笔记\n32836\t文献目录\n32970\t文内搜索结果\n-\n32838\t标注集\n-\npopup\t重要度\n  32983\t零级\n"
        "  32984\t一级\n  32985\t二级\tchecked\n  32986\t三级\n  32987\t四级\n  32988\t五级\n-\n32820\t拖拽\n"
        "32821\t选择对象工具\n32822\t选择文本\tchecked\n32823\t选择图像\n-\n32825\t显示第一页\n32826\t上一页\n"
        "32827\t下一页\n32828\t显示最后一页\n-\n32923\t更新题录\n32979\t导出文献笔记\n-\n32926\t打开文献所在文献夹位置\n"
        "32927\t打开文献所在本地位置\n";
    const std::string searches = "32901\t检索工具书\n32902\t检索文献\n32903\t词组翻译\n32904\t检索定义\n32905\tGoogle Scholar检索\n-\n";
    const std::string text = "-\n32907\t将选中内容添加到Word\n-\n32908\t复制\n";
    const struct {
        int kind, layout;
        std::string menu;
    } cases[] = {
        {0, 1, "32848\t页面笔记\n" + page},
        {0, 4, "32848\t页面笔记\n" + page},
        {0, 2, page},
        {0, 3, page},
        {1, 1,
         searches + "32841\t背景及意义\n32842\t国内发展现状\n32843\t国外发展现状\n-\n32906\t添加笔记\n-\n32844\t快速添加笔记\n"
                    "32950\t高亮\n32978\t下划线\n" + text},
        {1, 2, searches + "32978\t下划线\n" + text},
        {2, 1, "32909\t发送图像到Word\n32911\t文字识别\n-\n32910\t复制\n"},
        {3, 1, "32900\t删除\n"},
        {4, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " layout " + std::to_string(c.layout));
        int status = -1;
        const std::string out = Host({"--open", U(g), "--layout", std::to_string(c.layout), "--dump-reader-menu",
                                      std::to_string(c.kind)},
                                     &status);
        EXPECT_EQ(status, 0);
        std::string menu;  // the menu's lines, without what the data layer prints
        for (const std::string& l : Lines(out))
            if (l == "-" || l.rfind("popup", 0) == 0 || l.rfind("  ", 0) == 0 || (l[0] >= '0' && l[0] <= '9'))
                menu += l + "\n";
        EXPECT_EQ(menu, c.menu);
    }
    // A record of TempRead has no folder of a unit to open.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"临时";
    const auto source = vemo::test::Root() / "temp.pdf";
    ASSERT_TRUE(pdf::WriteTextPdf(source.string(), 2, pdf::kA4Width, pdf::kA4Height));
    r->sPath = source.wstring();
    const std::wstring temp = rv::SeedRecord(sb(), kUser, L"TempRead", L"TempRead", r);
    int status = -1;
    const std::string out = vemo::test::ProgramOutput(
        "host-vemolumio-views", {"--user", U(kUser), "--unit", "TempRead", "--open", U(temp), "--dump-reader-menu", "0"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("32926"), std::string::npos) << out;
    EXPECT_NE(out.find("32927\t打开文献所在本地位置"), std::string::npos) << out;
}

// In this process: the view host over the data server, with the reading view at hand.
class AnnotationsInProcess : public Annotations {
protected:
    void SetUp() override {
        Annotations::SetUp();
        _Module.Init(nullptr, nullptr);
        _Module.AddMessageLoop(&m_loop);
        INetCourier::Initialize();
        vemo::lumio::InstallReaderEngine(vemo::test::BinDir().wstring());
        m_top = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(m_top, SW_SHOW);
        CGlobalRes::Instance().SetMainWnd(m_top);
        m_host = std::make_unique<CWndContainer>();
        m_host->Create(m_top, RECT{0, 0, 900, 600});
    }
    void TearDown() override {
        m_host.reset();
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(m_top);
        INetCourier::Uninitialize();
        _Module.RemoveMessageLoop();
        vemo::platform::window::SetMessageBoxResponder({});
        Annotations::TearDown();
    }
    // The literature shown in the host; with a note GUID as the note list names the note to show.
    View::CViewLiterature* Show(const std::wstring& g, const std::wstring& note = L"") {
        m_item = std::make_shared<SItemData>();
        m_item->nType = eItemLiterature;
        m_item->sVunGuid = unit;
        m_item->sObjGuid = g;
        m_item->sTarget = note;
        m_host->ShowView(m_item.get(), nullptr);
        auto* split = dynamic_cast<View::CViewSplitLiterature*>(m_host->CurrentView().get());
        return split ? &split->Reading() : nullptr;
    }
    IDispatch* Reader(View::CViewLiterature& v) {
        IUnknown* unk = nullptr;
        IDispatch* d = nullptr;
        if (SUCCEEDED(AtlAxGetControl(v.ReaderHost(), &unk)) && unk) {
            unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
            unk->Release();
        }
        if (d) d->Release();  // the view holds it
        return d;
    }
    LONG ReaderInt(IDispatch* reader, DISPID id) {
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        reader->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr);
        LONG v = 0;
        if (IDispatch* o = com::ArgObject(r)) {
            VARIANT c;
            if (com::GetProperty(o, kListCount, &c)) com::ArgInt(c, &v);
        } else {
            com::ArgInt(r, &v);
        }
        VariantClear(&r);
        return v;
    }
    // A point of page 1 (in points from its top-left corner) in the reader control's pixels.
    LPARAM PagePoint(IDispatch* reader, double x, double y) {
        VARIANT args[5];
        LONG l = 0, t = 0, r = 0, b = 0;
        args[4] = com::IntVariant(1);
        args[3] = com::OutIntVariant(&l);
        args[2] = com::OutIntVariant(&t);
        args[1] = com::OutIntVariant(&r);
        args[0] = com::OutIntVariant(&b);
        DISPPARAMS p{args, nullptr, 5, 0};
        EXPECT_TRUE(SUCCEEDED(reader->Invoke(kReaderPageRect, IID_IUnknown, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr)));
        const double scale = (r - l) / pdf::kA4Width;  // pixels a point
        return MAKELPARAM(static_cast<int>(l + x * scale), static_cast<int>(t + y * scale));
    }
    static std::vector<std::string> MenuLines(HMENU menu) {
        std::vector<std::string> out;
        for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            out.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + U(text));
        }
        if (menu) DestroyMenu(menu);
        return out;
    }
    // A highlight note of the literature stored by another client (host-vemolumio-seed), its item
    // id `id`; the note's GUID.
    std::string SeedNote(const std::wstring& liter, const std::wstring& id) {
        const auto file = vemo::test::Root() / ("note" + U(id) + ".xml");
        vemo::test::WriteFile(file, "<Item id=\"" + U(id) + "\" Type=\"Highlight\" Color=\"00CC6633\" Page=\"1\" "
                                    "Rects=\"72,150,400,250\"/>");
        const std::string out =
            SeedRun({"--unit", U(unit), "--note", U(liter), "--annot-xml", file.string()});
        const size_t at = out.find("{\"note\": \"");
        return at == std::string::npos ? std::string() : out.substr(at + 10, 32);
    }
    // host-vemolumio-seed of this user with the arguments, as another client; its output.
    std::string SeedRun(std::vector<std::string> args) {
        args.insert(args.begin(), {"--user", U(kUser)});
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", args, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    static bool Logged(View::CViewLiterature& v, const std::string& line) {
        const auto calls = vemolumio_test::RecordedCalls(v.NotePane());
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

    CMessageLoop m_loop;
    HWND m_top = nullptr;
    std::unique_ptr<CWndContainer> m_host;
    std::shared_ptr<SItemData> m_item;
};

TEST_F(AnnotationsInProcess, ANoteAddedByAnotherClientIsMarkedInTheOpenReader) {
    const auto g = PdfRecord(L"同步");
    const auto other = PdfRecord(L"别的");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    IDispatch* reader = Reader(*v);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ReaderInt(reader, kReaderAnnotations), 0);
    // A note of another record first: the notices come in order, so once the second one has
    // been handled the first has been too.
    SeedNote(other, L"{OTHER}");
    SeedNote(g, L"{N1}");
    ASSERT_TRUE(PumpUntil([&] { return Logged(*v, "SelectNote {N1} 0"); })) << [&] {
        std::string all;
        for (const std::string& c : vemolumio_test::RecordedCalls(v->NotePane())) all += c + "; ";
        return all;
    }();
    EXPECT_FALSE(Logged(*v, "SelectNote {OTHER} 0"));
    EXPECT_EQ(ReaderInt(reader, kReaderAnnotations), 1);
    // A note the reader already shows changes nothing.
    const size_t calls = vemolumio_test::RecordedCalls(v->NotePane()).size();
    auto known = std::make_shared<SNoteInfo>();
    known->sLiterGuid = g;
    known->sPosID = L"{n1}";
    v->OnAddNoteNotice(known, {}, unit, kUser);
    EXPECT_EQ(vemolumio_test::RecordedCalls(v->NotePane()).size(), calls);
    EXPECT_EQ(ReaderInt(reader, kReaderAnnotations), 1);
}

// Notes deleted and restored by another client: the open view's page-note pane drops each
// deleted note of the unit without deleting it again, and takes back a restored note of the
// shown record only; a note of another unit is no business of the view. Shown for one of its
// notes (the note list's jump), the view selects that note in the pane.
TEST_F(AnnotationsInProcess, NotesDeletedAndRestoredElsewhereFollowInThePane) {
    const auto g = PdfRecord(L"删除");
    const auto other = PdfRecord(L"别的");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    const std::string theirs = SeedNote(other, L"{D2}"), mine = SeedNote(g, L"{D1}");
    ASSERT_EQ(mine.size(), 32u);
    ASSERT_EQ(theirs.size(), 32u);
    auto calls = [&] {
        std::string all;
        for (const std::string& c : vemolumio_test::RecordedCalls(v->NotePane())) all += c + "; ";
        return all;
    };
    ASSERT_TRUE(PumpUntil([&] { return Logged(*v, "SelectNote {D1} 0"); })) << calls();
    // A unit of its own with a note of the same item id.
    const std::string elsewhere = Lines(SeedRun({"--add-unit", "单元乙"})).back();
    auto far = std::make_shared<SNoteInfo>();
    far->sVunGuid = W(elsewhere);
    far->sNoteGuid = L"0000000000000000000000000000FA12";
    far->sPosID = L"{D3}";
    far->sTitle = L"别处";
    ASSERT_EQ(sb().AddNote(far, {}, far->sVunGuid, kUser, 1), 0);

    // The notices come in order: once the last one has been handled, so have the others.
    SeedRun({"--delete-note", elsewhere, U(far->sNoteGuid), "--delete-note", U(unit), theirs, "--delete-note", U(unit), mine});
    ASSERT_TRUE(PumpUntil([&] { return Logged(*v, "DeleteNote {D1} 0 0"); })) << calls();
    EXPECT_TRUE(Logged(*v, "DeleteNote {D2} 0 0")) << calls();
    EXPECT_FALSE(Logged(*v, "DeleteNote {D3} 0 0")) << calls();

    SeedRun({"--restore-note", U(unit), theirs, "--restore-note", U(unit), mine});
    ASSERT_TRUE(PumpUntil([&] { return Logged(*v, "RestoreNote {D1}"); })) << calls();
    EXPECT_FALSE(Logged(*v, "RestoreNote {D2}")) << calls();

    // Shown for its note, the other record selects it; shown for none, it selects nothing.
    View::CViewLiterature* jumped = Show(other, W(theirs));
    ASSERT_TRUE(jumped && jumped->IsOpened());
    EXPECT_TRUE(Logged(*jumped, "SelectNote {D2} 1")) << calls();
    const size_t before = vemolumio_test::RecordedCalls(jumped->NotePane()).size();
    View::CViewLiterature* plain = Show(g);
    ASSERT_TRUE(plain && plain->IsOpened());
    const auto after = vemolumio_test::RecordedCalls(plain->NotePane());
    for (size_t i = plain == jumped ? before : 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i].rfind("SelectNote", 0) != 0 || after[i].back() != '1') << after[i];
}

TEST_F(AnnotationsInProcess, ToolsPageStepsAndCopy) {
    const auto g = PdfRecord(L"命令", 7, L"", "first line of text\nsecond line of text");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    IDispatch* reader = Reader(*v);
    // A tool: property 13 and its check alone.
    v->OnReaderCommand(32823);
    EXPECT_EQ(ReaderInt(reader, kReaderTool), 2);
    EXPECT_TRUE(v->IsCommandChecked(32823));
    for (UINT id : {32818u, 32819u, 32820u, 32821u, 32822u, 32824u, 32849u, 32946u, 32947u, 32948u, 32949u})
        EXPECT_FALSE(v->IsCommandChecked(id)) << id;
    v->OnReaderCommand(32849);
    EXPECT_EQ(ReaderInt(reader, kReaderTool), 9);
    EXPECT_EQ(ReaderInt(reader, kReaderPen), 1);
    EXPECT_TRUE(v->IsCommandChecked(32849));
    EXPECT_FALSE(v->IsCommandChecked(32823));
    v->OnReaderCommand(32822);
    EXPECT_EQ(ReaderInt(reader, kReaderPen), 0);
    // Page steps clear the checks; the facing layouts step by a spread.
    v->OnReaderCommand(32827);
    EXPECT_EQ(v->CurrentPage(), 2);
    EXPECT_FALSE(v->IsCommandChecked(32822));
    v->SetLayoutMode(2);
    v->OnReaderCommand(32827);
    EXPECT_EQ(v->CurrentPage(), 4);
    v->OnReaderCommand(32826);
    EXPECT_EQ(v->CurrentPage(), 2);
    v->OnReaderCommand(32828);
    EXPECT_EQ(v->CurrentPage(), 7);
    v->OnReaderCommand(32825);
    EXPECT_EQ(v->CurrentPage(), 1);
    v->SetLayoutMode(1);

    // Copy without a selection: the reader fails and says so; the clipboard stays.
    std::vector<std::wstring> boxes;
    vemo::platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
        boxes.push_back(caption + L"|" + text);
        return IDOK;
    });
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    v->SetSelectionKind(1);
    v->OnReaderCommand(32908);
    v->SetSelectionKind(2);
    v->OnReaderCommand(32908);
    v->OnReaderCommand(32910);
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"提示|可能由于文件问题，文本复制失败，请调整选择位置重试",
                                                L"提示|可能由于文件问题，图片复制失败，请调整选择位置重试",
                                                L"提示|可能由于文件问题，图片复制失败，请调整选择位置重试"}));
    // Two lines selected with the mouse: copied joined.
    HWND control = GetWindow(v->ReaderHost(), GW_CHILD);
    ASSERT_NE(control, nullptr);
    auto at = [&](double x, double y) { return PagePoint(reader, x, y); };
    v->OnReaderCommand(32822);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at(66, 146));
    SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, at(300, 170));
    SendMessageW(control, WM_LBUTTONUP, 0, at(300, 170));
    ASSERT_EQ(v->SelectionKind(), 1);
    EXPECT_TRUE(v->IsCommandEnabled(32841)) << "a text selected: the note commands";
    boxes.clear();
    v->OnReaderCommand(32908);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::wstring copied;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        copied = static_cast<const wchar_t*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    EXPECT_EQ(copied.find(L"\r\n"), std::wstring::npos) << U(copied);
    EXPECT_NE(copied.find(L"first line of text"), std::wstring::npos) << U(copied);
    EXPECT_NE(copied.find(L"second line of text"), std::wstring::npos) << U(copied);
}

TEST_F(AnnotationsInProcess, AClickedAnnotationBecomesCurrentAndItsMenuDeletesIt) {
    const auto g = PdfRecord(L"标注菜单");
    AddNote(g, kHighlight, L"{A1}");
    AddNote(g, L"<Item id=\"{C1}\" Type=\"Underline\" IsComment=\"1\" Page=\"1\" Rects=\"72,400,300,420\">"
               L"<Content>看法</Content></Item>",
            L"{C1}", 10);
    AddNote(g, L"<Item id=\"{L1}\" Type=\"Rectangle\" Page=\"1\" Rects=\"72,500,300,600\"/>", L"{L1}");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    IDispatch* reader = Reader(*v);
    ASSERT_EQ(ReaderInt(reader, kReaderAnnotations), 3);
    auto point = [&](double x, double y) {
        const LPARAM p = PagePoint(reader, x, y);
        return POINT{static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p))};
    };
    // Nothing selected, a context request on each mark: the mark's one item.
    v->SetSelectionKind(0);
    bool left = false;
    EXPECT_EQ(MenuLines(v->BuildReaderMenu(0, point(200, 200), &left)), std::vector<std::string>{"32900 删除高亮"});
    EXPECT_TRUE(left) << "tracked with the left button";
    EXPECT_TRUE(Logged(*v, "SelectReaderObject 1 {A1}"));
    EXPECT_FALSE(v->IsCommandEnabled(32846));
    EXPECT_EQ(MenuLines(v->BuildReaderMenu(0, point(200, 410))), std::vector<std::string>{"32846 删除笔记"});
    EXPECT_TRUE(v->IsCommandEnabled(32846));
    EXPECT_EQ(MenuLines(v->BuildReaderMenu(0, point(200, 550))), std::vector<std::string>{"32900 删除"});
    // The reader holds the last one as its selected annotation; the annotation menu names it.
    EXPECT_EQ(MenuLines(v->BuildReaderMenu(3, point(1, 1))), std::vector<std::string>{"32900 删除"});
    // Its delete goes to the page-note pane and 32846 is disabled.
    v->OnReaderCommand(32900);
    EXPECT_TRUE(Logged(*v, "DeleteNote {L1} 0 1"));
    EXPECT_FALSE(v->IsCommandEnabled(32846));
    // A left click on a mark makes it current as well, and disables underline and the note
    // commands.
    v->OnContextMenu(1, point(200, 200).x, point(200, 200).y);
    EXPECT_FALSE(v->IsCommandEnabled(32978));
    EXPECT_FALSE(v->IsCommandEnabled(32950));
    v->OnReaderCommand(32900);
    EXPECT_TRUE(Logged(*v, "DeleteNote {A1} 0 1"));
}

// The text menu as it is shown: its items' pictures and the menu's ground.
TEST_F(AnnotationsInProcess, TheTextMenuIsDrawnWithItsPictures) {
    const auto g = PdfRecord(L"画菜单");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    static std::filesystem::path s_png;
    s_png = vemo::test::Root() / "menu.png";
    static RECT s_shown{};
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        KillTimer(nullptr, id);
        GetWindowRect(menu, &s_shown);
        vemo::platform::gdi::SaveWindowSurfacePng(menu, s_png.wstring());
        EndMenu();
    });
    v->SetSelectionKind(1);
    v->OnContextMenu(2, 200, 200);
    ASSERT_TRUE(std::filesystem::exists(s_png));
    const int w = s_shown.right - s_shown.left, h = s_shown.bottom - s_shown.top;
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 300);  // 17 items and 5 separators
    const auto px = vemo::test::displayed::Rgb(s_png, 0, 0, w, h);
    ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
    EXPECT_GT(Near(px, RGB(0xF0, 0xF0, 0xF0)), w * h / 3);
    EXPECT_GT(Near(px, RGB(255, 230, 0)), 50) << "the highlight picture";
    EXPECT_GT(Near(px, RGB(0, 102, 204)), 30) << "the underline picture";
    EXPECT_GT(Near(px, RGB(30, 140, 60)), 30) << "the add-note picture";
}

TEST_F(Annotations, TheTextMenuShownOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto g = PdfRecord(L"显示菜单");
    vemo::test::TempDir dir("annot-xvfb");
    // Select the heading "Page 1" with the text tool, then ask for the menu.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir.path(), vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--open", U(g)},
                                                  "wait 300\ndrag 100 112 300 160\nclick 200 140 right\nwait 300\n"
                                                  "snap done.png\nwait 600000\n"),
              0);
    const auto screen = vemo::test::displayed::Rgb(dir.path() / "root.png", 0, 0, 1920, 1080);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    EXPECT_GT(Near(screen, RGB(0xF0, 0xF0, 0xF0)), 20000) << "the menu's ground";
    EXPECT_GT(Near(screen, RGB(255, 230, 0)), 50) << "the highlight picture";
    EXPECT_GT(Near(screen, RGB(0, 102, 204)), 30) << "the underline picture";
}

}  // namespace

namespace {

// The page bar's box of that id below the window (null when it has none).
HWND PageBarBox(HWND under, int id) {
    for (HWND child = GetWindow(under, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (GetDlgCtrlID(child) == id && std::wstring(name) == L"Edit") return child;
        if (HWND box = PageBarBox(child, id)) return box;
    }
    return nullptr;
}

}  // namespace

// Delete deletes the note of the selected annotation when the document has the key, and
// nothing while the page bar's page or zoom box has it (the box deletes a character).
TEST_F(AnnotationsInProcess, DeleteInThePageBarsBoxesLeavesTheSelectedNote) {
    const auto g = PdfRecord(L"删除键");
    AddNote(g, kHighlight, L"{A1}");
    View::CViewLiterature* v = Show(g);
    ASSERT_TRUE(v && v->IsOpened());
    IDispatch* reader = Reader(*v);
    const LPARAM at = PagePoint(reader, 200, 200);
    ASSERT_EQ(MenuLines(v->BuildReaderMenu(0, POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))})),
              std::vector<std::string>{"32900 删除高亮"});
    v->SetSelectionKind(3);
    HWND split = m_top;
    HWND readerWindow = GetWindow(v->ReaderHost(), GW_CHILD);
    for (int id : {CLiteratureToolBar::IDC_PAGE, CLiteratureToolBar::IDC_ZOOM}) {
        HWND box = PageBarBox(split, id);
        ASSERT_NE(box, nullptr) << id;
        MSG msg{box, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
        EXPECT_FALSE(v->PreTranslateMessage(&msg)) << id;
        for (WPARAM key : {static_cast<WPARAM>(VK_HOME), static_cast<WPARAM>(VK_END)}) {
            MSG other{box, WM_KEYDOWN, key, 0, 0, {}};
            EXPECT_FALSE(v->PreTranslateMessage(&other)) << id;
        }
    }
    EXPECT_FALSE(Logged(*v, "DeleteNote {A1} 0 1"));
    MSG msg{readerWindow, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    EXPECT_TRUE(v->PreTranslateMessage(&msg));
    EXPECT_TRUE(Logged(*v, "DeleteNote {A1} 0 1"));
}
