// Stored annotations and text attachments across processes over the real data server: an
// older client's `mark_pos` (written by host-vemolumio-seed) becomes annotation notes once when the
// views host opens the record, read back by this process; the items that were not converted
// stay; a text attachment is shown whole and saved by the host as FF FE and UTF-16LE, and a
// view that could not show its file whole refuses to save it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/MessageBoxLog.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;

namespace {

class StoredMarks : public ViewsVault {
protected:
    std::wstring PdfRecord(const std::wstring& title) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        return SeedFullText(unit, folderA, r, [](const std::string& p) {
            return pdf::WriteTextPdf(p, 2, pdf::kA4Width, pdf::kA4Height, "alpha beta");
        });
    }
    // host-vemolumio-seed stores the text as the record's `mark_pos`.
    void SeedMarkPos(const std::wstring& guid, const std::string& xml) {
        const auto file = vemo::test::Root() / "markpos.xml";
        vemo::test::WriteFile(file, xml);
        int status = -1;
        const std::string out = vemo::test::ProgramOutput(
            "host-vemolumio-seed", {"--user", U(kUser), "--unit", U(unit), "--literature", U(guid), "--mark-pos", file.string()},
            &status);
        ASSERT_EQ(status, 0) << out;
    }
    std::map<std::string, std::string> Open(const std::wstring& guid, std::vector<std::string> more = {},
                                            const std::wstring& user = kUser, const std::wstring& vun = L"") {
        std::vector<std::string> args{"--user", U(user), "--unit", U(vun.empty() ? unit : vun), "--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-views", args, &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> kv;
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        return kv;
    }
    std::wstring MarkPos(const std::wstring& guid) {
        std::shared_ptr<SLiteratureRelate> relate;
        EXPECT_EQ(sb().GetLiteratureAppendix(relate, unit, kUser, guid, -1), 0);
        return relate ? relate->sMarkPos : L"";
    }
    // The annotation notes (type 10) of the record by position id.
    std::map<std::wstring, std::wstring> Converted(const std::wstring& guid) {
        RecordList<SNoteInfo> comments;
        EXPECT_EQ(sb().GetCommentsByLiterGuid(comments, unit, kUser, guid, -1), 0);
        std::map<std::wstring, std::wstring> out;
        for (const auto& n : comments)
            if (n->nTypeId == 10) out[n->sPosID] = n->sComments;
        return out;
    }
};

TEST_F(StoredMarks, AnOlderClientsItemsBecomeNotesOnceAndOnlyConvertedItemsLeave) {
    const auto g = PdfRecord(L"旧标注");
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unit;
    note->sLiterGuid = g;
    note->sUserId = kUser;
    note->sTitle = L"已有";
    note->sPosID = L"{M1}";
    note->nTypeId = 1;
    ASSERT_EQ(sb().AddNote(note, {}, unit, kUser, 0), 0);
    // Three items, the first of which has its note; the third's id holds quotes and brackets
    // that would change an XPath built from it.
    SeedMarkPos(g, "<Note-Package><NoteItems><Item id=\"{M1}\" Type=\"Highlight\"/>"
                   "<Item id=\"{M2}\" Type=\"Underline\" Page=\"1\" Rects=\"72,90,200,110\"/>"
                   "<Item id='{M3}\"]|//Item[@id=\"{M1}' Type=\"Highlight\" Page=\"2\"/></NoteItems></Note-Package>");
    Open(g);
    auto converted = Converted(g);
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_NE(converted[L"{M2}"].find(L"Type=\"Underline\""), std::wstring::npos) << U(converted[L"{M2}"]);
    EXPECT_NE(converted[L"{M3}\"]|//Item[@id=\"{M1}"].find(L"Page=\"2\""), std::wstring::npos);
    EXPECT_EQ(MarkPos(g), L"");
    // Opened again: nothing more.
    Open(g);
    EXPECT_EQ(Converted(g).size(), 2u);

    // An item without id is not converted and stays; its converted neighbour leaves.
    const auto h = PdfRecord(L"无编号");
    SeedMarkPos(h, "<Note-Package><NoteItems><Item Type=\"Highlight\" Page=\"1\"/>"
                   "<Item id=\"{N1}\" Type=\"Highlight\" Page=\"1\"/></NoteItems></Note-Package>");
    Open(h);
    EXPECT_EQ(Converted(h).size(), 1u);
    const std::wstring rest = MarkPos(h);
    EXPECT_NE(rest.find(L"<Item Type=\"Highlight\" Page=\"1\""), std::wstring::npos) << U(rest);
    EXPECT_EQ(rest.find(L"{N1}"), std::wstring::npos) << U(rest);
}

// An item the data server refuses as a note (an id longer than a position id may be) stays in
// `mark_pos` while its neighbour is converted and leaves; opened again, it is tried again and
// still kept.
TEST_F(StoredMarks, AnItemWhoseNoteIsRefusedStaysForTheNextTime) {
    const std::string longId = "{" + std::string(70, 'A') + "}";
    const auto g = PdfRecord(L"拒绝");
    SeedMarkPos(g, "<Note-Package><NoteItems><Item id=\"" + longId + "\" Type=\"Highlight\" Page=\"1\"/>"
                   "<Item id=\"{R1}\" Type=\"Underline\" Page=\"2\"/></NoteItems></Note-Package>");
    for (int run = 0; run < 2; ++run) {
        Open(g);
        const auto converted = Converted(g);
        ASSERT_EQ(converted.size(), 1u) << run;
        EXPECT_EQ(converted.begin()->first, L"{R1}");
        const std::wstring rest = MarkPos(g);
        EXPECT_NE(rest.find(W(longId)), std::wstring::npos) << U(rest);
        EXPECT_EQ(rest.find(L"{R1}"), std::wstring::npos) << U(rest);
    }
}

TEST_F(StoredMarks, AMarkPosThatConvertsNothingIsKeptAsItWas) {
    const char* const kept[] = {
        "",                                                                 // empty
        "<Note-Package>no end",                                             // not XML
        "<Note-Package><NoteItems><Item Type=\"Highlight\"/></NoteItems></Note-Package>",  // no ids
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Note-Package><NoteItems>&e;</NoteItems></Note-Package>",
    };
    for (const char* xml : kept) {
        const auto g = PdfRecord(L"保留");
        SeedMarkPos(g, xml);
        const std::wstring before = MarkPos(g);
        Open(g);
        EXPECT_EQ(MarkPos(g), before) << xml;
        EXPECT_TRUE(Converted(g).empty()) << xml;
    }
}

// The local account's text attachments, written by the test in each encoding.
class TextAttachments : public StoredMarks {
protected:
    void SetUp() override {
        StoredMarks::SetUp();
        localUnit = rv::SeedUnit(sb(), kLocal, L"本地单元");
        localFolder = rv::SeedFolder(sb(), kLocal, localUnit, localUnit, L"本地文献夹");
    }
    // A text record of the local account, or of the web account `user` in its unit.
    std::wstring TextRecord(const std::string& bytes, std::string* filed, const std::wstring& user = L"") {
        const std::wstring& owner = user.empty() ? kLocal : user;
        const std::wstring& vun = user.empty() ? localUnit : unit;
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"文本";
        const auto source = vemo::test::Root() / ("src" + std::to_string(++m_texts) + ".txt");
        vemo::test::WriteFile(source, "x");
        r->sPath = source.wstring();
        const std::wstring guid = rv::SeedRecord(sb(), owner, vun, user.empty() ? localFolder : folderA, r);
        std::shared_ptr<SLiteratureInfo> stored;
        EXPECT_EQ(sb().GetLiteratureInfo(stored, vun, owner, guid, 512, 0), 0);
        std::string path = U(stored->sPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        vemo::test::WriteFile(path, bytes);
        *filed = path;
        return guid;
    }
    std::map<std::string, std::string> OpenText(const std::wstring& guid, std::vector<std::string> more = {}) {
        return Open(guid, std::move(more), kLocal, localUnit);
    }
    const std::wstring kLocal = L"vemolumio";
    std::wstring localUnit, localFolder;
    int m_texts = 0;
};

std::string Utf16Le(const std::wstring& text) {
    std::string b = "\xFF\xFE";
    for (char16_t u : vemo::text::WideToUtf16(text)) b += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return b;
}

TEST_F(TextAttachments, ALongFileIsShownWholeAndTheSavedFileHoldsExactlyTheBox) {
    // Lines of 78 characters and their "\r\n", as the box keeps them.
    std::wstring longText;
    for (int i = 0; i < 100000; ++i) longText += static_cast<wchar_t>(i % 80 == 78 ? L'\r' : i % 80 == 79 ? L'\n' : L'甲' + i % 7);
    std::string file;
    const auto g = TextRecord(Utf16Le(longText), &file);
    auto s = OpenText(g);
    EXPECT_EQ(s["shown"], "text");
    EXPECT_EQ(s["text_length"], "100000");
    EXPECT_EQ(s["text_saveable"], "1");
    // Saved: the mark and the box's characters, nothing more.
    OpenText(g, {"--save-text", "新的内容\U00020000"});
    EXPECT_TRUE(vemo::test::ReadFile(file) == Utf16Le(L"新的内容\U00020000"));
    // Read again as another process shows it.
    EXPECT_EQ(OpenText(g)["text_box"], "新的内容\U00020000");
}

// A saved text is queued for upload as the record's attachment (read from the database once
// the data server has stopped); a refused save queues nothing.
TEST_F(TextAttachments, ASavedTextIsQueuedForUploadAndARefusedOneIsNot) {
    // The account signed in: the data server queues its uploads.
    ASSERT_EQ(sb().RegistUser(kUser, L"2026-01-01 08:00:00"), 0);
    std::string saved, refused;
    const auto g = TextRecord(Utf16Le(L"旧的"), &saved, kUser);
    const auto odd = TextRecord(std::string("\xFF\xFE\x41\x00\x42", 5), &refused, kUser);
    Open(g, {"--save-text", "新的"});
    Open(odd, {"--save-text", "新的"});
    EXPECT_TRUE(vemo::test::ReadFile(saved) == Utf16Le(L"新的"));
    EXPECT_EQ(vemo::test::ReadFile(refused), std::string("\xFF\xFE\x41\x00\x42", 5));
    vault.Stop();
    const auto out = vemo::test::Root() / "tasks.txt";
    int status = -1;
    const std::string said = vemo::test::ProgramOutput(
        "host-recordvault-schema",
        {"query", out.string(),
         "select guid, operation_type, param, vunguid, user_id from task where table_name = 'adjunct_info'"},
        &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(Lines(vemo::test::ReadFile(out)),
              (std::vector<std::string>{"row|" + U(g) + "|0|literature|" + U(unit) + "|" + U(kUser)}));
}

TEST_F(TextAttachments, AFileThatCannotBeShownWholeIsNotSaved) {
    struct Case {
        std::string bytes;
        const char* shown;
        const char* saveable;
        size_t said;  // message boxes of the run that saves
    } cases[] = {
        {std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), "A", "0", 2},  // a null character inside
        {std::string("\xFF\xFE\x41\x00\x42", 5), "A", "0", 2},              // an odd byte count
        {std::string("\xFE\xFF\x4E\x01\x00\x41", 6), "丁A", "1", 0},         // big-endian
        {"a\nb\n", "a\\r\\nb\\r\\n", "1", 0},                                   // line feeds alone
        {"", "", "1", 1},                                                    // empty: said, and saveable
    };
    for (const Case& c : cases) {
        std::string file;
        const auto g = TextRecord(c.bytes, &file);
        EXPECT_EQ(OpenText(g)["text_box"], c.shown) << c.bytes.size();
        vemo::test::TakeMessageBoxes();
        auto s = OpenText(g, {"--save-text", "覆盖"});
        EXPECT_EQ(s["text_saveable"], c.saveable) << c.bytes.size();
        const auto boxes = vemo::test::TakeMessageBoxes();
        EXPECT_EQ(boxes.size(), c.said) << c.bytes.size();
        if (std::string(c.saveable) == "0") {
            EXPECT_EQ(vemo::test::ReadFile(file), c.bytes) << "the file stays as it was";
            EXPECT_EQ(s["text_box"], "覆盖");
        } else {
            EXPECT_EQ(vemo::test::ReadFile(file), Utf16Le(L"覆盖"));
        }
    }
}

}  // namespace
