// Receipt of data notices: each notice frame is decoded into one or more CommandNotice objects
// on the receive thread and posted to the notice window.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/NoticeWnd.h"
#include "Common/Log/CxLog.h"
#include "Header/RecordVault/VaultNotices.h"
#include "Common/Stream/RecordCodec.h"

namespace {

using N = VaultNotice;

using Notices = std::vector<std::unique_ptr<CommandNotice>>;
using Texts = std::vector<std::wstring>;

std::wstring Str(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

Texts Strs(CMsgBuffer& b, int n) {
    Texts v;
    for (int i = 0; i < n; ++i) v.push_back(Str(b));
    return v;
}

// A counted list of strings.
Texts StrList(CMsgBuffer& b) {
    int32_t count = b.ReadInt32();
    Texts v;
    for (int32_t i = 0; i < count; ++i) v.push_back(Str(b));
    return v;
}

std::set<std::wstring> StrSet(CMsgBuffer& b) {
    std::set<std::wstring> s;
    int32_t count = b.ReadInt32();
    for (int32_t i = 0; i < count; ++i) s.insert(Str(b));
    return s;
}

template <class T>
std::shared_ptr<T> Rec(CMsgBuffer& b) {
    auto r = std::make_shared<T>();
    ReadRecord(b, *r);
    return r;
}

template <class T>
std::vector<std::shared_ptr<T>> Recs(CMsgBuffer& b) {
    std::vector<std::shared_ptr<T>> v;
    ReadRecordVector(b, v);
    return v;
}

// The web-sync upload task has no codec of its own: its fields travel in declaration order.
std::shared_ptr<TaskUpload> TaskUploadRec(CMsgBuffer& b) {
    auto t = std::make_shared<TaskUpload>();
    t->nTaskId = b.ReadInt32();
    b.ReadString(t->sGuid).ReadString(t->sParam).ReadString(t->sTableName).ReadString(t->sUserId);
    b.ReadString(t->sServerModifyTime).ReadString(t->sVunGuid);
    t->nOperationType = b.ReadInt32();
    t->nErrorCode = b.ReadInt32();
    return t;
}

std::unique_ptr<CommandNotice> Make(int32_t id) {
    auto n = std::make_unique<CommandNotice>();
    n->nId = id;
    return n;
}
std::unique_ptr<CommandNotice> Make(N notice) { return Make(VaultNoticeId(notice)); }

// Decodes the payload of one notice frame (cursor after the header); throws the record
// stream's 242 when the payload is shorter than its row.
Notices Decode(CMsgBuffer& b, int32_t id, int32_t result) {
    Notices out;
    auto n = Make(id);
    switch (static_cast<N>(id)) {
        case N::AddVun:
        case N::Notice10148:
            n->data1 = Rec<SVunInfo>(b);
            n->nParam = b.ReadInt32();
            break;
        case N::DeleteVun:
        case N::RestoreRecycleVun:
        case N::DeleteRecycleVun:
        case N::Notice10154:
        case N::Notice10155:
        case N::VunChanged:
        case N::DeleteAllLabel:
            n->data1 = Strs(b, 2);
            break;
        case N::UpdateVun:
            n->data1 = Rec<SVunInfo>(b);
            n->sParam = Str(b);
            break;
        case N::UpdateVunPos:
            n->sParam = Str(b);
            n->data1 = Strs(b, 2);
            n->nParam = b.ReadInt32();
            n->data2 = b.ReadInt32();
            break;
        case N::AddCategory:
        case N::UpdateCategory:
            n->data1 = Rec<SLiteratureFolder>(b);
            break;
        case N::DeleteCategory: {
            n->data1 = Strs(b, 4);
            n->nParam = b.ReadInt32();
            break;
        }
        case N::DownloadDeleteCategory:
        case N::Notice10170:
        case N::DownloadDeleteLiterature:
        case N::AddLabel:
        case N::LabelChanged:
        case N::DeleteLabel:
        case N::DownloadDeleteLabel:
            n->data1 = Strs(b, 4);
            break;
        case N::UpdateLiteratureAppendix:
            n->data1 = Rec<SLiteratureRelate>(b);
            break;
        case N::UpdateLiteratureInfo:
        case N::DownloadLiterature:
            n->data1 = Rec<SLiteratureInfo>(b);
            n->data2 = Str(b);
            break;
        case N::UpdateLiteraturePath:
        case N::DeleteRecycleNote:
        case N::Notice10193:
        case N::DeleteDownloadInfo:
            n->data1 = Strs(b, 3);
            break;
        case N::UpdateLiteratureInfoList:
            for (auto& r : Recs<SLiteratureInfo>(b)) {
                auto m = Make(N::UpdateLiteratureInfo);
                m->data1 = r;
                m->data2 = std::wstring();
                out.push_back(std::move(m));
            }
            return out;
        case N::AddLiterature:
        case N::AddCategoryLitera:
            n->data1 = Rec<SLiteratureInfo>(b);
            n->data2 = Str(b);
            n->data3 = Str(b);
            break;
        case N::AddLiteratureList: {
            auto recs = Recs<SLiteratureInfo>(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& r : recs) {
                auto m = Make(N::AddLiterature);
                m->data1 = r;
                m->data2 = a;
                m->data3 = c;
                out.push_back(std::move(m));
            }
            return out;
        }
        case N::DeleteLiterature: {
            Texts t = Strs(b, 2);
            n->data1 = t;
            n->data2 = Rec<SCategoryLiteraInfo>(b);
            break;
        }
        case N::DeleteLiteratureList: {
            auto recs = Recs<SCategoryLiteraInfo>(b);
            Texts t = Strs(b, 2);
            for (auto& r : recs) {
                auto m = Make(N::DeleteLiterature);
                m->data1 = t;
                m->data2 = r;
                out.push_back(std::move(m));
            }
            return out;
        }
        case N::LiteratureFileList: {
            std::wstring s = Str(b);
            for (auto& r : Recs<SLiteratureInfo>(b)) {
                auto m = Make(N::LiteratureFile);
                m->data1 = r;
                m->data2 = s;
                out.push_back(std::move(m));
            }
            return out;
        }
        case N::AddNote: {
            n->data1 = Rec<SNoteInfo>(b);
            n->data2 = StrList(b);
            n->data3 = Strs(b, 2);
            break;
        }
        case N::UpdateNote: {
            auto note = Rec<SNoteInfo>(b);
            std::wstring s = Str(b);
            n->data1 = note;
            out.push_back(std::move(n));
            if (note->nMask & 0x1000) {
                auto m = Make(N::Notice10178);
                m->data1 = Texts{s};
                out.push_back(std::move(m));
            }
            return out;
        }
        case N::AddNoteConflict:
        case N::RestoreRecycleNote:
            n->data1 = Rec<SNoteInfo>(b);
            break;
        case N::DeleteNoteList: {
            Texts v = StrList(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& t : v) {
                auto m = Make(N::DeleteNote);
                m->data1 = Texts{t, a, c};
                m->nParam = 0;
                out.push_back(std::move(m));
            }
            return out;
        }
        case N::DeleteNote:
        case N::DeleteNoteOnly:
        case N::RecycleItem:
            n->data1 = Strs(b, 3);
            n->nParam = b.ReadInt32();
            break;
        case N::RecycleNote: {
            auto note = Rec<SNoteInfo>(b);
            n->data1 = Strs(b, 2);
            n->data2 = note;
            n->nParam = b.ReadInt32();
            break;
        }
        case N::DownloadNote:
        case N::SolveConflict:
            n->sParam = Str(b);
            n->data1 = Str(b);
            break;
        case N::RestoreRecycleItem: {
            auto folders = Recs<SLiteratureFolder>(b);
            Texts t = Strs(b, 3);
            int32_t k = b.ReadInt32();
            if (k == 1) {
                n->data3 = Rec<SLiteratureInfo>(b);
                t.push_back(Str(b));
                if (result == SWB_ERR_LITERATURE_EXISTS) t.push_back(L"already exist");
            }
            n->data1 = t;
            n->data2 = folders;
            n->nParam = k;
            break;
        }
        case N::ClientNotice: {
            n->nParam = b.ReadInt32();
            n->nId = b.ReadInt32();
            DWORD rest = b.GetRemaining();
            auto copy = std::make_shared<CMsgBuffer>(rest ? rest : 1, true);
            if (rest) {
                copy->WriteBytes(b.ReadBytes(rest), rest);
                copy->SetCursor(0);
            }
            n->data1 = copy;
            break;
        }
        case N::UploadTaskResult: {
            n->nId = b.ReadInt32();
            auto webResult = Rec<SWebApiResult>(b);
            n->data1 = TaskUploadRec(b);
            n->data2 = webResult;
            n->sParam = Str(b);
            break;
        }
        case N::DownloadTaskResult: {
            n->nParam = b.ReadInt32();
            n->nId = b.ReadInt32();
            auto task = Rec<TaskDownload>(b);
            int32_t h = b.ReadInt32();
            int32_t read = 0;
            if (h != 0) {
                read = 1;
                switch (task->nType) {
                    case 1: n->data3 = Rec<SVunInfo>(b); break;
                    case 2: n->data3 = Rec<SLiteratureFolder>(b); break;
                    case 8: n->data3 = Rec<SLiteratureInfo>(b); break;
                    case 16: n->data3 = Rec<SLiteratureRelate>(b); break;
                    case 32: n->data3 = Rec<SNoteInfo>(b); break;
                    case 64: n->data3 = Rec<SLabelInfo>(b); break;
                    default: read = 0; break;
                }
            }
            n->data1 = task;
            n->data2 = read;
            break;
        }
        case N::Notice10197: {
            int32_t t = b.ReadInt32();
            if (t != 32) return out;
            n->data1 = Rec<SNoteInfo>(b);
            break;
        }
        case N::OffLine:
            n->nParam = b.ReadInt32();
            break;
        case N::SyncTaskRun:
        case N::SyncTaskStop:
            break;
        case N::SyncFailed:
        case N::UploadFailed:
        case N::ReLoadTree:
            n->nParam = b.ReadInt32();
            n->sParam = Str(b);
            break;
        case N::UpdateDownloadInfo: {
            n->data1 = Strs(b, 2);
            n->data2 = Rec<SDownloadInfo>(b);
            break;
        }
        case N::AddDownloadInfo: {
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SDownloadInfo>(b);
            break;
        }
        case N::DeleteDownloadInfoList: {
            auto g = StrSet(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& m : g) {
                auto x = Make(N::DeleteDownloadInfo);
                x->data1 = Texts{m, a, c};
                out.push_back(std::move(x));
            }
            return out;
        }
        case N::Notice10206: {
            std::wstring a = Str(b);
            Str(b);  // read and dropped
            std::wstring c = Str(b);
            n->data1 = Texts{a, c};
            break;
        }
        case N::Notice10207: {
            std::wstring a = Str(b);
            Str(b);  // read and dropped
            n->nParam = b.ReadInt32();
            std::wstring c = Str(b);
            n->data1 = Texts{a, c};
            n->data2 = Recs<SPushLiterature>(b);
            break;
        }
        case N::StorageFull:
            n->data1 = static_cast<uint32_t>(b.ReadInt32());
            n->data2 = static_cast<uint32_t>(b.ReadInt32());
            break;
        case N::ClientRegist: {
            SClientInfo info;
            ReadClientInfo(b, info);
            n->nParam = info.nClientKind;
            n->sParam = info.sText2;
            break;
        }
        case N::RelayNotice10214:
            n->sParam = Str(b);
            n->data1 = Recs<SLibraryLabelInfo>(b);
            break;
        case N::RelayNotice10215:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLibraryColumnInfo>(b);
            break;
        case N::RelayNotice10216:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLibraryChildColumnInfo>(b);
            break;
        case N::RelayNotice10217:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLiteratureInfo>(b);
            break;
        case N::RelayNotice10218:
            n->sParam = Str(b);
            n->data1 = Recs<SSubjectLibColumnInfo>(b);
            break;
        case N::RelayNotice10219:
            n->data1 = Strs(b, 2);
            n->nParam = b.ReadInt32();
            n->data2 = Recs<SLiteratureInfo>(b);
            break;
        case N::CommentResult:
            n->data1 = StrSet(b);
            n->nParam = b.ReadInt32();
            n->data2 = Recs<SCommentInfo>(b);
            break;
        case N::RelayNotice10221:
            n->sParam = Str(b);
            n->data1 = Recs<SKnowledgeCategoryInfo>(b);
            break;
        case N::RelayNotice10222:
            n->sParam = Str(b);
            n->nParam = b.ReadInt32();
            n->data1 = Recs<SViewKnowledgeInfo>(b);
            break;
        default:
            return out;
    }
    out.push_back(std::move(n));
    return out;
}

}  // namespace

bool CDataRecvMiddle::IsNoticeId(int32_t id) const {
    return IsVaultNoticeFrame(id);
}

void CDataRecvMiddle::HandleNotice(CMsgBuffer& frame, int32_t id, int32_t result) {
    // Without an observer or a window nobody would read it: dropped unread.
    if (m_observerCount.load() <= 0 || !m_noticeWnd || !m_noticeWnd->Exists()) return;
    Notices notices;
    try {
        notices = Decode(frame, id, result);
    } catch (const CMsgBufferError& e) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice %d could not be read (%hs) and was dropped", id, e.what());
        return;
    }
    // Posted in the order of their records.
    for (auto& n : notices) PostNotice(std::move(n));
}

bool CDataRecvMiddle::PostNotice(std::unique_ptr<CommandNotice> notice) {
    if (!m_noticeWnd) return false;
    int32_t id = notice->nId;
    if (m_noticeWnd->Post(std::move(notice))) return true;
    VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice %d could not be posted and was dropped", id);
    return false;
}
