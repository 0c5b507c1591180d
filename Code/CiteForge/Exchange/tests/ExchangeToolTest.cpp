// citeforge-exchange as a process: detect, read, write and convert on real files, round
// trips through the writers, the size limit, and damaged input of every kind.

#include <gtest/gtest.h>

#include <json/json.h>

#include <map>
#include <random>
#include <set>

#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;
namespace fs = std::filesystem;

namespace {

using Object = std::map<std::string, std::string>;

// The record objects of a `read` output and its count line.
struct SOutput {
    std::vector<Object> records;
    // Stays -1 when the output holds no count line, which makes the check at the end of Parse fail
    // even for an output without records.
    int accepted = -1;
    int rejected = -1;
};

// Expects one JSON object on each line. The object with an "accepted" member is the count line;
// the others are records, kept in printed order.
SOutput Parse(const std::string& out) {
    SOutput o;
    for (const auto& line : Lines(out)) {
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string why;
        // newCharReader hands the reader over to the caller, so it is held in a unique_ptr.
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        EXPECT_TRUE(r->parse(line.data(), line.data() + line.size(), &v, &why)) << line;
        if (v.isMember("accepted")) {
            o.accepted = v["accepted"].asInt();
            o.rejected = v["rejected"].asInt();
            continue;
        }
        Object rec;
        // Values are kept as strings, so whole records can be compared with == and printed by a
        // failing check.
        for (const auto& k : v.getMemberNames()) rec[k] = v[k].asString();
        o.records.push_back(rec);
    }
    // Runs for every parsed output, so each test that uses Parse also checks that the printed
    // count matches the printed records.
    EXPECT_EQ(o.accepted, static_cast<int>(o.records.size()));
    return o;
}

// Runs read with the options in front of the file and expects status 0. The check is EXPECT
// because the fatal ASSERT macros cannot stand in a function that returns a value; after a failure
// the output is still parsed.
SOutput ReadOk(const fs::path& file, const std::vector<std::string>& options = {}, const std::vector<std::string>& env = {}) {
    std::vector<std::string> args{"read"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file.string());
    SRun run = RunTool(args, env);
    EXPECT_EQ(run.status, 0) << run.err;
    return Parse(run.out);
}

// A key absent from the record stays absent in the result. A field lost on a round trip therefore
// still makes two records differ, even if its value was empty.
Object Only(const Object& o, const std::set<std::string>& keys) {
    Object r;
    for (const auto& [k, v] : o) {
        if (keys.count(k)) r[k] = v;
    }
    return r;
}

}  // namespace

TEST(ExchangeTool, DetectPrintsFormatAndCodePage) {
    // The expected line is the format's number, its name and the code page. 1200 and 1201 are
    // UTF-16 in little and big endian order, 936 is GBK and 65001 is UTF-8.
    struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"vemonote.xml", "0 xml 65001\n"},
        {"endnote-refer.enw", "1 endnote 936\n"},  // plain ASCII: the ANSI code page
        {"cnki-noteexpress-gbk.net", "2 noteexpress 936\n"},
        {"endnote-wrapped-utf16le.ris", "3 ris 1200\n"},
        {"handwritten-utf16be.bib", "4 bibtex 1201\n"},
        {"zotero-zh.ris", "3 ris 65001\n"},
    };
    for (const auto& c : cases) {
        // Fixing the ANSI code page makes the result the same on every machine, since files
        // without a Unicode encoding are reported with it.
        SRun run = RunTool({"detect", Data(c.file).string()}, {"VEMO_ANSI_CODEPAGE=936"});
        EXPECT_EQ(run.status, 0) << c.file;
        EXPECT_EQ(run.out, c.line) << c.file;
    }
    SRun missing = RunTool({"detect", "/nonexistent/file.ris"});
    EXPECT_EQ(missing.status, 2);
    // A failure is told in exactly one line on standard error.
    EXPECT_EQ(Lines(missing.err).size(), 1u);
}

