// A user working in the word processor's window with the add-in: on a display, a citation
// inserted through the tab's button, the document saved with Ctrl+S and the window closed;
// the file read back by python-docx and by another word processor's text export. Headless,
// the window's file commands (保存, 另存为, F12) and the question about unsaved changes at
// close; the selection's kind deciding where the insert command refuses; the reference list
// after a body that ends in a content control.

#include <gtest/gtest.h>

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

TEST_F(Citations, OnADisplayACitationInsertedByTheButtonIsSavedWithCtrlS) {
    const fs::path doc = NewDocument("shown.docx", "Body text");
    // Where the tab's insert button is drawn (the same layout headless and on the display).
    HostRun layout = Host({NewDocument("layout.docx").string(), "--ribbon", "--quit"});
    ASSERT_EQ(layout.status, 0) << layout.err;
    const std::vector<int> button = ControlRect(layout.out, "InsertRef");
    ASSERT_EQ(button.size(), 4u) << layout.out;

    // On an X server of its own: the button clicked, Ctrl+S, the window's title read from the
    // server while it shows, then the window closed by the script; the host ends by itself.
    Choose({0});
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    WriteFile(shown / "script.txt", "wait 200\nclick " + Center(button) + "\nkey ctrl+S\nsnap done.png\nwait 4000\nclose\n");
    WriteFile(shown / "run.sh",
              "cd " + Quote(shown.string()) + "\nunset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
              "VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " + Quote((vemo::test::BinDir() / "wordhost").string()) + " " +
                  Quote(doc.string()) + " 2>stderr &\npid=$!\n"
              "n=0; while [ ! -e done.png ] && [ $n -lt 2400 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; n=$((n+1)); done\n"
              "xwininfo -root -tree > tree.txt\n"
              "wait $pid; echo $? > status\n");
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", vemo::test::displayed::OnOwnXServer("sh " + Quote((shown / "run.sh").string()))}), 0);
    EXPECT_EQ(ReadFile(shown / "status"), "0\n") << ReadFile(shown / "stderr");
    EXPECT_NE(ReadFile(shown / "tree.txt").find("\"shown.docx - wordhost\""), std::string::npos) << ReadFile(shown / "tree.txt");
    // Saved before the close: nothing was asked.
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());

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

TEST_F(Citations, TheWindowSavesSavesAsAndAsksAboutUnsavedChangesAtClose) {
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
}

// The insert command refuses a selection across table cells, a whole row or a picture alone
// (its kind is not a cursor or a stretch of text): the document keeps its style field alone.
TEST_F(Citations, TheInsertCommandRefusesCellsRowsAndPictures) {
    const fs::path doc = vemo::test::Root() / "table.docx";
    const std::string make = std::string(vemo::test::kPythonDocxHead) +
        "d = docx.Document()\n"
        "d.add_paragraph('A')\n"
        "t = d.add_table(rows=2, cols=2)\n"
        "for i, c in enumerate(['c1', 'c2', 'c3', 'c4']): t.cell(i // 2, i % 2).text = c\n"
        "d.add_picture(sys.argv[1] + '.png', width=Inches(0.5))\n"
        "d.save(sys.argv[1])\n";
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", make, doc.string()}), 0);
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

// Positions given to the host count the document as its file has it, as `wordctl dump`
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
