#include "tests/webservice/DiscoveryDouble.h"

#include <json/json.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>

namespace vemo::test {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::map<std::string, std::string> Query(const HttpRequest& r) {
    std::map<std::string, std::string> q;
    const size_t at = r.target.find('?');
    if (at == std::string::npos) return q;
    std::string rest = r.target.substr(at + 1);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string::npos) end = rest.size();
        const std::string pair = rest.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty()) q[Decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return q;
}

std::string Sha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string out;
    char hex[3];
    for (unsigned char c : digest) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += hex;
    }
    return out;
}

std::string Write(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

bool ReadBody(const std::string& body, Json::Value& root) {
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    return reader->parse(body.data(), body.data() + body.size(), &root, &errors);
}

HttpResponse Json200(const Json::Value& v) { return HttpResponse::Answer(200, Write(v), "application/json"); }
HttpResponse Text200(const std::string& s) { return HttpResponse::Answer(200, s, "application/json"); }
HttpResponse MessageAnswer(int status, const std::string& text) {
    Json::Value v;
    v["Message"] = text;
    return HttpResponse::Answer(status, Write(v), "application/json");
}

std::string Str(const Json::Value& o, const char* key) {
    if (!o.isObject() || !o.isMember(key)) return "";
    const Json::Value& v = o[key];
    return v.isString() ? v.asString() : Write(v);
}

// The strings of an array member; an empty string stands for no values.
std::vector<std::string> Ids(const Json::Value& v) {
    std::vector<std::string> out;
    if (v.isArray()) {
        for (const auto& e : v) out.push_back(e.asString());
    }
    return out;
}

int Num(const std::string& s) { return std::atoi(s.c_str()); }

const char* const kPostTime = "2026-12-17 09:30:00";

Json::Value Item(int i, const std::string& category, bool full) {
    Json::Value k;
    const std::string n = std::to_string(i);
    k["Title"] = "知识" + n;
    k["TitleEn"] = "Knowledge " + n;
    k["Abstract"] = "摘要" + n;
    k["Authors"] = "作者" + n;
    k["FileCode"] = "FC" + n;
    k["AuthorsOrganization"] = "机构";
    k["PublishTime"] = "2017-05-1" + n;
    k["Issue"] = n;
    k["Language"] = "zh";
    k["PageNo"] = "1-" + n;
    k["FileType"] = std::to_string(i % 3);
    k["QuotedCount"] = std::to_string(10 * i);
    k["KID"] = "K" + n;
    k["ID"] = "I" + n;
    k["UnitID"] = "U1";
    k["Status"] = "1";
    k["CategoryID"] = category;
    if (full) {
        k["PostTime"] = kPostTime;
        k["JournalName"] = "期刊";
        k["JournalNameEn"] = "Journal";
        k["ViewCount"] = std::to_string(i + 100);
        k["DownCount"] = std::to_string(i + 200);
        k["Download"] = std::to_string(i + 200);
        k["Praise"] = std::to_string(i + 300);
        k["AddUserID"] = "AU" + n;
        k["AddUserName"] = "adder" + n;
        k["CategoryName"] = "类别" + category;
        k["AddUserRealName"] = "添加人" + n;
        k["Source"] = "来源" + n;
    } else {
        k["SourceType"] = "2";
    }
    return k;
}

}  // namespace

DiscoveryDouble::DiscoveryDouble() {
    m_server.Route("/*", [this](const HttpRequest& r) { return Serve(r); });
}

