// Annotations and note materials in the views host over the real data server, the real reader
// and the real page-note pane, with the web-access program against its web double for the
// usage records: a text selected as a drag selects it, then highlight (with and without its
// page note), underline, the thesis excerpts with their page rule, the quick note, and the
// note editor cancelled. What the pane stored is read back by this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Code/VemoLumio/tests/views/ViewsCloudGate.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

constexpr char kTooLong[] = "提示|所选内容过长，请重新选择内容再进行此操作。";

class NoteMaterials : public ViewsWithCloudGate {
protected:
    static void SetUpTestSuite() { InstallWebDouble(); }
    static void TearDownTestSuite() { DropWebDouble(); }
    void SetUp() override {
        ViewsWithCloudGate::SetUp();
        vemo::test::TakeMessageBoxes();
    }
    std::wstring Book(int pages = 8) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"笔记素材";
        return SeedFullText(unit, folderA, r, [&](const std::string& p) {
            return pdf::WriteTextPdf(p, pages, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma\ndelta epsilon");
        });
    }
    // The host's --state lines (and --dump-commands' states in *commands).
    std::map<std::string, std::string> Run(const std::wstring& guid, std::vector<std::string> more,
                                           std::map<int, std::string>* commands = nullptr, const std::string& script = "",
                                           std::vector<std::string>* rows = nullptr) {
        std::vector<std::string> args{"--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        if (commands) args.push_back("--dump-commands");
        const auto file = vemo::test::Root() / "notes-script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(file, script);
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        }
        int status = -1;
        const std::string out = Host(args, &status);
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out.substr(0, 2000);
        std::map<std::string, std::string> kv;
        for (const std::string& l : Lines(out)) {
            if (const size_t eq = l.find('='); eq != std::string::npos && l.find('\t') == std::string::npos)
                kv[l.substr(0, eq)] = l.substr(eq + 1);
            else if (commands && !l.empty() && std::isdigit(static_cast<unsigned char>(l[0])))
                (*commands)[std::atoi(l.c_str())] = l.substr(l.find('\t') + 1);
            else if (rows && l.rfind("row\t", 0) == 0)
                rows->push_back(l.substr(l.find('\t', 4) + 1));
        }
        return kv;
    }
    // The page notes of the record: position id -> its labels.
    std::map<std::wstring, std::set<std::wstring>> PageNotes(const std::wstring& guid) {
        RecordList<SNoteInfo> notes;
        EXPECT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, guid, -1), 0);
        std::map<std::wstring, std::set<std::wstring>> out;
        for (const auto& n : notes) {
            RecordList<SLabelInfo> labels;
            auto& set = out[n->sPosID];
            if (sb().GetLabelInfoByNote(labels, unit, kUser, n->sNoteGuid, -1) == 0)
                for (const auto& l : labels) set.insert(l->sLabelText);
        }
        return out;
    }
    static int Near(const std::vector<uint32_t>& px, COLORREF c) {
        int n = 0;
        for (uint32_t p : px)
            n += std::abs(int(GetRValue(p)) - GetRValue(c)) < 6 && std::abs(int(GetGValue(p)) - GetGValue(c)) < 6 &&
                 std::abs(int(GetBValue(p)) - GetBValue(c)) < 6;
        return n;
    }
};

TEST_F(NoteMaterials, AHighlightIsDrawnAndMakesAPageNoteOnlyWhenTheSettingSaysSo) {
    for (const char* setting : {"1", "0"}) {
        const auto g = Book(2);
        RegWriteAppString(L"MainSetting", L"HighlightNoteSet", W(setting).c_str());
        const auto before = PageNotes(g).size();
        std::map<int, std::string> c;
        const auto png = vemo::test::Root() / (std::string("highlight") + setting + ".png");
        // The user's steps: text selected over two pages, 高亮, then the annotation set shown.
        std::vector<std::string> rows;
        auto s = Run(g, {"--select-text", "1:alpha", "--select-text", "2:gamma", "--command", "32950", "--pane", "4",
                         "--dump-panes", "--snap", png.string()},
                     &c, "", &rows);
        const bool note = std::string(setting) == "1";
        EXPECT_EQ(PageNotes(g).size(), before + (note ? 1 : 0)) << setting;
        EXPECT_EQ(c[32846].rfind("enabled", 0), 0u) << setting << " " << c[32846];
        EXPECT_EQ(c[32978].rfind("disabled", 0), 0u) << "the note commands close again";
        EXPECT_EQ(s["selection"], "") << "the selection is gone into the mark";
        // A highlight on each page; with its page note it is a commented highlight, listed as
        // one (not as a quick note's "笔记").
        EXPECT_EQ(s["annotations"], "1,1");
        EXPECT_EQ(rows, note ? (std::vector<std::string>{"第1页\t高亮笔记\t1\t@50464", "第2页\t高亮笔记\t1\t@50464"})
                             : (std::vector<std::string>{"第1页\t高亮\t0\t@50462", "第2页\t高亮\t0\t@50462"}))
            << setting;
        if (note) {
            // Opened again, the stored note's pieces come back as the same highlights.
            std::vector<std::string> again;
            auto reopened = Run(g, {"--pane", "4", "--dump-panes"}, nullptr, "", &again);
            EXPECT_EQ(reopened["annotations"], "1,1");
            EXPECT_EQ(again, rows);
        }
        // The words tinted on the page: in the highlight colour, or for a page note in the
        // colour the page-note pane gives its chosen note's mark.
        const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 600);
        ASSERT_EQ(px.size(), 900u * 600u);
        int tinted = 0;
        for (uint32_t p : px)
            tinted += std::max({GetRValue(p), GetGValue(p), GetBValue(p)}) - std::min({GetRValue(p), GetGValue(p), GetBValue(p)}) > 80;
        if (note) EXPECT_GT(tinted, 300);
        else EXPECT_GT(Near(px, RGB(255, 230, 0)), 300);
    }
    // An underline makes no page note and closes the delete command.
    const auto g = Book(2);
    const auto before = PageNotes(g).size();
    std::map<int, std::string> c;
    auto s = Run(g, {"--select-text", "2:beta", "--command", "32978"}, &c);
    EXPECT_EQ(s["annotations"], "2");
    EXPECT_EQ(PageNotes(g).size(), before);
    EXPECT_EQ(c[32846].rfind("disabled", 0), 0u);
}

