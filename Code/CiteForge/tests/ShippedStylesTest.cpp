// The three shipped styles against entries written out by hand from the rules they follow:
// the national standard's numeric entries, the system's own numeric style and the author-date
// entries, for Chinese and English records of every kind, through the real citeforge-cite
// program and the built style files; and a bibliography of 1,000 generated records.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/CiteForge/tests/StyleFixture.h"
#include "Header/CiteForge/StyleFields.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Platform/Text/Collation.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

namespace fs = std::filesystem;
using test::Cite;

// The path starts from the directory of the test binaries, so the tests read the styles of the
// build tree they were built in, whatever the working directory. Two of the three names hold
// Chinese characters; u8path takes the bytes as UTF-8 instead of the platform's narrow encoding.
std::string Shipped(const char* name) {
    return (vemo::test::BinDir() / ".." / "share" / "DefaultStyle" / fs::u8path(name)).string();
}

// These three arrays also serve as identities: ABibliographyOfAThousandRecords compares its loop
// variable with them by address, not by text. A style passed there as a fresh literal or a copied
// string would print the same name and still take the wrong branch.
const char kNumeric[] = "国标7714-2005.els";
const char kOwn[] = "Vemo标准样式.els";
const char kAuthorDate[] = "APA.els";

// Record -> entry of the national standard, of the system's own style (both without their
// number) and of the author-date style.
const struct Golden {
    // One JSON object on one line, without the newline, which the tests add. Some values are given
    // in a form that must not be printed as it stands: issue "01" becomes 1, pages "281-270"
    // become 270-281, edition "1" disappears, and a DOI may come bare or already as a link.
    const char* record;
    // More than three authors are cut after the third: 张三;李四;王五;赵六 gives "张三, 李四, 王五, 等", an
    // English record "et al.". Western family names are in capitals. The record's language decides
    // on a pinyin given name: "Li, Jiangning" in a Chinese record gives "LI Jiangning", "Chen,
    // Xiao" in an English one "CHEN X".
    const char* numeric;
    // Close to the numeric entry, but with every author listed, "and" before the last one in
    // English entries, family names not in capitals, and dates without leading zeros: accessed
    // 2002-04-15 gives [2002-4-15]. A Chinese edition reads 第3版 where the numeric entry has 3版.
    const char* own;
    // Page ranges take an en dash here, not a hyphen, so the two must not be mixed up when an
    // entry is edited. The record with 22 authors shows the cut of long lists: the first 19 are
    // printed, then ". . ." and the last, so Reynolds and Jenne are missing.
    const char* authorDate;
} kGolden[] = {
    {R"x({"Type":"journal","Language":"2052","Authors":"李炳穆","Title":"理想的图书馆员和信息专家的素质与形象","Media":"图书情报工作","Year":"2000","Issue":"01","PageScope":"5-8"})x",
     R"x(李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8.)x",
     R"x(李炳穆. 理想的图书馆员和信息专家的素质与形象[J]. 图书情报工作, 2000(1): 5-8.)x",
     R"x(李炳穆. (2000). 理想的图书馆员和信息专家的素质与形象. 图书情报工作(1), 5–8.)x"},
    {R"x({"Type":"journal","Language":"zh-CHS","Authors":"张三;李四;王五;赵六","Title":"蓝田生物群的发现","Media":"科学通报","Year":"2012","Volume":"55","Issue":"34","PageScope":"3219"})x",
     R"x(张三, 李四, 王五, 等. 蓝田生物群的发现[J]. 科学通报, 2012, 55(34): 3219.)x",
     R"x(张三, 李四, 王五, 赵六. 蓝田生物群的发现[J]. 科学通报, 2012, 55(34): 3219.)x",
     R"x(张三, 李四, 王五, 赵六. (2012). 蓝田生物群的发现. 科学通报, 55(34), 3219.)x"},
    {R"x({"Type":"journal","Language":"zh-CHS","Authors":"Li, Jiangning;陶仁骥","Title":"密码学与数学","Media":"自然杂志","Year":"1984","Volume":"7","Issue":"7","PageScope":"527-530"})x",
     R"x(LI Jiangning, 陶仁骥. 密码学与数学[J]. 自然杂志, 1984, 7(7): 527-530.)x",
     R"x(Li J, 陶仁骥. 密码学与数学[J]. 自然杂志, 1984, 7(7): 527-530.)x",
     R"x(Li, J., 陶仁骥. (1984). 密码学与数学. 自然杂志, 7(7), 527–530.)x"},
    {R"x({"Type":"journal","Language":"en","Authors":"lefèvre, anne sophie;O'Brien, Ian;d'angelo, maria;Williams-Ellis, Amabel","Title":"Can recognition be learned?","Media":"Bioinformatics","Year":"2008","Volume":"71","Issue":"6","PageScope":"281-270","DOI":"https://doi.org/10.1093/bioinformatics/btn123"})x",
     R"x(LEFÈVRE A S, O'BRIEN I, D'ANGELO M, et al. Can recognition be learned?[J]. Bioinformatics, 2008, 71(6): 270-281.)x",
     R"x(Lefèvre A S, O'Brien I, D'Angelo M and Williams-Ellis A. Can recognition be learned?[J]. Bioinformatics, 2008, 71(6): 270-281.)x",
     R"x(Lefèvre, A. S., O'Brien, I., D'Angelo, M., & Williams-Ellis, A. (2008). Can recognition be learned? Bioinformatics, 71(6), 270–281. https://doi.org/10.1093/bioinformatics/btn123)x"},
    {R"x({"Type":"journal","Language":"en","Authors":"Kalnay, E.;Kanamitsu, M.;Kistler, R.;Collins, W.;Deaven, D.;Gandin, L.;Iredell, M.;Saha, S.;White, G.;Woollen, J.;Zhu, Y.;Chelliah, M.;Ebisuzaki, W.;Higgins, W.;Janowiak, J.;Mo, K. C.;Ropelewski, C.;Wang, J.;Leetmaa, A.;Reynolds, R.;Jenne, R.;Joseph, D.","Title":"The NCEP/NCAR 40-year reanalysis project","Media":"Bulletin of the American Meteorological Society","Year":"1996","Volume":"77","Issue":"3","PageScope":"437-471","DOI":"10.1175/1520-0477(1996)077<0437:TNYRP>2.0.CO;2"})x",
     R"x(KALNAY E, KANAMITSU M, KISTLER R, et al. The NCEP/NCAR 40-year reanalysis project[J]. Bulletin of the American Meteorological Society, 1996, 77(3): 437-471.)x",
     R"x(Kalnay E, Kanamitsu M, Kistler R, Collins W, Deaven D, Gandin L, Iredell M, Saha S, White G, Woollen J, Zhu Y, Chelliah M, Ebisuzaki W, Higgins W, Janowiak J, Mo K C, Ropelewski C, Wang J, Leetmaa A, Reynolds R, Jenne R and Joseph D. The NCEP/NCAR 40-year reanalysis project[J]. Bulletin of the American Meteorological Society, 1996, 77(3): 437-471.)x",
     R"x(Kalnay, E., Kanamitsu, M., Kistler, R., Collins, W., Deaven, D., Gandin, L., Iredell, M., Saha, S., White, G., Woollen, J., Zhu, Y., Chelliah, M., Ebisuzaki, W., Higgins, W., Janowiak, J., Mo, K. C., Ropelewski, C., Wang, J., Leetmaa, A., . . . Joseph, D. (1996). The NCEP/NCAR 40-year reanalysis project. Bulletin of the American Meteorological Society, 77(3), 437–471. https://doi.org/10.1175/1520-0477(1996)077<0437:TNYRP>2.0.CO;2)x"},
    {R"x({"Type":"book","Language":"en","Authors":"Chen, Xiao;Šimić, Carla","Title":"Approach to networked systems","Version":"4","Place":"Hoboken, NJ","Press":"Wiley","Year":"1986","PageScope":"1145-1173"})x",
     R"x(CHEN X, ŠIMIĆ C. Approach to networked systems[M]. 4th ed. Hoboken, NJ: Wiley, 1986: 1145-1173.)x",
     R"x(Chen X and Šimić C. Approach to networked systems[M]. 4th ed. Hoboken, NJ: Wiley, 1986: 1145-1173.)x",
     R"x(Chen, X., & Šimić, C. (1986). Approach to networked systems (4th ed.). Wiley.)x"},
    {R"x({"Type":"book","Language":"zh-CHS","Authors":"余敏","Title":"出版集团研究","Version":"3","Place":"北京","Press":"中国书籍出版社","Year":"2001","PageScope":"179-193"})x",
     R"x(余敏. 出版集团研究[M]. 3版. 北京: 中国书籍出版社, 2001: 179-193.)x",
     R"x(余敏. 出版集团研究[M]. 第3版. 北京: 中国书籍出版社, 2001: 179-193.)x",
     R"x(余敏. (2001). 出版集团研究 (第3版). 中国书籍出版社.)x"},
    {R"x({"Type":"book","Language":"zh-CHS","Authors":"赵凯华;罗蔚茵","Title":"新概念物理教程: 力学","Version":"1","Place":"北京","Press":"高等教育出版社","Year":"1995"})x",
     R"x(赵凯华, 罗蔚茵. 新概念物理教程: 力学[M]. 北京: 高等教育出版社, 1995.)x",
     R"x(赵凯华, 罗蔚茵. 新概念物理教程: 力学[M]. 北京: 高等教育出版社, 1995.)x",
     R"x(赵凯华, 罗蔚茵. (1995). 新概念物理教程: 力学. 高等教育出版社.)x"},
    {R"x({"Type":"degree","Language":"zh-CHS","Authors":"张志祥","Title":"间断动力系统的随机扰动及其在守恒律方程中的应用","City":"北京","School":"北京大学","Year":"1998","Degree":"博士学位论文"})x",
     R"x(张志祥. 间断动力系统的随机扰动及其在守恒律方程中的应用[D]. 北京: 北京大学, 1998.)x",
     R"x(张志祥. 间断动力系统的随机扰动及其在守恒律方程中的应用[D]. 北京: 北京大学, 1998.)x",
     R"x(张志祥. (1998). 间断动力系统的随机扰动及其在守恒律方程中的应用 [博士学位论文, 北京大学].)x"},
    {R"x({"Type":"degree","Language":"en","Authors":"Müller, Jean-Paul","Title":"Adaptive filters for speech enhancement","City":"Zürich","School":"ETH Zürich","Year":"2015","Degree":"博士"})x",
     R"x(MÜLLER J. Adaptive filters for speech enhancement[D]. Zürich: ETH Zürich, 2015.)x",
     R"x(Müller J. Adaptive filters for speech enhancement[D]. Zürich: ETH Zürich, 2015.)x",
     R"x(Müller, J.-P. (2015). Adaptive filters for speech enhancement [Doctoral dissertation, ETH Zürich].)x"},
    {R"x({"Type":"conference","Language":"zh-CHS","Authors":"韩吉人","Title":"论职工教育的特点","DutyPerson":"中国职工教育研究会","Media":"职工教育研究论文集","Place":"北京","Press":"人民教育出版社","Year":"1985","PageScope":"90-99"})x",
     R"x(韩吉人. 论职工教育的特点[C]//中国职工教育研究会. 职工教育研究论文集. 北京: 人民教育出版社, 1985: 90-99.)x",
     R"x(韩吉人. 论职工教育的特点[C]//中国职工教育研究会. 职工教育研究论文集. 北京: 人民教育出版社, 1985: 90-99.)x",
     R"x(韩吉人. (1985). 论职工教育的特点. 见 中国职工教育研究会 (编), 职工教育研究论文集 (pp. 90–99). 人民教育出版社.)x"},
    {R"x({"Type":"conference","Language":"en","Authors":"Vaswani, Ashish;Shazeer, Noam;Parmar, Niki;Uszkoreit, Jakob","Title":"Attention is all you need","DutyPerson":"Guyon, Isabelle","Media":"Advances in neural information processing systems 30","Place":"Red Hook, NY","Press":"Curran Associates","Year":"2017","PageScope":"5998-6008"})x",
     R"x(VASWANI A, SHAZEER N, PARMAR N, et al. Attention is all you need[C]//GUYON I. Advances in neural information processing systems 30. Red Hook, NY: Curran Associates, 2017: 5998-6008.)x",
     R"x(Vaswani A, Shazeer N, Parmar N and Uszkoreit J. Attention is all you need[C]//Guyon I. Advances in neural information processing systems 30. Red Hook, NY: Curran Associates, 2017: 5998-6008.)x",
     R"x(Vaswani, A., Shazeer, N., Parmar, N., & Uszkoreit, J. (2017). Attention is all you need. In I. Guyon (Ed.), Advances in neural information processing systems 30 (pp. 5998–6008). Curran Associates.)x"},
    {R"x({"Type":"collection","Language":"en","Authors":"Lee, Kim","Title":"Metadata in practice","DutyPerson":"Smith, John Robert;Doe, Alice","Media":"Handbook of records","Version":"2","Place":"London","Press":"Academic Press","Year":"2019","PageScope":"45-67"})x",
     R"x(LEE K. Metadata in practice[C]//SMITH J R, DOE A. Handbook of records. London: Academic Press, 2019: 45-67.)x",
     R"x(Lee K. Metadata in practice[C]//Smith J R and Doe A. Handbook of records. London: Academic Press, 2019: 45-67.)x",
     R"x(Lee, K. (2019). Metadata in practice. In J. R. Smith & A. Doe (Eds.), Handbook of records (2nd ed., pp. 45–67). Academic Press.)x"},
    {R"x({"Type":"report","Language":"zh-CHS","Authors":"冯西桥","Title":"核反应堆压力管道与压力容器的LBB分析","Place":"北京","Press":"清华大学核能技术设计研究院","Year":"1997"})x",
     R"x(冯西桥. 核反应堆压力管道与压力容器的LBB分析[R]. 北京: 清华大学核能技术设计研究院, 1997.)x",
     R"x(冯西桥. 核反应堆压力管道与压力容器的LBB分析[R]. 北京: 清华大学核能技术设计研究院, 1997.)x",
     R"x(冯西桥. (1997). 核反应堆压力管道与压力容器的LBB分析. 清华大学核能技术设计研究院.)x"},
    {R"x({"Type":"report","Language":"en","Authors":"World Health Organization","Title":"Factors regulating the immune response: report of WHO Scientific Group","Place":"Geneva","Press":"WHO","Year":"1970"})x",
     R"x(World Health Organization. Factors regulating the immune response: report of WHO Scientific Group[R]. Geneva: WHO, 1970.)x",
     R"x(World Health Organization. Factors regulating the immune response: report of WHO Scientific Group[R]. Geneva: WHO, 1970.)x",
     R"x(World Health Organization. (1970). Factors regulating the immune response: report of WHO Scientific Group. WHO.)x"},
    {R"x({"Type":"standard","Language":"zh-CHS","Authors":"全国文献工作标准化技术委员会第六分委员会","Title":"文摘编写规则","Media":"GB 6447-86","Place":"北京","Press":"中国标准出版社","Year":"1986"})x",
     R"x(全国文献工作标准化技术委员会第六分委员会. GB 6447-86 文摘编写规则[S]. 北京: 中国标准出版社, 1986.)x",
     R"x(全国文献工作标准化技术委员会第六分委员会. GB 6447-86 文摘编写规则[S]. 北京: 中国标准出版社, 1986.)x",
     R"x(全国文献工作标准化技术委员会第六分委员会. (1986). 文摘编写规则. GB 6447-86.)x"},
    {R"x({"Type":"patent","Language":"zh-CHS","Authors":"姜锡洲","Title":"一种温热外敷药制备方案","Country":"中国","ISSN":"88105607.3","Issue":"1989-07-26","Year":"1989"})x",
     R"x(姜锡洲. 一种温热外敷药制备方案: 中国, 88105607.3[P]. 1989-07-26.)x",
     R"x(姜锡洲. 一种温热外敷药制备方案: 中国, 88105607.3[P]. 1989-7-26.)x",
     R"x(姜锡洲. (1989). 一种温热外敷药制备方案.)x"},
    {R"x({"Type":"newspaper","Language":"zh-CHS","Authors":"丁文祥","Title":"数字革命与竞争国际化","Media":"中国青年报","PrintDate":"2000-11-20","Issue":"15","Year":"2000"})x",
     R"x(丁文祥. 数字革命与竞争国际化[N]. 中国青年报, 2000-11-20(15).)x",
     R"x(丁文祥. 数字革命与竞争国际化[N]. 中国青年报, 2000-11-20(15).)x",
     R"x(丁文祥. (2000-11-20). 数字革命与竞争国际化. 中国青年报.)x"},
    {R"x({"Type":"eBulletin","Language":"zh-CHS","Authors":"萧钰","Title":"出版业信息化迈入快车道","Media":"华夏经纬网","Url":"http://www.creader.com/news/20011219/200112190019.html","PrintDate":"2001-12-19","ModifiedDate":"2001-12-19","AccessedDate":"2002-04-15","Year":"2001"})x",
     R"x(萧钰. 出版业信息化迈入快车道[EB/OL]. (2001-12-19)[2002-04-15]. http://www.creader.com/news/20011219/200112190019.html.)x",
     R"x(萧钰. 出版业信息化迈入快车道[EB/OL]. (2001-12-19)[2002-4-15]. http://www.creader.com/news/20011219/200112190019.html.)x",
     R"x(萧钰. (2001-12-19). 出版业信息化迈入快车道. 华夏经纬网. http://www.creader.com/news/20011219/200112190019.html)x"},
    {R"x({"Type":"eBulletin","Language":"en","Authors":"World Health Organization","Title":"Depression","Media":"WHO Newsroom","Url":"https://www.who.int/news-room/fact-sheets/detail/depression","PrintDate":"2021-09-13","ModifiedDate":"2021-09-13","AccessedDate":"2022-01-05","Year":"2021"})x",
     R"x(World Health Organization. Depression[EB/OL]. (2021-09-13)[2022-01-05]. https://www.who.int/news-room/fact-sheets/detail/depression.)x",
     R"x(World Health Organization. Depression[EB/OL]. (2021-9-13)[2022-1-5]. https://www.who.int/news-room/fact-sheets/detail/depression.)x",
     R"x(World Health Organization. (2021, September 13). Depression. WHO Newsroom. https://www.who.int/news-room/fact-sheets/detail/depression)x"},
    {R"x({"Type":"degree","Language":"en","Authors":"Nguyen, Thi Hoa","Title":"Sea-level change","City":"Tokyo","School":"University of Tokyo","Year":"2012","Degree":"MSc"})x",
     R"x(NGUYEN T H. Sea-level change[D]. Tokyo: University of Tokyo, 2012.)x",
     R"x(Nguyen T H. Sea-level change[D]. Tokyo: University of Tokyo, 2012.)x",
     R"x(Nguyen, T. H. (2012). Sea-level change [Master's thesis, University of Tokyo].)x"},
    {R"x({"Type":"eBulletin","Language":"en","Authors":"Centers for Disease Control and Prevention","Title":"Facts about hypertension","Url":"https://www.cdc.gov/bloodpressure/facts.htm","AccessedDate":"2022-01-05"})x",
     R"x(Centers for Disease Control and Prevention. Facts about hypertension[EB/OL]. [2022-01-05]. https://www.cdc.gov/bloodpressure/facts.htm.)x",
     R"x(Centers for Disease Control and Prevention. Facts about hypertension[EB/OL]. [2022-1-5]. https://www.cdc.gov/bloodpressure/facts.htm.)x",
     R"x(Centers for Disease Control and Prevention. (n.d.). Facts about hypertension. https://www.cdc.gov/bloodpressure/facts.htm)x"},
    {R"x({"Type":"eBulletin","Language":"en","Title":"Facts about hypertension","Media":"CDC","Url":"https://www.cdc.gov/bloodpressure/facts.htm","PrintDate":"2020-03-05","Year":"2020"})x",
     R"x(Anon. Facts about hypertension[EB/OL]. https://www.cdc.gov/bloodpressure/facts.htm.)x",
     R"x(Anon. Facts about hypertension[EB/OL]. https://www.cdc.gov/bloodpressure/facts.htm.)x",
     R"x(Facts about hypertension. (2020, March 5). CDC. https://www.cdc.gov/bloodpressure/facts.htm)x"},
};

