// The data-notice observers: attaching, the dispatcher that runs on the notice window's thread,
// and the relay requests.
#include <boost/any.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/NoticeWnd.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/RecordVault/VaultNotices.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/System/Error.h"

namespace {

using N = VaultNotice;

using Texts = std::vector<std::wstring>;

// The texts of a holder; null (no observer is called) when there are not exactly `n` (or, with
// atLeast, fewer than `n`).
const Texts* TextsOf(const boost::any& holder, size_t n, bool atLeast = false) {
    const Texts& t = boost::any_cast<const Texts&>(holder);
    if (atLeast ? t.size() < n : t.size() != n) return nullptr;
    return &t;
}

template <class T>
const T& As(const boost::any& holder) {
    return boost::any_cast<const T&>(holder);
}

template <class T>
using Ptr = std::shared_ptr<T>;
template <class T>
using Vec = std::vector<std::shared_ptr<T>>;

}  // namespace

void CDataRecvMiddle::AttachDataNotice(IZyDataNotice* observer) {
    if (!observer) return;
    CWriteLock lock(m_observerLock);
    m_observers.insert(observer);
    m_observerCount.store(static_cast<int>(m_observers.size()));
}

void CDataRecvMiddle::DetachDataNotice(IZyDataNotice* observer) {
    CWriteLock lock(m_observerLock);
    m_observers.erase(observer);
    m_observerCount.store(static_cast<int>(m_observers.size()));
}

// Calls every observer in ascending address order. The walk goes over a copy, and an observer
// detached before its turn (also from inside an earlier observer's call) is skipped.
template <class F>
void CDataRecvMiddle::ForEachObserver(F&& call) {
    std::vector<IZyDataNotice*> walk(m_observers.begin(), m_observers.end());
    for (IZyDataNotice* o : walk) {
        if (m_observers.count(o)) call(o);
    }
}

void CDataRecvMiddle::OnNoticeMessage(CommandNotice* notice) {
    CReadLock lock(m_observerLock);
    std::unique_ptr<CommandNotice> owned(notice);
    if (!owned) return;
    try {
        Dispatch(*owned);
    } catch (const boost::bad_any_cast&) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice %d holds other values than its kind and was dropped", owned->nId);
    } catch (const CMsgBufferError& e) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice %d could not be read (%hs) and was dropped", owned->nId, e.what());
    } catch (const std::exception& e) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice %d failed (%hs)", owned->nId, e.what());
    }
}

