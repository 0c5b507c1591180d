#pragma once
// The web API on a loopback double: every "/api/..." request is checked for its signature
// (appId "lumio", a timestamp within five minutes of the double's clock, the token made with
// the application key) and for its user keys (userName, where sent, equal to userId); writes
// are kept per user and read back in the API's answer forms (envelopes, lists with "Total" and
// "Result", bare "true" and bare counts). Every answer carries a "Date" header from the
// double's clock, which a test can shift. Faults can be switched on per path or for all.
//
// Record rules of the double: a literature record without a title is refused (ErrorCode 1001);
// every stored record gets the double's time as "ServerModifyTime"; lists filter by the
// query's unit, folder, note or literature ids and by "afterModifyTime", and page with page
// (from 1) and count (0 none, -1 all).
//
// For the web sync: an added latency per request, web codes (100, 200, 302 ...) on demand for a
// path or one record of it, a line per request to a log sink, a store seeded with a fixed shape
// of records (Seed), records changed on the web side between two passes (ChangeRecord), and a
// dump of a store, one JSON object a line with its kind. Attachment files are served by their
// GUID ("fileCode"): uploaded ones and seeded full texts.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class WebApiDouble {
public:
    static constexpr const char* kAppKey = "VemoLumioWebApi1";

    enum class Fault {
        None,
        Unauthorized,  // 401 with an error envelope
        ServerError,   // 500 with an HTML page
        Drop,          // the connection closes without an answer
        EmptyLength,   // 200 with "Content-Length: 0" before the body
        Stall,         // no answer until the double stops
        Continue,      // an interim 100 status, then the answer
        Chunked,       // the answer in chunks, no Content-Length
        NoContent,     // 204 without a body
    };

    WebApiDouble();
    ~WebApiDouble();

    LoopbackHttpServer& Server() { return m_server; }
    // The configuration value of "WebApiIp": "http://127.0.0.1:<port>/lumio".
    std::string BaseUrl() const;

    // The double's clock: the real UTC time plus the shift.
    void ShiftClock(long long seconds);
    long long Now() const;
    // Its time as stored in "ServerModifyTime" (China time, "yyyy-MM-dd HH:mm:ss").
    std::string NowText() const;
    // Whether the base address answers with a "Date" header (the server-time request).
    void ServeDateAtBase(bool serve);

    // A fault for one API path (as "/api/Literature/AddMultiLiterature"), or for all with "".
    void SetFault(Fault fault, const std::string& path = "");
    // Requests whose signature or user keys were refused.
    int Rejected() const { return m_rejected.load(); }
    // The most API requests that were in progress at once.
    int MostAtOnce() const { return m_mostAtOnce.load(); }
    // The API requests received (the base address excluded).
    std::vector<HttpRequest> ApiRequests() const;
    // Answers of one path replaced by a fixed body (status 200).
    void SetAnswer(const std::string& path, const std::string& body, int status = 200);
    // Paged answers of one path (as "/api/Literature/GetLiteratureOfUser") report this "Total"
    // whatever their pages hold; a negative total removes the rule.
    void SetTotal(const std::string& path, long total);

    // Every answer (the base address's too) waits this long first; with a path, only the
    // answers of that path (after the wait of every answer), 0 removing the rule.
    void SetLatency(std::chrono::milliseconds latency);
    void SetLatency(const std::string& path, std::chrono::milliseconds latency);
    // Answers of a path ("" every path) with an envelope of that web code (IsSuccess false,
    // status 200, or 400 for a read by GET); with a key, only requests whose body or query names
    // that key. 0 removes the rule.
    void SetWebCode(const std::string& path, int code, const std::string& key = "");
    // Called with "METHOD PATH STATUS" once per API request, after its answer was made.
    void SetRequestLog(std::function<void(const std::string&)> sink);

    // The kinds of records and their stores: unit, folder, link, literature, reading, note,
    // label, attachment.
    static const std::vector<std::string>& Kinds();
    // Seeds the user's store with `literature` records in two units (every third in the second),
    // each with a folder link (the first unit has a top folder with a subfolder, the second one
    // top folder), a reading state, a note with a label, and every tenth one (2, 12, 22 ...) a full text: the
    // literature's "FilePath" and an attachment record of a file the double serves
    // ("/api/Adjunct/FileDownload"), with its MD5. Without `notes`: no notes, labels or full texts.
    // Keys begin with `prefix` ("SEEDLIT00000001", "SEEDUNIT00000001" ...).
    void Seed(const std::string& user, int literature, bool notes = true, const std::string& prefix = "SEED");
    // MD5 as the web API writes it (32 upper-case hexadecimal digits).
    static std::string Md5Of(const std::string& bytes);
    // The content the double serves for a seeded full text.
    static std::string SeededFileContent(int n);
    // A file served under an attachment GUID of the user (a new record's content, or a new
    // content for a record).
    void PutFile(const std::string& user, const std::string& adjunctGuid, const std::string& bytes);
    // The user's records of a kind, by the web API's names.
    size_t Count(const std::string& user, const std::string& kind) const;
    // The user's records, one JSON object a line with its "kind".
    std::string Dump(const std::string& user) const;
    // Changes fields of the user's record of a kind with that key, as a web-side edit does (the
    // record gets a new "ServerModifyTime"); false when there is no such record.
    bool ChangeRecord(const std::string& user, const std::string& kind, const std::string& key,
                      const std::map<std::string, std::string>& fields);

    // One file upload received ("/api/Adjunct/FileUpload"): refused when the MD5 the record
    // names differs from the content's; accepted ones become attachment records.
    struct SUpload {
        std::string user, name, md5, bytes;
        bool accepted = false;
    };
    std::vector<SUpload> Uploads(const std::string& user) const;

    // A fault kind by its name ("unauthorized", "server-error", "drop", "empty-length", "stall",
    // "continue", "chunked", "no-content"); false for another name.
    static bool FaultByName(const std::string& name, Fault& out);

    // A query value of a request target, percent-decoded; empty when missing.
    static std::string QueryValue(const std::string& target, const std::string& key);
    static std::string HttpDate(long long seconds);

private:
    struct Store;
    HttpResponse Handle(const HttpRequest& request);
    HttpResponse Dispatch(const std::string& path, const HttpRequest& request, Store& store);
    HttpResponse FileUpload(const HttpRequest& request, Store& store, const std::string& now);
    HttpResponse FileDownload(const HttpRequest& request, Store& store);
    HttpResponse Faulted(Fault fault, HttpResponse answer) const;
    Store& StoreOf(const std::string& user);

    LoopbackHttpServer m_server;
    mutable std::mutex m_lock;
    long long m_shift = 0;
    bool m_dateAtBase = true;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, std::pair<int, std::string>> m_answers;
    std::map<std::string, std::map<std::string, int>> m_codes;  // path -> key ("" any) -> code
    std::map<std::string, long> m_totals;                        // path -> reported total
    std::chrono::milliseconds m_latency{0};
    std::map<std::string, std::chrono::milliseconds> m_pathLatency;  // full path -> wait
    std::function<void(const std::string&)> m_requestLog;
    std::map<std::string, Store*> m_stores;
    std::atomic<int> m_rejected{0};
    std::atomic<int> m_atOnce{0};
    std::atomic<int> m_mostAtOnce{0};
};

}  // namespace vemo::test