// The author-date list: Chinese names first in pinyin order, then Latin ones; one author's
// works by year; a work without authors by its title, which stands in their place.
const size_t kAuthorDateOrder[] = {17, 13, 10, 16, 0, 15, 18, 6, 1, 8, 7, 21, 5, 22, 4, 12, 3, 2, 9, 20, 11, 14, 19};

// Counts finished lines: text after the last newline is dropped, and an empty line gives an empty
// string. "a\n\nb" gives "a" and "". The thousand-record test relies on both, because an entry
// without its newline or a stray blank line changes the count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// GoogleTest builds a new fixture object for each test, so every test starts with a TempDir of its
// own and no records are carried over from one test to the next.
class ShippedStyles : public ::testing::Test {
protected:
    // Takes complete JSON lines, the closing newline included, and runs the real program on them.
    // Each call writes to the same records.jsonl, so the output belongs to the records of the
    // latest call. The status is returned unchecked, because one test wants a failing run.
    test::CiteRun Format(const char* style, const std::string& jsonl) {
        const std::string fields = (dir.path() / "records.jsonl").string();
        vemo::test::WriteFile(fields, jsonl);
        return Cite({"format", "--style", Shipped(style), "--fields", fields});
    }
    // Tests put their own input here too (marks.jsonl, entries.jsonl, refs.bib, refs.ris). Such a
    // file needs a name other than records.jsonl, which the next Format call writes over.
    vemo::test::TempDir dir{"shipped-styles"};
};

