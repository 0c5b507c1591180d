// The style editor through its real boundaries: the library registered by vemo-regsvr into the
// test root's registry and made by ProgID in host-shapecraft-edit (another process that does not
// link it), driven by UI scripts; style fixtures made and read back by citeforge-cite; the
// windows read back from the host's dump and PNGs, and shown under xvfb-run.
#include <gtest/gtest.h>

#include <sstream>

#include <map>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/ShapeCraft/FontNames.h"
#include "Code/ShapeCraft/tests/StyleEditorFixture.h"
#include "Platform/System/Resource.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;
using vemo::test::Root;
using vemo::test::WriteFile;
using namespace shapecraft_test;

namespace {

TEST_F(StyleEditor, FilesThatAreNoStyleAreRefusedWithoutAWindow) {
    WriteFile(dir / "empty.els", "");
    const std::string bytes = ReadFile(numeric);
    WriteFile(dir / "truncated.els", bytes.substr(0, bytes.size() / 2));
    std::string incomplete = numericText;
    const size_t at = incomplete.find("  description:");
    incomplete.erase(at, incomplete.find('\n', at) - at + 1);
    const fs::path partial = Make("incomplete.els", incomplete, true);

    struct Case {
        fs::path file;
        std::string out;
    } cases[] = {
        {dir / "missing.els", "error 0x80020009 文件不存在\n"},
        {dir, "error 0x80020009 文件不存在\n"},
        {dir / "empty.els", "error 0x80020009 不是正确的样式文件!\n"},
        {dir / "truncated.els", "error 0x80020009 不是正确的样式文件!\n"},
        {partial, "error 0x80020009 不是正确的样式文件!\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> before;
        for (const auto& e : fs::directory_iterator(dir)) before.push_back(e.path().string() + ":" + ReadFile(e.path()));
        int status = -1;
        EXPECT_EQ(Edit(c.file, {"--ex"}, "", &status), c.out) << c.file;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadFile(trace).find("样式编辑器"), std::string::npos) << "a window for " << c.file;
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(dir)) after.push_back(e.path().string() + ":" + ReadFile(e.path()));
        EXPECT_EQ(after, before) << "written for " << c.file;
    }
}

TEST_F(StyleEditor, TheTreeFollowsTheReferenceSystem) {
    const std::vector<std::string> references{"参考文献格式设置", "作者显示设置", "作者姓名汉语拼音格式 ", "英文期刊格式设置",
                                              "日期格式",         "页码格式",     "排序方式",               "参考文献编号设置",
                                              "版本设置",         "模板",         "预览"};
    auto tree = [&](bool authorYearSystem) {
        std::vector<std::string> lines{"tree\t0\t常规\t*", "tree\t0\t缺失项设置\t"};
        if (authorYearSystem) {
            lines.push_back("tree\t0\t文中引文\t");
            for (const char* label : {"共有设置", "作者格式设置", "作者姓名汉语拼音格式"})
                lines.push_back(std::string("tree\t1\t") + label + "\t");
        } else {
            lines.push_back("tree\t0\t文中引文设置\t");
        }
        lines.push_back("tree\t0\t文后参考文献\t");
        for (const auto& label : references)
            if (authorYearSystem || label != "排序方式") lines.push_back("tree\t1\t" + label + "\t");
        return lines;
    };
    struct Case {
        const char* what;
        fs::path file;
        std::string script;
        bool authorYearSystem;
    } cases[] = {
        {"numeric", numeric, "", false},
        {"author-year", authorYear, "", true},
        // A click on the other system rebuilds the tree at once; the page stays.
        {"numeric switched", numeric, ClickPage(66, 83, 70, 10) + ClickPage(14, 154, 50, 8), true},
        {"author-year switched", authorYear, ClickPage(146, 83, 70, 10), false},
    };
    for (const auto& c : cases) {
        const std::string out = Edit(c.file, {"--dump"}, c.script);
        auto want = tree(c.authorYearSystem);
        if (!c.script.empty()) want[0] = "tree\t0\t常规\t";  // after a rebuild no item is selected
        EXPECT_EQ(Lines(out, "tree"), want) << c.what;
        EXPECT_NE(Control(out, 218).find("国标7714-2005"), std::string::npos) << c.what << ": the general page is gone";
    }
    // A parent item shows no page.
    const std::string out = Edit(authorYear, {"--page", "文后参考文献", "--dump"});
    EXPECT_TRUE(Lines(out, "control").empty()) << out;
    EXPECT_NE(out.find("tree\t0\t文后参考文献\t*"), std::string::npos) << out;
}

