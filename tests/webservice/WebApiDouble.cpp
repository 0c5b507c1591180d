/*
 * Plays a signed JSON web API on a loopback server and keeps each user's records in memory. Handle
 * answers the base path itself; for other paths it checks the signature, copies the settings under
 * m_lock, waits out the latency, and takes a web code, a fixed answer or the result of Dispatch,
 * in that order. Faulted may then reshape or withhold the answer. Dispatch, FileUpload and
 * FileDownload run with m_lock held, while Now, NowText and Faulted take it themselves and must be
 * called without it.
 */
#include "tests/webservice/WebApiDouble.h"

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace vemo::test {

namespace {

using J = Json::Value;

constexpr const char* kBase = "/lumio";
// Seconds a timestamp may differ from the double's clock, either way and with both ends included:
// at clock 1000 the stamps 700 to 1300 pass.
constexpr long long kSignatureWindow = 300;

// Typed looks up the stored name, before any renaming, in these two sets: a string under a name
// listed here becomes a boolean, one under a name in the next set an integer. Other names pass
// unchanged, so a further typed field has to be entered here.
const std::set<std::string> kFlags = {"IsRecycled", "IsRemoved", "IsModify", "Locked", "IsRead", "IsCompiled"};
const std::set<std::string> kIntegers = {"RecycleId", "DownloadNum", "MaxReadProcess", "TypeId", "IsPublic",
                                         "Importance", "AdjunctType", "Id", "FileSize", "Recycled"};

// Gives 32 upper-case hex digits, the high half of each byte first: 0x3F becomes "3F". The case
// matters, as FileUpload compares this text with the sent MD5 character by character.
std::string Md5Upper(const std::string& bytes) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += kHex[d[i] >> 4];
        out += kHex[d[i] & 15];
    }
    return out;
}

// The parts of a multipart body: (part headers, content).
std::vector<std::pair<std::string, std::string>> MultipartParts(const HttpRequest& request) {
    // Nothing here reports an error. A missing content type or boundary gives an empty list, and a
    // part without an end stops the reading with the parts found so far.
    std::vector<std::pair<std::string, std::string>> parts;
    auto type = request.headers.find("content-type");
    if (type == request.headers.end()) return parts;
    size_t at = type->second.find("boundary=");
    if (at == std::string::npos) return parts;
    std::string boundary = type->second.substr(at + 9);
    if (size_t end = boundary.find(';'); end != std::string::npos) boundary.resize(end);
    // The quotes around a boundary are not part of the delimiter in the body: boundary="abc"
    // searches for --abc.
    if (boundary.size() >= 2 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
    const std::string delimiter = "--" + boundary;
    const std::string& b = request.body;
    size_t pos = b.find(delimiter);
    while (pos != std::string::npos) {
        pos += delimiter.size();
        // Two hyphens right after a delimiter mark the closing one, so no part follows it.
        if (b.compare(pos, 2, "--") == 0) break;
        size_t head = b.find("\r\n\r\n", pos);
        if (head == std::string::npos) break;
        size_t next = b.find("\r\n" + delimiter, head + 4);
        if (next == std::string::npos) break;
        // The header text starts with the line break after the delimiter. The content begins 4
        // bytes after `head`, past the blank line, and ends before the line break that belongs to
        // the next delimiter, so a line break at the end of the file itself is kept.
        parts.emplace_back(b.substr(pos, head - pos), b.substr(head + 4, next - head - 4));
        // Skips the line break only, leaving `pos` on the delimiter, where the loop expects it.
        pos = next + 2;
    }
    return parts;
}

// Lower-case hex, unlike Md5Upper. Handle compares it exactly with the token in the query, so an
// upper-case token is refused.
std::string Sha1(const std::string& text) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_sha1(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += kHex[d[i] >> 4];
        out += kHex[d[i] & 15];
    }
    return out;
}

// Sixteen random bytes as 32 upper-case hex digits, used for the attachment ids the double gives
// out itself.
std::string NewId() {
    unsigned char b[16];
    RAND_bytes(b, sizeof(b));
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string Compact(const J& value) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, value);
}

// Comments and any text after the value make the parse fail, so {} followed by x is refused. The
// error text is dropped; callers get only the result.
bool ParseStrict(const std::string& text, J& out) {
    Json::CharReaderBuilder b;
    b["allowComments"] = false;
    b["failIfExtra"] = true;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return r->parse(text.data(), text.data() + text.size(), &out, &errors);
}

HttpResponse JsonAnswer(const J& value, int status = 200) {
    return HttpResponse::Answer(status, Compact(value), "application/json; charset=utf-8");
}

// For answers that are a bare count or true. The text is sent as it stands, so it has to be valid
// JSON already.
HttpResponse TextAnswer(const std::string& text) {
    return HttpResponse::Answer(200, text, "application/json; charset=utf-8");
}

// Writes report their result in this form, and so do refusals. A failure can come with HTTP status
// 200, so a client has to look at IsSuccess and ErrorCode too.
J Envelope(bool ok, int code, const std::string& message, const std::string& time, const std::string& key) {
    J e(Json::objectValue);
    e["IsSuccess"] = ok;
    e["ErrorCode"] = code;
    e["ErrorMessage"] = message;
    e["ServerModifyTime"] = time;
    e["Key"] = key;
    return e;
}

// A stored form (every value a string, as written) in the types of the API's answers.
J Typed(const J& stored) {
    // Builds a new object, so the store keeps its own form. Two names change on the way out: MD5
    // becomes Md5 and DutyPersonen becomes DutyPersonEn.
    J out(Json::objectValue);
    for (const auto& name : stored.getMemberNames()) {
        const J& v = stored[name];
        std::string key = name == "MD5" ? "Md5" : name == "DutyPersonen" ? "DutyPersonEn" : name;
        if (v.isString() && kFlags.count(name)) {
            // Only "0" and the empty string are false; "1" is true, and so is any other text.
            out[key] = v.asString() != "0" && !v.asString().empty();
        } else if (v.isString() && kIntegers.count(name)) {
            // Text that does not start with a number gives 0, as strtol returns 0 when it finds no
            // digits.
            out[key] = static_cast<Json::Int>(std::strtol(v.asString().c_str(), nullptr, 10));
        } else {
            out[key] = v;
        }
    }
    return out;
}