TEST_F(NoteMaterials, ThesisExcerptsKeepThePageRuleTheirLabelAndTheirUsageRecord) {
    const auto g = Book(8);
    struct Case {
        const char* from;
        const char* to;
        const char* command;
        bool accepted;
    } cases[] = {
        {"4:alpha", "7:beta", "32841", false},  // three pages after its first: too long
        {"4:alpha", "6:beta", "32841", true},
        {"2:delta", "5:beta", "32844", false},
        {"5:alpha", "5:alpha", "32842", true},
    };
    for (const Case& c : cases) {
        const auto before = PageNotes(g).size();
        Run(g, {"--select-text", c.from, "--select-text", c.to, "--command", c.command});
        const auto boxes = vemo::test::TakeMessageBoxes();
        EXPECT_EQ(PageNotes(g).size(), before + (c.accepted ? 1 : 0)) << c.from << " " << c.to;
        EXPECT_EQ(!boxes.empty() && boxes.back() == kTooLong, !c.accepted) << c.from << " " << c.to;
    }
    bool labelled = false;
    for (const auto& [pos, labels] : PageNotes(g)) labelled = labelled || labels.count(L"背景及意义");
    EXPECT_TRUE(labelled);
    // Two lines: the usage record carries them joined, without the break.
    Run(g, {"--select-text", "1:gamma", "--select-text", "1:delta", "--command", "32843"});
    bool abroad = false;
    for (const auto& [pos, labels] : PageNotes(g)) abroad = abroad || labels.count(L"国外发展现状");
    EXPECT_TRUE(abroad);
    EXPECT_TRUE(UsageSeen("opr=806&obj=alpha beta gammadelta epsilon"));
}

TEST_F(NoteMaterials, TheNoteEditorsNoteIsKeptOnlyWhenSaved) {
    const auto g = Book(2);
    const auto before = PageNotes(g).size();
    // The editor opens on the selection's text, marked as changed: closing it asks, and "No"
    // does not save.
    auto s = Run(g, {"--select-text", "1:beta", "--command", "32906"}, nullptr, "answer IDNO\nclose\nclose\n");
    EXPECT_EQ(PageNotes(g).size(), before);
    EXPECT_EQ(s["annotations"], "");
    bool asked = false;
    for (const std::string& b : vemo::test::TakeMessageBoxes()) asked = asked || b.find("是否需要保存") != std::string::npos;
    EXPECT_TRUE(asked) << "the editor was open on the note and closed without saving";
    // "Yes": the note is the page-note pane's, with the selected text, anchored on its mark.
    s = Run(g, {"--select-text", "1:delta", "--command", "32906"}, nullptr, "answer IDYES\nclose\nclose\n");
    EXPECT_EQ(PageNotes(g).size(), before + 1);
    EXPECT_EQ(s["annotations"], "19");
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, g, -1), 0);
    bool found = false;
    for (const auto& n : notes) found = found || n->sTxtContent.find(L"delta") != std::wstring::npos;
    EXPECT_TRUE(found);
    EXPECT_TRUE(UsageSeen("opr=600&obj=delta"));
}

}  // namespace

namespace {

// The floating note bar over a fresh selection: its buttons make the marks as the commands do.
TEST_F(NoteMaterials, TheFloatingBarsButtonsHighlightAndUnderline) {
    struct Case {
        const char* click;  // "亮" and "线" of the bar shown above the selection's end
        const char* kinds;
        size_t notes;
    } cases[] = {{"click 432 213\n", "1", 1}, {"click 456 213\n", "2", 0}};
    for (const Case& c : cases) {
        const auto g = Book(2);
        auto s = Run(g, {"--select-text", "1:alpha", "--select-text", "1:gamma"}, nullptr, std::string(c.click) + "close\n");
        EXPECT_EQ(s["annotations"], c.kinds) << c.click;
        EXPECT_EQ(PageNotes(g).size(), c.notes) << c.click;
        EXPECT_EQ(s["float_bar"], "hidden") << "the bar goes with its command";
    }
}

}  // namespace
