// The progress window's timer-driven operations: the reader's in-document search (9) and the
// re-login of the remembered account (15).
#include "Code/VemoLumio/Login/PingHost.h"
#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Base/Root.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"

namespace {

constexpr DISPID kReaderSearch = 30;
constexpr int kWebAccessPort = 7991;
constexpr int kAcceptWaits = 300, kAcceptWaitMs = 10;  // at most 3 s for the server to accept

enum class EPeer { Ours, NotOurs, NotListening, Unknown };  // Unknown: never accepted

// Who serves the web-access port: the remembered password goes only to a process of this
// account.
EPeer WebAccessPeer() {
    WSADATA wsa{};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return EPeer::NotListening;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return EPeer::NotListening;
    }
    SOCKADDR_IN to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(vemo::platform::LoopbackPort(kWebAccessPort)));
    to.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
    EPeer peer = EPeer::NotListening;
    if (connect(s, reinterpret_cast<const SOCKADDR*>(&to), sizeof to) == 0) {
        // The owner of the other end: unknown until the server has accepted the connection
        // (its end has no socket of the process before), so it is asked again for a while.
        long uid = vemo::platform::net::PeerUid(s);
        for (int again = 0; uid == vemo::platform::net::kPeerUnknown && again < kAcceptWaits; ++again) {
            Sleep(kAcceptWaitMs);
            uid = vemo::platform::net::PeerUid(s);
        }
        peer = uid == vemo::platform::net::kPeerUnknown ? EPeer::Unknown
               : vemo::platform::net::IsPeerOfThisAccount(s) ? EPeer::Ours
                                                             : EPeer::NotOurs;
    }
    closesocket(s);
    WSACleanup();
    return peer;
}

// The port is served by this account's web-access program (started on demand when none
// listens yet).
bool WebAccessIsOurs() {
    EPeer peer = WebAccessPeer();
    if (peer == EPeer::NotListening) {
        INetCourier::Instance().ConnectToWebServer();
        peer = WebAccessPeer();
    }
    return peer == EPeer::Ours;
}

}  // namespace

int CProgressDlg::SearchInDocument(IUnknown** result, int code, IDispatch* reader, const std::wstring& keyword,
                                   const std::wstring& unused, HWND parent) {
    (void)unused;
    if (result) *result = nullptr;
    if (!KnownOperation(code)) return -1;
    m_code = code;
    m_reader = reader;
    m_keyword = keyword;
    if (m_found) {
        m_found->Release();
        m_found = nullptr;
    }
    SetBody([this] {
        SearchWorker();
        PostShrink();  // the window vanishes before it closes
    });
    Run(parent);
    if (result && m_found) {
        m_found->AddRef();
        *result = m_found;
    }
    return 0;
}

bool CProgressDlg::SearchWorker() {
    if (!m_reader) return false;
    // The keyword and the running flag, which the cancel button clears: the reader stops at
    // its next page (arguments last first).
    VARIANT args[2];
    VariantInit(&args[0]);
    args[0].vt = VT_BYREF | VT_I4;
    args[0].plVal = const_cast<LONG*>(&m_running);
    VariantInit(&args[1]);
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocStringLen(m_keyword.data(), static_cast<UINT>(m_keyword.size()));
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = m_reader->Invoke(kReaderSearch, IID_NULL, 0, DISPATCH_METHOD, &params, &out, nullptr, nullptr);
    VariantClear(&args[1]);
    bool found = false;
    if (SUCCEEDED(hr) && (out.vt == VT_UNKNOWN || out.vt == VT_DISPATCH) && out.punkVal) {
        m_found = out.punkVal;
        m_found->AddRef();
        found = true;
    }
    VariantClear(&out);
    return found;
}

int CProgressDlg::Login(int code, HWND parent, SWebApiResult* result) {
    if (!KnownOperation(code)) return -1;
    m_code = code;
    m_loginFlags = 0;
    m_loginResult = SWebApiResult{};
    SetBody([this] {
        LoginWorker();
        PostShrink();
    });
    Run(parent);
    if (result) *result = m_loginResult;
    return m_loginFlags;
}

void CProgressDlg::LoginWorker() {
    // No network, or a web-access port that another account serves: nothing is sent.
    if (!vemo::lumio::ConnectionCheck() || !WebAccessIsOurs()) {
        m_loginFlags |= kLoginNoNetwork;
        return;
    }
    const std::wstring name = vemo::lumio::ReadSavedLoginName();
    const std::wstring password = vemo::lumio::ReadSavedLoginPassword();
    std::shared_ptr<SUserInfo> user;
    std::shared_ptr<SWebApiResult> answer = std::make_shared<SWebApiResult>();
    if (INetCourier::Instance().GetOdataUserInfo(user, name, password, answer, -1) != 0) {
        m_loginFlags |= kLoginNoUser;
        return;
    }
    if (answer && answer->nIsSuccess == 0) {
        m_loginResult = *answer;
        if (answer->nResultValue == 1) {
            m_loginFlags |= kLoginRefused;
            return;
        }
    }
    if (!user || user->sUid.empty()) {
        m_loginFlags |= kLoginNoUser;
        return;
    }
    if (user->nIsFeeFlag == 0) {
        m_loginFlags |= kLoginNotPersonal;
        return;
    }
    m_loginFlags |= kLoginAccepted;
    vemo::lumio::SaveVunInfoPath(name, vemo::lumio::GetVunInfoDbPath(name));
    ISwitchboard::Instance().SuspendWork(name);
    std::shared_ptr<SWebApiResult> login = std::make_shared<SWebApiResult>();
    if (INetCourier::Instance().GetUserLoginInfo(name, 0, login) == 0 && login && login->nIsSuccess) {
        ISwitchboard::Instance().RegistUser(name, login->sServerModifyTime);
        m_loginFlags |= kLoginSignedIn;
    } else {
        m_loginFlags |= kLoginInfoFailed;
    }
}
