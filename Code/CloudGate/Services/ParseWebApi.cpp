// Readers of the web API's answers.
#include "Code/CloudGate/Services/ParseWebApi.h"

#include <json/json.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
#include <cwctype>

#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>

#include "Code/CloudGate/Services/WebApiForms.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/Nesting.h"
#include "Platform/System/CaughtException.h"
#include "Platform/Text/Unicode.h"

namespace {

// A value its accessor refuses: the answer is malformed.
struct Malformed : std::exception {
    const char* what() const noexcept override { return "a value of the answer has another type"; }
};

constexpr unsigned kAllPresent = 0xFFFFFFFFu;

void LogAnswer(const wchar_t* function, int line, const std::string& text, size_t limit = std::string::npos) {
    std::wstring w = vemo::text::Utf8ToWide(limit == std::string::npos ? text : text.substr(0, limit));
    ::CxLog::WriteTextNoThrow(L"ParseWebApi", function, line, CXLOG_LEVEL_MESSAGE, w.c_str());
}

// Inside a catch block: logs what was caught while an answer was read and returns `code`.
// Reading an answer throws only standard exceptions: Malformed, the JSON and property-tree
// readers' errors, no memory; each makes the answer unreadable, which the caller reports as
// it does an answer that is no JSON, and the service goes on with the next one.
int Unreadable(const char* function, int line, int code) {
    ::CxLog::WriteNoThrow(L"ParseWebApi", vemo::text::Utf8ToWide(function).c_str(), line,
                                  CXLOG_LEVEL_MESSAGE, L"unreadable answer: %s",
                                  vemo::platform::CaughtExceptionText().c_str());
    return code;
}

// Parses with comments allowed; false when the text is no JSON.
bool Parse(const std::string& text, Json::Value& root, std::string* error = nullptr) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!vemo::text::JsonNestingWithin(text)) {
        if (error) *error = "nested too deeply";
        return false;
    }
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {  // the reader throws beyond its nesting limit
        errors = e.what();
    }
    if (error) *error = errors;
    return ok;
}

const Json::Value& Member(const Json::Value& object, const char* key) {
    static const Json::Value kNull;
    if (!object.isObject()) return kNull;
    const Json::Value* v = object.find(key, key + std::strlen(key));
    return v ? *v : kNull;
}

std::wstring Text(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    switch (v.type()) {
        case Json::nullValue:
            return std::wstring();
        case Json::stringValue: {
            const char* b = nullptr;
            const char* e = nullptr;
            v.getString(&b, &e);
            return vemo::text::Utf8ToWide(std::string_view(b, static_cast<size_t>(e - b)));
        }
        case Json::booleanValue:
            return v.asBool() ? L"true" : L"false";
        default:
            throw Malformed();
    }
}

int32_t Int(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    switch (v.type()) {
        case Json::nullValue:
            return 0;
        case Json::booleanValue:
            return v.asBool() ? 1 : 0;
        case Json::intValue: {
            Json::Int64 n = v.asInt64();
            if (n < INT32_MIN || n > INT32_MAX) throw Malformed();
            return static_cast<int32_t>(n);
        }
        case Json::uintValue: {
            Json::UInt64 n = v.asUInt64();
            if (n > static_cast<Json::UInt64>(INT32_MAX)) throw Malformed();
            return static_cast<int32_t>(n);
        }
        case Json::realValue: {
            double d = std::trunc(v.asDouble());
            if (!(d >= static_cast<double>(INT32_MIN) && d <= static_cast<double>(INT32_MAX))) throw Malformed();
            return static_cast<int32_t>(d);
        }
        default:
            throw Malformed();
    }
}

int32_t IntInText(const Json::Value& object, const char* key) {
    return LeadingInt(Text(object, key));
}