TEST(ExchangeTool, ReadsRealFilesOfEveryFormat) {
    // The GBK files are given their code page by option, and one its format as well; the rest rely
    // on detection. Authors come out in one shape whatever the source format, each name closed by
    // a semicolon, the last one too. A rejected record, as in the first case, does not turn the
    // run into a failure.
    struct {
        const char* file;
        std::vector<std::string> options;
        int accepted, rejected;
        const char* firstTitle;
        const char* firstAuthors;
    } cases[] = {
        {"vemonote.xml", {}, 3, 1, "基于深度学习的中文文献引文推荐研究", "张三;李四;"},
        {"endnote-refer.enw", {}, 3, 0, "Long-term monitoring of urban air quality with low-cost sensors", "Zhang, San;Li, Si;Wang, Wu;"},
        {"cnki-endnote-gbk.txt", {"--codepage", "936"}, 2, 0, "基于深度学习的中文文献引文推荐研究", "张三;李四;"},
        {"cnki-noteexpress-gbk.net", {"--codepage", "936", "--format", "noteexpress"}, 2, 0, "基于深度学习的中文文献引文推荐研究", "张三;李四;"},
        {"sciencedirect.ris", {}, 3, 0, "Deep learning for citation recommendation: A survey", "Ali, Zafar;Qi, Guilin;Kefalas, Pavlos;"},
        {"endnote-wrapped-utf16le.ris", {}, 3, 0, "Long-term monitoring of urban air quality with low-cost sensors", "Zhang, San;Li, Si;Wang, Wu;"},
        {"jabref.bib", {}, 3, 0, "Reference managers and the reproducibility of bibliographies", "Müller, Jürgen;O'Brien, Siobhán;Barnes and Noble Research Group;"},
        {"handwritten-utf16be.bib", {}, 3, 0, "An ENSO index from sea level records", "Smith, John;Doe, Jane;"},
        {"latex-escapes.bib", {}, 3, 0, "Ocean heat uptake in the North Atlantic: a DNA of the Öresund records",
         "Schröder, David;Lefèvre, Anaïs;Šimić, Ivan;"},
    };
    for (const auto& c : cases) {
        SOutput o = ReadOk(Data(c.file), c.options);
        EXPECT_EQ(o.accepted, c.accepted) << c.file;
        EXPECT_EQ(o.rejected, c.rejected) << c.file;
        // Fatal, because the first record is used right after.
        ASSERT_FALSE(o.records.empty()) << c.file;
        EXPECT_EQ(o.records[0]["sTitle"], c.firstTitle) << c.file;
        EXPECT_EQ(o.records[0]["sAuthors"], c.firstAuthors) << c.file;
    }
    // Only members that are set are printed.
    SOutput o = ReadOk(Data("zotero-zh.ris"));
    ASSERT_EQ(o.records.size(), 3u);
    // Compares the whole record, so one extra member, even an empty one, fails the test.
    EXPECT_EQ(o.records[2], (Object{{"sTitle", "Notes on RIS exports"},
                                    {"sAuthors", "Doe, Jane;"},
                                    {"sStyle", "9"},
                                    {"sPubTime", "2022"},
                                    {"sLink", "https://example.org/blog/ris"},
                                    {"sYear", "2022"},
                                    {"sLCID", "1033"}}));
}

