// A story long enough to span many chunks of atoms, edited at random places: its text follows
// a plain model of the same edits, every position, field and bookmark it answers is the one a
// walk over all its atoms finds, and what it saves reads back the same and saves again byte
// for byte.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/Word/Docx.h"
#include "Platform/Word/Editing.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vemo::platform::word;
namespace fs = std::filesystem;

// Positions, fields and bookmarks found by one walk over the atoms.
void ExpectAnswersOfAWalk(const Story& story, const std::string& when) {
    // Names the round in each failure reported below. The ASSERT lines leave this helper alone,
    // not the test that called it, so the caller has to look for failures itself.
    SCOPED_TRACE(when);
    // `open` is a stack with the innermost field at the back, so a separator or end mark goes to
    // the field begun last. A field moves to `fields` when it closes, which puts an inner field
    // before the one around it.
    std::vector<FieldSpan> fields, open;
    std::vector<BookmarkSpan> marks;
    int p = 0;
    std::size_t i = 0;
    for (const Atom& a : story.atoms()) {
        ASSERT_EQ(story.StartOf(i), p) << "atom " << i;
        if (a.kind == AtomKind::FieldBegin) {
            FieldSpan f;
            f.id = a.id;
            f.begin = p;
            f.beginIndex = static_cast<int>(i);
            open.push_back(f);
        } else if (a.kind == AtomKind::FieldSep && !open.empty() && open.back().sep < 0) {
            // A negative `sep` means no separator was met yet; a second one in the same field
            // leaves the first position standing.
            open.back().sep = p;
            open.back().sepIndex = static_cast<int>(i);
        } else if (a.kind == AtomKind::FieldEnd && !open.empty()) {
            open.back().end = p;
            open.back().endIndex = static_cast<int>(i);
            fields.push_back(open.back());
            open.pop_back();
        } else if (a.kind == AtomKind::BookmarkStart) {
            // An end of -1 marks the bookmark as still open. Entries stay in the order of their
            // starts, which is the order asked of `Bookmarks()` below.
            marks.push_back(BookmarkSpan{a.id, a.name, p, -1, i, 0});
        } else if (a.kind == AtomKind::BookmarkEnd) {
            for (BookmarkSpan& b : marks)
                if (b.id == a.id && b.end < 0) {
                    b.end = p;
                    b.endIndex = i;
                }
        }
        p += a.Length();
        ++i;
    }
    EXPECT_EQ(story.Length(), p);
    // After the loop `i` is the number of atoms, so this asks for the start one past the last
    // atom, which must be the story's length.
    EXPECT_EQ(story.StartOf(i), p);
    const std::vector<FieldSpan> answered = story.Fields();
    ASSERT_EQ(answered.size(), fields.size());
    // Compared by id and not by index, because `fields` is in closing order and the story need not
    // list them that way.
    for (const FieldSpan& f : fields) {
        FieldSpan g;
        ASSERT_TRUE(story.FindField(f.id, &g));
        EXPECT_EQ(std::vector<int>({g.begin, g.sep, g.end, g.beginIndex, g.sepIndex, g.endIndex}),
                  std::vector<int>({f.begin, f.sep, f.end, f.beginIndex, f.sepIndex, f.endIndex}));
    }
    std::vector<BookmarkSpan> bookmarks;
    // A start whose end was never met is left out, so the story must not list it either.
    for (const BookmarkSpan& b : marks)
        if (b.end >= 0) bookmarks.push_back(b);
    const std::vector<BookmarkSpan> listed = story.Bookmarks();
    ASSERT_EQ(listed.size(), bookmarks.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        EXPECT_EQ(listed[k].name, bookmarks[k].name);
        EXPECT_EQ(std::vector<std::size_t>({std::size_t(listed[k].start), std::size_t(listed[k].end), listed[k].startIndex,
                                            listed[k].endIndex}),
                  std::vector<std::size_t>({std::size_t(bookmarks[k].start), std::size_t(bookmarks[k].end),
                                            bookmarks[k].startIndex, bookmarks[k].endIndex}));
    }
}

// The three characters stand in the text for a field's begin, separator and end, one position
// each.
bool HoldsFieldMark(const std::u16string& text) {
    return text.find_first_of(u"\x13\x14\x15") != std::u16string::npos;
}