void CDataRecvMiddle::Dispatch(CommandNotice& n) {
    const int np = n.nParam;
    const std::wstring& sp = n.sParam;
    switch (static_cast<N>(n.nId)) {
        case N::AddVun: {
            auto& r = As<Ptr<SVunInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddVunNotice(r, np); });
            break;
        }
        case N::Notice10148: {
            auto& r = As<Ptr<SVunInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10148(r, np); });
            break;
        }
        case N::DeleteVun:
        case N::RestoreRecycleVun:
        case N::DeleteRecycleVun:
        case N::Notice10154:
        case N::Notice10155:
        case N::VunChanged:
        case N::DeleteAllLabel: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            const std::wstring &a = (*t)[0], &b = (*t)[1];
            ForEachObserver([&](IZyDataNotice* o) {
                switch (static_cast<N>(n.nId)) {
                    case N::DeleteVun: o->OnDeleteVunNotice(a, b); break;
                    case N::RestoreRecycleVun:
                    case N::DeleteRecycleVun: o->OnRecycleVunNotice(a, b); break;
                    case N::Notice10154: o->OnNotice10154(a, b); break;
                    case N::Notice10155: o->OnNotice10155(a, b); break;
                    case N::VunChanged: o->OnVunChangedNotice(a, b); break;
                    default: o->OnDeleteAllLabelNotice(a, b); break;
                }
            });
            break;
        }
        case N::UpdateVun: {
            auto& r = As<Ptr<SVunInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateVunNotice(r, sp); });
            break;
        }
        case N::UpdateVunPos: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            int y = As<int32_t>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateVunPosNotice(sp, (*t)[0], y, np); });
            break;
        }
        case N::AddCategory: {
            auto& r = As<Ptr<SLiteratureFolder>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddCategoryNotice(r); });
            break;
        }
        case N::UpdateCategory: {
            auto& r = As<Ptr<SLiteratureFolder>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateCategoryNotice(r); });
            break;
        }
        case N::DeleteCategory:
        case N::DownloadDeleteCategory: {
            const Texts* t = TextsOf(n.data1, 4);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) { o->OnDeleteCategoryNotice(v[0], v[1], v[2], v[3]); });
            if (n.nId == VaultNoticeId(N::DeleteCategory) && np != 0)
                ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10193(v[0], v[2], v[3]); });
            break;
        }
        case N::UpdateLiteratureAppendix: {
            auto& r = As<Ptr<SLiteratureRelate>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateLiteratureAppendixNotice(r); });
            break;
        }
        case N::UpdateLiteratureInfo: {
            auto& r = As<Ptr<SLiteratureInfo>>(n.data1);
            const std::wstring& s = As<std::wstring>(n.data2);
            if (r && r->sVunGuid.empty()) {
                // The record names no unit: the folder link of the literature tells it.
                std::shared_ptr<SCategoryLiteraInfo> link;
                int rc = GetCategoryLitera(link, s, r->sLiterGuid, r->sUserId);
                if (rc != 0) {
                    VEMO_LOG(CXLOG_LEVEL_WARNING, L"notice 10162 of %s dropped: its unit is unknown (0x%X)", r->sLiterGuid.c_str(),
                               static_cast<unsigned>(rc));
                    break;
                }
                r->sVunGuid = link->sVunGuid;
            }
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateLiteratureInfoNotice(r); });
            break;
        }
        case N::DownloadLiterature: {
            auto& r = As<Ptr<SLiteratureInfo>>(n.data1);
            const std::wstring& s = As<std::wstring>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnDownloadLiteratureNotice(r, s); });
            break;
        }
        case N::UpdateLiteraturePath: {
            const Texts* t = TextsOf(n.data1, 3);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateLiteraturePathNotice(v[0], v[1], v[2]); });
            break;
        }
        case N::AddLiterature:
        case N::AddCategoryLitera: {
            auto& r = As<Ptr<SLiteratureInfo>>(n.data1);
            const std::wstring& a = As<std::wstring>(n.data2);
            const std::wstring& b = As<std::wstring>(n.data3);
            if (n.nId == VaultNoticeId(N::AddLiterature))
                ForEachObserver([&](IZyDataNotice* o) { o->OnAddLiteratureNotice(r, a, b); });
            else
                ForEachObserver([&](IZyDataNotice* o) { o->OnAddCategoryLiteraNotice(r, a, b); });
            break;
        }
        case N::DeleteLiterature: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            auto& link = As<Ptr<SCategoryLiteraInfo>>(n.data2);
            if (!link) break;
            const std::wstring &a = (*t)[0], &b = (*t)[1];
            ForEachObserver([&](IZyDataNotice* o) {
                o->OnDeleteLiteratureNotice(link->sLiterGuid, a, b, link->sCategoryGuid);
            });
            ForEachObserver([&](IZyDataNotice* o) {
                if (link->nIsRemoved == 0) o->OnNotice10193(link->sCategoryLiteraGuid, a, b);
            });
            break;
        }
        case N::Notice10170:
        case N::DownloadDeleteLiterature:
        case N::AddLabel:
        case N::LabelChanged:
        case N::DeleteLabel:
        case N::DownloadDeleteLabel: {
            const Texts* t = TextsOf(n.data1, 4);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) {
                switch (static_cast<N>(n.nId)) {
                    case N::Notice10170: o->OnNotice10170(v[0], v[1], v[2], v[3]); break;
                    case N::DownloadDeleteLiterature: o->OnDeleteLiteratureNotice(v[0], v[1], v[2], v[3]); break;
                    case N::AddLabel: o->OnAddLabelNotice(v[0], v[1], v[2], v[3]); break;
                    case N::LabelChanged: o->OnLabelChangedNotice(v[0], v[1], v[2], v[3]); break;
                    case N::DeleteLabel: o->OnDeleteLabelNotice(v[0], v[1], v[2], v[3]); break;
                    default: o->OnDownloadDeleteLabelNotice(v[0], v[1], v[2], v[3]); break;
                }
            });
            break;
        }
        case N::LiteratureFile: {
            auto& r = As<Ptr<SLiteratureInfo>>(n.data1);
            const std::wstring& s = As<std::wstring>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnLiteratureFileNotice(r, s); });
            break;
        }
        case N::AddNote: {
            auto& r = As<Ptr<SNoteInfo>>(n.data1);
            const Texts& labels = As<Texts>(n.data2);
            const Texts* t = TextsOf(n.data3, 2);
            if (!t) break;
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddNoteNotice(r, labels, (*t)[0], (*t)[1]); });
            break;
        }
        case N::UpdateNote: {
            auto& r = As<Ptr<SNoteInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateNoteNotice(r); });
            break;
        }
        case N::AddNoteConflict: {
            auto& r = As<Ptr<SNoteInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddNoteConflictNotice(r); });
            break;
        }
        case N::Notice10178: {
            const Texts* t = TextsOf(n.data1, 1);
            if (!t) break;
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10178((*t)[0]); });
            break;
        }
        case N::DeleteNote: {
            const Texts* t = TextsOf(n.data1, 3);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) { o->OnDeleteNoteNotice(v[0], v[1], v[2], np); });
            std::shared_ptr<SNoteInfo> note;
            if (GetNoteInfo(note, v[1], v[2], v[0], 0, -1) == 0)
                ForEachObserver([&](IZyDataNotice* o) { o->OnRecycleNoteNotice(note, v[1], v[2]); });
            break;
        }
        case N::RecycleNote: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            auto& note = As<Ptr<SNoteInfo>>(n.data2);
            if (!note) break;
            const std::wstring &a = (*t)[0], &b = (*t)[1];
            ForEachObserver([&](IZyDataNotice* o) { o->OnDeleteNoteNotice(note->sNoteGuid, a, b, np); });
            ForEachObserver([&](IZyDataNotice* o) { o->OnRecycleNoteNotice(note, a, b); });
            break;
        }
        case N::DeleteNoteOnly: {
            const Texts* t = TextsOf(n.data1, 3);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) { o->OnDeleteNoteNotice(v[0], v[1], v[2], np); });
            break;
        }
        case N::DownloadNote: {
            const std::wstring& b = As<std::wstring>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnDownloadNoteNotice(sp, b); });
            break;
        }
        case N::RestoreRecycleNote: {
            auto& note = As<Ptr<SNoteInfo>>(n.data1);
            if (!note) break;
            ForEachObserver([&](IZyDataNotice* o) { o->OnRestoreRecycleNoteNotice(note->sNoteGuid, note->sVunGuid); });
            const Texts none;
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddNoteNotice(note, none, note->sVunGuid, note->sUserId); });
            break;
        }
        case N::DeleteRecycleNote:
        case N::Notice10193:
        case N::DeleteDownloadInfo: {
            const Texts* t = TextsOf(n.data1, 3);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) {
                if (n.nId == VaultNoticeId(N::DeleteRecycleNote))
                    o->OnDeleteRecycleNoteNotice(v[0], v[1], v[2]);
                else if (n.nId == VaultNoticeId(N::Notice10193))
                    o->OnNotice10193(v[0], v[1], v[2]);
                else
                    o->OnDeleteDownloadInfoNotice(v[0], v[1], v[2]);
            });
            break;
        }
        case N::RestoreRecycleItem: {
            const Texts* t = TextsOf(n.data1, 3, true);
            if (!t) break;
            const Texts& v = *t;
            const auto& folders = As<Vec<SLiteratureFolder>>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnRecycleItemNotice(v[0], v[1], v[2], np); });
            if (v.size() == 5) break;  // the restored literature already existed
            Ptr<SLiteratureInfo> liter;
            if (np == 1) {
                if (v.size() < 4) break;
                liter = As<Ptr<SLiteratureInfo>>(n.data3);
            }
            ForEachObserver([&](IZyDataNotice* o) {
                for (const auto& f : folders) {
                    if (!m_observers.count(o)) return;
                    o->OnAddCategoryNotice(f);
                }
                if (!m_observers.count(o)) return;
                if (np == 1)
                    o->OnAddLiteratureNotice(liter, v[3], v[1]);
                else if (np == 0)
                    o->OnRestoreRecycleItemNotice(v[0], v[1], v[2]);
            });
            break;
        }
        case N::RecycleItem: {
            const Texts* t = TextsOf(n.data1, 3);
            if (!t) break;
            const Texts& v = *t;
            ForEachObserver([&](IZyDataNotice* o) { o->OnRecycleItemNotice(v[0], v[1], v[2], np); });
            break;
        }
        case N::Notice10197: {
            auto& r = As<Ptr<SNoteInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10197(r); });
            break;
        }
        case N::OffLine:
            ForEachObserver([&](IZyDataNotice* o) { o->OnOffLineNotice(np == 0); });
            break;
        case N::SyncTaskRun:
            ForEachObserver([&](IZyDataNotice* o) { o->OnSyncTaskRunNotice(); });
            break;
        case N::SyncTaskStop:
            ForEachObserver([&](IZyDataNotice* o) { o->OnSyncTaskStopNotice(); });
            break;
        case N::SyncFailed:
            ForEachObserver([&](IZyDataNotice* o) { o->OnSyncFailedNotice(np, sp); });
            break;
        case N::UpdateDownloadInfo: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            auto& r = As<Ptr<SDownloadInfo>>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnUpdateDownloadInfoNotice(r, (*t)[0], (*t)[1]); });
            break;
        }
        case N::AddDownloadInfo: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            auto& r = As<Vec<SDownloadInfo>>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnAddDownloadInfoNotice(r, (*t)[0], (*t)[1]); });
            break;
        }
        case N::Notice10206: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10206((*t)[0], (*t)[1]); });
            break;
        }
        case N::Notice10207: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10207((*t)[0], (*t)[1], np); });
            break;
        }
        case N::Notice10208: {
            // The bytes of notice 10194, read from their start.
            auto& bytes = As<Ptr<CMsgBuffer>>(n.data1);
            if (!bytes) break;
            bytes->SetCursor(0);
            std::wstring a, b;
            bytes->ReadString(a).ReadString(b);
            int32_t count = bytes->ReadInt32();
            std::set<std::wstring> g;
            for (int32_t i = 0; i < count; ++i) {
                std::wstring s;
                bytes->ReadString(s);
                g.insert(std::move(s));
            }
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10208(g, a, b); });
            break;
        }
        case N::Notice10209:
            ForEachObserver([&](IZyDataNotice* o) { o->OnNotice10209(); });
            break;
        case N::StorageFull: {
            uint32_t a = As<uint32_t>(n.data1), b = As<uint32_t>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnStorageFullNotice(a, b); });
            break;
        }
        case N::UploadFailed:
            ForEachObserver([&](IZyDataNotice* o) { o->OnUploadFailedNotice(np, sp); });
            break;
        case N::ClientRegist:
            ForEachObserver([&](IZyDataNotice* o) { o->OnClientRegistNotice(np, sp); });
            break;
        case N::DownloadServiceRegist: {
            // The download service registers itself again when told so.
            CNotifyClient client;
            client.SendText(L"FetchHub Regist");
            break;
        }
        case N::RelayNotice10214: {
            auto& r = As<Vec<SLibraryLabelInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10214(sp, r); });
            break;
        }
        case N::RelayNotice10215:
        case N::RelayNotice10216:
        case N::RelayNotice10217:
        case N::RelayNotice10219: {
            const Texts* t = TextsOf(n.data1, 2);
            if (!t) break;
            const std::wstring &a = (*t)[0], &b = (*t)[1];
            if (n.nId == VaultNoticeId(N::RelayNotice10215)) {
                auto& r = As<Vec<SLibraryColumnInfo>>(n.data2);
                ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10215(a, b, r); });
            } else if (n.nId == VaultNoticeId(N::RelayNotice10216)) {
                auto& r = As<Vec<SLibraryChildColumnInfo>>(n.data2);
                ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10216(a, b, r); });
            } else if (n.nId == VaultNoticeId(N::RelayNotice10217)) {
                auto& r = As<Vec<SLiteratureInfo>>(n.data2);
                ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10217(a, b, r); });
            } else {
                auto& r = As<Vec<SLiteratureInfo>>(n.data2);
                ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10219(a, b, np, r); });
            }
            break;
        }
        case N::RelayNotice10218: {
            auto& r = As<Vec<SSubjectLibColumnInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10218(sp, r); });
            break;
        }
        case N::CommentResult: {
            auto& g = As<std::set<std::wstring>>(n.data1);
            auto& r = As<Vec<SCommentInfo>>(n.data2);
            ForEachObserver([&](IZyDataNotice* o) { o->OnCommentResultNotice(np, g, r); });
            break;
        }
        case N::RelayNotice10221: {
            auto& r = As<Vec<SKnowledgeCategoryInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10221(sp, r); });
            break;
        }
        case N::RelayNotice10222: {
            auto& r = As<Vec<SViewKnowledgeInfo>>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnRelayNotice10222(sp, np, r); });
            break;
        }
        case N::SolveConflict: {
            const std::wstring& b = As<std::wstring>(n.data1);
            ForEachObserver([&](IZyDataNotice* o) { o->OnSolveConflictNotice(sp, b); });
            break;
        }
        case N::ReLoadTree:
            ForEachObserver([&](IZyDataNotice* o) { o->OnReLoadTree(np, sp); });
            break;
        default:
            break;  // an inner id that names no notice of this system
    }
}

