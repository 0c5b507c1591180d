// The global resources: keyword normalisers, the scholar reply parser (on a saved reply built
// here), class names from the scholar configuration, detail links and the HTTP trace.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Text/Unicode.h"

namespace {

class FakeHostBook : public IHostBook {
public:
    std::map<std::wstring, std::wstring> values;
    std::wstring GetValueById(int) override { return std::wstring(); }
    std::wstring GetFileType(const std::wstring& ext) override { return ext == L"pdf" ? ext : std::wstring(); }
    std::wstring GetValue(const std::wstring& key) override {
        auto it = values.find(key);
        return it == values.end() ? std::wstring() : it->second;
    }
};

FakeHostBook& Book() {
    static FakeHostBook book;
    if (book.values.empty()) {
        book.values[L"VextaUrl"] = L"http://lit.test/vexta/detail/detail.aspx?dbname=%s&filename=%s&dbcode=%s";
        book.values[L"DbPubUrl"] = L"http://pub.test/vlp/dbpub/detail.aspx?dbname=%s&filename=%s";
        book.values[L"ProjectsUrl"] = L"http://pub.test/vlp/detailproject/detailview.aspx?projectid=%s";
    }
    return book;
}

std::string Narrow(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

TEST(GlobalRes, NormalizeKeywords) {
    struct Case {
        std::wstring in, out;
    } cases[] = {{L"a,b，c、d；e", L"a;b;c;d;e"}, {L"a,,b", L"a;;b"}, {L"a；；b", L"a;b"}, {L"a，，b", L"a;b"},
                 {L"a;b;", L"a;b"},          {L"a;;", L"a"},      {L"，", L""},        {L"", L""}};
    for (const auto& c : cases) EXPECT_EQ(CGlobalRes::NormalizeKeywords(c.in), c.out) << Narrow(c.in);
}

TEST(GlobalRes, CleanKeywords) {
    struct Case {
        std::wstring in, out;
    } cases[] = {{L"关键词：a，b", L"a;b"}, {L"关键字 x；y", L"x;y"}, {L"关键字:p,,q", L"p;q"},
                 {L"ab关键词:c", L"abc"},  // the label goes where it stands
                 {L"a、b", L"a、b"},        {L"a;", L"a;"},        {L"", L""}};
    for (const auto& c : cases) EXPECT_EQ(CGlobalRes::CleanKeywords(c.in), c.out) << Narrow(c.in);
}

std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

// A reply of the scholar search service: the result document travels escaped inside
// ExecuteResult.
std::string Reply(const std::string& data) {
    std::string inner = "<superlink><request>q</request><response><success>true</success><data>" + data +
                        "</data></response></superlink>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<ExecuteResponse xmlns=\"http://tempuri.org/\"><ExecuteResult>" +
           EscapeXml(inner) + "</ExecuteResult></ExecuteResponse></s:Body></s:Envelope>";
}

std::string Field(const std::string& name, const std::string& value) {
    return "<field name=\"" + name + "\">" + EscapeXml(value) + "</field>";
}

struct Parsed {
    bool ok;
    int32_t total;
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
};

Parsed Parse(CGlobalRes& res, const std::string& reply) {
    auto task = std::make_shared<LiteratureSearchTask>();
    task->nMaxCount = 77;
    Parsed p;
    p.ok = res.ParseScholarXML(task, reply, p.records);
    p.total = task->nMaxCount;
    return p;
}

TEST(GlobalRes, ParseScholarReply) {
    CGlobalRes res(&Book());
    std::string articles =
        // A thesis with a table and file name but no link; its abstract carries a marker.
        "<article type=\"thesis\">" + Field("title_zh", "旧题") + Field("title", "H<sup>2</sup>O 研究") +
        Field("title_zh", "不取") + Field("table_name", "VMFD2020") + Field("filename", "F 1") +
        Field("pages", "12-30") + Field("abstract", "<正>本文") + Field("ds", "大学") +
        Field("author", "张三,李四，王五") + Field("language", "zh") + "</article>"
        // No fields at all: dropped.
        "<article type=\"Journal\"></article>"
        // An English title only; a value that looks like markup stays text.
        "<article type=\"JOURNAL\">" + Field("title_en", "</field><field name=\"doi\">evil") +
        Field("ds", "Src") + Field("ds_zh", "") + Field("keyword", "关键词：x，y") +
        Field("down_times", "12abc") + Field("cited_times", "5") + Field("abs_link", "http://x.test/a") +
        Field("abstract_ori", "<b>keep</b>") + "</article>"
        // ds first, then ds_zh with a value overwrites both.
        "<article type=\"Unknown\">" + Field("title", "T3") + Field("ds", "first") + Field("ds_zh", "刊名") +
        Field("down_times", "") + Field("degree_level", "") + "</article>";
    Parsed p = Parse(res, Reply("<token>t</token><maxcount>120</maxcount><pagesize>20</pagesize><articleSet>" +
                                articles + "</articleSet>"));
    ASSERT_TRUE(p.ok);
    // 20 places on the page, 4 articles present, one of them dropped.
    EXPECT_EQ(p.total, 120 - 16 - 1);
    ASSERT_EQ(p.records.size(), 3u);

    const auto& thesis = *p.records[0];
    EXPECT_EQ(thesis.nMask, -1);
    EXPECT_EQ(thesis.nMask2, -1);
    EXPECT_EQ(thesis.sStyle, L"3");
    EXPECT_EQ(thesis.sTitle, L"H2O 研究");
    EXPECT_EQ(thesis.sPage, L"");
    EXPECT_EQ(thesis.sDegree, L"硕士");
    EXPECT_EQ(thesis.sSummary, L"本文");
    EXPECT_EQ(thesis.sAuthors, L"张三;李四;王五");
    EXPECT_EQ(thesis.sSource, L"大学");
    EXPECT_EQ(thesis.sMedia, L"大学");
    EXPECT_EQ(thesis.sLink, L"http://lit.test/vexta/detail/detail.aspx?dbname=VMFD2020&filename=F%201&dbcode=VMFD");

    const auto& english = *p.records[1];
    EXPECT_EQ(english.sStyle, L"5");
    EXPECT_EQ(english.sTitle, L"");
    EXPECT_EQ(english.sETitle, L"</field><field name=\"doi\">evil");
    EXPECT_EQ(english.sDOI, L"");
    EXPECT_EQ(english.sKeyWord, L"x;y");
    EXPECT_EQ(english.nDownloadNum, 12);
    EXPECT_EQ(english.sReferenceNum, L"5");
    EXPECT_EQ(english.sLink, L"http://x.test/a");
    EXPECT_EQ(english.sSummary, L"<b>keep</b>");
    EXPECT_EQ(english.sSource, L"Src");
    EXPECT_EQ(english.sMedia, L"Src");

    const auto& third = *p.records[2];
    EXPECT_EQ(third.sStyle, L"");
    EXPECT_EQ(third.sSource, L"刊名");
    EXPECT_EQ(third.sMedia, L"刊名");
    EXPECT_EQ(third.nDownloadNum, 0);
}

TEST(GlobalRes, ParseScholarReplyWithoutResults) {
    CGlobalRes res(&Book());
    Parsed empty = Parse(res, "");
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.total, 0);
    for (const std::string& reply :
         {Reply("<token>t</token><maxcount>0</maxcount><pagesize>20</pagesize><articleSet/>"),
          Reply("<token>t</token><pagesize>20</pagesize>"), std::string("not xml <"),
          std::string("<other/>")}) {
        Parsed p = Parse(res, reply);
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.total, 0);
        EXPECT_TRUE(p.records.empty());
    }
    // A page size far beyond the articles present costs nothing and lowers the total.
    Parsed big = Parse(res, Reply("<maxcount>5</maxcount><pagesize>2000000000</pagesize><articleSet>"
                                  "<article type=\"Book\">" + Field("title", "only") + "</article></articleSet>"));
    EXPECT_EQ(big.records.size(), 1u);
    EXPECT_EQ(big.total, 5 - (2000000000 - 1));
}

