// The reader control through its host and its dispatch interface, on PDF files written here:
// opening and refusing, page sizes, turning pages and zooming, layouts, events, drawing,
// annotations made with the mouse and carried to another reader through a note package file,
// bookmarks.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "Code/DocReader/ReaderView.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace pdf = vemo::platform::reader::testing;
namespace fs = std::filesystem;

namespace {

using vemo::platform::com::IntVariant;

VARIANT Int(LONG v) { return IntVariant(v); }
VARIANT Float(float f) { return vemo::platform::com::FloatVariant(f); }
VARIANT Text(const std::string& s) { return vemo::platform::com::TextVariant(vemo::text::Utf8ToWide(s)); }
VARIANT Out(LONG* p) { return vemo::platform::com::OutIntVariant(p); }
// The object as an argument (the caller keeps its reference).
VARIANT Object(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    if (d) d->AddRef();
    return v;
}


// An object's property read by dispatch id ("" or -999 when it has none).
std::wstring TextProp(IDispatch* d, DISPID id) {
    VARIANT r;
    std::wstring t;
    if (vemo::platform::com::GetProperty(d, id, &r)) vemo::platform::com::ArgText(r, &t);
    VariantClear(&r);
    return t;
}
LONG IntProp(IDispatch* d, DISPID id) {
    VARIANT r;
    LONG v = -999;
    if (vemo::platform::com::GetProperty(d, id, &r)) vemo::platform::com::ArgInt(r, &v);
    VariantClear(&r);
    return v;
}

// Records the events it gets: "8 3" for page 3, "18" for a display change, "5 0 4" for an
// annotation of kind 4 made, "12 1" for one of kind 1 clicked.
class Sink : public IDispatch {
public:
    std::vector<std::string> seen;
    std::vector<std::string> zooms;  // the zoom events: "7 0", "15 150"
    std::wstring lastId;  // of the last annotation an event carried
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) ? static_cast<IDispatch*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        if ((id == kReaderEventZoomChanged || id == kReaderEventZoomPercent) && p->cArgs == 1)
            zooms.push_back(std::to_string(id) + " " + std::to_string(p->rgvarg[0].lVal));
        if (id != kReaderEventPageChanged && id != kReaderEventDisplayChanged && id != kReaderEventSelection &&
            id != kReaderEventAnnotation && id != kReaderEventAnnotationChosen)
            return S_OK;
        std::string line = std::to_string(id);
        for (UINT i = p->cArgs; i-- > 0;) {
            const VARIANT& v = p->rgvarg[i];
            if (v.vt == VT_DISPATCH) {
                line += " " + std::to_string(IntProp(v.pdispVal, kAnnotationKind));
                lastId = TextProp(v.pdispVal, kAnnotationId);
            } else {
                line += " " + std::to_string(v.lVal);
            }
        }
        seen.push_back(line);
        return S_OK;
    }
};

class ReaderControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        docreader::RegisterReaderControl();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ReaderControlTestFrame";
        RegisterClassExW(&wc);
        frame = CreateWindowExW(0, wc.lpszClassName, L"t", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                nullptr);
        host = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE, 0, 0, 700, 500, frame,
                               nullptr, nullptr, nullptr);
        IUnknown* unk = nullptr;
        ASSERT_EQ(AtlAxGetControl(host, &unk), S_OK);
        ASSERT_EQ(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader)), S_OK);
        unk->Release();
        ASSERT_EQ(AtlAdvise(reader, &sink, DIID_IDocReaderEvents, &cookie), S_OK);
    }
    void TearDown() override {
        if (reader) {
            AtlUnadvise(reader, DIID_IDocReaderEvents, cookie);
            reader->Release();
        }
        DestroyWindow(frame);
    }
    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD) {
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        DISPPARAMS p{rev.empty() ? nullptr : rev.data(), nullptr, static_cast<UINT>(rev.size()), 0};
        const HRESULT hr = reader->Invoke(id, IID_IUnknown, 0, flags, &p, result, nullptr, nullptr);
        for (VARIANT& v : args) VariantClear(&v);
        return hr;
    }
    bool Bool(DISPID id, std::vector<VARIANT> args) {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(id, std::move(args), &r), S_OK);
        return r.vt == VT_BOOL && r.boolVal == VARIANT_TRUE;
    }
    LONG Long(DISPID id) {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(id, {}, &r), S_OK);
        return r.vt == VT_I4 ? r.lVal : -999;
    }
    RECT PageRect(int page) {
        LONG l = 0, t = 0, r = 0, b = 0;
        Bool(kReaderPageRect, {Int(page), Out(&l), Out(&t), Out(&r), Out(&b)});
        return RECT{l, t, r, b};
    }
    std::string File(const char* name) const { return (dir.path() / name).string(); }
    // The object a call answers (null when none), owned by the caller.
    IDispatch* ObjectOf(DISPID id, std::vector<VARIANT> args) {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(id, std::move(args), &r), S_OK);
        return r.vt == VT_DISPATCH ? r.pdispVal : nullptr;
    }
    // The ids of call 28's list, in its order.
    std::vector<std::wstring> AnnotationIds() {
        std::vector<std::wstring> ids;
        IDispatch* list = ObjectOf(kReaderAnnotations, {});
        if (!list) return ids;
        for (LONG i = 0; i < IntProp(list, kListCount); ++i) {
            VARIANT index = Int(i), item;
            DISPPARAMS p{&index, nullptr, 1, 0};
            VariantInit(&item);
            list->Invoke(kListItem, IID_IUnknown, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, &item, nullptr, nullptr);
            if (item.vt == VT_DISPATCH && item.pdispVal) ids.push_back(TextProp(item.pdispVal, kAnnotationId));
            VariantClear(&item);
        }
        list->Release();
        return ids;
    }
    std::wstring ItemXml(const std::wstring& id) {
        VARIANT r;
        VariantInit(&r);
        Call(kReaderAnnotationXml, {vemo::platform::com::TextVariant(id)}, &r);
        const std::wstring xml = r.vt == VT_BSTR && r.bstrVal ? r.bstrVal : L"";
        VariantClear(&r);
        return xml;
    }
    HWND View() const { return GetWindow(host, GW_CHILD); }
    void Drag(POINT from, POINT to) {
        SendMessageW(View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessageW(View(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessageW(View(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessageW(View(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    // The control painted, its pixels read through the host's context.
    template <typename F>
    void Painted(F look) {
        ShowWindow(frame, SW_SHOW);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));  // the pages come from the worker
        HDC dc = GetDC(host);
        look(dc);
        ReleaseDC(host, dc);
    }
    static int Count(HDC dc, RECT r, COLORREF c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c;
        return n;
    }

    vemo::test::TempDir dir{"reader-control"};
    HWND frame = nullptr, host = nullptr;
    IDispatch* reader = nullptr;
    Sink sink;
    DWORD cookie = 0;
};

TEST_F(ReaderControlTest, BadFilesAreRefusedAndNothingStaysOpen) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("good.pdf"), 3, pdf::kA4Width, pdf::kA4Height, "x"));
    ASSERT_TRUE(pdf::WriteTruncatedCopy(File("good.pdf"), File("cut.pdf"), static_cast<long>(fs::file_size(File("good.pdf")) / 2)));
    ASSERT_TRUE(pdf::WriteLockedPdf(File("locked.pdf")));
    vemo::test::WriteFile(File("zero.pdf"), "");
    vemo::test::WriteFile(File("text.pdf"), std::string(1500, ' ') + "%PDF-1.7 late header\n%%EOF\n");
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("good.pdf"))}));
    EXPECT_EQ(Long(kReaderPageCount), 3);
    for (const char* bad : {"missing.pdf", "zero.pdf", "text.pdf", "cut.pdf", "locked.pdf"}) {
        EXPECT_FALSE(Bool(kReaderOpen, {Text(File(bad))})) << bad;
        EXPECT_EQ(Long(kReaderPageCount), 0) << bad;  // the earlier document is closed
        EXPECT_EQ(Long(kReaderCurrentPage), 0) << bad;
    }
    EXPECT_EQ(Call(kReaderOpen, {Int(3)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(999, {}), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ReaderControlTest, PageSizesTurningAndZoomWithTheirEvents) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("a4.pdf"), 4, pdf::kA4Width, pdf::kA4Height));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("a4.pdf"))}));
    LONG w = 0, h = 0;
    EXPECT_TRUE(Bool(kReaderPageSize, {Int(2), Out(&w), Out(&h)}));
    EXPECT_EQ(w, 59528);
    EXPECT_EQ(h, 84189);
    for (int bad : {0, -1, 5}) {
        EXPECT_FALSE(Bool(kReaderPageSize, {Int(bad), Out(&w), Out(&h)})) << bad;
        EXPECT_FALSE(Bool(kReaderGoToPage, {Int(bad), Int(0)})) << bad;
    }
    sink.seen.clear();
    EXPECT_TRUE(Bool(kReaderGoToPage, {Int(3), Int(0)}));
    EXPECT_EQ(Long(kReaderCurrentPage), 3);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"8 3", "18"}));
    // Page 3 at the top of the view, 10 pixels below its edge.
    EXPECT_EQ(PageRect(3).top, 10);
    EXPECT_EQ(PageRect(3).bottom - PageRect(3).top, 1123);

    // Zooming keeps page 3 where it was and scales it.
    EXPECT_TRUE(Bool(kReaderSetZoom, {Int(0), Float(0.5f)}));
    VARIANT z;
    VariantInit(&z);
    Call(kReaderZoom, {}, &z, DISPATCH_PROPERTYGET);
    EXPECT_FLOAT_EQ(z.fltVal, 0.5f);
    EXPECT_EQ(PageRect(3).bottom - PageRect(3).top, 561);
    EXPECT_EQ(PageRect(3).top, 10);
    EXPECT_EQ(Long(kReaderCurrentPage), 3);
    // Zoom mode 2 fits the page's width into the window, the factor given unused.
    RECT client{};
    GetClientRect(GetWindow(host, GW_CHILD), &client);
    EXPECT_TRUE(Bool(kReaderSetZoom, {Int(kReaderZoomFitWidth), Float(0.5f)}));
    VariantInit(&z);
    Call(kReaderZoom, {}, &z, DISPATCH_PROPERTYGET);
    EXPECT_NEAR(z.fltVal, (client.right - 20) / (595.28 * 96 / 72), 0.002);
    EXPECT_TRUE(Bool(kReaderSetZoom, {Int(0), Float(0.5f)}));

    // Scrolling to the end makes the last page current.
    sink.seen.clear();
    SendMessageW(GetWindow(host, GW_CHILD), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(Long(kReaderCurrentPage), 4);
    EXPECT_EQ(sink.seen.front(), "8 4");
}

