// Web-API commands of notes, note labels and note replies. Notes sent get mask 1 set to all
// ones (mask 2 stays), labels their mask.
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

namespace {

template <class R, class Out>
int SendLabels(CDataRecvClient& c, WebCommand id, R& labels, const std::wstring& userId, const std::wstring& text,
               const std::wstring& noteId, int32_t apptype, const std::wstring& logintime, Out& result) {
    SetFirstMask(labels);
    auto out = Outputs(result);
    return Send(c, id, &out, labels, userId, text, noteId, apptype, logintime);
}

}  // namespace

// ---- notes ----

int CDataRecvClient::GetNotesofUser(List<SNoteInfo>& noteList, const std::wstring& userId, int32_t apptype,
                                    const std::wstring& logintime, int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesofUser, &out, userId, page, count, apptype, logintime);
}

int CDataRecvClient::GetNotesofVun(List<SNoteInfo>& noteList, const std::wstring& userId, const std::wstring& vunId,
                                   int32_t apptype, const std::wstring& logintime,
                                   const std::wstring& afterModifyTime, int32_t page, int32_t count,
                                   ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesofVun, &out, userId, vunId, page, count, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetNotesofLiter(List<SNoteInfo>& noteList, const std::wstring& userId,
                                     const std::wstring& literatureId, int32_t apptype,
                                     const std::wstring& logintime, int32_t page, int32_t count,
                                     ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesofLiter, &out, userId, literatureId, page, count, apptype, logintime);
}

int CDataRecvClient::GetNotesNumofLiter(const std::wstring& userId, const std::wstring& literatureId,
                                        int32_t apptype, const std::wstring& logintime, int32_t& total,
                                        ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetNotesNumofLiter, &out, literatureId, userId, apptype, logintime);
}

int CDataRecvClient::GetNotesNumofVun(const std::wstring& userId, const std::wstring& vunId, int32_t apptype,
                                      const std::wstring& logintime, const std::wstring& afterModifyTime,
                                      int32_t& total, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetNotesNumofVun, &out, vunId, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::AddNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int32_t apptype,
                                 const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddNoteInfo, note, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiNoteInfo(List<SNoteInfo>& noteList, const std::wstring& userId, int32_t apptype,
                                      const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiNoteInfo, noteList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int32_t apptype,
                                    const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateNoteInfo, note, userId, apptype, logintime, result);
}

int CDataRecvClient::GetNotesNumByVunandLiter(const std::wstring& userId, const std::wstring& vunId,
                                              const std::wstring& literatureId, int32_t apptype,
                                              const std::wstring& logintime, int32_t& total, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetNotesNumByVunandLiter, &out, userId, vunId, literatureId, apptype, logintime);
}

int CDataRecvClient::GetNotesByVunandLiter(List<SNoteInfo>& noteList, const std::wstring& userId,
                                           const std::wstring& vunId, const std::wstring& literatureId,
                                           int32_t apptype, const std::wstring& logintime, int32_t page,
                                           int32_t count, ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesByVunandLiter, &out, userId, vunId, literatureId, apptype, logintime, page, count);
}

int CDataRecvClient::GetNotesbyState(List<SNoteInfo>& noteList, const std::wstring& userId, const std::wstring& kid,
                                     int32_t noteState, int32_t apptype, const std::wstring& logintime,
                                     int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesbyState, &out, userId, kid, noteState, page, count, apptype, logintime);
}

int CDataRecvClient::GetNoteCountbyState(const std::wstring& userId, const std::wstring& kid, int32_t noteState,
                                         int32_t apptype, const std::wstring& logintime, int32_t page,
                                         int32_t count, int32_t& total, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetNoteCountbyState, &out, userId, kid, noteState, page, count, apptype, logintime);
}

int CDataRecvClient::GetNotesbyKids(List<SNoteInfo>& noteList, const TextSet& kids, const std::wstring& createTime,
                                    const std::wstring& userId, int32_t apptype, const std::wstring& logintime,
                                    ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesbyKids, &out, kids, createTime, userId, apptype, logintime);
}

int CDataRecvClient::GetNotebyPosId(List<SNoteInfo>& noteList, const TextSet& posIds, const std::wstring& userId,
                                    int32_t apptype, const std::wstring& logintime, int32_t page, int32_t count,
                                    ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotebyPosId, &out, posIds, page, count, userId, apptype, logintime);
}

int CDataRecvClient::GetNotesbyTime(List<SNoteInfo>& noteList, const std::wstring& userId, const std::wstring& kid,
                                    const std::wstring& strTime, int32_t apptype, const std::wstring& logintime,
                                    int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(noteList, result);
    return Send(*this, WebCommand::GetNotesbyTime, &out, userId, kid, strTime, page, count, apptype, logintime);
}

int CDataRecvClient::GetNotebyNoteId(std::shared_ptr<SNoteInfo>& note, const std::wstring& noteId,
                                     const std::wstring& userId, int32_t apptype, const std::wstring& logintime,
                                     ResultPtr& result) {
    auto out = Outputs(note, result);
    return Send(*this, WebCommand::GetNotebyNoteId, &out, noteId, userId, apptype, logintime);
}