TEST_F(StyleEditor, SaveUnderANewName) {
    const std::string source = ReadFile(numeric);
    const fs::path target = dir / "新的.els";

    // The sinks asked in order, the later seeing what the earlier left; the new file holds the
    // new name and every other field as the source.
    EXPECT_EQ(Edit(numeric, {"--sink", "accept", "--sink", "accept"},
                   TypeName("新样式") + Click(kSaveAsX, kButtonY) + "answer " + target.string() + "\n"),
              "event IsNewFileNameValid 新样式 in=1\nevent IsNewFileNameValid 新样式 in=1\nresult " + target.string() +
                  "|新样式\n");
    EXPECT_EQ(Cite({"style-text", target.string()}), Replace(numericText, "name: \"国标7714-2005\"", "name: \"新样式\""));
    EXPECT_EQ(ReadFile(numeric), source);
    fs::remove(target);

    // A refusing sink stops the save silently; the next sink sees the refusal.
    EXPECT_EQ(Edit(numeric, {"--sink", "refuse", "--sink", "accept"},
                   TypeName("新样式") + Click(kSaveAsX, kButtonY) + "answer " + target.string() + "\nkey Escape\n"),
              "event IsNewFileNameValid 新样式 in=1\nevent IsNewFileNameValid 新样式 in=0\nresult \n");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(ReadFile(trace).find("filedialog"), std::string::npos);
    EXPECT_EQ(MessageBoxes(), "");

    // A forbidden character: the box before any file dialog.
    EXPECT_EQ(Edit(numeric, {}, TypeName("a/b") + Click(kSaveAsX, kButtonY) + "key Escape\n"), "result \n");
    EXPECT_EQ(ReadFile(trace).find("filedialog"), std::string::npos);
    EXPECT_NE(MessageBoxes().find("\t提示\t名称不能包含 <>/\\\\\":*?| ！\t"), std::string::npos) << MessageBoxes();

    // A cancelled dialog and a write that fails change nothing.
    EXPECT_EQ(Edit(numeric, {}, TypeName("新样式") + Click(kSaveAsX, kButtonY) + "answer IDCANCEL\nkey Escape\n"), "result \n");
    EXPECT_EQ(Edit(numeric, {}, TypeName("新样式") + Click(kSaveAsX, kButtonY) + "answer " + (dir / "no" / "x.els").string() +
                                  "\nkey Escape\n"),
              "result \n");
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_EQ(ReadFile(numeric), source);

    // With display parameter 1 the editor stays open: two saves give the second; "确定" then
    // writes the opened file too.
    const fs::path first = dir / "一.els", second = dir / "二.els";
    EXPECT_EQ(Edit(numeric, {"--show-param", "1"},
                   TypeName("一") + Click(kSaveAsX, kButtonY) + "answer " + first.string() + "\n" + TypeName("二") +
                       Click(kSaveAsX, kButtonY) + "answer " + second.string() + "\n" + Click(kConfirmX, kButtonY)),
              "result " + second.string() + "|二\n");
    EXPECT_NE(Cite({"style-text", first.string()}).find("name: \"一\""), std::string::npos);
    EXPECT_NE(Cite({"style-text", second.string()}).find("name: \"二\""), std::string::npos);
    EXPECT_EQ(Cite({"style-text", numeric.string()}), Replace(numericText, "name: \"国标7714-2005\"", "name: \"二\""));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find("saving~"), std::string::npos) << "left behind: " << e.path();
}