int32_t Flag(const Json::Value& object, const char* key) {
    const Json::Value& v = Member(object, key);
    switch (v.type()) {
        case Json::nullValue:
            return 0;
        case Json::booleanValue:
            return v.asBool() ? 1 : 0;
        case Json::intValue:
            return v.asInt64() != 0 ? 1 : 0;
        case Json::uintValue:
            return v.asUInt64() != 0 ? 1 : 0;
        case Json::realValue:
            return v.asDouble() != 0.0 ? 1 : 0;
        case Json::stringValue: {
            const char* b = nullptr;
            const char* e = nullptr;
            v.getString(&b, &e);
            return e != b ? 1 : 0;
        }
        default:
            return v.size() > 0 ? 1 : 0;
    }
}

// The envelope keys in reading order: "IsSuccess", "ErrorCode", "ServerModifyTime",
// "ErrorMessage", "Key".
void ReadEnvelope(const Json::Value& o, SWebApiResult& r) {
    r.nIsSuccess = Flag(o, "IsSuccess");
    r.nErrorCode = Int(o, "ErrorCode");
    r.sServerModifyTime = Text(o, "ServerModifyTime");
    r.sErrorMessage = Text(o, "ErrorMessage");
    r.sKey = Text(o, "Key");
}

// The reading side of a form. A reader made with a lead takes only that key (KeyPass) or
// every key but the lead's (RestPass), so that ReadForm can take the lead's keys first.
class FormReader {
public:
    enum Pass { All, KeyPass, RestPass };
    FormReader(const Json::Value& object, Pass pass, const char* key = nullptr,
               const char* const* lead = nullptr, size_t leadSize = 0)
        : m_o(object), m_pass(pass), m_key(key), m_lead(lead), m_leadSize(leadSize) {}

    void Text(webapi_forms::FormKey key, std::wstring& value) {
        if (Takes(key.read)) value = ::Text(m_o, key.read);
    }
    void TextOrNull(webapi_forms::FormKey key, std::wstring& value) {
        if (!Takes(key.read)) return;
        std::wstring text = ::Text(m_o, key.read);
        std::wstring lower;
        for (wchar_t c : text) lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
        value = lower == L"null" ? std::wstring() : std::move(text);
    }
    void Int(webapi_forms::FormKey key, int32_t& value) {
        if (Takes(key.read)) value = ::Int(m_o, key.read);
    }
    void IntInText(webapi_forms::FormKey key, int32_t& value) {
        if (Takes(key.read)) value = ::IntInText(m_o, key.read);
    }
    void Flag(webapi_forms::FormKey key, int32_t& value) {
        if (Takes(key.read)) value = ::Flag(m_o, key.read);
    }
    void Zero(const char*) {}

private:
    bool Takes(const char* key) const {
        if (!key) return false;
        switch (m_pass) {
            case All:
                return true;
            case KeyPass:
                return std::strcmp(key, m_key) == 0;
            case RestPass:
                for (size_t i = 0; i < m_leadSize; ++i) {
                    if (std::strcmp(key, m_lead[i]) == 0) return false;
                }
                return true;
        }
        return false;
    }

    const Json::Value& m_o;
    Pass m_pass;
    const char* m_key;
    const char* const* m_lead;
    size_t m_leadSize;
};

template <class R>
using FormOf = void (*)(FormReader&, R&);

template <class R>
void ReadForm(const Json::Value& o, R& record, FormOf<R> form) {
    FormReader reader(o, FormReader::All);
    form(reader, record);
}

template <class R, size_t N>
void ReadForm(const Json::Value& o, R& record, FormOf<R> form, const char* const (&lead)[N]) {
    for (const char* key : lead) {
        FormReader one(o, FormReader::KeyPass, key);
        form(one, record);
    }
    FormReader rest(o, FormReader::RestPass, nullptr, lead, N);
    form(rest, record);
}

void ReadVun(const Json::Value& o, SVunInfo& v) {
    ReadForm(o, v, webapi_forms::VunForm<FormReader, SVunInfo>);
}

