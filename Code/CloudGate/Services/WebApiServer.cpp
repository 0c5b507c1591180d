// The web-API front of the command server.
#include "Code/CloudGate/Services/WebApiServer.h"

namespace {

// A shared copy of the caller's result record, copied back when the operation is done.
struct ResultBox {
    // Seeds the heap copy from the caller's record, so fields the operation leaves untouched
    // return with the values they came in with instead of defaults.
    explicit ResultBox(SWebApiResult& result) : out(result), ptr(std::make_shared<SWebApiResult>(result)) {}
    // Copying in the destructor covers normal returns and exceptions alike. In the methods below
    // the box is declared after the lock guard, so it is destroyed first and the copy lands while
    // the mutex is still held.
    ~ResultBox() {
        // A callee that takes the pointer by reference can replace or reset it: a replaced one is
        // copied from its new record, an emptied one leaves the caller's record as it was.
        if (ptr) out = *ptr;
    }
    ResultBox(const ResultBox&) = delete;
    ResultBox& operator=(const ResultBox&) = delete;

    SWebApiResult& out;
    WebApiResultPtr ptr;
};

}  // namespace

using S = std::wstring;

WebApiServer::WebApiServer() = default;
// Takes no lock, so the owner must make sure that no request is still running or waiting on m_lock
// when the object goes away.
WebApiServer::~WebApiServer() = default;

// Pattern of the calls with a result record: lock, box the result, forward, and return m_api's
// code unchanged. The return value is computed before the box copies back, and both are done
// before the next waiting caller enters.
int WebApiServer::GetAllVun(const S& userId, int appType, const S& loginTime, RecordList<SVunInfo>& out, SWebApiResult& result) {
    // One mutex covers m_api as a whole, so a slow request holds up callers of unrelated
    // operations too. std::mutex is not recursive: a method here must not call a sibling while
    // holding it.
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetAllVun(userId, appType, loginTime, out, box.ptr);
}

int WebApiServer::AddVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // The const record is copied to the heap for m_api's shared pointer. Anything m_api fills into
    // that copy is dropped on return, so the caller's vun stays exactly as passed.
    return m_api.AddVun(std::make_shared<SVunInfo>(vun), userId, appType, loginTime, box.ptr);
}

// The batch calls need no box: results is a list handed to m_api directly, and how far it is
// filled after a failure is decided there. The input list is passed on as it is, so an empty one
// still reaches m_api.
int WebApiServer::AddMultiVun(const RecordList<SVunInfo>& vuns, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiVun(vuns, userId, appType, loginTime, results);
}

