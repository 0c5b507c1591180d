// The add-in's dialogs as host-wordlink-dialog runs them with the add-in's templates: drawn headless
// (controls at their templates' places, their texts, pixels of the picture) and on an X
// display, and driven by UI scripts (the checks of OK, the citation dialog's buttons, the
// location and candidate choices, the format dialog's pages) with what they hand back.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/tests/HostSupport.h"
#include "Header/CiteForge/StyleFile.h"
#include "Header/CiteForge/StyleText.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;

struct DialogRun {
    int status = -1;
    std::string out;
    std::map<std::string, std::vector<int>> rects;  // "id" (first of that id), "tab N", "row ID N"
    std::vector<std::vector<std::string>> lines;
};

std::vector<std::string> Split(const std::string& line, char by) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, by);) f.push_back(x);
    return f;
}

std::vector<int> Box(const std::string& text) {
    std::vector<int> v;
    for (const auto& x : Split(text, ',')) v.push_back(std::atoi(x.c_str()));
    return v;
}

// host-wordlink-dialog with those arguments (and a script); with --dump its lines are parsed.
DialogRun Dialog(std::vector<std::string> args, const std::string& script = "", const std::string& dir = "") {
    const fs::path root = dir.empty() ? vemo::test::Root() : fs::path(dir);
    const fs::path program = dir.empty() ? vemo::test::TestBinDir() / "host-wordlink-dialog" : fs::path(dir) / "host-wordlink-dialog";
    std::string command;
    if (!script.empty()) {
        WriteFile(root / "dialog-script.txt", script);
        command = "VEMO_UI_SCRIPT=" + Quote((root / "dialog-script.txt").string()) + " ";
    } else {
        command = "unset VEMO_UI_SCRIPT; ";
    }
    command += Quote(program.string());
    for (const auto& a : args) command += " " + Quote(a);
    command += " 2>" + Quote((root / "dialog.err").string());
    DialogRun r;
    r.out = vemo::test::ProgramOutput("/bin/sh", {"-c", command}, &r.status);
    for (const std::string& line : Lines(r.out)) {
        const auto f = Split(line, '\t');
        r.lines.push_back(f);
        if (f.size() >= 4 && f[0] == "control" && !r.rects.count(f[1])) r.rects[f[1]] = Box(f[3]);
        if (f.size() >= 5 && f[0] == "tab") r.rects["tab " + f[1]] = Box(f[4]);
        if (f.size() >= 4 && f[0] == "row" && !f[3].empty()) r.rects["row " + f[1] + " " + f[2]] = Box(f[3]);
        if (f.size() >= 5 && f[0] == "button") r.rects["button " + f[2]] = Box(f[3]);
    }
    return r;
}

std::string At(const DialogRun& layout, const std::string& what, const char* how = "") {
    const auto it = layout.rects.find(what);
    if (it == layout.rects.end() || it->second.size() < 4) {
        ADD_FAILURE() << "no " << what << " in the layout";
        return "";
    }
    const auto& r = it->second;
    return "click " + std::to_string((r[0] + r[2]) / 2) + " " + std::to_string((r[1] + r[3]) / 2) +
           (*how ? std::string(" ") + how : "") + "\n";
}

// A row of list `id`: its rectangle is in the list's client area.
std::string AtRow(const DialogRun& layout, const std::string& id, int row, const char* how = "") {
    const auto& list = layout.rects.at(id);
    const auto& r = layout.rects.at("row " + id + " " + std::to_string(row));
    return "click " + std::to_string(list[0] + 2 + (r[0] + std::min(r[2], 200)) / 2) + " " +
           std::to_string(list[1] + 2 + (r[1] + r[3]) / 2) + (*how ? std::string(" ") + how : "") + "\n";
}

bool HasLine(const DialogRun& r, const std::vector<std::string>& want) {
    for (const auto& f : r.lines) {
        bool same = f.size() >= want.size();
        for (size_t i = 0; same && i < want.size(); ++i) same = want[i] == "*" || f[i] == want[i];
        if (same) return true;
    }
    return false;
}

std::string Last(const DialogRun& r, const std::string& prefix) {
    std::string found;
    for (const std::string& line : Lines(r.out))
        if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
    return found;
}

class AddinDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A document with one citation field of three records (keys in another order than
        // their titles), made without the add-in.
        wordlink::CitationKeys keys;
        wordlink::CitationEntries entries;
        const wchar_t* rows[][5] = {{L"C0000000000000000000000000000003", L"Third title", L"Roe, Rich", L"2003", L"10.1/3"},
                                    {L"A0000000000000000000000000000001", L"First title", L"Smith, John", L"2001", L"10.1/1"},
                                    {L"B0000000000000000000000000000002", L"Second title", L"Doe, Jane", L"2002", L"10.1/2"}};
        for (const auto& row : rows) {
            keys.push_back(row[0]);
            auto& r = *entries[row[0]].record;
            r.sLiterGuid = row[0];
            r.sTitle = row[1];
            r.sAuthors = row[2];
            r.sYear = row[3];
            r.sDOI = row[4];
            r.sVunGuid = L"D0000000000000000000000000000009";
            r.sStyle = L"5";
        }
        doc = vemo::test::Root() / "three.docx";
        const fs::path blank = NewDocument("three-blank.docx", "正文");
        HostRun h = Host({blank.string(), "--no-addins", "--select", "2", "--add-field", "ADDIN VemoSM.Ref.{00000000000000000000000000000001}",
                          "[1-3]", vemo::text::WideToUtf8(wordlink::CreateXML(entries, keys)), "--save", doc.string(), "--quit"});
        ASSERT_EQ(h.status, 0) << h.err;
    }
    fs::path doc;
};

