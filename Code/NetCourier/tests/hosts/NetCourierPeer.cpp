// A stand-in for CloudGate in the NetCourier tests: takes "Global\CloudGate.exe", listens on
// the loopback port 7991 (plus the offset), then creates "Global\WebServerStart", and answers
// the frames of port 7991 as Code/NetCourier/tests/PeerProtocol.h describes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Code/NetCourier/tests/PeerProtocol.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketWrap.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

namespace {

CSocketWrap g_listener;
HANDLE g_instanceMutex = nullptr;
HANDLE g_readyMutex = nullptr;
int g_instance = 0;
int g_dieAt = 0;
std::atomic<int> g_commands{0};
std::atomic<int32_t> g_silentSeq{-1};
std::mutex g_sendLock;

// kScript and kLastRequest.
std::mutex g_scriptLock;
bool g_scripted = false;
int32_t g_scriptStatus = 0;
int32_t g_scriptError = 0;
std::vector<BYTE> g_scriptPayload;
int32_t g_lastId = -1;
std::vector<BYTE> g_lastBody;

int EnvInt(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

[[noreturn]] void Exit(int code) {
    // The listener and the mutexes go before the connections, so a client that sees its
    // connection drop finds CloudGate gone.
    g_listener.Close();
    if (g_readyMutex) CloseHandle(g_readyMutex);
    if (g_instanceMutex) CloseHandle(g_instanceMutex);
    std::fflush(nullptr);
    _exit(code);
}

CMsgBuffer Header(int32_t seq, int32_t kind, int32_t status) {
    CMsgBuffer b(256);
    b.WriteInt32(0).WriteInt32(1).WriteInt32(seq).WriteInt32(kind).WriteInt32(status);
    return b;
}

void Send(SOCKET s, CMsgBuffer& b) {
    std::lock_guard<std::mutex> g(g_sendLock);
    b.SendFrame(s);
}

std::vector<std::shared_ptr<SLiteratureInfo>> Records(const std::vector<std::wstring>& titles) {
    std::vector<std::shared_ptr<SLiteratureInfo>> v;
    for (const auto& t : titles) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = t;
        r->sLiterGuid = L"guid-" + t;
        v.push_back(r);
    }
    return v;
}

std::vector<std::shared_ptr<SAnalyPushData>> PushItems(const std::vector<std::wstring>& titles) {
    std::vector<std::shared_ptr<SAnalyPushData>> v;
    for (const auto& t : titles) {
        auto r = std::make_shared<SAnalyPushData>();
        r->nMask = -1;
        r->sTitle = t;
        v.push_back(r);
    }
    return v;
}

template <class T>
std::vector<std::shared_ptr<T>> OneMasked() {
    auto r = std::make_shared<T>();
    r->nMask = -1;
    r->sField0 = L"field";
    return {r};
}

void SendUnasked(SOCKET s, int32_t seq, int32_t kind, const std::function<void(CMsgBuffer&)>& payload) {
    CMsgBuffer b = Header(seq, kind, 1);
    payload(b);
    Send(s, b);
}

void NotifyAll(SOCKET s) {
    const int32_t q = 100;
    SendUnasked(s, q, 2, [](CMsgBuffer& b) {
        b.WriteString(L"vun-2").WriteString(L"liter-2").WriteInt32(0);
        WriteRecordVectorWeb(b, Records({L"t2a", L"t2b"}));
    });
    SendUnasked(s, q, 6, [](CMsgBuffer& b) {
        b.WriteString(L"trel-a").WriteString(L"trel-b").WriteInt32(66).WriteInt32(0);
    });
    SendUnasked(s, q, 16, [](CMsgBuffer& b) {
        b.WriteString(L"query-16").WriteInt32(1).WriteInt32(0).WriteInt32(160);
        WriteRecordVectorWeb(b, Records({L"t16"}));
    });
    SendUnasked(s, q, 17, [](CMsgBuffer& b) {
        b.WriteString(L"query-17").WriteInt32(3).WriteInt32(0).WriteInt32(170);
        WriteRecordVectorWeb(b, Records({}));
    });
    SendUnasked(s, q, 43, [](CMsgBuffer& b) {
        b.WriteString(L"account").WriteString(L"large").WriteString(L"medium").WriteString(L"small");
    });
    SendUnasked(s, q, 44, [](CMsgBuffer& b) {
        b.WriteString(L"x44").WriteString(L"y44");
        WriteRecordVectorWeb(b, OneMasked<SLibraryLabelInfo>());
    });
    SendUnasked(s, q, 45, [](CMsgBuffer& b) {
        b.WriteString(L"x45").WriteString(L"y45");
        WriteRecordVectorWeb(b, OneMasked<SLibraryColumnInfo>());
    });
    SendUnasked(s, q, 46, [](CMsgBuffer& b) {
        b.WriteString(L"x46").WriteString(L"y46");
        WriteRecordVectorWeb(b, OneMasked<SLibraryChildColumnInfo>());
    });
    SendUnasked(s, q, 47, [](CMsgBuffer& b) {
        b.WriteString(L"x47").WriteString(L"y47");
        WriteRecordVectorWeb(b, Records({L"t47"}));
    });
    SendUnasked(s, q, 57, [](CMsgBuffer& b) {
        b.WriteString(L"file-57").WriteInt32(0);
        WriteRecordVectorWeb(b, Records({L"t57"}));
    });
    SendUnasked(s, q, 64, [](CMsgBuffer& b) {
        b.WriteString(L"vun-64").WriteString(L"liter-64").WriteInt32(3).WriteInt32(0);
    });
    SendUnasked(s, q, 132, [](CMsgBuffer& b) {
        WriteRecordVectorWeb(b, PushItems({L"a1", L"a2"}));
        b.WriteString(L"text-132").WriteInt32(132).WriteInt32(0);
    });
    SendUnasked(s, q, 134, [](CMsgBuffer& b) {
        WriteRecordVectorWeb(b, PushItems({L"a3"}));
        b.WriteString(L"text-134").WriteInt32(0);
    });
    for (int kind : {159, 161}) {
        SendUnasked(s, q, kind, [kind](CMsgBuffer& b) {
            auto result = std::make_shared<SWebApiResult>();
            result->sKey = L"key-" + std::to_wstring(kind);
            auto adjunct = std::make_shared<SAdjunctInfo>();
            adjunct->sFileName = L"file-" + std::to_wstring(kind);
            b.WriteString(kind == 159 ? L"up-159" : L"down-161");
            // As the web-access program sends them: a vector of each.
            WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SWebApiResult>>{result});
            WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SAdjunctInfo>>{adjunct});
            b.WriteInt32(0);
        });
    }
    SendUnasked(s, q, 164, [](CMsgBuffer& b) {
        b.WriteString(L"brief-164").WriteInt32(7).WriteInt32(8);
        WriteRecordVectorWeb(b, Records({L"t164"}));
        b.WriteInt32(164).WriteInt32(0);
    });
}