TEST_F(ReaderControlTest, LayoutsPlaceOneTwoOrAllPages) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("l.pdf"), 5, pdf::kLetterWidth, pdf::kLetterHeight));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("l.pdf"))}));
    Call(kReaderZoom, {Float(0.25f)}, nullptr, DISPATCH_PROPERTYPUT);
    // Continuous: pages one below the other, centred in the 700-pixel view.
    const RECT p1 = PageRect(1), p2 = PageRect(2);
    EXPECT_EQ(p1.right - p1.left, 204);
    EXPECT_EQ(p1.left, (700 - 204) / 2);
    EXPECT_EQ(p2.top, p1.bottom + 10);
    // Facing: the spread of the current page side by side, nothing else.
    ASSERT_TRUE(Bool(kReaderGoToPage, {Int(4), Int(0)}));
    Call(kReaderPageWindow, {Int(2)}, nullptr, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Long(kReaderPageWindow), 2);
    const RECT f3 = PageRect(3), f4 = PageRect(4);
    EXPECT_EQ(f3.top, f4.top);
    EXPECT_EQ(f4.left, f3.right + 10);
    LONG l = 0, t = 0, r = 0, b = 0;
    EXPECT_FALSE(Bool(kReaderPageRect, {Int(5), Out(&l), Out(&t), Out(&r), Out(&b)}));
    // Single: the current page only.
    Call(kReaderPageWindow, {Int(4)}, nullptr, DISPATCH_PROPERTYPUT);
    EXPECT_FALSE(Bool(kReaderPageRect, {Int(3), Out(&l), Out(&t), Out(&r), Out(&b)}));
    EXPECT_EQ(PageRect(4).top, 10);
    // Continuous facing: spreads one below the other.
    Call(kReaderPageWindow, {Int(3)}, nullptr, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(PageRect(2).top, PageRect(1).top);
    EXPECT_EQ(PageRect(3).top, PageRect(1).bottom + 10);
    EXPECT_EQ(PageRect(5).top, PageRect(3).bottom + 10);
}

// The layout by its call (7) and read back (49), the outline (10), scrolling to a position
// (19), and the zoom events: every change reports its percent (15), a click with a zoom
// tool also that the user zoomed (7 with 0).
TEST_F(ReaderControlTest, LayoutOutlineScrollingAndZoomEvents) {
    ASSERT_TRUE(pdf::WriteBookPdf(File("book.pdf"), {{595, 842}, {842, 595}, {595, 842}},
                                  {{1, 1, "第一章"}, {2, 2, "1.1"}, {1, 3, "Chapter 2"}}));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("book.pdf"))}));
    for (LONG layout : {2, 4, 3, 1}) {
        EXPECT_EQ(Call(kReaderSetLayout, {Int(layout)}), S_OK);
        EXPECT_EQ(Long(kReaderLayoutNow), layout);
    }
    EXPECT_EQ(Call(kReaderSetLayout, {Int(9)}), S_OK);  // refused: the layout stays
    EXPECT_EQ(Long(kReaderLayoutNow), 1);

    // The fit zooms: the widest page (842 points) across, a spread of two in the facing
    // layouts, and with fit page the tallest (842 points) also down.
    RECT client{};
    GetClientRect(GetWindow(host, GW_CHILD), &client);
    const double point = 96.0 / 72;
    auto zoomNow = [&] {
        VARIANT z;
        VariantInit(&z);
        Call(kReaderZoom, {}, &z, DISPATCH_PROPERTYGET);
        return static_cast<double>(z.fltVal);
    };
    const struct {
        LONG layout, kind;
        double zoom;
    } fits[] = {
        {1, kReaderZoomFitWidth, (client.right - 20) / (842 * point)},
        {2, kReaderZoomFitWidth, (client.right - 30) / (2 * 842 * point)},
        {1, kReaderZoomFitPage, std::min((client.right - 20) / (842 * point), (client.bottom - 20) / (842 * point))},
        {3, kReaderZoomFitPage, std::min((client.right - 30) / (2 * 842 * point), (client.bottom - 20) / (842 * point))},
    };
    for (const auto& f : fits) {
        Call(kReaderSetLayout, {Int(f.layout)});
        EXPECT_TRUE(Bool(kReaderSetZoom, {Int(f.kind), Float(0.0f)}));
        EXPECT_NEAR(zoomNow(), f.zoom, 0.002) << f.layout << " " << f.kind;
    }
    Call(kReaderSetLayout, {Int(1)});

    auto outline = [&] {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(kReaderOutline, {}, &r), S_OK);
        std::vector<std::string> lines;
        ICatalogEntryList* list = nullptr;
        if (r.vt == VT_UNKNOWN && r.punkVal &&
            SUCCEEDED(r.punkVal->QueryInterface(IID_ICatalogEntryList, reinterpret_cast<void**>(&list)))) {
            LONG n = 0;
            list->get_Count(&n);
            for (LONG i = 0; i < n; ++i) {
                IUnknown* unk = nullptr;
                ICatalogEntry* e = nullptr;
                if (FAILED(list->get_Item(i, &unk)) || FAILED(unk->QueryInterface(IID_ICatalogEntry, reinterpret_cast<void**>(&e))))
                    break;
                LONG level = 0, page = -1;
                BSTR title = nullptr;
                e->get_Level(&level);
                e->get_Page(&page);
                e->get_Title(&title);
                lines.push_back(std::to_string(level) + " " + std::to_string(page) + " " + vemo::text::WideToUtf8(title));
                SysFreeString(title);
                e->Release();
                unk->Release();
            }
            IUnknown* past = nullptr;
            EXPECT_EQ(list->get_Item(n, &past), E_INVALIDARG);
            list->Release();
        }
        VariantClear(&r);
        return lines;
    };
    EXPECT_EQ(outline(), (std::vector<std::string>{"1 1 第一章", "2 2 1.1", "1 3 Chapter 2"}));

    Call(kReaderZoom, {Float(1.0f)}, nullptr, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Call(kReaderScrollTo, {Int(1), Int(700)}), S_OK);
    EXPECT_EQ(Long(kReaderScrollPos), 700);
    EXPECT_EQ(Call(kReaderScrollTo, {Int(1), Int(1000000)}), S_OK);  // kept in range
    const LONG bottom = Long(kReaderScrollPos);
    EXPECT_GT(bottom, 700);
    EXPECT_LT(bottom, 1000000);
    EXPECT_EQ(Call(kReaderScrollTo, {Int(1)}), DISP_E_TYPEMISMATCH);

    sink.zooms.clear();
    Call(kReaderZoom, {Float(1.5f)}, nullptr, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(sink.zooms, (std::vector<std::string>{"15 150"}));
    sink.zooms.clear();
    Call(kReaderTool, {Int(13)}, nullptr, DISPATCH_PROPERTYPUT);
    HWND w = GetWindow(host, GW_CHILD);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(sink.zooms, (std::vector<std::string>{"15 187", "7 0"}));  // 1.5 x 1.25
    Call(kReaderClose, {});
    EXPECT_EQ(outline(), std::vector<std::string>{});
    // A document without an outline gives an empty list.
    ASSERT_TRUE(pdf::WriteTextPdf(File("plain.pdf"), 2, pdf::kA4Width, pdf::kA4Height));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("plain.pdf"))}));
    EXPECT_EQ(outline(), std::vector<std::string>{});
}

