#pragma once
// Url_WebApi: the request engine of the web API. It signs a request (token and timestamp),
// fills the operation's URL template from HostBook, sends the request with libcurl, collects
// the answer and judges the HTTP status; its command methods turn the answers into records.
//
// One object carries one request at a time: the command server runs the web-API commands one
// after another, and each file transfer uses an object of its own.
//
// Outcome rules shared by the commands:
//   status rule   - success when the libcurl code is 0 and the status is 200; the command's
//                   reader reads the answer. Otherwise the answer is read as an error envelope
//                   (ParseTreeComResult) and that reader's code is returned.
//   transfer rule - success when the libcurl code is 0, whatever the status; a failed
//                   transfer returns 3.
// Every query value is percent-encoded (EncodeQueryValue) and templates are filled by the
// checked substituter of UrlTemplate.h. No token is ever logged.

#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/ParseWebApi.h"
#include "Code/CloudGate/Services/SignDigest.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Base/WinTypes.h"

using WebApiResultPtr = std::shared_ptr<SWebApiResult>;
using WebApiTextSet = std::set<std::wstring>;

// The application id the web-API tokens are signed with, and the 16-character application key
// (registry value "WebApiAppKey" of "MainSetting"; a default when unset). Never logged.
extern const char* const kWebApiAppId;
std::string WebApiAppKey();
// The token of a timestamp text: Sha1Hex("timestamp=<t>&appid=lumio&appkey=<key>").
std::string WebApiToken(const std::string& timestamp, const std::string& appKey);
// Percent-encoding of one query value as UTF-8: letters, digits, "-", "_", ".", "~", ":" and ","
// stay, every other byte is "%XX" (a blank is "%20").
std::wstring EncodeQueryValue(const std::wstring& value);
// The URL with the value of its "token" query key replaced by "***".
std::wstring MaskToken(const std::wstring& url);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", the weekday and the seconds optional, US,
// military or numeric zones) as the calendar fields of China time (UTC+8); false when a field
// is out of range or missing.
bool ParseHttpDate(const std::wstring& text, std::tm& out);
// Deletes one file quietly (to the recycle bin when `undo` is set).
void ShellDeleteFile(const std::wstring& path, bool undo);

class Url_WebApi {
public:
    Url_WebApi();
    virtual ~Url_WebApi();
    Url_WebApi(const Url_WebApi&) = delete;
    Url_WebApi& operator=(const Url_WebApi&) = delete;

    // ---- the core ------------------------------------------------------------------------
    // Prepares a new easy handle for one JSON request (URL, the two header lines, the write
    // and header callbacks, the user agent, HTTP/1.1, the whole-transfer time-out when > 0);
    // the status of the previous request is cleared. Always 1.
    int Init(const std::wstring& url, long timeoutSeconds);
    // The token and the timestamp of a request: the web-API server clock when CloudGate
    // captured it at start, else the local UTC clock (logged).
    void GetTokenandTimestamp(std::wstring& token, std::wstring& timestamp);
    // The signed URL of the template under `key`: base address, `own` values (encoded unless
    // given raw), then timestamp, token, user id, app type and login time. Empty when the
    // template is unknown or its placeholders do not fit the values (logged).
    std::wstring MakeSignedUrl(const std::wstring& key, const std::vector<UrlArg>& own, const std::wstring& userId,
                               int appType, const std::wstring& loginTime);
    // Sends a GET, or a POST of the UTF-8 body when one is given, with the time-out of 50 s;
    // the libcurl code (CURLE_URL_MALFORMAT for an empty URL). The answer is in m_response,
    // the judged status in m_iHttpCode.
    int Perform(const std::wstring& url, const std::string* body);

