// The downloads of the head-image cache against a loopback server: whole files or none, web
// addresses only, within a size cap; and the names that may name files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/CloudGate/Services/HeadImageCache.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using vemo::test::HttpResponse;

namespace {

std::wstring W(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()); }

// Reads in binary mode, so the bytes are compared unchanged. A file that cannot be opened gives an
// empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HeadImageCacheTest, DownloadsAreWholeWebFilesWithinTheCap) {
    vemo::test::LoopbackHttpServer server;
    server.Route("/small.jpg", HttpResponse::Answer(200, std::string(1000, 'x'), "image/jpeg"));
    // The two sizes lie on either side of the 4096 byte cap passed below: 1000 fits, 5000 does
    // not.
    server.Route("/big.jpg", HttpResponse::Answer(200, std::string(5000, 'y'), "image/jpeg"));
    server.Route("/missing.jpg", HttpResponse::Answer(404, "no", "text/plain"));
    const fs::path folder = vemo::test::Root() / "images";
    fs::create_directories(folder);
    const fs::path file = folder / "a.jpg";

    EXPECT_TRUE(DownloadImageFile(vemo::text::Utf8ToWide(server.Url("/small.jpg")), W(file), 10, 4096));
    EXPECT_EQ(Bytes(file), std::string(1000, 'x'));

    // Refused answers leave the file as it was and no partial file behind.
    EXPECT_FALSE(DownloadImageFile(vemo::text::Utf8ToWide(server.Url("/big.jpg")), W(file), 10, 4096));
    // The body of the 404 answer is only two bytes, so it is the status that refuses it and not
    // the cap.
    EXPECT_FALSE(DownloadImageFile(vemo::text::Utf8ToWide(server.Url("/missing.jpg")), W(file), 10, 4096));
    EXPECT_EQ(Bytes(file), std::string(1000, 'x'));
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename(), "a.jpg") << "a partial file left behind";

    // Other schemes are not fetched.
    const fs::path secret = folder / "secret.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file address below is tried.
    std::ofstream(secret) << "private";
    // The last entry is a bare path without any scheme. The file exists and is readable, so only
    // the scheme rule keeps it from being copied.
    for (const std::string& url : {"file://" + secret.string(), std::string("ftp://127.0.0.1/x"), secret.string()}) {
        EXPECT_FALSE(DownloadImageFile(vemo::text::Utf8ToWide(url), W(folder / "b.jpg"), 10, 4096)) << url;
        EXPECT_FALSE(fs::exists(folder / "b.jpg"));
    }
}

TEST(HeadImageCacheTest, PlainUserNames) {
    for (const wchar_t* ok : {L"zhang", L"张三", L"a.b", L"x y"}) EXPECT_TRUE(IsPlainUserName(ok)) << ok;
    // Besides the empty name and the two dot names, these hold path separators, characters that
    // Windows reserves in file names, and a control character.
    for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"a\\b", L"c:", L"a*", L"a?", L"a\"b", L"<a>", L"a|b", L"a\nb"})
        EXPECT_FALSE(IsPlainUserName(bad)) << bad;
    SHeadImages images;
    images.sLargeImageUrl = L"http://127.0.0.1:1/x";
    // An address is given, so there is something to fetch; the name that climbs out of its folder
    // must still yield no path.
    EXPECT_EQ(FillHeadImageCache(L"../up", images), 0);
    EXPECT_TRUE(images.sLargeImagePath.empty());
}

}  // namespace
