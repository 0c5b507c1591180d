// The web-API commands of port 7991 and the ids without a case. Reads answer 0x20001F75 when
// the operation reports failure; writes pass the web API's own error code on. Commands whose
// arguments, call and reply follow one of the shapes below are rows of kShaped; the switch
// holds the others.
#include <cwchar>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Server/CommandArgs.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"

using namespace cloudgate;

namespace {

// A read: failure answers 0x20001F75, success writes the list and the result record.
template <class T>
bool ListAndResult(CMsgBuffer& out, int rc, const RecordList<T>& list, const SWebApiResult& result) {
    // Testing `rc` before the first write keeps a failed read from leaving half a body in `out`.
    // Any non-zero `rc` becomes the one fixed code, so the client learns that the operation failed
    // but not the web API's own reason.
    if (rc) return Fail(WEB_ERR_WEBAPI);
    // Arguments are bound before this body runs, so `list` and `result`, being references, already
    // hold what the call in the caller's argument list put there. Taken by value, they could have
    // been copied while still empty.
    WriteV(out, list);
    WriteR(out, result);
    return true;
}

// The count is taken by reference: it is filled by the call that computes `rc` in the same
// argument list, whose evaluation order is unspecified.
bool CountAndResult(CMsgBuffer& out, int rc, const int& count, const SWebApiResult& result) {
    if (rc) return Fail(WEB_ERR_WEBAPI);
    // A count of 0 is a success like any other: the body is then the integer 0 with the result
    // record behind it.
    WriteI(out, count);
    WriteR(out, result);
    return true;
}

// A write of one record: the web API's code on failure, else the result record.
bool WriteResult(CMsgBuffer& out, int rc, const SWebApiResult& result) {
    // The code keeps its bits and changes only its type: an `rc` of -1 becomes 0xFFFFFFFF here and
    // is -1 again when the dispatcher writes it as a signed word.
    if (rc) return Fail(static_cast<uint32_t>(rc));
    WriteR(out, result);
    return true;
}

// A write of several records: the web API's code on failure, else one result per record.
bool WriteResults(CMsgBuffer& out, int rc, const RecordList<SWebApiResult>& results) {
    // A non-zero `rc` answers for the batch as a whole and drops whatever `results` holds. The
    // outcome of a single record can reach the client only through `results`, when the call itself
    // returns 0.
    if (rc) return Fail(static_cast<uint32_t>(rc));
    WriteV(out, results);
    return true;
}

// ---- the commands of one shape: command, argument reader and call --------------------------

using S = std::wstring;
using Runner = bool (*)(IWebApiService&, CMsgBuffer&, CMsgBuffer&);

// One record, then the identity: the web API's code on failure, else the result record.
template <class R, int (IWebApiService::*Call)(const R&, const S&, int, const S&, SWebApiResult&)>
bool RecordWrite(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // The reads are separate statements because each one moves the cursor of `in`; inside one
    // argument list their order would be unspecified. A request that ends early throws here,
    // before the web API is called, so a truncated write has no effect.
    R record = ReadR<R>(in);
    SIdentity u = ReadU(in);
    SWebApiResult result;
    return WriteResult(out, (api.*Call)(record, u.sUserId, u.nAppType, u.sLoginTime, result), result);
}

// A record list, then the identity: the web API's code on failure, else one result per record.
template <class R,
          int (IWebApiService::*Call)(const RecordList<R>&, const S&, int, const S&, RecordList<SWebApiResult>&)>
bool ListWrite(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    RecordList<R> records = ReadV<R>(in);
    SIdentity u = ReadU(in);
    RecordList<SWebApiResult> results;
    // The number of results written is the number the call left in the list; it is not compared
    // with the number of records sent.
    return WriteResults(out, (api.*Call)(records, u.sUserId, u.nAppType, u.sLoginTime, results), results);
}

// The identity alone: the list and the result record.
template <class R, int (IWebApiService::*Call)(const S&, int, const S&, RecordList<R>&, SWebApiResult&)>
bool OwnList(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // Neither a key nor a page comes with the request, so the reply carries the complete list the
    // call returns, however long it is.
    SIdentity u = ReadU(in);
    RecordList<R> list;
    SWebApiResult result;
    return ListAndResult(out, (api.*Call)(u.sUserId, u.nAppType, u.sLoginTime, list, result), list, result);
}

// A key (unit, folder, note), then the identity: the list and the result record.
template <class R, int (IWebApiService::*Call)(const S&, const S&, int, const S&, RecordList<R>&, SWebApiResult&)>
bool KeyedList(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // What `key` stands for depends on the row's `Call`: GetLiterFolderofVun and GetLabelsofNote
    // share this function. Key and user id are both texts, so the compiler does not notice when
    // they are exchanged.
    S key = ReadS(in);
    SIdentity u = ReadU(in);
    RecordList<R> list;
    SWebApiResult result;
    return ListAndResult(out, (api.*Call)(key, u.sUserId, u.nAppType, u.sLoginTime, list, result), list, result);
}

// A key, then the identity: the count and the result record.
template <int (IWebApiService::*Call)(const S&, const S&, int, const S&, int&, SWebApiResult&)>
bool KeyedCount(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    S key = ReadS(in);
    SIdentity u = ReadU(in);
    // Starts at 0, so that a call that succeeds without setting the count answers 0 and not an
    // undefined value.
    int count = 0;
    SWebApiResult result;
    return CountAndResult(out, (api.*Call)(key, u.sUserId, u.nAppType, u.sLoginTime, count, result), count,
                          result);
}

// The identity, then the modification time the count starts after.
template <int (IWebApiService::*Call)(const S&, int, const S&, const S&, int&, SWebApiResult&)>
bool CountAfter(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // The extra text follows the identity here and precedes it in KeyedCount. The member
    // signatures differ in the same way, so a row that names the wrong one of the two shapes does
    // not compile.
    SIdentity u = ReadU(in);
    S after = ReadS(in);
    int count = 0;
    SWebApiResult result;
    return CountAndResult(out, (api.*Call)(u.sUserId, u.nAppType, u.sLoginTime, after, count, result), count,
                          result);
}

// The user, the container (unit, folder, literature), page, page size, app type, login time: one
// page of the container's records and the result record.
template <class R,
          int (IWebApiService::*Call)(const S&, const S&, int, const S&, int, int, RecordList<R>&, SWebApiResult&)>
bool ContainerPage(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // Request order and call order differ. The fields "u1", "f9", 2, 20, 1, "t" are user,
    // container, page, page size, app type and login time, and become Call("f9", "u1", 1, "t", 2,
    // 20). User and container have the same type, so exchanging them would compile and ask for the
    // wrong records.
    S userId = ReadS(in);
    S container = ReadS(in);
    int32_t page = ReadI(in);
    int32_t count = ReadI(in);
    int32_t appType = ReadI(in);
    S loginTime = ReadS(in);
    RecordList<R> list;
    SWebApiResult result;
    return ListAndResult(out, (api.*Call)(container, userId, appType, loginTime, page, count, list, result), list,
                         result);
}

// The user, page, page size, app type, login time and the modification time the page starts
// after: one page of the user's records and the result record.
template <class R, int (IWebApiService::*Call)(const S&, int, const S&, int, int, const S&, RecordList<R>&,
                                                SWebApiResult&)>
bool UserPageAfter(IWebApiService& api, CMsgBuffer& in, CMsgBuffer& out) {
    // The fields "u1", 2, 20, 1, "t", "d" become Call("u1", 1, "t", 2, 20, "d"). This shape and
    // ContainerPage both hold three texts and three integers, but in different places, so neither
    // can read the other's request.
    S userId = ReadS(in);
    int32_t page = ReadI(in);
    int32_t count = ReadI(in);
    int32_t appType = ReadI(in);
    S loginTime = ReadS(in);
    S after = ReadS(in);
    RecordList<R> list;
    SWebApiResult result;
    return ListAndResult(out, (api.*Call)(userId, appType, loginTime, page, count, after, list, result), list,
                         result);
}

// One row of the table. The web-API member is compiled into `run` as a template argument, so a
// bare function pointer is enough and one loop serves commands of different record types.
struct ShapedCommand {
    WebCommand command;
    Runner run;
};

using W = IWebApiService;
// The compiler checks that a row's member has the signature its shape needs, but not that the
// request has the layout the shape reads; that must be compared by hand. A command belongs either
// here or in the switch: the table is searched first and its first match wins, so a case for a
// command listed here would never run.
constexpr ShapedCommand kShaped[] = {
    {WebCommand::GetAllVun, &OwnList<SVunInfo, &W::GetAllVun>},
    {WebCommand::AddVun, &RecordWrite<SVunInfo, &W::AddVun>},
    {WebCommand::UpdateVun, &RecordWrite<SVunInfo, &W::UpdateVun>},
    {WebCommand::AddMultiVun, &ListWrite<SVunInfo, &W::AddMultiVun>},
    {WebCommand::GetLiterFolderofUser, &OwnList<SLiteratureFolder, &W::GetLiterFolderofUser>},
    {WebCommand::GetLiterFolderofVun, &KeyedList<SLiteratureFolder, &W::GetLiterFolderofVun>},
    {WebCommand::AddLiterFolder, &RecordWrite<SLiteratureFolder, &W::AddLiterFolder>},
    {WebCommand::UpdateLiterFolder, &RecordWrite<SLiteratureFolder, &W::UpdateLiterFolder>},
    {WebCommand::AddMultiLiterFolder, &ListWrite<SLiteratureFolder, &W::AddMultiLiterFolder>},
    {WebCommand::GetLiteratureNumofFolder, &KeyedCount<&W::GetLiteratureNumofFolder>},
    {WebCommand::GetLiteratureNumofUser, &CountAfter<&W::GetLiteratureNumofUser>},
    {WebCommand::GetLiteratureofUser, &UserPageAfter<SLiteratureInfo, &W::GetLiteratureofUser>},
    {WebCommand::GetLiteratureofVun, &ContainerPage<SLiteratureInfo, &W::GetLiteratureofVun>},
    {WebCommand::GetLiteratureofFolder, &ContainerPage<SLiteratureInfo, &W::GetLiteratureofFolder>},
    {WebCommand::AddLiterature, &RecordWrite<SLiteratureInfo, &W::AddLiterature>},
    {WebCommand::UpdateLiterature, &RecordWrite<SLiteratureInfo, &W::UpdateLiterature>},
    {WebCommand::AddMultiLiterature, &ListWrite<SLiteratureInfo, &W::AddMultiLiterature>},
    {WebCommand::GetLiterReadofUser, &UserPageAfter<SLiteratureRelate, &W::GetLiterReadofUser>},
    {WebCommand::GetLiterReadNumofUser, &CountAfter<&W::GetLiterReadCountofUser>},
    {WebCommand::GetLiterReadofVun, &ContainerPage<SLiteratureRelate, &W::GetLiterReadofVun>},
    {WebCommand::GetLiterReadofFolder, &ContainerPage<SLiteratureRelate, &W::GetLiterReadofFolder>},
    {WebCommand::AddLiterReadInfo, &RecordWrite<SLiteratureRelate, &W::AddLiterReadInfo>},
    {WebCommand::UpdateLiteratureReadInfo, &RecordWrite<SLiteratureRelate, &W::UpdateLiteratureReadInfo>},
    {WebCommand::AddMultiLiterReadInfo, &ListWrite<SLiteratureRelate, &W::AddMultiLiterReadInfo>},
    {WebCommand::GetNotesofLiter, &ContainerPage<SNoteInfo, &W::GetNotesofLiter>},
    {WebCommand::GetNotesNumofLiter, &KeyedCount<&W::GetNotesNumofLiter>},
    {WebCommand::AddNoteInfo, &RecordWrite<SNoteInfo, &W::AddNoteInfo>},
    {WebCommand::UpdateNoteInfo, &RecordWrite<SNoteInfo, &W::UpdateNoteInfo>},
    {WebCommand::AddMultiNoteInfo, &ListWrite<SNoteInfo, &W::AddMultiNoteInfo>},
    {WebCommand::GetLabelsofNote, &KeyedList<SLabelInfo, &W::GetLabelsofNote>},
    {WebCommand::AddNoteReply, &RecordWrite<SNoteReply, &W::AddNoteReply>},
    {WebCommand::AddMultiCategoryLitera, &ListWrite<SCategoryLiteraInfo, &W::AddMultiCategoryLitera>},
    {WebCommand::UpdateMultiCategoryLitera, &ListWrite<SCategoryLiteraInfo, &W::UpdateMultiCategoryLitera>},
    {WebCommand::GetCategoryLiteraNumByUserId, &CountAfter<&W::GetCategoryLiteraCountByUserId>},
};

// The configured total storage size: the leading digits of the value, 0 without any.
int32_t ConfiguredTotalSize() {
    // wcstol also skips leading white space and accepts a sign: L" 512 MB" gives 512 and L"big"
    // gives 0. A result of 0 can therefore mean an unreadable setting as well as a configured 0.
    std::wstring text = CGlobalRes::Instance().GetHostBookValue(L"TotalSize");
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace

// Entered with `in` at the first argument and `out` behind the status word, so a command writes
// just its body. True leaves the status at 1; false makes the dispatcher send the last error as
// the code. Arguments are read to the end before a service is called, so a request that breaks off
// throws without having had an effect.
bool CWebServiceMgrSrv::RunWebApiCommand(WebCommand command, CMsgBuffer& in, CMsgBuffer& out) {
    IWebApiService& api = *m_services.webApi;
    // These two serve the cases of the switch; the runners of kShaped keep their own.
    SWebApiResult result;
    RecordList<SWebApiResult> results;
    // A match returns at once with its own outcome, so a shaped command that fails does not go on
    // to the switch and its default code.
    for (const ShapedCommand& shaped : kShaped) {
        if (shaped.command == command) return shaped.run(api, in, out);
    }
    switch (command) {
        // ---- literature ----
        case WebCommand::AddLiteratureContext: {
            // Three records of different types stand ahead of the identity and go into one call
            // with one result, which neither RecordWrite nor ListWrite can express.
            SLiteratureInfo literature = ReadR<SLiteratureInfo>(in);
            SLiteratureRelate relate = ReadR<SLiteratureRelate>(in);
            SCategoryLiteraInfo link = ReadR<SCategoryLiteraInfo>(in);
            SIdentity u = ReadU(in);
            return WriteResult(out,
                               api.AddLiteratureContext(literature, relate, link, u.sUserId, u.nAppType,
                                                        u.sLoginTime, result),
                               result);
        }

        // ---- notes ----
        case WebCommand::GetNotesofUser: {
            // Laid out like UserPageAfter but without the closing modification time; that shape
            // would try to read a text this request does not have.
            std::wstring userId = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(out,
                                 api.GetNotesofUser(userId, appType, loginTime, page, count, notes, result),
                                 notes, result);
        }
        case WebCommand::GetNotesofVun: {
            // ContainerPage's layout with a modification time added at the end. `unit` is read
            // second but passed first.
            std::wstring userId = ReadS(in);
            std::wstring unit = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            std::wstring after = ReadS(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(
                out, api.GetNotesofVun(unit, userId, appType, loginTime, page, count, after, notes, result),
                notes, result);
        }
        case WebCommand::GetNotesNumofVun: {
            // KeyedCount's request with a modification time behind the identity; that shape would
            // leave the time unread and has no parameter to pass it on.
            std::wstring unit = ReadS(in);
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            int count = 0;
            return CountAndResult(
                out, api.GetNotesNumofVun(unit, u.sUserId, u.nAppType, u.sLoginTime, after, count, result),
                count, result);
        }
        case WebCommand::GetNotesByVunandLiter: {
            // App type and login time come before the page numbers here, unlike in the two note
            // reads above. Read in their order, the app type would be taken for the page.
            std::wstring userId = ReadS(in);
            std::wstring unit = ReadS(in);
            std::wstring literature = ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(out,
                                 api.GetNotesByVunandLiter(unit, literature, userId, appType, loginTime, page,
                                                           count, notes, result),
                                 notes, result);
        }
        case WebCommand::GetNotesNumByVunandLiter: {
            // The fields of GetNotesByVunandLiter without the page pair, so no page limits what is
            // counted.
            std::wstring userId = ReadS(in);
            std::wstring unit = ReadS(in);
            std::wstring literature = ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            int count = 0;
            return CountAndResult(
                out,
                api.GetNotesNumByVunandLiter(unit, literature, userId, appType, loginTime, count, result),
                count, result);
        }

        // ---- labels; the two texts after the user id are read and not used ----
        case WebCommand::AddNoteLable:
        case WebCommand::DelNoteLable:
        case WebCommand::UpdateNoteLable: {
            SLabelInfo label = ReadR<SLabelInfo>(in);
            std::wstring userId = ReadS(in);
            // The values are dropped, but the reads are needed: each moves the cursor past one
            // text. Without them ReadI would take the app type out of the bytes of the first
            // unused text, and the fields behind it would shift as well.
            ReadS(in);
            ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            // Deletion stands apart because of its failure code: it answers the fixed 0x20001F75,
            // while adding and updating pass on the web API's own code.
            if (command == WebCommand::DelNoteLable) {
                if (api.DelNoteLable(label, userId, appType, loginTime, result)) return Fail(WEB_ERR_WEBAPI);
                WriteR(out, result);
                return true;
            }
            // DelNoteLable has returned above, so whatever is not AddNoteLable must be
            // UpdateNoteLable. Another command added to this group needs its own branch, or it
            // would run as an update.
            int rc = command == WebCommand::AddNoteLable
                         ? api.AddNoteLable(label, userId, appType, loginTime, result)
                         : api.UpdateNoteLable(label, userId, appType, loginTime, result);
            return WriteResult(out, rc, result);
        }
        case WebCommand::AddMultiNoteLable:
        case WebCommand::UpdateMultiNoteLable: {
            RecordList<SLabelInfo> labels = ReadV<SLabelInfo>(in);
            std::wstring userId = ReadS(in);
            // The list form carries the same two unused texts, and they have to be stepped over
            // here too.
            ReadS(in);
            ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            int rc = command == WebCommand::AddMultiNoteLable
                         ? api.AddMultiNoteLable(labels, userId, appType, loginTime, results)
                         : api.UpdateMultiNoteLable(labels, userId, appType, loginTime, results);
            return WriteResults(out, rc, results);
        }
        case WebCommand::GetLableByVunId: {
            // KeyedList's request with a modification time behind it. The member called is
            // GetLabelsofVun, not one named like the command.
            std::wstring unit = ReadS(in);
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            RecordList<SLabelInfo> labels;
            return ListAndResult(
                out, api.GetLabelsofVun(unit, u.sUserId, u.nAppType, u.sLoginTime, after, labels, result),
                labels, result);
        }

        // ---- note replies ----
        case WebCommand::DelNoteReply: {
            // Success has no body: the client gets the header and status 1 with nothing behind
            // them.
            std::wstring reply = ReadS(in);
            SIdentity u = ReadU(in);
            if (api.DelNoteReply(reply, u.sUserId, u.nAppType, u.sLoginTime)) return Fail(WEB_ERR_WEBAPI);
            return true;
        }
        case WebCommand::DelMultiNoteReply: {
            TextSet replies = ReadSet(in);
            SIdentity u = ReadU(in);
            // One code answers for the whole set; the reply does not name the ids that could not
            // be deleted.
            if (api.DelMultiNoteReply(replies, u.sUserId, u.nAppType, u.sLoginTime))
                return Fail(WEB_ERR_WEBAPI);
            return true;
        }
        case WebCommand::GetNoteReplyInfo: {
            std::wstring replyId = ReadS(in);
            SIdentity u = ReadU(in);
            SNoteReply reply;
            if (api.GetNoteReplyInfo(replyId, u.sUserId, u.nAppType, u.sLoginTime, reply))
                return Fail(WEB_ERR_WEBAPI);
            // The record is the whole body. The reads of note replies send no result record, so
            // ListAndResult and CountAndResult do not fit them.
            WriteR(out, reply);
            return true;
        }
        case WebCommand::GetNoteReplyList: {
            // Page and page size stand before the identity in the request but behind it in the
            // call.
            std::wstring note = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            SIdentity u = ReadU(in);
            RecordList<SNoteReply> replies;
            if (api.GetNoteReplyList(note, u.sUserId, u.nAppType, u.sLoginTime, page, count, replies))
                return Fail(WEB_ERR_WEBAPI);
            WriteV(out, replies);
            return true;
        }
        case WebCommand::GetMultiNoteReplyList: {
            // The replies to all the notes come back as one list under one page setting, not as a
            // list per note.
            TextSet notes = ReadSet(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            SIdentity u = ReadU(in);
            RecordList<SNoteReply> replies;
            if (api.GetMultiNoteReplyList(notes, u.sUserId, u.nAppType, u.sLoginTime, page, count, replies))
                return Fail(WEB_ERR_WEBAPI);
            WriteV(out, replies);
            return true;
        }
        case WebCommand::GetNoteReplyCount: {
            std::wstring note = ReadS(in);
            SIdentity u = ReadU(in);
            int count = 0;
            if (api.GetNoteReplyCount(note, u.sUserId, u.nAppType, u.sLoginTime, count))
                return Fail(WEB_ERR_WEBAPI);
            WriteI(out, count);
            return true;
        }

        // ---- notes by knowledge item, position, time ----
        case WebCommand::GetNotesbyState:
        case WebCommand::GetNoteCountbyState: {
            // Both commands send the same fields, so the count request carries a page and a page
            // size too, and they are passed on.
            std::wstring userId = ReadS(in);
            std::wstring knowledge = ReadS(in);
            int32_t state = ReadI(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            if (command == WebCommand::GetNotesbyState) {
                RecordList<SNoteInfo> notes;
                return ListAndResult(
                    out, api.GetNotesbyState(knowledge, state, userId, appType, loginTime, page, count, notes, result),
                    notes, result);
            }
            // `count` already holds the page size asked for, so the number found needs a variable
            // of its own; replying with `count` would echo the request.
            int total = 0;
            return CountAndResult(out,
                                  api.GetNoteCountbyState(knowledge, state, userId, appType, loginTime, page,
                                                          count, total, result),
                                  total, result);
        }
        case WebCommand::GetNotesbyKids: {
            TextSet knowledge = ReadSet(in);
            std::wstring text = ReadS(in);
            SIdentity u = ReadU(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(
                out, api.GetNotesbyKids(knowledge, text, u.sUserId, u.nAppType, u.sLoginTime, notes, result),
                notes, result);
        }
        case WebCommand::GetNotebyPosId: {
            TextSet positions = ReadSet(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            SIdentity u = ReadU(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(out,
                                 api.GetNotebyPosId(positions, u.sUserId, u.nAppType, u.sLoginTime, page,
                                                    count, notes, result),
                                 notes, result);
        }
        case WebCommand::GetNotesbyTime: {
            // Three texts in a row, which the call takes in another order: "u1", "k", "d" become
            // GetNotesbyTime("k", "d", "u1", ...).
            std::wstring userId = ReadS(in);
            std::wstring knowledge = ReadS(in);
            std::wstring time = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(
                out,
                api.GetNotesbyTime(knowledge, time, userId, appType, loginTime, page, count, notes, result),
                notes, result);
        }
        case WebCommand::GetNotebyNoteId: {
            std::wstring noteId = ReadS(in);
            SIdentity u = ReadU(in);
            SNoteInfo note;
            if (api.GetNotebyNoteId(noteId, u.sUserId, u.nAppType, u.sLoginTime, note, result))
                return Fail(WEB_ERR_WEBAPI);
            // A single note goes out as a record, not as a list of one, and the result record
            // follows it.
            WriteR(out, note);
            WriteR(out, result);
            return true;
        }

        // ---- folder-literature links ----
        case WebCommand::AddCategoryLitera:
        case WebCommand::UpdateCategoryLitera: {
            SCategoryLiteraInfo link = ReadR<SCategoryLiteraInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == WebCommand::AddCategoryLitera
                         ? api.AddCategoryLitera(link, u.sUserId, u.nAppType, u.sLoginTime, result)
                         : api.UpdateCategoryLitera(link, u.sUserId, u.nAppType, u.sLoginTime, result);
            // These two answer the fixed code although they are writes, which keeps them out of
            // the table: RecordWrite would pass on `rc`. The list forms, AddMultiCategoryLitera
            // and UpdateMultiCategoryLitera, do pass it on.
            if (rc) return Fail(WEB_ERR_WEBAPI);
            WriteR(out, result);
            return true;
        }
        case WebCommand::GetCategoryLitera: {
            // The identity is read in one piece before the page numbers, whereas ContainerPage
            // finds app type and login time behind them.
            std::wstring folder = ReadS(in);
            SIdentity u = ReadU(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SCategoryLiteraInfo> links;
            return ListAndResult(out,
                                 api.GetCategoryLitera(folder, u.sUserId, u.nAppType, u.sLoginTime, page,
                                                       count, links, result),
                                 links, result);
        }
        case WebCommand::GetCategoryLiteraByUserId: {
            // The same fields as UserPageAfter, but with app type and login time ahead of the
            // page, so that shape cannot read this request.
            SIdentity u = ReadU(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            std::wstring after = ReadS(in);
            RecordList<SCategoryLiteraInfo> links;
            return ListAndResult(out,
                                 api.GetCategoryLiteraByUserId(u.sUserId, u.nAppType, u.sLoginTime, page,
                                                               count, after, links, result),
                                 links, result);
        }

        // ---- attachments and files ----
        case WebCommand::GetUserAdjunctInfo: {
            std::wstring userId = ReadS(in);
            std::wstring text1 = ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring text2 = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            RecordList<SAdjunctInfo> adjuncts;
            return ListAndResult(
                out, api.GetUserAdjunctInfo(userId, text1, appType, text2, page, count, adjuncts, result),
                adjuncts, result);
        }
        case WebCommand::GetUserAdjunctInfoCount: {
            std::wstring userId = ReadS(in);
            std::wstring text1 = ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring text2 = ReadS(in);
            int count = 0;
            return CountAndResult(out,
                                  api.GetUserAdjunctInfoCount(userId, text1, appType, text2, count, result),
                                  count, result);
        }
        case WebCommand::AddAdjunctInfo: {
            // Identity first and record second, the reverse of RecordWrite.
            SIdentity u = ReadU(in);
            SAdjunctInfo adjunct = ReadR<SAdjunctInfo>(in);
            if (api.AddAdjunctInfo(adjunct, u.sUserId, u.nAppType, u.sLoginTime, result))
                return Fail(WEB_ERR_WEBAPI);
            // The record goes back as the call left it, so anything filled in during the call
            // reaches the client, ahead of the result record.
            WriteR(out, adjunct);
            WriteR(out, result);
            return true;
        }
        case WebCommand::GetAccountNumber:
            ReadU(in);
            return Fail(WEB_ERR_WEBAPI);
        case WebCommand::GetTotalSize:
            // The identity is read but not used, and no service is asked: the value comes from the
            // local configuration. `result` goes out as constructed, which gives the reply the
            // same form as the counts.
            ReadU(in);
            WriteI(out, ConfiguredTotalSize());
            WriteR(out, result);
            return true;
        case WebCommand::GetUserLoginInfo: {
            // No login time is sent, so ReadU does not fit. A failure passes on the web API's own
            // code, as the writes do.
            std::wstring userId = ReadS(in);
            int32_t appType = ReadI(in);
            return WriteResult(out, api.GetUserLoginInfo(userId, appType, result), result);
        }
        case WebCommand::UploadFile: {
            // Served by the file-transfer service, not the web API. The command is listed in
            // WaitsOnTheNetwork, so the connection-map lock is not held during the transfer.
            std::wstring localFile = ReadS(in);
            SAdjunctInfo adjunct = ReadR<SAdjunctInfo>(in);
            SIdentity u = ReadU(in);
            int32_t value = ReadI(in);
            if (int rc = m_services.fileTransfer->UploadFile(localFile, adjunct, u.sUserId, u.nAppType,
                                                             u.sLoginTime, value, result))
                return Fail(static_cast<uint32_t>(rc));
            WriteR(out, adjunct);
            WriteR(out, result);
            return true;
        }
        case WebCommand::DownloadFile: {
            std::wstring text1 = ReadS(in);
            std::wstring text2 = ReadS(in);
            std::wstring text3 = ReadS(in);
            SIdentity u = ReadU(in);
            return WriteResult(
                out,
                m_services.fileTransfer->DownloadFile(text1, text2, text3, u.sUserId, u.nAppType, u.sLoginTime,
                                                      result),
                result);
        }
        case WebCommand::GetServerTime: {
            // The request has no arguments, not even an identity, and the body is the time text
            // alone.
            std::wstring time;
            if (api.GetServerTime(time)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteS(out, time);
            return true;
        }

        default:
            // Ids above the last served command and the ids without a case.
            return Fail(WEB_ERR_NOT_IMPLEMENTED);
    }
}
