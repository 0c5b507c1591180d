// The rules of the import and export that need no data server: names of new units and
// folders, the formatter's field map and type keys, web-page file names, download tasks.
#include <gtest/gtest.h>

#include <set>

#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Code/CiteForge/Exchange/ReferenceFile.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Code/CiteForge/Transfer/DownloadTask.h"
#include "Code/CiteForge/Transfer/ImportNames.h"
#include "Code/CiteForge/Transfer/ProgressTask.h"
#include "Code/CiteForge/Transfer/ReferenceExport.h"
#include "Platform/Text/Unicode.h"

using namespace citeforge;

namespace {

// Both validators are compared with this text character by character, the \r included, so a change
// of wording in the validators has to be made here too. It mentions empty names, yet a blank name
// gets its own message in the table below.
const std::wstring kBad = L"名称不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的名称。";

// Every name goes through both validators, and an empty answer means the name is accepted. The
// rows of most value are those where the two answers differ.
TEST(ImportNames, FolderAndUnitNames) {
    // The folder rule stops at 50 characters: 50 pass and 51 are refused, while the unit rule
    // takes both. A name of spaces is empty to both rules, a single tab only to the unit rule. The
    // opening curly quote is refused by both, the closing one only by the folder rule.
    struct SCase {
        std::wstring name;
        std::wstring folder;  // ValidateFolderName's answer
        std::wstring unit;    // ValidateVunName's answer
    } const cases[] = {
        {L"文献夹", L"", L""},
        {std::wstring(50, L'x'), L"", L""},
        {std::wstring(51, L'x'), L"文献夹名称不能超过50个字符", L""},
        {L"   ", L"文献夹名称不能为空", L"学习单元名称不能为空。"},
        {L"\t", L"", L"学习单元名称不能为空。"},
        {L"a&b", kBad, kBad},
        {L"a#b", kBad, kBad},
        {L"a\u201Cb", kBad, kBad},
        {L"a\u201Db", kBad, L""},
        {L"x/y", kBad, kBad},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidateFolderName(c.name), c.folder) << vemo::text::WideToUtf8(c.name);
        EXPECT_EQ(ValidateVunName(c.name), c.unit) << vemo::text::WideToUtf8(c.name);
    }
}

// A type code outside 1 to 11, an empty one and one that is no number all end at "general", so a
// record with a damaged type still finds a group in the style.
TEST(ExportFields, TypeKeysAndEveryKeyOfTheFieldMap) {
    const std::pair<const wchar_t*, const wchar_t*> keys[] = {
        {L"1", L"book"},       {L"2", L"collection"}, {L"3", L"degree"},   {L"4", L"conference"},
        {L"5", L"journal"},    {L"6", L"eBulletin"},  {L"7", L"general"},  {L"8", L"standard"},
        {L"9", L"newspaper"},  {L"10", L"report"},    {L"11", L"patent"},  {L"12", L"general"},
        {L"", L"general"},     {L"abc", L"general"},
    };
    for (const auto& [code, key] : keys) EXPECT_EQ(StyleTypeKey(code), key) << vemo::text::WideToUtf8(code);

    SLiteratureInfo r;
    r.sTitle = L"T";
    r.sStyle = L"3";
    r.sPublisher = L"P";
    r.sVersions = L"V";
    r.sAccessedTime = L"2020-01-01";
    r.sLCID = L"2052";
    LiteralFieldMap fields;
    LiteratureToStyleFields(r, fields);
    // The record sets six members, yet the map holds 38 entries, because unset members are entered
    // with empty text. The size has to be checked before the lookups below: indexing adds a
    // missing key and would hide a wrong count.
    EXPECT_EQ(fields.size(), 38u);
    EXPECT_EQ(fields[L"Title"], L"T");
    EXPECT_EQ(fields[L"Type"], L"degree");
    EXPECT_EQ(fields[L"Press"], L"P");
    EXPECT_EQ(fields[L"Version"], L"V");
    EXPECT_EQ(fields[L"AccessedDate"], L"2020-01-01");
    // The locale number goes into the map as it stands; turning 2052 into a language name is not
    // the work of this step.
    EXPECT_EQ(fields[L"Language"], L"2052");
    // count() proves that the key exists, which an indexed lookup alone cannot, since it would
    // create the entry and find it empty.
    EXPECT_TRUE(fields.count(L"InternationalClassification") && fields[L"DOI"].empty());
}

