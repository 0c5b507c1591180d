// The command table of port 7991 (all but the web-API commands, CommandTableWebApi.cpp).
// Each case reads its arguments in order, calls its service and writes its results behind
// the status word; false marks failure, with the code as the thread's last error.
#include <memory>

#include "Code/CloudGate/Resources/DLiteratureServer.h"
#include "Code/CloudGate/Resources/FeedBackClient.h"
#include "Code/CloudGate/Server/CommandArgs.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"

using namespace cloudgate;

bool CWebServiceMgrSrv::RunCommand(WebCommand command, CMsgBuffer& in, CMsgBuffer& out, SOCKET connection) {
    CWebServices& sv = m_services;
    switch (command) {
        // ---- connection, search and update ----
        case WebCommand::ConnectToWebServer:
            VEMO_DETAIL(__FILE__, __PRETTY_FUNCTION__, L"receive eWebCmdConnectToWebServer");
            return true;
        case WebCommand::SearchLiterature: {
            std::wstring unit = ReadS(in);
            std::wstring literature = ReadS(in);
            std::wstring user = ReadS(in);
            RecordList<SLiteratureInfo> cached;
            sv.literature->GetLiteratureSearchResult(unit, user, literature, cached);
            if (cached.empty()) {
                if (!sv.literature->AddLiteratureSearchTask(unit, user, TextSet{literature}, connection,
                                                            WebCommandId(WebCommand::SearchLiterature), 0))
                    return false;
                WriteS(out, unit);
                WriteS(out, literature);
                WriteI(out, kWebResultPending);
                return true;
            }
            WriteS(out, unit);
            WriteS(out, literature);
            WriteI(out, 0);
            WriteV(out, cached);
            return true;
        }
        case WebCommand::UpdateLiteratureTask: {
            std::wstring unit = ReadS(in);
            TextSet literatures = ReadSet(in);
            int32_t flag = ReadI(in);
            std::wstring user = ReadS(in);
            if (!sv.literature->AddLiteratureSearchTask(unit, user, literatures, connection,
                                                        WebCommandId(WebCommand::UpdateLiteratureTask), flag))
                return false;
            WriteS(out, unit);
            WriteSet(out, literatures);
            WriteI(out, kWebResultPending);
            return true;
        }

        // ---- log-in and tokens ----
        case WebCommand::GetUid: {
            std::string userName = ReadN(in);
            std::string password = ReadN(in);
            std::string userId;
            sv.login->GetUid(userName, password, userId);
            WriteN(out, userId);
            return true;
        }
        case WebCommand::GetDownloadUrl: {
            std::wstring in1 = ReadS(in);
            std::wstring in2 = ReadS(in);
            std::wstring inOut = ReadS(in);
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            std::wstring out1, out2;
            if (!sv.login->GetDownloadUrl(out1, out2, in1, in2, inOut, value1, value2)) return false;
            WriteS(out, inOut);
            WriteS(out, out1);
            WriteS(out, out2);
            return true;
        }
        case WebCommand::GetOdataUserInfoByUid: {
            std::wstring uid = ReadS(in);
            int32_t value = ReadI(in);
            SUserInfo user;
            if (!sv.login->GetOdataUserInfoByUid(user, uid, value)) return false;
            WriteR(out, user);
            return true;
        }
        case WebCommand::GetDownloadPrice: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring text3 = ReadS(in);
            SDownLoadPriceInfo price;
            if (!sv.login->GetDownloadPrice(price, text1, text2, text3)) return false;
            WriteR(out, price);
            return true;
        }
        case WebCommand::GetOdataSID: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring sid;
            if (!sv.login->GetOdataSID(sid, text1, text2)) return false;
            WriteS(out, sid);
            return true;
        }
        case WebCommand::GetLoginToken: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring text3 = ReadS(in);
            std::wstring text4 = ReadS(in);
            int32_t value = ReadI(in);
            STokenInfo token;
            if (!sv.login->GetLoginToken(text1, text2, text3, text4, value, token))
                return Fail(WEB_ERR_TOKEN);
            WriteR(out, token);
            return true;
        }
        case WebCommand::RedirecttoUrl: {
            std::wstring target = ReadS(in);
            std::wstring parameter = ReadS(in);
            sv.login->RedirecttoUrl(target, parameter);
            return true;
        }
        case WebCommand::GetTokenStatus:
        case WebCommand::RefreshToken: {
            std::wstring tokenText = ReadS(in);
            STokenInfo token;
            int ok = command == WebCommand::GetTokenStatus ? sv.login->GetTokenStatus(tokenText, token)
                                                      : sv.login->RefreshToken(tokenText, token);
            if (!ok) return Fail(WEB_ERR_TOKEN);
            WriteR(out, token);
            return true;
        }
        case WebCommand::GetLiteratureByFilename: {
            std::wstring fileName = ReadS(in);
            std::wstring dbCode = ReadS(in);
            auto literature = std::make_shared<SLiteratureInfo>();
            if (!sv.login->GetLiteratureByFilename(fileName, dbCode, literature)) return Fail(WEB_ERR_TOKEN);
            WriteR(out, literature ? *literature : SLiteratureInfo{});
            return true;
        }
        case WebCommand::GetOdataUserInfoByLogin: {
            std::wstring userName = ReadS(in);
            std::wstring password = ReadS(in);
            int32_t loginType = ReadI(in);
            SUserInfo user;
            if (!sv.login->GetOdataUserInfoByLogin(user, userName, password, loginType))
                return Fail(WEB_ERR_USER_INFO);
            WriteR(out, user);
            return true;
        }
        case WebCommand::GetOdataUserInfo: {
            std::wstring userName = ReadS(in);
            std::wstring password = ReadS(in);
            int32_t loginType = ReadI(in);
            SUserInfo user;
            SWebApiResult result;
            if (!sv.login->GetOdataUserInfo(user, userName, password, result, loginType))
                return Fail(WEB_ERR_USER_INFO);
            WriteR(out, user);
            WriteR(out, result);
            return true;
        }

        // ---- usage statistics, feedback, journals ----
        case WebCommand::OperationCollect: {
            int32_t operation = ReadI(in);
            std::wstring object = ReadS(in);
            sv.operations->AddOperation(operation, object);
            return true;
        }
        case WebCommand::FeedBack: {
            SFeedBackInfo info = ReadR<SFeedBackInfo>(in);
            m_feedBack->PostFeedBack(info);
            WriteI(out, info.nResult);
            WriteS(out, info.sMessage);
            return true;
        }
        case WebCommand::GetJournalPicture: {
            std::wstring code = ReadS(in);
            std::wstring status;
            if (sv.journal->JournalStatusByPYKM(code, status)) return Fail(WEB_ERR_NETWORK);
            WriteS(out, status);
            return true;
        }
        case WebCommand::JournalLogin: {
            std::wstring code = ReadS(in);
            std::wstring userName = ReadS(in);
            std::wstring password = ReadS(in);
            std::wstring result;
            if (sv.journal->Login(code, userName, password, result)) return Fail(WEB_ERR_NETWORK);
            WriteS(out, result);
            return true;
        }

        // ---- scholar search and title search ----
        case WebCommand::ScholarSearch: {
            std::wstring query = ReadS(in);
            int32_t kind = ReadI(in);
            int32_t first = ReadI(in);
            int32_t count = ReadI(in);
            sv.scholar->Search(query, kind, first, count);
            WriteS(out, query);
            WriteI(out, kind);
            WriteI(out, kWebResultPending);
            return true;
        }
        case WebCommand::BriefSearch: {
            std::wstring title = ReadS(in);
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            RecordList<SLiteratureInfo> found;
            if (sv.titleSearch->SearchTitle(title, value1, value2, found)) return Fail(WEB_ERR_WEBAPI);
            WriteV(out, found);
            return true;
        }
        case WebCommand::BriefSearchAsyn: {
            std::wstring title = ReadS(in);
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            if (sv.titleSearch->AddTitleSearchTask(title, value1, value2)) return Fail(WEB_ERR_WEBAPI);
            return true;
        }

        // ---- comments ----
        case WebCommand::AddComment: {
            SCommentInfo comment;
            comment.sTitle = ReadS(in);
            comment.sUserName = ReadS(in);
            comment.sRelationId = ReadS(in);
            comment.sContent = ReadS(in);
            comment.sTag = ReadS(in);
            comment.nScore = ReadI(in);
            comment.sSystemFlag = ReadS(in);
            comment.nType = ReadI(in);
            if (sv.comment->AddComment(comment)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::DelComment: {
            TextSet ids = ReadSet(in);
            if (sv.comment->DelComments(ids)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::GetCommentList: {
            TextSet relations = ReadSet(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SCommentInfo> comments;
            if (sv.comment->GetCommentList(relations, page, count, comments)) return Fail(WEB_ERR_COMMENT);
            WriteV(out, comments);
            return true;
        }
        case WebCommand::GetCommentListAsyn: {
            TextSet relations = ReadSet(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            if (sv.comment->QueueCommentList(relations, page, count)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::GetCommentInfo: {
            std::wstring id = ReadS(in);
            SCommentInfo comment;
            if (sv.comment->GetCommentInfo(id, comment)) return Fail(WEB_ERR_COMMENT);
            WriteR(out, comment);
            return true;
        }
        case WebCommand::CommentUpPraise: {
            std::wstring id = ReadS(in);
            std::wstring userName = ReadS(in);
            int32_t praise = ReadI(in);
            if (sv.comment->UpPraise(id, userName, praise)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::GetCommentPraiseRate: {
            std::wstring id = ReadS(in);
            std::wstring rate;
            if (sv.comment->GetPraiseRate(id, rate)) return Fail(WEB_ERR_COMMENT);
            WriteS(out, rate);
            return true;
        }
        case WebCommand::CheckPraise: {
            std::wstring id = ReadS(in);
            std::wstring userName = ReadS(in);
            int result = 0;
            if (sv.comment->CheckPraise(id, userName, result)) return Fail(WEB_ERR_COMMENT);
            WriteI(out, result);
            return true;
        }
        case WebCommand::AddReply: {
            SReplyInfo reply;
            reply.sCommentId = ReadS(in);
            reply.sUserName = ReadS(in);
            reply.sContent = ReadS(in);
            if (sv.comment->AddReply(reply)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::DelReply: {
            std::wstring id = ReadS(in);
            if (sv.comment->DelReply(id)) return Fail(WEB_ERR_COMMENT);
            return true;
        }
        case WebCommand::GetReplyList: {
            std::wstring id = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SReplyInfo> replies;
            if (sv.comment->GetReplyList(id, page, count, replies)) return Fail(WEB_ERR_COMMENT);
            WriteV(out, replies);
            return true;
        }
        case WebCommand::GetMultiCommentList: {
            TextSet relations = ReadSet(in);
            RecordList<SCommentInfo> comments;
            if (sv.comment->GetRelationComments(relations, comments)) return Fail(WEB_ERR_COMMENT);
            WriteV(out, comments);
            return true;
        }
        case WebCommand::GetUserImageInfo: {
            std::wstring user = ReadS(in);
            std::vector<std::wstring> images;
            if (sv.comment->GetUserImages(user, images)) return Fail(WEB_ERR_COMMENT);
            // An empty answer leaves the reply without results.
            if (!images.empty()) {
                WriteI(out, static_cast<int32_t>(images.size()));
                for (const auto& image : images) WriteS(out, image);
            }
            return true;
        }
        case WebCommand::GetUserImageInfoAsyn: {
            std::wstring user = ReadS(in);
            if (sv.comment->LoadUserHeadImage(user)) return Fail(WEB_ERR_NETWORK);
            return true;
        }
        case WebCommand::GetUserComments: {
            std::wstring userName = ReadS(in);
            std::wstring systemFlag = ReadS(in);
            int32_t type = ReadI(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SUserCommentInfo> comments;
            if (sv.comment->GetUserComments(userName, systemFlag, type, page, count, comments))
                return Fail(WEB_ERR_COMMENT);
            WriteV(out, comments);
            return true;
        }
        case WebCommand::GetKnowledgeTags: {
            std::wstring text = ReadS(in);
            int32_t value = ReadI(in);
            RecordList<SKnowledgeTag> tags;
            if (sv.comment->GetKnowledgeTags(text, value, tags)) return Fail(WEB_ERR_COMMENT);
            WriteV(out, tags);
            return true;
        }
        case WebCommand::GetTagList: {
            int32_t value = ReadI(in);
            TextSet tags;
            if (sv.comment->GetTagList(value, tags)) return Fail(WEB_ERR_COMMENT);
            WriteSet(out, tags);
            return true;
        }
        case WebCommand::UpdateComment: {
            SCommentInfo comment = ReadR<SCommentInfo>(in);
            if (sv.comment->UpdateComment(comment)) return Fail(WEB_ERR_COMMENT);
            return true;
        }

        // ---- organisation knowledge ----
        case WebCommand::GetKnowledgeInfo: {
            TextSet categories = ReadSet(in);
            std::wstring text = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int total = 0;
            RecordList<SViewKnowledgeInfo> items;
            if (sv.orgKnowledge->GetKnowledgeList(categories, text, page, count, total, items))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteI(out, total);
            WriteV(out, items);
            return true;
        }
        case WebCommand::GetKnowledgeInfoAsyn: {
            TextSet categories = ReadSet(in);
            std::wstring text = ReadS(in);
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            if (sv.orgKnowledge->AddKnowledgeTask(categories, text, value1, value2))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            return true;
        }
        case WebCommand::GetOrgUserInfo: {
            std::wstring user = ReadS(in);
            int32_t value = ReadI(in);
            SUserInfo info;
            if (sv.orgKnowledge->GetOrgUserInfo(user, value, info)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteR(out, info);
            return true;
        }
        case WebCommand::GetKnowledgeCategoryId: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring text3 = ReadS(in);
            TextSet categories;
            if (sv.orgKnowledge->GetKnowledgeCategoryIds(text1, text2, text3, categories))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteSet(out, categories);
            return true;
        }
        case WebCommand::OrderCatagoryInfos: {
            std::wstring text1 = ReadS(in);
            TextSet categories = ReadSet(in);
            std::wstring text2 = ReadS(in);
            RecordList<SKnowledgeCategoryInfo> infos;
            if (sv.orgKnowledge->GetOrderCategoryInfos(text1, categories, text2, infos))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteV(out, infos);
            return true;
        }
        case WebCommand::OrderCatagoryInfosAsyn: {
            std::wstring text1 = ReadS(in);
            TextSet categories = ReadSet(in);
            std::wstring text2 = ReadS(in);
            if (sv.orgKnowledge->AddCategoryTask(text1, categories, text2))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            return true;
        }
        case WebCommand::GetKnowledgeUseLastTime: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring time;
            if (sv.orgKnowledge->GetKnowledgeUseLastTime(text1, text2, time))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteS(out, time);
            return true;
        }
        case WebCommand::GetViewKnowledgeInfo: {
            std::wstring text = ReadS(in);
            SQueryMaskAndOrder maskAndOrder = ReadR<SQueryMaskAndOrder>(in);
            int32_t n = ReadI(in);
            RecordList<SViewKnowledgeQuery> conditions;
            for (int32_t i = 0; i < n; ++i) {
                // Four values each; the request's end stops a count that is too large.
                conditions.push_back(std::make_shared<SViewKnowledgeQuery>(ReadR<SViewKnowledgeQuery>(in)));
            }
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            RecordList<SViewKnowledgeInfo> items;
            int total = 0;
            if (sv.orgKnowledge->QueryViewKnowledge(text, maskAndOrder, conditions, value1, value2, items,
                                                    total))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteV(out, items);
            WriteI(out, total);
            return true;
        }
        case WebCommand::AddNoteStatistic: {
            std::wstring text = ReadS(in);
            std::wstring result;
            if (sv.orgKnowledge->AddNoteStatistic(text, result)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteS(out, result);
            return true;
        }
        case WebCommand::ReduceNoteStatistic: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring result;
            if (sv.orgKnowledge->ReduceNoteStatistic(text1, text2, result))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteS(out, result);
            return true;
        }
        case WebCommand::GetDepartmentInfo: {
            std::wstring text = ReadS(in);
            int32_t value1 = ReadI(in);
            int32_t value2 = ReadI(in);
            RecordList<SDepartmentInfo> departments;
            if (sv.orgKnowledge->GetDepartments(text, value1, value2, departments))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteV(out, departments);
            return true;
        }
        case WebCommand::GetAssemblyInfo: {
            std::wstring text = ReadS(in);
            SAssemblyInfo assembly;
            if (sv.orgKnowledge->GetAssemblyInfo(text, assembly)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteR(out, assembly);
            return true;
        }
        case WebCommand::GetAllContributorInfo: {
            std::wstring text = ReadS(in);
            RecordList<SContributorInfo> contributors;
            if (sv.orgKnowledge->GetAllContributors(text, contributors)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteV(out, contributors);
            return true;
        }
        case WebCommand::GetContributorInfo: {
            std::wstring text = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SContributorInfo> contributors;
            if (sv.orgKnowledge->GetContributors(text, page, count, contributors))
                return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteV(out, contributors);
            return true;
        }

        // ---- pushes ----
        case WebCommand::DownloadedFileMetadata: {
            TextSet names = ReadSet(in);
            std::wstring text = ReadS(in);
            int32_t value = ReadI(in);
            if (!m_dliterature->AddFileSearchTask(names, text, static_cast<int32_t>(connection),
                                                  WebCommandId(WebCommand::DownloadedFileMetadata), value))
                return false;
            WriteSet(out, names);
            WriteS(out, text);
            WriteI(out, kWebResultPending);
            return true;
        }
        case WebCommand::LoadPushData: {
            std::wstring unit = ReadS(in);
            std::wstring literature = ReadS(in);
            int32_t type = ReadI(in);
            std::wstring user = ReadS(in);
            sv.pushData->LoadPushData(unit, user, literature, type);
            return true;
        }
        case WebCommand::AddAnalyPushTask: {
            std::wstring key = ReadS(in);
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            int32_t value = ReadI(in);
            sv.pushAnalysis->AddAnalysisTask(key, text1, text2, value);
            return true;
        }
        case WebCommand::AddReferAnalyTask:
        case WebCommand::AddRecommendAnalyTask:
        case WebCommand::AddCitationAnalyTask:
        case WebCommand::AddFlaggedCitationAnalyTask: {
            std::wstring key = ReadS(in);
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            if (command == WebCommand::AddFlaggedCitationAnalyTask) {
                sv.pushAnalysis->AddMarkedAnalysisTask(key, text1, text2);
            } else {
                int kind = command == WebCommand::AddReferAnalyTask   ? 1
                           : command == WebCommand::AddRecommendAnalyTask ? 8
                                                                  : 2;
                sv.pushAnalysis->AddAnalysisTaskOfKind(kind, key, text1, text2);
            }
            return true;
        }

        // ---- queued file transfers ----
        case WebCommand::UploadFileAsyn: {
            std::wstring localFile = ReadS(in);
            SAdjunctInfo adjunct = ReadR<SAdjunctInfo>(in);
            SIdentity u = ReadU(in);
            int32_t value = ReadI(in);
            if (int rc = sv.fileTransfer->AddUploadTask(localFile, adjunct, u.sUserId, u.nAppType,
                                                        u.sLoginTime, value))
                return Fail(static_cast<uint32_t>(rc));
            return true;
        }
        case WebCommand::DownloadFileAsyn: {
            std::wstring text1 = ReadS(in);
            SAdjunctInfo adjunct = ReadR<SAdjunctInfo>(in);
            int32_t value = ReadI(in);
            std::wstring text2 = ReadS(in);
            if (int rc = sv.fileTransfer->AddDownloadTask(text1, adjunct, value, text2))
                return Fail(static_cast<uint32_t>(rc));
            return true;
        }

        default:
            return RunWebApiCommand(command, in, out);
    }
}