TEST(ExchangeTool, XmlRoundTripKeepsEveryFieldItCarriesAndAppends) {
    vemo::test::TempDir dir;
    const SOutput first = ReadOk(Data("vemonote.xml"));
    const fs::path jsonl = dir.path() / "records.jsonl", xml = dir.path() / "out.xml";
    SRun read = RunTool({"read", Data("vemonote.xml").string()});
    // The output of read goes to write unchanged, count line included, so this also holds the two
    // commands to one record format.
    vemo::test::WriteFile(jsonl, read.out);
    ASSERT_EQ(RunTool({"write", "--format", "xml", jsonl.string(), xml.string()}).status, 0);
    const SOutput second = ReadOk(xml);
    ASSERT_EQ(second.records.size(), first.records.size());
    EXPECT_EQ(second.rejected, 0);
    // "Notes" and "LiteraGuid" are read but never written; the media then comes from the source.
    for (size_t i = 0; i < first.records.size(); ++i) {
        Object a = first.records[i], b = second.records[i];
        for (const char* k : {"sMedia", "sLiterGuid"}) {
            a.erase(k);
            b.erase(k);
        }
        EXPECT_EQ(a, b) << i;
    }
    // A second write appends to the same document.
    ASSERT_EQ(RunTool({"write", "--format", "xml", jsonl.string(), xml.string()}).status, 0);
    const std::string bytes = vemo::test::ReadFile(xml);
    // The first and the last root tag are the same one, so the second write went into the existing
    // document and did not start another behind it.
    EXPECT_EQ(bytes.find("<VEMONOTE>"), bytes.rfind("<VEMONOTE>"));
    // rfind with position 0 matches only at the start: the declaration must be the very first
    // bytes.
    EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
    // Visits every line end of the file, so both the lines of the first write and the appended
    // ones must end in CR LF.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        ASSERT_EQ(bytes[at - 1], '\r') << "a line end without CR at " << at;
    }
    // The three accepted records written twice. The record rejected by the first read is not in
    // the JSON lines and so is not counted.
    EXPECT_EQ(ReadOk(xml).accepted, 6);

    // Records of other programs' files keep every field through the XML file, the publisher
    // and the place among them (a language no LCID names comes back as the title's).
    for (const char* name : {"ris-exporters.ris", "biblatex-macros.bib"}) {
        const fs::path in = dir.path() / "in.jsonl", out = dir.path() / (std::string(name) + ".xml");
        const SOutput orig = ReadOk(Data(name));
        vemo::test::WriteFile(in, RunTool({"read", Data(name).string()}).out);
        ASSERT_EQ(RunTool({"write", "--format", "xml", in.string(), out.string()}).status, 0);
        const SOutput back = ReadOk(out);
        ASSERT_EQ(back.records.size(), orig.records.size()) << name;
        for (size_t i = 0; i < orig.records.size(); ++i) {
            Object b = back.records[i];
            // Dropped only where the original has none; a language the source did carry must come
            // back unchanged.
            if (!orig.records[i].count("sLCID")) b.erase("sLCID");
            EXPECT_EQ(b, orig.records[i]) << name << " " << i;
        }
        EXPECT_NE(vemo::test::ReadFile(out).find("<Publisher>Cambridge University Press</Publisher>"), std::string::npos);
    }
}