std::map<std::string, std::string> DiscoveryDouble::Config() const {
    static const std::pair<const char*, const char*> kPaths[] = {
        {"AddCommentUrl", "/api/comment/add"},
        {"DelCommentUrl", "/api/comment/delete"},
        {"CommentListUrl", "/api/comment/getlist"},
        {"CommentInfoUrl", "/api/comment/getinfo?commentid=%s"},
        {"CommentUpPraiseUrl", "/api/comment/updatepraisecount"},
        {"CheckPraiseUrl", "/api/comment/checkpraise?commentid=%s&username=%s"},
        {"CommentPraiseRateUrl", "/api/comment/getpraiserate?relationid=%s"},
        {"AddReplyUrl", "/api/reply/add"},
        {"DelReplyUrl", "/api/reply/delete?replyId=%s"},
        {"ReplyListUrl", "/api/reply/getlist?commentid=%s&page=%d&count=%d"},
        {"UserCommentsUrl", "/api/comment/getusercomment?username=%s&systemflag=%s&type=%d&page=%d&count=%d"},
        {"KnowledgeTagsUrl", "/api/comment/getknowledgetag?kid=%s&count=%d"},
        {"TagListUrl", "/api/comment/gettaglist?count=%d"},
        {"UpdateCommentUrl", "/api/comment/updatecomment"},
        {"UserImageInfoUrl", "/api/useravatar/info/%s"},
        {"KnowledgeInfoUrl", "/api/knowledge/getorderKnowledgeInfo"},
        {"OrgUserInfoUrl", "/api/userinfo/getuserinfo?username=%s&userflag=%d"},
        {"KnowledgeCategoryIdUrl", "/Lib/GetKnowledgeCategoryData?userName=%s&unitID=%s&categoryTypeID=0&UID=%s"},
        {"OrderCatagoryInfosUrl", "/api/category/getordercatagoryInfos"},
        {"KnowledgeUseLastTimeUrl", "/Lib/GetKnowledgeUseLastTime?userName=%s&UID=%s"},
        {"ViewKnowledgeInfoUrl",
         "/api/Knowledge/GetViewKnowledgeInfo?uid=%s&fields=%s&query=%s&group=%s&order=%s&page=%d&pagecount=%d"},
        {"AddNoteStatisticUrl", "/api/knowledgestatistics/addnote?kid=%s"},
        {"ReduceNoteStatisticUrl", "/api/knowledgestatistics/reducenote"},
        {"DepartmentinfoUrl", "/api/department/GetDepartmentInfoByUserName?username=%s&direction=%d&isself=%d"},
        {"AssemblyInfoUrl", "/api/knowledgeassembly/getAssemblyInfo?id=%s"},
        {"AllContributorInfoUrl", "/api/knowledgeassembly/getassemblycontributorList?aid=%s"},
        {"ContributorInfoUrl", "/api/knowledgeassembly/getassemblycontributorList?aid=%s&page=%d&count=%d"},
        {"ReferUrlWeb", "/v20/api/relation/%s/refer?start=%d&length=%d"},
        {"CitationUrlWeb", "/v20/api/relation/%s/citation?start=%d&length=%d"},
        {"SimilarUrlWeb", "/v20/api/similar/%s/%s?fields=%s&start=%d&length=%d"},
        {"RecommendUrlWeb", "/v20/api/recommend/%s?range=%s&start=%d&length=%d"},
        {"ReferUrl", "/api/relation/%s/refer?start=%d&length=%d"},
        {"CitationUrl", "/api/relation/%s/citation?start=%d&length=%d"},
        {"RecommendUrl", "/api/recommend/%s?range=%s&start=%d&length=%d"},
    };
    std::map<std::string, std::string> out;
    for (const auto& [key, path] : kPaths) out[key] = m_server.Url(path);
    return out;
}

std::vector<HttpRequest> DiscoveryDouble::RequestsTo(const std::string& pathPrefix) const {
    std::vector<HttpRequest> out;
    for (const auto& r : m_server.Requests()) {
        if (r.path.compare(0, pathPrefix.size(), pathPrefix) == 0) out.push_back(r);
    }
    return out;
}

void DiscoveryDouble::SetFault(const std::string& pathPrefix, Fault fault) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (fault == Fault::None) {
        m_faults.erase(pathPrefix);
    } else {
        m_faults[pathPrefix] = fault;
    }
}

std::string DiscoveryDouble::AddStoredComment(const std::string& relationId, const std::string& user,
                                              const std::string& title, const std::string& tag) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string id = "C" + std::to_string(m_nextComment++);
    m_comments[id] = {{"CommentID", id}, {"Title", title},      {"UserName", user},  {"RelationID", relationId},
                      {"Content", "内容"}, {"Tag", tag},          {"Score", "4"},      {"SystemFlag", "lumio"},
                      {"Type", "1"},      {"PostTime", kPostTime}, {"PraiseCount", "0"}, {"ReplayCount", "0"}};
    return id;
}