TEST_F(StyleEditor, ConfirmWritesInPlaceAndEveryOtherWayOutDiscards) {
    const std::string source = ReadFile(numeric);
    // "取消" (the default button, also Enter), Escape and the close box discard the edit.
    for (const std::string& out : {Click(kCloseX, kButtonY), std::string("key Return\n"), std::string("key Escape\n"),
                                   std::string("close\n")}) {
        EXPECT_EQ(Edit(numeric, {}, TypeName("改过") + ClickPage(14, 154, 50, 8) + out), "result \n") << out;
        EXPECT_EQ(ReadFile(numeric), source) << out;
    }
    // The same with an owner window of the host's.
    EXPECT_EQ(Edit(numeric, {"--ex"}, TypeName("改过") + "key Escape\n"), "result \n");
    EXPECT_EQ(ReadFile(numeric), source);
    // "确定" writes the opened file; the result stays empty.
    EXPECT_EQ(Edit(numeric, {}, TypeName("改过") + Click(kConfirmX, kButtonY)), "result \n");
    EXPECT_EQ(Cite({"style-text", numeric.string()}), Replace(numericText, "name: \"国标7714-2005\"", "name: \"改过\""));

    // A write that fails is shown (caption "样式编辑器") and keeps the editor and the file.
    const std::string written = ReadFile(numeric);
    fs::create_directories(numeric.string() + ".saving~");
    EXPECT_EQ(Edit(numeric, {}, TypeName("再改") + Click(kConfirmX, kButtonY) + "key Escape\n"), "result \n");
    EXPECT_EQ(ReadFile(numeric), written);
    EXPECT_NE(MessageBoxes().find("\t样式编辑器\t样式文件未能保存"), std::string::npos) << MessageBoxes();
    fs::remove(numeric.string() + ".saving~");
}

// Every fixture loads, and "确定" without an edit gives a file that decodes to the same message,
// with our reader and with the stock protobuf compiler on the project's schema.
TEST_F(StyleEditor, WholeStylesSurviveASaveWithoutEdits) {
    const fs::path proto = fs::path(VEMO_SOURCE_DIR) / "Code/CiteForge/Style/literalstyle.proto";
    for (const fs::path& file : {numeric, authorYear}) {
        const std::string before = Cite({"style-text", file.string()});
        EXPECT_EQ(Edit(file, {}, "key Tab\n" + Click(kConfirmX, kButtonY)), "result \n") << file;
        EXPECT_EQ(Cite({"style-text", file.string()}), before) << file;
        if (!vemo::test::displayed::OnPath("protoc")) continue;
        int status = -1;
        const std::string decoded = ProgramOutput(
            "/bin/sh",
            {"-c", "protoc --proto_path='" + proto.parent_path().string() + "' --decode=literalstyle.Style '" + proto.string() +
                       "' < '" + file.string() + "'"},
            &status);
        EXPECT_EQ(status, 0) << file;
        EXPECT_NE(decoded.find("RS_"), std::string::npos) << decoded;
    }
}

TEST_F(StyleEditor, MissingItemsLoadAndStorePerLanguage) {
    // The English list's publisher has a replacement of another kind and the author is
    // replaced: the English tab shows both as "用"; leaving the author's on "省略" keeps its
    // text, and the publisher is stored back as a replacement text. The Chinese list stays.
    std::string text = numericText;
    const size_t en = text.find("language: \"en\"", text.find("reference_list"));
    ASSERT_NE(en, std::string::npos);
    auto set = [&](const std::string& field, const std::string& type, const std::string& value) {
        const size_t at = text.find(field, en);
        const size_t t = text.find("type:", at);
        text.replace(t, text.find('\n', t) - t, "type: " + type);
        const size_t v = text.find("value:", at);
        text.replace(v, text.find('\n', v) - v, "value: \"" + value + "\"");
    };
    set("ref_List_publisher", "MIT_FULL_TITLE_REPLACE", "EN-PUBLISHER");
    set("ref_List_author", "MIT_REPLACE_TEXT", "Anon.");
    const fs::path file = Make("missing.els", text);
    const std::string english = ClickPage(30, 6, 20, 8);
    const std::string out = Edit(file, {"--page", "缺失项设置", "--dump"}, english);
    EXPECT_NE(Control(out, 212).find("\t1\t1\t1\t用"), std::string::npos) << out;
    EXPECT_NE(Control(out, 223).find("\t1\t1\t0\tEN-PUBLISHER"), std::string::npos) << out;
    EXPECT_NE(Control(out, 221).find("\t1\t1\t0\tAnon."), std::string::npos) << out;

    const std::string zh = Cite({"style-text", file.string()}).substr(0, en);
    EXPECT_EQ(Edit(file, {"--page", "缺失项设置"}, english + ClickPage(24, 42, 40, 10) + Click(kConfirmX, kButtonY)), "result \n");
    const std::string after = Cite({"style-text", file.string()});
    EXPECT_EQ(after.substr(0, en), zh);
    set("ref_List_publisher", "MIT_REPLACE_TEXT", "EN-PUBLISHER");
    set("ref_List_author", "MIT_OMIT", "Anon.");
    EXPECT_EQ(after, Cite({"style-text", Make("want.els", text).string()}));
}

