// Golden tables: small files written after the formats' own descriptions and the exporters of
// today (see data/README.md), each record read with every field it gets listed, and each
// entry that cannot be taken listed with its place and reason.

#include <gtest/gtest.h>

#include <json/json.h>

#include <map>

#include "Code/CiteForge/Exchange/RecordJson.h"
#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"

using namespace exchange_test;

namespace {

using Fields = std::map<std::string, std::string>;

// Every field the record has, by member name (as citeforge-exchange read prints them).
Fields FieldsOf(const SLiteratureInfo& rec) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string why;
    const std::string json = RecordToJson(rec);
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    EXPECT_TRUE(r->parse(json.data(), json.data() + json.size(), &v, &why)) << why;
    Fields f;
    for (const auto& k : v.getMemberNames()) f[k] = v[k].asString();
    return f;
}

struct SGolden {
    const char* file;
    int format;
    std::vector<Fields> records;
    std::vector<std::string> rejected;  // DescribeRejection, for the tools
    unsigned codePage = 0;               // 0: as DetectFileCodePage tells
};

void Check(const SGolden& g) {
    const std::wstring path = Data(g.file).wstring();
    ASSERT_EQ(DetectReferenceFormat(path), g.format) << g.file;
    SReferenceReadResult r;
    ReadReferenceFile(path, g.codePage ? g.codePage : DetectFileCodePage(path), g.format, r);
    ASSERT_EQ(r.vecLiterature.size(), g.records.size()) << g.file;
    for (size_t i = 0; i < g.records.size(); ++i) {
        EXPECT_EQ(FieldsOf(*r.vecLiterature[i]), g.records[i]) << g.file << " record " << i + 1;
    }
    EXPECT_EQ(r.nFailed, static_cast<int>(g.rejected.size())) << g.file;
    std::vector<std::string> rejected;
    for (const auto& x : r.vecRejected) rejected.push_back(U8(DescribeRejection(x, false)));
    EXPECT_EQ(rejected, g.rejected) << g.file;
}

}  // namespace