TEST_F(ReaderControlTest, DrawsThePagesOnAGreyGround) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("a4.pdf"), 2, pdf::kA4Width, pdf::kA4Height, "alpha beta"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("a4.pdf"))}));
    ShowWindow(frame, SW_SHOW);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));
    HDC dc = GetDC(host);
    const RECT p = PageRect(1);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, p.left - 1, p.top + 50), RGB(64, 64, 64));
    EXPECT_EQ(GetPixel(dc, p.left + 400, p.top + 400), RGB(255, 255, 255));
    // "Page 1" in 28-point type at 96, 133 pixels inside the page.
    int ink = 0;
    for (int y = p.top + 100; y < p.top + 134; ++y)
        for (int x = p.left + 96; x < p.left + 250; ++x) ink += GetRValue(GetPixel(dc, x, y)) < 100;
    ReleaseDC(host, dc);
    EXPECT_GT(ink, 200);
}

// A page the document cannot give (its page tree loops) keeps its place at its neighbour's
// size and is drawn as an error page; the other pages open and draw as ever.
TEST_F(ReaderControlTest, APageTheDocumentCannotGiveIsAnErrorPage) {
    ASSERT_TRUE(pdf::WriteLoopedPageTreePdf(File("loop.pdf")));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("loop.pdf"))}));
    EXPECT_EQ(Long(kReaderPageCount), 3);
    LONG w = 0, h = 0;
    EXPECT_TRUE(Bool(kReaderPageSize, {Int(3), Out(&w), Out(&h)}));
    EXPECT_EQ(w, 40000);  // the 400-point page before it
    EXPECT_EQ(h, 40000);
    Call(kReaderSetLayout, {Int(4)});
    EXPECT_TRUE(Bool(kReaderGoToPage, {Int(3), Int(0)}));
    Painted([&](HDC dc) {
        const RECT p = PageRect(3);
        ASSERT_GT(p.right - p.left, 100);
        const int midY = (p.top + p.bottom) / 2;
        EXPECT_EQ(GetPixel(dc, p.left + 5, p.top + 5), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, p.left - 1, midY), RGB(64, 64, 64));
        int message = 0, elsewhere = 0;
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
                (std::abs(y - midY) < 12 ? message : elsewhere) += GetRValue(GetPixel(dc, x, y)) < 200;
        EXPECT_GT(message, 30);
        EXPECT_EQ(elsewhere, 0);
    });
}

// A drag across lines of right-to-left script gives the selection's text in reading order, as
// pdftotext gives it (Hebrew, Arabic with its letters joined), with a line of left-to-right
// text after them as it stands.
TEST_F(ReaderControlTest, ASelectionOfRightToLeftLinesComesInReadingOrder) {
    const std::vector<std::string> lines{"שלום עולם טוב", "مرحبا بالعالم الجميل", "left to right"};
    std::vector<pdf::TextRun> runs;
    for (size_t i = 0; i < lines.size(); ++i) runs.push_back({72, 100.0 + 20 * i, lines[i]});
    ASSERT_TRUE(pdf::WriteShapedTextPdf(File("rtl.pdf"), pdf::kLetterWidth, pdf::kLetterHeight, runs));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("rtl.pdf"))}));
    Call(kReaderZoom, {Float(0.75f)}, nullptr, DISPATCH_PROPERTYPUT);  // a pixel a point
    const RECT p = PageRect(1);
    struct Case {
        const char* name;
        int top, bottom;  // page points of the drag
        std::string text;
    } cases[] = {
        {"Hebrew", 90, 102, lines[0]},
        {"Arabic", 110, 122, lines[1]},
        {"all three lines", 90, 142, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2]},
    };
    for (const Case& c : cases) {
        Drag({p.left + 60, p.top + c.top}, {p.left + 500, p.top + c.bottom});
        IDispatch* selection = ObjectOf(kReaderSelection, {});
        ASSERT_NE(selection, nullptr) << c.name;
        EXPECT_EQ(vemo::text::WideToUtf8(TextProp(selection, kSelectionText)), c.text) << c.name;
        selection->Release();
    }
    // The right-to-left lines as pdftotext reads them, its direction marks left out.
    int status = -1;
    std::wstring poppler =
        vemo::text::Utf8ToWide(vemo::test::ProgramOutput("/usr/bin/pdftotext", {"-f", "1", "-l", "1", File("rtl.pdf"), "-"}, &status));
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    std::erase_if(poppler, [](wchar_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); });
    EXPECT_NE(poppler.find(vemo::text::Utf8ToWide(lines[0] + "\n" + lines[1] + "\n")), std::wstring::npos)
        << vemo::text::WideToUtf8(poppler);
}

