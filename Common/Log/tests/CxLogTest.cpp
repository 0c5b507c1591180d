// The logger seen from outside: a helper program reads the log.cfg of this test's root, logs
// and ends; the test reads the files it left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using vemo::test::ReadFile;
using vemo::test::Root;
using vemo::test::RunProgram;
using vemo::test::WriteFile;

namespace {

// Serves two purposes: the name the helper is started and copied by, and the start of the expected
// log file names, since the logger puts the module name there.
const char kModule[] = "host-cxlog";

// Tests that loop over cases call this again and rely on the new text replacing the old one. The
// tests of a root without a log.cfg must not call it.
void WriteConfig(const std::string& text) {
    WriteFile(Root() / "Documents" / "Ostar" / "Vemo Lumio" / "log.cfg", text);
}

// A log folder of its own, named in a config with the given other lines (CR LF separated).
fs::path Configure(const std::string& folder, const std::string& lines = "") {
    fs::path dir = Root() / folder;
    // The literal is one backslash followed by CR LF, so a native path ends in a Windows
    // separator. The tests look for the files inside dir, so the logger has to take that backslash
    // as the end of a folder name.
    WriteConfig("path|" + dir.string() + "\\\r\n" + lines);
    return dir;
}

// The callers read the log files as soon as this returns, so it must not return before the helper
// has ended.
int Log(const std::vector<std::string>& args) { return RunProgram(kModule, args); }

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    // A missing folder counts as an empty one, so a test can check that nothing was written
    // without knowing whether the folder was made.
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

std::string OnlyFileText(const fs::path& dir) {
    auto names = FilesIn(dir);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. With no file the test is marked failed and the empty text yields no lines.
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? std::string() : ReadFile(dir / names[0]);
}

// Lines without their CR LF; fails the test when a line does not end with exactly one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    // For "a\r\nb\r\n" the breaks are found at 1 and 4, pos goes 0, 3, 6, and the loop ends at the
    // size, 6. An empty line is kept as an empty string, so a doubled break changes the line count
    // the tests check.
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // Without this, npos + 2 would wrap round to 1 and the loop could scan the same text
        // forever.
        if (end == std::string::npos) break;
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// Matches 23 characters, as in "2026-12-15 10:20:30.456". A space follows at index 23, which is
// why the tests take the level name and text from index 24.
const std::string kTime = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

}  // namespace

// The expected week 50 counts from the year's first Monday: in 2026 that is January 5, and Monday
// December 14 comes 49 weeks later, so the 15th is in week 50. ISO numbering would give 51. An
// unknown period type (9) falls back to the daily name, and moduleLogName 0 drops the name but
// keeps the underscore.
TEST(CxLog, FileNamesOfEveryPeriodType) {
    struct Case {
        const char* lines;
        std::string file;
    } cases[] = {
        {"", std::string(kModule) + "_20261215.log"},
        {"periodType|0\r\n", std::string(kModule) + "_20261215.log"},
        {"periodType|2\r\n", std::string(kModule) + "_202650.log"},  // week 50, weeks start on Monday
        {"periodType|3\r\n", std::string(kModule) + "_202612.log"},
        {"periodType|4\r\n", std::string(kModule) + "_2026.log"},
        {"periodType|9\r\n", std::string(kModule) + "_20261215.log"},
        {"moduleLogName|0\r\n", "_20261215.log"},
        {"periodType|\r\nmoduleLogName|\r\n", std::string(kModule) + "_20261215.log"},  // empty values change nothing
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new folder for each case, since files left by earlier cases would break the comparison
        // with a one-name list.
        fs::path dir = Configure("period" + std::to_string(n++), c.lines);
        ASSERT_EQ(Log({"--date", "2026-12-15", "levels"}), 0);
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{c.file}) << c.lines;
    }
}

