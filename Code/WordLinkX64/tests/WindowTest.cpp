// A user working in the word processor's window with the add-in: on a display, a citation
// inserted through the tab's button, the document saved with Ctrl+S and the window closed,
// and without a window manager a document closed by 文件 and 关闭 and the program ended by
// 退出; the file read back by python-docx and by another word processor's text export.
// Headless, the window's file commands (保存, 另存为, F12, 关闭, 退出) and the question about
// unsaved changes at close; the selection's kind deciding where the insert command refuses;
// the reference list after a body that ends in a content control.

#include <gtest/gtest.h>

#include <regex>
#include <map>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Platform/Word/Package.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/PythonDocx.h"

namespace {

using namespace wordlink_test;

std::string Center(const std::vector<int>& r) {
    return r.size() == 4 ? std::to_string((r[0] + r[2]) / 2) + " " + std::to_string((r[1] + r[3]) / 2) : "0 0";
}

// The text another word processor shows of a file (LibreOffice's text export).
std::string OfficeText(const fs::path& file) {
    const fs::path out = vemo::test::Root() / ("office-" + file.stem().string());
    fs::create_directories(out);
    int status = -1;
    vemo::test::ProgramOutput("/bin/sh",
                              {"-c", "cd " + Quote(out.string()) + " && HOME=" + Quote(out.string()) +
                                         " soffice --headless --convert-to 'txt:Text (encoded):UTF8' " + Quote(file.string()) +
                                         " >/dev/null 2>&1"},
                              &status);
    EXPECT_EQ(status, 0) << "soffice";
    return ReadFile(out / (file.stem().string() + ".txt"));
}

// The text of every paragraph of the body as python-docx reads the file (content controls and
// table cells included), a line each.
std::string PythonDocxText(const fs::path& file) {
    return vemo::test::ProgramOutput(
        "/usr/bin/python3",
        {"-c",
         "import docx, sys\nfrom docx.oxml.ns import qn\nbody = docx.Document(sys.argv[1]).element.body\n"
         "print('\\n'.join(''.join(t.text or '' for t in p.iter(qn('w:t'))) for p in body.iter(qn('w:p'))))",
         file.string()});
}

// wordhost on the document with the add-in, on an X server of its own, replaying `script` in
// `dir`: the server's window tree once the script has written `shown` (tree.txt), the
// program's exit status once it has ended by itself (status; ended after two minutes, its
// status is not 0) and the tree after its end (after.txt).
void RunShownHost(const fs::path& dir, const fs::path& doc, const std::string& script, const std::string& shown) {
    fs::create_directories(dir);
    WriteFile(dir / "script.txt", script);
    WriteFile(dir / "run.sh",
              "cd " + Quote(dir.string()) + "\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
              "VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " + Quote((vemo::test::BinDir() / "wordhost").string()) + " " +
                  Quote(doc.string()) + " 2>stderr &\npid=$!\n"
              "n=0; while [ ! -e " + shown + " ] && [ $n -lt 2400 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; n=$((n+1)); done\n"
              "xwininfo -root -tree > tree.txt\n"
              "n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 2400 ]; do sleep 0.05; n=$((n+1)); done\n"
              "kill $pid 2>/dev/null; wait $pid; echo $? > status\n"
              "xwininfo -root -tree > after.txt\n");
    EXPECT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh " + Quote((dir / "run.sh").string()))}), 0);
}

TEST_F(Citations, OnADisplayACitationInsertedByTheButtonIsSavedWithCtrlS) {
    const fs::path doc = NewDocument("shown.docx", "Body text");
    // Where the tab's insert button is drawn (the same layout headless and on the display).
    HostRun layout = Host({NewDocument("layout.docx").string(), "--ribbon", "--quit"});
    ASSERT_EQ(layout.status, 0) << layout.err;
    const std::vector<int> button = ControlRect(layout.out, "InsertRef");
    ASSERT_EQ(button.size(), 4u) << layout.out;

    // On an X server of its own: the button clicked, Ctrl+S, then F12 and a name given in
    // GTK's file chooser, the window's title read from the server while it shows, then the
    // window closed by the script; the host ends by itself.
    Choose({0});
    const fs::path shown = vemo::test::Root() / "shown";
    const fs::path copy = shown / "shown-copy.docx";
    RunShownHost(shown, doc,
                 "wait 200\nclick " + Center(button) + "\nkey ctrl+S\nanswer " + copy.string() +
                     "\nkey F12\nsnap done.png\nwait 4000\nclose\n",
                 "done.png");
    EXPECT_EQ(ReadFile(shown / "status"), "0\n") << ReadFile(shown / "stderr");
    // The title follows the document to its new name.
    EXPECT_NE(ReadFile(shown / "tree.txt").find("\"shown-copy.docx - wordhost\""), std::string::npos) << ReadFile(shown / "tree.txt");
    EXPECT_NE(ReadFile(shown / "trace.txt").find("filedialog"), std::string::npos) << ReadFile(shown / "trace.txt");
    // Saved before the close: nothing was asked.
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
    const Dump copied = DumpOf(copy);
    EXPECT_EQ(Marks(copied), (std::vector<std::string>{"[1]"}));
    EXPECT_NE(ListOf(copied).find("Alpha study"), std::string::npos) << ListOf(copied);

    const Dump d = DumpOf(doc);
    ASSERT_EQ(Marks(d), (std::vector<std::string>{"[1]"})) << ReadFile(shown / "stderr") << AddInLog();
    EXPECT_NE(ListOf(d).find("Alpha study"), std::string::npos) << ListOf(d);
    // Other readers see the text, the mark and the list.
    const std::string read = PythonDocxText(doc);
    EXPECT_NE(read.find("[1]Body text"), std::string::npos) << read;
    EXPECT_NE(read.find("Alpha study"), std::string::npos) << read;
    const std::string office = OfficeText(doc);
    EXPECT_NE(office.find("[1]Body text"), std::string::npos) << office;
    EXPECT_NE(office.find("Alpha study"), std::string::npos) << office;
}

// On a display without a window manager (nothing draws a close box): the user closes the
// document by 文件 and 关闭, answering the question about its changes, and ends the word
// processor by 退出; the window goes from the screen and the program ends by itself.
TEST_F(Citations, OnADisplayWithoutAWindowManagerTheFileTabClosesAndQuits) {
    const fs::path doc = NewDocument("closing.docx", "Body text");
    const std::string before = ReadFile(doc);
    const fs::path shown = vemo::test::Root() / "closing";
    RunShownHost(shown, doc, "wait 200\nclick 12 14\nanswer IDNO\nclick 138 60\nsnap closed.png\nwait 1000\nclick 190 60\n",
                 "closed.png");
    EXPECT_EQ(ReadFile(shown / "status"), "0\n") << ReadFile(shown / "stderr");
    // After 关闭 the window stays, without a document; after 退出 it is gone.
    EXPECT_NE(ReadFile(shown / "tree.txt").find("\"wordhost\""), std::string::npos) << ReadFile(shown / "tree.txt");
    EXPECT_EQ(ReadFile(shown / "after.txt").find("wordhost"), std::string::npos) << ReadFile(shown / "after.txt");
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("是否保存对“closing.docx”的更改？"), std::string::npos) << boxes[0];
    EXPECT_EQ(ReadFile(doc), before);
}

