// The web-API commands of port 7991 and the ids without a case. Reads answer 0x20001F75 when
// the operation reports failure; writes pass the web API's own error code on.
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
    if (rc) return Fail(WEB_ERR_WEBAPI);
    WriteV(out, list);
    WriteR(out, result);
    return true;
}

// The count is taken by reference: it is filled by the call that computes `rc` in the same
// argument list, whose evaluation order is unspecified.
bool CountAndResult(CMsgBuffer& out, int rc, const int& count, const SWebApiResult& result) {
    if (rc) return Fail(WEB_ERR_WEBAPI);
    WriteI(out, count);
    WriteR(out, result);
    return true;
}

// A write of one record: the web API's code on failure, else the result record.
bool WriteResult(CMsgBuffer& out, int rc, const SWebApiResult& result) {
    if (rc) return Fail(static_cast<uint32_t>(rc));
    WriteR(out, result);
    return true;
}

// A write of several records: the web API's code on failure, else one result per record.
bool WriteResults(CMsgBuffer& out, int rc, const RecordList<SWebApiResult>& results) {
    if (rc) return Fail(static_cast<uint32_t>(rc));
    WriteV(out, results);
    return true;
}

// The configured total storage size: the leading digits of the value, 0 without any.
int32_t ConfiguredTotalSize() {
    std::wstring text = CGlobalRes::Instance().GetHostBookValue(L"TotalSize");
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace

bool CWebServiceMgrSrv::RunWebApiCommand(int32_t command, CMsgBuffer& in, CMsgBuffer& out) {
    IWebApiService& api = *m_services.webApi;
    SWebApiResult result;
    RecordList<SWebApiResult> results;
    switch (command) {
        // ---- learning units ----
        case 74: {
            SIdentity u = ReadU(in);
            RecordList<SVunInfo> vuns;
            return ListAndResult(out, api.GetAllVun(u.sUserId, u.nAppType, u.sLoginTime, vuns, result), vuns,
                                 result);
        }
        case 75:
        case 77: {
            SVunInfo vun = ReadR<SVunInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == 75 ? api.AddVun(vun, u.sUserId, u.nAppType, u.sLoginTime, result)
                                   : api.UpdateVun(vun, u.sUserId, u.nAppType, u.sLoginTime, result);
            return WriteResult(out, rc, result);
        }
        case 76: {
            RecordList<SVunInfo> vuns = ReadV<SVunInfo>(in);
            SIdentity u = ReadU(in);
            return WriteResults(out, api.AddMultiVun(vuns, u.sUserId, u.nAppType, u.sLoginTime, results),
                                results);
        }

        // ---- folders ----
        case 78: {
            SIdentity u = ReadU(in);
            RecordList<SLiteratureFolder> folders;
            return ListAndResult(
                out, api.GetLiterFolderofUser(u.sUserId, u.nAppType, u.sLoginTime, folders, result), folders,
                result);
        }
        case 79: {
            std::wstring unit = ReadS(in);
            SIdentity u = ReadU(in);
            RecordList<SLiteratureFolder> folders;
            return ListAndResult(
                out, api.GetLiterFolderofVun(unit, u.sUserId, u.nAppType, u.sLoginTime, folders, result),
                folders, result);
        }
        case 80:
        case 82: {
            SLiteratureFolder folder = ReadR<SLiteratureFolder>(in);
            SIdentity u = ReadU(in);
            int rc = command == 80
                         ? api.AddLiterFolder(folder, u.sUserId, u.nAppType, u.sLoginTime, result)
                         : api.UpdateLiterFolder(folder, u.sUserId, u.nAppType, u.sLoginTime, result);
            return WriteResult(out, rc, result);
        }
        case 81: {
            RecordList<SLiteratureFolder> folders = ReadV<SLiteratureFolder>(in);
            SIdentity u = ReadU(in);
            return WriteResults(
                out, api.AddMultiLiterFolder(folders, u.sUserId, u.nAppType, u.sLoginTime, results), results);
        }
        case 83: {
            std::wstring folder = ReadS(in);
            SIdentity u = ReadU(in);
            int count = 0;
            return CountAndResult(
                out, api.GetLiteratureNumofFolder(folder, u.sUserId, u.nAppType, u.sLoginTime, count, result),
                count, result);
        }

        // ---- literature ----
        case 84: {
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            int count = 0;
            return CountAndResult(
                out, api.GetLiteratureNumofUser(u.sUserId, u.nAppType, u.sLoginTime, after, count, result),
                count, result);
        }
        case 85: {
            std::wstring userId = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            std::wstring after = ReadS(in);
            RecordList<SLiteratureInfo> list;
            return ListAndResult(
                out, api.GetLiteratureofUser(userId, appType, loginTime, page, count, after, list, result),
                list, result);
        }
        case 86:
        case 87: {
            std::wstring userId = ReadS(in);
            std::wstring container = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            RecordList<SLiteratureInfo> list;
            int rc = command == 86 ? api.GetLiteratureofVun(container, userId, appType, loginTime, page,
                                                            count, list, result)
                                   : api.GetLiteratureofFolder(container, userId, appType, loginTime, page,
                                                               count, list, result);
            return ListAndResult(out, rc, list, result);
        }
        case 88:
        case 90: {
            SLiteratureInfo literature = ReadR<SLiteratureInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == 88
                         ? api.AddLiterature(literature, u.sUserId, u.nAppType, u.sLoginTime, result)
                         : api.UpdateLiterature(literature, u.sUserId, u.nAppType, u.sLoginTime, result);
            return WriteResult(out, rc, result);
        }
        case 89: {
            RecordList<SLiteratureInfo> list = ReadV<SLiteratureInfo>(in);
            SIdentity u = ReadU(in);
            return WriteResults(
                out, api.AddMultiLiterature(list, u.sUserId, u.nAppType, u.sLoginTime, results), results);
        }
        case 91: {
            SLiteratureInfo literature = ReadR<SLiteratureInfo>(in);
            SLiteratureRelate relate = ReadR<SLiteratureRelate>(in);
            SCategoryLiteraInfo link = ReadR<SCategoryLiteraInfo>(in);
            SIdentity u = ReadU(in);
            return WriteResult(out,
                               api.AddLiteratureContext(literature, relate, link, u.sUserId, u.nAppType,
                                                        u.sLoginTime, result),
                               result);
        }

        // ---- reading states ----
        case 92: {
            std::wstring userId = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            std::wstring after = ReadS(in);
            RecordList<SLiteratureRelate> list;
            return ListAndResult(
                out, api.GetLiterReadofUser(userId, appType, loginTime, page, count, after, list, result),
                list, result);
        }
        case 93: {
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            int count = 0;
            return CountAndResult(
                out, api.GetLiterReadCountofUser(u.sUserId, u.nAppType, u.sLoginTime, after, count, result),
                count, result);
        }
        case 94:
        case 95: {
            std::wstring userId = ReadS(in);
            std::wstring container = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            RecordList<SLiteratureRelate> list;
            int rc = command == 94 ? api.GetLiterReadofVun(container, userId, appType, loginTime, page, count,
                                                           list, result)
                                   : api.GetLiterReadofFolder(container, userId, appType, loginTime, page,
                                                              count, list, result);
            return ListAndResult(out, rc, list, result);
        }
        case 96:
        case 98: {
            SLiteratureRelate relate = ReadR<SLiteratureRelate>(in);
            SIdentity u = ReadU(in);
            int rc = command == 96
                         ? api.AddLiterReadInfo(relate, u.sUserId, u.nAppType, u.sLoginTime, result)
                         : api.UpdateLiteratureReadInfo(relate, u.sUserId, u.nAppType, u.sLoginTime, result);
            return WriteResult(out, rc, result);
        }
        case 97: {
            RecordList<SLiteratureRelate> list = ReadV<SLiteratureRelate>(in);
            SIdentity u = ReadU(in);
            return WriteResults(
                out, api.AddMultiLiterReadInfo(list, u.sUserId, u.nAppType, u.sLoginTime, results), results);
        }

        // ---- notes ----
        case 99: {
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
        case 100: {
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
        case 101: {
            std::wstring userId = ReadS(in);
            std::wstring literature = ReadS(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(
                out, api.GetNotesofLiter(literature, userId, appType, loginTime, page, count, notes, result),
                notes, result);
        }
        case 102: {
            std::wstring literature = ReadS(in);
            SIdentity u = ReadU(in);
            int count = 0;
            return CountAndResult(
                out, api.GetNotesNumofLiter(literature, u.sUserId, u.nAppType, u.sLoginTime, count, result),
                count, result);
        }
        case 103:
        case 105: {
            SNoteInfo note = ReadR<SNoteInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == 103 ? api.AddNoteInfo(note, u.sUserId, u.nAppType, u.sLoginTime, result)
                                    : api.UpdateNoteInfo(note, u.sUserId, u.nAppType, u.sLoginTime, result);
            return WriteResult(out, rc, result);
        }
        case 104: {
            RecordList<SNoteInfo> notes = ReadV<SNoteInfo>(in);
            SIdentity u = ReadU(in);
            return WriteResults(
                out, api.AddMultiNoteInfo(notes, u.sUserId, u.nAppType, u.sLoginTime, results), results);
        }
        case 106: {
            std::wstring unit = ReadS(in);
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            int count = 0;
            return CountAndResult(
                out, api.GetNotesNumofVun(unit, u.sUserId, u.nAppType, u.sLoginTime, after, count, result),
                count, result);
        }
        case 107: {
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
        case 108: {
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
        case 109:
        case 111:
        case 113: {
            SLabelInfo label = ReadR<SLabelInfo>(in);
            std::wstring userId = ReadS(in);
            ReadS(in);
            ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            if (command == 111) {
                if (api.DelNoteLable(label, userId, appType, loginTime, result)) return Fail(WEB_ERR_WEBAPI);
                WriteR(out, result);
                return true;
            }
            int rc = command == 109 ? api.AddNoteLable(label, userId, appType, loginTime, result)
                                    : api.UpdateNoteLable(label, userId, appType, loginTime, result);
            return WriteResult(out, rc, result);
        }
        case 110:
        case 112: {
            RecordList<SLabelInfo> labels = ReadV<SLabelInfo>(in);
            std::wstring userId = ReadS(in);
            ReadS(in);
            ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            int rc = command == 110 ? api.AddMultiNoteLable(labels, userId, appType, loginTime, results)
                                    : api.UpdateMultiNoteLable(labels, userId, appType, loginTime, results);
            return WriteResults(out, rc, results);
        }
        case 114: {
            std::wstring note = ReadS(in);
            SIdentity u = ReadU(in);
            RecordList<SLabelInfo> labels;
            return ListAndResult(
                out, api.GetLabelsofNote(note, u.sUserId, u.nAppType, u.sLoginTime, labels, result), labels,
                result);
        }
        case 115: {
            std::wstring unit = ReadS(in);
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            RecordList<SLabelInfo> labels;
            return ListAndResult(
                out, api.GetLabelsofVun(unit, u.sUserId, u.nAppType, u.sLoginTime, after, labels, result),
                labels, result);
        }

        // ---- note replies ----
        case 116: {
            SNoteReply reply = ReadR<SNoteReply>(in);
            SIdentity u = ReadU(in);
            return WriteResult(out, api.AddNoteReply(reply, u.sUserId, u.nAppType, u.sLoginTime, result),
                               result);
        }
        case 117: {
            std::wstring reply = ReadS(in);
            SIdentity u = ReadU(in);
            if (api.DelNoteReply(reply, u.sUserId, u.nAppType, u.sLoginTime)) return Fail(WEB_ERR_WEBAPI);
            return true;
        }
        case 118: {
            TextSet replies = ReadSet(in);
            SIdentity u = ReadU(in);
            if (api.DelMultiNoteReply(replies, u.sUserId, u.nAppType, u.sLoginTime))
                return Fail(WEB_ERR_WEBAPI);
            return true;
        }
        case 119: {
            std::wstring replyId = ReadS(in);
            SIdentity u = ReadU(in);
            SNoteReply reply;
            if (api.GetNoteReplyInfo(replyId, u.sUserId, u.nAppType, u.sLoginTime, reply))
                return Fail(WEB_ERR_WEBAPI);
            WriteR(out, reply);
            return true;
        }
        case 120: {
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
        case 121: {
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
        case 122: {
            std::wstring note = ReadS(in);
            SIdentity u = ReadU(in);
            int count = 0;
            if (api.GetNoteReplyCount(note, u.sUserId, u.nAppType, u.sLoginTime, count))
                return Fail(WEB_ERR_WEBAPI);
            WriteI(out, count);
            return true;
        }

        // ---- notes by knowledge item, position, time ----
        case 137:
        case 138: {
            std::wstring userId = ReadS(in);
            std::wstring knowledge = ReadS(in);
            int32_t state = ReadI(in);
            int32_t page = ReadI(in);
            int32_t count = ReadI(in);
            int32_t appType = ReadI(in);
            std::wstring loginTime = ReadS(in);
            if (command == 137) {
                RecordList<SNoteInfo> notes;
                return ListAndResult(out,
                                     api.GetNotesbyState(knowledge, state, userId, appType, loginTime, page,
                                                         count, notes, result),
                                     notes, result);
            }
            int total = 0;
            return CountAndResult(out,
                                  api.GetNoteCountbyState(knowledge, state, userId, appType, loginTime, page,
                                                          count, total, result),
                                  total, result);
        }
        case 139: {
            TextSet knowledge = ReadSet(in);
            std::wstring text = ReadS(in);
            SIdentity u = ReadU(in);
            RecordList<SNoteInfo> notes;
            return ListAndResult(
                out, api.GetNotesbyKids(knowledge, text, u.sUserId, u.nAppType, u.sLoginTime, notes, result),
                notes, result);
        }
        case 140: {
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
        case 141: {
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
        case 142: {
            std::wstring noteId = ReadS(in);
            SIdentity u = ReadU(in);
            SNoteInfo note;
            if (api.GetNotebyNoteId(noteId, u.sUserId, u.nAppType, u.sLoginTime, note, result))
                return Fail(WEB_ERR_WEBAPI);
            WriteR(out, note);
            WriteR(out, result);
            return true;
        }

        // ---- folder-literature links ----
        case 143:
        case 145: {
            SCategoryLiteraInfo link = ReadR<SCategoryLiteraInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == 143
                         ? api.AddCategoryLitera(link, u.sUserId, u.nAppType, u.sLoginTime, result)
                         : api.UpdateCategoryLitera(link, u.sUserId, u.nAppType, u.sLoginTime, result);
            if (rc) return Fail(WEB_ERR_WEBAPI);
            WriteR(out, result);
            return true;
        }
        case 144:
        case 149: {
            RecordList<SCategoryLiteraInfo> links = ReadV<SCategoryLiteraInfo>(in);
            SIdentity u = ReadU(in);
            int rc = command == 144
                         ? api.AddMultiCategoryLitera(links, u.sUserId, u.nAppType, u.sLoginTime, results)
                         : api.UpdateMultiCategoryLitera(links, u.sUserId, u.nAppType, u.sLoginTime, results);
            return WriteResults(out, rc, results);
        }
        case 146: {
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
        case 147: {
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
        case 148: {
            SIdentity u = ReadU(in);
            std::wstring after = ReadS(in);
            int count = 0;
            return CountAndResult(
                out,
                api.GetCategoryLiteraCountByUserId(u.sUserId, u.nAppType, u.sLoginTime, after, count, result),
                count, result);
        }

        // ---- attachments and files ----
        case 150: {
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
        case 151: {
            std::wstring userId = ReadS(in);
            std::wstring text1 = ReadS(in);
            int32_t appType = ReadI(in);
            std::wstring text2 = ReadS(in);
            int count = 0;
            return CountAndResult(out,
                                  api.GetUserAdjunctInfoCount(userId, text1, appType, text2, count, result),
                                  count, result);
        }
        case 152: {
            SIdentity u = ReadU(in);
            SAdjunctInfo adjunct = ReadR<SAdjunctInfo>(in);
            if (api.AddAdjunctInfo(adjunct, u.sUserId, u.nAppType, u.sLoginTime, result))
                return Fail(WEB_ERR_WEBAPI);
            WriteR(out, adjunct);
            WriteR(out, result);
            return true;
        }
        case eWebCmdDownloadFileAsyn:
            ReadU(in);
            return Fail(WEB_ERR_WEBAPI);
        case eWebCmdGetTotalSize:
            ReadU(in);
            WriteI(out, ConfiguredTotalSize());
            WriteR(out, result);
            return true;
        case 155: {
            std::wstring userId = ReadS(in);
            int32_t appType = ReadI(in);
            return WriteResult(out, api.GetUserLoginInfo(userId, appType, result), result);
        }
        case 156: {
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
        case 157: {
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
        case eWebCmdGetServerTime: {
            std::wstring time;
            if (api.GetServerTime(time)) return Fail(WEB_ERR_ORG_KNOWLEDGE);
            WriteS(out, time);
            return true;
        }

        default:
            // Ids above 172 and the ids without a case.
            return Fail(WEB_ERR_NOT_IMPLEMENTED);
    }
}
