#pragma once
// Bases for the command server's test doubles: each web-access service with every operation
// throwing CServiceNotBuilt, so that a double overrides only what its test calls (the services
// themselves are abstract: the program's own provide every operation).

#include <stdexcept>

#include "Code/CloudGate/Services/ServiceInterfaces.h"

namespace cloudgate_test {

// Thrown by an operation a double does not provide.
class CServiceNotBuilt : public std::logic_error {
public:
    explicit CServiceNotBuilt(const char* operation) : std::logic_error(operation) {}
};

class NotBuiltLiteratureService : public ILiteratureService {
public:
    void GetLiteratureSearchResult(const std::wstring&, const std::wstring&, const std::wstring&,
                                   RecordList<SLiteratureInfo>&) override {
        throw CServiceNotBuilt("ILiteratureService::GetLiteratureSearchResult");
    }
    int AddLiteratureSearchTask(const std::wstring&, const std::wstring&, const TextSet&, SOCKET, int,
                                int) override {
        throw CServiceNotBuilt("ILiteratureService::AddLiteratureSearchTask");
    }
};

class NotBuiltLoginService : public ILoginService {
public:
    int GetUid(const std::string&, const std::string&, std::string&) override {
        throw CServiceNotBuilt("ILoginService::GetUid");
    }
    int GetDownloadUrl(std::wstring&, std::wstring&, const std::wstring&, const std::wstring&, std::wstring&, int,
                       int) override {
        throw CServiceNotBuilt("ILoginService::GetDownloadUrl");
    }
    int GetOdataUserInfoByUid(SUserInfo&, const std::wstring&, int) override {
        throw CServiceNotBuilt("ILoginService::GetOdataUserInfoByUid");
    }
    int GetDownloadPrice(SDownLoadPriceInfo&, const std::wstring&, const std::wstring&,
                         const std::wstring&) override {
        throw CServiceNotBuilt("ILoginService::GetDownloadPrice");
    }
    int GetOdataSID(std::wstring&, const std::wstring&, const std::wstring&) override {
        throw CServiceNotBuilt("ILoginService::GetOdataSID");
    }
    int GetLoginToken(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&, int,
                      STokenInfo&) override {
        throw CServiceNotBuilt("ILoginService::GetLoginToken");
    }
    int RedirecttoUrl(const std::wstring&, const std::wstring&) override {
        throw CServiceNotBuilt("ILoginService::RedirecttoUrl");
    }
    int GetTokenStatus(const std::wstring&, STokenInfo&) override {
        throw CServiceNotBuilt("ILoginService::GetTokenStatus");
    }
    int RefreshToken(const std::wstring&, STokenInfo&) override {
        throw CServiceNotBuilt("ILoginService::RefreshToken");
    }
    int GetLiteratureByFilename(const std::wstring&, const std::wstring&,
                                std::shared_ptr<SLiteratureInfo>&) override {
        throw CServiceNotBuilt("ILoginService::GetLiteratureByFilename");
    }
    int GetOdataUserInfoByLogin(SUserInfo&, const std::wstring&, const std::wstring&, int) override {
        throw CServiceNotBuilt("ILoginService::GetOdataUserInfoByLogin");
    }
    int GetOdataUserInfo(SUserInfo&, const std::wstring&, const std::wstring&, SWebApiResult&, int) override {
        throw CServiceNotBuilt("ILoginService::GetOdataUserInfo");
    }
};

class NotBuiltOperationCollectService : public IOperationCollectService {
public:
    void AddOperation(int, const std::wstring&) override {
        throw CServiceNotBuilt("IOperationCollectService::AddOperation");
    }
};

class NotBuiltJournalService : public IJournalService {
public:
    int JournalStatusByPYKM(const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("IJournalService::JournalStatusByPYKM");
    }
    int Login(const std::wstring&, const std::wstring&, const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("IJournalService::Login");
    }
};

class NotBuiltScholarSearchService : public IScholarSearchService {
public:
    int Search(const std::wstring&, int, int, int) override {
        throw CServiceNotBuilt("IScholarSearchService::Search");
    }
};

class NotBuiltTitleSearchService : public ITitleSearchService {
public:
    int SearchTitle(const std::wstring&, int, int, RecordList<SLiteratureInfo>&) override {
        throw CServiceNotBuilt("ITitleSearchService::SearchTitle");
    }
    int AddTitleSearchTask(const std::wstring&, int, int) override {
        throw CServiceNotBuilt("ITitleSearchService::AddTitleSearchTask");
    }
};

class NotBuiltCommentService : public ICommentService {
public:
    int AddComment(const SCommentInfo&) override {
        throw CServiceNotBuilt("ICommentService::AddComment");
    }
    int DelComments(const TextSet&) override {
        throw CServiceNotBuilt("ICommentService::DelComments");
    }
    int GetCommentList(const TextSet&, int, int, RecordList<SCommentInfo>&) override {
        throw CServiceNotBuilt("ICommentService::GetCommentList");
    }
    int QueueCommentList(const TextSet&, int, int) override {
        throw CServiceNotBuilt("ICommentService::QueueCommentList");
    }
    int GetCommentInfo(const std::wstring&, SCommentInfo&) override {
        throw CServiceNotBuilt("ICommentService::GetCommentInfo");
    }
    int UpPraise(const std::wstring&, const std::wstring&, int) override {
        throw CServiceNotBuilt("ICommentService::UpPraise");
    }
    int GetPraiseRate(const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("ICommentService::GetPraiseRate");
    }
    int CheckPraise(const std::wstring&, const std::wstring&, int&) override {
        throw CServiceNotBuilt("ICommentService::CheckPraise");
    }
    int AddReply(const SReplyInfo&) override {
        throw CServiceNotBuilt("ICommentService::AddReply");
    }
    int DelReply(const std::wstring&) override {
        throw CServiceNotBuilt("ICommentService::DelReply");
    }
    int GetReplyList(const std::wstring&, int, int, RecordList<SReplyInfo>&) override {
        throw CServiceNotBuilt("ICommentService::GetReplyList");
    }
    int GetRelationComments(const TextSet&, RecordList<SCommentInfo>&) override {
        throw CServiceNotBuilt("ICommentService::GetRelationComments");
    }
    int GetUserImages(const std::wstring&, std::vector<std::wstring>&) override {
        throw CServiceNotBuilt("ICommentService::GetUserImages");
    }
    int LoadUserHeadImage(const std::wstring&) override {
        throw CServiceNotBuilt("ICommentService::LoadUserHeadImage");
    }
    int GetUserComments(const std::wstring&, const std::wstring&, int, int, int,
                        RecordList<SUserCommentInfo>&) override {
        throw CServiceNotBuilt("ICommentService::GetUserComments");
    }
    int GetKnowledgeTags(const std::wstring&, int, RecordList<SKnowledgeTag>&) override {
        throw CServiceNotBuilt("ICommentService::GetKnowledgeTags");
    }
    int GetTagList(int, TextSet&) override {
        throw CServiceNotBuilt("ICommentService::GetTagList");
    }
    int UpdateComment(const SCommentInfo&) override {
        throw CServiceNotBuilt("ICommentService::UpdateComment");
    }
};

class NotBuiltOrgKnowledgeService : public IOrgKnowledgeService {
public:
    int GetKnowledgeList(const TextSet&, const std::wstring&, int, int, int&,
                         RecordList<SViewKnowledgeInfo>&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetKnowledgeList");
    }
    int AddKnowledgeTask(const TextSet&, const std::wstring&, int, int) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::AddKnowledgeTask");
    }
    int GetOrgUserInfo(const std::wstring&, int, SUserInfo&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetOrgUserInfo");
    }
    int GetKnowledgeCategoryIds(const std::wstring&, const std::wstring&, const std::wstring&, TextSet&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetKnowledgeCategoryIds");
    }
    int GetOrderCategoryInfos(const std::wstring&, const TextSet&, const std::wstring&,
                              RecordList<SKnowledgeCategoryInfo>&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetOrderCategoryInfos");
    }
    int AddCategoryTask(const std::wstring&, const TextSet&, const std::wstring&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::AddCategoryTask");
    }
    int GetKnowledgeUseLastTime(const std::wstring&, const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetKnowledgeUseLastTime");
    }
    int QueryViewKnowledge(const std::wstring&, const SQueryMaskAndOrder&, const RecordList<SViewKnowledgeQuery>&,
                           int, int, RecordList<SViewKnowledgeInfo>&, int&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::QueryViewKnowledge");
    }
    int AddNoteStatistic(const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::AddNoteStatistic");
    }
    int ReduceNoteStatistic(const std::wstring&, const std::wstring&, std::wstring&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::ReduceNoteStatistic");
    }
    int GetDepartments(const std::wstring&, int, int, RecordList<SDepartmentInfo>&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetDepartments");
    }
    int GetAssemblyInfo(const std::wstring&, SAssemblyInfo&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetAssemblyInfo");
    }
    int GetAllContributors(const std::wstring&, RecordList<SContributorInfo>&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetAllContributors");
    }
    int GetContributors(const std::wstring&, int, int, RecordList<SContributorInfo>&) override {
        throw CServiceNotBuilt("IOrgKnowledgeService::GetContributors");
    }
};