TEST(ExportFields, TheDefaultStyleLivesInTheProductFolder) {
    const std::wstring folder = GetProductDocumentsFolder(L"Vemo Lumio");
    EXPECT_NE(folder.find(L"Ostar\\Vemo Lumio\\"), std::wstring::npos);
    // The closing backslash is part of the contract, because the path of the default style is
    // formed by appending to the folder without another separator.
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_EQ(GetDefaultStyleFile(), folder + L"DefaultStyle\\国标7714-2005.els");
}

// Records read from files other programs wrote, formatted by the shipped numeric style as the
// citation export formats them: type codes, the cut-off after three authors, volume(issue): pages.
TEST(ExportFields, ShippedNumericStyleFormatsRecordsOfRealFiles) {
    literalstyle::Style style;
    // Without a completely read style every comparison below would fail for the same reason, so
    // the test stops here.
    ASSERT_TRUE(ReadStyleFile(DefaultStylePath(L"国标7714-2005.els"), style));
    // The expected entries are kept in UTF-8 whatever the code page of the input file, which is
    // 936 (GBK) for one of them.
    const struct {
        const char* file;
        unsigned codePage;
        std::vector<std::string> entries;
    } cases[] = {
        {"sciencedirect.ris", 65001,
         {"[1]ALI Z, QI G, KEFALAS P. Deep learning for citation recommendation: A survey[J/OL]. Information "
          "Processing & Management, 2021, 58(4): 102581. "
          "https://www.sciencedirect.com/science/article/pii/S0306457321000911.",
          "[2]MÜLLER J, O'BRIEN S. Reference managers and the reproducibility of bibliographies[J/OL]. Journal of "
          "Informetrics, 2020, 14(2): 101010-101018. https://www.sciencedirect.com/science/article/pii/S1751157719304031.",
          "[3]NGUYEN T H, SMITH A. Chapter 3 - Metadata exchange formats[M/OL]. [S.l.]: Academic Press, 2018: 45-67. "
          "https://www.sciencedirect.com/science/article/pii/B9780120000000000031."}},
        {"cnki-endnote-gbk.txt", 936,
         {"[1]张三, 李四. 基于深度学习的中文文献引文推荐研究[J]. 计算机学报, 2020, 43(5): 901-915.",
          // The university of a thesis comes in the publisher tag, which is not the school.
          "[2]刘洋. 海平面变化的统计分析[D]. 大学缺失, 2012."}},
        {"scholar.bib", 65001,
         {"[1]ALI Z, QI G, KEFALAS P. Deep learning for citation recommendation: A survey[J]. Information "
          "Processing & Management, 2021, 58(4).",
          "[2]VASWANI A, SHAZEER N, PARMAR N, et al. Attention is all you need[C]//Advances in neural information "
          "processing systems. [S.l.]: [s.n.], 2017: 5998-6008.",
          "[3]CHEN M. Adaptive filters for speech enhancement[D]. Tsinghua University, 2014."}},
        {"endnote-refer.enw", 65001,
         {"[1]ZHANG S, LI S, WANG W. Long-term monitoring of urban air quality with low-cost sensors[J/OL]. "
          "Atmospheric Environment, 2016, 141: 12-19. http://dx.doi.org/10.1016/j.atmosenv.2016.06.001?utm=a%0Ab.",
          "[2]NGUYEN T H. Metadata exchange formats[M]. [S.l.]: Academic Press, 2018: 45-67.",
          "[3]CHEN M. Adaptive filters for speech enhancement[D]. 大学缺失, 2014."}},
        {"zotero-zh.ris", 65001,
         {// The journal's name comes in "T2".
          "[1]张三, 李四. 基于深度学习的中文文献引文推荐研究[J]. 计算机学报, 2020, 43(5): 901-915.",
          "[2]王五. 信息检索导论[M]. [出版地不详]: 高等教育出版社, 2015.",
          "[3]DOE J. Notes on RIS exports[N/OL]. 报纸名称缺失, 2022. https://example.org/blog/ris."}},
    };
    for (const auto& c : cases) {
        const std::wstring path = vemo::text::Utf8ToWide(std::string(EXCHANGE_TEST_DATA "/") + c.file);
        SReferenceReadResult read;
        ReadReferenceFile(path, c.codePage, DetectReferenceFormat(path), read);
        std::vector<std::string> entries;
        // Numbering starts again with each file: ++n gives the first record 1, hence "[1]" at the
        // head of every expected list.
        int n = 0;
        for (const auto& record : read.vecLiterature) {
            LiteralFieldMap fields;
            LiteratureToStyleFields(*record, fields);
            // A new formatter for each record keeps anything set while formatting one entry from
            // reaching the next. The style is handed over first and the name settings are loaded
            // before formatting.
            CLiteralDataHanding formatter(&style);
            formatter.LoadNameSettings();
            std::wstring entry;
            EXPECT_EQ(formatter.FormatReference(fields, entry, ++n), 1) << c.file;
            entries.push_back(vemo::text::WideToUtf8(entry));
        }
        // Comparing whole lists also catches a record too many, one too few, or a changed order.
        EXPECT_EQ(entries, c.entries) << c.file;
    }
}

