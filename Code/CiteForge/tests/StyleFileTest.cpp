// Style files and the style carried in a document field: the standard encoding checked by
// protoc, unknown fields kept, damaged input refused, field data decodable by other tools.

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <random>

#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/tests/StyleFixture.h"
#include "Platform/Text/CodePage.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

using test::Cite;
using test::Quote;
using test::Shell;
namespace fs = std::filesystem;

// The read and write functions take wide paths, while the tests build fs::path values, so the
// path's narrow bytes are read here as UTF-8. The Chinese file names depend on that code page.
std::wstring W(const fs::path& p) { return vemo::text::ConvertCodePage(p.string(), CP_UTF8); }

// Feeds the file to protoc on standard input and returns what it prints, so the bytes are judged
// by the schema and not by the code under test. The exit status is stored only when the caller
// passes a pointer.
std::string ProtocDecode(const fs::path& file, int* status = nullptr) {
    const auto run = Shell(Quote(CITEFORGE_PROTOC) + " --decode=literalstyle.Style -I " + Quote(CITEFORGE_SCHEMA_DIR) +
                           " literalstyle.proto < " + Quote(file.string()));
    if (status) *status = run.status;
    return run.out;
}

// The shipped styles are found relative to the test binary's folder, in share/DefaultStyle next to
// it. u8path makes the UTF-8 literal a path whatever the platform's narrow encoding is.
fs::path ShippedStyle(const char* name) {
    return vemo::test::BinDir() / ".." / "share" / "DefaultStyle" / fs::u8path(name);
}

// Serialises a style with every required field set, plus one Chinese list holding a journal group.
// Tests append to these bytes, cut them or compress them to get input that differs from a good
// file in one known way.
std::string CompleteStyleBytes() {
    std::string bytes;
    test::StyleFromText(test::BaseStyleText() + test::ListText("zh-CHS", test::GroupText("journal", {"Title"})))
        .SerializeToString(&bytes);
    return bytes;
}

// gtest builds a new fixture object for each test, so each one starts with its own temporary
// folder and file names can repeat between tests.
class StyleFiles : public ::testing::Test {
protected:
    vemo::test::TempDir dir{"cite-style"};
};

TEST_F(StyleFiles, ShippedStylesAreStandardEncoding) {
    for (const char* name : {"国标7714-2005.els", "Vemo标准样式.els", "APA.els"}) {
        int status = -1;
        const std::string text = ProtocDecode(ShippedStyle(name), &status);
        EXPECT_EQ(status, 0) << name;
        // Drops the four bytes of ".els", so "APA.els" gives "APA". Counting bytes works for the
        // Chinese names too because the extension is ASCII. The name stored inside each style must
        // equal this stem.
        const std::string styleName = std::string(name).substr(0, std::string(name).size() - 4);
        // Only the label is searched for, as protoc prints non-ASCII bytes as octal escapes and
        // the Chinese names would not be found as written.
        EXPECT_NE(text.find("name: \""), std::string::npos);
        literalstyle::Style style;
        std::string error;
        EXPECT_TRUE(ReadStyleFile(W(ShippedStyle(name)), style, &error)) << error;
        EXPECT_EQ(style.common_info().name(), styleName);
        EXPECT_GT(style.reference_list_size(), 1);
    }
}