size_t DiscoveryDouble::CommentCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_comments.size();
}

std::string DiscoveryDouble::CommentField(const std::string& id, const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_comments.find(id);
    if (it == m_comments.end()) return "";
    auto f = it->second.find(key);
    return f == it->second.end() ? "" : f->second;
}

void DiscoveryDouble::SetAvatar(const std::string& user) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_avatars.insert(user);
}

void DiscoveryDouble::FailImage(const std::string& size) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_failedImages.insert(size);
}

std::string DiscoveryDouble::ImageBytes(const std::string& user, const std::string& size) {
    return std::string("\xFF\xD8\xFF", 3) + "image of " + user + " at " + size;
}

void DiscoveryDouble::SetAnswer(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_answers[path] = body;
}

int DiscoveryDouble::NoteCount(const std::string& kid) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_notes.find(kid);
    return it == m_notes.end() ? 0 : it->second;
}

void DiscoveryDouble::SetPushList(const std::string& op, const std::string& fileName, std::vector<PushItem> items,
                                  int count) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_push[op + "/" + Lower(fileName)] = SPushList{std::move(items), count};
}

bool DiscoveryDouble::Authorised(const HttpRequest& r) {
    auto it = r.headers.find("authorization");
    if (it != r.headers.end() && it->second == std::string("pelago ") + kCredential) return true;
    ++m_authFailures;
    return false;
}

HttpResponse DiscoveryDouble::Serve(const HttpRequest& r) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t best = 0;
        Fault fault = Fault::None;
        for (const auto& [prefix, f] : m_faults) {
            if (prefix.size() >= best && r.path.compare(0, prefix.size(), prefix) == 0) {
                best = prefix.size();
                fault = f;
            }
        }
        switch (fault) {
            case Fault::Drop: {
                HttpResponse d;
                d.drop = true;
                return d;
            }
            case Fault::Html500: return HttpResponse::Answer(500, "<html><body>Error</body></html>", "text/html");
            case Fault::Message: return MessageAnswer(200, "服务暂不可用");
            case Fault::Hang: return HttpResponse::Hang();
            case Fault::Empty: return HttpResponse::Answer(200, "", "application/json");
            case Fault::None: break;
        }
    }
    if (r.path.rfind("/img/", 0) == 0) {
        // /img/<user>/<size>.jpg
        const std::string rest = r.path.substr(5);
        const size_t slash = rest.find('/');
        const std::string user = Decode(rest.substr(0, slash));
        const std::string size = slash == std::string::npos ? "" : rest.substr(slash + 1, rest.find('.') - slash - 1);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_failedImages.count(size)) return HttpResponse::Answer(404, "no image", "text/plain");
        return HttpResponse::Answer(200, ImageBytes(user, size), "image/jpeg");
    }
    if (r.path.rfind("/v20/api/", 0) == 0 || r.path.rfind("/api/relation/", 0) == 0 ||
        r.path.rfind("/api/recommend/", 0) == 0)
        return Push(r);
    if (!Authorised(r)) return MessageAnswer(401, "未授权");
    if (r.path.rfind("/api/comment/", 0) == 0 || r.path.rfind("/api/reply/", 0) == 0 ||
        r.path.rfind("/api/useravatar/", 0) == 0)
        return Comment(r);
    return Knowledge(r);
}

// ---- comments ----------------------------------------------------------------------------

