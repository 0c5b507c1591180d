#include "Code/CloudGate/Services/ServiceInterfaces.h"

// Every operation of a service that is not built.

namespace {

[[noreturn]] void NotBuilt(const char* operation) {
    throw CServiceNotBuilt(operation);
}

}  // namespace

IServicePool::~IServicePool() = default;
ILoginService::~ILoginService() = default;
IJournalService::~IJournalService() = default;

void ILiteratureService::GetLiteratureSearchResult(const std::wstring& /*unitGuid*/,
                                                   const std::wstring& /*user*/,
                                                   const std::wstring& /*literatureGuid*/,
                                                   RecordList<SLiteratureInfo>& /*out*/) {
    NotBuilt("ILiteratureService::GetLiteratureSearchResult");
}

int ILiteratureService::AddLiteratureSearchTask(const std::wstring& /*unitGuid*/,
                                                const std::wstring& /*user*/,
                                                const TextSet& /*literatureGuids*/, SOCKET /*requester*/,
                                                int /*type*/, int /*flag*/) {
    NotBuilt("ILiteratureService::AddLiteratureSearchTask");
}

int ILoginService::GetUid(const std::string& /*userName*/, const std::string& /*password*/,
                          std::string& /*userId*/) {
    NotBuilt("ILoginService::GetUid");
}

int ILoginService::GetDownloadUrl(std::wstring& /*out1*/, std::wstring& /*out2*/, const std::wstring& /*in1*/,
                                  const std::wstring& /*in2*/, std::wstring& /*inOut*/, int /*value1*/,
                                  int /*value2*/) {
    NotBuilt("ILoginService::GetDownloadUrl");
}

int ILoginService::GetOdataUserInfoByUid(SUserInfo& /*out*/, const std::wstring& /*uid*/, int /*value*/) {
    NotBuilt("ILoginService::GetOdataUserInfoByUid");
}

int ILoginService::GetDownloadPrice(SDownLoadPriceInfo& /*out*/, const std::wstring& /*text1*/,
                                    const std::wstring& /*text2*/, const std::wstring& /*text3*/) {
    NotBuilt("ILoginService::GetDownloadPrice");
}

int ILoginService::GetOdataSID(std::wstring& /*sid*/, const std::wstring& /*text1*/,
                               const std::wstring& /*text2*/) {
    NotBuilt("ILoginService::GetOdataSID");
}

int ILoginService::GetLoginToken(const std::wstring& /*text1*/, const std::wstring& /*text2*/,
                                 const std::wstring& /*text3*/, const std::wstring& /*text4*/, int /*value*/,
                                 STokenInfo& /*out*/) {
    NotBuilt("ILoginService::GetLoginToken");
}

int ILoginService::RedirecttoUrl(const std::wstring& /*target*/, const std::wstring& /*parameter*/) {
    NotBuilt("ILoginService::RedirecttoUrl");
}

int ILoginService::GetTokenStatus(const std::wstring& /*token*/, STokenInfo& /*out*/) {
    NotBuilt("ILoginService::GetTokenStatus");
}

int ILoginService::RefreshToken(const std::wstring& /*token*/, STokenInfo& /*out*/) {
    NotBuilt("ILoginService::RefreshToken");
}

int ILoginService::GetLiteratureByFilename(const std::wstring& /*fileName*/, const std::wstring& /*dbCode*/,
                                           std::shared_ptr<SLiteratureInfo>& /*out*/) {
    NotBuilt("ILoginService::GetLiteratureByFilename");
}

int ILoginService::GetOdataUserInfoByLogin(SUserInfo& /*out*/, const std::wstring& /*userName*/,
                                           const std::wstring& /*password*/, int /*loginType*/) {
    NotBuilt("ILoginService::GetOdataUserInfoByLogin");
}

int ILoginService::GetOdataUserInfo(SUserInfo& /*out*/, const std::wstring& /*userName*/,
                                    const std::wstring& /*password*/, SWebApiResult& /*result*/,
                                    int /*loginType*/) {
    NotBuilt("ILoginService::GetOdataUserInfo");
}

void IOperationCollectService::AddOperation(int /*operation*/, const std::wstring& /*object*/) {
    NotBuilt("IOperationCollectService::AddOperation");
}

int IJournalService::JournalStatusByPYKM(const std::wstring& /*journalCode*/, std::wstring& /*status*/) {
    NotBuilt("IJournalService::JournalStatusByPYKM");
}