// Each of the nine forbidden characters becomes one underscore, so the length of the name stays
// the same; blanks, brackets and Chinese characters are kept. The GUID text is 32 upper-case
// hexadecimal digits, without braces or hyphens.
TEST(WebPageNames, ForbiddenCharactersBecomeUnderscores) {
    EXPECT_EQ(CleanWebPageName(L"a/b?"), L"a_b_");
    EXPECT_EQ(CleanWebPageName(L"\\/:*?\"<>|"), L"_________");
    EXPECT_EQ(CleanWebPageName(L"页面 (1)"), L"页面 (1)");
    const std::wstring g = MakeGuidText();
    EXPECT_EQ(g.size(), 32u);
    EXPECT_EQ(g.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    EXPECT_NE(MakeGuidText(), g);
}

TEST(DownloadTaskText, TheDocumentAndItsPortions) {
    // The GUIDs are given as B, A and written as A, B, the order of the set.
    EXPECT_EQ(DownloadLiterature::ConstructCmdTxt(L"V1", L"user", {L"B", L"A"}),
              L"<UserName sUserName=\"user\"><VunGuid sVunGuid=\"V1\"><LiterGuid>A</LiterGuid><LiterGuid>B</LiterGuid>"
              L"</VunGuid></UserName>");
    EXPECT_EQ(DownloadLiterature::ConstructCmdTxt(L"V1", L"u", {}),
              L"<UserName sUserName=\"u\"><VunGuid sVunGuid=\"V1\"/></UserName>");
    std::set<std::wstring> guids;
    // Starting at 100 keeps all numbers three digits long, G100 to G160. With at most 30 GUIDs in
    // a text, 61 need three texts: two full ones cannot hold the last.
    for (int i = 0; i < 61; ++i) guids.insert(L"G" + std::to_wstring(100 + i));
    const auto texts = DownloadLiterature::TaskTexts(L"V", L"u", guids);
    ASSERT_EQ(texts.size(), 3u);
    size_t total = 0;
    for (const auto& t : texts) {
        size_t n = 0;
        // Only opening tags are counted. The search goes on from at + 1, since starting at the
        // same place would find the same tag for ever.
        for (size_t at = t.find(L"<LiterGuid>"); at != std::wstring::npos; at = t.find(L"<LiterGuid>", at + 1)) ++n;
        EXPECT_LE(n, 30u);
        // One text must fit one receive of the service.
        EXPECT_LE(t.size(), 2048u);
        total += n;
    }
    EXPECT_EQ(total, 61u);
    EXPECT_EQ(DownloadLiterature::TaskTexts(L"V", L"u", {L"A"}).size(), 1u);
}

}  // namespace