HttpResponse DiscoveryDouble::Comment(const HttpRequest& r) {
    auto q = Query(r);
    Json::Value body;
    const bool hasBody = !r.body.empty() && ReadBody(r.body, body);
    std::lock_guard<std::mutex> lock(m_lock);
    auto commentJson = [&](const std::map<std::string, std::string>& c) {
        Json::Value v;
        for (const auto& [k, val] : c) v[k] = val;
        return v;
    };
    auto listOf = [&](const std::vector<std::string>& relations, int page, int count) {
        std::vector<const std::map<std::string, std::string>*> found;
        for (const auto& [id, c] : m_comments) {
            if (std::find(relations.begin(), relations.end(), c.at("RelationID")) != relations.end())
                found.push_back(&c);
        }
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        const int from = std::max(0, (page - 1) * count);
        for (int i = from; i < static_cast<int>(found.size()) && i < from + count; ++i)
            v["Result"].append(commentJson(*found[i]));
        v["Total"] = static_cast<int>(found.size());
        return v;
    };
    const std::string& p = r.path;
    if (p == "/api/comment/add") {
        if (!hasBody || Str(body, "UserName").empty() || Str(body, "RelationID").empty())
            return MessageAnswer(400, "参数错误");
        const std::string id = "C" + std::to_string(m_nextComment++);
        auto& c = m_comments[id];
        for (const char* k : {"Title", "UserName", "RelationID", "Content", "Tag", "Score", "SystemFlag", "Type"})
            c[k] = Str(body, k);
        c["CommentID"] = id;
        c["PostTime"] = kPostTime;
        c["PraiseCount"] = "0";
        c["ReplayCount"] = "0";
        Json::Value v;
        v["CommentID"] = id;
        v["Result"] = true;
        return Json200(v);
    }
    if (p == "/api/comment/updatecomment") {
        auto it = m_comments.find(Str(body, "CommentId"));
        if (!hasBody || it == m_comments.end()) return MessageAnswer(404, "评论不存在");
        for (const char* k : {"Title", "Score", "Content", "Tag", "RelationID"}) it->second[k] = Str(body, k);
        return Text200("true");
    }
    if (p == "/api/comment/delete") {
        if (!hasBody || !body.isArray()) return MessageAnswer(400, "参数错误");
        for (const auto& id : Ids(body)) m_comments.erase(id);
        return Text200("true");
    }
    if (p == "/api/comment/getinfo") {
        auto it = m_comments.find(q["commentid"]);
        if (it == m_comments.end()) return Text200("null");
        return Json200(commentJson(it->second));
    }
    if (p == "/api/comment/getlist") {
        if (!hasBody) return MessageAnswer(400, "参数错误");
        const Json::Value& ids = body.isMember("ArrRelationId") ? body["ArrRelationId"] : body["arrRelationId"];
        return Json200(listOf(Ids(ids), Num(Str(body, "Page")), Num(Str(body, "Count"))));
    }
    if (p == "/api/comment/updatepraisecount") {
        auto it = m_comments.find(Str(body, "CommentId"));
        if (!hasBody || it == m_comments.end()) return MessageAnswer(404, "评论不存在");
        const auto key = std::make_pair(it->first, Str(body, "Username"));
        if (Str(body, "isPraise") == "true") {
            m_praise.insert(key);
        } else {
            m_praise.erase(key);
        }
        int n = 0;
        for (const auto& pr : m_praise) n += pr.first == it->first;
        it->second["PraiseCount"] = std::to_string(n);
        return Text200("true");
    }
    if (p == "/api/comment/checkpraise") {
        return Text200(m_praise.count({q["commentid"], q["username"]}) ? "true" : "false");
    }
    if (p == "/api/comment/getpraiserate") {
        int comments = 0, praised = 0;
        for (const auto& [id, c] : m_comments) {
            if (c.at("RelationID") != q["relationid"]) continue;
            ++comments;
            praised += Num(c.at("PraiseCount")) > 0;
        }
        return Text200(std::to_string(comments ? 100 * praised / comments : 0));
    }
    if (p == "/api/reply/add") {
        auto it = m_comments.find(Str(body, "commentId"));
        if (!hasBody || it == m_comments.end()) return MessageAnswer(404, "评论不存在");
        m_replies.push_back({"R" + std::to_string(m_nextReply++), it->first, Str(body, "Username"),
                             Str(body, "Content"), kPostTime});
        it->second["ReplayCount"] = std::to_string(Num(it->second["ReplayCount"]) + 1);
        return Text200("true");
    }
    if (p == "/api/reply/delete") {
        auto it = std::find_if(m_replies.begin(), m_replies.end(), [&](const SReply& x) { return x.id == q["replyId"]; });
        if (it == m_replies.end()) return MessageAnswer(404, "回复不存在");
        auto c = m_comments.find(it->commentId);
        if (c != m_comments.end()) c->second["ReplayCount"] = std::to_string(Num(c->second["ReplayCount"]) - 1);
        m_replies.erase(it);
        return Text200("true");
    }
    if (p == "/api/reply/getlist") {
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        int total = 0;
        const int page = Num(q["page"]), count = Num(q["count"]);
        for (const auto& x : m_replies) {
            if (x.commentId != q["commentid"]) continue;
            if (total >= (page - 1) * count && total < page * count) {
                Json::Value e;
                e["ReplyID"] = x.id;
                e["CommentID"] = x.commentId;
                e["Content"] = x.content;
                e["PostTime"] = x.postTime;
                e["UserName"] = x.user;
                v["Result"].append(e);
            }
            ++total;
        }
        v["Total"] = total;
        return Json200(v);
    }
    if (p == "/api/comment/getusercomment") {
        std::map<std::string, std::pair<int, int>> perRelation;  // comments, praised
        for (const auto& [id, c] : m_comments) {
            if (c.at("UserName") != q["username"] || c.at("SystemFlag") != q["systemflag"]) continue;
            auto& e = perRelation[c.at("RelationID")];
            ++e.first;
            e.second += Num(c.at("PraiseCount")) > 0;
        }
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        for (const auto& [relation, e] : perRelation) {
            Json::Value x;
            x["CommentNum"] = std::to_string(e.first);
            x["LastTime"] = kPostTime;
            x["PraisePercent"] = std::to_string(100 * e.second / e.first) + "%";
            x["RelationID"] = relation;
            v["Result"].append(x);
        }
        v["Total"] = static_cast<int>(perRelation.size());
        return Json200(v);
    }
    if (p == "/api/comment/getknowledgetag" || p == "/api/comment/gettaglist") {
        std::map<std::string, int> tags;
        for (const auto& [id, c] : m_comments) {
            if (c.at("Tag").empty()) continue;
            if (p == "/api/comment/getknowledgetag" && c.at("RelationID") != q["kid"]) continue;
            ++tags[c.at("Tag")];
        }
        Json::Value v(Json::arrayValue);
        const int count = Num(q["count"]);
        for (const auto& [tag, n] : tags) {
            if (static_cast<int>(v.size()) >= count) break;
            Json::Value e;
            e["TagName"] = tag;
            e["TotalCount"] = n;
            v.append(e);
        }
        return Json200(v);
    }
    if (p.rfind("/api/useravatar/info/", 0) == 0) {
        const std::string user = Decode(p.substr(21));
        if (!m_avatars.count(user)) return Text200("{}");
        Json::Value v;
        v["LargeImageUrl"] = m_server.Url("/img/" + p.substr(21) + "/100.jpg");
        v["MediumImageUrl"] = m_server.Url("/img/" + p.substr(21) + "/50.jpg");
        v["SmallImageUrl"] = m_server.Url("/img/" + p.substr(21) + "/20.jpg");
        return Json200(v);
    }
    return HttpResponse::Answer(404, "not found", "text/plain");
}