int IJournalService::Login(const std::wstring& /*journalCode*/, const std::wstring& /*userName*/,
                           const std::wstring& /*password*/, std::wstring& /*result*/) {
    NotBuilt("IJournalService::Login");
}

int IScholarSearchService::Search(const std::wstring& /*query*/, int /*kind*/, int /*firstIndex*/,
                                  int /*count*/) {
    NotBuilt("IScholarSearchService::Search");
}

int ITitleSearchService::SearchTitle(const std::wstring& /*title*/, int /*value1*/, int /*value2*/,
                                     RecordList<SLiteratureInfo>& /*out*/) {
    NotBuilt("ITitleSearchService::SearchTitle");
}

int ITitleSearchService::AddTitleSearchTask(const std::wstring& /*title*/, int /*value1*/, int /*value2*/) {
    NotBuilt("ITitleSearchService::AddTitleSearchTask");
}

int ICommentService::AddComment(const SCommentInfo& /*comment*/) {
    NotBuilt("ICommentService::AddComment");
}

int ICommentService::DelComments(const TextSet& /*commentIds*/) {
    NotBuilt("ICommentService::DelComments");
}

int ICommentService::GetCommentList(const TextSet& /*relationIds*/, int /*page*/, int /*count*/,
                                    RecordList<SCommentInfo>& /*out*/) {
    NotBuilt("ICommentService::GetCommentList");
}

int ICommentService::QueueCommentList(const TextSet& /*relationIds*/, int /*page*/, int /*count*/) {
    NotBuilt("ICommentService::QueueCommentList");
}

int ICommentService::GetCommentInfo(const std::wstring& /*commentId*/, SCommentInfo& /*out*/) {
    NotBuilt("ICommentService::GetCommentInfo");
}

int ICommentService::UpPraise(const std::wstring& /*commentId*/, const std::wstring& /*userName*/,
                              int /*praise*/) {
    NotBuilt("ICommentService::UpPraise");
}

int ICommentService::GetPraiseRate(const std::wstring& /*commentId*/, std::wstring& /*rate*/) {
    NotBuilt("ICommentService::GetPraiseRate");
}

int ICommentService::CheckPraise(const std::wstring& /*commentId*/, const std::wstring& /*userName*/,
                                 int& /*result*/) {
    NotBuilt("ICommentService::CheckPraise");
}

int ICommentService::AddReply(const SReplyInfo& /*reply*/) {
    NotBuilt("ICommentService::AddReply");
}

int ICommentService::DelReply(const std::wstring& /*replyId*/) {
    NotBuilt("ICommentService::DelReply");
}

int ICommentService::GetReplyList(const std::wstring& /*commentId*/, int /*page*/, int /*count*/,
                                  RecordList<SReplyInfo>& /*out*/) {
    NotBuilt("ICommentService::GetReplyList");
}

int ICommentService::GetRelationComments(const TextSet& /*relationIds*/, RecordList<SCommentInfo>& /*out*/) {
    NotBuilt("ICommentService::GetRelationComments");
}

int ICommentService::GetUserImages(const std::wstring& /*user*/, std::vector<std::wstring>& /*out*/) {
    NotBuilt("ICommentService::GetUserImages");
}

int ICommentService::LoadUserHeadImage(const std::wstring& /*user*/) {
    NotBuilt("ICommentService::LoadUserHeadImage");
}

int ICommentService::GetUserComments(const std::wstring& /*userName*/, const std::wstring& /*systemFlag*/,
                                     int /*type*/, int /*page*/, int /*count*/,
                                     RecordList<SUserCommentInfo>& /*out*/) {
    NotBuilt("ICommentService::GetUserComments");
}

int ICommentService::GetKnowledgeTags(const std::wstring& /*text*/, int /*value*/,
                                      RecordList<SKnowledgeTag>& /*out*/) {
    NotBuilt("ICommentService::GetKnowledgeTags");
}

int ICommentService::GetTagList(int /*value*/, TextSet& /*tags*/) {
    NotBuilt("ICommentService::GetTagList");
}

int ICommentService::UpdateComment(const SCommentInfo& /*comment*/) {
    NotBuilt("ICommentService::UpdateComment");
}

int IOrgKnowledgeService::GetKnowledgeList(const TextSet& /*categoryIds*/, const std::wstring& /*text*/,
                                           int /*page*/, int /*count*/, int& /*total*/,
                                           RecordList<SViewKnowledgeInfo>& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetKnowledgeList");
}

