// Resource packs as file round trips: the same picture read from a folder, zip packages made
// by standard tools and a module's resources gives the same bytes; missing and damaged items
// fail with their log lines.

#include <gtest/gtest.h>

#include <fstream>

#include "Code/PaneWorks/ResHolder.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

using namespace Oru;
using namespace pwtest;
namespace fs = std::filesystem;

namespace {

// Each call makes its own holder and drops it on return, so the bytes are copied into the string
// while the holder is still alive. A failed read gives the same empty string that no bytes would,
// so a check for failure has to pass ok and look at it instead of the text.
std::string ReadItem(const std::wstring& packPath, int type, const std::wstring& item, bool* ok = nullptr) {
    CResHolder pack;
    pack.SetPackPath(packPath);
    pack.SetPackType(type);
    const BYTE* bytes = nullptr;
    size_t length = 0;
    const bool read = pack.GetBuff(item, &bytes, &length);
    if (ok) *ok = read;
    return read ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

}  // namespace

TEST(PaneWorksPacks, FolderItemsAreReadBelowTheirFolder) {
    vemo::test::TempDir dir;
    const std::string png = vemo::test::ReadFile(Fixtures() / "bg.png");
    fs::create_directories(dir.path() / "skin" / "sub");
    vemo::test::WriteFile(dir.path() / "skin" / "sub" / "bg.png", png);
    vemo::test::WriteFile(dir.path() / "skin" / "empty.png", "");
    // This file exists one level above the pack folder, so the two escapes that climb to it must
    // fail because they leave the folder and not because nothing is there.
    vemo::test::WriteFile(dir.path() / "secret.txt", "secret");
    const std::wstring folder = W((dir.path() / "skin").string());
    LogCapture log;
    bool ok = false;
    EXPECT_EQ(ReadItem(folder, 0, L"sub\\bg.png", &ok), png);
    EXPECT_TRUE(ok);
    // The pack path may end in a separator and the item may use either slash; both spellings reach
    // the same file without a log line.
    EXPECT_EQ(ReadItem(folder + L"/", 0, L"sub/bg.png"), png);
    EXPECT_TRUE(log.Take().empty());

    // Missing, empty, and outside the folder.
    ReadItem(folder, 0, L"none.png", &ok);
    EXPECT_FALSE(ok);
    // Take also empties the capture, so each check sees only the lines logged since the one
    // before. The path is logged as joined: a backslash is put between folder and item here, while
    // a folder that already ends in a slash gets nothing added below.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"3 ResHolder  <" + U(folder) + "\\none.png> not exist"});
    ReadItem(folder + L"/", 0, L"none.png", &ok);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"3 ResHolder  <" + U(folder) + "/none.png> not exist"});
    ReadItem(folder, 0, L"empty.png", &ok);
    EXPECT_FALSE(ok);
    // An empty file fails as a missing one does, but silently.
    EXPECT_TRUE(log.Take().empty());
    for (const wchar_t* escape : {L"..\\secret.txt", L"sub/../../secret.txt", L"/etc/hostname"}) {
        ReadItem(folder, 0, escape, &ok);
        EXPECT_FALSE(ok) << U(escape);
    }
    // Other pack types read nothing.
    ReadItem(folder, 7, L"sub\\bg.png", &ok);
    EXPECT_FALSE(ok);
}

TEST(PaneWorksPacks, ZipItemsAreFoundWhateverTheirCase) {
    const std::string png = vemo::test::ReadFile(Fixtures() / "bg.png");
    const std::string gif = vemo::test::ReadFile(Fixtures() / "anim.gif");
    const std::wstring zip = W((Fixtures() / "pack.zip").string());
    LogCapture log;
    EXPECT_EQ(ReadItem(zip, 1, L"images\\bg.png"), png);        // deflated
    EXPECT_EQ(ReadItem(zip, 1, L"ICONS/ANIM.GIF"), gif);        // stored
    EXPECT_EQ(ReadItem(W((Fixtures() / "utf8.zip").string()), 1, L"图片\\背景.PNG"), png);  // UTF-8 name
    EXPECT_TRUE(log.Take().empty());

    bool ok = true;
    ReadItem(zip, 1, L"images/none.png", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"3 ResHolder No Unzip File Item images/none.png "});

    // A declared size beyond the limit, or one the data does not match, reads nothing.
    ReadItem(W((Fixtures() / "bomb.zip").string()), 1, L"big.png", &ok);
    EXPECT_FALSE(ok);
    ReadItem(W((Fixtures() / "lie.zip").string()), 1, L"bg.png", &ok);
    EXPECT_FALSE(ok);
}