// EndNote-, Zotero-, Mendeley-, Web of Science- and hand-written RIS: T2 as the journal, book
// or proceedings (Web of Science's month without year in DA dated in PY's year),
// N2 as the abstract only without AB, CY, repeated UR and PB, LA through the language table
// (an unknown one left empty), a long type name and one blank before the dash, an article
// number as the page, a record without title.
TEST(GoldenTables, RisOfTodaysExporters) {
    Check({"ris-exporters.ris", eRefFormatRis,
           {
               {{"sDOI", "10.1016/j.soilbio.2017.01.002"},
                {"sTitle", "Soil carbon turnover under long-term no-till management"},
                {"sAuthors", "Garcia, Maria;Okafor, Chidi;"}, {"sSource", "Soil Biology and Biochemistry"},
                {"sStyle", "5"}, {"sPubTime", "2017-03-15"}, {"sKeyWord", "soil organic carbon;tillage;"},
                {"sSummary", "No-till management changes the turnover of soil carbon. The effect depends on depth."},
                {"sLink", "https://doi.org/10.1016/j.soilbio.2017.01.002;https://www.sciencedirect.com/science/article/pii/S0038071717000028"},
                {"sYear", "2017"}, {"sPageCount", "10"}, {"sPage", "112-121"}, {"sVolume", "106"},
                {"sMedia", "Soil Biology and Biochemistry"}, {"sISSN", "0038-0717"}, {"sLCID", "1033"}},
               {{"sTitle", "Sediment transport in braided rivers"}, {"sAuthors", "Lindqvist, Erik;Bauer, Petra;"},
                {"sSource", "Handbook of Fluvial Geomorphology"}, {"sStyle", "1"}, {"sPubTime", "2015"},
                {"sYear", "2015"}, {"sPageCount", "23"}, {"sPage", "45-67"},
                {"sMedia", "Handbook of Fluvial Geomorphology"}, {"sISSN", "978-1-107-01234-5"},
                {"sPubLocate", "Cambridge"}, {"sPublisher", "Cambridge University Press"}, {"sLCID", "1031"}},
               {{"sTitle", "Streaming joins over sliding windows"}, {"sAuthors", "Moreau, Claire;"},
                {"sSource", "Proceedings of the 12th Workshop on Data Streams"}, {"sStyle", "4"},
                {"sPubTime", "2019"}, {"sYear", "2019"}, {"sPageCount", "8"}, {"sPage", "7-14"},
                {"sMedia", "Proceedings of the 12th Workshop on Data Streams"}, {"sPubLocate", "Lyon"},
                {"sPublisher", "ACM"}, {"sLCID", "1036"}},
               {{"sTitle", "Groundwater recharge estimates from satellite gravimetry"},
                {"sAuthors", "Tanaka, Hiro;"}, {"sSource", "Journal of Hydrology"}, {"sStyle", "5"},
                {"sPubTime", "2020"}, {"sSummary", "Satellite gravimetry constrains recharge."},
                {"sLink", "https://example.org/tanaka2020"}, {"sYear", "2020"}, {"sPeriod", "2"}, {"sPage", "e0815"},
                {"sVolume", "583"}, {"sMedia", "Journal of Hydrology"}, {"sLCID", "1033"}},
               {{"sTitle", "Ice sheet dynamics of the last glacial maximum"}, {"sAuthors", "Petrov, Ivan;"},
                {"sSource", "The Cryosphere"}, {"sStyle", "5"}, {"sPubTime", "2012"}, {"sYear", "2012"},
                {"sMedia", "The Cryosphere"}},
               {{"sDOI", "10.1175/JPO-D-19-0021.1"}, {"sTitle", "Tidal mixing over rough topography"},
                {"sAuthors", "Kowalski, Jan;Nakamura, Yuki;"}, {"sSource", "JOURNAL OF PHYSICAL OCEANOGRAPHY"},
                {"sStyle", "5"}, {"sPubTime", "2019-10"},
                {"sSummary", "Mixing rates over rough topography are estimated from microstructure profiles."},
                {"sYear", "2019"}, {"sPeriod", "10"}, {"sPageCount", "18"}, {"sPage", "2557-2574"},
                {"sVolume", "49"}, {"sMedia", "JOURNAL OF PHYSICAL OCEANOGRAPHY"}, {"sISSN", "0022-3670"},
                {"sLCID", "1033"}},
           },
           {"record 7 (line 96): no title: Journal Article; Nobody, N.; 2001; Journal Without Titles"}});
}

// Values continued on the following lines, indented or not, one of them starting with "ER"
// (no end mark); UTF-8 with a byte-order mark, Cyrillic and Chinese text, a short title as
// the only title.
TEST(GoldenTables, RisMultiLineValuesAndUtf8WithMark) {
    Check({"ris-multiline-bom.ris", eRefFormatRis,
           {
               {{"sTitle", "Wrapped values in the first record"}, {"sStyle", "5"},
                {"sSummary", "first line, ER then second line and at the end the last line"}, {"sLCID", "1033"}},
               {{"sTitle", "Wrapped values with indented continuation lines"}, {"sStyle", "5"},
                {"sSummary", "first line, ER then second line and at the end the last line"}, {"sLCID", "1033"}},
               {{"sTitle", "Continuation lines at the left margin"}, {"sStyle", "5"},
                {"sSummary", "first line, ER then second line and at the end the last line"}, {"sLCID", "1033"}},
               {{"sTitle", "Состояние рецепторного аппарата эндометрия"},
                {"sAuthors", "Соколова, Анна Петровна;王小明;"}, {"sSource", "Акушерство и гинекология"},
                {"sStyle", "5"}, {"sPubTime", "2009"},
                {"sSummary", "Состояние рецепторного аппарата эндометрия при гиперплазии The state of the receptor apparatus of the endometrium in hyperplasia"},
                {"sYear", "2009"}, {"sPeriod", "3"}, {"sPageCount", "6"}, {"sPage", "52-57"}, {"sVolume", "8"},
                {"sMedia", "Акушерство и гинекология"}, {"sLCID", "1049"}},
           },
           {}});
}