TEST(CxLog, LineFormatWithAndWithoutFunctionNames) {
    fs::path on = Configure("on");
    ASSERT_EQ(Log({"--date", "2026-12-15", "levels"}), 0);
    auto lines = Lines(OnlyFileText(on));
    // ASSERT, because the loop below indexes four lines and would read past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 4u);
    // In the order of the ECxLogLevel values, so i is both the index here and the number in the
    // text "level0" to "level3".
    const char* names[] = {"Message", "Warning", "Exception", "Error"};
    for (int i = 0; i < 4; ++i) {
        std::regex re("^" + kTime + " " + names[i] + R"( cxlog\.cpp\(Reporter::Levels, \d+\): level)" +
                      std::to_string(i) + "$");
        EXPECT_TRUE(std::regex_match(lines[i], re)) << lines[i];
    }
    // With --date the time of day is fixed as well, so the first entry's stamp can be compared to
    // the millisecond.
    EXPECT_EQ(lines[0].substr(0, 23), "2026-12-15 10:20:30.456");

    fs::path off = Configure("off", "funcName|0\r\n");
    ASSERT_EQ(Log({"levels"}), 0);
    lines = Lines(OnlyFileText(off));
    ASSERT_EQ(lines.size(), 4u);
    // funcName|0 removes the source file and line number along with the function: the text follows
    // the level name directly.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("^" + kTime + " Warning level1$"))) << lines[1];
}

TEST(CxLog, EntriesNameTheCallersFileOrTheSourceAndFunctionTheyGive) {
    fs::path dir = Configure("sources");
    ASSERT_EQ(Log({"sources"}), 0);
    auto lines = Lines(OnlyFileText(dir));
    ASSERT_EQ(lines.size(), 4u);
    const std::string expected[] = {
        R"( Message cxlog\.cpp\(Reporter::Sources, \d+\): own file a)",
        R"( Warning SyncTask\(Reporter::Sources, \d+\): named source 2)",
        R"( Error Connect\(CConnect::Insert, \d+\): named function 3)",
        // Logging leaves the thread's last error as it was.
        R"( Message cxlog\.cpp\(Reporter::Sources, \d+\): last error 77)",
    };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex("^" + kTime + expected[i] + "$"))) << lines[i];
}

// Detail lines are written only while the site settings ask for them, in the forms of the
// entries that name their source and function, or the caller's file and function.
TEST(CxLog, DetailLinesFollowTheSiteSettingsInTheFormsOfTheOtherEntries) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "detail lines asked for" : "no detail lines");
        fs::path dir = Configure(on ? "details-on" : "details-off");
        // Rewritten on each pass before the helper starts, so the setting is the only thing that
        // changes what the helper writes.
        WriteFile(Root() / "SiteSettings.ini", std::string("[SiteSettings]\r\nNeedWriteDetailLog=") + (on ? "1" : "0") + "\r\n");
        ASSERT_EQ(Log({"details"}), 0);
        const auto lines = Lines(OnlyFileText(dir));
        std::vector<std::string> expected;
        if (on) {
            // The 0 in two of these patterns is the line number the caller chose, while [1-9]\d*
            // demands a real one. The texts with "%d%s" and "%s" must come out unformatted.
            expected = {R"( Message Connect\(CConnect::Insert, \d+\): wide names 1)",
                        R"( Message cxlog\.cpp\(Reporter::Details, \d+\): own file 2)",
                        R"( Message SyncTask\(Reporter::Details, \d+\): named source 3)",
                        // A line of the caller's choosing, and a text that is no format.
                        R"( Message SimpleFrame\(CSimpleFrame::OnClose, 0\): line of its own 4)",
                        R"( Message SimpleFrame\(CSimpleFrame::OnClose, 0\): as it stands: 100%d%s)",
                        R"( Message Connect\(CConnect::Insert, [1-9]\d*\): wide names, then %s text)"};
        }
        // This entry does not depend on the setting. With detail lines off it is the only one, so
        // the file still exists and shows that the helper ran; with them on there are seven.
        expected.push_back(R"( Message cxlog\.cpp\(Reporter::Details, \d+\): always 5)");
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex("^" + kTime + expected[i] + "$"))) << lines[i];
    }
}