// Each dialog drawn: its controls at the template's places (dialog units of its font through
// MapDialogRect, checked against the OK button's base units), its texts, rows and tabs, and
// ink where the texts stand.
TEST_F(AddinDialogs, EachDialogIsDrawnWithItsTemplate) {
    struct Control {
        const char* id;
        int x, y, w, h;
    };
    struct Case {
        std::vector<std::string> args;
        Control ok;  // the OK button of the template
        std::vector<Control> controls;
        std::vector<std::vector<std::string>> lines;  // dump lines that must be there
    } cases[] = {
        {{"changestyle", "--current", "APA"},
         {"1", 67, 154, 50, 14},
         {{"2", 158, 154, 50, 14}, {"256", 43, 44, 50, 10}, {"240", 94, 44, 110, 14}, {"259", 94, 75, 107, 14},
          {"260", 202, 74, 23, 14}, {"246", 94, 101, 38, 16}, {"261", 97, 123, 114, 10}},
         {{"control", "256", "Button", "*", "1", "1", "1", "引文样式："},
          {"control", "257", "Button", "*", "1", "1", "0", "样式文件："},
          {"control", "258", "Button", "*", "1", "1", "0", "期刊样式："},
          {"control", "260", "Button", "*", "1", "0", "0", "浏览"},
          {"control", "246", "Button", "*", "1", "0", "0", "选择期刊"},
          {"control", "261", "Static", "*", "1", "0", "0", "未选择"},
          {"row", "240", "2", "", "1", "APA"}}},
        {{"citations", "--docx", doc.string(), "--field", "1"},
         {"1", 165, 125, 37, 14},
         {{"249", 7, 7, 243, 110}, {"3", 8, 125, 37, 14}, {"4", 56, 125, 37, 14}},
         {{"control", "3", "Button", "*", "1", "1", "0", "修改"},
          {"row", "249", "0", "*", "0", "Roe, Rich", "2003", "Third title"},
          {"row", "249", "2", "*", "0", "Doe, Jane", "2002", "Second title"}}},
        {{"location", "--docx", doc.string(), "--field", "1"},
         {"1", 84, 127, 50, 14},
         {{"233", 7, 7, 197, 110}, {"2", 148, 126, 50, 14}},
         {{"row", "233", "0", "*", "1", "First title"}, {"row", "233", "1", "*", "0", "Second title"},
          {"row", "233", "2", "*", "0", "Third title"}}},
        {{"candidates", "--docx", doc.string(), "--field", "1"},
         {"1", 76, 188, 50, 14},
         {{"255", 7, 37, 283, 144}, {"2", 162, 188, 50, 14}},
         {{"control", "-1", "Static", "*", "1", "1", "0", "以下学习单元路径下均包含该篇文献，请选择一篇进行引文更新："},
          {"row", "255", "0", "*", "0", "单元 D0000000000000000000000000000009"}}},
        {{"format", "--tab", "2"},
         {"1", 189, 265, 50, 14},
         {{"239", 7, 7, 300, 250}, {"2", 257, 265, 50, 14}},
         {{"tab", "0", "著录格式", "0"}, {"tab", "1", "文后参考文献", "0"}, {"tab", "2", "文中引文", "1"},
          {"control", "245", "Button", "*", "1", "1", "1", "序号采用上标"}, {"control", "244", "Button", "*", "0"},
          {"control", "243", "ComboBox", "*", "0"}, {"control", "240", "ComboBox", "*", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const fs::path png = vemo::test::Root() / (c.args[0] + ".png");
        auto args = c.args;
        args.insert(args.end(), {"--snap", png.string(), "--dump"});
        const DialogRun r = Dialog(args);
        ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
        EXPECT_EQ(Last(r, "result "), "IDCANCEL");
        for (const auto& want : c.lines) EXPECT_TRUE(HasLine(r, want)) << want[0] << " " << want[1] << "\n" << r.out;
        // Base units from the OK button, then every control at its template place.
        const auto& ok = r.rects.at(c.ok.id);
        const double bx = std::round(ok[0] * 4.0 / c.ok.x), by = std::round(ok[1] * 8.0 / c.ok.y);
        for (const Control& k : c.controls) {
            SCOPED_TRACE(k.id);
            const auto& got = r.rects.at(k.id);
            if (std::string(k.id) == "240" || std::string(k.id) == "239") {
                EXPECT_NEAR(got[0], k.x * bx / 4, 1.5);
                EXPECT_NEAR(got[1], k.y * by / 8, 1.5);
                continue;  // a drop-down list's height is its own
            }
            EXPECT_NEAR(got[0], k.x * bx / 4, 1);
            EXPECT_NEAR(got[1], k.y * by / 8, 1);
            EXPECT_NEAR(got[2], (k.x + k.w) * bx / 4, 1);
            EXPECT_NEAR(got[3], (k.y + k.h) * by / 8, 1);
        }
        // Ink: the OK button's caption and, where there is one, the first row's text.
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, ok[0] + 4, ok[1] + 3, ok[2] - 4, ok[3] - 3), 10);
        for (const char* list : {"249", "233", "255"}) {
            if (!r.rects.count(list)) continue;
            const auto& l = r.rects.at(list);
            EXPECT_GT(vemo::test::displayed::DarkPixels(png, l[0] + 2, l[1] + 2, l[2] - 2, l[1] + 80), 30) << list;
        }
    }
    // The candidate rows alternate their greys from the first row.
    const DialogRun c = Dialog({"candidates", "--docx", doc.string(), "--field", "1", "--snap", (vemo::test::Root() / "c.png").string(),
                          "--dump"});
    const auto& list = c.rects.at("255");
    const auto& row0 = c.rects.at("row 255 0");
    const auto& row1 = c.rects.at("row 255 1");
    EXPECT_GE(row0[3] - row0[1], 50);
    EXPECT_EQ(row1[3] - row1[1], row0[3] - row0[1]);
    const auto px = [&](const std::vector<int>& row) {
        return vemo::test::displayed::Rgb(vemo::test::Root() / "c.png", list[0] + 2 + row[2] - 6, list[1] + 2 + row[1] + 2, 1, 1);
    };
    EXPECT_EQ(px(row0), std::vector<uint32_t>{RGB(245, 245, 245)});
    EXPECT_EQ(px(row1), std::vector<uint32_t>{RGB(235, 235, 235)});
}

// The font lists hold no "@" faces and the size list the 31 names from "初号".
TEST_F(AddinDialogs, FormatPagesListFontsAndSizes) {
    const DialogRun r = Dialog({"format", "--tab", "1", "--dump"});
    int west = 0, chinese = 0, sizes = 0;
    std::string firstSize, lastSize;
    for (const auto& f : r.lines) {
        if (f.size() < 6 || f[0] != "row") continue;
        EXPECT_NE(f[5].rfind("@", 0), 0u) << f[5];
        if (f[1] == "204") ++west;
        if (f[1] == "205") ++chinese;
        if (f[1] == "206") {
            if (!sizes) firstSize = f[5];
            lastSize = f[5];
            ++sizes;
        }
    }
    EXPECT_GT(west, 0);
    EXPECT_GT(chinese, 0);
    EXPECT_EQ(sizes, 31);
    EXPECT_EQ(firstSize, "初号");
    EXPECT_EQ(lastSize, "72");
    EXPECT_TRUE(HasLine(r, {"row", "204", "*", "", "*", "Times New Roman"}));
    EXPECT_TRUE(HasLine(r, {"row", "205", "*", "", "*", "宋体"}));
}

// Scripted runs: what each dialog checks at OK and what it hands back.
TEST_F(AddinDialogs, ScriptedChoicesAndChecks) {
    const DialogRun style = Dialog({"changestyle", "--dump"});
    const DialogRun cite = Dialog({"citations", "--docx", doc.string(), "--field", "1", "--dump"});
    const DialogRun locate = Dialog({"location", "--docx", doc.string(), "--field", "1", "--dump"});
    const DialogRun pick = Dialog({"candidates", "--docx", doc.string(), "--field", "1", "--dump"});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        std::vector<std::string> boxes;
        std::vector<std::string> out;  // lines of the output after the dump
    } cases[] = {
        {"a missing style file keeps the dialog open",
         {"changestyle"},
         At(style, "257") + At(style, "259") + "type /no/such/file.els\n" + "answer IDOK\n" + At(style, "1") + "key Escape\n",
         {"提示|样式文件不存在!"},
         {"result IDCANCEL"}},
        {"a style file chosen with 浏览",
         {"changestyle"},
         At(style, "257") + "answer " + vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"APA.els")) + "\n" + At(style, "260") +
             At(style, "1"),
         {},
         {"result IDOK", "path " + vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"APA.els"))}},
        {"a journal style must be chosen",
         {"changestyle"},
         At(style, "258") + "answer IDOK\n" + At(style, "1") + "key Escape\n",
         {"提示|请选择期刊!"},
         {"result IDCANCEL"}},
        {"the built-in style's file, whether it exists or not",
         {"changestyle", "--current", "Vemo标准样式"},
         At(style, "1"),
         {},
         {"result IDOK", "path " + (vemo::test::Root() / "Documents").string() + "\\Ostar\\Vemo Lumio\\DefaultStyle\\Vemo标准样式.els"}},
        {"修改 without a selection",
         {"citations", "--docx", doc.string(), "--field", "1"},
         "answer IDOK\n" + At(cite, "3") + At(cite, "2"),
         {"修改文中引文|请选择一条题录信息。"},
         {"result IDCANCEL"}},
        {"删除 of two records asks and takes them out",
         {"citations", "--docx", doc.string(), "--field", "1"},
         AtRow(cite, "249", 0) + "key shift+Down\n" + "answer IDOK\n" + At(cite, "4") + At(cite, "1"),
         {"删除文中引文|您已选择了2条题录信息，确定要删除吗？"},
         {"result IDOK", "change 2"}},
        {"删除 answered with Cancel removes nothing but counts",
         {"citations", "--docx", doc.string(), "--field", "1"},
         AtRow(cite, "249", 1) + "answer IDCANCEL\n" + At(cite, "4") + At(cite, "1"),
         {"删除文中引文|您已选择了1条题录信息，确定要删除吗？"},
         {"result IDOK", "change 2"}},
        {"a double click on a title gives its key",
         {"location", "--docx", doc.string(), "--field", "1"},
         AtRow(locate, "233", 1, "double"),
         {},
         {"result IDOK", "key B0000000000000000000000000000002"}},
        {"Cancel gives no key",
         {"location", "--docx", doc.string(), "--field", "1"},
         At(locate, "2"),
         {},
         {"result IDCANCEL"}},
        {"the chosen candidate's index",
         {"candidates", "--docx", doc.string(), "--field", "1"},
         AtRow(pick, "255", 2) + At(pick, "1"),
         {},
         {"result IDOK", "index 2"}},
        {"OK without a candidate",
         {"candidates", "--docx", doc.string(), "--field", "1"},
         At(pick, "1"),
         {},
         {"result IDOK", "index -1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vemo::test::TakeMessageBoxes();
        const DialogRun r = Dialog(c.args, c.script);
        ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), c.boxes) << c.script;
        const auto lines = Lines(r.out);
        for (size_t i = 0; i < c.out.size(); ++i) {
            ASSERT_LT(i, lines.size()) << r.out;
            EXPECT_EQ(lines[i], c.out[i]);
        }
    }
    // The two deleted records are gone from the list handed back, the third is left.
    const DialogRun deleted = Dialog({"citations", "--docx", doc.string(), "--field", "1"},
                               AtRow(cite, "249", 0) + "key shift+Down\n" + "answer IDOK\n" + At(cite, "4") + At(cite, "1"));
    const auto lines = Lines(deleted.out);
    ASSERT_EQ(lines.size(), 3u) << deleted.out;
    EXPECT_EQ(Value(lines[2], "title"), "Second title");
}

