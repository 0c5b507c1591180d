// CDataRecvClient: frames from CloudGate. Replies go into the waiting caller's objects;
// notifications are posted to the hidden window and handed to the observers on its thread.

#include "Code/NetCourier/DataRecvClient.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/System/CaughtException.h"

namespace {

using Notify = CDataRecvClient::SCommandNotify;

std::wstring ReadText(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

template <class T>
std::vector<std::shared_ptr<T>> ReadVector(CMsgBuffer& b) {
    std::vector<std::shared_ptr<T>> v;
    ReadRecordVectorWeb(b, v);
    return v;
}

// The first record of a vector (the file-transfer notices send one of each); a default record
// for an empty vector.
template <class T>
std::shared_ptr<T> ReadFirstOfVector(CMsgBuffer& b) {
    std::vector<std::shared_ptr<T>> v;
    ReadRecordVectorWeb(b, v);
    return v.empty() || !v.front() ? std::make_shared<T>() : v.front();
}

template <class T>
std::shared_ptr<T> ReadShared(CMsgBuffer& b) {
    auto r = std::make_shared<T>();
    ReadRecordWeb(b, *r);
    return r;
}

}  // namespace

void CDataRecvClient::OnRecvData(CMsgBuffer& frame) {
    int32_t seq = 0, kind = 0, status = 0, error = 0;
    try {
        frame.ReadInt32();  // the word 1
        seq = frame.ReadInt32();
        kind = frame.ReadInt32();
        status = frame.ReadInt32();
        if (status == 0) error = frame.ReadInt32();
    } catch (const CMsgBufferError&) {
        // The stream cannot be trusted past a frame without its header: close the
        // connection, which fails a waiting command; the next command connects anew.
        VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR,
                      L"frame of %u bytes without a complete header; connection closed",
                      static_cast<unsigned>(frame.GetLength()));
        m_socket.Shutdown();
        return;
    }

    if (IsNotifyKind(kind)) {
        // Unasked: never completes a command, whatever its sequence word.
        if (status == 0 || !HasNotifyTarget()) return;
        try {
            PostNotify(DecodeNotify(kind, frame));
        } catch (...) {
            VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR,
                          L"notification %d of %u bytes cannot be decoded (%s); dropped", kind,
                          static_cast<unsigned>(frame.GetLength()), vemo::platform::CaughtExceptionText().c_str());
        }
        return;
    }

    std::lock_guard<std::mutex> g(m_pendingLock);
    const uint32_t key = static_cast<uint32_t>(seq);
    if (status != 0) {
        auto it = m_pending.find(key);
        if (it == m_pending.end()) return;  // its caller gave up: dropped
        if (ICmdOutput* out = it->second->pOutput) {
            try {
                out->Decode(frame);
            } catch (...) {
                VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"the reply to command %d cannot be decoded (%s)",
                              kind, vemo::platform::CaughtExceptionText().c_str());
                status = 0;
                error = 0;
            }
        }
    }
    SignalLocked(key, status, error);
}

std::unique_ptr<Notify> CDataRecvClient::DecodeNotify(int32_t kind, CMsgBuffer& b) {
    auto n = std::make_unique<Notify>();
    n->nKind = kind;
    switch (kind) {
    case 2:
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        b.ReadInt32();
        n->payload = ReadVector<SLiteratureInfo>(b);
        break;
    case 6: {
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        n->payload = static_cast<int64_t>(b.ReadInt32());
        break;
    }
    case 16:
    case 17: {
        n->sText = ReadText(b);
        n->extra = static_cast<int64_t>(b.ReadInt32());  // search type
        b.ReadInt32();
        n->nCount = b.ReadInt32();
        n->payload = ReadVector<SLiteratureInfo>(b);
        break;
    }
    case 43: {
        n->sText = ReadText(b);
        std::vector<std::wstring> pictures;
        for (int i = 0; i < 3; ++i) pictures.push_back(ReadText(b));
        n->payload = std::move(pictures);
        break;
    }
    case 44:
        n->sText = ReadText(b);
        ReadText(b);
        n->payload = ReadVector<SLibraryLabelInfo>(b);
        break;
    case 45:
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        n->payload = ReadVector<SLibraryColumnInfo>(b);
        break;
    case 46:
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        n->payload = ReadVector<SLibraryChildColumnInfo>(b);
        break;
    case 47:
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        n->payload = ReadVector<SLiteratureInfo>(b);
        break;
    case 57:
        n->sText = ReadText(b);
        b.ReadInt32();
        n->payload = ReadVector<SLiteratureInfo>(b);
        break;
    case 64:
        n->sText = ReadText(b);
        n->extra = ReadText(b);
        n->payload = static_cast<int64_t>(b.ReadInt32());
        break;
    case 132: {
        auto items = ReadVector<SAnalyPushData>(b);
        n->sText = ReadText(b);
        n->extra = static_cast<int64_t>(b.ReadInt32());
        n->payload = std::move(items);
        break;
    }
    case 134: {
        auto items = ReadVector<SAnalyPushData>(b);
        n->sText = ReadText(b);
        n->payload = std::move(items);
        break;
    }
    case 159: {
        n->sText = ReadText(b);
        auto result = ReadFirstOfVector<SWebApiResult>(b);
        auto adjunct = ReadFirstOfVector<SAdjunctInfo>(b);
        n->payload = UploadPair(std::move(result), std::move(adjunct));
        break;
    }
    case 161: {
        n->sText = ReadText(b);
        n->payload = ReadFirstOfVector<SWebApiResult>(b);
        n->extra = ReadFirstOfVector<SAdjunctInfo>(b);
        break;
    }
    case 164: {
        n->sText = ReadText(b);
        b.ReadInt32();
        b.ReadInt32();
        n->payload = ReadVector<SLiteratureInfo>(b);
        n->nCount = b.ReadInt32();
        break;
    }
    default:
        break;
    }
    return n;
}

