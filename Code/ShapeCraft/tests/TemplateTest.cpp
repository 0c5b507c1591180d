// The reference-list templates through the editor's real boundaries: fixtures written as text
// and made into style files by citeforge-cite, loaded into the template editor's boxes and
// saved back by host-shapecraft-probe (its own process, headless), edited through the template page
// of host-shapecraft-edit by UI scripts, and read back with citeforge-cite; the preview compared
// with the shipped formatter's entry for the same record; the number rules of the format page
// and the full-width mapping checked against the published type sizes and Unicode's own data.
#include <google/protobuf/text_format.h>

#include <map>
#include <string>
#include <vector>

#include "Code/ShapeCraft/tests/StyleEditorFixture.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Text/Unicode.h"

using namespace shapecraft_test;

namespace {

std::string Probe(const std::vector<std::string>& args, int* status = nullptr) {
    return ProgramOutput("host-shapecraft-probe", args, status);
}

const char* const kGroups[] = {"general", "journal",  "book",    "newspaper", "collection", "degree",
                               "report",  "patent",   "standard", "eBulletin", "conference"};

struct Member {
    std::string key;
    bool field;
    bool bold = false, italic = false, underline = false, required = false;
};

// Items every box's pop-up holds, with every effect and a required flag among them.
std::vector<Member> CommonMembers() {
    return {{"Authors", true, false, false, false, true}, {".", false}, {"Title", true, true, false, false, true},
            {"[", false},  {"Type", true},  {"]", false}, {".", false}, {"PageScope", true, false, true},
            {" ", false},  {"DOI", true, false, false, true}, {"\n", false}, {"Url", true}, {"[", false},
            {"AccessedDate", true}, {"]", false}, {"et al", false}, {".", false}};
}

// The journal group: fields the sample record holds, bold title, italic journal name.
std::vector<Member> JournalMembers() {
    return {{"Authors", true, false, false, false, true}, {".", false}, {"Title", true, true}, {"[", false},
            {"Type", true}, {"]", false}, {".", false}, {"Media", true, false, true}, {",", false}, {"Year", true},
            {",", false}, {"Volume", true}, {"(", false}, {"Issue", true}, {")", false}, {":", false},
            {"PageScope", true}, {".", false}};
}

void Fill(literalstyle::EditGroup* group, const std::vector<Member>& members, const literalstyle::Font& font) {
    group->clear_member();
    for (const auto& m : members) {
        auto* e = group->add_member();
        e->set_context(m.key);
        e->set_type(m.field ? "Field" : "Punctuation");
        e->set_is_necessary(m.required);
        auto* f = e->mutable_font();
        f->set_name(font.name());
        f->set_size(font.size());
        f->set_bold(m.bold);
        f->set_italic(m.italic);
        f->set_underline(m.underline);
    }
}

// Bytes as the differences print them: octal escapes beyond ASCII.
std::string Octal(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char e[8];
        if (c >= 0x80) std::snprintf(e, sizeof e, "\\%03o", c);
        else std::snprintf(e, sizeof e, "%c", c);
        out += e;
    }
    return out;
}
std::string Number(float v) {
    char e[32];
    std::snprintf(e, sizeof e, "%g", static_cast<double>(v));
    return e;
}