// The format dialog: a number out of its range keeps the dialog on its page; the reference
// system, the list's line spacing and the in-text superscript flag are stored.
TEST_F(AddinDialogs, FormatDialogStoresItsPagesAndRefusesNumbersOutOfRange) {
    const DialogRun f = Dialog({"format", "--dump"});
    const DialogRun f1 = Dialog({"format", "--tab", "1", "--dump"});
    const DialogRun f2 = Dialog({"format", "--tab", "2", "--dump"});
    ASSERT_TRUE(f.rects.count("tab 1") && f1.rects.count("211") && f2.rects.count("245"));
    const fs::path out = vemo::test::Root() / "edited.els";
    // 200 as the list's line spacing is refused and keeps the list's page; 12 is taken; the
    // superscript flag of the in-text page is switched.
    std::string script = At(f, "tab 1") + At(f1, "211") + "key ctrl+a\ntype 200\n" + At(f, "1") + "snap " +
                         (vemo::test::Root() / "refused.png").string() + "\n";
    script += At(f1, "211") + "key ctrl+a\ntype 12\n" + At(f, "tab 2") + At(f2, "245") + At(f, "1");
    DialogRun r = Dialog({"format", "--out", out.string()}, script);
    ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
    ASSERT_EQ(Last(r, "result "), "IDOK") << r.out;
    literalstyle::Style saved, shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    EXPECT_FLOAT_EQ(saved.ref_list_layout().paragraph().line_spacing().value(), 12);
    EXPECT_NE(saved.citation_format().foramt_super_script(), shipped.citation_format().foramt_super_script());
    EXPECT_EQ(saved.common_info().reference_type(), shipped.common_info().reference_type());
    const auto& edit = f1.rects.at("211");
    EXPECT_GT(vemo::test::displayed::DarkPixels(vemo::test::Root() / "refused.png", edit[0], edit[1], edit[2], edit[3]), 5);
    EXPECT_GT(vemo::test::displayed::DarkPixels(vemo::test::Root() / "refused.png", 20, 250, 300, 300), 20);
    // Author-year chosen on the first page is stored, and the in-text page then hides the
    // superscript flag.
    script = At(f, "240") + "key Up\nkey Return\n" + At(f, "tab 2") + "snap " + (vemo::test::Root() / "authoryear.png").string() +
             "\n" + At(f, "1");
    r = Dialog({"format", "--out", out.string()}, script);
    ASSERT_EQ(Last(r, "result "), "IDOK") << r.out;
    ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
    EXPECT_EQ(shipped.common_info().reference_type(), literalstyle::RS_NUMERIC_REFERENCES_METHOD);
    EXPECT_EQ(saved.common_info().reference_type(), literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    const auto& box = f2.rects.at("245");
    EXPECT_EQ(vemo::test::displayed::DarkPixels(vemo::test::Root() / "authoryear.png", box[0], box[1], box[2], box[3]), 0);
    // Cancel hands nothing back.
    const DialogRun cancelled = Dialog({"format", "--out", (vemo::test::Root() / "none.els").string()}, At(f, "2"));
    EXPECT_EQ(Last(cancelled, "result "), "IDCANCEL");
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "none.els"));
}