// The name-format panel and the pinyin separator: what each stored rule shows (which controls,
// which choice) and what a save without a change (or with one) writes back. The in-text rule
// keeps its separator, whose controls that page does not show.
TEST_F(StyleEditor, NameFormatAndSeparatorRules) {
    const std::string ay = Cite({"style-text", authorYear.string()});
    const std::string ref = "  Reflist_pinyin_rule {", cit = "  Citation_pinyin_rule {";
    const std::string refPage = "作者姓名汉语拼音格式 ", citPage = "作者姓名汉语拼音格式";
    struct Field {
        std::string block, field, value;
    };
    struct Shows {
        int id;
        std::vector<std::string> visibleCheckedText;
    };
    struct Case {
        const char* what;
        std::string page;
        std::vector<Field> stored;
        std::string script;
        std::vector<Shows> shows;
        std::vector<Field> written;
    } cases[] = {
        {"western: only the family name wins", refPage,
         {{ref, "only_family_name", "true"}, {ref, "family_name_first", "true"}}, "",
         {{204, {"1", "0", "仅有姓氏"}}, {206, {"1", "0", "不缩写"}}, {207, {"1", "1", "无分隔符"}}},
         {{ref, "only_family_name", "true"}, {ref, "family_name_first", "false"}, {ref, "separator_exist_rule", "false"}}},
        {"western: a case outside the list shows unchanged", refPage,
         {{ref, "lastname_format", "WSF_ALL_LETTER_LOWCASE"}, {ref, "firstname_format", "FNSF_CAP_POINT"}}, "",
         {{205, {"1", "0", "大小写不变"}}, {206, {"1", "0", "缩写为首字母大写和\".\""}}},
         {{ref, "lastname_format", "WSF_KEEPOLD"}, {ref, "firstname_format", "FNSF_CAP_POINT"}}},
        {"separator on, empty: 用 with -", refPage,
         {{ref, "separator_exist_rule", "true"}, {ref, "separate_string", "\"\""}}, "",
         {{209, {"1", "1", "用"}}, {203, {"1", "0", "-"}}},
         {{ref, "separator_exist_rule", "true"}, {ref, "separate_string", "\"-\""}}},
        {"separator a space", refPage,
         {{ref, "separator_exist_rule", "true"}, {ref, "separate_string", "\" \""}}, "",
         {{208, {"1", "1", "空格分隔符"}}},
         {{ref, "separator_exist_rule", "true"}, {ref, "separate_string", "\" \""}}},
        {"pinyin: a pair outside the list shows unchanged; the separator stays", citPage,
         {{cit, "lastname_format", "WSF_SENTENCE_FIRST_LETTER_CAP"}, {cit, "firstname_format", "FNSF_CAP_ALL"},
          {cit, "separator_exist_rule", "true"}, {cit, "separate_string", "\"~\""}},
         "",
         {{205, {"1", "0", "大小写不变"}}, {206, {"0", "0", ""}}, {207, {"0", "1", "无分隔符"}}, {203, {"0", "0", "-"}}},
         {{cit, "lastname_format", "WSF_KEEPOLD"}, {cit, "firstname_format", "FNSF_KEEPOLD"},
          {cit, "separator_exist_rule", "true"}, {cit, "separate_string", "\"~\""}, {ref, "separate_string", "\"\""}}},
        {"pinyin: the next case chosen sets both formats", citPage,
         {{cit, "lastname_format", "WSF_KEEPOLD"}, {cit, "firstname_format", "FNSF_KEEPOLD"}},
         Click(kPageX + 274, kPageY + 81) + "key Down\nkey Return\n",
         {{205, {"1", "0", "大小写不变"}}},
         {{cit, "lastname_format", "WSF_SENTENCE_FIRST_LETTER_CAP"}, {cit, "firstname_format", "FNSF_FIRST_CAP"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string text = ay;
        for (const auto& f : c.stored) text = SetIn(text, f.block, f.field, f.value);
        const fs::path file = Make("names" + std::to_string(++n) + ".els", text);
        const std::string out = Edit(file, {"--page", c.page, "--dump"});
        for (const auto& shows : c.shows) EXPECT_EQ(Shown(Control(out, shows.id)), shows.visibleCheckedText) << c.what << ": " << shows.id;
        EXPECT_EQ(Edit(file, {"--page", c.page}, c.script + Click(kConfirmX, kButtonY)), "result \n") << c.what;
        const std::string after = Cite({"style-text", file.string()});
        for (const auto& f : c.written) EXPECT_EQ(FieldIn(after, f.block, f.field), f.value) << c.what << ": " << f.field;
        // Nothing else changed.
        std::string want = text;
        for (const auto& f : c.written) want = SetIn(want, f.block, f.field, f.value);
        EXPECT_EQ(after, want) << c.what;
    }
}

TEST_F(StyleEditor, InTextPagesLoadAndStore) {
    // Numeric: a range limit of 5 shows ticked and is stored as 2.
    const fs::path file = Make("limit.els", SetIn(numericText, "citation_format {", "format_num_limit", "5"));
    EXPECT_EQ(Shown(Control(Edit(file, {"--page", "文中引文设置", "--dump"}), 215)),
              (std::vector<std::string>{"1", "1", "有连续序号，标注起讫号“-\""}));
    EXPECT_EQ(Edit(file, {"--page", "文中引文设置"}, Click(kConfirmX, kButtonY)), "result \n");
    EXPECT_EQ(Cite({"style-text", file.string()}), SetIn(numericText, "citation_format {", "format_num_limit", "2"));

    // Author-year: the in-text author page's English tab holds the name panel, the Chinese tab
    // does not; its values are the tab's entry's.
    const std::string chinese = Edit(authorYear, {"--page", "作者格式设置", "--dump"});
    EXPECT_EQ(Shown(Control(chinese, 206)), (std::vector<std::string>{"1", "0", "2"}));
    EXPECT_EQ(Lines(chinese, "control").back().find("\t#32770\t"), std::string::npos);
    bool panelShown = false;
    for (const auto& line : Lines(chinese, "control"))
        if (line.find("\t#32770\t") != std::string::npos) panelShown = Shown(line)[0] == "1";
    EXPECT_FALSE(panelShown) << chinese;
    const std::string english = Edit(authorYear, {"--page", "作者格式设置", "--dump"}, ClickPage(30, 6, 20, 8));
    for (const auto& line : Lines(english, "control"))
        if (line.find("\t#32770\t") != std::string::npos) panelShown = Shown(line)[0] == "1";
    EXPECT_TRUE(panelShown) << english;
}

// A page whose input does not validate keeps the user on it with the framework's range
// message; the frame's buttons do not get past it.
TEST_F(StyleEditor, ABadValueKeepsThePage) {
    const std::string typeLimit = ClickPage(36, 110, 26, 14) + "key End\nkey shift+Home\ntype 11\n";
    struct Case {
        const char* what;
        std::string leave;
    } cases[] = {
        {"another page", Click(Px(5) + 30, Px(7) + 10)},
        {"确定", Click(kConfirmX, kButtonY)},
        {"保存为文件", Click(kSaveAsX, kButtonY)},
    };
    const std::string source = ReadFile(authorYear);
    for (const auto& c : cases) {
        fs::remove(Root() / "messagebox.log");
        const std::string out = Edit(authorYear, {"--page", "作者格式设置", "--dump"}, typeLimit + c.leave);
        EXPECT_NE(out.find("tree\t1\t作者格式设置\t*"), std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(Shown(Control(out, 206)), (std::vector<std::string>{"1", "0", "11"})) << c.what;
        EXPECT_NE(MessageBoxes().find("\t样式编辑器\t请输入一个介于 0 和 10 之间的整数。\t"), std::string::npos)
            << c.what << ": " << MessageBoxes();
        EXPECT_EQ(ReadFile(trace).find("filedialog"), std::string::npos) << c.what;
        EXPECT_EQ(ReadFile(authorYear), source) << c.what;
    }
}

// The subject chooser from the general page: a sixth field is refused on the chooser's page
// with its warning; the five chosen are stored at once and shown in the statics.
TEST_F(StyleEditor, SubjectsAreChosenAndShown) {
    // Where the chooser shows its boxes: as it opens, and once one field is listed as chosen
    // (the list is then a line lower), from its own host's dump.
    auto boxes = [&](const std::string& selection) {
        const fs::path dir = Root() / "chooser";
        fs::create_directories(dir);
        WriteFile(dir / "script.txt", "");
        int rc = -1;
        const std::string out = vemo::test::ProgramOutput(
            "/bin/sh", {"-c", "cd '" + dir.string() + "' && VEMO_HEADLESS=1 VEMO_UI_SCRIPT=script.txt '" +
                                  (vemo::test::TestBinDir() / "host-viewerplus-knowledge").string() + "' --dump --selection '" +
                                  selection + "'"},
            &rc);
        std::map<std::string, std::string> clicks;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::string kind, id;
            int x = 0, y = 0;
            w >> kind >> id >> x >> y;
            if (kind == "box" || kind == "button") clicks[id] = Click(x, y);
        }
        return clicks;
    };
    const auto first = boxes(""), later = boxes("<List><Item id=\"x\" val=\"力学\"/></List>");
    // 力学, then 数学, 信息科学与系统科学, 物理学, 化学, and the sixth, 天文学.
    std::string script = Click(kPageX + Px(226), kPageY + Px(67)) + first.at("13");
    for (const char* id : {"11", "12", "14", "15"}) script += later.at(id);
    script += "answer IDOK\n" + later.at("16") + later.at("ButtonOK");
    const std::string out = Edit(numeric, {"--dump"}, script);
    EXPECT_NE(MessageBoxes().find("选择关注的学科领域不能超过五个，请考虑后重选。"), std::string::npos) << MessageBoxes();
    const char* const chosen[] = {"力学", "数学", "信息科学与系统科学", "物理学", "化学"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Shown(Control(out, 230 + k)), (std::vector<std::string>{"1", "0", chosen[k]})) << out;
    EXPECT_EQ(Edit(numeric, {}, script + Click(kConfirmX, kButtonY)), "result \n");
    EXPECT_EQ(FieldIn(Cite({"style-text", numeric.string()}), "common_info {", "subject"),
              R"("<List><Item id=\"select13\" val=\"力学\"></Item><Item id=\"select11\" val=\"数学\"></Item>)"
              R"(<Item id=\"select12\" val=\"信息科学与系统科学\"></Item><Item id=\"select14\" val=\"物理学\"></Item>)"
              R"(<Item id=\"select15\" val=\"化学\"></Item></List>")");
}

// The stored subjects spread over the box 235 (its width divided by their number, each static
// 5 narrower), at most five; the other statics hidden.
TEST_F(StyleEditor, SubjectsSpreadOverTheirBox) {
    auto withSubjects = [&](const std::vector<std::string>& values) {
        std::string list;
        for (const auto& v : values) list += "<subject val=\\\"" + v + "\\\"></subject>";
        std::string text = numericText;
        text.insert(text.find("\n}\n", text.find("common_info {")), "\n  subject: \"" + list + "\"");
        return text;
    };
    const int x0 = Px(69), top = Px(62), height = Px(8), box = Px(150);
    struct Case {
        std::vector<std::string> values;
        int shown;
    } cases[] = {{{"理学"}, 1}, {{"理学", "工学", "农学", "医学", "军事学", "管理学", "艺术学"}, 5}, {{"一", "二", "三"}, 3}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string out = Edit(Make("subjects" + std::to_string(++n) + ".els", withSubjects(c.values)), {"--dump"});
        const int w = box / c.shown;
        for (int k = 0; k < 5; ++k) {
            const std::string line = Control(out, 230 + k);
            if (k < c.shown) {
                const std::string rect = std::to_string(x0 + k * w) + "," + std::to_string(top) + "," +
                                         std::to_string(x0 + k * w + w - 5) + "," + std::to_string(top + height);
                EXPECT_NE(line.find("\tStatic\t" + rect + "\t1\t"), std::string::npos) << c.shown << ": " << line;
                EXPECT_EQ(Shown(line)[2], c.values[static_cast<size_t>(k)]);
            } else {
                EXPECT_EQ(Shown(line)[0], "0") << line;
            }
        }
    }
}

// Texts that are not valid in the code page are shown with replacement characters; "确定"
// without an edit writes the file back byte for byte (the texts not turned into their
// replacements).
TEST_F(StyleEditor, BadTextsAreShownSafely) {
    const fs::path file = Make("bad.els", SetIn(numericText, "common_info {", "name", "\"ab\\377\\376cd\""));
    const std::string before = ReadFile(file);
    const std::string out = Edit(file, {"--dump"});
    EXPECT_NE(Control(out, 218).find("\tab"), std::string::npos) << out;
    EXPECT_NE(Control(out, 218).find("cd"), std::string::npos) << out;
    EXPECT_EQ(Edit(file, {}, Click(kConfirmX, kButtonY)), "result \n");
    EXPECT_EQ(ReadFile(file), before);
}

// Registration for the machine (vemo-regsvr) and, through DllInstall "user", for the user alone;
// each removed again.
TEST(StyleEditorRegistry, MachineAndUser) {
    const std::string library = (vemo::test::BinDir() / "libShapeCraft.so").string();
    auto query = [](const std::string& key, int* status = nullptr) {
        return ProgramOutput("vemo-reg", {"query", key, "/s"}, status);
    };
    int status = -1;
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {library}, &status), "DllRegisterServer 0x00000000\n");
    const std::string clsid = "{C2FB4DA1-3F44-45EB-B44E-1F7CCA6983AC}";
    const std::string cls = query("HKEY_CLASSES_ROOT\\CLSID\\" + clsid);
    for (const std::string& line : {std::string("ProgID\n  (default)\tREG_SZ\tShapeCraft.StyleEditObj.1"),
                                     std::string("VersionIndependentProgID\n  (default)\tREG_SZ\tShapeCraft.StyleEditObj"),
                                     std::string("ThreadingModel\tREG_SZ\tApartment"),
                                     std::string("TypeLib\n  (default)\tREG_SZ\t{743333CE-AF10-46AF-9DF5-1E9CE1804DCF}"),
                                     std::string("libShapeCraft.so")})
        EXPECT_NE(cls.find(line), std::string::npos) << line << "\n" << cls;
    EXPECT_NE(query("HKEY_CLASSES_ROOT\\ShapeCraft.StyleEditObj").find("CurVer\n  (default)\tREG_SZ\tShapeCraft.StyleEditObj.1"),
              std::string::npos);
    EXPECT_NE(query("HKEY_CLASSES_ROOT\\AppID\\ShapeCraft.DLL").find("AppID\tREG_SZ\t{D3D39F08-15E3-4498-B672-E21302BB0515}"),
              std::string::npos);
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {"/u", library}, &status), "DllUnregisterServer 0x00000000\n");
    query("HKEY_CLASSES_ROOT\\CLSID\\" + clsid, &status);
    EXPECT_NE(status, 0) << "the class is still registered";

    HMODULE module = LoadLibraryW(std::wstring(library.begin(), library.end()).c_str());
    ASSERT_NE(module, nullptr);
    auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(reinterpret_cast<void*>(GetProcAddress(module, "DllInstall")));
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install(TRUE, L"User"), S_OK);
    EXPECT_NE(query("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\" + clsid).find("ThreadingModel\tREG_SZ\tApartment"),
              std::string::npos);
    EXPECT_EQ(install(FALSE, L"user"), S_OK);
    query("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\" + clsid, &status);
    EXPECT_NE(status, 0) << "the user's class is still registered";
}

TEST(StyleEditorFonts, FontNamesByKind) {
    const auto chinese = shapecraft::GetFontNames(shapecraft::kChineseFonts);
    const auto western = shapecraft::GetFontNames(shapecraft::kWesternFonts);
    const auto both = shapecraft::GetFontNames(shapecraft::kChineseFonts | shapecraft::kWesternFonts);
    EXPECT_FALSE(western->empty());
    std::set<std::wstring> joined(chinese->begin(), chinese->end());
    joined.insert(western->begin(), western->end());
    EXPECT_EQ(*both, joined);
    for (const auto& name : *both) EXPECT_NE(name.front(), L'@');
    EXPECT_EQ(shapecraft::GetFontNames(shapecraft::kWesternFonts), western) << "the set is made again";
}

TEST_F(StyleEditor, PagesAreDrawnAtTheirTemplatePositions) {
    const fs::path general = Root() / "general.png", missing = Root() / "missing.png";
    const std::string g = Edit(numeric, {"--page", "常规", "--snap", general.string(), "--dump"});
    const std::string m = Edit(numeric, {"--page", "缺失项设置", "--snap", missing.string(), "--dump"});
    // Template rectangles in dialog units, converted with the dialog font.
    auto rect = [](int x, int y, int w, int h) {
        return std::to_string(Px(x)) + "," + std::to_string(Px(y)) + "," + std::to_string(Px(x) + Px(w)) + "," +
               std::to_string(Px(y) + Px(h));
    };
    EXPECT_NE(Control(g, 218).find("\tEdit\t" + rect(66, 20, 180, 14) + "\t1\t1\t"), std::string::npos) << g;
    EXPECT_NE(Control(g, 208).find("\tButton\t" + rect(146, 83, 70, 10) + "\t1\t1\t1\t顺序编码制"), std::string::npos) << g;
    EXPECT_NE(Control(g, 214).find("\t0\t"), std::string::npos) << "the bilingual check is shown";
    EXPECT_NE(Control(m, 221).find("\tEdit\t" + rect(50, 54, 150, 14)), std::string::npos) << m;

    using vemo::test::displayed::Rgb;
    auto at = [](const fs::path& png, int x, int y) {
        const auto p = Rgb(png, x, y, 1, 1);
        return p.empty() ? 0xFFFFFFFFu : (p[0] & 0xFFFFFF);
    };
    for (const fs::path& png : {general, missing}) {
        const uint32_t face = at(png, kPageX + Px(255), kPageY + Px(291));  // outside the page's group boxes
        EXPECT_NE(face, 0xFFFFFFu) << png;
        // The tree's white body holds the dark text of its labels; the buttons are drawn.
        EXPECT_EQ(at(png, Px(5) + 3, Px(7 + 290)), 0xFFFFFFu) << png;
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, Px(5), Px(20), Px(60), Px(60)), 20) << png;
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, Px(140), Px(301), Px(190), Px(315)), 20) << png;
        EXPECT_GT(vemo::test::displayed::DarkPixels(png, Px(318), Px(301), Px(368), Px(315)), 20) << png;
    }
    // The general page: its name box white with the name drawn in it, on the face colour.
    EXPECT_EQ(at(general, kPageX + Px(240), kPageY + Px(27)), 0xFFFFFFu);
    EXPECT_GT(vemo::test::displayed::DarkPixels(general, kPageX + Px(66), kPageY + Px(20), kPageX + Px(246), kPageY + Px(34)), 20);
    // The missing-item page: its tabs' labels drawn at the top of the tab control.
    EXPECT_GT(vemo::test::displayed::DarkPixels(missing, kPageX + Px(4), kPageY + Px(4), kPageX + Px(90), kPageY + Px(16)), 10);
}

TEST_F(StyleEditor, TheEditorShowsOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-shapecraft-edit",
                                                  {numeric.string(), "--page", "缺失项设置"},
                                                  "snap " + (shown / "done.png").string() + "\nwait 600000\n"),
              0);
    ASSERT_TRUE(fs::exists(shown / "root.png")) << ReadFile(shown / "stderr");
    EXPECT_NE(ReadFile(shown / "trace.txt").find("样式编辑器"), std::string::npos);
    // The editor's client area is on the screen as it drew it.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 40);
    EXPECT_GE(at.first, 0) << "the editor is not on the screen";
}

}  // namespace
