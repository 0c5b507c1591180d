// The local operations on real files: literature files copied into the unit folders with
// collision names and the whole-content check, names and ids kept inside the sync folder,
// note pages, the sorts by Chinese collation, and a folder move that keeps its source when
// part of the copy failed.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Code/Switchboard/tests/support/FakeVaultTest.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/System/Error.h"
#include "tests/support/TestSupport.h"

using namespace switchboardtest;
namespace fs = std::filesystem;

namespace {

// Paths from the switchboard use backslashes; this makes one that std::filesystem can open on the
// host.
fs::path Native(const std::wstring& p) {
    return fs::path(vemo::platform::NativePath(p));
}

std::wstring Wide(const fs::path& p) {
    return vemo::text::Utf8ToWide(p.string());
}

// The reply to request 10012, which looks up a unit's name by its id.
std::vector<BYTE> VunReply(const std::wstring& guid, const std::wstring& name) {
    SVunInfo v;
    v.nMask = -1;
    v.sVunGuid = guid;
    v.sVunName = name;
    return Payload([&](CMsgBuffer& b) { WriteVunInfo(b, v); });
}

class LocalOpsTest : public FakeVaultTest {
protected:
    std::wstring root;  // "<sync root><user>\"

    void SetUp() override {
        FakeVaultTest::SetUp();
        // The user id must stay one character long: SyncRoot() cuts exactly two characters, "u"
        // and the backslash, off the end of root.
        sb->GetSyncRootPath(root, L"", L"u");
    }

    // The sync root itself ("<root>u\" without "u\").
    std::wstring SyncRoot() const { return root.substr(0, root.size() - 2); }

    // Returns the wide path that the copy calls take. Only src itself is created here; the
    // subfolder in a name such as "sub/a.pdf" is left to WriteFile.
    std::wstring Source(const std::string& name, const std::string& bytes) {
        fs::path dir = vemo::test::Root() / "src";
        fs::create_directories(dir);
        vemo::test::WriteFile(dir / name, bytes);
        return Wide(dir / name);
    }
};

}  // namespace

TEST_F(LocalOpsTest, UnitFoldersOfTheSyncTree) {
    vault->SetCannedReply(10012, 0, VunReply(L"G", L"Reading"));
    std::wstring folder;
    ASSERT_EQ(sb->GetLiteratureFileFolder(folder, L"G", L"u"), 0);
    EXPECT_EQ(folder, root + L"Literature\\Reading_G\\");
    ASSERT_EQ(sb->GetLiteratureFileFolder(folder, L"TempRead", L"u"), 0);
    EXPECT_EQ(folder, root + L"Literature\\TempRead\\");
    EXPECT_EQ(vault->Requests().size(), 1u);  // the built-in unit needs no look-up

    // Names and ids that would leave the tree stay one component inside it.
    vault->SetCannedReply(10012, 0, VunReply(L"..", L"..\\..\\x/y:z"));
    // Separators and the colon turn into "_", so user "../evil" becomes ".._evil" and the unit
    // name becomes ".._.._x_y_z". A component that is just ".." becomes "_": the id adds "_" after
    // the joining "_", which gives the two underscores at the end.
    ASSERT_EQ(sb->GetLiteratureFileFolder(folder, L"G", L"../evil"), 0);
    const std::wstring sync = SyncRoot();
    EXPECT_EQ(folder, sync + L".._evil\\Literature\\.._.._x_y_z__\\");
    // rfind with position 0 is a starts-with test. Both paths are normalised first, so a ".." left
    // in the folder would be resolved and show up as a path outside the root.
    EXPECT_EQ(fs::path(Native(folder)).lexically_normal().string().rfind(Native(sync).lexically_normal().string(), 0),
              0u);

    // When the look-up fails its code is handed through and the out parameter keeps what the
    // caller had in it.
    vault->SetCannedReply(10012, 0x20001F43, {});
    folder = L"kept";
    EXPECT_EQ(sb->GetLiteratureFileFolder(folder, L"G", L"u"), 0x20001F43);
    EXPECT_EQ(folder, L"kept");
}