void ReplyList(SOCKET s, int32_t seq, int32_t id, const std::vector<std::wstring>& titles) {
    CMsgBuffer b = Header(seq, id, 1);
    b.WriteInt32(seq);
    WriteRecordVectorWeb(b, Records(titles));
    Send(s, b);
}

void OnCommand(SOCKET s, CMsgBuffer& f) {
    f.ReadInt32();
    const int32_t seq = f.ReadInt32();
    const int32_t id = f.ReadInt32();
    const int n = ++g_commands;
    if (g_instance == 1 && g_dieAt > 0 && n == g_dieAt) Exit(0);
    if (id == peer::kScript) {
        std::lock_guard<std::mutex> g(g_scriptLock);
        g_scriptStatus = f.ReadInt32();
        g_scriptError = f.ReadInt32();
        const DWORD size = static_cast<DWORD>(f.ReadInt32());
        const BYTE* bytes = f.ReadBytes(size);
        g_scriptPayload.assign(bytes, bytes + size);
        g_scripted = true;
        CMsgBuffer b = Header(seq, id, 1);
        Send(s, b);
        return;
    }
    if (id == peer::kLastRequest) {
        std::lock_guard<std::mutex> g(g_scriptLock);
        CMsgBuffer b = Header(seq, id, 1);
        b.WriteInt32(g_lastId).WriteInt32(static_cast<int32_t>(g_lastBody.size()));
        b.WriteBytes(g_lastBody);
        Send(s, b);
        return;
    }
    {
        std::lock_guard<std::mutex> g(g_scriptLock);
        g_lastId = id;
        const BYTE* body = f.GetData() + f.GetCursor();
        g_lastBody.assign(body, body + f.GetRemaining());
        if (g_scripted && id != 26) {
            g_scripted = false;
            CMsgBuffer b = Header(seq, id, g_scriptStatus);
            if (g_scriptStatus == 0) b.WriteInt32(g_scriptError);
            else b.WriteBytes(g_scriptPayload);
            Send(s, b);
            return;
        }
    }
    switch (id) {
    case 0: {
        CMsgBuffer b = Header(seq, id, 1);
        Send(s, b);
        break;
    }
    case 26:
        Exit(0);
    case peer::kSilent:
        g_silentSeq = seq;
        break;
    case peer::kLateThenList: {
        int32_t late = g_silentSeq.exchange(-1);
        if (late >= 0) ReplyList(s, late, peer::kSilent, {L"late", L"late", L"late"});
        ReplyList(s, seq, id, {L"fresh", L"fresh"});
        break;
    }
    case peer::kList: {
        int32_t count = f.ReadInt32();
        std::vector<std::wstring> titles;
        for (int32_t i = 0; i < count; ++i) titles.push_back(L"rec" + std::to_wstring(i));
        ReplyList(s, seq, id, titles);
        break;
    }
    case peer::kFailNoCode:
    case peer::kFailCode: {
        CMsgBuffer b = Header(seq, id, 0);
        b.WriteInt32(id == peer::kFailCode ? f.ReadInt32() : 0);
        Send(s, b);
        break;
    }
    case peer::kTruncated: {
        CMsgBuffer b = Header(seq, id, 1);
        b.WriteInt32(seq).WriteInt32(5);
        WriteRecordWeb(b, *Records({L"only"})[0]);
        Send(s, b);
        break;
    }
    case peer::kShortHeader: {
        CMsgBuffer b(16);
        b.WriteInt32(0).WriteInt32(1);
        Send(s, b);
        break;
    }
    case peer::kNotifyAll: {
        NotifyAll(s);
        CMsgBuffer b = Header(seq, id, 1);
        Send(s, b);
        break;
    }
    case peer::kNotifyOwnSeq: {
        for (int32_t q : {seq, int32_t{100}}) {
            SendUnasked(s, q, 159, [](CMsgBuffer& b) {
                b.WriteString(L"up");
                WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SWebApiResult>>{});
                WriteRecordVectorWeb(b, std::vector<std::shared_ptr<SAdjunctInfo>>{});
                b.WriteInt32(0);
            });
        }
        ReplyList(s, seq, id, {L"own"});
        break;
    }
    case peer::kEcho: {
        int32_t x = f.ReadInt32();
        CMsgBuffer b = Header(seq, id, 1);
        b.WriteInt32(x);
        Send(s, b);
        break;
    }
    case peer::kBadNotify: {
        CMsgBuffer bad = Header(100, 2, 1);
        bad.WriteString(L"vun").WriteString(L"liter").WriteInt32(0).WriteInt32(3);
        Send(s, bad);
        SendUnasked(s, 100, 57, [](CMsgBuffer& b) {
            b.WriteString(L"after-bad").WriteInt32(0);
            WriteRecordVectorWeb(b, Records({L"ok"}));
        });
        CMsgBuffer b = Header(seq, id, 1);
        Send(s, b);
        break;
    }
    case peer::kNotifyBeforeAttach: {
        SendUnasked(s, 100, 2, [](CMsgBuffer& b) {
            b.WriteString(L"early").WriteString(L"early").WriteInt32(0);
            WriteRecordVectorWeb(b, Records({L"early"}));
        });
        CMsgBuffer b = Header(seq, id, 1);
        Send(s, b);
        break;
    }
    case peer::kMap: {
        CMsgBuffer b = Header(seq, id, 1);
        b.WriteInt32(2);
        for (const wchar_t* key : {L"a", L"c"}) {
            SLiteratureInfo r;
            r.nMask = 0x2;  // the title alone
            r.nMask2 = 0;
            r.nMask3 = 0;
            r.sTitle = key[0] == L'a' ? L"A2" : L"C";
            b.WriteString(key);
            WriteRecordWeb(b, r);
        }
        Send(s, b);
        break;
    }
    default: {
        CMsgBuffer b = Header(seq, id, 0);
        b.WriteInt32(0x20001F39);
        Send(s, b);
        break;
    }
    }
}