int IOrgKnowledgeService::AddKnowledgeTask(const TextSet& /*categoryIds*/, const std::wstring& /*text*/,
                                           int /*value1*/, int /*value2*/) {
    NotBuilt("IOrgKnowledgeService::AddKnowledgeTask");
}

int IOrgKnowledgeService::GetOrgUserInfo(const std::wstring& /*user*/, int /*value*/, SUserInfo& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetOrgUserInfo");
}

int IOrgKnowledgeService::GetKnowledgeCategoryIds(const std::wstring& /*text1*/,
                                                  const std::wstring& /*text2*/,
                                                  const std::wstring& /*text3*/, TextSet& /*categoryIds*/) {
    NotBuilt("IOrgKnowledgeService::GetKnowledgeCategoryIds");
}

int IOrgKnowledgeService::GetOrderCategoryInfos(const std::wstring& /*text1*/, const TextSet& /*categoryIds*/,
                                                const std::wstring& /*text2*/,
                                                RecordList<SKnowledgeCategoryInfo>& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetOrderCategoryInfos");
}

int IOrgKnowledgeService::AddCategoryTask(const std::wstring& /*text1*/, const TextSet& /*categoryIds*/,
                                          const std::wstring& /*text2*/) {
    NotBuilt("IOrgKnowledgeService::AddCategoryTask");
}

int IOrgKnowledgeService::GetKnowledgeUseLastTime(const std::wstring& /*text1*/,
                                                  const std::wstring& /*text2*/, std::wstring& /*time*/) {
    NotBuilt("IOrgKnowledgeService::GetKnowledgeUseLastTime");
}

int IOrgKnowledgeService::QueryViewKnowledge(const std::wstring& /*text*/,
                                             const SQueryMaskAndOrder& /*maskAndOrder*/,
                                             const RecordList<SViewKnowledgeQuery>& /*conditions*/,
                                             int /*value1*/, int /*value2*/,
                                             RecordList<SViewKnowledgeInfo>& /*out*/, int& /*total*/) {
    NotBuilt("IOrgKnowledgeService::QueryViewKnowledge");
}

int IOrgKnowledgeService::AddNoteStatistic(const std::wstring& /*text*/, std::wstring& /*result*/) {
    NotBuilt("IOrgKnowledgeService::AddNoteStatistic");
}

int IOrgKnowledgeService::ReduceNoteStatistic(const std::wstring& /*text1*/, const std::wstring& /*text2*/,
                                              std::wstring& /*result*/) {
    NotBuilt("IOrgKnowledgeService::ReduceNoteStatistic");
}

int IOrgKnowledgeService::GetDepartments(const std::wstring& /*text*/, int /*value1*/, int /*value2*/,
                                         RecordList<SDepartmentInfo>& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetDepartments");
}

int IOrgKnowledgeService::GetAssemblyInfo(const std::wstring& /*text*/, SAssemblyInfo& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetAssemblyInfo");
}

int IOrgKnowledgeService::GetAllContributors(const std::wstring& /*text*/,
                                             RecordList<SContributorInfo>& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetAllContributors");
}

int IOrgKnowledgeService::GetContributors(const std::wstring& /*text*/, int /*page*/, int /*count*/,
                                          RecordList<SContributorInfo>& /*out*/) {
    NotBuilt("IOrgKnowledgeService::GetContributors");
}

int IPushDataService::LoadPushData(const std::wstring& /*unitGuid*/, const std::wstring& /*user*/,
                                   const std::wstring& /*literatureGuid*/, int /*type*/) {
    NotBuilt("IPushDataService::LoadPushData");
}

int IPushAnalysisService::AddAnalysisTask(const std::wstring& /*key*/, const std::wstring& /*text1*/,
                                          const std::wstring& /*text2*/, int /*value*/) {
    NotBuilt("IPushAnalysisService::AddAnalysisTask");
}

int IPushAnalysisService::AddAnalysisTaskOfKind(int /*analysisKind*/, const std::wstring& /*key*/,
                                                const std::wstring& /*text1*/,
                                                const std::wstring& /*text2*/) {
    NotBuilt("IPushAnalysisService::AddAnalysisTaskOfKind");
}

