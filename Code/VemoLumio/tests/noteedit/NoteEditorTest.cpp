// The note editor against the real data server: how Save and Close decide what is stored
// (the test process reads the note back as a second client), the note as stored, a note the
// server does not know.

#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"

namespace noteedit_test {
namespace {

TEST_F(NoteEditVault, SaveAndCloseDecideWhatIsStored) {
    const std::wstring before = L"<p>原来的内容</p>";
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        const char* result;
        const char* open;
        std::wstring body;  // as stored afterwards
        std::wstring title;
        int isPublic = 3;
    } cases[] = {
        {"no change, no save", {"--close", "yes"}, "2", "0", before, L"原题"},
        {"save, then close unchanged", {"--save", "--close", "yes"}, "6", "0", before, L"原题"},
        {"changed and yes", {"--set-body", "<p>新的</p>", "--set-title", "新题", "--close", "yes"}, "6", "0",
         L"<p>新的</p>", L"新题"},
        {"changed and cancel", {"--set-body", "<p>新的</p>", "--close", "cancel"}, "2", "1", before, L"原题"},
        {"changed and no", {"--set-body", "<p>新的</p>", "--set-title", "新题", "--close", "no"}, "7", "0", before,
         L"原题"},
        // A Save made in the window stays when the later changes are dropped.
        {"saved, changed again, no",
         {"--set-body", "<p>保存的</p>", "--save", "--set-body", "<p>丢弃的</p>", "--close", "no"}, "6", "0",
         L"<p>保存的</p>", L"原题"},
        // The public choice alone is a change: asked about on closing.
        {"public choice and yes", {"--set-public", "1", "--close", "yes"}, "6", "0", before, L"原题", 2},
        {"public choice and no", {"--set-public", "1", "--close", "no"}, "7", "0", before, L"原题", 3},
    };
    for (const auto& c : cases) {
        const std::wstring note = SeedNote(L"原题", before, L"原来的内容");
        std::vector<std::string> args{"--note", U(note)};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        args.push_back("--dump");
        auto d = Host(args);
        EXPECT_EQ(d["result"], c.result) << c.name;
        EXPECT_EQ(d["open"], c.open) << c.name;
        auto stored = Stored(note);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(U(stored->sHtmlContent), U(c.body)) << c.name;
        EXPECT_EQ(U(stored->sTitle), U(c.title)) << c.name;
        EXPECT_EQ(stored->nIsPublic, c.isPublic) << c.name;
    }
}

// A new note: stored only when saved, and a note its caller filled in counts as changed from
// the start; EditNote reports every save to a caller that asks.
TEST_F(NoteEditVault, NewNotesAreStoredWhenSavedOrFilledIn) {
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        const char* result;
        const char* returned;
        const char* saved;
    } cases[] = {
        {"untouched", {"--close", "yes"}, "2", "0", "0"},
        {"filled in by the caller", {"--prefilled", "--close", "yes"}, "6", "1", "1"},
        {"filled in, then no", {"--prefilled", "--close", "no"}, "7", "0", "0"},
        {"saved without a change", {"--save", "--close", "yes"}, "6", "1", "1"},
        {"typed, Save enabled", {"--set-body", "<p>新</p>", "--wait-enabled", "9000076", "--close", "yes"}, "6", "1", "1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--new", U(literature)};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        args.push_back("--dump");
        auto d = Host(args);
        EXPECT_EQ(d["result"], c.result) << c.name;
        EXPECT_EQ(d["returned"], c.returned) << c.name;
        EXPECT_EQ(d["saved"], c.saved) << c.name;
    }
}

TEST_F(NoteEditVault, StoredContentIsTrimmedAndItsTextHasNoEmptyLines) {
    const std::wstring note = SeedNote(L"题", L"<p>x</p>", L"x");
    auto d = Host({"--note", U(note), "--set-body", "\r\n <p>a</p>\r\n\r\n\r\n<p>b</p>\r\n ", "--close", "yes", "--dump"});
    EXPECT_EQ(d["result"], "6");
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    EXPECT_EQ(U(stored->sHtmlContent), "<p>a</p>\r\n\r\n\r\n<p>b</p>");
    const std::string text = U(stored->sTxtContent);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text[0], '\r');
    EXPECT_NE(text[0], '\n');
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find('a'), std::string::npos);
    EXPECT_NE(text.find('b'), std::string::npos);
    EXPECT_FALSE(stored->sModifyTime.empty());

    // A body of just an empty paragraph is stored as no content at all.
    const std::wstring empty = SeedNote(L"空", L"<p>y</p>", L"y");
    d = Host({"--note", U(empty), "--set-body", "<P>&nbsp;</P>", "--close", "yes", "--dump"});
    EXPECT_EQ(d["result"], "6");
    stored = Stored(empty);
    ASSERT_TRUE(stored);
    EXPECT_EQ(U(stored->sHtmlContent), "");
}

// The command bar's commands reach the editor by control id or by name, and the text and link
// dialogs put in only escaped text and links to web or mail addresses.
TEST_F(NoteEditVault, CommandsAndDialogsPutInOnlyWhatIsSafe) {
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        std::string added;  // after the note's own paragraph
    } cases[] = {
        {"rule by id", {"--exec", "9000071"}, "<hr>"},
        {"picture by name", {"--exec", "InsertImage=http://example.org/a.png"}, "<img src=\"http://example.org/a.png\">"},
        {"typed text",
         {"--exec", "9000055", "--click", "100,60", "--type", "it's <b>[1]</b> & \"q\"", "--click", "248,173"},
         "it's &lt;b&gt;[1]&lt;/b&gt; &amp; \"q\""},
        {"a web link",
         {"--exec", "CreateLink", "--click", "200,28", "--type", "www.example.org", "--click", "200,62", "--type", "站点",
          "--click", "248,123"},
         "<a href=\"http://www.example.org\">站点</a>"},
        {"a script address",
         {"--exec", "9000072", "--click", "200,28", "--type", "javascript:alert(1)", "--click", "200,62", "--type", "文字",
          "--click", "248,123"},
         "文字"},
    };
    for (const auto& c : cases) {
        const std::wstring note = SeedNote(L"命令", L"<p>原</p>", L"原");
        std::vector<std::string> args{"--note", U(note)};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        for (const char* a : {"--close", "yes", "--dump"}) args.push_back(a);
        Host(args);
        auto stored = Stored(note);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(U(stored->sHtmlContent), "<p>原</p>" + c.added) << c.name;
    }
}

TEST_F(NoteEditVault, AnUnknownNoteOpensNothingAndSaysWhy) {
    int status = 0;
    const std::string out =
        vemo::test::ProgramOutput("host-vemolumio-noteedit", HostArgs({"--note", U(NewHexId()), "--dump"}), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.find("result="), std::string::npos) << out;
}

}  // namespace
}  // namespace noteedit_test