// A style switched to another reference system is completed from the default style (the
// file --default names): author-year gives each language without in-text settings the default's
// entry and each empty author-year template the default's; numbered fills only empty
// numbered templates and reads no in-text settings; without a default style only the system
// changes; saving again (tab switches, then OK) adds nothing more.
TEST_F(AddinDialogs, ReferenceSystemCompletesTheStyleFromTheDefaultStyle) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    // The default style: the shipped one with a marked "en" in-text entry.
    literalstyle::Style defaults = shipped;
    const literalstyle::AuthorYearInText* defaultEn = nullptr;
    for (auto& e : *defaults.mutable_author_year_in_text())
        if (e.language() == "en") {
            e.mutable_citation_author()->set_value("Anon-default");
            defaultEn = &e;
        }
    ASSERT_NE(defaultEn, nullptr);
    const fs::path defaultFile = vemo::test::Root() / "default.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(defaultFile.wstring(), defaults));
    const auto listOf = [](const literalstyle::Style& s, const std::string& language) {
        for (const auto& l : s.reference_list())
            if (l.language() == language) return l;
        ADD_FAILURE() << "no list " << language;
        return literalstyle::ReferenceList();
    };
    ASSERT_GT(listOf(defaults, "en").template_author_year().edit_group_member_size(), 0);
    ASSERT_GT(listOf(defaults, "en").template_order().edit_group_member_size(), 0);

    // The input: in-text settings for "zh-CHS" only, the "en" list without templates.
    literalstyle::Style input = shipped;
    input.mutable_common_info()->clear_language();
    input.mutable_common_info()->add_language("zh-CHS");
    input.mutable_common_info()->add_language("en");
    input.clear_author_year_in_text();
    *input.add_author_year_in_text() = shipped.author_year_in_text(0);
    ASSERT_EQ(input.author_year_in_text(0).language(), "zh-CHS");
    for (auto& l : *input.mutable_reference_list())
        if (l.language() == "en") {
            l.clear_template_author_year();
            l.clear_template_order();
        }
    const fs::path in = vemo::test::Root() / "input.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), input));

    const DialogRun f = Dialog({"format", "--dump"});
    const std::string authorYear = At(f, "240") + "key Up\nkey Return\n";
    struct Case {
        const char* name;
        std::string script;
        bool withDefault;
        literalstyle::RefSystem system;
        int inText;             // in-text entries stored
        bool enAuthorYear;      // the "en" author-year template filled from the default
        bool enOrder;           // the "en" numbered template filled from the default
    } cases[] = {
        {"author-year", authorYear + At(f, "1"), true, literalstyle::RS_AUTHORS_PUBLISHING_YEAR, 2, true, false},
        {"saved again", authorYear + At(f, "tab 1") + At(f, "tab 0") + At(f, "tab 2") + At(f, "1"), true,
         literalstyle::RS_AUTHORS_PUBLISHING_YEAR, 2, true, false},
        {"numbered", At(f, "1"), true, literalstyle::RS_NUMERIC_REFERENCES_METHOD, 1, false, true},
        {"no default style", authorYear + At(f, "1"), false, literalstyle::RS_AUTHORS_PUBLISHING_YEAR, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = vemo::test::Root() / "completed.els";
        fs::remove(out);
        const std::string missing = (vemo::test::Root() / "no-such-default.els").string();
        const DialogRun r = Dialog({"format", "--style", in.string(), "--default", c.withDefault ? defaultFile.string() : missing,
                                    "--out", out.string()},
                                   c.script);
        ASSERT_EQ(Last(r, "result "), "IDOK") << r.out << ReadFile(vemo::test::Root() / "dialog.err");
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        EXPECT_EQ(saved.common_info().reference_type(), c.system);
        ASSERT_EQ(saved.author_year_in_text_size(), c.inText);
        EXPECT_EQ(saved.author_year_in_text(0).SerializeAsString(), input.author_year_in_text(0).SerializeAsString());
        if (c.inText == 2) EXPECT_EQ(saved.author_year_in_text(1).SerializeAsString(), defaultEn->SerializeAsString());
        const auto en = listOf(saved, "en"), known = listOf(defaults, "en");
        EXPECT_EQ(en.template_author_year().SerializeAsString(),
                  c.enAuthorYear ? known.template_author_year().SerializeAsString() : std::string());
        EXPECT_EQ(en.template_order().SerializeAsString(), c.enOrder ? known.template_order().SerializeAsString() : std::string());
        // The "zh-CHS" list had its templates: they stay as they were.
        EXPECT_EQ(listOf(saved, "zh-CHS").SerializeAsString(), listOf(input, "zh-CHS").SerializeAsString());
    }
}

// The ink columns of a part of a picture: the first and last column holding a dark pixel.
std::pair<int, int> InkColumns(const fs::path& png, const std::vector<int>& box) {
    const int w = box[2] - box[0], h = box[3] - box[1];
    const auto px = vemo::test::displayed::Rgb(png, box[0], box[1], w, h);
    int first = -1, last = -1;
    for (int x = 0; x < w && px.size() == static_cast<size_t>(w * h); ++x)
        for (int y = 0; y < h; ++y) {
            const uint32_t c = px[static_cast<size_t>(y * w + x)];
            if (GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90) {
                if (first < 0) first = box[0] + x;
                last = box[0] + x;
                break;
            }
        }
    return {first, last};
}

