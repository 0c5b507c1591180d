#pragma once
// WebApiServer: the web-API front of the command server. Each operation hands its arguments to
// the same-named operation of its one Url_WebApi, as shared records, and copies the result
// record (and a record filled in place) back. The commands already run one at a time; the
// lock keeps the one request engine to one request even so.

#include <mutex>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/Url_WebApi.h"

class WebApiServer : public IWebApiService {
public:
    WebApiServer();
    ~WebApiServer() override;

    int GetAllVun(const S& userId, int appType, const S& loginTime, RecordList<SVunInfo>& out, SWebApiResult& result) override;
    int AddVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiVun(const RecordList<SVunInfo>& vuns, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetLiterFolderofUser(const S& userId, int appType, const S& loginTime, RecordList<SLiteratureFolder>& out, SWebApiResult& result) override;
    int GetLiterFolderofVun(const S& unitId, const S& userId, int appType, const S& loginTime, RecordList<SLiteratureFolder>& out, SWebApiResult& result) override;
    int AddLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiLiterFolder(const RecordList<SLiteratureFolder>& folders, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetLiteratureNumofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) override;
    int GetLiteratureNumofUser(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) override;
    int GetLiteratureofUser(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SLiteratureInfo>& out, SWebApiResult& result) override;
    int GetLiteratureofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureInfo>& out, SWebApiResult& result) override;
    int GetLiteratureofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureInfo>& out, SWebApiResult& result) override;
    int AddLiterature(const SLiteratureInfo& literature, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiLiterature(const RecordList<SLiteratureInfo>& literatures, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateLiterature(const SLiteratureInfo& literature, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddLiteratureContext(const SLiteratureInfo& literature, const SLiteratureRelate& relate, const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetLiterReadofUser(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SLiteratureRelate>& out, SWebApiResult& result) override;
    int GetLiterReadCountofUser(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) override;
    int GetLiterReadofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureRelate>& out, SWebApiResult& result) override;
    int GetLiterReadofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureRelate>& out, SWebApiResult& result) override;
    int AddLiterReadInfo(const SLiteratureRelate& relate, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiLiterReadInfo(const RecordList<SLiteratureRelate>& relates, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateLiteratureReadInfo(const SLiteratureRelate& relate, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetNotesofUser(const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotesofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotesofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotesNumofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) override;
    int AddNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiNoteInfo(const RecordList<SNoteInfo>& notes, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetNotesNumofVun(const S& unitId, const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) override;
    int GetNotesByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotesNumByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) override;
    int AddNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int DelNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int UpdateMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetLabelsofNote(const S& noteId, const S& userId, int appType, const S& loginTime, RecordList<SLabelInfo>& out, SWebApiResult& result) override;
    int GetLabelsofVun(const S& unitId, const S& userId, int appType, const S& loginTime, const S& afterModifyTime, RecordList<SLabelInfo>& out, SWebApiResult& result) override;
    int AddNoteReply(const SNoteReply& reply, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int DelNoteReply(const S& replyId, const S& userId, int appType, const S& loginTime) override;
    int DelMultiNoteReply(const TextSet& replyIds, const S& userId, int appType, const S& loginTime) override;
    int GetNoteReplyInfo(const S& replyId, const S& userId, int appType, const S& loginTime, SNoteReply& out) override;
    int GetNoteReplyList(const S& noteId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteReply>& out) override;
    int GetMultiNoteReplyList(const TextSet& noteIds, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteReply>& out) override;
    int GetNoteReplyCount(const S& noteId, const S& userId, int appType, const S& loginTime, int& count) override;
    int GetNotesbyState(const S& knowledgeId, int noteState, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNoteCountbyState(const S& knowledgeId, int noteState, const S& userId, int appType, const S& loginTime, int page, int count, int& total, SWebApiResult& result) override;
    int GetNotesbyKids(const TextSet& knowledgeIds, const S& text, const S& userId, int appType, const S& loginTime, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotebyPosId(const TextSet& positionIds, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotesbyTime(const S& knowledgeId, const S& time, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) override;
    int GetNotebyNoteId(const S& noteId, const S& userId, int appType, const S& loginTime, SNoteInfo& out, SWebApiResult& result) override;
    int AddCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int AddMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int UpdateCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetCategoryLitera(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SCategoryLiteraInfo>& out, SWebApiResult& result) override;
    int GetCategoryLiteraByUserId(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SCategoryLiteraInfo>& out, SWebApiResult& result) override;
    int GetCategoryLiteraCountByUserId(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) override;
    int UpdateMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) override;
    int GetUserAdjunctInfo(const S& userId, const S& text1, int appType, const S& text2, int page, int count, RecordList<SAdjunctInfo>& out, SWebApiResult& result) override;
    int GetUserAdjunctInfoCount(const S& userId, const S& text1, int appType, const S& text2, int& count, SWebApiResult& result) override;
    int AddAdjunctInfo(SAdjunctInfo& adjunct, const S& userId, int appType, const S& loginTime, SWebApiResult& result) override;
    int GetUserLoginInfo(const S& userId, int appType, SWebApiResult& result) override;
    int GetServerTime(S& time) override;
    Url_WebApi& Api() { return m_api; }

private:
    std::mutex m_lock;
    Url_WebApi m_api;
};
