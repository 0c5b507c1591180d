#pragma once
// The web-access services the command table calls, one abstract class per service; every
// operation is pure, so each service the command server installs (CWebServiceMgrSrv::Services)
// provides all of them.
//
// Parameter order is the operation's own: for the web API the query values of the URL, then
// the user id, the app type and the login time, then page and count, then the outputs.
// Result conventions are those of the command table:
//   "nonzero on failure" - 0 is success;
//   "nonzero on success" - a success flag; on failure the reply carries the thread's last error;
//   "error code"         - 0 is success, anything else is the web service's own code.

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSockBase.h"

template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;
using TextSet = std::set<std::wstring>;

// Common to the services that own a worker pool; both succeed when there is nothing to run.
class IServicePool {
public:
    virtual ~IServicePool();
    virtual BOOL Start() { return TRUE; }
    virtual BOOL Stop() { return TRUE; }
};

// Literature search and update (LiteratureServer).
class ILiteratureService : public IServicePool {
public:
    // Fills `out` from the result cache; empty when nothing is cached.
    virtual void GetLiteratureSearchResult(const std::wstring& unitGuid, const std::wstring& user,
                                           const std::wstring& literatureGuid,
                                           RecordList<SLiteratureInfo>& out) = 0;
    // 1 when accepted (type 1 or 3 and a non-empty set), else 0. Type 1 records the socket as a
    // requester of the result (kind 2 follows), type 3 as an update requester.
    virtual int AddLiteratureSearchTask(const std::wstring& unitGuid, const std::wstring& user,
                                        const TextSet& literatureGuids, SOCKET requester, int type, int flag) = 0;
};

// Log-in, tokens and account information (LoginServer).
class ILoginService {
public:
    virtual ~ILoginService();
    // Narrow texts; the result is not used. Never logs the password.
    virtual int GetUid(const std::string& userName, const std::string& password, std::string& userId) = 0;
    // Nonzero on success; fills the two outputs and may change `inOut`.
    virtual int GetDownloadUrl(std::wstring& out1, std::wstring& out2, const std::wstring& in1,
                               const std::wstring& in2, std::wstring& inOut, int value1, int value2) = 0;
    virtual int GetOdataUserInfoByUid(SUserInfo& out, const std::wstring& uid, int value) = 0;
    virtual int GetDownloadPrice(SDownLoadPriceInfo& out, const std::wstring& text1,
                                 const std::wstring& text2, const std::wstring& text3) = 0;
    virtual int GetOdataSID(std::wstring& sid, const std::wstring& text1, const std::wstring& text2) = 0;
    virtual int GetLoginToken(const std::wstring& text1, const std::wstring& text2, const std::wstring& text3,
                              const std::wstring& text4, int value, STokenInfo& out) = 0;
    // Opens the redirect address in the default browser; the result is not used.
    virtual int RedirecttoUrl(const std::wstring& target, const std::wstring& parameter) = 0;
    virtual int GetTokenStatus(const std::wstring& token, STokenInfo& out) = 0;
    virtual int RefreshToken(const std::wstring& token, STokenInfo& out) = 0;
    // Nonzero when metadata was found.
    // The file name first, then the database code, as the clients send them.
    virtual int GetLiteratureByFilename(const std::wstring& fileName, const std::wstring& dbCode,
                                        std::shared_ptr<SLiteratureInfo>& out) = 0;
    // Log-in type 0 by IP address, 1 by account.
    virtual int GetOdataUserInfoByLogin(SUserInfo& out, const std::wstring& userName,
                                        const std::wstring& password, int loginType) = 0;
    virtual int GetOdataUserInfo(SUserInfo& out, const std::wstring& userName, const std::wstring& password,
                                 SWebApiResult& result, int loginType) = 0;
};

// Usage statistics (OperationCollect): queues one usage record; no result.
class IOperationCollectService : public IServicePool {
public:
    virtual void AddOperation(int operation, const std::wstring& object) = 0;
};