int WebApiServer::UpdateVun(const SVunInfo& vun, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateVun(std::make_shared<SVunInfo>(vun), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetLiterFolderofUser(const S& userId, int appType, const S& loginTime, RecordList<SLiteratureFolder>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterFolderofUser(userId, appType, loginTime, out, box.ptr);
}

// unitId, userId and loginTime share one string type, so a swapped pair compiles without
// complaint; keep the order the same as in the m_api call.
int WebApiServer::GetLiterFolderofVun(const S& unitId, const S& userId, int appType, const S& loginTime, RecordList<SLiteratureFolder>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterFolderofVun(unitId, userId, appType, loginTime, out, box.ptr);
}

int WebApiServer::AddLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.AddLiterFolder(std::make_shared<SLiteratureFolder>(folder), userId, appType, loginTime, box.ptr);
}

int WebApiServer::AddMultiLiterFolder(const RecordList<SLiteratureFolder>& folders, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    // No copies of the records are made on this path, so unlike AddLiterFolder it does not itself
    // shield them from changes m_api may make.
    return m_api.AddMultiLiterFolder(folders, userId, appType, loginTime, results);
}

int WebApiServer::UpdateLiterFolder(const SLiteratureFolder& folder, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateLiterFolder(std::make_shared<SLiteratureFolder>(folder), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetLiteratureNumofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // count bypasses the box: it goes to m_api directly and can already hold a new value while
    // result is still waiting to be copied back.
    return m_api.GetLiteratureNumofFolder(folderId, userId, appType, loginTime, count, box.ptr);
}

// The time filter stands before count here but after page and count in GetLiteratureofUser. An
// empty afterModifyTime is forwarded as it is; its meaning is settled in m_api.
int WebApiServer::GetLiteratureNumofUser(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiteratureNumofUser(userId, appType, loginTime, afterModifyTime, count, box.ptr);
}

// Paging values go through unchanged, zero and negative ones included. Each page is a separate
// lock period, so other callers' writes can fall between two pages of one listing.
int WebApiServer::GetLiteratureofUser(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SLiteratureInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiteratureofUser(userId, appType, loginTime, page, count, afterModifyTime, out, box.ptr);
}

int WebApiServer::GetLiteratureofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiteratureofVun(unitId, userId, appType, loginTime, page, count, out, box.ptr);
}

// folderId takes the position and type of the unitId in GetLiteratureofVun; calling the wrong one
// of the two compiles and asks with the wrong kind of id.
int WebApiServer::GetLiteratureofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiteratureofFolder(folderId, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::AddLiterature(const SLiteratureInfo& literature, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // Writers such as LiteratureToJson give a record without a GUID a new one in place. Such an id
    // would land in this copy, so a caller who needs to know it should set sLiterGuid before
    // calling.
    return m_api.AddLiterature(std::make_shared<SLiteratureInfo>(literature), userId, appType, loginTime, box.ptr);
}

// One lock period covers the whole batch: no other request made through this object can come
// between its records, and other callers wait until the call returns.
int WebApiServer::AddMultiLiterature(const RecordList<SLiteratureInfo>& literatures, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiLiterature(literatures, userId, appType, loginTime, results);
}

int WebApiServer::UpdateLiterature(const SLiteratureInfo& literature, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateLiterature(std::make_shared<SLiteratureInfo>(literature), userId, appType, loginTime, box.ptr);
}

int WebApiServer::AddLiteratureContext(const SLiteratureInfo& literature, const SLiteratureRelate& relate, const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // Three independent copies are made, and their ids are not matched up here: an id filled into
    // one copy does not reach the other two through this method. make_shared does not yield null,
    // which fits LiteratureContextToJson, where the three pointers are dereferenced unchecked.
    return m_api.AddLiteratureContext(std::make_shared<SLiteratureInfo>(literature), std::make_shared<SLiteratureRelate>(relate), std::make_shared<SCategoryLiteraInfo>(link), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetLiterReadofUser(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SLiteratureRelate>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterReadofUser(userId, appType, loginTime, page, count, afterModifyTime, out, box.ptr);
}

// A count and its listing are two locked calls, so the number can be out of date by the time the
// pages are fetched through GetLiterReadofUser.
int WebApiServer::GetLiterReadCountofUser(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterReadCountofUser(userId, appType, loginTime, afterModifyTime, count, box.ptr);
}

int WebApiServer::GetLiterReadofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureRelate>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterReadofVun(unitId, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetLiterReadofFolder(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SLiteratureRelate>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLiterReadofFolder(folderId, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::AddLiterReadInfo(const SLiteratureRelate& relate, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.AddLiterReadInfo(std::make_shared<SLiteratureRelate>(relate), userId, appType, loginTime, box.ptr);
}

// Matching results to relates is up to m_api; this method neither sizes results beforehand nor
// clears entries left in it.
int WebApiServer::AddMultiLiterReadInfo(const RecordList<SLiteratureRelate>& relates, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiLiterReadInfo(relates, userId, appType, loginTime, results);
}

int WebApiServer::UpdateLiteratureReadInfo(const SLiteratureRelate& relate, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateLiteratureReadInfo(std::make_shared<SLiteratureRelate>(relate), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetNotesofUser(const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesofUser(userId, appType, loginTime, page, count, out, box.ptr);
}

// Takes the time filter that GetNotesofUser and GetNotesofLiter lack, placed after the paging
// values; the matching count, GetNotesNumofVun, has it right after loginTime.
int WebApiServer::GetNotesofVun(const S& unitId, const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesofVun(unitId, userId, appType, loginTime, page, count, afterModifyTime, out, box.ptr);
}

int WebApiServer::GetNotesofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesofLiter(literatureId, userId, appType, loginTime, page, count, out, box.ptr);
}

// Here count is the output, whereas in GetNotesofLiter the parameter of the same name is an input
// passed by value.
int WebApiServer::GetNotesNumofLiter(const S& literatureId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesNumofLiter(literatureId, userId, appType, loginTime, count, box.ptr);
}

int WebApiServer::AddNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // The copy includes the note's long texts such as sHtmlContent and is made with the lock
    // already held, so its cost adds to the waiting time of other callers.
    return m_api.AddNoteInfo(std::make_shared<SNoteInfo>(note), userId, appType, loginTime, box.ptr);
}

int WebApiServer::AddMultiNoteInfo(const RecordList<SNoteInfo>& notes, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiNoteInfo(notes, userId, appType, loginTime, results);
}

int WebApiServer::UpdateNoteInfo(const SNoteInfo& note, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateNoteInfo(std::make_shared<SNoteInfo>(note), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetNotesNumofVun(const S& unitId, const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesNumofVun(unitId, userId, appType, loginTime, afterModifyTime, count, box.ptr);
}

// Three strings lead the list in the order unit, literature, user. GetNotesNumByVunandLiter keeps
// that order, so a listing and its count can be called with the same leading arguments.
int WebApiServer::GetNotesByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesByVunandLiter(unitId, literatureId, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetNotesNumByVunandLiter(const S& unitId, const S& literatureId, const S& userId, int appType, const S& loginTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesNumByVunandLiter(unitId, literatureId, userId, appType, loginTime, count, box.ptr);
}

int WebApiServer::AddNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.AddNoteLable(std::make_shared<SLabelInfo>(label), userId, appType, loginTime, box.ptr);
}

int WebApiServer::AddMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiNoteLable(labels, userId, appType, loginTime, results);
}

// Deletion takes a complete label, not an id as DelNoteReply does, and copies it like an addition;
// the caller's label is left as it is, with no removal flag set in it.
int WebApiServer::DelNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.DelNoteLable(std::make_shared<SLabelInfo>(label), userId, appType, loginTime, box.ptr);
}

// Labels have a batch update besides the batch add, as category links do; the other record kinds
// are updated one at a time in this class.
int WebApiServer::UpdateMultiNoteLable(const RecordList<SLabelInfo>& labels, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.UpdateMultiNoteLable(labels, userId, appType, loginTime, results);
}

int WebApiServer::UpdateNoteLable(const SLabelInfo& label, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateNoteLable(std::make_shared<SLabelInfo>(label), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetLabelsofNote(const S& noteId, const S& userId, int appType, const S& loginTime, RecordList<SLabelInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLabelsofNote(noteId, userId, appType, loginTime, out, box.ptr);
}

int WebApiServer::GetLabelsofVun(const S& unitId, const S& userId, int appType, const S& loginTime, const S& afterModifyTime, RecordList<SLabelInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetLabelsofVun(unitId, userId, appType, loginTime, afterModifyTime, out, box.ptr);
}

int WebApiServer::AddNoteReply(const SNoteReply& reply, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // NoteReplyToJson fills an empty reply id and empty times in the record it is given. Through
    // this call that would be the private copy, so generated values do not reach the caller.
    return m_api.AddNoteReply(std::make_shared<SNoteReply>(reply), userId, appType, loginTime, box.ptr);
}

// The reply calls other than AddNoteReply have no result record; the returned code is the one
// thing they report about the outcome.
int WebApiServer::DelNoteReply(const S& replyId, const S& userId, int appType, const S& loginTime) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.DelNoteReply(replyId, userId, appType, loginTime);
}

// The ids travel as one set under one lock, and a single code stands for the whole set, so it does
// not say which id a failure belongs to.
int WebApiServer::DelMultiNoteReply(const TextSet& replyIds, const S& userId, int appType, const S& loginTime) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.DelMultiNoteReply(replyIds, userId, appType, loginTime);
}

int WebApiServer::GetNoteReplyInfo(const S& replyId, const S& userId, int appType, const S& loginTime, SNoteReply& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The caller's record is wrapped by hand for m_api's shared pointer. Seeding the copy from out
    // keeps the fields that m_api does not set.
    auto outPtr = std::make_shared<SNoteReply>(out);
    int rc = m_api.GetNoteReplyInfo(replyId, userId, appType, loginTime, outPtr);
    // Runs whatever rc is, so after a failure out can hold a partly read reply. rc is kept in a
    // local because this step has to come between the call and the return.
    if (outPtr) out = *outPtr;
    return rc;
}

int WebApiServer::GetNoteReplyList(const S& noteId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteReply>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.GetNoteReplyList(noteId, userId, appType, loginTime, page, count, out);
}

int WebApiServer::GetMultiNoteReplyList(const TextSet& noteIds, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteReply>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.GetMultiNoteReplyList(noteIds, userId, appType, loginTime, page, count, out);
}

int WebApiServer::GetNoteReplyCount(const S& noteId, const S& userId, int appType, const S& loginTime, int& count) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.GetNoteReplyCount(noteId, userId, appType, loginTime, count);
}

// noteState is passed on without a range check; the compiler guards its place between two strings
// but not its value.
int WebApiServer::GetNotesbyState(const S& knowledgeId, int noteState, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesbyState(knowledgeId, noteState, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetNoteCountbyState(const S& knowledgeId, int noteState, const S& userId, int appType, const S& loginTime, int page, int count, int& total, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // total is the output here, while page and count are inputs even though a number is asked for.
    // Both count and total are int, so swapping them would compile and could leave the caller's
    // total untouched.
    return m_api.GetNoteCountbyState(knowledgeId, noteState, userId, appType, loginTime, page, count, total, box.ptr);
}

int WebApiServer::GetNotesbyKids(const TextSet& knowledgeIds, const S& text, const S& userId, int appType, const S& loginTime, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesbyKids(knowledgeIds, text, userId, appType, loginTime, out, box.ptr);
}

int WebApiServer::GetNotebyPosId(const TextSet& positionIds, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotebyPosId(positionIds, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetNotesbyTime(const S& knowledgeId, const S& time, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SNoteInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetNotesbyTime(knowledgeId, time, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetNotebyNoteId(const S& noteId, const S& userId, int appType, const S& loginTime, SNoteInfo& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Both outputs are shared copies here. The note is written back by hand before the return, the
    // result by the box on scope exit. If m_api throws, result is still copied back but out keeps
    // its old value.
    auto outPtr = std::make_shared<SNoteInfo>(out);
    ResultBox box(result);
    int rc = m_api.GetNotebyNoteId(noteId, userId, appType, loginTime, outPtr, box.ptr);
    if (outPtr) out = *outPtr;
    return rc;
}

int WebApiServer::AddCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.AddCategoryLitera(std::make_shared<SCategoryLiteraInfo>(link), userId, appType, loginTime, box.ptr);
}

int WebApiServer::AddMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.AddMultiCategoryLitera(links, userId, appType, loginTime, results);
}

int WebApiServer::UpdateCategoryLitera(const SCategoryLiteraInfo& link, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.UpdateCategoryLitera(std::make_shared<SCategoryLiteraInfo>(link), userId, appType, loginTime, box.ptr);
}

int WebApiServer::GetCategoryLitera(const S& folderId, const S& userId, int appType, const S& loginTime, int page, int count, RecordList<SCategoryLiteraInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetCategoryLitera(folderId, userId, appType, loginTime, page, count, out, box.ptr);
}

int WebApiServer::GetCategoryLiteraByUserId(const S& userId, int appType, const S& loginTime, int page, int count, const S& afterModifyTime, RecordList<SCategoryLiteraInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetCategoryLiteraByUserId(userId, appType, loginTime, page, count, afterModifyTime, out, box.ptr);
}

// Takes the same time filter as GetCategoryLiteraByUserId but no paging; give both the same
// afterModifyTime if the count is to go with the listing.
int WebApiServer::GetCategoryLiteraCountByUserId(const S& userId, int appType, const S& loginTime, const S& afterModifyTime, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetCategoryLiteraCountByUserId(userId, appType, loginTime, afterModifyTime, count, box.ptr);
}

int WebApiServer::UpdateMultiCategoryLitera(const RecordList<SCategoryLiteraInfo>& links, const S& userId, int appType, const S& loginTime, RecordList<SWebApiResult>& results) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.UpdateMultiCategoryLitera(links, userId, appType, loginTime, results);
}

int WebApiServer::GetUserAdjunctInfo(const S& userId, const S& text1, int appType, const S& text2, int page, int count, RecordList<SAdjunctInfo>& out, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    // The argument order departs from the other listings: text1 stands between userId and appType,
    // and text2 has the place where loginTime stands elsewhere. Both are plain strings, so the
    // compiler does not notice a mix-up.
    return m_api.GetUserAdjunctInfo(userId, text1, appType, text2, page, count, out, box.ptr);
}

int WebApiServer::GetUserAdjunctInfoCount(const S& userId, const S& text1, int appType, const S& text2, int& count, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetUserAdjunctInfoCount(userId, text1, appType, text2, count, box.ptr);
}

int WebApiServer::AddAdjunctInfo(SAdjunctInfo& adjunct, const S& userId, int appType, const S& loginTime, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    // adjunct is input and output at once, so the copy is kept in a named pointer instead of a
    // temporary; values m_api sets in it return to the caller, unlike in the other add calls.
    auto adjunctPtr = std::make_shared<SAdjunctInfo>(adjunct);
    ResultBox box(result);
    int rc = m_api.AddAdjunctInfo(adjunctPtr, userId, appType, loginTime, box.ptr);
    if (adjunctPtr) adjunct = *adjunctPtr;
    return rc;
}

int WebApiServer::GetUserLoginInfo(const S& userId, int appType, SWebApiResult& result) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResultBox box(result);
    return m_api.GetUserLoginInfo(userId, appType, box.ptr);
}

// Takes the lock even though no user is involved, because the request goes through the same m_api
// object. time is passed directly, without a copy or a box.
int WebApiServer::GetServerTime(S& time) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_api.GetServerTime(time);
}