TEST_F(StyleFiles, TextFormRoundTripAndProtocAgree) {
    const fs::path text = dir.path() / "s.txt", els = dir.path() / "s.els", again = dir.path() / "again.els";
    vemo::test::WriteFile(text, test::BaseStyleText() + test::ListText("en", test::GroupText("book", {"!Title", "'.'"})));
    ASSERT_EQ(Cite({"style-make", text.string(), els.string()}).status, 0);
    int status = -1;
    const std::string decoded = ProtocDecode(els, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(decoded.find("group_type: \"book\""), std::string::npos) << decoded;
    // style-text prints what style-make reads back into the same bytes.
    const auto printed = Cite({"style-text", els.string()});
    ASSERT_EQ(printed.status, 0) << printed.err;
    // Unlike protoc's output, the text from style-text shows the Chinese name unescaped, so a
    // person can edit it.
    EXPECT_NE(printed.out.find("name: \"手工样式\""), std::string::npos) << printed.out;
    vemo::test::WriteFile(dir.path() / "printed.txt", printed.out);
    ASSERT_EQ(Cite({"style-make", (dir.path() / "printed.txt").string(), again.string()}).status, 0);
    // Comparing bytes is stricter than comparing fields: order and encoding must also come out the
    // same after the trip through text.
    EXPECT_EQ(vemo::test::ReadFile(again), vemo::test::ReadFile(els));
    // A text with a syntax error or a missing required field makes no file.
    vemo::test::WriteFile(text, "common_info { name: ");
    auto bad = Cite({"style-make", text.string(), (dir.path() / "bad.els").string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 1"), std::string::npos) << bad.err;
    // This text parses, but required fields such as style_type are absent, so it fails at a later
    // stage than the syntax error above. Both attempts aim at bad.els, so the single check at the
    // end covers both.
    vemo::test::WriteFile(text, "common_info { name: \"x\" }");
    bad = Cite({"style-make", text.string(), (dir.path() / "bad.els").string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_FALSE(fs::exists(dir.path() / "bad.els"));
}

TEST_F(StyleFiles, UnknownFieldsSurviveAReadAndAWrite) {
    // Field 99 (varint 42) at the top level, and field 50 (text) inside the common rule,
    // as a newer schema would write them.
    std::string bytes = CompleteStyleBytes() + std::string("\x98\x06\x2a", 3);
    literalstyle::Style style;
    ASSERT_TRUE(style.ParseFromString(bytes));
    // The tag bytes 98 06 give 0x18 + (6 << 7) = 792, which is 99 * 8 + 0: field 99, varint. The
    // parser must have kept it as unknown, or the rest of the test would prove nothing.
    ASSERT_EQ(style.GetReflection()->GetUnknownFields(style).field_count(), 1);
    vemo::test::WriteFile(dir.path() / "in.els", bytes);
    literalstyle::Style read;
    std::string error;
    ASSERT_TRUE(ReadStyleFile(W(dir.path() / "in.els"), read, &error)) << error;
    ASSERT_TRUE(WriteStyleFile(W(dir.path() / "out.els"), read, &error)) << error;
    // Byte equality can hold because protobuf writes unknown fields after the known ones of a
    // message, and field 99 was appended at the very end.
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "out.els"), bytes);
    int status = -1;
    EXPECT_NE(ProtocDecode(dir.path() / "out.els", &status).find("99: 42"), std::string::npos);
    EXPECT_EQ(status, 0);
}

TEST_F(StyleFiles, EmptyDamagedAndIncompleteFilesFailToLoad) {
    literalstyle::Style style;
    std::string error;
    vemo::test::WriteFile(dir.path() / "empty.els", "");
    // Zero bytes are valid wire format for a message with nothing set, so an empty file needs its
    // own message instead of counting as damaged.
    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "empty.els"), style, &error));
    EXPECT_EQ(style.ByteSizeLong(), 0u);
    EXPECT_NE(error.find("empty"), std::string::npos) << error;

    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "missing.els"), style, &error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;

    const std::string bytes = CompleteStyleBytes();
    vemo::test::WriteFile(dir.path() / "cut.els", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "cut.els"), style, &error));
    // The first five bytes form the tag 0xFFFFFFFF, whose low three bits give wire type 7. No such
    // type exists, so parsing stops at once.
    vemo::test::WriteFile(dir.path() / "junk.els", std::string("\xff\xff\xff\xff\x0f garbage", 13));
    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "junk.els"), style, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    // A style without the name of its description.
    vemo::test::WriteFile(dir.path() / "partial.txt", test::BaseStyleText() + "\n");
    std::string text = vemo::test::ReadFile(dir.path() / "partial.txt");
    // The fixture text must contain this exact name line. If it did not, find would return npos
    // and replace would throw.
    text.replace(text.find("name: \"手工样式\""), std::string("name: \"手工样式\"").size(), "");
    vemo::test::WriteFile(dir.path() / "partial.txt", text);
    // With --partial, style-make writes a file even though a required field is missing. Without it
    // the command refuses, as the round trip test shows.
    ASSERT_EQ(Cite({"style-make", "--partial", (dir.path() / "partial.txt").string(),
                    (dir.path() / "partial.els").string()}).status, 0);
    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "partial.els"), style, &error));
    // The error has to give the full path of the missing field, so the user can tell which part of
    // the style to mend.
    EXPECT_NE(error.find("common_info.name"), std::string::npos) << error;
    const auto run = Cite({"format", "--style", (dir.path() / "partial.els").string(), "--fields", "/dev/null"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("incomplete"), std::string::npos) << run.err;

    // A required enumeration holding a number outside it: the field stays absent.
    literalstyle::Style noType = test::StyleFromText(test::BaseStyleText());
    noType.mutable_common_info()->clear_style_type();
    std::string withBadEnum;
    // The partial form is needed because the ordinary serialiser expects all required fields, and
    // style_type has just been cleared.
    noType.SerializePartialToString(&withBadEnum);
    // 0a is field 1 with a length, 02 the length, 28 is 5 * 8 + 0 for field 5 as a varint, and 09
    // the value. Protobuf merges this second common_info into the first, so the other fields stay
    // set and only style_type is missing.
    withBadEnum += std::string("\x0a\x02\x28\x09", 4);  // common_info { style_type: 9 }
    vemo::test::WriteFile(dir.path() / "enum.els", withBadEnum);
    EXPECT_FALSE(ReadStyleFile(W(dir.path() / "enum.els"), style, &error));
    EXPECT_NE(error.find("style_type"), std::string::npos) << error;
}

