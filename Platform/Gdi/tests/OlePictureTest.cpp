// OLE pictures from streams (files made by ImageMagick, and damaged or empty streams), vertical
// and horizontal gradient fills on the pixel grid, and the font families of the screen by
// character set.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/OlePicture.h"
#include "Platform/System/Error.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Window/Window.h"
#include "Platform/Gdi/tests/MemoryDc.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& name) {
    std::ifstream in(std::string(VEMO_GDI_TEST_IMAGES) + "/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

IStream* StreamOf(const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(block, TRUE, &s);
    return s;
}

HRESULT Load(const Bytes& bytes, LONG size, IPicture** out) {
    IStream* s = StreamOf(bytes);
    const HRESULT hr = OleLoadPicture(s, size, FALSE, IID_IPicture, reinterpret_cast<void**>(out));
    s->Release();
    return hr;
}

}  // namespace

// A GIF, a BMP and a JPEG give pictures of their sizes in HIMETRIC that draw upright (the
// usual Render call) and mirrored (a positive source height); lSize 0 reads the whole stream.
TEST(OlePicture, CommonFilesLoadAtTheirSizesAndRenderUpright) {
    struct Case {
        const char* file;
        int width, height;
        COLORREF topLeft, bottomLeft;
    } cases[] = {
        {"gif_frames.gif", 2, 2, RGB(255, 0, 0), RGB(255, 0, 0)},
        {"bmp_24_im.bmp", 4, 3, RGB(255, 0, 0), RGB(255, 0, 255)},
        {"jpeg_baseline.jpg", 16, 16, RGB(255, 0, 0), RGB(0, 200, 0)},
    };
    for (const Case& c : cases) {
        const Bytes bytes = ReadBytes(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        IPicture* p = nullptr;
        for (LONG size : {static_cast<LONG>(bytes.size()), LONG{0}}) {
            ASSERT_EQ(Load(bytes, size, &p), S_OK) << c.file;
            LONG w = 0, h = 0;
            short type = 0;
            p->get_Width(&w);
            p->get_Height(&h);
            p->get_Type(&type);
            EXPECT_EQ(type, PICTYPE_BITMAP);
            EXPECT_EQ((w * 96 + 1270) / 2540, c.width) << c.file;
            EXPECT_EQ((h * 96 + 1270) / 2540, c.height) << c.file;
            EXPECT_EQ(w, (c.width * 2540 + 48) / 96);
            OLE_HANDLE handle = 0;
            p->get_Handle(&handle);
            EXPECT_NE(handle, 0u);
            BITMAP info{};
            ASSERT_TRUE(GetObjectW(vemo::platform::gdi::PictureBitmap(p), sizeof info, &info));
            EXPECT_EQ(info.bmWidth, c.width);

            // Drawn four times its size, upright, then mirrored top to bottom.
            const int W = c.width * 4, H = c.height * 4;
            Memory m(W, H * 2);
            EXPECT_EQ(p->Render(m.dc, 0, 0, W, H, 0, h, w, -h, nullptr), S_OK);
            EXPECT_EQ(p->Render(m.dc, 0, H, W, H, 0, 0, w, h, nullptr), S_OK);
            auto near = [](COLORREF a, COLORREF b) {
                return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
                       std::abs(GetBValue(a) - GetBValue(b)) < 40;
            };
            EXPECT_TRUE(near(GetPixel(m.dc, 1, 1), c.topLeft)) << c.file << " " << std::hex << GetPixel(m.dc, 1, 1);
            EXPECT_TRUE(near(GetPixel(m.dc, 1, H - 2), c.bottomLeft)) << c.file << " " << std::hex << GetPixel(m.dc, 1, H - 2);
            EXPECT_TRUE(near(GetPixel(m.dc, 1, H + 1), c.bottomLeft)) << c.file << " mirrored";
            EXPECT_TRUE(near(GetPixel(m.dc, 1, 2 * H - 2), c.topLeft)) << c.file << " mirrored";
            p->Release();
        }
    }
}

// Empty, cut-short and non-image streams, and a size claimed beyond the stream's bytes, fail
// with CTL_E_INVALIDPICTURE and give no picture.
TEST(OlePicture, EmptyDamagedAndOverclaimedStreamsAreRefused) {
    const Bytes jpeg = ReadBytes("jpeg_baseline.jpg"), gif = ReadBytes("gif_frames.gif");
    struct Case {
        const char* what;
        Bytes bytes;
        LONG size;
    } cases[] = {
        {"no bytes", {}, 0},
        {"no bytes, claimed", {}, 100},
        {"cut JPEG", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), 0},
        {"cut GIF", Bytes(gif.begin(), gif.begin() + static_cast<long>(gif.size() - 4)), 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 0},
        {"claimed beyond", jpeg, static_cast<LONG>(jpeg.size() + 1)},
        {"claimed header only", jpeg, 20},
    };
    for (const Case& c : cases) {
        IPicture* p = reinterpret_cast<IPicture*>(0x1);
        EXPECT_EQ(Load(c.bytes, c.size, &p), CTL_E_INVALIDPICTURE) << c.what;
        EXPECT_EQ(p, nullptr) << c.what;
    }
    EXPECT_EQ(OleLoadPicture(nullptr, 0, FALSE, IID_IPicture, nullptr), E_POINTER);
}

