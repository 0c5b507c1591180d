// The compare dialog drawn, in host-cloudgate-compare over a running data server: its controls and
// rows, a click on another candidate, an edit of the stored record saved with the candidate's
// values in the empty fields only, a skip that writes nothing, and a task without candidates.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/CloudGate/Server/WebCommands.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/ScholarQueryDouble.h"

namespace {

// The seeding program, the switchboard calls and the dialog host must all use this same user, or
// they would not reach the same record.
const std::string kUser = "comparer";

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// Splits program output or a trace into lines and drops the empty ones, so a line break at the end
// adds nothing.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    // getline yields no field after a final tab, so an empty last value would vanish. "a\tb\t"
    // splits into a and b, and this adds the third, empty one. The checks on the number of fields
    // depend on it.
    if (!line.empty() && line.back() == '\t') f.emplace_back();
    return f;
}

class CompareDialogDrawn : public ::testing::Test {
protected:
    // Brings up the data server, lets the seeding program create one record, reads its ids from
    // the JSON it prints, then overwrites the record with known values. The order is fixed:
    // seeding needs the server, and the update needs the ids.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        SetSyncroName(W(kUser));
        ZySysUser::Instance().SetUser(W(kUser));
        int status = -1;
        const std::string out =
            vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", kUser, "--folders", "1", "--records", "1"}, &status);
        ASSERT_EQ(status, 0);
        Json::Value seed;
        std::istringstream in(out);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << out;
        unit = seed["units"][0]["guid"].asString();
        key = seed["units"][0]["folders"][0]["records"][0]["guid"].asString();
        // A journal article with a title, authors and media, and neither year nor volume.
        auto r = std::make_shared<SLiteratureInfo>();
        r->nMask = r->nMask2 = 0;
        r->sLiterGuid = W(key);
        r->sTitle = L"图论基础";
        r->sAuthors = L"张三";
        r->sMedia = r->sSource = L"数学学报";
        r->sStyle = L"5";
        // Year and volume are left empty on purpose while the authors are filled. The candidates
        // offer values for all of them, so a saved record shows which fields were completed and
        // which were kept.
        r->sYear.clear();
        r->sVolume.clear();
        r->nMask = 0x02 | 0x04 | 0x08 | 0x10 | 0x800 | 0x10000 | 0x2000000;
        ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
        candidates = (vemo::test::Root() / "candidates.jsonl").string();
        // One JSON object on each line. The first has the same title and offers year and volume,
        // the second is of another style and has its date only in sPubTime, and the third has no
        // date at all.
        vemo::test::WriteFile(candidates,
                              "{\"sTitle\":\"图论基础\",\"sAuthors\":\"王五\",\"sYear\":\"2001\",\"sVolume\":\"7\","
                              "\"sPubTime\":\"2001-03-01\",\"sSource\":\"数学进展\",\"sStyle\":\"5\"}\n"
                              "{\"sTitle\":\"图论基础教程\",\"sAuthors\":\"李四;赵六\",\"sPubTime\":\"2003\","
                              "\"sSource\":\"科学出版社\",\"sStyle\":\"1\"}\n"
                              "{\"sTitle\":\"Graph Basics\",\"sAuthors\":\"Smith, John\",\"sSource\":\"Journal\","
                              "\"sStyle\":\"5\"}\n");
    }
    // Runs the dialog host on the seeded record and returns its output, with its exit code in
    // status. A script is handed over through the environment, which the child inherits. Both
    // variables are removed after the run, so a later call without a script is not driven by the
    // previous one.
    std::string Host(std::vector<std::string> args, int* status, const std::string& script = "") {
        std::vector<std::string> all{"--user", kUser, "--unit", unit, "--literature", key};
        all.insert(all.end(), args.begin(), args.end());
        const auto file = vemo::test::Root() / "compare-script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
            setenv("VEMO_FAKE_CLOCK", "1", 1);
        }
        const std::string out = vemo::test::ProgramOutput("host-cloudgate-compare", all, status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_FAKE_CLOCK");
        return out;
    }
    // Reads the record back from the server, not from the dialog's output. If the read fails it
    // returns an empty record instead of null, so the caller's comparisons fail normally and no
    // null pointer is followed.
    std::shared_ptr<SLiteratureInfo> Stored() {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(vault.sb().GetLiteratureInfo(r, W(unit), W(kUser), W(key), -1, -1), 0);
        return r ? r : std::make_shared<SLiteratureInfo>();
    }
    // The dump's lines of one kind, split into fields.
    static std::vector<std::vector<std::string>> Of(const std::string& out, const std::string& kind) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& l : Lines(out))
            if (auto f = Fields(l); !f.empty() && f[0] == kind) rows.push_back(f);
        return rows;
    }
    // Indexes the control lines by id. After the id come the class, left, top, right, bottom, the
    // text and the checked state, nine fields with the leading kind. -1 and 65535, the same value
    // in 16 bits, mark controls without an id of their own and would overwrite each other in the
    // map.
    static std::map<std::string, std::vector<std::string>> Controls(const std::string& out) {
        std::map<std::string, std::vector<std::string>> byId;
        for (auto& f : Of(out, "control"))
            if (f.size() >= 9 && f[1] != "-1" && f[1] != "65535") byId[f[1]] = f;
        return byId;
    }
    // The view's value of a label.
    static std::string ViewValue(const std::string& out, const std::string& view, const std::string& label) {
        for (auto& f : Of(out, view))
            if (f.size() >= 4 && f[2] == label) return f[3];
        return "<none>";
    }

    recordvault_test::VaultWithSwitchboard vault;
    std::string unit, key, candidates;
};

}  // namespace