// A field that is absent or not a string reads as empty, so a key sent as a JSON number does not
// match the same digits sent as text. The record must be an object or null, since the const lookup
// of Json::Value accepts nothing else.
std::string Str(const J& record, const char* key) {
    const J& v = record[key];
    return v.isString() ? v.asString() : std::string();
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, because
// the loop still runs when `start` equals the size.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A kind of record: its collection of the store and its key ("" the note and label text).
struct SKind {
    const char* kind;
    const char* collection;
    const char* key;
};

const SKind kKinds[] = {
    {"unit", "Vun", "VunId"},
    {"folder", "Category", "CategoryId"},
    {"link", "CategoryLitera", "CategoryLiteraId"},
    {"literature", "Literature", "LiteratureId"},
    {"reading", "LiteraReader", "LiteratureId"},
    {"note", "Note", "NoteId"},
    {"label", "Label", ""},
    {"attachment", "Adjunct", "AdjunctGuid"},
};

// An unknown name gives null, which the callers turn into a count of 0 or a result of false.
const SKind* KindOf(const std::string& kind) {
    for (const SKind& k : kKinds)
        if (kind == k.kind) return &k;
    return nullptr;
}

// A label has no id, so two of its fields make the key: the label red on note N1 has the key N1, a
// line break, red. ChangeRecord expects that form from its caller.
std::string KeyOf(const SKind& kind, const J& record) {
    return *kind.key ? Str(record, kind.key) : Str(record, "NoteId") + "\n" + Str(record, "LabelText");
}

}  // namespace

// The records of one user, per collection, in the order first written.
struct WebApiDouble::Store {
    std::map<std::string, std::vector<J>> collections;
    // Numbers are per user and are not used twice: Seed, put and FileUpload each take the next one
    // for the attachment record they write.
    int nextAdjunctId = 1;
    std::vector<WebApiDouble::SUpload> uploads;
    std::map<std::string, std::string> files;  // attachment GUID -> content

    // The collection is created on first use, so a read of one that was never written sees an
    // empty list.
    std::vector<J>& Of(const std::string& c) { return collections[c]; }
};

WebApiDouble::WebApiDouble() {
    m_server.Route(kBase, [this](const HttpRequest& r) { return Handle(r); });
    // Registers each controller with each action, which is more than Dispatch knows. A pair
    // without a branch there, such as Vun with AddNote, passes the signature check and then gets
    // the 404 envelope. A further action needs its name here as well as its branch in Dispatch.
    for (const char* controller : {"Vun", "Category", "Literature", "LiteraReader", "CategoryLitera", "Note",
                                   "NoteReply", "Adjunct", "UserInfo"}) {
        for (const char* action :
             {"GetAllVun", "AddVun", "AddMultiVun", "UpdateVun", "GetCategoryOfUser", "GetCategoryOfVun",
              "AddCategory", "AddMultiCategory", "UpdateCategory", "GetLiteratureOfUser", "GetLiteratureOfVun",
              "GetLiteratureOfCategory", "AddLiterature", "AddMultiLiterature", "UpdateLiterature",
              "AddLiteratureContext", "GetLiteratureAppendixOfUser", "GetLiteratureAppendixOfVun",
              "GetLiteratureAppendixOfCategory", "AddLiteratureAppendix", "AddMultiLiteratureAppendix",
              "UpdateLiteratureAppendix", "AddCategoryLitera", "AddMultiCategoryLitera", "UpdateCategoryLitera",
              "GetCategoryLitera", "GetCategoryLiteraByUserId", "GetAllNotes", "GetNoteOfVun",
              "GetNoteOfLiterature", "AddNote", "AddMultiNote", "UpdateNote", "GetNotesByVunAndLiterature",
              "AddLabel", "AddMultiLabel", "RemoveLabel", "UpdateMultiLabel", "UpdateLabel", "GetLabelByNoteId",
              "GetLabelOfVun", "GetNotes", "GetNoteCount", "GetNotesByKid", "GetNoteOfPosId", "GetNotesByTime",
              "GetNoteById", "AddNoteReply", "DeleteNoteReply", "DeleteMultipleNoteReply", "GetReplyInfo",
              "GetReplyList", "GetNotesReplyList", "GetNoteReplyCount", "GetAdjunctInfo", "AddAdjunctInfo",
              "FileUpload", "FileDownload", "UserLogin"}) {
            m_server.Route(std::string(kBase) + "/api/" + controller + "/" + action,
                           [this](const HttpRequest& r) { return Handle(r); });
        }
    }
}

WebApiDouble::~WebApiDouble() {
    // The server stops before the stores are deleted, since its handlers work on them.
    m_server.Stop();
    for (auto& [user, store] : m_stores) delete store;
}

std::string WebApiDouble::BaseUrl() const {
    return m_server.Url(kBase);
}

void WebApiDouble::ShiftClock(long long seconds) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces the shift and does not add to it: 100 and then 50 leaves the clock 50 seconds
    // ahead, and 0 brings back the real time. The signature check, the Date headers and the modify
    // times all follow it.
    m_shift = seconds;
}

long long WebApiDouble::Now() const {
    // The mutex is not recursive, so a caller that already holds it would block for good.
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<long long>(std::time(nullptr)) + m_shift;
}

