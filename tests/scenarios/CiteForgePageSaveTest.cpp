// The whole-page save end to end: host-citeforge-dialog's page save, answered by script, against
// the data server and a loopback site. The record of type 6 points into the sync folder's
// "webpage" folder, where the page lies with its resource folder; read from disk with the
// site gone, every reference of the page and its style sheets is local.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/SiteDouble.h"

namespace fs = std::filesystem;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"pages";

std::string T(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

class PageSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        sb = vault.get();
        unit = rv::SeedUnit(*sb, kUser, L"网页单元");
        folder = rv::SeedFolder(*sb, kUser, unit, unit, L"网页");
    }
    void TearDown() override {
        sb = nullptr;
        vault.Stop();
        if (HasFailure()) std::cerr << vemo::test::ReadFile(vault.OutputFile());
    }
    // The page save of `url` as `title`, confirmed with Enter (the whole page is preset).
    std::string SavePage(const std::string& url, const std::string& title, int* status) {
        const fs::path dir = work.path();
        vemo::test::WriteFile(dir / "script.txt", "key Return\n");
        std::string cmd = "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                          (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "' savehtml page --unit '" + T(unit) +
                          "' --folder '" + T(folder) + "' --title '" + title + "' --url '" + url + "' 2>stderr";
        return vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, status);
    }
    std::string MessageBoxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }

    rv::VaultWithSwitchboard vault;
    ISwitchboard* sb = nullptr;
    vemo::test::TempDir work{"page-save"};
    std::wstring unit, folder;
};

void ExpectLocalReferences(const fs::path& file, const std::regex& ref, const fs::path& base) {
    std::string bytes = vemo::test::ReadFile(file);
    if (bytes.rfind("\xFE\xFF", 0) == 0) {
        // A UTF-16 sheet (big-endian, ASCII references): its low bytes.
        std::string low;
        for (size_t i = 3; i < bytes.size(); i += 2) low += bytes[i];
        bytes = low;
    }
    const std::string text = std::regex_replace(bytes, std::regex("/\\*[^*]*\\*/"), "");
    size_t seen = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
        std::string target;
        for (size_t g = 1; g < it->size(); ++g)
            if ((*it)[g].matched) target = (*it)[g];
        if (target.empty() || target[0] == '#') continue;
        ++seen;
        EXPECT_EQ(target.find("http"), std::string::npos) << file << " names " << target;
        EXPECT_TRUE(fs::exists(base / target)) << file << " names " << target;
    }
    EXPECT_GT(seen, 0u) << file;
}

TEST_F(PageSaveTest, WholePageIsStoredWithItsResources) {
    fs::path page, resources;
    {
        vemo::test::SiteDouble site(fs::path(CAPTURE_TEST_DATA) / "styles");
        int status = -1;
        const std::string out = SavePage(site.Url("/index.html"), "样式/页面", &status);
        EXPECT_EQ(status, 0) << vemo::test::ReadFile(work.path() / "stderr");
        EXPECT_NE(out.find("result 1\n"), std::string::npos) << out;
        EXPECT_EQ(MessageBoxes().find("保存网页失败"), std::string::npos) << MessageBoxes();
        RecordList<SLiteratureInfo> filed;
        ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unit, kUser, folder, -1, -1), 0);
        ASSERT_EQ(filed.size(), 1u);
        EXPECT_EQ(filed[0]->sTitle, L"样式/页面");
        EXPECT_EQ(filed[0]->sLink, vemo::text::Utf8ToWide(site.Url("/index.html")));
        EXPECT_EQ(filed[0]->sStyle, L"6");
        // Stored below the sync folder (read back in full).
        const std::wstring tail = L"webpage\\样式_页面.html";
        ASSERT_GE(filed[0]->sPath.size(), tail.size());
        EXPECT_EQ(filed[0]->sPath.substr(filed[0]->sPath.size() - tail.size()), tail) << T(filed[0]->sPath);
        std::wstring sync;
        ASSERT_EQ(sb->GetSyncRootPath(sync, unit, kUser), 0);
        const fs::path root = vemo::platform::NativePath(sync);
        page = root / "webpage" / "样式_页面.html";
        resources = root / "webpage" / "样式_页面";
        ASSERT_TRUE(fs::exists(page)) << page;
        ASSERT_TRUE(fs::is_directory(resources));
    }
    // The site is gone: what the page shows comes from disk.
    ExpectLocalReferences(page, std::regex("(?:src|href)=\"([^\"]*)\""), page.parent_path());
    for (const auto& f : fs::directory_iterator(resources))
        if (f.path().extension() == ".css")
            ExpectLocalReferences(f.path(), std::regex("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s]*))"), resources);
}

TEST_F(PageSaveTest, RefusedPageShowsTheFailure) {
    vemo::test::SiteDouble site(fs::path(CAPTURE_TEST_DATA) / "styles");
    int status = -1;
    SavePage(site.Url("/missing.html"), "missing", &status);
    EXPECT_NE(MessageBoxes().find("保存网页失败"), std::string::npos) << MessageBoxes();
    RecordList<SLiteratureInfo> filed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(filed, unit, kUser, folder, -1, -1), 0);
    EXPECT_TRUE(filed.empty());
}

}  // namespace