// A highlight across the two columns of a page keeps to the text's lines: its stored boxes, one
// a line of a column, none over the gutter, which stays paper when it is drawn, and again once
// the document is opened anew with the stored item.
TEST_F(ReaderControlTest, AHighlightAcrossTwoColumnsLeavesTheGutterBare) {
    std::vector<pdf::TextRun> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back({72, 100.0 + 16 * i, "left column line " + std::to_string(i + 1)});
        runs.push_back({330, 100.0 + 16 * i, "right column line " + std::to_string(i + 1)});
    }
    ASSERT_TRUE(pdf::WriteTextRunsPdf(File("columns.pdf"), pdf::kLetterWidth, pdf::kLetterHeight, runs));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("columns.pdf"))}));
    Call(kReaderZoom, {Float(0.75f)}, nullptr, DISPATCH_PROPERTYPUT);  // a pixel a point
    const RECT p = PageRect(1);
    Drag({p.left + 60, p.top + 85}, {p.left + 560, p.top + 115});  // the first two lines of both
    IDispatch* mark = ObjectOf(kReaderMarkSelection, {Int(1), Int(0x0000FFFF)});
    ASSERT_NE(mark, nullptr);
    const std::wstring id = TextProp(mark, kAnnotationId);
    mark->Release();
    const std::wstring xml = ItemXml(id);
    const size_t at = xml.find(L"Rects=\"");
    ASSERT_NE(at, std::wstring::npos) << vemo::text::WideToUtf8(xml);
    std::vector<vemo::platform::reader::PageBox> boxes;
    std::wstringstream rects(xml.substr(at + 7, xml.find(L'"', at + 7) - at - 7));
    for (std::wstring box; std::getline(rects, box, L';');) {
        vemo::platform::reader::PageBox b;
        ASSERT_EQ(swscanf(box.c_str(), L"%lf,%lf,%lf,%lf", &b.left, &b.top, &b.right, &b.bottom), 4) << box;
        boxes.push_back(b);
    }
    ASSERT_EQ(boxes.size(), 4u) << vemo::text::WideToUtf8(xml);
    for (const auto& b : boxes) {
        EXPECT_TRUE(b.right < 300 || b.left > 320) << b.left << " " << b.right;
        EXPECT_LT(b.bottom - b.top, 16);
    }
    Painted([&](HDC dc) {
        for (const auto& b : boxes) {
            const int y = p.top + static_cast<int>((b.top + b.bottom) / 2);
            EXPECT_EQ(GetPixel(dc, p.left + 310, y), RGB(255, 255, 255));  // the gutter
            // Yellow times whatever lies under it has no blue.
            EXPECT_EQ(GetBValue(GetPixel(dc, p.left + static_cast<int>(b.left) + 2, p.top + static_cast<int>(b.top) + 2)), 0);
        }
    });

    // The document opened again with the stored item: the same boxes, the gutter still bare.
    Call(kReaderClose, {});
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("columns.pdf"))}));
    Call(kReaderZoom, {Float(0.75f)}, nullptr, DISPATCH_PROPERTYPUT);
    IDispatch* again = ObjectOf(kReaderAnnotationFromXml, {vemo::platform::com::TextVariant(xml)});
    ASSERT_NE(again, nullptr);
    again->Release();
    EXPECT_EQ(ItemXml(id), xml);
    const RECT q = PageRect(1);
    Painted([&](HDC dc) {
        for (const auto& b : boxes) {
            const int y = q.top + static_cast<int>((b.top + b.bottom) / 2);
            EXPECT_EQ(GetPixel(dc, q.left + 310, y), RGB(255, 255, 255));
            EXPECT_EQ(GetBValue(GetPixel(dc, q.left + static_cast<int>(b.left) + 2, q.top + static_cast<int>(b.top) + 2)), 0);
        }
    });
}

TEST_F(ReaderControlTest, SelectingTextAndCopyingIt) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("t.pdf"), 1, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("t.pdf"))}));
    EXPECT_EQ(Call(kReaderCopy, {}), E_FAIL);  // nothing selected
    HWND view = GetWindow(host, GW_CHILD);
    const RECT p = PageRect(1);
    // Over "alpha beta gamma" (72..200, 148..164 points).
    const int x0 = p.left + 90, y0 = p.top + 200, x1 = p.left + 300, y1 = p.top + 215;
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    sink.seen.clear();
    SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    EXPECT_EQ(sink.seen, std::vector<std::string>{"6 1"});
    EXPECT_EQ(Call(kReaderCopy, {}), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const std::wstring copied = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(copied, L"alpha beta gamma");
}

TEST_F(ReaderControlTest, ADragIntoTheNextPageSelectsOnBothAndMarksAPieceOnEach) {
    // Pages of 300 x 200 points (400 x 267 pixels): page 2 begins inside the window.
    ASSERT_TRUE(pdf::WriteTextPdf(File("two.pdf"), 3, 300, 200, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("two.pdf"))}));
    const RECT p1 = PageRect(1), p2 = PageRect(2);
    ASSERT_LT(p2.top + 150, 500);
    // From page 1's top-left corner to below page 2's heading.
    Drag(POINT{p1.left + 2, p1.top + 2}, POINT{p1.right - 2, p2.top + 150});
    ASSERT_EQ(Call(kReaderCopy, {}), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const std::wstring text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    const size_t one = text.find(L"alpha beta gamma"), two = text.find(L"\r\nPage 2");
    EXPECT_EQ(text.rfind(L"Page 1", 0), 0u) << vemo::text::WideToUtf8(text);
    EXPECT_NE(one, std::wstring::npos);
    EXPECT_NE(two, std::wstring::npos);
    EXPECT_LT(one, two);
    EXPECT_EQ(text.find(L"alpha", two), std::wstring::npos) << "page 2 is selected down to the drag's end";
    // Both pages' selected lines are tinted.
    Painted([&](HDC dc) {
        EXPECT_GT(Count(dc, RECT{p1.left, p1.top, p1.right, p1.bottom}, docreader::ReaderView::kSelectionTint), 100);
        EXPECT_GT(Count(dc, RECT{p2.left, p2.top, p2.right, p2.top + 150}, docreader::ReaderView::kSelectionTint), 100);
    });

    // The note pieces: one commented highlight on each page, reported as made (kind 19), in
    // page order; the call answers page 2's.
    sink.seen.clear();
    IDispatch* anchor = ObjectOf(kReaderMarkSelection, {Int(kReaderMarkNotePieces), Int(-1)});
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(IntProp(anchor, kAnnotationInteger), 2);
    EXPECT_EQ(IntProp(anchor, kAnnotationKind), 19);
    const std::wstring xml = ItemXml(TextProp(anchor, kAnnotationId));
    EXPECT_NE(xml.find(L"IsComment=\"1\""), std::wstring::npos) << vemo::text::WideToUtf8(xml);
    EXPECT_NE(xml.find(L"Time=\""), std::wstring::npos);
    EXPECT_NE(xml.find(L"<RC "), std::wstring::npos);
    EXPECT_EQ(xml.find(L"Kind="), std::wstring::npos);
    anchor->Release();
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"5 0 19", "5 0 19", "6 0"}));
    EXPECT_EQ(AnnotationIds().size(), 2u);
    EXPECT_EQ(Call(kReaderCopy, {}), E_FAIL) << "the selection ended";

    // Knowledge points (kind 9), highlights that carry their note (commented, kind 1) and
    // highlights: one on each page too; the commented ones keep their kind in their item, so
    // that a package read again gives it back.
    for (const auto& [mark, kind] : {std::pair{kReaderMarkKnowledgePoint, 9}, std::pair{kReaderMarkHighlightNote, 1}}) {
        Drag(POINT{p1.left + 2, p1.top + 2}, POINT{p1.right - 2, p2.top + 150});
        sink.seen.clear();
        IDispatch* point = ObjectOf(kReaderMarkSelection, {Int(mark), Int(-1)});
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(IntProp(point, kAnnotationKind), kind);
        const std::wstring item = ItemXml(TextProp(point, kAnnotationId));
        EXPECT_NE(item.find(L"Kind=\"" + std::to_wstring(kind) + L"\""), std::wstring::npos);
        EXPECT_NE(item.find(L"IsComment=\"1\""), std::wstring::npos);
        const std::string made = "5 0 " + std::to_string(kind);
        EXPECT_EQ(sink.seen, (std::vector<std::string>{made, made, "6 0"}));
        const std::wstring id = TextProp(point, kAnnotationId);
        point->Release();
        ASSERT_TRUE(Bool(kReaderRemoveAnnotation, {vemo::platform::com::TextVariant(id), Int(2)}));
        IDispatch* again = ObjectOf(kReaderAnnotationFromXml, {vemo::platform::com::TextVariant(item)});
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(IntProp(again, kAnnotationKind), kind);
        again->Release();
    }
    Drag(POINT{p1.left + 2, p1.top + 2}, POINT{p1.right - 2, p2.top + 150});
    sink.seen.clear();
    IDispatch* first = ObjectOf(kReaderMarkSelection, {Int(1), Int(-1)});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(IntProp(first, kAnnotationInteger), 1);
    first->Release();
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"5 0 1", "5 0 1", "6 0"}));
}