// Runs the whole table through each style in one go and compares the complete output, so
// numbering, order and line ends are tested together with the wording. The expected text is put
// together from the table, which holds the entries without numbers.
TEST_F(ShippedStyles, PrintTheGoldenEntries) {
    std::string records, numeric, own, authorDate;
    int n = 0;
    for (const Golden& g : kGolden) {
        records += std::string(g.record) + "\n";
        // The count goes up before it is used, so the first record is [1], as in the program's
        // output. The number is followed directly by the entry, with no space.
        ++n;
        numeric += "[" + std::to_string(n) + "]" + g.numeric + "\n";
        own += "[" + std::to_string(n) + "]" + g.own + "\n";
    }
    // A record added to kGolden needs its place in kAuthorDateOrder as well; this stops the test
    // if one was forgotten. It compares the lengths alone: that the indices run from 0 to 22
    // without a repeat is up to whoever edits the list.
    ASSERT_EQ(std::size(kAuthorDateOrder), std::size(kGolden));
    // The indices pick entries in the order of the sorted list: 17 (丁文祥) comes first, and 14 and
    // 19, the two works of the World Health Organization, come last with 1970 before 2021. Record
    // 2 is in Chinese, but its first author is written "Li, Jiangning", so it stands among the
    // Latin names.
    for (size_t i : kAuthorDateOrder) authorDate += std::string(kGolden[i].authorDate) + "\n";
    const struct {
        const char* style;
        // A reference to one of the strings built above, which outlive this array; the long
        // expected texts are not copied.
        const std::string& expected;
    } styles[] = {{kNumeric, numeric}, {kOwn, own}, {kAuthorDate, authorDate}};
    for (const auto& s : styles) {
        const auto run = Format(s.style, records);
        // A run that failed has no output worth comparing, so the test ends here and shows the
        // program's own message, not a difference of 23 entries.
        ASSERT_EQ(run.status, 0) << s.style << ": " << run.err;
        EXPECT_EQ(run.out, s.expected) << s.style;
    }
    // Each record alone gives its entry too (the list order is no part of an entry).
    for (const Golden& g : kGolden) {
        // Just the author-date list is sorted, so in the run above a wrong entry and a wrong index
        // in kAuthorDateOrder look alike. With one record there is nothing to sort, and a failure
        // here means the entry itself.
        EXPECT_EQ(Format(kAuthorDate, std::string(g.record) + "\n").out, std::string(g.authorDate) + "\n");
    }
}