    // libcurl callbacks; the user data is the Url_WebApi.
    static size_t OnWriteData(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnWriteFile(char* data, size_t size, size_t count, void* self);
    static size_t OnServerTimeHeader(char* data, size_t size, size_t count, void* self);
    // The judgement of one header line: an "HTTP/1.x" status line sets 200 for the status 200
    // and 400 for any other; a zero Content-Length sets 404.
    void JudgeHeaderLine(const std::string& line);
    // Reads a "Date:" line with "GMT" into m_serverTime (-1000 in m_iHttpCode when it cannot).
    void ReadServerTimeLine(const std::string& line);

    // ---- units (74 to 77) ----------------------------------------------------------------
    int GetAllVun(const std::wstring& userId, int appType, const std::wstring& loginTime,
                  WebRecords<SVunInfo>& out, WebApiResultPtr& result);
    int AddVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int appType,
               const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiVun(const WebRecords<SVunInfo>& vuns, const std::wstring& userId, int appType,
                    const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int appType,
                  const std::wstring& loginTime, WebApiResultPtr& result);
    // ---- folders (78 to 83) --------------------------------------------------------------
    int GetLiterFolderofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                             WebRecords<SLiteratureFolder>& out, WebApiResultPtr& result);
    int GetLiterFolderofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                            const std::wstring& loginTime, WebRecords<SLiteratureFolder>& out,
                            WebApiResultPtr& result);
    int AddLiterFolder(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiLiterFolder(const WebRecords<SLiteratureFolder>& folders, const std::wstring& userId, int appType,
                            const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateLiterFolder(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                          int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    int GetLiteratureNumofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                                 const std::wstring& loginTime, int& count, WebApiResultPtr& result);
    // ---- literature (84 to 91) -----------------------------------------------------------
    int GetLiteratureNumofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                               const std::wstring& afterModifyTime, int& count, WebApiResultPtr& result);
    int GetLiteratureofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                            int count, const std::wstring& afterModifyTime, WebRecords<SLiteratureInfo>& out,
                            WebApiResultPtr& result);
    int GetLiteratureofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                           const std::wstring& loginTime, int page, int count, WebRecords<SLiteratureInfo>& out,
                           WebApiResultPtr& result);
    int GetLiteratureofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                              const std::wstring& loginTime, int page, int count,
                              WebRecords<SLiteratureInfo>& out, WebApiResultPtr& result);
    int AddLiterature(const std::shared_ptr<SLiteratureInfo>& literature, const std::wstring& userId, int appType,
                      const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiLiterature(const WebRecords<SLiteratureInfo>& list, const std::wstring& userId, int appType,
                           const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateLiterature(const std::shared_ptr<SLiteratureInfo>& literature, const std::wstring& userId,
                         int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    int AddLiteratureContext(const std::shared_ptr<SLiteratureInfo>& literature,
                             const std::shared_ptr<SLiteratureRelate>& relate,
                             const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                             int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    // ---- reading states (92 to 98) -------------------------------------------------------
    int GetLiterReadofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                           int count, const std::wstring& afterModifyTime, WebRecords<SLiteratureRelate>& out,
                           WebApiResultPtr& result);
    int GetLiterReadCountofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                const std::wstring& afterModifyTime, int& count, WebApiResultPtr& result);
    int GetLiterReadofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                          const std::wstring& loginTime, int page, int count, WebRecords<SLiteratureRelate>& out,
                          WebApiResultPtr& result);
    int GetLiterReadofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                             const std::wstring& loginTime, int page, int count,
                             WebRecords<SLiteratureRelate>& out, WebApiResultPtr& result);
    int AddLiterReadInfo(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId, int appType,
                         const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiLiterReadInfo(const WebRecords<SLiteratureRelate>& list, const std::wstring& userId, int appType,
                              const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateLiteratureReadInfo(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId,
                                 int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    // ---- folder-literature links (143 to 149) --------------------------------------------
    int AddCategoryLitera(const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                          int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiCategoryLitera(const WebRecords<SCategoryLiteraInfo>& links, const std::wstring& userId,
                               int appType, const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateCategoryLitera(const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                             int appType, const std::wstring& loginTime, WebApiResultPtr& result);
    int GetCategoryLitera(const std::wstring& folderId, const std::wstring& userId, int appType,
                          const std::wstring& loginTime, int page, int count,
                          WebRecords<SCategoryLiteraInfo>& out, WebApiResultPtr& result);
    int GetCategoryLiteraByUserId(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                  int page, int count, const std::wstring& afterModifyTime,
                                  WebRecords<SCategoryLiteraInfo>& out, WebApiResultPtr& result);
    int GetCategoryLiteraCountByUserId(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                       const std::wstring& afterModifyTime, int& count, WebApiResultPtr& result);
    int UpdateMultiCategoryLitera(const WebRecords<SCategoryLiteraInfo>& links, const std::wstring& userId,
                                  int appType, const std::wstring& loginTime, WebRecords<SWebApiResult>& results);

    // ---- notes (99 to 108, 137 to 142) ---------------------------------------------------
    int GetNotesofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page, int count,
                       WebRecords<SNoteInfo>& out, WebApiResultPtr& result);
    int GetNotesofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                      const std::wstring& loginTime, int page, int count, const std::wstring& afterModifyTime,
                      WebRecords<SNoteInfo>& out, WebApiResultPtr& result);
    int GetNotesofLiter(const std::wstring& literatureId, const std::wstring& userId, int appType,
                        const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                        WebApiResultPtr& result);
    int GetNotesNumofLiter(const std::wstring& literatureId, const std::wstring& userId, int appType,
                           const std::wstring& loginTime, int& count, WebApiResultPtr& result);
    int AddNoteInfo(const std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int appType,
                    const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiNoteInfo(const WebRecords<SNoteInfo>& notes, const std::wstring& userId, int appType,
                         const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateNoteInfo(const std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, WebApiResultPtr& result);
    int GetNotesNumofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                         const std::wstring& loginTime, std::wstring afterModifyTime, int& count,
                         WebApiResultPtr& result);
    int GetNotesByVunandLiter(const std::wstring& unitId, const std::wstring& literatureId,
                              const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                              int count, WebRecords<SNoteInfo>& out, WebApiResultPtr& result);
    int GetNotesNumByVunandLiter(const std::wstring& unitId, const std::wstring& literatureId,
                                 const std::wstring& userId, int appType, const std::wstring& loginTime,
                                 int& count, WebApiResultPtr& result);
    int GetNotesbyState(const std::wstring& knowledgeId, int noteState, const std::wstring& userId, int appType,
                        const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                        WebApiResultPtr& result);
    int GetNoteCountbyState(const std::wstring& knowledgeId, int noteState, const std::wstring& userId,
                            int appType, const std::wstring& loginTime, int page, int count, int& total,
                            WebApiResultPtr& result);
    int GetNotesbyKids(WebApiTextSet knowledgeIds, const std::wstring& createTime, const std::wstring& userId,
                       int appType, const std::wstring& loginTime, WebRecords<SNoteInfo>& out,
                       WebApiResultPtr& result);
    int GetNotebyPosId(WebApiTextSet positionIds, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                       WebApiResultPtr& result);
    int GetNotesbyTime(const std::wstring& knowledgeId, const std::wstring& time, const std::wstring& userId,
                       int appType, const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                       WebApiResultPtr& result);
    int GetNotebyNoteId(const std::wstring& noteId, const std::wstring& userId, int appType,
                        const std::wstring& loginTime, std::shared_ptr<SNoteInfo>& note, WebApiResultPtr& result);
    // ---- labels (109 to 115) -------------------------------------------------------------
    int AddNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                     const std::wstring& loginTime, WebApiResultPtr& result);
    int AddMultiNoteLable(const WebRecords<SLabelInfo>& labels, const std::wstring& userId, int appType,
                          const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int DelNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                     const std::wstring& loginTime, WebApiResultPtr& result);
    int UpdateMultiNoteLable(const WebRecords<SLabelInfo>& labels, const std::wstring& userId, int appType,
                             const std::wstring& loginTime, WebRecords<SWebApiResult>& results);
    int UpdateNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                        const std::wstring& loginTime, WebApiResultPtr& result);
    int GetLabelsofNote(const std::wstring& noteId, const std::wstring& userId, int appType,
                        const std::wstring& loginTime, WebRecords<SLabelInfo>& out, WebApiResultPtr& result);
    int GetLabelsofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, const std::wstring& afterModifyTime,
                       WebRecords<SLabelInfo>& out, WebApiResultPtr& result);
    // ---- replies (116 to 122) ------------------------------------------------------------
    int AddNoteReply(const std::shared_ptr<SNoteReply>& reply, const std::wstring& userId, int appType,
                     const std::wstring& loginTime, WebApiResultPtr& result);
    int DelNoteReply(const std::wstring& replyId, const std::wstring& userId, int appType,
                     const std::wstring& loginTime);
    int DelMultiNoteReply(WebApiTextSet replyIds, const std::wstring& userId, int appType,
                          const std::wstring& loginTime);
    int GetNoteReplyInfo(const std::wstring& replyId, const std::wstring& userId, int appType,
                         const std::wstring& loginTime, std::shared_ptr<SNoteReply>& reply);
    int GetNoteReplyList(const std::wstring& noteId, const std::wstring& userId, int appType,
                         const std::wstring& loginTime, int page, int count, WebRecords<SNoteReply>& out);
    int GetMultiNoteReplyList(WebApiTextSet noteIds, const std::wstring& userId, int appType,
                              const std::wstring& loginTime, int page, int count, WebRecords<SNoteReply>& out);
    int GetNoteReplyCount(const std::wstring& noteId, const std::wstring& userId, int appType,
                          const std::wstring& loginTime, int& count);
    // ---- attachment records, login record, server time (150 to 152, 155, 169) ------------
    int GetUserAdjunctInfo(const std::wstring& userId, const std::wstring& afterModifyTime, int appType,
                           const std::wstring& loginTime, int page, int count, WebRecords<SAdjunctInfo>& out,
                           WebApiResultPtr& result);
    int GetUserAdjunctInfoCount(const std::wstring& userId, const std::wstring& afterModifyTime, int appType,
                                const std::wstring& loginTime, int& count, WebApiResultPtr& result);
    int AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, WebApiResultPtr& result);
    int GetUserLoginInfo(const std::wstring& userId, int appType, WebApiResultPtr& result);
    // The web API's time as "%4d-%02d-%02d %02d:%02d:%02d" in China time; 3 when the request
    // failed or its answer carried no readable "Date" header.
    int GetServerTime(std::wstring& time);

    // ---- state (the members of the request engine) --------------------------------------
    void* m_curl = nullptr;     // CURL*
    void* m_headers = nullptr;  // curl_slist*
    std::string m_response;
    ParseWebApi m_parser;
    HANDLE m_hFile = nullptr;
    std::wstring m_tempPath;
    std::tm m_serverTime{};
    int m_iHttpCode = 0;