int IPushAnalysisService::AddMarkedAnalysisTask(const std::wstring& /*key*/, const std::wstring& /*text1*/,
                                                const std::wstring& /*text2*/) {
    NotBuilt("IPushAnalysisService::AddMarkedAnalysisTask");
}

int IFileTransferService::AddUploadTask(const std::wstring& /*localFile*/, const SAdjunctInfo& /*adjunct*/,
                                        const std::wstring& /*userId*/, int /*appType*/,
                                        const std::wstring& /*loginTime*/, int /*value*/) {
    NotBuilt("IFileTransferService::AddUploadTask");
}

int IFileTransferService::AddDownloadTask(const std::wstring& /*text1*/, const SAdjunctInfo& /*adjunct*/,
                                          int /*value*/, const std::wstring& /*text2*/) {
    NotBuilt("IFileTransferService::AddDownloadTask");
}

int IFileTransferService::UploadFile(const std::wstring&, SAdjunctInfo&, const std::wstring&, int, const std::wstring&,
                                     int, SWebApiResult&) {
    NotBuilt("IFileTransferService::UploadFile");
}

int IFileTransferService::DownloadFile(const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, int, const std::wstring&, SWebApiResult&) {
    NotBuilt("IFileTransferService::DownloadFile");
}

int IWebApiService::GetAllVun(const std::wstring& /*userId*/, int /*appType*/,
                              const std::wstring& /*loginTime*/, RecordList<SVunInfo>& /*out*/,
                              SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetAllVun");
}

int IWebApiService::AddVun(const SVunInfo& /*vun*/, const std::wstring& /*userId*/, int /*appType*/,
                           const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddVun");
}

int IWebApiService::AddMultiVun(const RecordList<SVunInfo>& /*vuns*/, const std::wstring& /*userId*/,
                                int /*appType*/, const std::wstring& /*loginTime*/,
                                RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiVun");
}

int IWebApiService::UpdateVun(const SVunInfo& /*vun*/, const std::wstring& /*userId*/, int /*appType*/,
                              const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateVun");
}

int IWebApiService::GetLiterFolderofUser(const std::wstring& /*userId*/, int /*appType*/,
                                         const std::wstring& /*loginTime*/,
                                         RecordList<SLiteratureFolder>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterFolderofUser");
}

int IWebApiService::GetLiterFolderofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                        int /*appType*/, const std::wstring& /*loginTime*/,
                                        RecordList<SLiteratureFolder>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterFolderofVun");
}

int IWebApiService::AddLiterFolder(const SLiteratureFolder& /*folder*/, const std::wstring& /*userId*/,
                                   int /*appType*/, const std::wstring& /*loginTime*/,
                                   SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddLiterFolder");
}

int IWebApiService::AddMultiLiterFolder(const RecordList<SLiteratureFolder>& /*folders*/,
                                        const std::wstring& /*userId*/, int /*appType*/,
                                        const std::wstring& /*loginTime*/,
                                        RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiLiterFolder");
}

int IWebApiService::UpdateLiterFolder(const SLiteratureFolder& /*folder*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/,
                                      SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateLiterFolder");
}

int IWebApiService::GetLiteratureNumofFolder(const std::wstring& /*folderId*/, const std::wstring& /*userId*/,
                                             int /*appType*/, const std::wstring& /*loginTime*/,
                                             int& /*count*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiteratureNumofFolder");
}

int IWebApiService::GetLiteratureNumofUser(const std::wstring& /*userId*/, int /*appType*/,
                                           const std::wstring& /*loginTime*/,
                                           const std::wstring& /*afterModifyTime*/, int& /*count*/,
                                           SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiteratureNumofUser");
}

int IWebApiService::GetLiteratureofUser(const std::wstring& /*userId*/, int /*appType*/,
                                        const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                        const std::wstring& /*afterModifyTime*/,
                                        RecordList<SLiteratureInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiteratureofUser");
}

int IWebApiService::GetLiteratureofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                       int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                       int /*count*/, RecordList<SLiteratureInfo>& /*out*/,
                                       SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiteratureofVun");
}

int IWebApiService::GetLiteratureofFolder(const std::wstring& /*folderId*/, const std::wstring& /*userId*/,
                                          int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                          int /*count*/, RecordList<SLiteratureInfo>& /*out*/,
                                          SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiteratureofFolder");
}

int IWebApiService::AddLiterature(const SLiteratureInfo& /*literature*/, const std::wstring& /*userId*/,
                                  int /*appType*/, const std::wstring& /*loginTime*/,
                                  SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddLiterature");
}

