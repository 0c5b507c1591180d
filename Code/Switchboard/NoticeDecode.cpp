// Receipt of data notices: each notice frame is decoded into one or more CommandNotice objects
// on the receive thread and posted to the notice window.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/NoticeWnd.h"
#include "Code/Switchboard/SafeLog.h"
#include "Header/Records/RecordCodec.h"

namespace {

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

// Decodes the payload of one notice frame (cursor after the header); throws the record
// stream's 242 when the payload is shorter than its row.
Notices Decode(CMsgBuffer& b, int32_t id, int32_t result) {
    Notices out;
    auto n = Make(id);
    switch (id) {
        case 10147:
        case 10148:
            n->data1 = Rec<SVunInfo>(b);
            n->nParam = b.ReadInt32();
            break;
        case 10149:
        case 10152:
        case 10153:
        case 10154:
        case 10155:
        case 10156:
        case 10188:
            n->data1 = Strs(b, 2);
            break;
        case 10150:
            n->data1 = Rec<SVunInfo>(b);
            n->sParam = Str(b);
            break;
        case 10151:
            n->sParam = Str(b);
            n->data1 = Strs(b, 2);
            n->nParam = b.ReadInt32();
            n->data2 = b.ReadInt32();
            break;
        case 10157:
        case 10158:
            n->data1 = Rec<SLiteratureFolder>(b);
            break;
        case 10159: {
            n->data1 = Strs(b, 4);
            n->nParam = b.ReadInt32();
            break;
        }
        case 10160:
        case 10170:
        case 10171:
        case 10184:
        case 10185:
        case 10186:
        case 10187:
            n->data1 = Strs(b, 4);
            break;
        case 10161:
            n->data1 = Rec<SLiteratureRelate>(b);
            break;
        case 10162:
        case 10163:
            n->data1 = Rec<SLiteratureInfo>(b);
            n->data2 = Str(b);
            break;
        case 10164:
        case 10190:
        case 10193:
        case 10204:
            n->data1 = Strs(b, 3);
            break;
        case 10165:
            for (auto& r : Recs<SLiteratureInfo>(b)) {
                auto m = Make(10162);
                m->data1 = r;
                m->data2 = std::wstring();
                out.push_back(std::move(m));
            }
            return out;
        case 10166:
        case 10167:
            n->data1 = Rec<SLiteratureInfo>(b);
            n->data2 = Str(b);
            n->data3 = Str(b);
            break;
        case 10168: {
            auto recs = Recs<SLiteratureInfo>(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& r : recs) {
                auto m = Make(10166);
                m->data1 = r;
                m->data2 = a;
                m->data3 = c;
                out.push_back(std::move(m));
            }
            return out;
        }
        case 10169: {
            Texts t = Strs(b, 2);
            n->data1 = t;
            n->data2 = Rec<SCategoryLiteraInfo>(b);
            break;
        }
        case 10172: {
            auto recs = Recs<SCategoryLiteraInfo>(b);
            Texts t = Strs(b, 2);
            for (auto& r : recs) {
                auto m = Make(10169);
                m->data1 = t;
                m->data2 = r;
                out.push_back(std::move(m));
            }
            return out;
        }
        case 10174: {
            std::wstring s = Str(b);
            for (auto& r : Recs<SLiteratureInfo>(b)) {
                auto m = Make(10173);
                m->data1 = r;
                m->data2 = s;
                out.push_back(std::move(m));
            }
            return out;
        }
        case 10175: {
            n->data1 = Rec<SNoteInfo>(b);
            n->data2 = StrList(b);
            n->data3 = Strs(b, 2);
            break;
        }
        case 10176: {
            auto note = Rec<SNoteInfo>(b);
            std::wstring s = Str(b);
            n->data1 = note;
            out.push_back(std::move(n));
            if (note->nMask & 0x1000) {
                auto m = Make(10178);
                m->data1 = Texts{s};
                out.push_back(std::move(m));
            }
            return out;
        }
        case 10177:
        case 10189:
            n->data1 = Rec<SNoteInfo>(b);
            break;
        case 10179: {
            Texts v = StrList(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& t : v) {
                auto m = Make(10180);
                m->data1 = Texts{t, a, c};
                m->nParam = 0;
                out.push_back(std::move(m));
            }
            return out;
        }
        case 10180:
        case 10182:
        case 10192:
            n->data1 = Strs(b, 3);
            n->nParam = b.ReadInt32();
            break;
        case 10181: {
            auto note = Rec<SNoteInfo>(b);
            n->data1 = Strs(b, 2);
            n->data2 = note;
            n->nParam = b.ReadInt32();
            break;
        }
        case 10183:
        case 10223:
            n->sParam = Str(b);
            n->data1 = Str(b);
            break;
        case 10191: {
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
        case 10194: {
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
        case 10195: {
            n->nId = b.ReadInt32();
            auto webResult = Rec<SWebApiResult>(b);
            n->data1 = TaskUploadRec(b);
            n->data2 = webResult;
            n->sParam = Str(b);
            break;
        }
        case 10196: {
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
        case 10197: {
            int32_t t = b.ReadInt32();
            if (t != 32) return out;
            n->data1 = Rec<SNoteInfo>(b);
            break;
        }
        case 10198:
            n->nParam = b.ReadInt32();
            break;
        case 10199:
        case 10200:
            break;
        case 10201:
        case 10211:
        case 10224:
            n->nParam = b.ReadInt32();
            n->sParam = Str(b);
            break;
        case 10202: {
            n->data1 = Strs(b, 2);
            n->data2 = Rec<SDownloadInfo>(b);
            break;
        }
        case 10203: {
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SDownloadInfo>(b);
            break;
        }
        case 10205: {
            auto g = StrSet(b);
            std::wstring a = Str(b), c = Str(b);
            for (auto& m : g) {
                auto x = Make(10204);
                x->data1 = Texts{m, a, c};
                out.push_back(std::move(x));
            }
            return out;
        }
        case 10206: {
            std::wstring a = Str(b);
            Str(b);  // read and dropped
            std::wstring c = Str(b);
            n->data1 = Texts{a, c};
            break;
        }
        case 10207: {
            std::wstring a = Str(b);
            Str(b);  // read and dropped
            n->nParam = b.ReadInt32();
            std::wstring c = Str(b);
            n->data1 = Texts{a, c};
            n->data2 = Recs<SPushLiterature>(b);
            break;
        }
        case 10210:
            n->data1 = static_cast<uint32_t>(b.ReadInt32());
            n->data2 = static_cast<uint32_t>(b.ReadInt32());
            break;
        case 10212: {
            SClientInfo info;
            ReadClientInfo(b, info);
            n->nParam = info.nClientKind;
            n->sParam = info.sText2;
            break;
        }
        case 10214:
            n->sParam = Str(b);
            n->data1 = Recs<SLibraryLabelInfo>(b);
            break;
        case 10215:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLibraryColumnInfo>(b);
            break;
        case 10216:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLibraryChildColumnInfo>(b);
            break;
        case 10217:
            n->data1 = Strs(b, 2);
            n->data2 = Recs<SLiteratureInfo>(b);
            break;
        case 10218:
            n->sParam = Str(b);
            n->data1 = Recs<SSubjectLibColumnInfo>(b);
            break;
        case 10219:
            n->data1 = Strs(b, 2);
            n->nParam = b.ReadInt32();
            n->data2 = Recs<SLiteratureInfo>(b);
            break;
        case 10220:
            n->data1 = StrSet(b);
            n->nParam = b.ReadInt32();
            n->data2 = Recs<SCommentInfo>(b);
            break;
        case 10221:
            n->sParam = Str(b);
            n->data1 = Recs<SKnowledgeCategoryInfo>(b);
            break;
        case 10222:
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
    if (id < 10147 || id > 10224) return false;
    return id != 10173 && id != 10178 && id != 10208 && id != 10209 && id != 10213;
}

void CDataRecvMiddle::HandleNotice(CMsgBuffer& frame, int32_t id, int32_t result) {
    // Without an observer or a window nobody would read it: dropped unread.
    if (m_observerCount.load() <= 0 || !m_noticeWnd || !m_noticeWnd->Exists()) return;
    Notices notices;
    try {
        notices = Decode(frame, id, result);
    } catch (const CMsgBufferError& e) {
        SWB_LOG(CXLOG_LEVEL_WARNING, L"notice %d could not be read (%hs) and was dropped", id, e.what());
        return;
    }
    // Posted in the order of their records.
    for (auto& n : notices) PostNotice(std::move(n));
}

bool CDataRecvMiddle::PostNotice(std::unique_ptr<CommandNotice> notice) {
    if (!m_noticeWnd) return false;
    int32_t id = notice->nId;
    if (m_noticeWnd->Post(std::move(notice))) return true;
    SWB_LOG(CXLOG_LEVEL_WARNING, L"notice %d could not be posted and was dropped", id);
    return false;
}