// Vertical and horizontal gradients: right and bottom exclusive, the first row (column) the
// first colour, each step a share of the height; a vertex outside the list and triangles are
// refused.
TEST(GradientFill, RectanglesFillTopToBottomAndLeftToRight) {
    Memory m(60, 60);
    TRIVERTEX v[2] = {{10, 10, 0xFF00, 0x0000, 0x0000, 0}, {30, 50, 0x0000, 0x0000, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(m.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetPixel(m.dc, 10, 10), RGB(0xFF, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 29, 10), RGB(0xFF, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 20, 30), RGB(0x7F, 0, 0x7F)) << "half way down: 20 of 40 rows";
    EXPECT_EQ(GetPixel(m.dc, 20, 49), RGB(6, 0, 248)) << "the last row is one step short of the second colour";
    EXPECT_EQ(GetPixel(m.dc, 30, 20), RGB(255, 255, 255)) << "right exclusive";
    EXPECT_EQ(GetPixel(m.dc, 20, 50), RGB(255, 255, 255)) << "bottom exclusive";
    EXPECT_EQ(GetPixel(m.dc, 9, 20), RGB(255, 255, 255));
    // Corners given the other way round; horizontal.
    TRIVERTEX h[2] = {{50, 0, 0x0000, 0x0000, 0x0000, 0}, {40, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
    ASSERT_TRUE(GradientFill(m.dc, h, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetPixel(m.dc, 40, 0), RGB(0xFF, 0xFF, 0xFF)) << "the left vertex's colour";
    EXPECT_EQ(GetPixel(m.dc, 45, 3), RGB(0x7F, 0x7F, 0x7F));
    // Logical coordinates follow the origin.
    SetViewportOrgEx(m.dc, 5, 0, nullptr);
    TRIVERTEX o[2] = {{0, 55, 0x0000, 0xFF00, 0x0000, 0}, {2, 57, 0x0000, 0xFF00, 0x0000, 0}};
    ASSERT_TRUE(GradientFill(m.dc, o, 2, &r, 1, GRADIENT_FILL_RECT_V));
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(m.dc, 5, 55), RGB(0, 0xFF, 0));
    EXPECT_EQ(GetPixel(m.dc, 4, 55), RGB(255, 255, 255));
    GRADIENT_RECT bad{0, 2};
    SetLastError(0);
    EXPECT_FALSE(GradientFill(m.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    GRADIENT_TRIANGLE t{0, 1, 1};
    EXPECT_FALSE(GradientFill(m.dc, v, 2, &t, 1, GRADIENT_FILL_TRIANGLE));
}

namespace {

struct Face {
    std::wstring name;
    int charset;
    DWORD type;
};
std::vector<Face>* g_faces = nullptr;
int g_stopAfter = 0;

int CALLBACK Collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM) {
    const auto* e = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    EXPECT_STREQ(e->elfFullName, lf->lfFaceName);
    EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
    g_faces->push_back({lf->lfFaceName, lf->lfCharSet, type});
    return static_cast<int>(g_faces->size()) == g_stopAfter ? 0 : 1;
}

std::vector<Face> Enumerate(BYTE charset, const wchar_t* face = L"", int stopAfter = 0) {
    std::vector<Face> out;
    g_faces = &out;
    g_stopAfter = stopAfter;
    LOGFONTW lf{};
    lf.lfCharSet = charset;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &lf, Collect, 0, 0);
    ReleaseDC(nullptr, screen);
    g_faces = nullptr;
    return out;
}

bool Has(const std::vector<Face>& faces, const std::wstring& name, int charset) {
    for (const Face& f : faces)
        if (f.name == name && f.charset == charset && (f.type & TRUETYPE_FONTTYPE)) return true;
    return false;
}

}  // namespace

// The families by character set: the project's mapped Windows faces with the sets of the
// family they resolve to, CJK faces also with "@", names in order; a face name or a set
// narrows the list; the callback's 0 stops it; the list is read again on request.
TEST(FontFamilies, MappedFacesComeWithTheirFamiliesCharacterSets) {
    const std::vector<Face> all = Enumerate(DEFAULT_CHARSET);
    EXPECT_TRUE(Has(all, L"宋体", GB2312_CHARSET));
    EXPECT_TRUE(Has(all, L"宋体", CHINESEBIG5_CHARSET));
    EXPECT_TRUE(Has(all, L"微软雅黑", GB2312_CHARSET));
    EXPECT_TRUE(Has(all, L"@宋体", GB2312_CHARSET));
    EXPECT_TRUE(Has(all, L"Arial", ANSI_CHARSET));
    EXPECT_TRUE(Has(all, L"Times New Roman", ANSI_CHARSET));
    EXPECT_TRUE(Has(all, L"DejaVu Sans", ANSI_CHARSET)) << "installed families too";
    EXPECT_FALSE(Has(all, L"Arial", GB2312_CHARSET)) << "DejaVu Sans has no Chinese";
    EXPECT_FALSE(Has(all, L"@Arial", ANSI_CHARSET));
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LE(all[i - 1].name, all[i].name);

    const std::vector<Face> gb = Enumerate(GB2312_CHARSET);
    ASSERT_FALSE(gb.empty());
    for (const Face& f : gb) EXPECT_EQ(f.charset, GB2312_CHARSET);
    const std::vector<Face> song = Enumerate(DEFAULT_CHARSET, L"宋体");
    std::set<int> sets;
    for (const Face& f : song) {
        EXPECT_EQ(f.name, L"宋体");
        sets.insert(f.charset);
    }
    EXPECT_TRUE(sets.count(ANSI_CHARSET) && sets.count(GB2312_CHARSET) && sets.count(CHINESEBIG5_CHARSET));
    EXPECT_EQ(Enumerate(DEFAULT_CHARSET, L"times new roman").size(), Enumerate(DEFAULT_CHARSET, L"Times New Roman").size());
    EXPECT_EQ(Enumerate(DEFAULT_CHARSET, L"", 3).size(), 3u);
    EXPECT_TRUE(Enumerate(DEFAULT_CHARSET, L"没有这个字体").empty());
    vemo::platform::gdi::FontFamiliesForTests();
    EXPECT_EQ(Enumerate(DEFAULT_CHARSET).size(), all.size());
    LOGFONTW lf{};
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &lf, Collect, 0, 0), 0);
}