TEST(CxLog, LowestLevelFilter) {
    struct Case {
        const char* lines;
        std::vector<std::string> levels;
    } cases[] = {
        {"", {"Message", "Warning", "Exception", "Error"}},
        {"level|2\r\n", {"Exception", "Error"}},
        {"level|4\r\n", {}},
        {"level|1\r\nlevel|3\r\n", {"Error"}},  // a later line overrides an earlier one
        {"level|-1\r\nother|5\r\n", {"Message", "Warning", "Exception", "Error"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        fs::path dir = Configure("level" + std::to_string(n++), std::string("funcName|0\r\n") + c.lines);
        ASSERT_EQ(Log({"levels"}), 0);
        std::vector<std::string> seen;
        // level|4 lies above the highest level, 3, so no entry passes and no file appears.
        // OnlyFileText would fail the test there, as it expects exactly one file.
        if (!FilesIn(dir).empty()) {
            // Cuts out the level name: in "2026-12-15 10:20:30.456 Exception level2" it starts at
            // 24, the next space is at 33, and the length is 9.
            for (const auto& l : Lines(OnlyFileText(dir))) seen.push_back(l.substr(24, l.find(' ', 24) - 24));
        }
        EXPECT_EQ(seen, c.levels) << c.lines;
    }
}

TEST(CxLog, LinuxLineBreaksInTheConfigWorkToo) {
    fs::path dir = Root() / "lf";
    // Written directly because Configure ends the path line with CR LF. If a bare LF did not
    // separate the settings, the level and function name settings would not take effect and the
    // checks below would fail.
    WriteConfig("path|" + dir.string() + "/\nlevel|3\nfuncName|0\n");
    ASSERT_EQ(Log({"levels"}), 0);
    auto lines = Lines(OnlyFileText(dir));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("^" + kTime + " Error level3$"))) << lines[0];
}

TEST(CxLog, TextEndingInCrLfGetsOneLineBreak) {
    fs::path dir = Configure("crlf", "funcName|0\r\n");
    ASSERT_EQ(Log({"crlf"}), 0);
    std::string text = OnlyFileText(dir);
    // Two breaks in a row would be an empty line, the sign that the logger added its own break to
    // a text that already had one.
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);
    auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(24), "Message first");
    EXPECT_EQ(lines[1].substr(24), "Message second");
}

TEST(CxLog, ByteBlockIsDumpedInLinesOf76Characters) {
    fs::path dir = Configure("dump");
    ASSERT_EQ(Log({"dump"}), 0);
    auto lines = Lines(OnlyFileText(dir));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("^" + kTime + R"( Message Dump\.cpp\(Dump::Run, 7\): dump$)")))
        << lines[0];
    EXPECT_EQ(lines[1] + "\r\n",
              "00000000: 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 0123456789ABCDEF\r\n");
    // The second line holds the last 4 of 20 bytes. The 12 missing ones are padded with 3 spaces
    // each, 36 in all, so the text column stays aligned. There 01, 02 and 7F show as spaces and 7A
    // as "z", followed by 12 spaces for the missing bytes.
    EXPECT_EQ(lines[2] + "\r\n", "00000010: 01 02 7F 7A " + std::string(36, ' ') + "   z" + std::string(12, ' ') + "\r\n");
    // 8 offset digits, a colon and a space, 16 times 3 for the bytes, 16 text characters and CR
    // LF: 8 + 2 + 48 + 16 + 2 = 76.
    EXPECT_EQ(lines[1].size() + 2, 76u);
    EXPECT_EQ(lines[2].size() + 2, 76u);
}