int IWebApiService::AddMultiLiterature(const RecordList<SLiteratureInfo>& /*literatures*/,
                                       const std::wstring& /*userId*/, int /*appType*/,
                                       const std::wstring& /*loginTime*/,
                                       RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiLiterature");
}

int IWebApiService::UpdateLiterature(const SLiteratureInfo& /*literature*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/,
                                     SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateLiterature");
}

int IWebApiService::AddLiteratureContext(const SLiteratureInfo& /*literature*/,
                                         const SLiteratureRelate& /*relate*/,
                                         const SCategoryLiteraInfo& /*link*/, const std::wstring& /*userId*/,
                                         int /*appType*/, const std::wstring& /*loginTime*/,
                                         SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddLiteratureContext");
}

int IWebApiService::GetLiterReadofUser(const std::wstring& /*userId*/, int /*appType*/,
                                       const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                       const std::wstring& /*afterModifyTime*/,
                                       RecordList<SLiteratureRelate>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterReadofUser");
}

int IWebApiService::GetLiterReadCountofUser(const std::wstring& /*userId*/, int /*appType*/,
                                            const std::wstring& /*loginTime*/,
                                            const std::wstring& /*afterModifyTime*/, int& /*count*/,
                                            SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterReadCountofUser");
}

int IWebApiService::GetLiterReadofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                      int /*count*/, RecordList<SLiteratureRelate>& /*out*/,
                                      SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterReadofVun");
}

int IWebApiService::GetLiterReadofFolder(const std::wstring& /*folderId*/, const std::wstring& /*userId*/,
                                         int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                         int /*count*/, RecordList<SLiteratureRelate>& /*out*/,
                                         SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLiterReadofFolder");
}

int IWebApiService::AddLiterReadInfo(const SLiteratureRelate& /*relate*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/,
                                     SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddLiterReadInfo");
}

int IWebApiService::AddMultiLiterReadInfo(const RecordList<SLiteratureRelate>& /*relates*/,
                                          const std::wstring& /*userId*/, int /*appType*/,
                                          const std::wstring& /*loginTime*/,
                                          RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiLiterReadInfo");
}

int IWebApiService::UpdateLiteratureReadInfo(const SLiteratureRelate& /*relate*/,
                                             const std::wstring& /*userId*/, int /*appType*/,
                                             const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateLiteratureReadInfo");
}

int IWebApiService::GetNotesofUser(const std::wstring& /*userId*/, int /*appType*/,
                                   const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                   RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesofUser");
}

int IWebApiService::GetNotesofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                  int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                  int /*count*/, const std::wstring& /*afterModifyTime*/,
                                  RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesofVun");
}

int IWebApiService::GetNotesofLiter(const std::wstring& /*literatureId*/, const std::wstring& /*userId*/,
                                    int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                    int /*count*/, RecordList<SNoteInfo>& /*out*/,
                                    SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesofLiter");
}

int IWebApiService::GetNotesNumofLiter(const std::wstring& /*literatureId*/, const std::wstring& /*userId*/,
                                       int /*appType*/, const std::wstring& /*loginTime*/, int& /*count*/,
                                       SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesNumofLiter");
}

int IWebApiService::AddNoteInfo(const SNoteInfo& /*note*/, const std::wstring& /*userId*/, int /*appType*/,
                                const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddNoteInfo");
}

int IWebApiService::AddMultiNoteInfo(const RecordList<SNoteInfo>& /*notes*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/,
                                     RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiNoteInfo");
}

int IWebApiService::UpdateNoteInfo(const SNoteInfo& /*note*/, const std::wstring& /*userId*/, int /*appType*/,
                                   const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateNoteInfo");
}

int IWebApiService::GetNotesNumofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/,
                                     const std::wstring& /*afterModifyTime*/, int& /*count*/,
                                     SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesNumofVun");
}

int IWebApiService::GetNotesByVunandLiter(const std::wstring& /*unitId*/,
                                          const std::wstring& /*literatureId*/,
                                          const std::wstring& /*userId*/, int /*appType*/,
                                          const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                          RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesByVunandLiter");
}

int IWebApiService::GetNotesNumByVunandLiter(const std::wstring& /*unitId*/,
                                             const std::wstring& /*literatureId*/,
                                             const std::wstring& /*userId*/, int /*appType*/,
                                             const std::wstring& /*loginTime*/, int& /*count*/,
                                             SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesNumByVunandLiter");
}