TEST_F(ReaderControlTest, ARectangleDrawnWithThePenIsACommentRectangle) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("r.pdf"), 1, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("r.pdf"))}));
    const RECT p = PageRect(1);
    Call(kReaderTool, {Int(9)}, nullptr, DISPATCH_PROPERTYPUT);
    const struct {
        int pen;
        const char* seen;
        const wchar_t* comment;
    } cases[] = {{0, "5 0 4", L"IsComment=\"0\""}, {1, "5 0 4", L"IsComment=\"1\""}};
    int at = 0;
    for (const auto& c : cases) {
        Call(kReaderPen, {Int(c.pen)}, nullptr, DISPATCH_PROPERTYPUT);
        sink.seen.clear();
        Drag(POINT{p.left + 96, p.top + 96 + at}, POINT{p.left + 296, p.top + 196 + at});
        at += 200;
        EXPECT_EQ(sink.seen, std::vector<std::string>{c.seen}) << c.pen;
        const std::wstring xml = ItemXml(sink.lastId);
        EXPECT_NE(xml.find(c.comment), std::wstring::npos) << vemo::text::WideToUtf8(xml);
        EXPECT_NE(xml.find(L"<RC l=\"7200\""), std::wstring::npos) << vemo::text::WideToUtf8(xml);
    }
}

TEST_F(ReaderControlTest, AnnotationsMadeWithTheMouseAreListedFoundAndDrawn) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("a.pdf"), 2, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("a.pdf"))}));
    const RECT p = PageRect(1);
    // Nothing selected: no highlight is made.
    EXPECT_EQ(ObjectOf(kReaderMarkSelection, {Int(1), Int(-1)}), nullptr);
    // "alpha beta gamma" selected, then highlighted.
    Drag({p.left + 90, p.top + 200}, {p.left + 300, p.top + 215});
    sink.seen.clear();
    IDispatch* highlight = ObjectOf(kReaderMarkSelection, {Int(1), Int(-1)});
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(IntProp(highlight, kAnnotationKind), 1);
    EXPECT_EQ(IntProp(highlight, kAnnotationInteger), 1);
    const std::wstring hid = TextProp(highlight, kAnnotationId);
    EXPECT_EQ(hid.size(), 38u);
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"5 0 1", "6 0"}));
    EXPECT_EQ(sink.lastId, hid);
    highlight->Release();
    const std::wstring hxml = ItemXml(hid);
    EXPECT_NE(hxml.find(L"Type=\"Highlight\" Color=\"0000E6FF\" IsComment=\"0\" Page=\"1\" Rects=\"72,"), std::wstring::npos)
        << vemo::text::WideToUtf8(hxml);
    EXPECT_NE(hxml.find(L"Text=\"alpha beta gamma\""), std::wstring::npos);

    // Shapes drawn with their tools on page 1: a rectangle, a curve; a drag of 2 pixels makes none.
    Call(kReaderTool, {Int(9)}, nullptr, DISPATCH_PROPERTYPUT);
    sink.seen.clear();
    Drag({p.left + 100, p.top + 400}, {p.left + 300, p.top + 500});
    Drag({p.left + 100, p.top + 600}, {p.left + 102, p.top + 601});
    Call(kReaderTool, {Int(6)}, nullptr, DISPATCH_PROPERTYPUT);
    Drag({p.left + 400, p.top + 400}, {p.left + 500, p.top + 450});
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"5 0 4", "5 0 5"}));
    const std::wstring curve = sink.lastId;
    EXPECT_NE(ItemXml(curve).find(L"Type=\"Curve\""), std::wstring::npos);
    EXPECT_NE(ItemXml(curve).find(L"Points=\"300,300;"), std::wstring::npos) << vemo::text::WideToUtf8(ItemXml(curve));
    EXPECT_EQ(AnnotationIds().size(), 3u);
    EXPECT_EQ(AnnotationIds().front(), hid);

    Painted([&](HDC dc) {
        // The highlight tints the paper and leaves the ink dark; the rectangle's outline is red.
        EXPECT_GT(Count(dc, RECT{p.left + 96, p.top + 197, p.left + 267, p.top + 220}, RGB(255, 230, 0)), 1500);
        int ink = 0;
        for (int y = p.top + 197; y < p.top + 220; ++y)
            for (int x = p.left + 96; x < p.left + 267; ++x) ink += GetRValue(GetPixel(dc, x, y)) < 100;
        EXPECT_GT(ink, 100);
        EXPECT_GT(Count(dc, RECT{p.left + 150, p.top + 398, p.left + 250, p.top + 403}, RGB(220, 0, 0)), 150);
        EXPECT_EQ(GetPixel(dc, p.left + 200, p.top + 450), RGB(255, 255, 255));
    });

    // The object at a point: the highlight, nothing on the bare page, page 0 off the pages.
    LONG page = -1;
    IDispatch* at = ObjectOf(kReaderObjectAt, {Int(p.left + 150), Int(p.top + 208), Out(&page)});
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(TextProp(at, kAnnotationId), hid);
    EXPECT_EQ(page, 1);
    at->Release();
    EXPECT_EQ(ObjectOf(kReaderObjectAt, {Int(p.left + 200), Int(p.top + 700), Out(&page)}), nullptr);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(ObjectOf(kReaderObjectAt, {Int(p.left - 5), Int(p.top + 700), Out(&page)}), nullptr);
    EXPECT_EQ(page, 0);

    // A click on the curve's end chooses it (events 6 and 12); call 60 gives it; call 69 makes
    // the highlight the selected one.
    Call(kReaderTool, {Int(1)}, nullptr, DISPATCH_PROPERTYPUT);
    sink.seen.clear();
    SendMessageW(View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left + 500, p.top + 450));
    SendMessageW(View(), WM_LBUTTONUP, 0, MAKELPARAM(p.left + 500, p.top + 450));
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"6 3", "12 5"}));
    IDispatch* selected = ObjectOf(kReaderSelectedAnnotation, {});
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(TextProp(selected, kAnnotationId), curve);
    selected->Release();
    IDispatch* h = ObjectOf(kReaderObjectAt, {Int(p.left + 150), Int(p.top + 208), Out(&page)});
    EXPECT_TRUE(Bool(kReaderMarkCurrent, {Object(h), Int(-1), Int(0)}));
    selected = ObjectOf(kReaderSelectedAnnotation, {});
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(TextProp(selected, kAnnotationId), hid);
    selected->Release();

    // Removal takes the id with the annotation's integer; the mark leaves the page.
    EXPECT_FALSE(Bool(kReaderRemoveAnnotation, {vemo::platform::com::TextVariant(hid), Int(2)}));
    EXPECT_TRUE(Bool(kReaderRemoveAnnotation, {Object(h), Int(1)}));
    EXPECT_FALSE(Bool(kReaderRemoveAnnotation, {vemo::platform::com::TextVariant(hid), Int(1)}));
    EXPECT_EQ(ObjectOf(kReaderSelectedAnnotation, {}), nullptr);
    EXPECT_EQ(ItemXml(hid), L"");
    h->Release();
    EXPECT_EQ(AnnotationIds().size(), 2u);
    Painted([&](HDC dc) {
        EXPECT_EQ(Count(dc, RECT{p.left + 96, p.top + 197, p.left + 267, p.top + 220}, RGB(255, 230, 0)), 0);
    });
    // Closing drops them.
    Call(kReaderClose, {});
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("a.pdf"))}));
    EXPECT_TRUE(AnnotationIds().empty());
}