// What reference files and records hold in practice, as the two standards print it: Western
// names in a Chinese entry take the Western rule (initials) while pinyin names keep theirs,
// particles typed in lower case stay so, article numbers are pages, a year with empty month and
// day ("2014//") is a year, a made-up key is no DOI and a "doi:" DOI is a link.
TEST_F(ShippedStyles, NamesPagesDatesAndDoisAsTheStandardsPrintThem) {
    // The third case is used again below by its index, cases[2], for the add-in's output. A case
    // inserted before it would change the record there while the expected text stayed the same.
    const struct {
        const char* record;
        const char* numeric;
        const char* authorDate;
    } cases[] = {
        {R"x({"Type":"journal","Language":"zh-CHS","Authors":"Garcia, James;van der Berg, Lukas R.;de la Cruz, Anna C.","Title":"机器学习研究","Media":"计算机学报","Year":"2014","Volume":"3","Issue":"2","PageScope":"e0815"})x",
         R"x(GARCIA J, VAN DER BERG L R, DE LA CRUZ A C. 机器学习研究[J]. 计算机学报, 2014, 3(2): e0815.)x",
         R"x(Garcia, J., van der Berg, L. R., de la Cruz, A. C. (2014). 机器学习研究. 计算机学报, 3(2), e0815.)x"},
        {R"x({"Type":"journal","Language":"zh-CHS","Authors":"Zhang, Xiaoming;Robinson, Yuki M.;Ouyang, Xiu","Title":"汉语研究","Media":"中国语文","Year":"2014","PageScope":"12-15"})x",
         R"x(ZHANG Xiaoming, ROBINSON Y M, OUYANG Xiu. 汉语研究[J]. 中国语文, 2014: 12-15.)x",
         R"x(Zhang, X., Robinson, Y. M., Ouyang, X. (2014). 汉语研究. 中国语文, 12–15.)x"},
        {R"x({"Type":"journal","Language":"en","Authors":"Marx, Karl;Lindgren, Astrid;Glattauer, Daniel","Title":"Deep learning","Media":"Nature","Year":"2014","PrintDate":"2014//","DOI":"25379018A44945CE288B6DBBC6A4FB0D","PageScope":"e0815"})x",
         R"x(MARX K, LINDGREN A, GLATTAUER D. Deep learning[J]. Nature, 2014: e0815.)x",
         R"x(Marx, K., Lindgren, A., & Glattauer, D. (2014). Deep learning. Nature, e0815.)x"},
        {R"x({"Type":"newspaper","Language":"zh-CHS","Authors":"丁文祥","Title":"数字革命与竞争国际化","Media":"中国青年报","PrintDate":"2000/11//","Issue":"15","Year":"2000"})x",
         R"x(丁文祥. 数字革命与竞争国际化[N]. 中国青年报, 2000-11(15).)x",
         R"x(丁文祥. (2000-11). 数字革命与竞争国际化. 中国青年报.)x"},
        {R"x({"Type":"journal","Language":"en","Authors":"van der Berg, Lukas;O'Neil, Kate","Title":"Particles","Media":"Lingua","Year":"2020","Volume":"5","PageScope":"1-9","DOI":"doi:10.1016/j.lingua.2020.1"})x",
         R"x(VAN DER BERG L, O'NEIL K. Particles[J]. Lingua, 2020, 5: 1-9.)x",
         R"x(van der Berg, L., & O'Neil, K. (2020). Particles. Lingua, 5, 1–9. https://doi.org/10.1016/j.lingua.2020.1)x"},
    };
    for (const auto& c : cases) {
        const std::string record = std::string(c.record) + "\n";
        // Each record is formatted by itself, so its number is always 1 and sorting plays no part.
        EXPECT_EQ(Format(kNumeric, record).out, "[1]" + std::string(c.numeric) + "\n");
        EXPECT_EQ(Format(kAuthorDate, record).out, std::string(c.authorDate) + "\n");
    }
    // The add-in's list entries and in-text citations: family names only in the marks, a comma
    // and a space between family name and initials in the list.
    const std::string marks = (dir.path() / "marks.jsonl").string();
    // These records carry an id and, unlike those for Format, no Type. They stand in the order
    // Marx, Aamport, Smith on purpose: the expected citation is in alphabetical order, so leaving
    // them as they came would fail.
    vemo::test::WriteFile(marks,
                          R"({"id":"1","Authors":"Marx, Karl;Lindgren, Astrid;Glattauer, Daniel","Year":"2014","Title":"x","Language":"en"})"
                          "\n"
                          R"({"id":"2","Authors":"Aamport, Leslie A.","Year":"1986","Title":"y","Language":"en"})"
                          "\n"
                          R"({"id":"3","Authors":"Smith, Anne;Doe, John","Year":"2001","Title":"z","Language":"en"})"
                          "\n");
    // The three marks show the three lengths of an author list: one name stands alone, two are
    // joined by "&", and three are cut to the first with "et al.".
    EXPECT_EQ(Cite({"addin", "cite", "--style", Shipped(kAuthorDate), "--records", marks}).out,
              "(Aamport, 1986; Marx et al., 2014; Smith & Doe, 2001)\n");
    const std::string entries = (dir.path() / "entries.jsonl").string();
    vemo::test::WriteFile(entries, std::string(cases[2].record) + "\n");
    // The add-in's text differs from that of the format command in its number: it has "[1]" and a
    // space, and it has it for the author-date style too, whose formatted list carries no numbers.
    EXPECT_EQ(Cite({"addin", "text", "--style", Shipped(kAuthorDate), "--records", entries}).out,
              "[1] Marx, K., Lindgren, A., & Glattauer, D. (2014). Deep learning. Nature, e0815.\n");
    EXPECT_EQ(Cite({"addin", "text", "--style", Shipped(kNumeric), "--records", entries}).out,
              "[1] MARX K, LINDGREN A, GLATTAUER D. Deep learning[J]. Nature, 2014: e0815.\n");
}