int IWebApiService::AddNoteLable(const SLabelInfo& /*label*/, const std::wstring& /*userId*/, int /*appType*/,
                                 const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddNoteLable");
}

int IWebApiService::AddMultiNoteLable(const RecordList<SLabelInfo>& /*labels*/,
                                      const std::wstring& /*userId*/, int /*appType*/,
                                      const std::wstring& /*loginTime*/,
                                      RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiNoteLable");
}

int IWebApiService::DelNoteLable(const SLabelInfo& /*label*/, const std::wstring& /*userId*/, int /*appType*/,
                                 const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::DelNoteLable");
}

int IWebApiService::UpdateMultiNoteLable(const RecordList<SLabelInfo>& /*labels*/,
                                         const std::wstring& /*userId*/, int /*appType*/,
                                         const std::wstring& /*loginTime*/,
                                         RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::UpdateMultiNoteLable");
}

int IWebApiService::UpdateNoteLable(const SLabelInfo& /*label*/, const std::wstring& /*userId*/,
                                    int /*appType*/, const std::wstring& /*loginTime*/,
                                    SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateNoteLable");
}

int IWebApiService::GetLabelsofNote(const std::wstring& /*noteId*/, const std::wstring& /*userId*/,
                                    int /*appType*/, const std::wstring& /*loginTime*/,
                                    RecordList<SLabelInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLabelsofNote");
}

int IWebApiService::GetLabelsofVun(const std::wstring& /*unitId*/, const std::wstring& /*userId*/,
                                   int /*appType*/, const std::wstring& /*loginTime*/,
                                   const std::wstring& /*afterModifyTime*/, RecordList<SLabelInfo>& /*out*/,
                                   SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetLabelsofVun");
}

int IWebApiService::AddNoteReply(const SNoteReply& /*reply*/, const std::wstring& /*userId*/, int /*appType*/,
                                 const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddNoteReply");
}

int IWebApiService::DelNoteReply(const std::wstring& /*replyId*/, const std::wstring& /*userId*/,
                                 int /*appType*/, const std::wstring& /*loginTime*/) {
    NotBuilt("IWebApiService::DelNoteReply");
}

int IWebApiService::DelMultiNoteReply(const TextSet& /*replyIds*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/) {
    NotBuilt("IWebApiService::DelMultiNoteReply");
}

int IWebApiService::GetNoteReplyInfo(const std::wstring& /*replyId*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/,
                                     SNoteReply& /*out*/) {
    NotBuilt("IWebApiService::GetNoteReplyInfo");
}

int IWebApiService::GetNoteReplyList(const std::wstring& /*noteId*/, const std::wstring& /*userId*/,
                                     int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                     int /*count*/, RecordList<SNoteReply>& /*out*/) {
    NotBuilt("IWebApiService::GetNoteReplyList");
}

int IWebApiService::GetMultiNoteReplyList(const TextSet& /*noteIds*/, const std::wstring& /*userId*/,
                                          int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                          int /*count*/, RecordList<SNoteReply>& /*out*/) {
    NotBuilt("IWebApiService::GetMultiNoteReplyList");
}

int IWebApiService::GetNoteReplyCount(const std::wstring& /*noteId*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/, int& /*count*/) {
    NotBuilt("IWebApiService::GetNoteReplyCount");
}

int IWebApiService::GetNotesbyState(const std::wstring& /*knowledgeId*/, int /*noteState*/,
                                    const std::wstring& /*userId*/, int /*appType*/,
                                    const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                    RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesbyState");
}

int IWebApiService::GetNoteCountbyState(const std::wstring& /*knowledgeId*/, int /*noteState*/,
                                        const std::wstring& /*userId*/, int /*appType*/,
                                        const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                        int& /*total*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNoteCountbyState");
}

int IWebApiService::GetNotesbyKids(const TextSet& /*knowledgeIds*/, const std::wstring& /*text*/,
                                   const std::wstring& /*userId*/, int /*appType*/,
                                   const std::wstring& /*loginTime*/, RecordList<SNoteInfo>& /*out*/,
                                   SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesbyKids");
}

int IWebApiService::GetNotebyPosId(const TextSet& /*positionIds*/, const std::wstring& /*userId*/,
                                   int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                   int /*count*/, RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotebyPosId");
}