TEST_F(ReaderControlTest, AnnotationsGoThroughANotePackageFileIntoAnotherReader) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("n.pdf"), 3, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("n.pdf"))}));
    const RECT p = PageRect(1);
    Drag({p.left + 90, p.top + 200}, {p.left + 300, p.top + 215});
    IDispatch* u = ObjectOf(kReaderMarkSelection, {Int(2), Int(0x00123456)});
    ASSERT_NE(u, nullptr);
    const std::wstring underline = TextProp(u, kAnnotationId);
    u->Release();
    Call(kReaderTool, {Int(10)}, nullptr, DISPATCH_PROPERTYPUT);
    Drag({p.left + 100, p.top + 400}, {p.left + 300, p.top + 500});
    const std::wstring ellipse = sink.lastId;

    // The items as the reader gives them, with stored ones from elsewhere: a commented mark
    // with attributes and content of its own, an old "NotationText" comment, and items that
    // describe no mark of this document.
    std::wstring items = ItemXml(underline) + ItemXml(ellipse);
    items += L"<Item Extra=\"kept\" id=\"x-1\" Type=\"rectangle\" Color=\"000000FF\" IsComment=\"1\" Page=\"2\" "
             L"Rects=\"100,100,200,150\"><Content>a comment</Content><Other a=\"1\"/></Item>"
             L"<Item id=\"x-2\" Type=\"NotationText\" Page=\"1\" Rects=\"72,300,300,320\" Color=\"bad\"/>"
             L"<Item id=\"bad-page\" Type=\"Highlight\" Page=\"4\" Rects=\"1,1,2,2\"/>"
             L"<Item id=\"bad-rects\" Type=\"Highlight\" Page=\"1\" Rects=\"1,1,2\"/>"
             L"<Item id=\"bad-huge\" Type=\"Line\" Page=\"1\" Points=\"0,0;1e300,5\"/>"
             L"<Item id=\"bad-type\" Type=\"Stamp\" Page=\"1\" Rects=\"1,1,2,2\"/>"
             L"<Item Type=\"Highlight\" Page=\"1\" Rects=\"1,1,2,2\"/>";
    const std::string package = File("n.pdf.notes.xml");
    vemo::test::WriteFile(package, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Note-Package FileID=\"doi\">"
                                   "<NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" Unit=\"PointsM\">" +
                                       vemo::text::WideToUtf8(items) + "</NoteItems></Note-Package>");

    // Another reader on the same document loads the package.
    HWND other = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_VISIBLE, 0, 0, 700, 500, frame,
                                 nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    ASSERT_EQ(AtlAxGetControl(other, &unk), S_OK);
    IDispatch* first = reader;
    HWND firstHost = host;
    ASSERT_EQ(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader)), S_OK);
    unk->Release();
    host = other;
    ShowWindow(firstHost, SW_HIDE);
    EXPECT_FALSE(Bool(kReaderLoadNotes, {Text(package), Int(1), Int(0), Int(1), Int(1)}));  // no document yet
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("n.pdf"))}));
    for (const char* bad : {"missing.xml", "n.pdf"}) EXPECT_FALSE(Bool(kReaderLoadNotes, {Text(File(bad))})) << bad;
    vemo::test::WriteFile(File("other.xml"), "<Comments><Item id=\"a\" Type=\"Highlight\" Page=\"1\" Rects=\"1,1,2,2\"/></Comments>");
    EXPECT_FALSE(Bool(kReaderLoadNotes, {Text(File("other.xml"))}));
    EXPECT_TRUE(AnnotationIds().empty());

    ASSERT_TRUE(Bool(kReaderLoadNotes, {Text(package), Int(1), Int(0), Int(1), Int(1)}));
    EXPECT_EQ(AnnotationIds(), (std::vector<std::wstring>{underline, ellipse, L"x-2", L"x-1"}));
    // Read back as written; the stranger's attributes and content pass through in their order.
    EXPECT_EQ(ItemXml(underline), items.substr(0, items.find(L"</Item>") + 7));
    // (the geometry again as RC children, in 1/7200 inch)
    EXPECT_EQ(ItemXml(L"X-1"), L"<Item Extra=\"kept\" id=\"x-1\" Type=\"Rectangle\" Color=\"000000FF\" IsComment=\"1\" "
                               L"Page=\"2\" Rects=\"100,100,200,150\"><Content>a comment</Content><Other a=\"1\"/>"
                               L"<RC l=\"10000\" t=\"10000\" r=\"20000\" b=\"15000\"/></Item>");
    LONG page = 0;
    IDispatch* old = ObjectOf(kReaderObjectAt, {Int(p.left + 150), Int(p.top + 410), Out(&page)});
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(IntProp(old, kAnnotationKind), 19);  // a comment
    old->Release();
    // Loading it again adds nothing.
    ASSERT_TRUE(Bool(kReaderLoadNotes, {Text(package)}));
    EXPECT_EQ(AnnotationIds().size(), 4u);

    // The package's list is the only one; made current, it takes the new marks.
    IDispatch* lists = ObjectOf(kReaderNoteLists, {});
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(IntProp(lists, kListCount), 1);
    VARIANT index = Int(0), entry;
    DISPPARAMS ip{&index, nullptr, 1, 0};
    VariantInit(&entry);
    ASSERT_EQ(lists->Invoke(kListItem, IID_IUnknown, 0, DISPATCH_PROPERTYGET, &ip, &entry, nullptr, nullptr), S_OK);
    EXPECT_EQ(TextProp(entry.pdispVal, kNoteListGuid), L"70C27FCA-B64F-4076-B3D4-FF893F048B06");
    EXPECT_EQ(IntProp(entry.pdispVal, kListCount), 4);
    EXPECT_TRUE(Bool(kReaderLastNoteList, {Object(entry.pdispVal)}));
    VariantClear(&entry);
    lists->Release();
    Call(kReaderTool, {Int(5)}, nullptr, DISPATCH_PROPERTYPUT);
    Drag({p.left + 100, p.top + 700}, {p.left + 300, p.top + 720});
    lists = ObjectOf(kReaderNoteLists, {});
    EXPECT_EQ(IntProp(lists, kListCount), 1);
    lists->Release();

    Painted([&](HDC dc) {
        // The underline in its colour below the text, the old comment's highlight in the
        // highlight's colour (its own colour did not read).
        EXPECT_GT(Count(dc, RECT{p.left + 96, p.top + 214, p.left + 267, p.top + 224}, RGB(0x56, 0x34, 0x12)), 150);
        EXPECT_GT(Count(dc, RECT{p.left + 96, p.top + 400, p.left + 400, p.top + 427}, RGB(255, 230, 0)), 5000);
    });
    reader->Release();
    reader = first;
    host = firstHost;
}

TEST_F(ReaderControlTest, APictureSelectionIsCopiedAndItsTextRecognised) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("p.pdf"), 1, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("p.pdf"))}));
    const RECT p = PageRect(1);
    Call(kReaderTool, {Int(2)}, nullptr, DISPATCH_PROPERTYPUT);
    sink.seen.clear();
    // The heading "Page 1" (72..200, 75..110 points).
    Drag({p.left + 80, p.top + 80}, {p.left + 400, p.top + 147});
    EXPECT_EQ(sink.seen, std::vector<std::string>{"6 2"});
    EXPECT_EQ(Call(kReaderCopy, {}), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    EXPECT_EQ(header->biWidth, 320);
    EXPECT_EQ(header->biHeight, 67);
    EXPECT_EQ(header->biBitCount, 32);
    // Bottom-up rows: the top row is paper, the heading's ink in the middle.
    const auto* px = reinterpret_cast<const uint32_t*>(header + 1);
    EXPECT_EQ(px[66 * 320 + 5] & 0xFFFFFF, 0xFFFFFFu);
    int ink = 0;
    for (int i = 0; i < 320 * 67; ++i) ink += (px[i] & 0xFF) < 100;
    EXPECT_GT(ink, 200);
    GlobalUnlock(data);
    CloseClipboard();
    VARIANT text;
    VariantInit(&text);
    Call(kReaderPageText, {}, &text);
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(text.bstrVal), L"Page 1\n");
    VariantClear(&text);
    // A click ends it: copying fails again.
    sink.seen.clear();
    SendMessageW(View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left + 300, p.top + 600));
    SendMessageW(View(), WM_LBUTTONUP, 0, MAKELPARAM(p.left + 300, p.top + 600));
    EXPECT_EQ(sink.seen, std::vector<std::string>{"6 0"});
    EXPECT_EQ(Call(kReaderCopy, {}), E_FAIL);
}

