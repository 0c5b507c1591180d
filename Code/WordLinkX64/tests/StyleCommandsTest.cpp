// The style commands through wordhost against the real data server: the change-style dialog
// and the bridge to the style editor (the tool double as Restyler and HandIn) driven by UI
// scripts, another program applying a style file through host-wordctl, and the saved documents
// read back.

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DocxReadBack.h"
#include "tests/support/MessageBoxLog.h"
#include "Platform/System/Path.h"

namespace {

using namespace wordlink_test;

// The product folder the temporary style files go to.
fs::path ProductFolder() { return vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio"; }

std::vector<std::string> LeftoverStyleFiles() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ProductFolder(), ec))
        if (e.path().extension() == ".els") found.push_back(e.path().filename().string());
    return found;
}

std::string StyleData(const Dump& d) {
    for (const auto& f : d.fields)
        if (Value(f, "code") == "ADDIN VemoSM.UserStyle") return Value(f, "data");
    return "";
}

literalstyle::Style StyleOf(const Dump& d) {
    literalstyle::Style style;
    EXPECT_TRUE(citeforge::DecodeStyleFromDocument(StyleData(d), style));
    return style;
}

// The text of the body paragraph (the one holding the marks).
std::string BodyText(const Dump& d) {
    for (const auto& p : d.paragraphs)
        if (Value(p, "text").find("正文") != std::string::npos) return Value(p, "text");
    return "";
}

// The list's entries (paragraphs after its title).
// The paragraphs of the reference list after its heading (the style's title of the list).
std::vector<std::string> ListEntries(const Dump& d, const std::string& heading = "参考文献") {
    std::vector<std::string> out;
    bool in = false;
    for (const auto& p : d.paragraphs) {
        const std::string text = Value(p, "text");
        if (in && !text.empty()) out.push_back(text);
        // (The heading paragraph may open the list's field.)
        if (text.size() >= heading.size() && text.compare(text.size() - heading.size(), heading.size(), heading) == 0)
            in = true;
    }
    return out;
}

class StyleCommands : public CitationsWithFixture {
protected:
    void SetUp() override {
        CitationsWithFixture::SetUp();
        if (HasFatalFailure()) return;
        // Three citations of four records, numbered by the add-in.
        const Fixture f = Make("three.docx", {{0, 1}, {2}, {1, 3}});
        // The shipped styles where the installation lays them down.
        fs::create_directories(ProductFolder() / "DefaultStyle");
        for (const wchar_t* name : {L"国标7714-2005.els", L"Vemo标准样式.els", L"APA.els"})
            fs::copy_file(vemo::platform::NativePath(citeforge::DefaultStylePath(name)), ProductFolder() / "DefaultStyle" / vemo::text::WideToUtf8(name),
                          fs::copy_options::overwrite_existing);
        numbered = vemo::test::Root() / "numbered.docx";
        HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", numbered.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Dump d = DumpOf(numbered);
        ASSERT_EQ(Marks(d), (std::vector<std::string>{"[1-2]", "[3]", "[2,4]"}));
        ends.clear();
        for (const auto& field : d.fields)
            if (Value(field, "code").rfind("ADDIN VemoSM.Ref.", 0) == 0) ends.push_back(std::atol(Value(field, "end").c_str()));
        fs::remove(vemo::test::Root() / "tooldouble.log");
        layout = DialogLayout({"changestyle"});
        ASSERT_TRUE(layout.count(240) && layout.count(257) && layout.count(258) && layout.count(259) && layout.count(246) &&
                    layout.count(1))
            << "no layout";
    }
    void TearDown() override {
        unsetenv("VEMO_TEST_STYLE_EDIT");
        unsetenv("VEMO_TEST_JOURNAL_STYLE");
        unsetenv("VEMO_TEST_TOOL_MODE");
        CitationsWithFixture::TearDown();
    }
    // The position just after the blank that follows the second citation of the numbered
    // document.
    std::string AfterSecond() const { return std::to_string(ends[1] + 2); }

    fs::path numbered;
    std::vector<long> ends;
    Rects layout;
};