std::string WebApiDouble::NowText() const {
    // Eight hours are added and the result is formatted as UTC, which gives UTC+8 whatever the
    // machine's time zone: 20:30:00 UTC becomes 04:30:00 of the next day. The fixed width of the
    // text lets select compare times as strings.
    time_t t = static_cast<time_t>(Now() + 8 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string WebApiDouble::HttpDate(long long seconds) {
    time_t t = static_cast<time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // The names are spelled out because strftime takes them from the current locale, while an HTTP
    // date is in English.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

void WebApiDouble::ServeDateAtBase(bool serve) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_dateAtBase = serve;
}

void WebApiDouble::SetFault(Fault fault, const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The path is given without the base, and an empty one stands for all API paths. Fault::None
    // is stored like the others, so setting it for one path exempts that path from a fault set for
    // all.
    m_faults[path.empty() ? std::string() : std::string(kBase) + path] = fault;
}

void WebApiDouble::SetAnswer(const std::string& path, const std::string& body, int status) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The fixed body takes the place of the call to Dispatch, so a write sent to this path stores
    // nothing. Handle reads status 0 as no fixed answer.
    m_answers[std::string(kBase) + path] = {status, body};
}

std::vector<HttpRequest> WebApiDouble::ApiRequests() const {
    std::vector<HttpRequest> out;
    for (auto& r : m_server.Requests()) {
        // Requests to the base path are left out, as they are not API calls.
        if (r.path != kBase) out.push_back(r);
    }
    return out;
}

std::string WebApiDouble::QueryValue(const std::string& target, const std::string& key) {
    size_t q = target.find('?');
    if (q == std::string::npos) return std::string();
    for (const auto& pair : Split(target.substr(q + 1), '&')) {
        size_t eq = pair.find('=');
        // The name must match in full, so userId does not find userIds. The first match is the one
        // returned.
        if (eq == std::string::npos || pair.compare(0, eq, key) != 0 || eq != key.size()) continue;
        std::string raw = pair.substr(eq + 1), out;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A percent sign is decoded only when two hex digits follow: a%20b gives "a b", while
            // a lone sign as in 5% stays. A plus sign is not turned into a space.
            if (raw[i] == '%' && i + 2 < raw.size() + 0 && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                out.push_back(static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(raw[i]);
            }
        }
        return out;
    }
    return std::string();
}

HttpResponse WebApiDouble::Faulted(Fault fault, HttpResponse answer) const {
    // The raw answers below hold their whole header text, so the date is written into it here.
    // Handle adds the header to the other answers.
    const std::string date = "Date: " + HttpDate(Now()) + "\r\n";
    HttpResponse r;
    switch (fault) {
        case Fault::None:
            return answer;
        case Fault::Unauthorized:
            return JsonAnswer(Envelope(false, 401, "签名无效", "", ""), 401);
        case Fault::ServerError:
            return HttpResponse::Answer(500, "<html><body>Internal Server Error</body></html>", "text/html");
        case Fault::Drop:
            r.drop = true;
            return r;
        case Fault::Stall:
            return HttpResponse::Hang();
        case Fault::EmptyLength:
            // Announces a length of 0 and sends the body all the same; a client gets it only if it
            // reads on until the connection closes.
            r.raw = "HTTP/1.1 200 OK\r\n" + date + "Content-Type: application/json\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n" + answer.body;
            return r;
        case Fault::Continue:
            // An interim answer with status 100 comes first, and the real status line, headers and
            // body follow it on the same connection.
            r.raw = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + date +
                    "Content-Type: application/json\r\nContent-Length: " + std::to_string(answer.body.size()) +
                    "\r\nConnection: close\r\n\r\n" + answer.body;
            return r;
        case Fault::Chunked: {
            r.raw = "HTTP/1.1 200 OK\r\n" + date +
                    "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            // Two chunks with their sizes in hex: 35 bytes go as 17 and 18, written 11 and 12. A
            // body of one byte has an empty first half, which must be skipped, because a chunk of
            // size 0 would end the body.
            size_t half = answer.body.size() / 2;
            for (const std::string& part : {answer.body.substr(0, half), answer.body.substr(half)}) {
                if (part.empty()) continue;
                char size[32];
                std::snprintf(size, sizeof(size), "%zx\r\n", part.size());
                r.raw += size + part + "\r\n";
            }
            r.raw += "0\r\n\r\n";
            return r;
        }
        case Fault::NoContent:
            r.raw = "HTTP/1.1 204 No Content\r\n" + date + "Connection: close\r\n\r\n";
            return r;
    }
    return answer;
}

HttpResponse WebApiDouble::Handle(const HttpRequest& request) {
    // The base path needs no signature, so a client can read the Date here and learn the double's
    // clock before it signs anything. Such requests stay outside the counters, the faults, the
    // fixed answers and the request log.
    if (request.path == kBase) {
        bool date;
        std::chrono::milliseconds latency;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            date = m_dateAtBase;
            latency = m_latency;
        }
        if (latency.count() > 0) std::this_thread::sleep_for(latency);
        HttpResponse r = HttpResponse::Answer(200, "ok", "text/plain");
        if (date) r.headers.emplace_back("Date", HttpDate(Now()));
        return r;
    }
    int now = ++m_atOnce;
    // Raises the highest number of simultaneous requests. A failed exchange reloads `most`, so the
    // loop ends when `now` is stored or another thread has stored as much: with 3 on record and
    // `now` at 5, it goes on until 5 or more stands there.
    for (int most = m_mostAtOnce.load(); now > most && !m_mostAtOnce.compare_exchange_weak(most, now);) {
    }
    // Lowers the count on every way out of Handle, an exception included.
    struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
    } leave{m_atOnce};

    const std::string& t = request.target;
    const std::string userId = QueryValue(t, "userId");
    const std::string userName = QueryValue(t, "userName");
    const std::string stamp = QueryValue(t, "timestamp");
    // A stamp with anything but digits becomes 0, far outside the window, instead of making stoll
    // throw.
    long long seconds = stamp.empty() || stamp.find_first_not_of("0123456789") != std::string::npos
                            ? 0
                            : std::stoll(stamp);
    // All conditions must hold: the application id, a stamp within the window, the token made over
    // that stamp, and a user id. userName may be absent, but when the query names it, it has to
    // equal userId.
    bool signedWell = QueryValue(t, "appId") == "lumio" && !stamp.empty() &&
                      std::llabs(seconds - Now()) <= kSignatureWindow &&
                      QueryValue(t, "token") == Sha1("timestamp=" + stamp + "&appid=lumio&appkey=" + kAppKey) &&
                      !userId.empty() && (t.find("userName=") == std::string::npos || userName == userId);
    HttpResponse answer;
    if (!signedWell) {
        ++m_rejected;
        answer = JsonAnswer(Envelope(false, 401, "签名无效", "", ""), 401);
    } else {
        Fault fault = Fault::None;
        std::pair<int, std::string> fixed{0, std::string()};
        int webCode = 0;
        std::string codeKey;
        std::chrono::milliseconds latency;
        Store* store;
        {
            // The fault, the codes, the fixed answer and the latency are copied in one go, so a
            // change made during the wait below counts from the next request on.
            std::lock_guard<std::mutex> lock(m_lock);
            if (auto it = m_faults.find(request.path); it != m_faults.end()) {
                fault = it->second;
            } else if (auto all = m_faults.find(std::string()); all != m_faults.end()) {
                fault = all->second;
            }
            if (auto it = m_answers.find(request.path); it != m_answers.end()) fixed = it->second;
            // The rules of the path itself come first, then those for all paths, and the first
            // match settles the code.
            for (const std::string& path : {request.path, std::string()}) {
                auto rules = m_codes.find(path);
                if (webCode || rules == m_codes.end()) continue;
                for (const auto& [key, code] : rules->second) {
                    // An empty key matches any request. Another one matches when the body holds it
                    // in quotes or the target holds it anywhere: N7 does not match "N70" in a
                    // body, but does match N70 in a target.
                    if (!key.empty() && request.body.find("\"" + key + "\"") == std::string::npos &&
                        t.find(key) == std::string::npos)
                        continue;
                    webCode = code;
                    codeKey = key;
                    break;
                }
            }
            latency = m_latency;
            // Added to the general latency: 100 ms for all paths and 50 ms for this one make 150
            // ms.
            if (auto it = m_pathLatency.find(request.path); it != m_pathLatency.end()) latency += it->second;
            // Stores are separate heap objects, so this pointer stays valid after the lock is
            // released, even when other users are added.
            store = &StoreOf(userId);
        }
        // The wait happens without the lock; under it, slow requests would wait for one another
        // instead of overlapping.
        if (latency.count() > 0) std::this_thread::sleep_for(latency);
        if (webCode) {
            // Reads are judged by their status, writes by their envelope.
            answer = JsonAnswer(Envelope(false, webCode, "web code " + std::to_string(webCode), NowText(), codeKey),
                                request.method == "GET" ? 400 : 200);
        } else if (fixed.first) {
            answer = HttpResponse::Answer(fixed.first, fixed.second, "application/json; charset=utf-8");
        } else {
            // The whole request is worked through under one hold of the lock, so a batch is not
            // mixed with another request's writes or with Seed.
            std::lock_guard<std::mutex> lock(m_lock);
            answer = Dispatch(request.path.substr(std::string(kBase).size()), request, *store);
        }
        // The fault is applied after the work is done. A write that ends in Drop or Unauthorized
        // has still been stored, and a client that repeats it meets its own record.
        answer = Faulted(fault, std::move(answer));
    }
    if (!answer.hang && !answer.drop && answer.raw.empty()) answer.headers.emplace_back("Date", HttpDate(Now()));
    std::function<void(const std::string&)> log;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied here and called after the lock is released, so the sink may itself call methods
        // that take m_lock.
        log = m_requestLog;
    }
    if (log) {
        std::string status = answer.hang ? "stall" : answer.drop ? "drop" : std::to_string(answer.status);
        // The status starts after the 9 characters of "HTTP/1.1 " and has 3 digits. For
        // Fault::Continue that is 100, from the interim answer.
        if (!answer.raw.empty()) status = answer.raw.substr(9, 3);
        log(request.method + " " + request.path + " " + status);
    }
    return answer;
}