TEST_F(CompareDialogDrawn, TheDialogShowsTheCandidatesTheStoredRecordAndTheFirstCandidate) {
    int status = -1;
    const std::string out =
        Host({"--candidates", candidates, "--setting-show", "0", "--setting-all", "0", "--dump",
              "--snap", (vemo::test::Root() / "compare.png").string()},
             &status);
    ASSERT_EQ(status, 0) << out;
    // Checked before the first element is used, since indexing an empty vector is undefined.
    ASSERT_FALSE(Of(out, "shown").empty()) << out;
    EXPECT_EQ(Of(out, "shown")[0][1], "1");
    auto controls = Controls(out);
    ASSERT_TRUE(controls.count("1014")) << out;
    EXPECT_NE(controls["1014"][7].find("题名：图论基础"), std::string::npos);
    EXPECT_EQ(controls["1"][7], "确定");
    EXPECT_EQ(controls["2"][7], "取消");
    EXPECT_EQ(controls["1011"][7], "更新全部字段");
    EXPECT_EQ(controls["1011"][8], "0");
    EXPECT_EQ(controls["1012"][8], "1");  // only the empty fields
    EXPECT_EQ(controls["1013"][8], "0");
    EXPECT_EQ(controls["1009"][2], "MultiList");
    EXPECT_EQ(controls["1010"][2], "MultiList");
    // The views stand side by side below the candidates.
    EXPECT_LT(std::stoi(controls["1009"][5]), std::stoi(controls["1010"][3]));
    EXPECT_GT(std::stoi(controls["1009"][4]), std::stoi(controls["1007"][6]));
    const auto rows = Of(out, "row");
    ASSERT_EQ(rows.size(), 3u);
    // Six fields are compared here. The remaining two are the position of the row, which the click
    // test uses as its target.
    ASSERT_EQ(rows[1].size(), 8u);
    // Rows count from 0, so this is the second candidate. Its 2003 comes from sPubTime, as it has
    // no sYear.
    EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].begin() + 6),
              (std::vector<std::string>{"row", "1", "图论基础教程", "李四;赵六", "2003", "科学出版社"}));
    EXPECT_EQ(ViewValue(out, "mine", "标题"), "图论基础");
    EXPECT_EQ(ViewValue(out, "mine", "刊名"), "数学学报");
    EXPECT_EQ(ViewValue(out, "candidate", "作者"), "王五");
    EXPECT_EQ(ViewValue(out, "candidate", "出版年"), "2001");
    // The first candidate is chosen and drawn so: the list has the focus, its row the
    // selection's colour.
    const int l = std::stoi(controls["1007"][3]), t = std::stoi(controls["1007"][4]), r = std::stoi(controls["1007"][5]),
              b = std::stoi(controls["1007"][6]);
    const auto px = vemo::test::displayed::Rgb(vemo::test::Root() / "compare.png", l, t, r - l, b - t);
    ASSERT_EQ(px.size(), static_cast<size_t>((r - l) * (b - t)));
    const auto highlight = static_cast<uint32_t>(GetSysColor(COLOR_HIGHLIGHT));
    // More highlighted pixels than eight full lines of the list's width: for a list 400 wide, over
    // 3200. Text drawn over the row may cover some of it, while a thin frame or a few stray pixels
    // are not enough.
    EXPECT_GT(std::count(px.begin(), px.end(), highlight), (r - l) * 8);
}

