// The file information of the property dialogs: a path's parts, the type description read from
// the classes registry of the root (as another program registered it) and the size text of
// files written to disk.
#include <gtest/gtest.h>

#include <string>

#include "Common/Files/FileInfo.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

void SetDefault(const wchar_t* key, const void* data, DWORD size, DWORD type) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, nullptr, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
}
void SetText(const wchar_t* key, const std::wstring& text) {
    SetDefault(key, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), REG_SZ);
}

TEST(FileInfo, SplitsThePathOnceIntoItsParts) {
    struct SCase {
        const wchar_t* path;
        const char *title, *name, *ext, *folder, *last;
        int web;
    };
    const SCase cases[] = {
        {L"D:\\论文\\2024\\Report.PDF", "Report", "Report.PDF", ".pdf", "D:\\论文\\2024\\", "2024", 0},
        {L"D:\\a\\page.MHTML", "page", "page.MHTML", ".mhtml", "D:\\a\\", "a", 1},
        {L"D:\\a\\b\\index.htm", "index", "index.htm", ".htm", "D:\\a\\b\\", "b", 1},
        {L"D:\\noext", "noext", "noext", "", "D:\\", "", 0},
        {L"D:\\a\\..\\b\\.\\c.txt", "c", "c.txt", ".txt", "D:\\b\\", "b", 0},
        {L"", "", "", "", "", "", 0},
    };
    for (const SCase& c : cases) {
        CFileInfo info(c.path);
        EXPECT_EQ(WideToUtf8(info.GetFileTitle()), c.title) << WideToUtf8(c.path);
        EXPECT_EQ(WideToUtf8(info.GetFileName()), c.name) << WideToUtf8(c.path);
        EXPECT_EQ(WideToUtf8(info.GetExtension()), c.ext) << WideToUtf8(c.path);
        EXPECT_EQ(WideToUtf8(info.GetFolderPath()), c.folder) << WideToUtf8(c.path);
        EXPECT_EQ(WideToUtf8(info.GetLastFolderName()), c.last) << WideToUtf8(c.path);
        EXPECT_EQ(info.IsWebPage(), c.web) << WideToUtf8(c.path);
    }
    // A path past 260 characters is cut there, never overrun.
    CFileInfo longPath(L"D:\\" + std::wstring(400, L'x') + L".pdf");
    EXPECT_EQ(longPath.GetFullPath().size(), 260u);
    // SetPath forgets the parts of the path before.
    CFileInfo again(L"D:\\a\\one.pdf");
    EXPECT_EQ(again.GetFileTitle(), L"one");
    again.SetPath(L"D:\\a\\two.doc");
    EXPECT_EQ(again.GetFileTitle(), L"two");
    EXPECT_EQ(again.GetExtension(), L".doc");
}

TEST(FileInfo, TheTypeIsTheRegisteredDescriptionOfTheExtensionsProgId) {
    SetText(L".pdf", L"Lumio.pdf");
    SetText(L"Lumio.pdf", L"PDF 文档");
    SetText(L".dov", L"Lumio.dov");  // a ProgID without a key of its own: the ProgID
    SetText(L".bin", L"binfile");
    const DWORD number = 7;
    SetDefault(L"binfile", &number, sizeof number, REG_DWORD);  // a description of the wrong type
    SetDefault(L".odd", &number, sizeof number, REG_DWORD);     // an extension's value of the wrong type
    SetText(L".nothing", L"");
    struct SCase {
        const wchar_t* path;
        const char* type;
    };
    const SCase cases[] = {
        {L"D:\\a\\x.PDF", "PDF 文档"}, {L"D:\\a\\x.dov", "Lumio.dov"}, {L"D:\\a\\x.bin", "binfile"},
        {L"D:\\a\\x.odd", ""},         {L"D:\\a\\x.nothing", ""},     {L"D:\\a\\x.unknown", ""},
        {L"D:\\a\\noext", ""},
    };
    for (const SCase& c : cases) EXPECT_EQ(WideToUtf8(CFileInfo(c.path).GetTypeText()), c.type) << WideToUtf8(c.path);
}

TEST(FileInfo, TheSizeTextOfFilesOnDisk) {
    const auto root = vemo::test::Root();
    struct SCase {
        size_t bytes;
        const char* text;
    };
    const SCase cases[] = {
        {0, "0.00KB"},          {512, "0.50KB"},           {1023, "1.00KB"},        {1024 * 999, "999.00KB"},
        {1024 * 1000, "1,000.00KB"}, {1234567, "1,205.63KB"},
    };
    for (const SCase& c : cases) {
        const auto file = root / ("f" + std::to_string(c.bytes) + ".bin");
        vemo::test::WriteFile(file, std::string(c.bytes, 'x'));
        EXPECT_EQ(WideToUtf8(CFileInfo(Utf8ToWide(file.string())).GetSizeText()), c.text) << c.bytes;
    }
    EXPECT_EQ(WideToUtf8(CFileInfo(Utf8ToWide((root / "missing.pdf").string())).GetSizeText()), "0.00KB");
    EXPECT_EQ(WideToUtf8(CFileInfo::SizeText(1024ull * 1000 * 1000 + 1023)), "1,000,000.99KB");
    EXPECT_EQ(WideToUtf8(CFileInfo::SizeText(40ull << 40)), "42,949,672,960.00KB");  // past 32 bits
}

}  // namespace