WebApiDouble::Store& WebApiDouble::StoreOf(const std::string& user) {
    // A reference to the pointer inside the map, so a new store is kept there; the destructor
    // deletes it. The caller must hold m_lock.
    Store*& s = m_stores[user];
    if (!s) s = new Store;
    return *s;
}

void WebApiDouble::SetLatency(std::chrono::milliseconds latency) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_latency = latency;
}

void WebApiDouble::SetLatency(const std::string& path, std::chrono::milliseconds latency) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string full = std::string(kBase) + path;
    // Zero or less removes the entry for the path and leaves just the general latency.
    if (latency.count() > 0)
        m_pathLatency[full] = latency;
    else
        m_pathLatency.erase(full);
}

void WebApiDouble::SetWebCode(const std::string& path, int code, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string full = path.empty() ? std::string() : std::string(kBase) + path;
    // Code 0 withdraws the rule for this key. The entry for the path is removed once it is empty,
    // because the lookup with [] creates it even where no rule was set.
    if (code == 0) {
        m_codes[full].erase(key);
        if (m_codes[full].empty()) m_codes.erase(full);
    } else {
        m_codes[full][key] = code;
    }
}

void WebApiDouble::SetRequestLog(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_requestLog = std::move(sink);
}

const std::vector<std::string>& WebApiDouble::Kinds() {
    // Filled once, at the first call, from kKinds, so names and order follow that table.
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> v;
        for (const SKind& k : kKinds) v.push_back(k.kind);
        return v;
    }();
    return kinds;
}