// ---- organisation knowledge --------------------------------------------------------------

HttpResponse DiscoveryDouble::Knowledge(const HttpRequest& r) {
    auto q = Query(r);
    Json::Value body;
    const bool hasBody = !r.body.empty() && ReadBody(r.body, body);
    std::lock_guard<std::mutex> lock(m_lock);
    if (auto it = m_answers.find(r.path); it != m_answers.end()) return Text200(it->second);
    const std::string& p = r.path;
    if (p == "/api/knowledge/getorderKnowledgeInfo") {
        if (!hasBody || Str(body, "UserName").empty()) return MessageAnswer(400, "参数错误");
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        int i = 1;
        for (const auto& category : Ids(body["CategoryIds"])) v["Result"].append(Item(i++, category, false));
        v["Total"] = static_cast<int>(v["Result"].size());
        return Json200(v);
    }
    if (p == "/api/category/getordercatagoryInfos") {
        if (!hasBody) return MessageAnswer(400, "参数错误");
        Json::Value v(Json::arrayValue);
        for (const auto& category : Ids(body["CategoryIds"])) {
            Json::Value c;
            c["CategoryId"] = category;
            c["CategoryName"] = "类别" + category;
            c["ParentId"] = "0";
            c["PostTime"] = Str(body, "Time");
            c["UnitId"] = "7";
            c["Type"] = "1";
            c["Status"] = "2";
            c["UpdateCount"] = "3";
            v.append(c);
        }
        return Json200(v);
    }
    if (p == "/Lib/GetKnowledgeCategoryData") {
        Json::Value v(Json::arrayValue);
        for (const char* id : {"CAT2", "CAT1", "CAT2"}) {
            Json::Value e;
            e["CategoryID"] = id;
            v.append(e);
        }
        return Json200(v);
    }
    if (p == "/Lib/GetKnowledgeUseLastTime") return Text200("\"2017/05/12 10:20:30\"");
    if (p == "/api/Knowledge/GetViewKnowledgeInfo") {
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        v["Result"].append(Item(1, "CAT1", true));
        v["Result"].append(Item(2, "CAT2", true));
        v["Total"] = 42;
        return Json200(v);
    }
    if (p == "/api/userinfo/getuserinfo") {
        if (q["username"].empty()) return MessageAnswer(200, "用户不存在");
        Json::Value u;
        u["UserName"] = q["username"];
        u["UserID"] = "1001";
        u["RealName"] = "张三";
        u["UserFlag"] = q["userflag"];
        u["PostTime"] = kPostTime;
        u["Status"] = "1";
        u["UnitID"] = "U1";
        u["DeptID"] = "D2";
        u["SuperiorName"] = Json::Value();
        u["PositionName"] = "研究员";
        u["Uid"] = "uid-1001";
        Json::Value v(Json::arrayValue);
        v.append(u);
        return Json200(v);
    }
    if (p == "/api/department/GetDepartmentInfoByUserName") {
        Json::Value v(Json::arrayValue);
        for (int i = 1; i <= 2; ++i) {
            Json::Value d;
            d["DeptID"] = "D" + std::to_string(i);
            d["DeptName"] = "部门" + std::to_string(i);
            d["ParentID"] = i == 1 ? "0" : "D1";
            d["SortNo"] = std::to_string(i);
            d["UnitID"] = "U1";
            d["PostTime"] = kPostTime;
            v.append(d);
        }
        return Json200(v);
    }
    if (p == "/api/knowledgeassembly/getAssemblyInfo") {
        if (q["id"].empty()) return Text200("NULL");
        Json::Value a;
        a["ID"] = q["id"];
        a["KID"] = "K1";
        a["ClaimTime"] = "2026-12-01";
        a["DownLoadTime"] = "2026-12-02";
        a["UploadTime"] = "2026-12-03";
        a["DealStatus"] = "2";
        a["DealUserName"] = "li";
        a["DealRealName"] = "李四";
        a["PositionName"] = "馆员";
        a["KATitle"] = "汇编";
        a["Content"] = "内容";
        return Json200(a);
    }
    if (p == "/api/knowledgeassembly/getassemblycontributorList") {
        Json::Value v;
        v["Result"] = Json::Value(Json::arrayValue);
        const int all = 3;
        const bool paged = q.count("page");
        const int page = paged ? Num(q["page"]) : 1, count = paged ? Num(q["count"]) : all;
        for (int i = (page - 1) * count; i < all && i < page * count; ++i) {
            Json::Value c;
            const std::string n = std::to_string(i + 1);
            c["ID"] = "CT" + n;
            c["AID"] = q["aid"];
            c["ConUserName"] = "user" + n;
            c["ConType"] = "1";
            c["ConID"] = "CID" + n;
            c["ConPostTime"] = kPostTime;
            c["ConRealName"] = "贡献者" + n;
            c["ConPositionName"] = "岗位" + n;
            v["Result"].append(c);
        }
        v["Total"] = all;
        return Json200(v);
    }
    if (p == "/api/knowledgestatistics/addnote") {
        return Text200("\"" + std::to_string(++m_notes[q["kid"]]) + "\"");
    }
    if (p == "/api/knowledgestatistics/reducenote") {
        if (!hasBody || Str(body, "KId").empty()) return MessageAnswer(400, "参数错误");
        int& n = m_notes[Str(body, "KId")];
        if (n > 0) --n;
        return Text200("\"" + std::to_string(n) + "\"");
    }
    return HttpResponse::Answer(404, "not found", "text/plain");
}