TEST_F(LocalOpsTest, CopiesTakeFreeNamesAndReuseOnlyIdenticalFiles) {
    vault->SetCannedReply(10012, 0, VunReply(L"G", L"Reading"));
    const std::wstring folder = root + L"Literature\\Reading_G\\";
    std::string big(5000, 'a');
    std::wstring src = Source("a.pdf", big);

    std::wstring out;
    ASSERT_EQ(sb->CopyFileToSycPath(out, src, L"u", L"G"), 0);
    EXPECT_EQ(out, folder + L"a.pdf");
    EXPECT_EQ(vemo::test::ReadFile(Native(out)), big);

    // The same file again: the copy there is used, nothing new is made.
    ASSERT_EQ(sb->CopyFileToSycPath(out, src, L"u", L"G"), 0);
    EXPECT_EQ(out, folder + L"a.pdf");
    EXPECT_FALSE(fs::exists(Native(folder + L"a_1.pdf")));

    // Equal size, head, middle and tail, different elsewhere: a different file.
    std::string other = big;
    // Byte 1500 of 5000 lies away from the start, the middle at 2500 and the end, so comparing
    // only samples there would take the two files for equal.
    other[1500] = 'b';
    // The subfolder keeps the base name a.pdf, which is what forces the collision in the unit
    // folder.
    std::wstring src2 = Source("sub/a.pdf", other);
    ASSERT_EQ(sb->CopyFileToSycPath(out, src2, L"u", L"G"), 0);
    EXPECT_EQ(out, folder + L"a_1.pdf");
    EXPECT_EQ(vemo::test::ReadFile(Native(out)), other);

    // a.pdf and a_1.pdf are both taken by other content, so the counter goes on to 2.
    std::wstring src3 = Source("third/a.pdf", "short");
    ASSERT_EQ(sb->CopyFileToSycPath(out, src3, L"u", L"G"), 0);
    EXPECT_EQ(out, folder + L"a_2.pdf");

    // A source inside the folder is its own copy.
    ASSERT_EQ(sb->CopyFileToSycPath(out, folder + L"a_1.pdf", L"u", L"G"), 0);
    EXPECT_EQ(out, folder + L"a_1.pdf");

    // An empty source and a failed unit look-up give the same general code. Unlike
    // GetLiteratureFileFolder, the copy does not pass 0x20001F43 on.
    EXPECT_EQ(sb->CopyFileToSycPath(out, L"", L"u", L"G"), SWB_ERR_COPY_FILE);
    vault->SetCannedReply(10012, 0x20001F43, {});
    EXPECT_EQ(sb->CopyFileToSycPath(out, src, L"u", L"G"), SWB_ERR_COPY_FILE);

    // A missing source: the system's code, the out path is the source.
    vault->SetCannedReply(10012, 0, VunReply(L"G", L"Reading"));
    std::wstring missing = Wide(vemo::test::Root() / "src" / "none.pdf");
    EXPECT_EQ(sb->CopyFileToSycPath(out, missing, L"u", L"G"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, missing);
}

TEST_F(LocalOpsTest, EBookCompanionAndTheDefaultUser) {
    std::wstring src = Source("book.caj", "ebook");
    // Same folder and same stem as book.caj. The path is not passed to the copy call, which has to
    // find the companion by its name.
    Source("book.xml", "new companion");
    std::wstring sync;
    // The copy below passes an empty user id, and its file is expected in the folder of the user
    // "Default".
    sb->GetSyncRootPath(sync, L"", L"Default");
    const std::wstring folder = sync + L"Literature\\BroswerImport\\";
    fs::create_directories(Native(folder));
    // The companion already there is overwritten under its own name; it gets no "_1" name as a
    // colliding literature file would.
    vemo::test::WriteFile(Native(folder + L"book.xml"), "old companion");
    std::wstring out;
    ASSERT_EQ(sb->CopyFileToSycPath(out, src, L"", L"BroswerImport"), 0);
    EXPECT_EQ(out, folder + L"book.caj");
    EXPECT_EQ(vemo::test::ReadFile(Native(folder + L"book.xml")), "new companion");
}

TEST_F(LocalOpsTest, NotePages) {
    auto note = std::make_shared<SNoteInfo>();
    note->sPosID = L"P7";
    // Only the plain text is set. The call builds the page from it and also stores it in the
    // caller's sHtmlContent, which is checked below.
    note->sTxtContent = L"纯文本";
    std::wstring path;
    ASSERT_EQ(sb->BuildNoteHtml(path, note, L"V1", 0, 0), 0);
    const std::wstring sync = SyncRoot();
    EXPECT_EQ(path, sync + L"V1\\Notes\\P7\\note.html");
    EXPECT_EQ(note->sHtmlContent, L"纯文本");
    std::string bytes = vemo::test::ReadFile(Native(path));
    ASSERT_GE(bytes.size(), 2u);
    // The little-endian UTF-16 byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // The two mark bytes are left out of the count, and the copy starts behind them. memcpy keeps
    // the byte order, so this reads correctly on a little-endian host.
    std::u16string units((bytes.size() - 2) / 2, u'\0');
    memcpy(units.data(), bytes.data() + 2, units.size() * 2);
    std::wstring page = vemo::text::Utf16ToWide(units);
    EXPECT_EQ(page.size(), 189u - 2u + 3u);  // the template's "%s" replaced by three characters
    // 24 is the length of the expected ending: 6 for the opening tag, 3 for the text, 7 and 7 for
    // the closing tags and 1 for the trailing space.
    EXPECT_EQ(page.find(L"<body>纯文本</body></html> "), page.size() - 24);

    // The last argument picks the conflict page beside the normal one. With the one before it set,
    // the call returns the note's own folder instead of a page and creates it.
    ASSERT_EQ(sb->BuildNoteHtml(path, note, L"V1", 0, 1), 0);
    EXPECT_EQ(path, sync + L"V1\\Notes\\P7\\note_conflict.html");
    ASSERT_EQ(sb->BuildNoteHtml(path, note, L"V1", 1, 0), 0);
    EXPECT_EQ(path, sync + L"V1\\Notes\\P7\\Note\\");
    EXPECT_TRUE(fs::is_directory(Native(path)));

    // A position id cannot lead out of the notes folder.
    note->sPosID = L"../../x";
    // The unit ".." becomes "_", while the position id "../../x" keeps its dots and loses its
    // slashes, giving ".._.._x".
    ASSERT_EQ(sb->BuildNoteHtml(path, note, L"..", 0, 0), 0);
    EXPECT_EQ(path, sync + L"_\\Notes\\.._.._x\\note.html");
    EXPECT_EQ(sb->BuildNoteHtml(path, nullptr, L"V1", 0, 0), SWB_ERR_PARAMETER);
}

TEST_F(LocalOpsTest, NoteImagesIntoTheNoteFolderBecomeRelative) {
    // Builds a page from the given HTML and returns what ended up between the body tags. It skips
    // the two-byte mark, then takes the first opening and the last closing tag, so a closing tag
    // inside the content would not cut the result short.
    auto RelativeNoteImages = [&](const std::wstring& content, const std::wstring& pos) {
        auto note = std::make_shared<SNoteInfo>();
        note->sPosID = pos;
        note->sHtmlContent = content;
        std::wstring path;
        EXPECT_EQ(sb->BuildNoteHtml(path, note, L"V1", 0, 0), 0);
        std::string bytes = vemo::test::ReadFile(Native(path)).substr(2);
        std::u16string units(bytes.size() / 2, u'\0');
        memcpy(units.data(), bytes.data(), units.size() * 2);
        std::wstring page = vemo::text::Utf16ToWide(units);
        size_t from = page.find(L"<body>") + 6, to = page.rfind(L"</body>");
        return page.substr(from, to - from);
    };
    // The part before Notes/P1/Note is not this test's sync folder, and the references are
    // rewritten all the same. P1 matches the position id passed for the cases below.
    const std::wstring in = L"src=\"file:///C:/s/V/Notes/P1/Note";
    const struct {
        std::wstring text, expected;
    } cases[] = {
        {L"<img " + in + L"/a.png\"><img " + in + L"/b.png\">",
         L"<img src=\"./Note/a.png\"><img src=\"./Note/b.png\">"},
        {L"<img " + in + L"/a.png\"><img src=\"file:///D:/other.png\">",
         L"<img src=\"./Note/a.png\"><img src=\"file:///D:/other.png\">"},
        // An outside reference before one into the folder: the text between them stays.
        {L"<img src=\"file:///D:/o.png\"><p>keep</p><img " + in + L"/a.png\">",
         L"<img src=\"file:///D:/o.png\"><p>keep</p><img src=\"./Note/a.png\">"},
        {L"<img src=\"file:///D:/o.png\"> no folder here", L"<img src=\"file:///D:/o.png\"> no folder here"},
    };
    for (const auto& c : cases) EXPECT_EQ(RelativeNoteImages(c.text, L"P1"), c.expected);
}

TEST_F(LocalOpsTest, SortsCollateChineseAndKeepMasksAndLocale) {
    // A null locale only queries. The result is copied at once, since a later setlocale call may
    // overwrite the string it points to.
    const char* before = std::setlocale(LC_ALL, nullptr);
    std::string localeBefore = before ? before : "";
    auto vun = [](const std::wstring& created, const std::wstring& changed, int mask) {
        auto v = std::make_shared<SVunInfo>();
        v->sCreateTime = created;
        v->sLocalModifyTime = changed;
        v->nMask = mask;
        return v;
    };
    // Pinyin order: 阿 (a), 北 (bei), 中 (zhong); code-unit order would put 中 before 北.
    RecordList<SVunInfo> v{vun(L"中", L"2", 0x10), vun(L"阿", L"3", 0x8000), vun(L"北", L"1", 5)};
    // Key 5 sorts by creation time, ascending.
    ASSERT_EQ(sb->SortVun(v, 5), 0);
    EXPECT_EQ(v[0]->sCreateTime, L"阿");
    EXPECT_EQ(v[1]->sCreateTime, L"北");
    EXPECT_EQ(v[2]->sCreateTime, L"中");
    EXPECT_EQ(v[0]->nMask, 0x8000);
    EXPECT_EQ(v[1]->nMask, 5);
    // Key 6 is the local modification time and bit 16 reverses the order: "3", "2", "1". Without
    // that bit "1" would come first.
    ASSERT_EQ(sb->SortVun(v, 6 | (1 << 16)), 0);
    EXPECT_EQ(v[0]->sLocalModifyTime, L"3");
    ASSERT_EQ(sb->SortVun(v, 16), 0);  // no key: the order stays
    EXPECT_EQ(v[0]->sLocalModifyTime, L"3");
    EXPECT_EQ(v[0]->nMask, 0x8000);

    auto rel = [](const std::wstring& read, const std::wstring& created) {
        auto r = std::make_shared<SLiteratureRelate>();
        r->sLastReadTime = read;
        r->sCreateTime = created;
        // A value the sort has no reason to produce, so a mask changed during sorting would be
        // noticed below.
        r->nMask = 0x12;
        return r;
    };
    RecordList<SLiteratureRelate> r{rel(L"2024-01-02", L"b"), rel(L"2024-03-01", L"a"), rel(L"2023-12-31", L"c")};
    // Key 3 with the descending bit puts the latest reading time first; key 1 further down sorts
    // by creation time, ascending, so "a" leads.
    ASSERT_EQ(sb->SortLiteratureRelate(r, 3 | (1 << 16)), 0);
    EXPECT_EQ(r[0]->sLastReadTime, L"2024-03-01");
    EXPECT_EQ(r[2]->sLastReadTime, L"2023-12-31");
    ASSERT_EQ(sb->SortLiteratureRelate(r, 1), 0);
    EXPECT_EQ(r[0]->sCreateTime, L"a");
    for (const auto& x : r) EXPECT_EQ(x->nMask, 0x12);
    const char* after = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(localeBefore, after ? after : "");
}

TEST_F(LocalOpsTest, AFolderMoveKeepsItsSourceWhenPartOfTheCopyFailed) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryGuid = L"F1";
    f.sCategoryName = L"A";
    // The payload is built at once, so this reply keeps the id F1 although f is changed to NEW for
    // reply 10022 below.
    vault->SetCannedReply(10018, 0, Payload([&](CMsgBuffer& b) { WriteLiteratureFolder(b, f); }));
    vault->SetCannedReply(10017, 0, Payload([](CMsgBuffer& b) { b.WriteInt32(0); }));
    f.sCategoryGuid = L"NEW";
    vault->SetCannedReply(10022, 0, Payload([&](CMsgBuffer& b) { WriteLiteratureFolder(b, f); }));
    vault->SetCannedReply(10029, 0x20001F3D, {});  // the literature cannot be read

    // The copy returns 0 even though the literature could not be read; the move has to notice the
    // failure itself, return its code and leave the source in place.
    EXPECT_EQ(sb->CopyCategory(L"u", 0, 1, L"F1", L"P", L"Q", L"V", L"V", 0), 0);  // not reported
    size_t before = vault->Requests().size();
    EXPECT_EQ(sb->MoveCategory(L"u", 0, 1, L"F1", L"P", L"Q", L"V", L"V", 0), 0x20001F3D);
    EXPECT_EQ(GetLastError(), 0x20001F3Du);
    for (const auto& r : vault->Requests()) EXPECT_NE(r.id, 10024) << "the source was deleted";
    // The move did send requests of its own, so the absence of 10024 is not just the result of
    // nothing having been tried.
    EXPECT_GT(vault->Requests().size(), before);

    // With the whole tree copied the source goes, removed (not into the recycle bin).
    vault->SetCannedReply(10029, 0, Payload([](CMsgBuffer& b) { b.WriteInt32(0); }));
    // Only the answer to 10029 has changed, from a failure to a zero, and that is enough for the
    // delete request to be sent last.
    EXPECT_EQ(sb->MoveCategory(L"u", 0, 1, L"F1", L"P", L"Q", L"V", L"V", 0), 0);
    auto reqs = vault->Requests();
    EXPECT_EQ(reqs.back().id, 10024);
    EXPECT_EQ(reqs.back().args, Payload([](CMsgBuffer& b) {
                  b.WriteString(L"F1").WriteString(L"P").WriteString(L"V").WriteString(L"u").WriteInt32(0);
              }));
}
