// The object model through IDispatch, as an add-in calls it: live ranges, bookmarks, fields
// and the selection following edits (one table), the reference-list build by cut and paste,
// formats written to the file, events and failures.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/DispatchWithoutTypeInfo.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Word/Docx.h"
#include "Platform/Word/Word.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"

namespace {

using namespace vemo::platform::word;
using vemo::platform::com::IntVariant;
using vemo::platform::com::LentObjectVariant;
using vemo::platform::com::TextVariant;

// A VARIANT result that frees itself.
struct Value {
    // The destructor of CComVariant frees what it holds, so a string or object result is let go
    // when the Value leaves scope.
    CComVariant v;
    Value() = default;
    Value(const Value&) = delete;
    // The pointer is borrowed from the variant and lasts only as long as this Value, so a caller
    // that keeps the object must add a reference of its own. Any other kind of result gives null.
    IDispatch* obj() const { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
    // A true VT_BOOL reads as -1, which is why the tests compare Exists with -1 and 0. A float is
    // cut to its whole part, and a result of any other type gives -99999, a number no test
    // expects, so a wrong type shows up as a failed comparison.
    long num() const { return v.vt == VT_I4 ? v.lVal : v.vt == VT_BOOL ? (v.boolVal ? -1 : 0) : v.vt == VT_R4 ? static_cast<long>(v.fltVal) : -99999; }
    double real() const { return v.vt == VT_R4 ? v.fltVal : v.vt == VT_I4 ? v.lVal : -99999; }
    // The length comes from the BSTR itself and not from a terminator, so a zero character inside
    // the text would not cut it short. A result that is not a string reads as empty.
    std::wstring text() const { return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L""; }
};

// Holds one automation object and calls its members by name. The short calls differ in the result
// they hand back: O an object, N a whole number, D a real, S a text, Do nothing. Each of those
// expects S_OK, and since that is an EXPECT a failure is recorded and the test goes on; Try and
// Put return the HRESULT for tests that want a refusal.
class Obj {
public:
    Obj() = default;
    // Takes the reference it is given, or adds one of its own.
    explicit Obj(IDispatch* d, bool take = true) {
        // Attach takes over the caller's reference without adding one, as for the pointer
        // CreateApplication returns; the assignment below adds one, for a pointer that something
        // else still owns.
        if (take) m_sp.Attach(d);
        else m_sp = d;
    }
    IDispatch* get() const { return m_sp; }