void ReadFolder(const Json::Value& o, SLiteratureFolder& f) {
    ReadForm(o, f, webapi_forms::FolderForm<FormReader, SLiteratureFolder>);
}

void ReadLink(const Json::Value& o, SCategoryLiteraInfo& l) {
    ReadForm(o, l, webapi_forms::LinkForm<FormReader, SCategoryLiteraInfo>);
}

void ReadLabel(const Json::Value& o, SLabelInfo& l) {
    ReadForm(o, l, webapi_forms::LabelForm<FormReader, SLabelInfo>);
}

void ReadAdjunct(const Json::Value& o, SAdjunctInfo& a) {
    ReadForm(o, a, webapi_forms::AdjunctForm<FormReader, SAdjunctInfo>);
}

void ReadLiterature(const Json::Value& o, SLiteratureInfo& r) {
    ReadForm(o, r, webapi_forms::LiteratureForm<FormReader, SLiteratureInfo>);
}

void ReadRelate(const Json::Value& o, SLiteratureRelate& r) {
    ReadForm(o, r, webapi_forms::RelateForm<FormReader, SLiteratureRelate>);
}

void ReadNote(const Json::Value& o, SNoteInfo& n) {
    ReadForm(o, n, webapi_forms::NoteForm<FormReader, SNoteInfo>, webapi_forms::kNoteReadLead);
}

void ReadReply(const Json::Value& o, SNoteReply& r) {
    ReadForm(o, r, webapi_forms::ReplyForm<FormReader, SNoteReply>, webapi_forms::kReplyReadLead);
}

template <class T>
void MarkPresent(T& record) {
    record.nMask = static_cast<int32_t>(kAllPresent);
}
template <>
void MarkPresent(SAdjunctInfo&) {}

// Appends one record per element of `array`; every element has to be an object.
template <class T, class F>
void AppendRecords(const Json::Value& array, WebRecords<T>& out, F read) {
    if (array.isNull()) return;
    if (!array.isArray()) throw Malformed();
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& element = array[i];
        if (!element.isObject()) throw Malformed();
        auto record = std::make_shared<T>();
        MarkPresent(*record);
        read(element, *record);
        out.push_back(std::move(record));
    }
}

// Records from a root array (units, folders).
template <class T, class F>
int RootArrayList(const std::string& text, WebRecords<T>& out, F read) {
    if (text.empty()) return 2;
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isArray()) return 3;
        AppendRecords(root, out, read);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

// Records from "Result" of a root object whose "Total" is read too.
template <class T, class F>
int ResultList(const std::string& text, WebRecords<T>& out, int* total, F read) {
    if (text.empty()) return 2;
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isObject()) return 3;
        int32_t n = Int(root, "Total");
        if (total) *total = n;
        AppendRecords(Member(root, "Result"), out, read);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

template <class T, class F>
int SingleObject(const std::string& text, std::shared_ptr<T>& record, F read) {
    if (text.empty()) return 2;
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isObject()) return 3;
        if (!record) record = std::make_shared<T>();
        MarkPresent(*record);
        read(root, *record);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

}  // namespace

int LeadingInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        v = v * 10 + (text[i] - L'0');
        if (v > 1LL + INT32_MAX) v = 1LL + INT32_MAX;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int>(v);
}

// ---- property tree ---------------------------------------------------------------------------

int ParseWebApi::ReadJsonTree(std::string text, boost::property_tree::wptree& tree) {
    if (text.empty()) return 2;
    // The property tree's reader recurses once per level: a deeper answer is refused before it
    // can exhaust the stack.
    if (!vemo::text::JsonNestingWithin(text)) return 1;
    try {
        std::wistringstream in(vemo::text::Utf8ToWide(text));
        boost::property_tree::read_json(in, tree);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 1);
    }
}