class NotBuiltPushDataService : public IPushDataService {
public:
    int LoadPushData(const std::wstring&, const std::wstring&, const std::wstring&, int) override {
        throw CServiceNotBuilt("IPushDataService::LoadPushData");
    }
};

class NotBuiltPushAnalysisService : public IPushAnalysisService {
public:
    int AddAnalysisTask(const std::wstring&, const std::wstring&, const std::wstring&, int) override {
        throw CServiceNotBuilt("IPushAnalysisService::AddAnalysisTask");
    }
    int AddAnalysisTaskOfKind(int, const std::wstring&, const std::wstring&, const std::wstring&) override {
        throw CServiceNotBuilt("IPushAnalysisService::AddAnalysisTaskOfKind");
    }
    int AddMarkedAnalysisTask(const std::wstring&, const std::wstring&, const std::wstring&) override {
        throw CServiceNotBuilt("IPushAnalysisService::AddMarkedAnalysisTask");
    }
};

class NotBuiltFileTransferService : public IFileTransferService {
public:
    int AddUploadTask(const std::wstring&, const SAdjunctInfo&, const std::wstring&, int, const std::wstring&,
                      int) override {
        throw CServiceNotBuilt("IFileTransferService::AddUploadTask");
    }
    int AddDownloadTask(const std::wstring&, const SAdjunctInfo&, int, const std::wstring&) override {
        throw CServiceNotBuilt("IFileTransferService::AddDownloadTask");
    }
    int UploadFile(const std::wstring&, SAdjunctInfo&, const std::wstring&, int, const std::wstring&, int,
                   SWebApiResult&) override {
        throw CServiceNotBuilt("IFileTransferService::UploadFile");
    }
    int DownloadFile(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&, int,
                     const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IFileTransferService::DownloadFile");
    }
};