// A new document (wordhost without a file) is A4 and its text takes the fonts of its normal
// style, the add-in's list entries too: another word processor lays the saved file out on A4
// pages in one font for the text and the entries.
TEST_F(Citations, ANewDocumentIsA4AndItsTextAndListEntriesShareOneFont) {
    Choose({0});
    const fs::path out = vemo::test::Root() / "new-out.docx";
    HostRun r = Host({"--type", "Body text", "--press", "InsertRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The client library's settings ship beside the programs: nothing says they are missing.
    EXPECT_EQ(r.err.find("ZyClient.ini"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("读取配置文件失败"), std::string::npos) << r.err;
    const Dump d = DumpOf(out);
    ASSERT_EQ(Marks(d), (std::vector<std::string>{"[1]"})) << AddInLog();
    ASSERT_NE(ListOf(d).find("Alpha study"), std::string::npos) << ListOf(d);
    EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3",
                                        {"-c",
                                         "import docx, sys\nd = docx.Document(sys.argv[1])\ns = d.sections[0]\n"
                                         "print(s.page_width.twips, s.page_height.twips, d.styles.default(1).name)",
                                         out.string()}),
              "11906 16838 Normal\n");

    const fs::path pdfs = vemo::test::Root() / "new-pdf";
    fs::create_directories(pdfs);
    int status = -1;
    vemo::test::ProgramOutput("/bin/sh",
                              {"-c", "cd " + Quote(pdfs.string()) + " && HOME=" + Quote(pdfs.string()) +
                                         " soffice --headless --convert-to pdf " + Quote(out.string()) + " >/dev/null 2>&1"},
                              &status);
    ASSERT_EQ(status, 0) << "soffice";
    const fs::path pdf = pdfs / "new-out.pdf";
    const std::string info = vemo::test::ProgramOutput("/usr/bin/pdfinfo", {pdf.string()});
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string text = vemo::test::ProgramOutput("/usr/bin/pdftotext", {pdf.string(), "-"});
    EXPECT_NE(text.find("Body text"), std::string::npos) << text;
    EXPECT_NE(text.find("Alpha study"), std::string::npos) << text;
    // The text and the list's entry in one font (the list's heading takes the style's own);
    // each piece of text with the family of its font, as Poppler reads the pages.
    const std::string xml = vemo::test::ProgramOutput("/usr/bin/pdftohtml", {"-xml", "-i", "-stdout", "-q", pdf.string()});
    std::map<std::string, std::string> families;
    const std::regex spec("<fontspec id=\"([0-9]+)\"[^>]* family=\"([^\"]+)\""), piece("<text [^>]*font=\"([0-9]+)\"[^>]*>(.*?)</text>");
    for (std::sregex_iterator i(xml.begin(), xml.end(), spec), e; i != e; ++i) {
        const std::string family = (*i)[2];  // after the subset's tag
        families[(*i)[1]] = family.substr(family.find('+') == std::string::npos ? 0 : family.find('+') + 1);
    }
    std::string body, entry;
    for (std::sregex_iterator i(xml.begin(), xml.end(), piece), e; i != e; ++i) {
        if ((*i)[2].str().find("Body text") != std::string::npos) body = families[(*i)[1]];
        if ((*i)[2].str().find("Alpha study") != std::string::npos) entry = families[(*i)[1]];
    }
    EXPECT_FALSE(body.empty()) << xml;
    EXPECT_EQ(body, entry) << xml;
}

TEST_F(Citations, TheWindowSavesClosesAndQuitsAskingAboutUnsavedChanges) {
    const fs::path doc = NewDocument("edited.docx", "Body text");
    const std::string before = ReadFile(doc);

    struct Case {
        const char* what;
        std::string script;
        bool changed;       // the document's file was written
        bool asked;         // the close asked about unsaved changes
    } cases[] = {
        // The add-in wrote the style field while the document opened: a change to save.
        {"closed, not saved", "type x\nanswer IDNO\nclose\n", false, true},
        {"closed, cancelled, then closed by the script's end", "type x\nanswer IDCANCEL\nclose\n", false, true},
        {"closed and saved on the question", "type y\nanswer IDYES\nclose\n", true, true},
        {"saved with Ctrl+S, then closed", "type z\nkey ctrl+S\nclose\n", true, false},
        // The 文件 tab's header (the first), then its first button, 保存.
        {"saved by 文件 and 保存, then closed", "type v\nclick 12 14\nclick 20 60\nclose\n", true, false},
        // Its third, 关闭: the document closes after the question, the window stays.
        {"closed by 文件 and 关闭, not saved, then the empty window closed", "type v\nclick 12 14\nanswer IDNO\nclick 138 60\nclose\n",
         false, true},
        {"closed by 关闭 and saved on the question", "type v\nclick 12 14\nanswer IDYES\nclick 138 60\nclose\n", true, true},
        // Its fourth, 退出: the window closes after the question and the program ends.
        {"quit by 文件 and 退出, saved on the question", "type y\nclick 12 14\nanswer IDYES\nclick 190 60\n", true, true},
        {"退出 cancelled, then closed by the script", "type x\nclick 12 14\nanswer IDCANCEL\nclick 190 60\nanswer IDNO\nclose\n",
         false, true},
    };
    for (const Case& c : cases) {
        vemo::test::WriteFile(doc, before);
        vemo::test::TakeMessageBoxes();
        HostRun r = Host({doc.string()}, c.script);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const auto boxes = vemo::test::TakeMessageBoxes();
        bool asked = false;
        for (const auto& b : boxes) asked |= b.find("是否保存对“edited.docx”的更改？") != std::string::npos;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(ReadFile(doc) != before, c.changed) << c.what;
        if (c.changed) EXPECT_NE(PythonDocxText(doc).find("Body text"), std::string::npos) << c.what;
    }

    // F12 (另存为) writes another file and the window's title follows it; the original stays.
    vemo::test::WriteFile(doc, before);
    const fs::path copy = vemo::test::Root() / "copy.docx";
    HostRun r = Host({doc.string()}, "type w\nanswer " + copy.string() + "\nkey F12\nclose\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(doc), before);
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_NE(PythonDocxText(copy).find("wBody text"), std::string::npos) << PythonDocxText(copy);

    // The same by the 文件 tab's second button, 另存为.
    const fs::path other = vemo::test::Root() / "other.docx";
    r = Host({doc.string()}, "type u\nanswer " + other.string() + "\nclick 12 14\nclick 80 60\nclose\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(doc), before);
    ASSERT_TRUE(fs::exists(other));
    EXPECT_NE(PythonDocxText(other).find("uBody text"), std::string::npos) << PythonDocxText(other);
}

// The insert command refuses a selection across table cells, a whole row or a picture alone
// (its kind is not a cursor or a stretch of text): the document keeps its style field alone.
// "A", a table of two rows of two cells "c1" to "c4", and a picture.
fs::path TableAndPicture() {
    const fs::path doc = vemo::test::Root() / "table.docx";
    const std::string make = std::string(vemo::test::kPythonDocxHead) +
        "d = docx.Document()\n"
        "d.add_paragraph('A')\n"
        "t = d.add_table(rows=2, cols=2)\n"
        "for i, c in enumerate(['c1', 'c2', 'c3', 'c4']): t.cell(i // 2, i % 2).text = c\n"
        "d.add_picture(sys.argv[1] + '.png', width=Inches(0.5))\n"
        "d.save(sys.argv[1])\n";
    EXPECT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", make, doc.string()}), 0);
    return doc;
}

TEST_F(Citations, TheInsertCommandRefusesCellsRowsAndPictures) {
    const fs::path doc = TableAndPicture();
    ASSERT_FALSE(HasFailure());
    // Positions: "A" 0, its mark 1; c1 2-3 and mark 4, c2 5-6 and 7, row end 8; c3 9-10 and
    // 11, c4 12-13 and 14, row end 15; the picture 16 and its mark 17.
    struct Case {
        const char* what;
        const char* select;
        bool refused;
    } cases[] = {
        {"two cells of a row", "2:6", true},
        {"a whole row", "2:9", true},
        {"the picture", "16:17", true},
        {"text in a cell", "2:3", false},
    };
    for (const Case& c : cases) {
        Choose({0});
        fs::remove(AddInLogFile());
        const fs::path out = vemo::test::Root() / "table-out.docx";
        HostRun r = Host({doc.string(), "--select", c.select, "--press", "InsertRef", "--save", out.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(Marks(DumpOf(out)).empty(), c.refused) << c.what;
        EXPECT_EQ(AddInLog().find("wdSelectionIP != nType") != std::string::npos, c.refused) << c.what;
        vemo::test::TakeMessageBoxes();
    }
}

// The commands that act on the citation at the selection find none in a selection across
// cells, a row or on a picture, though a cursor or a stretch of text there finds it: a
// citation in the first cell and one right before the picture, located from each selection.
TEST_F(Citations, TheCitationAtTheSelectionIsNoneForCellsRowsAndPictures) {
    const fs::path doc = TableAndPicture();
    ASSERT_FALSE(HasFailure());
    const fs::path cited = vemo::test::Root() / "table-cited.docx";
    Choose({0});
    // Before the picture first, so that the first cell's position stays as the file has it.
    HostRun r = Host({doc.string(), "--select", "16", "--press", "InsertRef", "--select", "2", "--press", "InsertRef", "--save",
                      cited.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(cited);
    std::vector<long> begins, ends;
    for (const std::string& f : d.fields)
        if (Value(f, "code").rfind("ADDIN VemoSM.Ref.", 0) == 0) {
            begins.push_back(std::atol(Value(f, "begin").c_str()));
            ends.push_back(std::atol(Value(f, "end").c_str()));
        }
    ASSERT_EQ(begins.size(), 2u) << AddInLog();
    vemo::test::TakeMessageBoxes();
    // The file now holds the style field before "A": the first cell starts where its citation
    // does, its row ends six characters after that citation, the picture follows the other.
    const long cell = begins[0], afterCell = ends[0] + 1, rowEnd = ends[0] + 7, picture = ends[1] + 1;
    ASSERT_GT(picture, rowEnd);
    auto span = [](long a, long b) { return std::to_string(a) + ":" + std::to_string(b); };
    struct Case {
        const char* what;
        std::string select;
        bool found;
    } cases[] = {
        {"a cursor after the cell's citation", std::to_string(afterCell), true},
        {"the cell's text with its citation", span(cell, afterCell + 2), true},
        {"two cells, the citation in one", span(cell, afterCell + 5), false},
        {"the row holding the citation", span(cell, rowEnd + 1), false},
        {"a cursor before the picture", std::to_string(picture), true},
        {"the picture after the citation", span(picture, picture + 1), false},
    };
    for (const Case& c : cases) {
        r = Host({cited.string(), "--select", c.select, "--press", "LocateRef", "--quit"});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const auto boxes = vemo::test::TakeMessageBoxes();
        EXPECT_EQ(boxes == std::vector<std::string>{"定位引文|请先选中要定位的文中引文域或文后参考文献域"}, !c.found)
            << c.what << " " << c.select << ": " << (boxes.empty() ? "" : boxes[0]);
    }
}

// A body that ends in a combo box: the list follows the control, in a paragraph of the body.
TEST_F(Citations, TheListFollowsABodyEndingInAContentControl) {
    const fs::path doc = NewDocument("combo.docx", "Body text");
    vemo::platform::word::Package p;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(doc.string(), &p, &error)) << error;
    std::string xml = p.Find("word/document.xml")->bytes;
    const std::string combo =
        "<w:sdt><w:sdtPr><w:comboBox><w:listItem w:displayText=\"甲\" w:value=\"a\"/></w:comboBox></w:sdtPr>"
        "<w:sdtContent><w:p><w:r><w:t>甲</w:t></w:r></w:p></w:sdtContent></w:sdt>";
    xml.insert(xml.find("<w:sectPr"), combo);
    p.Put("word/document.xml", xml);
    ASSERT_TRUE(vemo::platform::word::WritePackage(doc.string(), p, &error)) << error;
    Choose({0});
    const fs::path out = vemo::test::Root() / "combo-out.docx";
    HostRun r = Host({doc.string(), "--select", "2", "--press", "InsertRef", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(out.string(), &p, &error)) << error;
    const std::string saved = p.Find("word/document.xml")->bytes;
    const std::size_t list = saved.find("ADDIN VemoSM.Bib");
    ASSERT_NE(list, std::string::npos) << saved;
    EXPECT_GT(list, saved.find("</w:sdt>")) << saved;
    EXPECT_EQ(saved.find("</w:sdtContent>", list), std::string::npos) << saved;
    const std::string read = PythonDocxText(out);
    EXPECT_NE(read.find("Alpha study"), std::string::npos) << read;
    EXPECT_LT(read.find("甲"), read.find("Alpha study")) << read;
}

// Positions given to the host count the document as its file has it, as `host-wordctl dump`
// shows them: the style field the add-in writes at 0 when the document opens moves nothing.
TEST_F(Citations, BatchPositionsCountTheDocumentAsItWasRead) {
    const fs::path doc = NewDocument("positions.docx", "management");
    const fs::path out = vemo::test::Root() / "positions-out.docx";
    HostRun r = Host({doc.string(), "--select", "4", "--type", "X", "--bookmark", "Whole", "0:11", "--save", out.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dump d = DumpOf(out);
    ASSERT_FALSE(d.fields.empty());
    EXPECT_EQ(Value(d.fields[0], "code"), "ADDIN VemoSM.UserStyle");
    ASSERT_FALSE(d.paragraphs.empty());
    EXPECT_NE(Value(d.paragraphs[0], "text").find("manaXgement"), std::string::npos) << d.paragraphs[0];
    ASSERT_EQ(d.bookmarks.size(), 1u);
    EXPECT_EQ(Value(d.bookmarks[0], "start"), "25");  // after the style field, around all the text
    EXPECT_EQ(Value(d.bookmarks[0], "end"), "36");
    // Out of range as the file counts: the field's 25 positions do not lengthen the document.
    r = Host({doc.string(), "--select", "20", "--quit"});
    EXPECT_EQ(r.status, 2) << r.err;
}

}  // namespace