// The list page's heading: the rich-text box shows the stored heading in its alignment, the
// formatting bar checks the heading's effects and exactly its alignment, and OK stores it
// back as it was (sizes as the table gives them, "五号" 10.5); the bar's buttons and typing
// into the box change the stored heading.
TEST_F(AddinDialogs, ListPageHeadingRoundTripsThroughTheBoxAndItsBar) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    struct Case {
        literalstyle::ParagraphAlignment alignment;
        bool bold, italic, underline;
        float size;
        const char* checked;  // bold, italic, underline, left, centre, right
    } cases[] = {
        {literalstyle::PA_LEFT, true, false, false, 10.5f, "100100"},
        {literalstyle::PA_CENTER, false, true, true, 16, "011010"},
        {literalstyle::PA_RIGHT, true, false, true, 7.5f, "101001"},
    };
    const int commands[] = {32771, 32772, 32773, 32768, 32769, 32770};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        literalstyle::Style input = shipped;
        auto* title = input.mutable_ref_title_layout();
        title->set_name(citeforge::ToStyleText(L"参考文献"));
        title->mutable_font()->set_name(citeforge::ToStyleText(L"Times New Roman"));
        title->mutable_font()->set_size(c.size);
        title->mutable_font()->set_bold(c.bold);
        title->mutable_font()->set_italic(c.italic);
        title->mutable_font()->set_underline(c.underline);
        title->mutable_paragraph()->set_alignment(c.alignment);
        const fs::path in = vemo::test::Root() / "heading.els", out = vemo::test::Root() / "heading-out.els";
        const fs::path png = vemo::test::Root() / "heading.png";
        ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), input));
        const DialogRun r = Dialog({"format", "--style", in.string(), "--tab", "1", "--snap", png.string(), "--dump"});
        ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
        EXPECT_TRUE(HasLine(r, {"control", "321", "RichEdit20W", "*", "1", "1", "0", "参考文献"})) << r.out;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(HasLine(r, {"button", "59392", std::to_string(commands[i]), "*", std::string(1, c.checked[i])}))
                << commands[i];
        // The bar sits 10 pixels right of the size list, at its top; its glyphs are drawn where
        // the page shows them (the page ends at the tab's edge).
        const auto& sizes = r.rects.at("223");
        const auto& bar = r.rects.at("59392");
        const int visible = r.rects.at("239")[2] - 2;
        EXPECT_EQ(bar[0], sizes[2] + 10);
        EXPECT_EQ(bar[1], sizes[1]);
        int drawn = 0;
        for (int command : commands) {
            const auto& b = r.rects.at("button " + std::to_string(command));
            if (b[2] > visible) continue;
            ++drawn;
            EXPECT_GT(vemo::test::displayed::DarkPixels(png, b[0] + 2, b[1] + 2, b[2] - 2, b[3] - 2), 10) << command;
        }
        EXPECT_GE(drawn, 4);
        // A checked button is drawn on its own face.
        const auto face = [&](int command) {
            const auto& b = r.rects.at("button " + std::to_string(command));
            return vemo::test::displayed::Rgb(png, b[0] + 2, b[1] + 2, 1, 1);
        };
        EXPECT_NE(face(32771), face(32772));
        if (c.alignment != literalstyle::PA_RIGHT) EXPECT_NE(face(32768), face(32769));
        // The heading's ink where its alignment puts it.
        const auto& box = r.rects.at("321");
        const auto ink = InkColumns(png, {box[0] + 3, box[1] + 3, std::min(box[2] - 20, visible), box[3] - 3});
        const int middle = (box[0] + box[2] - 17) / 2;
        if (c.alignment == literalstyle::PA_LEFT) EXPECT_LT(ink.first, box[0] + 15);
        if (c.alignment == literalstyle::PA_LEFT) EXPECT_GE(ink.first, box[0]);
        if (c.alignment == literalstyle::PA_CENTER) EXPECT_NEAR((ink.first + ink.second) / 2, middle, 12);
        if (c.alignment == literalstyle::PA_RIGHT) EXPECT_TRUE(ink.first == -1 || ink.first > middle) << ink.first;
        // OK keeps the heading as stored.
        fs::remove(out);
        ASSERT_EQ(Last(Dialog({"format", "--style", in.string(), "--tab", "1", "--out", out.string()}, At(r, "1")), "result "),
                  "IDOK");
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        EXPECT_EQ(saved.ref_title_layout().SerializeAsString(), input.ref_title_layout().SerializeAsString())
            << saved.ref_title_layout().DebugString();
    }
    // The bar's buttons and typing: centred, bold off, italic on, another text.
    literalstyle::Style input = shipped;
    input.mutable_ref_title_layout()->mutable_font()->set_bold(true);
    input.mutable_ref_title_layout()->mutable_font()->set_italic(false);
    input.mutable_ref_title_layout()->mutable_paragraph()->set_alignment(literalstyle::PA_LEFT);
    const fs::path in = vemo::test::Root() / "heading.els", out = vemo::test::Root() / "heading-out.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), input));
    const DialogRun layout = Dialog({"format", "--style", in.string(), "--tab", "1", "--dump"});
    const fs::path after = vemo::test::Root() / "after.txt";
    const std::string script = At(layout, "button 32769") + At(layout, "button 32771") + At(layout, "button 32772") + At(layout, "321") +
                               "key ctrl+a\ntype Bibliography\n" + At(layout, "1");
    fs::remove(out);
    const DialogRun r = Dialog({"format", "--style", in.string(), "--tab", "1", "--out", out.string()}, script);
    ASSERT_EQ(Last(r, "result "), "IDOK") << r.out;
    literalstyle::Style saved;
    ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
    const auto& t = saved.ref_title_layout();
    EXPECT_EQ(citeforge::StyleText(t.name()), L"Bibliography");
    EXPECT_EQ(t.paragraph().alignment(), literalstyle::PA_CENTER);
    EXPECT_FALSE(t.font().bold());
    EXPECT_TRUE(t.font().italic());
    EXPECT_EQ(t.font().underline(), input.ref_title_layout().font().underline());
}

// The location list from an identifier -> title map: entries in identifier order, the first
// selected; its horizontal extent is the widest title plus one average character (0 when
// empty), also for 10,000 titles of 2,000 characters.
TEST_F(AddinDialogs, LocationListIsScrolledAsWideAsItsWidestTitle) {
    const auto run = [](const std::map<std::string, std::string>& titles, const std::string& name) {
        std::string json = "{";  // plain letters and digits: nothing to escape
        for (const auto& [key, title] : titles) json += (json.size() > 1 ? ",\"" : "\"") + key + "\":\"" + title + "\"";
        const fs::path file = vemo::test::Root() / (name + ".json");
        WriteFile(file, json + "}");
        return Dialog({"location", "--titles", file.string(), "--dump"});
    };
    const auto extent = [](const DialogRun& r) {
        for (const auto& f : r.lines)
            if (f.size() == 3 && f[0] == "extent" && f[1] == "233") return std::atoi(f[2].c_str());
        ADD_FAILURE() << "no extent\n" << r.out;
        return -1;
    };
    const DialogRun three = run({{"B2", "Second"}, {"A1", "First title"}, {"C3", "Third"}}, "three");
    EXPECT_TRUE(HasLine(three, {"row", "233", "0", "*", "1", "First title"}));
    EXPECT_TRUE(HasLine(three, {"row", "233", "1", "*", "0", "Second"}));
    EXPECT_TRUE(HasLine(three, {"row", "233", "2", "*", "0", "Third"}));
    EXPECT_EQ(extent(run({}, "none")), 0);
    // e(n) = width of n letters + average width: 2 e(n) - e(2n) is the average width.
    const int one = extent(run({{"k", std::string(100, 'm')}}, "one")), two = extent(run({{"k", std::string(200, 'm')}}, "two"));
    EXPECT_GT(one, 100);
    EXPECT_GE(2 * one - two, 3);
    EXPECT_LE(2 * one - two, 15);
    // Many long titles: the widest one (all 2,000 characters, the last a little wider) decides.
    std::map<std::string, std::string> many;
    for (int i = 0; i < 10000; ++i) many["K" + std::to_string(100000 + i)] = std::string(2000, 'a');
    many["K109999"] = std::string(1999, 'a') + "W";
    const DialogRun large = run(many, "many");
    ASSERT_EQ(large.status, 0);
    EXPECT_TRUE(HasLine(large, {"row", "233", "0", "*", "1"}));
    EXPECT_TRUE(HasLine(large, {"row", "233", "9999", "*", "0", std::string(1999, 'a') + "W"}));
    EXPECT_EQ(extent(large), extent(run({{"k", std::string(1999, 'a') + "W"}}, "widest")));
}