class Templates : public StyleEditor {
protected:
    // The shipped style with all eleven groups of both templates of both lists rebuilt, in the
    // given system; each list's members in its own font.
    literalstyle::Style Base(bool numericSystem) {
        literalstyle::Style style;
        EXPECT_TRUE(citeforge::ReadStyleFile(numeric.wstring(), style));
        style.mutable_common_info()->set_reference_type(numericSystem ? literalstyle::RS_NUMERIC_REFERENCES_METHOD
                                                                      : literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
        for (auto& list : *style.mutable_reference_list()) {
            const auto& font = list.language() == "en" ? style.ref_list_layout().english_font() : style.ref_list_layout().chinese_font();
            for (auto* t : {list.mutable_template_order(), list.mutable_template_author_year()}) {
                t->clear_edit_group_member();
                for (const char* type : kGroups) {
                    auto* g = t->add_edit_group_member();
                    g->set_group_type(type);
                    Fill(g, std::string(type) == "journal" ? JournalMembers() : CommonMembers(), font);
                }
            }
        }
        return style;
    }

    // The style through its text form and citeforge-cite style-make.
    fs::path Write(const std::string& name, const literalstyle::Style& style) {
        std::string text;
        google::protobuf::TextFormat::Printer printer;
        printer.SetUseUtf8StringEscaping(true);
        printer.PrintToString(style, &text);
        return Make(name, text);
    }

    static literalstyle::Template* Tmpl(literalstyle::Style& style, const std::string& language, bool numericTemplate) {
        for (auto& list : *style.mutable_reference_list())
            if (list.language() == language) return numericTemplate ? list.mutable_template_order() : list.mutable_template_author_year();
        return nullptr;
    }
    static literalstyle::EditGroup* Group(literalstyle::Style& style, const std::string& language, bool numericTemplate,
                                          const std::string& type) {
        for (auto& g : *Tmpl(style, language, numericTemplate)->mutable_edit_group_member())
            if (g.group_type() == type) return &g;
        return nullptr;
    }
};

// Every fixture family, language and system: the template loaded into the boxes and saved back
// is the same message, and the file written is the same style; the shipped style too. Only the
// full-width keys are normalised, and the probe names them.
TEST_F(Templates, LoadAndSaveKeepEveryTemplate) {
    literalstyle::Style numericStyle = Base(true), authorYearStyle = Base(false);
    // Two "journal" groups: the first is shown and saved, the second stays.
    literalstyle::Style twoGroups = Base(true);
    auto* second = Tmpl(twoGroups, "zh-CHS", true)->add_edit_group_member();
    second->set_group_type("journal");
    Fill(second, {{"Title", true, true}, {";", false}}, twoGroups.ref_list_layout().chinese_font());
    // Keys of other kinds: unknown ones, a command the box's pop-up lacks ("Media" in
    // "general"), a member kind of the formatter's own ("Prefix", "Text"), an unlisted group
    // type before "conference"; full-width keys.
    literalstyle::Style odd = Base(true);
    const auto& font = odd.ref_list_layout().chinese_font();
    Fill(Group(odd, "zh-CHS", true, "general"),
         {{"Authors", true}, {"Foo", true, true}, {"Media", true}, {". ", false}, {"Editors", true, false, false, true, true},
          {"{\\rtf1\\b x}", false}},
         font);
    auto* journal = Group(odd, "zh-CHS", true, "journal");
    Fill(journal, {{"Authors", true}, {"，", false}, {"Ｔｉｔｌｅ", true, true}, {"［", false}}, font);
    journal->mutable_member(1)->set_type("Text");
    auto* prefix = journal->add_member();
    *prefix = journal->member(0);
    prefix->set_context(". ");
    prefix->set_type("Prefix");
    auto* tmpl = Tmpl(odd, "zh-CHS", true);
    auto* other = tmpl->add_edit_group_member();
    other->set_group_type("thesis");
    Fill(other, {{"Authors", true}}, font);
    tmpl->mutable_edit_group_member()->SwapElements(tmpl->edit_group_member_size() - 1, 0);  // "general" goes last
    // Remove the "conference" group so the unlisted one shows in its box.
    for (int i = 0; i < tmpl->edit_group_member_size(); ++i)
        if (tmpl->edit_group_member(i).group_type() == "conference") tmpl->mutable_edit_group_member()->DeleteSubrange(i, 1);

    const std::string zhOrder = "reference_list[0].template_order.edit_group_member[";
    struct Case {
        const char* what;
        fs::path file;
        std::map<std::string, std::string> expected;  // "LANGUAGE SYSTEM" -> probe output other than "same"
    } cases[] = {
        {"numeric", Write("numeric-all.els", numericStyle), {}},
        {"author-year", Write("author-year-all.els", authorYearStyle), {}},
        {"two groups of one type", Write("two-groups.els", twoGroups), {}},
        {"odd keys", Write("odd.els", odd),
         {{"zh-CHS numeric",
           // "thesis" went first and "general" last, so "journal" is group 1; the missing
           // "conference" group is appended (it gets the box that showed "thesis").
           "modified: " + zhOrder + "1].member[1].context: \"\\357\\274\\214\" -> \",\"\n" +
               "modified: " + zhOrder + "1].member[2].context: \"\\357\\274\\264\\357\\275\\211\\357\\275\\224\\357\\275\\214\\357\\275\\205\" -> \"Title\"\n" +
               "modified: " + zhOrder + "1].member[3].context: \"\\357\\274\\273\" -> \"[\"\n" +
               "added: " + zhOrder + "11]: { group_type: \"conference\" member { context: \"Authors\" type: \"Field\" font { name: \"" +
               Octal(font.name()) + "\" size: " + Number(font.size()) +
               " bold: false italic: false underline: false } is_necessary: false } }\n"}}},
        {"shipped", numeric, {}},
    };
    for (const auto& c : cases) {
        for (const std::string language : {"zh-CHS", "en"}) {
            for (const std::string system : {"numeric", "author-year"}) {
                const fs::path out = dir / (std::string(c.what) + "-" + language + "-" + system + ".els");
                int status = -1;
                const std::string printed = Probe({"template", c.file.string(), language, system, "--out", out.string()}, &status);
                EXPECT_EQ(status, 0);
                auto want = c.expected.find(language + " " + system);
                EXPECT_EQ(printed, want == c.expected.end() ? "same\n" : want->second) << c.what << " " << language << " " << system;
                if (want == c.expected.end()) {
                    EXPECT_EQ(Cite({"style-text", out.string()}), Cite({"style-text", c.file.string()}))
                        << c.what << " " << language << " " << system;
                }
            }
        }
    }
}

// The preview of each system's fixture is the shipped formatter's entry for the sample record
// (without its number), with the template's bold and italic members as runs; the page shows
// the same, and follows an edit of the template page when it is shown again.
TEST_F(Templates, PreviewIsTheFormattersEntry) {
    const fs::path sample = dir / "sample.jsonl";
    WriteFile(sample, Probe({"sample"}));
    for (bool numericSystem : {true, false}) {
        const fs::path file = Write(numericSystem ? "preview-numeric.els" : "preview-author-year.els", Base(numericSystem));
        std::string entry = Cite({"format", "--style", file.string(), "--fields", sample.string()});
        if (numericSystem) {
            ASSERT_EQ(entry.rfind("[1]", 0), 0u) << entry;
            entry.erase(0, 3);
        }
        const std::string preview = Probe({"preview", file.string()});
        std::string plain = preview;
        for (const char* mark : {"[b]", "[/b]", "[i]", "[/i]", "[u]", "[/u]"})
            for (size_t at; (at = plain.find(mark)) != std::string::npos;) plain.erase(at, std::string(mark).size());
        EXPECT_EQ(plain, "预览：\n\n" + entry) << numericSystem;
        // The title bold, the journal's name italic, nothing else formatted.
        EXPECT_NE(preview.find("[b]基于引文网络的学科知识结构研究[/b]"), std::string::npos) << preview;
        EXPECT_NE(preview.find("[i]情报学报[/i]"), std::string::npos) << preview;
        EXPECT_EQ(preview.find("[u]"), std::string::npos) << preview;
        EXPECT_EQ(Edit(file, {"--page", "预览", "--preview-dump"}), preview + "result \n") << numericSystem;
    }

    // Keys the sample lacks show as themselves; full-width keys as their items; keys that are
    // not items are left out; no journal group, or no Chinese list: the heading alone.
    literalstyle::Style style = Base(true);
    Fill(Group(style, "zh-CHS", true, "journal"),
         {{"Department", true, true}, {"，", false}, {"Foo", true}, {"\n", false}, {"et al", false, false, false, true}},
         style.ref_list_layout().chinese_font());
    EXPECT_EQ(Probe({"preview", Write("lacking.els", style).string()}), "预览：\n\n[b]Department[/b],\n[u]et al[/u]\n");
    Tmpl(style, "zh-CHS", true)->clear_edit_group_member();
    EXPECT_EQ(Probe({"preview", Write("no-journal.els", style).string()}), "预览：\n\n\n");
    style.mutable_reference_list()->DeleteSubrange(0, 1);
    ASSERT_NE(style.reference_list(0).language(), "zh-CHS");
    EXPECT_EQ(Probe({"preview", Write("no-chinese.els", style).string()}), "预览：\n\n\n");
}

// The full-width mapping: every pair the Unicode data gives for the characters named
// (U+3000, U+FF01-U+FF5F, U+FFE0-U+FFE6 as <wide>; U+FFE8-U+FFEE as <narrow>), and every other
// character kept.
TEST(TemplateItems, HalfWidthFollowsUnicodeData) {
    if (!vemo::test::displayed::OnPath("python3")) GTEST_SKIP() << "python3 is not installed";
    int status = -1;
    const std::string pairs = ProgramOutput(
        "/usr/bin/env",
        {"python3", "-c",
         "import unicodedata as u\n"
         "out=[]\n"
         "for c in [0x3000]+list(range(0xFF01,0xFF60))+list(range(0xFFE0,0xFFE7)):\n"
         "  d=u.decomposition(chr(c)).split()\n"
         "  assert d[0]=='<wide>'\n"
         "  out.append(chr(c)+chr(int(d[1],16)))\n"
         "for c in range(0xFFE8,0xFFEF):\n"
         "  d=u.decomposition(chr(c)).split()\n"
         "  assert d[0]=='<narrow>'\n"
         "  out.append(chr(int(d[1],16))+chr(c))\n"
         "print(''.join(out))\n"},
        &status);
    ASSERT_EQ(status, 0);
    const std::wstring all = vemo::text::Utf8ToWide(pairs.substr(0, pairs.size() - 1));
    ASSERT_EQ(all.size(), 220u);
    std::wstring from, to;
    for (size_t i = 0; i < all.size(); i += 2) {
        from += all[i];
        to += all[i + 1];
    }
    const std::string others = "中文abc,.〔〕《》\u2985\u00A2\uFF60\uFFE7\u2503\u2194\u25A1\u25CF\U0001F600";
    EXPECT_EQ(Probe({"halfwidth", vemo::text::WideToUtf8(from) + others}), vemo::text::WideToUtf8(to) + others + "\n");
}

// The size lists: the published Chinese type sizes, then the plain point sizes; a stored size
// shows as the first name of its points, "10" for any other.
TEST(TemplateItems, FontSizesAreTheChineseTypeSizes) {
    EXPECT_EQ(Probe({"fontsizes"}),
              "初号 42\n小初 36\n一号 26\n小一 24\n二号 22\n小二 18\n三号 16\n小三 15\n四号 14\n小四 12\n五号 10.5\n"
              "小五 9\n六号 7.5\n小六 6.5\n七号 5.5\n八号 5\n9 9\n10 10\n11 11\n12 12\n14 14\n16 16\n18 18\n20 20\n"
              "22 22\n24 24\n26 26\n28 28\n36 36\n48 48\n72 72\n");
    const std::pair<const char*, const char*> cases[] = {
        {"12", "小四"}, {"10.5", "五号"}, {"13", "10"}, {"9", "小五"},  {"14", "四号"}, {"16", "三号"}, {"18", "小二"},
        {"22", "二号"}, {"24", "小一"},   {"26", "一号"}, {"36", "小初"}, {"42", "初号"}, {"72", "72"},   {"0", "10"},
        {"-12", "10"},  {"10", "10"},     {"5", "八号"},
    };
    for (const auto& [points, name] : cases) EXPECT_EQ(Probe({"fontsize", points}), std::string(name) + "\n") << points;
}

// One arrow press on the format page's up-downs.
TEST(TemplateItems, StepValueAndLineSpacing) {
    struct Case {
        std::vector<std::string> args;
        const char* result;
    } cases[] = {
        // space before: -0.2 is the floor, a step of 0.5 lines.
        {{"step", "0", "-20", "50", "31680", "down"}, "-0.2"},
        {{"step", "-0.2", "-20", "50", "31680", "down"}, "-0.2"},
        {{"step", "-0.2", "-20", "50", "31680", "up"}, "0.5"},
        {{"step", "1.3", "-20", "50", "31680", "up"}, "1.5"},
        {{"step", "1.3", "-20", "50", "31680", "down"}, "0.5"},
        // beyond the range by more than a step: again from 0.
        {{"step", "500", "-20", "50", "31680", "up"}, "0.5"},
        {{"step", "317.3", "-20", "50", "31680", "up"}, "316.8"},
        {{"step", "-1", "-20", "50", "31680", "down"}, "-0.2"},
        // no number counts as 0.
        {{"step", "abc", "0", "50", "31680", "up"}, "0.5"},
        {{"step", "", "0", "50", "31680", "down"}, "0"},
        {{"step", "316.8", "0", "50", "31680", "up"}, "316.8"},
        // line spacing: single, 1.5 and double step as a multiple; a multiple back at 0 is single.
        {{"linestep", "LS_SINGLE", "0", "up"}, "LS_MULTIPLE 0.25"},
        {{"linestep", "LS_MULTIPLE", "0.25", "down"}, "LS_SINGLE 0"},
        {{"linestep", "LS_1PT5", "1.5", "up"}, "LS_MULTIPLE 1.75"},
        {{"linestep", "LS_DOUBLE", "2", "down"}, "LS_MULTIPLE 1.75"},
        {{"linestep", "LS_ATLEAST", "3", "up"}, "LS_ATLEAST 4"},
        {{"linestep", "LS_EXACTLY", "0", "down"}, "LS_EXACTLY 0"},
        {{"linestep", "LS_EXACTLY", "12.5", "up"}, "LS_EXACTLY 13"},
        // a type outside the enumeration steps as a multiple.
        {{"linestep", "9", "1", "up"}, "LS_MULTIPLE 1.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(Probe(c.args), std::string(c.result) + "\n") << c.args[1] << " " << c.args.back();
}

}  // namespace

namespace {

// The template page's controls in the editor's client area (the page at kPageX, kPageY): the
// journal box, "插入字段", the bold button, "必填项" and the two tabs.
const int kJournalBoxX = kPageX + 200, kJournalBoxY = kPageY + 290;
const int kInsertX = kPageX + 86, kInsertY = kPageY + 87;
const int kBoldX = kPageX + 151, kToolY = kPageY + 87;
const int kRequiredX = kPageX + 325;
const int kTabY = kPageY + 29, kChineseTabX = kPageX + 30, kEnglishTabX = kPageX + 75;

// The item at that place of the pop-up of "插入字段" (0 for its first item; the separator is
// passed over by the arrows).
std::string InsertItem(int position) {
    std::string s = Click(kInsertX, kInsertY);
    for (int i = 0; i <= position; ++i) s += "key Down\n";
    return s + "key Return\n";
}
constexpr int kComma = 0, kAuthors = 16, kTitle = 21;

std::string Line(const std::string& out, const std::string& type) {
    const size_t at = out.find("\n" + type + ":");
    if (at == std::string::npos) return "<no " + type + ">";
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// Editing the journal box: items from the pop-up, the title bold and required, the comma
// taken away whole with Backspace, a round trip over the English tab; the dump shows the
// edited items, and "确定" writes them as members in the list's font.
TEST_F(Templates, EditingTheJournalBox) {
    literalstyle::Style style = Base(true);
    Group(style, "zh-CHS", true, "journal")->clear_member();
    const fs::path file = Write("edit.els", style);
    const std::string english = Cite({"style-text", file.string()});
    // The comma goes with Backspace while it is the item chosen (the box has the focus).
    const std::string edit = Click(kJournalBoxX, kJournalBoxY) + InsertItem(kAuthors) + InsertItem(kComma) + "key Back\n" +
                             InsertItem(kTitle) + Click(kBoldX, kToolY) + Click(kRequiredX, kToolY);

    const std::string before = Edit(file, {"--page", "模板", "--template-dump"}, edit);
    EXPECT_EQ(Line(before, "journal"), "journal: Authors,Title+b!") << before;
    const std::string out = Edit(file, {"--page", "模板", "--template-dump", "--dump"},
                                 edit + Click(kEnglishTabX, kTabY) + Click(kChineseTabX, kTabY));
    EXPECT_EQ(Line(out, "journal"), "journal: Authors,Title+b!") << out;
    EXPECT_EQ(Line(out, "general"), "general: Authors!,.,Title+b!,[,Type,],.,PageScope+i, ,DOI+u,\\n,Url,[,AccessedDate,],et al,.")
        << out;
    // After the tab switch "必填项" waits for an item to be chosen.
    EXPECT_EQ(Shown(Control(out, 214)), (std::vector<std::string>{"1", "0", "必填项"})) << out;
    EXPECT_NE(Control(out, 214).find("\t1\t0\t0\t必填项"), std::string::npos) << Control(out, 214);

    EXPECT_EQ(Edit(file, {"--page", "模板"}, edit + Click(kEnglishTabX, kTabY) + Click(kConfirmX, kButtonY)), "result \n");
    literalstyle::Style saved;
    ASSERT_TRUE(citeforge::ReadStyleFile(file.wstring(), saved));
    const auto* journal = Group(saved, "zh-CHS", true, "journal");
    ASSERT_EQ(journal->member_size(), 2);
    const auto& font = saved.ref_list_layout().chinese_font();
    struct Want {
        const char* context;
        bool necessary, bold;
    } want[] = {{"Authors", false, false}, {"Title", true, true}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = journal->member(i);
        EXPECT_EQ(m.context(), want[i].context);
        EXPECT_EQ(m.type(), "Field");
        EXPECT_EQ(m.is_necessary(), want[i].necessary) << i;
        EXPECT_EQ(m.font().bold(), want[i].bold) << i;
        EXPECT_FALSE(m.font().italic());
        EXPECT_FALSE(m.font().underline());
        EXPECT_EQ(m.font().name(), font.name());
        EXPECT_EQ(m.font().size(), font.size());
    }
    // Everything else as it was: the other groups, the English list.
    Fill(Group(style, "zh-CHS", true, "journal"), {{"Authors", true}, {"Title", true, true, false, false, true}}, font);
    EXPECT_EQ(Cite({"style-text", file.string()}), Cite({"style-text", Write("want.els", style).string()}));
    (void)english;
}

// A style whose lists lack templates (and one without an English list): showing a tab adds an
// empty template, "确定" writes eleven empty groups; a list that is missing stays missing.
TEST_F(Templates, MissingTemplatesAndLists) {
    literalstyle::Style style = Base(true);
    for (auto& list : *style.mutable_reference_list()) {
        list.clear_template_order();
        list.clear_template_author_year();
    }
    for (int i = style.reference_list_size() - 1; i >= 0; --i)
        if (style.reference_list(i).language() == "en") style.mutable_reference_list()->DeleteSubrange(i, 1);
    const fs::path file = Write("bare.els", style);
    const std::string out = Edit(file, {"--page", "模板", "--template-dump"}, Click(kEnglishTabX, kTabY) + Click(kChineseTabX, kTabY));
    EXPECT_EQ(Line(out, "journal"), "journal:") << out;
    EXPECT_EQ(Edit(file, {"--page", "模板"}, Click(kEnglishTabX, kTabY) + Click(kConfirmX, kButtonY)), "result \n");
    literalstyle::Style saved;
    ASSERT_TRUE(citeforge::ReadStyleFile(file.wstring(), saved));
    ASSERT_EQ(saved.reference_list_size(), 1);
    ASSERT_TRUE(saved.reference_list(0).has_template_order());
    EXPECT_FALSE(saved.reference_list(0).has_template_author_year());
    const auto& groups = saved.reference_list(0).template_order().edit_group_member();
    ASSERT_EQ(groups.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(groups[i].group_type(), kGroups[i]);
        EXPECT_EQ(groups[i].member_size(), 0);
    }
}

// Pixels of a part that are not the button face (disabled pictures are grey, not dark).
int NotFace(const fs::path& png, int left, int top, int right, int bottom) {
    int n = 0;
    for (uint32_t c : vemo::test::displayed::Rgb(png, left, top, right - left, bottom - top))
        if ((c & 0xFFFFFF) != (GetSysColor(COLOR_BTNFACE) & 0xFFFFFF)) ++n;
    return n;
}

// The template and preview pages drawn: the box labels, tabs and tool bar where the page puts
// them, bold text heavier than the same text regular; the same on an X display.
TEST_F(Templates, TemplateAndPreviewPagesAreDrawn) {
    literalstyle::Style bold = Base(true), regular = Base(true);
    for (auto* s : {&regular})
        for (auto& list : *s->mutable_reference_list())
            for (auto& g : *list.mutable_template_order()->mutable_edit_group_member())
                for (auto& m : *g.mutable_member()) m.mutable_font()->set_bold(false);
    const fs::path boldFile = Write("bold.els", bold), regularFile = Write("regular.els", regular);
    const fs::path tb = Root() / "template-bold.png", tr = Root() / "template-regular.png";
    const fs::path pb = Root() / "preview-bold.png", pr = Root() / "preview-regular.png";
    const std::string t = Edit(boldFile, {"--page", "模板", "--snap", tb.string(), "--dump"});
    // (--dump ends each run once the picture is taken.)
    Edit(regularFile, {"--page", "模板", "--snap", tr.string(), "--dump"});
    Edit(boldFile, {"--page", "预览", "--snap", pb.string(), "--dump"});
    Edit(regularFile, {"--page", "预览", "--snap", pr.string(), "--dump"});

    // Boxes 101 pixels apart in the view, the tool bar right of "插入字段", three buttons.
    for (int i = 0; i < 4; ++i) {
        const std::string box = Control(t, 201 + i);
        const int top = 111 + 101 * i;
        EXPECT_NE(box.find("\tRichEdit20W\t29," + std::to_string(top) + ","), std::string::npos) << box;
        EXPECT_NE(box.find("," + std::to_string(top + 100) + "\t"), std::string::npos) << box;
    }
    EXPECT_NE(Control(t, 1016).find("\tButton\t42,75,130,100\t"), std::string::npos) << t;
    EXPECT_NE(Control(t, 59392).find("\tToolbarWindow32\t140,75,209,"), std::string::npos) << t;
    EXPECT_NE(Control(t, 214).find("\tButton\t317,"), std::string::npos) << t;

    using vemo::test::displayed::DarkPixels;
    const int bx = kPageX + 29, by = kPageY + 111;  // box 201 in the editor's client area
    // Labels drawn in the first boxes; the tabs' texts and the tool bar's pictures.
    for (int i = 0; i < 3; ++i) EXPECT_GT(DarkPixels(tb, bx + 2, by + 101 * i + 1, bx + 60, by + 101 * i + 16), 20) << i;
    EXPECT_GT(DarkPixels(tb, kPageX + 12, kPageY + 20, kPageX + 90, kPageY + 36), 20);
    EXPECT_GT(vemo::test::displayed::DarkPixels(tb, kPageX + 141, kPageY + 77, kPageX + 208, kPageY + 97) +
                  NotFace(tb, kPageX + 141, kPageY + 77, kPageX + 208, kPageY + 97),
              20);
    // The gap between two boxes is the view's dark ground.
    const auto gap = vemo::test::displayed::Rgb(tb, bx + 100, by + 100, 1, 1);
    ASSERT_FALSE(gap.empty());
    EXPECT_EQ(gap[0] & 0xFFFFFF, 0x404040u);
    // "作者" regular in both, "标题" after it bold in one: the second line of box 201.
    const int line = by + 18;
    const int authorsBold = DarkPixels(tb, bx + 2, line, bx + 29, line + 16);
    const int authorsRegular = DarkPixels(tr, bx + 2, line, bx + 29, line + 16);
    EXPECT_EQ(authorsBold, authorsRegular);
    const int titleBold = DarkPixels(tb, bx + 33, line, bx + 62, line + 16);
    const int titleRegular = DarkPixels(tr, bx + 33, line, bx + 62, line + 16);
    EXPECT_GT(titleBold, titleRegular + titleRegular / 8) << titleBold << " " << titleRegular;

    // The preview box: on the button face, "预览：" at its top left, the text below it; the
    // whole entry heavier where the title is bold.
    const int px = kPageX + 20, py = kPageY + 20;
    const auto face = vemo::test::displayed::Rgb(pb, px + 300, py + 300, 1, 1);
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(face[0] & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_GT(DarkPixels(pb, px, py, px + 50, py + 18), 20);
    EXPECT_GT(DarkPixels(pb, px, py + 30, px + 400, py + 70), DarkPixels(pr, px, py + 30, px + 400, py + 70));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown-template";
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-shapecraft-edit",
                                                  {boldFile.string(), "--page", "模板"},
                                                  "snap " + (shown / "done.png").string() + "\nwait 600000\n"),
              0);
    ASSERT_TRUE(fs::exists(shown / "root.png")) << ReadFile(shown / "stderr");
    EXPECT_GE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 40).first, 0)
        << "the template page is not on the screen";
}

// The tree's rows in the editor's client area (18 pixels apart from the first at 21), on their
// labels (a child's label is indented).
std::string TreeRow(int row, bool child = true) { return Click(child ? 70 : 40, 21 + 18 * row); }

// The template page follows the reference system chosen on the general page: the boxes go into
// the template of the system they showed and the other system's template is shown; the preview
// shows the template page's edits when it is shown again.
TEST_F(Templates, PagesFollowTheSystemAndTheEdits) {
    literalstyle::Style style = Base(true);
    const auto& font = style.ref_list_layout().chinese_font();
    Fill(Group(style, "zh-CHS", true, "journal"), {{"Title", true}}, font);
    Fill(Group(style, "zh-CHS", false, "journal"), {{"Year", true}}, font);
    const fs::path file = Write("systems.els", style);
    // Numeric tree: "常规" 0, "模板" 12, "预览" 13; author-year tree: "模板" 16, "预览" 17.
    const std::string toAuthorYear = TreeRow(0, false) + ClickPage(66, 83, 70, 10) + TreeRow(16);
    EXPECT_EQ(Line(Edit(file, {"--page", "模板", "--template-dump"}, toAuthorYear), "journal"), "journal: Year");
    // An item added under the numeric system stays in its template; the preview shows it.
    const std::string added = Click(kJournalBoxX, kJournalBoxY) + InsertItem(kAuthors);
    EXPECT_EQ(Edit(file, {"--page", "模板", "--preview-dump"}, added + TreeRow(13)),
              "预览：\n\n基于引文网络的学科知识结构研究王建华, 李明, 张晓燕, 等\nresult \n");
    EXPECT_EQ(Edit(file, {"--page", "模板"}, added + toAuthorYear + Click(kConfirmX, kButtonY)), "result \n");
    literalstyle::Style saved;
    ASSERT_TRUE(citeforge::ReadStyleFile(file.wstring(), saved));
    EXPECT_EQ(saved.common_info().reference_type(), literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    const auto* numericJournal = Group(saved, "zh-CHS", true, "journal");
    ASSERT_EQ(numericJournal->member_size(), 2);
    EXPECT_EQ(numericJournal->member(1).context(), "Authors");
    EXPECT_EQ(Group(saved, "zh-CHS", false, "journal")->member_size(), 1);
}

// The format and preview pages on an X display, as they are drawn headless.
TEST_F(Templates, FormatAndPreviewPagesShowOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    for (const char* page : {"参考文献格式设置", "预览"}) {
        const fs::path shown = Root() / (std::string(page) == "预览" ? "shown-preview" : "shown-format");
        fs::create_directories(shown);
        ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-shapecraft-edit",
                                                      {numeric.string(), "--page", page},
                                                      "snap " + (shown / "done.png").string() + "\nwait 600000\n"),
                  0);
        ASSERT_TRUE(fs::exists(shown / "root.png")) << ReadFile(shown / "stderr");
        EXPECT_GE(vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 40).first, 0)
            << page << " is not on the screen";
    }
}

}  // namespace