// Online articles carry the date they were read, an article without a journal name leaves that
// part out (no placeholder), BibTeX's braces protect case and are not printed; in-text
// citations name pinyin names, as Western ones, by the family name alone.
TEST_F(ShippedStyles, OnlineArticlesArticlesWithoutAJournalAndTheMarksOfPinyinNames) {
    // The first two cases give the reading date as 2020/1/2 and 2020-01-02, and both must print
    // alike: 2020-01-02 in the numeric style, 2020-1-2 in the system's own. The author-date entry
    // leaves the date out and ends with the link, without a period after it.
    const struct {
        const char* record;
        const char* numeric;
        // Here "d'Angelo, Maria" keeps its small d, while "d'angelo, maria" in the golden table
        // becomes D'Angelo. A particle is left alone when the rest of the name is properly
        // capitalised; a name typed wholly in lower case is corrected.
        const char* own;
        const char* authorDate;
    } cases[] = {
        {R"x({"Type":"journal","Language":"zh-CHS","Authors":"张三","Title":"在线研究","Media":"计算机学报","Year":"2014","Volume":"3","Issue":"2","PageScope":"12-15","Url":"http://x.org/a","AccessedDate":"2020/1/2"})x",
         "张三. 在线研究[J/OL]. 计算机学报, 2014, 3(2): 12-15[2020-01-02]. http://x.org/a.",
         "张三. 在线研究[J/OL]. 计算机学报, 2014, 3(2): 12-15[2020-1-2]. http://x.org/a.",
         "张三. (2014). 在线研究. 计算机学报, 3(2), 12–15. http://x.org/a"},
        {R"x({"Type":"journal","Language":"en","Authors":"Smith, John;d'Angelo, Maria","Title":"Online study","Media":"Nature","Year":"2014","Volume":"3","PageScope":"e0815","Url":"http://x.org/b","AccessedDate":"2020-01-02"})x",
         "SMITH J, D'ANGELO M. Online study[J/OL]. Nature, 2014, 3: e0815[2020-01-02]. http://x.org/b.",
         "Smith J and d'Angelo M. Online study[J/OL]. Nature, 2014, 3: e0815[2020-1-2]. http://x.org/b.",
         "Smith, J., & d'Angelo, M. (2014). Online study. Nature, 3, e0815. http://x.org/b"},
        {R"x({"Type":"journal","Language":"zh-CHS","Authors":"张三;Garcia, James","Title":"无刊名","Year":"2014"})x",
         "张三, GARCIA J. 无刊名[J]. 2014.", "张三, Garcia J. 无刊名[J]. 2014.", "张三, Garcia, J. (2014). 无刊名."},
        {R"x({"Type":"journal","Language":"en","Authors":"Smith, John","Title":"{VLSI} design for {F}rench","Media":"Nature","Year":"2014"})x",
         "SMITH J. VLSI design for French[J]. Nature, 2014.", "Smith J. VLSI design for French[J]. Nature, 2014.",
         "Smith, J. (2014). VLSI design for French. Nature."},
    };
    for (const auto& c : cases) {
        const std::string record = std::string(c.record) + "\n";
        // The two numeric styles are compared on the same record, so a change to a rule they share
        // shows up in both, and a change to one of them alone shows which.
        EXPECT_EQ(Format(kNumeric, record).out, "[1]" + std::string(c.numeric) + "\n");
        EXPECT_EQ(Format(kOwn, record).out, "[1]" + std::string(c.own) + "\n");
        EXPECT_EQ(Format(kAuthorDate, record).out, std::string(c.authorDate) + "\n");
    }
    const std::string marks = (dir.path() / "marks.jsonl").string();
    // The second record gives its language as "2052", the others as "zh-CHS"; both mean Chinese.
    // The authors mix pinyin, Western and Chinese names, since the mark has to find the family
    // name in each of these forms.
    vemo::test::WriteFile(marks,
                          R"({"id":"1","Type":"journal","Language":"zh-CHS","Authors":"Zhang, Xiaoming;Li, Jiangning","Title":"汉语","Media":"中国语文","Year":"2014"})"
                          "\n"
                          R"({"id":"2","Type":"journal","Language":"2052","Authors":"Ouyang, Xiu;van der Berg, Lukas R.;陈力","Title":"汉语","Media":"中国语文","Year":"2015"})"
                          "\n"
                          R"({"id":"3","Type":"journal","Language":"zh-CHS","Authors":"曾国藩;Wang, Wei","Title":"家书","Media":"文史","Year":"1990"})"
                          "\n");
    // In a citation the Latin names come before the Chinese one, the reverse of the author-date
    // list, where Chinese names lead. A name in characters stays whole (曾国藩), one in pinyin is cut
    // to its family name (Wang, Wei gives Wang), and "&" is used although the records are Chinese.
    EXPECT_EQ(Cite({"addin", "cite", "--style", Shipped(kAuthorDate), "--records", marks}).out,
              "(Ouyang et al., 2015; Zhang & Li, 2014; 曾国藩 & Wang, 1990)\n");
}