int IWebApiService::GetNotesbyTime(const std::wstring& /*knowledgeId*/, const std::wstring& /*time*/,
                                   const std::wstring& /*userId*/, int /*appType*/,
                                   const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                   RecordList<SNoteInfo>& /*out*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotesbyTime");
}

int IWebApiService::GetNotebyNoteId(const std::wstring& /*noteId*/, const std::wstring& /*userId*/,
                                    int /*appType*/, const std::wstring& /*loginTime*/, SNoteInfo& /*out*/,
                                    SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetNotebyNoteId");
}

int IWebApiService::AddCategoryLitera(const SCategoryLiteraInfo& /*link*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/,
                                      SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddCategoryLitera");
}

int IWebApiService::AddMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& /*links*/,
                                           const std::wstring& /*userId*/, int /*appType*/,
                                           const std::wstring& /*loginTime*/,
                                           RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::AddMultiCategoryLitera");
}

int IWebApiService::UpdateCategoryLitera(const SCategoryLiteraInfo& /*link*/, const std::wstring& /*userId*/,
                                         int /*appType*/, const std::wstring& /*loginTime*/,
                                         SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UpdateCategoryLitera");
}

int IWebApiService::GetCategoryLitera(const std::wstring& /*folderId*/, const std::wstring& /*userId*/,
                                      int /*appType*/, const std::wstring& /*loginTime*/, int /*page*/,
                                      int /*count*/, RecordList<SCategoryLiteraInfo>& /*out*/,
                                      SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetCategoryLitera");
}

int IWebApiService::GetCategoryLiteraByUserId(const std::wstring& /*userId*/, int /*appType*/,
                                              const std::wstring& /*loginTime*/, int /*page*/, int /*count*/,
                                              const std::wstring& /*afterModifyTime*/,
                                              RecordList<SCategoryLiteraInfo>& /*out*/,
                                              SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetCategoryLiteraByUserId");
}

int IWebApiService::GetCategoryLiteraCountByUserId(const std::wstring& /*userId*/, int /*appType*/,
                                                   const std::wstring& /*loginTime*/,
                                                   const std::wstring& /*afterModifyTime*/, int& /*count*/,
                                                   SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetCategoryLiteraCountByUserId");
}

int IWebApiService::UpdateMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& /*links*/,
                                              const std::wstring& /*userId*/, int /*appType*/,
                                              const std::wstring& /*loginTime*/,
                                              RecordList<SWebApiResult>& /*results*/) {
    NotBuilt("IWebApiService::UpdateMultiCategoryLitera");
}

int IWebApiService::GetUserAdjunctInfo(const std::wstring& /*userId*/, const std::wstring& /*text1*/,
                                       int /*appType*/, const std::wstring& /*text2*/, int /*page*/,
                                       int /*count*/, RecordList<SAdjunctInfo>& /*out*/,
                                       SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetUserAdjunctInfo");
}

int IWebApiService::GetUserAdjunctInfoCount(const std::wstring& /*userId*/, const std::wstring& /*text1*/,
                                            int /*appType*/, const std::wstring& /*text2*/, int& /*count*/,
                                            SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetUserAdjunctInfoCount");
}

int IWebApiService::AddAdjunctInfo(SAdjunctInfo& /*adjunct*/, const std::wstring& /*userId*/, int /*appType*/,
                                   const std::wstring& /*loginTime*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::AddAdjunctInfo");
}

int IWebApiService::GetUserLoginInfo(const std::wstring& /*userId*/, int /*appType*/,
                                     SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::GetUserLoginInfo");
}

int IWebApiService::UploadFile(const std::wstring& /*localFile*/, SAdjunctInfo& /*adjunct*/,
                               const std::wstring& /*userId*/, int /*appType*/,
                               const std::wstring& /*loginTime*/, int /*value*/, SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::UploadFile");
}

int IWebApiService::DownloadFile(const std::wstring& /*text1*/, const std::wstring& /*text2*/,
                                 const std::wstring& /*text3*/, const std::wstring& /*userId*/,
                                 int /*appType*/, const std::wstring& /*loginTime*/,
                                 SWebApiResult& /*result*/) {
    NotBuilt("IWebApiService::DownloadFile");
}

int IWebApiService::GetServerTime(std::wstring& /*time*/) {
    NotBuilt("IWebApiService::GetServerTime");
}
