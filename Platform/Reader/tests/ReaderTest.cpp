// The reader on real PDF files written here byte by byte (with a correct cross-reference
// table), read back through Poppler.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Reader/Reader.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using vemo::platform::reader::DocumentDoi;
using vemo::platform::reader::FindDoiInText;
using vemo::platform::reader::PdfMetadata;

namespace {

// A text string of the information dictionary: UTF-16BE with its mark, in hexadecimal.
std::string PdfText(const std::wstring& s) {
    // A character beyond the 16-bit range becomes two units here, so the loop below writes it as a
    // surrogate pair: U+20000 in the title test gives D840DC00.
    std::u16string u = vemo::text::WideToUtf16(s);
    // The angle brackets make this a PDF hexadecimal string, so no character of the value needs
    // escaping. L"A" comes out as <FEFF0041>.
    std::string hex = "<FEFF";
    char buf[8];
    for (char16_t c : u) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
        hex += buf;
    }
    return hex + ">";
}

// A one-page PDF with the given information entries and, when not empty, an XMP packet.
std::string MakePdf(const std::vector<std::pair<std::string, std::wstring>>& info, const std::string& xmp = "") {
    // An object's number is its index here plus one, and the references inside the strings are
    // written by hand. The order must therefore stay catalog 1, page tree 2, page 3, XMP 4,
    // information dictionary 5.
    std::vector<std::string> objects;
    objects.push_back(xmp.empty() ? "<< /Type /Catalog /Pages 2 0 R >>"
                                  : "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    // Object 4 is written even for an empty packet, so that the dictionary stays number 5; only
    // the catalog's reference to it depends on xmp. The length counts the packet alone, not the
    // line breaks around it.
    objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" +
                      xmp + "\nendstream");
    std::string dict = "<<";
    // Keys go in unescaped, so each must already be a valid PDF name. With no entries the
    // dictionary is just "<< >>".
    for (const auto& [key, value] : info) dict += " /" + key + " " + PdfText(value);
    objects.push_back(dict + " >>");

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset must be taken before the object is appended, as it has to point at the
        // object's number. The header is 15 bytes long, so object 1 starts at 15.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, so five objects give "0 6".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t off : offsets) {
        // A cross-reference entry is exactly 20 bytes, including the space before the line break.
        // Object 1 gives "0000000015 00000 n ".
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The description continues a start tag left open, so it must close that tag itself: either with
// ">" at once, or after attributes of its own, as the pdfx:doi case does.
std::string Xmp(const std::string& description) {
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\" "
           "xmlns:pdfx=\"http://ns.adobe.com/pdfx/1.3/\"" +
           description + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

class ReaderTest : public ::testing::Test {
protected:
    std::wstring Write(const std::string& name, const std::string& bytes) {
        auto p = dir.path() / name;
        vemo::test::WriteFile(p, bytes);
        return vemo::text::Utf8ToWide(p.string());
    }
    vemo::test::TempDir dir{"reader"};
};

}  // namespace

TEST_F(ReaderTest, InformationEntriesAreReadWithTheirText) {
    std::wstring title = L"引文网络研究 𠀀 A Study";
    std::wstring path = Write("plain.pdf", MakePdf({{"Title", title}, {"Author", L"作者甲"}, {"Producer", L"tests"}}));
    auto info = PdfMetadata(path);
    EXPECT_EQ(info[L"Title"], title);
    EXPECT_EQ(info[L"Author"], L"作者甲");
    EXPECT_EQ(info[L"Producer"], L"tests");
    // count() is used for keys expected to be absent, since info[...] would insert them.
    EXPECT_EQ(info.count(L"doi"), 0u);
    EXPECT_EQ(info.count(L"XMP"), 0u);
    EXPECT_EQ(DocumentDoi(path), L"");
}

// Cases with two candidates fix the precedence: a doi entry wins over Subject, and so does a DOI
// in the XMP packet.
TEST_F(ReaderTest, TheDoiIsFoundWhereverTheDocumentKeepsIt) {
    struct Case {
        const char* name;
        std::string pdf;
        std::wstring doi;
    } cases[] = {
        {"info.pdf", MakePdf({{"doi", L"doi:10.1000/info.1"}, {"Subject", L"see 10.9999/other"}}), L"10.1000/info.1"},
        {"infoupper.pdf", MakePdf({{"DOI", L"10.1016/J.CELL.2020.01.001"}}), L"10.1016/J.CELL.2020.01.001"},
        {"prism.pdf", MakePdf({{"Subject", L"10.9999/subject"}}, Xmp("><prism:doi>10.1038/s41586-020-2649-2</prism:doi>")),
         L"10.1038/s41586-020-2649-2"},
        {"attr.pdf", MakePdf({}, Xmp(" pdfx:doi=\"https://doi.org/10.1145/3368089.3409705\">")), L"10.1145/3368089.3409705"},
        {"element.pdf", MakePdf({}, Xmp("><DOI>10.5555/plain-element</DOI>")), L"10.5555/plain-element"},
        {"identifier.pdf",
         MakePdf({}, Xmp("><dc:identifier><rdf:Bag><rdf:li>doi:10.1109/5.771073</rdf:li></rdf:Bag></dc:identifier>")),
         L"10.1109/5.771073"},
        {"subject.pdf", MakePdf({{"Subject", L"Nature 586 (2020), doi:10.1038/s41586-020-2766-y."}}),
         L"10.1038/s41586-020-2766-y"},
        {"keywords.pdf", MakePdf({{"Keywords", L"graphs; (10.1234/kw-7); citation"}}), L"10.1234/kw-7"},
        {"none.pdf", MakePdf({{"Subject", L"version 10.12 of the tool"}}, Xmp("><dc:identifier>ISBN 978</dc:identifier>")),
         L""},
    };
    for (const Case& c : cases) {
        std::wstring path = Write(c.name, c.pdf);
        EXPECT_EQ(DocumentDoi(path), c.doi) << c.name;
        auto info = PdfMetadata(path);
        // This holds for attr.pdf and its like too, whose information dictionary is empty: the XMP
        // entry alone fills the map.
        EXPECT_FALSE(info.empty()) << c.name;
        // The catalog's reference tells which cases were built with a packet.
        if (c.pdf.find("/Metadata 4 0 R") != std::string::npos) {
            EXPECT_NE(info[L"XMP"].find(L"xmpmeta"), std::wstring::npos) << c.name;
        }
    }
}

TEST_F(ReaderTest, FilesThatAreNoReadablePdfAnswerEmpty) {
    std::string good = MakePdf({{"doi", L"10.1000/x"}});
    // The cut at 40 bytes falls inside the catalog object, right after "/Catalog", so neither a
    // cross-reference table nor a trailer is left. The last three paths are a missing file, a
    // directory and an empty path.
    std::wstring paths[] = {
        Write("notes.txt", "doi 10.1000/x, but only a text file\n"),
        Write("fake.pdf", "%PDF-1.4\nthis is not a document at all\n"),
        Write("empty.pdf", ""),
        Write("cut.pdf", good.substr(0, 40)),
        vemo::text::Utf8ToWide((dir.path() / "missing.pdf").string()),
        vemo::text::Utf8ToWide(dir.path().string()),
        L"",
    };
    for (const std::wstring& p : paths) {
        EXPECT_TRUE(PdfMetadata(p).empty()) << vemo::text::WideToUtf8(p);
        EXPECT_EQ(DocumentDoi(p), L"") << vemo::text::WideToUtf8(p);
    }
    // The same document under a path written with backslashes is read.
    std::wstring ok = Write("ok.pdf", good);
    std::wstring back = ok;
    for (wchar_t& ch : back)
        if (ch == L'/') ch = L'\\';
    EXPECT_EQ(DocumentDoi(back), L"10.1000/x");
}

TEST(ReaderDoiText, DoisAreCutOutOfText) {
    // A closing full stop or unmatched bracket is dropped, while the paired "(1)" stays. Refused
    // are a "10." preceded by a digit, a prefix of three digits ("10.123") and an empty suffix.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"10.1000/182", L"10.1000/182"},
        {L"https://doi.org/10.1000/abc(1)def.", L"10.1000/abc(1)def"},
        {L"(doi:10.1000.10/xyz)", L"10.1000.10/xyz"},
        {L"see \"10.1234/q\" here", L"10.1234/q"},
        {L"110.1234/not-a-doi", L""},
        {L"10.123/short", L""},
        {L"10.1234/", L""},
        {L"no doi", L""},
        {L"", L""},
    };
    for (const auto& [text, doi] : cases) EXPECT_EQ(FindDoiInText(text), doi) << vemo::text::WideToUtf8(text);
}