// ---- push services -----------------------------------------------------------------------

HttpResponse DiscoveryDouble::Push(const HttpRequest& r) {
    auto q = Query(r);
    std::string path = r.path;
    if (path.rfind("/v20", 0) == 0) path = path.substr(4);
    // Segments after "/api/".
    std::vector<std::string> seg;
    for (size_t at = 5; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        seg.push_back(Decode(path.substr(at, end - at)));
        at = end + 1;
    }
    std::string op, id, signTail;
    if (seg.size() == 3 && seg[0] == "relation") {
        op = seg[2];
        id = seg[1];
        signTail = "&op=relation&id=" + id + "&type=" + op + "&db=";
    } else if (seg.size() == 3 && seg[0] == "similar") {
        op = "similar";
        id = seg[2];
        signTail = "&op=similar&type=" + seg[1] + "&id=" + id + "&db=";
    } else if (seg.size() == 2 && seg[0] == "recommend") {
        op = q["range"].empty() ? "recommend-all" : "recommend";
        id = seg[1];
        signTail = "&op=recommend&id=" + id + "&range=" + q["range"];
    } else {
        return HttpResponse::Answer(404, "not found", "text/plain");
    }
    auto header = [&](const char* name) {
        auto it = r.headers.find(name);
        return it == r.headers.end() ? std::string() : it->second;
    };
    const std::string stamp = header("timestamp");
    const std::string expected =
        Sha1Hex("timestamp=" + stamp + "&appid=pelago&appkey=" + std::string(kAppKey) + "&ip=&location=&mobile=&did=" + signTail);
    if (header("app_id") != "pelago" || stamp.empty() ||
        stamp.find_first_not_of("0123456789") != std::string::npos || header("sign") != expected) {
        ++m_signFailures;
        Json::Value v;
        v["ErrorCode"] = 401;
        v["error"] = "401 sign";
        return HttpResponse::Answer(401, Write(v), "application/json");
    }
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_push.find(op + "/" + Lower(id));
    Json::Value v;
    v["Rows"] = Json::Value(Json::arrayValue);
    if (it == m_push.end()) {
        v["Count"] = 0;
        return Json200(v);
    }
    const auto& list = it->second;
    if (list.count != -2) v["Count"] = list.count == -1 ? static_cast<int>(list.items.size()) : list.count;
    const int start = Num(q["start"]), length = Num(q["length"]);
    for (int i = start; i < static_cast<int>(list.items.size()) && i < start + length; ++i) {
        const PushItem& item = list.items[i];
        Json::Value row;
        row["Id"] = item.fileName;
        row["Type"] = item.dbCode;
        row["Cells"] = Json::Value(Json::arrayValue);
        auto cell = [&](const char* name, const std::string& value) {
            Json::Value c;
            c["Name"] = name;
            c["Value"] = value;
            row["Cells"].append(c);
        };
        cell("Title", item.title);
        cell("Creator", item.creator);
        cell("Source", item.source);
        cell("Year", item.year);
        cell("Issue", item.issue);
        cell("Volume", item.volume);
        cell("TableName", item.tableName);
        cell("FileName", item.fileName);
        cell("DownloadedTimes", item.downloads);
        cell("CitedTimes", item.cited);
        v["Rows"].append(row);
    }
    return Json200(v);
}

}  // namespace vemo::test