// ---- labels ----

int CDataRecvClient::AddNoteLable(std::shared_ptr<SLabelInfo>& label, const std::wstring& userId,
                                  const std::wstring& text, const std::wstring& noteId, int32_t apptype,
                                  const std::wstring& logintime, ResultPtr& result) {
    return SendLabels(*this, WebCommand::AddNoteLable, label, userId, text, noteId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiNoteLable(List<SLabelInfo>& labelList, const std::wstring& userId,
                                       const std::wstring& text, const std::wstring& noteId, int32_t apptype,
                                       const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendLabels(*this, WebCommand::AddMultiNoteLable, labelList, userId, text, noteId, apptype, logintime, results);
}

int CDataRecvClient::DelNoteLable(std::shared_ptr<SLabelInfo>& label, const std::wstring& userId,
                                  const std::wstring& text, const std::wstring& noteId, int32_t apptype,
                                  const std::wstring& logintime, ResultPtr& result) {
    return SendLabels(*this, WebCommand::DelNoteLable, label, userId, text, noteId, apptype, logintime, result);
}

int CDataRecvClient::UpdateNoteLable(std::shared_ptr<SLabelInfo>& label, const std::wstring& userId,
                                     const std::wstring& text, const std::wstring& noteId, int32_t apptype,
                                     const std::wstring& logintime, ResultPtr& result) {
    return SendLabels(*this, WebCommand::UpdateNoteLable, label, userId, text, noteId, apptype, logintime, result);
}

int CDataRecvClient::UpdateMultiNoteLable(List<SLabelInfo>& labelList, const std::wstring& userId,
                                          const std::wstring& text, const std::wstring& noteId, int32_t apptype,
                                          const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendLabels(*this, WebCommand::UpdateMultiNoteLable, labelList, userId, text, noteId, apptype, logintime, results);
}

int CDataRecvClient::GetLabelsofNote(List<SLabelInfo>& labelList, const std::wstring& userId,
                                     const std::wstring& noteId, int32_t apptype, const std::wstring& logintime,
                                     ResultPtr& result) {
    auto out = Outputs(labelList, result);
    return Send(*this, WebCommand::GetLabelsofNote, &out, noteId, userId, apptype, logintime);
}

int CDataRecvClient::GetLableByVunId(List<SLabelInfo>& labelList, const std::wstring& userId,
                                     const std::wstring& vunId, int32_t apptype, const std::wstring& logintime,
                                     const std::wstring& afterModifyTime, ResultPtr& result) {
    auto out = Outputs(labelList, result);
    return Send(*this, WebCommand::GetLableByVunId, &out, vunId, userId, apptype, logintime, afterModifyTime);
}

// ---- note replies (their queries carry no result record) ----

int CDataRecvClient::AddNoteReply(std::shared_ptr<SNoteReply>& noteReply, const std::wstring& userId,
                                  int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddNoteReply, noteReply, userId, apptype, logintime, result);
}

int CDataRecvClient::DelNoteReply(const std::wstring& replyId, const std::wstring& userId, int32_t apptype,
                                  const std::wstring& logintime) {
    return Send(*this, WebCommand::DelNoteReply, nullptr, replyId, userId, apptype, logintime);
}

int CDataRecvClient::DelMultiNoteReply(const TextSet& replyIDs, const std::wstring& userId, int32_t apptype,
                                       const std::wstring& logintime) {
    return Send(*this, WebCommand::DelMultiNoteReply, nullptr, replyIDs, userId, apptype, logintime);
}

int CDataRecvClient::GetNoteReplyInfo(std::shared_ptr<SNoteReply>& reply, const std::wstring& replyId,
                                      const std::wstring& userId, int32_t apptype, const std::wstring& logintime) {
    auto out = Outputs(Made(reply));
    return Send(*this, WebCommand::GetNoteReplyInfo, &out, replyId, userId, apptype, logintime);
}

int CDataRecvClient::GetNoteReplyList(List<SNoteReply>& replyList, const std::wstring& noteId,
                                      const std::wstring& userId, int32_t apptype, const std::wstring& logintime,
                                      int32_t page, int32_t count) {
    auto out = Outputs(replyList);
    return Send(*this, WebCommand::GetNoteReplyList, &out, noteId, page, count, userId, apptype, logintime);
}

int CDataRecvClient::GetMultiNoteReplyList(List<SNoteReply>& replyList, const TextSet& nodeIds,
                                           const std::wstring& userId, int32_t apptype,
                                           const std::wstring& logintime, int32_t page, int32_t count) {
    auto out = Outputs(replyList);
    return Send(*this, WebCommand::GetMultiNoteReplyList, &out, nodeIds, page, count, userId, apptype, logintime);
}

int CDataRecvClient::GetNoteReplyCount(const std::wstring& noteId, const std::wstring& userId, int32_t apptype,
                                       const std::wstring& logintime, int32_t& total) {
    auto out = Outputs(total);
    return Send(*this, WebCommand::GetNoteReplyCount, &out, noteId, userId, apptype, logintime);
}