TEST(ExchangeTool, EndNoteRoundTripKeepsTypesAuthorsAndFields) {
    vemo::test::TempDir dir;
    // The fields that have to survive each trip through EndNote. Comparing just these leaves out
    // members such as sMedia, which is checked by itself below.
    const std::set<std::string> carried{"sStyle",  "sAuthors", "sYear", "sTitle",   "sLink",    "sPubTime", "sSource",
                                        "sPeriod", "sPage",    "sKeyWord", "sSummary", "sDOI"};
    // Records of every type, through the XML reader, out as EndNote and back, twice.
    std::string jsonl;
    for (int code = 1; code <= 11; ++code) {
        // The type code is repeated in the title, so a failing record can be told apart. In the
        // JSON the summary holds an escaped CR LF, which becomes a real line break in the value.
        jsonl += "{\"sStyle\": \"" + std::to_string(code) + "\", \"sTitle\": \"Title " + std::to_string(code) +
                 "\", \"sAuthors\": \"a;b;\", \"sYear\": \"2010\", \"sSource\": \"Journal\", \"sMedia\": \"Proc\", "
                 "\"sPage\": \"1-9\", \"sKeyWord\": \"k1;k2;\", \"sSummary\": \"line 1\\r\\nline 2\"}\n";
    }
    vemo::test::WriteFile(dir.path() / "in.jsonl", jsonl);
    ASSERT_EQ(RunTool({"write", "--format", "endnote", (dir.path() / "in.jsonl").string(), (dir.path() / "a.enw").string()}).status, 0);
    SRun firstRead = RunTool({"read", (dir.path() / "a.enw").string()});
    const SOutput a = Parse(firstRead.out);
    ASSERT_EQ(a.records.size(), 11u);
    for (int code = 1; code <= 11; ++code) {
        // Records must come back in the order written, as the type is looked up by position.
        const Object& r = a.records[code - 1];
        EXPECT_EQ(r.at("sStyle"), std::to_string(code));
        EXPECT_EQ(r.at("sAuthors"), "a;b;");
        // The line break inside the summary comes back as a single space. The first trip therefore
        // changes the text, and the second one below has to leave it alone.
        EXPECT_EQ(r.at("sSummary"), "line 1 line 2");
        // Checks for the member before using at(), which throws on an absent key; a lost media
        // then shows as a failed comparison with "".
        EXPECT_EQ(r.count("sMedia") ? r.at("sMedia") : "", "Proc");  // "%B": the media is not the journal
    }
    // The second trip starts from what the first one read, so a loss or change that only appears
    // on repeated saving is caught.
    vemo::test::WriteFile(dir.path() / "a.jsonl", firstRead.out);
    ASSERT_EQ(RunTool({"write", "--format", "endnote", (dir.path() / "a.jsonl").string(), (dir.path() / "b.enw").string()}).status, 0);
    const SOutput b = ReadOk(dir.path() / "b.enw");
    ASSERT_EQ(b.records.size(), a.records.size());
    for (size_t i = 0; i < a.records.size(); ++i) EXPECT_EQ(Only(a.records[i], carried), Only(b.records[i], carried));
    // The real export survives the trip too.
    ASSERT_EQ(RunTool({"convert", "--from", "endnote", Data("endnote-refer.enw").string(), "--to", "endnote",
                       (dir.path() / "c.enw").string()}).status, 0);
    // Both files go through the same reader, so any difference between the two comes from the
    // conversion.
    const SOutput orig = ReadOk(Data("endnote-refer.enw")), back = ReadOk(dir.path() / "c.enw");
    ASSERT_EQ(orig.records.size(), back.records.size());
    for (size_t i = 0; i < orig.records.size(); ++i) EXPECT_EQ(Only(orig.records[i], carried), Only(back.records[i], carried));
}

TEST(ExchangeTool, LatexLettersReachTheWrittenFilesAsUnicode) {
    vemo::test::TempDir dir;
    // Not const, because operator[] on a map needs a mutable object. It adds an absent key with an
    // empty value, so such a check fails without throwing.
    SOutput bib = ReadOk(Data("latex-escapes.bib"));
    ASSERT_EQ(bib.records.size(), 3u);
    const char* authors[] = {"Schröder, David;Lefèvre, Anaïs;Šimić, Ivan;",
                             "José Núñez;Jørgen Åström;François Brôlé;",
                             "Weiß, Karl;Łukasiewicz, Jan;Müller, Jürgen;"};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bib.records[i]["sAuthors"], authors[i]) << i;
    EXPECT_EQ(bib.records[1]["sTitle"], "Straßenverkehr und Dražen: A Study of Bernáth's Method");
    EXPECT_EQ(bib.records[1]["sSource"], "Proceedings of the Société Workshop");
    // The underscore must arrive bare: an escape left in a DOI would make it a different
    // identifier.
    EXPECT_EQ(bib.records[1]["sDOI"], "10.1000/conf_2021.12");
    EXPECT_EQ(bib.records[2]["sPublisher"], "Springer & Sohn");
    EXPECT_EQ(bib.records[0]["sPage"], "1520-1537");

    // Out to each UTF-8 format in one go and read back: the same letters, no command left.
    const std::set<std::string> carried{"sAuthors", "sTitle", "sYear", "sSource", "sPage", "sDOI"};
    for (const char* format : {"xml", "endnote"}) {
        const fs::path out = dir.path() / (std::string("out.") + format);
        SRun run = RunTool({"convert", "--from", "bibtex", Data("latex-escapes.bib").string(), "--to", format, out.string()});
        ASSERT_EQ(run.status, 0) << format << ": " << run.err;
        const std::string bytes = vemo::test::ReadFile(out);
        // Looks for the UTF-8 bytes themselves, so a letter written as a character reference in
        // the XML would fail here although it reads back the same.
        EXPECT_NE(bytes.find("Schröder"), std::string::npos) << format;
        // In UTF-8 the backslash byte is never part of another character, so finding none in the
        // whole file shows that no LaTeX command was carried over.
        EXPECT_EQ(bytes.find('\\'), std::string::npos) << format;
        const SOutput back = ReadOk(out);
        ASSERT_EQ(back.records.size(), bib.records.size()) << format;
        for (size_t i = 0; i < bib.records.size(); ++i) {
            EXPECT_EQ(Only(back.records[i], carried), Only(bib.records[i], carried)) << format << " " << i;
        }
    }
}