TEST_F(ReaderControlTest, BookmarksMarkTheirPage) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("b.pdf"), 3, pdf::kA4Width, pdf::kA4Height));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("b.pdf"))}));
    ASSERT_TRUE(Bool(kReaderSetZoom, {Int(0), Float(0.5f)}));
    VARIANT out;
    VariantInit(&out);
    VARIANT ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &out;
    EXPECT_FALSE(Bool(kReaderBookmark, {Int(4), ref}));
    EXPECT_EQ(out.vt, VT_EMPTY);
    ASSERT_TRUE(Bool(kReaderGoToPage, {Int(2), Int(0)}));
    EXPECT_TRUE(Bool(kReaderBookmark, {Int(0), ref}));
    ASSERT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(IntProp(out.pdispVal, kBookmarkPage), 2);
    EXPECT_EQ(TextProp(out.pdispVal, kBookmarkTitle), L"Page 2");
    VariantClear(&out);
    const RECT p = PageRect(2);
    Painted([&](HDC dc) {
        EXPECT_GT(Count(dc, RECT{p.right - 30, p.top, p.right - 14, p.top + 16}, RGB(200, 30, 30)), 200);
        EXPECT_EQ(GetPixel(dc, p.right - 22, p.top + 22), RGB(255, 255, 255));  // the ribbon's notch
    });
}

}  // namespace

namespace {

// The calls a page-note pane makes beside the reader: the shown pages, a page's rectangle in
// document pixels, an annotation made from its item XML (with RC children), its live colour
// (0xRRGGBB) and its box on the screen through its shape interface, scrolling to it.
TEST_F(ReaderControlTest, ThePaneCallsSeeTheAnnotationsAsTheyAreNow) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("pane.pdf"), 4, 360, 270, "x"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("pane.pdf"))}));
    Call(kReaderPageWindow, {Int(1)}, nullptr, DISPATCH_PROPERTYPUT);
    LONG first = 0, last = 0;
    ASSERT_EQ(Call(kReaderShownPages, {Out(&first), Out(&last)}), S_OK);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);  // 500 pixels show page 1 (10-370) and the top of page 2
    EXPECT_EQ(Long(kReaderLayoutNow), 1);
    LONG l = 0, r = 0, t = 0, b = 0;
    ASSERT_EQ(Call(kReaderPageDocRect, {Int(2), Out(&l), Out(&r), Out(&t), Out(&b)}), S_OK);
    EXPECT_EQ(t, 380);
    EXPECT_EQ(b, 740);
    EXPECT_EQ(r - l, 480);
    EXPECT_NE(Call(kReaderPageDocRect, {Int(9), Out(&l), Out(&r), Out(&t), Out(&b)}), S_OK);

    // An item with the geometry only as RC children (1/7200 inch), and one of a missing page.
    IDispatch* made = ObjectOf(kReaderAnnotationFromXml,
                               {Text("<Item id=\"{P1}\" Type=\"Highlight\" Color=\"000000FF\" IsComment=\"1\" Page=\"2\">"
                                     "<RC l=\"3000\" t=\"6000\" r=\"12000\" b=\"7200\"/></Item>")});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ObjectOf(kReaderAnnotationFromXml, {Text("<Item id=\"{P9}\" Type=\"Highlight\" Page=\"9\" Rects=\"1,1,2,2\"/>")}),
              nullptr);
    EXPECT_EQ(IntProp(made, kAnnotationKind), 19);
    EXPECT_EQ(IntProp(made, kAnnotationInteger), 2);
    // Made again from the same item: the same annotation, not a second one.
    IDispatch* again = ObjectOf(kReaderAnnotationFromXml, {Text("<Item id=\"{p1}\" Type=\"Highlight\" Page=\"2\" Rects=\"1,1,2,2\"/>")});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AnnotationIds(), std::vector<std::wstring>{L"{P1}"});
    EXPECT_NE(ItemXml(L"{P1}").find(L"<RC l=\"3000\" t=\"6000\" r=\"12000\" b=\"7200\"/>"), std::wstring::npos) << ItemXml(L"{P1}");
    // Colours as 0xRRGGBB, read live: a colour set through one object is read through another.
    EXPECT_EQ(IntProp(made, kAnnotationColor), 0xFF0000);
    VARIANT colour = Int(0x81c3ff);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p{&colour, &put, 1, 1};
    ASSERT_EQ(made->Invoke(kAnnotationColor, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(IntProp(again, kAnnotationColor), 0x81c3ff);
    EXPECT_NE(ItemXml(L"{P1}").find(L"Color=\"00FFC381\""), std::wstring::npos);

    // The box on the screen through the text-mark shape; empty while page 2 is not laid out.
    IDispatch* shape = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IDocTextShape, reinterpret_cast<void**>(&shape)), S_OK);
    IDispatch* none = nullptr;
    EXPECT_NE(made->QueryInterface(IID_IDocLineShape, reinterpret_cast<void**>(&none)), S_OK);
    auto bounds = [&] {
        LONG bl = 0, br = 0, bt = 0, bb = 0;
        VARIANT outs[4] = {Out(&bb), Out(&bt), Out(&br), Out(&bl)};
        DISPPARAMS bp{outs, nullptr, 4, 0};
        EXPECT_EQ(shape->Invoke(kAnnotationScreenBounds, IID_NULL, 0, DISPATCH_METHOD, &bp, nullptr, nullptr, nullptr), S_OK);
        return RECT{bl, bt, br, bb};
    };
    POINT origin{0, 0};
    ClientToScreen(View(), &origin);
    const RECT box = bounds();
    EXPECT_EQ(box.top - origin.y, 380 + 80);     // 60 points down page 2
    EXPECT_EQ(box.bottom - origin.y, 380 + 96);  // to 72 points
    Call(kReaderPageWindow, {Int(4)}, nullptr, DISPATCH_PROPERTYPUT);  // single: page 1 alone
    EXPECT_EQ(Long(kReaderLayoutNow), 4);
    const RECT off = bounds();
    EXPECT_TRUE(off.left == off.right && off.top == off.bottom);
    // Scrolling to it turns to its page.
    made->AddRef();  // (Call clears its arguments)
    EXPECT_EQ(Call(kReaderScrollToAnnotation, {vemo::platform::com::LentObjectVariant(made)}), S_OK);
    EXPECT_EQ(Long(kReaderCurrentPage), 2);
    EXPECT_NE(bounds().bottom, bounds().top);
    // Removed: its objects refuse what needs the annotation.
    ASSERT_TRUE(Bool(kReaderRemoveAnnotation, {Text("{P1}"), Int(2)}));
    VARIANT gone;
    VariantInit(&gone);
    DISPPARAMS np{nullptr, nullptr, 0, 0};
    EXPECT_NE(again->Invoke(kAnnotationColor, IID_NULL, 0, DISPATCH_PROPERTYGET, &np, &gone, nullptr, nullptr), S_OK);
    shape->Release();
    again->Release();
    made->Release();
}

}  // namespace

