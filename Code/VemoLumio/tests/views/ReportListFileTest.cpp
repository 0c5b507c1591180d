// The report list file's format (a hex golden, damaged files), the size and time texts of the
// report list, unique export names, and the test tool that reads and writes the file with the
// program's own reader and writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads two hex digits per byte and skips spaces one at a time, so a space may stand between pairs
// but not inside one. A single digit left at the end is dropped.
std::vector<BYTE> Hex(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Two entries: "C:\a.docx" with 0 and "报告.doc" with 7.
const std::string kGolden =
    "02000000"
    "14000000 43003a005c0061002e0064006f0063007800 0000 00000000"
    "0e000000 a562 4a54 2e00 6400 6f00 6300 0000 07000000";

// For an empty vector data() may be null, so the reader can be handed a null pointer with size 0.
SReportList Decode(const std::vector<BYTE>& b) { return ReportList::Decode(b.data(), b.size()); }

}  // namespace

// Checks both directions against fixed bytes, since a reader and a writer that changed together
// would still agree with each other. The lengths count bytes and include the terminator:
// "C:\a.docx" is 9 UTF-16 units, so 18 + 2 = 20, stored as 14000000.
TEST(ReportListFile, AGoldenFileReadsAsItsTwoEntriesAndTheSameListWritesTheSameBytes) {
    const std::vector<BYTE> golden = Hex(kGolden);
    const SReportList list = Decode(golden);
    EXPECT_FALSE(list.damaged) << list.fault;
    const std::vector<SReportEntry> expected{{L"C:\\a.docx", 0}, {L"报告.doc", 7}};
    EXPECT_EQ(list.entries, expected);
    EXPECT_EQ(ReportList::Encode(list.entries), golden);
    // An empty file is an empty list; an empty list is written as a count of 0.
    EXPECT_TRUE(Decode({}).entries.empty());
    EXPECT_FALSE(Decode({}).damaged);
    EXPECT_EQ(ReportList::Encode({}), Hex("00000000"));
}

TEST(ReportListFile, ADamagedFileKeepsTheEntriesReadCompletelyAndNothingElse) {
    const std::vector<BYTE> golden = Hex(kGolden);
    // 32 bytes. The second entry takes 4 + 14 + 4 = 22, so the golden file is 54 bytes long.
    const size_t first = 4 + 4 + 20 + 4;  // the count and the whole first entry
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        size_t kept;
    };
    auto cut = [&](size_t n) { return std::vector<BYTE>(golden.begin(), golden.begin() + static_cast<long>(n)); };
    // Replaces just the count, low byte first: 3 becomes 03 00 00 00 and -1 becomes ff ff ff ff.
    // Both entries stay intact behind it.
    auto withCount = [&](int32_t count) {
        std::vector<BYTE> b = golden;
        b[0] = static_cast<BYTE>(count), b[1] = static_cast<BYTE>(count >> 8), b[2] = static_cast<BYTE>(count >> 16),
        b[3] = static_cast<BYTE>(count >> 24);
        return b;
    };
    // Keeps the count of 2 and the intact first entry, then puts the given bytes in place of the
    // second. The fault is therefore met after one good entry, and one is kept.
    auto second = [&](const std::string& hex) {
        std::vector<BYTE> b = cut(first);
        const std::vector<BYTE> tail = Hex(hex);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // A negative count keeps nothing although both entries are whole, while a count of 3 keeps the
    // two that are there. One byte too many marks the file damaged but costs no entry.
    const Case cases[] = {
        {"count cut short", Hex("0200"), 0},
        {"count beyond the entries", withCount(3), 2},
        {"negative count", withCount(-1), 0},
        {"cut inside the first path", cut(15), 0},
        {"cut inside the second entry's length", cut(first + 2), 1},
        {"cut before the second number", cut(golden.size() - 2), 1},
        {"negative length", second("feffffff 0000 00000000"), 1},
        {"odd length", second("03000000 410000 00000000"), 1},
        {"length beyond the file", second("00010000 4100 0000 00000000"), 1},
        {"no terminator", second("04000000 4100 4200 00000000"), 1},
        {"a zero inside the path", second("06000000 0000 4100 0000 00000000"), 1},
        {"trailing bytes", [&] { auto b = golden; b.push_back(0); return b; }(), 2},
    };
    for (const Case& c : cases) {
        const SReportList list = Decode(c.bytes);
        EXPECT_TRUE(list.damaged) << c.what;
        EXPECT_FALSE(list.fault.empty()) << c.what;
        // Must stop the test on a mismatch, because the next line indexes the first entry.
        ASSERT_EQ(list.entries.size(), c.kept) << c.what;
        if (c.kept > 0) EXPECT_EQ(list.entries[0].path, L"C:\\a.docx") << c.what;
    }
}