TEST(CxLog, PathNamingTheTempVariable) {
    vemo::test::TempDir temp("vemo-cxlog-temp");
    // Has to be set before the helper starts, since the helper gets its environment from this
    // process and expands %TEMP% itself.
    setenv("TEMP", temp.str().c_str(), 1);
    WriteConfig("path|%TEMP%\\\r\nfuncName|0\r\n");
    ASSERT_EQ(Log({"--date", "2026-12-15", "levels"}), 0);
    EXPECT_EQ(FilesIn(temp.path()), std::vector<std::string>{std::string(kModule) + "_20261215.log"});
    unsetenv("TEMP");
}

TEST(CxLog, TextIsAnsiAndLongTextsAreCut) {
    fs::path dir = Configure("ansi", "funcName|0\r\n");
    ASSERT_EQ(Log({"text", "\xE4\xB8\xAD\xE6\x96\x87"}), 0);  // "中文", UTF-8 is the ANSI code page
    // Searching with the level name in front and CR LF behind shows that no byte was added or lost
    // at either end.
    EXPECT_NE(OnlyFileText(dir).find("Message \xE4\xB8\xAD\xE6\x96\x87\r\n"), std::string::npos);

    fs::path gbk = Configure("gbk", "funcName|0\r\n");
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    ASSERT_EQ(Log({"text", "\xD6\xD0\xCE\xC4"}), 0);  // the same text as GBK bytes
    unsetenv("VEMO_ANSI_CODEPAGE");
    // The file must hold the same GBK bytes that went in. A logger that always wrote UTF-8 would
    // leave E4 B8 AD E6 96 87 here instead.
    EXPECT_NE(OnlyFileText(gbk).find("Message \xD6\xD0\xCE\xC4\r\n"), std::string::npos);

    fs::path cut = Configure("long", "funcName|0\r\n");
    ASSERT_EQ(Log({"long"}), 0);
    auto lines = Lines(OnlyFileText(cut));
    ASSERT_EQ(lines.size(), 1u);
    // Lines has taken off the CR LF, so 5117 characters remain. The time stamp and level name
    // count towards that limit, which leaves less room for the text itself.
    EXPECT_EQ(lines[0].size() + 2, 5119u);  // cut to the line buffer, still ending with CR LF
}

TEST(CxLog, NoEntryLostFromEightThreadsAndEachThreadKeepsItsOrder) {
    fs::path dir = Configure("threads", "funcName|0\r\n");
    ASSERT_EQ(Log({"threads", "8", "10000"}), 0);
    auto lines = Lines(OnlyFileText(dir));
    ASSERT_EQ(lines.size(), 80000u);
    // Maps a thread to the number its next line must carry. A thread not seen yet starts at 0,
    // because operator[] inserts a zero.
    std::map<int, int> next;
    for (const auto& l : lines) {
        int t = -1, j = -1;
        ASSERT_EQ(std::sscanf(l.c_str() + 24, "Message t%d %d", &t, &j), 2) << l;
        // After "t3 4" the next line of thread 3 must be 5: a 6 means a lost entry, a 4 a repeated
        // one. Lines of different threads may interleave in any way.
        ASSERT_EQ(j, next[t]) << "thread " << t;
        next[t] = j + 1;
    }
    EXPECT_EQ(next.size(), 8u);
}

TEST(CxLog, LinesQueuedJustBeforeReturnFromMainReachTheFile) {
    fs::path dir = Configure("exit", "funcName|0\r\n");
    ASSERT_EQ(Log({"exit", "20000"}), 0);
    auto lines = Lines(OnlyFileText(dir));
    // The count shows that nothing was dropped, and the last line, numbered from 0, that the end
    // of the queue was written too.
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.back().substr(24), "Message exit 19999");
}

TEST(CxLog, InstanceAfterTheLoggerWasDestroyedThrows) {
    // The returned folder is not needed: the result comes back through the marker file, as the
    // logger is gone when the helper gets it.
    Configure("after");
    fs::path marker = Root() / "after.marker";
    ASSERT_EQ(Log({"after-exit", marker.string()}), 0);
    // Compares the whole message of the exception CxLog::Instance throws, so changing that text
    // means changing this line.
    EXPECT_EQ(ReadFile(marker), "CxLog has destroy!");
}