TEST(Story, ALongStoryEditedAnywhereAnswersAsAWalkOverItsAtomsAndSavesWhatItReadsBack) {
    vemo::test::TempDir dir;
    DocxFile doc;
    doc.New();
    Story& story = doc.story();
    // Paragraphs of two pieces of text in runs of their own and a mark: three atoms each, so
    // that chunks end on every kind of atom.
    pugi::xml_document formats;
    pugi::xml_node bold = formats.append_child("w:rPr");
    bold.append_child("w:b");
    std::u16string text;
    for (int i = 0; i < 1500; ++i) {
        const std::u16string first = u"paragraph " + ToU16(std::to_string(i)), second = u" of the story\r";
        // `Length() - 1` is the place just before the document's last paragraph mark, which
        // therefore stays last while the text grows in front of it.
        story.InsertText(story.Length() - 1, first, bold);
        story.InsertText(story.Length() - 1, second);
        text += first + second;
    }
    std::u16string model = story.Text(0, story.Length());
    ASSERT_EQ(model, text + u"\r");  // and the document's own last paragraph mark
    ExpectAnswersOfAWalk(story, "made");

    // The fixed seed repeats the same edits with the same standard library, so a failing step
    // number can be run again.
    std::mt19937 random(159);
    auto at = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    int bookmarkCount = 0;
    for (int step = 0; step < 1500; ++step) {
        const int len = story.Length();
        ASSERT_EQ(len, static_cast<int>(model.size()));
        // Keeps each edit in front of the last paragraph mark. With a length of 100, `a` is at
        // most 98 and `b` at most 99, and as `b` is exclusive the mark at 99 is not touched. `b`
        // may equal `a`, an empty stretch.
        const int a = at(0, len - 2);
        const int b = std::min(len - 1, a + at(0, 40));
        switch (at(0, 6)) {
            case 0: {  // text, some of it paragraphs
                const std::u16string put = at(0, 3) == 0 ? u"new\rline" : u"typed";
                const int n = PutText(story, a, a, put);
                ASSERT_EQ(n, static_cast<int>(put.size()));
                model.insert(static_cast<std::size_t>(a), put);
                break;
            }
            case 1: {  // a stretch without field marks removed
                const std::u16string gone = model.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
                // Cutting through a field could take one of its marks and leave the others, so
                // such a stretch is skipped; story and model both stay as they were.
                if (HoldsFieldMark(gone)) break;
                story.Delete(a, b);
                model.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
                break;
            }
            case 2: {  // a field with its result
                std::uint64_t id = 0;
                std::string why;
                // A refused field is no failure, but the comparison after the switch then demands
                // that the refusal changed no text.
                if (!AddField(story, a, a, u" ADDIN Test ", &id, &why)) break;
                FieldSpan f;
                ASSERT_TRUE(story.FindField(id, &f));
                model.insert(static_cast<std::size_t>(a), u"\x13 ADDIN Test \x14\x15");
                // The instruction has 12 characters, so with the begin mark at `a` the separator
                // is at `a + 13` and the end at `a + 14`. `f.sep + 1` equals `f.end`: the stretch
                // replaced is empty and the result lands between the two marks.
                PutText(story, f.sep + 1, f.end, u"[1]");
                model.insert(static_cast<std::size_t>(f.sep + 1), u"[1]");
                break;
            }
            case 3:  // a bookmark
                // The model is not edited, since bookmarks take no room in the text. The counter
                // keeps the names distinct.
                AddBookmark(story, u"mark" + ToU16(std::to_string(bookmarkCount++)), a, b);
                break;
            case 4: {  // now and then a bookmark deleted
                const auto all = story.Bookmarks();
                // The list is tested first because an empty one would give the random range an
                // upper end of -1.
                if (!all.empty() && at(0, 2) == 0) DeleteBookmark(story, all[static_cast<std::size_t>(at(0, int(all.size()) - 1))].id);
                break;
            }
            case 5: {  // a format over a stretch (splitting atoms)
                FormatValue bold;
                bold.number = 1;
                ApplyFont(story, a, b, "Bold", bold);
                break;
            }
            case 6: {  // a field removed whole
                const auto fields = story.Fields();
                if (fields.empty()) break;
                const FieldSpan f = fields[static_cast<std::size_t>(at(0, int(fields.size()) - 1))];
                // Fields with another depth than zero are left to go with the field around them.
                if (f.depth != 0) break;
                DeleteField(story, f.id);
                // `f.end` is the position of the end mark itself, hence the 1 added: a field from
                // 10 to 27 takes 18 characters.
                model.erase(static_cast<std::size_t>(f.begin), static_cast<std::size_t>(f.end + 1 - f.begin));
                break;
            }
        }
        ASSERT_EQ(story.Text(0, story.Length()), model) << "step " << step;
        ExpectAnswersOfAWalk(story, "step " + std::to_string(step));
        // Stops at the first bad step; going on would bury it under the failures that follow from
        // it.
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    ASSERT_EQ(story.Text(0, story.Length()), model);
    ExpectAnswersOfAWalk(story, "edited");
    // Makes sure that enough fields and bookmarks outlived the edits for the save and load below
    // to be a real trial of them.
    ASSERT_GT(story.Fields().size(), 10u);
    ASSERT_GT(story.Bookmarks().size(), 20u);

    const std::string file = (dir.path() / "edited.docx").string();
    std::string error;
    // Taken before the save, to be compared with what the loaded copy writes.
    const std::string saved = doc.DocumentXml();
    ASSERT_TRUE(doc.Save(file, &error)) << error;
    DocxFile back;
    ASSERT_TRUE(back.Load(file, &error)) << error;
    EXPECT_EQ(back.story().Text(0, back.story().Length()), model);
    ExpectAnswersOfAWalk(back.story(), "read back");
    EXPECT_EQ(back.story().Bookmarks().size(), story.Bookmarks().size());
    EXPECT_EQ(back.story().Fields().size(), story.Fields().size());
    // Compared as a plain truth value, so a failure does not print two whole documents.
    EXPECT_TRUE(back.DocumentXml() == saved);
}

}  // namespace