TEST(GlobalRes, ScholarFieldsFromTheConfiguration) {
    CGlobalRes res(&Book());
    EXPECT_EQ(res.GetScholarField(L"TITLE"), L"t c_font");
    EXPECT_EQ(res.GetScholarField(L"NOSUCHKEY"), L"");
    res.SetScholarConfig(L"<Scholar><Page><TITLE>title-new</TITLE></Page></Scholar>");
    EXPECT_EQ(res.GetScholarField(L"TITLE"), L"title-new");
    EXPECT_EQ(res.GetScholarField(L"TIME"), L"sc_time");
    res.SetScholarConfig(L"<broken");
    EXPECT_EQ(res.GetScholarField(L"TITLE"), L"title-new");  // the last value found stays
}

TEST(GlobalRes, DetailLinks) {
    CGlobalRes res(&Book());
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sTableName = L"VDBZ2021";
    rec->sFileName = L"a&b=c";
    EXPECT_EQ(res.GetDetailUrl(L"PATENT", rec), L"http://pub.test/vlp/dbpub/detail.aspx?dbname=VDBZ2021&filename=a%26b%3Dc");
    EXPECT_EQ(res.GetDetailUrl(L"标准", rec), res.GetDetailUrl(L"patent", rec));
    EXPECT_EQ(res.GetDetailUrl(L"科研项目", rec), L"http://pub.test/vlp/detailproject/detailview.aspx?projectid=a%26b%3Dc");
    EXPECT_EQ(res.GetDetailUrl(L"other", rec),
              L"http://lit.test/vexta/detail/detail.aspx?dbname=VDBZ2021&filename=a%26b%3Dc&dbcode=VDBZ");
    rec->sTableName = L"AB";
    EXPECT_NE(res.GetDetailUrl(L"thesis", rec).find(L"dbcode=AB"), std::wstring::npos);
    rec->sFileName.clear();
    EXPECT_EQ(res.GetDetailUrl(L"thesis", rec), L"");
    EXPECT_EQ(res.GetDetailUrl(L"thesis", nullptr), L"");

    // A template that does not fit its values gives no link.
    FakeHostBook evil;
    evil.values[L"VextaUrl"] = L"http://e.test/?a=%s&b=%n";
    evil.values[L"ProjectsUrl"] = L"http://e.test/?a=%s&b=%s";
    CGlobalRes bad(&evil);
    rec->sFileName = L"f";
    EXPECT_EQ(bad.GetDetailUrl(L"thesis", rec), L"");
    EXPECT_EQ(bad.GetDetailUrl(L"project", rec), L"");
    EXPECT_EQ(bad.GetDetailUrl(L"patent", rec), L"");  // unknown template
}

