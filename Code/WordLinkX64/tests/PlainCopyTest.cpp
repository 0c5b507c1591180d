// Removing field codes and the submission commands through wordhost against the real data
// server: the plain copy read from the running word processor and from the saved files (the
// source file compared byte for byte), and the command lines the tool double receives as
// HandIn.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Platform/Word/Package.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/NeededTools.h"

namespace {

using namespace wordlink_test;

size_t AddInFields(const Dump& d) {
    size_t n = 0;
    for (const auto& f : d.fields) n += Value(f, "code").find("ADDIN VemoSM.") != std::string::npos;
    return n;
}

std::string Text(const Dump& d) {
    std::string all;
    for (const auto& p : d.paragraphs) all += Value(p, "text") + "\n";
    return all;
}

class PlainCopy : public CitationsWithFixture {
protected:
    void SetUp() override {
        CitationsWithFixture::SetUp();
        if (HasFatalFailure()) return;
        // Citations numbered with their list, the style field and a page-number field.
        const Fixture f = Make("cited.docx", {{0, 1}, {2}});
        const fs::path numbered = vemo::test::Root() / "numbered.docx";
        ASSERT_EQ(Host({f.file.string(), "--press", "UpdateRef", "--save", numbered.string(), "--quit"}).status, 0);
        source = vemo::test::Root() / "source.docx";
        HostRun r = Host({numbered.string(), "--no-addins", "--select", "25", "--add-field", "PAGE", "1", "--save",
                          source.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Dump d = DumpOf(source);
        ASSERT_EQ(AddInFields(d), 4u);  // style field, two citations, the list
        ASSERT_NE(ListOf(d), "<none>");
        fs::remove(vemo::test::Root() / "tooldouble.log");
    }
    fs::path source;
};

// A saved document: the question answered Yes gives an active new document "Document1" whose
// text is the source's as it is now (an edit not saved yet included) with the marks and the
// list as plain text and the page field still a field; the source file stays byte for byte;
// the copy saved opens with that text in another word processor.
TEST_F(PlainCopy, ASavedDocumentGivesAPlainCopyOfItsLiveText) {
    const std::string bytes = ReadFile(source);
    const Dump was = DumpOf(source);
    const fs::path copy = vemo::test::Root() / "copy.docx";
    // The word processor stays to serve other programs (the script waits rather than ending it):
    // the copy is the active document "Document1", and saving it asks for its name.
    WriteFile(vemo::test::Root() / "plain-script.txt", "answer IDYES\nanswer " + copy.string() + "\nwait 600000\n");
    {
        vemo::test::ChildProcess::Options o;
        o.env["VEMO_UI_SCRIPT"] = (vemo::test::Root() / "plain-script.txt").string();
        vemo::test::ChildProcess host(
            "wordhost", {source.string(), "--select", "33", "--type", "未保存的修改", "--press", "RemoveFormat", "--automation"}, o);
        const std::string wordctl = (vemo::test::TestBinDir() / "host-wordctl").string();
        int status = -1;
        std::string name;
        for (int i = 0; i < 1500; ++i) {  // until the word processor serves other programs
            name = ProgramOutput(wordctl, {"get", "ActiveDocument.FullName"}, &status);
            if (status == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(name, "Document1\n") << host.ErrorText();
        EXPECT_EQ(ProgramOutput(wordctl, {"get", "Documents.Count"}), "2\n");
        ProgramOutput(wordctl, {"get", "ActiveDocument.Save"}, &status);
        EXPECT_EQ(status, 0);
        host.Kill();
    }
    EXPECT_EQ(vemo::test::TakeMessageBoxes(),
              std::vector<std::string>{"提示|此操作将建立一份新的Word文档，并除去所有参考文献格式。\\n原始文件将保持原样。是否继续操作？"});
    EXPECT_TRUE(ReadFile(source) == bytes);
    const Dump plain = DumpOf(copy);
    EXPECT_EQ(AddInFields(plain), 0u);
    ASSERT_EQ(plain.fields.size(), 1u);
    EXPECT_EQ(Value(plain.fields[0], "code"), "PAGE");
    const std::string text = Text(plain);
    EXPECT_NE(text.find("未保存的修改"), std::string::npos) << text;
    for (const std::string& mark : Marks(was)) EXPECT_NE(text.find(mark), std::string::npos) << mark << "\n" << text;
    EXPECT_NE(text.find("[1] SMITH J. Alpha study"), std::string::npos) << text;
    EXPECT_NE(text.find("Gamma study"), std::string::npos) << text;
    EXPECT_EQ(text.find("ADDIN"), std::string::npos) << text;
    EXPECT_EQ(Count(ToolLinesWith("#WordAddin|104", 1), "#WordAddin|104"), 1u);

    // Another word processor reads the saved copy as text.
    const fs::path out = vemo::test::Root() / "office";
    fs::create_directories(out);
    int status = -1;
    vemo::test::ProgramOutput("/bin/sh",
                              {"-c", "cd " + Quote(out.string()) + " && HOME=" + Quote(out.string()) +
                                         " soffice --headless --convert-to txt:Text " + Quote(copy.string()) + " >/dev/null 2>&1"},
                              &status);
    if (!vemo::test::Needs(status == 0 && fs::exists(out / "copy.txt"), "LibreOffice's conversion failed (" +
                                                                         std::to_string(status) + ")"))
        GTEST_SKIP() << "no soffice";
    const std::string shown = ReadFile(out / "copy.txt");
    EXPECT_NE(shown.find("未保存的修改"), std::string::npos) << shown;
    EXPECT_NE(shown.find(Marks(was)[0]), std::string::npos) << shown;
    EXPECT_NE(shown.find("Alpha study"), std::string::npos) << shown;
}

// A never-saved document asks to be saved first: No ends the command, cancelling the save
// dialog ends it quietly (no copy, no report), a name gives the source its file and then the
// copy. A document without any field of the add-in says so and reports.
TEST_F(PlainCopy, UnsavedAndFieldlessDocuments) {
    const std::string ask = "提示|此文档未保存。“去除格式化”前将保存有域代码的原文档。\\n是否保存？";
    const fs::path named = vemo::test::Root() / "named.docx";
    const fs::path copy = vemo::test::Root() / "unsaved-copy.docx";
    Choose({3});
    const struct {
        const char* name;
        std::string script;
        bool copied;
    } cases[] = {{"no", "answer IDNO\n", false},
                 {"cancelled", "answer IDYES\nanswer IDCANCEL\n", false},
                 {"saved", "answer IDYES\nanswer " + named.string() + "\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(vemo::test::Root() / "tooldouble.log");
        fs::remove(copy);
        HostRun r = Host({"--press", "InsertRef", "--press", "RemoveFormat", "--save", copy.string(), "--quit"}, c.script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{ask});
        const Dump saved = DumpOf(copy);
        EXPECT_EQ(AddInFields(saved), c.copied ? 0u : 3u);
        EXPECT_EQ(fs::exists(named), c.copied);
        EXPECT_EQ(Count(ToolLinesWith("#WordAddin|104", c.copied ? 1 : 0), "#WordAddin|104"), c.copied ? 1u : 0u);
        if (c.copied) {
            EXPECT_EQ(AddInFields(DumpOf(named)), 3u);
            EXPECT_NE(Text(saved).find("Delta study"), std::string::npos) << Text(saved);
        }
    }
    fs::remove(vemo::test::Root() / "tooldouble.log");
    HostRun r = Host({"--press", "RemoveFormat", "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|此文档中不存在Vemo参考文献的域代码。"});
    EXPECT_EQ(Count(ToolLinesWith("#WordAddin|104", 1), "#WordAddin|104"), 1u);
}

// Fields inside the add-in's fields, and the add-in's fields inside others: every field of the
// add-in becomes text, every other field stays a field, whichever holds which.
TEST_F(PlainCopy, NestedFieldsStayFieldsAndTheAddInsBecomeText) {
    const Dump d = DumpOf(source);
    long citeEnd = -1;
    for (const auto& f : d.fields)
        if (Value(f, "code").rfind("ADDIN VemoSM.Ref.", 0) == 0 && citeEnd < 0) citeEnd = std::atol(Value(f, "end").c_str());
    ASSERT_GT(citeEnd, 0);
    // A PAGE field inside the first citation's result (after its "["), and a QUOTE field at the
    // start of the body whose result holds a citation field of its own.
    const fs::path nested = vemo::test::Root() / "nested.docx";
    const std::string code = Utf8(wordlink::NewCitationFieldCode());
    HostRun r = Host({source.string(), "--no-addins", "--select", std::to_string(citeEnd - 4), "--add-field", "PAGE", "7", "--select",
                      "33", "--add-field", "QUOTE", "引", "--select", "40", "--add-field", code, "[9]", Utf8(DataOf({3})), "--save",
                      nested.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump was = DumpOf(nested);
    int inner = 0;
    for (const auto& f : was.fields) inner += Value(f, "nested") != "0";
    ASSERT_EQ(inner, 2) << was.fields.size();
    const fs::path copy = vemo::test::Root() / "nested-copy.docx";
    r = Host({nested.string(), "--press", "RemoveFormat", "--save", copy.string(), "--quit"}, "answer IDYES\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump plain = DumpOf(copy);
    EXPECT_EQ(AddInFields(plain), 0u);
    std::vector<std::string> codes;
    for (const auto& f : plain.fields) codes.push_back(Value(f, "code"));
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"PAGE", "PAGE", "QUOTE"}));
    EXPECT_NE(Text(plain).find("[9]"), std::string::npos) << Text(plain);
    EXPECT_EQ(Count(ToolLinesWith("#WordAddin|104", 1), "#WordAddin|104"), 1u);
}

// A citation field that begins in one table cell and ends in the next (as another program may
// leave it): it becomes its text in the copy like any other.
TEST_F(PlainCopy, AFieldSpanningTableCellsBecomesText) {
    const fs::path file = NewDocument("span.docx");
    vemo::platform::word::Package package;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(file.string(), &package, &error)) << error;
    const std::string code = Utf8(wordlink::NewCitationFieldCode());
    auto run = [](const std::string& inner) { return "<w:r>" + inner + "</w:r>"; };
    package.Put("word/document.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                "<w:p><w:r><w:t>正文</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                "<w:tr><w:tc><w:p>" + run("<w:fldChar w:fldCharType=\"begin\"/>") + run("<w:instrText>" + code + "</w:instrText>") +
                run("<w:fldChar w:fldCharType=\"separate\"/>") + run("<w:t>[1</w:t>") + "</w:p></w:tc><w:tc><w:p>" +
                run("<w:t>]</w:t>") + run("<w:fldChar w:fldCharType=\"end\"/>") +
                "</w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>后</w:t></w:r></w:p></w:body></w:document>");
    ASSERT_TRUE(vemo::platform::word::WritePackage(file.string(), package, &error)) << error;
    const fs::path copy = vemo::test::Root() / "span-copy.docx";
    HostRun r = Host({file.string(), "--press", "RemoveFormat", "--save", copy.string(), "--quit"}, "answer IDYES\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump plain = DumpOf(copy);
    EXPECT_EQ(AddInFields(plain), 0u);
    EXPECT_NE(Text(plain).find("[1"), std::string::npos) << Text(plain);
    EXPECT_NE(Text(plain).find("]"), std::string::npos) << Text(plain);
    EXPECT_NE(Text(plain).find("后"), std::string::npos) << Text(plain);
}

// The four submission buttons start HandIn with their windows' identifiers and then report;
// without HandIn they only report; at the end HandIn closes every window of the add-in.
TEST_F(PlainCopy, SubmissionButtonsOpenTheirWindowsThroughHandIn) {
    const fs::path log = vemo::test::Root() / "tooldouble.log";
    auto run = [&](size_t lines) {
        HostRun r = Host({source.string(), "--press", "Contribute", "--press", "Write", "--press", "ContributionPlatform",
                          "--press", "ManageMyLib", "--quit"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The tools run on their own; their lines come once all of them have started.
        for (int i = 0; i < 500 && Lines(ReadFile(log)).size() < lines; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> got = Lines(ReadFile(log));
        std::sort(got.begin(), got.end());
        fs::remove(log);
        return got;
    };
    std::vector<std::string> lines = run(9);
    ASSERT_EQ(lines.size(), 9u) << ReadFile(log);
    for (const char* code : {"105", "108", "109", "110"}) EXPECT_EQ(Count(lines, std::string("#WordAddin|") + code), 1u) << code;
    const std::vector<std::string> windows(lines.begin() + 4, lines.end());
    EXPECT_EQ(windows, (std::vector<std::string>{"closeAll|111", "show|Vemo投稿库@111", "show|我的投稿库@111", "show|投稿@111",
                                                 "show|论文撰写@111"}));
    fs::remove(AddInFolder() / "HandIn");
    lines = run(4);
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_EQ(l.rfind("SubmitOperation@", 0), 0u) << l;
}

}  // namespace
