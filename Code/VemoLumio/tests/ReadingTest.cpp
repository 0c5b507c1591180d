// The full-text type check against the real reader engine and a stand-in that logs its loads
// and entries, the engine settings, the reading settings in the registry stand-in, the cache
// folder cleared, and the page-note pane's stand-in.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Header/Leafscan/Pixmill.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Reading/ReadingSettings.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/VemoLumio/tests/RecordingMarginalia.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ProcessLog.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;

namespace {

std::wstring W(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()); }
fs::path EngineDir() { return vemo::platform::NativePath(ReaderEngineFolder()); }

// The lines of a file without their newlines; a missing file gives none, like an empty one. A
// newline at the end adds no empty last line: "load\nclose\n" gives two entries.
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::string text = fs::exists(p) ? vemo::test::ReadFile(p) : "";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // On a last line without a newline, end is npos and the length is huge; substr cuts it to
        // what is left.
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST(FullTextType, ExtensionsAndTheFiveTypes) {
    const struct {
        const wchar_t* path;
        const wchar_t* ext;
        bool supported;
    } cases[] = {
        {L"C:\\papers\\Paper.PDF", L".pdf", true},
        {L"/home/u/paper.pdf.bak", L".bak", false},
        {L"D:\\papers\\README", L"", false},
        {L"D:\\a.b\\README", L"", false},
        {L"x.DOV", L".dov", true},
        {L"x.dovx", L".dovx", true},
        {L"x.dovp", L".dovp", true},
        {L"x.dove", L".dove", true},
        {L"x.epub", L".epub", false},
        {L"x.abcdefgh", L".abcdefgh", false},  // nine with the dot
        {L"x.abcdefghi", L"", false},          // ten: none
        {L"x.pdf.abcdefghij", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLowerCaseExtension(c.path), c.ext) << vemo::text::WideToUtf8(c.path);
        EXPECT_EQ(IsSupportedFullTextExtension(c.path), c.supported) << vemo::text::WideToUtf8(c.path);
    }
}

TEST(FullTextType, TheRealEngineOpensPdfsAndRefusesDamagedOnes) {
    vemo::test::TempDir dir("fulltext");
    ASSERT_TRUE(pdf::WriteTextPdf((dir.path() / "good.pdf").string(), 2, pdf::kA4Width, pdf::kA4Height));
    vemo::test::WriteFile(dir.path() / "bad.pdf", "%PDF-1.4\nnothing here\n");
    vemo::test::WriteFile(dir.path() / "empty.pdf", "");
    vemo::test::WriteFile(dir.path() / "book.dove", "an e-book");
    int supported = -1;

    // No engine folder: the reader control decides.
    fs::remove_all(EngineDir());
    // Even the damaged file passes here, because without an engine only the extension is judged.
    // This has to run before InstallReaderEngine, after which the same file is refused.
    EXPECT_EQ(CheckDocumentType(W(dir.path() / "bad.pdf"), &supported), 1);
    EXPECT_EQ(supported, 1);

    ASSERT_TRUE(vemo::lumio::InstallReaderEngine());
    const struct {
        const char* name;
        int supported, openable;
    } cases[] = {
        {"good.pdf", 1, 1}, {"bad.pdf", 1, 0}, {"empty.pdf", 1, 0}, {"missing.pdf", 1, 0},
        {"book.dove", 1, 0}, {"good.txt", 0, 0},
    };
    // Supported follows from the name alone, so missing.pdf is supported though it cannot be
    // opened. Setting -1 before each call keeps the answer of the previous case from passing for
    // this one.
    for (const auto& c : cases) {
        supported = -1;
        EXPECT_EQ(CheckDocumentType(W(dir.path() / c.name), &supported), c.openable) << c.name;
        EXPECT_EQ(supported, c.supported) << c.name;
    }
}

TEST(FullTextType, AnEngineThatOpensOnlyByWidePathIsLoadedAndFreedOnEveryCall) {
    const fs::path log = vemo::test::Root() / "engine.log";
    setenv("VEMO_FAKE_ENGINE_LOG", log.string().c_str(), 1);
    fs::remove_all(EngineDir());
    fs::create_directories(EngineDir());
    fs::create_symlink(vemo::test::BinDir() / "FakeLeafscan.so", EngineDir() / "Leafscan.so");
    int supported = 0;
    EXPECT_EQ(CheckDocumentType(L"/papers/open-me.pdf", &supported), 1);
    EXPECT_EQ(supported, 1);
    EXPECT_EQ(CheckDocumentType(L"/papers/not-me.pdf", &supported), 0);
    EXPECT_EQ(CheckDocumentType(L"/papers/throw.pdf", &supported), 0);
    // Each call has its own load and unload, so no library stays loaded between calls. The wide
    // path is tried after the ANSI one, and close follows only the open that succeeded. For
    // throw.pdf the unload must still come, although the engine threw.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"load", "open-ansi", "open-wide", "close", "unload",  //
                                                    "load", "open-ansi", "open-wide", "unload",           //
                                                    "load", "open-ansi", "open-wide", "unload"}));
    // The engine's fault is logged with what it threw.
    EXPECT_NE(vemo::test::ProcessLogText().find("the reading engine failed on /papers/throw.pdf: engine fault"),
              std::string::npos);
    unsetenv("VEMO_FAKE_ENGINE_LOG");
}

