#pragma once
// The social and discovery services of the web-access program on a loopback double: the
// comment service (comments, praise, replies, tags) with an in-memory store, the avatar
// service and the images it names, the organisation-knowledge service (items, categories,
// users, departments, assemblies, contributors, note counters) and the push services
// (relations, similar literature, recommendations; both the "/v20/api" and the "/api"
// forms). Comment and knowledge requests must carry "Authorization: pelago <credential>";
// push requests must carry app_id "pelago", a timestamp and the sign of the request's own
// words under the application key. A request that fails a check is answered 401 and counted.

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class DiscoveryDouble {
public:
    static constexpr const char* kCredential = "804937";
    static constexpr const char* kAppKey = "VemoLumioOdata01";

    enum class Fault {
        None,
        Drop,       // closes the connection without an answer
        Html500,    // 500 with an HTML page
        Message,    // 200 with {"Message": "..."}
        Hang,       // never answers
        Empty,      // 200 with an empty body
    };

    DiscoveryDouble();

    LoopbackHttpServer& Server() { return m_server; }
    // HostBook keys of every route this double answers, pointed at it.
    std::map<std::string, std::string> Config() const;
    // Requests whose path begins with the prefix, in arrival order.
    std::vector<HttpRequest> RequestsTo(const std::string& pathPrefix) const;
    // Makes every path that begins with the prefix answer with the fault (None clears it).
    void SetFault(const std::string& pathPrefix, Fault fault);
    int AuthFailures() const { return m_authFailures.load(); }
    int SignFailures() const { return m_signFailures.load(); }

    // ---- comments: the store as JSON objects of the service's keys ----
    std::string AddStoredComment(const std::string& relationId, const std::string& user, const std::string& title,
                                 const std::string& tag = "");
    size_t CommentCount() const;
    // A stored comment's member ("" when absent).
    std::string CommentField(const std::string& id, const std::string& key) const;

    // ---- avatars: a user with three image addresses on this server ----
    void SetAvatar(const std::string& user);
    // The image routes answer 404 for the size ("100", "50", "20").
    void FailImage(const std::string& size);
    // The bytes served as an image of a user and size.
    static std::string ImageBytes(const std::string& user, const std::string& size);

    // ---- organisation knowledge: canned answers by path, overridable ----
    void SetAnswer(const std::string& path, const std::string& body);
    int NoteCount(const std::string& kid) const;

    // ---- push services ----
    struct PushItem {
        std::string title, creator, source, year, fileName, dbCode = "CJFD";
        std::string issue, volume, tableName = "CJFDTOTAL", downloads = "0", cited = "0";
    };
    // The list of a push operation ("refer", "citation", "similar", "recommend") for a file
    // name; `count` is the "Count" answered (-1: the list's size; -2: no "Count" member).
    void SetPushList(const std::string& op, const std::string& fileName, std::vector<PushItem> items,
                     int count = -1);

private:
    HttpResponse Serve(const HttpRequest& request);
    HttpResponse Comment(const HttpRequest& r);
    HttpResponse Knowledge(const HttpRequest& r);
    HttpResponse Push(const HttpRequest& r);
    bool Authorised(const HttpRequest& r);

    LoopbackHttpServer m_server;
    mutable std::mutex m_lock;
    std::map<std::string, Fault> m_faults;
    std::atomic<int> m_authFailures{0};
    std::atomic<int> m_signFailures{0};
    std::map<std::string, std::map<std::string, std::string>> m_comments;  // id -> key -> value (text)
    int m_nextComment = 1;
    struct SReply {
        std::string id, commentId, user, content, postTime;
    };
    std::vector<SReply> m_replies;
    int m_nextReply = 1;
    std::set<std::pair<std::string, std::string>> m_praise;  // comment id, user
    std::set<std::string> m_avatars;
    std::set<std::string> m_failedImages;
    std::map<std::string, std::string> m_answers;
    std::map<std::string, int> m_notes;
    struct SPushList {
        std::vector<PushItem> items;
        int count = -1;
    };
    std::map<std::string, SPushList> m_push;  // op + "/" + file name (lower case)
};

}  // namespace vemo::test