class NotBuiltWebApiService : public IWebApiService {
public:
    int GetAllVun(const std::wstring&, int, const std::wstring&, RecordList<SVunInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetAllVun");
    }
    int AddVun(const SVunInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddVun");
    }
    int AddMultiVun(const RecordList<SVunInfo>&, const std::wstring&, int, const std::wstring&,
                    RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiVun");
    }
    int UpdateVun(const SVunInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateVun");
    }
    int GetLiterFolderofUser(const std::wstring&, int, const std::wstring&, RecordList<SLiteratureFolder>&,
                             SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterFolderofUser");
    }
    int GetLiterFolderofVun(const std::wstring&, const std::wstring&, int, const std::wstring&,
                            RecordList<SLiteratureFolder>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterFolderofVun");
    }
    int AddLiterFolder(const SLiteratureFolder&, const std::wstring&, int, const std::wstring&,
                       SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddLiterFolder");
    }
    int AddMultiLiterFolder(const RecordList<SLiteratureFolder>&, const std::wstring&, int, const std::wstring&,
                            RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiLiterFolder");
    }
    int UpdateLiterFolder(const SLiteratureFolder&, const std::wstring&, int, const std::wstring&,
                          SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateLiterFolder");
    }
    int GetLiteratureNumofFolder(const std::wstring&, const std::wstring&, int, const std::wstring&, int&,
                                 SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiteratureNumofFolder");
    }
    int GetLiteratureNumofUser(const std::wstring&, int, const std::wstring&, const std::wstring&, int&,
                               SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiteratureNumofUser");
    }
    int GetLiteratureofUser(const std::wstring&, int, const std::wstring&, int, int, const std::wstring&,
                            RecordList<SLiteratureInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiteratureofUser");
    }
    int GetLiteratureofVun(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                           RecordList<SLiteratureInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiteratureofVun");
    }
    int GetLiteratureofFolder(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                              RecordList<SLiteratureInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiteratureofFolder");
    }
    int AddLiterature(const SLiteratureInfo&, const std::wstring&, int, const std::wstring&,
                      SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddLiterature");
    }
    int AddMultiLiterature(const RecordList<SLiteratureInfo>&, const std::wstring&, int, const std::wstring&,
                           RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiLiterature");
    }
    int UpdateLiterature(const SLiteratureInfo&, const std::wstring&, int, const std::wstring&,
                         SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateLiterature");
    }
    int AddLiteratureContext(const SLiteratureInfo&, const SLiteratureRelate&, const SCategoryLiteraInfo&,
                             const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddLiteratureContext");
    }
    int GetLiterReadofUser(const std::wstring&, int, const std::wstring&, int, int, const std::wstring&,
                           RecordList<SLiteratureRelate>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterReadofUser");
    }
    int GetLiterReadCountofUser(const std::wstring&, int, const std::wstring&, const std::wstring&, int&,
                                SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterReadCountofUser");
    }
    int GetLiterReadofVun(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                          RecordList<SLiteratureRelate>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterReadofVun");
    }
    int GetLiterReadofFolder(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                             RecordList<SLiteratureRelate>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLiterReadofFolder");
    }
    int AddLiterReadInfo(const SLiteratureRelate&, const std::wstring&, int, const std::wstring&,
                         SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddLiterReadInfo");
    }
    int AddMultiLiterReadInfo(const RecordList<SLiteratureRelate>&, const std::wstring&, int, const std::wstring&,
                              RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiLiterReadInfo");
    }
    int UpdateLiteratureReadInfo(const SLiteratureRelate&, const std::wstring&, int, const std::wstring&,
                                 SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateLiteratureReadInfo");
    }
    int GetNotesofUser(const std::wstring&, int, const std::wstring&, int, int, RecordList<SNoteInfo>&,
                       SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesofUser");
    }
    int GetNotesofVun(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                      const std::wstring&, RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesofVun");
    }
    int GetNotesofLiter(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                        RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesofLiter");
    }
    int GetNotesNumofLiter(const std::wstring&, const std::wstring&, int, const std::wstring&, int&,
                           SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesNumofLiter");
    }
    int AddNoteInfo(const SNoteInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddNoteInfo");
    }
    int AddMultiNoteInfo(const RecordList<SNoteInfo>&, const std::wstring&, int, const std::wstring&,
                         RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiNoteInfo");
    }
    int UpdateNoteInfo(const SNoteInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateNoteInfo");
    }
    int GetNotesNumofVun(const std::wstring&, const std::wstring&, int, const std::wstring&, const std::wstring&,
                         int&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesNumofVun");
    }
    int GetNotesByVunandLiter(const std::wstring&, const std::wstring&, const std::wstring&, int,
                              const std::wstring&, int, int, RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesByVunandLiter");
    }
    int GetNotesNumByVunandLiter(const std::wstring&, const std::wstring&, const std::wstring&, int,
                                 const std::wstring&, int&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesNumByVunandLiter");
    }
    int AddNoteLable(const SLabelInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddNoteLable");
    }
    int AddMultiNoteLable(const RecordList<SLabelInfo>&, const std::wstring&, int, const std::wstring&,
                          RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiNoteLable");
    }
    int DelNoteLable(const SLabelInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::DelNoteLable");
    }
    int UpdateMultiNoteLable(const RecordList<SLabelInfo>&, const std::wstring&, int, const std::wstring&,
                             RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateMultiNoteLable");
    }
    int UpdateNoteLable(const SLabelInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateNoteLable");
    }
    int GetLabelsofNote(const std::wstring&, const std::wstring&, int, const std::wstring&, RecordList<SLabelInfo>&,
                        SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLabelsofNote");
    }
    int GetLabelsofVun(const std::wstring&, const std::wstring&, int, const std::wstring&, const std::wstring&,
                       RecordList<SLabelInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetLabelsofVun");
    }
    int AddNoteReply(const SNoteReply&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddNoteReply");
    }
    int DelNoteReply(const std::wstring&, const std::wstring&, int, const std::wstring&) override {
        throw CServiceNotBuilt("IWebApiService::DelNoteReply");
    }
    int DelMultiNoteReply(const TextSet&, const std::wstring&, int, const std::wstring&) override {
        throw CServiceNotBuilt("IWebApiService::DelMultiNoteReply");
    }
    int GetNoteReplyInfo(const std::wstring&, const std::wstring&, int, const std::wstring&, SNoteReply&) override {
        throw CServiceNotBuilt("IWebApiService::GetNoteReplyInfo");
    }
    int GetNoteReplyList(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                         RecordList<SNoteReply>&) override {
        throw CServiceNotBuilt("IWebApiService::GetNoteReplyList");
    }
    int GetMultiNoteReplyList(const TextSet&, const std::wstring&, int, const std::wstring&, int, int,
                              RecordList<SNoteReply>&) override {
        throw CServiceNotBuilt("IWebApiService::GetMultiNoteReplyList");
    }
    int GetNoteReplyCount(const std::wstring&, const std::wstring&, int, const std::wstring&, int&) override {
        throw CServiceNotBuilt("IWebApiService::GetNoteReplyCount");
    }
    int GetNotesbyState(const std::wstring&, int, const std::wstring&, int, const std::wstring&, int, int,
                        RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesbyState");
    }
    int GetNoteCountbyState(const std::wstring&, int, const std::wstring&, int, const std::wstring&, int, int, int&,
                            SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNoteCountbyState");
    }
    int GetNotesbyKids(const TextSet&, const std::wstring&, const std::wstring&, int, const std::wstring&,
                       RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesbyKids");
    }
    int GetNotebyPosId(const TextSet&, const std::wstring&, int, const std::wstring&, int, int,
                       RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotebyPosId");
    }
    int GetNotesbyTime(const std::wstring&, const std::wstring&, const std::wstring&, int, const std::wstring&, int,
                       int, RecordList<SNoteInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotesbyTime");
    }
    int GetNotebyNoteId(const std::wstring&, const std::wstring&, int, const std::wstring&, SNoteInfo&,
                        SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetNotebyNoteId");
    }
    int AddCategoryLitera(const SCategoryLiteraInfo&, const std::wstring&, int, const std::wstring&,
                          SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddCategoryLitera");
    }
    int AddMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>&, const std::wstring&, int,
                               const std::wstring&, RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::AddMultiCategoryLitera");
    }
    int UpdateCategoryLitera(const SCategoryLiteraInfo&, const std::wstring&, int, const std::wstring&,
                             SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateCategoryLitera");
    }
    int GetCategoryLitera(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                          RecordList<SCategoryLiteraInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetCategoryLitera");
    }
    int GetCategoryLiteraByUserId(const std::wstring&, int, const std::wstring&, int, int, const std::wstring&,
                                  RecordList<SCategoryLiteraInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetCategoryLiteraByUserId");
    }
    int GetCategoryLiteraCountByUserId(const std::wstring&, int, const std::wstring&, const std::wstring&, int&,
                                       SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetCategoryLiteraCountByUserId");
    }
    int UpdateMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>&, const std::wstring&, int,
                                  const std::wstring&, RecordList<SWebApiResult>&) override {
        throw CServiceNotBuilt("IWebApiService::UpdateMultiCategoryLitera");
    }
    int GetUserAdjunctInfo(const std::wstring&, const std::wstring&, int, const std::wstring&, int, int,
                           RecordList<SAdjunctInfo>&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetUserAdjunctInfo");
    }
    int GetUserAdjunctInfoCount(const std::wstring&, const std::wstring&, int, const std::wstring&, int&,
                                SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetUserAdjunctInfoCount");
    }
    int AddAdjunctInfo(SAdjunctInfo&, const std::wstring&, int, const std::wstring&, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::AddAdjunctInfo");
    }
    int GetUserLoginInfo(const std::wstring&, int, SWebApiResult&) override {
        throw CServiceNotBuilt("IWebApiService::GetUserLoginInfo");
    }
    int GetServerTime(std::wstring&) override {
        throw CServiceNotBuilt("IWebApiService::GetServerTime");
    }
};

}  // namespace cloudgate_test
