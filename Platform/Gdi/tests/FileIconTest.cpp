// File-type icons without files and without a display: by extension through the MIME
// database and the icon theme, folders, unknown extensions, the system image lists.

#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Gdi/FileIcons.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "tests/support/TestSupport.h"

namespace {

// The check is EXPECT_TRUE because gtest's ASSERT macros only compile in functions that return
// void.
SIZE IconSize(HICON icon) {
    std::vector<uint8_t> bgra;
    SIZE size{};
    POINT hot{};
    EXPECT_TRUE(vemo::platform::gdi::IconPicture(icon, bgra, size, hot));
    return size;
}

// The icon's pixels, to tell icons apart.
std::vector<uint8_t> Pixels(HICON icon) {
    std::vector<uint8_t> bgra;
    SIZE size{};
    POINT hot{};
    vemo::platform::gdi::IconPicture(icon, bgra, size, hot);
    return bgra;
}

}  // namespace

TEST(FileIcons, ByExtensionAndFolderWithoutFiles) {
    // SHGFI_USEFILEATTRIBUTES makes the call go by the name and the attributes passed in, so none
    // of the names in this test has to exist on disk.
    SHFILEINFOW pdf{};
    ASSERT_NE(SHGetFileInfoW(L".pdf", FILE_ATTRIBUTE_NORMAL, &pdf, sizeof pdf,
                             SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    ASSERT_NE(pdf.hIcon, nullptr);
    EXPECT_EQ(IconSize(pdf.hIcon).cx, 16);
    EXPECT_EQ(IconSize(pdf.hIcon).cy, 16);
    EXPECT_STREQ(pdf.szTypeName, L"PDF document");

    // "Papers" has no extension, so FILE_ATTRIBUTE_DIRECTORY alone marks it as a folder.
    SHFILEINFOW folder{};
    ASSERT_NE(SHGetFileInfoW(L"Papers", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder,
                             SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    EXPECT_STREQ(folder.szTypeName, L"File folder");
    EXPECT_NE(Pixels(folder.hIcon), Pixels(pdf.hIcon));

    // The upper-case extension must still find an icon, now 32 pixels wide instead of 16, while
    // the display name keeps its case.
    SHFILEINFOW large{};
    ASSERT_NE(SHGetFileInfoW(L"x.PDF", FILE_ATTRIBUTE_NORMAL, &large, sizeof large,
                             SHGFI_ICON | SHGFI_LARGEICON | SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME),
              0u);
    EXPECT_EQ(IconSize(large.hIcon).cx, 32);
    EXPECT_STREQ(large.szDisplayName, L"x.PDF");

    // An unknown extension: a generic document and "<EXT> File".
    SHFILEINFOW unknown{};
    // The type name is built from the extension in upper case: "notes.qqzz" gives "QQZZ File".
    ASSERT_NE(SHGetFileInfoW(L"notes.qqzz", FILE_ATTRIBUTE_NORMAL, &unknown, sizeof unknown,
                             SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    EXPECT_STREQ(unknown.szTypeName, L"QQZZ File");
    EXPECT_EQ(IconSize(unknown.hIcon).cx, 16);
    // SHGFI_ICON gives the caller icons of its own, so each one has to be destroyed here.
    for (HICON i : {pdf.hIcon, folder.hIcon, large.hIcon, unknown.hIcon}) EXPECT_TRUE(DestroyIcon(i));
}

TEST(FileIcons, TheSystemImageListGathersEachTypeOnce) {
    SHFILEINFOW a{}, b{}, c{};
    // With SHGFI_SYSICONINDEX the return value is the image list itself and iIcon the position in
    // it. The list belongs to the system, and no hIcon is requested, so this test frees nothing.
    const UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
    auto list = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"a.pdf", FILE_ATTRIBUTE_NORMAL, &a, sizeof a, flags));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"b.pdf", FILE_ATTRIBUTE_NORMAL, &b, sizeof b, flags)), list);
    EXPECT_EQ(a.iIcon, b.iIcon);
    SHGetFileInfoW(L"c.txt", FILE_ATTRIBUTE_NORMAL, &c, sizeof c, flags);
    EXPECT_NE(c.iIcon, a.iIcon);
    // A lower bound, because the list is shared and may already hold icons from earlier calls.
    EXPECT_GE(ImageList_GetImageCount(list), 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
}

TEST(FileIcons, RealPathsNeedTheirFile) {
    vemo::test::TempDir dir;
    const std::string file = dir.str() + "/paper.pdf";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is queried.
    std::ofstream(file) << "%PDF-1.4\n";
    SHFILEINFOW info{};
    // Without SHGFI_USEFILEATTRIBUTES the path itself is looked up and the attribute argument of 0
    // plays no part.
    EXPECT_NE(SHGetFileInfoW(vemo::platform::WidePath(file).c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    EXPECT_STREQ(info.szTypeName, L"PDF document");
    EXPECT_NE(SHGetFileInfoW(vemo::platform::WidePath(dir.str()).c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    EXPECT_STREQ(info.szTypeName, L"File folder");
    EXPECT_EQ(SHGetFileInfoW(vemo::platform::WidePath(dir.str() + "/missing.pdf").c_str(), 0, &info, sizeof info,
                             SHGFI_TYPENAME),
              0u);
}