bool WebApiDouble::FaultByName(const std::string& name, Fault& out) {
    static const std::map<std::string, Fault> names = {
        {"unauthorized", Fault::Unauthorized}, {"server-error", Fault::ServerError}, {"drop", Fault::Drop},
        {"empty-length", Fault::EmptyLength},  {"stall", Fault::Stall},              {"continue", Fault::Continue},
        {"chunked", Fault::Chunked},           {"no-content", Fault::NoContent},     {"none", Fault::None},
    };
    auto it = names.find(name);
    // An unknown name leaves `out` as it was.
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

void WebApiDouble::Seed(const std::string& user, int literature, bool notes, const std::string& prefix) {
    // Taken before the lock, because NowText reaches for m_lock too. All records of one call share
    // this modify time.
    const std::string time = NowText();
    std::lock_guard<std::mutex> lock(m_lock);
    Store& store = StoreOf(user);
    // Adds the common fields and appends, without looking for a record of the same id. A second
    // call for the same user therefore needs another prefix, or its ids repeat those of the first.
    auto add = [&](const char* collection, J record) {
        record["UserId"] = user;
        record["ServerModifyTime"] = time;
        record["IsRecycled"] = "0";
        record["IsRemoved"] = "0";
        store.Of(collection).push_back(std::move(record));
    };
    auto id = [&](const char* kind, int n) {
        char buf[40];
        // Pads the number to 8 digits: prefix P, kind LIT and number 7 give PLIT00000007.
        std::snprintf(buf, sizeof(buf), "%08d", n);
        return prefix + kind + buf;
    };
    const std::string units[] = {id("UNIT", 1), id("UNIT", 2)};
    for (int u = 0; u < 2; ++u) {
        J vun(Json::objectValue);
        vun["VunId"] = units[u];
        vun["VunName"] = "Seeded unit " + std::to_string(u + 1);
        vun["ParentId"] = u == 0 ? "Unit" : units[0];
        // The first 17 characters reach up to the colon before the seconds. With new seconds put
        // in, the two units have create times one second apart.
        vun["CreateTime"] = time.substr(0, 17) + (u == 0 ? "00" : "01");
        add("Vun", vun);
    }
    // Unit 1: folder 1 with its subfolder 2; unit 2: folder 3. The subfolder comes first, so a
    // reader that places folders in list order sees a child before its parent.
    const struct {
        int n, unit, parent;
    } folders[] = {{2, 0, 1}, {1, 0, 0}, {3, 1, 0}};
    for (const auto& f : folders) {
        J folder(Json::objectValue);
        folder["CategoryId"] = id("FOLDER", f.n);
        folder["CategoryName"] = "Seeded folder " + std::to_string(f.n);
        folder["VunId"] = units[f.unit];
        // A top folder names its unit as its parent, a subfolder names the folder above it.
        folder["ParentGuid"] = f.parent ? id("FOLDER", f.parent) : units[f.unit];
        folder["CreateTime"] = time;
        add("Category", folder);
    }
    for (int n = 1; n <= literature; ++n) {
        const std::string lit = id("LIT", n);
        // Every third item goes to unit 2 and folder 3. The others go to unit 1, even numbers in
        // folder 1 and odd ones in folder 2: items 1, 2, 3 and 4 land in folders 2, 1, 3 and 1.
        const std::string unit = units[n % 3 == 0 ? 1 : 0];
        const std::string folder = id("FOLDER", n % 3 == 0 ? 3 : 1 + n % 2);
        J l(Json::objectValue);
        l["LiteratureId"] = lit;
        l["Title"] = "Seeded literature " + std::to_string(n);
        l["Author"] = "Author " + std::to_string(n % 7) + ";";
        l["PubYear"] = std::to_string(1990 + n % 30);
        // (With a DOI: a record read without one has one made, and goes up again.)
        l["Doi"] = "10.5555/seed." + std::to_string(n);
        l["VunId"] = unit;
        l["CreateTime"] = time;
        // The condition must select the same items as the attachment step below, which are 2, 12,
        // 22 and so on, so that each file path has its attachment record.
        if (notes && n % 10 == 2) l["FilePath"] = "file" + std::to_string(n) + ".pdf";
        add("Literature", l);
        J link(Json::objectValue);
        link["CategoryLiteraId"] = id("LINK", n);
        link["CategoryId"] = folder;
        link["LiteratureId"] = lit;
        link["VunId"] = unit;
        add("CategoryLitera", link);
        J reading(Json::objectValue);
        reading["LiteratureId"] = lit;
        reading["VunId"] = unit;
        reading["IsRead"] = n % 2 ? "1" : "0";
        reading["MaxReadProcess"] = std::to_string(n % 100);
        add("LiteraReader", reading);
        if (!notes) continue;
        J note(Json::objectValue);
        note["NoteId"] = id("NOTE", n);
        note["VunId"] = unit;
        note["LiteratureId"] = lit;
        note["Title"] = "Note " + std::to_string(n);
        note["Content"] = "<p>note of " + lit + "</p>";
        note["TypeId"] = "1";
        add("Note", note);
        J label(Json::objectValue);
        label["NoteId"] = id("NOTE", n);
        label["LabelText"] = "label " + std::to_string(n % 3);
        label["VunId"] = unit;
        add("Label", label);
        if (n % 10 == 2) {
            const std::string content = SeededFileContent(n);
            J adjunct(Json::objectValue);
            adjunct["AdjunctGuid"] = id("ADJ", n);
            adjunct["LiteratureGuid"] = lit;
            adjunct["FileName"] = "file" + std::to_string(n) + ".pdf";
            adjunct["AdjunctType"] = "0";
            adjunct["MD5"] = Md5Upper(content);
            // The size counts units of 1024 bytes, rounded up: 30 bytes give 1, 1024 give 1 and
            // 1025 give 2.
            adjunct["FileSize"] = std::to_string((content.size() + 1023) / 1024);
            adjunct["Id"] = std::to_string(store.nextAdjunctId++);
            add("Adjunct", adjunct);
            // Kept under the id of the attachment record, the key by which FileDownload looks it
            // up.
            store.files[id("ADJ", n)] = content;
        }
    }
}

size_t WebApiDouble::Count(const std::string& user, const std::string& kind) const {
    const SKind* k = KindOf(kind);
    std::lock_guard<std::mutex> lock(m_lock);
    // Uses find and not StoreOf, so asking about an unknown user gives 0 and creates nothing.
    auto it = m_stores.find(user);
    if (!k || it == m_stores.end()) return 0;
    auto c = it->second->collections.find(k->collection);
    return c == it->second->collections.end() ? 0 : c->second.size();
}

std::string WebApiDouble::Dump(const std::string& user) const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::ostringstream out;
    auto it = m_stores.find(user);
    if (it == m_stores.end()) return std::string();
    // Lines are grouped by kind in the order of kKinds. Replies to notes are not in that table and
    // do not appear.
    for (const SKind& k : kKinds) {
        auto c = it->second->collections.find(k.collection);
        if (c == it->second->collections.end()) continue;
        for (const J& r : c->second) {
            J line = Typed(r);
            line["kind"] = k.kind;
            out << Compact(line) << "\n";
        }
    }
    return out.str();
}

bool WebApiDouble::ChangeRecord(const std::string& user, const std::string& kind, const std::string& key,
                                const std::map<std::string, std::string>& fields) {
    const SKind* k = KindOf(kind);
    if (!k) return false;
    const std::string time = NowText();
    std::lock_guard<std::mutex> lock(m_lock);
    for (J& r : StoreOf(user).Of(k->collection)) {
        if (KeyOf(*k, r) != key) continue;
        // Changes or adds the named fields and keeps the rest, where put replaces the whole
        // record. The modify time is set afterwards, so it wins over one given in `fields`.
        for (const auto& [name, value] : fields) r[name] = value;
        r["ServerModifyTime"] = time;
        return true;
    }
    return false;
}