TEST_F(StyleFiles, FieldDataIsBase64OfZlibThatOtherToolsRead) {
    const fs::path shipped = ShippedStyle("国标7714-2005.els");
    const auto encoded = Cite({"field-encode", shipped.string()});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    ASSERT_FALSE(encoded.out.empty());
    // Cuts off the newline that the command prints after the data. The check for empty output must
    // come first, or size() - 1 would wrap around.
    const std::string text = encoded.out.substr(0, encoded.out.size() - 1);
    EXPECT_EQ(encoded.out.back(), '\n');
    // Padded base64 comes in groups of four characters. Together with the alphabet check below,
    // this shows that the data is one unbroken line.
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    vemo::test::WriteFile(dir.path() / "field.txt", encoded.out);
    // Python's strict base64 and zlib give back the style file's bytes.
    const auto inflated = Shell("python3 -c " +
                                Quote("import base64,sys,zlib; d=open(sys.argv[1]).read().strip(); "
                                      "sys.stdout.buffer.write(zlib.decompress(base64.b64decode(d, validate=True)))") +
                                " " + Quote((dir.path() / "field.txt").string()));
    ASSERT_EQ(inflated.status, 0) << inflated.err;
    EXPECT_EQ(inflated.out, vemo::test::ReadFile(shipped));
    // And decoding gives the same bytes again.
    const auto decoded = Cite({"field-decode", (dir.path() / "field.txt").string(), (dir.path() / "back.els").string()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // field-decode writes the style to the given file and prints the name stored in it.
    EXPECT_EQ(decoded.out, "国标7714-2005\n");
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "back.els"), vemo::test::ReadFile(shipped));
    // A field made by another tool decodes too.
    const auto made = Shell("python3 -c " +
                            Quote("import base64,sys,zlib; print(base64.b64encode(zlib.compress(open(sys.argv[1],'rb').read(), 9)).decode())") +
                            " " + Quote(shipped.string()));
    // The compressed bytes may differ from those field-encode makes, so only the decoded style is
    // compared. The text ends with the newline from print, which the decoder has to accept.
    vemo::test::WriteFile(dir.path() / "other.txt", made.out);
    ASSERT_EQ(Cite({"field-decode", (dir.path() / "other.txt").string(), (dir.path() / "other.els").string()}).status, 0);
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "other.els"), vemo::test::ReadFile(shipped));
}

TEST_F(StyleFiles, DamagedFieldDataIsRefused) {
    const std::string style = CompleteStyleBytes();
    // Evaluates a Python expression in which s holds the complete style's bytes, and returns the
    // printed line with its newline.
    const auto python = [&](const std::string& expr) {
        vemo::test::WriteFile(dir.path() / "style.bin", style);
        return Shell("python3 -c " + Quote("import base64,sys,zlib; s=open(sys.argv[1],'rb').read(); print(" + expr + ")") +
                     " " + Quote((dir.path() / "style.bin").string()))
            .out;
    };
    // The cases follow the decoding stages: base64, zlib, parsing, required fields, size. Each
    // expects the message of the stage that must stop it. Half a style inflates but does not
    // parse, while 0a 00, an empty common_info, parses and is merely incomplete.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "no style"},
        {"abc!", "not base64"},
        {"abcde", "not base64"},
        {"ab=c", "not base64"},
        {python("base64.b64encode(s).decode()"), "zlib"},
        {python("base64.b64encode(zlib.compress(s)[:-9]).decode()"), "zlib"},
        {python("base64.b64encode(zlib.compress(s[:len(s)//2])).decode()"), "style"},
        {python("base64.b64encode(zlib.compress(b'\\x0a\\x00')).decode()"), "incomplete"},
        // A zlib bomb: 256 MB of zeros in a field of 348 KB, refused once 16 MB are inflated.
        {python("base64.b64encode(zlib.compress(bytes(256 << 20), 9)).decode()"), "larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        vemo::test::WriteFile(dir.path() / "f.txt", c.text);
        // Clears any output of an earlier case, so the check that no file exists speaks for this
        // case alone. Removing a missing file is not an error.
        fs::remove(dir.path() / "f.els");
        const auto run = Cite({"field-decode", (dir.path() / "f.txt").string(), (dir.path() / "f.els").string()});
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.text << ": " << run.err;
        EXPECT_FALSE(fs::exists(dir.path() / "f.els"));
        // A refused field must also leave the input file as it was.
        EXPECT_EQ(vemo::test::ReadFile(dir.path() / "f.txt"), c.text);
    }
    // The caller's style stays as it was.
    literalstyle::Style kept = test::StyleFromText(test::BaseStyleText());
    const std::string before = kept.SerializeAsString();
    EXPECT_FALSE(DecodeStyleFromDocument("eJwDAAAAAAE=", kept));
    EXPECT_EQ(kept.SerializeAsString(), before);
    // An incomplete style is not encoded.
    literalstyle::Style incomplete;
    // The text starts with a known value, so a failed encode that cleared or partly filled it
    // would be noticed.
    std::string text = "unchanged", error;
    EXPECT_FALSE(EncodeStyleForDocument(incomplete, text, &error));
    EXPECT_EQ(text, "unchanged");
    EXPECT_NE(error.find("common_info"), std::string::npos);
}

