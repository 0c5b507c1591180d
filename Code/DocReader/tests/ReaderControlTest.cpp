// The reader control through its host and its dispatch interface, on PDF files written here:
// opening and refusing, page sizes, turning pages and zooming, layouts, events, drawing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/Testing/TestPdf.h"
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


// Records the events it gets: "8 3" for page 3, "18" for a display change.
class Sink : public IDispatch {
public:
    std::vector<std::string> seen;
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
        if (id != kReaderEventPageChanged && id != kReaderEventDisplayChanged && id != kReaderEventSelection) return S_OK;
        std::string line = std::to_string(id);
        for (UINT i = p->cArgs; i-- > 0;) line += " " + std::to_string(p->rgvarg[i].lVal);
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

TEST_F(ReaderControlTest, DrawsThePagesOnAGreyGround) {
    ASSERT_TRUE(pdf::WriteTextPdf(File("a4.pdf"), 2, pdf::kA4Width, pdf::kA4Height, "alpha beta"));
    ASSERT_TRUE(Bool(kReaderOpen, {Text(File("a4.pdf"))}));
    ShowWindow(frame, SW_SHOW);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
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
    VARIANT text;
    VariantInit(&text);
    Call(kReaderPageText, {}, &text);
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_NE(std::wstring(text.bstrVal).find(L"Page 1"), std::wstring::npos);
    VariantClear(&text);
}

}  // namespace