HttpResponse WebApiDouble::Dispatch(const std::string& path, const HttpRequest& request, Store& store) {
    const std::string& t = request.target;
    auto q = [&](const char* key) { return QueryValue(t, key); };
    // Worked out from m_shift directly, as NowText would try to take the lock this method already
    // runs under.
    const std::string now = [&] {
        time_t s = static_cast<time_t>(static_cast<long long>(std::time(nullptr)) + m_shift + 8 * 3600);
        std::tm tm{};
        gmtime_r(&s, &tm);
        char buf[32];
        std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(buf);
    }();

    // Both file actions come before the JSON parse, because the body of an upload is multipart and
    // would be refused there.
    if (path == "/api/Adjunct/FileUpload") return FileUpload(request, store, now);
    if (path == "/api/Adjunct/FileDownload") return FileDownload(request, store);
    J body;
    if (request.method == "POST" && !ParseStrict(request.body, body)) {
        return JsonAnswer(Envelope(false, 400, "请求体无效", "", ""), 400);
    }

    // One record written: stored (replacing the one of the same id) and answered.
    auto put = [&](const std::string& collection, J record, const std::string& idKey) -> J {
        // A refusal is returned as an envelope, so single writes answer it with HTTP status 200,
        // and in a batch the other records are still stored.
        if (!record.isObject()) return Envelope(false, 400, "记录无效", "", "");
        if (collection == "Literature" && Str(record, "Title").empty())
            return Envelope(false, 1001, "文献标题不能为空", "", "");
        std::string id = idKey.empty() ? Str(record, "NoteId") + "\n" + Str(record, "LabelText") : Str(record, idKey.c_str());
        if (collection == "Adjunct") {
            // An attachment sent without an id gets a new one, which the client learns from the
            // answer.
            if (id.empty()) record[idKey] = id = NewId();
            record["Id"] = std::to_string(store.nextAdjunctId++);
        }
        record["ServerModifyTime"] = now;
        auto& list = store.Of(collection);
        auto same = std::find_if(list.begin(), list.end(), [&](const J& r) {
            return (idKey.empty() ? Str(r, "NoteId") + "\n" + Str(r, "LabelText") : Str(r, idKey.c_str())) == id;
        });
        // The new record replaces the old one whole and in its place: fields it does not have are
        // gone, not kept, and the order of the list stays. Add and Update actions both come
        // through here, so either one creates or replaces.
        if (same != list.end()) {
            *same = record;
        } else {
            list.push_back(record);
        }
        // Key is the label's text for a label and the record's id for the others.
        return Envelope(true, 0, "", now, idKey.empty() ? Str(record, "LabelText") : id);
    };
    auto putMany = [&](const std::string& collection, const std::string& idKey) {
        if (!body.isArray()) return JsonAnswer(Envelope(false, 400, "需要数组", "", ""), 400);
        J out(Json::arrayValue);
        // One envelope per record, in the order sent, so a client can match results to records by
        // position.
        for (const auto& r : body) out.append(put(collection, r, idKey));
        return JsonAnswer(out);
    };
    auto select = [&](const std::string& collection, const std::function<bool(const J&)>& keep) {
        std::vector<J> out;
        std::string after = q("afterModifyTime");
        for (const auto& r : store.Of(collection)) {
            // Strictly later, so a client that passes the newest time it has seen does not get
            // that record again. Records marked as removed or recycled are not filtered out; the
            // marks are data for the client to read.
            if (!after.empty() && !(Str(r, "ServerModifyTime") > after)) continue;
            if (keep(r)) out.push_back(r);
        }
        return out;
    };
    auto all = [](const J&) { return true; };
    auto equal = [](const char* key, std::string value) {
        // Both values are captured by copy, as the predicate is used after this call has returned.
        return [key, value](const J& r) { return Str(r, key) == value; };
    };
    auto array = [&](const std::vector<J>& records) {
        J out(Json::arrayValue);
        for (const auto& r : records) out.append(Typed(r));
        return JsonAnswer(out);
    };
    auto page = [&](const std::vector<J>& records) {
        long pageNo = std::strtol(q("page").c_str(), nullptr, 10);
        // A list asked without paging comes whole.
        long count = t.find("count=") == std::string::npos ? -1 : std::strtol(q("count").c_str(), nullptr, 10);
        J out(Json::objectValue);
        // SetTotal can announce a Total that differs from the records held; the list in Result is
        // not affected by it.
        auto promised = m_totals.find(std::string(kBase) + path);
        out["Total"] = static_cast<Json::Int>(promised == m_totals.end() ? static_cast<long>(records.size())
                                                                         : promised->second);
        J result(Json::arrayValue);
        // Pages count from 1, and a missing page number or 0 is taken as 1. With 120 records and a
        // count of 50, page 2 holds indexes 50 to 99 and page 3 holds 100 to 119; page 4 would
        // start at 150, past the end, and comes back empty.
        size_t first = count < 0 ? 0 : static_cast<size_t>(std::max(pageNo - 1, 0L)) * static_cast<size_t>(count);
        size_t end = count < 0 ? records.size() : std::min(records.size(), first + static_cast<size_t>(count));
        for (size_t i = first; i < end; ++i) result.append(Typed(records[i]));
        out["Result"] = result;
        return JsonAnswer(out);
    };
    auto linked = [&](const std::string& folder) {
        // Membership in a folder is read from the link records, so an item without a link is in no
        // folder. The ids are copied into the predicate.
        std::set<std::string> ids;
        for (const auto& l : store.Of("CategoryLitera"))
            if (Str(l, "CategoryId") == folder) ids.insert(Str(l, "LiteratureId"));
        return [ids](const J& r) { return ids.count(Str(r, "LiteratureId")) > 0; };
    };
    auto inList = [](const char* key, const std::string& joined) {
        std::vector<std::string> parts = Split(joined, ',');
        std::set<std::string> ids(parts.begin(), parts.end());
        return [key, ids](const J& r) { return ids.count(Str(r, key)) > 0; };
    };
    auto unitLiterature = [&](const std::string& unit) {
        // A reading state is chosen by the unit of its literature record, not by a unit named in
        // the state itself.
        std::set<std::string> ids;
        for (const auto& l : store.Of("Literature"))
            if (Str(l, "VunId") == unit) ids.insert(Str(l, "LiteratureId"));
        return [ids](const J& r) { return ids.count(Str(r, "LiteratureId")) > 0; };
    };
    auto single = [&](const std::string& collection, const char* key, const std::string& value) {
        for (const auto& r : store.Of(collection))
            if (Str(r, key) == value) return JsonAnswer(Typed(r));
        return JsonAnswer(Envelope(false, 404, "记录不存在", "", ""), 404);
    };
    auto remove = [&](const std::string& collection, const std::function<bool(const J&)>& which) {
        auto& list = store.Of(collection);
        list.erase(std::remove_if(list.begin(), list.end(), which), list.end());
        // The answer is true also when nothing matched.
        return TextAnswer("true");
    };

    // ---- units, folders ----
    if (path == "/api/Vun/GetAllVun") return array(select("Vun", all));
    if (path == "/api/Vun/AddVun" || path == "/api/Vun/UpdateVun") return JsonAnswer(put("Vun", body, "VunId"));
    if (path == "/api/Vun/AddMultiVun") return putMany("Vun", "VunId");
    if (path == "/api/Category/GetCategoryOfUser") return array(select("Category", all));
    if (path == "/api/Category/GetCategoryOfVun") return array(select("Category", equal("VunId", q("vunId"))));
    if (path == "/api/Category/AddCategory" || path == "/api/Category/UpdateCategory")
        return JsonAnswer(put("Category", body, "CategoryId"));
    if (path == "/api/Category/AddMultiCategory") return putMany("Category", "CategoryId");
    // ---- literature ----
    if (path == "/api/Literature/GetLiteratureOfUser") return page(select("Literature", all));
    if (path == "/api/Literature/GetLiteratureOfVun") return page(select("Literature", equal("VunId", q("vunId"))));
    if (path == "/api/Literature/GetLiteratureOfCategory") return page(select("Literature", linked(q("categoryId"))));
    if (path == "/api/Literature/AddLiterature" || path == "/api/Literature/UpdateLiterature")
        return JsonAnswer(put("Literature", body, "LiteratureId"));
    if (path == "/api/Literature/AddMultiLiterature") return putMany("Literature", "LiteratureId");
    if (path == "/api/Literature/AddLiteratureContext") {
        // The literature record decides the answer. If it is refused, neither of the other two
        // parts is stored; if it is taken, the results of the other two are dropped, so a refused
        // one does not show in the answer.
        J e = put("Literature", body["LiteraInfo"], "LiteratureId");
        if (e["IsSuccess"].asBool()) {
            put("LiteraReader", body["LiteraReadInfo"], "LiteratureId");
            put("CategoryLitera", body["CategoryLitera"], "CategoryLiteraId");
        }
        return JsonAnswer(e);
    }
    // ---- reading states ----
    if (path == "/api/LiteraReader/GetLiteratureAppendixOfUser") return page(select("LiteraReader", all));
    if (path == "/api/LiteraReader/GetLiteratureAppendixOfVun")
        return page(select("LiteraReader", unitLiterature(q("vunId"))));
    if (path == "/api/LiteraReader/GetLiteratureAppendixOfCategory")
        return page(select("LiteraReader", linked(q("categoryId"))));
    if (path == "/api/LiteraReader/AddLiteratureAppendix" || path == "/api/LiteraReader/UpdateLiteratureAppendix")
        return JsonAnswer(put("LiteraReader", body, "LiteratureId"));
    if (path == "/api/LiteraReader/AddMultiLiteratureAppendix") return putMany("LiteraReader", "LiteratureId");
    // ---- folder-literature links ----
    if (path == "/api/CategoryLitera/AddCategoryLitera") return JsonAnswer(put("CategoryLitera", body, "CategoryLiteraId"));
    if (path == "/api/CategoryLitera/AddMultiCategoryLitera") return putMany("CategoryLitera", "CategoryLiteraId");
    if (path == "/api/CategoryLitera/UpdateCategoryLitera") {
        // The same path takes a single record or an array; the answer has the matching shape.
        if (body.isArray()) return putMany("CategoryLitera", "CategoryLiteraId");
        return JsonAnswer(put("CategoryLitera", body, "CategoryLiteraId"));
    }
    if (path == "/api/CategoryLitera/GetCategoryLitera")
        return page(select("CategoryLitera", equal("CategoryId", q("categoryId"))));
    if (path == "/api/CategoryLitera/GetCategoryLiteraByUserId") return page(select("CategoryLitera", all));
    // ---- notes ----
    if (path == "/api/Note/GetAllNotes") return page(select("Note", all));
    if (path == "/api/Note/GetNoteOfVun") return page(select("Note", equal("VunId", q("vunId"))));
    if (path == "/api/Note/GetNoteOfLiterature") return page(select("Note", equal("LiteratureId", q("literatureId"))));
    if (path == "/api/Note/GetNotesByVunAndLiterature") {
        std::string unit = q("vunId"), lit = q("literatureId");
        return page(select("Note", [&](const J& r) {
            // The literal text null for the literature asks for all notes of the unit.
            return Str(r, "VunId") == unit && (lit == "null" || Str(r, "LiteratureId") == lit);
        }));
    }
    if (path == "/api/Note/AddNote" || path == "/api/Note/UpdateNote") return JsonAnswer(put("Note", body, "NoteId"));
    if (path == "/api/Note/AddMultiNote") return putMany("Note", "NoteId");
    if (path == "/api/Note/GetNotes") return page(select("Note", equal("KnowledgeId", q("kid"))));
    if (path == "/api/Note/GetNoteCount") return TextAnswer(std::to_string(select("Note", equal("KnowledgeId", q("kid"))).size()));
    if (path == "/api/Note/GetNotesByKid") {
        std::set<std::string> kids;
        if (body["KIds"].isArray())
            for (const auto& k : body["KIds"]) kids.insert(k.asString());
        return page(select("Note", [&](const J& r) { return kids.count(Str(r, "KnowledgeId")) > 0; }));
    }
    if (path == "/api/Note/GetNoteOfPosId") return page(select("Note", inList("PosId", q("posIds"))));
    if (path == "/api/Note/GetNotesByTime") {
        std::string kid = q("kid"), time = q("strTime");
        return page(select("Note", [&](const J& r) {
            // Includes the given time itself, unlike afterModifyTime in select.
            return Str(r, "KnowledgeId") == kid && Str(r, "ServerModifyTime") >= time;
        }));
    }
    if (path == "/api/Note/GetNoteById") {
        // A note the service does not have comes back empty (no NoteId), not as an error.
        for (const auto& r : store.Of("Note"))
            if (Str(r, "NoteId") == q("noteId")) return JsonAnswer(Typed(r));
        return JsonAnswer(J(Json::objectValue));
    }
    // ---- labels ----
    if (path == "/api/Note/AddLabel" || path == "/api/Note/UpdateLabel") return JsonAnswer(put("Label", body, ""));
    if (path == "/api/Note/AddMultiLabel" || path == "/api/Note/UpdateMultiLabel") return putMany("Label", "");
    if (path == "/api/Note/RemoveLabel") {
        std::string note = Str(body, "NoteId"), text = Str(body, "LabelText");
        return remove("Label", [&](const J& r) { return Str(r, "NoteId") == note && Str(r, "LabelText") == text; });
    }
    if (path == "/api/Note/GetLabelByNoteId") return page(select("Label", equal("NoteId", q("noteId"))));
    if (path == "/api/Note/GetLabelOfVun") return page(select("Label", equal("VunId", q("vunId"))));
    // ---- replies ----
    if (path == "/api/NoteReply/AddNoteReply") return JsonAnswer(put("NoteReply", body, "ReplyId"));
    if (path == "/api/NoteReply/DeleteNoteReply") return remove("NoteReply", equal("ReplyId", q("replyId")));
    if (path == "/api/NoteReply/DeleteMultipleNoteReply") return remove("NoteReply", inList("ReplyId", q("replyIDs")));
    if (path == "/api/NoteReply/GetReplyInfo") return single("NoteReply", "ReplyId", q("replyId"));
    if (path == "/api/NoteReply/GetReplyList") return page(select("NoteReply", equal("NoteId", q("noteid"))));
    if (path == "/api/NoteReply/GetNotesReplyList") return page(select("NoteReply", inList("NoteId", q("nodeIds"))));
    if (path == "/api/NoteReply/GetNoteReplyCount")
        return TextAnswer(std::to_string(select("NoteReply", equal("NoteId", q("noteId"))).size()));
    // ---- attachment records, login record ----
    if (path == "/api/Adjunct/GetAdjunctInfo") return page(select("Adjunct", all));
    if (path == "/api/Adjunct/AddAdjunctInfo") {
        // Known content registered for another owner is a record of its own.
        if (body.isObject())
            for (const auto& r : store.Of("Adjunct"))
                if (Str(r, "AdjunctGuid") == Str(body, "AdjunctGuid") &&
                    (Str(r, "LiteratureGuid") != Str(body, "LiteratureGuid") || Str(r, "NoteGuid") != Str(body, "NoteGuid")))
                    body["AdjunctGuid"] = NewId();
        J e = put("Adjunct", body, "AdjunctGuid");
        if (!e["IsSuccess"].asBool()) return JsonAnswer(e);
        J out = Typed(store.Of("Adjunct").back());
        // The answer is the typed record with two fields of the envelope added, so the client also
        // learns the AdjunctGuid and Id given to it.
        out["IsSuccess"] = e["IsSuccess"];
        out["ServerModifyTime"] = e["ServerModifyTime"];
        return JsonAnswer(out);
    }
    if (path == "/api/UserInfo/UserLogin") return JsonAnswer(Envelope(true, 0, "", now, ""));
    // Reached by the registered pairs of controller and action that have no branch above.
    return JsonAnswer(Envelope(false, 404, "接口不存在", "", ""), 404);
}