TEST_F(CompareDialogDrawn, AClickOnTheSecondCandidateShowsItOnTheRight) {
    int status = -1;
    // The first run only measures. The second starts with the same arguments, so the row lies at
    // the same place and its dumped position can be clicked.
    const std::string before = Host({"--candidates", candidates, "--setting-show", "0", "--dump"}, &status);
    const auto rows = Of(before, "row");
    ASSERT_EQ(rows.size(), 3u) << before;
    const std::string out = Host({"--candidates", candidates, "--setting-show", "0", "--dump"}, &status,
                                 "click " + rows[1][6] + " " + rows[1][7] + "\n");
    ASSERT_EQ(status, 0);
    // Style "1" of the second candidate is shown by its name. The left view must still hold the
    // stored record, since a click changes the right one only.
    EXPECT_EQ(ViewValue(out, "candidate", "文献类型"), "图书");
    EXPECT_EQ(ViewValue(out, "candidate", "标题"), "图论基础教程");
    EXPECT_EQ(ViewValue(out, "mine", "标题"), "图论基础");
}

TEST_F(CompareDialogDrawn, AnEditOnTheLeftIsSavedWithTheCandidatesValuesInTheEmptyFieldsOnly) {
    int status = -1;
    const std::string before = Host({"--candidates", candidates, "--setting-show", "0", "--setting-all", "0", "--dump"},
                                    &status);
    // Filled from the dump of the first run: the line of the field to edit, with its click
    // position in fields 5 and 6, and the line of the OK button. If either is missing the vector
    // stays empty and the size checks stop the test before an index is used.
    std::vector<std::string> media, ok;
    for (auto& f : Of(before, "mine"))
        if (f.size() >= 7 && f[2] == "刊名") media = f;
    ok = Controls(before)["1"];
    ASSERT_EQ(media.size(), 7u) << before;
    ASSERT_EQ(ok.size(), 9u);
    // The centre of the button: with left 100 and right 180 the click goes to 140.
    const int okX = (std::stoi(ok[3]) + std::stoi(ok[5])) / 2, okY = (std::stoi(ok[4]) + std::stoi(ok[6])) / 2;
    // A click opens the field, ctrl+a selects the old text so that typing replaces it, and the
    // click on OK follows with no Enter between. The edit must therefore be taken over by that
    // last click.
    const std::string script = "click " + media[5] + " " + media[6] + "\nkey ctrl+a\ntype 数学年刊\nclick " +
                               std::to_string(okX) + " " + std::to_string(okY) + "\n";
    const std::string out = Host({"--candidates", candidates, "--setting-show", "0", "--setting-all", "0"}, &status,
                                 script);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("saved " + key), std::string::npos) << out;
    const auto r = Stored();
    EXPECT_EQ(r->sMedia, L"数学年刊");   // the edit
    // The edit reaches both fields, which also held the same text before. The candidate's own
    // source is not used, because the field was not empty.
    EXPECT_EQ(r->sSource, L"数学年刊");
    EXPECT_EQ(r->sAuthors, L"张三");     // kept: it was not empty
    EXPECT_EQ(r->sYear, L"2001");        // filled: it was
    EXPECT_EQ(r->sVolume, L"7");
    EXPECT_EQ(r->sTitle, L"图论基础");
}