// @STRING macros with "#", month macros, crossref (a chapter's book title, year, publisher
// and place from its book, defined after it), LaTeX to text, biblatex date, subtitle,
// journaltitle, location, langid, an article number, @proceedings as a book, an original and
// its reprint apart by their dates, a record without title.
TEST(GoldenTables, BibTexMacrosCrossrefLatexAndBiblatex) {
    Check({"biblatex-macros.bib", eRefFormatBibTex,
           {
               {{"sTitle", "Fast Pattern Matching in Strings"}, {"sAuthors", "Donald E. Knuth;de la Cruz, Juan;"},
                {"sSource", "Journal of Computational Physics"}, {"sStyle", "5"}, {"sPubTime", "1977-06"},
                {"sKeyWord", "string matching;automata;algorithms;"}, {"sYear", "1977"}, {"sPeriod", "2"},
                {"sPageCount", "28"}, {"sPage", "323-350"}, {"sVolume", "6"},
                {"sMedia", "Journal of Computational Physics"}, {"sPublisher", "Cambridge University Press"},
                {"sLCID", "1033"}},
               {{"sTitle", "Should Tables Be Sorted?"}, {"sAuthors", "Andrew Chi-Chih Yao;"},
                {"sSource", "Proc. Fifteenth Annual Symposium on the Theory of Computing"}, {"sStyle", "4"},
                {"sPubTime", "1981"}, {"sYear", "1981"}, {"sPageCount", "9"}, {"sPage", "1-9"},
                {"sMedia", "Proc. Fifteenth Annual Symposium on the Theory of Computing"},
                {"sPubLocate", "Milwaukee, WI"}, {"sLCID", "1033"}},
               {{"sTitle", "Chapter on Rivers and Deltas"}, {"sAuthors", "Smith, Jane;"},
                {"sSource", "Rivers of the World"}, {"sStyle", "1"}, {"sPubTime", "2010"}, {"sYear", "2010"},
                {"sPageCount", "20"}, {"sPage", "11-30"}, {"sMedia", "Rivers of the World"},
                {"sPubLocate", "Berlin"}, {"sPublisher", "Springer"}, {"sLCID", "1033"}},
               {{"sTitle", "Rivers of the World"}, {"sSource", "Rivers of the World"}, {"sStyle", "1"},
                {"sPubTime", "2010"}, {"sYear", "2010"}, {"sMedia", "Rivers of the World"},
                {"sPubLocate", "Berlin"}, {"sPublisher", "Springer"}, {"sLCID", "1033"}},
               {{"sDOI", "10.1038/s42254_021"},
                {"sTitle", "Deep learning: A Review of Methods for Science — and Beyond"},
                {"sAuthors", "Lee, Min-jun;Müller, Jörg;"}, {"sSource", "Nature Reviews Physics"}, {"sStyle", "5"},
                {"sPubTime", "2021-05-03"}, {"sYear", "2021"}, {"sPage", "e0815"},
                {"sMedia", "Nature Reviews Physics"}, {"sPubLocate", "London"}, {"sLCID", "1031"}},
               {{"sTitle", "Proceedings of the 37th International Conference on Machine Learning"},
                {"sSource", "Proceedings of the 37th International Conference on Machine Learning"}, {"sStyle", "1"},
                {"sPubTime", "2020"}, {"sYear", "2020"},
                {"sMedia", "Proceedings of the 37th International Conference on Machine Learning"},
                {"sPublisher", "PMLR"}, {"sLCID", "1033"}},
               {{"sTitle", "On Things"}, {"sAuthors", "Old, Alan;"}, {"sSource", "Journal of Things"},
                {"sStyle", "5"}, {"sPubTime", "1950"}, {"sYear", "1950"}, {"sMedia", "Journal of Things"},
                {"sLCID", "1033"}},
               {{"sTitle", "On Things"}, {"sAuthors", "Old, Alan;"}, {"sSource", "Journal of Things"},
                {"sStyle", "5"}, {"sPubTime", "1990-11"}, {"sYear", "1990"}, {"sMedia", "Journal of Things"},
                {"sLCID", "1033"}},
           },
           {"record 9 (line 78): no title: Journal Article; Nobody, N.; 2000; Journal Without Titles"}});
}