TEST(PaneWorksPacks, AMissingZipIsTriedAndLoggedOnce) {
    const std::wstring missing = L"/nonexistent/skin.zip";
    LogCapture log;
    CResHolder keep;  // keeps the open packages in being across the reads below
    bool ok = true;
    ReadItem(missing, 1, L"a.png", &ok);
    EXPECT_FALSE(ok);
    // Without keep no holder would live between the two calls, and the failed attempt would be
    // forgotten with the last one; this read would then try the path again and log a second line.
    ReadItem(missing, 1, L"b.png", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"3 ResHolder Unzip File /nonexistent/skin.zip Failed"});

    // A file that is no zip package fails the same way.
    vemo::test::TempDir dir;
    vemo::test::WriteFile(dir.path() / "garbage.zip", std::string(300, 'x'));
    ReadItem(W((dir.path() / "garbage.zip").string()), 1, L"a.png", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST(PaneWorksPacks, PackagesCloseWithTheLastPack) {
    {
        // This holder reads nothing itself. ReadItem's own holder opens the package and is gone
        // before the check, so the mere existence of this one keeps the file open.
        CResHolder pack;
        ReadItem(W((Fixtures() / "pack.zip").string()), 1, L"images/bg.png");
        EXPECT_TRUE(PackFilesOpen());
    }
    EXPECT_FALSE(PackFilesOpen());
}

TEST(PaneWorksPacks, ModuleResourcesAreReadFromModulesInTheProcess) {
    // Static, so the address given to RegisterResource stays valid after the test body ends;
    // nothing here takes the registrations back.
    static const std::string png = vemo::test::ReadFile(Fixtures() / "bg.png");
    vemo::platform::RegisterResource(png.data(), png.size(), L"PNG", 101);
    // Registering only ten bytes of the picture under another id lets the result tell which
    // resource was found. 70000 is 65536 + 4464, so that id lands here.
    vemo::platform::RegisterResource(png.data(), 10, L"png", 4464);
    const std::wstring program = vemo::platform::ExecutablePath();
    EXPECT_EQ(ReadItem(program, 2, L"101|PNG"), png);
    // Empty parts between the bars are passed over, and the type matches in either case: it was
    // registered as PNG.
    EXPECT_EQ(ReadItem(program, 2, L"||101|png"), png);
    EXPECT_EQ(ReadItem(program, 2, L"70000|png"), png.substr(0, 10));  // low 16 bits: 4464
    bool ok = true;
    ReadItem(program, 2, L"101", &ok);
    EXPECT_FALSE(ok);
    ReadItem(program, 2, L"102|png", &ok);
    EXPECT_FALSE(ok);
    // A module that is not in the process is not loaded for its resources.
    vemo::test::TempDir dir;
    // The copy is an existing program file and 101 is registered in this process, so the failure
    // comes from the module not being loaded.
    fs::copy_file(vemo::test::TestBinDir() / "host-paneworks-skindump", dir.path() / "other");
    ReadItem(W((dir.path() / "other").string()), 2, L"101|png", &ok);
    EXPECT_FALSE(ok);
}

TEST(PaneWorksPacks, TheSamePictureGivesTheSameBytesThroughTheFactory) {
    vemo::test::TempDir dir;
    const std::string png = vemo::test::ReadFile(Fixtures() / "bg.png");
    fs::create_directories(dir.path() / "folder" / "img");
    vemo::test::WriteFile(dir.path() / "folder" / "img" / "bg.png", png);
    struct {
        std::string name, respath, type, item;
    } packs[] = {
        {"folder", (dir.path() / "folder").string(), "0", "img\\bg.png"},
        {"deflated", (Fixtures() / "pack.zip").string(), "1", "Images/bg.PNG"},
        {"utf8", (Fixtures() / "utf8.zip").string(), "1", "图片/背景.png"},
    };
    // Each pack gets its own skin and output file, so a picture written for one cannot pass for
    // that of the next.
    for (const auto& p : packs) {
        const fs::path skin = dir.path() / (p.name + ".xml");
        vemo::test::WriteFile(skin, "<Root><ResourcePack><Pack id=\"1\" respath=\"" + p.respath + "\" restype=\"" +
                                        p.type + "\"><Image id=\"7\" val=\"" + p.item +
                                        "\"/><Image id=\"8\" val=\"sys:IDI_WARNING\"/><Image id=\"9\" val=\"gone.png\"/>"
                                        "</Pack></ResourcePack></Root>");
        const fs::path out = dir.path() / (p.name + ".out");
        int rc = -1;
        RunDump({skin.string(), "--data", "7", out.string()}, &rc);
        EXPECT_EQ(rc, 0) << p.name;
        EXPECT_EQ(vemo::test::ReadFile(out), png) << p.name;
        // A system icon has no bytes; a missing item neither.
        RunDump({skin.string(), "--data", "8", (dir.path() / "x").string()}, &rc);
        EXPECT_EQ(rc, 1);
        RunDump({skin.string(), "--data", "9", (dir.path() / "x").string()}, &rc);
        EXPECT_EQ(rc, 1);
    }
}