class Connection : public IDataRecvNotify {
public:
    explicit Connection(SOCKET s) : m_helper(this) { m_socket.Attach(s); }
    void Run() {
        BYTE buf[65536];
        for (;;) {
            int n = m_socket.Receive(buf, sizeof(buf));
            if (n <= 0) break;
            if (!m_helper.Append(buf, static_cast<DWORD>(n), m_socket.GetSocket())) break;
        }
        m_socket.Close();
    }
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET s) override {
        try {
            OnCommand(s, frame);
        } catch (...) {
        }
    }

private:
    CSocketWrap m_socket;
    CDataRecvHelper m_helper;
};

int CountLaunches(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

}  // namespace

int main() {
    g_instanceMutex = CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe");
    if (!g_instanceMutex || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
    const std::string log = vemo::platform::RootDir() + "/" + peer::kLaunchLog;
    g_instance = CountLaunches(log) + 1;
    std::ofstream(log, std::ios::app) << "launch " << getpid() << "\n";
    g_dieAt = EnvInt("VEMO_PEER_DIE_AT");

    // Never outlive a test that forgot it.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(120));
        Exit(4);
    }).detach();

    if (int delay = EnvInt("VEMO_PEER_LISTEN_DELAY_MS")) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7991));
    if (!g_listener.CreateSocket(L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR)) Exit(5);
    g_readyMutex = CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart");

    for (;;) {
        SOCKET s = CSocketWrap::AcceptConnection(g_listener.GetSocket());
        if (s == INVALID_SOCKET) continue;
        std::thread([s] {
            Connection c(s);
            c.Run();
        }).detach();
    }
}