// ---- Relays ---------------------------------------------------------------------------

template <class T>
int CDataRecvMiddle::Relay(VaultRequest request, bool setLastError, const std::vector<std::shared_ptr<T>>& items,
                           const std::function<void(CMsgBuffer&)>& writeLeading) {
    if (items.empty()) {
        if (setLastError) SetLastError(static_cast<DWORD>(SWB_ERR_PARAMETER));
        return SWB_ERR_PARAMETER;
    }
    return DoRequest(request, [&](CMsgBuffer& b) {
        writeLeading(b);
        WriteRecordVector(b, items);
    });
}

int CDataRecvMiddle::RelayNotice10214(const std::wstring& text, const std::vector<std::shared_ptr<SLibraryLabelInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10214, true, items, [&](CMsgBuffer& b) { b.WriteString(text); });
}

int CDataRecvMiddle::RelayNotice10215(const std::wstring& a, const std::wstring& b,
                                      const std::vector<std::shared_ptr<SLibraryColumnInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10215, true, items, [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b); });
}

int CDataRecvMiddle::RelayNotice10216(const std::wstring& a, const std::wstring& b,
                                      const std::vector<std::shared_ptr<SLibraryChildColumnInfo>>& items) {
    int rc =
        Relay(VaultRequest::RelayNotice10216, true, items, [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b); });
    if (rc != 0) return rc;
    // This process hears of its own relay at once.
    auto n = std::make_unique<CommandNotice>();
    n->nId = VaultNoticeId(N::RelayNotice10216);
    n->data1 = std::vector<std::wstring>{a, b};
    std::vector<std::shared_ptr<SLibraryChildColumnInfo>> copy;
    copy.reserve(items.size());
    for (const auto& r : items)
        copy.push_back(r ? std::make_shared<SLibraryChildColumnInfo>(*r) : std::make_shared<SLibraryChildColumnInfo>());
    n->data2 = std::move(copy);
    PostNotice(std::move(n));
    return rc;
}