TEST(CxLog, LoggingAfterTheLoggerWasDestroyedReturnsAndWritesNothing) {
    fs::path dir = Configure("after-log");
    fs::path marker = Root() / "after-log.marker";
    ASSERT_EQ(Log({"log-after-exit", marker.string()}), 0);
    // The marker proves two things: the late call came back, and the thread's last error was still
    // 1234 after it.
    EXPECT_EQ(ReadFile(marker), "returned, last error 1234");
    auto lines = Lines(OnlyFileText(dir));
    // Only the entry logged before the exit may be there; a second line would mean the late one
    // was written.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("before exit"), std::string::npos) << lines[0];
}

TEST(CxLog, WithoutAConfigOfTheRootTheOneBesideTheProgramKeepsTheLogsUnderTheRoot) {
    // No log.cfg below the root: the one beside the programs applies. It is the default
    // configuration, which names the user's application-data folder, and that folder is the
    // root's: two roots never write into one log file.
    fs::path besideProgram = vemo::test::BinDir() / "log.cfg";
    ASSERT_TRUE(fs::exists(besideProgram));
    EXPECT_NE(ReadFile(besideProgram).find("path|%appdata%\\Ostar\\Vemo Lumio\\Log\\\r\n"), std::string::npos);
    // Differs from the dates the other tests pass, so a file of this name found beside the
    // programs cannot be one of theirs.
    ASSERT_EQ(Log({"--date", "2031-01-02", "levels"}), 0);
    const std::string file = std::string(kModule) + "_20310102.log";
    EXPECT_TRUE(fs::exists(Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log" / file));
    // A file here or in the next folder would mean the logs went beside the programs instead of
    // under the root.
    EXPECT_FALSE(fs::exists(vemo::test::BinDir() / "Log" / file));
    EXPECT_FALSE(fs::exists(vemo::test::TestBinDir() / "Log" / file));
}

TEST(CxLog, AProgramWithoutAnyConfigLogsInTheUsersLogFolderAndWritesNothingBesideItself) {
    // A program of a folder of its own, without a log.cfg beside it, on a root without one:
    // the user's log folder of the root, the one the shipped configuration names.
    const fs::path folder = Root() / "programs";
    fs::create_directories(folder);
    // Only the program is copied, so the new folder has no log.cfg for the logger to find.
    fs::copy_file(vemo::test::ProgramPath(kModule), folder / kModule);
    ASSERT_EQ(RunProgram((folder / kModule).string(), {"--date", "2031-01-03", "levels"}), 0);
    const std::string file = std::string(kModule) + "_20310103.log";
    EXPECT_TRUE(fs::exists(Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log" / file));
    // FilesIn lists folders as well, so this also rules out an empty Log folder beside the
    // program.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{kModule});
}

TEST(CxLog, TheLastLinesOfAProgramWithoutAnyConfigReachTheUsersLogFolderToo) {
    // The batch the logger's destruction writes at the program's exit goes where the earlier
    // ones went, though the statics made after the logger are gone by then.
    const fs::path folder = Root() / "exiting";
    fs::create_directories(folder);
    fs::copy_file(vemo::test::ProgramPath(kModule), folder / kModule);
    ASSERT_EQ(RunProgram((folder / kModule).string(), {"--date", "2031-01-04", "flushed-then-exit"}), 0);
    const fs::path file =
        Root() / "User" / "AppData" / "Roaming" / "Ostar" / "Vemo Lumio" / "Log" / (std::string(kModule) + "_20310104.log");
    auto lines = Lines(ReadFile(file));
    // Both batches must be in this one file. If the one written at exit had gone elsewhere, only
    // the "while running" line would be here.
    ASSERT_EQ(lines.size(), 2u) << ReadFile(file);
    EXPECT_NE(lines[0].find("while running"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("at exit"), std::string::npos) << lines[1];
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{kModule});
}