HttpResponse WebApiDouble::FileUpload(const HttpRequest& request, Store& store, const std::string& now) {
    std::string content, info;
    bool haveFile = false;
    for (const auto& [head, data] : MultipartParts(request)) {
        // The first part with a file name is the content. Any other part is taken as the record,
        // the last one if there are several.
        if (!haveFile && head.find("filename=") != std::string::npos) {
            content = data;
            haveFile = true;
        } else {
            info = data;
        }
    }
    J record;
    if (!haveFile || !ParseStrict(info, record) || !record.isObject())
        return JsonAnswer(Envelope(false, 400, "上传内容无效", "", ""), 400);
    SUpload upload;
    upload.user = QueryValue(request.target, "userId");
    upload.name = Str(record, "FileName");
    upload.md5 = Md5Upper(content);
    upload.bytes = content;
    // An upload without an MD5 is accepted; one that is sent must equal the computed upper-case
    // text.
    upload.accepted = Str(record, "MD5").empty() || Str(record, "MD5") == upload.md5;
    // Kept before the refusal below, so Uploads also lists uploads whose MD5 did not match.
    store.uploads.push_back(upload);
    if (!upload.accepted) return JsonAnswer(Envelope(false, 1005, "MD5不一致", "", ""));
    J stored(Json::objectValue);
    for (const char* key : {"UserId", "LiteratureGuid", "NoteGuid", "AdjunctType", "FileName"}) {
        const J& v = record[key];
        // The store works with strings, so numbers and booleans are turned into text; an object,
        // an array or a missing value becomes an empty string.
        stored[key] = v.isString() || v.isNumeric() || v.isBool() ? v.asString() : std::string();
    }
    // Each accepted upload gets its own id, so the same content sent twice makes two records and
    // two files.
    stored["AdjunctGuid"] = NewId();
    stored["MD5"] = upload.md5;
    store.files[Str(stored, "AdjunctGuid")] = content;
    stored["Id"] = std::to_string(store.nextAdjunctId++);
    stored["FileSize"] = std::to_string((content.size() + 1023) / 1024);
    stored["ServerModifyTime"] = now;
    store.Of("Adjunct").push_back(stored);
    J e = Envelope(true, 0, "", now, Str(stored, "AdjunctGuid"));
    e["Id"] = std::stoi(Str(stored, "Id"));
    e["Md5"] = upload.md5;
    e["FileSize"] = static_cast<Json::Int>((content.size() + 1023) / 1024);
    return JsonAnswer(e);
}