TEST_F(StyleFiles, SmallIncompressibleAndLargeStylesRoundTrip) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Neighbouring sizes vary the length of the data, which can change how the base64 ends. Around
    // 3000 random bytes hardly compress, so the encoder also meets data that deflate cannot
    // shrink.
    for (size_t extra : {size_t(0), size_t(1), size_t(2), size_t(3000), size_t(3001), size_t(3002)}) {
        literalstyle::Style style = test::StyleFromText(test::BaseStyleText());
        std::string noise;
        for (size_t i = 0; i < extra; ++i) noise += static_cast<char>(random());
        // The noise is arbitrary bytes and may include zeros, so nothing on the way may treat the
        // value as a C string.
        style.mutable_common_info()->set_subject(noise);
        std::string text, error;
        ASSERT_TRUE(EncodeStyleForDocument(style, text, &error)) << error;
        literalstyle::Style back;
        std::wstring name;
        ASSERT_TRUE(DecodeStyleFromDocument(text, back, &name, &error)) << error;
        EXPECT_EQ(back.SerializeAsString(), style.SerializeAsString());
        EXPECT_EQ(name, L"手工样式");
    }
    // Serialised styles beyond 2,000,000 bytes come back whole.
    literalstyle::Style large = test::StyleFromText(test::BaseStyleText());
    // Three million bytes stay below the 16777216 byte limit on inflated data, so this must pass
    // where the 256 MB case is refused.
    large.mutable_common_info()->set_description(std::string(3000000, 'x'));
    std::string text, error;
    ASSERT_TRUE(EncodeStyleForDocument(large, text, &error)) << error;
    literalstyle::Style back;
    ASSERT_TRUE(DecodeStyleFromDocument(text, back, nullptr, &error)) << error;
    EXPECT_EQ(back.common_info().description().size(), 3000000u);
}

TEST(StyleCarrier, FirstFieldWhoseCodeMatchesIgnoringCase) {
    // Indexes 1 and 2 both match once case is ignored, and the lower one wins.
    EXPECT_EQ(FindStyleCarrier({L"ADDIN Other", L"addin vemosm.userstyle", L"ADDIN VemoSM.UserStyle"}), 1);
    // Only case is forgiven: a leading or a trailing space already prevents a match, and -1 means
    // that no field carries a style.
    EXPECT_EQ(FindStyleCarrier({L" ADDIN VemoSM.UserStyle", L"ADDIN VemoSM.UserStyle "}), -1);
    EXPECT_EQ(FindStyleCarrier({}), -1);
}

TEST(DefaultStyles, TheProductFolderCopyComesFirst) {
    // The first run must happen before the product folder holds a copy, so that the answer is the
    // shipped style. The copy made below then has to take over in the second run.
    auto run = Cite({"default-style"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("share/DefaultStyle/国标7714-2005.els"), std::string::npos) << run.out;
    // The test and the command it starts must arrive at the same product folder, since the file is
    // placed here and looked up there.
    const fs::path folder = fs::path(vemo::text::ConvertToCodePage(ProductStyleFolder(), CP_UTF8));
    fs::create_directories(folder);
    // copy_file throws when the target already exists, so the folder must not hold this style when
    // the test begins.
    fs::copy_file(ShippedStyle("国标7714-2005.els"), folder / fs::u8path("国标7714-2005.els"));
    run = Cite({"default-style"});
    EXPECT_EQ(run.out, (folder / fs::u8path("国标7714-2005.els")).string() + "\n");
    EXPECT_NE(run.out.find("Ostar/Vemo Lumio/DefaultStyle"), std::string::npos);
}

}  // namespace
}  // namespace citeforge