// "APA" of the built-in list: the document's style is APA's, the label reads its name, the
// marks are author-year marks, the list has no numbers and is sorted by author, the cursor is
// back after the second citation (the marks before it grew), and the use was reported.
TEST_F(StyleCommands, ChangeStyleToABuiltInStyleRewritesMarksAndList) {
    const fs::path out = vemo::test::Root() / "apa.docx";
    const std::string script = Click(layout.at(240)) + "key Down\nkey Down\nkey Return\n" + Click(layout.at(1));
    HostRun r = Host({numbered.string(), "--select", AfterSecond(), "--press", "ChangeStyle", "--type", "ZZZ", "--ribbon",
                      "--save", out.string(), "--quit"},
                     script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    const Dump d = DumpOf(out);
    literalstyle::Style apa;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"APA.els"), apa));
    EXPECT_TRUE(StyleOf(d).SerializeAsString() == apa.SerializeAsString()) << StyleNameOf(StyleData(d));
    EXPECT_EQ(LabelOf(r.out), StyleNameOf(StyleData(d)));
    EXPECT_EQ(LabelOf(r.out), vemo::text::WideToUtf8(citeforge::StyleText(apa.common_info().name())));
    const auto marks = Marks(d);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_NE(marks[0].find("Smith"), std::string::npos) << marks[0];
    EXPECT_NE(marks[0].find("2001"), std::string::npos) << marks[0];
    EXPECT_NE(marks[0].find("Doe"), std::string::npos) << marks[0];
    EXPECT_NE(marks[1].find("Roe"), std::string::npos) << marks[1];
    EXPECT_NE(marks[2].find("Poe"), std::string::npos) << marks[2];
    for (const auto& m : marks) EXPECT_EQ(m.find('['), std::string::npos) << m;
    // (The field's end mark reads "u0015" in the dumped text.)
    EXPECT_NE(BodyText(d).find(marks[1] + "u0015 ZZZ"), std::string::npos) << BodyText(d);
    // The marks name family names only, the list is headed as the style says and its entries
    // are sorted, with a comma and a space between family name and initials.
    EXPECT_EQ(marks[0], "(Doe, 2002; Smith, 2001)");
    const auto entries = ListEntries(d, "References");
    ASSERT_EQ(entries.size(), 4u) << ListOf(d);
    const char* sorted[] = {"Doe, J. (2002). Beta study. Journal B, 3(2), 10–20. https://doi.org/10.1000/183",
                            "Poe, E. (2004). Delta study. Journal D, 3(2), 10–20. https://doi.org/10.1000/185",
                            "Roe, R. (2003). Gamma study. Journal C, 3(2), 10–20. https://doi.org/10.1000/184",
                            // (the last closes the list's field)
                            "Smith, J. (2001). Alpha study. Journal A, 3(2), 10–20. https://doi.org/10.1000/182u0015"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(entries[i], sorted[i]) << i;
    EXPECT_EQ(Count(ToolLinesWith("#WordAddin|106", 1), "#WordAddin|106"), 1u);
}

