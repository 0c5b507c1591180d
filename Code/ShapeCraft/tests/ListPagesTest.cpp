// The reference list's pages through the editor (host-shapecraft-edit driven by UI scripts, the
// file read back with citeforge-cite): each page leaves a style it did not edit as it was,
// each choice writes its field, the format page shows the heading as stored and steps its
// values, and the pages are drawn where their templates put them.
#include <string>
#include <vector>

#include "Code/ShapeCraft/tests/StyleEditorFixture.h"

using namespace shapecraft_test;

namespace {

// The value of `field` after each anchor in turn (the line's text after "field: ").
std::string Value(const std::string& text, const std::vector<std::string>& anchors, const std::string& field) {
    size_t at = 0;
    for (const auto& a : anchors) {
        at = text.find(a, at);
        if (at == std::string::npos) return "<no " + a + ">";
    }
    const size_t f = text.find(" " + field + ":", at);
    if (f == std::string::npos) return "<no " + field + ">";
    const size_t v = f + field.size() + 3;
    return text.substr(v, text.find('\n', v) - v);
}

const std::string kEnglishTab = ClickPage(30, 6, 20, 8);
std::string TypeInto(int x, int y, int w, int h, const std::string& text) {
    return ClickPage(x, y, w, h) + "key End\nkey shift+Home\ntype " + text + "\n";
}
// An item of a drop-down list: opened, moved down `steps` from the selected item, taken.
std::string Choose(int x, int y, int w, int steps) {
    std::string s = Click(kPageX + Px(x + w / 2), kPageY + Px(y + 7));
    for (int i = 0; i < steps; ++i) s += "key Down\n";
    return s + "key Return\n";
}

const std::vector<std::string> kZh = {"reference_list {", "language: \"zh-CHS\""};
const std::vector<std::string> kEn = {"reference_list {", "language: \"en\""};

// Every page, on every tab, shown and confirmed without an edit: the file is the same style.
TEST_F(StyleEditor, ListPagesKeepAStyleTheyDidNotEdit) {
    struct Case {
        const char* page;
        bool authorYearStyle, tabs;
    } cases[] = {
        {"作者显示设置", false, true}, {"英文期刊格式设置", false, false}, {"日期格式", false, true},
        {"页码格式", false, false},    {"排序方式", true, false},          {"参考文献编号设置", false, false},
        {"版本设置", false, true},     {"模板", false, false},              {"预览", false, false},
    };
    for (const auto& c : cases) {
        const fs::path file = c.authorYearStyle ? authorYear : numeric;
        const std::string before = Cite({"style-text", file.string()});
        const std::string tabs = c.tabs ? kEnglishTab + ClickPage(8, 6, 16, 8) : "";
        EXPECT_EQ(Edit(file, {"--page", c.page}, tabs + Click(kConfirmX, kButtonY)), "result \n") << c.page;
        EXPECT_EQ(Cite({"style-text", file.string()}), before) << c.page;
    }
}

// One row per control: the choice made on the page and the field it writes.
TEST_F(StyleEditor, ListPagesWriteTheirFields) {
    struct Case {
        const char* page;
        bool authorYearStyle;
        std::string script;
        std::vector<std::string> anchors;
        std::string field, value;
    } cases[] = {
        {"作者显示设置", false, ClickPage(20, 40, 100, 10), kZh, "show_all_authors", "true"},
        {"作者显示设置", false, TypeInto(66, 54, 26, 14, "5"), kZh, "author_party_limit", "5"},
        {"作者显示设置", false, TypeInto(166, 54, 40, 14, "et al."), kZh, "author_replace", "\"et al.\""},
        {"作者显示设置", false, TypeInto(140, 96, 56, 14, ";"), kZh, "separator_author", "\";\""},
        {"作者显示设置", false, TypeInto(140, 114, 56, 14, "and"), kZh, "separator_last_author", "\"and\""},
        {"作者显示设置", false, ClickPage(20, 144, 220, 10), kZh, "use_chinese", "true"},
        {"作者显示设置", false, kEnglishTab + ClickPage(20, 40, 100, 10), kEn, "show_all_authors", "true"},
        {"英文期刊格式设置", false, ClickPage(14, 48, 100, 10), {"common_rule {"}, "journal_short_name", "JSN_SCI"},
        {"英文期刊格式设置", false, Choose(100, 116, 120, 1), {"common_rule {"}, "journal_spell_rule", "WSF_SENTENCE_FIRST_LETTER_CAP"},
        {"英文期刊格式设置", false, Choose(100, 136, 120, 2), {"common_rule {"}, "title_spell_rule", "WSF_WORDS_FIRST_LETTER_CAP"},
        {"英文期刊格式设置", false, Choose(100, 156, 120, 1), {"common_rule {"}, "organ_spell_rule", "WSF_SENTENCE_FIRST_LETTER_CAP"},
        {"英文期刊格式设置", false, Choose(100, 176, 120, 2), {"common_rule {"}, "publisher_spell_rule", "WSF_WORDS_FIRST_LETTER_CAP"},
        {"日期格式", false, ClickPage(20, 60, 80, 10), kZh, "data_foramt", "DFH_YEAR_SIGNMONTH_SIGNDAY"},
        {"日期格式", false, kEnglishTab + ClickPage(20, 78, 80, 10), kEn, "data_foramt", "DFH_MONTH_DAY_YEAR"},
        {"页码格式", false, ClickPage(14, 52, 120, 10), {"common_rule {"}, "page_num_show_format", "PNSF_SHOW_PAGE_ABBREVIATE"},
        {"页码格式", false, TypeInto(14, 94, 40, 14, "~"), {"common_rule {"}, "page_num_separator", "\"~\""},
        {"参考文献编号设置", false, TypeInto(14, 22, 30, 14, "("), {"ref_list_layout {"}, "reference_index_prefix", "\"(\""},
        {"参考文献编号设置", false, TypeInto(100, 22, 30, 14, ")."), {"ref_list_layout {"}, "reference_index_suffix", "\").\""},
        {"版本设置", false, ClickPage(20, 60, 60, 10), kZh, "edition_publish", "EF_CHINESE_FULL_EDITION"},
        {"版本设置", false, kEnglishTab + ClickPage(20, 60, 60, 10), kEn, "edition_publish", "EF_FULL_ENGLISH_EDITION"},
        // The first entry one place down.
        {"排序方式", true, ClickPage(14, 20, 160, 10) + ClickPage(184, 40, 50, 14), {"common_rule {"}, "sort_list", "\"Year\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path file = dir / ("fields" + std::to_string(++n) + ".els");
        fs::copy_file(c.authorYearStyle ? authorYear : numeric, file);
        const std::string before = Cite({"style-text", file.string()});
        ASSERT_NE(Value(before, c.anchors, c.field), c.value) << c.page << " " << c.field << ": the fixture has it already";
        EXPECT_EQ(Edit(file, {"--page", c.page}, c.script + Click(kConfirmX, kButtonY)), "result \n") << c.page << " " << c.field;
        const std::string after = Cite({"style-text", file.string()});
        EXPECT_EQ(Value(after, c.anchors, c.field), c.value) << c.page << " " << c.field;
    }
}

// The sort page's buttons that cannot act say why and change nothing; a bad number keeps the
// author page with the range message.
TEST_F(StyleEditor, ListPagesRefuseWhatTheyCannotDo) {
    const std::string before = Cite({"style-text", authorYear.string()});
    struct Case {
        std::string script, message;
    } cases[] = {
        {ClickPage(184, 20, 50, 14), "没有条目被选中"},
        {ClickPage(14, 20, 160, 10) + ClickPage(184, 20, 50, 14), "已经是最顶项!"},
        {ClickPage(14, 30, 160, 10) + ClickPage(184, 40, 50, 14), "已经是最底项!"},
    };
    for (const auto& c : cases) {
        fs::remove(Root() / "messagebox.log");
        EXPECT_EQ(Edit(authorYear, {"--page", "排序方式"}, c.script + Click(kConfirmX, kButtonY)), "result \n");
        EXPECT_NE(MessageBoxes().find("\t样式编辑器\t" + c.message + "\t"), std::string::npos) << MessageBoxes();
        EXPECT_EQ(Cite({"style-text", authorYear.string()}), before) << c.message;
    }
    fs::remove(Root() / "messagebox.log");
    const std::string out =
        Edit(numeric, {"--page", "作者显示设置", "--dump"}, TypeInto(66, 54, 26, 14, "11") + Click(kConfirmX, kButtonY));
    EXPECT_NE(out.find("tree\t1\t作者显示设置\t*"), std::string::npos) << out;
    EXPECT_NE(MessageBoxes().find("请输入一个介于 0 和 10 之间的整数。"), std::string::npos) << MessageBoxes();
    EXPECT_EQ(Cite({"style-text", numeric.string()}), numericText);
}

// The format page: the heading as stored (text, font, size name, effects, alignment) and its
// list values; the heading's buttons write at once, the list's values on saving.
TEST_F(StyleEditor, FormatPageShowsAndStores) {
    // A heading of 10.5 points shows "五号"; a list size of 13 points shows "10" and is saved
    // as 10; a stored first-line indent in points shows its characters.
    std::string text = SetIn(numericText, "ref_title_layout {", "size", "10.5");
    text = SetIn(text, "  chinese_font {", "size", "13");
    text = SetIn(text, "  english_font {", "size", "13");
    const fs::path file = Make("format.els", text);
    const std::string out = Edit(file, {"--page", "参考文献格式设置", "--dump"});
    EXPECT_EQ(Shown(Control(out, 321))[2], "参考文献");
    EXPECT_EQ(Shown(Control(out, 214))[2], "五号");
    EXPECT_EQ(Shown(Control(out, 206))[2], "10");
    EXPECT_EQ(Shown(Control(out, 204))[2], "Times New Roman");
    EXPECT_EQ(Shown(Control(out, 213))[2], "首行缩进");
    EXPECT_EQ(Shown(Control(out, 210))[2], "单倍行距");
    EXPECT_EQ(Shown(Control(out, 236))[0], "0") << "磅 shown for single spacing";

    // Italic on, left aligned (at once), the line spacing stepped up (single becomes a
    // multiple of 0.25), the space before stepped down to its floor: all written by "确定".
    auto middle = [&](int id, bool upper) {
        const std::string line = Control(out, id);
        int l = 0, t = 0, r = 0, b = 0;
        std::sscanf(line.substr(line.find("msctls_updown32\t") + 16).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
        return Click(kPageX + (l + r) / 2, kPageY + (upper ? t + (b - t) / 4 : b - (b - t) / 4));
    };
    const int bar = kPageX + 311, barY = kPageY + 44;
    const std::string script = Click(bar + 23 + 11, barY) + Click(bar + 3 * 23 + 11, barY) + middle(226, true) + middle(224, false) +
                               middle(224, false);
    const std::string stepped = Edit(file, {"--page", "参考文献格式设置", "--dump"}, script);
    EXPECT_EQ(Shown(Control(stepped, 210))[2], "多倍行距") << stepped;
    EXPECT_EQ(Shown(Control(stepped, 211))[2], "0.25");
    EXPECT_EQ(Shown(Control(stepped, 208))[2], "-0.2");
    EXPECT_EQ(Edit(file, {"--page", "参考文献格式设置"}, script + Click(kConfirmX, kButtonY)), "result \n");
    const std::string after = Cite({"style-text", file.string()});
    EXPECT_EQ(Value(after, {"ref_title_layout {"}, "italic"), "true");
    EXPECT_EQ(Value(after, {"ref_title_layout {"}, "bold"), "true");
    EXPECT_EQ(Value(after, {"ref_title_layout {"}, "alignment"), "PA_LEFT");
    EXPECT_EQ(Value(after, {"ref_title_layout {"}, "size"), "10.5");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "line_spacing {"}, "type"), "LS_MULTIPLE");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "line_spacing {"}, "value"), "0.25");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "space_before {"}, "type"), "UT_LINE");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "space_before {"}, "line_value"), "-0.2");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "chinese_font {"}, "size"), "10");
    EXPECT_EQ(Value(after, {"ref_list_layout {", "english_font {"}, "size"), "10");

    // Text that is no number keeps the page and the file.
    const std::string kept = ReadFile(file);
    const std::string bad = Edit(file, {"--page", "参考文献格式设置", "--dump"},
                                 ClickPage(56, 222, 40, 14) + "key End\nkey shift+Home\ntype abc\n" + Click(kConfirmX, kButtonY));
    EXPECT_NE(bad.find("tree\t1\t参考文献格式设置\t*"), std::string::npos) << bad;
    EXPECT_EQ(ReadFile(file), kept);
}