void CDataRecvClient::PostNotify(std::unique_ptr<SCommandNotify> notify) {
    SCommandNotify* raw = notify.release();
    {
        std::lock_guard<std::mutex> g(m_postedLock);
        m_posted.insert(raw);
    }
    HWND hwnd = m_notifyHwnd.load();
    if (hwnd && PostMessageW(hwnd, WM_NETCOURIER_NOTIFY, reinterpret_cast<WPARAM>(this),
                             reinterpret_cast<LPARAM>(raw))) {
        return;
    }
    VEMO_LOG_FROM("DataRecvClient", CXLOG_LEVEL_ERROR, L"notification %d could not be posted; dropped", raw->nKind);
    std::lock_guard<std::mutex> g(m_postedLock);
    if (m_posted.erase(raw)) delete raw;
}

void CDataRecvClient::DispatchNotify(SCommandNotify* notify) {
    {
        std::lock_guard<std::mutex> g(m_postedLock);
        if (!m_posted.erase(notify)) return;
    }
    // Freed when this returns, also when an observer throws.
    std::unique_ptr<SCommandNotify> owned(notify);
    Notify& n = *owned;
    switch (n.nKind) {
    case 2: case 6: case 16: case 17: case 43: case 57: case 64: case 132: case 134: case 159: case 161: case 164:
        break;
    default:
        return;  // 44 to 47 and unknown kinds call nobody
    }

    CReadLock g(m_observerLock);
    // Observers may attach or detach from inside their calls: walk a copy, skipping those
    // that have gone meanwhile.
    const std::vector<IWebServiceNotify*> observers(m_observers.begin(), m_observers.end());
    auto text2 = [&]() -> std::wstring {
        auto* s = std::get_if<std::wstring>(&n.extra);
        return s ? *s : std::wstring();
    };
    auto number = [](const auto& v) -> int32_t {
        auto* x = std::get_if<int64_t>(&v);
        return x ? static_cast<int32_t>(*x) : 0;
    };
    for (IWebServiceNotify* o : observers) {
        if (!m_observers.count(o)) continue;
        switch (n.nKind) {
        case 2:
            o->OnSearchLiteratureNotify(n.sText, text2(), std::get<LiteratureList>(n.payload));
            break;
        case 6:
            o->OnTrelDataNotify(n.sText, text2(), number(n.payload));
            break;
        case 16:
        case 17:
            o->OnScholarSearchNotify(n.sText, n.nCount, number(n.extra), std::get<LiteratureList>(n.payload));
            break;
        case 43: {
            auto& p = std::get<std::vector<std::wstring>>(n.payload);
            o->OnUserImageInfoNotify(n.sText, p[0], p[1], p[2]);
            break;
        }
        case 57:
            o->OnFileLiteratureNotify(n.sText, std::get<LiteratureList>(n.payload));
            break;
        case 64:
            o->OnLoadPushDataNotify(n.sText, text2(), number(n.payload));
            break;
        case 132:
            o->OnAnalyPushDataNotify(std::get<AnalyPushList>(n.payload), n.sText, number(n.extra));
            break;
        case 134:
            o->OnAnalyPushListNotify(std::get<AnalyPushList>(n.payload), n.sText);
            break;
        case 159: {
            auto& pair = std::get<UploadPair>(n.payload);
            o->OnUploadFileNotify(n.sText, pair.second, pair.first);
            break;
        }
        case 161:
            o->OnDownloadFileNotify(n.sText, std::get<std::shared_ptr<SAdjunctInfo>>(n.extra),
                                    std::get<std::shared_ptr<SWebApiResult>>(n.payload));
            break;
        case 164:
            o->OnBriefSearchNotify(n.sText, n.nCount, std::get<LiteratureList>(n.payload));
            break;
        default:
            break;
        }
    }
}