protected:
    // A read judged by the status rule: on failure the envelope goes into `result` (a record
    // of its own when null) and `failed` logs; else `read` reads m_response.
    template <class Read, class Failed>
    int StatusRead(const std::wstring& url, const std::string* body, WebApiResultPtr& result, Read read,
                   Failed failed);
    // A write judged by the transfer rule, its answer read by ParseJsonComResult.
    template <class Failed, class Succeeded>
    int SingleWrite(const std::wstring& url, const std::string& body, WebApiResultPtr& result, Failed failed,
                    Succeeded succeeded);
    // A read by the status rule whose failure is logged with `failText` (subject, error
    // message and libcurl code; the subject left out when null).
    template <class Read>
    int ListRead(const std::wstring& url, const std::string* body, WebApiResultPtr& result, Read read,
                 const wchar_t* op, const wchar_t* failText, const std::wstring* subject);
    // The same for a read without result record: its envelope is read only to be logged, 3.
    template <class Read>
    int OwnRead(const std::wstring& url, Read read, const wchar_t* op, const wchar_t* failText);
    // The reader of a list answer whose total is not used.
    template <class T>
    auto Paged(int (ParseWebApi::*reader)(std::string, WebRecords<T>&, int&), WebRecords<T>& out);
    int BatchWrite(const std::wstring& url, const std::string& listJson, WebRecords<SWebApiResult>& results,
                   const wchar_t* op, const wchar_t* failText);
    // A count of the "Total" of a page-1, count-0 list read.
    int CountRead(const std::wstring& url, WebApiResultPtr& result, int& count, const wchar_t* op,
                  const wchar_t* failText, const std::wstring* subject);

    bool m_serverTimeRead = false;
};