int ParseWebApi::GetTreeText(const boost::property_tree::wptree& node, const std::wstring& key, std::wstring& out) {
    auto child = node.get_child_optional(boost::property_tree::wpath(key, L'.'));
    if (!child) return 3;
    out = child->data();
    return 0;
}

int ParseWebApi::ParseTreeComResult(std::string text, std::shared_ptr<SWebApiResult>& result) {
    boost::property_tree::wptree tree;
    int rc = ReadJsonTree(std::move(text), tree);
    if (rc != 0) return rc;
    try {
        if (!result) result = std::make_shared<SWebApiResult>();
        std::wstring value;
        if (GetTreeText(tree, L"IsSuccess", value) != 0) return 3;
        std::wstring lower;
        for (wchar_t c : value) lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
        result->nIsSuccess = lower == L"true" ? 1 : 0;
        GetTreeText(tree, L"ServerModifyTime", result->sServerModifyTime);
        value.clear();
        result->nErrorCode = GetTreeText(tree, L"ErrorCode", value) == 0 ? LeadingInt(value) : 0;
        GetTreeText(tree, L"ErrorMessage", result->sErrorMessage);
        GetTreeText(tree, L"Key", result->sKey);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

int ParseWebApi::ParseTreeTotal(std::string text, int& count) {
    boost::property_tree::wptree tree;
    int rc = ReadJsonTree(std::move(text), tree);
    if (rc != 0) return rc;
    std::wstring total;
    if (GetTreeText(tree, L"Total", total) != 0) return 3;
    count = LeadingInt(total);
    return 0;
}

// ---- bare texts ------------------------------------------------------------------------------

int ParseWebApi::ParseTrueResult(std::string text) {
    if (text.empty()) return 2;
    if (text.size() != 4) return 3;
    for (size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != "true"[i]) return 3;
    }
    return 0;
}

int ParseWebApi::ParseCountText(std::string text, int& count) {
    if (text.empty()) return 2;
    count = LeadingInt(vemo::text::Utf8ToWide(text));
    return count < 0 ? 3 : 0;
}

// ---- envelopes -------------------------------------------------------------------------------

int ParseWebApi::ParseJsonComResult(std::string text, std::shared_ptr<SWebApiResult>& result) {
    if (text.empty()) return 0;
    if (!result) result = std::make_shared<SWebApiResult>();
    result->nIsSuccess = 0;
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isObject()) return 3;
        ReadEnvelope(root, *result);
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
    if (result->nIsSuccess == 0) LogAnswer(L"ParseWebApi::ParseJsonComResult", __LINE__, text);
    return 0;
}

int ParseWebApi::ParseJsonMultiResult(std::string text, WebRecords<SWebApiResult>& results) {
    if (text.empty()) return 0;
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isArray()) return 3;
        for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
            if (!root[i].isObject()) return 3;
            auto r = std::make_shared<SWebApiResult>();
            ReadEnvelope(root[i], *r);
            results.push_back(std::move(r));
        }
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

int ParseWebApi::ParseJsonUploadFileResult(std::string text, std::shared_ptr<SWebApiResult>& result,
                                           std::shared_ptr<SAdjunctInfo>& adjunct) {
    if (text.empty()) return 0;
    if (!result) result = std::make_shared<SWebApiResult>();
    if (!adjunct) adjunct = std::make_shared<SAdjunctInfo>();
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isObject()) return 3;
        ReadEnvelope(root, *result);
        if (result->nIsSuccess == 1) {
            int32_t id = Int(root, "Id");
            std::wstring modified = Text(root, "ServerModifyTime");
            std::wstring md5 = Text(root, "Md5");
            int32_t size = Int(root, "FileSize");
            adjunct->sAdjunctGuid = result->sKey;
            adjunct->nServerId = id;
            adjunct->sServerModifyTime = modified;
            adjunct->sMd5 = md5;
            adjunct->nFileSize = size;
            return 0;
        }
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
    LogAnswer(L"ParseWebApi::ParseJsonUploadFileResult", __LINE__, text);
    return 3;
}