HttpResponse WebApiDouble::FileDownload(const HttpRequest& request, Store& store) {
    auto file = store.files.find(QueryValue(request.target, "fileCode"));
    // An unknown id gives a plain 404 without an envelope, as the body of this action is the file
    // itself.
    if (file == store.files.end()) return HttpResponse::Answer(404, "", "application/octet-stream");
    return HttpResponse::Answer(200, file->second, "application/octet-stream");
}

void WebApiDouble::PutFile(const std::string& user, const std::string& adjunctGuid, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Sets the bytes only. No attachment record is made or changed, so the MD5 and FileSize of an
    // existing one stay as they were.
    StoreOf(user).files[adjunctGuid] = bytes;
}

std::string WebApiDouble::Md5Of(const std::string& bytes) { return Md5Upper(bytes); }

std::string WebApiDouble::SeededFileContent(int n) {
    // Depends on `n` alone, so a test can rebuild the bytes Seed stored and compare them with a
    // download.
    return "%PDF-1.4\n% seeded full text " + std::to_string(n) + "\n";
}

void WebApiDouble::SetTotal(const std::string& path, long total) {
    std::lock_guard<std::mutex> lock(m_lock);
    // A negative total takes the announced number back; 0 is announced like any other.
    if (total < 0)
        m_totals.erase(std::string(kBase) + path);
    else
        m_totals[std::string(kBase) + path] = total;
}

std::vector<WebApiDouble::SUpload> WebApiDouble::Uploads(const std::string& user) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_stores.find(user);
    return it == m_stores.end() ? std::vector<SUpload>() : it->second->uploads;
}

}  // namespace vemo::test