// The format page drawn: the heading centred in its box for PA_JUSTIFY and at the left for
// PA_LEFT, its bold heavier than regular; the detail pages' controls where their templates
// put them.
TEST_F(StyleEditor, FormatAndDetailPagesAreDrawn) {
    const fs::path centred = Root() / "centred.png", left = Root() / "left.png", regular = Root() / "regular.png";
    const std::string out = Edit(numeric, {"--page", "参考文献格式设置", "--snap", centred.string(), "--dump"});
    Edit(Make("left.els", SetIn(numericText, "ref_title_layout {", "alignment", "PA_LEFT")),
         {"--page", "参考文献格式设置", "--snap", left.string(), "--dump"});
    Edit(Make("regular.els", SetIn(numericText, "ref_title_layout {", "bold", "false")),
         {"--page", "参考文献格式设置", "--snap", regular.string(), "--dump"});
    const std::string box = Control(out, 321);
    int l = 0, t = 0, r = 0, b = 0;
    std::sscanf(box.substr(box.find("RichEdit20W\t") + 12).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
    ASSERT_GT(r, l);
    using vemo::test::displayed::DarkPixels;
    const int x0 = kPageX + l, y0 = kPageY + t, x1 = kPageX + r, y1 = kPageY + t + 30, mid = (x0 + x1) / 2;
    EXPECT_GT(DarkPixels(centred, mid - 40, y0, mid + 40, y1), 40);
    EXPECT_EQ(DarkPixels(centred, x0 + 2, y0, x0 + 60, y1), 0);
    EXPECT_GT(DarkPixels(left, x0 + 2, y0, x0 + 70, y1), 40);
    EXPECT_EQ(DarkPixels(left, mid, y0, x1 - 2, y1), 0);
    EXPECT_GT(DarkPixels(centred, x0, y0, x1, y1), DarkPixels(regular, x0, y0, x1, y1) * 9 / 8);
    // A heading font that is not installed is drawn in a font fontconfig gives for it.
    const fs::path missing = Root() / "missing-font.png";
    // (The heading's font is the style's first "font" block.)
    const std::string shown = Edit(Make("no-font.els", SetIn(numericText, "  font {", "name", "\"NoSuchFace\"")),
                                   {"--page", "参考文献格式设置", "--snap", missing.string(), "--dump"});
    EXPECT_EQ(Shown(Control(shown, 321))[2], "参考文献");
    EXPECT_EQ(Shown(Control(shown, 212))[2], "") << "a font the lists do not hold is not chosen";
    EXPECT_GT(DarkPixels(missing, mid - 60, y0, mid + 60, y1), 40);
    // The tool bar's six buttons right of the size list, bold pressed.
    EXPECT_NE(Control(out, 59392).find("\tToolbarWindow32\t311,32,449,"), std::string::npos) << out;

    auto rect = [](int x, int y, int w, int h) {
        return std::to_string(Px(x)) + "," + std::to_string(Px(y)) + "," + std::to_string(Px(x) + Px(w)) + "," +
               std::to_string(Px(y) + Px(h));
    };
    struct Case {
        const char* page;
        int id;
        std::string where;
    } cases[] = {
        {"作者显示设置", 205, rect(140, 96, 56, 14)}, {"英文期刊格式设置", 211, rect(14, 76, 100, 10)},
        {"日期格式", 208, rect(20, 60, 80, 10)},      {"页码格式", 203, rect(14, 94, 40, 14)},
        {"参考文献编号设置", 204, rect(100, 22, 30, 14)}, {"版本设置", 208, rect(20, 60, 60, 10)},
    };
    for (const auto& c : cases) {
        const fs::path png = Root() / (std::string("page") + std::to_string(c.id) + ".png");
        const std::string dump = Edit(numeric, {"--page", c.page, "--snap", png.string(), "--dump"});
        EXPECT_NE(Control(dump, c.id).find("\t" + c.where + "\t1\t"), std::string::npos) << c.page << "\n" << Control(dump, c.id);
        const int x = kPageX + Px(14), y = kPageY + Px(20);
        EXPECT_GT(DarkPixels(png, x, y, x + Px(200), y + Px(60)), 50) << c.page;
    }
}

}  // namespace