TEST(ReadingSettings, ValuesAndTheirDefaults) {
    // Needs a registry without a stored colour, so it comes before the writes. Missing and empty
    // both mean white, while a stored "0" is a real value, black, and must not be mistaken for
    // unset.
    EXPECT_EQ(ReadBkColor(), 0xFFFFFF);
    ASSERT_TRUE(RegWriteAppString(L"BkClr", L"BkColor", L""));
    EXPECT_EQ(ReadBkColor(), 0xFFFFFF);
    ASSERT_TRUE(RegWriteAppString(L"BkClr", L"BkColor", L"0"));
    EXPECT_EQ(ReadBkColor(), 0);
    ASSERT_TRUE(RegWriteAppString(L"BkClr", L"BkColor", L"13434828"));
    // 13434828 is 0xCCFFCC; the registry text is decimal.
    EXPECT_EQ(ReadBkColor(), 13434828);
    EXPECT_EQ(ReadForceBkColor(), 0);
    // Nothing is stored under this setting yet, so the caller's own default comes back.
    EXPECT_EQ(ReadHighlightNoteSet(7), 7);
    EXPECT_EQ(ReadLiteratureOptimize(0), 0);
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"LiteratureOptimize", L"2"));
    EXPECT_EQ(ReadLiteratureOptimize(0), 2);
    // The fallbacks "x" and 9 differ from all three values, so a value that was not saved cannot
    // pass unnoticed. The -1 shows that a negative number survives the way through text.
    for (int value : {0, 1, -1}) {
        SaveLiteratureOptimizeSetting(value);
        EXPECT_EQ(RegReadAppString(L"MainSetting", L"LiteratureOptimize", L"x"), std::to_wstring(value));
        EXPECT_EQ(ReadLiteratureOptimize(9), value);
    }
}

TEST(ReadingSettings, SystemSetChangesReachTheEngineTheReaderAndThePane) {
    ASSERT_TRUE(vemo::lumio::InstallReaderEngine());
    ASSERT_TRUE(RegWriteAppString(L"BkClr", L"BkColor", L"255"));
    ASSERT_TRUE(RegWriteAppString(L"BkClr", L"ForceBkColor", L"1"));
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"LiteratureOptimize", L"2"));
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"HighlightNoteSet", L"0"));
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"FloatbarNoteSet", L"0"));
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0"));

    CReadingSettings s;
    bool open = false;
    int redraws = 0;
    // The hooks capture by reference: setting open to true further down changes what documentOpen
    // answers, without binding it again.
    s.documentOpen = [&] { return open; };
    s.redrawReader = [&] { ++redraws; };
    s.marginalia = vemolumio_test::NewRecordingMarginalia();
    // Starts as true so that the change to false under kind 4 can be seen.
    s.m_bLiteratureOptimize = true;

    // Nothing while no document is open, but kind 11.
    for (int kind : {4, 10}) s.ModifySystemSet(kind);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(s.m_bLiteratureOptimize);
    // Still the object's own 1, although the registry already holds 0: stored values arrive only
    // through a ModifySystemSet call that takes effect.
    EXPECT_EQ(s.m_nHighlightNoteSet, 1);
    s.ModifySystemSet(11);
    EXPECT_EQ(s.m_strUIFrameSet, L"0");
    // No toolbar value was written above, so this is the default, next to the stored "0" of the
    // frame.
    EXPECT_EQ(s.m_strUIToolbarSet, L"1");

    open = true;
    s.ModifySystemSet(4);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(s.m_bLiteratureOptimize);  // "2" is not on for the view
    // The engine gets the stored number 2 itself, while the view's flag only knows on and off and
    // counts 2 as off.
    EXPECT_EQ(pixmill::Option("EnableStrictScale", -1), 2);
    EXPECT_EQ(pixmill::Option("ForceBackground", -1), 1);
    EXPECT_EQ(pixmill::Background(), 255u);
    EXPECT_EQ(pixmill::Paper(), 255u);

    s.ModifySystemSet(10);
    EXPECT_EQ(s.m_nHighlightNoteSet, 0);
    EXPECT_EQ(s.m_strFloatbarNoteSet, L"0");
    EXPECT_EQ(vemolumio_test::RecordedCalls(s.marginalia.get()), (std::vector<std::string>{"NewObject", "ReloadSettings"}));
    for (int kind : {0, 5, 12}) s.ModifySystemSet(kind);
    // Still the one redraw of kind 4: neither kind 10 nor the kinds 0, 5 and 12 ask the reader to
    // redraw.
    EXPECT_EQ(redraws, 1);
}

// The cache gets a link to a folder one level down and a link to a file at its top, both leading
// to the outside folder. Clearing must remove the links themselves and leave their targets as they
// were.
TEST(ReadingSettings, ClearingTheCacheDeletesReadOnlyFilesAndNeverFollowsLinks) {
    vemo::test::TempDir outside("outside");
    vemo::test::WriteFile(outside.path() / "keep.txt", "mine");
    const fs::path cache = vemo::test::Root() / "cache";
    fs::create_directories(cache / "sub" / "deeper");
    vemo::test::WriteFile(cache / "a.bin", "a");
    vemo::test::WriteFile(cache / "sub" / "deeper" / "ro.bin", "b");
    chmod((cache / "sub" / "deeper" / "ro.bin").c_str(), 0444);
    fs::create_directory_symlink(outside.path(), cache / "sub" / "link");
    fs::create_symlink(outside.path() / "keep.txt", cache / "file-link");

    ClearReadingCache(W(cache));
    // symlink_status looks at the entry itself. A plain exists would follow a link and report one
    // with a missing target as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache)));
    EXPECT_EQ(vemo::test::ReadFile(outside.path() / "keep.txt"), "mine");

    // A cache that is itself a link to a folder is left alone.
    fs::create_directory_symlink(outside.path(), cache);
    // The first call removed the folder, which freed its name for this link.
    ClearReadingCache(W(cache));
    EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
    // A folder that does not exist must simply be accepted; the call only has to return.
    ClearReadingCache(W(vemo::test::Root() / "no-such-folder"));
}

}  // namespace