// The journal SOAP service; nonzero on failure.
class IJournalService {
public:
    virtual ~IJournalService();
    virtual int JournalStatusByPYKM(const std::wstring& journalCode, std::wstring& status) = 0;
    virtual int Login(const std::wstring& journalCode, const std::wstring& userName,
                      const std::wstring& password, std::wstring& result) = 0;
};

// Scholar search (BaiduServer): queues a paged (kinds 0 to 2) or single-query (kind 3)
// search, ignores other kinds; 0. Its worker broadcasts kinds 16 and 17.
class IScholarSearchService : public IServicePool {
public:
    virtual int Search(const std::wstring& query, int kind, int firstIndex, int count) = 0;
};

// Title search (VemoServer); nonzero on failure. Its worker broadcasts kind 164.
class ITitleSearchService : public IServicePool {
public:
    virtual int SearchTitle(const std::wstring& title, int value1, int value2,
                            RecordList<SLiteratureInfo>& out) = 0;
    virtual int AddTitleSearchTask(const std::wstring& title, int value1, int value2) = 0;
};

// Comments (CommentServer); nonzero on failure. Its pool broadcasts kind 43.
class ICommentService : public IServicePool {
public:
    virtual int AddComment(const SCommentInfo& comment) = 0;  // 28
    virtual int DelComments(const TextSet& commentIds) = 0;   // 29
    virtual int GetCommentList(const TextSet& relationIds, int page, int count,
                               RecordList<SCommentInfo>& out) = 0;                        // 30
    // The comments of several literature records, relayed to every client later (notice 10220).
    virtual int QueueCommentList(const TextSet& relationIds, int page, int count) = 0;  // 31
    virtual int GetCommentInfo(const std::wstring& commentId, SCommentInfo& out) = 0;     // 32
    virtual int UpPraise(const std::wstring& commentId, const std::wstring& userName,
                         int praise) = 0;                                              // 33
    virtual int GetPraiseRate(const std::wstring& commentId, std::wstring& rate) = 0;  // 34
    virtual int CheckPraise(const std::wstring& commentId, const std::wstring& userName,
                            int& result) = 0;               // 35
    virtual int AddReply(const SReplyInfo& reply) = 0;      // 36
    virtual int DelReply(const std::wstring& replyId) = 0;  // 37
    virtual int GetReplyList(const std::wstring& commentId, int page, int count,
                             RecordList<SReplyInfo>& out) = 0;                                       // 38
    virtual int GetRelationComments(const TextSet& relationIds, RecordList<SCommentInfo>& out) = 0;  // 39
    virtual int GetUserImages(const std::wstring& user, std::vector<std::wstring>& out) = 0;         // 40
    virtual int LoadUserHeadImage(const std::wstring& user) = 0;                                     // 41
    virtual int GetUserComments(const std::wstring& userName, const std::wstring& systemFlag, int type,
                                int page, int count,
                                RecordList<SUserCommentInfo>& out) = 0;  // 42
    virtual int GetKnowledgeTags(const std::wstring& text, int value,
                                 RecordList<SKnowledgeTag>& out) = 0;  // 67
    virtual int GetTagList(int value, TextSet& tags) = 0;              // 68
    virtual int UpdateComment(const SCommentInfo& comment) = 0;        // 70
};

