#pragma once
// The request object shared by the comment and organisation-knowledge clients: one libcurl
// transfer at a time with the services' fixed headers (JSON content type and the
// "Authorization: pelago <credential>" line), their user agent and a 50-second time-out;
// the JSON bodies they send and the readers of their JSON answers.

#include <json/json.h>

#include "Code/CloudGate/Services/TaskServer.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The credential after "pelago" in the Authorization line (registry value
// "ServiceAuthorization" of "MainSetting", default 804937). Never logged.
std::wstring ServiceAuthorization();

class CServiceRequest {
public:
    CServiceRequest() = default;
    ~CServiceRequest();
    CServiceRequest(const CServiceRequest&) = delete;
    CServiceRequest& operator=(const CServiceRequest&) = delete;

    // A GET of the URL, or a POST of `body` (UTF-8) when it is given. The libcurl code (0 when
    // the transfer completed, whatever the HTTP status); the answer's bytes in Reply().
    int Perform(const std::wstring& url, const std::string* body = nullptr);
    const std::string& Reply() const { return m_strReply; }
    // A transfer of a pool worker ends early when the watch says stop (null: never).
    void SetStop(const STransferStop* stop) { m_stop = stop; }

private:
    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);
    void Release();

    void* m_hCurl = nullptr;
    void* m_pHeaders = nullptr;
    std::string m_strReply;
    const STransferStop* m_stop = nullptr;
};

// A JSON object written as the services read it: members in the order added, every value a
// string (numbers as their digits), sets as arrays of strings, an empty set as "".
// Characters outside printable ASCII are written as \u escapes (surrogate pairs above
// U+FFFF), "/" as "\/".
class CJsonBody {
public:
    CJsonBody& Add(const std::string& key, const std::wstring& value);
    CJsonBody& Add(const std::string& key, int value);
    CJsonBody& AddArray(const std::string& key, const std::set<std::wstring>& values);
    std::string Text() const;
    // The array written for `values` (a bare JSON array of strings).
    static std::string ArrayText(const std::set<std::wstring>& values);

private:
    std::vector<std::pair<std::string, std::string>> m_members;  // key, value as written
};

// A JSON string literal of a text, escaped as CJsonBody writes it.
std::string JsonQuoted(const std::wstring& text);

// Thrown by the readers for a missing key or a value of the wrong kind.
class CAnswerError : public std::runtime_error {
public:
    explicit CAnswerError(const std::string& what) : std::runtime_error(what) {}
};

// The elements of an array, or the members of an object, in order; none for a scalar.
std::vector<Json::Value> JsonChildren(const Json::Value& v);
// Parses an answer (UTF-8); false when it is not JSON.
bool ReadJsonAnswer(const std::string& reply, Json::Value& root);
// A scalar member as text (numbers as written, true/false, JSON null as "null"); an absent
// member or one that is an object or an array throws CAnswerError.
std::wstring RequiredText(const Json::Value& object, const char* key);
// The same, or nothing when the member is absent.
bool OptionalText(const Json::Value& object, const char* key, std::wstring& out);
// The value of the text's leading sign and digits; 0 when there are none.
int LeadingNumber(const std::wstring& text);
// The value of a whole decimal text; throws CAnswerError when it is not one.
int StrictNumber(const std::wstring& text);
// The outcome an answer declares of itself: 3 for a JSON object with a member "Message",
// 1 for one with a member "Error", else 0. Texts that merely contain those words, and
// answers that are not JSON, declare nothing.
int DeclaredFailure(const std::string& reply);