// Records as the reference readers leave them (citeforge-exchange read), made field maps as the
// citation export makes them and formatted by citeforge-cite: a BibTeX @INBOOK is a book ([M],
// never [Z]), its protected title prints without braces, Western names in a Chinese RIS entry
// take initials.
TEST_F(ShippedStyles, RecordsReadFromReferenceFilesPrintAsTheStandardsDo) {
    const fs::path bib = dir.path() / "refs.bib", ris = dir.path() / "refs.ris";
    // In the second title the outer braces delimit the value and the inner ones, around VLSI and
    // F, protect capitals; the latter must not reach the entry. The pages "1--20" use BibTeX's
    // double hyphen and must come out as 1-20. The first author is given as "and"-separated names
    // in the second record.
    vemo::test::WriteFile(bib.string(),
                          "@INBOOK{knuth98,\n  author = {Knuth, Donald E.},\n  title = {Sorting and Searching},\n"
                          "  chapter = {5},\n  pages = {1--20},\n  publisher = {Addison-Wesley},\n"
                          "  address = {Reading, MA},\n  year = {1998}\n}\n"
                          "@ARTICLE{v,\n  author = {Smith, John and van der Berg, Lukas R.},\n"
                          "  title = {{VLSI} design for {F}rench speakers},\n  journal = {Nature},\n  year = {2014},\n"
                          "  volume = {7},\n  pages = {e0815}\n}\n");
    // The issue "02" must lose its zero, and the start page e0815 has no end page, so it must be
    // printed alone without a dash. LA is what makes this a Chinese entry, in which Zhang keeps
    // the full given name while the two Western authors take initials.
    vemo::test::WriteFile(ris.string(),
                          "TY  - JOUR\nAU  - Garcia, James\nAU  - van der Berg, Lukas R.\nAU  - Zhang, Xiaoming\n"
                          "TI  - 机器学习研究\nT2  - 计算机学报\nPY  - 2014\nVL  - 3\nIS  - 02\nSP  - e0815\nLA  - zh\nER  - \n");
    std::string fields;
    // The order of the files fixes the numbers expected below: the two BibTeX records become [1]
    // and [2], the RIS record [3].
    for (const fs::path& file : {bib, ris}) {
        const auto read = test::Shell(test::Quote((vemo::test::BinDir() / "citeforge-exchange").string()) + " read " +
                                      test::Quote(file.string()));
        ASSERT_EQ(read.status, 0) << read.err;
        std::istringstream lines(read.out);
        for (std::string line; std::getline(lines, line);) {
            Json::Value json;
            std::istringstream in(line);
            // One line is one JSON value, so each is parsed by itself. A line that is no JSON ends
            // the test and is shown, which also catches messages printed among the records.
            ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &json, nullptr)) << line;
            if (json.isMember("accepted")) continue;  // the count line
            // Made anew for each line: a field that the line lacks stays at its default instead of
            // keeping the value of the record before.
            SLiteratureInfo record;
            // The table pairs a JSON key with a member of the record, so text fields added to it
            // are carried over here without a change to the loop. The JSON is UTF-8 and the record
            // holds wide text, hence the conversion.
            for (const auto& f : kLiteratureInfoTextFields)
                if (json.isMember(f.name)) record.*f.member = vemo::text::Utf8ToWide(json[f.name].asString());
            LiteralFieldMap map;
            LiteratureToStyleFields(record, map);
            // Given the object type from the start, so that even an empty map would be written as
            // {} and not as null.
            Json::Value out(Json::objectValue);
            for (const auto& [key, value] : map) out[vemo::text::WideToUtf8(key)] = vemo::text::WideToUtf8(value);
            Json::StreamWriterBuilder writer;
            // An empty indentation makes the writer put the object on a single line. The program
            // reads one record per line, so an indented object would be taken apart into broken
            // records.
            writer["indentation"] = "";
            writer["emitUTF8"] = true;
            fields += Json::writeString(writer, out) + "\n";
        }
    }
    // The first entry shows that the chapter number has no place in it, while the publisher's town
    // and the pages do.
    EXPECT_EQ(Format(kNumeric, fields).out,
              "[1]KNUTH D E. Sorting and Searching[M]. Reading, MA: Addison-Wesley, 1998: 1-20.\n"
              "[2]SMITH J, VAN DER BERG L R. VLSI design for French speakers[J]. Nature, 2014, 7: e0815.\n"
              "[3]GARCIA J, VAN DER BERG L R, ZHANG Xiaoming. 机器学习研究[J]. 计算机学报, 2014, 3(2): e0815.\n");
    // The same three records, now sorted: Garcia, Knuth, Smith, though they were read as Knuth,
    // Smith, Garcia. For the book this style prints neither the town nor the pages.
    EXPECT_EQ(Format(kAuthorDate, fields).out,
              "Garcia, J., van der Berg, L. R., Zhang, X. (2014). 机器学习研究. 计算机学报, 3(2), e0815.\n"
              "Knuth, D. E. (1998). Sorting and Searching. Addison-Wesley.\n"
              "Smith, J., & van der Berg, L. R. (2014). VLSI design for French speakers. Nature, 7, e0815.\n");
}