// A full stop typed right after a mark stays right after it, in the same paragraph, when the
// change of style rewrites the mark and the list.
TEST_F(StyleCommands, AStopAfterAMarkStaysBesideItThroughAChangeOfStyle) {
    const fs::path stopped = vemo::test::Root() / "stopped.docx";
    HostRun typed = Host({numbered.string(), "--select", std::to_string(ends[2] + 1), "--type", ".", "--save",
                          stopped.string(), "--quit"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    const Dump before = DumpOf(stopped);
    ASSERT_NE(BodyText(before).find("[2,4]u0015."), std::string::npos) << BodyText(before);
    const fs::path out = vemo::test::Root() / "stopped-apa.docx";
    const std::string script = Click(layout.at(240)) + "key Down\nkey Down\nkey Return\n" + Click(layout.at(1));
    HostRun r = Host({stopped.string(), "--press", "ChangeStyle", "--save", out.string(), "--quit"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(out);
    EXPECT_NE(BodyText(d).find("(Doe, 2002; Poe, 2004)u0015."), std::string::npos) << BodyText(d);
    for (const auto& p : d.paragraphs) EXPECT_NE(Value(p, "text"), ".") << "a stop on a line of its own";
    EXPECT_EQ(d.paragraphs.size(), before.paragraphs.size());
}

// The body paragraph with every mark standing as "<mark>" and the fields' codes and marks
// (dumped as "u0013", "u0014", "u0015") taken out: the text the user wrote around the marks.
std::string TextAroundMarks(const Dump& d) {
    std::string text = BodyText(d);
    for (const auto& m : Marks(d)) {
        const size_t at = text.find("u0014" + m + "u0015");
        if (at == std::string::npos) return "mark " + m + " not in " + text;
        text.replace(at + 5, m.size(), "<mark>");
    }
    for (size_t at; (at = text.find("u0013")) != std::string::npos;) {
        const size_t separator = text.find("u0014", at);
        if (separator == std::string::npos) return "a field without its code's end in " + text;
        text.erase(at, separator + 5 - at);
    }
    for (size_t at; (at = text.find("u0015")) != std::string::npos;) text.erase(at, 5);
    return text;
}

// What python-docx reads of a saved document: the body paragraph (marks and the words around
// them) and the list's entries after its heading, each entry as the user sees it.
struct OtherReading {
    std::string body;
    std::vector<std::string> entries;
};
OtherReading ReadWithPythonDocx(const fs::path& file, const std::string& heading) {
    OtherReading r;
    bool in = false;
    for (const std::string& p : vemo::test::DocxParagraphs(file)) {
        if (p.rfind("正文", 0) == 0 && r.body.empty()) r.body = p;
        if (in && !p.empty()) r.entries.push_back(p);
        if (p.size() >= heading.size() && p.compare(p.size() - heading.size(), heading.size(), heading) == 0) in = true;
    }
    return r;
}

std::vector<std::string> WithoutFieldEnds(std::vector<std::string> entries) {
    for (auto& e : entries)
        for (size_t at; (at = e.find("u0015")) != std::string::npos;) e.erase(at, 5);
    return entries;
}

// Three citations with the user's words around them, changed from GB/T to APA and back: each
// change prints the marks and the list as its style does, the second gives back exactly what
// the document had, and the words around the marks stay where they were.
TEST_F(StyleCommands, ChangeStyleToApaAndBackPrintsEachListAndKeepsTheTextAroundTheMarks) {
    // Words after each mark (typed last mark first, so that the positions stay the file's).
    const fs::path worded = vemo::test::Root() / "worded.docx";
    HostRun typed = Host({numbered.string(), "--select", std::to_string(ends[2] + 1), "--type", "。后文", "--select",
                          std::to_string(ends[1] + 1), "--type", "，又见", "--select", std::to_string(ends[0] + 1), "--type",
                          "见", "--save", worded.string(), "--quit"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    const Dump gbt = DumpOf(worded);
    const std::string around = TextAroundMarks(gbt);
    ASSERT_EQ(around, "正文 <mark>见 <mark>，又见 <mark>。后文 ") << BodyText(gbt);
    const std::vector<std::string> gbtMarks{"[1-2]", "[3]", "[2,4]"};
    ASSERT_EQ(Marks(gbt), gbtMarks);
    const auto gbtEntries = ListEntries(gbt);
    // Numbered in the order of first citation, family names in capitals, the type after the title.
    ASSERT_EQ(gbtEntries, (std::vector<std::string>{"[1] SMITH J. Alpha study[J]. Journal A, 2001, 3(2): 10-20.",
                                                     "[2] DOE J. Beta study[J]. Journal B, 2002, 3(2): 10-20.",
                                                     "[3] ROE R. Gamma study[J]. Journal C, 2003, 3(2): 10-20.",
                                                     "[4] POE E. Delta study[J]. Journal D, 2004, 3(2): 10-20.u0015"}))
        << ListOf(gbt);

    const std::string toApa = Click(layout.at(240)) + "key Down\nkey Down\nkey Return\n" + Click(layout.at(1));
    const std::string toGbt = Click(layout.at(240)) + "key Up\nkey Up\nkey Return\n" + Click(layout.at(1));
    const fs::path apaFile = vemo::test::Root() / "worded-apa.docx";
    HostRun r = Host({worded.string(), "--press", "ChangeStyle", "--ribbon", "--save", apaFile.string(), "--quit"}, toApa);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    const Dump apa = DumpOf(apaFile);
    EXPECT_EQ(StyleNameOf(StyleData(apa)), "APA");
    EXPECT_EQ(LabelOf(r.out), "APA");
    EXPECT_EQ(Marks(apa), (std::vector<std::string>{"(Doe, 2002; Smith, 2001)", "(Roe, 2003)", "(Doe, 2002; Poe, 2004)"}));
    EXPECT_EQ(TextAroundMarks(apa), around);
    EXPECT_EQ(ListEntries(apa, "References"),
              (std::vector<std::string>{"Doe, J. (2002). Beta study. Journal B, 3(2), 10–20. https://doi.org/10.1000/183",
                                        "Poe, E. (2004). Delta study. Journal D, 3(2), 10–20. https://doi.org/10.1000/185",
                                        "Roe, R. (2003). Gamma study. Journal C, 3(2), 10–20. https://doi.org/10.1000/184",
                                        "Smith, J. (2001). Alpha study. Journal A, 3(2), 10–20. https://doi.org/10.1000/182u0015"}))
        << ListOf(apa);
    EXPECT_EQ(apa.paragraphs.size(), gbt.paragraphs.size());
    // Another program reads the same marks, words and entries.
    const OtherReading gbtRead = ReadWithPythonDocx(worded, "参考文献");
    EXPECT_EQ(gbtRead.body, "正文 [1-2]见 [3]，又见 [2,4]。后文 ");
    EXPECT_EQ(gbtRead.entries, WithoutFieldEnds(gbtEntries));
    const OtherReading apaRead = ReadWithPythonDocx(apaFile, "References");
    EXPECT_EQ(apaRead.body, "正文 (Doe, 2002; Smith, 2001)见 (Roe, 2003)，又见 (Doe, 2002; Poe, 2004)。后文 ");
    EXPECT_EQ(apaRead.entries, WithoutFieldEnds(ListEntries(apa, "References")));

    const fs::path back = vemo::test::Root() / "worded-back.docx";
    r = Host({apaFile.string(), "--press", "ChangeStyle", "--ribbon", "--save", back.string(), "--quit"}, toGbt);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    const Dump d = DumpOf(back);
    EXPECT_EQ(StyleNameOf(StyleData(d)), "国标7714-2005");
    EXPECT_EQ(LabelOf(r.out), "国标7714-2005");
    EXPECT_EQ(StyleData(d), StyleData(gbt));
    EXPECT_EQ(Marks(d), gbtMarks);
    EXPECT_EQ(TextAroundMarks(d), around);
    EXPECT_EQ(ListEntries(d), gbtEntries) << ListOf(d);
    EXPECT_EQ(ListEntries(d, "References"), std::vector<std::string>{}) << ListOf(d);
    // Paragraph by paragraph the document is the one the user had before the two changes.
    ASSERT_EQ(d.paragraphs.size(), gbt.paragraphs.size());
    for (size_t i = 0; i < d.paragraphs.size(); ++i) EXPECT_EQ(Value(d.paragraphs[i], "text"), Value(gbt.paragraphs[i], "text")) << i;
    const OtherReading backRead = ReadWithPythonDocx(back, "参考文献");
    EXPECT_EQ(backRead.body, gbtRead.body);
    EXPECT_EQ(backRead.entries, gbtRead.entries);
}

// A style file that cannot be applied (mode 2): the box under "转换样式", the document's style
// field and every citation unchanged, the use still reported.
TEST_F(StyleCommands, ChangeStyleToABadStyleFileChangesNothing) {
    std::string apa = ReadFile(citeforge::DefaultStylePath(L"APA.els"));
    ASSERT_GT(apa.size(), 100u);
    const fs::path big = vemo::test::Root() / "big.els";
    {
        // Beyond the style codec's limit (a sparse file, never read).
        WriteFile(big, apa);
        fs::resize_file(big, citeforge::kMaxDecodedStyleBytes + 1);
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"truncated", apa.substr(0, apa.size() / 2)},
                 {"not a style", "这不是样式文件 not a style \x01\x02\xff\xfe"},
                 {"big", ""}};
    const Dump before = DumpOf(numbered);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = big;
        if (std::string(c.name) != "big") {
            file = vemo::test::Root() / (std::string(c.name) + ".els");
            WriteFile(file, c.bytes);
        }
        const fs::path out = vemo::test::Root() / "bad-out.docx";
        const std::string script = Click(layout.at(257)) + Click(layout.at(259)) + "key ctrl+a\ntype " + file.string() + "\n" +
                                   Click(layout.at(1));
        HostRun r = Host({numbered.string(), "--press", "ChangeStyle", "--save", out.string(), "--quit"}, script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"转换样式|加载的样式文件错误。"});
        EXPECT_EQ(DumpOf(out).fields, before.fields);
        EXPECT_NE(AddInLog().find("解析文件出错 ParseFormFile"), std::string::npos);
    }
    // The built-in style's file missing from the product folder: the same, and the box names
    // the file it looked for.
    const fs::path shipped = ProductFolder() / "DefaultStyle" / "APA.els";
    fs::remove(shipped);
    const fs::path out = vemo::test::Root() / "no-apa.docx";
    HostRun r = Host({numbered.string(), "--press", "ChangeStyle", "--save", out.string(), "--quit"},
                     Click(layout.at(240)) + "key Down\nkey Down\nkey Return\n" + Click(layout.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"转换样式|加载的样式文件错误。\\n找不到样式文件：" + shipped.string()});
    EXPECT_EQ(DumpOf(out).fields, before.fields);
    EXPECT_EQ(Count(ToolLinesWith("#WordAddin|106", 5), "#WordAddin|106"), 5u);
}

// Mode 3: the journal chooser of the submission service (the tool double as HandIn) names the
// journal's style file, which the document then carries; cancelling the dialog changes
// nothing and reports nothing.
TEST_F(StyleCommands, ChangeStyleToAJournalsStyleAndCancel) {
    literalstyle::Style journal;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"APA.els"), journal));
    journal.mutable_common_info()->set_name(citeforge::ToStyleText(L"某某学报"));
    const fs::path file = vemo::test::Root() / "journal.els";
    ASSERT_TRUE(citeforge::WriteStyleFile(file.wstring(), journal));
    setenv("VEMO_TEST_JOURNAL_STYLE", file.c_str(), 1);
    const fs::path out = vemo::test::Root() / "journal.docx";
    HostRun r = Host({numbered.string(), "--press", "ChangeStyle", "--ribbon", "--save", out.string(), "--quit"},
                     Click(layout.at(258)) + Click(layout.at(246)) + Click(layout.at(1)));
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(out);
    EXPECT_EQ(StyleNameOf(StyleData(d)), "某某学报");
    EXPECT_EQ(LabelOf(r.out), "某某学报");
    EXPECT_NE(Marks(d)[0].find("Smith"), std::string::npos);
    const auto tools = ToolLinesWith("#WordAddin|106", 1);
    EXPECT_EQ(Count(tools, "show|更改样式@"), 1u);
    EXPECT_EQ(Count(tools, "#WordAddin|106"), 1u);

    fs::remove(vemo::test::Root() / "tooldouble.log");
    const fs::path kept = vemo::test::Root() / "kept.docx";
    r = Host({numbered.string(), "--press", "ChangeStyle", "--save", kept.string(), "--quit"}, "key Escape\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DumpOf(kept).fields, DumpOf(numbered).fields);
    EXPECT_EQ(Count(ToolLines(), "#WordAddin|"), 0u);
}

// EditStyle hands the document's style to the editor in a new file of the product folder:
// the editor switching the reference system switches the marks' kind; saving nothing, a
// damaged save and an editor that ends without answering each leave no file behind.
TEST_F(StyleCommands, EditStyleAppliesWhatTheEditorSavedAndLeavesNoFile) {
    const fs::path out = vemo::test::Root() / "edited.docx";
    setenv("VEMO_TEST_STYLE_EDIT", "reference_type=0", 1);
    HostRun r = Host({numbered.string(), "--press", "EditStyle", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    Dump d = DumpOf(out);
    EXPECT_EQ(StyleOf(d).common_info().reference_type(), literalstyle::RS_AUTHORS_PUBLISHING_YEAR);
    auto marks = Marks(d);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_NE(marks[0].find("Smith"), std::string::npos) << marks[0];
    // The report's tool is not waited for: its line may come after the word processor ended.
    auto tools = ToolLinesWith("#WordAddin|106", 1);
    const std::string folder = (vemo::test::Root() / "Documents").string() + "\\Ostar\\Vemo Lumio";
    std::string edit;
    for (const auto& l : tools)
        if (l.rfind("编辑样式@", 0) == 0) edit = l;
    const std::string temp = "([0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\.els";
    std::smatch m;
    EXPECT_TRUE(std::regex_match(edit, m, std::regex("编辑样式@[0-9]+#" + std::regex_replace(folder, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                                                    "\\\\" + temp + "\\|0")))
        << edit;
    EXPECT_EQ(Count(tools, "#WordAddin|106"), 1u);
    EXPECT_TRUE(LeftoverStyleFiles().empty());

    // Back to numbers by the editor; then the editor saving nothing keeps the style as it is.
    setenv("VEMO_TEST_STYLE_EDIT", "reference_type=1", 1);
    const fs::path again = vemo::test::Root() / "again.docx";
    ASSERT_EQ(Host({out.string(), "--press", "EditStyle", "--save", again.string(), "--quit"}).status, 0);
    EXPECT_EQ(Marks(DumpOf(again)), (std::vector<std::string>{"[1-2]", "[3]", "[2,4]"}));
    unsetenv("VEMO_TEST_STYLE_EDIT");
    const fs::path same = vemo::test::Root() / "same.docx";
    ASSERT_EQ(Host({again.string(), "--press", "EditStyle", "--save", same.string(), "--quit"}).status, 0);
    EXPECT_EQ(DumpOf(same).fields, DumpOf(again).fields);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // A damaged save: the box, the style unchanged. An editor that never answers: the style
    // as it was.
    const fs::path junk = vemo::test::Root() / "junk.bin";
    WriteFile(junk, "not a style at all");
    setenv("VEMO_TEST_STYLE_EDIT", ("copy=" + junk.string()).c_str(), 1);
    const fs::path damaged = vemo::test::Root() / "damaged.docx";
    ASSERT_EQ(Host({same.string(), "--press", "EditStyle", "--save", damaged.string(), "--quit"}).status, 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"转换样式|加载的样式文件错误。"});
    EXPECT_EQ(DumpOf(damaged).fields, DumpOf(same).fields);
    unsetenv("VEMO_TEST_STYLE_EDIT");
    setenv("VEMO_TEST_TOOL_MODE", "exit", 1);
    const fs::path silent = vemo::test::Root() / "silent.docx";
    ASSERT_EQ(Host({same.string(), "--press", "EditStyle", "--save", silent.string(), "--quit"}).status, 0);
    unsetenv("VEMO_TEST_TOOL_MODE");
    EXPECT_EQ(DumpOf(silent).fields, DumpOf(same).fields);
    EXPECT_TRUE(LeftoverStyleFiles().empty());
}

// A document without a style field (a new one, which the add-in gives none until a command
// needs one): the box only, no editor, no style field, no report.
TEST_F(StyleCommands, EditStyleWithoutAStyleOnlySaysSo) {
    const fs::path out = vemo::test::Root() / "new.docx";
    HostRun r = Host({"--press", "EditStyle", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"编辑样式|当前暂无使用样式，请先设置样式。"});
    EXPECT_TRUE(DumpOf(out).fields.empty());
    EXPECT_EQ(Count(ToolLines(), "编辑样式@"), 0u);
    EXPECT_EQ(Count(ToolLines(), "#WordAddin|"), 0u);
    EXPECT_TRUE(LeftoverStyleFiles().empty());
}

// Another program applies a style file through the running word processor: S_OK and true for
// a style, the document then carries it and the label follows, but no citation is rewritten;
// S_OK and false, with nothing changed, for files that are no style.
TEST_F(StyleCommands, OtherProgramsApplyAStyleFileByUpdateStyle) {
    const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
    auto call = [&](const std::string& path, int* status = nullptr) {
        int s = -1;
        std::string out =
            vemo::test::ProgramOutput(wordctl, {"call", "VemoReferenceAddinX64.Connect", "UpdateStyle", path}, &s);
        if (status) *status = s;
        return out;
    };
    const fs::path junk = vemo::test::Root() / "junk.els";
    WriteFile(junk, "junk");
    const Dump before = DumpOf(numbered);
    {
        vemo::test::ChildProcess host("wordhost", {numbered.string(), "--automation"});
        int status = -1;
        std::string out;
        for (int i = 0; i < 1500; ++i) {  // until the word processor serves the add-in's object
            out = call(junk.string(), &status);
            if (status == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(out, "call UpdateStyle 0x00000000 false\n");
        for (const std::string& bad : {std::string(), (vemo::test::Root() / "missing.els").string(), std::string(5000, 'x'),
                                       (vemo::test::Root() / "Documents").string()})
            EXPECT_EQ(call(bad), "call UpdateStyle 0x00000000 false\n") << bad.substr(0, 80);
        EXPECT_EQ(call(vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"APA.els"))), "call UpdateStyle 0x00000000 true\n");
        vemo::test::ProgramOutput(wordctl, {"get", "ActiveDocument.Save"}, &status);
        EXPECT_EQ(status, 0);
        host.Kill();
    }
    const Dump after = DumpOf(numbered);
    EXPECT_EQ(StyleNameOf(StyleData(after)), "APA") << StyleNameOf(StyleData(after));
    EXPECT_EQ(Marks(after), Marks(before));
    EXPECT_EQ(ListOf(after), ListOf(before));
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

    // The label follows the applied style (the call made inside the word processor).
    HostRun r = Host({numbered.string(), "--call", "UpdateStyle", vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"Vemo标准样式.els")),
                      "--ribbon", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("call UpdateStyle 0x00000000 true"), std::string::npos) << r.out;
    EXPECT_EQ(LabelOf(r.out), "Vemo标准样式");
}

}  // namespace