// Organisation knowledge (OrgKnowledgeServer); nonzero on failure.
class IOrgKnowledgeService : public IServicePool {
public:
    virtual int GetKnowledgeList(const TextSet& categoryIds, const std::wstring& text, int page, int count,
                                 int& total, RecordList<SViewKnowledgeInfo>& out) = 0;  // 51
    virtual int AddKnowledgeTask(const TextSet& categoryIds, const std::wstring& text, int value1,
                                 int value2) = 0;                                         // 52
    virtual int GetOrgUserInfo(const std::wstring& user, int value, SUserInfo& out) = 0;  // 53
    virtual int GetKnowledgeCategoryIds(const std::wstring& text1, const std::wstring& text2,
                                        const std::wstring& text3, TextSet& categoryIds) = 0;  // 58
    virtual int GetOrderCategoryInfos(const std::wstring& text1, const TextSet& categoryIds,
                                      const std::wstring& text2,
                                      RecordList<SKnowledgeCategoryInfo>& out) = 0;  // 59
    virtual int AddCategoryTask(const std::wstring& text1, const TextSet& categoryIds,
                                const std::wstring& text2) = 0;  // 60
    virtual int GetKnowledgeUseLastTime(const std::wstring& text1, const std::wstring& text2,
                                        std::wstring& time) = 0;  // 61
    virtual int QueryViewKnowledge(const std::wstring& text, const SQueryMaskAndOrder& maskAndOrder,
                                   const RecordList<SViewKnowledgeQuery>& conditions, int value1, int value2,
                                   RecordList<SViewKnowledgeInfo>& out,
                                   int& total) = 0;                                    // 62
    virtual int AddNoteStatistic(const std::wstring& text, std::wstring& result) = 0;  // 65
    virtual int ReduceNoteStatistic(const std::wstring& text1, const std::wstring& text2,
                                    std::wstring& result) = 0;  // 66
    virtual int GetDepartments(const std::wstring& text, int value1, int value2,
                               RecordList<SDepartmentInfo>& out) = 0;                                 // 69
    virtual int GetAssemblyInfo(const std::wstring& text, SAssemblyInfo& out) = 0;                    // 71
    virtual int GetAllContributors(const std::wstring& text, RecordList<SContributorInfo>& out) = 0;  // 72
    virtual int GetContributors(const std::wstring& text, int page, int count,
                                RecordList<SContributorInfo>& out) = 0;  // 73
};

// Pushed literature of a unit (TrelOdataServer): queues the load; kind 64 follows through
// CWebServiceMgrSrv::PostToSelf.
class IPushDataService : public IServicePool {
public:
    virtual int LoadPushData(const std::wstring& unitGuid, const std::wstring& user,
                             const std::wstring& literatureGuid, int type) = 0;
};

// Push analysis (AnalyPushDataServer): queues analysis tasks, 0; kinds 132 and 134 follow.
class IPushAnalysisService : public IServicePool {
public:
    // Adds or extends the analysis task of the key (command 123).
    virtual int AddAnalysisTask(const std::wstring& key, const std::wstring& text1, const std::wstring& text2,
                                int value) = 0;
    // Adds a task of analysis kind 1, 8 or 2 (commands 125, 127, 129).
    virtual int AddAnalysisTaskOfKind(int analysisKind, const std::wstring& key, const std::wstring& text1,
                                      const std::wstring& text2) = 0;
    // Marks the service and adds a task of analysis kind 2 (command 131).
    virtual int AddMarkedAnalysisTask(const std::wstring& key, const std::wstring& text1,
                                      const std::wstring& text2) = 0;
};

// Queued file transfers (FileTransferServer); 0 or an error code. Kinds 159 and 161 follow
// through CWebServiceMgrSrv::PostToSelf.
class IFileTransferService : public IServicePool {
public:
    virtual int AddUploadTask(const std::wstring& localFile, const SAdjunctInfo& adjunct,
                              const std::wstring& userId, int appType, const std::wstring& loginTime,
                              int value) = 0;  // 158
    virtual int AddDownloadTask(const std::wstring& text1, const SAdjunctInfo& adjunct, int value,
                                const std::wstring& text2) = 0;  // 160
    // At once on the calling thread; 0 or the transfer's code. `adjunct` becomes the record as stored.
    virtual int UploadFile(const std::wstring& localFile, SAdjunctInfo& adjunct, const std::wstring& userId,
                           int appType, const std::wstring& loginTime, int deleteFile,
                           SWebApiResult& result) = 0;  // 156
    virtual int DownloadFile(const std::wstring& target, const std::wstring& fileCode, const std::wstring& md5,
                             const std::wstring& userId, int appType, const std::wstring& loginTime,
                             SWebApiResult& result) = 0;  // 157
};