namespace {

// The result object's hits as "page|text" lines.
std::vector<std::wstring> Hits(IDispatch* result) {
    std::vector<std::wstring> out;
    const LONG n = IntProp(result, kSearchHitCount);
    for (LONG i = 0; i < n; ++i) {
        VARIANT arg = Int(i);
        DISPPARAMS p{&arg, nullptr, 1, 0};
        VARIANT page, text;
        VariantInit(&page);
        VariantInit(&text);
        result->Invoke(kSearchHitPage, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, &page, nullptr, nullptr);
        result->Invoke(kSearchHitText, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, &text, nullptr, nullptr);
        LONG pg = 0;
        std::wstring t;
        vemo::platform::com::ArgInt(page, &pg);
        vemo::platform::com::ArgText(text, &t);
        VariantClear(&page);
        VariantClear(&text);
        out.push_back(std::to_wstring(pg) + L"|" + t);
    }
    return out;
}

// Highlights that overlap on a line tint the paper once, however many they are: twenty
// thousand of them over one line, and as many on the next page, which is not drawn.
TEST_F(ReaderControlTest, OverlappingHighlightsOfALineTintOnce) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("h.pdf"), 2, pdf::kA4Width, pdf::kA4Height, "x"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("h.pdf"))}));
    std::string items;
    for (int i = 0; i < 20000; ++i) {
        const int left = 100 + i % 150;
        for (int page : {1, 2})
            items += "<Item id=\"{H-" + std::to_string(page) + "-" + std::to_string(i) +
                     "}\" Type=\"Highlight\" Color=\"0000E6FF\" Page=\"" + std::to_string(page) + "\" Rects=\"" +
                     std::to_string(left) + ",310," + std::to_string(left + 100) + ",325\"/>";
    }
    vemo::test::WriteFile(File("h.xml"), "<Note-Package FileID=\"h\"><NoteItems Guid=\"g\">" + items +
                                             "</NoteItems></Note-Package>");
    ASSERT_TRUE(Bool(kReaderLoadNotes, {Text(File("h.xml")), Int(1), Int(0), Int(1), Int(1)}));
    const RECT p = PageRect(1);
    Painted([&](HDC dc) {
        // 100 to 350 points across, 310 to 325 down: one tint of the mark's colour on the paper.
        const int y = p.top + 317 * 4 / 3;
        for (int x : {110, 200, 300, 340}) EXPECT_EQ(GetPixel(dc, p.left + x * 4 / 3, y), RGB(255, 230, 0)) << x;
        EXPECT_EQ(GetPixel(dc, p.left + 360 * 4 / 3, y), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, p.left + 200 * 4 / 3, p.top + 340 * 4 / 3), RGB(255, 255, 255));
    });
}

}  // namespace

// The search runs on a worker thread on its own instance of the file while the window draws
// the document on this one; the hits mark the word, a cleared running flag stops it before a
// page, and hit i turns the window to its page.
TEST_F(ReaderControlTest, TextSearchRunsOffTheWindowThreadAndShowsAHit) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("search.pdf"), 6, 360, 270, "the Neural network\nno match here\nneural"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("search.pdf"))}));
    IDispatch* found = nullptr;
    std::thread worker([&] {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(Call(kReaderSearchText, {Text("neural")}, &r), S_OK);
        found = vemo::platform::com::ArgObject(r);
        if (found) found->AddRef();
        VariantClear(&r);
    });
    // The window keeps drawing pages meanwhile.
    for (int i = 0; i < 20; ++i) {
        Bool(kReaderGoToPage, {Int(1 + i % 6), Int(0)});
        InvalidateRect(View(), nullptr, FALSE);
        UpdateWindow(View());
    }
    worker.join();
    ASSERT_NE(found, nullptr);
    IDispatch* typed = nullptr;
    ASSERT_EQ(found->QueryInterface(IID_IDocSearchResult, reinterpret_cast<void**>(&typed)), S_OK);
    typed->Release();
    const std::vector<std::wstring> hits = Hits(found);
    ASSERT_EQ(hits.size(), 12u);
    EXPECT_EQ(hits[0], L"1|Page 1 the <H>Neural</H> network no match he");
    EXPECT_EQ(hits[11].substr(0, 2), L"6|");
    EXPECT_NE(hits[11].find(L"<H>neural</H>"), std::wstring::npos);
    found->Release();

    EXPECT_TRUE(Bool(kReaderShowSearchHit, {Int(9)}));
    EXPECT_EQ(Long(kReaderCurrentPage), 5);
    EXPECT_FALSE(Bool(kReaderShowSearchHit, {Int(12)}));
    // The picked hit is marked where it stands: hit 1 is page 1's second "neural", on the
    // third line of the body (its baseline 192 points down), tinted; the first is not.
    Call(kReaderZoom, {Float(0.75f)}, nullptr, DISPATCH_PROPERTYPUT);  // a pixel a point
    EXPECT_TRUE(Bool(kReaderShowSearchHit, {Int(1)}));
    EXPECT_EQ(Long(kReaderCurrentPage), 1);
    Painted([&](HDC dc) {
        const RECT p = PageRect(1);
        auto tinted = [&](int top, int bottom) {
            int n = 0;
            for (int y = p.top + top; y < p.top + bottom; ++y)
                for (int x = p.left + 72; x < p.left + 110; ++x) n += GetBValue(GetPixel(dc, x, y)) < 100 && GetRValue(GetPixel(dc, x, y)) > 200;
            return n;
        };
        EXPECT_GT(tinted(182, 194), 100);  // the third line
        EXPECT_EQ(tinted(150, 162), 0);    // the first
    });

    // Stopped before its first page; an empty keyword; a word of 10,000 letters.
    LONG running = 0;
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BYREF | VT_I4;
    flag.plVal = &running;
    for (auto [keyword, withFlag] : {std::pair<std::string, bool>{"neural", true}, {"", false},
                                     {std::string(10000, 'n'), false}}) {
        IDispatch* none = ObjectOf(kReaderSearchText, withFlag ? std::vector<VARIANT>{Text(keyword), flag}
                                                                 : std::vector<VARIANT>{Text(keyword)});
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(IntProp(none, kSearchHitCount), 0) << keyword.size();
        none->Release();
    }
}

// A phrase matches across the line break it wraps at, however the laid-out text pads it, and a
// word hyphenated at a line's end matches with or without its hyphen.
TEST_F(ReaderControlTest, TextSearchMatchesAcrossLineBreaks) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("wrap.pdf"), 1, pdf::kA4Width, pdf::kA4Height,
                                  "a deep neural\n        network of hyphen-\nated words, and self-\nmade ones"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("wrap.pdf"))}));
    const struct {
        const char* keyword;
        std::vector<std::wstring> hits;
    } cases[] = {
        {"neural network", {L"1|Page 1 a deep <H>neural network</H> of hyphen-ated word"}},
        {"neural  network", {L"1|Page 1 a deep <H>neural network</H> of hyphen-ated word"}},
        {"hyphenated", {L"1|p neural network of <H>hyphen-ated</H> words, and self-mad"}},
        {"hyphen-ated", {L"1|p neural network of <H>hyphen-ated</H> words, and self-mad"}},
        {"self-made", {L"1|hen-ated words, and <H>self-made</H> ones"}},
        {"networkof", {}},
        {"deepneural", {}},
    };
    for (const auto& c : cases) {
        IDispatch* found = ObjectOf(kReaderSearchText, {Text(c.keyword)});
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Hits(found), c.hits) << c.keyword;
        found->Release();
    }
}

// Without a document, and in a document without text, a search finds nothing.
TEST_F(ReaderControlTest, TextSearchWithoutDocumentOrTextFindsNothing) {
    IDispatch* none = ObjectOf(kReaderSearchText, {Text("Page")});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(IntProp(none, kSearchHitCount), 0);
    none->Release();
    ASSERT_TRUE(pdf::WritePdfObjects(File("blank.pdf"), {"<< /Type /Catalog /Pages 2 0 R >>",
                                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("blank.pdf"))}));
    none = ObjectOf(kReaderSearchText, {Text("Page")});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(IntProp(none, kSearchHitCount), 0);
    none->Release();
}