    // A method or property get.
    HRESULT Try(const wchar_t* name, std::vector<VARIANT> args, Value* out, std::wstring* why = nullptr) const {
        // Both flags are passed because the caller does not say whether the name is a method or a
        // property.
        HRESULT hr = InvokeByName(m_sp, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &out->v, why);
        // The strings were allocated for this call and are freed here, whether it succeeded or
        // not. Object arguments are left alone: they are lent without a reference, and clearing
        // them would release one that was never taken.
        for (VARIANT& a : args)
            if (a.vt == VT_BSTR) VariantClear(&a);
        return hr;
    }
    Obj O(const wchar_t* name, std::vector<VARIANT> args = {}) const {
        Value v;
        EXPECT_EQ(Try(name, std::move(args), &v), S_OK) << "calling " << std::string(name, name + wcslen(name));
        // v releases its reference on return, so the new Obj has to add its own (take is false). A
        // result that is not an object gives an Obj holding null.
        return Obj(v.obj(), false);
    }
    long N(const wchar_t* name, std::vector<VARIANT> args = {}) const {
        Value v;
        EXPECT_EQ(Try(name, std::move(args), &v), S_OK);
        return v.num();
    }
    double D(const wchar_t* name) const {
        Value v;
        EXPECT_EQ(Try(name, {}, &v), S_OK);
        return v.real();
    }
    std::wstring S(const wchar_t* name) const {
        Value v;
        EXPECT_EQ(Try(name, {}, &v), S_OK);
        return v.text();
    }
    // Goes through O, so the call is still expected to return S_OK; only its result is dropped.
    void Do(const wchar_t* name, std::vector<VARIANT> args = {}) const { O(name, std::move(args)); }
    HRESULT Put(const wchar_t* name, VARIANT value, std::wstring* why = nullptr) const {
        // The list holds a copy of the VARIANT that shares the same string, so the string is
        // cleared once, below, and only after the call.
        HRESULT hr = InvokeByName(m_sp, name, DISPATCH_PROPERTYPUT, {value}, nullptr, why);
        if (value.vt == VT_BSTR) VariantClear(&value);
        return hr;
    }

private:
    CComPtr<IDispatch> m_sp;
};

// No reference is added, so the object must outlive the call. A temporary such as Lent(f.Range(3,
// 6)) does, since it lives to the end of the whole expression.
VARIANT Lent(const Obj& o) { return LentObjectVariant(o.get()); }

// The COM form of an optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND. It keeps
// later arguments in their places, as in CommandBars.Add, where the fourth is given and the second
// and third are not.
VARIANT Missing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// An application of its own with one new document, its selection, and the given text typed in. app
// is declared first and so is released last, after the document and the selection.
struct Fixture {
    Obj app{CreateApplication()};
    Obj doc;
    Obj sel;
    explicit Fixture(const std::wstring& text) {
        // The document is added before the selection is fetched, so that the typing below goes
        // into it.
        doc = app.O(L"Documents").O(L"Add");
        sel = app.O(L"Selection");
        sel.Do(L"TypeText", {TextVariant(text)});
    }
    // Positions count from 0 and the end is exclusive: in "abcdefghij" the range (3, 6) is "def",
    // and (5, 5) is the empty place before "f".
    Obj Range(long a, long b) const { return doc.O(L"Range", {IntVariant(a), IntVariant(b)}); }
    std::wstring Text() const { return doc.O(L"Content").S(L"Text"); }
};

TEST(ObjectModel, LiveRangesBookmarksAndSelectionFollowEdits) {
    // "abcdefghij" then the final paragraph mark; a kept range R over "def", a collapsed
    // range C at 5, a bookmark over "def" and the selection over "gh".
    struct Row {
        const char* edit;
        std::function<void(Fixture&)> run;
        // The expected ends after the edit: r0 and r1 of R, c for both ends of C, b0 and b1 of the
        // bookmark, s0 and s1 of the selection.
        long r0, r1, c, b0, b1, s0, s1;  // b0 -1: the bookmark is gone
    };
    // Two characters put in at 1 move everything by 2, so R goes from 3..6 to 5..8. Put in at 4
    // they leave R's start and move its end to 8. Put in at 8, the selection's end, they do not
    // widen it: it stays 6..8. Removing 2..7 takes "cdefg": R and C collapse to 2, the bookmark
    // goes with its whole text, and the selection keeps only "h", at 2..3. Removing 4..8 leaves
    // "d" in R and in the bookmark, 3..4, and collapses the selection at 4.
    const Row rows[] = {
        {"insert before", [](Fixture& f) { f.Range(1, 1).Put(L"Text", TextVariant(L"XY")); }, 5, 8, 7, 5, 8, 8, 10},
        {"insert inside", [](Fixture& f) { f.Range(4, 4).Put(L"Text", TextVariant(L"XY")); }, 3, 8, 7, 3, 8, 8, 10},
        {"insert after", [](Fixture& f) { f.Range(8, 8).Put(L"Text", TextVariant(L"XY")); }, 3, 6, 5, 3, 6, 6, 8},
        {"delete over", [](Fixture& f) { f.Range(2, 7).Put(L"Text", TextVariant(L"")); }, 2, 2, 2, -1, -1, 2, 3},
        {"delete across the end", [](Fixture& f) { f.Range(4, 8).Do(L"Delete"); }, 3, 4, 4, 3, 4, 4, 4},
        {"type over the bookmark's text",
         [](Fixture& f) {
             // The selection moves onto "def" and "Q" replaces it. The ranges end up collapsed at
             // 4, after the new character and not before it at 3, and the bookmark is gone
             // although text stands in its place.
             f.sel.Do(L"SetRange", {IntVariant(3), IntVariant(6)});
             f.sel.Do(L"TypeText", {TextVariant(L"Q")});
         },
         4, 4, 4, -1, -1, 4, 4},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh document, and the ranges, the bookmark and the selection
        // are all made before the edit runs, since the test is about how existing ones follow it.
        Fixture f(L"abcdefghij");
        Obj r = f.Range(3, 6), c = f.Range(5, 5);
        f.doc.O(L"Bookmarks").Do(L"Add", {TextVariant(L"bm"), Lent(f.Range(3, 6))});
        f.sel.Do(L"SetRange", {IntVariant(6), IntVariant(8)});
        row.run(f);
        EXPECT_EQ(r.N(L"Start"), row.r0) << row.edit;
        EXPECT_EQ(r.N(L"End"), row.r1) << row.edit;
        EXPECT_EQ(c.N(L"Start"), row.c) << row.edit;
        EXPECT_EQ(c.N(L"End"), row.c) << row.edit;
        Obj marks = f.doc.O(L"Bookmarks");
        if (row.b0 < 0) {
            EXPECT_EQ(marks.N(L"Exists", {TextVariant(L"bm")}), 0) << row.edit;
        } else {
            Obj b = marks.O(L"Item", {TextVariant(L"bm")});
            EXPECT_EQ(b.O(L"Range").N(L"Start"), row.b0) << row.edit;
            EXPECT_EQ(b.O(L"Range").N(L"End"), row.b1) << row.edit;
        }
        EXPECT_EQ(f.sel.N(L"Start"), row.s0) << row.edit;
        EXPECT_EQ(f.sel.N(L"End"), row.s1) << row.edit;
    }
}

TEST(ObjectModel, CutAndPasteMoveParagraphsWithTheirBookmarks) {
    Fixture f(L"p1\np2\np3\ntail");
    // A typed "\n" becomes a paragraph mark, read back as "\r", and the document's own final mark
    // closes the text. So p1 starts at 0, p2 at 3, p3 at 6, and tail covers 9..13.
    EXPECT_EQ(f.Text(), L"p1\rp2\rp3\rtail\r");
    // 3..5 is "p2" without its mark. The leading underscore makes the bookmark a hidden one, which
    // the counts further down depend on.
    f.doc.O(L"Bookmarks").Do(L"Add", {TextVariant(L"_B2"), Lent(f.Range(3, 5))});
    Obj tail = f.Range(9, 13), field0 = f.Range(0, 0);
    // 3..9 takes both paragraphs with their marks, six characters, so whole paragraphs are cut.
    f.sel.Do(L"SetRange", {IntVariant(3), IntVariant(9)});
    f.sel.Do(L"Cut");
    EXPECT_EQ(f.Text(), L"p1\rtail\r");
    // The plain text on the clipboard ends its lines with "\r\n", unlike the single "\r" in the
    // document.
    EXPECT_EQ(vemo::platform::controls::ClipboardText(), L"p2\r\np3\r\n");
    EXPECT_EQ(f.doc.O(L"Bookmarks").N(L"Exists", {TextVariant(L"_B2")}), 0);
    // The six characters cut before it move tail from 9 to 3.
    EXPECT_EQ(tail.N(L"Start"), 3);
    f.Range(3, 3).Do(L"Paste");
    EXPECT_EQ(f.Text(), L"p1\rp2\rp3\rtail\r");
    // The paste went in exactly at tail's start, and the range was pushed along to 9..13 instead
    // of growing to take in the pasted text.
    EXPECT_EQ(tail.N(L"Start"), 9);
    EXPECT_EQ(tail.N(L"End"), 13);
    Obj marks = f.doc.O(L"Bookmarks");
    // Hidden bookmarks are counted only while ShowHidden is on; Exists always sees them.
    EXPECT_EQ(marks.N(L"Count"), 0);
    // The bookmark had gone with the cut text and came back with the paste, under its name and on
    // its old place, 3..5.
    EXPECT_EQ(marks.N(L"Exists", {TextVariant(L"_B2")}), -1);
    marks.Put(L"ShowHidden", IntVariant(1));
    EXPECT_EQ(marks.N(L"Count"), 1);
    // Items count from 1.
    Obj b = marks.O(L"Item", {IntVariant(1)});
    EXPECT_EQ(b.S(L"Name"), L"_B2");
    EXPECT_EQ(b.O(L"Range").N(L"Start"), 3);
    EXPECT_EQ(b.O(L"Range").N(L"End"), 5);
}

TEST(ObjectModel, ReferenceListBuiltByCutAndPasteIsOneFieldOverItsParagraphs) {
    vemo::test::TempDir dir;
    Fixture f(L"Body text\n");
    // Three list paragraphs typed with fonts, then cut.
    int start = f.sel.N(L"Start");
    const wchar_t* entries[] = {L"[1] 张三. 题名一", L"[2] Li Si. Title two", L"[3] Wang. Title & <three>"};
    for (const wchar_t* e : entries) {
        // Nothing is selected, so the font settings apply to the text typed next. The Latin and
        // the Far East font are set apart because the entries mix both scripts.
        f.sel.O(L"Font").Put(L"Name", TextVariant(L"Times New Roman"));
        f.sel.O(L"Font").Put(L"NameFarEast", TextVariant(L"宋体"));
        f.sel.O(L"Font").Put(L"Size", IntVariant(12));
        f.sel.Do(L"TypeText", {TextVariant(std::wstring(e) + L"\n")});
    }
    int end = f.sel.N(L"Start");
    // The end is the place after the third paragraph mark, so the cut holds three whole
    // paragraphs.
    f.sel.Do(L"SetRange", {IntVariant(start), IntVariant(end)});
    f.sel.Do(L"Cut");
    // A field at the end of the document, made an ADDIN list field, the list pasted into its
    // result and a hidden bookmark put on each pasted paragraph.
    Obj at = f.doc.O(L"Content");
    // 0 collapses to the end of the range and 1 to its start.
    at.Do(L"Collapse", {IntVariant(0)});
    Obj field = f.doc.O(L"Fields").O(L"Add", {Lent(at), IntVariant(93), Missing(), Missing()});
    EXPECT_EQ(field.N(L"Type"), 93);
    EXPECT_EQ(field.O(L"Code").S(L"Text"), L" ADDRESSBLOCK ");
    field.O(L"Code").Put(L"Text", TextVariant(L"ADDIN VemoSM.Bib"));
    // The type follows the code's text: replacing ADDRESSBLOCK with ADDIN turned 93 into 81 on the
    // same field object.
    EXPECT_EQ(field.N(L"Type"), 81);
    Obj result = field.O(L"Result");
    result.Do(L"Paste");
    // Asked of the field again after the paste, so the start is the one the filled result has.
    long r0 = field.O(L"Result").N(L"Start");
    const long lengths[] = {static_cast<long>(wcslen(entries[0])), static_cast<long>(wcslen(entries[1])),
                            static_cast<long>(wcslen(entries[2]))};
    long p = r0;
    for (int i = 0; i < 3; ++i) {
        // Each bookmark covers an entry's text without its paragraph mark, and p then steps over
        // the mark. The first entry has 11 characters, so its bookmark is r0..r0 + 11 and the
        // second starts at r0 + 12.
        f.doc.O(L"Bookmarks").Do(L"Add", {TextVariant(L"_Vemo" + std::to_wstring(i + 1)), Lent(f.Range(p, p + lengths[i]))});
        p += lengths[i] + 1;
    }
    EXPECT_EQ(f.doc.O(L"Fields").N(L"Count"), 1);
    std::wstring out = (dir.path() / "list.docx").wstring();
    f.doc.Do(L"SaveAs", {TextVariant(out)});
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(DumpFile(out, true, &lines, &error)) << error;
    // The lines read below by index are the field's, first, and then one for each of the three
    // bookmarks, so the test stops here if there are fewer.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"code\":\"ADDIN VemoSM.Bib\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Title two"), std::string::npos) << lines[0];
    // The number starts right after the key: 8 is the length of "begin": with its quotes and
    // colon, and 6 that of "end": in the next line. stol stops at the first character that is not
    // a digit.
    long fieldBegin = std::stol(lines[0].substr(lines[0].find("\"begin\":") + 8));
    long fieldEnd = std::stol(lines[0].substr(lines[0].find("\"end\":") + 6));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(lines[i].find("\"bookmark\":\"_Vemo" + std::to_string(i) + "\""), std::string::npos) << lines[i];
        long s = std::stol(lines[i].substr(lines[i].find("\"start\":") + 8));
        long e = std::stol(lines[i].substr(lines[i].find("\"end\":") + 6));
        // Strictly greater, because the begin mark and the code stand before the result in which
        // the bookmarks lie.
        EXPECT_GT(s, fieldBegin);
        EXPECT_LE(e, fieldEnd);
        EXPECT_EQ(e - s, lengths[i - 1]);
    }
    // Another reader sees the paragraphs as text, in their fonts.
    if (vemo::test::Needs(std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0, "python3-docx is missing")) {
        std::string text = vemo::test::ProgramOutput(
            "/usr/bin/python3",
            {"-c",
             "import docx,sys\nd=docx.Document(sys.argv[1])\nfor p in d.paragraphs: print(p.text)\n"
             "print(d.paragraphs[2].runs[-1].font.name, d.paragraphs[2].runs[-1].font.size.pt)",
             std::string(out.begin(), out.end())});
        // The empty line is the last paragraph, left after the third entry's own mark. The font
        // and size printed at the end are those of the second entry, paragraph 2 counting from 0.
        EXPECT_EQ(text, "Body text\n[1] 张三. 题名一\n[2] Li Si. Title two\n[3] Wang. Title & <three>\n\nTimes New Roman 12.0\n");
    }
}

TEST(ObjectModel, FieldMembersAndTheirRefusals) {
    Fixture f(L"ab");
    Obj fields = f.doc.O(L"Fields");
    Obj field = fields.O(L"Add", {Lent(f.Range(1, 1)), IntVariant(93)});
    // Data belongs to ADDIN fields only.
    Value v;
    std::wstring why;
    // The field still has the code it was created with, not ADDIN, so Data is refused and a reason
    // is given.
    EXPECT_TRUE(FAILED(field.Try(L"Data", {}, &v, &why)));
    EXPECT_FALSE(why.empty());
    field.O(L"Code").Put(L"Text", TextVariant(L"ADDIN VemoSM.Ref.{1A2B}"));
    ASSERT_EQ(field.Put(L"Data", TextVariant(L"<Literals>中&amp;</Literals>")), S_OK);
    EXPECT_EQ(field.S(L"Data"), L"<Literals>中&amp;</Literals>");
    field.O(L"Result").Put(L"Text", TextVariant(L"[1]"));
    // The marks around the code and the result are the characters 0x13, 0x14 and 0x15, each taking
    // one position; Data does not show in the text. The literal is split after \x13 and \x15
    // because the letters that follow are hex digits and would be read as part of the escape.
    EXPECT_EQ(f.Text(), L"a\x13" L"ADDIN VemoSM.Ref.{1A2B}\x14[1]\x15" L"b\r");
    // Inside a code or across a mark a field is refused.
    Obj code = field.O(L"Code");
    Value none;
    // The begin mark is at 1 and the code starts at 2, so 3 lies inside the code. The range 0..3
    // in the next call takes in the begin mark but not the end mark.
    EXPECT_TRUE(FAILED(fields.Try(L"Add", {Lent(f.Range(3, 3)), IntVariant(93)}, &none, &why)));
    EXPECT_TRUE(FAILED(fields.Try(L"Add", {Lent(f.Range(0, 3)), IntVariant(93)}, &none, &why)));
    // A one-character range on the end mark holds the field; Select takes [begin, end + 1).
    long endMark = field.O(L"Result").N(L"End");
    // The result's end is the position of the end mark. Here the code's 23 characters are at
    // 2..25, the separator at 25 and "[1]" at 26..29, so the end mark is at 29 and Select gives
    // 1..30.
    EXPECT_EQ(f.Range(endMark, endMark + 1).O(L"Fields").N(L"Count"), 1);
    EXPECT_EQ(f.Range(0, 1).O(L"Fields").N(L"Count"), 0);
    field.Do(L"Select");
    EXPECT_EQ(f.sel.N(L"Start"), 1);
    EXPECT_EQ(f.sel.N(L"End"), endMark + 1);
    // Unlink leaves the result runs; Delete takes everything.
    field.Do(L"Unlink");
    EXPECT_EQ(f.Text(), L"a[1]b\r");
    EXPECT_EQ(fields.N(L"Count"), 0);
    Obj again = fields.O(L"Add", {Lent(f.Range(0, 0)), IntVariant(93)});
    f.doc.O(L"Bookmarks").Do(L"Add", {TextVariant(L"inside"), Lent(again.O(L"Result"))});
    again.Do(L"Delete");
    EXPECT_EQ(f.Text(), L"a[1]b\r");
    EXPECT_EQ(f.doc.O(L"Bookmarks").N(L"Exists", {TextVariant(L"inside")}), 0);
    // The object is still held, but its field is gone, so its members fail.
    EXPECT_TRUE(FAILED(again.Try(L"Type", {}, &none)));
    // Bad bookmark names.
    for (const wchar_t* bad : {L"", L"1abc", L"has space", L"a-b", L"x123456789012345678901234567890123456789012"})
        EXPECT_TRUE(FAILED(f.doc.O(L"Bookmarks").Try(L"Add", {TextVariant(bad), Lent(f.Range(0, 1))}, &none))) << bad;
}

TEST(ObjectModel, FormatsAreWrittenInTheSchemasOrderAndRefusalsFail) {
    vemo::test::TempDir dir;
    Fixture f(L"");
    Obj font = f.sel.O(L"Font");
    // The properties are set in another order than the file needs; the XML searched for below has
    // the order of the schema.
    ASSERT_EQ(font.Put(L"Superscript", IntVariant(1)), S_OK);
    ASSERT_EQ(font.Put(L"Underline", IntVariant(6)), S_OK);
    ASSERT_EQ(font.Put(L"Bold", IntVariant(1)), S_OK);
    ASSERT_EQ(font.Put(L"Name", TextVariant(L"Arial")), S_OK);
    ASSERT_EQ(font.Put(L"Size", IntVariant(9)), S_OK);
    ASSERT_EQ(font.Put(L"Color", IntVariant(0x0000FF)), S_OK);  // red, as 0x00BBGGRR
    Obj para = f.sel.O(L"ParagraphFormat");
    ASSERT_EQ(para.Put(L"Alignment", IntVariant(3)), S_OK);
    ASSERT_EQ(para.Put(L"FirstLineIndent", IntVariant(-21)), S_OK);
    ASSERT_EQ(para.Put(L"LeftIndent", IntVariant(21)), S_OK);
    ASSERT_EQ(para.Put(L"CharacterUnitFirstLineIndent", IntVariant(2)), S_OK);
    ASSERT_EQ(para.Put(L"LineUnitBefore", IntVariant(1)), S_OK);
    ASSERT_EQ(para.Put(L"LineSpacingRule", IntVariant(4)), S_OK);
    ASSERT_EQ(para.Put(L"LineSpacing", IntVariant(18)), S_OK);
    f.sel.Do(L"TypeText", {TextVariant(L"x")});
    // Set as 1, read back as -1, the automation value for true.
    EXPECT_EQ(f.Range(0, 1).O(L"Font").N(L"Superscript"), -1);
    EXPECT_EQ(f.Range(0, 1).O(L"Font").S(L"Name"), L"Arial");
    EXPECT_EQ(f.Range(0, 1).O(L"ParagraphFormat").N(L"LineSpacingRule"), 4);
    // The indent of two characters set after it does not change the value in points, which stays
    // -21.
    EXPECT_EQ(f.Range(0, 1).O(L"ParagraphFormat").D(L"FirstLineIndent"), 2 * 0 - 21);
    std::string path = (dir.path() / "fmt.docx").string();
    f.doc.Do(L"SaveAs", {TextVariant(std::wstring(path.begin(), path.end()))});
    DocxFile file;
    std::string error;
    ASSERT_TRUE(file.Load(path, &error));
    std::string xml = file.DocumentXml();
    // Points are written as twentieths: 21 gives 420 and 18 gives 360, and the negative first line
    // becomes w:hanging. Units of characters and lines are written as hundredths, so 2 gives 200
    // and 1 gives 100.
    EXPECT_NE(xml.find("<w:pPr><w:spacing w:beforeLines=\"100\" w:line=\"360\" w:lineRule=\"exact\"/>"
                       "<w:ind w:hanging=\"420\" w:left=\"420\" w:firstLineChars=\"200\"/><w:jc w:val=\"both\"/>"),
              std::string::npos)
        << xml;
    // The size is in half points, so 9 gives 18, and the colour turns round from 0x00BBGGRR to
    // RRGGBB, so 0x0000FF gives FF0000.
    EXPECT_NE(xml.find("<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/><w:color w:val=\"FF0000\"/>"
                       "<w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/><w:u w:val=\"thick\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                       "<w:t>x</w:t>"),
              std::string::npos)
        << xml;
    // The refusal is set by a free function and not on this application, so it has to be cleared
    // at the end of the test.
    RefuseProperty(L"Font.Name");
    std::wstring why;
    EXPECT_TRUE(FAILED(f.Range(0, 1).O(L"Font").Put(L"Name", TextVariant(L"宋体"), &why)));
    EXPECT_NE(why.find(L"Font.Name"), std::wstring::npos);
    // Reading still works, and the refused put left the old font in place.
    EXPECT_EQ(f.Range(0, 1).O(L"Font").S(L"Name"), L"Arial");
    ClearRefusedProperties();
}

TEST(ObjectModel, TemplatesOfAnyNameAndFormattedTextBetweenDocuments) {
    vemo::test::TempDir dir;
    // A template of the project's own named .dot is a package like any other.
    std::wstring dot = (dir.path() / "Normal.dot").wstring();
    ASSERT_TRUE(WriteNewFile(dot, L"From the template", nullptr));
    Obj app(CreateApplication());
    Obj docs = app.O(L"Documents");
    Obj first = docs.O(L"Add", {TextVariant(dot), IntVariant(0), IntVariant(0), IntVariant(1)});
    // The new document takes the template's text but not its path: it has a name and counts as
    // never saved.
    EXPECT_EQ(first.S(L"FullName"), L"Document1");
    EXPECT_EQ(first.O(L"Content").S(L"Text"), L"From the template\r");
    // The binary format of older word processors is refused with a reason.
    vemo::test::WriteFile(dir.path() / "old.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'));
    Value v;
    std::wstring why;
    EXPECT_TRUE(FAILED(docs.Try(L"Open", {TextVariant((dir.path() / "old.doc").wstring())}, &v, &why)));
    // The reason must name the format, so a failure for some other cause, such as a missing file,
    // does not pass.
    EXPECT_NE(why.find(L"binary format"), std::wstring::npos);
    // A field and a bookmark go from one document into another with their runs.
    Obj field = first.O(L"Fields").O(L"Add", {Lent(first.O(L"Range", {IntVariant(4), IntVariant(4)})), IntVariant(93)});
    field.O(L"Code").Put(L"Text", TextVariant(L"ADDIN X"));
    field.Put(L"Data", TextVariant(L"数据"));
    field.O(L"Result").Put(L"Text", TextVariant(L"[9]"));
    first.O(L"Bookmarks").Do(L"Add", {TextVariant(L"kept"), Lent(first.O(L"Range", {IntVariant(0), IntVariant(4)}))});
    Obj second = docs.O(L"Add");
    Obj target = second.O(L"Content");
    target.Do(L"Collapse", {IntVariant(1)});
    ASSERT_EQ(target.Put(L"FormattedText", LentObjectVariant(first.O(L"Content").get())), S_OK);
    // The copied content brings the final paragraph mark of the first document, and the second
    // still has its own after it, hence the extra "\r".
    EXPECT_EQ(second.O(L"Content").S(L"Text"), first.O(L"Content").S(L"Text") + L"\r");
    Obj copied = second.O(L"Fields").O(L"Item", {IntVariant(1)});
    EXPECT_EQ(copied.S(L"Data"), L"数据");
    EXPECT_EQ(second.O(L"Bookmarks").N(L"Exists", {TextVariant(L"kept")}), -1);
}

// Records the application events it is given.
struct Events : vemo::platform::com::EventSink {
    Events() : EventSink(DIID_ApplicationEvents2) {}
    std::vector<DISPID> seen;
    bool cancel = false;
    HRESULT OnEvent(DISPID id, DISPPARAMS* params, VARIANT*) override {
        seen.push_back(id);
        // DISPPARAMS holds the arguments in reverse, so rgvarg[0] is the event's last one: the
        // Cancel flag of event 6, passed by reference for the handler to set.
        if (id == 6 && cancel) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
        return S_OK;
    }
};

TEST(ObjectModel, ApplicationEventsAndDocuments) {
    vemo::test::TempDir dir;
    ASSERT_TRUE(WriteNewFile((dir.path() / "one.docx").wstring(), L"one", nullptr));
    Obj app(CreateApplication());
    Value v;
    std::wstring why;
    EXPECT_EQ(app.Try(L"ActiveDocument", {}, &v, &why), static_cast<HRESULT>(0x800A1098));
    EXPECT_FALSE(why.empty());
    Events sink;
    DWORD cookie = 0;
    // Connected before there is any document, so the sink records from the first event on.
    ASSERT_EQ(AtlAdvise(app.get(), &sink, DIID_ApplicationEvents2, &cookie), S_OK);
    Obj docs = app.O(L"Documents");
    Obj a = docs.O(L"Add");
    EXPECT_EQ(a.S(L"FullName"), L"Document1");
    Obj b = docs.O(L"Open", {TextVariant((dir.path() / "one.docx").wstring())});
    EXPECT_EQ(b.O(L"Content").S(L"Text"), L"one\r");
    // Add raised 10 (a window activated); Open raised 4 (a document opened) and then 10.
    EXPECT_EQ(sink.seen, (std::vector<DISPID>{10, 4, 10}));
    // The same object every time.
    EXPECT_EQ(app.O(L"ActiveDocument").get(), b.get());
    EXPECT_EQ(docs.O(L"Item", {IntVariant(2)}).get(), b.get());
    sink.cancel = true;
    // The sink sets Cancel, so the document stays open, yet Close itself still returns S_OK, which
    // Do expects. The 0 means close without saving.
    b.Do(L"Close", {IntVariant(0)});
    EXPECT_EQ(docs.N(L"Count"), 2);
    sink.cancel = false;
    b.Do(L"Close", {IntVariant(0)});
    EXPECT_EQ(docs.N(L"Count"), 1);
    EXPECT_EQ(app.O(L"ActiveDocument").get(), a.get());
    // Both closes raised 6, the cancelled one too, and the second was followed by 10 as the other
    // document became active.
    EXPECT_EQ(sink.seen, (std::vector<DISPID>{10, 4, 10, 6, 6, 10}));
    // A never-saved document asks for its path; a cancel fails.
    SetSaveAsQuestion([](const std::wstring&, std::wstring*) { return false; });
    EXPECT_TRUE(FAILED(a.Try(L"Save", {}, &v)));
    std::wstring target = (dir.path() / "saved.docx").wstring();
    SetSaveAsQuestion([&](const std::wstring& name, std::wstring* path) {
        // The name offered is the document's provisional one with .docx added.
        EXPECT_EQ(name, L"Document1.docx");
        *path = target;
        return true;
    });
    EXPECT_EQ(a.Try(L"Save", {}, &v), S_OK);
    EXPECT_EQ(a.S(L"FullName"), target);
    // A line counts as 12 points.
    EXPECT_EQ(app.N(L"LinesToPoints", {IntVariant(2)}), 24);
    EXPECT_EQ(app.S(L"Version"), L"16.0");
    // The sink is a local of this test, so it is disconnected while it still exists.
    ASSERT_EQ(AtlUnadvise(app.get(), DIID_ApplicationEvents2, cookie), S_OK);
    app.Do(L"Quit");
    // The Documents collection is still held after Quit; it answers and is empty.
    EXPECT_EQ(docs.N(L"Count"), 0);
}

// A picture that counts the references held on it (the test owns it: it is never deleted).
struct CountedPicture : vemo::platform::com::DispatchWithoutTypeInfo<> {
    HRESULT QueryInterface(REFIID riid, void** out) override {
        // Only the two basic interfaces are offered; any other request fails with the out pointer
        // set to null, as COM requires.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    // The count starts at 0 and the test adds nothing to it, so refs is exactly what others hold.
    // Release never deletes, which lets the pictures live in a plain array.
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    int refs = 0;
};

TEST(ObjectModel, CommandBarButtonsLetTheirPicturesGoWithTheApplication) {
    // A kept button, a deleted one and one on a deleted bar, each given a picture and a mask:
    // once the application is gone, no reference is left on any of them (a deleted button's
    // object and its state held each other, and the set, for good).
    CountedPicture pictures[6];
    {
        ApplicationSettings old;
        old.version = L"11.0";
        Obj app(CreateApplication(old));
        Obj bars = app.O(L"CommandBars");
        Obj bar = bars.O(L"Add", {TextVariant(L"Pictures"), Missing(), Missing(), IntVariant(1)});
        Obj gone = bars.O(L"Add", {TextVariant(L"Gone"), Missing(), Missing(), IntVariant(1)});
        Obj kept = bar.O(L"Controls").O(L"Add");
        Obj deleted = bar.O(L"Controls").O(L"Add");
        Obj onGoneBar = gone.O(L"Controls").O(L"Add");
        const struct {
            const Obj& button;
            const wchar_t* slot;
        } puts[] = {{kept, L"Picture"},    {kept, L"Mask"},      {deleted, L"Picture"},
                    {deleted, L"Mask"},    {onGoneBar, L"Picture"}, {onGoneBar, L"Mask"}};
        // Picture i goes with entry i of the table: 0 and 1 to the kept button, 2 and 3 to the
        // deleted one, 4 and 5 to the one on the deleted bar.
        for (std::size_t i = 0; i < std::size(puts); ++i) {
            ASSERT_EQ(puts[i].button.Put(puts[i].slot, LentObjectVariant(&pictures[i])), S_OK);
            // One reference, the button's own: the argument was only lent, and the call left no
            // other behind.
            EXPECT_EQ(pictures[i].refs, 1);
        }
        deleted.Do(L"Delete");
        gone.Do(L"Delete");
        EXPECT_EQ(bar.O(L"Controls").N(L"Count"), 1);
        EXPECT_EQ(bars.N(L"Count"), 1);
        // A deleted button its caller still holds keeps what it was given.
        EXPECT_EQ(pictures[2].refs, 1);
    }
    for (const CountedPicture& p : pictures) EXPECT_EQ(p.refs, 0);
}

}  // namespace
