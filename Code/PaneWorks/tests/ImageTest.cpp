// Images and GIFs: strip parts, system icons, grey copies, and GIF frames with their waits
// from a GIF made by an image tool.

#include <gtest/gtest.h>

#include "Code/PaneWorks/ResHolder.h"
#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"

using namespace Oru;
using namespace pwtest;

namespace {

// Rectangles are compared as text, so a failed check prints the four edges.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The handle refers to no real window. It only has to differ from null, because NextFrame treats a
// null window as a case of its own.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));

}  // namespace

TEST(PaneWorksImages, StripParts) {
    // A strip is cut along its longer side: 400 x 100 into four parts side by side, 100 x 400 into
    // four on top of each other. A square is cut downwards, so 100 x 100 gives parts 25 high. A
    // doubled "#" counts as one. An index past the last part gives the whole picture.
    struct {
        const wchar_t* value;
        int w, h;
        std::vector<std::string> parts;  // parts 0 .. n, the last one past the strip
    } cases[] = {
        {L"bg.png#4", 400, 100, {"0,0,100,100", "100,0,200,100", "200,0,300,100", "300,0,400,100", "0,0,400,100"}},
        {L"bg.png#4", 100, 400, {"0,0,100,100", "0,100,100,200", "0,200,100,300", "0,300,100,400", "0,0,100,400"}},
        {L"bg.png#4", 100, 100, {"0,0,100,25", "0,25,100,50", "0,50,100,75", "0,75,100,100", "0,0,100,100"}},
        {L"bg.png", 400, 100, {"0,0,400,100", "0,0,400,100"}},
        {L"bg.png##3", 30, 10, {"0,0,10,10", "10,0,20,10", "20,0,30,10", "0,0,30,10"}},
    };
    for (const auto& c : cases) {
        CResImage image;
        image.Parse(1, c.value, nullptr);
        EXPECT_EQ(image.GetPath(), L"bg.png");
        // The size is set by hand, so the test covers the arithmetic alone and no picture file is
        // read.
        image.SetLoadedSize(c.w, c.h);
        for (size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(Show(image.GetSubRect(static_cast<unsigned>(i))), c.parts[i]);
    }
}

TEST(PaneWorksImages, PicturesDecodeOnceIntoABitmap) {
    CResHolder pack;
    pack.SetPackPath(W(Fixtures().string()));
    pack.AddResource(RESKIND_IMAGE, 1, L"strip.gif#4");  // 400 x 100, made by an image tool
    pack.AddResource(RESKIND_IMAGE, 2, L"broken.gif");
    std::shared_ptr<CResImage> image;
    ASSERT_TRUE(pack.GetImage(1, image));
    EXPECT_EQ(image->GetWidth(), 0);  // nothing is read before it is needed
    ASSERT_TRUE(image->EnsureLoaded());
    HBITMAP bitmap = image->GetBitmap();
    EXPECT_TRUE(bitmap);
    // The second call returns the same handle, so the bitmap is made once and kept by the image.
    EXPECT_EQ(image->GetBitmap(), bitmap);
    EXPECT_EQ(image->GetWidth(), 400);
    EXPECT_EQ(image->GetHeight(), 100);
    EXPECT_EQ(Show(image->GetSubRect(2)), "200,0,300,100");
    // Filing a resource does not open its file, so the lookup of the broken picture succeeds and
    // only EnsureLoaded reports the failure. Size and bitmap then stay at 0 and null.
    ASSERT_TRUE(pack.GetImage(2, image));
    EXPECT_FALSE(image->EnsureLoaded());
    EXPECT_EQ(image->GetBitmap(), nullptr);
    EXPECT_EQ(image->GetWidth(), 0);
}

TEST(PaneWorksImages, SystemIcons) {
    CResImage warning;
    warning.Parse(1, L"sys:IDI_WARNING", nullptr);
    EXPECT_TRUE(warning.EnsureLoaded());
    EXPECT_TRUE(warning.GetIcon());
    EXPECT_EQ(warning.GetIcon(), warning.GetIcon());
    EXPECT_EQ(warning.GetBitmap(), nullptr);
    EXPECT_EQ(warning.GetImageData(), nullptr);
    CResImage exclamation;
    exclamation.Parse(2, L"sys:IDI_EXCLAMATION", nullptr);
    // IDI_EXCLAMATION and IDI_WARNING are two names of one icon in Windows, so the handles are
    // equal.
    EXPECT_EQ(exclamation.GetIcon(), warning.GetIcon());
    // The names are matched with their letter case, and only icon names count: the cursor IDC_HAND
    // and an empty name are refused.
    for (const wchar_t* none : {L"sys:idi_warning", L"sys:IDI_NOPE", L"sys:IDC_HAND", L"sys:"}) {
        CResImage image;
        image.Parse(3, none, nullptr);
        EXPECT_FALSE(image.EnsureLoaded()) << U(none);
        EXPECT_EQ(image.GetIcon(), nullptr);
    }
}

TEST(PaneWorksImages, GreyCopiesStayVisible) {
    SDibPixels p32;
    p32.width = 1, p32.height = 1, p32.bitsPerPixel = 32, p32.pitch = 4;
    p32.bits = {50, 100, 200, 128};  // B G R A
    SDibPixels g = MakeGreyCopy(p32);
    // The pixel keeps its alpha of 128. Its grey is 157, lighter than the 124 that the same colour
    // gives below at 24 and 8 bits.
    EXPECT_EQ(g.bits, (std::vector<BYTE>{157, 157, 157, 128}));

    SDibPixels p24;
    // Two pixels take 6 bytes and the row is padded to 8. The copy is 32 bits deep with an alpha
    // of 255, and the padding must not turn into pixels. Grey is about 0.3 * 200 + 0.59 * 100 +
    // 0.11 * 50, that is 124.
    p24.width = 2, p24.height = 1, p24.bitsPerPixel = 24, p24.pitch = 8;
    p24.bits = {50, 100, 200, 0, 0, 0, 0, 0};
    g = MakeGreyCopy(p24);
    EXPECT_EQ(g.bitsPerPixel, 32);
    EXPECT_EQ(g.bits, (std::vector<BYTE>{124, 124, 124, 255, 0, 0, 0, 255}));

    SDibPixels p8;
    p8.width = 2, p8.height = 1, p8.bitsPerPixel = 8, p8.pitch = 4;
    // The bytes are palette indexes: the first pixel uses entry 1, the second entry 0, and the
    // last two bytes are padding.
    p8.bits = {1, 0, 0, 0};
    p8.palette = {0x000000, 0xC86432};  // entry 1: red 200, green 100, blue 50
    g = MakeGreyCopy(p8);
    EXPECT_EQ(g.bits, (std::vector<BYTE>{124, 124, 124, 255, 0, 0, 0, 255}));

    // Each colour byte is blended for itself: 0x10 and 0x30 give 0x20, 0x20 and 0x50 give 0x38,
    // 0x30 and 0x70 give 0x50. The top byte of the result is 0, whatever the first pixel had
    // there.
    EXPECT_EQ(BlendPixel(0xFF102030, 0.5, 0x00305070, 0.5), 0x00203850u);
    EXPECT_EQ(BlendPixel(0x00FFFFFF, 1.0, 0x00000000, 0.0), 0x00FFFFFFu);
}

TEST(PaneWorksImages, GifFramesAndWaits) {
    CResHolder pack;
    pack.SetPackPath(W(Fixtures().string()));
    ASSERT_TRUE(pack.AddResource(RESKIND_GIF, 1, L"anim.gif"));
    ASSERT_TRUE(pack.AddResource(RESKIND_GIF, 2, L"broken.gif"));
    // Adding a file that does not exist succeeds too, since nothing is opened before the load.
    ASSERT_TRUE(pack.AddResource(RESKIND_GIF, 3, L"missing.gif"));
    std::shared_ptr<CResGifImage> gif;
    ASSERT_TRUE(pack.GetGifImage(1, gif));
    ASSERT_TRUE(gif->EnsureLoaded());
    EXPECT_EQ(gif->GetFrameCount(), 3u);
    EXPECT_EQ(gif->GetDelays(), (std::vector<UINT>{10, 5, 0}));
    EXPECT_EQ(Show(gif->GetRect(0)), "0,0,16,16");
    int index = 0;
    const RECT r = {0, 0, 16, 16};
    // The index moves on first, and the wait returned is that of the frame it reaches. Delays are
    // in hundredths of a second: frame 1 has 5, hence 50 ms.
    EXPECT_EQ(gif->NextFrame(kWindow, nullptr, r, index), 50);
    EXPECT_EQ(index, 1);
    // Frame 2 has a delay of 0, which is raised to 20 ms so that the animation doesn't spin.
    EXPECT_EQ(gif->NextFrame(kWindow, nullptr, r, index), 20);
    EXPECT_EQ(index, 2);
    // After the last frame the index wraps to 0, whose delay of 10 gives 100 ms.
    EXPECT_EQ(gif->NextFrame(kWindow, nullptr, r, index), 100);
    EXPECT_EQ(index, 0);
    // Without a window the index stays put and the wait is 500, the same answer as for a GIF
    // without frames.
    EXPECT_EQ(gif->NextFrame(nullptr, nullptr, r, index), 500);
    EXPECT_EQ(index, 0);

    for (int id : {2, 3}) {
        LogCapture log;
        ASSERT_TRUE(pack.GetGifImage(id, gif));
        gif->EnsureLoaded();
        int i = 0;
        EXPECT_EQ(gif->NextFrame(kWindow, nullptr, r, i), 500) << id;
        EXPECT_EQ(i, 0);
    }
}

TEST(PaneWorksImages, AGifGivenBackLoadsItsNextPath) {
    CResHolder pack;
    pack.SetPackPath(W(Fixtures().string()));
    // The plain pointer serves to recognise the object after it went back to the pool. It can
    // still be read then because the pool keeps the object, emptied, instead of deleting it.
    CResGifImage* raw;
    {
        auto gif = CUIObjPool<CResGifImage>::Create();
        gif->Parse(1, L"anim.gif", &pack);
        ASSERT_TRUE(gif->EnsureLoaded());
        raw = gif.get();
    }
    EXPECT_EQ(raw->GetFrameCount(), 0u);
    EXPECT_TRUE(raw->GetPath().empty());
    // Objects given back earlier come out first.
    std::vector<std::shared_ptr<CResGifImage>> taken;
    std::shared_ptr<CResGifImage> again;
    // Objects already in the pool may come out before the one looked for. They are held in "taken"
    // so that they don't return and get handed out again, and the count of 1000 ends the search if
    // it never turns up.
    for (int n = 0; n < 1000 && (!again || again.get() != raw); ++n) {
        if (again) taken.push_back(again);
        again = CUIObjPool<CResGifImage>::Create();
    }
    ASSERT_EQ(again.get(), raw);
    again->Parse(2, L"broken.gif", &pack);
    again->EnsureLoaded();
    // A count of 0 shows that none of the three frames from the first path are left over.
    EXPECT_EQ(again->GetFrameCount(), 0u);
    int i = 0;
    EXPECT_EQ(again->NextFrame(kWindow, nullptr, RECT{}, i), 500);
}

TEST(PaneWorksImages, PicturesReadTheirPackAfterItsSkinWent) {
    std::shared_ptr<CResImage> image;
    {
        auto pack = std::make_shared<CResHolder>();
        pack->SetPackPath(W((Fixtures() / "pack.zip").string()));
        pack->SetPackType(1);
        pack->AddResource(RESKIND_IMAGE, 1, L"images/bg.png");
        // The image is the only thing that leaves this block. The pack holder's last reference
        // here ends with it, and the data is first asked for afterwards, so the image must know by
        // itself where to read.
        pack->GetImage(1, image);
    }
    HGLOBAL block = image->GetImageData();
    ASSERT_TRUE(block);
    // The string is built with the block's size, so a wrong length fails the check as well as
    // wrong bytes.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(block)), GlobalSize(block)),
              vemo::test::ReadFile(Fixtures() / "bg.png"));
    GlobalUnlock(block);
    GlobalFree(block);
}