// The older tagged layout: records separated by blank lines, the first without "%0", a value
// continued on the next line, place and language, an editor (not kept), a record without
// title.
TEST(GoldenTables, EndNoteRecordsSeparatedByBlankLines) {
    Check({"endnote-blocks.enw", eRefFormatEndNote,
           {
               {{"sTitle", "Fjord circulation in winter"}, {"sAuthors", "Andersen, Kari;Berg, Lars;"},
                {"sSource", "Estuarine, Coastal and Shelf Science"}, {"sStyle", "7"}, {"sPubTime", "2011"},
                {"sSummary", "Winter circulation in a sill fjord, observed over two seasons."}, {"sYear", "2011"},
                {"sPageCount", "12"}, {"sPage", "1-12"}, {"sVolume", "92"},
                {"sMediaEn", "Estuarine, Coastal and Shelf Science"},
                {"sMedia", "Estuarine, Coastal and Shelf Science"}, {"sLCID", "1033"}},
               {{"sTitle", "Urban hydrology"}, {"sAuthors", "Chen, Wei;"}, {"sSource", "Urban hydrology"},
                {"sStyle", "1"}, {"sPubTime", "2019"}, {"sYear", "2019"}, {"sMedia", "Urban hydrology"},
                {"sPubLocate", "Hoboken, NJ"}, {"sPublisher", "Wiley"}, {"sLCID", "1031"}},
           },
           {"record 3 (line 20): no title: Journal Article; Davis, Pat; 2003; Journal Without Titles"}});
}

// The date an online article or a web page was seen (RIS Y2 as Zotero writes it, with a time,
// and as EndNote writes it out; EndNote "%["; biblatex "urldate", whole or a month), and dates
// kept as precise as written: a year alone, a month ("2016/05//", "month = mar"), an ISO date
// in DA, a season that is no month.
TEST(GoldenTables, AccessDatesAndDatesAsPreciseAsWritten) {
    const Fields online = {{"sTitle", "Open data in hydrology"}, {"sAuthors", "Fischer, Anna;"},
                           {"sSource", "Hydrology and Earth System Sciences"}, {"sStyle", "5"}, {"sPubTime", "1998"},
                           {"sLink", "https://example.org/hess-2-101"}, {"sYear", "1998"}, {"sPageCount", "10"},
                           {"sPage", "101-110"}, {"sVolume", "2"}, {"sMedia", "Hydrology and Earth System Sciences"},
                           {"sAccessedTime", "2019-01-14"}, {"sLCID", "1033"}};
    Fields onlineMonth = online;
    onlineMonth["sAccessedTime"] = "2019-01";
    const Fields page = {{"sTitle", "River gauge data portal"}, {"sAuthors", "Water Agency;"}, {"sStyle", "7"},
                         {"sPubTime", "2016"}, {"sLink", "https://example.org/gauges"}, {"sYear", "2016"},
                         {"sAccessedTime", "2020-05-03"}, {"sLCID", "1033"}};
    Fields risPage = page;
    risPage["sStyle"] = "9";
    risPage["sPubTime"] = "2016-05";
    const Fields news = {{"sTitle", "Floods close the river port"}, {"sAuthors", "Berg, Lars;"},
                         {"sSource", "Harbour Times"}, {"sStyle", "9"}, {"sPubTime", "2011-03-08"}, {"sYear", "2011"},
                         {"sMedia", "Harbour Times"}, {"sLCID", "1033"}};
    Fields bibNews = news;
    bibNews["sStyle"] = "5";
    bibNews["sPubTime"] = "2011-03";
    const Fields season = {{"sTitle", "A note printed in some season"}, {"sAuthors", "Davis, Pat;"},
                           {"sSource", "Journal of Notes"}, {"sStyle", "5"}, {"sPubTime", "1987"}, {"sYear", "1987"},
                           {"sMedia", "Journal of Notes"}, {"sLCID", "1033"}};
    Check({"access-dates.ris", eRefFormatRis, {online, risPage, news, season}, {}});
    Check({"access-dates.bib", eRefFormatBibTex, {page, onlineMonth, season, bibNews}, {}});
    Fields enwOnline = online;
    enwOnline["sMediaEn"] = "Hydrology and Earth System Sciences";  // "%J" of a Western journal
    Check({"access-dates.enw", eRefFormatEndNote, {page, enwOnline}, {}});
}