TEST(UrlTemplate, Placeholders) {
    struct Case {
        std::wstring tmpl;
        std::vector<UrlArg> args;
        std::optional<std::wstring> out;
    } cases[] = {
        {L"%s/api?u=%s&n=%d", {UrlArg::Raw(L"http://h.test"), L"张 三", 5}, L"http://h.test/api?u=%E5%BC%A0%20%E4%B8%89&n=5"},
        {L"a=%I64d&b=%ld&c=%u", {int64_t{1} << 40, -3, 7u}, L"a=1099511627776&b=-3&c=7"},
        {L"100%%&q=%s", {L"x"}, L"100%&q=x"},
        {L"orderby=%E7%9B%B8&q=%s", {L"y"}, L"orderby=%E7%9B%B8&q=y"},
        {L"n=%d", {L"42"}, L"n=42"},
        {L"n=%d", {L"4x"}, std::nullopt},
        {L"%s%s", {L"only one"}, std::nullopt},
        {L"%s", {L"a", L"b"}, std::nullopt},
        {L"%n", {}, std::nullopt},
        {L"%x%s", {L"a"}, std::nullopt},
        {L"tail%", {}, std::nullopt},
        {L"%S", {L"a"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TryFillUrlTemplate(c.tmpl, c.args), c.out) << Narrow(c.tmpl);
}

TEST(GlobalRes, TraceMasksCredentials) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"GET /api/login?user=bob&pass=secret&x=1 HTTP/1.1\r\n", L"GET /api/login?user=bob&pass=***&x=1 HTTP/1.1\r\n"},
        {L"GET /a?token=abc HTTP/1.1\r\nCookie: sid=1\r\n", L"GET /a?token=*** HTTP/1.1\r\nCookie: ***\r\n"},
        {L"Authorization: Basic Ym9iOnNlY3JldA==\r\n", L"Authorization: ***\r\n"},
        {L"GET /t?p=pw&userId=u HTTP/1.1", L"GET /t?p=***&userId=u HTTP/1.1"},
        {L"Host: a.test\r\n", L"Host: a.test\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(RedactTrace(c.in), c.out) << Narrow(c.in);

    CGlobalRes res(&Book());
    testing::internal::CaptureStdout();
    res.WiteLog("POST /u?pass=hunter2 HTTP/1.1\r\n", true, 65001);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "POST /u?pass=*** HTTP/1.1\r\n\r\n\r\n");
}

TEST(GlobalRes, TraceSwitchAndHostBook) {
    EXPECT_EQ(CGlobalRes(&Book()).m_nWriteLogSet, 0);
    ASSERT_TRUE(RegWriteAppString(L"MainSetting", L"WriteLogSet", L"1"));
    CGlobalRes res(&Book());
    EXPECT_EQ(res.m_nWriteLogSet, 1);
    EXPECT_EQ(res.GetHostBookFileType(L"pdf"), L"pdf");
    EXPECT_EQ(res.GetHostBookFileType(L"exe"), L"");
    EXPECT_EQ(res.GetHostBookText(L"VextaUrl"), Book().values[L"VextaUrl"]);
}

}  // namespace
