/*
 * Answers SOAP queries on a route of a loopback server from articles set beforehand. Serve passes
 * the body to ParseRequest, which reads the outer envelope and then the query document held as
 * text inside it, and sorts the condition into a form by its prefix. The query is logged and the
 * answer looked up under one hold of m_lock. After that the fault set by SetFault decides whether
 * Reply's envelope is sent at all.
 */
#include "tests/webservice/ScholarQueryDouble.h"

#include "Platform/Text/Unicode.h"
#include "tests/webservice/DoubleText.h"
#include "Platform/Xml/Markup.h"

namespace vemo::test {

namespace {

// The text of a quoted value starting at `open` (the quote), with doubled quotes undone.
std::string Unquote(const std::string& s, size_t open) {
    // A doubled quote stands for one quote and a single one ends the value, so "a ""b"" c" gives a
    // "b" c. Without a closing quote the rest of the string is returned.
    std::string out;
    for (size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
                out.push_back('"');
                ++i;
                continue;
            }
            break;
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

ScholarQueryDouble::ScholarQueryDouble(LoopbackHttpServer& server, const std::string& path) {
    // The route keeps `this`, so the double must outlive the last request the server can pass to
    // it.
    server.Route(path, [this](const HttpRequest& r) { return Serve(r); });
}

void ScholarQueryDouble::Answer(const std::string& form, const std::string& text, std::vector<Article> articles) {
    std::lock_guard<std::mutex> g(m_lock);
    // Keyword answers are filed under "title"; Serve maps the form the same way when it looks up,
    // and both places have to agree.
    m_answers[{form == "keyword" ? "title" : form, text}] = std::move(articles);
}

void ScholarQueryDouble::SetFault(Fault fault) {
    std::lock_guard<std::mutex> g(m_lock);
    m_fault = fault;
}

std::vector<ScholarQueryDouble::Query> ScholarQueryDouble::Log() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_log;
}

std::vector<std::string> ScholarQueryDouble::Texts(const std::string& form) const {
    std::vector<std::string> out;
    // Log takes the lock and returns a copy, so m_lock must not be held here.
    for (const Query& q : Log())
        if (q.form == form) out.push_back(q.text);
    return out;
}

bool ScholarQueryDouble::ParseRequest(const std::string& body, Query& query) {
    CMarkup outer;
    if (!outer.SetDoc(vemo::text::Utf8ToWide(body))) return false;
    if (!outer.FindElem(L"soap:Envelope") || !outer.IntoElem() || !outer.FindElem(L"soap:Body") ||
        !outer.IntoElem() || !outer.FindElem(L"Execute") || !outer.IntoElem() || !outer.FindElem(L"data"))
        return false;
    CMarkup inner;
    // The text of the data element is itself an XML document, so it is parsed a second time.
    if (!inner.SetDoc(outer.GetData())) return false;
    if (!inner.FindElem(L"superlink") || !inner.IntoElem() || !inner.FindElem(L"data") || !inner.IntoElem())
        return false;
    inner.ResetMainPos();
    // The leading zero makes an empty element 0 instead of an exception, and "50" read as "050" is
    // still 50.
    if (inner.FindElem(L"pagesize")) query.pageSize = std::stoi("0" + vemo::text::WideToUtf8(inner.GetData()));
    // FindElem searches forward from the current position; going back to the start lets pagesize
    // and where come in either order.
    inner.ResetMainPos();
    if (!inner.FindElem(L"where")) return false;
    query.where = vemo::text::WideToUtf8(inner.GetData());
    const std::string& w = query.where;
    // Each number passed to Unquote is the index of the opening quote, the last character of the
    // matched prefix: filename=" has 10 characters, so 9. A changed prefix needs its number
    // changed too.
    if (w.rfind("filename=\"", 0) == 0) {
        query.form = "filename";
        query.text = Unquote(w, 9);
    } else if (w.rfind("title %= xls(\"", 0) == 0) {
        query.form = "title";
        query.text = Unquote(w, 13);
    } else if (w.rfind("((title %= xls(\"", 0) == 0) {
        query.form = "keyword";
        query.text = Unquote(w, 15);
    } else {
        // Still a well-formed request: `where` keeps the condition and `text` stays empty.
        query.form = "unknown";
    }
    return true;
}

std::string ScholarQueryDouble::Reply(const std::vector<Article>& articles) {
    std::string data = "<token>t</token><maxcount>" + std::to_string(articles.size()) + "</maxcount><pagesize>" +
                       std::to_string(articles.size()) + "</pagesize><articleSet>";
    for (const Article& a : articles) {
        // The type travels as an attribute of the article, "Journal" when none is given, and is
        // left out of the fields below.
        auto type = a.find("type");
        data += "<article type=\"" + XmlEscape(type == a.end() ? "Journal" : type->second) + "\">";
        for (const auto& field : a)
            if (field.first != "type")
                data += "<field name=\"" + XmlEscape(field.first) + "\">" + XmlEscape(field.second) + "</field>";
        data += "</article>";
    }
    data += "</articleSet>";
    std::string inner = "<superlink><request/><response><success>true</success><data>" + data +
                        "</data></response></superlink>";
    // Field values pass through XmlEscape twice, once for the inner document and once here, where
    // that document becomes plain text of ExecuteResult.
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ExecuteResponse>"
           "<ExecuteResult>" + XmlEscape(inner) + "</ExecuteResult></ExecuteResponse></s:Body></s:Envelope>";
}

HttpResponse ScholarQueryDouble::Serve(const HttpRequest& request) {
    Query query;
    if (!ParseRequest(request.body, query)) query.form = "malformed";
    auto header = [&](const char* name) {
        auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string() : it->second;
    };
    query.headersOk = header("content-type") == "text/xml; charset=utf-8" &&
                      header("soapaction") == "\"http://tempuri.org/IQueryService/Execute\"";
    std::vector<Article> articles;
    Fault fault;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Logged before the fault is applied, so malformed, failed and dropped requests are in the
        // log too.
        m_log.push_back(query);
        fault = m_fault;
        auto it = m_answers.find({query.form == "keyword" ? "title" : query.form, query.text});
        // A query without a set answer leaves the list empty, which Reply turns into a successful
        // answer with maxcount 0.
        if (it != m_answers.end()) articles = it->second;
    }
    switch (fault) {
        case Fault::Status500: return HttpResponse::Answer(500, "<html>error</html>", "text/html");
        case Fault::Drop: {
            HttpResponse r;
            r.drop = true;
            return r;
        }
        case Fault::Hang: return HttpResponse::Hang();
        case Fault::None: break;
    }
    return HttpResponse::Answer(200, Reply(articles));
}

}  // namespace vemo::test