// The in-text page: an empty Western font opens as "Times New Roman", a font the lists do not
// hold is added and kept, a stored size selects the table's first name of that size and a
// size the table lacks shows "10"; OK stores what is shown.
TEST_F(AddinDialogs, InTextPageShowsAndKeepsItsFontsAndSize) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    struct Case {
        const wchar_t* west;
        const wchar_t* chinese;
        int size;
        const char* westShown;
        const char* chineseShown;
        const char* sizeShown;
        int sizeSaved;
    } cases[] = {
        {L"", L"宋体", 16, "Times New Roman", "宋体", "三号", 16},
        {L"Times New Roman", L"某某体", 13, "Times New Roman", "某某体", "10", 10},
        {L"NoSuchFace", L"宋体", 42, "NoSuchFace", "宋体", "初号", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeShown);
        literalstyle::Style input = shipped;
        auto* format = input.mutable_citation_format();
        format->set_west_font(citeforge::ToStyleText(c.west));
        format->set_chinese_font(citeforge::ToStyleText(c.chinese));
        format->set_font_size(c.size);
        const fs::path in = vemo::test::Root() / "intext.els", out = vemo::test::Root() / "intext-out.els";
        ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), input));
        const DialogRun r = Dialog({"format", "--style", in.string(), "--tab", "2", "--dump"});
        EXPECT_TRUE(HasLine(r, {"row", "241", "*", "", "1", c.westShown})) << r.out;
        EXPECT_TRUE(HasLine(r, {"row", "242", "*", "", "1", c.chineseShown}));
        EXPECT_TRUE(HasLine(r, {"row", "243", "*", "", "1", c.sizeShown}));
        fs::remove(out);
        ASSERT_EQ(Last(Dialog({"format", "--style", in.string(), "--tab", "2", "--out", out.string()}, At(r, "1")), "result "),
                  "IDOK");
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        EXPECT_EQ(citeforge::StyleText(saved.citation_format().west_font()), vemo::text::Utf8ToWide(c.westShown));
        EXPECT_EQ(citeforge::StyleText(saved.citation_format().chinese_font()), vemo::text::Utf8ToWide(c.chineseShown));
        EXPECT_EQ(saved.citation_format().font_size(), c.sizeSaved);
    }
}

// The list page's spin buttons: the value snaps to the step, then steps up or down and is
// kept within its range; the line spacing's spin turns single spacing into multiple spacing
// and steps 0.25, fixed spacing by 1 point. What OK stores is read back from the file.
TEST_F(AddinDialogs, ListPageSpinButtonsStepTheirValues) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    const fs::path png = vemo::test::Root() / "spins.png";
    const DialogRun layout = Dialog({"format", "--tab", "1", "--dump", "--snap", png.string()});
    // Each spin button sits at its edit's right edge, as high as the edit, its arrows drawn.
    for (const auto& [edit, spin] : std::vector<std::pair<std::string, std::string>>{
             {"207", "228"}, {"211", "227"}, {"208", "224"}, {"209", "225"}}) {
        SCOPED_TRACE(spin);
        const auto &e = layout.rects.at(edit), &u = layout.rects.at(spin);
        EXPECT_EQ(u[0], e[2]);
        EXPECT_EQ(u[1], e[1]);
        EXPECT_EQ(u[3], e[3]);
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, u[0] + 2, u[1] + 2, u[2] - 2, (u[1] + u[3]) / 2), 2);
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, u[0] + 2, (u[1] + u[3]) / 2, u[2] - 2, u[3] - 2), 2);
    }
    const auto arrow = [&](const char* spin, bool up) {
        const auto& r = layout.rects.at(spin);
        return "click " + std::to_string((r[0] + r[2]) / 2) + " " + std::to_string(up ? r[1] + 3 : r[3] - 3) + "\n";
    };
    struct Case {
        const char* spin;
        double before;  // space before (spin 224) or the line spacing (227)
        int kind;       // the line spacing's kind
        bool up;
        double after;
        int kindAfter;
    } cases[] = {
        {"224", 0.3, 0, true, 0.5, 0},    {"224", 0.3, 0, false, -0.2, 0}, {"224", -0.2, 0, false, -0.2, 0},
        {"224", -0.2, 0, true, 0.5, 0},   {"224", 0.75, 0, true, 1, 0},    {"224", 0.75, 0, false, 0, 0},
        {"227", 1, 0, true, 1.25, 5},     {"227", 12, 4, true, 13, 4},     {"227", 12, 4, false, 11, 4},
        {"227", 1.3, 5, false, 1, 5},
    };
    const fs::path in = vemo::test::Root() / "spin.els", out = vemo::test::Root() / "spin-out.els";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spin) + " " + std::to_string(c.before) + (c.up ? " up" : " down"));
        literalstyle::Style input = shipped;
        auto* p = input.mutable_ref_list_layout()->mutable_paragraph();
        const bool spacing = std::string(c.spin) == "227";
        p->mutable_space_before()->set_type(literalstyle::UT_LINE);
        p->mutable_space_before()->set_line_value(spacing ? 0 : static_cast<float>(c.before));
        p->mutable_line_spacing()->set_type(static_cast<literalstyle::LineSpacingType>(c.kind));
        p->mutable_line_spacing()->set_value(spacing ? static_cast<float>(c.before) : 1);
        ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), input));
        fs::remove(out);
        const DialogRun r =
            Dialog({"format", "--style", in.string(), "--tab", "1", "--out", out.string()}, arrow(c.spin, c.up) + At(layout, "1"));
        ASSERT_EQ(Last(r, "result "), "IDOK") << r.out;
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        const auto& q = saved.ref_list_layout().paragraph();
        EXPECT_FLOAT_EQ(spacing ? q.line_spacing().value() : q.space_before().line_value(), static_cast<float>(c.after));
        EXPECT_EQ(static_cast<int>(q.line_spacing().type()), c.kindAfter);
    }
}

