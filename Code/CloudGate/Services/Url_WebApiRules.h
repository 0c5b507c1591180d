#pragma once
// The outcome rules shared by the web-API commands (included by their sources only).

#include "Code/CloudGate/Services/Url_WebApi.h"
#include "Code/CloudGate/Services/Url_WebApiLog.h"
#include "Code/CloudGate/Services/WebApiJson.h"
#include "Platform/Text/Unicode.h"

namespace webapi_rules {

// A text query value, percent-encoded.
inline UrlArg Q(const std::wstring& value) {
    return UrlArg::Raw(EncodeQueryValue(value));
}

// Appends "&afterModifyTime=" and the encoded time when the time is not empty.
inline void AppendAfterModify(std::wstring& url, const std::wstring& afterModifyTime) {
    if (!url.empty() && !afterModifyTime.empty()) url += L"&afterModifyTime=" + EncodeQueryValue(afterModifyTime);
}

// An id set joined with "," in its (ascending) order.
inline std::wstring JoinIds(const WebApiTextSet& ids) {
    std::wstring out;
    for (const auto& id : ids) {
        if (!out.empty()) out += L',';
        out += id;
    }
    return out;
}

// The failure line of a read: subject (when the text names one), error message, libcurl code.
inline void ReadFailed(const wchar_t* op, const wchar_t* text, const std::wstring* subject,
                       const WebApiResultPtr& result, int rc) {
    std::wstring message = result ? result->sErrorMessage : std::wstring();
    if (subject) {
        webapi_log::Line(op, text, subject->c_str(), message.c_str(), rc);
    } else {
        webapi_log::Line(op, text, message.c_str(), rc);
    }
}

// The UTF-8 text of a body written by `writer` from one record or a list of records.
template <class R, class W>
std::string Body(const R& records, W writer) {
    WTree tree;
    writer(records, tree);
    return PtreeToJsonUtf8(tree);
}

}  // namespace webapi_rules

template <class Read, class Failed>
int Url_WebApi::StatusRead(const std::wstring& url, const std::string* body, WebApiResultPtr& result, Read read,
                           Failed failed) {
    int rc = Perform(url, body);
    if (rc != 0 || m_iHttpCode != 200) {
        if (!result) result = std::make_shared<SWebApiResult>();
        int envelope = m_parser.ParseTreeComResult(m_response, result);
        return failed(rc, envelope);
    }
    return read();
}

template <class Failed, class Succeeded>
int Url_WebApi::SingleWrite(const std::wstring& url, const std::string& body, WebApiResultPtr& result, Failed failed,
                            Succeeded succeeded) {
    int rc = Perform(url, &body);
    if (rc != 0) {
        failed(rc);
        return 3;
    }
    int r = m_parser.ParseJsonComResult(m_response, result);
    if (r == 0 && ::vemo::log::DetailWanted()) succeeded();
    return r;
}

template <class Read>
int Url_WebApi::ListRead(const std::wstring& url, const std::string* body, WebApiResultPtr& result, Read read,
                         const wchar_t* op, const wchar_t* failText, const std::wstring* subject) {
    return StatusRead(url, body, result, read, [&](int rc, int envelope) {
        webapi_rules::ReadFailed(op, failText, subject, result, rc);
        return envelope;
    });
}

template <class Read>
int Url_WebApi::OwnRead(const std::wstring& url, Read read, const wchar_t* op, const wchar_t* failText) {
    WebApiResultPtr own;
    return StatusRead(url, nullptr, own, read, [&](int rc, int) {
        webapi_rules::ReadFailed(op, failText, nullptr, own, rc);
        return 3;
    });
}

template <class T>
auto Url_WebApi::Paged(int (ParseWebApi::*reader)(std::string, WebRecords<T>&, int&), WebRecords<T>& out) {
    return [this, reader, &out] {
        int total = 0;
        return (m_parser.*reader)(m_response, out, total);
    };
}