// The web API (WebApiServer and Url_WebApi). Reads return nonzero on failure (the command
// answers 0x20001F75); writes return 0 or the web API's error code (passed on unchanged).
// `afterModifyTime`, when not empty, is appended to the URL as "&afterModifyTime=".
class IWebApiService : public IServicePool {
public:
    using S = std::wstring;

    virtual int GetAllVun(const S& userId, int appType, const S& loginTime, RecordList<SVunInfo>& out,
                          SWebApiResult& result) = 0;  // 74
    virtual int AddVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime,
                       SWebApiResult& result) = 0;  // 75
    virtual int AddMultiVun(const RecordList<SVunInfo>& vuns, const S& userId, int appType,
                            const S& loginTime, RecordList<SWebApiResult>& results) = 0;  // 76
    virtual int UpdateVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime,
                          SWebApiResult& result) = 0;  // 77
    virtual int GetLiterFolderofUser(const S& userId, int appType, const S& loginTime,
                                     RecordList<SLiteratureFolder>& out, SWebApiResult& result) = 0;  // 78
    virtual int GetLiterFolderofVun(const S& unitId, const S& userId, int appType, const S& loginTime,
                                    RecordList<SLiteratureFolder>& out, SWebApiResult& result) = 0;  // 79
    virtual int AddLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType,
                               const S& loginTime, SWebApiResult& result) = 0;  // 80
    virtual int AddMultiLiterFolder(const RecordList<SLiteratureFolder>& folders, const S& userId,
                                    int appType, const S& loginTime,
                                    RecordList<SWebApiResult>& results) = 0;  // 81
    virtual int UpdateLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType,
                                  const S& loginTime, SWebApiResult& result) = 0;  // 82
    virtual int GetLiteratureNumofFolder(const S& folderId, const S& userId, int appType, const S& loginTime,
                                         int& count, SWebApiResult& result) = 0;  // 83
    virtual int GetLiteratureNumofUser(const S& userId, int appType, const S& loginTime,
                                       const S& afterModifyTime, int& count,
                                       SWebApiResult& result) = 0;  // 84
    virtual int GetLiteratureofUser(const S& userId, int appType, const S& loginTime, int page, int count,
                                    const S& afterModifyTime, RecordList<SLiteratureInfo>& out,
                                    SWebApiResult& result) = 0;  // 85
    virtual int GetLiteratureofVun(const S& unitId, const S& userId, int appType, const S& loginTime,
                                   int page, int count, RecordList<SLiteratureInfo>& out,
                                   SWebApiResult& result) = 0;  // 86
    virtual int GetLiteratureofFolder(const S& folderId, const S& userId, int appType, const S& loginTime,
                                      int page, int count, RecordList<SLiteratureInfo>& out,
                                      SWebApiResult& result) = 0;  // 87
    virtual int AddLiterature(const SLiteratureInfo& literature, const S& userId, int appType,
                              const S& loginTime, SWebApiResult& result) = 0;  // 88
    virtual int AddMultiLiterature(const RecordList<SLiteratureInfo>& literatures, const S& userId,
                                   int appType, const S& loginTime,
                                   RecordList<SWebApiResult>& results) = 0;  // 89
    virtual int UpdateLiterature(const SLiteratureInfo& literature, const S& userId, int appType,
                                 const S& loginTime, SWebApiResult& result) = 0;  // 90
    virtual int AddLiteratureContext(const SLiteratureInfo& literature, const SLiteratureRelate& relate,
                                     const SCategoryLiteraInfo& link, const S& userId, int appType,
                                     const S& loginTime, SWebApiResult& result) = 0;  // 91
    virtual int GetLiterReadofUser(const S& userId, int appType, const S& loginTime, int page, int count,
                                   const S& afterModifyTime, RecordList<SLiteratureRelate>& out,
                                   SWebApiResult& result) = 0;  // 92
    virtual int GetLiterReadCountofUser(const S& userId, int appType, const S& loginTime,
                                        const S& afterModifyTime, int& count,
                                        SWebApiResult& result) = 0;  // 93
    virtual int GetLiterReadofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page,
                                  int count, RecordList<SLiteratureRelate>& out,
                                  SWebApiResult& result) = 0;  // 94
    virtual int GetLiterReadofFolder(const S& folderId, const S& userId, int appType, const S& loginTime,
                                     int page, int count, RecordList<SLiteratureRelate>& out,
                                     SWebApiResult& result) = 0;  // 95
    virtual int AddLiterReadInfo(const SLiteratureRelate& relate, const S& userId, int appType,
                                 const S& loginTime, SWebApiResult& result) = 0;  // 96
    virtual int AddMultiLiterReadInfo(const RecordList<SLiteratureRelate>& relates, const S& userId,
                                      int appType, const S& loginTime,
                                      RecordList<SWebApiResult>& results) = 0;  // 97
    virtual int UpdateLiteratureReadInfo(const SLiteratureRelate& relate, const S& userId, int appType,
                                         const S& loginTime,
                                         SWebApiResult& result) = 0;  // 98
    virtual int GetNotesofUser(const S& userId, int appType, const S& loginTime, int page, int count,
                               RecordList<SNoteInfo>& out, SWebApiResult& result) = 0;  // 99
    virtual int GetNotesofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page,
                              int count, const S& afterModifyTime, RecordList<SNoteInfo>& out,
                              SWebApiResult& result) = 0;  // 100
    virtual int GetNotesofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime,
                                int page, int count, RecordList<SNoteInfo>& out,
                                SWebApiResult& result) = 0;  // 101
    virtual int GetNotesNumofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime,
                                   int& count, SWebApiResult& result) = 0;  // 102
    virtual int AddNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime,
                            SWebApiResult& result) = 0;  // 103
    virtual int AddMultiNoteInfo(const RecordList<SNoteInfo>& notes, const S& userId, int appType,
                                 const S& loginTime, RecordList<SWebApiResult>& results) = 0;  // 104
    virtual int UpdateNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime,
                               SWebApiResult& result) = 0;  // 105
    virtual int GetNotesNumofVun(const S& unitId, const S& userId, int appType, const S& loginTime,
                                 const S& afterModifyTime, int& count, SWebApiResult& result) = 0;  // 106
    virtual int GetNotesByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType,
                                      const S& loginTime, int page, int count, RecordList<SNoteInfo>& out,
                                      SWebApiResult& result) = 0;  // 107
    virtual int GetNotesNumByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType,
                                         const S& loginTime, int& count,
                                         SWebApiResult& result) = 0;  // 108
    virtual int AddNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime,
                             SWebApiResult& result) = 0;  // 109
    virtual int AddMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType,
                                  const S& loginTime, RecordList<SWebApiResult>& results) = 0;  // 110
    // Nonzero on failure.
    virtual int DelNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime,
                             SWebApiResult& result) = 0;  // 111
    virtual int UpdateMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType,
                                     const S& loginTime,
                                     RecordList<SWebApiResult>& results) = 0;  // 112
    virtual int UpdateNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime,
                                SWebApiResult& result) = 0;  // 113
    virtual int GetLabelsofNote(const S& noteId, const S& userId, int appType, const S& loginTime,
                                RecordList<SLabelInfo>& out, SWebApiResult& result) = 0;  // 114
    virtual int GetLabelsofVun(const S& unitId, const S& userId, int appType, const S& loginTime,
                               const S& afterModifyTime, RecordList<SLabelInfo>& out,
                               SWebApiResult& result) = 0;  // 115
    virtual int AddNoteReply(const SNoteReply& reply, const S& userId, int appType, const S& loginTime,
                             SWebApiResult& result) = 0;  // 116
    // 117 to 122: nonzero on failure.
    virtual int DelNoteReply(const S& replyId, const S& userId, int appType, const S& loginTime) = 0;  // 117
    virtual int DelMultiNoteReply(const TextSet& replyIds, const S& userId, int appType,
                                  const S& loginTime) = 0;  // 118
    virtual int GetNoteReplyInfo(const S& replyId, const S& userId, int appType, const S& loginTime,
                                 SNoteReply& out) = 0;  // 119
    virtual int GetNoteReplyList(const S& noteId, const S& userId, int appType, const S& loginTime, int page,
                                 int count, RecordList<SNoteReply>& out) = 0;  // 120
    virtual int GetMultiNoteReplyList(const TextSet& noteIds, const S& userId, int appType,
                                      const S& loginTime, int page, int count,
                                      RecordList<SNoteReply>& out) = 0;  // 121
    virtual int GetNoteReplyCount(const S& noteId, const S& userId, int appType, const S& loginTime,
                                  int& count) = 0;  // 122
    virtual int GetNotesbyState(const S& knowledgeId, int noteState, const S& userId, int appType,
                                const S& loginTime, int page, int count, RecordList<SNoteInfo>& out,
                                SWebApiResult& result) = 0;  // 137
    virtual int GetNoteCountbyState(const S& knowledgeId, int noteState, const S& userId, int appType,
                                    const S& loginTime, int page, int count, int& total,
                                    SWebApiResult& result) = 0;  // 138
    virtual int GetNotesbyKids(const TextSet& knowledgeIds, const S& text, const S& userId, int appType,
                               const S& loginTime, RecordList<SNoteInfo>& out,
                               SWebApiResult& result) = 0;  // 139
    virtual int GetNotebyPosId(const TextSet& positionIds, const S& userId, int appType, const S& loginTime,
                               int page, int count, RecordList<SNoteInfo>& out,
                               SWebApiResult& result) = 0;  // 140
    virtual int GetNotesbyTime(const S& knowledgeId, const S& time, const S& userId, int appType,
                               const S& loginTime, int page, int count, RecordList<SNoteInfo>& out,
                               SWebApiResult& result) = 0;  // 141
    virtual int GetNotebyNoteId(const S& noteId, const S& userId, int appType, const S& loginTime,
                                SNoteInfo& out, SWebApiResult& result) = 0;  // 142
    // Nonzero on failure.
    virtual int AddCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType,
                                  const S& loginTime, SWebApiResult& result) = 0;  // 143
    virtual int AddMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId,
                                       int appType, const S& loginTime,
                                       RecordList<SWebApiResult>& results) = 0;  // 144
    // Nonzero on failure.
    virtual int UpdateCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType,
                                     const S& loginTime, SWebApiResult& result) = 0;  // 145
    virtual int GetCategoryLitera(const S& folderId, const S& userId, int appType, const S& loginTime,
                                  int page, int count, RecordList<SCategoryLiteraInfo>& out,
                                  SWebApiResult& result) = 0;  // 146
    virtual int GetCategoryLiteraByUserId(const S& userId, int appType, const S& loginTime, int page,
                                          int count, const S& afterModifyTime,
                                          RecordList<SCategoryLiteraInfo>& out,
                                          SWebApiResult& result) = 0;  // 147
    virtual int GetCategoryLiteraCountByUserId(const S& userId, int appType, const S& loginTime,
                                               const S& afterModifyTime, int& count,
                                               SWebApiResult& result) = 0;  // 148
    virtual int UpdateMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId,
                                          int appType, const S& loginTime,
                                          RecordList<SWebApiResult>& results) = 0;  // 149
    // 150, 151: the values in the order of the request.
    virtual int GetUserAdjunctInfo(const S& userId, const S& text1, int appType, const S& text2, int page,
                                   int count, RecordList<SAdjunctInfo>& out,
                                   SWebApiResult& result) = 0;  // 150
    virtual int GetUserAdjunctInfoCount(const S& userId, const S& text1, int appType, const S& text2,
                                        int& count, SWebApiResult& result) = 0;  // 151
    // Nonzero on failure; `adjunct` is the record as stored.
    virtual int AddAdjunctInfo(SAdjunctInfo& adjunct, const S& userId, int appType, const S& loginTime,
                               SWebApiResult& result) = 0;                                  // 152
    virtual int GetUserLoginInfo(const S& userId, int appType, SWebApiResult& result) = 0;  // 155
    // Nonzero on failure.
    virtual int GetServerTime(S& time) = 0;  // 169
};
