// Records of the data server cited in a document of wordhost with each shipped style: the
// marks and the reference list the add-in writes, read back from the saved file by python-docx.
// The records are those that reference files and users leave: Chinese and English entries,
// Western names in a Chinese entry, pinyin names, particles, hyphenated and apostrophe names,
// article numbers, an online article with the date it was read, a title with BibTeX's
// case-protecting braces and a key that is no DOI, a chapter of a book (BibTeX's @INBOOK is a
// book), surnames with a reading of their own (曾, 单) and an article without a journal name.

#include <gtest/gtest.h>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "tests/support/DocxReadBack.h"

namespace {

using namespace wordlink_test;

struct GoldenRecord {
    const wchar_t* authors;
    const wchar_t* title;
    const wchar_t* media;
    const wchar_t* year;
    const wchar_t* volume;
    const wchar_t* issue;
    const wchar_t* pages;
    const wchar_t* type;      // the record's type code (5 journal, 1 book)
    const wchar_t* language;  // a locale identifier
    const wchar_t* link;
    const wchar_t* accessed;
    const wchar_t* doi;
    const wchar_t* place;
    const wchar_t* publisher;
    const wchar_t* edition;
};

const GoldenRecord kRecords[] = {
    {L"李炳穆", L"理想的图书馆员和信息专家的素质与形象", L"图书情报工作", L"2000", L"", L"01", L"5-8", L"5", L"2052"},
    {L"Garcia, James;van der Berg, Lukas R.;de la Cruz, Anna C.", L"机器学习研究", L"计算机学报", L"2014", L"3", L"2",
     L"e0815", L"5", L"2052"},
    {L"Zhang, Xiaoming;Robinson, Yuki M.", L"汉语研究", L"中国语文", L"2013", L"", L"", L"12-15", L"5", L"2052"},
    {L"O'Brien, Ian;Williams-Ellis, Amabel;d'angelo, maria;Müller, Jean-Paul", L"Can recognition be learned?",
     L"Bioinformatics", L"2008", L"71", L"6", L"281-270", L"5", L"1033", L"https://example.org/a", L"2020-01-02"},
    {L"Marx, Karl;Lindgren, Astrid;Glattauer, Daniel", L"{VLSI} design for {F}rench speakers", L"Nature", L"2014", L"",
     L"", L"e0815", L"5", L"1033", L"", L"", L"25379018A44945CE288B6DBBC6A4FB0D"},
    {L"Knuth, Donald E.", L"Sorting and searching", L"", L"1998", L"", L"", L"1-20", L"1", L"1033", L"", L"", L"",
     L"Reading, MA", L"Addison-Wesley", L"2"},
    {L"曾国藩", L"家书", L"文史", L"1990", L"", L"", L"", L"5", L"2052"},
    {L"单田芳", L"评书", L"曲艺", L"1985", L"", L"", L"", L"5", L"2052"},
    {L"张三", L"无刊名", L"", L"2014", L"", L"", L"", L"5", L"2052"},
};

const struct StyleCase {
    const wchar_t* file;
    const char* heading;
    std::vector<std::string> marks;    // one per record, in the order of citation
    std::vector<std::string> entries;  // the list as printed
} kStyles[] = {
    {L"国标7714-2005.els",
     "参考文献",
     {"[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"},
     {"[1] 李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8.",
      "[2] GARCIA J, VAN DER BERG L R, DE LA CRUZ A C. 机器学习研究[J]. 计算机学报, 2014, 3(2): e0815.",
      "[3] ZHANG Xiaoming, ROBINSON Y M. 汉语研究[J]. 中国语文, 2013: 12-15.",
      "[4] O'BRIEN I, WILLIAMS-ELLIS A, D'ANGELO M, et al. Can recognition be learned?[J/OL]. Bioinformatics, 2008, "
      "71(6): 270-281[2020-01-02]. https://example.org/a.",
      "[5] MARX K, LINDGREN A, GLATTAUER D. VLSI design for French speakers[J]. Nature, 2014: e0815.",
      "[6] KNUTH D E. Sorting and searching[M]. 2nd ed. Reading, MA: Addison-Wesley, 1998: 1-20.",
      "[7] 曾国藩. 家书[J]. 文史, 1990.", "[8] 单田芳. 评书[J]. 曲艺, 1985.", "[9] 张三. 无刊名[J]. 2014."}},
    {L"Vemo标准样式.els",
     "参考文献",
     {"[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"},
     {"[1] 李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8.",
      "[2] Garcia J, van der Berg L R, de la Cruz A C. 机器学习研究[J]. 计算机学报, 2014, 3(2): e0815.",
      "[3] Zhang X, Robinson Y M. 汉语研究[J]. 中国语文, 2013: 12-15.",
      "[4] O'Brien I, Williams-Ellis A, D'Angelo M and Müller J. Can recognition be learned?[J/OL]. Bioinformatics, "
      "2008, 71(6): 270-281[2020-1-2]. https://example.org/a.",
      "[5] Marx K, Lindgren A and Glattauer D. VLSI design for French speakers[J]. Nature, 2014: e0815.",
      "[6] Knuth D E. Sorting and searching[M]. 2nd ed. Reading, MA: Addison-Wesley, 1998: 1-20.",
      "[7] 曾国藩. 家书[J]. 文史, 1990.", "[8] 单田芳. 评书[J]. 曲艺, 1985.", "[9] 张三. 无刊名[J]. 2014."}},
    {L"APA.els",
     "References",
     {"(李炳穆, 2000)", "(Garcia et al., 2014)", "(Zhang & Robinson, 2013)", "(O'Brien et al., 2008)",
      "(Marx et al., 2014)", "(Knuth, 1998)", "(曾国藩, 1990)", "(单田芳, 1985)", "(张三, 2014)"},
     {"李炳穆. (2000). 理想的图书馆员和信息专家的素质与形象. 图书情报工作(1), 5–8.",
      "单田芳. (1985). 评书. 曲艺.",
      "曾国藩. (1990). 家书. 文史.",
      "张三. (2014). 无刊名.",
      "Garcia, J., van der Berg, L. R., de la Cruz, A. C. (2014). 机器学习研究. 计算机学报, 3(2), e0815.",
      "Knuth, D. E. (1998). Sorting and searching (2nd ed.). Addison-Wesley.",
      "Marx, K., Lindgren, A., & Glattauer, D. (2014). VLSI design for French speakers. Nature, e0815.",
      "O'Brien, I., Williams-Ellis, A., D'Angelo, M., & Müller, J.-P. (2008). Can recognition be learned? "
      "Bioinformatics, 71(6), 270–281. https://example.org/a",
      "Zhang, X., Robinson, Y. M. (2013). 汉语研究. 中国语文, 12–15."}},
};

class GoldenCitations : public CitationsWithFixture {
protected:
    void SetUp() override {
        CitationsWithFixture::SetUp();
        if (HasFatalFailure()) return;
        ISwitchboard& sb = *m_vault.get();
        first = records.size();
        for (const GoldenRecord& g : kRecords) {
            auto r = std::make_shared<SLiteratureInfo>();
            r->sAuthors = g.authors;
            r->sTitle = g.title;
            r->sMedia = g.media;
            r->sYear = g.year;
            r->sVolume = g.volume;
            r->sPeriod = g.issue;
            r->sPage = g.pages;
            r->sStyle = g.type;
            r->sLCID = g.language;
            r->sLink = g.link ? g.link : L"";
            r->sAccessedTime = g.accessed ? g.accessed : L"";
            r->sDOI = g.doi ? g.doi : L"";
            r->sPubLocate = g.place ? g.place : L"";
            r->sPublisher = g.publisher ? g.publisher : L"";
            r->sVersions = g.edition ? g.edition : L"";
            records.push_back(rv::SeedRecord(sb, kUser, unit, folder, r));
        }
    }
    size_t first = 0;
};

// The body paragraph ("正文 " and the marks, a blank after each) and the list's entries after
// its heading, as python-docx reads the saved document.
void ReadBack(const std::vector<std::string>& paragraphs, const std::string& heading, std::string& body,
              std::vector<std::string>& entries) {
    bool in = false;
    for (const std::string& p : paragraphs) {
        if (p.rfind("正文", 0) == 0 && body.empty()) body = p;
        if (in && !p.empty()) entries.push_back(p);
        if (p.size() >= heading.size() && p.compare(p.size() - heading.size(), heading.size(), heading) == 0) in = true;
    }
}

TEST_F(GoldenCitations, EachShippedStylePrintsTheMarksAndTheListAsItsStandardDoes) {
    std::vector<std::vector<int>> groups;
    for (size_t i = 0; i < std::size(kRecords); ++i) groups.push_back({static_cast<int>(first + i)});
    for (const StyleCase& s : kStyles) {
        const std::string name = vemo::text::WideToUtf8(s.file);
        const Fixture f = Make("golden-" + std::to_string(&s - kStyles) + ".docx", groups, nullptr, s.file);
        const fs::path out = vemo::test::Root() / ("golden-" + std::to_string(&s - kStyles) + "-updated.docx");
        HostRun r = Host({f.file.string(), "--press", "UpdateRef", "--save", out.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const std::vector<std::string> paragraphs = vemo::test::DocxParagraphs(out);
        std::string body;
        std::vector<std::string> entries;
        ReadBack(paragraphs, s.heading, body, entries);
        std::string all;
        for (const auto& p : paragraphs) all += p + "\n";
        std::string marks = "正文 ";
        for (const std::string& m : s.marks) marks += m + " ";
        EXPECT_EQ(body, marks) << name << ":\n" << all;
        EXPECT_EQ(entries, s.entries) << name << ":\n" << all;
    }
}

}  // namespace