TEST(ExchangeTool, NoteExpressInGbkWritesBackTheSameBytes) {
    vemo::test::TempDir dir;
    // The code page is given by hand, so the test does not depend on GBK being detected.
    SRun read = RunTool({"read", "--codepage", "936", Data("noteexpress-written-gbk.txt").string()});
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(Parse(read.out).accepted, 3);
    vemo::test::WriteFile(dir.path() / "in.jsonl", read.out);
    const fs::path out = dir.path() / "out.txt";
    // Here the code page is set through the environment and not by an option, and it has to be 936
    // for the output to match the GBK fixture.
    ASSERT_EQ(RunTool({"write", "--format", "noteexpress", (dir.path() / "in.jsonl").string(), out.string()},
                      {"VEMO_ANSI_CODEPAGE=936"}).status, 0);
    // Compares raw bytes, not records, so the encoding, field order, spacing and line ends are all
    // fixed by the fixture.
    EXPECT_EQ(vemo::test::ReadFile(out), vemo::test::ReadFile(Data("noteexpress-written-gbk.txt")));
}

TEST(ExchangeTool, ConvertReadsAndWritesInOneGo) {
    vemo::test::TempDir dir;
    const fs::path out = dir.path() / "out.txt";
    SRun run = RunTool({"convert", "--from", "ris", Data("sciencedirect.ris").string(), "--to", "noteexpress", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    SOutput o = ReadOk(out);
    ASSERT_EQ(o.records.size(), 3u);
    EXPECT_EQ(o.records[1]["sTitle"], "Reference managers and the reproducibility of bibliographies");
    EXPECT_EQ(o.records[1]["sPage"], "101010-101018");
    // RIS can be read but is not accepted as a target. That and an input that cannot be opened
    // give status 2, an unknown command status 1.
    EXPECT_EQ(RunTool({"convert", "--from", "ris", Data("sciencedirect.ris").string(), "--to", "ris", out.string()}).status, 2);
    EXPECT_EQ(RunTool({"write", "--format", "xml", "/nonexistent.jsonl", out.string()}).status, 2);
    EXPECT_EQ(RunTool({"frobnicate"}).status, 1);
}

// Above the limit a RIS file is read in pieces, with what it holds; a file of another format
// above it is refused with its size, below and at it read whole.
// Files of every format are read whatever their size: at the size loaded whole and one byte
// past it (read a piece at a time), with the record after the limit; convert takes them too.
TEST(ExchangeTool, FilesOfAnySizeAndFormatAreRead) {
    vemo::test::TempDir dir;
    struct {
        const char* name;
        // Both files begin with head and first and end with tail. Only the large one has last,
        // placed behind the padding.
        std::string head, first, last, tail;
    } const files[] = {
        {"ris", "", "TY  - JOUR\nTI  - At the limit\nER  - \n", "TY  - JOUR\nTI  - Past the limit\nER  - \n", ""},
        {"bib", "@string{j = {Journal}}\n", "@article{a, title = {At the limit}, journal = j}\n",
         "@article{b, title = {Past the limit}, journal = j}\n", ""},
        {"enw", "", "%0 Book\n%T At the limit\n", "%0 Book\n%T Past the limit\n", ""},
        {"net", "", "{Reference Type}: Book\n{Title}: At the limit\n", "{Reference Type}: Book\n{Title}: Past the limit\n",
         ""},
        {"xml", "<?xml version='1.0' encoding='utf-8'?>\n<VEMONOTE>\n", "<DATA><Title>At the limit</Title></DATA>",
         "<DATA><Title>Past the limit</Title></DATA>", "\n</VEMONOTE>\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string start = f.head + f.first;
        // Empty lines fill the file to exactly 10,485,760 bytes, with the tail counted in. For
        // "ris" the start is 37 bytes and the tail empty, so 10,485,723 line ends follow.
        const std::string fits = start + std::string(10485760 - start.size() - f.tail.size(), '\n') + f.tail;
        ASSERT_EQ(fits.size(), 10485760u);
        const fs::path small = dir.path() / (std::string("fits.") + f.name);
        const fs::path large = dir.path() / (std::string("over.") + f.name);
        vemo::test::WriteFile(small, fits);
        // Here the padding alone reaches the limit, so the last record begins at offset 10,485,760
        // and the tail comes on top.
        vemo::test::WriteFile(large, start + std::string(10485760 - start.size(), '\n') + f.last + f.tail);
        EXPECT_EQ(ReadOk(small).accepted, 1);
        SOutput past = ReadOk(large);
        EXPECT_EQ(past.accepted, 2);
        ASSERT_EQ(past.records.size(), 2u);
        EXPECT_EQ(past.records[1]["sTitle"], "Past the limit");
        // The abbreviation j is defined in the first line and used after the limit, so string
        // definitions have to be remembered from one piece to the next.
        if (std::string(f.name) == "bib") EXPECT_EQ(past.records[1]["sSource"], "Journal");
        // Turns the short names into the format names the tool takes; "ris" and "xml" are the same
        // in both.
        SRun converted = RunTool({"convert", "--from", f.name == std::string("net") ? "noteexpress" : f.name == std::string("enw") ? "endnote"
                                  : f.name == std::string("bib") ? "bibtex" : f.name,
                                  large.string(), "--to", "endnote", (dir.path() / "out.enw").string()});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_NE(vemo::test::ReadFile(dir.path() / "out.enw").find("%T Past the limit"), std::string::npos);
        // Recognised by its first lines.
        SRun detected = RunTool({"detect", large.string()});
        EXPECT_EQ(detected.status, 0) << detected.err;
        // The first two characters are the one-digit format number and the space after it. The
        // large file must be recognised as the small one is by the library call.
        EXPECT_EQ(detected.out.substr(0, 2), std::to_string(DetectReferenceFormat(small.wstring())) + " ");
        if (std::string(f.name) == "xml") {
            // Written into a document larger than is loaded whole: appended, nothing lost.
            const fs::path jsonl = dir.path() / "one.jsonl";
            // The small file gives exactly one record, "At the limit". Appended to the two already
            // in the large document, it must come back third, with the order of the others
            // unchanged.
            vemo::test::WriteFile(jsonl, RunTool({"read", small.string()}).out);
            SRun written = RunTool({"write", "--format", "xml", jsonl.string(), large.string()});
            EXPECT_EQ(written.status, 0) << written.err;
            SOutput appended = ReadOk(large);
            ASSERT_EQ(appended.records.size(), 3u);
            EXPECT_EQ(appended.records[1]["sTitle"], "Past the limit");
            EXPECT_EQ(appended.records[2]["sTitle"], "At the limit");
        }
    }
}

// read takes every file piece by piece, its format told by its first megabyte: a file of up to
// 10,485,760 bytes is still read as its whole text is recognised, where that differs.
TEST(ExchangeTool, ReadRecognisesFilesAsTheirWholeTextIs) {
    vemo::test::TempDir dir;
    const std::string ris = "TY  - JOUR\r\nTI  - Late record\r\nAU  - Li, Si\r\nER  - \r\n";
    // 1,048,576 line ends, so that whatever follows lies outside the part the format is first told
    // by.
    const std::string filler(1 << 20, '\n');  // past the first megabyte
    const struct {
        const char* name;
        std::string bytes;
        // In file order; the number of titles is also the number of records expected.
        std::vector<std::string> titles;  // of the records read
    } files[] = {
        // RIS from its first line: read in pieces, every record.
        {"ris", ris + filler + ris, {"Late record", "Late record"}},
        // EndNote in the first megabyte, a RIS line after it: the whole text is RIS.
        {"endnote-then-ris", "%0 Book\n%T Early book\n\n" + filler + ris, {"Late record"}},
        // A document whose first megabyte holds a RIS line in a value: read as XML.
        {"xml", "<?xml version='1.0' encoding='utf-8'?>\n<VEMONOTE><DATA><Title>TY  - JOUR\n</Title></DATA>" + filler +
                    "<DATA><Title>Second</Title></DATA></VEMONOTE>\n",
         {"TY  - JOUR", "Second"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The names carry no usual file extension, so the format has to come from the content.
        const fs::path path = dir.path() / f.name;
        vemo::test::WriteFile(path, f.bytes);
        SOutput out = ReadOk(path);
        ASSERT_EQ(out.records.size(), f.titles.size());
        for (size_t i = 0; i < f.titles.size(); ++i) EXPECT_EQ(out.records[i]["sTitle"], f.titles[i]);
        // What the whole text gives, record for record.
        const std::wstring text = LoadTextFile(path.wstring(), 65001);
        EXPECT_EQ(out.accepted, static_cast<int>(ReadText(text, DetectTextFormat(text)).vecLiterature.size()));
    }
    // Zero bytes after an early line end (the first 32,768 bytes are looked at whole, not cut
    // at their last line end), in a small file and one read in pieces by its size.
    for (size_t size : {size_t{40000}, size_t{10485761}}) {
        const fs::path binary = dir.path() / ("binary-" + std::to_string(size));
        std::string bytes = "TY  - JOUR\nTI  - Not text\n";
        bytes.resize(size, '\0');
        // Gives the large file a line end every 65,536 bytes. The small one is shorter than that
        // and gets none after its two text lines.
        for (size_t at = 65536; at < size; at += 65536) bytes[at] = '\n';
        vemo::test::WriteFile(binary, bytes);
        // Naming the format must not get round the check for zero bytes, so both ways have to end
        // in the same refusal.
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--format", "ris"}}) {
            std::vector<std::string> args{"read"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(binary.string());
            SRun run = RunTool(args);
            EXPECT_EQ(run.status, 2) << size;
            EXPECT_NE(run.err.find("not a text file"), std::string::npos) << run.err;
        }
    }
    // An empty file reads as no record, with or without a format.
    vemo::test::WriteFile(dir.path() / "empty", "");
    // Status 3, no record, and not the status 2 given for files that are no text.
    EXPECT_EQ(RunTool({"read", (dir.path() / "empty").string()}).status, 3);
    EXPECT_EQ(RunTool({"read", "--format", "xml", (dir.path() / "empty").string()}).status, 3);
}

TEST(ExchangeTool, DamagedFilesNeverCrashOrHang) {
    vemo::test::TempDir dir;
    // The generator's sequence is laid down by the C++ standard, so a fixed seed gives the same
    // bytes on every run and a failure can be repeated.
    std::mt19937 rng(42);
    std::string binary(200000, '\0');
    for (auto& c : binary) c = static_cast<char>(rng());
    std::string highBytes(100000, '\0');
    // Sets the top bit and keeps the low seven, so every byte lies between 0x80 and 0xFF: 0x12
    // becomes 0x92. The file thus has no ASCII, no line end and no zero byte.
    for (auto& c : highBytes) c = static_cast<char>(0x80 | (rng() & 0x7F));
    const std::string longLine(kMaxReferenceFieldChars, 'x');  // as long as a field may be
    struct {
        const char* name;
        std::string bytes;
        // The fewest records a successful read may give. With 0, a file may also end in status 3,
        // no record.
        int minAccepted;
    } files[] = {
        {"binary", binary, 0},
        {"high-bytes", highBytes, 0},
        {"truncated.ris", "TY  - JOUR\r\nTI  - Complete\r\nER  - \r\nTY  - JOUR\r\nTI  - Cut in the mid", 2},
        {"truncated.enw", "%0 Book\n%T One\n\n%0 Book\n%T Tw", 2},
        {"truncated.xml", "<VEMONOTE><DATA><Title>One</Title></DATA><DATA><Tit", 0},
        {"unbalanced.bib", "@article{a,\n title = {Open {brace},\n year = 2001\n}\n@book{b,\n title = {Fine}\n}\n", 1},
        {"open-quote.bib", "@article{a,\n title = \"never closed\n}\n", 0},
        {"long-line.ris", "TY  - JOUR\nTI  - " + longLine + "\nER  - \n", 1},
        {"long-line.bib", "@misc{k, title = {" + longLine + "}}\n", 1},
        {"long-line.enw", "%0 Book\n%T " + longLine + "\n", 1},
        {"long-line.net", "{Reference Type}: Book\n{Title}: " + longLine + "\n", 1},
        {"long-line-no-break", longLine, 0},
        {"mixed-ends.ris", "TY  - JOUR\rTI  - CR only\rER  - \r\nTY  - JOUR\nTI  - LF\r\nER  - \n", 2},
        {"utf16-mark-then-utf8", "\xFF\xFETY  - JOUR\nTI  - x\nER  - \n", 0},
        {"brackets", std::string(100000, '[') + std::string(100000, '{'), 0},
        {"at-signs.bib", std::string(50000, '@') + "{\n", 0},
    };
    for (const auto& f : files) {
        const fs::path p = dir.path() / f.name;
        vemo::test::WriteFile(p, f.bytes);
        // A crash gives -1 or a shell status above 128, so it cannot pass for one of the three
        // statuses allowed below.
        SRun detected = RunTool({"read", p.string()});
        // 0 read, 2 not readable, 3 no record in it.
        ASSERT_TRUE(detected.status == 0 || detected.status == 2 || detected.status == 3)
            << f.name << ": " << detected.status;
        if (detected.status == 0) {
            EXPECT_GE(Parse(detected.out).accepted, f.minAccepted) << f.name;
        }
        // Allowed only where no record is demanded. The count line is still printed with 0
        // accepted, and the reason goes to standard error.
        if (detected.status == 3) {
            EXPECT_EQ(f.minAccepted, 0) << f.name;
            EXPECT_EQ(Parse(detected.out).accepted, 0) << f.name;
            EXPECT_NE(detected.err.find("no record could be read"), std::string::npos) << f.name;
        }
        if (detected.status == 2) {
            EXPECT_EQ(Lines(detected.err).size(), 1u) << f.name;
        }
        // Every reader on every file, in every code page the detection may give.
        for (unsigned cp : {65001u, 1200u, 1201u, 936u}) {
            const std::wstring text = LoadTextFile(p.wstring(), cp);
            for (int format = 0; format <= 4; ++format) {
                SReferenceReadResult r = ReadText(text, format);
                // The readers may accept or reject what they like here; the point is that each
                // call returns with a usable count.
                EXPECT_GE(r.nFailed, 0);
            }
            DetectTextFormat(text);
        }
    }
    // A file with zero bytes in it is no text.
    SRun bin = RunTool({"read", (dir.path() / "binary").string()});
    EXPECT_EQ(bin.status, 2);
    EXPECT_NE(bin.err.find("not a text file"), std::string::npos);
}