// CNKI's NoteExpress export in GBK: its type names, the volume, ISSN, source database and a
// link holding "%0A"; the tags without a field (address, notes, the supervisor) are dropped.
TEST(GoldenTables, NoteExpressOfCnki) {
    Check({"cnki-noteexpress-gbk.net", eRefFormatNoteExpress,
           {
               {{"sTitle", "基于深度学习的中文文献引文推荐研究"}, {"sAuthors", "张三;李四;"}, {"sSource", "计算机学报"},
                {"sStyle", "5"}, {"sType", "CNKI"}, {"sPubTime", "2020"}, {"sKeyWord", "引文推荐;深度学习;"},
                {"sSummary", "本文提出一种基于深度学习的引文推荐方法。"}, {"sYear", "2020"}, {"sPeriod", "05"},
                {"sPageCount", "15"}, {"sPage", "901-915"}, {"sMedia", "计算机学报"}, {"sISSN", "0254-4164"},
                {"sLCID", "2052"}},
               {{"sTitle", "海平面变化的统计分析"}, {"sAuthors", "刘洋;"}, {"sStyle", "3"}, {"sType", "CNKI"},
                {"sPubTime", "2012"}, {"sLink", "https://kns.cnki.net/kcms/detail?v=a%0Ab"}, {"sYear", "2012"},
                {"sPublisher", "中国海洋大学"}, {"sLCID", "2052"}},
           },
           {},
           936});
}

// The XML reference file: every field element it names, the DataType and degree letters
// converted, "Notes" as the media and "LiteraGuid" kept, "EKeyword" not over "Keyword", a
// record without title.
TEST(GoldenTables, XmlReferenceFile) {
    Check({"vemonote.xml", eRefFormatXml,
           {
               {{"sTitle", "基于深度学习的中文文献引文推荐研究"}, {"sAuthors", "张三;李四;"}, {"sSource", "计算机学报"},
                {"sStyle", "5"}, {"sType", "CNKI"}, {"sPubTime", "2020-05-15"}, {"sKeyWord", "引文推荐;深度学习;"},
                {"sSummary", "本文提出一种基于深度学习的引文推荐方法。"}, {"sYear", "2020"}, {"sPeriod", "05"},
                {"sPageCount", "15"}, {"sPage", "901-915"}, {"sVolume", "43"}, {"sMedia", "计算机学报"},
                {"sISSN", "0254-4164"}, {"sLCID", "2052"}},
               {{"sTitle", "海平面变化的统计分析"}, {"sAuthors", "刘洋;"}, {"sSource", "中国海洋大学"}, {"sStyle", "3"},
                {"sPubTime", "2012"}, {"sYear", "2012"}, {"sDegree", "硕士"}, {"sTeacher", "王教授"},
                {"sMedia", "中国海洋大学"}, {"sLCID", "2052"}, {"sSchool", "中国海洋大学"}},
               {{"sDOI", "10.1016/j.joi.2020.101010"}, {"sTitle", "Reference managers & the reproducibility of bibliographies"},
                {"sAuthors", "Müller, Jürgen;O'Brien, Siobhán;"}, {"sSource", "Journal of Informetrics"}, {"sStyle", "8"},
                {"sPubTime", "2020"}, {"sYear", "2020"}, {"sMediaEn", "Journal of Informetrics"},
                {"sETitle", "Reference managers & bibliographies"}, {"sMedia", "J. Informetr."}, {"sLCID", "1033"},
                {"sLiterGuid", "7A1F0C2E9B3D4E5F8A6B7C8D9E0F1A2B"}},
           },
           {"record 4: no title: No title here"}});
}