// The list page's numbers when OK is pressed: a decimal number within the range is taken;
// anything else (trailing letters, hexadecimal, overflow, "-0", out of range, empty) beeps,
// keeps the dialog open on the page and stores nothing. At most 31 characters are read.
TEST_F(AddinDialogs, ListPageNumbersAreCheckedAtOk) {
    const DialogRun layout = Dialog({"format", "--tab", "1", "--dump"});
    struct Case {
        std::string text;
        bool taken;
        double value;
    } cases[] = {
        {"12", true, 12},          {" 12\t ", true, 12},   {"0", true, 0},        {"132", true, 132},
        {"0.5e1", true, 5},        {"12abc", false, 0},    {"0x10", false, 0},    {"1e400", false, 0},
        {"-0", false, 0},          {"132.5", false, 0},    {"", false, 0},        {"inf", false, 0},
        {"12" + std::string(29, ' ') + "abc", true, 12},   {"12" + std::string(28, ' ') + "abc", false, 0},
    };
    const fs::path out = vemo::test::Root() / "numbers.els";
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        fs::remove(out);
        const std::string script =
            At(layout, "211") + "key ctrl+a\nkey Delete\n" + (c.text.empty() ? "" : "type " + c.text + "\n") + At(layout, "1");
        const DialogRun r = Dialog({"format", "--tab", "1", "--out", out.string()}, script);
        EXPECT_EQ(Last(r, "result "), c.taken ? "IDOK" : "IDCANCEL") << r.out;
        if (!c.taken) continue;
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        EXPECT_FLOAT_EQ(saved.ref_list_layout().paragraph().line_spacing().value(), static_cast<float>(c.value));
    }
}

// host-wordlink-dialog style: --ok presses 确定 once the dialog is shown and writes the style to
// --result; a page refusing its save keeps the dialog open, which is then cancelled and
// writes nothing; --cancel writes nothing. --fonts lists the three face sets: no "@" faces,
// all fonts the union of the Chinese and the Western ones.
TEST_F(AddinDialogs, StyleRunsPressTheirButtonAndFontsAreListed) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    literalstyle::Style refused = shipped;
    refused.mutable_ref_list_layout()->mutable_paragraph()->mutable_line_spacing()->set_value(200);
    const fs::path good = vemo::test::Root() / "good.els", bad = vemo::test::Root() / "bad.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(good.wstring(), shipped));
    ASSERT_TRUE(citeforge::WriteStyleFile(bad.wstring(), refused));
    struct Case {
        fs::path style;
        const char* button;
        const char* result;
    } cases[] = {{good, "--ok", "IDOK"}, {good, "--cancel", "IDCANCEL"}, {bad, "--ok", "IDCANCEL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.filename().string() + " " + c.button);
        const fs::path out = vemo::test::Root() / "result.els";
        fs::remove(out);
        const DialogRun r = Dialog({"style", "--style", c.style.string(), "--result", out.string(), c.button});
        ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
        EXPECT_EQ(Last(r, "result "), c.result);
        EXPECT_EQ(fs::exists(out), std::string(c.result) == "IDOK");
        literalstyle::Style saved;
        if (fs::exists(out)) {
            ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
            // The entry layout as it was: both indents and which of them applies included.
            const auto &a = saved.ref_list_layout(), &b = shipped.ref_list_layout();
            EXPECT_EQ(a.english_font().SerializeAsString(), b.english_font().SerializeAsString());
            EXPECT_EQ(a.chinese_font().SerializeAsString(), b.chinese_font().SerializeAsString());
            const auto &p = a.paragraph(), &q = b.paragraph();
            EXPECT_EQ(p.hanging_indent_type(), q.hanging_indent_type());
            EXPECT_FLOAT_EQ(p.hanging_indent().char_value(), q.hanging_indent().char_value());
            EXPECT_FLOAT_EQ(p.first_line_indent().char_value(), q.first_line_indent().char_value());
            EXPECT_EQ(p.line_spacing().type(), q.line_spacing().type());
            EXPECT_FLOAT_EQ(p.line_spacing().value(), q.line_spacing().value());
            EXPECT_FLOAT_EQ(p.space_before().line_value(), q.space_before().line_value());
            EXPECT_FLOAT_EQ(p.space_after().line_value(), q.space_after().line_value());
        }
    }
    const DialogRun fonts = Dialog({"style", "--fonts"});
    std::map<std::string, std::set<std::string>> kinds;
    for (const auto& f : fonts.lines) {
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0], "font");
        EXPECT_NE(f[2].rfind("@", 0), 0u) << f[2];
        kinds[f[1]].insert(f[2]);
    }
    EXPECT_TRUE(kinds["1"].count("宋体"));
    EXPECT_TRUE(kinds["2"].count("Times New Roman"));
    std::set<std::string> both = kinds["1"];
    both.insert(kinds["2"].begin(), kinds["2"].end());
    EXPECT_EQ(kinds["-1"], both);
}

// The special indent: below 0 none (207 disabled, 0), 0 hanging, any other value first line;
// both indents are kept whichever is shown, so switching to none and back shows the kept value
// and OK stores both with the chosen kind.
TEST_F(AddinDialogs, SpecialIndentKeepsBothIndents) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    const fs::path in = vemo::test::Root() / "indent.els", out = vemo::test::Root() / "indent-out.els";
    const auto write = [&](int type) {
        literalstyle::Style s = shipped;
        auto* p = s.mutable_ref_list_layout()->mutable_paragraph();
        p->set_hanging_indent_type(type);
        p->mutable_first_line_indent()->set_char_value(1.5f);
        p->mutable_hanging_indent()->set_char_value(2);
        ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), s));
    };
    struct Shown {
        int type;
        const char* row;
        const char* enabled;
        const char* value;
    } shown[] = {{5, "2", "1", "1.5"}, {1, "2", "1", "1.5"}, {0, "1", "1", "2"}, {-1, "0", "0", "0"}};
    DialogRun layout;
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.type);
        write(c.type);
        layout = Dialog({"format", "--style", in.string(), "--tab", "1", "--dump"});
        EXPECT_TRUE(HasLine(layout, {"row", "213", c.row, "", "1"})) << layout.out;
        EXPECT_TRUE(HasLine(layout, {"control", "207", "Edit", "*", "1", c.enabled, "0", c.value}));
    }
    struct Switch {
        std::string script;
        int type;
    } switches[] = {
        {At(layout, "213") + "key Up\nkey Up\nkey Return\n", -1},
        {At(layout, "213") + "key Up\nkey Up\nkey Return\n" + At(layout, "213") + "key Down\nkey Down\nkey Return\n", 1},
        {At(layout, "213") + "key Up\nkey Return\n", 0},
    };
    for (const Switch& c : switches) {
        SCOPED_TRACE(c.type);
        write(5);
        fs::remove(out);
        const DialogRun r = Dialog({"format", "--style", in.string(), "--tab", "1", "--out", out.string()}, c.script + At(layout, "1"));
        ASSERT_EQ(Last(r, "result "), "IDOK") << r.out;
        literalstyle::Style saved;
        ASSERT_TRUE(citeforge::ReadStyleFile(out.wstring(), saved));
        const auto& p = saved.ref_list_layout().paragraph();
        EXPECT_EQ(p.hanging_indent_type(), c.type);
        EXPECT_FLOAT_EQ(p.first_line_indent().char_value(), 1.5f);
        EXPECT_FLOAT_EQ(p.hanging_indent().char_value(), 2);
    }
}