TEST_F(CompareDialogDrawn, SkippingWritesNothingAndNoCandidatesShowNothing) {
    int status = -1;
    const std::string before = Host({"--candidates", candidates, "--setting-show", "0", "--dump"}, &status);
    auto cancel = Controls(before)["2"];
    ASSERT_EQ(cancel.size(), 9u) << before;
    // The same way of finding the centre as for OK, applied to the cancel button.
    const std::string script = "click " + std::to_string((std::stoi(cancel[3]) + std::stoi(cancel[5])) / 2) + " " +
                               std::to_string((std::stoi(cancel[4]) + std::stoi(cancel[6])) / 2) + "\n";
    const std::string out = Host({"--candidates", candidates, "--setting-show", "0"}, &status, script);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("skipped"), std::string::npos) << out;
    EXPECT_EQ(out.find("saved"), std::string::npos);
    // The candidate offered 2001, so a year that is still empty shows that nothing was taken from
    // it.
    EXPECT_EQ(Stored()->sYear, L"");
    EXPECT_EQ(Stored()->sAuthors, L"张三");
    // A task without candidates is dropped unshown.
    const auto empty = (vemo::test::Root() / "none.jsonl").string();
    // An empty file is a valid list with no entries: the host ends with 0, reports the task as
    // skipped, and its dump says the window was not shown.
    vemo::test::WriteFile(empty, "");
    const std::string none = Host({"--candidates", empty, "--setting-show", "0", "--dump"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(none.find("skipped"), std::string::npos) << none;
    ASSERT_FALSE(Of(none, "shown").empty());
    EXPECT_EQ(Of(none, "shown")[0][1], "0");
    // A malformed line.
    vemo::test::WriteFile(empty, "{\"sTitle\": 1}\n");
    Host({"--candidates", empty}, &status);
    EXPECT_EQ(status, 3);
}

// The running program: an update of a record with two candidates brings the dialog up.
TEST_F(CompareDialogDrawn, ARunningCloudGateShowsTheDialogForAnUpdateWithTwoCandidates) {
    // Gives the stored record the title that the query double answers to. The two answers share
    // that title and differ only in the author, so the title alone cannot decide between them.
    auto r = std::make_shared<SLiteratureInfo>();
    r->nMask = 0x02;
    r->nMask2 = 0;
    r->sLiterGuid = W(key);
    r->sTitle = L"Graph Theory";
    ASSERT_EQ(vault.sb().UpdateLiteratureInfo(r, W(unit), W(kUser), L""), 0);
    cloudgate::test::UseLogFolder();
    vemo::test::CloudGateWebDouble web;
    vemo::test::ScholarQueryDouble scholar{web.Server(), "/QueryService"};
    web.Install();
    scholar.Answer("title", "Graph Theory",
                   {{{"title", "Graph Theory"}, {"author", "王五"}}, {{"title", "Graph Theory"}, {"author", "赵六"}}});
    const auto trace = vemo::test::Root() / "ui-trace.txt";
    // Set only around the start of the program: the child takes its environment at that moment,
    // and clearing the variable afterwards keeps it from programs started later.
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    vault.ReleaseCloudGateStandIn();
    cloudgate::test::CloudGateProgram program;
    unsetenv("VEMO_UI_TRACE");
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitReady());
    cloudgate::test::CommandClient client;
    ASSERT_TRUE(client.Connect(cloudgate::test::CommandPort()));
    CMsgBuffer args;
    args.WriteString(W(unit));
    args.WriteInt32(1);
    args.WriteString(W(key));
    args.WriteInt32(0).WriteString(W(kUser));
    ASSERT_TRUE(client.SendRequest(3, WebCommandId(WebCommand::UpdateLiteratureTask), &args));
    // The answer does not wait for the dialog, so its arrival says nothing about the window. That
    // is why the trace is polled below.
    ASSERT_TRUE(client.ReadFrame());
    // The dialog's window is shown with its caption.
    EXPECT_TRUE(cloudgate::test::Eventually([&] {
        const std::string t = vemo::test::ReadFile(trace);
        for (const auto& line : Lines(t)) {
            const auto f = Fields(line);
            // Both words must be on the same line, in any field, so a caption on one line and
            // another window's "shown" on a different one do not count.
            if (std::find(f.begin(), f.end(), "shown") != f.end() &&
                std::find(f.begin(), f.end(), "更新题录") != f.end())
                return true;
        }
        return false;
    })) << vemo::test::ReadFile(trace);
    // Nobody answers the dialog, so it is still open here and the program is ended from outside.
    program.Kill();
}

// Draws the dialog on a virtual display and looks for its own snapshot inside the picture of the
// whole screen. The test is skipped where the tools for this are not installed.
TEST_F(CompareDialogDrawn, OnADisplayTheDialogShowsAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = vemo::test::Root() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(
                  shown, vemo::test::TestBinDir() / "host-cloudgate-compare",
                  {"--user", kUser, "--unit", unit, "--literature", key, "--candidates", candidates, "--setting-show",
                   "0", "--stay"},
                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const std::string trace = vemo::test::ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("更新题录"), std::string::npos) << trace;
    // A first coordinate of -1 means that the snapshot was not found on the screen.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 120);
    EXPECT_NE(at.first, -1) << vemo::test::ReadFile(shown / "stderr");
}

// With the setting at 1 and a single candidate of the same title there is nothing to choose, so
// the record is saved without a window. The rule for empty fields still holds: the year 1999 is
// filled in, and the authors stay.
TEST_F(CompareDialogDrawn, NotRemindedASingleCandidateOfTheSameTitleIsWrittenUnshown) {
    const auto one = (vemo::test::Root() / "one.jsonl").string();
    vemo::test::WriteFile(one, "{\"sTitle\":\"图论基础\",\"sYear\":\"1999\",\"sStyle\":\"5\"}\n");
    int status = -1;
    const std::string out = Host({"--candidates", one, "--setting-show", "1", "--setting-all", "0", "--dump"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("saved " + key), std::string::npos) << out;
    ASSERT_FALSE(Of(out, "shown").empty());
    EXPECT_EQ(Of(out, "shown")[0][1], "0");
    EXPECT_EQ(Stored()->sYear, L"1999");
    EXPECT_EQ(Stored()->sAuthors, L"张三");
}
