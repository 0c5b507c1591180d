// The add-in's style field calls and the formatter on styles from outside: small and large
// styles round trip, oversized fields are refused, styles lacking their parts or holding huge
// repeated fields are formatted without failing.

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleCodec.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/tests/StyleFixture.h"
#include "Platform/System/Base64.h"

namespace citeforge {
namespace {

// Each wide character is cut to one byte, which keeps the text only because Base64 is plain ASCII.
// The end comes from the stored length, not from a terminator.
std::string Text(const _bstr_t& b) { return std::string(b.GetBSTR(), b.GetBSTR() + b.length()); }

// The generator has a fixed seed, so the noise is the same in every run and a failure can be
// repeated.
TEST(AddinStyleField, SmallAndLargeStylesRoundTrip) {
    std::mt19937 random(3);
    auto noise = [&](size_t n) {
        std::string s(n, '\0');
        for (auto& ch : s) ch = static_cast<char>(random());
        return s;
    };
    // The smallest complete style, one whose text does not compress, and one of 3 MB.
    literalstyle::Style small = test::StyleFromText(test::BaseStyleText());
    literalstyle::Style incompressible = small;
    incompressible.mutable_common_info()->set_description(noise(2000));
    literalstyle::Style large = small;
    large.mutable_common_info()->set_description(noise(3 * 1024 * 1024));
    for (const literalstyle::Style* style : {&small, &incompressible, &large}) {
        _bstr_t text;
        std::string error;
        ASSERT_TRUE(EncodeStyleField(*style, text, &error)) << error;
        // The same text as the tool's field data.
        std::string toolText;
        ASSERT_TRUE(EncodeStyleForDocument(*style, toolText));
        // The two encoders must agree to the last character, as a field written by one program is
        // read by the other.
        EXPECT_EQ(Text(text), toolText);
        literalstyle::Style back;
        ASSERT_TRUE(DecodeStyleField(text, back, &error)) << error;
        // The messages are compared by their serialised bytes, which covers all fields, the noise
        // in the description included.
        EXPECT_EQ(back.SerializeAsString(), style->SerializeAsString());
    }
    // Beyond the 2,000,000 bytes a fixed inflate buffer would have held.
    EXPECT_GT(large.ByteSizeLong(), 2000000u);
}

TEST(AddinStyleField, BadFieldsAreRefused) {
    literalstyle::Style style = test::StyleFromText(test::BaseStyleText());
    // A refused field must leave the caller's style as it was; this copy is compared after each
    // failed decode.
    const std::string before = style.SerializeAsString();
    for (const wchar_t* text : {L"", L"QQ", L"QUJDRA==", L"not base64 at all!!", L"eJwDAAAAAAE="}) {
        std::string error;
        EXPECT_FALSE(DecodeStyleField(_bstr_t(text), style, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(style.SerializeAsString(), before);
    }
    // A field that inflates beyond the limit is refused, not cut (the bytes are never all held).
    std::string zeros;
    {
        // A zlib bomb: 256 MB of zeros compress to about 260 KB; the decode stops at the limit.
        const size_t size = 256u << 20;
        // Should the limit ever be raised to 256 MB, the compiler stops here, instead of the test
        // feeding a field that is no longer too large.
        static_assert(kMaxDecodedStyleBytes < (256u << 20));
        // One chunk of 1 MB is fed 256 times, so the uncompressed zeros never have to be in memory
        // together.
        std::string chunk(1 << 20, '\0');
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, 9), Z_OK);
        std::string out;
        char buffer[1 << 16];
        for (size_t done = 0; done < size; done += chunk.size()) {
            z.next_in = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_in = static_cast<uInt>(chunk.size());
            // The last chunk has to end the stream: at done = 255 MB, done plus 1 MB reaches size
            // and the flag changes to Z_FINISH.
            const int flush = done + chunk.size() >= size ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled buffer means deflate may hold more output. Space left over shows
            // that the chunk is used up or, after Z_FINISH, that the stream is complete.
            do {
                z.next_out = reinterpret_cast<Bytef*>(buffer);
                z.avail_out = sizeof(buffer);
                deflate(&z, flush);
                out.append(buffer, sizeof(buffer) - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        zeros = vemo::platform::Base64Encode(out);
    }
    std::string error;
    EXPECT_FALSE(DecodeStyleField(_bstr_t(std::wstring(zeros.begin(), zeros.end()).c_str()), style, &error));
    // The wording is checked because a damaged stream would be refused as well; only this message
    // proves that the size was the reason.
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(AddinFormatter, StylesLackingPartsGiveEmptyResults) {
    LiteralFieldMap record = {{L"Title", L"T"}, {L"Authors", L"Smith, John"}, {L"PageScope", L"1-2"}};
    const literalstyle::Style full = test::StyleFromText(
        test::BaseStyleText() + test::ListText("zh-CHS", test::GroupText("general", {"!Authors", "'.'", "Title", "PageScope"})));
    // Each round takes one part from a fresh copy of the complete style: 0 the common info, 1 the
    // common rule, 2 the reference lists, 3 the citation format.
    for (int missing = 0; missing < 4; ++missing) {
        literalstyle::Style style = full;
        if (missing == 0) style.clear_common_info();
        if (missing == 1) style.clear_common_rule();
        if (missing == 2) style.clear_reference_list();
        if (missing == 3) style.clear_citation_format();
        CLiteralDataHanding formatter;
        formatter.SetStyle(&style);
        formatter.InitRefListNameRules();
        // The formatter gets a copy because it may write to the record it is given; the record is
        // restored the same way before the next call.
        LiteralFieldMap r = record, fields;
        EXPECT_EQ(formatter.FormatReferenceFields(r, fields), 1);
        std::wstring text;
        CLiteralDataHanding numbered;
        numbered.SetStyle(&style);
        numbered.InitRefListNameRules();
        r = record;
        const bool ok = numbered.FormatReferenceText(r, text, 0);
        // Only the missing reference list stops the numbered text. The field call above still
        // answers 1 in that round.
        EXPECT_EQ(ok, missing != 2) << missing;
        CLiteralDataHanding citation;
        citation.SetStyle(&style);
        citation.InitCitationNameRules();
        std::wstring cite;
        // Authors and years are two maps joined by the literal's id. With no in-text entry to
        // apply, the authors appear as given, followed by a comma and the year.
        EXPECT_TRUE(citation.FormatAuthorYearCitation({{L"1", L"Smith, J"}}, {{L"1", L"2001"}}, {}, {}, cite));
        EXPECT_EQ(cite, missing == 3 ? L"(Smith, J,2001)" : L"(Smith, J,2001)");
    }
    // Without a style nothing is formatted.
    CLiteralDataHanding none;
    // Both rule loaders have to cope with a formatter that has no style. Afterwards the field call
    // answers 0, the text call false, and the caller's text is untouched.
    none.InitRefListNameRules();
    none.InitCitationNameRules();
    LiteralFieldMap r = record, fields;
    EXPECT_EQ(none.FormatReferenceFields(r, fields), 0);
    std::wstring text = L"kept";
    EXPECT_FALSE(none.FormatReferenceText(r, text, 0));
    EXPECT_EQ(text, L"kept");
}

TEST(AddinFormatter, HugeStylesAreFormattedInLinearTime) {
    // 100,000 groups, the one wanted last, and a group of 1 MB texts.
    literalstyle::Style style = test::StyleFromText(test::BaseStyleText() + test::ListText("zh-CHS", ""));
    auto* tmpl = style.mutable_reference_list(0)->mutable_template_order();
    // The member is taken from parsed fixture text, so its copies bring along all the settings the
    // fixture gives a member; only kind and context are changed below.
    const literalstyle::EditMember field = test::StyleFromText(
        test::BaseStyleText() + test::ListText("zh-CHS", test::GroupText("x", {"Title"})))
                                               .reference_list(0).template_order().edit_group_member(0).member(0);
    for (int i = 0; i < 100000; ++i) tmpl->add_edit_group_member()->set_group_type("t" + std::to_string(i));
    auto* huge = tmpl->add_edit_group_member();
    huge->set_group_type("journal");
    const std::string mega(1 << 20, ',');
    for (const char* kind : {"Field", "Punctuation", "Field"}) {
        auto* m = huge->add_member();
        m->CopyFrom(field);
        m->set_type(kind);
        m->set_context(std::string(kind) == "Field" ? "Title" : mega);
    }
    auto* names = huge->add_member();
    names->CopyFrom(field);
    names->set_context("Authors");
    // The record has no pages, so this 1 MB separator must not show up in the result.
    style.mutable_common_rule()->set_page_num_separator(mega);
    // The clock starts after the style is built, so only formatting is measured. A walk quadratic
    // in a 1 MB text would take about 10^12 steps and miss the limit by far.
    const auto start = std::chrono::steady_clock::now();
    CLiteralDataHanding formatter;
    formatter.SetStyle(&style);
    formatter.InitRefListNameRules();
    LiteralFieldMap record = {{L"Type", L"journal"}, {L"Title", L"T"},
                              {L"Authors", L"Zhang, " + std::wstring(1 << 20, L' ') + L"San"}};
    std::wstring text;
    ASSERT_TRUE(formatter.FormatReferenceText(record, text, 3));
    // "[3]", the title, the 1 MB comma, the title again and "Zhang S" (the pinyin rule).
    EXPECT_EQ(text, L"[3]T" + std::wstring(1 << 20, L',') + L"TZhang S");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace citeforge