// A style without its general settings, heading and list layout opens on every tab with their
// defaults and OK stores the pages' settings; a file of megabytes is refused.
TEST_F(AddinDialogs, StyleWithoutPartsOpensWithDefaults) {
    literalstyle::Style partial;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), partial));
    partial.clear_common_info();
    partial.clear_ref_title_layout();
    partial.clear_ref_list_layout();
    const fs::path in = vemo::test::Root() / "partial.els", out = vemo::test::Root() / "partial-out.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), partial));
    for (const char* tab : {"0", "1", "2"}) {
        SCOPED_TRACE(tab);
        fs::remove(out);
        const DialogRun r = Dialog({"style", "--style", in.string(), "--tab", tab, "--result", out.string(), "--ok"});
        ASSERT_EQ(Last(r, "result "), "IDOK") << ReadFile(vemo::test::Root() / "dialog.err");
        literalstyle::Style saved;
        citeforge::ReadStyleFile(out.wstring(), saved);
        EXPECT_TRUE(saved.has_common_info() && saved.has_ref_title_layout() && saved.has_ref_list_layout());
        EXPECT_EQ(saved.common_info().reference_type(), literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
        EXPECT_EQ(saved.ref_list_layout().paragraph().line_spacing().type(), literalstyle::LS_SINGLE);
        EXPECT_EQ(saved.citation_format().SerializeAsString(), partial.citation_format().SerializeAsString());
    }
    const fs::path large = vemo::test::Root() / "large.els";
    WriteFile(large, std::string(5u * 1024 * 1024, '\x0a'));
    EXPECT_EQ(Dialog({"style", "--style", large.string(), "--ok"}).status, 2);
}

// The line spacing's kinds: "磅" (236) only for "最小值" and "固定值"; numbers are shown with six
// significant digits.
TEST_F(AddinDialogs, LineSpacingUnitAndNumbersAsShown) {
    literalstyle::Style shipped;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), shipped));
    const char* names[] = {"单倍行距", "1.5倍行距", "两倍行距", "最小值", "固定值", "多倍行距"};
    const fs::path in = vemo::test::Root() / "kinds.els";
    for (int kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        literalstyle::Style s = shipped;
        auto* p = s.mutable_ref_list_layout()->mutable_paragraph();
        p->mutable_line_spacing()->set_type(static_cast<literalstyle::LineSpacingType>(kind));
        p->mutable_line_spacing()->set_value(1.23456789f);
        p->mutable_space_after()->set_line_value(1234567);
        ASSERT_TRUE(citeforge::WriteStyleFile(in.wstring(), s));
        const DialogRun r = Dialog({"format", "--style", in.string(), "--tab", "1", "--dump"});
        EXPECT_TRUE(HasLine(r, {"row", "210", std::to_string(kind), "", "1", names[kind]})) << r.out;
        EXPECT_TRUE(HasLine(r, {"control", "236", "Static", "*", kind == 3 || kind == 4 ? "1" : "0"}));
        EXPECT_TRUE(HasLine(r, {"control", "211", "Edit", "*", "1", "1", "0", "1.23457"}));
        EXPECT_TRUE(HasLine(r, {"control", "209", "Edit", "*", "1", "1", "0", "1.23457e+06"}));
    }
}

// On an X display the dialogs show what the headless pictures show.
TEST_F(AddinDialogs, ShownOnADisplayAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::vector<std::vector<std::string>> runs = {
        {"changestyle"},
        {"format"},
        {"style", "--tab", "1"},
        {"citations", "--docx", doc.string(), "--field", "1"},
        {"location", "--docx", doc.string(), "--field", "1"},
        {"candidates", "--docx", doc.string(), "--field", "1"},
    };
    for (const auto& args : runs) {
        const std::string kind = args[0] + (args.size() > 2 && args[1] == "--tab" ? args[2] : "");
        SCOPED_TRACE(kind);
        const fs::path png = vemo::test::Root() / (kind + "-headless.png");
        auto snapped = args;
        snapped.insert(snapped.end(), {"--snap", png.string()});
        ASSERT_EQ(Dialog(snapped).status, 0);
        const fs::path shown = vemo::test::Root() / ("shown-" + kind);
        fs::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-wordlink-dialog", args,
                                                      "wait 300\nsnap done.png\nwait 600000\n"),
                  0);
        const auto at = vemo::test::displayed::FindPicture(shown / "root.png", png, 200);
        EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    }
}

// "选择期刊" runs the submission service (the tool double as HandIn beside the program) for the
// journal window of "更改样式" with the request word of a style file; the label then shows the
// journal style's name and OK gives its file. A second journal replaces the first.
TEST_F(AddinDialogs, TheJournalChoiceShowsTheJournalStyleName) {
    const fs::path dir = vemo::test::Root() / "dlg";
    fs::create_directories(dir);
    fs::copy_file(vemo::test::TestBinDir() / "host-wordlink-dialog", dir / "host-wordlink-dialog");
    fs::create_symlink(vemo::test::TestBinDir() / "host-wordlink-tooldouble", dir / "HandIn");
    literalstyle::Style style;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), style));
    const fs::path first = vemo::test::Root() / "journal-1.els", second = vemo::test::Root() / "journal-2.els";
    style.mutable_common_info()->set_name(citeforge::ToStyleText(L"某某学报样式"));
    ASSERT_TRUE(citeforge::WriteStyleFile(first.wstring(), style));
    style.mutable_common_info()->set_name(citeforge::ToStyleText(L"另一学报的样式名称"));
    ASSERT_TRUE(citeforge::WriteStyleFile(second.wstring(), style));
    const DialogRun layout = Dialog({"changestyle", "--dump"});
    const fs::path label = vemo::test::Root() / "label.txt";
    setenv("VEMO_TEST_JOURNAL_STYLE", first.c_str(), 1);
    DialogRun r = Dialog({"changestyle"}, At(layout, "258") + At(layout, "246") + "dump 261 " + label.string() + "\n" + At(layout, "1"),
                         dir.string());
    unsetenv("VEMO_TEST_JOURNAL_STYLE");
    ASSERT_EQ(r.status, 0) << ReadFile(vemo::test::Root() / "dialog.err");
    EXPECT_EQ(ReadFile(label), "某某学报样式");
    EXPECT_EQ(Last(r, "path "), first.string());
    const auto tool = Lines(ReadFile(vemo::test::Root() / "tooldouble.log"));
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_TRUE(std::regex_match(tool[0], std::regex("show\\|更改样式@[0-9]+#4294246400"))) << tool[0];
    // A second journal: its name and file replace the first.
    setenv("VEMO_TEST_JOURNAL_STYLE", second.c_str(), 1);
    const std::string twice = At(layout, "258") + At(layout, "246") + "dump 261 " + label.string() + "\n" + At(layout, "1");
    r = Dialog({"changestyle"}, twice, dir.string());
    unsetenv("VEMO_TEST_JOURNAL_STYLE");
    EXPECT_EQ(ReadFile(label), "另一学报的样式名称");
    EXPECT_EQ(Last(r, "path "), second.string());
}

}  // namespace