// Surnames with a reading of their own sort by it: 单 shàn, 曾 zēng and 查 zhā, not dān, céng, chá.
TEST_F(ShippedStyles, SurnamesSortByTheirSurnameReadings) {
    // The records differ in nothing but the author, so the name alone decides the order. They are
    // given unsorted, so output in input order would fail.
    const char* const names[] = {"曾国藩", "蔡元培", "查良镛", "张三", "单田芳", "陈力"};
    std::string records;
    for (const char* name : names) {
        records += std::string(R"({"Type":"journal","Language":"zh-CHS","Authors":")") + name +
                   R"(","Title":"题名","Media":"文史","Year":"1990"})" + "\n";
    }
    std::string expected;
    // In order of reading: cài, chén, shàn, zēng, zhā, zhāng. With the everyday readings the list
    // would be 蔡, 曾, 查, 陈, 单, 张, so 曾, 查 and 单 would each stand in another place.
    for (const char* name : {"蔡元培", "陈力", "单田芳", "曾国藩", "查良镛", "张三"})
        expected += std::string(name) + ". (1990). 题名. 文史.\n";
    EXPECT_EQ(Format(kAuthorDate, records).out, expected);
}

// One unreadable line must not cost the other entries: the run reports it with status 1 and names
// the line, counted from 1, but still prints everything else.
TEST_F(ShippedStyles, AnAuthorDateListPutsRecordsWithoutAnEntryLast) {
    const auto run = Format(kAuthorDate, std::string(kGolden[19].record) + "\n" + "not json\n" +
                                             kGolden[3].record + "\n" + kGolden[0].record + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    // The input order is record 19, the bad line, 3, 0; the output is 0, 3, 19 and then an empty
    // line. The first of the two closing newlines ends the entry of record 19, the second is the
    // line left for the record that gave nothing.
    EXPECT_EQ(run.out, std::string(kGolden[0].authorDate) + "\n" + kGolden[3].authorDate + "\n" +
                           kGolden[19].authorDate + "\n\n");
    // A numeric list keeps the order and the number of the record that gave nothing.
    const auto numeric = Format(kNumeric, std::string(kGolden[19].record) + "\nnot json\n" + kGolden[3].record + "\n");
    // The empty line stands in second place and the number 2 is used up without being printed, so
    // the third record is still [3]. Entry numbers thus keep matching the lines of the input.
    EXPECT_EQ(numeric.out, std::string("[1]") + kGolden[19].numeric + "\n\n[3]" + kGolden[3].numeric + "\n");
}

// Records of every kind with names, editions, pages and links of many shapes.
std::string ThousandRecords() {
    // The lengths of the three arrays, 10, 7 and 10, are written out as the moduli below. A name
    // or kind added here is not used, and one removed is read past the end, unless the modulus
    // changes too.
    const char* const latin[] = {"O'Brien, Ian", "Šimić, Carla", "lefèvre, anne sophie", "Chen, Xiao",
                                 "Williams-Ellis, Amabel", "d'angelo, maria", "Müller, Jean-Paul", "Ivanov, S.",
                                 "Rodriguez, Zoe", "Schröder, Dieter"};
    const char* const chinese[] = {"张三", "李四", "王五", "赵六", "欧阳修", "杜涛红", "陈晓"};
    const char* const types[] = {"journal", "book", "degree", "conference", "collection", "report", "newspaper",
                                 "patent", "standard", "eBulletin"};
    std::string out;
    for (int i = 0; i < 1000; ++i) {
        // The kind also goes by i, with the even period 10, so each kind comes in one language:
        // journal, degree, collection, newspaper and standard in English, the other five in
        // Chinese.
        const bool english = i % 2 == 0;
        std::string authors;
        // Gives 1 to 24 authors: i = 0 gives 1, i = 1 gives 8, i = 2 gives 15, i = 3 gives 22. As
        // 7 and 24 have no common factor, every count occurs, including those above 20, which the
        // author-date style shortens.
        const int count = 1 + (i * 7) % 24;
        for (int k = 0; k < count; ++k) {
            if (k) authors += ";";
            // Steps of 3 through ten names and of 1 through seven visit every name before one
            // returns. Longer lists repeat names, so a record may hold the same author twice.
            authors += english ? latin[(i + k * 3) % 10] : chinese[(i + k) % 7];
        }
        const std::string year = std::to_string(1980 + i % 40);
        // The JSON is joined by hand without escaping, which works because no value holds a
        // quotation mark or a backslash. The editor is empty for every third record, a link comes
        // with every fourth and a DOI with every sixth, so multiples of 12 have both. Volume,
        // issue and edition run from 0, so zeros occur as well.
        out += std::string("{\"Type\":\"") + types[i % 10] + "\",\"Language\":\"" + (english ? "en" : "zh-CHS") +
               "\",\"Authors\":\"" + authors + "\",\"Title\":\"" + (english ? "Approach " : "研究") +
               std::to_string(i) + "\",\"Media\":\"" + (english ? "Journal of things" : "计算机学报") +
               "\",\"Year\":\"" + year + "\",\"Volume\":\"" + std::to_string(i % 90) + "\",\"Issue\":\"" +
               std::to_string(i % 12) + "\",\"PageScope\":\"" + std::to_string(100 + i) + "-" +
               std::to_string(130 + i) + "\",\"Version\":\"" + std::to_string(i % 5) +
               "\",\"Place\":\"" + (english ? "Hoboken, NJ" : "北京") + "\",\"Press\":\"" +
               (english ? "Wiley" : "科学出版社") + "\",\"City\":\"" + (english ? "Zürich" : "武汉") +
               "\",\"School\":\"" + (english ? "ETH Zürich" : "武汉大学") + "\",\"DutyPerson\":\"" +
               (i % 3 ? "Smith, John;Doe, Alice" : "") + "\",\"PrintDate\":\"" + year + "-03-07\"" +
               (i % 4 == 0 ? ",\"Url\":\"http://example.org/" + std::to_string(i) + "\",\"AccessedDate\":\"2020-01-02\""
                           : std::string()) +
               (i % 6 == 0 ? ",\"DOI\":\"10.1000/x" + std::to_string(i) + "\"" : std::string()) + "}\n";
    }
    return out;
}

// With a thousand entries there is no expected text to compare; the test checks rules that hold
// for any entry: one line per record, no doubled periods or spaces, numbers where they belong, and
// the order of the sorted list.
TEST_F(ShippedStyles, ABibliographyOfAThousandRecords) {
    const std::string records = ThousandRecords();
    for (const char* style : {kNumeric, kOwn, kAuthorDate}) {
        const auto run = Format(style, records);
        ASSERT_EQ(run.status, 0) << style << ": " << run.err;
        const std::vector<std::string> entries = Lines(run.out);
        // The checks below pair entry i with number i + 1, so a missing or extra line would make
        // nearly all of them fail; the test stops here instead.
        ASSERT_EQ(entries.size(), 1000u) << style;
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& e = entries[i];
            // A doubled period arises where an abbreviated name such as "Ivanov, S." meets the
            // period that closes the authors. The ". . ." of a shortened author list has spaces
            // between its periods and passes.
            EXPECT_EQ(e.find(".."), std::string::npos) << style << ": " << e;
            // Two spaces in a row are what is left when an empty field, such as the missing
            // editor, drops out but the separators around it stay.
            EXPECT_EQ(e.find("  "), std::string::npos) << style << ": " << e;
            EXPECT_NE(e.back(), ' ') << style << ": " << e;
            // rfind with position 0 can match at the start of the entry and nowhere else, so this
            // asks whether the entry begins with its number.
            const bool numbered = e.rfind("[" + std::to_string(i + 1) + "]", 0) == 0;
            // Works both ways: the two numeric styles must have the right number, and the
            // author-date style must have none.
            EXPECT_EQ(numbered, style != kAuthorDate) << style << ": " << e;
            if (style != kNumeric) continue;
            // Every comma and colon of the standard's entries is followed by a space, except the
            // colon of a link.
            for (size_t p = 0; p + 1 < e.size(); ++p) {
                if (e[p] == ',' || (e[p] == ':' && e.compare(p, 3, "://") != 0)) {
                    EXPECT_EQ(e[p + 1], ' ') << e;
                }
            }
        }
        if (style != kAuthorDate) continue;
        // Sorted by the authors (what comes before the year).
        const vemo::text::ChineseCollator collator;
        // Starts empty, so the first entry is compared with an empty string. Comparing neighbours
        // is enough to prove the order of the whole list.
        std::wstring previous;
        for (const std::string& e : entries) {
            const std::wstring authors = vemo::text::Utf8ToWide(e.substr(0, e.find(" (")));
            // Equal authors are allowed, since the names repeat across the records and works of
            // the same authors stand next to each other.
            EXPECT_LE(collator.Compare(previous, authors), 0) << vemo::text::WideToUtf8(previous) << " / " << e;
            previous = authors;
        }
    }
}

}  // namespace
}  // namespace citeforge