int ParseWebApi::ParseJsonAdjunctInfo(std::string text, std::shared_ptr<SWebApiResult>& result,
                                      std::shared_ptr<SAdjunctInfo>& adjunct) {
    if (text.empty()) return 2;
    if (!result) result = std::make_shared<SWebApiResult>();
    if (!adjunct) adjunct = std::make_shared<SAdjunctInfo>();
    Json::Value root;
    if (!Parse(text, root)) return 3;
    try {
        if (!root.isObject()) return 3;
        result->nIsSuccess = Flag(root, "IsSuccess");
        result->sServerModifyTime = Text(root, "ServerModifyTime");
        ReadAdjunct(root, *adjunct);
        return 0;
    } catch (const std::exception&) {
        return Unreadable(__func__, __LINE__, 3);
    }
}

// ---- lists of units, folders, links, labels, attachments -------------------------------------

int ParseWebApi::ParseJsonVunList(std::string text, WebRecords<SVunInfo>& out) {
    return RootArrayList(text, out, ReadVun);
}

int ParseWebApi::ParseJsonFolderList(std::string text, WebRecords<SLiteratureFolder>& out) {
    return RootArrayList(text, out, ReadFolder);
}

int ParseWebApi::ParseJsonCategoryLiteraList(std::string text, WebRecords<SCategoryLiteraInfo>& out) {
    return ResultList(text, out, nullptr, ReadLink);
}

int ParseWebApi::ParseJsonLabelList(std::string text, WebRecords<SLabelInfo>& out) {
    return ResultList(text, out, nullptr, ReadLabel);
}

int ParseWebApi::ParseJsonAdjunctList(std::string text, WebRecords<SAdjunctInfo>& out) {
    return ResultList(text, out, nullptr, ReadAdjunct);
}

// ---- literature, reading states, notes, replies ----------------------------------------------

int ParseWebApi::ParseJsonLiterature(std::string text, WebRecords<SLiteratureInfo>& out, int& total) {
    if (text.empty()) return 2;
    Json::Value root;
    std::string error;
    if (!Parse(text, root, &error)) {
        LogAnswer(L"ParseWebApi::ParseJsonLiterature", __LINE__, text, 1024);
        return 3;
    }
    try {
        if (!root.isObject()) return 3;
        total = Int(root, "Total");
        AppendRecords(Member(root, "Result"), out, ReadLiterature);
        return 0;
    } catch (const std::exception&) {
        std::wstring answer = vemo::text::Utf8ToWide(text.substr(0, 1024));
        ::CxLog::WriteNoThrow(L"ParseWebApi", L"ParseWebApi::ParseJsonLiterature", __LINE__,
                                      CXLOG_LEVEL_MESSAGE, L"%s (%s)\r\n%s", L"unreadable value",
                                      vemo::platform::CaughtExceptionText().c_str(), answer.c_str());
        return 3;
    }
}

int ParseWebApi::ParseJsonLiteraReadList(std::string text, WebRecords<SLiteratureRelate>& out, int& total) {
    return ResultList(text, out, &total, ReadRelate);
}

int ParseWebApi::ParseJsonNoteList(std::string text, WebRecords<SNoteInfo>& out, int& total) {
    return ResultList(text, out, &total, ReadNote);
}

int ParseWebApi::ParseJsonNote(std::string text, std::shared_ptr<SNoteInfo>& note) {
    return SingleObject(text, note, ReadNote);
}

int ParseWebApi::ParseJsonNoteReplyList(std::string text, WebRecords<SNoteReply>& out, int& total) {
    return ResultList(text, out, &total, ReadReply);
}

int ParseWebApi::ParseJsonNoteReply(std::string text, std::shared_ptr<SNoteReply>& reply) {
    return SingleObject(text, reply, ReadReply);
}