// The size is divided by 1024, rounded to two decimals and grouped by thousands. 1023 bytes are
// 0.999 KB and give 1.00; 999 * 1024 + 1000 bytes are 999.977 KB and give 999.98.
TEST(ReportListFile, SizeTexts) {
    const std::pair<uint64_t, const wchar_t*> cases[] = {
        {0, L"0.00KB"},
        {1023, L"1.00KB"},
        {1024000, L"1,000.00KB"},
        {1048576, L"1,024.00KB"},
        {1024000000, L"1,000,000.00KB"},
        {1023 * 1024 + 512, L"1,023.50KB"},
        {999 * 1024 + 1000, L"999.98KB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST(ReportListFile, TimesAreLocalWithTheOffsetOfTheirOwnDate) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned. The pointer itself
    // is used later only to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    // Central European time: +1 in winter, +2 in summer (from the last Sunday of March).
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // SystemTimeToFileTime applies no time zone, so the arguments are UTC and the offset in the
    // expected texts comes from FileTimeText alone.
    auto at = [](int y, int mo, int d, int h, int mi, int s) {
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(mo), t.wDay = static_cast<WORD>(d);
        t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(s);
        FILETIME ft{};
        SystemTimeToFileTime(&t, &ft);
        return ft;
    };
    EXPECT_EQ(FileTimeText(at(2024, 7, 1, 21, 30, 5)), L"2024-7-1 23:30:05");   // summer: UTC+2
    EXPECT_EQ(FileTimeText(at(2024, 1, 15, 22, 30, 0)), L"2024-1-15 23:30:00");  // winter: UTC+1
    EXPECT_EQ(FileTimeText(at(2024, 12, 31, 23, 0, 9)), L"2025-1-1 0:00:09");     // across midnight and the year
    // The zone belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are EXPECT, not ASSERT, so a failure still gets here.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();

    // A missing document: no times, no size.
    std::wstring created = L"x", written = L"x";
    // Starts with values the call has to overwrite. A size left at 7 would print as 0.01KB, since
    // 7 / 1024 is 0.0068.
    uint64_t size = 7;
    FileFacts((vemo::test::Root() / "missing.docx").wstring(), created, written, size);
    EXPECT_EQ(created, L"");
    EXPECT_EQ(written, L"");
    EXPECT_EQ(FormatFileSize(size), L"0.00KB");
}

TEST(ReportListFile, UniqueNamesAndReportDocumentTypes) {
    const auto dir = vemo::test::Root() / "export";
    std::filesystem::create_directories(dir);
    const std::wstring a = (dir / "a.docx").wstring();
    vemo::test::WriteFile(dir / "a.docx", "1");
    EXPECT_EQ(MakeUniqueFileName(a), (dir / "a_vemonew1.docx").wstring());
    vemo::test::WriteFile(dir / "a_vemonew1.docx", "2");
    EXPECT_EQ(MakeUniqueFileName(a), (dir / "a_vemonew2.docx").wstring());
    // Nothing here creates this file, yet the name still gets number 1: the suffix is added even
    // to a free name. Without an extension it goes at the end.
    EXPECT_EQ(MakeUniqueFileName(L"C:\\d\\noext"), L"C:\\d\\noext_vemonew1");

    // Case does not matter, and a dot in a folder name is not taken for the extension.
    for (const wchar_t* ok : {L"a.doc", L"b.DOCX", L"c.dot", L"d.docm", L"e.rtf", L"f.dotx", L"C:\\x.y\\g.Doc"})
        EXPECT_TRUE(IsReportDocument(ok)) << vemo::text::WideToUtf8(ok);
    // Only the last extension of the file name counts, and a trailing space is not trimmed away.
    for (const wchar_t* bad : {L"a.exe", L"b.doc.sh", L"c", L"C:\\x.doc\\run", L"d.docx ", L"e.desktop"})
        EXPECT_FALSE(IsReportDocument(bad)) << vemo::text::WideToUtf8(bad);
}

TEST(ReportListFile, TheToolDumpsAddsAndRefusesToRewriteADamagedFile) {
    const auto file = vemo::test::Root() / "tool" / "ReportList.dat";
    int status = -1;
    // The first add makes the folder and the file with the count 1.
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-reportlist", {"add", file.string(), "/d/一.docx"}), 0);
    // The optional last argument is the entry's number; the first add left it out and got 0. New
    // entries go to the end.
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-reportlist", {"add", file.string(), "/d/二.doc", "5"}), 0);
    EXPECT_EQ(vemo::test::ProgramOutput("host-vemolumio-reportlist", {"dump", file.string()}, &status),
              "0\t/d/一.docx\n5\t/d/二.doc\n");
    EXPECT_EQ(status, 0);
    // Cut inside the second entry: the first is shown, the file is damaged and stays as it is.
    std::string bytes = vemo::test::ReadFile(file);
    // The last 6 bytes are the second path's terminator (2) and its number (4), so its length now
    // reaches past the end of the file.
    bytes.resize(bytes.size() - 6);
    vemo::test::WriteFile(file, bytes);
    EXPECT_EQ(vemo::test::ProgramOutput("host-vemolumio-reportlist", {"dump", file.string()}, &status), "0\t/d/一.docx\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(vemo::test::RunProgram("host-vemolumio-reportlist", {"add", file.string(), "/d/三.doc"}), 2);
    // Writing back only what could be read would drop the remains of the second entry, hence the
    // comparison of all bytes.
    EXPECT_EQ(vemo::test::ReadFile(file), bytes);
}