int CDataRecvMiddle::RelayNotice10217(const std::wstring& a, const std::wstring& b,
                                      const std::vector<std::shared_ptr<SLiteratureInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10217, true, items, [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b); });
}

int CDataRecvMiddle::RelayNotice10218(const std::wstring& text,
                                      const std::vector<std::shared_ptr<SSubjectLibColumnInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10218, true, items, [&](CMsgBuffer& b) { b.WriteString(text); });
}

int CDataRecvMiddle::RelayNotice10219(const std::wstring& a, const std::wstring& b, int n,
                                      const std::vector<std::shared_ptr<SLiteratureInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10219, true, items,
                 [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b).WriteInt32(n); });
}

int CDataRecvMiddle::RelayCommentResult(const std::set<std::wstring>& texts, int n,
                                        const std::vector<std::shared_ptr<SCommentInfo>>& items) {
    return Relay(VaultRequest::RelayCommentResult, true, items, [&](CMsgBuffer& b) {
        WriteStringMap(b, texts);
        b.WriteInt32(n);
    });
}

int CDataRecvMiddle::RelayNotice10221(const std::wstring& text,
                                      const std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10221, false, items, [&](CMsgBuffer& b) { b.WriteString(text); });
}

int CDataRecvMiddle::RelayNotice10222(const std::wstring& text, int n,
                                      const std::vector<std::shared_ptr<SViewKnowledgeInfo>>& items) {
    return Relay(VaultRequest::RelayNotice10222, false, items,
                 [&](CMsgBuffer& b) { b.WriteString(text).WriteInt32(n); });
}
